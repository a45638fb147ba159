// SPDX-License-Identifier: MIT
// One rule for the exit statuses of every command: 0 done; 2 bad usage or a refusal by the host's
// own checks before the library (an unknown or read-only parameter, a value not of its type, delete
// without paths), whether a daemon serves or not; 1 everything else (the library refused, no daemon,
// the model holds no such instance, a wait timed out, the daemon killed). A row per case, each
// command with its statuses.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <memory>

#include "host_runner.h"

using namespace e2e;

namespace {

// Who serves the model while a row runs.
enum class Served {
    None,     // no daemon
    Library,  // the production library, its programs the stand-ins
    Refusing, // the probe library, which refuses init, uninit, loglevel, get and notify
    Killed,   // a daemon of the probe library, killed outright (SIGKILL)
};

struct Row {
    const char *command;
    Served served;
    std::vector<std::string> args;
    int status;
    const char *says; // found in what it printed, standard output and errors
    // Not run: the exit status of the serve of the row's daemon, once the other rows have ended it.
    bool ofServe = false;
};

const std::string kAlias = "Device.DynamicDNS.Client.1.Alias";
const std::string kClient1 = "Device.DynamicDNS.Client.1.";

const Row kRows[] = {
    {"--help", Served::None, {"--help"}, 0, "usage: servd-host"},
    {"(none)", Served::None, {}, 2, "no command given"},
    {"(unknown)", Served::None, {"frob"}, 2, "unknown command"},
    {"(option)", Served::None, {"--bogus", "show"}, 2, "unknown option --bogus"},

    {"serve", Served::None, {"serve", "now"}, 2, "serve takes no arguments"},
    {"serve", Served::None, {"--color", "sometimes", "serve"}, 2, "--color takes auto, always or never"},
    {"serve", Served::None, {"--model", "/nonexistent/folder/model", "serve"}, 1, "/nonexistent/folder"},
    {"serve", Served::Library, {"serve"}, 1, "a daemon already serves"},
    {"serve", Served::Library, {"serve"}, 0, "", true},
    {"serve", Served::Refusing, {"serve"}, 1, "", true},
    {"serve", Served::Killed, {"serve"}, 1, "", true},

    {"init", Served::None, {"init"}, 1, "no daemon serves"},
    {"init", Served::None, {"init", "now"}, 2, "init takes no arguments"},
    {"init", Served::Library, {"init"}, 0, "init: result 0"},
    {"init", Served::Refusing, {"init"}, 1, "init: result -1"},

    {"set", Served::None, {"set", kAlias + "=x"}, 1, "no daemon serves"},
    {"set", Served::None, {"set", "Device.DynamicDNS.Client.1.Nmae=x"}, 2, "\"Nmae\" is no parameter"},
    {"set", Served::None, {"set", "Device.DynamicDNS.Client.1.Status=Up"}, 2, "is read-only"},
    {"set", Served::None, {"set", "Device.DynamicDNS.Server.1.ServerPort=http"}, 2, "takes an unsignedInt"},
    {"set", Served::Library, {"set"}, 2, "set needs at least one"},
    {"set", Served::Library, {"set", "Device.Nothing.1.X=1"}, 2, "is no object of the model"},
    {"set", Served::Library, {"set", "Device.DynamicDNS.Client.1.Status=Up"}, 2, "is read-only"},
    {"set", Served::Library, {"set", "Device.DynamicDNS.Server.1.ServerPort=70000"}, 2, "(out of range)"},
    {"set", Served::Library, {"set", kAlias + "=" + std::string(1024, 'x')}, 2, "longer than 1023 bytes"},
    {"set", Served::Library, {"set", "Device.DynamicDNS.Client.1.Enable=maybe"}, 1, "refused by the library"},
    {"set", Served::Library, {"set", kAlias + "=second"}, 0, "modify: result 0"},
    {"set", Served::Refusing, {"set", kAlias + "=refuse"}, 1, "refused by the library (result -217)"},

    {"delete", Served::None, {"delete"}, 2, "delete needs at least one object path"},
    {"delete", Served::None, {"delete", "Device.DynamicDNS."}, 2, "is no instance of a table"},
    {"delete", Served::None, {"delete", "Device.DynamicDNS.Client.1.Hostname.2."}, 1, "no daemon serves"},
    {"delete", Served::Library, {"delete"}, 2, "delete needs at least one object path"},
    {"delete", Served::Library, {"delete", "Device.DynamicDNS.Nothing.1."}, 2, "is no object of the model"},
    {"delete", Served::Library, {"delete", "Device.DynamicDNS.Client.9."}, 1, "the model holds no"},
    {"delete", Served::Library, {"delete", "Device.DynamicDNS.Client.1.Hostname.2."}, 0, "modify: result 0"},

    {"get", Served::None, {"get", kClient1}, 1, "no daemon serves"},
    {"get", Served::None, {"get", "Device.Nothing."}, 2, "is no object of the model"},
    {"get", Served::Library, {"get"}, 2, "get needs at least one"},
    {"get", Served::Library, {"get", "--json", kClient1}, 0, "\"Device.DynamicDNS.Client.1.Enable\": "},
    {"get", Served::Library, {"get", "Device.DynamicDNS.Client.9."}, 1, "the model holds no"},
    {"get", Served::Library, {"get", kAlias}, 1, "get refused by the library (result -201)"},
    {"get", Served::Refusing, {"get", kClient1}, 1, "get refused by the library (result -1)"},

    {"notify", Served::None, {"notify", "wan-sideways"}, 2, "notify takes wan-up"},
    {"notify", Served::None, {"notify", "wan-up", "conn_ifname=erouter0"}, 1, "no daemon serves"},
    {"notify", Served::Library, {"notify", "wan-up", "conn_ifname"}, 2, "is no NAME=VALUE"},
    {"notify",
     Served::Library,
     {"notify", "wan-up", "conn_ifname=erouter0", "ipaddr=203.0.113.9"},
     0,
     "notify wan-up: result 0"},
    {"notify", Served::Refusing, {"notify", "wan-up", "conn_ifname=erouter0"}, 1, "notify wan-up: result -1"},

    {"loglevel", Served::None, {"loglevel", "75"}, 2, "selects no sink"},
    {"loglevel", Served::None, {"loglevel", "72"}, 1, "no daemon serves"},
    {"loglevel", Served::Library, {"loglevel", "72"}, 0, "loglevel: result 0"},
    {"loglevel", Served::Refusing, {"loglevel", "72"}, 1, "loglevel: result -1"},

    {"wait", Served::None, {"wait", kAlias + "=first", "abc"}, 2, "is no number of seconds"},
    {"wait", Served::None, {"wait", "Device.DynamicDNS.Client.1.Nmae=x"}, 2, "\"Nmae\" is no parameter"},
    {"wait", Served::None, {"wait", kAlias + "=first"}, 1, "no daemon serves"},
    {"wait", Served::Library, {"wait", kAlias + "=first", "abc"}, 2, "is no number of seconds"},
    {"wait", Served::Library, {"wait", "Device.DynamicDNS.Client.1.Password=guess"}, 2, "is a password"},
    {"wait", Served::Library, {"wait", kAlias + "=second", "5"}, 0, ""},
    {"wait", Served::Library, {"wait", kAlias + "=never", "0.2"}, 1, "after 0.2 s"},

    {"show", Served::None, {"show", kClient1}, 0, "Alias = first"},
    {"show", Served::None, {"show", "--json"}, 0, "\"Device.DynamicDNS.Client.1.Alias\": \"first\""},
    {"show", Served::None, {"show", "a.", "b."}, 2, "show takes at most one path"},
    {"show", Served::None, {"show", "Device.DynamicDNS.Cli."}, 2, "is no path of the model"},
    {"show", Served::None, {"show", "Device.DynamicDNS.Client.9."}, 1, "the model holds no"},
    {"show", Served::None, {"--model", "/nonexistent/model", "show"}, 1, "/nonexistent"},

    {"schema", Served::None, {"schema"}, 0, "Device.DynamicDNS.Client.{i}.  object 5"},
    {"schema",
     Served::None,
     {"schema", "--json", "Device.DynamicDNS.Server.{i}.Protocol"},
     0,
     "\"enumerationReference\""},
    {"schema", Served::None, {"schema", "Device.Nothing."}, 2, "is no path of the model"},
    {"schema", Served::None, {"schema", "a.", "b."}, 2, "schema takes at most one path prefix"},

    {"run", Served::None, {"run"}, 2, "run takes one scenario file"},
    {"run", Served::None, {"run", "/nonexistent/scenario"}, 1, "cannot read the scenario"},
    {"run", Served::Library, {"run", "@good"}, 0, "servd-host> get"},
    {"run", Served::Library, {"run", "@refused"}, 1, "stopped, the command failed"},
    {"run", Served::Library, {"run", "@usage"}, 2, "stopped, the command failed"},

    {"uninit", Served::None, {"uninit", "now"}, 2, "uninit takes no arguments"},
    {"uninit", Served::Library, {"uninit"}, 0, "uninit: result 0"},
    {"uninit", Served::Refusing, {"uninit"}, 1, "uninit: result -1"},

    {"shutdown", Served::None, {"shutdown"}, 1, "no daemon serves"},
    {"shutdown", Served::Library, {"shutdown", "now"}, 2, "shutdown takes no arguments"},
    {"shutdown", Served::Library, {"shutdown"}, 0, "uninit: result 0"},
    {"shutdown", Served::Refusing, {"shutdown"}, 1, "uninit: result -1"},
    {"shutdown", Served::Killed, {"shutdown"}, 1, "no daemon serves"},
};

std::string shown(const std::vector<std::string> &args)
{
    std::string text = "servd-host";
    for (const std::string &arg : args)
        text += " " + (arg.size() > 60 ? arg.substr(0, 60) + "..." : arg);
    return text;
}

} // namespace

TEST(E2eExitStatus, EveryCommandFollowsTheOneRule)
{
    WorkDir dir;
    const std::string gateway = readFile(std::string(E2E_EXAMPLES_DIR) + "/home-gateway.model");
    writeFile(dir.file("good"), "get Device.DynamicDNS.Client.1.\n");
    writeFile(dir.file("refused"), "set Device.DynamicDNS.Client.1.Enable=maybe\nget Device.DynamicDNS.Client.1.\n");
    writeFile(dir.file("usage"), "set Device.DynamicDNS.Client.1.Status=Up\nget Device.DynamicDNS.Client.1.\n");
    const Served kOrder[] = {Served::None, Served::Library, Served::Refusing, Served::Killed};
    for (Served served : kOrder) {
        // Each daemon a model of its own, the example gateway with Client 1's Alias "first".
        const std::string model = dir.file("model." + std::to_string(static_cast<int>(served)));
        std::string text = gateway;
        const std::string alias = kAlias + "=";
        const size_t at = text.find(alias);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, text.find('\n', at) - at, alias + "first");
        writeFile(model, text);
        ASSERT_EQ(chmod(model.c_str(), 0600), 0);
        std::unique_ptr<Daemon> daemon;
        const Env clients = {{"VOZIRORUZ_CLIENT_LOG", dir.file("log")}};
        if (served == Served::Library)
            daemon =
                std::make_unique<Daemon>(model, std::vector<std::string>{"--no-init", "--stand-in-clients"}, clients);
        else if (served != Served::None)
            daemon = std::make_unique<Daemon>(model, std::vector<std::string>{"--lib", E2E_PROBE_LIB, "--no-init"},
                                              Env{{"E2E_PROBE_REFUSE", "init uninit loglevel get notify"}});
        if (daemon) {
            ASSERT_TRUE(daemon->ready()) << daemon->err();
        }
        if (served == Served::Killed)
            daemon->signal(SIGKILL, true);
        for (const Row &row : kRows) {
            if (row.served != served || row.ofServe)
                continue;
            SCOPED_TRACE(std::string(row.command) + ": " + shown(row.args));
            std::vector<std::string> args = row.args;
            for (std::string &arg : args)
                if (arg[0] == '@')
                    arg = dir.file(arg.substr(1));
            RunResult r = host(model, args);
            EXPECT_EQ(r.status, row.status) << r.out << r.err;
            EXPECT_NE((r.out + r.err).find(row.says), std::string::npos) << r.out << r.err;
        }
        // The rows have ended the daemon (shutdown, or the kill).
        for (const Row &row : kRows)
            if (row.served == served && row.ofServe) {
                SCOPED_TRACE(std::string(row.command) + ": its daemon's own");
                ASSERT_TRUE(daemon);
                EXPECT_EQ(daemon->finish(20).status, row.status) << daemon->err();
            }
    }
}

// The daemon a scenario serves itself may end before it listens: run then plays none of the
// scenario and exits as that serve did.
TEST(E2eExitStatus, ARunWhoseOwnDaemonEndsBeforeListeningPlaysNothing)
{
    WorkDir dir;
    const std::string model = dir.file("model");
    writeFile(model, "Device.DynamicDNS.Client.1.Alias=first\n");
    writeFile(dir.file("scenario"), "get Device.DynamicDNS.Client.1.Alias\n");
    RunResult r = host(model, {"--lib", "/nonexistent/libnothing.so", "run", dir.file("scenario")});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("cannot load /nonexistent/libnothing.so"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("servd-host>"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("cannot reach"), std::string::npos) << r.err;
}
