// SPDX-License-Identifier: MIT
// The commands that call the library: what the daemon puts into each request and what it stores
// afterwards. A modify is committed only on result 0; init, notifications and uninit store their
// write-backs whatever the result. What changed is saved before the answer goes back.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>

#include <algorithm>
#include <map>

#include "command_table.h"
#include "framework/list_walk.h"
#include "host.h"
#include "model/json_text.h"
#include "model/paths.h"
#include "requests.h"
#include "model/schema.h"
#include "model/store_rules.h"
#include "model/table_words.h"
#include "refusal_hints.h"

namespace servd {
namespace {

void printResult(Reply &reply, const std::string &op, int32_t result)
{
    reply.op = op;
    reply.result = result;
}

// Objects of one modify in the order the command names them.
struct PlannedObject {
    std::string path;
    uint16_t oid;
    // params and values run in parallel: values[i] belongs to params[i], so both must grow
    // together.
    std::vector<ParamPath> params;
    std::vector<std::string> values;
};

} // namespace

// Appends to the errors without touching the reply's code, so it serves for warnings too; a
// command that fails must return its code itself.
void complain(Reply &reply, const std::string &message)
{
    reply.err += "servd-host: " + message + "\n";
}

bool Host::execute(const std::vector<std::string> &words, Reply &reply, uint64_t ticket)
{
    // Starts from an empty reply, so nothing of an earlier command shows up in this answer.
    reply = Reply();
    if (words.empty()) {
        complain(reply, "no command given (see --help)");
        reply.code = kExitUsage;
        return true;
    }
    const Command *command = findCommand(words[0]);
    // A name may be in the table and still not be for the daemon: serve, show and run have no
    // served member, and calling through that null pointer would be undefined.
    if (!command || !command->served) {
        complain(reply, command ? words[0] + " is no command of the daemon"
                                : "unknown command " + quoted(words[0]) + " (see --help)");
        reply.code = kExitUsage;
        return true;
    }
    // Set before the call because the served members get no ticket argument; a command that defers
    // its answer has to find it here.
    ticket_ = ticket;
    Args args(words.begin() + 1, words.end());
    reply.code = (this->*command->served)(args, reply);
    // kParked is -1, outside the exit codes, and means the reply is not an answer yet.
    return reply.code != kParked;
}

// Joins the instance paths in store order to one text that save can compare. The constructor also
// fills counted_ from it, so store_ must stay declared before counted_ in the class.
std::string Host::instancePaths() const
{
    std::string paths;
    for (const Object &obj : store_.objects())
        if (paths::endsInInstance(obj.path))
            paths += obj.path + "\n";
    return paths;
}

void Host::setLog(uint32_t setting)
{
    // 72 is split into level 7 and sinks 2. A 0 leaves log_ alone, which the constructor has
    // filled with the library's own setting.
    if (setting != 0)
        log_ = LogView{static_cast<uint16_t>(setting / 10), static_cast<uint16_t>(setting % 10)};
}

// Adds the logged lines only for a result other than 0; a call that succeeds stays quiet even when
// lines were collected.
void Host::explain(const CallOutcome &outcome, Reply &reply) const
{
    if (outcome.result == 0)
        return;
    // In syslog a smaller number is more severe, so LOG_CRIT and everything below it is shown as
    // CRITICAL and the rest as ERROR.
    for (const LoggedLine &line : outcome.logged)
        complain(reply, std::string("the library logged ") + (line.priority <= LOG_CRIT ? "CRITICAL" : "ERROR") + ": " +
                            shownBytes(line.text));
}

// Takes the exit code reached so far and returns it when the file is written; a failed save turns
// it into kExitFailed.
int Host::save(int rc, Reply &reply)
{
    // Instances come and go with commits; their counts follow them here, as the daemon keeps them.
    std::string instances = instancePaths();
    // Adding or deleting an instance alters the joined paths, while a changed value does not, so a
    // plain set skips the recount. It has to come before file_.save for the new counts to reach
    // the file in the same save.
    if (instances != counted_) {
        store_.countEntries();
        counted_ = instances;
    }
    std::string error;
    if (file_.save(store_, error))
        return rc;
    // A daemon on its way out has no next commit to save after.
    complain(reply, error + (stopping_ ? "; the last changes are not saved: the daemon ends without them"
                                       : "; the daemon goes on from memory and saves again after the next commit"));
    return kExitFailed;
}

int Host::commitOutcome(CallOutcome &outcome, const char *op, const std::set<std::string> &mayCreate, Reply &reply)
{
    // The list belongs to the outcome, so it is committed before release, and the code is kept in
    // rc across it.
    int rc = commitList(outcome.list, std::string(op) + ": write-back to ", mayCreate, reply);
    outcome.release();
    return rc;
}

// Whatever the library's result, a command that stores less than it was given exits 1: each
// refusal says what was not stored and why.
int Host::commitList(ObjList *list, const std::string &what, const std::set<std::string> &mayCreate, Reply &reply)
{
    // The values each object carried, for naming what a refused one held.
    std::map<std::string, std::string> carried;
    for (ObjList &obj : framework::objects(list)) {
        // The name fields are arrays of fixed size; strnlen bounds the read in case one is filled
        // to the end without a terminator. An object that occurs twice in the list collects its
        // parameters under one key.
        std::string &text = carried[std::string(obj.objName, strnlen(obj.objName, sizeof obj.objName))];
        for (ParamList &p : framework::params(&obj)) {
            std::string name(p.paramName, strnlen(p.paramName, sizeof p.paramName));
            std::string value(p.paramValue, strnlen(p.paramValue, sizeof p.paramValue));
            text += (text.empty() ? "" : ", ") + shownBytes(name) + "=" + shownValue(name, value);
        }
    }
    // mayCreate names the objects this commit may add to the model; what is refused comes back as
    // paths, and the remainder of the list is not undone.
    std::vector<std::string> refused = store_.commit(list, mayCreate);
    for (const std::string &path : refused) {
        // An object is refused by its path, a parameter by its path and name.
        auto at = carried.find(path);
        // A refused object may be written with its closing dot while the list's name has none, so
        // Device.DynamicDNS.Client.1. is looked up again as Device.DynamicDNS.Client.1. A path
        // found in neither form is taken for a parameter.
        if (at == carried.end())
            at = carried.find(paths::withoutDot(path));
        std::string held = at != carried.end() && !at->second.empty() ? " (" + at->second + ")" : "";
        complain(reply, what + shownBytes(path) + held + " not stored: the model does not hold " +
                            (at != carried.end() ? "that object" : "that parameter"));
    }
    return refused.empty() ? kExitOk : kExitFailed;
}

// Hands the request to the library as a modify; commits it on result 0, else reports the errors the
// library handed over and leaves the model as it was.
int Host::modify(RequestList &request, const char *verb, const std::set<std::string> &mayCreate, Reply &reply)
{
    const std::vector<GivenReference> references = givenReferences(request.get());
    CallOutcome outcome = callLibrary(library_, store_, log_, SL_OP_MODIFY, request.release());
    printResult(reply, "modify", outcome.result);
    explain(outcome, reply);
    if (outcome.result != 0) {
        ObjList *errors = outcome.reported.empty() ? outcome.list : outcome.reported.front();
        for (const std::string &line : errorLines(errors))
            complain(reply, line);
        for (const std::string &line : refusalHints(outcome.result, errors, references, store_))
            complain(reply, line);
        complain(reply, std::string(verb) + " refused by the library (result " + std::to_string(outcome.result) +
                            "); the model is unchanged");
        outcome.release();
        return kExitFailed;
    }
    return save(commitOutcome(outcome, "modify", mayCreate, reply), reply);
}

// init and uninit take no arguments and no request list; their write-backs are stored whatever the
// result, as the gateway's daemon stores them. A result other than 0 is a refusal: exit 1.
int Host::lifecycle(const char *op, uint32_t bit, const Args &args, Reply &reply)
{
    std::string why;
    if (!readNoArguments(op, args, why)) {
        complain(reply, why);
        return kExitUsage;
    }
    CallOutcome outcome = callLibrary(library_, store_, log_, bit, nullptr);
    printResult(reply, op, outcome.result);
    explain(outcome, reply);
    int rc = save(commitOutcome(outcome, op, {}, reply), reply);
    return outcome.result == 0 ? rc : kExitFailed;
}

int Host::init(const Args &args, Reply &reply)
{
    return lifecycle("init", SL_OP_INIT, args, reply);
}

int Host::uninit(const Args &args, Reply &reply)
{
    return lifecycle("uninit", SL_OP_UNINIT, args, reply);
}

int Host::shutdown(const Args &args, Reply &reply)
{
    std::string why;
    if (!readNoArguments("shutdown", args, why)) {
        complain(reply, why);
        return kExitUsage;
    }
    stopping_ = true;
    // Held reports came before the shutdown, and are shown before uninit's lines.
    releaseReports();
    return uninit(args, reply);
}

int Host::loglevel(const Args &args, Reply &reply)
{
    LogLevelArgs read;
    std::string why;
    if (!readLogLevel(args, read, why)) {
        complain(reply, why);
        return kExitUsage;
    }
    // The daemon's setting changes for good; the operation tells the library to read it.
    setLog(read.setting);
    CallOutcome outcome = callLibrary(library_, store_, log_, SL_OP_LOGLEVEL, nullptr);
    printResult(reply, "loglevel", outcome.result);
    explain(outcome, reply);
    outcome.release();
    return outcome.result == 0 ? kExitOk : kExitFailed;
}

int Host::set(const Args &args, Reply &reply)
{
    SetArgs read;
    std::string why;
    if (!readSet(args, read, why)) {
        complain(reply, why);
        return kExitUsage;
    }
    std::vector<PlannedObject> planned;
    for (const SetArgs::Assignment &a : read.assignments) {
        auto at = std::find_if(planned.begin(), planned.end(),
                               [&](const PlannedObject &o) { return o.path == a.param.object; });
        if (at == planned.end())
            at = planned.insert(planned.end(), PlannedObject{a.param.object, a.param.oid, {}, {}});
        at->params.push_back(a.param);
        at->values.push_back(a.value);
    }
    // Objects no service library serves (the IP interfaces) the daemon stores itself.
    RequestList request, direct;
    std::set<std::string> created;
    for (const PlannedObject &o : planned) {
        RequestList &into = library_.serves(o.path) ? request : direct;
        if (!store_.find(o.path))
            created.insert(o.path);
        into.object(o.path, o.oid, OBJ_FLAG_REQUEST);
        for (size_t i = 0; i < o.params.size(); ++i)
            into.param(o.params[i].name, o.params[i].id, o.values[i]);
        if (!into.ok()) {
            complain(reply, "set: the framework could not build the request");
            return kExitFailed;
        }
    }
    if (!request.empty() && modify(request, "modify", created, reply) != kExitOk)
        return kExitFailed;
    return save(commitList(direct.get(), "set: ", created, reply), reply);
}

int Host::remove(const Args &args, Reply &reply)
{
    DeleteArgs read;
    std::string why;
    if (!readDelete(args, read, why)) {
        complain(reply, why);
        return kExitUsage;
    }
    const std::vector<std::pair<std::string, uint16_t>> &named = read.objects;
    RequestList request, direct;
    for (const auto &n : named) {
        if (!store_.find(n.first)) {
            complain(reply, "delete: the model holds no " + n.first);
            return kExitFailed;
        }
        // The object and everything below it go, each flagged as deleted.
        RequestList &into = library_.serves(n.first) ? request : direct;
        for (const Object &o : store_.objects())
            if (paths::atOrBelow(o.path, n.first) && !into.object(o.path, o.oid, OBJ_FLAG_DELETE).ok()) {
                complain(reply, "delete: the framework could not build the request");
                return kExitFailed;
            }
    }
    if (!request.empty() && modify(request, "delete", {}, reply) != kExitOk)
        return kExitFailed;
    return save(commitList(direct.get(), "delete: ", {}, reply), reply);
}

int Host::get(const Args &args, Reply &reply)
{
    GetArgs read;
    std::string why;
    if (!readGet(args, read, why)) {
        complain(reply, why);
        return kExitUsage;
    }
    // Object paths ask for the object (the library passes object ids), parameter paths for that
    // parameter (which the library refuses for its own).
    RequestList request;
    std::vector<std::string> lines;
    std::set<std::string> asked;      // each parameter's path, for the JSON object in the model's order
    std::vector<ParamPath> ownParams; // what the library refuses; their objects it answers
    for (const GetArgs::Asked &a : read.asked) {
        bool ok;
        if (!a.isParam) {
            const Object *obj = store_.find(a.object);
            if (!obj) {
                complain(reply, "get: the model holds no " + a.object);
                return kExitFailed;
            }
            ok = request.object(a.object, a.oid, OBJ_FLAG_REQUEST).ok();
            for (const Param &p : obj->params) {
                lines.push_back(a.object + p.name + "=" + shownValue(p.name, p.value));
                asked.insert(a.object + p.name);
            }
        } else {
            const ParamPath &param = a.param;
            if (!store_.has(param.object, param.name)) {
                complain(reply, "get: the model holds no " + a.arg);
                return kExitFailed;
            }
            if (paramRowOf(param.oid, param.name)->flags & DM_OWN)
                ownParams.push_back(param);
            ok = request.object(param.object, param.oid, OBJ_FLAG_REQUEST).param(param.name, param.id, "").ok();
            lines.push_back(a.arg + "=" + shownValue(param.name, store_.value(param.object, param.name)));
            asked.insert(a.arg);
        }
        if (!ok) {
            complain(reply, "get: the framework could not build the request");
            return kExitFailed;
        }
    }
    CallOutcome outcome = callLibrary(library_, store_, log_, SL_OP_GET, request.release());
    printResult(reply, "get", outcome.result);
    explain(outcome, reply);
    outcome.release();
    if (outcome.result != 0) {
        complain(reply, "get refused by the library (result " + std::to_string(outcome.result) + ")");
        for (const ParamPath &p : ownParams)
            complain(reply, "get: the library answers no parameter of its own objects: ask for " + p.object +
                                " instead, whose parameters (" + p.name + " among them) are then printed");
        return kExitFailed;
    }
    if (!read.json) {
        for (const std::string &line : lines)
            reply.out += line + "\n";
        return kExitOk;
    }
    std::vector<std::pair<std::string, std::string>> members;
    for (const Object &obj : store_.objects())
        for (const Param &p : obj.params)
            if (asked.count(obj.path + p.name))
                members.emplace_back(obj.path + p.name, jsonString(maskedValue(p.name, p.value)));
    reply.out = jsonObject(members) + "\n";
    return kExitOk;
}

int Host::notify(const Args &args, Reply &reply)
{
    NotifyArgs read;
    std::string why;
    if (!readNotify(args, read, why)) {
        complain(reply, why);
        return kExitUsage;
    }
    const NotifyKind *kind = read.kind;
    NotifyData data;
    for (const auto &pair : read.pairs) {
        // Sent as given, as the gateway's daemon would; a typo is pointed out.
        if (std::find(kind->reads.begin(), kind->reads.end(), pair.first) == kind->reads.end())
            complain(reply, "notify: the library reads no " + quoted(pair.first) + " in " + kind->word + " (it reads " +
                                joined(kind->reads, ", ") + "); sent anyway");
        data.add(pair.first, pair.second);
    }
    CallOutcome outcome = callLibrary(library_, store_, log_, SL_OP_NOTIFY, nullptr, kind->id, data.head());
    std::string op = std::string("notify ") + kind->word;
    printResult(reply, op, outcome.result);
    explain(outcome, reply);
    int rc = save(commitOutcome(outcome, op.c_str(), {}, reply), reply);
    return outcome.result == 0 ? rc : kExitFailed;
}

} // namespace servd
