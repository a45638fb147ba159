// SPDX-License-Identifier: MIT
// Every message of the host that quotes something from outside (the model's path, an argument, a
// path the library writes back to, a file name, a setting) shows it escaped: a value holding ESC
// and a line end cannot clear the terminal or forge a line of its own such as "servd-host: ...".
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctype.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <regex>
#include <sstream>

#include "framework/console_frame.h"
#include "host_runner.h"
#include "support/console_entries.h"
#include "protocol/protocol.h"

using namespace e2e;

namespace {

// A title for the terminal, then a line of the host's own that the value would forge.
const std::string kHostile = "\x1b]0;owned\x07\nservd-host: forged";
// As the host shows it; a value of the model as the model file holds it, as show shows it.
const std::string kShown = "\\x1b]0;owned\\x07\\x0aservd-host: forged";
const std::string kValueShown = "\\x1b]0;owned\\x07\\nservd-host: forged";

const char kModel[] = "Device.DynamicDNS.Client.1.Alias=first\n";

std::string replaced(std::string text, const std::string &mark, const std::string &with)
{
    for (size_t at; (at = text.find(mark)) != std::string::npos;)
        text.replace(at, mark.size(), with);
    return text;
}

// What the host printed holds no control byte but line ends, and the value only escaped.
void expectShownSafely(const std::string &printed, const std::vector<std::string> &expected)
{
    for (const std::string &e : expected)
        EXPECT_NE(printed.find(e), std::string::npos) << "expected: " << e << "\nprinted: " << printed;
    for (char c : printed)
        if (c != '\n' && (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)) {
            ADD_FAILURE() << "a raw control byte in: " << printed;
            break;
        }
    EXPECT_EQ(("\n" + printed).find("\nservd-host: forged"), std::string::npos) << printed;
}

struct Hostile {
    WorkDir dir;
    std::string model = dir.file("m" + kHostile); // the model's name holds the value
    RunResult run(const std::vector<std::string> &args, const Env &env = {}) { return host(model, args, env); }
    RunResult serve(const Env &env = {}) { return run({"--lib", E2E_PROBE_LIB, "--no-init", "serve"}, env); }
};

RunResult joined(const RunResult &a, const RunResult &b)
{
    return RunResult{a.status, a.out + a.err + b.out, b.err};
}

TEST(E2eMessages, EveryMessageThatQuotesTheModelsPathShowsItEscaped)
{
    struct Case {
        const char *name;
        std::function<RunResult(Hostile &)> act;
        std::vector<std::string> expected; // <M> stands for the model's path as shown
    } cases[] = {
        {"no daemon",
         [](Hostile &h) {
             return h.run({"get", "Device.DynamicDNS.Client.1."});
         },
         {"servd-host: no daemon serves <M>; start one with: ", " --model '<M>' --create serve &"}},
        {"show of a missing model", [](Hostile &h) { return h.run({"show"}); }, {"there is no model file <M>\n"}},
        {"serve of a missing model",
         [](Hostile &h) { return h.serve(); },
         {"there is no model file <M>; give --create to start from an empty one (servd-host --model <M> --create "
          "serve)"}},
        {"a model that does not parse",
         [](Hostile &h) {
             writeFile(h.model, "nonsense\n");
             return joined(h.serve(), h.run({"show"}));
         },
         {"<M>: line 1: expected path.Name=value or an object path, got \"nonsense\" (the file is left as it is)"}},
        {"a folder for a model",
         [](Hostile &h) {
             mkdir(h.model.c_str(), 0700);
             return h.serve();
         },
         {"<M> is a folder, not a regular file"}},
        {"a link that leads nowhere",
         [](Hostile &h) {
             symlink(kHostile.c_str(), h.model.c_str());
             return h.serve();
         },
         {"<M> is a symbolic link to " + kShown + ", which cannot be followed"}},
        {"another user's run folder",
         [](Hostile &h) {
             writeFile(h.model, kModel);
             mkdir((h.model + ".run").c_str(), 0700);
             chown((h.model + ".run").c_str(), 54321, 54321);
             return h.serve();
         },
         {"<M>.run belongs to user 54321"}},
        {"another user's lock file",
         [](Hostile &h) {
             writeFile(h.model, kModel);
             writeFile(h.model + ".lock", "");
             chown((h.model + ".lock").c_str(), 54321, 54321);
             return h.serve();
         },
         {"the lock file <M>.lock belongs to user 54321, who could hold it: it is not taken (remove it once no "
          "daemon serves <M>)"}},
        {"a temporary file a cut-short save left",
         [](Hostile &h) {
             writeFile(h.model, kModel);
             writeFile(h.model + ".tmp.abcdef", "");
             Daemon daemon(h.model, {"--lib", E2E_PROBE_LIB, "--no-init"});
             EXPECT_TRUE(daemon.ready()) << daemon.err();
             return daemon.stop();
         },
         {"removed 1 temporary file a cut-short save left beside <M>"}},
        {"a running daemon: its start, a second serve, the cap, and its end for a parked wait",
         [](Hostile &h) {
             writeFile(h.model, kModel);
             Daemon daemon(h.model, {"--lib", E2E_PROBE_LIB, "--no-init"},
                           {{"SERVD_HOST_MAX_CONNECTIONS", "2"}, {"SERVD_HOST_REQUEST_SECONDS", "0.5"}});
             EXPECT_TRUE(daemon.ready()) << daemon.err();
             std::string printed = daemon.out() + h.serve().err, error;
             usleep(100000); // the connection of ready() is gone
             int idle[] = {servd::connectTo(servd::socketPathOf(h.model), error),
                           servd::connectTo(servd::socketPathOf(h.model), error)};
             usleep(100000);
             printed += h.run({"get", "Device.DynamicDNS.Client.1."}).err;
             usleep(600000); // the idle ones are dropped at their deadline
             for (int fd : idle)
                 close(fd);
             // A wait that came before the shutdown is parked when it comes, and told the daemon went.
             int waiting = servd::connectTo(servd::socketPathOf(h.model), error);
             EXPECT_TRUE(servd::sendRequest(waiting, {"wait", "Device.DynamicDNS.Client.1.Alias=x", "30"}));
             RunResult down = daemon.stop();
             servd::Reply gone;
             EXPECT_TRUE(servd::readReply(waiting, gone, error)) << error;
             close(waiting);
             return RunResult{0, printed + down.out + down.err + gone.err, ""};
         },
         {"servd-host: serving <M> (pid ", "another process holds <M>.lock: a daemon already serves <M>",
          "the daemon of <M> holds as many connections as it takes at once (2)", "the daemon of <M> shut down"}},
        {"a daemon whose folder was removed",
         [](Hostile &h) {
             const std::string folder = h.dir.file("f" + kHostile);
             mkdir(folder.c_str(), 0700);
             h.model = folder + "/m";
             writeFile(h.model, kModel);
             Daemon daemon(h.model, {"--lib", E2E_PROBE_LIB, "--no-init"});
             EXPECT_TRUE(daemon.ready()) << daemon.err();
             // As a script that resets a run folder would: removed, and made again empty.
             EXPECT_EQ(system(("rm -rf '" + folder + "' && mkdir '" + folder + "'").c_str()), 0);
             RunResult set = h.run({"set", "Device.DynamicDNS.Client.1.Alias=gone"});
             RunResult down = h.run({"shutdown"});
             daemon.finish();
             return joined(set, down);
         },
         {"cannot save the model file <M>: its folder was removed while the daemon served it; the daemon goes on",
          "cannot save the model file <M>: its folder was removed while the daemon served it; the last changes are "
          "not saved"}},
        {"the records folder is a file",
         [](Hostile &h) {
             writeFile(h.model, kModel);
             writeFile(h.dir.file(kHostile), "");
             return h.run({"--lib", E2E_PROBE_LIB, "--no-init", "--stand-in-clients", "serve"},
                          {{"VOZIRORUZ_CLIENT_LOG", h.dir.file(kHostile)}});
         },
         {"/" + kShown + " is a regular file, not a folder: refused and left as it is"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Hostile h;
        RunResult r = c.act(h);
        std::vector<std::string> expected;
        for (const std::string &e : c.expected)
            expected.push_back(replaced(e, "<M>", replaced(h.model, kHostile, kShown)));
        expectShownSafely(r.out + r.err, expected);
    }
}

TEST(E2eMessages, EveryMessageThatQuotesAnArgumentOrAWriteBackShowsItEscaped)
{
    WorkDir dir;
    const std::string model = dir.file("model");
    writeFile(model, kModel);
    // A line of a scenario ends at a line end: the echo is tried with the rest of the value.
    writeFile(dir.file("scenario"), "get '\x1b]0;owned\x07 servd-host: forged'\n");
    writeFile(dir.file(kHostile), "get 'unterminated\n");
    Daemon daemon(model, {"--lib", E2E_PROBE_LIB, "--no-init"});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    const std::string &h = kHostile, &shown = kShown;
    struct Case {
        std::vector<std::string> args;
        Env env;
        std::string expected;
    } cases[] = {
        {{"set", h}, {}, "set: \"" + shown + "\" is no OBJECT.Name=VALUE"},
        {{"set", h + ".Alias=1"}, {}, "set: \"" + shown + ".\" is no object of the model"},
        {{"set", "Device.DynamicDNS.Client.1." + h + "=1"}, {}, "\"" + shown + "\" is no parameter of"},
        {{"get", h}, {}, "get: \"" + shown + "\" is no object of the model"},
        {{"delete", h}, {}, "delete: \"" + shown + "\" is no object of the model"},
        {{"notify", "status", "obj_name=" + h + ".", "Status=Up"},
         {},
         "notify status: write-back to " + shown + ". (Status=Up) not stored: the model does not hold that object"},
        {{"notify", "status", h + "=1"}, {}, "notify: the library reads no \"" + shown + "\" in status"},
        {{"notify", "wan-up", h}, {}, "notify: \"" + shown + "\" is no NAME=VALUE"},
        {{"wait", "Device.DynamicDNS.Client.1.Alias=" + h, "0"}, {}, "after 0 s, not \"" + kValueShown + "\""},
        {{"wait", "Device.DynamicDNS.Client.1.Alias=x", h}, {}, "wait: \"" + shown + "\" is no number of seconds"},
        {{"loglevel", h}, {}, ", not \"" + shown + "\""},
        {{h}, {}, "unknown command \"" + shown + "\""},
        {{"--" + h, "show"}, {}, "unknown option --" + shown},
        {{"run", dir.file(h)}, {}, dir.file(shown) + ":1: unterminated '"},
        {{"run", dir.file(h) + "x"}, {}, "cannot read the scenario " + dir.file(shown) + "x"},
        {{"run", dir.file("scenario")}, {}, "servd-host> get '\\x1b]0;owned\\x07 servd-host: forged'"},
        // On a model of its own: the daemon's holds the lock, which comes before the library.
        {{"--model", dir.file("other"), "--create", "--lib", dir.file(h), "serve"},
         {},
         "cannot load " + dir.file(shown) + ": " + dir.file(shown)},
        {{"serve"}, {{"SERVD_HOST_ANSWER_SECONDS", h}}, ", not \"" + shown + "\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        RunResult r = host(model, c.args, c.env);
        EXPECT_NE(r.status, 0);
        expectShownSafely(r.out + r.err, {c.expected});
    }
    EXPECT_EQ(daemon.stop().status, 0);
}

} // namespace

namespace {

// A text as a regular expression that matches it, but for a digit run, which stands for any (a
// pid, a count), and "...", which stands for what a document leaves out.
std::string pattern(const std::string &text)
{
    std::string out;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (text.compare(at, 3, "...") == 0) {
            out += ".*";
            at += 2;
        } else if (isdigit(static_cast<unsigned char>(c))) {
            while (at + 1 < text.size() && isdigit(static_cast<unsigned char>(text[at + 1])))
                ++at;
            out += "[0-9]+";
        } else {
            if (strchr("\\^$.|?*+()[]{}", c))
                out += '\\';
            out += c;
        }
    }
    return out;
}

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

struct QuotedLine {
    std::string where; // file:line
    std::string text;  // from "voziroruz{" to the end of the entry
};

// The library's log lines a document quotes: each "voziroruz{NAME, ...}:MESSAGE" up to the end of
// its line or the reset a console excerpt shows after it ("ESC[0m", "^[[0m").
std::vector<QuotedLine> quotedLogLines(const std::string &file)
{
    std::vector<QuotedLine> quoted;
    std::istringstream in(readFile(file));
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        for (size_t at = line.find("voziroruz{"); at != std::string::npos; at = line.find("voziroruz{", at + 1)) {
            size_t end = std::min({line.find("ESC[", at), line.find("^[[", at), line.size()});
            quoted.push_back(
                {file.substr(file.rfind('/') + 1) + ":" + std::to_string(number), trimmed(line.substr(at, end - at))});
        }
    }
    return quoted;
}

// Each library line in text: from "voziroruz{" to its line end or the console's reset.
std::vector<std::string> loggedLines(const std::string &text)
{
    std::vector<std::string> lines;
    for (size_t at = text.find("voziroruz{"); at != std::string::npos; at = text.find("voziroruz{", at + 1))
        lines.push_back(trimmed(text.substr(at, text.find_first_of("\n\033", at) - at)));
    return lines;
}

} // namespace

// The log lines the documents quote are lines the build logs: their names and messages, with "..."
// for a source line (which changes with the source) and for what a document leaves out. The run is
// the one the documents describe: the demo's scenario on its model, then the refusals they quote.
TEST(E2eMessages, TheDocumentsQuoteLogLinesAsTheBuildLogsThem)
{
    WorkDir dir;
    const std::string model = dir.file("gateway.model");
    writeFile(model, readFile(std::string(E2E_EXAMPLES_DIR) + "/home-gateway.model"));
    ASSERT_EQ(chmod(model.c_str(), 0600), 0);
    std::string printed;
    {
        // The frame's resets end the lines the documents quote as a console shows them.
        Daemon daemon(model, {"--log", "72", "--stand-in-clients", "--color", "always"});
        ASSERT_TRUE(daemon.ready());
        const std::string longPath = "Device.DynamicDNS.Client." + std::string(281, '7');
        for (const std::vector<std::string> &command :
             std::vector<std::vector<std::string>>{{"run", std::string(E2E_EXAMPLES_DIR) + "/scenario"},
                                                   {"get", "Device.DynamicDNS.Client.1.Status"},
                                                   {"set", "Device.DynamicDNS.Client.1.X_QUORVA_COM_Server=nosuch"},
                                                   {"set", "Device.DynamicDNS.Client.1.Enable=maybe"},
                                                   {"notify", "status", "obj_name=" + longPath, "Status=Up"}}) {
            RunResult r = host(model, command);
            printed += r.out + r.err;
        }
        RunResult served = daemon.stop();
        printed += served.out + served.err;
    }
    const std::vector<std::string> logged = loggedLines(printed);
    ASSERT_FALSE(logged.empty()) << printed;

    size_t checked = 0;
    for (const char *page : {"development-host.md", "interface.md", "troubleshooting.md", "integration.md"}) {
        for (const QuotedLine &quote : quotedLogLines(std::string(E2E_DOCS_DIR) + "/" + page)) {
            SCOPED_TRACE(quote.where + ": " + quote.text);
            const size_t comma = quote.text.find(", "), close = quote.text.find("}:");
            ASSERT_NE(close, std::string::npos);
            const std::string name = quote.text.substr(10, comma - 10);
            const std::string line = quote.text.substr(comma + 2, close - comma - 2);
            // "voziroruz{FUNCTION, LINE}:" and "voziroruz{...}:" describe the prefix.
            if (comma > close || (line != "..." && line.find_first_not_of("0123456789") != std::string::npos))
                continue;
            EXPECT_EQ(line, "...") << "a source line number, which changes with the source";
            const std::regex wanted("voziroruz\\{" + name + ", [0-9]+\\}:" + pattern(quote.text.substr(close + 2)));
            bool found = false;
            for (const std::string &each : logged)
                found = found || std::regex_match(each, wanted);
            EXPECT_TRUE(found) << "no such line was logged";
            ++checked;
        }
    }
    EXPECT_GT(checked, 0u);
}

// The console entries the documents show are framed as the console frame frames them: every
// "<TIME> [WORD] " a document shows opens an entry, its time as the frame writes it.
TEST(E2eMessages, TheDocumentsShowConsoleEntriesInTheConsoleFrame)
{
    size_t shown = 0;
    for (const char *page : {"development-host.md", "interface.md", "troubleshooting.md", "integration.md"}) {
        std::istringstream in(readFile(std::string(E2E_DOCS_DIR) + "/" + page));
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            // A document writes the escape as ESC or ^[.
            line = replaced(replaced(line, "ESC[", "\033["), "^[[", "\033[");
            size_t opened = 0;
            for (const char *word :
                 {SL_CONSOLE_CRITICAL_WORD, SL_CONSOLE_ERROR_WORD, SL_CONSOLE_INFO_WORD, SL_CONSOLE_DEBUG_WORD})
                for (size_t at = line.find(std::string("> [") + word + "] "); at != std::string::npos;
                     at = line.find(std::string("> [") + word + "] ", at + 1))
                    opened += line.rfind('<', at) != std::string::npos;
            EXPECT_EQ(testsupport::consoleEntries(line).size(), opened) << page << ":" << number << ": " << line;
            shown += opened;
        }
    }
    EXPECT_GT(shown, 0u);
}

// The message of a command that finds no daemon, as troubleshooting.md quotes it.
TEST(E2eMessages, TheDocumentsQuoteTheHostsNoDaemonMessage)
{
    WorkDir dir;
    const std::string model = dir.file("gateway.model");
    writeFile(model, "");
    RunResult r = host(model, {"get", "Device.DynamicDNS.Client.1."});
    EXPECT_EQ(r.status, 1);
    // The document's model is that of the walk-through, and its servd-host is on the PATH.
    const std::string said =
        replaced(replaced(trimmed(r.err), model, "/tmp/tmp.Xq3bTgRk0Z/gateway.model"), E2E_HOST, "servd-host");
    const std::string page = readFile(std::string(E2E_DOCS_DIR) + "/troubleshooting.md");
    EXPECT_NE(page.find("\n    " + said + "\n"), std::string::npos) << said;
}
