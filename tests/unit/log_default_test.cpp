// SPDX-License-Identifier: MIT
// The log setting a freshly loaded library starts with, before any daemon gives it one: level 5 and
// the system log, so its CRITICAL and ERROR lines reach the system log and nothing else does.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "framework/sl_callbacks.h"
#include "framework/sl_data.h"
#include "kivhelper_testing.h"
#include "support/log_capture.h"

using namespace testsupport;

namespace {

// The production library loaded from a copy of its own, so no earlier load in this process (one
// dlclose may leave in place) has touched its state.
class FreshLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        char dir[] = "/tmp/voziroruz-fresh-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        const std::string copy = std::string(dir) + "/libvoziroruz.so";
        {
            std::ifstream in(VOZIRORUZ_LIBRARY, std::ios::binary);
            std::ofstream out(copy, std::ios::binary);
            out << in.rdbuf();
        }
        handle_ = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
        unlink(copy.c_str());
        rmdir(dir);
        ASSERT_NE(handle_, nullptr) << dlerror();
        level_ = static_cast<const uint16_t *>(dlsym(handle_, "unvoziroruzLogLevel"));
        type_ = static_cast<const uint16_t *>(dlsym(handle_, "unvoziroruzLogType"));
        handler_ = reinterpret_cast<void (*)(SlToCall *, SlData *)>(dlsym(handle_, "sl_dyndns_handler"));
        ASSERT_NE(level_, nullptr);
        ASSERT_NE(type_, nullptr);
        ASSERT_NE(handler_, nullptr);
    }
    void TearDown() override
    {
        if (handle_)
            dlclose(handle_);
    }

    void *handle_ = nullptr;
    const uint16_t *level_ = nullptr;
    const uint16_t *type_ = nullptr;
    void (*handler_)(SlToCall *, SlData *) = nullptr;
};

// A daemon with no log setting of its own for the library (0): the library keeps what it has.
uint32_t noSetting(uint16_t)
{
    return 0;
}

int noAnswer(ObjList *, void *, const char *, uint32_t, ...)
{
    return -1;
}

} // namespace

TEST_F(FreshLibrary, StartsAtLevelFiveOnTheSystemLogWhichTakesOnlyCriticalAndErrorLines)
{
    EXPECT_EQ(*level_, 5u);
    EXPECT_EQ(*type_, 1u);

    SlToCall table{};
    table.getLogSetting = noSetting;
    table.getObjList = noAnswer;
    LogCapture log(0, 0); // the test's own copy of the library stays silent
    // An unknown operation logs ERROR lines (and INFO ones around them); an init whose working list
    // cannot be made logs a CRITICAL one.
    SlData unknown{};
    handler_(&table, &unknown);
    EXPECT_EQ(unknown.result, -10);
    kivhelper_failAt(KIV_CALL_CALLOC, 1);
    SlData init{};
    init.ops = SL_OP_INIT;
    handler_(&table, &init);
    kivhelper_reset();

    std::vector<std::pair<int, std::string>> seen;
    for (const SyslogEntry &entry : log.syslog())
        seen.emplace_back(entry.priority, entry.text.substr(entry.text.find("}:") + 2));
    const std::vector<std::pair<int, std::string>> expected = {
        {3, "Operation is not implemented by dyndns SL\n"},
        {3, "Operation is not successfull, requesting rollback\n"},
        {2, " malloc failed\n"},
        {2, "Memory allocation failure during Object creation.\n"},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(log.console(), "");
    EXPECT_EQ(*level_, 5u);
    EXPECT_EQ(*type_, 1u);
}
