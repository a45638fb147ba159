// The host loads the built library through dlopen and refuses libraries whose descriptor is not
// the Dynamic DNS one, before it touches the model.
#include <gtest/gtest.h>

#include "host_runner.h"

using namespace e2e;

namespace {

TEST(E2eDescriptor, LoadsTheBuiltDevelopmentLibraryByDefault)
{
    WorkDir dir;
    std::string model = dir.file("model");
    RunResult r = host(model, {"init"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("servd-host: init: result 0"), std::string::npos) << r.out;
    RunResult explicitLib = host(model, {"--lib", E2E_DEV_LIB, "uninit"});
    EXPECT_EQ(explicitLib.status, 0) << explicitLib.err;
}

TEST(E2eDescriptor, RefusesLibrariesThatDoNotMatchAndLeavesTheModel)
{
    struct Case {
        const char *lib;
        const char *reason;
    } cases[] = {
        {E2E_WRONG_NAME_LIB, "_sl_id names \"sl_other\", expected \"sl_dyndns\""},
        {E2E_WRONG_NOTIFY_LIB, "notification 0 is 74, expected 73"},
        {E2E_WRONG_SUPPORTED_LIB, "supported path 2 is \"Device.DynamicDNS.Hostname.\""},
        {E2E_NO_DESCRIPTOR_LIB, "it exports no _sl_id"},
        {"/nonexistent/libvoziroruz.so", "cannot load /nonexistent/libvoziroruz.so"},
    };
    WorkDir dir;
    std::string model = dir.file("model");
    const std::string text = "Device.DynamicDNS.Client.1.Alias=kept\n";
    writeFile(model, text);
    writeFile(dir.file("not-a-library.so"), "just text\n");
    for (const Case &c : cases) {
        RunResult r = host(model, {"--lib", c.lib, "set", "Device.DynamicDNS.Client.1.Alias=changed"});
        EXPECT_EQ(r.status, 1) << c.lib;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.lib << ": " << r.err;
        EXPECT_EQ(readFile(model), text) << c.lib;
    }
    RunResult notLib = host(model, {"--lib", dir.file("not-a-library.so"), "init"});
    EXPECT_EQ(notLib.status, 1);
    EXPECT_NE(notLib.err.find("cannot load"), std::string::npos) << notLib.err;
    EXPECT_EQ(readFile(model), text);
}

} // namespace
