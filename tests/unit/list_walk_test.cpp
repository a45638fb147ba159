// SPDX-License-Identifier: MIT
// Walking the intrusive chains and the list-head constructor.
#include <gtest/gtest.h>

#include "framework/list_walk.h"
#include "kivhelper_testing.h"
#include "support/lists.h"
#include "support/log_capture.h"
#include "utils/list_create.h"
#include "utils/list_owner.h"

using namespace testsupport;

// An empty list is circular: both links of a new head point back to the head itself, and the walk
// ends where it began. A null head is accepted as well and gives an empty walk.
TEST(ListWalk, FreshHeadWalksAsEmpty)
{
    utils::ListOwner head(HELP_CREATE_OBJ());
    ASSERT_TRUE(head);
    EXPECT_TRUE(framework::objects(head.get()).empty());
    EXPECT_EQ(head.get()->link.next, &head.get()->link);
    EXPECT_EQ(head.get()->link.prev, &head.get()->link);
    EXPECT_TRUE(framework::objects(nullptr).empty());
}

TEST(ListWalk, VisitsObjectsAndParamsInInsertionOrder)
{
    ObjListBuilder list;
    // The path "A." is used twice with different ids, 5 and 15, so the search below shows which of
    // the two it found.
    list.object("A.", 5).param("p1", 6, "x").param("p2", 7, "y").object("B.", 20).object("A.", 15);
    std::vector<std::string> seen;
    for (ObjList &obj : framework::objects(list.get())) {
        seen.push_back(obj.objName);
        for (ParamList &param : framework::params(&obj))
            seen.push_back(param.paramName);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"A.", "p1", "p2", "B.", "A."}));
    // A search stops at the earlier of two equal paths.
    EXPECT_EQ(findObject(list.get(), "A.")->oid, 5);
}

TEST(ListWalk, FailedAllocationLogsOnceAndGivesNull)
{
    LogCapture log(7, 3);
    long before = kivhelper_liveBlocks();
    // Makes the first calloc fail, which is the one for the head.
    kivhelper_failAt(KIV_CALL_CALLOC, 1);
    EXPECT_EQ(HELP_CREATE_OBJ(), nullptr);
    // Ends the injected failure before the checks, so it cannot affect later allocations.
    kivhelper_reset();
    ASSERT_EQ(log.syslog().size(), 1u);
    EXPECT_EQ(log.syslog()[0].priority, 2);
    EXPECT_NE(log.syslog()[0].text.find("voziroruz{HELP_CREATE_OBJ, "), std::string::npos);
    EXPECT_NE(log.syslog()[0].text.find("}: malloc failed\n"), std::string::npos);
    // An equal block count shows that the failed call left nothing allocated.
    EXPECT_EQ(kivhelper_liveBlocks(), before);
}
