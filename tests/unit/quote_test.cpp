// SPDX-License-Identifier: MIT
// The quoting rule and the bounded command-line builder, checked against dash and busybox sh.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "sl/quote.h"
#include "support/shells.h"

using namespace testsupport;

namespace {

// The arguments as the shell hands them to a program: printf prints each one NUL-terminated.
std::vector<std::string> argumentsOf(const Shell &shell, const char *words)
{
    // The words are appended as shell source, so the shell itself splits and unquotes them. printf
    // repeats its format for each argument; with no words at all it would run once and yield a
    // single empty argument.
    std::string out = runInShell(shell, std::string("printf '%s\\0' ") + words);
    std::vector<std::string> args;
    size_t start = 0;
    // Splitting at each NUL keeps empty arguments: "a", NUL, NUL gives "a" and "". Blanks or
    // newlines could not serve as separators, as the tested values contain them.
    for (size_t end; (end = out.find('\0', start)) != std::string::npos; start = end + 1)
        args.push_back(out.substr(start, end - start));
    // Output after the last NUL would mean that the printf did not finish as expected. Adding it
    // as an extra entry makes the comparison fail visibly instead of dropping it.
    if (start != out.size())
        args.push_back("<trailing: " + out.substr(start) + ">");
    return args;
}

// Covers word splitting, both kinds of quotes, command separators, expansions, backslashes, line
// breaks and glob characters. NUL is not among them, since a program argument cannot contain it.
const char *const kHostileValues[] = {
    "plain",
    "",
    "two words",
    "  leading and trailing  ",
    "it's",
    "'",
    "''",
    "\"double\"",
    "a;b",
    "; touch /nonexistent/quote_test_marker",
    "$(echo injected)",
    "`echo injected`",
    "${HOME}",
    "$HOME",
    "back\\slash",
    "\\",
    "trailing\\",
    "line\nbreak",
    "\n",
    "cr\rlf",
    "tab\there",
    "a&&b||c|d>e<f",
    "*?[]~#!%",
    "'$(x)'\\'`y`\"",
    "end'",
    "\\'",
};

} // namespace

// Each value goes in twice with a fixed word between. A value that swallowed its closing quote,
// such as one ending in a backslash, would then also damage the words after it.
TEST(Quote, EveryValueReachesTheProgramAsOneUnchangedArgument)
{
    for (const Shell &shell : gatewayShells()) {
        SCOPED_TRACE(shell.name);
        ASSERT_EQ(shellMissing(shell), "");
        for (const char *value : kHostileValues) {
            char sCmd[1024];
            quote::CommandLine line(sCmd);
            line.raw("-x ").word(value).raw(" -y ").word(value);
            // Fatal, since a line that ran out of room lacks words and would fail the comparison
            // below for the wrong reason.
            ASSERT_TRUE(line.fits()) << value;
            EXPECT_EQ(argumentsOf(shell, line.text()), (std::vector<std::string>{"-x", value, "-y", value}))
                << "value [" << value << "] line [" << line.text() << "]";
        }
    }
}

TEST(Quote, WordsJoinedWithoutBlankMakeOneArgument)
{
    char sCmd[256];
    quote::CommandLine line(sCmd);
    // The shell joins quoted and bare parts that touch, so 'us er', the colon and the second
    // quoted word arrive as one argument although both values contain blanks.
    line.word("us er").raw(":").word("p'a;ss $(x)");
    ASSERT_TRUE(line.fits());
    for (const Shell &shell : gatewayShells()) {
        SCOPED_TRACE(shell.name);
        EXPECT_EQ(argumentsOf(shell, line.text()), (std::vector<std::string>{"us er:p'a;ss $(x)"}));
    }
}

TEST(Quote, QuoteInsideValueIsClosedEscapedAndReopened)
{
    char sCmd[64];
    quote::CommandLine line(sCmd);
    // A single quote cannot be escaped inside single quotes, so it becomes four characters: close,
    // backslash, quote, reopen. The empty value has to appear as '' because the shell would
    // otherwise see no argument there.
    line.word("it's").raw(" ").word({});
    EXPECT_STREQ(line.text(), "'it'\\''s' ''");
}

TEST(Quote, NumbersAreDecimal)
{
    // The smallest value is written as -2147483647 - 1 because 2147483648 does not fit an int, and
    // the minus sign is applied only after the literal has been read.
    struct Case {
        int32_t value;
        const char *text;
    } cases[] = {
        {0, "0"}, {5, "5"}, {120, "120"}, {-30, "-30"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        char sCmd[32];
        quote::CommandLine line(sCmd);
        line.number(c.value);
        EXPECT_STREQ(line.text(), c.text);
    }
}

TEST(Quote, NumbersReadAsPrintfWritesThemAcrossTheRange)
{
    // Each side of every power of ten (where the digits grow by one) and a stride through the whole
    // range: the digits are made by a multiply, which must agree with a division everywhere.
    std::vector<int64_t> values;
    for (int64_t p = 1; p <= 1000000000; p *= 10)
        for (int64_t v : {p - 1, p, p + 1})
            values.insert(values.end(), {v, -v});
    for (int64_t v = INT32_MIN; v <= INT32_MAX; v += 65521)
        values.push_back(v);
    values.insert(values.end(), {INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1});
    for (int64_t v : values) {
        char expected[16];
        snprintf(expected, sizeof expected, "%d", static_cast<int>(v));
        char sCmd[16];
        quote::CommandLine line(sCmd);
        line.number(static_cast<int32_t>(v));
        ASSERT_STREQ(line.text(), expected);
    }
}

TEST(Quote, LineFillsItsBufferToTheLastByteButNoFurther)
{
    // 16 bytes: 15 characters and the terminator fit, 16 characters do not.
    struct Case {
        const char *raw;
        const char *word;
        bool fits;
        // What must remain after the append. 7 raw characters plus the 8 of the quoted a'b make 15
        // and fit; 8 plus 8 make 16, and the line falls back to the raw part alone.
        const char *text;
    } cases[] = {
        {"0123456789", "abc", true, "0123456789'abc'"},
        {"0123456789", "abcd", false, "0123456789"}, // the half word is taken back
        {"0123456789abcde", nullptr, true, "0123456789abcde"},
        {"0123456789abcdef", nullptr, false, ""},
        {"012345678", "a'b", false, "012345678"}, // 'a'\''b' is 8 bytes
        {"01234567", "a'b", false, "01234567"},   // all but its closing quote fit
        {"0123456", "a'b", true, "0123456'a'\\''b'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        struct {
            char buf[16];
            char guard[16];
        } mem;
        // Fills the buffer as well as the guard, so a terminator found later was written by the
        // builder. The guard lies right behind the buffer, and a single byte too many would
        // overwrite a G.
        memset(&mem, 'G', sizeof mem);
        quote::CommandLine line(mem.buf);
        line.raw(c.raw);
        if (c.word) {
            EXPECT_EQ(quote::appendWord(line, c.word), c.fits) << c.raw << " + " << c.word;
        }
        EXPECT_EQ(line.fits(), c.fits) << c.raw << " + " << (c.word ? c.word : "");
        EXPECT_STREQ(line.text(), c.text);
        // strnlen returns the full 16 when it finds no NUL, so a smaller result shows that the
        // terminator lies inside the buffer.
        EXPECT_LT(strnlen(mem.buf, sizeof mem.buf), sizeof mem.buf);
        for (char g : mem.guard)
            ASSERT_EQ(g, 'G') << "written past the buffer";
    }
}

TEST(Quote, SpoiledLineTakesNothingMore)
{
    char sCmd[8];
    quote::CommandLine line(sCmd);
    // Seven characters fit here. The second raw would bring the line to 11 and is refused whole;
    // "x" alone would still fit, but the line stays at "abc" because one refused append closes it
    // for all later ones.
    line.raw("abc").raw("defghijk").raw("x").word("y").number(1);
    EXPECT_FALSE(line.fits());
    EXPECT_STREQ(line.text(), "abc");
    EXPECT_FALSE(quote::appendWord(line, "z"));
    EXPECT_STREQ(line.text(), "abc");
}

TEST(Quote, OneByteHoldsTheEmptyLineAndNoByteHoldsNothing)
{
    char one[1] = {'G'};
    quote::CommandLine line(one, 1);
    EXPECT_TRUE(line.fits());
    EXPECT_EQ(one[0], '\0');
    line.raw("");
    EXPECT_TRUE(line.fits());
    line.raw("a");
    EXPECT_FALSE(line.fits());
    EXPECT_EQ(one[0], '\0');

    // Without room, or without a buffer, nothing is written, not even an empty text.
    char sCmd[4] = {'G', 'G', 'G', 'G'};
    quote::CommandLine empty(sCmd, 0);
    empty.raw("").word("").number(0);
    EXPECT_FALSE(empty.fits());
    EXPECT_EQ(std::string(sCmd, sizeof sCmd), "GGGG");
    quote::CommandLine none(nullptr, 16);
    none.raw("").word("").number(0);
    EXPECT_FALSE(none.fits());
    EXPECT_EQ(none.text(), nullptr);
}

TEST(Quote, EveryLengthAndQuotePlaceFillsExactlyItsRoom)
{
    // Values of 0 to 19 bytes with no quote, one at each place or two at each pair of places: the
    // copy takes them in chunks, so every length and place meets another way through it.
    std::vector<std::string> values;
    for (size_t n = 0; n < 20; ++n) {
        std::string plain;
        for (size_t i = 0; i < n; ++i)
            plain += static_cast<char>('a' + i);
        values.push_back(plain);
        for (size_t p = 0; p < n; ++p) {
            std::string one = plain;
            one[p] = '\'';
            values.push_back(one);
            for (size_t q = p + 1; q < n; ++q) {
                std::string two = one;
                two[q] = '\'';
                values.push_back(two);
            }
        }
    }
    for (const std::string &value : values) {
        SCOPED_TRACE("[" + value + "]");
        std::string quoted = "'";
        for (char c : value)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        quoted += "'";
        // A block of exactly the line's size: a write past it is a fault under the address sanitizer.
        for (size_t size : {quoted.size() + 3, quoted.size() + 2, quoted.size() + 1}) {
            std::vector<char> buf(size, 'G');
            quote::CommandLine line(buf.data(), buf.size());
            line.raw("-x");
            bool fits = size > quoted.size() + 2;
            EXPECT_EQ(quote::appendWord(line, value), fits) << size;
            EXPECT_STREQ(line.text(), fits ? ("-x" + quoted).c_str() : "-x") << size;
            EXPECT_EQ(line.length(), strlen(line.text()));
        }
    }
}
