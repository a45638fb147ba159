// SPDX-License-Identifier: MIT
// The callback table: the library is called from this thread only, one call at a time, so the
// callbacks reach the call in progress through one file-level pointer.
#include "daemon.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "framework/list_walk.h"
#include "model/query_args.h"

namespace servd {
namespace {

// Makes one call of the library's handler and collects what it leaves behind. callLibrary fills
// the callback table and the request, points gCall at a CallState on its own stack and runs the
// handler; the callbacks reach the store and the log setting through gCall and note reported lists
// there. The results then go into a CallOutcome, whose release frees the lists once the caller has
// finished with them. NotifyData builds the name/value list a request can carry.
struct CallState {
    ModelStore *store;
    uint32_t logSetting;
    std::vector<ObjList *> reported;
};

CallState *gCall = nullptr;

template <size_t N>
void copyField(char (&dst)[N], const std::string &src)
{
    // Cuts src to leave room for the terminator: in a 4-byte field "abcdef" is stored as "abc".
    size_t n = src.size() < N - 1 ? src.size() : N - 1;
    memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

int reportErrObj(ObjList *list, const char *name)
{
    (void)name;
    if (gCall && list)
        gCall->reported.push_back(list);
    return 0;
}

uint32_t getLogSetting(uint16_t sid)
{
    (void)sid;
    return gCall ? gCall->logSetting : 0;
}

// Option 4: (list, block, path, 4, 0). Option 0x100: (list, block, path, 0x100, name, value, 0).
int getObjList(ObjList *list, void *block, const char *path, uint32_t option, ...)
{
    (void)block;
    va_list args;
    va_start(args, option);
    const QueryArgs q = readQueryArgs(option, args);
    va_end(args);
    const char *name = q.name;
    const char *value = q.value;
    if (option == GET_OPT_BY_PARAM && (!name || !value))
        return kFaultInvalidArguments;
    if (!gCall || !path)
        return kFaultInvalidArguments;
    return gCall->store->answer(list, path, option, name ? name : "", value ? value : "");
}

} // namespace

NotifyData::NotifyData()
{
    framework::initHead(head_.link);
}

void NotifyData::add(const std::string &name, const std::string &value)
{
    // Each entry is its own allocation, so its address, and the links that point at it, hold when
    // the vector grows.
    entries_.push_back(std::make_unique<ParamList>());
    ParamList *entry = entries_.back().get();
    *entry = ParamList{};
    copyField(entry->paramName, name);
    copyField(entry->paramValue, value);
    framework::linkAtEnd(head_.link, entry->link);
}

void CallOutcome::release()
{
    std::vector<ObjList *> lists = reported;
    lists.push_back(list);
    // list may also have been reported: with list A and reported B and A, sorting and unique leave
    // A and B, so A is freed once.
    std::sort(lists.begin(), lists.end());
    lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
    for (ObjList *l : lists)
        if (l)
            help_delObj(l, 4, 3);
    list = nullptr;
    reported.clear();
}

CallOutcome callLibrary(const Library &lib, ModelStore &store, const LogView &log, uint32_t ops, ObjList *list,
                        uint32_t notifyId, ParamList *notifyData)
{
    SlToCall table{};
    table.reportErrObj = reportErrObj;
    table.getLogSetting = getLogSetting;
    table.getObjList = getObjList;

    SlData request{};
    request.sid = kServiceSid;
    request.ops = ops;
    request.objList = list;
    request.notifyId = notifyId;
    request.notifyData = notifyData;

    // A wanted level 2 with type 1 is raised to error level 3 and passed as 3 * 10 + 1 = 31.
    CallState state{&store, settingForLibrary(log), {}};
    gCall = &state;
    LogCapture capture(log);
    fflush(stdout);
    lib.handler()(&table, &request);
    fflush(stdout);
    gCall = nullptr;

    CallOutcome outcome;
    outcome.result = request.result;
    // Read back from the request, since the handler may have put another list there.
    outcome.list = request.objList;
    outcome.reported = state.reported;
    outcome.logged = capture.take();
    return outcome;
}

} // namespace servd
