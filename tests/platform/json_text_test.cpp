// SPDX-License-Identifier: MIT
// The host's one JSON encoder: UTF-8 as it is, quotes and backslashes escaped, every control
// character as \u00XX, and a byte that is no part of UTF-8 as the model file writes a byte.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "model/json_text.h"

namespace {

// "\u00XX", or "\\xHH" (a backslash escaped, then the model file's \xHH).
std::string escaped(const std::string &prefix, int b)
{
    // Two lower-case digits, zero-padded: 7 gives "07" and 255 gives "ff". For a byte that is
    // three characters with the terminator, well within the buffer.
    char hex[8];
    snprintf(hex, sizeof hex, "%02x", b);
    return prefix + hex;
}

} // namespace

TEST(JsonText, StringsKeepUtf8AndWriteControlsAndStrayBytesEscaped)
{
    // The text is a std::string, not a C string, so that a case can hold a NUL: the constructor is
    // given the length 5 there. The expected JSON includes its surrounding quotes.
    const struct {
        const char *name;
        std::string text;
        std::string json;
    } kCases[] = {
        {"plain", "home.example.net", "\"home.example.net\""},
        {"empty", "", "\"\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line end, tab, NUL, DEL", std::string("a\n\t\0\x7f", 5), "\"a\\u000a\\u0009\\u0000\\u007f\""},
        {"two bytes", "caf\xc3\xa9", "\"caf\xc3\xa9\""},
        {"three bytes", "\xe2\x82\xac 5", "\"\xe2\x82\xac 5\""},
        {"four bytes, the last code point", "\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf", "\"\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\""},
        {"C1 controls", "\xc2\x80\xc2\x85\xc2\x9f\xc2\xa0", "\"\\u0080\\u0085\\u009f\xc2\xa0\""},
        {"a stray continuation byte", "a\x80z", "\"a\\\\x80z\""},
        {"a lead byte without its continuation", "\xc3z", "\"\\\\xc3z\""},
        {"cut short at the end", "\xe2\x82", "\"\\\\xe2\\\\x82\""},
        {"overlong", "\xc0\xaf\xe0\x80\xaf", "\"\\\\xc0\\\\xaf\\\\xe0\\\\x80\\\\xaf\""},
        {"a surrogate", "\xed\xa0\x80", "\"\\\\xed\\\\xa0\\\\x80\""},
        {"above U+10FFFF", "\xf4\x90\x80\x80", "\"\\\\xf4\\\\x90\\\\x80\\\\x80\""},
        {"bytes no UTF-8 has", "\xfe\xff\xf5", "\"\\\\xfe\\\\xff\\\\xf5\""},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(servd::jsonString(c.text), c.json);
    }
}

TEST(JsonText, EverySingleByteIsItselfAnEscapeOrTheModelFilesForm)
{
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        std::string want;
        // The quote (0x22) and the backslash (0x5c) are printable, so they must be picked out
        // before the last branch, which would expect them unescaped.
        if (b == '"' || b == '\\')
            want = std::string("\\") + static_cast<char>(b);
        else if (b < 0x20 || b == 0x7f)
            want = escaped("\\u00", b);
        else if (b >= 0x80)
            want = escaped("\\\\x", b);
        else
            want = std::string(1, static_cast<char>(b));
        // Built from a count and a character, so byte 0 makes a string of length one. From 0x80 up
        // a byte alone is never whole UTF-8, hence one expected form for that half.
        EXPECT_EQ(servd::jsonString(std::string(1, static_cast<char>(b))), "\"" + want + "\"");
    }
}

TEST(JsonText, ObjectsKeepTheirOrderAndArraysStandOnOneLine)
{
    EXPECT_EQ(servd::jsonObject({}), "{}");
    EXPECT_EQ(servd::jsonObject({{"b", "1"}, {"a", servd::jsonString("x")}}), "{\n  \"b\": 1,\n  \"a\": \"x\"\n}");
    // The second argument indents the members and the closing brace but not the opening one, so an
    // object can follow a key: members stand at four spaces, the brace at two.
    EXPECT_EQ(servd::jsonObject({{"k", "[]"}}, "  "), "{\n    \"k\": []\n  }");
    EXPECT_EQ(servd::jsonArray({}), "[]");
    EXPECT_EQ(servd::jsonArray({"1", "\"a\""}), "[1, \"a\"]");
}
