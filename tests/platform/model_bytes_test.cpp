// SPDX-License-Identifier: MIT
// The model file's bytes: every control byte (0x00 to 0x1f and 0x7f) is refused raw, written
// escaped and shown as \xHH in messages; every other byte stands as it is. And a line whose key has
// no parameter name after its last dot says so.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "model/model_store.h"

namespace {

bool isControl(int b)
{
    return b < 0x20 || b == 0x7f;
}

std::string hex(int b)
{
    char text[8];
    snprintf(text, sizeof text, "\\x%02x", b);
    return text;
}

} // namespace

TEST(ModelBytes, EveryControlByteIsRefusedRawWrittenEscapedAndShownAsHex)
{
    for (int b = 1; b < 0x80; ++b) {
        if (b == '\n' || b == '\\')
            continue; // a line end; the escape
        SCOPED_TRACE(hex(b));
        const std::string value = std::string("a") + static_cast<char>(b) + "b";
        servd::ModelStore loaded;
        std::string error;
        const bool taken = servd::ModelStore::parse("Device.IP.Interface.1.Name=" + value + "\n", loaded, error);
        EXPECT_EQ(taken, !isControl(b)) << error;
        if (isControl(b) && b != '\r') { // a CR before the line end has its own message
            EXPECT_EQ(error.rfind("line 1: a raw control byte " + hex(b) + " at column 29", 0), 0u) << error;
        }

        const std::string shown = isControl(b) ? "a" + hex(b) + "b" : value;
        EXPECT_EQ(servd::shownBytes(value), shown);
        servd::ModelStore store;
        store.set("Device.IP.Interface.1.", "Name", value);
        const std::string file = store.serialize();
        if (b != '\t' && b != '\r') { // written as \t and \r
            EXPECT_EQ(file, "Device.IP.Interface.1.Name=" + shown + "\n");
        }
        // What is written reads back as it was.
        servd::ModelStore again;
        EXPECT_TRUE(servd::ModelStore::parse(file, again, error)) << error;
        EXPECT_EQ(again.serialize(), file);
    }
}

TEST(ModelBytes, AKeyWithoutAParameterNameSaysItNamesNoParameter)
{
    for (const char *key : {"Device.DynamicDNS.Client.1.", "Alias", "Device.IP.Interface.1.Name."}) {
        SCOPED_TRACE(key);
        servd::ModelStore out;
        std::string error;
        EXPECT_FALSE(servd::ModelStore::parse(std::string(key) + "=x\n", out, error));
        EXPECT_EQ(error, std::string("line 1: \"") + key + "\" names no parameter");
    }
}
