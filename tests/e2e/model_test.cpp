// SPDX-License-Identifier: MIT
// What the daemon does with the model around each call: commit on success, saved before the answer;
// the file untouched on a refusal or bad input; write-backs stored, paths outside the model refused.
// The daemons here skip init (--no-init), so the file stays as the test wrote it until a commit.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "framework/console_frame.h"
#include "host_runner.h"
#include "support/console_entries.h"

using namespace e2e;
using testsupport::consoleEntries;
using testsupport::ConsoleEntry;

namespace {

// The instance numbers 1 and 10 are chosen to collide as text: "Client.1" is a prefix of
// "Client.10", so a command that matched paths by characters instead of by whole path segments
// would show or delete the wrong client. Several tests compare the model file, or the output of
// show, with this text exactly, so a line added here has to be added to their expected output too.
const char kModel[] = "Device.DynamicDNS.Client.1.Enable=false\n"
                      "Device.DynamicDNS.Client.1.Alias=first\n"
                      "Device.DynamicDNS.Client.1.Password=hunter2\n"
                      "Device.DynamicDNS.Client.1.Hostname.1.Name=home.example.net\n"
                      "Device.DynamicDNS.Client.10.Alias=tenth\n"
                      "Device.IP.Interface.1.Name=erouter0\n";

// GoogleTest builds a new fixture for each test, so the tests share neither folder nor model file
// nor daemon. SetUp starts no daemon: a test that needs one calls serve or serveProbe, and it does
// so after any change it makes to the model file.
class E2eModel : public ::testing::Test {
protected:
    void SetUp() override { writeFile(model, kModel); }
    // The daemon of the model with the built library, or with the probe library.
    void serve(std::vector<std::string> options = {"--no-init"}, const Env &env = {})
    {
        // The new Daemon is constructed before reset destroys the old one. A test that serves a
        // second time therefore stops the first daemon itself, because a second daemon on the same
        // model is refused.
        daemon.reset(new Daemon(model, options, env));
        // A fatal assertion leaves only this helper. The test that called it is marked as failed
        // but goes on with its next statement.
        ASSERT_TRUE(daemon->ready()) << daemon->err();
    }
    void serveProbe(std::vector<std::string> options = {"--no-init"}, const Env &env = {})
    {
        // The library goes in front of the options the caller gave. A caller that passes {} also
        // drops the default --no-init, so that daemon runs its own init at start.
        options.insert(options.begin(), {"--lib", E2E_PROBE_LIB});
        serve(options, env);
    }

    // The order of the members matters: model is made from dir, so dir has to be declared first.
    // Members are destroyed in reverse, so the daemon goes before the folder it works in.
    WorkDir dir;
    std::string model = dir.file("model");
    std::unique_ptr<Daemon> daemon;
};

TEST_F(E2eModel, CommittedModifyIsInTheModelFile)
{
    serve();
    // The value holds what a careless parser would trip over: a space, a second "=", both kinds of
    // quote and a real newline. The name ends at the first "=", so "b=c" stays in the value.
    RunResult r = host(model, {"set", "Device.DynamicDNS.Client.1.Alias=a b=c 'q' \"d\"\nnext",
                               "Device.DynamicDNS.Client.3.Enable=false"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("servd-host: modify: result 0"), std::string::npos) << r.out;
    // An interface is the daemon's own (read-only to a configuration): the daemon stores it itself.
    RunResult wan = host(model, {"set", "--force", "Device.IP.Interface.2.Name=wan1"});
    ASSERT_EQ(wan.status, 0) << wan.err;
    // No modify line may appear here. This is what tells the forced store apart from the set
    // above, whose output had to contain one.
    EXPECT_EQ(wan.out.find("modify"), std::string::npos) << wan.out;
    std::string text = readFile(model);
    // The newline of the value is written as a backslash and an n, which keeps each parameter on
    // one line of the file. The quotes and the inner "=" are stored as they are.
    EXPECT_NE(text.find("Device.DynamicDNS.Client.1.Alias=a b=c 'q' \"d\"\\nnext\n"), std::string::npos) << text;
    // The new instance sits in natural order: Client.3 before Client.10; the interface is stored too.
    size_t three = text.find("Device.DynamicDNS.Client.3.Enable=false\n");
    EXPECT_NE(three, std::string::npos) << text;
    // As plain text "Client.10." would sort before "Client.3.", since '1' is less than '3'. The
    // check holds only when instance numbers are compared as numbers.
    EXPECT_LT(three, text.find("Device.DynamicDNS.Client.10."));
    EXPECT_NE(text.find("Device.IP.Interface.2.Name=wan1\n"), std::string::npos) << text;
    // The value comes back exactly.
    RunResult shown = host(model, {"show", "Device.DynamicDNS.Client.1.Alias"});
    // show prints the newline in its escaped form too, so the output for one parameter stays one
    // line.
    EXPECT_EQ(shown.out, "Device.DynamicDNS.Client.1.Alias = a b=c 'q' \"d\"\\nnext\n");
}

TEST_F(E2eModel, RefusedModifyLeavesTheFileByteForByteAndPrintsTheErrors)
{
    serveProbe();
    // One of the three assignments is refused. The other two, a changed Enable and a new instance
    // Client.4, are there to show that a commit is taken as a whole or not at all.
    RunResult r = host(model, {"set", "Device.DynamicDNS.Client.1.Enable=true",
                               "Device.DynamicDNS.Client.1.Alias=refuse", "Device.DynamicDNS.Client.4.Alias=new"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("servd-host: modify: result -217"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("servd-host: Device.DynamicDNS.Client.1.Alias: Refused by the probe (-217)\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("model is unchanged"), std::string::npos) << r.err;
    // Equality with the starting text proves that Enable=true and Client.4 were dropped along with
    // the refused Alias, and that the file was not even reformatted.
    EXPECT_EQ(readFile(model), kModel);
}

TEST_F(E2eModel, RealLibraryRefusesANonBooleanEnable)
{
    serve();
    RunResult r = host(model, {"set", "Device.DynamicDNS.Client.1.Enable=maybe"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.err.find("Device.DynamicDNS.Client.1.Enable: Invalid Parameter value (-217)"), std::string::npos)
        << r.err;
    EXPECT_EQ(readFile(model), kModel);
}

TEST_F(E2eModel, WriteBacksAreStoredAndThoseToUnknownPathsReported)
{
    // The daemon's own init, then one asked for: both store their write-backs.
    serveProbe({});
    // The init at start reports on the daemon's own output, so it is looked for there. The init
    // asked for below answers the command that sent it.
    EXPECT_NE(daemon->out().find("servd-host: init: result 0\n"), std::string::npos) << daemon->out();
    RunResult init = host(model, {"init"});
    ASSERT_EQ(init.status, 0) << init.err;
    // The probe reports how the model lock reaches what the library starts: never inherited.
    RunResult status = host(model, {"show", "Device.DynamicDNS.Client.1.Status"});
    // "lock-cloexec" is the probe's finding, written into Status as a plain string. It is no value
    // of that parameter's enumeration, so show adds its mark.
    EXPECT_EQ(status.out, "Device.DynamicDNS.Client.1.Status = lock-cloexec  [outside its enumeration]\n")
        << status.err;

    // The two inits have already changed the file, so the state to keep is the one read here and
    // not kModel.
    std::string before = readFile(model);
    // Client.7 is not in the model. A status report must not create the object it names, so the
    // write-back is reported and dropped.
    RunResult stray = host(model, {"notify", "status", "obj_name=Device.DynamicDNS.Client.7.", "Status=Updated"});
    EXPECT_EQ(stray.status, 1);
    EXPECT_NE(stray.err.find("write-back to Device.DynamicDNS.Client.7. (Status=Updated) not stored"),
              std::string::npos)
        << stray.err;
    EXPECT_EQ(readFile(model), before);
}

TEST_F(E2eModel, AnExitOfOneAfterResultZeroNamesTheWriteBackNotStored)
{
    serve();
    // In the first case the report names a hostname but the write-back goes to its client:
    // Client.9.Hostname.1. becomes Client.9., and Pid becomes X_QUORVA_COM_Pid. The last case
    // takes the same route to Client.1., which exists, so it is stored and exits with 0.
    struct Case {
        std::string object;
        std::string extra; // another NAME=VALUE of the report
        int status;
        std::string why; // "" when everything was stored
    } cases[] = {
        {"Device.DynamicDNS.Client.9.Hostname.1.", "Pid=77", 1,
         "servd-host: notify status: write-back to Device.DynamicDNS.Client.9. (Status=Error, "
         "X_QUORVA_COM_Pid=77) not stored: the model does not hold that object\n"},
        {"Device.DynamicDNS.Client.9.", "LastError=timeout", 1,
         "write-back to Device.DynamicDNS.Client.9. (Status=Error, LastError=timeout) not stored"},
        {"Device.DynamicDNS.Client.1.Hostname.1.", "Pid=77", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.object);
        RunResult r = host(model, {"notify", "status", "obj_name=" + c.object, "Status=Error", c.extra});
        // The library's result is 0 in all three cases, so this line cannot tell a stored report
        // from a lost one. The exit status and the error output make that difference.
        EXPECT_EQ(r.out, "servd-host: notify status: result 0\n");
        EXPECT_EQ(r.status, c.status);
        if (c.why.empty())
            EXPECT_EQ(r.err, "");
        else
            EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    }
    std::string text = readFile(model);
    EXPECT_EQ(text.find("Client.9."), std::string::npos) << text;
    // This comes from the third case. The Pid of 77 in the first case was meant for Client.9 and
    // left no trace, as the check above shows.
    EXPECT_NE(text.find("Device.DynamicDNS.Client.1.X_QUORVA_COM_Pid=77\n"), std::string::npos) << text;
}

TEST_F(E2eModel, ShowSelectsAnyPathPrefixEndingInADot)
{
    // Each object directly under the selected path is headed by its full path, and what lies below
    // it is indented by two more spaces. The mask has eight characters for a password of seven, so
    // its width does not give the length away.
    const std::string clients = "Device.DynamicDNS.Client.1.\n"
                                "  Enable = false\n"
                                "  Alias = first\n"
                                "  Password = ********\n"
                                "  Hostname.1.\n"
                                "    Name = home.example.net\n"
                                "Device.DynamicDNS.Client.10.\n"
                                "  Alias = tenth\n";
    // The status separates three outcomes: 0 for something shown, 1 for a path the schema knows
    // but this model has nothing under, and 2 for a path the schema does not know.
    // "Device.DynamicDNS.Cli." falls in the last group although its letters begin "Client",
    // because segments are compared whole.
    struct Case {
        std::string path;
        int status;
        std::string out; // exactly
    } cases[] = {
        {"Device.DynamicDNS.Client.", 0, clients},
        {"Device.DynamicDNS.Client", 0, clients},
        {"Device.DynamicDNS.Client.1.Hostname.", 0,
         "Device.DynamicDNS.Client.1.Hostname.1.\n  Name = home.example.net\n"},
        {"Device.IP.", 0, "Device.IP.Interface.1.\n  Name = erouter0\n"},
        {"Device.DynamicDNS.Client.10.", 0, "Device.DynamicDNS.Client.10.\n  Alias = tenth\n"},
        // Nothing of the model's table lies there; nothing of this model does.
        {"Device.DynamicDNS.Cli.", 2, ""},
        {"Device.DynamicDNS.Server.", 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // No daemon runs in this test. show reads the model file by itself, so the cases need no
        // serve before them.
        RunResult r = host(model, {"show", c.path});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        // The expected message follows from the status and repeats the path as it was typed. On
        // success the error output must be empty.
        EXPECT_EQ(r.err, c.status == 0   ? ""
                         : c.status == 1 ? "servd-host: show: the model holds no " + c.path + "\n"
                                         : "servd-host: show: \"" + c.path +
                                               "\" is no path of the model (see servd-host schema)\n");
    }
    // The whole model holds them all, the interfaces beside the clients.
    RunResult all = host(model, {"show", "Device."});
    // Seen from "Device." the clients sit under a common heading, so Client.10. is indented and
    // shortened here, while it stood at the margin with its full path in the cases above.
    EXPECT_NE(all.out.find("  Client.10.\n    Alias = tenth\n"), std::string::npos) << all.out;
    EXPECT_NE(all.out.find("Device.IP.Interface.1.\n"), std::string::npos) << all.out;
}

TEST_F(E2eModel, ShowMarksAStatusOutsideItsEnumeration)
{
    // A report is stored as it came; show says which Status no enumeration holds. A list, and a
    // LastError's vendor-specific cause, are not judged.
    writeFile(model, std::string(kModel) + "Device.DynamicDNS.Client.1.Hostname.1.Status=Lost\n"
                                           "Device.DynamicDNS.Server.1.SupportedProtocols=UDP\n");
    // The two added lines must be in the file before the daemon starts: it works from the model it
    // holds in memory, and each report below makes it save that model again.
    serve();
    const std::string mark = "  [outside its enumeration]";
    // "Updated" and "updated" differ only in case, and only the second is marked, so the
    // comparison is case-sensitive. An empty lastError means that the report carries none and that
    // nothing is checked for it.
    struct Case {
        std::string status, lastError;
        bool marked;
    } cases[] = {
        {"Updated", "NO_ERROR", false},
        {"Stalled", "X_QUORVA-COM_Refused", true},
        {"Error_Misconfigured", "", false},
        {"updated", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        std::vector<std::string> report = {"notify", "status", "obj_name=Device.DynamicDNS.Client.1.",
                                           "Status=" + c.status};
        if (!c.lastError.empty())
            report.push_back("LastError=" + c.lastError);
        ASSERT_EQ(host(model, report).status, 0);
        RunResult one = host(model, {"show", "Device.DynamicDNS.Client.1.Status"});
        // The expected text ends right after the value or the mark. A mark on an accepted value
        // would fail the comparison just as a missing one would.
        EXPECT_EQ(one.out, "Device.DynamicDNS.Client.1.Status = " + c.status + (c.marked ? mark : "") + "\n");
        RunResult tree = host(model, {"show", "Device.DynamicDNS."});
        EXPECT_NE(tree.out.find(" Status = " + c.status + (c.marked ? mark : "") + "\n"), std::string::npos)
            << tree.out;
        // This Status belongs to the hostname and was in the file from the start. It keeps its
        // mark in every round, whatever the client's own Status is.
        EXPECT_NE(tree.out.find(" Status = Lost" + mark + "\n"), std::string::npos) << tree.out;
        EXPECT_NE(tree.out.find("SupportedProtocols = UDP\n"), std::string::npos) << tree.out;
        if (!c.lastError.empty()) {
            // The newline directly after the value shows that no mark follows, even for the
            // vendor-specific cause in the second case.
            EXPECT_NE(tree.out.find("LastError = " + c.lastError + "\n"), std::string::npos) << tree.out;
        }
    }
}

TEST_F(E2eModel, ServeWarnsWhenOthersCanReadAPasswordInTheModel)
{
    // The Password line is present but empty. With nothing to protect, mode 0644 must bring no
    // warning.
    const std::string withoutPassword = "Device.DynamicDNS.Client.1.Alias=first\n"
                                        "Device.DynamicDNS.Client.1.Password=\n";
    // Read access for others outranks that of the group: 0644 grants both and is reported as
    // readable by every user, as is 0604, where the group has none. Only 0640 yields the wording
    // about the group.
    struct Case {
        mode_t mode;
        std::string content;
        std::string warning; // "" for none
    } cases[] = {
        {0644, kModel, "readable by every user (mode 0644)"},
        {0640, kModel, "readable by its group (mode 0640)"},
        {0604, kModel, "readable by every user (mode 0604)"},
        {0600, kModel, ""},
        {0644, withoutPassword, ""},
    };
    for (const Case &c : cases) {
        // to_string prints the mode in decimal, so 0644 appears in a failure as 420. The start of
        // the content tells the two cases with that mode apart.
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.content.substr(0, 60));
        writeFile(model, c.content);
        // The mode is set after the file is written, because chmod sets it exactly while the mode
        // of a newly created file also depends on the umask.
        ASSERT_EQ(chmod(model.c_str(), c.mode), 0);
        serveProbe();
        std::string err = daemon->err();
        if (c.warning.empty()) {
            EXPECT_EQ(err.find("warning"), std::string::npos) << err;
        } else {
            // The whole line is compared, including the chmod command, so the warning has to name
            // the model by the path the daemon was given.
            EXPECT_NE(err.find("servd-host: warning: " + model + " holds a password and is " + c.warning +
                               ", as the daemon's saves keep it: chmod 600 " + model + "\n"),
                      std::string::npos)
                << err;
        }
        // The warning is about the password and must not repeat it. This is checked in the cases
        // without a warning too.
        EXPECT_EQ(err.find("hunter2"), std::string::npos) << err;
        // The next round writes the file anew, changes its mode and starts another daemon on it,
        // so this one has to have ended first. A clean exit is part of the check.
        EXPECT_EQ(daemon->stop().status, 0);
        daemon.reset();
    }
}

TEST_F(E2eModel, StandInClientsGoOnThePathOnlyWhenAsked)
{
    // What the library starts sees the daemon's PATH: the probe's init writes it back.
    const std::string clients = std::string(E2E_CLIENTS_DIR) + ":";
    // The options are empty so that init runs, since that is what writes the PATH back. The fixed
    // PATH makes the expected value the same on every machine.
    serveProbe({}, {{"PATH", "/usr/bin:/bin"}});
    RunResult plain = host(model, {"show", "Device.DynamicDNS.Client.1.LastError"});
    EXPECT_EQ(plain.out, "Device.DynamicDNS.Client.1.LastError = /usr/bin:/bin\n");
    ASSERT_EQ(daemon->stop().status, 0);
    // --no-init is left out here as well. The first daemon has been stopped above, as the model
    // can have one daemon at a time.
    serveProbe({"--stand-in-clients"}, {{"PATH", "/usr/bin:/bin"}});
    RunResult asked = host(model, {"show", "Device.DynamicDNS.Client.1.LastError"});
    EXPECT_EQ(asked.out, "Device.DynamicDNS.Client.1.LastError = " + clients + "/usr/bin:/bin\n");
}

TEST_F(E2eModel, BadInputFailsClearlyAndLeavesTheModel)
{
    // The daemon has to run through the whole table. The plain serve row expects to be refused
    // because of it, and rows such as wait and get need its answer to reach the message they
    // expect.
    serve();
    // Some rows sit right at a limit. The Alias of 1024 characters is one byte longer than the
    // 1023 allowed, and Client.0 fails because 0 is no instance number. The "--" in one loglevel
    // row ends the options, so "-3" reaches the command's own check; without it the same word is
    // refused as an unknown option.
    struct Case {
        std::vector<std::string> args;
        // 2 stands for a command that is wrong in itself, such as an unknown name or a missing
        // value. 1 stands for a well-formed command that fails on what it meets: an object not
        // held, a value not reached in time, a scenario file that cannot be read, or a daemon
        // already there.
        int status;
        std::string message;
    } cases[] = {
        {{}, 2, "no command given"},
        {{"frob"}, 2, "unknown command \"frob\""},
        {{"--bogus", "show"}, 2, "unknown option --bogus"},
        {{"--log"}, 2, "--log needs a value"},
        {{"--log=", "show"}, 2, "--log needs a value"},
        {{"--lib=", "show"}, 2, "--lib needs a value"},
        {{"--model=", "show"}, 2, "--model needs a value"},
        {{"--log", "7x", "init"}, 2, "--log takes two digits"},
        {{"init", "extra"}, 2, "init takes no arguments"},
        {{"set"}, 2, "set needs at least one"},
        {{"set", "Device.DynamicDNS.Client.1.Alias"}, 2, "is no OBJECT.Name=VALUE"},
        {{"set", "Device.Nothing.1.X=1"}, 2, "\"Device.Nothing.1.\" is no object of the model"},
        {{"set", "Device.DynamicDNS.Client.1.Nmae=x"}, 2, "\"Nmae\" is no parameter of Device.DynamicDNS.Client.1."},
        {{"set", "Device.DynamicDNS.Client.0.Alias=x"}, 2, "is no object of the model"},
        {{"set", "Device.DynamicDNS.Client.1.Alias=" + std::string(1024, 'x')}, 2, "longer than 1023 bytes"},
        {{"delete"}, 2, "delete needs at least one object path"},
        {{"delete", "Device.DynamicDNS.Client.9."}, 1, "the model holds no Device.DynamicDNS.Client.9."},
        {{"delete", "Device.DynamicDNS.Client."}, 2, "is no object of the model"},
        {{"get", "Device.DynamicDNS.Client.9."}, 1, "the model holds no"},
        {{"notify", "wan-sideways"}, 2, "notify takes wan-up"},
        {{"notify", "wan-up", "conn_ifname"}, 2, "is no NAME=VALUE"},
        {{"loglevel", "--", "-3"}, 2, "loglevel takes two digits"},
        {{"loglevel", "-3"}, 2, "unknown option -3"},
        {{"show", "Device.DynamicDNS.Client.9."}, 1, "the model holds no"},
        {{"show", "a", "b"}, 2, "show takes at most one path"},
        {{"wait", "Device.DynamicDNS.Client.1.Alias=never", "0.2"}, 1, "is still \"first\" after 0.2 s"},
        {{"wait", "Device.DynamicDNS.Client.1.Alias=never", "soon"}, 2, "is no number of seconds"},
        {{"wait", "Device.DynamicDNS.Client.1.Password=hunter2", "0"}, 2, "is a password, which wait does not compare"},
        {{"--log", "75", "show"}, 2, "selects no sink"},
        {{"run", "missing-scenario"}, 1, "cannot read the scenario missing-scenario"},
        {{"run"}, 2, "run takes one scenario file"},
        {{"uninit", "now"}, 2, "uninit takes no arguments"},
        {{"shutdown", "now"}, 2, "shutdown takes no arguments"},
        {{"serve", "now"}, 2, "serve takes no arguments"},
        {{"serve"}, 1, "a daemon already serves " + model},
        {{"--lib", E2E_PROBE_LIB, "get", "Device.DynamicDNS.Client.1."}, 2, "is an option of serve"},
        {{"--no-init", "set", "Device.DynamicDNS.Client.1.Alias=x"}, 2, "--no-init is an option of serve"},
        {{"--stand-in-clients", "run", dir.file("scenario")}, 2, "--stand-in-clients is an option of serve"},
    };
    writeFile(dir.file("scenario"), "set Device.DynamicDNS.Client.1.Alias=never\n");
    for (const Case &c : cases) {
        std::string shown;
        // Each argument is cut to 40 characters, which keeps the 1024-byte value out of the
        // failure message.
        for (const std::string &a : c.args)
            shown += a.substr(0, 40) + " ";
        SCOPED_TRACE(shown);
        RunResult r = host(model, c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(std::string("servd-host: ")), std::string::npos);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << "-> " << r.err;
        // The file is compared after each row, so a row that changed it is named by the trace and
        // not discovered at the end.
        EXPECT_EQ(readFile(model), kModel);
    }
    // The daemon served all of it and still does.
    RunResult alive = host(model, {"get", "Device.DynamicDNS.Client.10."});
    EXPECT_EQ(alive.status, 0) << alive.err;
}

TEST_F(E2eModel, MalformedModelFilesAreRefusedWithTheirLineAndKept)
{
    struct Case {
        const char *text;
        const char *message;
    } cases[] = {
        {"Device.DynamicDNS.Client.1.Alias=x\ngarbage\n", "line 2: expected path.Name=value"},
        {"Device.DynamicDNS.Client.1.Alias=bad\\escape\n", "line 1: bad escape"},
        {"\n# comment\nDevice.DynamicDNS.Client.1.Colour=red\n", "line 3: \"Colour\" is no parameter"},
        {"Device.DynamicDNS.Client.1.Alias=a\nDevice.DynamicDNS.Client.1.Alias=b\n",
         "line 2: \"Device.DynamicDNS.Client.1.Alias\" is given twice"},
        {"Device.Other.1.Alias=x\n", "line 1: \"Device.Other.1.\" is no object"},
        {"Device.DynamicDNS.Client.1.Alias=end\\\n", "line 1: bad escape"},
    };
    for (const Case &c : cases) {
        writeFile(model, c.text);
        // show reads the file itself; serve refuses to start on it.
        for (const char *command : {"show", "serve"}) {
            SCOPED_TRACE(std::string(command) + " on " + c.text);
            RunResult r = host(model, {command});
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find(model + ": " + c.message), std::string::npos) << "-> " << r.err;
            // A refused file is left exactly as it was, so its owner can correct the line the
            // message names.
            EXPECT_EQ(readFile(model), c.text);
            // The socket beside the model belongs to a serving daemon. None may be there after a
            // serve that refused to start.
            EXPECT_FALSE(fileExists(model + ".sock"));
        }
    }
}

TEST_F(E2eModel, ShowIsATreeWithPasswordsMasked)
{
    RunResult r = host(model, {"show"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The two clients share the heading Device.DynamicDNS. and are indented below it, while the
    // only interface is headed by its whole path. The comparison is exact, so order and
    // indentation count as well.
    EXPECT_EQ(r.out, "Device.DynamicDNS.\n"
                     "  Client.1.\n"
                     "    Enable = false\n"
                     "    Alias = first\n"
                     "    Password = ********\n"
                     "    Hostname.1.\n"
                     "      Name = home.example.net\n"
                     "  Client.10.\n"
                     "    Alias = tenth\n"
                     "Device.IP.Interface.1.\n"
                     "  Name = erouter0\n");
    RunResult sub = host(model, {"show", "Device.DynamicDNS.Client.1"});
    // The match must be at position 0, so nothing is printed before the selected object. The path
    // was given without its final dot and still means the instance 1, not every number that begins
    // with 1.
    EXPECT_EQ(sub.out.find("Device.DynamicDNS.Client.1.\n  Enable = false\n"), 0u) << sub.out;
    EXPECT_EQ(sub.out.find("Client.10"), std::string::npos) << sub.out;
}

TEST_F(E2eModel, DeleteRemovesTheObjectWithEverythingBelowIt)
{
    serve();
    RunResult r = host(model, {"delete", "Device.DynamicDNS.Client.1"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string text = readFile(model);
    // The dot after the 1 matters in this search: without it the text would also match Client.10,
    // which has to survive. Because the hostname's path starts with the same text, the check
    // covers it too.
    EXPECT_EQ(text.find("Device.DynamicDNS.Client.1."), std::string::npos) << text;
    EXPECT_NE(text.find("Device.DynamicDNS.Client.10.Alias=tenth\n"), std::string::npos) << text;
}

TEST_F(E2eModel, GetHandsObjectsToTheLibraryAndShowsItsRefusalOfParameters)
{
    serve();
    RunResult object = host(model, {"get", "Device.DynamicDNS.Client.10."});
    EXPECT_EQ(object.status, 0) << object.err;
    // The object's values follow the result line directly, in the form path=value.
    EXPECT_NE(object.out.find("servd-host: get: result 0\nDevice.DynamicDNS.Client.10.Alias=tenth\n"),
              std::string::npos)
        << object.out;
    RunResult param = host(model, {"get", "Device.DynamicDNS.Client.1.Alias"});
    EXPECT_EQ(param.status, 1);
    // The parameter exists in the model, yet the built library refuses its path with -201. Another
    // test below uses the same command as a refusal that is easy to provoke.
    EXPECT_NE(param.err.find("get refused by the library (result -201)"), std::string::npos) << param.err;
}

TEST_F(E2eModel, ARefusalPrintsTheLibrarysReasonWhateverTheLogSetting)
{
    writeFile(model, std::string(kModel) + "Device.DynamicDNS.Server.1.Name=main\n");
    // The reason has to reach the command in all five settings, while only "72" also puts ERROR
    // lines on the daemon's console. log holds the option and its value together, or nothing at
    // all.
    struct Case {
        std::vector<std::string> log;
        bool consoleErrors; // the library's own ERROR lines on the daemon's console
    } cases[] = {
        {{}, false},
        {{"--log", "71"}, false},
        {{"--log", "72"}, true},
        {{"--log", "22"}, false},
        {{"--log", "12"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.log.empty() ? "no --log" : c.log[1]);
        std::vector<std::string> options = {"--no-init"};
        options.insert(options.end(), c.log.begin(), c.log.end());
        serve(options);
        // A reference to no server: result -1, which records no per-parameter error.
        RunResult set = host(model, {"set", "Device.DynamicDNS.Client.1.Server=Device.DynamicDNS.Server.9."});
        EXPECT_EQ(set.status, 1);
        EXPECT_NE(set.out.find("servd-host: modify: result -1\n"), std::string::npos) << set.out;
        EXPECT_NE(set.err.find("servd-host: the library logged ERROR: voziroruz{utils_validateRequest, "),
                  std::string::npos)
            << set.err;
        EXPECT_NE(set.err.find("modify refused by the library (result -1); the model is unchanged"), std::string::npos)
            << set.err;
        RunResult get = host(model, {"get", "Device.DynamicDNS.Client.1.Alias"});
        EXPECT_EQ(get.status, 1);
        EXPECT_NE(get.err.find("servd-host: the library logged ERROR: voziroruz{sl_dyndns_get, "), std::string::npos)
            << get.err;
        // A command that succeeds prints none of the library's lines.
        RunResult fine = host(model, {"get", "Device.DynamicDNS.Client.1."});
        EXPECT_EQ(fine.status, 0) << fine.err;
        // The two commands before this one were refused and left lines in the library's log. An
        // empty error output shows that they are not carried over to a later command.
        EXPECT_EQ(fine.err, "");
        EXPECT_EQ(readFile(model).find("Server.9"), std::string::npos);
        // The daemon is stopped before its output is searched, so all it wrote is there, and the
        // model is free for the next round.
        ASSERT_EQ(daemon->stop().status, 0);
        // The comparison works in both directions: an ERROR line where none is expected fails as
        // surely as a missing one.
        EXPECT_EQ(daemon->out().find("[ERROR] voziroruz{") != std::string::npos, c.consoleErrors) << daemon->out();
    }
}

TEST_F(E2eModel, ARefusedModifyNamesTheReferenceThatLedToNothingAndTheServicesThereAre)
{
    // The empty entry between the two commas is deliberate: the message about services has to list
    // "dyndns, noip" without a gap. Server.4 has an Alias but no Name, which gives a reference
    // that finds its object and still leads to nothing.
    writeFile(model, std::string(kModel) + "Device.DynamicDNS.SupportedServices=dyndns,,noip\n"
                                           "Device.DynamicDNS.Server.1.Name=main\n"
                                           "Device.DynamicDNS.Server.4.Alias=unnamed\n");
    serve();
    // This ends each line about a reference and brings the newline with it, so the expected lines
    // can be joined without a separator.
    const std::string see = " (see docs/troubleshooting.md)\n";
    const std::string c1 = "servd-host: Device.DynamicDNS.Client.1.";
    struct Case {
        std::vector<std::string> set;
        int32_t result;
        // These lines are compared exactly and in order. A hint about a reference that is in order
        // would therefore fail the case, not just a hint that is missing.
        std::vector<std::string> lines; // between the library's lines and the closing one
    } cases[] = {
        {{"Device.DynamicDNS.Client.1.Interface=Device.IP.Interface.9"},
         -1,
         {c1 + "Interface = \"Device.IP.Interface.9\" leads to nothing: the model holds no Device.IP.Interface.9." +
          see}},
        {{"Device.DynamicDNS.Client.1.Interface=Device.DynamicDNS.Server.1."},
         -1,
         {c1 +
          "Interface = \"Device.DynamicDNS.Server.1.\" leads to nothing: it is no path of an instance of "
          "Device.IP.Interface." +
          see}},
        {{"Device.DynamicDNS.Client.1.X_QUORVA_COM_Interface=wan9"},
         -1,
         {c1 + "X_QUORVA_COM_Interface = \"wan9\" leads to nothing: no instance of Device.IP.Interface. has that Name" +
          see}},
        {{"Device.DynamicDNS.Client.1.Server=Device.DynamicDNS.Server.4."},
         -1,
         {c1 + "Server = \"Device.DynamicDNS.Server.4.\" leads to nothing: Device.DynamicDNS.Server.4. has no Name" +
          see}},
        // Only the reference that leads to nothing is named; of a pair the path is looked up.
        {{"Device.DynamicDNS.Client.1.Interface=Device.IP.Interface.1.",
          "Device.DynamicDNS.Client.1.X_QUORVA_COM_Server=gone",
          "Device.DynamicDNS.Client.1.Server=Device.DynamicDNS.Server.1.",
          "Device.DynamicDNS.Client.10.X_QUORVA_COM_Server=x"},
         -1,
         {"servd-host: Device.DynamicDNS.Client.10.X_QUORVA_COM_Server = \"x\" leads to nothing: no instance of "
          "Device.DynamicDNS.Server. has that Name" +
          see}},
        {{"Device.DynamicDNS.Server.1.ServiceName=dyndsn"},
         -217,
         {"servd-host: Device.DynamicDNS.Server.1.ServiceName: Value Should be present in Supported List (-217)\n",
          "servd-host: a ServiceName is one of Device.DynamicDNS.SupportedServices: dyndns, noip\n"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set[0]);
        std::vector<std::string> args = {"set"};
        args.insert(args.end(), c.set.begin(), c.set.end());
        RunResult r = host(model, args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("servd-host: modify: result " + std::to_string(c.result) + "\n"), std::string::npos)
            << r.out;
        std::string expected;
        for (const std::string &line : c.lines)
            expected += line;
        expected += "servd-host: modify refused by the library (result " + std::to_string(c.result) +
                    "); the model is unchanged\n";
        // The number of lines the library logs is not fixed here, so the comparison starts after
        // the last of them. Without such a line the search would yield npos, and adding 1 to that
        // wraps round to 0; the assertion below ends the test before this can happen.
        const size_t libraryEnds = r.err.rfind("servd-host: the library logged ");
        ASSERT_NE(libraryEnds, std::string::npos) << r.err;
        EXPECT_EQ(r.err.substr(r.err.find('\n', libraryEnds) + 1), expected);
    }
}

TEST_F(E2eModel, ALineBelowTheLibrarysConsoleLevelIsShownInItsConsoleFrame)
{
    // A status report for a path of 255 characters: its write-back has no room for the final ".",
    // which logs one CRITICAL line and ERROR lines. Below level 3 the library writes no console line
    // of its own; the host shows the wanted ones as the library would.
    const std::string path = "Device.DynamicDNS.Client." + std::string(230, 'x');
    // The numbers follow from the path: "Device.DynamicDNS.Client." has 25 characters and 230 more
    // make 255. With one more dot and the terminating zero, 257 bytes would be needed in a buffer
    // of 256.
    const std::string message = "}:Not Enough memory to concat string dest[255] src [1] BufSize [256]\n";
    struct Case {
        const char *setting;
        bool shown;
    } cases[] = {{"22", true}, {"23", true}, {"21", false}, {"12", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        // The daemon's output is a file: --color always keeps the frame's colours in it.
        serve({"--no-init", "--log", c.setting, "--color", "always"});
        RunResult report = host(model, {"notify", "status", "obj_name=" + path, "Status=Up"});
        // The command succeeds although the write-back could not be built, so the log line is the
        // only sign of it that this test looks at.
        EXPECT_EQ(report.status, 0) << report.err;
        ASSERT_EQ(daemon->stop().status, 0);
        const std::string out = daemon->out();
        // Framed as the console frame frames the library's own entries.
        bool shown = false;
        for (const ConsoleEntry &entry : consoleEntries(out)) {
            // The same report also logs ERROR lines. None of them may reach the console at any of
            // the four settings.
            EXPECT_NE(entry.word, SL_CONSOLE_ERROR_WORD) << entry.line;
            // One matching entry is enough. The start and the end of the line are compared and the
            // part between them is left open. The size is tested first because the subtraction
            // would wrap round for a line shorter than the message.
            shown |= entry.colour == SL_CONSOLE_CRITICAL_COLOUR && entry.word == SL_CONSOLE_CRITICAL_WORD &&
                     entry.reset && entry.line.rfind("voziroruz{utils_strNcat, ", 0) == 0 &&
                     entry.line.size() > message.size() &&
                     entry.line.compare(entry.line.size() - message.size(), message.size(), message) == 0;
        }
        EXPECT_EQ(shown, c.shown) << out;
    }
}

TEST_F(E2eModel, TheCountsFollowInstancesMadeAndDeleted)
{
    serve();
    // This tells whether the file holds the line; it does not return a number. The file is read
    // anew on each call, and the added newline keeps "=2" from matching a longer number such as
    // "=20".
    auto count = [this](const std::string &line) { return readFile(model).find(line + "\n") != std::string::npos; };
    // One set makes three instances in two tables. The starting model has no NumberOfEntries
    // lines, so the ones found below come from this commit.
    RunResult made = host(model, {"set", "Device.DynamicDNS.Client.1.Hostname.2.Name=second.example.net",
                                  "Device.DynamicDNS.Server.1.Name=main", "Device.DynamicDNS.Server.2.Name=spare"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(count("Device.DynamicDNS.ClientNumberOfEntries=2"));
    EXPECT_TRUE(count("Device.DynamicDNS.ServerNumberOfEntries=2"));
    EXPECT_TRUE(count("Device.DynamicDNS.Client.1.HostnameNumberOfEntries=2"));
    // Client.10 was not part of the set and has no hostnames, and still gets its count, as 0.
    EXPECT_TRUE(count("Device.DynamicDNS.Client.10.HostnameNumberOfEntries=0"));
    // Both objects go in one command, and the count of each table they belonged to drops from 2 to
    // 1.
    RunResult gone = host(model, {"delete", "Device.DynamicDNS.Client.1.Hostname.2.", "Device.DynamicDNS.Server.2."});
    ASSERT_EQ(gone.status, 0) << gone.err;
    EXPECT_TRUE(count("Device.DynamicDNS.Client.1.HostnameNumberOfEntries=1"));
    EXPECT_TRUE(count("Device.DynamicDNS.ServerNumberOfEntries=1"));
    RunResult client = host(model, {"delete", "Device.DynamicDNS.Client.10."});
    ASSERT_EQ(client.status, 0) << client.err;
    EXPECT_TRUE(count("Device.DynamicDNS.ClientNumberOfEntries=1"));
}

TEST_F(E2eModel, ANotificationWithANameTheLibraryDoesNotReadIsSentWithAWarning)
{
    serve();
    // Names are compared with their case: "status" is reported although "Status" is among the
    // names read. What is read depends on the event, so ipaddr draws a warning with wan-del and
    // none with wan-down.
    struct Case {
        std::vector<std::string> args;
        std::string warning; // "" for none
    } cases[] = {
        {{"wan-up", "foo=bar", "conn_ifname=erouter0"},
         "servd-host: notify: the library reads no \"foo\" in wan-up (it reads conn_ifname, ipaddr); sent anyway\n"},
        {{"wan-del", "ipaddr=1.2.3.4"},
         "servd-host: notify: the library reads no \"ipaddr\" in wan-del (it reads conn_ifname); sent anyway\n"},
        {{"status", "obj_name=Device.DynamicDNS.Client.1.", "status=Up"},
         "servd-host: notify: the library reads no \"status\" in status (it reads obj_name, Status, LastError, Pid); "
         "sent anyway\n"},
        {{"wan-down", "conn_ifname=erouter0", "ipaddr=1.2.3.4"}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::vector<std::string> args = {"notify"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = host(model, args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("servd-host: notify " + c.args[0] + ": result 0\n"), std::string::npos) << r.out;
        // The error output is compared as a whole. In the first case this means that conn_ifname,
        // which is read, draws no warning beside the one for foo.
        EXPECT_EQ(r.err, c.warning);
    }
}

TEST_F(E2eModel, StatusReportIsWrittenToTheClientOfTheHostname)
{
    serve();
    // obj_name is the path of a hostname, but the values belong to its client. They are expected
    // one level up, at Client.1., with Pid stored under its vendor-specific name.
    RunResult r = host(
        model, {"notify", "status", "obj_name=Device.DynamicDNS.Client.1.Hostname.1.", "Status=Updated", "Pid=4242"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string text = readFile(model);
    EXPECT_NE(text.find("Device.DynamicDNS.Client.1.Status=Updated\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Device.DynamicDNS.Client.1.X_QUORVA_COM_Pid=4242\n"), std::string::npos) << text;
}

TEST_F(E2eModel, ScenarioRunsEachLineAndStopsAtTheFirstFailure)
{
    writeFile(dir.file("scenario"),
              "# set up\n"
              "set Device.DynamicDNS.Client.1.Alias='two words' \"Device.DynamicDNS.Client.10.Alias=say \\\"hi\\\"\"\n"
              "\n"
              "show Device.DynamicDNS.Client.1.Alias\n"
              "set Device.DynamicDNS.Client.1.Nope=1\n"
              "set Device.DynamicDNS.Client.1.Alias=never\n");
    // No daemon runs: run serves the scenario with one of its own and shuts it down at the end. The
    // line it stops at names no parameter: the exit status is that line's.
    RunResult r = host(model, {"--lib", E2E_PROBE_LIB, "run", dir.file("scenario")});
    EXPECT_EQ(r.status, 2);
    // The daemon that run started is taken down in order even though the scenario failed: uninit
    // is called, and the socket and pid files are gone afterwards.
    EXPECT_NE(r.out.find("servd-host: uninit: result 0\n"), std::string::npos) << r.out;
    EXPECT_FALSE(fileExists(model + ".sock"));
    EXPECT_FALSE(fileExists(model + ".pid"));
    // Each command is echoed behind a prompt and its output follows directly, which lets a reader
    // match the two.
    EXPECT_NE(r.out.find("servd-host> show Device.DynamicDNS.Client.1.Alias\n"
                         "Device.DynamicDNS.Client.1.Alias = two words\n"),
              std::string::npos)
        << r.out;
    // The number counts the comment and the blank line too, so it is the line an editor shows.
    EXPECT_NE(r.err.find(dir.file("scenario") + ":5: stopped"), std::string::npos) << r.err;
    std::string text = readFile(model);
    EXPECT_NE(text.find("Device.DynamicDNS.Client.1.Alias=two words\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Device.DynamicDNS.Client.10.Alias=say \"hi\"\n"), std::string::npos) << text;

    writeFile(dir.file("nested"), "run " + dir.file("scenario") + "\n");
    RunResult nested = host(model, {"--lib", E2E_PROBE_LIB, "run", dir.file("nested")});
    EXPECT_EQ(nested.status, 2);
    EXPECT_NE(nested.err.find("run cannot be used inside a scenario"), std::string::npos) << nested.err;

    // With a daemon running, run plays the scenario through it and leaves it running.
    serveProbe();
    // The first line is valid and is committed before serve on the second line ends the scenario,
    // as the value read below shows.
    writeFile(dir.file("third"), "set Device.DynamicDNS.Client.1.Alias=third\nserve\n");
    RunResult through = host(model, {"run", dir.file("third")});
    EXPECT_EQ(through.status, 2);
    EXPECT_NE(through.err.find("serve cannot be used inside a scenario"), std::string::npos) << through.err;
    EXPECT_NE(readFile(model).find("Device.DynamicDNS.Client.1.Alias=third\n"), std::string::npos);
    // The get shows that the daemon outlived the scenario. The probe accepts the path of a
    // parameter here, which the built library refuses.
    EXPECT_EQ(host(model, {"get", "Device.DynamicDNS.Client.1.Alias"}).status, 0);
}

// A line the scenario cannot split into words ends it there, with the reason: nothing of it is
// sent as a guess.
TEST_F(E2eModel, ABrokenScenarioLineStopsTheScenarioThere)
{
    // The last line ends in a single backslash, written twice for C++. All three lines would set
    // an Alias that starts with "open" if their words were guessed.
    struct Case {
        const char *line;
        const char *why;
    } cases[] = {
        {"set Device.DynamicDNS.Client.1.Alias='open", "unterminated '"},
        {"set Device.DynamicDNS.Client.1.Alias=\"open", "unterminated \""},
        {"set Device.DynamicDNS.Client.1.Alias=open\\", "a backslash ends the line"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // The newline that is added does not close the quote or give the backslash something to
        // escape: a command ends with its line.
        writeFile(dir.file("broken"), std::string(c.line) + "\n");
        RunResult r = host(model, {"--lib", E2E_PROBE_LIB, "run", dir.file("broken")});
        EXPECT_EQ(r.status, 2) << r.out << r.err;
        EXPECT_NE(r.err.find(dir.file("broken") + ":1: " + c.why), std::string::npos) << r.err;
        // The line is not echoed either, since the echo belongs to a command that is about to run.
        EXPECT_EQ(r.out.find("servd-host> set"), std::string::npos) << r.out;
        EXPECT_EQ(readFile(model).find("Alias=open"), std::string::npos);
    }
}

// The comments below the last command close the scenario's output, after that command's.
TEST_F(E2eModel, CommentsBelowTheLastCommandAreShownLast)
{
    // The second comment is indented by two spaces in the scenario but expected without them
    // below, so leading blanks are dropped.
    writeFile(dir.file("scenario"), "show Device.DynamicDNS.Client.1.Alias\n# what it showed\n  # is kept\n");
    RunResult r = host(model, {"--lib", E2E_PROBE_LIB, "run", dir.file("scenario")});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const size_t shown = r.out.find("servd-host> show Device.DynamicDNS.Client.1.Alias\n");
    const size_t comments = r.out.find("# what it showed\n# is kept\n");
    ASSERT_NE(shown, std::string::npos) << r.out;
    ASSERT_NE(comments, std::string::npos) << r.out;
    EXPECT_GT(comments, shown) << r.out;
}

TEST_F(E2eModel, ServedCommandsWithoutADaemonSayHowToStartOne)
{
    // show is not in this list because it reads the file itself. The wait row asks for the value
    // the file already holds and must fail all the same: it does not fall back to the file.
    const std::vector<std::vector<std::string>> commands = {
        {"init"},
        {"uninit"},
        {"loglevel", "72"},
        {"set", "Device.DynamicDNS.Client.1.Alias=x"},
        {"delete", "Device.DynamicDNS.Client.1."},
        {"get", "Device.DynamicDNS.Client.1."},
        {"notify", "wan-up", "conn_ifname=erouter0"},
        {"wait", "Device.DynamicDNS.Client.1.Alias=first", "0"},
        {"shutdown"},
    };
    for (const auto &args : commands) {
        SCOPED_TRACE(args[0]);
        RunResult r = host(model, args);
        EXPECT_EQ(r.status, 1);
        // The message gives the full command to type, with the model of this call filled in.
        EXPECT_NE(r.err.find("servd-host: no daemon serves " + model + "; start one with: " + E2E_HOST + " --model " +
                             model + " serve &\n"),
                  std::string::npos)
            << r.err;
        // Without a daemon, set and delete must not edit the file on their own.
        EXPECT_EQ(readFile(model), kModel);
    }
}

TEST_F(E2eModel, ShowReadsTheFileWithoutDaemonOrLock)
{
    // Another process holds the model's lock: show still reads the file.
    int fd = open((model + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes the test fail at once, and not hang, if the lock is already taken. The
    // descriptor stays open until the command has returned, so the lock is held for all of its
    // run.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    RunResult r = host(model, {"show", "Device.DynamicDNS.Client.10.Alias"});
    close(fd);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Device.DynamicDNS.Client.10.Alias = tenth\n");
    EXPECT_FALSE(fileExists(model + ".sock"));
}

TEST_F(E2eModel, AFailedSaveIsAnsweredWithTheFileAndTheNextCommitSavesAgain)
{
    serve();
    // A folder where the model was makes the save fail; the file itself waits aside.
    const std::string aside = dir.file("aside");
    // The daemon keeps running while its file is moved away. What it knows of the model is then in
    // memory alone.
    ASSERT_EQ(rename(model.c_str(), aside.c_str()), 0);
    ASSERT_EQ(mkdir(model.c_str(), 0755), 0);
    RunResult failed = host(model, {"set", "Device.DynamicDNS.Client.1.Alias=kept in memory"});
    EXPECT_EQ(failed.status, 1);
    // The library accepted the change, hence result 0. The exit status of 1 comes from the save
    // that followed, so both have to be read to know what happened.
    EXPECT_NE(failed.out.find("servd-host: modify: result 0"), std::string::npos) << failed.out;
    EXPECT_NE(
        failed.err.find("cannot save the model file " + model + ": " + model + " is a folder, not a regular file"),
        std::string::npos)
        << failed.err;
    // rmdir succeeds only on an empty folder, so this also shows that the failed save left nothing
    // inside.
    ASSERT_EQ(rmdir(model.c_str()), 0);
    ASSERT_EQ(rename(aside.c_str(), model.c_str()), 0);
    // The file that comes back is the one from before the commit. The new Alias exists only in the
    // daemon until another save succeeds.
    EXPECT_EQ(readFile(model), kModel);
    // The daemon goes on from memory, which holds the commit.
    RunResult shown = host(model, {"get", "Device.DynamicDNS.Client.1."});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("Device.DynamicDNS.Client.1.Alias=kept in memory\n"), std::string::npos) << shown.out;

    // This command changes Client.10 alone, yet the file must end up with both changes: a save
    // writes the model from memory and not just the latest assignment.
    RunResult next = host(model, {"set", "Device.DynamicDNS.Client.10.Alias=saved"});
    EXPECT_EQ(next.status, 0) << next.err;
    std::string text = readFile(model);
    EXPECT_NE(text.find("Device.DynamicDNS.Client.1.Alias=kept in memory\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Device.DynamicDNS.Client.10.Alias=saved\n"), std::string::npos) << text;
    // Neither the failed save nor the successful one may leave a temporary file beside the model.
    for (const std::string &name : listDir(dir.path())) {
        SCOPED_TRACE(name);
        EXPECT_EQ(name.find(".tmp"), std::string::npos);
    }
}

TEST_F(E2eModel, VersionAndUsageNeedNoDaemon)
{
    RunResult version = host(model, {"--version"});
    EXPECT_EQ(version.status, 0);
    // E2E_VERSION is joined to the text by the preprocessor's rules for adjacent strings, so it
    // has to be defined as a string literal.
    EXPECT_EQ(version.out, "servd-host " E2E_VERSION "\n");
    // The usage is made from the command table: every command, served or not, with its synopsis.
    RunResult help = host(model, {"--help"});
    EXPECT_EQ(help.status, 0);
    // The newline and two spaces in front pin each command to the start of its own usage line, so
    // a mention inside another description does not count. For notify and wait the line must also
    // end right after the synopsis.
    for (const char *line :
         {"\n  serve ", "\n  init ", "\n  set OBJECT.Name=VALUE... ", "\n  delete OBJECT... ", "\n  get PATH... ",
          "\n  notify wan-up|wan-down|wan-del|status NAME=VALUE...\n", "\n  uninit ", "\n  loglevel N ",
          "\n  wait OBJECT.Name=VALUE [SECONDS]\n", "\n  shutdown ", "\n  show [PATH] ", "\n  run FILE|- "}) {
        SCOPED_TRACE(line);
        EXPECT_NE(help.out.find(line), std::string::npos) << help.out;
    }
    // Neither command touches the model, so not even its lock file may have been created.
    EXPECT_FALSE(fileExists(model + ".lock"));
}

} // namespace
