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
#include "refusal_hints.h"

namespace servd {
namespace {

void printResult(Reply &reply, const std::string &op, int32_t result)
{
    reply.op = op;
    reply.result = result;
}

struct NotifyKind {
    const char *word;
    uint32_t id;
    std::vector<std::string> reads; // the names the library reads in this notification's list
};

const NotifyKind kNotifyKinds[] = {
    {"wan-up", NOTIFY_WAN_UP, {"conn_ifname", "ipaddr"}},
    {"wan-down", NOTIFY_WAN_DOWN, {"conn_ifname", "ipaddr"}},
    {"wan-del", NOTIFY_WAN_DEL, {"conn_ifname"}},
    {"status", NOTIFY_STATUS_UPDATE, {"obj_name", "Status", "LastError", "Pid"}},
};

std::string listed(const std::vector<std::string> &names)
{
    std::string out;
    for (const std::string &name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

// Takes the words of an option ("--force") out of args; whether there was one.
bool takeWord(Args &args, const char *word)
{
    size_t before = args.size();
    args.erase(std::remove(args.begin(), args.end(), word), args.end());
    return args.size() != before;
}

// Objects of one modify in the order the command names them.
struct PlannedObject {
    std::string path;
    uint16_t oid;
    std::vector<ParamPath> params;
    std::vector<std::string> values;
};

} // namespace

bool parseLogSetting(const std::string &text, uint32_t &setting, std::string &why)
{
    const char kForm[] = "takes two digits, the level (0 to 7) and the sinks (1 system log, 2 console, 3 both), "
                         "e.g. 72; or 0 for the library's own";
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) {
        why = std::string(kForm) + ", not " + quoted(text);
        return false;
    }
    unsigned n = static_cast<unsigned>(atoi(text.c_str()));
    if (n != 0 && (n % 10 < 1 || n % 10 > 3)) {
        why = "takes 1, 2 or 3 as its second digit (1 system log, 2 console, 3 both): " + std::to_string(n % 10) +
              " in " + text + " selects no sink";
        return false;
    }
    if (n / 10 > 7) {
        why = "takes a level of 0 to 7 (the system log's scale: 3 errors, 6 info, 7 debug), not " +
              std::to_string(n / 10);
        return false;
    }
    setting = n;
    return true;
}

void complain(Reply &reply, const std::string &message)
{
    reply.err += "servd-host: " + message + "\n";
}

bool Host::execute(const std::vector<std::string> &words, Reply &reply, uint64_t ticket)
{
    reply = Reply();
    if (words.empty()) {
        complain(reply, "no command given (see --help)");
        reply.code = kExitUsage;
        return true;
    }
    const Command *command = findCommand(words[0]);
    if (!command || !command->served) {
        complain(reply, command ? words[0] + " is no command of the daemon"
                                : "unknown command " + quoted(words[0]) + " (see --help)");
        reply.code = kExitUsage;
        return true;
    }
    ticket_ = ticket;
    Args args(words.begin() + 1, words.end());
    reply.code = (this->*command->served)(args, reply);
    return reply.code != kParked;
}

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
    if (setting != 0)
        log_ = LogView{static_cast<uint16_t>(setting / 10), static_cast<uint16_t>(setting % 10)};
}

void Host::explain(const CallOutcome &outcome, Reply &reply) const
{
    if (outcome.result == 0)
        return;
    for (const LoggedLine &line : outcome.logged)
        complain(reply, std::string("the library logged ") + (line.priority <= LOG_CRIT ? "CRITICAL" : "ERROR") + ": " +
                            shownBytes(line.text));
}

int Host::save(int rc, Reply &reply)
{
    // Instances come and go with commits; their counts follow them here, as the daemon keeps them.
    std::string instances = instancePaths();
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
        std::string &text = carried[std::string(obj.objName, strnlen(obj.objName, sizeof obj.objName))];
        for (ParamList &p : framework::params(&obj)) {
            std::string name(p.paramName, strnlen(p.paramName, sizeof p.paramName));
            std::string value(p.paramValue, strnlen(p.paramValue, sizeof p.paramValue));
            text += (text.empty() ? "" : ", ") + shownBytes(name) + "=" + shownValue(name, value);
        }
    }
    std::vector<std::string> refused = store_.commit(list, mayCreate);
    for (const std::string &path : refused) {
        // An object is refused by its path, a parameter by its path and name.
        auto at = carried.find(path);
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
// result, which counts for the exit code of uninit only (as the gateway's daemon takes it).
int Host::lifecycle(const char *op, uint32_t bit, const Args &args, Reply &reply)
{
    if (!args.empty()) {
        complain(reply, std::string(op) + " takes no arguments");
        return kExitUsage;
    }
    CallOutcome outcome = callLibrary(library_, store_, log_, bit, nullptr);
    printResult(reply, op, outcome.result);
    explain(outcome, reply);
    int rc = save(commitOutcome(outcome, op, {}, reply), reply);
    return outcome.result == 0 || bit == SL_OP_INIT ? rc : kExitFailed;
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
    if (!args.empty()) {
        complain(reply, "shutdown takes no arguments");
        return kExitUsage;
    }
    stopping_ = true;
    // Held reports came before the shutdown, and are shown before uninit's lines.
    releaseReports();
    return uninit(args, reply);
}

int Host::loglevel(const Args &args, Reply &reply)
{
    uint32_t setting = 0;
    std::string why;
    if (args.size() != 1 || !parseLogSetting(args[0], setting, why)) {
        complain(reply, args.size() != 1 ? "loglevel takes one setting, e.g. 72" : "loglevel " + why);
        return kExitUsage;
    }
    // The daemon's setting changes for good; the operation tells the library to read it.
    setLog(setting);
    CallOutcome outcome = callLibrary(library_, store_, log_, SL_OP_LOGLEVEL, nullptr);
    printResult(reply, "loglevel", outcome.result);
    explain(outcome, reply);
    outcome.release();
    return outcome.result == 0 ? kExitOk : kExitFailed;
}

int Host::set(const Args &given, Reply &reply)
{
    Args args = given;
    const bool force = takeWord(args, kForceWord);
    if (args.empty()) {
        complain(reply, "set needs at least one OBJECT.Name=VALUE");
        return kExitUsage;
    }
    std::vector<PlannedObject> planned;
    for (const std::string &arg : args) {
        std::string key, value, error;
        ParamPath param;
        if (!splitAssignment(arg, key, value)) {
            complain(reply, "set: " + quoted(arg) + " is no OBJECT.Name=VALUE");
            return kExitUsage;
        }
        if (!parseParamPath(key, param, error)) {
            complain(reply, "set: " + error);
            return kExitFailed;
        }
        if (value.size() >= PARAM_VALUE_LEN) {
            complain(reply,
                     "set: the value of " + key + " is longer than " + std::to_string(PARAM_VALUE_LEN - 1) + " bytes");
            return kExitFailed;
        }
        // What no daemon would store; forced, it goes to the library as it is.
        const DmParam &row = *paramRowOf(param.oid, param.name);
        std::string access = accessProblem(row), type = typeProblem(row, value);
        if (!force && !(access + type).empty()) {
            complain(reply, "set: " + key + " " +
                                (access.empty() ? type + "; --force passes it on as it is"
                                                : access + "; --force stores it anyway"));
            return kExitUsage;
        }
        auto at = std::find_if(planned.begin(), planned.end(),
                               [&](const PlannedObject &o) { return o.path == param.object; });
        if (at == planned.end())
            at = planned.insert(planned.end(), PlannedObject{param.object, param.oid, {}, {}});
        at->params.push_back(param);
        at->values.push_back(value);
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

int Host::remove(const Args &given, Reply &reply)
{
    Args args = given;
    const bool force = takeWord(args, kForceWord);
    if (args.empty()) {
        complain(reply, "delete needs at least one object path");
        return kExitUsage;
    }
    std::vector<std::pair<std::string, uint16_t>> named;
    for (const std::string &arg : args) {
        std::string path, error;
        uint16_t oid;
        if (!parseObjectPath(arg, path, oid, error)) {
            complain(reply, "delete: " + error);
            return kExitFailed;
        }
        std::string problem = deleteProblem(oid);
        if (!force && !problem.empty()) {
            complain(reply, "delete: " + path + " " + problem + "; --force deletes it anyway");
            return kExitUsage;
        }
        named.emplace_back(path, oid);
    }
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

int Host::get(const Args &given, Reply &reply)
{
    Args args = given;
    const bool json = takeWord(args, kJsonWord);
    if (args.empty()) {
        complain(reply, "get needs at least one object or parameter path");
        return kExitUsage;
    }
    // Object paths ask for the object (the library passes object ids), parameter paths for that
    // parameter (which the library refuses for its own).
    RequestList request;
    std::vector<std::string> lines;
    std::set<std::string> asked;      // each parameter's path, for the JSON object in the model's order
    std::vector<ParamPath> ownParams; // what the library refuses; their objects it answers
    for (const std::string &arg : args) {
        std::string error, objectPath;
        uint16_t oid;
        ParamPath param;
        bool ok;
        bool isParam = !arg.empty() && arg.back() != '.' && parseParamPath(arg, param, error);
        if (!isParam && parseObjectPath(arg, objectPath, oid, error)) {
            const Object *obj = store_.find(objectPath);
            if (!obj) {
                complain(reply, "get: the model holds no " + objectPath);
                return kExitFailed;
            }
            ok = request.object(objectPath, oid, OBJ_FLAG_REQUEST).ok();
            for (const Param &p : obj->params) {
                lines.push_back(objectPath + p.name + "=" + shownValue(p.name, p.value));
                asked.insert(objectPath + p.name);
            }
        } else if (isParam) {
            if (!store_.has(param.object, param.name)) {
                complain(reply, "get: the model holds no " + arg);
                return kExitFailed;
            }
            if (paramRowOf(param.oid, param.name)->flags & DM_OWN)
                ownParams.push_back(param);
            ok = request.object(param.object, param.oid, OBJ_FLAG_REQUEST).param(param.name, param.id, "").ok();
            lines.push_back(arg + "=" + shownValue(param.name, store_.value(param.object, param.name)));
            asked.insert(arg);
        } else {
            complain(reply, "get: " + error);
            return kExitFailed;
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
    if (!json) {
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
    const NotifyKind *kind = nullptr;
    for (const NotifyKind &k : kNotifyKinds)
        if (!args.empty() && args[0] == k.word)
            kind = &k;
    if (!kind) {
        complain(reply, "notify takes wan-up, wan-down, wan-del or status, then NAME=VALUE pairs");
        return kExitUsage;
    }
    NotifyData data;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string name, value;
        if (!splitAssignment(args[i], name, value)) {
            complain(reply, "notify: " + quoted(args[i]) + " is no NAME=VALUE");
            return kExitUsage;
        }
        // Sent as given, as the gateway's daemon would; a typo is pointed out.
        if (std::find(kind->reads.begin(), kind->reads.end(), name) == kind->reads.end())
            complain(reply, "notify: the library reads no " + quoted(name) + " in " + kind->word + " (it reads " +
                                listed(kind->reads) + "); sent anyway");
        data.add(name, value);
    }
    CallOutcome outcome = callLibrary(library_, store_, log_, SL_OP_NOTIFY, nullptr, kind->id, data.head());
    std::string op = std::string("notify ") + kind->word;
    printResult(reply, op, outcome.result);
    explain(outcome, reply);
    int rc = save(commitOutcome(outcome, op.c_str(), {}, reply), reply);
    return outcome.result == 0 ? rc : kExitFailed;
}

} // namespace servd
