// SPDX-License-Identifier: MIT
// The example of examples/: the scenario runs with the stand-in clients and ends with the reported
// status in the model, and no password reaches what it prints. A newcomer reads it step by step:
// each scenario step a heading with the library's lines under it, each report marked under the
// wait for it, however soon it comes; --quiet keeps the headings, the answers and the end state.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "host_runner.h"
#include "support/console_entries.h"

using namespace e2e;

namespace {

// examples/run in a run folder of its own: the example runs once per shell, side by side. As a user
// runs it, on a terminal, or into a file.
RunResult runExample(const WorkDir &dir, const std::vector<std::string> &options = {}, Output output = Output::File,
                     Env env = {})
{
    std::vector<std::string> argv = {"/bin/sh", std::string(E2E_EXAMPLES_DIR) + "/run", "--no-build"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(E2E_BUILD_DIR);
    env["VOZIRORUZ_EXAMPLE_RUN"] = dir.file("example");
    pid_t pid = startProgram(argv, env, dir.file("out"), dir.file("err"), output);
    return finishProgram(pid, dir.file("out"), dir.file("err"), 90);
}

// The lines of what the example printed, each without the colour reset that the library's console
// frame leaves after its line end.
std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (line.rfind("\033[0m", 0) == 0)
            line.erase(0, 4);
        lines.push_back(line);
    }
    return lines;
}

bool startsWith(const std::string &line, const char *prefix)
{
    return line.rfind(prefix, 0) == 0;
}

// A line the example prints to set a part off: its own, a scenario step's, or a report's.
bool isHeading(const std::string &line)
{
    for (const char *prefix : {"== ", "# ", "servd-host> ", "report from "})
        if (startsWith(line, prefix))
            return true;
    return false;
}

const std::regex kReport("report from ez-ipupdate pid [0-9]+: Status=Updated");

// The headings in order: the example's own around every line of the scenario but its blank ones,
// comments as they are and commands as echoed.
void expectHeadingsInOrder(const std::vector<std::string> &lines, const std::string &daemonStarts)
{
    std::vector<std::string> wanted = {daemonStarts, "== the scenario ("};
    std::istringstream scenario(readFile(std::string(E2E_EXAMPLES_DIR) + "/scenario"));
    for (std::string line; std::getline(scenario, line);)
        if (!line.empty())
            wanted.push_back(line[0] == '#' ? line : "servd-host> " + line);
    wanted.insert(wanted.end(), {"== resulting model (", "== update programs started", "== the daemon shuts down"});
    size_t at = 0;
    for (const std::string &heading : wanted) {
        SCOPED_TRACE(heading);
        while (at < lines.size() && !startsWith(lines[at], heading.c_str()))
            ++at;
        ASSERT_LT(at, lines.size()) << "missing, or out of order";
        ++at;
    }
}

bool isWaitHeading(const std::string &line)
{
    return startsWith(line, "servd-host> wait ");
}

// Each wait of the scenario shows the report it waits for right under its heading, and no report
// stands anywhere else: not under the step whose program sent it, nor before that step's answer.
void expectEachReportUnderItsWait(const std::vector<std::string> &lines)
{
    size_t waits = 0, reports = 0;
    std::istringstream scenario(readFile(std::string(E2E_EXAMPLES_DIR) + "/scenario"));
    for (std::string line; std::getline(scenario, line);)
        waits += startsWith(line, "wait ");
    auto shown = [&](size_t at) { return at < lines.size() ? lines[at] : std::string("the end"); };
    for (size_t at = 0; at < lines.size(); ++at) {
        if (std::regex_match(lines[at], kReport)) {
            ++reports;
            size_t above = at;
            while (above > 0 && lines[above - 1].empty())
                --above;
            EXPECT_TRUE(above > 0 && isWaitHeading(lines[above - 1]))
                << "line " << at + 1 << ", " << lines[at] << ", stands under " << shown(above - 1);
        } else if (isWaitHeading(lines[at])) {
            size_t below = at + 1;
            while (below < lines.size() && lines[below].empty())
                ++below;
            EXPECT_TRUE(below < lines.size() && std::regex_match(lines[below], kReport))
                << "line " << at + 1 << ", " << lines[at] << ", shows " << shown(below);
        }
    }
    EXPECT_EQ(reports, waits);
}

TEST(E2eExample, EachStepIsAHeadingWithItsLibraryLinesAndEachReportStandsUnderItsWait)
{
    WorkDir dir;
    RunResult r = runExample(dir, {}, Output::Terminal);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // On a terminal every line of the library is an entry of its console frame, colours included.
    const std::vector<testsupport::ConsoleEntry> entries = testsupport::consoleEntries(r.out);
    size_t written = 0;
    for (size_t at = r.out.find("voziroruz{"); at != std::string::npos; at = r.out.find("voziroruz{", at + 1))
        ++written;
    EXPECT_GT(written, 0u);
    EXPECT_EQ(entries.size(), written) << r.out;
    for (const testsupport::ConsoleEntry &entry : entries)
        EXPECT_TRUE(entry.reset) << entry.line;
    std::vector<std::string> lines = linesOf(r.out);
    expectHeadingsInOrder(lines, "== the daemon starts (log setting 72: level 7, console)");
    expectEachReportUnderItsWait(lines);

    // Each library line under the heading it belongs to, as the library wrote it: a status update
    // under the report that brought it, the modify and the WAN up under their steps.
    const struct {
        const char *mark;
        std::regex heading;
    } kOwners[] = {
        {"Init function: ops = 4", std::regex("servd-host> init")},
        {"ID = 138", kReport},
        {"Modify function", std::regex("servd-host> set Device\\.DynamicDNS\\.Client\\.2\\.Enable=true")},
        {"ID = 73", std::regex("servd-host> notify wan-up .*")},
    };
    std::string heading;
    size_t reports = 0, starts = 0;
    for (const std::string &line : lines) {
        SCOPED_TRACE(line);
        if (isHeading(line))
            heading = line;
        reports += std::regex_match(line, kReport);
        starts += line.find(": ez-ipupdate") != std::string::npos && startsWith(line, "-- ");
        if (line.find("voziroruz{") == std::string::npos)
            continue;
        // Nothing but the frame's reset before the library's own text: no indent, no mark.
        EXPECT_EQ(line[0], '<') << "not as the library writes it";
        for (const auto &owner : kOwners)
            if (line.find(owner.mark) != std::string::npos) {
                EXPECT_TRUE(std::regex_match(heading, owner.heading)) << "under " << heading;
            }
    }
    // Every ez-ipupdate started reported once.
    EXPECT_EQ(starts, 3u) << r.out;
    EXPECT_EQ(reports, starts) << r.out;
}

// Into a file with NO_COLOR, as a user keeps the demo: no escape sequence at all, and the library's
// lines in their frame without its colours.
TEST(E2eExample, IntoAFileWithNoColorTheLibrarysLinesComeWithoutEscapeSequences)
{
    WorkDir dir;
    RunResult r = runExample(dir, {}, Output::File, {{"NO_COLOR", "1"}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find('\033'), std::string::npos) << r.out;
    const std::regex opening("<[^>]*> \\[(INFO|DEBUG|ERROR|CRITICAL)\\] voziroruz\\{.*");
    size_t framed = 0, written = 0;
    for (const std::string &line : linesOf(r.out)) {
        framed += std::regex_match(line, opening);
        written += line.find("voziroruz{") != std::string::npos;
    }
    EXPECT_GT(framed, 0u);
    EXPECT_EQ(framed, written) << r.out;
}

TEST(E2eExample, QuietPrintsTheHeadingsTheAnswersAndTheEndState)
{
    WorkDir dir;
    RunResult r = runExample(dir, {"--quiet"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find('\033'), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> lines = linesOf(r.out);
    expectHeadingsInOrder(lines, "== the daemon starts");
    expectEachReportUnderItsWait(lines);
    size_t reports = 0;
    for (const std::string &line : lines) {
        if (startsWith(line, "== resulting model"))
            break;
        SCOPED_TRACE(line);
        EXPECT_TRUE(line.empty() || isHeading(line) || startsWith(line, "servd-host: "))
            << "neither heading nor answer";
        reports += std::regex_match(line, kReport);
    }
    EXPECT_EQ(reports, 3u) << r.out;
    for (const char *text :
         {"servd-host: init: result 0\n", "servd-host: modify: result 0\n", "servd-host: notify wan-up: result 0\n",
          "  Client.1.\n    Enable = true\n    Status = Updated\n", "-- 1: ez-ipupdate\n",
          "== the daemon shuts down (uninit)\nservd-host: uninit: result 0\n"}) {
        SCOPED_TRACE(text);
        EXPECT_NE(r.out.find(text), std::string::npos) << r.out;
    }
}

// The hold behind that: run announces the wait below a command before it sends the command, and a
// report that comes in before the wait itself is written only when the wait arrives, or when the
// announcement runs out.
TEST(E2eExample, AReportBeforeItsAnnouncedWaitIsWrittenWhenTheWaitArrivesOrTheAnnouncementRunsOut)
{
    const struct {
        const char *name;
        const char *seconds; // of the announcement
        bool waitComes;
    } kCases[] = {{"the wait comes", "20", true}, {"the announcement runs out", "1", false}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        WorkDir dir;
        const std::string model = dir.file("model"), reported = "Device.DynamicDNS.Client.1.X_QUORVA_COM_Pid=";
        writeFile(model, readFile(std::string(E2E_EXAMPLES_DIR) + "/home-gateway.model"));
        ASSERT_EQ(chmod(model.c_str(), 0600), 0);
        Daemon daemon(model, {"--no-init", "--stand-in-clients"}, {{"VOZIRORUZ_CLIENT_LOG", dir.file("log")}});
        ASSERT_TRUE(daemon.ready()) << daemon.err();
        RunResult ahead =
            host(model, {"wait", "--", "--ahead", "Device.DynamicDNS.Client.1.Status=Updated", c.seconds});
        ASSERT_EQ(ahead.status, 0) << ahead.err;
        EXPECT_EQ(ahead.out + ahead.err, "");
        ASSERT_EQ(host(model, {"init"}).status, 0);
        // The report is in, saved with the pid it brought, and nothing of it was written yet.
        ASSERT_TRUE(waitUntil("the report in the model file", [&] {
            return readFile(model).find(reported) == std::string::npos ? "no " + reported + " yet" : "";
        }));
        EXPECT_EQ(daemon.out().find("report from"), std::string::npos) << daemon.out();
        if (c.waitComes) {
            RunResult w = host(model, {"wait", "Device.DynamicDNS.Client.1.Status=Updated"});
            EXPECT_EQ(w.status, 0) << w.err;
            EXPECT_NE(daemon.out().find("\nreport from ez-ipupdate pid "), std::string::npos) << daemon.out();
        } else {
            EXPECT_TRUE(waitUntil("the report written", [&] {
                return daemon.out().find("\nreport from ez-ipupdate pid ") == std::string::npos ? daemon.out() : "";
            }));
        }
        EXPECT_EQ(daemon.stop().status, 0);
    }
}

TEST(E2eExample, ScenarioEndsWithTheReportedStatusAndPrintsNoPassword)
{
    WorkDir dir;
    RunResult r = runExample(dir);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char *line :
         {"servd-host: init: result 0\n", "servd-host: modify: result 0\n", "servd-host: notify wan-up: result 0\n",
          "  Client.1.\n    Enable = true\n    Status = Updated\n", "    X_QUORVA_COM_IpAddr = 203.0.113.7\n",
          "      Status = Disabled\n      Name = old.example.net\n", "-- 1: ez-ipupdate\n", ": phddns\n",
          "     szUserID = bob \n"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    }
    for (const char *secret : {"s3cret", "hunter2"}) {
        SCOPED_TRACE(secret);
        EXPECT_EQ(r.out.find(secret), std::string::npos);
        EXPECT_EQ(r.err.find(secret), std::string::npos);
    }
    // The demo's model holds passwords: the owner's only, before and after its saves.
    struct stat st;
    ASSERT_EQ(stat(dir.file("example/model").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The demo's files stayed in its run folder.
    EXPECT_TRUE(fileExists(dir.file("example/model.run/etc/phlinux.conf")));
    EXPECT_FALSE(fileExists(dir.file("example/model.sock")));
}

} // namespace
