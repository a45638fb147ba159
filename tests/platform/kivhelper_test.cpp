// SPDX-License-Identifier: MIT
// The object-list stand-in: chain order, merge, freeing, fault injection and accounting.
#include <gtest/gtest.h>

#include "framework/list_walk.h"
#include "kivhelper_testing.h"
#include "support/lists.h"

using namespace testsupport;

// Builds small object lists through the help_ functions and checks the chains, the merge and the
// memory they leave behind. An object carries its own parameter chain, and deleting the list head
// frees objects and parameters together. The live-block count, the call counters and the armed
// failure belong to no list but to the whole process. Tests therefore compare the block count with
// one taken at their start, and the failure test resets the counters when it is done.
TEST(Kivhelper, NewEntriesGoAtTheEndWithCopiesOfTheirFields)
{
    ObjList *head = newListHead();
    ObjList *a = help_addObjList(head, "Device.A.", 9, 5, 4, 0);
    ObjList *b = help_addObjList(head, "Device.B.", 9, 20, 1, 0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->sid, 9);
    EXPECT_EQ(b->oid, 20);
    EXPECT_EQ(b->objFlags, 1u);
    EXPECT_TRUE(framework::params(a).empty());
    ParamList *p1 = help_addParamList(a, "One", 0, "1", 0);
    ParamList *p2 = help_addParamList(a, "Two", 0, "2", 0);
    ASSERT_TRUE(p1 && p2);
    EXPECT_EQ(std::string(p2->paramValue), "2");
    EXPECT_EQ(objectNames(head), (std::vector<std::string>{"Device.A.", "Device.B."}));
    EXPECT_EQ(&a->params.link, p2->link.next); // chain closes back on its head
    // The ring closes backwards too: the entry before the head is the last object added.
    EXPECT_EQ(head->link.prev, &b->link);
    help_delObj(head, 4, 3);
}

TEST(Kivhelper, OverlongTextIsCutAtTheFieldWidth)
{
    ObjListBuilder list;
    std::string path(400, 'p'), value(2000, 'v');
    list.object(path, 5).param("N", 6, value);
    ObjList *obj = &*framework::objects(list.get()).begin();
    // 255 and 1023 are text lengths without the terminating NUL, which must still fit in the
    // field.
    EXPECT_EQ(std::string(obj->objName), path.substr(0, 255));
    EXPECT_EQ(std::string(findParam(obj, "N")->paramValue), value.substr(0, 1023));
}

TEST(Kivhelper, MergeOverwritesSharedObjectsAndAppendsTheRest)
{
    ObjListBuilder dest, src;
    dest.object("Device.DynamicDNS.Client.1.", 5, 0).param("Enable", 6, "0").param("Status", 7, "Disabled");
    dest.object("Device.DynamicDNS.Server.1.", 20, 0).param("Name", 22, "s1");
    // Client.1 is in both lists: Enable goes from 0 to 1, Status, absent here, must survive, and
    // Username is new to the destination.
    src.object("Device.DynamicDNS.Client.1.", 5, 1).param("Enable", 6, "1").param("Username", 12, "bob");
    src.object("Device.DynamicDNS.Server.1.", 20, 2);
    src.object("Device.DynamicDNS.Client.2.", 5, 1).param("Enable", 6, "1");

    EXPECT_EQ(help_mergeObjList(dest.get(), src.get()), 0);
    EXPECT_EQ(objectNames(dest.get()),
              (std::vector<std::string>{"Device.DynamicDNS.Client.1.", "Device.DynamicDNS.Server.1.",
                                        "Device.DynamicDNS.Client.2."}));
    EXPECT_EQ(valueOf(dest.get(), "Device.DynamicDNS.Client.1.", "Enable"), "1");
    EXPECT_EQ(valueOf(dest.get(), "Device.DynamicDNS.Client.1.", "Status"), "Disabled");
    EXPECT_EQ(valueOf(dest.get(), "Device.DynamicDNS.Client.1.", "Username"), "bob");
    EXPECT_EQ(findParam(findObject(dest.get(), "Device.DynamicDNS.Client.1."), "Username")->paramId, 12);
    EXPECT_EQ(findObject(dest.get(), "Device.DynamicDNS.Client.1.")->objFlags, 1u);
    // The flags are taken from the source (0 becomes 2) although this object brings no parameters
    // with it.
    EXPECT_EQ(findObject(dest.get(), "Device.DynamicDNS.Server.1.")->objFlags, 2u);
    // Client.2 was unknown to the destination, so its id has to come along with its parameters.
    EXPECT_EQ(findObject(dest.get(), "Device.DynamicDNS.Client.2.")->oid, 5);
    // The source stays whole.
    EXPECT_EQ(objectCount(src.get()), 3u);
    EXPECT_EQ(paramCount(findObject(src.get(), "Device.DynamicDNS.Client.1.")), 2u);
}

TEST(Kivhelper, MergeMatchesPathsWithOrWithoutTheFinalDot)
{
    ObjListBuilder dest, src;
    dest.object("Device.DynamicDNS.Client.1", 5, 0).param("Status", 7, "old");
    // The source gives id 0 for this object, so a merge that copied ids over existing ones would
    // lose the 5.
    src.object("Device.DynamicDNS.Client.1.", 0, 4).param("Status", 7, "Connecting");
    help_mergeObjList(dest.get(), src.get());
    EXPECT_EQ(objectCount(dest.get()), 1u);
    EXPECT_EQ(valueOf(dest.get(), "Device.DynamicDNS.Client.1", "Status"), "Connecting");
    EXPECT_EQ(findObject(dest.get(), "Device.DynamicDNS.Client.1")->oid, 5); // the stored id stays
}

TEST(Kivhelper, DeleteFreesEveryBlock)
{
    long before = kivhelper_liveBlocks();
    ObjList *head = newListHead();
    for (int i = 0; i < 3; ++i) {
        ObjList *obj = help_addObjList(head, ("O" + std::to_string(i)).c_str(), 0, 0, 0, 0);
        help_addParamList(obj, "a", 0, "1", 0);
        help_addParamList(obj, "b", 0, "2", 0);
    }
    // One block for the head, then three for each object (itself and two parameters): 10 more than
    // before.
    EXPECT_EQ(kivhelper_liveBlocks(), before + 1 + 3 * 3);
    help_delObj(head, 4, 3);
    EXPECT_EQ(kivhelper_liveBlocks(), before);
}

TEST(Kivhelper, ChosenCallFailsOnceAndCallsAreCounted)
{
    for (KivCall call : {KIV_CALL_CALLOC, KIV_CALL_ADD_OBJ, KIV_CALL_ADD_PARAM}) {
        for (int nth = 1; nth <= 3; ++nth) {
            long before = kivhelper_liveBlocks();
            ObjList *list = newListHead();
            ObjList *obj = help_addObjList(list, "O.", 0, 0, 0, 0);
            // Building the list above made calls of its own; the reset makes nth count from here.
            // It leaves the live-block count alone, which the last check of the round relies on.
            kivhelper_reset();
            kivhelper_failAt(call, nth);
            std::vector<int> failed;
            // Four attempts leave at least one after the failing call, even for nth = 3, which
            // shows that the failure does not repeat. With nth = 2, attempts 1, 3 and 4 succeed
            // and failed is {2}.
            for (int i = 1; i <= 4; ++i) {
                bool ok = false;
                if (call == KIV_CALL_CALLOC) {
                    ObjList *head = newListHead();
                    ok = head != nullptr;
                    if (head)
                        help_delObj(head, 4, 3);
                } else if (call == KIV_CALL_ADD_OBJ) {
                    ok = help_addObjList(list, "P.", 0, 0, 0, 0) != nullptr;
                } else {
                    // Entries added in this branch and the one above hang on list, so deleting it
                    // at the end of the round frees them.
                    ok = help_addParamList(obj, "n", 0, "v", 0) != nullptr;
                }
                if (!ok)
                    failed.push_back(i);
            }
            EXPECT_EQ(failed, std::vector<int>{nth}) << call;
            // The failed call is counted like the three that succeeded.
            EXPECT_EQ(kivhelper_calls(call), 4) << call;
            help_delObj(list, 4, 3);
            EXPECT_EQ(kivhelper_liveBlocks(), before);
        }
    }
    // Leaves no counts and no armed failure to tests that run later in the same process.
    kivhelper_reset();
}
