// The commands that call the library: what the daemon puts into each request and what it stores
// afterwards. A modify is committed only on result 0; init, notifications and uninit store their
// write-backs whatever the result.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

#include "framework/list_walk.h"
#include "host.h"
#include "model_file.h"
#include "paths.h"
#include "requests.h"

namespace servd {
namespace {

// The flush puts the result line out at once, ahead of anything later written to the unbuffered
// stderr.
void printResult(const char *op, int32_t result)
{
    printf("servd-host: %s: result %d\n", op, result);
    fflush(stdout);
}

struct NotifyKind {
    const char *word;
    uint32_t id;
};

const NotifyKind kNotifyKinds[] = {
    {"wan-up", NOTIFY_WAN_UP},
    {"wan-down", NOTIFY_WAN_DOWN},
    {"wan-del", NOTIFY_WAN_DEL},
    {"status", NOTIFY_STATUS_UPDATE},
};

// Objects of one modify in the order the command names them.
struct PlannedObject {
    std::string path;
    uint16_t oid;
    // params and values run in parallel: values[i] belongs to params[i], so both must be appended
    // together.
    std::vector<ParamPath> params;
    std::vector<std::string> values;
};

} // namespace

// Flushes stdout first, so that output printed before the failure also appears before its message
// when both streams go to the same place.
void complain(const std::string &message)
{
    fflush(stdout);
    fprintf(stderr, "servd-host: %s\n", message.c_str());
}

// Loads the library on first use and remembers success in loaded_. A failed load leaves the flag
// false, so a later command tries again. The commands call this before withModel, so a library
// that can't be loaded fails without the model being locked or read.
bool Host::library()
{
    if (loaded_)
        return true;
    std::string error;
    if (!library_.load(options_.lib, error)) {
        complain(error);
        return false;
    }
    loaded_ = true;
    return true;
}

int Host::withModel(const Body &body)
{
    // The lock is taken before the load and, as a local, lasts until the function returns. Load,
    // body and save therefore form one unit; locking later would let another process change the
    // file between this load and this save.
    ModelLock lock(options_.model);
    if (!lock.held()) {
        complain(lock.error());
        return kExitFailed;
    }
    ModelFile file(options_.model);
    ModelStore store;
    std::string error;
    if (!file.load(store, error)) {
        complain(error);
        return kExitFailed;
    }
    int rc = body(store);
    // A failed save overrides the body's code, so a command does not report success for changes
    // that never reached the file.
    if (!file.save(store, error)) {
        complain(error);
        return kExitFailed;
    }
    return rc;
}

// Commits the returned list to the store and turns the paths the store refused into messages and a
// failing exit code. One refusal is enough for kExitFailed. mayCreate names the objects the commit
// may add to the model; the callers with nothing to create pass an empty set.
int Host::commitOutcome(ModelStore &store, CallOutcome &outcome, const char *op, const std::set<std::string> &mayCreate)
{
    std::vector<std::string> refused = store.commit(outcome.list, mayCreate);
    // Released only after the commit has read the list. The messages below use the refused paths,
    // which are separate strings.
    outcome.release();
    for (const std::string &path : refused)
        complain(std::string(op) + ": write-back to " + path + " not stored: the model does not hold it");
    return refused.empty() ? kExitOk : kExitFailed;
}

// Hands the request to the library as a modify; commits it on result 0, else prints the errors the
// library reported and leaves the model as it was.
int Host::modify(ModelStore &store, RequestList &request, const char *verb, const std::set<std::string> &mayCreate)
{
    // release() hands the request list over to the call, so the caller's RequestList must not be
    // used for this request again.
    CallOutcome outcome = callLibrary(library_, store, options_.logSetting, SL_OP_MODIFY, request.release());
    printResult("modify", outcome.result);
    if (outcome.result != 0) {
        // The first reported list is the preferred source of error lines; the list of the call
        // itself is used only if nothing was reported. Both are read before the release below.
        ObjList *errors = outcome.reported.empty() ? outcome.list : outcome.reported.front();
        for (const std::string &line : errorLines(errors))
            complain(line);
        complain(std::string(verb) + " refused by the library (result " + std::to_string(outcome.result) +
                 "); the model is unchanged");
        outcome.release();
        return kExitFailed;
    }
    return commitOutcome(store, outcome, "modify", mayCreate);
}

int Host::init()
{
    if (!library())
        return kExitFailed;
    return withModel([&](ModelStore &store) {
        // An init carries no request, hence the null list; whatever there is to store comes back
        // in the outcome.
        CallOutcome outcome = callLibrary(library_, store, options_.logSetting, SL_OP_INIT, nullptr);
        printResult("init", outcome.result);
        return commitOutcome(store, outcome, "init", {});
    });
}

// Runs the library's uninit against the locked model and commits its write-backs. Success needs
// both a result of 0 and a commit without refusals.
int Host::uninit()
{
    if (!library())
        return kExitFailed;
    return withModel([&](ModelStore &store) {
        CallOutcome outcome = callLibrary(library_, store, options_.logSetting, SL_OP_UNINIT, nullptr);
        printResult("uninit", outcome.result);
        // The commit comes before the result is judged, so write-backs are kept even when the exit
        // code ends up as a failure.
        int rc = commitOutcome(store, outcome, "uninit", {});
        return outcome.result == 0 ? rc : kExitFailed;
    });
}

int Host::loglevel(const std::vector<std::string> &args)
{
    char *end = nullptr;
    unsigned long setting = args.size() == 1 ? strtoul(args[0].c_str(), &end, 10) : 0;
    // The count is tested first because end stays null unless there is exactly one argument, and
    // the later tests read through it and through args[0]. A minus sign is refused explicitly
    // since strtoul would wrap it. For example, 72 is level 7 and type 2.
    if (args.size() != 1 || args[0].empty() || *end != '\0' || args[0][0] == '-' || setting > 0xffffffffUL) {
        complain("loglevel takes one setting: level * 10 + type, e.g. 72");
        return kExitUsage;
    }
    if (!library())
        return kExitFailed;
    return withModel([&](ModelStore &store) {
        // The new setting travels in the place where the other commands pass options_.logSetting,
        // which itself stays as it was.
        CallOutcome outcome =
            callLibrary(library_, store, static_cast<uint32_t>(setting), SL_OP_LOGLEVEL, nullptr);
        printResult("loglevel", outcome.result);
        // The outcome is dropped without a commit, so a loglevel call stores nothing it may have
        // left in its list.
        outcome.release();
        return outcome.result == 0 ? kExitOk : kExitFailed;
    });
}

// Works in two stages. Each assignment is first parsed and grouped by object, so a bad argument
// ends the command before the library is loaded or the model touched. Under the lock the groups
// then become requests: objects the library serves go through modify, the rest are committed
// directly.
int Host::set(const std::vector<std::string> &args)
{
    if (args.empty()) {
        complain("set needs at least one OBJECT.Name=VALUE");
        return kExitUsage;
    }
    std::vector<PlannedObject> planned;
    for (const std::string &arg : args) {
        std::string key, value, error;
        ParamPath param;
        if (!splitAssignment(arg, key, value)) {
            complain("set: \"" + arg + "\" is no OBJECT.Name=VALUE");
            return kExitUsage;
        }
        if (!parseParamPath(key, param, error)) {
            complain("set: " + error);
            return kExitFailed;
        }
        // The longest accepted value is PARAM_VALUE_LEN - 1 bytes; one of exactly PARAM_VALUE_LEN
        // is already refused.
        if (value.size() >= PARAM_VALUE_LEN) {
            complain("set: the value of " + key + " is longer than " + std::to_string(PARAM_VALUE_LEN - 1) + " bytes");
            return kExitFailed;
        }
        // Assignments to the same object share one entry, placed where the object was first named.
        // "A.X=1 B.Y=2 A.Z=3" gives A with X and Z, then B with Y.
        auto at = std::find_if(planned.begin(), planned.end(),
                               [&](const PlannedObject &o) { return o.path == param.object; });
        if (at == planned.end())
            at = planned.insert(planned.end(), PlannedObject{param.object, param.oid, {}, {}});
        at->params.push_back(param);
        at->values.push_back(value);
    }
    if (!library())
        return kExitFailed;
    return withModel([&](ModelStore &store) {
        // Objects no service library serves (the IP interfaces) the daemon stores itself.
        RequestList request, direct;
        std::set<std::string> created;
        for (const PlannedObject &o : planned) {
            RequestList &into = library_.serves(o.path) ? request : direct;
            // Recorded before anything is committed, while the store still shows which objects are
            // new. Without an entry in created, the commit would not be told that it may add the
            // object.
            if (!store.find(o.path))
                created.insert(o.path);
            bool ok = into.object(o.path, o.oid, OBJ_FLAG_REQUEST);
            // ok stops the loop at the first parameter that can't be added, and the command then
            // returns before either list is used.
            for (size_t i = 0; ok && i < o.params.size(); ++i)
                ok = into.param(o.params[i].name, o.params[i].id, o.values[i]);
            if (!ok) {
                complain("set: the framework could not build the request");
                return kExitFailed;
            }
        }
        // The library's part goes first: if it is refused, the directly stored objects are not
        // committed either. With nothing for the library to serve, no modify call is made.
        if (!request.empty() && modify(store, request, "modify", created) != kExitOk)
            return kExitFailed;
        return store.commit(direct.get(), created).empty() ? kExitOk : kExitFailed;
    });
}

// Parses the paths before loading the library, then builds both delete lists completely under the
// lock before anything is sent or committed. A path the model does not hold therefore ends the
// command with no object deleted, even if earlier paths were valid.
int Host::remove(const std::vector<std::string> &args)
{
    if (args.empty()) {
        complain("delete needs at least one object path");
        return kExitUsage;
    }
    std::vector<std::pair<std::string, uint16_t>> named;
    for (const std::string &arg : args) {
        std::string path, error;
        uint16_t oid;
        if (!parseObjectPath(arg, path, oid, error)) {
            complain("delete: " + error);
            return kExitFailed;
        }
        named.emplace_back(path, oid);
    }
    if (!library())
        return kExitFailed;
    return withModel([&](ModelStore &store) {
        RequestList request, direct;
        for (const auto &n : named) {
            if (!store.find(n.first)) {
                complain("delete: the model holds no " + n.first);
                return kExitFailed;
            }
            // The object and everything below it go, each flagged as deleted.
            RequestList &into = library_.serves(n.first) ? request : direct;
            for (const Object &o : store.objects())
                if (paths::atOrBelow(o.path, n.first) && !into.object(o.path, o.oid, OBJ_FLAG_DELETE)) {
                    complain("delete: the framework could not build the request");
                    return kExitFailed;
                }
        }
        // As in set, the direct deletions wait until the library has accepted its own.
        if (!request.empty() && modify(store, request, "delete", {}) != kExitOk)
            return kExitFailed;
        return store.commit(direct.get()).empty() ? kExitOk : kExitFailed;
    });
}

// Builds one request from all the paths and, in parallel, the lines to print, taken from the
// model. The library's answer decides only whether those lines are shown: its list is released,
// not printed or committed.
int Host::get(const std::vector<std::string> &args)
{
    if (args.empty()) {
        complain("get needs at least one object or parameter path");
        return kExitUsage;
    }
    if (!library())
        return kExitFailed;
    return withModel([&](ModelStore &store) {
        // Object paths ask for the object (the library passes object ids), parameter paths for
        // that parameter (which the library refuses for its own).
        RequestList request;
        std::vector<std::string> lines;
        for (const std::string &arg : args) {
            std::string error, objectPath;
            uint16_t oid;
            ParamPath param;
            bool ok;
            // A trailing dot marks an object path. Without one the word is tried as a parameter
            // first and as an object if that fails, so an object may also be named without its
            // dot.
            bool isParam = arg.back() != '.' && parseParamPath(arg, param, error);
            if (!isParam && parseObjectPath(arg, objectPath, oid, error)) {
                const Object *obj = store.find(objectPath);
                if (!obj) {
                    complain("get: the model holds no " + objectPath);
                    return kExitFailed;
                }
                ok = request.object(objectPath, oid, OBJ_FLAG_REQUEST);
                for (const Param &p : obj->params)
                    lines.push_back(objectPath + p.name + "=" + shownValue(p.name, p.value));
            } else if (isParam) {
                if (!store.has(param.object, param.name)) {
                    complain("get: the model holds no " + arg);
                    return kExitFailed;
                }
                // The parameter is requested with an empty value; the value to print comes from
                // the store on the next line.
                ok = request.object(param.object, param.oid, OBJ_FLAG_REQUEST) && request.param(param.name, param.id, "");
                lines.push_back(arg + "=" + shownValue(param.name, store.value(param.object, param.name)));
            } else {
                complain("get: " + error);
                return kExitFailed;
            }
            if (!ok) {
                complain("get: the framework could not build the request");
                return kExitFailed;
            }
        }
        CallOutcome outcome = callLibrary(library_, store, options_.logSetting, SL_OP_GET, request.release());
        printResult("get", outcome.result);
        outcome.release();
        if (outcome.result != 0) {
            complain("get refused by the library (result " + std::to_string(outcome.result) + ")");
            return kExitFailed;
        }
        // Printing waits for the result, so a refused get shows no values at all, not even for
        // paths the model holds.
        for (const std::string &line : lines)
            printf("%s\n", line.c_str());
        return kExitOk;
    });
}

int Host::notify(const std::vector<std::string> &args)
{
    const NotifyKind *kind = nullptr;
    // With no arguments nothing can match, so kind stays null and the usage message covers both a
    // missing and an unknown word.
    for (const NotifyKind &k : kNotifyKinds)
        if (!args.empty() && args[0] == k.word)
            kind = &k;
    if (!kind) {
        complain("notify takes wan-up, wan-down, wan-del or status, then NAME=VALUE pairs");
        return kExitUsage;
    }
    // Declared outside the lambda so that the list behind head() stays alive for the whole library
    // call.
    NotifyData data;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string name, value;
        if (!splitAssignment(args[i], name, value)) {
            complain("notify: \"" + args[i] + "\" is no NAME=VALUE");
            return kExitUsage;
        }
        data.add(name, value);
    }
    if (!library())
        return kExitFailed;
    return withModel([&](ModelStore &store) {
        CallOutcome outcome =
            callLibrary(library_, store, options_.logSetting, SL_OP_NOTIFY, nullptr, kind->id, data.head());
        std::string op = std::string("notify ") + kind->word;
        printResult(op.c_str(), outcome.result);
        // Write-backs are committed before the result is checked, so a failing notification can
        // still change the model and yet return kExitFailed.
        int rc = commitOutcome(store, outcome, op.c_str(), {});
        return outcome.result == 0 ? rc : kExitFailed;
    });
}

} // namespace servd
