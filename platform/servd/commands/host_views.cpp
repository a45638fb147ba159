// SPDX-License-Identifier: MIT
// The commands that only read the model: show (a tree of the model file, in the calling process,
// a Status outside its enumeration marked) and wait (in the daemon, for a value that a started
// program reports). A wait that does not hold yet is parked, so the report can come in meanwhile;
// one announced ahead holds the reports back until it comes.
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>

#include "command_table.h"
#include "host.h"
#include "model/json_text.h"
#include "model/model_file.h"
#include "model/paths.h"
#include "model/schema.h"
#include "requests.h"

namespace servd {
namespace {

// Turns the model into indented text and keeps the list of values being waited for. showCommand
// loads a store from the model file and prints what renderTree makes of it. Host::wait checks its
// arguments, then answers at once or puts the wait into waits_ with its ticket and deadline. From
// there settled removes it once its value holds, expired once its deadline is reached, and forget
// without an answer, while nextDeadline gives the earliest time at which expired has work.
std::string indent(size_t depth)
{
    return std::string(depth * 2, ' ');
}

// A value of a parameter with a closed enumeration that is none of its values: a running client's
// report is stored as it came. A list, and LastError's vendor-specific causes, are not judged.
bool outsideEnumeration(const std::string &path, const std::string &name, const std::string &value)
{
    const DmParam *row = paramRowOf(objectIdOf(path), name);
    if (!row || !row->values || (row->flags & (DM_LIST | DM_VENDOR_VALUES)) || value.empty())
        return false;
    for (const char *const *v = row->values; *v; ++v)
        if (value == *v)
            return false;
    return true;
}

std::string shownParam(const std::string &path, const std::string &name, const std::string &value)
{
    return shownValue(name, value) + (outsideEnumeration(path, name, value) ? "  [outside its enumeration]" : "");
}

// The parameter show's PATH names, when the model holds it.
bool heldParameter(const ModelStore &store, const std::string &root, ParamPath &param)
{
    std::string error;
    return !root.empty() && root.back() != '.' && parseParamPath(root, param, error) &&
           store.has(param.object, param.name);
}

// Else the objects it selects: an object path, or any prefix of paths ending in "."
// (Device.DynamicDNS.Client.), every object at or below top; all of them for "". False for a text
// that is no path.
bool objectsAt(const std::string &root, std::string &top)
{
    top = root.empty() ? "" : paths::canonical(root);
    return root.empty() || !top.empty();
}

} // namespace

double monotonicNow()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

std::string maskedValue(const std::string &name, const std::string &value)
{
    return name == "Password" && !value.empty() ? "********" : value;
}

std::string shownValue(const std::string &name, const std::string &value)
{
    return maskedValue(name, escapeValue(value));
}

bool renderTree(const ModelStore &store, const std::string &root, std::string &out)
{
    out.clear();
    ParamPath param;
    if (heldParameter(store, root, param)) {
        out = root + " = " + shownParam(param.object, param.name, store.value(param.object, param.name)) + "\n";
        return true;
    }
    std::string top;
    if (!objectsAt(root, top))
        return false;
    bool shown = false;

    // Each object is shown below its nearest ancestor in the model, by the rest of its path.
    std::vector<std::pair<std::string, size_t>> open; // shown ancestors and their depth
    for (const Object &obj : store.objects()) {
        if (!paths::atOrBelow(obj.path, top))
            continue;
        shown = true;
        while (!open.empty() && !paths::atOrBelow(obj.path, open.back().first))
            open.pop_back();
        size_t depth = open.empty() ? 0 : open.back().second + 1;
        std::string label = open.empty() ? obj.path : obj.path.substr(open.back().first.size());
        out += indent(depth) + label + "\n";
        for (const Param &p : obj.params)
            out += indent(depth + 1) + p.name + " = " + shownParam(obj.path, p.name, p.value) + "\n";
        open.emplace_back(obj.path, depth);
    }
    return shown || root.empty();
}

bool renderJson(const ModelStore &store, const std::string &root, std::string &out)
{
    std::vector<std::pair<std::string, std::string>> members;
    auto add = [&](const std::string &path, const std::string &name, const std::string &value) {
        members.emplace_back(path + name, jsonString(maskedValue(name, value)));
    };
    ParamPath param;
    std::string top;
    bool shown = false;
    if (heldParameter(store, root, param)) {
        add(param.object, param.name, store.value(param.object, param.name));
        shown = true;
    } else if (!objectsAt(root, top)) {
        return false;
    } else {
        for (const Object &obj : store.objects()) {
            if (!paths::atOrBelow(obj.path, top))
                continue;
            shown = true;
            for (const Param &p : obj.params)
                add(obj.path, p.name, p.value);
        }
    }
    out = jsonObject(members) + "\n";
    return shown || root.empty();
}

int showCommand(const HostOptions &options, const Args &args)
{
    if (args.size() > 1) {
        fprintf(stderr, "servd-host: show takes at most one path\n");
        return kExitUsage;
    }
    const std::string root = args.empty() ? "" : args[0];
    if (!root.empty() && selectInTable(root).empty()) {
        fprintf(stderr, "servd-host: show: %s is no path of the model (see servd-host schema)\n", quoted(root).c_str());
        return kExitUsage;
    }
    ModelStore store;
    std::string error, text;
    if (!readModel(options.model, store, error, !options.force)) {
        fprintf(stderr, "servd-host: %s\n", error.c_str());
        return kExitFailed;
    }
    if (!(options.json ? renderJson(store, root, text) : renderTree(store, root, text))) {
        fprintf(stderr, "servd-host: show: the model holds no %s\n", shownBytes(args[0]).c_str());
        return kExitFailed;
    }
    fputs(text.c_str(), stdout);
    fflush(stdout);
    return kExitOk;
}

int Host::wait(const Args &args, Reply &reply)
{
    WaitArgs read;
    std::string why;
    if (!readWait(args, read, why)) {
        complain(reply, why);
        return kExitUsage;
    }
    const double seconds = read.seconds;
    Wait wait;
    wait.key = read.key;
    wait.want = read.want;
    wait.param = read.param;
    wait.seconds = read.secondsText;
    if (read.ahead) {
        // Held until the wait itself comes; a scenario stopped meanwhile holds nothing for long.
        holdUntil_ = std::max(holdUntil_, monotonicNow() + seconds);
        return kExitOk;
    }
    // What came in since it was announced stands under the wait's heading, printed by now.
    releaseReports();
    if (holds(wait))
        return kExitOk;
    wait.ticket = ticket_;
    wait.deadline = monotonicNow() + seconds;
    waits_.push_back(wait);
    return kParked;
}

bool Host::holds(const Wait &wait) const
{
    // An absent parameter does not hold, even when the wanted value is empty, as in
    // "OBJECT.Name=".
    return store_.has(wait.param.object, wait.param.name) &&
           store_.value(wait.param.object, wait.param.name) == wait.want;
}

Reply Host::timedOut(const Wait &wait) const
{
    const std::string &name = wait.param.name;
    std::string seen = store_.has(wait.param.object, name) ? store_.value(wait.param.object, name) : "<absent>";
    Reply reply;
    complain(reply, "wait: " + wait.key + " is still \"" + shownValue(name, seen) + "\" after " + wait.seconds +
                        " s, not \"" + shownValue(name, wait.want) + "\"");
    reply.code = kExitFailed;
    return reply;
}

std::vector<Host::Answer> Host::settled()
{
    std::vector<Answer> answers;
    // remove_if calls the predicate exactly once per element, so collecting the answer inside it
    // yields one answer per removed wait.
    auto done = [&](const Wait &w) {
        if (!holds(w))
            return false;
        answers.push_back({w.ticket, Reply()});
        return true;
    };
    waits_.erase(std::remove_if(waits_.begin(), waits_.end(), done), waits_.end());
    return answers;
}

std::vector<Host::Answer> Host::expired(double at)
{
    if (holdUntil_ > 0 && holdUntil_ <= at)
        releaseReports();
    std::vector<Answer> answers;
    auto done = [&](const Wait &w) {
        if (w.deadline > at)
            return false;
        answers.push_back({w.ticket, timedOut(w)});
        return true;
    };
    waits_.erase(std::remove_if(waits_.begin(), waits_.end(), done), waits_.end());
    return answers;
}

double Host::nextDeadline() const
{
    double next = holdUntil_ > 0 ? holdUntil_ : -1;
    for (const Wait &w : waits_)
        if (next < 0 || w.deadline < next)
            next = w.deadline;
    return next;
}

void Host::showReport(const std::string &shown)
{
    held_ += shown;
    if (holdUntil_ <= monotonicNow() || !waits_.empty())
        releaseReports();
}

void Host::releaseReports()
{
    holdUntil_ = 0;
    fwrite(held_.data(), 1, held_.size(), stdout);
    fflush(stdout);
    held_.clear();
}

void Host::forget(uint64_t ticket)
{
    waits_.erase(std::remove_if(waits_.begin(), waits_.end(), [&](const Wait &w) { return w.ticket == ticket; }),
                 waits_.end());
}

} // namespace servd
