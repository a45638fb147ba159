// The log families: filtering by level and type, the order of the sinks, the console format.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <regex>
#include <string>

#include "log/log.h"
#include "support/log_capture.h"

using namespace testsupport;

namespace {

int gEvaluations;
int counted()
{
    return ++gEvaluations;
}

void emitAll()
{
    SL_LOG_CRITICAL("crit %d\n", 1);
    SL_LOG_ERROR("err %d\n", 2);
    SL_LOG_INFO("info %d\n", 3);
    SL_LOG_DEBUG("debug %d\n", 4);
}

} // namespace

TEST(Log, LevelAndTypeDecideWhatReachesWhichSink)
{
    struct Case {
        uint16_t level, type;
        std::vector<int> syslogPriorities;
        int consoleEntries;
    } cases[] = {
        {5, 1, {2, 3}, 0},       {7, 3, {2, 3, 6, 7}, 4}, {7, 0, {}, 0},      {7, 4, {}, 0},
        {7, 5, {2, 3, 6, 7}, 0}, {7, 6, {}, 4},          {7, 7, {2, 3, 6, 7}, 4}, {0, 3, {}, 0},
        {1, 3, {}, 0},           {6, 1, {2, 3, 6}, 0},    {2, 3, {2}, 1},
    };
    for (const Case &c : cases) {
        LogCapture log(c.level, c.type);
        emitAll();
        std::vector<int> priorities;
        for (const SyslogEntry &entry : log.syslog())
            priorities.push_back(entry.priority);
        EXPECT_EQ(priorities, c.syslogPriorities) << c.level << "/" << c.type;
        std::string console = log.console();
        int entries = 0;
        for (size_t at = console.find("> ["); at != std::string::npos; at = console.find("> [", at + 1))
            ++entries;
        EXPECT_EQ(entries, c.consoleEntries) << c.level << "/" << c.type;
    }
}

TEST(Log, FilteredStatementEvaluatesNoArgument)
{
    LogCapture log(5, 3);
    gEvaluations = 0;
    SL_LOG_DEBUG("%d\n", counted());
    SL_LOG_INFO("%d\n", counted());
    EXPECT_EQ(gEvaluations, 0);
    SL_LOG_ERROR("%d\n", counted());
    EXPECT_GE(gEvaluations, 1);
}

TEST(Log, SystemLogIsWrittenBeforeTheConsole)
{
    LogCapture log(7, 3);
    SL_LOG_ERROR("first\n");
    SL_LOG_ERROR("second\n");
    ASSERT_EQ(log.syslog().size(), 2u);
    std::string console = log.console();
    size_t firstEntryEnd = console.find("first\n");
    ASSERT_NE(firstEntryEnd, std::string::npos);
    EXPECT_EQ(log.syslog()[0].consoleBytesBefore, 0);
    EXPECT_GT(log.syslog()[1].consoleBytesBefore, static_cast<long>(firstEntryEnd));
}

TEST(Log, PrefixNamesFunctionAndLine)
{
    LogCapture log(7, 1);
    int line = __LINE__ + 1;
    SL_LOG_INFO("hello %s\n", "there");
    ASSERT_EQ(log.syslog().size(), 1u);
    EXPECT_EQ(log.syslog()[0].text, "voziroruz{TestBody, " + std::to_string(line) + "}:hello there\n");
}

TEST(Log, ConsoleEntryHasColourTimeWordMessageAndReset)
{
    struct Case {
        void (*emit)();
        const char *colour, *word;
    } cases[] = {
        {[] { SL_LOG_CRITICAL("m\n"); }, "\033[31m", "CRITICAL"},
        {[] { SL_LOG_ERROR("m\n"); }, "\033[38;5;214m", "ERROR"},
        {[] { SL_LOG_INFO("m\n"); }, "\033[0m", "INFO"},
        {[] { SL_LOG_DEBUG("m\n"); }, "\033[0m", "DEBUG"},
    };
    for (const Case &c : cases) {
        LogCapture log(7, 2);
        c.emit();
        std::string out = log.console();
        std::string escaped = std::regex_replace(c.colour, std::regex(R"([\[\]])"), R"(\$&)");
        std::regex shape(escaped + R"(<\d\d-\d\d-\d{4} \d\d:\d\d:\d\d> \[)" + c.word +
                         R"(\] voziroruz\{operator\(\), \d+\}:m\n\x1b\[0m)");
        EXPECT_TRUE(std::regex_match(out, shape)) << out;
    }
}

TEST(Log, LongMessageReachesTheConsoleWhole)
{
    LogCapture log(7, 2);
    std::string big(6000, 'x');
    SL_LOG_ERROR("%s\n", big.c_str());
    EXPECT_NE(log.console().find(big + "\n\033[0m"), std::string::npos);
}

namespace {
bool gFailLocaltime;
}

// A local-time conversion that can be made to fail.
extern "C" struct tm *localtime_r(const time_t *timep, struct tm *result)
{
    if (gFailLocaltime)
        return nullptr;
    struct tm *(*real)(const time_t *, struct tm *) =
        reinterpret_cast<struct tm *(*)(const time_t *, struct tm *)>(dlsym(RTLD_NEXT, "localtime_r"));
    return real(timep, result);
}

TEST(Log, FailedTimeConversionLeavesEmptyBrackets)
{
    LogCapture log(7, 2);
    gFailLocaltime = true;
    SL_LOG_ERROR("m\n");
    gFailLocaltime = false;
    EXPECT_EQ(log.console().rfind("\033[38;5;214m<> [ERROR] voziroruz{", 0), 0u);
}
