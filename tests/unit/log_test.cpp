// SPDX-License-Identifier: MIT
// The log families: filtering by level and type, the order of the sinks, the console format.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>
#include <time.h>

#include <functional>
#include <string>

#include "log/log.h"
#include "support/fixed_clock.h"
#include "support/log_capture.h"

using namespace testsupport;

namespace {

// Shared by the tests that use counted(), so each has to reset it before logging.
int gEvaluations;
int counted()
{
    return ++gEvaluations;
}

// A time as the console frame writes it (SL_CONSOLE_TIME_FORMAT).
std::string consoleTime(int year, int month, int day, int hour, int minute, int second)
{
    // struct tm counts years from 1900 and months from 0, so 2026 and March become 126 and 2. The
    // fields left at zero, such as the weekday, are not worked out from the date.
    struct tm when = {};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    char text[64];
    strftime(text, sizeof text, SL_CONSOLE_TIME_FORMAT, &when);
    return text;
}

// One line of each severity, most severe first, so the captured priorities come out in the order
// 2, 3, 6, 7.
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
    // A line passes when its priority is at most the level: 6 keeps 2, 3 and 6, while 1 keeps
    // none. In the type, bit 1 selects the system log and bit 2 the console. Bit 4 selects
    // nothing, so 4 is silent, 5 acts as 1, and 7 acts as 3.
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
        // c is a reference into the array, so the pointer difference is the index of the case.
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        LogCapture log(c.level, c.type);
        emitAll();
        std::vector<int> priorities;
        for (const SyslogEntry &entry : log.syslog())
            priorities.push_back(entry.priority);
        EXPECT_EQ(priorities, c.syslogPriorities) << c.level << "/" << c.type;
        std::string console = log.console();
        int entries = 0;
        // The text "> [" stands between the time and the severity word, once in each console
        // entry, so counting it counts the entries.
        for (size_t at = console.find("> ["); at != std::string::npos; at = console.find("> [", at + 1))
            ++entries;
        EXPECT_EQ(entries, c.consoleEntries) << c.level << "/" << c.type;
    }
}

TEST(Log, FilteredStatementEvaluatesNoArgument)
{
    // Level 5 drops INFO (6) and DEBUG (7) but lets ERROR (3) through to both sinks.
    LogCapture log(5, 3);
    gEvaluations = 0;
    SL_LOG_DEBUG("%d\n", counted());
    SL_LOG_INFO("%d\n", counted());
    EXPECT_EQ(gEvaluations, 0);
    SL_LOG_ERROR("%d\n", counted());
    // At least one, not exactly one: the statement may evaluate its argument more than once when
    // it writes to two sinks.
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
    // Each system log entry carries the number of console bytes written before it. The first must
    // find none. The second must find more than the offset at which the text "first" begins, so
    // the first line had gone to the console by then.
    EXPECT_EQ(log.syslog()[0].consoleBytesBefore, 0);
    EXPECT_GT(log.syslog()[1].consoleBytesBefore, static_cast<long>(firstEntryEnd));
}

TEST(Log, PrefixNamesFunctionAndLine)
{
    LogCapture log(7, 1);
    // The prefix carries the line of the log statement, so that statement must stay directly below
    // this one.
    int line = __LINE__ + 1;
    SL_LOG_INFO("hello %s\n", "there");
    ASSERT_EQ(log.syslog().size(), 1u);
    // TestBody is the method into which the TEST macro puts this code.
    EXPECT_EQ(log.syslog()[0].text, "voziroruz{TestBody, " + std::to_string(line) + "}:hello there\n");
}

TEST(Log, ConsoleEntryHasColourTimeWordMessageAndReset)
{
    // Each row keeps its lambda and __LINE__ on one source line, since the expected prefix uses
    // that number. Wrapping a row would break the match. The function name logged from inside a
    // lambda is operator().
    struct Case {
        void (*emit)();
        int line;
        const char *colour, *word;
    } cases[] = {
        {[] { SL_LOG_CRITICAL("m\n"); }, __LINE__, "\033[31m", "CRITICAL"},
        {[] { SL_LOG_ERROR("m\n"); }, __LINE__, "\033[38;5;214m", "ERROR"},
        {[] { SL_LOG_INFO("m\n"); }, __LINE__, "\033[0m", "INFO"},
        {[] { SL_LOG_DEBUG("m\n"); }, __LINE__, "\033[0m", "DEBUG"},
    };
    FixedClock clock(1772600767); // 2026-03-04 05:06:07 UTC
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        LogCapture log(7, 2);
        c.emit();
        // Flushed by the writer itself: a daemon's standard output may be a pipe read meanwhile.
        EXPECT_EQ(log.consoleWritten(), std::string(c.colour) + "<" + consoleTime(2026, 3, 4, 5, 6, 7) + "> [" +
                                            c.word + "] voziroruz{operator(), " + std::to_string(c.line) +
                                            "}:m\n\033[0m");
    }
}

TEST(Log, LongMessageReachesTheConsoleWhole)
{
    LogCapture log(7, 2);
    // Long enough to exceed a small fixed buffer; finding it together with its line end and the
    // colour reset shows that the tail arrived too.
    std::string big(6000, 'x');
    SL_LOG_ERROR("%s\n", big.c_str());
    EXPECT_NE(log.console().find(big + "\n\033[0m"), std::string::npos);
}

namespace {

// Read by the localtime_r below; it must be true just around the statement under test, since other
// callers in the process go through the same function.
bool gFailLocaltime;

// Fills the stack below its caller with 0xAA, where the locals of the caller's next call will lie:
// a buffer that is not cleared then holds no zero by chance.
__attribute__((noinline)) void poisonStack()
{
    // The empty asm statement takes the array's address and claims to touch memory, so the
    // compiler cannot drop the memset as a write nobody reads. noinline gives the array a frame of
    // its own, which is released on return and reused by the next call.
    unsigned char junk[64 * 1024];
    memset(junk, 0xAA, sizeof junk);
    asm volatile("" : : "r"(junk) : "memory");
}

} // namespace

// A local-time conversion that can be made to fail.
extern "C" struct tm *localtime_r(const time_t *timep, struct tm *result)
{
    // A null result is how the real function reports a time it cannot convert.
    if (gFailLocaltime)
        return nullptr;
    // This definition comes before the C library's in symbol lookup, so a plain call here would
    // recurse; RTLD_NEXT finds the next definition, the real one.
    struct tm *(*real)(const time_t *, struct tm *) =
        reinterpret_cast<struct tm *(*)(const time_t *, struct tm *)>(dlsym(RTLD_NEXT, "localtime_r"));
    return real(timep, result);
}

TEST(Log, FailedTimeConversionLeavesEmptyBrackets)
{
    LogCapture log(7, 2);
    gFailLocaltime = true;
    // The fill must come directly before the log statement, because another call in between could
    // overwrite it. If the time buffer were used uncleared after the failure, 0xAA bytes would
    // appear between the brackets.
    poisonStack();
    SL_LOG_ERROR("m\n");
    gFailLocaltime = false;
    EXPECT_EQ(log.console().rfind("\033[38;5;214m<> [ERROR] voziroruz{", 0), 0u);
}

TEST(Log, ALineTheCLibraryCannotFormatIsEmpty)
{
    LogCapture log(7, 3);
    poisonStack();
    // In the C locale %ls cannot convert this character, and the formatting function returns an
    // error instead of a length. The text then loses its prefix as well as its message.
    SL_LOG_ERROR_AS("f", "%ls\n", L"\u00e9"); // no character of the C locale
    ASSERT_EQ(log.syslog().size(), 1u);
    // The entry is still made, but with no text; the console likewise keeps its frame around
    // nothing.
    EXPECT_EQ(log.syslog()[0].text, "");
    const std::string console = log.console();
    EXPECT_EQ(console.substr(console.find("> [")), "> [ERROR] \033[0m");
}

TEST(Log, ControlBytesOfValuesAreShownAsHex)
{
    // The value goes in through %s and its control bytes must come out as \x and two hex digits,
    // while line ends written in the format itself stay as they are. So "a\nb" under "[%s]\n"
    // gives one line, not two.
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
        // The first "}:" closes the real prefix. The forged value holds another one further on,
        // which must remain part of the message.
        EXPECT_EQ(text.substr(text.find("}:") + 2), c.message);
        std::string console = log.console();
        size_t at = console.find("}:");
        ASSERT_NE(at, std::string::npos);
        // The console carries the same message as the system log, followed by the reset.
        EXPECT_EQ(console.substr(at + 2), c.message + "\033[0m");
        // The console frame keeps its own escapes: one colour in front, one reset at the end.
        EXPECT_EQ(console.rfind("\033[", 0), 0u);
    }
}

TEST(Log, LineOfControlBytesIsCutWithinItsBuffer)
{
    LogCapture log(7, 1);
    // Each byte is shown as four, so the value needs 24000 bytes, far beyond the 8192 of the
    // buffer, although its raw length would fit.
    std::string value(6000, '\x01');
    SL_LOG_ERROR("%s\n", value.c_str());
    ASSERT_EQ(log.syslog().size(), 1u);
    const std::string &text = log.syslog()[0].text;
    EXPECT_LT(text.size(), 8192u);
    // The last eight bytes are one complete escape and the cut mark with its line end, so the cut
    // does not split an escape.
    EXPECT_EQ(text.substr(text.size() - 8), "\\x01...\n");
    EXPECT_EQ(text.find('\x01'), std::string::npos);
}

TEST(Log, OnlyALineThatDoesNotFitItsBufferIsCut)
{
    // Lines around the 8 KiB buffer, the prefix and the format's own line ends included, and a value's
    // control byte as it is shown (four bytes); the buffer's terminator takes one byte of it.
    using Emit = void (*)(const char *);
    // The fixed function name and the single statement in each lambda give a constant prefix, so a
    // length measured with one call holds for the next.
    const Emit oneEnd = [](const char *v) { SL_LOG_ERROR_AS("f", "%s\n", v); };
    const Emit noEnd = [](const char *v) { SL_LOG_ERROR_AS("f", "%s", v); };
    const Emit twoEnds = [](const char *v) { SL_LOG_ERROR_AS("f", "%s\n\n", v); };
    // The limit lies between 8191 and 8192: a line of 8191 bytes and its terminator fill the
    // buffer exactly, and one byte more causes a cut.
    struct Case {
        size_t total; // bytes of the whole line as it is written
        Emit emit;
        const char *end;
        bool whole;
        size_t controls; // control bytes at the value's start
    } cases[] = {
        {8187, oneEnd, "\n", true, 0},     {8188, oneEnd, "\n", true, 0},  {8191, oneEnd, "\n", true, 0},
        {8192, oneEnd, "\n", false, 0},    {8193, oneEnd, "\n", false, 0}, {8300, oneEnd, "\n", false, 0},
        {8191, noEnd, "", true, 0},        {8192, noEnd, "", false, 0},    {8191, twoEnds, "\n\n", true, 0},
        {8192, twoEnds, "\n\n", false, 0}, {8191, oneEnd, "\n", true, 1},  {8192, oneEnd, "\n", false, 1},
        {8193, oneEnd, "\n", false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + " bytes ending in " + std::to_string(strlen(c.end)) +
                     " line ends, with " + std::to_string(c.controls) + " control bytes");
        LogCapture log(7, 1);
        // An empty value is logged first to learn the length of the prefix, which depends on the
        // number of digits in the source line.
        c.emit("");
        ASSERT_EQ(log.syslog().size(), 1u);
        const std::string prefix = log.syslog()[0].text.substr(0, log.syslog()[0].text.find("}:") + 2);
        // The plain part fills what is left of the total. With total 8191, a prefix of p bytes,
        // one line end and one control byte it is 8191 - p - 1 - 4 letters long.
        const std::string plain(c.total - prefix.size() - strlen(c.end) - 4 * c.controls, 'v');
        const std::string value = std::string(c.controls, '\x01') + plain;
        // Drops the measuring line, so entry 0 is again the line under test.
        log.clear();
        c.emit(value.c_str());
        ASSERT_EQ(log.syslog().size(), 1u);
        const std::string &text = log.syslog()[0].text;
        if (c.whole) {
            EXPECT_EQ(text.size(), c.total);
            std::string shown;
            for (size_t i = 0; i < c.controls; ++i)
                shown += "\\x01";
            EXPECT_TRUE(text == prefix + shown + plain + c.end);
        } else {
            // A cut line still uses the whole buffer, whatever its intended length: 8191 bytes of
            // text and the terminator.
            EXPECT_EQ(text.size(), 8191u);
            // The mark and one line end close a cut line for each format, also for the one that
            // has no line end and the one that has two.
            EXPECT_EQ(text.substr(text.size() - 5), "v...\n");
        }
    }
}

TEST(Log, ConsoleTimeFollowsAChangedZone)
{
    FixedClock clock(0, "UTC0");
    std::vector<std::string> seen;
    // In this notation the sign is reversed: EAST-3 lies three hours ahead of UTC, so time 0 reads
    // 03:00:00.
    for (const char *zone : {"UTC0", "EAST-3"}) {
        // The zone changes within one process. localtime_r need not read the zone setting again by
        // itself, so the second line would repeat 00:00:00 if the change were not picked up.
        clock.setZone(zone);
        LogCapture log(7, 2);
        SL_LOG_ERROR("m\n");
        // Keeps the colour and the bracketed time, and leaves out the prefix with its source line.
        seen.push_back(log.console().substr(0, log.console().find('>') + 1));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"\033[38;5;214m<" + consoleTime(1970, 1, 1, 0, 0, 0) + ">",
                                              "\033[38;5;214m<" + consoleTime(1970, 1, 1, 3, 0, 0) + ">"}));
}
