// SPDX-License-Identifier: MIT
// The development host's model store: the getObjList answers the library relies on, commit, and the
// model file's text form.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "framework/list_walk.h"
#include "framework/sl_callbacks.h"
#include "kivhelper_testing.h"
#include "model/model_store.h"
#include "model/paths.h"
#include "support/lists.h"
#include "utils/list_owner.h"

using namespace testsupport;

namespace {

// A plain copy of one answered object. The tests compare these after the list itself has been
// freed, so nothing in here may point into the list.
struct Entry {
    std::string name;
    uint16_t oid;
    std::vector<std::pair<std::string, int16_t>> params; // name, id
    std::vector<std::string> values;
};

// Copies the answer in list order, so comparing the result also checks the order. On the way it
// expects objFlags to be 0 on each object, which holds the queries made through ask() to that as
// well.
std::vector<Entry> entries(ObjList *list)
{
    std::vector<Entry> out;
    for (ObjList &obj : framework::objects(list)) {
        Entry e{obj.objName, obj.oid, {}, {}};
        EXPECT_EQ(obj.objFlags, 0u) << obj.objName;
        for (ParamList &p : framework::params(&obj)) {
            e.params.emplace_back(p.paramName, p.paramId);
            e.values.push_back(p.paramValue);
        }
        out.push_back(e);
    }
    return out;
}

// Reduces an answer to its object names, for the cases where which objects came and in what order
// matters more than their parameters.
std::vector<std::string> names(const std::vector<Entry> &list)
{
    std::vector<std::string> out;
    for (const Entry &e : list)
        out.push_back(e.name);
    return out;
}

// Each query test starts from the same small model. Its entries are set out of order and include
// near misses, such as instance 1 beside 12 and names differing in case, so that a sloppy
// comparison changes an answer.
class ModelStoreQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before anything else in the test, since TearDown() compares with it. A difference
        // is checked, not zero, so blocks already live before this test do not count against it.
        liveBefore_ = kivhelper_liveBlocks();
        m.set("Device.DynamicDNS.", "SupportedServices", "dyndns,noip");
        m.set("Device.DynamicDNS.Client.10.", "Enable", "true");
        m.set("Device.DynamicDNS.Client.10.", "X_QUORVA_COM_Interface", "eth1");
        m.set("Device.DynamicDNS.Client.2.", "X_QUORVA_COM_Interface", "eth0");
        m.set("Device.DynamicDNS.Client.2.", "Enable", "false");
        m.set("Device.DynamicDNS.Client.2.Hostname.1.", "Name", "a.example");
        // An instance without parameters. Queries for a parameter must tell it apart from an
        // instance that does not exist.
        m.addObject("Device.DynamicDNS.Client.3.");
        m.set("Device.DynamicDNS.Server.1.", "Name", "Dyn");
        // Differs from Server.1's name by case alone, so a search for "dyn" that ignored case
        // would return two servers where one is expected.
        m.set("Device.DynamicDNS.Server.2.", "Name", "dyn");
        m.set("Device.IP.Interface.3.", "Name", "eth1");
        m.set("Device.IP.Interface.1.", "Name", "eth0");
        // Shares the name eth1 with Interface.3, which gives a search by value two hits. As text
        // "12" sorts before "3", so their order in the answer shows whether instances are compared
        // as numbers.
        m.set("Device.IP.Interface.12.", "Name", "eth1");
    }
    // Fails if a query left list blocks allocated, whether the query succeeded or was refused.
    void TearDown() override { EXPECT_EQ(kivhelper_liveBlocks(), liveBefore_); }

    // Runs one query on a fresh list; the list is freed again before returning.
    std::vector<Entry> ask(const std::string &path, uint32_t option, const std::string &name = "",
                           const std::string &value = "", int expect = 0)
    {
        // The owner frees the list when it goes out of scope. The return value is built before
        // that happens, so entries() still reads live memory.
        utils::ListOwner list(newListHead());
        EXPECT_EQ(m.answer(list.get(), path, option, name, value), expect) << path << " " << name << " " << value;
        return entries(list.get());
    }

    servd::ModelStore m;
    long liveBefore_ = 0;
};

// A subtree query answers with the object named, then what lies below it, in natural order:
// Client.2 with its hostname, then Client.3, then Client.10, although Client.10 was set first.
// Instances without parameters are included.
TEST_F(ModelStoreQuery, SubtreeHoldsEveryObjectAtAndBelowWithAllParameters)
{
    std::vector<Entry> got = ask("Device.DynamicDNS.", GET_OPT_SUBTREE);
    EXPECT_EQ(names(got), (std::vector<std::string>{"Device.DynamicDNS.", "Device.DynamicDNS.Client.2.",
                                                    "Device.DynamicDNS.Client.2.Hostname.1.",
                                                    "Device.DynamicDNS.Client.3.", "Device.DynamicDNS.Client.10.",
                                                    "Device.DynamicDNS.Server.1.", "Device.DynamicDNS.Server.2."}));
    ASSERT_EQ(got.size(), 7u);
    // The object id goes with the kind of object, not the instance: here 1 for the Dynamic DNS
    // object, 5 for a client, 15 for a hostname and 20 for a server. Parameter ids are read within
    // the object's kind, so Name is 18 in a hostname and 22 in a server.
    EXPECT_EQ(got[0].oid, 1);
    EXPECT_EQ(got[0].params, (std::vector<std::pair<std::string, int16_t>>{{"SupportedServices", 4}}));
    EXPECT_EQ(got[1].oid, 5);
    // Parameters in id order, whatever order they were set in.
    EXPECT_EQ(got[1].params,
              (std::vector<std::pair<std::string, int16_t>>{{"Enable", 6}, {"X_QUORVA_COM_Interface", 101}}));
    EXPECT_EQ(got[1].values, (std::vector<std::string>{"false", "eth0"}));
    EXPECT_EQ(got[2].oid, 15);
    EXPECT_EQ(got[2].params, (std::vector<std::pair<std::string, int16_t>>{{"Name", 18}}));
    // Client.3 was added without parameters, so its entry must be there with an empty list and not
    // be left out.
    EXPECT_TRUE(got[3].params.empty());
    EXPECT_EQ(got[5].oid, 20);
    EXPECT_EQ(got[5].params, (std::vector<std::pair<std::string, int16_t>>{{"Name", 22}}));
    // A subtree below one client stays inside it: Client.1 is no prefix of Client.10.
    EXPECT_EQ(names(ask("Device.DynamicDNS.Client.2.", GET_OPT_SUBTREE)),
              (std::vector<std::string>{"Device.DynamicDNS.Client.2.", "Device.DynamicDNS.Client.2.Hostname.1."}));
}

// With "__st__" as the value, a query by parameter looks up the path and does not compare values.
// On a table it returns each instance under its full name, final dot included, with at most the
// one parameter asked for.
TEST_F(ModelStoreQuery, TableByPathMarkListsItsInstancesWithTheOneParameter)
{
    std::vector<Entry> got = ask("Device.DynamicDNS.Client.", GET_OPT_BY_PARAM, "X_QUORVA_COM_Interface", "__st__");
    ASSERT_EQ(names(got), (std::vector<std::string>{"Device.DynamicDNS.Client.2.", "Device.DynamicDNS.Client.3.",
                                                    "Device.DynamicDNS.Client.10."}));
    EXPECT_EQ(got[0].oid, 5);
    EXPECT_EQ(got[0].params, (std::vector<std::pair<std::string, int16_t>>{{"X_QUORVA_COM_Interface", 101}}));
    EXPECT_EQ(got[0].values, (std::vector<std::string>{"eth0"}));
    EXPECT_TRUE(got[1].params.empty()); // Client.3 has no interface
    EXPECT_EQ(got[2].values, (std::vector<std::string>{"eth1"}));
    // The table may be named without its final dot. No client here has a Server value, yet the
    // same three instances come back: a lacking parameter does not drop an instance.
    EXPECT_EQ(names(ask("Device.DynamicDNS.Client", GET_OPT_BY_PARAM, "Server", "__st__")), names(got));
    EXPECT_EQ(names(ask("Device.DynamicDNS.Client.2.Hostname.", GET_OPT_BY_PARAM, "Name", "__st__")),
              (std::vector<std::string>{"Device.DynamicDNS.Client.2.Hostname.1."}));
}

// The same mark on a single instance names the object after its table, without instance number or
// final dot: asking for Interface.3 answers as "Device.IP.Interface". The path may be given with
// or without its final dot.
TEST_F(ModelStoreQuery, InstanceByPathMarkAnswersUnderTheTableNameWithoutDot)
{
    struct Case {
        const char *path;
        const char *table;
        const char *value;
    } cases[] = {
        {"Device.IP.Interface.3.", "Device.IP.Interface", "eth1"},
        {"Device.IP.Interface.3", "Device.IP.Interface", "eth1"},
        {"Device.IP.Interface.12.", "Device.IP.Interface", "eth1"},
        {"Device.DynamicDNS.Server.2.", "Device.DynamicDNS.Server", "dyn"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<Entry> got = ask(c.path, GET_OPT_BY_PARAM, "Name", "__st__");
        ASSERT_EQ(got.size(), 1u) << c.path;
        EXPECT_EQ(got[0].name, c.table) << c.path;
        EXPECT_EQ(got[0].values, (std::vector<std::string>{c.value})) << c.path;
        // "Device." is seven characters long, so index 7 is the first letter after it: 'I' for an
        // IP interface, whose Name has id 201, and otherwise 'D' for a Dynamic DNS server, whose
        // Name has id 22.
        EXPECT_EQ(got[0].params.at(0).second, c.path[7] == 'I' ? 201 : 22) << c.path;
    }
    // A missing instance is an empty answer, not a failure; so is one without the parameter.
    EXPECT_TRUE(ask("Device.IP.Interface.4.", GET_OPT_BY_PARAM, "Name", "__st__").empty());
    // 30 begins with the digits of the existing instance 3, so a match by text prefix would
    // wrongly find an object here.
    EXPECT_TRUE(ask("Device.IP.Interface.30", GET_OPT_BY_PARAM, "Name", "__st__").empty());
    // The instance exists but has no Server, so one object comes back with no parameters. A
    // missing instance gives no object, and a caller can tell the two apart by the size of the
    // answer.
    std::vector<Entry> bare = ask("Device.DynamicDNS.Client.3.", GET_OPT_BY_PARAM, "Server", "__st__");
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_TRUE(bare[0].params.empty());
}

// With an ordinary value the query searches the table and returns the matching instances. Their
// names keep the instance number but lose the final dot, unlike the answers to the path mark.
TEST_F(ModelStoreQuery, ByValueAnswersExactMatchesByPathWithoutDot)
{
    std::vector<Entry> got = ask("Device.IP.Interface.", GET_OPT_BY_PARAM, "Name", "eth1");
    EXPECT_EQ(names(got), (std::vector<std::string>{"Device.IP.Interface.3", "Device.IP.Interface.12"}));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].oid, 200);
    EXPECT_EQ(got[0].params, (std::vector<std::pair<std::string, int16_t>>{{"Name", 201}}));
    EXPECT_EQ(names(ask("Device.DynamicDNS.Server.", GET_OPT_BY_PARAM, "Name", "dyn")),
              (std::vector<std::string>{"Device.DynamicDNS.Server.2"}));
    // A shorter prefix, a trailing blank, another case and the empty string all find nothing.
    // ask() expects the code 0 for them, so no match is a successful query with an empty answer.
    for (const char *miss : {"eth", "eth1 ", "ETH1", ""})
        EXPECT_TRUE(ask("Device.IP.Interface.", GET_OPT_BY_PARAM, "Name", miss).empty()) << miss;
}

// Unknown paths, a malformed instance, a parameter the table does not have and an object that is
// no table all give the invalid-name fault. An unknown option gives the invalid-arguments fault
// even though its path exists.
TEST_F(ModelStoreQuery, QueriesOutsideTheModelFailAndLeaveTheListEmpty)
{
    struct Case {
        const char *path;
        uint32_t option;
        const char *name;
        int code;
    } cases[] = {
        {"Device.Nothing.", GET_OPT_SUBTREE, "", servd::kFaultInvalidName},
        {"", GET_OPT_SUBTREE, "", servd::kFaultInvalidName},
        {"eth1", GET_OPT_BY_PARAM, "Name", servd::kFaultInvalidName},
        {"Device.IP.Interface.x.", GET_OPT_BY_PARAM, "Name", servd::kFaultInvalidName},
        {"Device.IP.Interface.", GET_OPT_BY_PARAM, "Alias", servd::kFaultInvalidName},
        {"Device.DynamicDNS.", GET_OPT_BY_PARAM, "SupportedServices", servd::kFaultInvalidName},
        {"Device.DynamicDNS.", 2, "", servd::kFaultInvalidArguments},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // The fault code is compared inside ask(). What is checked here is that a refused query
        // adds no object to the caller's list.
        EXPECT_TRUE(ask(c.path, c.option, c.name, "__st__", c.code).empty());
    }
}

// A failure of the framework in the middle of an answer must reach the caller as the resources
// fault. The list may be partly filled by then, so its content is not checked, but TearDown()
// still expects the blocks to be freed.
TEST_F(ModelStoreQuery, FrameworkFailureWhileAnsweringIsReported)
{
    // The subtree holds more than two parameters, so the answer gets as far as a second one.
    kivhelper_failAt(KIV_CALL_ADD_PARAM, 2);
    ask("Device.DynamicDNS.", GET_OPT_SUBTREE, "", "", servd::kFaultResources);
    // The helper's state outlives this test's objects, so it is put back before another test runs.
    kivhelper_reset();
}

TEST(ModelStore, KeepsNaturalOrderAndRemovesSubtrees)
{
    servd::ModelStore m;
    // Added out of order, one path without its final dot. Adding Client.10.Hostname.2 first also
    // has to make its parents, Client.10. and the Dynamic DNS object, which are not added by name.
    for (const char *p :
         {"Device.DynamicDNS.Client.10.Hostname.2.", "Device.DynamicDNS.Client.1.",
          "Device.DynamicDNS.Client.10.Hostname.1.", "Device.DynamicDNS.Client.2", "Device.IP.Interface.1."})
        EXPECT_TRUE(m.addObject(p)) << p;
    std::vector<std::string> order;
    for (const servd::Object &o : m.objects())
        order.push_back(o.path);
    EXPECT_EQ(order, (std::vector<std::string>{"Device.DynamicDNS.", "Device.DynamicDNS.Client.1.",
                                               "Device.DynamicDNS.Client.2.", "Device.DynamicDNS.Client.10.",
                                               "Device.DynamicDNS.Client.10.Hostname.1.",
                                               "Device.DynamicDNS.Client.10.Hostname.2.", "Device.IP.Interface.1."}));
    // Client.1 is a text prefix of Client.10, so removal has to go by whole segments; the next
    // check makes sure the longer number survived.
    EXPECT_TRUE(m.removeObject("Device.DynamicDNS.Client.1"));
    EXPECT_NE(m.find("Device.DynamicDNS.Client.10."), nullptr);
    // Removing an object takes what is below it too: both hostnames of Client.10 go with it. A
    // second removal finds nothing and returns false.
    EXPECT_TRUE(m.removeObject("Device.DynamicDNS.Client.10."));
    EXPECT_EQ(m.find("Device.DynamicDNS.Client.10.Hostname.2."), nullptr);
    EXPECT_FALSE(m.removeObject("Device.DynamicDNS.Client.10."));
    // Left are the Dynamic DNS object, Client.2 and Interface.1.
    EXPECT_EQ(m.objects().size(), 3u);

    // Refused in turn: a table without an instance, the instance 0, a leading zero, a table that
    // does not belong to a client, a parameter taken as an object, and an empty segment.
    for (const char *bad : {"Device.DynamicDNS.Client.", "Device.DynamicDNS.Client.0.", "Device.DynamicDNS.Client.01.",
                            "Device.DynamicDNS.Client.1.Server.1.", "Device.IP.Interface.1.Name.", "Device..Client.1."})
        EXPECT_FALSE(m.addObject(bad)) << bad;
    EXPECT_FALSE(m.set("Device.DynamicDNS.Client.1.", "Name", "x")); // Name belongs to hostnames
    EXPECT_TRUE(m.set("Device.DynamicDNS.Client.1.", "Password", "p"));
    // Password is the first parameter although Name was tried before it, so the refused set left
    // nothing behind.
    EXPECT_EQ(m.find("Device.DynamicDNS.Client.1.")->params.at(0).id, 13);
    // The tables are looked up both ways, id to name and name to id, within one kind of object. A
    // path leads to its kind whatever its instance numbers, and also without the final dot.
    EXPECT_EQ(servd::paramNameOf(20, 31), std::string("MaxRetries"));
    EXPECT_EQ(servd::paramIdOf(5, "X_QUORVA_COM_Pid"), 103);
    EXPECT_EQ(servd::objectIdOf("Device.DynamicDNS.Client.4.Hostname.7"), 15);
}

// Natural order compares in place from the segment where two paths first differ: one that is a
// prefix of the other by bytes, not by segments, still compares by whole segments.
TEST(ModelStore, NaturalOrderComparesWholeSegments)
{
    // Each pair is listed in its expected order. Numbers compare by value, so 9 comes before 10,
    // but "9a" is no number: against "10" it is compared as text, where '1' comes before '9'.
    struct Case {
        const char *before, *after;
    } cases[] = {
        {"Device.DynamicDNS.Client.1.", "Device.DynamicDNS.Client.10."},
        {"Device.DynamicDNS.Client.2.", "Device.DynamicDNS.Client.10."},
        {"Device.DynamicDNS.Client.9.Hostname.1.", "Device.DynamicDNS.Client.10."},
        {"Device.DynamicDNS.Client.1.", "Device.DynamicDNS.Client.1.Hostname.1."},
        {"Device.DynamicDNS.Client.10.Hostname.2.", "Device.DynamicDNS.Client.10.Hostname.11."},
        {"Device.DynamicDNS.", "Device.IP."},
        {"Device.DynamicDNS.Client.01.", "Device.DynamicDNS.Client.1."},  // no instance number: as text
        {"Device.DynamicDNS.Client.10.", "Device.DynamicDNS.Client.9a."}, // as text too
        {"Device.DynamicDNS.Client", "Device.DynamicDNS.Client.1."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.before) + " < " + c.after);
        // The three checks together hold the comparison to what sorting needs: true one way, false
        // the other way, and false for a path against itself.
        EXPECT_TRUE(servd::paths::naturalLess(c.before, c.after));
        EXPECT_FALSE(servd::paths::naturalLess(c.after, c.before));
        EXPECT_FALSE(servd::paths::naturalLess(c.before, c.before));
    }
    // A path with its final dot or without it is the same object.
    EXPECT_FALSE(servd::paths::naturalLess("Device.IP.Interface.1.", "Device.IP.Interface.1"));
    EXPECT_FALSE(servd::paths::naturalLess("Device.IP.Interface.1", "Device.IP.Interface.1."));
}

TEST(ModelStore, CommitStoresValuesRemovesDeletedAndRefusesUnknownPaths)
{
    servd::ModelStore m;
    // The starting model. Server.1 and Server.10 are both there so that deleting the first shows
    // whether the second is wrongly taken as part of it.
    m.set("Device.DynamicDNS.Client.1.", "Status", "Disabled");
    m.set("Device.DynamicDNS.Client.1.Hostname.1.", "Name", "h");
    m.set("Device.DynamicDNS.Server.1.", "Name", "s");
    m.set("Device.DynamicDNS.Server.10.", "Name", "t");
    ObjListBuilder req;
    // The third argument is the operation. In this request 2 removes an object, 1 goes with new
    // clients and 4 with changes to existing objects. Client.1 appears twice, once without its
    // final dot and with object id 0, and both entries must reach the same object.
    req.object("Device.DynamicDNS.Client.1.", 5, 4)
        .param("Status", 7, "Connecting")
        .object("Device.DynamicDNS.Client.1", 0, 4)
        .param("X_QUORVA_COM_Pid", 103, "42")
        .object("Device.DynamicDNS.Server.1.", 20, 2)
        .object("Device.DynamicDNS.Client.2.", 5, 1)
        .param("Enable", 6, "true")
        .object("Device.DynamicDNS.Client.3.", 5, 1)
        .param("Enable", 6, "true")
        .object("Device.DynamicDNS.Client.1.Hostname.1.", 15, 4)
        .param("Nmae", 18, "typo")
        .object("Device.Elsewhere.1.", 0, 4)
        .param("X", 0, "y")
        .object("Device.DynamicDNS.Server.7.", 20, 2);
    // The second argument names what this commit may create, here without the final dot. Client.2
    // and Client.3 ask for the same thing, but Client.3 is not named and is refused.
    std::vector<std::string> refused = m.commit(req.get(), {"Device.DynamicDNS.Client.2"});
    // What was refused comes back in request order. A refused object is given by its path, a
    // refused parameter by the object's path with the name appended. One refusal does not stop the
    // entries after it, nor undo those before.
    EXPECT_EQ(refused,
              (std::vector<std::string>{"Device.DynamicDNS.Client.3.", "Device.DynamicDNS.Client.1.Hostname.1.Nmae",
                                        "Device.Elsewhere.1.", "Device.DynamicDNS.Server.7."}));
    EXPECT_EQ(m.value("Device.DynamicDNS.Client.1.", "Status"), "Connecting");
    EXPECT_EQ(m.value("Device.DynamicDNS.Client.1.", "X_QUORVA_COM_Pid"), "42");
    EXPECT_EQ(m.find("Device.DynamicDNS.Server.1."), nullptr);
    EXPECT_NE(m.find("Device.DynamicDNS.Server.10."), nullptr);
    EXPECT_EQ(m.value("Device.DynamicDNS.Client.2.", "Enable"), "true");
    EXPECT_EQ(m.find("Device.DynamicDNS.Client.3."), nullptr);
    // The misspelt "Nmae" carried 18, the id of a hostname's Name. The old value is still there,
    // so a parameter is found by its name and not by its id.
    EXPECT_EQ(m.value("Device.DynamicDNS.Client.1.Hostname.1.", "Name"), "h");
}

// Values that could upset a line-based "key=value" form: blanks at the ends, more equals signs,
// quotes, line ends, backslashes, a NUL, other control bytes, UTF-8, a leading '#' and text that
// looks like a broken escape.
TEST(ModelText, EveryValueRoundTrips)
{
    servd::ModelStore m;
    const std::vector<std::string> values = {"",
                                             " lead and trail ",
                                             "a=b=c",
                                             "'single' \"double\"",
                                             "line1\nline2\r\n",
                                             "back\\slash\\n",
                                             std::string("nul\0byte", 8),
                                             "tab\there\x01\x7f",
                                             "utf8 \xc3\xa4\xe2\x82\xac",
                                             "#not a comment",
                                             "\\x4"};
    const char *params[] = {"Alias",
                            "LastError",
                            "Server",
                            "Interface",
                            "Username",
                            "Password",
                            "Status",
                            "X_QUORVA_COM_Server",
                            "X_QUORVA_COM_Interface",
                            "X_QUORVA_COM_IpAddr",
                            "X_QUORVA_COM_Pid"};
    // Values and parameters are paired by index, so the two lists must stay equally long, and a
    // new value needs a string parameter that takes it.
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_TRUE(m.set("Device.DynamicDNS.Client.1.", params[i], values[i]));
    m.addObject("Device.DynamicDNS.Client.2.Hostname.9.");
    std::string text = m.serialize();
    // One line for each value, and three more for the objects that have no parameter to name them:
    // the Dynamic DNS object, Client.2 and its Hostname.9. A line end that was not escaped would
    // raise the count.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(values.size() + 3)) << text;
    EXPECT_NE(text.find("Device.DynamicDNS.Client.1.Username=line1\\nline2\\r\\n\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Device.DynamicDNS.Client.2.Hostname.9.\n"), std::string::npos) << text;

    servd::ModelStore back;
    std::string error;
    ASSERT_TRUE(servd::ModelStore::parse(text, back, error)) << error;
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(back.value("Device.DynamicDNS.Client.1.", params[i]), values[i]) << params[i];
    EXPECT_NE(back.find("Device.DynamicDNS.Client.2.Hostname.9."), nullptr);
    // Writing the loaded model again must give the same bytes, which also covers order and the
    // objects without parameters.
    EXPECT_EQ(back.serialize(), text);
}

TEST(ModelText, MalformedTextNamesItsLineAndLeavesTheStoreAlone)
{
    struct Case {
        const char *text;
        const char *error;
    } cases[] = {
        {"Device.DynamicDNS.Client.1.Enable=true\nnonsense\n", "line 2: "},
        {"# hand-written\n\nDevice.DynamicDNS.Client.1.Enabel=true\n", "line 3: "},
        {"Device.DynamicDNS.Client.x.Enable=true\n", "line 1: "},
        {"Device.DynamicDNS.Client.1.Enable=tr\\que\n", "line 1: bad escape"},
        {"Device.DynamicDNS.Client.1.Enable=\\x4", "line 1: bad escape"},
        {"Device.DynamicDNS.Client.1.=x\n", "line 1: "},
        {"Device.IP.Interface.1.Name=a\nDevice.IP.Interface.1.Name=b\n", "line 2: "},
        // Given twice with other objects between, the object named alone or as a parent first.
        {"Device.IP.Interface.1.Name=a\nDevice.IP.Interface.2.Name=b\nDevice.IP.Interface.1.Name=c\n",
         "line 3: \"Device.IP.Interface.1.Name\" is given twice"},
        {"Device.DynamicDNS.Client.1.Hostname.1.\nDevice.DynamicDNS.Client.1.Alias=a\n"
         "Device.DynamicDNS.Client.1.Hostname.1.Name=h\nDevice.DynamicDNS.Client.1.Alias=b\n",
         "line 4: \"Device.DynamicDNS.Client.1.Alias\" is given twice"},
        {"Device.IP.Interface.1\n", "line 1: "},
        {"Device.IP.Interface.1.Name =a\n", "line 1: "},
        // What a file never holds raw, comments included, and a value the daemon cannot hold.
        {"Device.IP.Interface.1.Name=a\r\nDevice.IP.Interface.2.Name=b\r\n", "line 1: CR before the line end"},
        {"# made on another system\r\n", "line 1: CR before the line end"},
        {"Device.IP.Interface.1.Name=a\x1b[2Jb\n", "line 1: a raw control byte \\x1b at column 29"},
        {"Device.IP.Interface.1.Name=a\rb\n", "line 1: a raw control byte \\x0d at column 29"},
        {"#\ttabbed\n", "line 1: a raw control byte \\x09 at column 2"},
        {"\nDevice.IP.Interface.1.Name=\x7f\n", "line 2: a raw control byte \\x7f"},
        {"Device.IP.Interface.\x01.Name=a\n", "line 1: a raw control byte \\x01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        servd::ModelStore out;
        // The store passed in already holds something, so a parse that filled it before finding
        // the bad line would be noticed by the last comparison below.
        out.set("Device.IP.Interface.5.", "Name", "kept");
        std::string error;
        EXPECT_FALSE(servd::ModelStore::parse(c.text, out, error)) << c.text;
        // rfind() with position 0 can match at the very start alone, which makes this a prefix
        // test.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
        EXPECT_EQ(out.serialize(), "Device.IP.Interface.5.Name=kept\n") << c.text;
        // The message shows no control byte as it is.
        EXPECT_EQ(std::count_if(error.begin(), error.end(), [](char b) { return b >= 0 && b < 0x20; }), 0) << error;
    }
    // A raw NUL is a control byte like the others.
    const std::string nul("Device.IP.Interface.1.Name=a\0b\n", 31);
    servd::ModelStore out;
    std::string error;
    EXPECT_FALSE(servd::ModelStore::parse(nul, out, error));
    // Columns count from 1: "Device.IP.Interface.1.Name=" takes 27, the 'a' is at 28 and the NUL
    // at 29. The text was built with its length given, as a plain C string would have ended at the
    // NUL.
    EXPECT_EQ(error, "line 1: a raw control byte \\x00 at column 29 (a value holds one escaped: \\t, \\xHH)");
}

// A file someone else wrote may hold its lines in any order: it loads as the same model, in the
// store's order, with what the first line alone would make (the parents) made once.
TEST(ModelText, LoadsTheSameModelWhateverTheOrderOfItsLines)
{
    servd::ModelStore written;
    for (int c : {1, 2, 10, 11})
        for (int h : {1, 2, 9, 10})
            ASSERT_TRUE(
                written.set("Device.DynamicDNS.Client." + std::to_string(c) + ".Hostname." + std::to_string(h) + ".",
                            "Name", "h" + std::to_string(h)));
    // Client.2 gets parameters of its own besides its hostnames, so in a changed order its lines
    // can be apart, with other objects between them.
    written.set("Device.DynamicDNS.Client.2.", "Password", "p");
    written.set("Device.DynamicDNS.Client.2.", "Alias", "two");
    written.set("Device.DynamicDNS.", "ClientNumberOfEntries", "4");
    written.addObject("Device.DynamicDNS.Server.3.");
    written.set("Device.IP.Interface.1.", "Name", "eth0");
    const std::string text = written.serialize();
    std::vector<std::string> lines;
    // Cuts the text after each newline and keeps the newline in the piece, so the pieces can be
    // joined in any order. The text has to end with a newline: otherwise find() would return npos,
    // and npos + 1 is 0, which starts the loop over.
    for (size_t start = 0; start < text.size(); start = text.find('\n', start) + 1)
        lines.push_back(text.substr(start, text.find('\n', start) - start + 1));
    // The order as written and its exact reverse. In the reverse a hostname's line comes before
    // those of its client, so the parent has to be made first and given its parameters later.
    std::vector<std::vector<std::string>> orders = {lines, {lines.rbegin(), lines.rend()}};
    // Seeded shuffles, each with runs of its own in and against the order.
    std::mt19937 rng(20270102);
    // Each round shuffles a fresh copy of the lines, while the generator carries on from the round
    // before. With the two fixed orders that makes 52 texts to load.
    for (int i = 0; i < 50; ++i) {
        std::vector<std::string> shuffled = lines;
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        orders.push_back(shuffled);
    }
    for (const std::vector<std::string> &order : orders) {
        std::string permuted;
        for (const std::string &line : order)
            permuted += line;
        SCOPED_TRACE(permuted);
        servd::ModelStore back;
        std::string error;
        ASSERT_TRUE(servd::ModelStore::parse(permuted, back, error)) << error;
        EXPECT_EQ(back.serialize(), text);
        // An object made once by a child's line and again by its own would show here as a larger
        // count.
        EXPECT_EQ(back.objects().size(), written.objects().size());
        EXPECT_EQ(back.value("Device.DynamicDNS.Client.2.", "Alias"), "two");
    }
}

// The limit applies to the value after unescaping, not to its length in the file: 1023 times
// "\x41" is 4092 characters and is taken, while 1024 times "\n" is 2048 characters and is refused.
TEST(ModelText, AValueTakesAtMost1023BytesOnceUnescaped)
{
    struct Case {
        const char *name;
        std::string value; // as written in the file
        bool taken;
    } cases[] = {
        {"1023 plain bytes", std::string(1023, 'p'), true},
        {"1024 plain bytes", std::string(1024, 'p'), false},
        {"1023 escaped bytes, 4092 in the file",
         [] {
             std::string v;
             for (int i = 0; i < 1023; ++i)
                 v += "\\x41";
             return v;
         }(),
         true},
        {"1024 escaped bytes",
         [] {
             std::string v;
             for (int i = 0; i < 1024; ++i)
                 v += "\\n";
             return v;
         }(),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        servd::ModelStore out;
        std::string error;
        // LastError is a string of no size of its own: only the value field bounds it.
        bool taken = servd::ModelStore::parse("Device.DynamicDNS.Client.1.LastError=" + c.value + "\n", out, error);
        EXPECT_EQ(taken, c.taken) << error;
        // A value at the limit must arrive whole, not cut short. One byte more refuses the file,
        // with the actual length in the message.
        if (taken)
            EXPECT_EQ(out.value("Device.DynamicDNS.Client.1.", "LastError").size(), 1023u);
        else
            EXPECT_EQ(error,
                      "line 1: the value of Device.DynamicDNS.Client.1.LastError is 1024 bytes, longer than 1023");
    }
}

// The loader holds a file to the types of its values, read-only parameters included (their
// access is for a configuration, not for what the daemon keeps); taken as it is, anything goes.
TEST(ModelText, EachValueIsOfItsParametersTypeUnlessTakenAsItIs)
{
    // Each is exactly as long as its parameter allows. One byte is added for the refused cases, so
    // both sides of the limits 64 and 256 are tried.
    const std::string x64(64, 'x'), x256(256, 'u');
    // The refusal is the middle of the message; the line number and key before it and the hint
    // after it are put around it below. A number of the right form but too large is marked "(out
    // of range)", other text is not.
    struct Case {
        std::string key;
        std::string value;
        std::string refusal; // "" when the value is taken
    } cases[] = {
        {"Device.DynamicDNS.Server.1.CheckInterval", "300", ""},
        {"Device.DynamicDNS.Server.1.CheckInterval", "4294967295", ""},
        {"Device.DynamicDNS.Server.1.CheckInterval", "4294967296",
         "takes an unsignedInt, not \"4294967296\" (out of range)"},
        {"Device.DynamicDNS.Server.1.CheckInterval", "abc", "takes an unsignedInt, not \"abc\""},
        {"Device.DynamicDNS.Server.1.RetryInterval", "-1", "takes an unsignedInt, not \"-1\""},
        {"Device.DynamicDNS.Server.1.MaxRetries", " 3", "takes an unsignedInt, not \" 3\""},
        {"Device.DynamicDNS.Server.1.MaxRetries", "", "takes an unsignedInt, not \"\""},
        {"Device.DynamicDNS.Server.1.ServerPort", "65535", ""},
        {"Device.DynamicDNS.Server.1.ServerPort", "65536",
         "takes an unsignedInt[0:65535], not \"65536\" (out of range)"},
        {"Device.DynamicDNS.ClientNumberOfEntries", "two", "takes an unsignedInt, not \"two\""},
        {"Device.DynamicDNS.Server.1.Name", x64, ""},
        {"Device.DynamicDNS.Server.1.Name", x64 + "x", "takes a string(64), not 65 bytes"},
        {"Device.IP.Interface.1.Name", x64 + "x", "takes a string(64), not 65 bytes"},
        {"Device.DynamicDNS.Client.1.Username", x256, ""},
        {"Device.DynamicDNS.Client.1.Password", x256 + "u", "takes a string(256), not 257 bytes"},
        {"Device.DynamicDNS.SupportedServices", std::string(1023, 's'), ""},
        // The empty string, booleans, the supported lists and read-only values are no concern here.
        {"Device.DynamicDNS.Client.1.Alias", "", ""},
        {"Device.DynamicDNS.Client.1.Enable", "maybe", ""},
        {"Device.DynamicDNS.Server.1.ServiceName", "bogus", ""},
        {"Device.DynamicDNS.Client.1.Status", "Updated", ""},
        {"Device.DynamicDNS.Client.1.Hostname.1.LastUpdate", "yesterday", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key + "=" + c.value);
        const std::string text = "Device.IP.Interface.9.Name=eth9\n" + c.key + "=" + c.value + "\n";
        servd::ModelStore checked, asItIs;
        std::string error;
        EXPECT_EQ(servd::ModelStore::parse(text, checked, error), c.refusal.empty());
        if (!c.refusal.empty()) {
            EXPECT_EQ(error, "line 2: " + c.key + " " + c.refusal + " (with --force the file is taken as it is)");
        }
        // The last argument turns the type check off. The same text must then load, whether or not
        // it was refused above, and keep the value unchanged.
        ASSERT_TRUE(servd::ModelStore::parse(text, asItIs, error, false)) << error;
        // Splits at the last dot and leaves the dot with the object:
        // "Device.DynamicDNS.Server.1.Name" becomes "Device.DynamicDNS.Server.1." and "Name".
        size_t dot = c.key.rfind('.');
        EXPECT_EQ(asItIs.value(c.key.substr(0, dot + 1), c.key.substr(dot + 1)), c.value);
    }
}

TEST(ModelStoreCounts, FollowTheInstancesOfTheirTables)
{
    // Instances are counted, not their highest number: hostnames 1 and 7 give 2, and so do clients
    // 1 and 3. A client without hostnames gets a count of 0, not a missing parameter.
    struct Case {
        const char *name;
        std::vector<std::string> objects;
        std::map<std::string, std::string> counts; // "path name" -> value; absent: "<none>"
    } cases[] = {
        {"no Dynamic DNS object: nothing is made for the counts",
         {"Device.IP.Interface.1."},
         {{"Device.DynamicDNS. ClientNumberOfEntries", "<none>"}}},
        {"clients, hostnames and servers",
         {"Device.DynamicDNS.Client.1.Hostname.1.", "Device.DynamicDNS.Client.1.Hostname.7.",
          "Device.DynamicDNS.Client.3.", "Device.DynamicDNS.Server.2."},
         {{"Device.DynamicDNS. ClientNumberOfEntries", "2"},
          {"Device.DynamicDNS. ServerNumberOfEntries", "1"},
          {"Device.DynamicDNS.Client.1. HostnameNumberOfEntries", "2"},
          {"Device.DynamicDNS.Client.3. HostnameNumberOfEntries", "0"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        servd::ModelStore m;
        for (const std::string &path : c.objects)
            ASSERT_TRUE(m.addObject(path));
        // A count out of step, as a hand-written file may have it.
        if (m.find("Device.DynamicDNS."))
            m.set("Device.DynamicDNS.", "ClientNumberOfEntries", "9");
        // Has to replace the wrong 9 with the real number, and in the first case must not create
        // the Dynamic DNS object just to hold a count.
        m.countEntries();
        for (const auto &count : c.counts) {
            // The key holds path and name with a blank between them, and neither part contains
            // one, so the first blank is the place to split.
            std::string path = count.first.substr(0, count.first.find(' '));
            std::string name = count.first.substr(count.first.find(' ') + 1);
            SCOPED_TRACE(count.first);
            EXPECT_EQ(m.has(path, name) ? m.value(path, name) : "<none>", count.second);
        }
    }
    // A deletion is counted as well.
    servd::ModelStore m;
    m.addObject("Device.DynamicDNS.Client.1.Hostname.1.");
    m.addObject("Device.DynamicDNS.Client.1.Hostname.2.");
    m.countEntries();
    ASSERT_EQ(m.value("Device.DynamicDNS.Client.1.", "HostnameNumberOfEntries"), "2");
    m.removeObject("Device.DynamicDNS.Client.1.Hostname.2.");
    // The counts are brought up to date by this call, so it is made again after the removal: two
    // hostnames become one.
    m.countEntries();
    EXPECT_EQ(m.value("Device.DynamicDNS.Client.1.", "HostnameNumberOfEntries"), "1");
}

} // namespace
