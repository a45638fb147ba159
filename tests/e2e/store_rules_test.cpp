// SPDX-License-Identifier: MIT
// What the daemon stores: set refuses read-only parameters and values not of their type, delete
// refuses objects that are no instances, each with the reason and exit 2, before the library is
// called; --force passes them on. The model file is held to the types; --force takes it as it is.
#include <gtest/gtest.h>

#include <memory>

#include "host_runner.h"

using namespace e2e;

namespace {

const char kModel[] = "Device.IP.Interface.1.Name=erouter0\n"
                      "Device.DynamicDNS.SupportedServices=dyndns,noip,phddns,qdns\n"
                      "Device.DynamicDNS.Client.1.Enable=false\n"
                      "Device.DynamicDNS.Client.1.Alias=first\n"
                      "Device.DynamicDNS.Client.1.Hostname.1.Name=home.example.net\n"
                      "Device.DynamicDNS.Server.1.Enable=false\n"
                      "Device.DynamicDNS.Server.1.Name=dyn\n"
                      "Device.DynamicDNS.Server.1.ServiceName=dyndns\n";

const std::string kClient = "Device.DynamicDNS.Client.1.";
const std::string kServer = "Device.DynamicDNS.Server.1.";

class E2eStoreRules : public ::testing::Test {
protected:
    void SetUp() override { writeFile(model, kModel); }
    void serve(const std::string &lib, std::vector<std::string> options = {})
    {
        daemon.reset();
        options.insert(options.begin(), {"--lib", lib, "--no-init"});
        daemon.reset(new Daemon(model, options));
        ASSERT_TRUE(daemon->ready()) << daemon->err();
    }
    bool modelHas(const std::string &line) const { return readFile(model).find(line + "\n") != std::string::npos; }

    WorkDir dir;
    std::string model = dir.file("model");
    std::unique_ptr<Daemon> daemon;
};

// The probe library commits whatever reaches it: what the model holds afterwards is what the host
// passed on.
TEST_F(E2eStoreRules, RefusalsNameTheParameterAndTheReasonAndForceGoesThrough)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;   // in the errors; "" for none
        std::string stored;    // a line the model then holds; "" when it must be as written
        std::string gone = ""; // text the model then no longer holds
    } cases[] = {
        // Read-only to a configuration.
        {{"set", kClient + "Status=Up"}, 2, kClient + "Status is read-only: the library writes it", ""},
        {{"set", "Device.DynamicDNS.ClientNumberOfEntries=7"},
         2,
         "Device.DynamicDNS.ClientNumberOfEntries is read-only: the daemon keeps it",
         ""},
        {{"set", kClient + "HostnameNumberOfEntries=0"}, 2, "HostnameNumberOfEntries is read-only", ""},
        {{"set", kClient + "LastError=none"}, 2, "LastError is read-only", ""},
        {{"set", kClient + "X_QUORVA_COM_IpAddr=192.0.2.1"}, 2, "X_QUORVA_COM_IpAddr is read-only", ""},
        {{"set", kClient + "X_QUORVA_COM_Pid=1"}, 2, "X_QUORVA_COM_Pid is read-only", ""},
        {{"set", kClient + "Hostname.1.Status=Updated"}, 2, "Hostname.1.Status is read-only", ""},
        {{"set", kClient + "Hostname.1.LastUpdate=2024-01-01T00:00:00Z"}, 2, "LastUpdate is read-only", ""},
        {{"set", "Device.DynamicDNS.SupportedServices=dyndns"}, 2, "SupportedServices is read-only", ""},
        {{"set", kServer + "SupportedProtocols=HTTP"}, 2, "SupportedProtocols is read-only", ""},
        {{"set", "Device.IP.Interface.1.Name=wan0"}, 2, "Device.IP.Interface.1.Name is read-only", ""},
        // Not of the type; the message names it.
        {{"set", kServer + "CheckInterval=abc"},
         2,
         kServer + "CheckInterval takes an unsignedInt, not \"abc\"; --force passes it on as it is",
         ""},
        {{"set", kServer + "RetryInterval=-5"}, 2, "RetryInterval takes an unsignedInt, not \"-5\"", ""},
        {{"set", kServer + "MaxRetries=4294967296"}, 2, "MaxRetries takes an unsignedInt, not \"4294967296\"", ""},
        {{"set", kServer + "ServerPort=65536"}, 2, "ServerPort takes an unsignedInt[0:65535], not \"65536\"", ""},
        {{"set", kServer + "Name=" + std::string(65, 'n')}, 2, "Name takes a string(64), not 65 bytes", ""},
        {{"set", kClient + "Username=" + std::string(257, 'u')}, 2, "Username takes a string(256), not 257", ""},
        // One refused assignment keeps the others of the command out too.
        {{"set", kClient + "Alias=second", kClient + "Status=Up"}, 2, "Status is read-only", ""},
        // The library's own checks and the empty string are not the host's business.
        {{"set", kServer + "ServerPort=65535", kServer + "CheckInterval=4294967295"},
         0,
         "",
         kServer + "CheckInterval=4294967295"},
        {{"set", kServer + "Name=" + std::string(64, 'n')}, 0, "", kServer + "Name=" + std::string(64, 'n')},
        {{"set", kClient + "Alias="}, 0, "", kClient + "Alias="},
        {{"set", kClient + "Enable=maybe"}, 0, "", kClient + "Enable=maybe"},
        {{"set", kServer + "ServiceName=bogus"}, 0, "", kServer + "ServiceName=bogus"},
        // Forced, as a word of the command or as an option, anywhere among the assignments.
        {{"set", "--force", kClient + "Status=Up"}, 0, "", kClient + "Status=Up"},
        {{"--force", "set", kServer + "CheckInterval=abc"}, 0, "", kServer + "CheckInterval=abc"},
        {{"set", "Device.DynamicDNS.ClientNumberOfEntries=7", "--force"},
         0,
         "",
         "Device.DynamicDNS.ClientNumberOfEntries=7"},
        // Only instances of a table are deleted.
        {{"delete", "Device.DynamicDNS."}, 2, "delete: Device.DynamicDNS. is no instance of a table", ""},
        {{"delete", kClient + "Hostname.1."}, 0, "", kClient + "Alias=first", "Hostname.1."},
        {{"delete", "--force", "Device.DynamicDNS."}, 0, "", "Device.IP.Interface.1.Name=erouter0", "DynamicDNS"},
        // Nothing else takes it.
        {{"--force", "get", kClient}, 2, "--force applies to serve, set, delete and show, not to get", ""},
        {{"--force", "init"}, 2, "--force applies to serve, set, delete and show, not to init", ""},
    };
    serve(E2E_PROBE_LIB);
    for (const Case &c : cases) {
        std::string shown;
        for (const std::string &a : c.args)
            shown += a.substr(0, 60) + " ";
        SCOPED_TRACE(shown);
        RunResult r = host(model, c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("servd-host: ", 0), c.message.empty() ? std::string::npos : 0) << r.err;
        if (c.stored.empty()) {
            EXPECT_EQ(readFile(model), kModel);
            EXPECT_EQ(r.out.find("modify"), std::string::npos) << "the library was called: " << r.out;
            continue;
        }
        EXPECT_TRUE(modelHas(c.stored)) << readFile(model);
        if (!c.gone.empty()) {
            EXPECT_EQ(readFile(model).find(c.gone), std::string::npos) << readFile(model);
        }
        // The next case starts from the model as written (the daemon saves as it shuts down).
        daemon.reset();
        writeFile(model, kModel);
        serve(E2E_PROBE_LIB);
    }
}

// With the built library: a forced value reaches it as it is, and a get of a parameter, which it
// refuses, is answered with the object path to ask for.
TEST_F(E2eStoreRules, TheLibraryGetsForcedValuesAndAGetOfAParameterPointsToItsObject)
{
    serve(E2E_PRODUCTION_LIB);
    RunResult refused = host(model, {"set", kServer + "CheckInterval=abc"});
    EXPECT_EQ(refused.status, 2) << refused.err;
    RunResult forced = host(model, {"set", "--force", kServer + "CheckInterval=abc"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(forced.out.find("servd-host: modify: result 0"), std::string::npos) << forced.out;
    EXPECT_TRUE(modelHas(kServer + "CheckInterval=abc")) << readFile(model);

    RunResult get = host(model, {"get", kClient + "Alias"});
    EXPECT_EQ(get.status, 1);
    EXPECT_NE(get.out.find("servd-host: get: result -201"), std::string::npos) << get.out;
    EXPECT_NE(get.err.find("get: the library answers no parameter of its own objects: ask for " + kClient +
                           " instead, whose parameters (Alias among them) are then printed"),
              std::string::npos)
        << get.err;
    RunResult object = host(model, {"get", kClient});
    EXPECT_EQ(object.status, 0) << object.err;
    EXPECT_NE(object.out.find(kClient + "Alias=first\n"), std::string::npos) << object.out;
    // A parameter outside the library's objects is answered as it is.
    RunResult name = host(model, {"get", "Device.IP.Interface.1.Name"});
    EXPECT_EQ(name.status, 0) << name.err;
    EXPECT_EQ(name.err.find("ask for"), std::string::npos) << name.err;
}

// The loader holds the file to the types (not to the access: the file keeps what the daemon
// stores) and names the line; with --force serve and show take it as it is.
TEST_F(E2eStoreRules, AModelFileWithAValueNotOfItsTypeIsTakenOnlyWhenForced)
{
    const std::string text = std::string(kModel) + kServer + "ServerPort=http\n" + kClient + "Status=Updated\n";
    writeFile(model, text);
    const std::string why = "line 9: " + kServer + "ServerPort takes an unsignedInt[0:65535], not \"http\"";
    for (const char *command : {"show", "serve"}) {
        SCOPED_TRACE(command);
        RunResult r = host(model, {command});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(why), std::string::npos) << r.err;
        EXPECT_EQ(readFile(model), text);
    }
    RunResult shown = host(model, {"--force", "show", kServer + "ServerPort"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, kServer + "ServerPort = http\n");
    serve(E2E_PROBE_LIB, {"--force"});
    RunResult object = host(model, {"get", kServer});
    EXPECT_EQ(object.status, 0) << object.err;
    EXPECT_NE(object.out.find(kServer + "ServerPort=http\n"), std::string::npos) << object.out;
}

} // namespace
