// SPDX-License-Identifier: MIT
// What servd-host writes for people: its usage text, whole and laid out from its command table,
// and the library's lines it passes on to the system log by the log setting.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "host_runner.h"

using namespace e2e;

namespace {

constexpr size_t kHelpColumn = 32;

std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(E2eHostTexts, TheUsageIsWholeAndEveryCommandsHelpStandsInItsColumn)
{
    WorkDir dir;
    RunResult help = host(dir.file("model"), {"--help"});
    ASSERT_EQ(help.status, 0) << help.err;
    // Every place the text names a path of this host is filled in.
    EXPECT_FALSE(std::regex_search(help.out, std::regex("@[A-Z]+@"))) << help.out;
    for (const char *option : {"\n  --model FILE ", "\n  --lib FILE            service library (default /",
                               "\n  --stand-in-clients    put the update-program stand-ins (/"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option << "\n" << help.out;

    const std::vector<std::string> lines = linesOf(help.out);
    size_t at = 0;
    while (at < lines.size() && lines[at] != "Commands:")
        ++at;
    ASSERT_LT(at, lines.size()) << help.out;
    std::set<std::string> commands;
    bool helpDue = false; // a synopsis too long for the column has its help on the next line
    for (++at; at < lines.size() && !lines[at].empty(); ++at) {
        const std::string &line = lines[at];
        SCOPED_TRACE(line);
        if (line.compare(0, kHelpColumn, std::string(kHelpColumn, ' ')) == 0) {
            EXPECT_NE(line[kHelpColumn], ' ');
            EXPECT_GT(line.size(), kHelpColumn);
            helpDue = false;
            continue;
        }
        EXPECT_FALSE(helpDue) << "the help of the command above is missing";
        ASSERT_EQ(line.compare(0, 2, "  "), 0);
        ASSERT_NE(line[2], ' ');
        commands.insert(line.substr(2, line.find(' ', 2) - 2));
        // The synopsis's words are parted by single blanks; the help begins at the column.
        const size_t gap = line.find("  ", 2);
        if (gap == std::string::npos) {
            EXPECT_GT(line.size() + 2, kHelpColumn) << "a short synopsis with its help on the next line";
            helpDue = true;
            continue;
        }
        EXPECT_EQ(line.find_first_not_of(' ', gap), kHelpColumn);
    }
    EXPECT_FALSE(helpDue);
    EXPECT_EQ(commands, (std::set<std::string>{"serve", "init", "set", "delete", "get", "notify", "uninit", "loglevel",
                                               "wait", "shutdown", "show", "schema", "run"}));
    // The exit statuses close it, one entry each, in their order.
    while (at < lines.size() && lines[at] != "Exit status, of every command:")
        ++at;
    std::string statuses;
    for (++at; at < lines.size(); ++at)
        if (lines[at].compare(0, 2, "  ") == 0 && lines[at][2] != ' ')
            statuses += lines[at].substr(2, lines[at].find(' ', 2) - 2);
    EXPECT_EQ(statuses, "012") << help.out;
}

TEST(E2eHostTexts, WithoutALogSettingTheLibrarysCriticalAndErrorLinesReachTheSystemLog)
{
    struct Case {
        std::vector<std::string> log;
        std::set<int> priorities; // of the library's lines the system log receives
    } cases[] = {
        {{}, {2, 3}},                    // the library's own setting: level 5, the system log
        {{"--log", "71"}, {2, 3, 6, 7}}, // every family
        {{"--log", "72"}, {}},           // the console only
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.log.empty() ? "no --log" : c.log[1]);
        WorkDir dir;
        const std::string model = dir.file("model");
        writeFile(model, "Device.DynamicDNS.Client.1.Enable=false\n");
        const std::string logged = dir.file("syslog");
        std::vector<std::string> options = {"--no-init"};
        options.insert(options.end(), c.log.begin(), c.log.end());
        Daemon daemon(model, options, withInterposer({{"E2E_SYSLOG_FILE", logged}}));
        ASSERT_TRUE(daemon.ready()) << daemon.err();
        // An ERROR line: a value that is no boolean; a CRITICAL one: a status report for a path with
        // no room for its final ".".
        EXPECT_EQ(host(model, {"set", "Device.DynamicDNS.Client.1.Enable=maybe"}).status, 1);
        const std::string path = "Device.DynamicDNS.Client." + std::string(230, 'x');
        host(model, {"notify", "status", "obj_name=" + path, "Status=Up"});
        EXPECT_EQ(daemon.stop().status, 0);
        std::set<int> priorities;
        std::string text = readFile(logged);
        for (const std::string &line : linesOf(text))
            if (line.find(" voziroruz{") == 1)
                priorities.insert(line[0] - '0');
        EXPECT_EQ(priorities, c.priorities) << text;
        if (c.priorities.count(3)) {
            EXPECT_NE(text.find("3 voziroruz{utils_getBool, "), std::string::npos) << text;
        }
    }
}
