// SPDX-License-Identifier: MIT
// A stand-in service library for the host's own end-to-end tests: the right descriptor, and
// behaviour the tests steer through the request, so the host's commit, rollback and process
// environment can be checked without depending on what the real library does.
//   modify: a parameter whose value is "refuse" fails the modify with one error for it (-217)
//   init:   writes back to Device.DynamicDNS.Client.1. Status = how the model lock reaches started
//           programs ("lock-cloexec", "lock-inherited" or "no-lock") and LastError = $PATH
//   notify: writes Status = the "Status" entry into the object named by "obj_name"
// With E2E_PROBE_JOURNAL naming a file, every call appends "<operation> <calls since the library
// was loaded>" to it: a library loaded once counts on, one loaded per command starts at 1 again.
// With E2E_PROBE_SLOW_END=N its unloading (at the daemon's end) takes N milliseconds.
// With E2E_PROBE_REFUSE naming operations ("init uninit loglevel"), each of them answers -1 after
// what it does.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "framework/help_objlist.h"
#include "framework/list_walk.h"
#include "framework/sl_callbacks.h"
#include "framework/sl_data.h"
#include "framework/sl_id.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

PROBE_EXPORT void sl_dyndns_handler(SlToCall *callbacks, SlData *request);

namespace {

SlToCall *gProbeCallbacks = nullptr;

ObjList *newHead()
{
    ObjList *head = static_cast<ObjList *>(help_calloc(1, sizeof(ObjList), __FILE__, __LINE__));
    if (head) {
        head->link.next = &head->link;
        head->link.prev = &head->link;
    }
    return head;
}

void writeBack(SlData *request, const char *path, const char *name, int16_t id, const std::string &value)
{
    if (!request->objList)
        request->objList = newHead();
    ObjList *obj = help_addObjList(request->objList, path, request->sid, 0, OBJ_FLAG_ADDED, 0);
    if (ParamList *p = obj ? help_addParamList(obj, name, 0, value.c_str(), 0) : nullptr)
        p->paramId = id;
}

std::string lockState()
{
    DIR *fds = opendir("/proc/self/fd");
    if (!fds)
        return "no-proc";
    std::string state = "no-lock";
    while (struct dirent *entry = readdir(fds)) {
        char link[512] = {};
        std::string path = std::string("/proc/self/fd/") + entry->d_name;
        ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
        if (n <= 5 || strcmp(link + n - 5, ".lock") != 0)
            continue;
        int flags = fcntl(atoi(entry->d_name), F_GETFD);
        state = (flags >= 0 && (flags & FD_CLOEXEC)) ? "lock-cloexec" : "lock-inherited";
    }
    closedir(fds);
    return state;
}

void modify(SlData *request)
{
    for (ObjList &obj : framework::objects(request->objList)) {
        for (ParamList &param : framework::params(&obj)) {
            if (strcmp(param.paramValue, "refuse") != 0)
                continue;
            ObjList *errors = newHead();
            ObjList *entry = help_addObjList(errors, obj.objName, request->sid, 0, OBJ_FLAG_ADDED, 0);
            if (ParamList *p = help_addParamList(entry, param.paramName, 0, "Refused by the probe", 0))
                p->paramId = -217;
            help_delObj(request->objList, 4, 3);
            request->objList = errors;
            gProbeCallbacks->reportErrObj(errors, "sl_dyndns");
            request->result = -217;
            return;
        }
    }
    request->result = 0;
}

const char *operationOf(uint32_t ops)
{
    static const struct {
        uint32_t bit;
        const char *word;
    } kOps[] = {{SL_OP_INIT, "init"}, {SL_OP_UNINIT, "uninit"}, {SL_OP_MODIFY, "modify"},
                {SL_OP_GET, "get"},   {SL_OP_NOTIFY, "notify"}, {SL_OP_LOGLEVEL, "loglevel"}};
    for (const auto &op : kOps)
        if (ops & op.bit)
            return op.word;
    return "other";
}

void journal(uint32_t ops)
{
    static unsigned calls = 0;
    ++calls;
    const char *path = getenv("E2E_PROBE_JOURNAL");
    if (!path || !*path)
        return;
    std::string line = std::string(operationOf(ops)) + " " + std::to_string(calls) + "\n";
    int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ssize_t n = write(fd, line.data(), line.size());
        (void)n;
        close(fd);
    }
}

const char *entry(ParamList *head, const char *name)
{
    for (ParamList &p : framework::params(head))
        if (strcmp(p.paramName, name) == 0)
            return p.paramValue;
    return "";
}

// What waits for a daemon's end can be told from what waits only for its last answer.
__attribute__((destructor)) void slowEnd()
{
    const char *ms = getenv("E2E_PROBE_SLOW_END");
    if (ms && *ms)
        usleep(static_cast<useconds_t>(atoi(ms)) * 1000);
}

} // namespace

extern "C" {
__attribute__((visibility("default")))
const char *probe_supported[4] = {"Device.DynamicDNS.", "Device.DynamicDNS.Client.",
                                  "Device.DynamicDNS.Client.Hostname.", "Device.DynamicDNS.Server."};
__attribute__((visibility("default"))) extern const uint32_t probe_notify[4] = {73, 74, 58, 138};
__attribute__((visibility("default"))) extern const SlId _sl_id = {
    "sl_dyndns", 22, 0, probe_supported, 4, nullptr, 0, {0, 0, 0, 0}, probe_notify, 4, 0};
}

PROBE_EXPORT void sl_dyndns_handler(SlToCall *callbacks, SlData *request)
{
    gProbeCallbacks = callbacks;
    journal(request->ops);
    request->result = 0;
    if (request->ops & SL_OP_INIT) {
        writeBack(request, "Device.DynamicDNS.Client.1.", "Status", 7, lockState());
        const char *path = getenv("PATH");
        writeBack(request, "Device.DynamicDNS.Client.1.", "LastError", 9, path ? path : "");
    } else if (request->ops & SL_OP_MODIFY) {
        modify(request);
    } else if (request->ops & SL_OP_NOTIFY) {
        writeBack(request, entry(request->notifyData, "obj_name"), "Status", 7, entry(request->notifyData, "Status"));
    }
    const char *refused = getenv("E2E_PROBE_REFUSE");
    const std::string operation = std::string(" ") + operationOf(request->ops) + " ";
    if (refused && (std::string(" ") + refused + " ").find(operation) != std::string::npos)
        request->result = -1;
}
