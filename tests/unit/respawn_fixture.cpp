// SPDX-License-Identifier: MIT
// The respawn fixture's model setup, runs and summaries.
#include "unit/respawn_fixture.h"

#include <algorithm>
#include <map>

#include "framework/list_walk.h"
#include "sl/launch.h"
#include "support/program_services.h"

namespace testsupport {

// Collects characters into the current word until a blank outside quotes ends it. Adjacent pieces
// join, so 'it'\''s' becomes the single word it's. Only the space character separates words, and a
// backslash at the very end of the line is kept as an ordinary character.
std::vector<std::string> shellWords(const std::string &line)
{
    std::vector<std::string> words;
    std::string word;
    // Tells an open but empty word from no word at all: '' yields an empty word, while a run of
    // blanks yields none.
    bool inWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == ' ') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '\'') {
            size_t end = line.find('\'', i + 1);
            // A quote that is never closed takes the rest of the line.
            if (end == std::string::npos)
                end = line.size();
            word += line.substr(i + 1, end - i - 1);
            // Moves to the closing quote, which the loop's own increment then skips. For 'ab' at 0
            // the end is 3, the text is the two characters from 1, and reading resumes at 4.
            i = end;
            inWord = true;
        } else if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

namespace {

// A started line's program and the value after each of its words.
struct StartWords {
    std::string program;
    std::map<std::string, std::string> option;
};

StartWords startWords(const std::string &line)
{
    std::vector<std::string> words = shellWords(line);
    StartWords start;
    if (words.empty())
        return start;
    start.program = words[0];
    // Each word after the program is mapped to its successor, without telling options from values:
    // "-u x -I eth1" gives -u=x, x=-I and -I=eth1. When a word occurs twice, the later value wins,
    // and the last word has no entry of its own.
    for (size_t i = 1; i + 1 < words.size(); ++i)
        start.option[words[i]] = words[i + 1];
    return start;
}

} // namespace

std::string describeStart(const std::string &line)
{
    StartWords start = startWords(line);
    // Looking up a missing option through operator[] yields an empty string, so it shows as an
    // empty value in the summary instead of failing.
    std::map<std::string, std::string> &option = start.option;
    if (start.program.empty())
        return "<empty>";
    if (start.program == "ez-ipupdate")
        return option["--service-type"] + " host=" + option["--host"] + " obj=" + option["--obj_name"] +
               " user=" + option["--user"] + " if=" + option["--interface"] + " " + option["--retrys"] + "/" +
               option["--resolv-period"] + "/" + option["--period"];
    if (start.program == "noip2")
        return "noip user=" + option["-u"] + " if=" + option["-I"];
    return start.program;
}

// Must produce the same layout as describeStart(), since tests compare the two as text. The user
// alice:pw comes from what addClient() sets, so a change there has to be made here too.
std::string startLine(const std::string &hostName, const std::string &hostObj, const std::string &ifName,
                      const std::string &service)
{
    return service + " host=" + hostName + " obj=" + hostObj + " user=alice:pw if=" + ifName + " 1/30/120";
}

// The first word of the result must be the program's name, because running() compares it with the
// name a stop gives.
std::string runningAfter(const std::string &line)
{
    StartWords start = startWords(line);
    if (start.program.empty())
        return "<empty>";
    if (start.program == "ez-ipupdate")
        return "ez-ipupdate " + start.option["--obj_name"];
    if (start.program == "noip2")
        return "noip2 " + start.option["-u"]; // the second command of the line stays
    return start.program;
}

// Reads the library's own table, so a program added there is expected in the tests without a
// change here.
std::vector<std::string> stopsOfTheTable()
{
    std::vector<std::string> stops;
    for (const launch::ClientProgram &program : launch::programs())
        stops.push_back(std::string("stop ") + program.name);
    return stops;
}

std::vector<std::string> afterStops(std::vector<std::string> lines)
{
    std::vector<std::string> all = stopsOfTheTable();
    all.insert(all.end(), lines.begin(), lines.end());
    return all;
}

std::vector<std::string> cycleStops()
{
    std::vector<std::string> lines;
    for (const std::string &stop : stopsOfTheTable()) {
        lines.push_back(stop);
        // Drops the leading "stop " to get the bare name, so "stop ez-ipupdate" is followed by
        // "log Process killed: ez-ipupdate".
        lines.push_back("log Process killed: " + stop.substr(stop.find(' ') + 1));
    }
    return lines;
}

std::vector<std::string> startOf(const std::string &client, const std::string &hostname)
{
    return {"write " + client + " Status=Connecting", "start ez-ipupdate " + hostname};
}

void RespawnTest::SetUp()
{
    liveBefore_ = kivhelper_liveBlocks();
    log.reset(new LogCapture(7, 1));
    pxSlToCall = daemon.callbacks();
    model().set("Device.DynamicDNS.", "SupportedServices", programServices());
}

// The request scope goes first, so that what it holds is released before the blocks are counted.
void RespawnTest::TearDown()
{
    scope_.reset();
    kivhelper_reset();
    pxSlToCall = nullptr;
    log.reset();
    // Lists handed to the daemon double live until it goes.
    long handedOver = 0;
    // Counts one block for the list head, one for each object and one for each parameter. A
    // reported list of one object with one parameter thus accounts for 1 + 1 + 1 = 3 blocks that
    // may still be live.
    for (ObjList *list : daemon.reported()) {
        handedOver += 1;
        for (ObjList &obj : framework::objects(list))
            handedOver += 1 + static_cast<long>(paramCount(&obj));
    }
    EXPECT_EQ(kivhelper_liveBlocks() - handedOver, liveBefore_) << "a list was not freed";
}

// Adds no hostname; a client needs addHostname() before a start can be expected for it.
void RespawnTest::addClient(const std::string &path, const std::string &ifName, const std::string &server)
{
    model().set(path, "Enable", "true");
    model().set(path, "Username", "alice");
    model().set(path, "Password", "pw");
    model().set(path, "X_QUORVA_COM_Server", server);
    model().set(path, "X_QUORVA_COM_Interface", ifName);
}

// The enable value is text, not a bool, so that tests can store values that do not read as a
// boolean, such as "yes".
void RespawnTest::addHostname(const std::string &path, const std::string &name, const std::string &enable)
{
    model().set(path, "Enable", enable);
    model().set(path, "Name", name);
}

void RespawnTest::addServer(const std::string &path, const std::string &name, const std::string &service,
                            const std::string &enable)
{
    model().set(path, "Enable", enable);
    model().set(path, "Name", name);
    model().set(path, "ServiceName", service);
}

void RespawnTest::startOver()
{
    model() = servd::ModelStore();
    model().set("Device.DynamicDNS.", "SupportedServices", programServices());
    addServer(kS1, "dyn");
    addClient(kC1);
    addHostname(kC1H1, kHome);
}

int RespawnTest::run(uint32_t ops, ObjListBuilder *request, NotifyList *notify)
{
    // Ends the old scope before the new one is built. The next line alone would construct the new
    // scope while the old one still exists.
    scope_.reset();
    scope_.reset(new RequestScope(ops, 7, request ? request->release() : nullptr));
    scope_->request.notifyData = notify ? notify->get() : nullptr;
    return respawn::cycle(&scope_->request);
}

void RespawnTest::call(uint32_t ops, ObjListBuilder *request, uint32_t notifyId, NotifyList *notify)
{
    scope_.reset();
    scope_.reset(new RequestScope(ops, 7, request ? request->release() : nullptr));
    gpxSlData = nullptr; // the entry point sets it itself
    scope_->request.notifyId = notifyId;
    scope_->request.notifyData = notify ? notify->get() : nullptr;
    daemon.call(scope_->request);
    // A list handed over through reportErrObj belongs to the daemon double from now on.
    for (ObjList *reported : daemon.reported()) {
        // After this the daemon double is the sole holder, and ending the scope cannot touch the
        // list again. Tests then read such a list from daemon.reported(), not through writes() or
        // errorRecords().
        if (scope_->request.objList == reported)
            scope_->request.objList = nullptr;
        if (gpxErrObj == reported)
            gpxErrObj = nullptr;
    }
}

std::vector<std::string> RespawnTest::events() const
{
    std::vector<std::string> out;
    for (const ScapiEvent &event : recorder.events()) {
        // Signal 9 is the expected one and goes unmentioned. Any other is appended, as in "stop
        // noip2 signal 15", so a comparison with stopsOfTheTable() fails.
        if (event.kind == ScapiEvent::KillAll)
            out.push_back("stop " + event.text + (event.signal == 9 ? "" : " signal " + std::to_string(event.signal)));
        else
            out.push_back("start " + describeStart(event.text));
    }
    return out;
}

std::vector<std::string> RespawnTest::starts() const
{
    std::vector<std::string> out;
    for (const std::string &line : recorder.spawns())
        out.push_back(describeStart(line));
    return out;
}

// Replays the events in order: a start adds an entry, and a stop removes all entries of that
// program. A multiset is used so that a program started twice for the same object counts twice.
std::multiset<std::string> RespawnTest::running() const
{
    std::multiset<std::string> now;
    for (const ScapiEvent &event : recorder.events()) {
        if (event.kind == ScapiEvent::Spawn) {
            if (!shellWords(event.text).empty())
                now.insert(runningAfter(event.text));
            continue;
        }
        // Compares the first word of an entry with the stopped name; an entry without a blank,
        // such as "phddns", is compared whole. The iterator advances by hand because erase()
        // already returns the next one.
        for (auto it = now.begin(); it != now.end();)
            it = it->substr(0, it->find(' ')) == event.text ? now.erase(it) : std::next(it);
    }
    return now;
}

size_t RespawnTest::cycleLines(const std::string &text) const
{
    size_t n = 0;
    // rfind() with position 0 tests for the prefix at the start of the line, so the same text
    // logged by another function is not counted.
    for (const SyslogEntry &entry : log->syslog())
        n += entry.text.rfind("voziroruz{sl_dyndns_respawn_daemon, ", 0) == 0 &&
             entry.text.find("}:" + text) != std::string::npos;
    return n;
}

namespace {

// The text between open and the next close after it, searching from at; false when absent.
bool field(const std::string &text, size_t &at, const std::string &open, const std::string &close, std::string &out)
{
    // An empty open matches right at the current position, which lets a caller continue where the
    // previous field ended. The position and the output change only on success.
    size_t from = text.find(open, at);
    if (from == std::string::npos)
        return false;
    from += open.size();
    size_t to = text.find(close, from);
    if (to == std::string::npos)
        return false;
    out = text.substr(from, to - from);
    at = to + close.size();
    return true;
}

} // namespace

// Merges two sources into one order by the mark that log entries and recorder events both carry.
// Unlike events(), it shows a stop without its signal.
std::vector<std::string> RespawnTest::timeline() const
{
    std::vector<std::pair<long, std::string>> marked;
    for (const SyslogEntry &entry : log->syslog()) {
        const std::string &t = entry.text;
        std::string path, name, value;
        size_t at = 0;
        // Three calls walk along one line: "ObjName [P] Name : [Status] Value : [Error]" gives P,
        // Status and Error. The value ends at "]" plus the line end, so a bracket inside it does
        // not cut it short.
        if (field(t, at, "}:Add object to DB : ObjName [", "] Name : [", path) &&
            field(t, at, "", "] Value : [", name) && field(t, at, "", "]\n", value))
            marked.emplace_back(entry.mark, "write " + path + " " + name + "=" + value);
        else if ((at = 0, field(t, at, "}:", "\n", value)) &&
                 (value.rfind("Process killed: ", 0) == 0 ||
                  value.find(" Notification received.") != std::string::npos))
            marked.emplace_back(entry.mark, "log " + value);
    }
    for (const ScapiEvent &event : recorder.events())
        marked.emplace_back(event.mark, event.kind == ScapiEvent::KillAll ? "stop " + event.text
                                                                          : "start " + runningAfter(event.text));
    // Sorts by mark first; entries with equal marks fall back to the order of their text.
    std::sort(marked.begin(), marked.end());
    std::vector<std::string> out;
    for (const auto &line : marked)
        out.push_back(line.second);
    return out;
}

} // namespace testsupport
