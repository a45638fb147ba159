// SPDX-License-Identifier: MIT
// The served commands' arguments, read by the table alone.
#include "arguments.h"

#include <stdlib.h>

#include <algorithm>

#include "framework/help_objlist.h"
#include "framework/sl_data.h"
#include "model/model_store.h"
#include "model/schema.h"
#include "model/store_rules.h"

namespace servd {
namespace {

// readNotify matches its first word against this table and hands out a pointer to the row, so the
// rows have to outlive every NotifyArgs; as a namespace-scope constant the table does.
const NotifyKind kNotifyKinds[] = {
    {"wan-up", NOTIFY_WAN_UP, {"conn_ifname", "ipaddr"}},
    {"wan-down", NOTIFY_WAN_DOWN, {"conn_ifname", "ipaddr"}},
    {"wan-del", NOTIFY_WAN_DEL, {"conn_ifname"}},
    {"status", NOTIFY_STATUS_UPDATE, {"obj_name", "Status", "LastError", "Pid"}},
};

// Takes the words of an option ("--force") out of args; whether there was one.
bool takeWord(Args &args, const char *word)
{
    // Only whole words equal to word go, wherever they stand and however often, and the rest keep
    // their order. "A.B=--force" stays, being a longer word.
    size_t before = args.size();
    args.erase(std::remove(args.begin(), args.end(), word), args.end());
    return args.size() != before;
}

} // namespace

// setting is written only on success. Each refusal starts with a verb and names no command, so
// that the caller can put its own name in front, as readLogLevel does.
bool parseLogSetting(const std::string &text, uint32_t &setting, std::string &why)
{
    const char kForm[] = "takes two digits, the level (0 to 7) and the sinks (1 system log, 2 console, 3 both), "
                         "e.g. 72; or 0 for the library's own";
    // With one or two digits and nothing else, atoi cannot overflow or meet a sign or a space, and
    // n is 0 to 99.
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) {
        why = std::string(kForm) + ", not " + quoted(text);
        return false;
    }
    // The tens digit is the level and the units digit the sinks: 72 gives level 7, sinks 2. A
    // single digit such as 3 is level 0 with sinks 3, while 70 is refused because its sinks digit
    // is 0. Only a value of 0 as a whole may go without a sink.
    unsigned n = static_cast<unsigned>(atoi(text.c_str()));
    if (n != 0 && (n % 10 < 1 || n % 10 > 3)) {
        why = "takes 1, 2 or 3 as its second digit (1 system log, 2 console, 3 both): " + std::to_string(n % 10) +
              " in " + text + " selects no sink";
        return false;
    }
    // The sinks digit has passed by now, so 82 is refused here for its level of 8, but 90 was
    // already refused above for its sinks.
    if (n / 10 > 7) {
        why = "takes a level of 0 to 7 (the system log's scale: 3 errors, 6 info, 7 debug), not " +
              std::to_string(n / 10);
        return false;
    }
    setting = n;
    return true;
}

bool readNoArguments(const char *command, const Args &args, std::string &why)
{
    if (args.empty())
        return true;
    why = std::string(command) + " takes no arguments";
    return false;
}

bool readLogLevel(const Args &args, LogLevelArgs &out, std::string &why)
{
    if (args.size() != 1) {
        why = "loglevel takes one setting, e.g. 72";
        return false;
    }
    if (parseLogSetting(args[0], out.setting, why))
        return true;
    why = "loglevel " + why;
    return false;
}

// Stops at the first bad assignment. out may then already hold the earlier ones, so it is of use
// only when true is returned.
bool readSet(const Args &given, SetArgs &out, std::string &why)
{
    Args args = given;
    out = SetArgs();
    out.force = takeWord(args, kForceWord);
    // Tested after the option word is taken out, so that "--force" alone still counts as nothing
    // to set.
    if (args.empty()) {
        why = "set needs at least one OBJECT.Name=VALUE";
        return false;
    }
    for (const std::string &arg : args) {
        std::string key, value, error;
        ParamPath param;
        if (!splitAssignment(arg, key, value)) {
            why = "set: " + quoted(arg) + " is no OBJECT.Name=VALUE";
            return false;
        }
        if (!parseParamPath(key, param, error)) {
            why = "set: " + error;
            return false;
        }
        // This limit stands before the look at force, so --force does not lift it; the longest
        // value taken is PARAM_VALUE_LEN - 1 bytes.
        if (value.size() >= PARAM_VALUE_LEN) {
            why = "set: the value of " + key + " is longer than " + std::to_string(PARAM_VALUE_LEN - 1) + " bytes";
            return false;
        }
        // What no daemon would store; forced, it goes to the library as it is.
        const DmParam &row = *paramRowOf(param.oid, param.name);
        // Each check gives an empty text when it has no objection, so the two joined are empty
        // only when both pass. When both object, the message gives the access problem alone.
        const std::string access = accessProblem(row), type = typeProblem(row, value);
        if (!out.force && !(access + type).empty()) {
            why = "set: " + key + " " +
                  (access.empty() ? type + "; --force passes it on as it is" : access + "; --force stores it anyway");
            return false;
        }
        out.assignments.push_back({param, value});
    }
    return true;
}

bool readDelete(const Args &given, DeleteArgs &out, std::string &why)
{
    Args args = given;
    out = DeleteArgs();
    out.force = takeWord(args, kForceWord);
    if (args.empty()) {
        why = "delete needs at least one object path";
        return false;
    }
    // A path that does not parse is refused even with --force, which lifts only the objection of
    // deleteProblem.
    for (const std::string &arg : args) {
        std::string path, error;
        uint16_t oid;
        if (!parseObjectPath(arg, path, oid, error)) {
            why = "delete: " + error;
            return false;
        }
        const std::string problem = deleteProblem(oid);
        if (!out.force && !problem.empty()) {
            why = "delete: " + path + " " + problem + "; --force deletes it anyway";
            return false;
        }
        out.objects.emplace_back(path, oid);
    }
    return true;
}

bool readGet(const Args &given, GetArgs &out, std::string &why)
{
    Args args = given;
    out = GetArgs();
    out.json = takeWord(args, kJsonWord);
    if (args.empty()) {
        why = "get needs at least one object or parameter path";
        return false;
    }
    // Object paths ask for the object (the library passes object ids), parameter paths for that
    // parameter.
    for (const std::string &arg : args) {
        // A final dot marks an object path. Anything else is tried as a parameter first and,
        // failing that, as an object, so an object may also be given without its dot. An empty
        // word skips the parameter attempt, as back() needs a character.
        GetArgs::Asked asked;
        asked.arg = arg;
        std::string error;
        asked.isParam = !arg.empty() && arg.back() != '.' && parseParamPath(arg, asked.param, error);
        if (!asked.isParam && !parseObjectPath(arg, asked.object, asked.oid, error)) {
            why = "get: " + error;
            return false;
        }
        out.asked.push_back(asked);
    }
    return true;
}

bool readNotify(const Args &args, NotifyArgs &out, std::string &why)
{
    out = NotifyArgs();
    for (const NotifyKind &kind : kNotifyKinds)
        if (!args.empty() && args[0] == kind.word)
            out.kind = &kind;
    // No arguments at all end up here too, since kind then stays null.
    if (!out.kind) {
        why = "notify takes wan-up, wan-down, wan-del or status, then NAME=VALUE pairs";
        return false;
    }
    // Starts at 1 because word 0 is the kind. Pairs are optional, repeated names are all kept, and
    // names are not compared with the kind's reads.
    for (size_t i = 1; i < args.size(); ++i) {
        std::string name, value;
        if (!splitAssignment(args[i], name, value)) {
            why = "notify: " + quoted(args[i]) + " is no NAME=VALUE";
            return false;
        }
        out.pairs.emplace_back(name, value);
    }
    return true;
}

bool readWait(const Args &given, WaitArgs &out, std::string &why)
{
    Args args = given;
    out = WaitArgs();
    // Unlike --force and --json, this word counts only in first place; anywhere else it is read as
    // an ordinary argument.
    out.ahead = !args.empty() && args[0] == kAheadWord;
    if (out.ahead)
        args.erase(args.begin());
    std::string error;
    // The size tests come first so that args[0] exists when it is split; the split itself fills
    // key and want.
    if (args.empty() || args.size() > 2 || !splitAssignment(args[0], out.key, out.want)) {
        why = "wait takes OBJECT.Name=VALUE and an optional number of seconds";
        return false;
    }
    if (!parseParamPath(out.key, out.param, error)) {
        why = "wait: " + error;
        return false;
    }
    // Its answer would tell whether a guess is the password.
    if (out.param.name == "Password") {
        why = "wait: " + out.key + " is a password, which wait does not compare";
        return false;
    }
    if (args.size() == 2) {
        char *end = nullptr;
        out.seconds = strtod(args[1].c_str(), &end);
        // The number must reach the end of the word: "1.5" passes, "5s" stops at the s. An empty
        // word needs its own test, because strtod then stops at the terminator as if all had been
        // read. Negating >= 0 turns away NaN along with negative numbers.
        if (args[1].empty() || *end != '\0' || !(out.seconds >= 0)) {
            why = "wait: " + quoted(args[1]) + " is no number of seconds";
            return false;
        }
        out.secondsText = args[1];
    }
    return true;
}

} // namespace servd
