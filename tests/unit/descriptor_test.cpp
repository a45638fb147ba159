// SPDX-License-Identifier: MIT
// The descriptor as the daemon reads it out of the built library: fourteen words of 32 bits on the
// gateway's targets, pointing at the exported tables.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "framework/sl_id.h"

namespace {

// Loads the built shared library with dlopen and checks its descriptor against the addresses dlsym
// gives for the exported tables. The fixture keeps the library open for the length of a test,
// since the addresses die with the handle. With 4-byte pointers the descriptor is first compared
// as raw words, then on any host field by field, and last the tables are read through its
// pointers.
class BuiltLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RTLD_NOW resolves undefined functions during the load, so a missing one fails here and
        // not at a later call.
        handle_ = dlopen(VOZIRORUZ_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when there is no handle to close.
        if (handle_)
            dlclose(handle_);
    }
    const void *symbol(const char *name)
    {
        const void *address = dlsym(handle_, name);
        // A missing symbol is reported but does not stop the test; null goes back to the caller.
        EXPECT_NE(address, nullptr) << name;
        return address;
    }

    void *handle_ = nullptr;
};

// A word of the descriptor as a pointer-sized address.
uintptr_t address(const void *p)
{
    return reinterpret_cast<uintptr_t>(p);
}

} // namespace

TEST_F(BuiltLibrary, DescriptorWordsPointAtTheExportedTables)
{
    const SlId *id = static_cast<const SlId *>(symbol("_sl_id"));
    ASSERT_NE(id, nullptr);
    const void *supported = symbol("supported");
    const void *depends = symbol("depends");
    const void *notify = symbol("notify");

    // With 8-byte pointers the fields no longer sit on 32-bit words, so the raw view is skipped.
    if (sizeof(void *) == 4) {
        // The daemon's view: fourteen plain words.
        const uint32_t *word = reinterpret_cast<const uint32_t *>(id);
        const uint32_t expected[14] = {0, 22,
                                       0, static_cast<uint32_t>(address(supported)),
                                       4, static_cast<uint32_t>(address(depends)),
                                       0, 0,
                                       0, 0,
                                       0, static_cast<uint32_t>(address(notify)),
                                       4, 0};
        // Word 0 is the address of the name, which no exported symbol gives, so it is checked by
        // its text below. Fourteen words of 4 bytes make the 56 bytes of SlId.
        for (int i = 1; i < 14; ++i)
            EXPECT_EQ(word[i], expected[i]) << "word " << i;
        EXPECT_STREQ(reinterpret_cast<const char *>(static_cast<uintptr_t>(word[0])), "sl_dyndns");
        EXPECT_EQ(sizeof(SlId), 56u);
    }
    EXPECT_STREQ(id->name, "sl_dyndns");
    EXPECT_EQ(id->word1, 22u);
    EXPECT_EQ(id->word2, 0u);
    EXPECT_EQ(address(id->supported), address(supported));
    EXPECT_EQ(id->supportedCount, 4u);
    EXPECT_EQ(address(id->depends), address(depends));
    EXPECT_EQ(id->dependsCount, 0u);
    for (uint32_t word : id->word7to10)
        EXPECT_EQ(word, 0u);
    EXPECT_EQ(address(id->notify), address(notify));
    EXPECT_EQ(id->notifyCount, 4u);
    EXPECT_EQ(id->word13, 0u);

    const char *const *paths = id->supported;
    const char *const expectedPaths[] = {"Device.DynamicDNS.", "Device.DynamicDNS.Client.",
                                         "Device.DynamicDNS.Client.Hostname.", "Device.DynamicDNS.Server."};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(paths[i], expectedPaths[i]) << i;
    // Compared by position, so the same ids in another order fail.
    const uint32_t expectedIds[] = {73, 74, 58, 138};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(id->notify[i], expectedIds[i]) << i;
}
