// SPDX-License-Identifier: MIT
// Stand-in for the framework's object-list library: builds, merges and frees the intrusive lists.
#include <stdlib.h>
#include <string.h>

#include "framework/help_objlist.h"
#include "framework/list_walk.h"
#include "kivhelper_testing.h"

// Builds, merges and frees two-level lists: a head links objects, and each object carries its own
// list of parameters. The exported calls record their arguments and count themselves first, then
// hand the work to the internal append, find and release helpers; merging does neither and goes
// straight to the helpers. Blocks pass through one allocate and release pair, so the live count
// shows what a caller has not yet freed. The kivhelper functions steer and read that shared state.
#define KIV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct CallState {
    long calls;
    long failAt; // absolute call number that fails; 0 for none
};

// Indexed by KivCall, whose values run from 0 to 3; a new kind of call needs a larger array.
CallState gCalls[4];
long gLiveBlocks;

constexpr long kMaxRecords = 4096;
KivArgs gRecords[kMaxRecords];
long gRecorded;
bool gRecording;

void record(const KivArgs &args)
{
    if (!gRecording)
        return;
    if (gRecorded < kMaxRecords)
        gRecords[gRecorded] = args;
    // Counts past the array's end too: after 5000 recorded calls the total is 5000 but only the
    // first 4096 entries exist, so a reader must cap its loop.
    ++gRecorded;
}

// Counts the call and tells whether it is the one chosen to fail.
bool injectFault(KivCall call)
{
    CallState &state = gCalls[call];
    ++state.calls;
    // The count only moves forward, so a fault fires once and later calls succeed again.
    return state.failAt != 0 && state.calls == state.failAt;
}

void *allocate(size_t size)
{
    void *block = calloc(1, size);
    if (block)
        ++gLiveBlocks;
    return block;
}

void release(void *block)
{
    free(block);
    --gLiveBlocks;
}

void copyText(char *dst, const char *src, size_t n)
{
    strncpy(dst, src ? src : "", n);
    // strncpy leaves no terminator when the text fills the field, so a text of n or more
    // characters is cut to n - 1.
    dst[n - 1] = '\0';
}

// Paths are compared the way the daemon stores them: a final "." is not significant.
bool samePath(const char *a, const char *b)
{
    size_t la = strnlen(a, OBJ_NAME_LEN), lb = strnlen(b, OBJ_NAME_LEN);
    // Only one final dot is dropped: "A.1." equals "A.1", but "A.1.." does not.
    if (la && a[la - 1] == '.')
        --la;
    if (lb && b[lb - 1] == '.')
        --lb;
    return la == lb && memcmp(a, b, la) == 0;
}

ObjList *findObject(ObjList *list, const char *path)
{
    for (ObjList &obj : framework::objects(list))
        if (samePath(obj.objName, path))
            return &obj;
    return nullptr;
}

ParamList *findParam(ObjList *obj, const char *name)
{
    for (ParamList &param : framework::params(obj))
        if (strncmp(param.paramName, name, PARAM_NAME_LEN) == 0)
            return &param;
    return nullptr;
}

ObjList *appendObject(ObjList *list, const char *path, uint16_t sid, uint16_t oid, uint32_t flags)
{
    ObjList *obj = static_cast<ObjList *>(allocate(sizeof(ObjList)));
    if (!obj)
        return nullptr;
    copyText(obj->objName, path, sizeof obj->objName);
    obj->sid = sid;
    obj->oid = oid;
    obj->objFlags = flags;
    // The parameter list must be an initialised empty ring before anything is linked to it or
    // walks it.
    framework::initHead(obj->params.link);
    framework::linkAtEnd(list->link, obj->link);
    return obj;
}

ParamList *appendParam(ObjList *obj, const char *name, const char *value, int16_t id)
{
    ParamList *param = static_cast<ParamList *>(allocate(sizeof(ParamList)));
    if (!param)
        return nullptr;
    copyText(param->paramName, name, sizeof param->paramName);
    copyText(param->paramValue, value, sizeof param->paramValue);
    param->paramId = id;
    framework::linkAtEnd(obj->params.link, param->link);
    return param;
}

} // namespace

KIV_EXPORT void *help_calloc(size_t count, size_t size, const char *file, int line)
{
    record(KivArgs{KIV_CALL_CALLOC, count, size, 0, file, line});
    // The fault check comes first so that every call is counted, and the zero test guards the
    // division, which rejects a product that would overflow size_t.
    if (injectFault(KIV_CALL_CALLOC) || count == 0 || size > (size_t)-1 / count)
        return nullptr;
    return allocate(count * size);
}

KIV_EXPORT ObjList *help_addObjList(ObjList *list, const char *path, uint16_t sid, uint16_t oid, uint32_t flags,
                                    uint32_t reserved)
{
    record(KivArgs{KIV_CALL_ADD_OBJ, oid, reserved, flags, nullptr, 0});
    if (injectFault(KIV_CALL_ADD_OBJ) || !list)
        return nullptr;
    return appendObject(list, path, sid, oid, flags);
}

KIV_EXPORT ParamList *help_addParamList(ObjList *obj, const char *name, uint32_t reserved1, const char *value,
                                        uint32_t reserved2)
{
    record(KivArgs{KIV_CALL_ADD_PARAM, reserved1, reserved2, 0, nullptr, 0});
    if (injectFault(KIV_CALL_ADD_PARAM) || !obj)
        return nullptr;
    return appendParam(obj, name, value, 0);
}

KIV_EXPORT int help_delObj(ObjList *list, uint32_t scope, uint32_t depth)
{
    record(KivArgs{KIV_CALL_DEL_OBJ, scope, depth, 0, nullptr, 0});
    // Counted directly, without the fault check, so a fault set for this kind has no effect.
    ++gCalls[KIV_CALL_DEL_OBJ].calls;
    if (!list)
        return -1;
    // Frees from the inside out: the parameters' list head lies within the object, and the
    // objects' within the list block, so each holder goes last.
    framework::forEachFreeing<ObjList>(&list->link, [](ObjList *obj) {
        framework::forEachFreeing<ParamList>(&obj->params.link, [](ParamList *param) { release(param); });
        release(obj);
    });
    release(list);
    return 0;
}

// Copies src into dest and leaves src unchanged. When an allocation fails it returns -1, and what
// was merged so far stays in dest.
KIV_EXPORT int help_mergeObjList(ObjList *dest, ObjList *src)
{
    if (!dest || !src)
        return -1;
    for (ObjList &from : framework::objects(src)) {
        ObjList *into = findObject(dest, from.objName);
        if (!into) {
            into = appendObject(dest, from.objName, from.sid, from.oid, from.objFlags);
            if (!into)
                return -1;
        } else {
            // An object already present takes the new flags but keeps its sid, and its oid unless
            // that is 0.
            into->objFlags = from.objFlags;
            if (into->oid == 0)
                into->oid = from.oid;
        }
        for (ParamList &param : framework::params(&from)) {
            ParamList *target = findParam(into, param.paramName);
            // An existing parameter keeps its paramId; only the value is replaced.
            if (target)
                copyText(target->paramValue, param.paramValue, sizeof target->paramValue);
            else if (!appendParam(into, param.paramName, param.paramValue, param.paramId))
                return -1;
        }
    }
    return 0;
}

KIV_EXPORT void kivhelper_failAt(KivCall call, long nth)
{
    CallState &state = gCalls[call];
    // Turns the relative position into an absolute one: after 5 calls, nth 2 marks call 7.
    state.failAt = nth > 0 ? state.calls + nth : 0;
}

KIV_EXPORT long kivhelper_calls(KivCall call)
{
    return gCalls[call].calls;
}

KIV_EXPORT long kivhelper_liveBlocks(void)
{
    return gLiveBlocks;
}

KIV_EXPORT void kivhelper_reset(void)
{
    // Counts and faults must be cleared together, since failAt is measured against calls. Whether
    // recording is on stays as it was.
    for (CallState &state : gCalls)
        state = CallState{0, 0};
    gRecorded = 0;
}

KIV_EXPORT int kivhelper_record(int on)
{
    int was = gRecording ? 1 : 0;
    gRecording = on != 0;
    return was;
}

KIV_EXPORT const KivArgs *kivhelper_records(long *count)
{
    if (count)
        *count = gRecorded;
    return gRecords;
}
