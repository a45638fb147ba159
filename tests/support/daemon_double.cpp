// SPDX-License-Identifier: MIT
// The daemon double: the library's callbacks routed to the current instance and answered from the
// development host's model store.
#include "daemon_double.h"

#include <stdarg.h>

#include <algorithm>

#include "kivhelper_testing.h"
#include "model/query_args.h"
#include "sl/sl_dyndns.h"

namespace testsupport {
namespace {

// Serves the library's callback table from a model store, so tests can run the entry point in
// process. The table's C functions get no context pointer, so they reach their instance through
// gCurrent, which the constructor and each call() set. A request goes in through call(); the
// library's queries come back through getObjListCb to onGetObjList, which records each one before
// it answers or fails it. Reported lists are kept until the destructor frees them.
DaemonDouble *gCurrent = nullptr;

int reportErrObjCb(ObjList *list, const char *name)
{
    return gCurrent ? gCurrent->onReportErrObj(list, name) : -1;
}

uint32_t getLogSettingCb(uint16_t sid)
{
    return gCurrent ? gCurrent->onGetLogSetting(sid) : 0;
}

// Option 4: (list, block, path, 4, NULL). Option 0x100: (list, block, path, 0x100, name, value, NULL).
int getObjListCb(ObjList *list, void *block, const char *path, uint32_t option, ...)
{
    va_list args;
    va_start(args, option);
    const servd::QueryArgs q = servd::readQueryArgs(option, args);
    va_end(args);
    const char *name = q.name;
    const char *value = q.value;
    if (!gCurrent)
        return -1;
    // A null block counts as not zeroed. The result waits until onGetObjList has pushed its
    // record, because markLastBlock writes to the newest one.
    bool zeroed = block != nullptr;
    for (size_t i = 0; zeroed && i < GET_BLOCK_LEN; ++i)
        zeroed = static_cast<const unsigned char *>(block)[i] == 0;
    int rc = gCurrent->onGetObjList(list, path, option, name, value);
    gCurrent->markLastBlock(zeroed);
    return rc;
}

} // namespace

DaemonDouble::DaemonDouble()
{
    table_.reportErrObj = reportErrObjCb;
    table_.getLogSetting = getLogSettingCb;
    table_.getObjList = getObjListCb;
    gCurrent = this;
}

DaemonDouble::~DaemonDouble()
{
    // A list may have been reported more than once; remembering the freed pointers keeps
    // help_delObj to one call for each.
    std::vector<ObjList *> freed;
    for (ObjList *list : reported_) {
        if (!list || std::find(freed.begin(), freed.end(), list) != freed.end())
            continue;
        help_delObj(list, 4, 3);
        freed.push_back(list);
    }
    if (gCurrent == this)
        gCurrent = nullptr;
}

void DaemonDouble::failQuery(int nth, int code)
{
    // Kept as an absolute query number: after 3 queries, nth 2 gives 5. It is matched by equality,
    // so one query fails and later ones are answered again.
    failNth_ = nth > 0 ? queryCount_ + nth : 0;
    failCode_ = code;
}

void DaemonDouble::call(SlData &request)
{
    // Another instance may have become current since this one was built.
    gCurrent = this;
    int recording = kivhelper_record(recordCalls_ ? 1 : 0);
    sl_dyndns_handler(&table_, &request);
    kivhelper_record(recording);
}

int DaemonDouble::onGetObjList(ObjList *list, const char *path, uint32_t option, const char *name, const char *value)
{
    ++queryCount_;
    queries_.push_back(QueryRecord{path ? path : "", option, name ? name : "", value ? value : ""});
    if (failNth_ != 0 && queryCount_ == failNth_)
        return failCode_;
    if (!path || (option == GET_OPT_BY_PARAM && (!name || !value)))
        return servd::kFaultInvalidArguments;
    // What the daemon itself adds to the answer is not the library's call.
    int recording = kivhelper_record(0);
    int rc = model_.answer(list, path, option, name ? name : "", value ? value : "");
    kivhelper_record(recording);
    // The hook sees only lists the model answered with 0, never a failed query.
    if (rc == 0 && afterAnswer_)
        afterAnswer_(list);
    return rc;
}

int DaemonDouble::onReportErrObj(ObjList *list, const char *name)
{
    reported_.push_back(list);
    reportedNames_.push_back(name ? name : "");
    return 0;
}

uint32_t DaemonDouble::onGetLogSetting(uint16_t sid)
{
    (void)sid;
    return logSetting_;
}

void DaemonDouble::markLastBlock(bool zeroed)
{
    if (!queries_.empty())
        queries_.back().blockZeroed = zeroed;
}

} // namespace testsupport
