// The commands that only read the model: show (a tree) and wait (for a value that a started
// program reports).
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "host.h"
#include "model_file.h"
#include "paths.h"
#include "requests.h"

namespace servd {
namespace {

std::string indent(size_t depth)
{
    return std::string(depth * 2, ' ');
}

void sleepMs(long ms)
{
    // Split because tv_nsec must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

// Monotonic time in seconds, so setting the system clock does not move a deadline computed from
// it.
double now()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

} // namespace

std::string shownValue(const std::string &name, const std::string &value)
{
    // An empty password is left visible as empty, which tells an unset one from a masked one. The
    // name must match exactly.
    if (name == "Password" && !value.empty())
        return "********";
    return escapeValue(value);
}

bool renderTree(const ModelStore &store, const std::string &root, std::string &out)
{
    out.clear();
    // A root without a trailing dot may be a parameter and is then printed as one line. If the
    // model has no such parameter, the same text is tried as an object path below.
    if (!root.empty() && root.back() != '.') {
        ParamPath param;
        std::string error;
        if (parseParamPath(root, param, error) && store.has(param.object, param.name)) {
            out = root + " = " + shownValue(param.name, store.value(param.object, param.name)) + "\n";
            return true;
        }
    }
    std::string top = root.empty() ? "" : paths::canonical(root);
    if (!top.empty() && !store.find(top))
        return false;

    // Each object is shown below its nearest ancestor in the model, by the rest of its path.
    std::vector<std::pair<std::string, size_t>> open; // shown ancestors and their depth
    for (const Object &obj : store.objects()) {
        if (!paths::atOrBelow(obj.path, top))
            continue;
        // Drops the objects that do not contain this one, leaving its nearest shown ancestor on
        // top. This relies on ancestors coming before their descendants. With A., A.B., A.B.1. and
        // A.C., reaching A.C. pops the two B entries, and "C." is printed at depth 1 under A.
        while (!open.empty() && !paths::atOrBelow(obj.path, open.back().first))
            open.pop_back();
        size_t depth = open.empty() ? 0 : open.back().second + 1;
        // An object without a shown ancestor gets its full path. If an intermediate object is
        // missing, the label spans the gap: A.B.1. directly under A. reads "B.1.".
        std::string label = open.empty() ? obj.path : obj.path.substr(open.back().first.size());
        out += indent(depth) + label + "\n";
        for (const Param &p : obj.params)
            out += indent(depth + 1) + p.name + " = " + shownValue(p.name, p.value) + "\n";
        open.emplace_back(obj.path, depth);
    }
    return true;
}

int Host::show(const std::vector<std::string> &args)
{
    if (args.size() > 1) {
        complain("show takes at most one path");
        return kExitUsage;
    }
    return withModel([&](ModelStore &store) {
        std::string text;
        // An empty root can't fail, so the message below uses args[0] only when there is one.
        if (!renderTree(store, args.empty() ? "" : args[0], text)) {
            complain("show: the model holds no " + args[0]);
            return kExitFailed;
        }
        fputs(text.c_str(), stdout);
        fflush(stdout);
        return kExitOk;
    });
}

// Polls the model until the parameter equals the wanted value or the time is up.
int Host::wait(const std::vector<std::string> &args)
{
    std::string key, want, error;
    ParamPath param;
    if (args.empty() || args.size() > 2 || !splitAssignment(args[0], key, want)) {
        complain("wait takes OBJECT.Name=VALUE and an optional number of seconds");
        return kExitUsage;
    }
    if (!parseParamPath(key, param, error)) {
        complain("wait: " + error);
        return kExitFailed;
    }
    double seconds = 10;
    if (args.size() == 2) {
        char *end = nullptr;
        seconds = strtod(args[1].c_str(), &end);
        // Written as a negation so that NaN, which strtod accepts, is refused along with negative
        // numbers.
        if (args[1].empty() || *end != '\0' || !(seconds >= 0)) {
            complain("wait: \"" + args[1] + "\" is no number of seconds");
            return kExitUsage;
        }
    }
    // The lock is taken for each look only, so the reporting program can get in between.
    double deadline = now() + seconds;
    std::string seen;
    for (;;) {
        int rc = withModel([&](ModelStore &store) {
            seen = store.has(param.object, param.name) ? store.value(param.object, param.name) : "<absent>";
            // -1 is not an exit code and means "not yet". Another code ends the wait, including
            // withModel's own failures to lock, load or save. The second has() keeps a wanted
            // value of "<absent>" from matching a missing parameter.
            return seen == want && store.has(param.object, param.name) ? kExitOk : -1;
        });
        if (rc != -1)
            return rc;
        // Checked after the look, so a wait of 0 seconds still reads the model once.
        if (now() >= deadline)
            break;
        sleepMs(50);
    }
    complain("wait: " + key + " is still \"" + shownValue(param.name, seen) + "\" after " +
             (args.size() == 2 ? args[1] : std::string("10")) + " s, not \"" + shownValue(param.name, want) + "\"");
    return kExitFailed;
}

} // namespace servd
