// SPDX-License-Identifier: MIT
// The log families: filtering by level and type, the order of the sinks, the console format.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <sys/time.h>
#include <time.h>

#include <functional>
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
        {5, 1, {2, 3}, 0},       {7, 3, {2, 3, 6, 7}, 4}, {7, 0, {}, 0},           {7, 4, {}, 0},
        {7, 5, {2, 3, 6, 7}, 0}, {7, 6, {}, 4},           {7, 7, {2, 3, 6, 7}, 4}, {0, 3, {}, 0},
        {1, 3, {}, 0},           {6, 1, {2, 3, 6}, 0},    {2, 3, {2}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - cases));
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
        SCOPED_TRACE("case " + std::to_string(&c - cases));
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

TEST(Log, ControlBytesOfValuesAreShownAsHex)
{
    struct Case {
        const char *what;
        std::function<void(const char *)> emit;
        const char *value;
        std::string message; // as both sinks carry it, after the prefix
    } cases[] = {
        {"line feed", [](const char *v) { SL_LOG_ERROR("[%s]\n", v); }, "a\nb", "[a\\x0ab]\n"},
        {"forged line", [](const char *v) { SL_LOG_ERROR("v=%s\n", v); },
         "x\n\033[31m<01-01-2026 00:00:00> [CRITICAL] voziroruz{main, 1}:owned\r",
         "v=x\\x0a\\x1b[31m<01-01-2026 00:00:00> [CRITICAL] voziroruz{main, 1}:owned\\x0d\n"},
        {"tab and delete", [](const char *v) { SL_LOG_INFO("%s\n", v); }, "\t\x7f\x01", "\\x09\\x7f\\x01\n"},
        {"value at the end of a line without its own end", [](const char *v) { SL_LOG_DEBUG("Removed %s", v); },
         "/tmp/x\n", "Removed /tmp/x\\x0a"},
        {"the format's own line ends stay", [](const char *v) { SL_LOG_CRITICAL("list%s.\n\n", v); }, "", "list.\n\n"},
        {"bytes above 0x7f stay", [](const char *v) { SL_LOG_ERROR("%s\n", v); }, "\xc3\xa9", "\xc3\xa9\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log(7, 3);
        c.emit(c.value);
        ASSERT_EQ(log.syslog().size(), 1u);
        const std::string &text = log.syslog()[0].text;
        EXPECT_EQ(text.substr(text.find("}:") + 2), c.message);
        std::string console = log.console();
        size_t at = console.find("}:");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(console.substr(at + 2), c.message + "\033[0m");
        // The console frame keeps its own escapes: one colour in front, one reset at the end.
        EXPECT_EQ(console.rfind("\033[", 0), 0u);
    }
}

TEST(Log, LineOfControlBytesIsCutWithinItsBuffer)
{
    LogCapture log(7, 1);
    std::string value(6000, '\x01');
    SL_LOG_ERROR("%s\n", value.c_str());
    ASSERT_EQ(log.syslog().size(), 1u);
    const std::string &text = log.syslog()[0].text;
    EXPECT_LT(text.size(), 8192u);
    EXPECT_EQ(text.substr(text.size() - 8), "\\x01...\n");
    EXPECT_EQ(text.find('\x01'), std::string::npos);
}

TEST(Log, OnlyALineThatDoesNotFitItsBufferIsCut)
{
    // Lines around the 8 KiB buffer, the prefix and the format's own line ends included; the
    // buffer's terminator takes one byte of it.
    using Emit = void (*)(const char *);
    const Emit oneEnd = [](const char *v) { SL_LOG_ERROR_AS("f", "%s\n", v); };
    const Emit noEnd = [](const char *v) { SL_LOG_ERROR_AS("f", "%s", v); };
    const Emit twoEnds = [](const char *v) { SL_LOG_ERROR_AS("f", "%s\n\n", v); };
    struct Case {
        size_t total; // bytes of the whole line
        Emit emit;
        const char *end;
        bool whole;
    } cases[] = {
        {8187, oneEnd, "\n", true},  {8188, oneEnd, "\n", true},    {8191, oneEnd, "\n", true},
        {8192, oneEnd, "\n", false}, {8300, oneEnd, "\n", false},   {8191, noEnd, "", true},
        {8192, noEnd, "", false},    {8191, twoEnds, "\n\n", true}, {8192, twoEnds, "\n\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + " bytes ending in " + std::to_string(strlen(c.end)) + " line ends");
        LogCapture log(7, 1);
        c.emit("");
        ASSERT_EQ(log.syslog().size(), 1u);
        const std::string prefix = log.syslog()[0].text.substr(0, log.syslog()[0].text.find("}:") + 2);
        const std::string value(c.total - prefix.size() - strlen(c.end), 'v');
        log.clear();
        c.emit(value.c_str());
        ASSERT_EQ(log.syslog().size(), 1u);
        const std::string &text = log.syslog()[0].text;
        if (c.whole) {
            EXPECT_EQ(text.size(), c.total);
            EXPECT_TRUE(text == prefix + value + c.end);
        } else {
            EXPECT_EQ(text.size(), 8191u);
            EXPECT_EQ(text.substr(text.size() - 5), "v...\n");
        }
    }
}

namespace {
bool gFixedTime;
}

// A clock that can be held at the start of 1970.
extern "C" int gettimeofday(struct timeval *tv, void *tz)
{
    if (gFixedTime) {
        tv->tv_sec = 0;
        tv->tv_usec = 0;
        return 0;
    }
    int (*real)(struct timeval *, void *) =
        reinterpret_cast<int (*)(struct timeval *, void *)>(dlsym(RTLD_NEXT, "gettimeofday"));
    return real(tv, tz);
}

TEST(Log, ConsoleTimeFollowsAChangedZone)
{
    const char *saved = getenv("TZ");
    std::string savedZone = saved ? saved : "";
    gFixedTime = true;
    std::vector<std::string> seen;
    for (const char *zone : {"UTC0", "EAST-3"}) {
        setenv("TZ", zone, 1);
        LogCapture log(7, 2);
        SL_LOG_ERROR("m\n");
        seen.push_back(log.console().substr(0, log.console().find('>') + 1));
    }
    gFixedTime = false;
    if (saved)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(seen,
              (std::vector<std::string>{"\033[38;5;214m<01-01-1970 00:00:00>", "\033[38;5;214m<01-01-1970 03:00:00>"}));
}
