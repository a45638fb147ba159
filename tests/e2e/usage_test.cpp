// SPDX-License-Identifier: MIT
// servd-host's command line as a new user meets it: both forms of an option's value, -h, the log
// setting checked digit by digit, the default model, a missing model named, a scenario from
// standard input, and echoes that never show a password.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <memory>

#include "host_runner.h"

using namespace e2e;

namespace {

const char kModel[] = "Device.DynamicDNS.Client.1.Alias=first\n"
                      "Device.DynamicDNS.Client.1.Password=hunter2\n";

// What an unknown option's refusal ends with.
const std::string kDashHint = "(see --help; after -- a word that starts with - is the command's)";

// A command line as a trace shows it.
std::string shownArgs(const std::vector<std::string> &args)
{
    std::string shown;
    for (const std::string &a : args)
        shown += a + " ";
    return shown;
}

class E2eUsage : public ::testing::Test {
protected:
    void SetUp() override { writeFile(model, kModel); }
    // servd-host without the --model that host() puts first.
    RunResult bare(const std::vector<std::string> &args, const std::string &input = "/dev/null")
    {
        std::string line = "exec " + std::string(E2E_HOST);
        for (const std::string &a : args)
            line += " '" + a + "'";
        line += " < '" + input + "'";
        pid_t pid = startProgram({"/bin/sh", "-c", line}, {}, dir.file("out"), dir.file("err"));
        return finishProgram(pid, dir.file("out"), dir.file("err"));
    }

    WorkDir dir;
    std::string model = dir.file("model");
};

TEST_F(E2eUsage, OptionValuesComeJoinedOrSeparateAndHelpHasAShortForm)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"--model", model, "show", "Device.DynamicDNS.Client.1.Alias"},
         0,
         "Device.DynamicDNS.Client.1.Alias = first\n",
         ""},
        {{"--model=" + model, "show", "Device.DynamicDNS.Client.1.Alias"},
         0,
         "Device.DynamicDNS.Client.1.Alias = first\n",
         ""},
        {{"-h"}, 0, "usage: servd-host [OPTIONS] COMMAND [ARGS...]\n", ""},
        {{"--help"}, 0, "usage: servd-host [OPTIONS] COMMAND [ARGS...]\n", ""},
        {{"--model="}, 2, "", "servd-host: --model needs a value\n"},
        {{"--model"}, 2, "", "servd-host: --model needs a value\n"},
        {{"-x", "show"}, 2, "", "servd-host: unknown option -x " + kDashHint + "\n"},
        {{"--modle=x", "show"}, 2, "", "servd-host: unknown option --modle " + kDashHint + "\n"},
        {{"show", "-xh"}, 2, "", "servd-host: unknown option -x " + kDashHint + "\n"},
        // After --, what follows is the command's.
        {{"--model", model, "show", "--", "--help"},
         2,
         "",
         "servd-host: show: \"--help\" is no path of the model (see servd-host schema)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(shownArgs(c.args));
        RunResult r = bare(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(E2eUsage, OptionsComeBeforeOrAfterTheCommandAndDoubleDashEndsThem)
{
    Daemon daemon(model, {"--lib", E2E_PROBE_LIB, "--no-init"});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    const std::string alias = "Device.DynamicDNS.Client.1.Alias";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out; // found in what it printed
        std::string err; // found in its errors; "" for none at all
    } cases[] = {
        {{"show", "--model", model, alias}, 0, alias + " = first\n", ""},
        {{"show", alias, "--model=" + model}, 0, alias + " = first\n", ""},
        // A value that starts with "-" after its "=" is no option: the word starts with a letter.
        {{"set", alias + "=-1", "--model", model}, 0, "servd-host: modify: result 0\n", ""},
        {{"get", "--model", model, "Device.DynamicDNS.Client.1."}, 0, alias + "=-1\n", ""},
        {{"notify", "status", "obj_name=Device.DynamicDNS.Client.1.", "--model", model, "Status=--x"},
         0,
         "servd-host: notify status: result 0\n",
         ""},
        {{"show", "Device.DynamicDNS.Client.1.Status", "--model", model}, 0, " = --x  [outside its enumeration]\n", ""},
        {{"wait", "--model", model, "Device.DynamicDNS.Client.1.Status=--x", "1"}, 0, "", ""},
        // A word that starts with "-" is an option until "--".
        {{"--model", model, "loglevel", "-3"}, 2, "", "unknown option -3 " + kDashHint},
        {{"loglevel", "--model", model, "--", "-3"}, 2, "", "loglevel takes two digits"},
        {{"--model", model, "show", "--", "-x"}, 2, "", "show: \"-x\" is no path of the model"},
        {{"show", "--help"}, 0, "usage: servd-host", ""},
        {{"get", alias, "--no-init", "--model", model}, 2, "", "--no-init is an option of serve"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(shownArgs(c.args));
        RunResult r = bare(c.args);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        if (c.err.empty())
            EXPECT_EQ(r.err, "");
        else
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    EXPECT_NE(readFile(model).find(alias + "=-1\n"), std::string::npos);
}

// The hint without a daemon is the command that serves the model; served so, the command works.
TEST_F(E2eUsage, WithoutADaemonTheHintIsTheCommandThatServesTheModel)
{
    const std::string missing = dir.file("missing");
    struct Case {
        std::string model;
        std::vector<std::string> options; // of serve, in the hint
    } cases[] = {
        {model, {}},
        {missing, {"--create"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        std::vector<std::string> get = {"--model", c.model, "loglevel", "0"};
        RunResult r = bare(get);
        EXPECT_EQ(r.status, 1);
        std::string serve = std::string(E2E_HOST) + " --model " + c.model;
        for (const std::string &o : c.options)
            serve += " " + o;
        EXPECT_EQ(r.err, "servd-host: no daemon serves " + c.model + "; start one with: " + serve + " serve &\n");
        Daemon daemon(c.model, c.options);
        ASSERT_TRUE(daemon.ready()) << daemon.err();
        RunResult served = bare(get);
        EXPECT_EQ(served.status, 0) << served.err;
        EXPECT_EQ(daemon.stop().status, 0);
    }

    // The demo's model is served as examples/run serves it. Unless a daemon serves it now, which
    // this test must leave alone, a read-only wait shows the hint.
    const std::string example = std::string(E2E_BUILD_DIR) + "/run/example/model";
    RunResult r = bare({"wait", "Device.DynamicDNS.Client.1.Alias=x", "0"});
    if (r.err.find("no daemon serves") == std::string::npos)
        return;
    EXPECT_EQ(r.err, "servd-host: no daemon serves " + example + "; start one with: " + E2E_HOST + " --model " +
                         example + " --log 72 --stand-in-clients" + (fileExists(example) ? "" : " --create") +
                         " serve &\n");
}

TEST_F(E2eUsage, LogSettingsAreALevelDigitAndASinksDigit)
{
    struct Case {
        const char *setting;
        const char *refusal; // "" when taken
    } cases[] = {
        {"72", ""},
        {"71", ""},
        {"33", ""},
        {"0", ""},
        {"75", "--log takes 1, 2 or 3 as its second digit (1 system log, 2 console, 3 both): 5 in 75 selects no sink"},
        {"70", "--log takes 1, 2 or 3 as its second digit (1 system log, 2 console, 3 both): 0 in 70 selects no sink"},
        {"999", "--log takes two digits, the level (0 to 7) and the sinks"},
        {"82", "--log takes a level of 0 to 7"},
        {"-1", "--log takes two digits"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        // Checked before anything else: a taken setting gets as far as the missing scenario.
        RunResult r = host(model, {"--log", c.setting, "run", dir.file("no-scenario")});
        if (*c.refusal) {
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err.find("servd-host: " + std::string(c.refusal)), 0u) << r.err;
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("cannot read the scenario"), std::string::npos) << r.err;
        }
    }
    // The help explains both digits.
    RunResult help = host(model, {"--help"});
    for (const char *text : {"the level (0-7", "then the sinks (1 system log, 2 console", "3 both)",
                             "a refused request prints the library's ERROR and CRITICAL lines"}) {
        SCOPED_TRACE(text);
        EXPECT_NE(unwrapped(help.out).find(text), std::string::npos) << help.out;
    }
}

TEST_F(E2eUsage, WithoutModelTheHostUsesTheModelTheExamplePlays)
{
    const std::string example = std::string(E2E_BUILD_DIR) + "/run/example/model";
    RunResult help = bare({"--help"});
    EXPECT_NE(unwrapped(help.out).find("model file (default " + example + ", the one examples/run plays)"),
              std::string::npos)
        << help.out;
    // The example plays that one unless told otherwise.
    std::string script = readFile(std::string(E2E_EXAMPLES_DIR) + "/run");
    EXPECT_NE(script.find("work=${VOZIRORUZ_EXAMPLE_RUN:-$build/run/example}"), std::string::npos);
    EXPECT_NE(script.find("model=\"$work/model\""), std::string::npos);
    // show without --model reads it, or names it when there is none (a fresh build has not even
    // its folder).
    RunResult shown = bare({"show"});
    if (fileExists(example))
        EXPECT_EQ(shown.status, 0) << shown.err;
    else
        EXPECT_EQ(shown.err.find("servd-host: there is no model file " + example), 0u) << shown.err;
}

TEST_F(E2eUsage, AMissingModelIsNamedAndServedOnlyWithCreate)
{
    const std::string typo = dir.file("modle");
    RunResult shown = host(typo, {"show"});
    EXPECT_EQ(shown.status, 1);
    EXPECT_EQ(shown.err, "servd-host: there is no model file " + typo + "\n");
    RunResult served = host(typo, {"serve"});
    EXPECT_EQ(served.status, 1);
    EXPECT_NE(served.err.find("there is no model file " + typo + "; give --create to start from an empty one"),
              std::string::npos)
        << served.err;
    EXPECT_FALSE(fileExists(typo));
    EXPECT_FALSE(fileExists(typo + ".lock"));

    Daemon daemon(typo, {"--lib", E2E_PROBE_LIB, "--no-init", "--create"});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    struct stat st;
    ASSERT_EQ(stat(typo.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_size, 0);
    RunResult set = host(typo, {"set", "Device.DynamicDNS.Client.1.Password=s3cret"});
    EXPECT_EQ(set.status, 0) << set.err;
    ASSERT_EQ(stat(typo.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(daemon.stop().status, 0);
}

TEST_F(E2eUsage, AScenarioFromStandardInputEchoesNoPassword)
{
    const std::string scenario =
        "set Device.DynamicDNS.Client.1.Password=s3cret 'Device.DynamicDNS.Client.1.Alias=a b'\n"
        "set Password=stray\n"
        "get Device.DynamicDNS.Client.1.\n"
        "wait Device.DynamicDNS.Client.1.Password=s3cret\n";
    writeFile(dir.file("scenario"), scenario);
    RunResult r = bare({"--model", model, "--lib", E2E_PROBE_LIB, "--no-init", "run", "-"}, dir.file("scenario"));
    // The stray line stops it: a Password of no object, which the host refuses itself.
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.out.find("servd-host> set Device.DynamicDNS.Client.1.Password=******** "
                         "'Device.DynamicDNS.Client.1.Alias=a b'\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("servd-host> set Password=********\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("(standard input):2: stopped"), std::string::npos) << r.err;
    EXPECT_NE(readFile(model).find("Device.DynamicDNS.Client.1.Password=s3cret\n"), std::string::npos);
    for (const char *secret : {"s3cret", "stray"}) {
        SCOPED_TRACE(secret);
        EXPECT_EQ(r.out.find(secret), std::string::npos) << r.out;
        EXPECT_EQ(r.err.find(secret), std::string::npos) << r.err;
    }

    // The rest, through a running daemon: get masks, wait refuses to compare a password.
    writeFile(dir.file("rest"), "get Device.DynamicDNS.Client.1.\nwait Device.DynamicDNS.Client.1.Password=s3cret\n");
    Daemon daemon(model, {"--lib", E2E_PROBE_LIB, "--no-init"});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    RunResult rest = bare({"--model", model, "run", "-"}, dir.file("rest"));
    EXPECT_EQ(rest.status, 2);
    EXPECT_NE(rest.out.find("Device.DynamicDNS.Client.1.Password=********\n"), std::string::npos) << rest.out;
    EXPECT_NE(rest.out.find("servd-host> wait Device.DynamicDNS.Client.1.Password=********\n"), std::string::npos)
        << rest.out;
    EXPECT_NE(rest.err.find("wait: Device.DynamicDNS.Client.1.Password is a password, which wait does not compare"),
              std::string::npos)
        << rest.err;
    EXPECT_EQ(rest.out.find("s3cret"), std::string::npos) << rest.out;
    EXPECT_EQ(rest.err.find("s3cret"), std::string::npos) << rest.err;
}

} // namespace
