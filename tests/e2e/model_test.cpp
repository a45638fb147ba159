// What the host does with the model file around each call: commit on success, the file untouched
// on a refusal or bad input, write-backs stored, paths outside the model refused.
#include <gtest/gtest.h>

#include "host_runner.h"

using namespace e2e;

namespace {

const char kModel[] = "Device.DynamicDNS.Client.1.Enable=false\n"
                      "Device.DynamicDNS.Client.1.Alias=first\n"
                      "Device.DynamicDNS.Client.1.Password=hunter2\n"
                      "Device.DynamicDNS.Client.1.Hostname.1.Name=home.example.net\n"
                      "Device.DynamicDNS.Client.10.Alias=tenth\n"
                      "Device.IP.Interface.1.Name=erouter0\n";

class E2eModel : public ::testing::Test {
protected:
    void SetUp() override { writeFile(model, kModel); }
    RunResult probe(std::vector<std::string> args, const std::map<std::string, std::string> &env = {})
    {
        args.insert(args.begin(), {"--lib", E2E_PROBE_LIB});
        return host(model, args, env);
    }

    WorkDir dir;
    std::string model = dir.file("model");
};

TEST_F(E2eModel, CommittedModifyIsInTheModelFile)
{
    RunResult r = host(model, {"set", "Device.DynamicDNS.Client.1.Alias=a b=c 'q' \"d\"\nnext",
                               "Device.DynamicDNS.Client.3.Enable=false", "Device.IP.Interface.2.Name=wan1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("servd-host: modify: result 0"), std::string::npos) << r.out;
    std::string text = readFile(model);
    EXPECT_NE(text.find("Device.DynamicDNS.Client.1.Alias=a b=c 'q' \"d\"\\nnext\n"), std::string::npos) << text;
    // The new instance sits in natural order: Client.3 before Client.10; the interface is stored too.
    size_t three = text.find("Device.DynamicDNS.Client.3.Enable=false\n");
    EXPECT_NE(three, std::string::npos) << text;
    EXPECT_LT(three, text.find("Device.DynamicDNS.Client.10."));
    EXPECT_NE(text.find("Device.IP.Interface.2.Name=wan1\n"), std::string::npos) << text;
    // The value comes back exactly.
    RunResult shown = host(model, {"show", "Device.DynamicDNS.Client.1.Alias"});
    EXPECT_EQ(shown.out, "Device.DynamicDNS.Client.1.Alias = a b=c 'q' \"d\"\\nnext\n");
}

TEST_F(E2eModel, RefusedModifyLeavesTheFileByteForByteAndPrintsTheErrors)
{
    RunResult r = probe({"set", "Device.DynamicDNS.Client.1.Enable=true", "Device.DynamicDNS.Client.1.Alias=refuse",
                         "Device.DynamicDNS.Client.4.Alias=new"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("servd-host: modify: result -217"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("servd-host: Device.DynamicDNS.Client.1.Alias: Refused by the probe (-217)\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("model is unchanged"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(model), kModel);
}

TEST_F(E2eModel, RealLibraryRefusesANonBooleanEnable)
{
    RunResult r = host(model, {"set", "Device.DynamicDNS.Client.1.Enable=maybe"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.err.find("Device.DynamicDNS.Client.1.Enable: Invalid Parameter value (-217)"), std::string::npos)
        << r.err;
    EXPECT_EQ(readFile(model), kModel);
}

TEST_F(E2eModel, WriteBacksAreStoredAndThoseToUnknownPathsReported)
{
    RunResult init = probe({"init"});
    ASSERT_EQ(init.status, 0) << init.err;
    // The probe reports how the model lock reaches what the library starts: never inherited.
    RunResult status = host(model, {"show", "Device.DynamicDNS.Client.1.Status"});
    EXPECT_EQ(status.out, "Device.DynamicDNS.Client.1.Status = lock-cloexec\n") << status.err;

    std::string before = readFile(model);
    RunResult stray = probe({"notify", "status", "obj_name=Device.DynamicDNS.Client.7.", "Status=Updated"});
    EXPECT_EQ(stray.status, 1);
    EXPECT_NE(stray.err.find("write-back to Device.DynamicDNS.Client.7. not stored"), std::string::npos) << stray.err;
    EXPECT_EQ(readFile(model), before);
}

TEST_F(E2eModel, StandInClientsGoOnThePathOnlyWhenAsked)
{
    const std::string clients = std::string(E2E_CLIENTS_DIR) + ":";
    ASSERT_EQ(probe({"init"}, {{"PATH", "/usr/bin:/bin"}}).status, 0);
    RunResult plain = host(model, {"show", "Device.DynamicDNS.Client.1.LastError"});
    EXPECT_EQ(plain.out, "Device.DynamicDNS.Client.1.LastError = /usr/bin:/bin\n");
    ASSERT_EQ(probe({"--stand-in-clients", "init"}, {{"PATH", "/usr/bin:/bin"}}).status, 0);
    RunResult asked = host(model, {"show", "Device.DynamicDNS.Client.1.LastError"});
    EXPECT_EQ(asked.out, "Device.DynamicDNS.Client.1.LastError = " + clients + "/usr/bin:/bin\n");
}

TEST_F(E2eModel, BadInputFailsClearlyAndLeavesTheModel)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        const char *message;
    } cases[] = {
        {{}, 2, "no command given"},
        {{"frob"}, 2, "unknown command \"frob\""},
        {{"--bogus", "show"}, 2, "unknown option --bogus"},
        {{"--log"}, 2, "--log needs a value"},
        {{"--log", "7x", "init"}, 2, "--log takes a number"},
        {{"init", "extra"}, 2, "init takes no arguments"},
        {{"set"}, 2, "set needs at least one"},
        {{"set", "Device.DynamicDNS.Client.1.Alias"}, 2, "is no OBJECT.Name=VALUE"},
        {{"set", "Device.Nothing.1.X=1"}, 1, "\"Device.Nothing.1.\" is no object of the model"},
        {{"set", "Device.DynamicDNS.Client.1.Nmae=x"}, 1, "\"Nmae\" is no parameter of Device.DynamicDNS.Client.1."},
        {{"set", "Device.DynamicDNS.Client.0.Alias=x"}, 1, "is no object of the model"},
        {{"set", "Device.DynamicDNS.Client.1.Alias=" + std::string(1024, 'x')}, 1, "longer than 1023 bytes"},
        {{"delete", "Device.DynamicDNS.Client.9."}, 1, "the model holds no Device.DynamicDNS.Client.9."},
        {{"delete", "Device.DynamicDNS.Client."}, 1, "is no object of the model"},
        {{"get", "Device.DynamicDNS.Client.9."}, 1, "the model holds no"},
        {{"notify", "wan-sideways"}, 2, "notify takes wan-up"},
        {{"notify", "wan-up", "conn_ifname"}, 2, "is no NAME=VALUE"},
        {{"loglevel", "-3"}, 2, "loglevel takes one setting"},
        {{"show", "Device.DynamicDNS.Client.9."}, 1, "the model holds no"},
        {{"show", "a", "b"}, 2, "show takes at most one path"},
        {{"wait", "Device.DynamicDNS.Client.1.Alias=never", "0.2"}, 1, "is still \"first\" after 0.2 s"},
        {{"wait", "Device.DynamicDNS.Client.1.Alias=never", "soon"}, 2, "is no number of seconds"},
        {{"run", "missing-scenario"}, 1, "cannot read the scenario missing-scenario"},
    };
    for (const Case &c : cases) {
        RunResult r = host(model, c.args);
        std::string shown;
        for (const std::string &a : c.args)
            shown += a.substr(0, 40) + " ";
        EXPECT_EQ(r.status, c.status) << shown << r.err;
        EXPECT_NE(r.err.find(std::string("servd-host: ") ), std::string::npos) << shown;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << "-> " << r.err;
        EXPECT_EQ(readFile(model), kModel) << shown;
    }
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
        {"Device.DynamicDNS.Client.1.Alias=a\nDevice.DynamicDNS.Client.1.Alias=b\n", "line 2: \"Device.DynamicDNS.Client.1.Alias\" is given twice"},
        {"Device.Other.1.Alias=x\n", "line 1: \"Device.Other.1.\" is no object"},
    };
    for (const Case &c : cases) {
        writeFile(model, c.text);
        for (const char *command : {"show", "init"}) {
            RunResult r = host(model, {command});
            EXPECT_EQ(r.status, 1) << c.text;
            EXPECT_NE(r.err.find(model + ": " + c.message), std::string::npos) << c.text << "-> " << r.err;
            EXPECT_EQ(readFile(model), c.text);
        }
    }
}

TEST_F(E2eModel, ShowIsATreeWithPasswordsMasked)
{
    RunResult r = host(model, {"show"});
    ASSERT_EQ(r.status, 0) << r.err;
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
    EXPECT_EQ(sub.out.find("Device.DynamicDNS.Client.1.\n  Enable = false\n"), 0u) << sub.out;
    EXPECT_EQ(sub.out.find("Client.10"), std::string::npos) << sub.out;
}

TEST_F(E2eModel, DeleteRemovesTheObjectWithEverythingBelowIt)
{
    RunResult r = host(model, {"delete", "Device.DynamicDNS.Client.1"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string text = readFile(model);
    EXPECT_EQ(text.find("Device.DynamicDNS.Client.1."), std::string::npos) << text;
    EXPECT_NE(text.find("Device.DynamicDNS.Client.10.Alias=tenth\n"), std::string::npos) << text;
}

TEST_F(E2eModel, GetHandsObjectsToTheLibraryAndShowsItsRefusalOfParameters)
{
    RunResult object = host(model, {"get", "Device.DynamicDNS.Client.10."});
    EXPECT_EQ(object.status, 0) << object.err;
    EXPECT_NE(object.out.find("servd-host: get: result 0\nDevice.DynamicDNS.Client.10.Alias=tenth\n"), std::string::npos)
        << object.out;
    RunResult param = host(model, {"get", "Device.DynamicDNS.Client.1.Alias"});
    EXPECT_EQ(param.status, 1);
    EXPECT_NE(param.err.find("get refused by the library (result -201)"), std::string::npos) << param.err;
}

TEST_F(E2eModel, StatusReportIsWrittenToTheClientOfTheHostname)
{
    RunResult r = host(model, {"notify", "status", "obj_name=Device.DynamicDNS.Client.1.Hostname.1.",
                               "Status=Updated", "Pid=4242"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string text = readFile(model);
    EXPECT_NE(text.find("Device.DynamicDNS.Client.1.Status=Updated\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Device.DynamicDNS.Client.1.X_QUORVA_COM_Pid=4242\n"), std::string::npos) << text;
}

TEST_F(E2eModel, ScenarioRunsEachLineAndStopsAtTheFirstFailure)
{
    writeFile(dir.file("scenario"), "# set up\n"
                                    "set Device.DynamicDNS.Client.1.Alias='two words' \"Device.DynamicDNS.Client.10.Alias=say \\\"hi\\\"\"\n"
                                    "\n"
                                    "show Device.DynamicDNS.Client.1.Alias\n"
                                    "set Device.DynamicDNS.Client.1.Nope=1\n"
                                    "set Device.DynamicDNS.Client.1.Alias=never\n");
    RunResult r = probe({"run", dir.file("scenario")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("servd-host> show Device.DynamicDNS.Client.1.Alias\n"
                         "Device.DynamicDNS.Client.1.Alias = two words\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find(dir.file("scenario") + ":5: stopped"), std::string::npos) << r.err;
    std::string text = readFile(model);
    EXPECT_NE(text.find("Device.DynamicDNS.Client.1.Alias=two words\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Device.DynamicDNS.Client.10.Alias=say \"hi\"\n"), std::string::npos) << text;

    writeFile(dir.file("nested"), "run " + dir.file("scenario") + "\n");
    RunResult nested = probe({"run", dir.file("nested")});
    EXPECT_EQ(nested.status, 2);
    EXPECT_NE(nested.err.find("run cannot be used inside a scenario"), std::string::npos) << nested.err;
}

} // namespace
