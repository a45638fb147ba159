// SPDX-License-Identifier: MIT
// The entry point: log refresh, which operation the bits select, get classification, uninit.
#include <gtest/gtest.h>

#include "sl/launch.h"
#include "sl/sl_dyndns.h"
#include "utils/model_ids.h"
#include "support/lists.h"
#include "support/log_capture.h"
#include "support/scapi_recorder.h"

using namespace testsupport;

namespace {

// A callback table that answers the log setting from a script and fails every query.
struct ScriptedDaemon {
    // Calls the entry point directly with a scripted callback table and judges it by the result in
    // the request, the captured log lines, the recorded program starts and stops, and the globals
    // it leaves. The script is held in static members because the table takes plain function
    // pointers, which carry no object. Queries fail throughout, so what is tested is the choice of
    // operation and the handling around it, not a working update. The fixture supplies a fresh
    // script and recorder for each test and puts the log globals back.
    static std::vector<uint32_t> settings; // answers in turn; the last one repeats
    // The sid of each ask in order; its size is also the number of asks.
    static std::vector<uint16_t> sids;
    static uint32_t getLogSetting(uint16_t sid)
    {
        sids.push_back(sid);
        // An empty script answers 0, which makes the handler keep the level and type already set,
        // such as those chosen by a LogCapture.
        uint32_t value = settings.empty() ? 0 : settings.front();
        // The last answer stays in place: {1, 64, 72} gives 1, 64, 72, 72 and so on, and {73}
        // gives 73 each time.
        if (settings.size() > 1)
            settings.erase(settings.begin());
        return value;
    }
    static int getObjList(ObjList *, void *, const char *, uint32_t, ...) { return -1; }
    SlToCall table{};
    ScriptedDaemon()
    {
        // Static members survive from one test to the next, so answers and sids left there are
        // dropped first.
        settings.clear();
        sids.clear();
        table.getLogSetting = getLogSetting;
        table.getObjList = getObjList;
    }
};
std::vector<uint32_t> ScriptedDaemon::settings;
std::vector<uint16_t> ScriptedDaemon::sids;

SlData request(uint32_t ops, uint16_t sid = 7)
{
    SlData data{};
    data.sid = sid;
    data.ops = ops;
    // A value no test expects, so a handler that forgets to write the result is noticed.
    data.result = 12345;
    return data;
}

class Dispatch : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The handler and the tests change these globals, which outlive the fixture.
        unvoziroruzLogLevel = 5;
        unvoziroruzLogType = 1;
    }
    ScriptedDaemon daemon;
    ScapiRecorder scapi;
};

} // namespace

// Each pair sets two neighbours in the priority order, so the cases chain together: 0x6 puts init
// (4) before modify (2), 0x12 modify before notify (16), 0x11 notify before get (1), 0x9 get
// before uninit (8), and 0x808 uninit before the log level (0x800), which then runs alone.
TEST_F(Dispatch, OnlyTheFirstSetBitInPriorityOrderRuns)
{
    struct Case {
        uint32_t ops;
        const char *runs;
    } cases[] = {
        {0x6, "Init function: ops = 6\n"},
        {0x12, "Modify function: ops = 18\n"},
        {0x11, "Notify function: ops = 17 ID = 0 \n"},
        {0x9, "Get function: ops = 9\n"},
        {0x808, "UnInit function: ops = 2056\n"},
        {0x800, "Log Level [7] Log Type [3]\n"},
    };
    const char *all[] = {"}:Init function", "}:Modify function", "}:Notify function",
                         "}:Get function",  "}:UnInit function", "}:Log Level"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.runs);
        LogCapture log(7, 3);
        SlData data = request(c.ops);
        sl_dyndns_handler(&daemon.table, &data);
        EXPECT_TRUE(log.contains(c.runs)) << c.ops;
        int operations = 0;
        // Adds 1 per operation seen, however many lines that operation wrote, so a sum of 1 means
        // that no second operation ran.
        for (const char *name : all)
            operations += log.syslogCount(name) > 0;
        EXPECT_EQ(operations, 1) << c.ops;
        EXPECT_EQ(pxSlToCall, &daemon.table);
    }
}

TEST_F(Dispatch, InitReportsSuccessWhateverTheCycleReturns)
{
    // The cycle's query fails here; init still answers 0.
    SlData data = request(SL_OP_INIT | SL_OP_MODIFY);
    // The modify bit is set as well, but init comes first in the order and decides the result.
    sl_dyndns_handler(&daemon.table, &data);
    EXPECT_EQ(data.result, 0);
    EXPECT_EQ(gpxSlData, nullptr);
    EXPECT_EQ(gunSid, 7u);
}

TEST_F(Dispatch, UnknownOperationIsRefusedWithRollbackLine)
{
    for (uint32_t ops : {0x0u, 0x20u, 0x400u}) {
        LogCapture log(7, 1);
        SlData data = request(ops);
        sl_dyndns_handler(&daemon.table, &data);
        EXPECT_EQ(data.result, -10);
        const auto &lines = log.syslog();
        // Stops here if the number differs, because the checks below index up to lines[3].
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_NE(lines[1].text.find("}:Operation is not implemented by dyndns SL\n"), std::string::npos);
        EXPECT_EQ(lines[1].priority, 3);
        EXPECT_NE(lines[2].text.find("}:Operation is not successfull, requesting rollback\n"), std::string::npos);
        EXPECT_NE(lines[3].text.find("voziroruz{sl_dyndns_handler, "), std::string::npos);
        EXPECT_NE(lines[3].text.find("}:DynDNS ops = " + std::to_string(ops) + " Returns [-10]\n"), std::string::npos);
    }
}

// The first answer decides whether there is a setting at all; level and type are then asked for
// separately. With the single answer 73, both come from the same value: level 7 and type 3.
TEST_F(Dispatch, LogSettingIsAskedThriceAndSplitIntoLevelAndType)
{
    ScriptedDaemon::settings = {73};
    SlData data = request(SL_OP_LOGLEVEL, 42);
    {
        LogCapture log(5, 1);
        sl_dyndns_handler(&daemon.table, &data);
        EXPECT_EQ(unvoziroruzLogLevel, 7);
        EXPECT_EQ(unvoziroruzLogType, 3);
        EXPECT_TRUE(log.contains("Log Level [7] Log Type [3]\n"));
        // The setting holds from the call's first line on, which the old level 5 held back.
        ASSERT_FALSE(log.syslog().empty());
        EXPECT_NE(log.syslog()[0].text.find("}:DynDNS Handler function: ops = 2048\n"), std::string::npos);
    }
    EXPECT_EQ(ScriptedDaemon::sids, (std::vector<uint16_t>{42, 42, 42}));
    EXPECT_EQ(data.result, 0);

    // Level from the second answer, type from the third.
    ScriptedDaemon::settings = {1, 64, 72};
    // The first answer, 1, shows up in neither value: 64 gives level 6 and 72 gives type 2.
    sl_dyndns_handler(&daemon.table, &data);
    EXPECT_EQ(unvoziroruzLogLevel, 6);
    EXPECT_EQ(unvoziroruzLogType, 2);
}

TEST_F(Dispatch, ZeroLogSettingKeepsTheOldOne)
{
    unvoziroruzLogLevel = 5;
    unvoziroruzLogType = 1;
    ScriptedDaemon::settings = {0};
    SlData data = request(SL_OP_LOGLEVEL);
    sl_dyndns_handler(&daemon.table, &data);
    EXPECT_EQ(unvoziroruzLogLevel, 5);
    EXPECT_EQ(unvoziroruzLogType, 1);
    // A zero first answer ends the refresh, so the two further asks are not made.
    EXPECT_EQ(ScriptedDaemon::sids.size(), 1u);
}

namespace {

// The ids right beside each range of the model's parameter ids that are none of them: the object
// ids and the next free numbers, wherever the table puts them.
std::vector<int16_t> idsBesideTheParameters()
{
    std::vector<int16_t> ids;
    for (const model::IdRange &range : model::kParameterIds)
        for (int id : {range.first - 1, range.last + 1})
            if (!model::isParameterId(static_cast<int16_t>(id)))
                ids.push_back(static_cast<int16_t>(id));
    return ids;
}

} // namespace

TEST_F(Dispatch, GetRefusesTheFirstModelParameterAndLooksNoFurther)
{
    struct Case {
        std::vector<int16_t> firstObject, secondObject;
        int result;
        size_t secondObjectLines; // the second object is looked at only when the first passes
    } cases[] = {
        {idsBesideTheParameters(), {-3, 0}, 0, 1},
        {{1, 5}, {101, 13}, -201, 1},
        {{0, 2}, {}, -201, 0},
        {{31}, {}, -201, 0},
        {{100}, {}, -201, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        ObjListBuilder list;
        list.object("Device.DynamicDNS.Client.1.", 5);
        for (int16_t id : c.firstObject)
            list.param("P" + std::to_string(id), id, "v" + std::to_string(id));
        list.object("Device.DynamicDNS.Server.1.", 20);
        for (int16_t id : c.secondObject)
            list.param("P" + std::to_string(id), id, "v" + std::to_string(id));

        LogCapture log(7, 1);
        SlData data = request(SL_OP_GET);
        data.objList = list.get();
        gpxSlData = nullptr;
        gunSid = 99;
        sl_dyndns_handler(&daemon.table, &data);
        EXPECT_EQ(data.result, c.result);
        EXPECT_EQ(gunSid, 99u);
        EXPECT_EQ(log.syslogCount("}:ObjName is Device.DynamicDNS.Client.1.\n"), 1u);
        EXPECT_EQ(log.syslogCount("}:ObjName is Device.DynamicDNS.Server.1.\n"), c.secondObjectLines);
        EXPECT_EQ(log.syslogCount("Invalid parameter request"), c.result ? 1u : 0u);
    }
}

TEST_F(Dispatch, GetRefusalNamesTheParameterButMasksThePassword)
{
    ObjListBuilder list;
    list.object("Device.DynamicDNS.Client.1.", 5).param("Password", 13, "s3cret").param("Username", 12, "bob");
    LogCapture log(7, 3);
    SlData data = request(SL_OP_GET);
    data.objList = list.get();
    sl_dyndns_handler(&daemon.table, &data);
    EXPECT_EQ(data.result, -201);
    EXPECT_TRUE(log.contains("Invalid parameter request : Parameter Name  Password, Value ****  \n"));
    EXPECT_FALSE(log.contains("s3cret"));
    // Username follows the refused Password in the same object and is not reached.
    EXPECT_FALSE(log.contains("Username"));

    ObjListBuilder second;
    second.object("Device.DynamicDNS.Server.1.", 20).param("Name", 22, "home");
    // Without this, lines from the first call could satisfy the check on the second.
    log.clear();
    data.objList = second.get();
    sl_dyndns_handler(&daemon.table, &data);
    EXPECT_TRUE(log.contains("Invalid parameter request : Parameter Name  Name, Value home  \n"));
}

TEST_F(Dispatch, GetOfAnEmptyOrAbsentListSucceeds)
{
    ObjListBuilder empty;
    // The cast gives both elements of the braced list the same type, which the loop needs to
    // deduce one.
    for (ObjList *list : {static_cast<ObjList *>(nullptr), empty.get()}) {
        SlData data = request(SL_OP_GET);
        data.objList = list;
        sl_dyndns_handler(&daemon.table, &data);
        EXPECT_EQ(data.result, 0);
    }
}

TEST_F(Dispatch, UninitStopsEveryProgramEzIpupdateFirst)
{
    SlData data = request(SL_OP_UNINIT, 3);
    gpxSlData = &data + 1; // must be left alone
    sl_dyndns_handler(&daemon.table, &data);
    EXPECT_EQ(data.result, 0);
    EXPECT_EQ(gunSid, 3u);
    EXPECT_EQ(gpxSlData, &data + 1);
    std::vector<std::string> stops;
    for (const ScapiEvent &event : scapi.events())
        stops.push_back((event.kind == ScapiEvent::KillAll ? "stop " : "spawn ") + event.text + " " +
                        std::to_string(event.signal));
    std::vector<std::string> table;
    for (const launch::ClientProgram &program : launch::programs())
        table.push_back(std::string("stop ") + program.name + " " + std::to_string(program.stopSignal));
    EXPECT_EQ(stops, table);
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.front(), "stop ez-ipupdate 9");
    gpxSlData = nullptr;
}

TEST_F(Dispatch, UnknownNotificationDoesNothing)
{
    LogCapture log(7, 1);
    SlData data = request(SL_OP_NOTIFY);
    data.notifyId = 99;
    sl_dyndns_handler(&daemon.table, &data);
    EXPECT_EQ(data.result, 0);
    EXPECT_EQ(data.objList, nullptr);
    EXPECT_TRUE(scapi.events().empty());
    EXPECT_EQ(log.syslogCount("Notification received"), 0u);
    EXPECT_EQ(log.syslog().size(), 3u);
}

TEST_F(Dispatch, EachNotificationIsNamedInTheLog)
{
    struct Case {
        uint32_t id;
        const char *line;
    } cases[] = {
        {73, "}:WAN UP Notification received.\n"},
        {74, "}:WAN DOWN Notification received.\n"},
        {58, "}:WAN DEL Notification received.\n"},
        {138, "}:Status update Notification received.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        LogCapture log(7, 1);
        // The notification carries an empty list, so the operation has nothing to work on and
        // still answers 0.
        NotifyList empty;
        SlData data = request(SL_OP_NOTIFY);
        data.notifyId = c.id;
        data.notifyData = empty.get();
        sl_dyndns_handler(&daemon.table, &data);
        EXPECT_EQ(data.result, 0);
        ASSERT_FALSE(log.syslog().empty());
        EXPECT_EQ(log.syslog()[0].priority, 6);
        // The prefix is 29 characters: 10 for the opening, 17 for the function name and 2 for the
        // comma and space.
        EXPECT_EQ(log.syslog()[0].text.substr(0, 29), "voziroruz{sl_dyndns_handler, ");
        EXPECT_EQ(log.syslogCount("}:DynDNS Handler function: ops = 16\n"), 1u);
        // The notify routine logs one line beyond its entry line: the one that names the
        // notification.
        EXPECT_EQ(log.syslogCount("voziroruz{sl_dyndns_notify, "), log.syslogCount("}:Notify function") + 1);
        size_t lines = 0;
        for (const SyslogEntry &entry : log.syslog())
            if (entry.text.find(c.line) != std::string::npos) {
                ++lines;
                EXPECT_EQ(entry.priority, 7);
                // Searching backwards from position 0 can match at the very start alone, so this
                // is a prefix test.
                EXPECT_EQ(entry.text.rfind("voziroruz{sl_dyndns_notify, ", 0), 0u);
            }
        EXPECT_EQ(lines, 1u);
    }
}
