// SPDX-License-Identifier: MIT
// Every message of the host that quotes something from outside (the model's path, an argument, a
// path the library writes back to, a file name, a setting) shows it escaped: a value holding ESC
// and a line end cannot clear the terminal or forge a line of its own such as "servd-host: ...".
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include "host_runner.h"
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
