// SPDX-License-Identifier: MIT
// Boolean texts and supported-list membership.
#include <gtest/gtest.h>

#include <string>

#include "support/lists.h"
#include "support/log_capture.h"
#include "utils/utils.h"

using namespace testsupport;

// Checks two helpers that need no daemon: utils_getBool, which turns a text into 0 or 1, and
// utils_validateSupportedList, which looks for a value in a comma-separated list stored in a
// configuration. The boolean tests watch the return code, the output and the log together, since a
// refusal must log and leave the output as it was. The list tests find the text by object and
// parameter id, then compare whole pieces of it; most of them build their list through the Stored
// helper.
TEST(GetBool, ReadsPrefixesOfTheWordsInAnyCase)
{
    struct Case {
        const char *text;
        int32_t value;
    };
    const Case accepted[] = {
        {"", 0},  {"0", 0}, {"f", 0}, {"F", 0},  {"fal", 0}, {"false", 0}, {"FALSE", 0}, {"fAlSe", 0},
        {"1", 1}, {"t", 1}, {"T", 1}, {"tr", 1}, {"tru", 1}, {"true", 1},  {"TRUE", 1},  {"TrUe", 1},
    };
    for (const Case &c : accepted) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        int32_t out = 55;
        EXPECT_EQ(utils_getBool(c.text, &out), 0);
        EXPECT_EQ(out, c.value);
        EXPECT_TRUE(log.syslog().empty());
    }
}

// A text must be a prefix of "true" or "false", or exactly "0" or "1". So "tx" and "truex" fail
// for leaving or outrunning the word, "00" and "10" for being longer than one digit, and blanks
// are not trimmed.
TEST(GetBool, RefusesOtherTextsAndLeavesTheOutput)
{
    const char *refused[] = {"00", "10", "01", "yes", "no", "truex", "falsey", " true", "true ", "2", "on", "tx"};
    for (const char *text : refused) {
        SCOPED_TRACE(text);
        LogCapture log;
        // 55 is a value the function does not produce, so an output written before the refusal
        // would show.
        int32_t out = 55;
        EXPECT_EQ(utils_getBool(text, &out), -217);
        EXPECT_EQ(out, 55);
        ASSERT_EQ(log.syslog().size(), 1u);
        EXPECT_EQ(log.syslog()[0].priority, 3);
        EXPECT_NE(log.syslog()[0].text.find("voziroruz{utils_getBool, "), std::string::npos);
        EXPECT_NE(log.syslog()[0].text.find(std::string("}:Error: Reading Bool Val [") + text + "]\n"),
                  std::string::npos);
    }
}

namespace {

// A stored configuration with SupportedServices (object 1, id 4) holding listText.
struct Stored {
    explicit Stored(const std::string &listText)
    {
        list.object("Device.DynamicDNS.", 1)
            .param("ClientNumberOfEntries", 2, "1")
            .param("SupportedServices", 4, listText);
    }
    // The ids 1 and 4 must stay the same as those given in the constructor, or the lookup finds no
    // list and refuses every value.
    int check(const std::string &value) { return utils_validateSupportedList(list.get(), 1, 4, value.c_str()); }
    ObjListBuilder list;
};

} // namespace

// The text is split at commas and a value has to equal one piece, byte for byte. That is why
// "qdns,noip" fails although it occurs in the text, and why an empty value fails even for ",,,",
// where the pieces are all empty and skipped.
TEST(SupportedList, MatchesWholeEntriesOnly)
{
    struct Case {
        std::string list;
        std::string value;
        int result;
    };
    const Case cases[] = {
        {"dyndns,qdns,noip", "dyndns", 0},
        {"dyndns,qdns,noip", "qdns", 0},
        {"dyndns,qdns,noip", "noip", 0},
        {"dyndns,qdns,noip", "dns", -217}, // a substring is no entry
        {"dyndns,qdns,noip", "noip2", -217},
        {"dyndns,qdns,noip", "", -217},
        {"dyndns,qdns,noip", "DYNDNS", -217}, // case is heeded
        {"dyndns,qdns,noip", "qdns,noip", -217},
        {"dyndns, qdns, noip", "qdns", -217}, // blanks belong to the pieces
        {"dyndns, qdns, noip", " qdns", 0},
        {"dyndns,,qdns", "qdns", 0}, // empty pieces skipped
        {",dyndns,", "dyndns", 0},
        {",,,", "", -217},
        {"", "", -217},
        {"noip", "noip", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("[" + c.list + "] / [" + c.value + "]");
        LogCapture log;
        Stored stored(c.list);
        EXPECT_EQ(stored.check(c.value), c.result);
        // A match logs the value and the full list text; a refusal is silent here and is left for
        // the caller to report.
        if (c.result == 0)
            EXPECT_EQ(log.syslogCount("}:Found [" + c.value + "] In Supported List [" + c.list + "]\n"), 1u);
        else
            EXPECT_TRUE(log.syslog().empty());
    }
}

TEST(SupportedList, ListTextIsCutTo1023Characters)
{
    // 1018 characters of a first entry, then ",abcd" ends at 1023 and ",wxyz" lies behind the cut.
    const std::string first(1018, 'a');
    Stored stored(first);
    ParamList *param = findParam(findObject(stored.list.get(), "Device.DynamicDNS."), "SupportedServices");
    std::string text = first + ",abcd,wxyz";
    memset(param->paramValue, 0, sizeof param->paramValue);
    // The copy takes as many bytes as the field holds, so the text, 1018 + 5 + 5 = 1028
    // characters, must not be shorter than the field. A longer field needs a longer text here.
    memcpy(param->paramValue, text.data(), sizeof param->paramValue); // fills the field, no terminator
    EXPECT_EQ(stored.check("abcd"), 0);
    EXPECT_EQ(stored.check("wxyz"), -217);
    EXPECT_EQ(stored.check("abcd,w"), -217);
    EXPECT_EQ(stored.check(first), 0);
}

// Both ids must match. Server.1 has the right object id but no parameter 27, so the search moves
// on to Server.2 and stops there; "FTP" on Server.3 is not considered.
TEST(SupportedList, FindsTheFirstObjectThatCarriesTheParameter)
{
    ObjListBuilder list;
    list.object("Device.DynamicDNS.Server.1.", 20)
        .param("Protocol", 28, "HTTP")
        .object("Device.DynamicDNS.Client.1.", 5)
        .param("SupportedProtocols", 27, "CLIENT") // right id, wrong object
        .object("Device.DynamicDNS.Server.2.", 20)
        .param("SupportedProtocols", 27, "HTTP,HTTPS")
        .object("Device.DynamicDNS.Server.3.", 20)
        .param("SupportedProtocols", 27, "FTP");
    EXPECT_EQ(utils_validateSupportedList(list.get(), 20, 27, "HTTPS"), 0);
    EXPECT_EQ(utils_validateSupportedList(list.get(), 20, 27, "FTP"), -217);
    EXPECT_EQ(utils_validateSupportedList(list.get(), 20, 27, "CLIENT"), -217);
    // Object and parameter ids compare as signed 16-bit numbers.
    ObjListBuilder odd;
    // 0xFFFF is 65535 unsigned and -1 as a signed 16-bit number, so it equals the -1 passed in
    // below.
    odd.object("X.", 0xFFFF).param("L", -1, "a,b");
    EXPECT_EQ(utils_validateSupportedList(odd.get(), -1, -1, "b"), 0);
    EXPECT_EQ(utils_validateSupportedList(odd.get(), 1, -1, "b"), -217);
}

// Covers an object without the parameter and a list without objects. Both refuse the value and log
// nothing.
TEST(SupportedList, NoListRefusesEveryValue)
{
    LogCapture log;
    ObjListBuilder list;
    list.object("Device.DynamicDNS.", 1).param("ClientNumberOfEntries", 2, "0");
    EXPECT_EQ(utils_validateSupportedList(list.get(), 1, 4, "dyndns"), -217);
    EXPECT_EQ(utils_validateSupportedList(list.get(), 1, 4, ""), -217);
    ObjListBuilder empty;
    EXPECT_EQ(utils_validateSupportedList(empty.get(), 1, 4, "dyndns"), -217);
    EXPECT_TRUE(log.syslog().empty());
}
