// SPDX-License-Identifier: MIT
// The colours of the library's console lines reach a terminal only: serve leaves them out of an
// output that is no terminal, and out of a terminal's when NO_COLOR is set and not empty, and
// --color says otherwise. Every way a library line takes to serve's output is looked at: init at
// the start, a served request, a report held while it is served, and uninit at a shutdown or at
// SIGTERM. The frame stays the library's: time, word and text as it wrote them.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "framework/console_frame.h"
#include "host_runner.h"
#include "support/console_entries.h"

using namespace e2e;

namespace {

// The library's own texts, each once under each way it takes: init, the modify served, the status
// report of the ez-ipupdate init started (held while it is served), and uninit.
const char *const kMarks[] = {"Init function: ops = 4", "Modify function: ops = 2", "ID = 138",
                              "UnInit function: ops = 8"};

// The lines of the library in out without colours: each "<time> [WORD] voziroruz{...".
std::vector<std::string> plainEntries(const std::string &out)
{
    static const std::regex kOpening("<([^>]*)> \\[(CRITICAL|ERROR|INFO|DEBUG)\\] (voziroruz\\{.*)");
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_match(line, m, kOpening) && testsupport::isConsoleTime(m[1]))
            lines.push_back(m[3]);
    return lines;
}

bool anyHolds(const std::vector<std::string> &lines, const char *mark)
{
    for (const std::string &line : lines)
        if (line.find(mark) != std::string::npos)
            return true;
    return false;
}

TEST(E2eConsoleColour, TheLibrarysColoursReachATerminalOnlyUnlessNoColorOrColorSaysOtherwise)
{
    const struct Case {
        const char *name;
        Output output;
        const char *noColour; // null: not set
        const char *color;    // --color's value; null: not given
        bool colours;
        bool bySignal; // ends at SIGTERM, else at shutdown
    } kCases[] = {
        {"a terminal", Output::Terminal, nullptr, nullptr, true, false},
        {"a terminal, ended by SIGTERM", Output::Terminal, nullptr, nullptr, true, true},
        {"a terminal, NO_COLOR=1", Output::Terminal, "1", nullptr, false, false},
        {"a terminal, NO_COLOR empty", Output::Terminal, "", nullptr, true, false},
        {"a terminal, --color never", Output::Terminal, nullptr, "never", false, true},
        {"a terminal, NO_COLOR=1 and --color always", Output::Terminal, "1", "always", true, false},
        {"a file", Output::File, nullptr, nullptr, false, false},
        {"a file, ended by SIGTERM", Output::File, nullptr, nullptr, false, true},
        {"a file, --color auto", Output::File, nullptr, "auto", false, false},
        {"a file, --color always", Output::File, nullptr, "always", true, true},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        WorkDir dir;
        const std::string model = dir.file("model");
        writeFile(model, readFile(std::string(E2E_EXAMPLES_DIR) + "/home-gateway.model"));
        ASSERT_EQ(chmod(model.c_str(), 0600), 0);
        Env env = {{"VOZIRORUZ_CLIENT_LOG", dir.file("log")}};
        if (c.noColour)
            env["NO_COLOR"] = c.noColour;
        std::vector<std::string> options = {"--log", "72", "--stand-in-clients"};
        if (c.color)
            options.insert(options.end(), {"--color", c.color});
        Daemon daemon(model, options, env, c.output);
        ASSERT_TRUE(daemon.ready()) << daemon.err();
        // The report of the ez-ipupdate init started, held while it is served, is in.
        EXPECT_EQ(host(model, {"wait", "Device.DynamicDNS.Client.1.Status=Updated", "20"}).status, 0);
        RunResult set = host(model, {"set", "Device.DynamicDNS.Client.1.Username=colour"});
        EXPECT_EQ(set.status, 0) << set.err;
        RunResult served = c.bySignal ? daemon.signal(SIGTERM, false) : daemon.stop();
        EXPECT_EQ(served.status, 0) << served.err;
        const std::string out = daemon.out();

        std::vector<std::string> lines;
        if (c.colours) {
            // Each line of the library an entry of the frame, colour and reset included.
            for (const testsupport::ConsoleEntry &entry : testsupport::consoleEntries(out)) {
                EXPECT_TRUE(entry.reset) << entry.line;
                lines.push_back(entry.line);
            }
            size_t written = 0;
            for (size_t at = out.find("voziroruz{"); at != std::string::npos; at = out.find("voziroruz{", at + 1))
                ++written;
            EXPECT_EQ(lines.size(), written) << out;
        } else {
            EXPECT_EQ(out.find('\033'), std::string::npos) << out;
            lines = plainEntries(out);
        }
        for (const char *mark : kMarks)
            EXPECT_TRUE(anyHolds(lines, mark)) << mark << " in:\n" << out;
        EXPECT_NE(out.find("report from ez-ipupdate pid "), std::string::npos) << out;
    }
}

} // namespace
