// SPDX-License-Identifier: MIT
// The daemon loads the built production library through dlopen and refuses libraries whose
// descriptor is not the Dynamic DNS one, before it touches the model.
#include <gtest/gtest.h>

#include "host_runner.h"
#include "sandbox_processes.h"

using namespace e2e;

namespace {

// The first daemon gets no --lib, so what it maps is the default choice. The second names the
// production library outright and must start and stop just as well.
TEST(E2eDescriptor, LoadsTheBuiltProductionLibraryByDefault)
{
    WorkDir dir;
    std::string model = dir.file("model");
    Daemon daemon(model, {"--create"});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    // Searched without a line end, unlike the uninit checks elsewhere, so only the start of the
    // line counts.
    EXPECT_NE(daemon.out().find("servd-host: init: result 0"), std::string::npos) << daemon.out();
    // The library mapped into the daemon is the one a gateway gets, not the development variant.
    std::string maps = readFile("/proc/" + std::to_string(daemon.pidFromFile()) + "/maps");
    // The kernel lists each mapped file by its resolved path, so E2E_PRODUCTION_LIB has to be
    // spelled that way to be found here.
    EXPECT_NE(maps.find(E2E_PRODUCTION_LIB), std::string::npos) << maps;
    EXPECT_EQ(maps.find(E2E_DEV_LIB), std::string::npos) << maps;
    // An uninit by request comes before the stop, and the daemon must still end with status 0.
    RunResult uninit = host(model, {"uninit"});
    EXPECT_EQ(uninit.status, 0) << uninit.err;
    EXPECT_EQ(daemon.stop().status, 0);

    // The first daemon has to be stopped by now, because a model takes one daemon at a time.
    // --create is not repeated.
    Daemon explicitLib(model, {"--lib", E2E_PRODUCTION_LIB});
    ASSERT_TRUE(explicitLib.ready()) << explicitLib.err();
    EXPECT_EQ(explicitLib.stop().status, 0);
}

TEST(E2eDescriptor, RefusesLibrariesThatDoNotMatchAndLeavesTheModel)
{
    struct Case {
        const char *lib;
        // A part of the message expected on stderr, not the whole of it.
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
    // This file exists but is no shared object, so loading fails on its content, where the
    // /nonexistent case above fails on the path.
    writeFile(dir.file("not-a-library.so"), "just text\n");
    // All cases share one model, so a change or a leftover socket from one refusal would also show
    // in the cases after it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lib);
        RunResult r = host(model, {"--lib", c.lib, "serve"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(readFile(model), text);
        EXPECT_FALSE(fileExists(model + ".sock"));
        EXPECT_FALSE(fileExists(model + ".pid"));
    }
    // Kept out of the table because its path is only known once the work folder exists.
    RunResult notLib = host(model, {"--lib", dir.file("not-a-library.so"), "serve"});
    EXPECT_EQ(notLib.status, 1);
    EXPECT_NE(notLib.err.find("cannot load"), std::string::npos) << notLib.err;
    EXPECT_EQ(readFile(model), text);
}

} // namespace
