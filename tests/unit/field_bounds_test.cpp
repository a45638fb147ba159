// SPDX-License-Identifier: MIT
// What the daemon hands in is read within its fields' widths, even when a field holds no NUL, and
// every path the library hands to the framework fits the field it is copied into.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <memory>
#include <string>

#include "framework/list_walk.h"
#include "kivhelper_testing.h"
#include "sl/sl_dyndns.h"
#include "support/daemon_double.h"
#include "support/lists.h"
#include "support/log_capture.h"
#include "support/scapi_recorder.h"
#include "support/write_backs.h"
#include "unit/respawn_fixture.h"
#include "unit/utils_request_scope.h"
#include "utils/model_ids.h"
#include "utils/utils.h"

using namespace testsupport;

namespace {

// Fills a field to its last byte. The bytes right behind it in the record are made '~' where the
// layout allows, so a read past the field shows up as a ~ in what the library made of it.
template <size_t N>
void fill(char (&field)[N], char c)
{
    memset(field, c, N);
}

void fillParam(ParamList *param, char c, int16_t id = 0x7e7e)
{
    fill(param->paramValue, c);
    param->paramId = id;
    memset(param->reserved, '~', sizeof param->reserved);
}

std::string repeat(char c, size_t n)
{
    return std::string(n, c);
}

} // namespace

TEST(FieldBounds, UnterminatedFieldsOfARequestAreReadWithinTheirWidth)
{
    ScapiRecorder scapi;
    DaemonDouble daemon;
    LogCapture log(7, 1);
    ObjListBuilder request;
    request.object("Device.DynamicDNS.Client.1.", 5).param("Username", 12, "");
    ObjList *obj = findObject(request.get(), "Device.DynamicDNS.Client.1.");
    ParamList *param = findParam(obj, "Username");
    fill(obj->objName, 'o');
    obj->sid = 0x7e7e; // "~~" right behind the name
    fill(param->paramName, 'n');
    fillParam(param, 'v', 12); // a refused id; its bytes would show as \x0c

    SlData get{};
    get.ops = SL_OP_GET;
    get.objList = request.get();
    daemon.call(get);
    EXPECT_EQ(get.result, -201);
    EXPECT_EQ(log.syslogCount("}:ObjName is " + repeat('o', 256) + "\n"), 1u);
    EXPECT_EQ(log.syslogCount("}:Invalid parameter request : Parameter Name  " + repeat('n', 256) + ", Value " +
                              repeat('v', 1024) + "  \n"),
              1u);
    EXPECT_EQ(log.all().find('~'), std::string::npos);
}

TEST(FieldBounds, UnterminatedValuesAreCheckedWithinTheirWidth)
{
    // Blocks of exactly a field's width: a read past them is a fault under the address sanitizer.
    std::unique_ptr<char[]> value(new char[PARAM_VALUE_LEN]);
    memset(value.get(), 't', PARAM_VALUE_LEN);
    std::unique_ptr<char[]> name(new char[OBJ_NAME_LEN]);
    memset(name.get(), '.', OBJ_NAME_LEN);

    LogCapture log(7, 1);
    int32_t flag = 7;
    EXPECT_EQ(utils_getBool(value.get(), &flag), -217);
    EXPECT_EQ(flag, 7);
    EXPECT_EQ(log.syslogCount("}:Error: Reading Bool Val [" + repeat('t', 1024) + "]\n"), 1u);

    // A list holding the value's first 1023 characters: only a value that ends there is one of it.
    ObjListBuilder stored;
    stored.object("Device.DynamicDNS.", 1).param("SupportedServices", 4, repeat('t', 1023));
    EXPECT_EQ(utils_validateSupportedList(stored.get(), 1, 4, value.get()), -217);

    RequestScope scope(SL_OP_NOTIFY);
    NotifyList report;
    report.add("obj_name", "Device.DynamicDNS.Client.1.").add("Pid", "");
    fillParam(report.last(), 'p');
    EXPECT_EQ(utils_updateStatus(report.get()), 0);
    EXPECT_EQ(log.syslogCount("}:PID Received [" + repeat('p', 1024) + "]\n"), 1u);
    EXPECT_EQ(log.all().find('~'), std::string::npos);
}

TEST_F(RespawnTest, NamesThatFillTheirFieldsStillMatch)
{
    addServer(kS1, "dyn");
    addClient(kC1);
    addHostname(kC1H1, "a");
    // The server's Name and the client's X_QUORVA_COM_Server, each 1024 bytes without a NUL.
    daemon.afterAnswer([](ObjList *list) {
        for (ObjList &obj : framework::objects(list))
            for (ParamList &param : framework::params(&obj))
                if ((obj.oid == 20 && param.paramId == 22) || (obj.oid == 5 && param.paramId == 100))
                    fillParam(&param, 'n', param.paramId);
    });
    EXPECT_EQ(run(SL_OP_INIT), 0);
    EXPECT_EQ(cycleLines("Matched Server: " + std::string(kS1) + "\n"), 1u);
    EXPECT_EQ(starts().size(), 1u);
}

// A notification names the interface in a field of its own: compared whole with the client's, each
// filling its field or one of them a byte short of it, or with the last byte different.
TEST_F(RespawnTest, InterfaceNamesThatFillTheirFieldsAreComparedWhole)
{
    struct Case {
        const char *what;
        size_t client;   // bytes of 'i' in the client's X_QUORVA_COM_Interface, NUL after them if room
        size_t notified; // bytes of 'i' in the notification's conn_ifname
        char last;       // the notified name's last byte
        bool taken;
    } cases[] = {
        {"same name, both filling their fields", PARAM_VALUE_LEN, PARAM_VALUE_LEN, 'i', true},
        {"the notified name a byte shorter", PARAM_VALUE_LEN, PARAM_VALUE_LEN - 1, 'i', false},
        {"the client's name a byte shorter", PARAM_VALUE_LEN - 1, PARAM_VALUE_LEN, 'i', false},
        {"both a byte shorter", PARAM_VALUE_LEN - 1, PARAM_VALUE_LEN - 1, 'i', true},
        {"the last byte different", PARAM_VALUE_LEN, PARAM_VALUE_LEN, 'j', false},
    };
    auto fillTo = [](char(&value)[PARAM_VALUE_LEN], size_t n, char last) {
        memset(value, 0, sizeof value);
        memset(value, 'i', n);
        value[n - 1] = last;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        startOver();
        daemon.afterAnswer([&](ObjList *list) {
            for (ObjList &obj : framework::objects(list))
                for (ParamList &param : framework::params(&obj))
                    if (obj.oid == model::kClientOid && param.paramId == model::kClientXInterfaceId)
                        fillTo(param.paramValue, c.client, 'i');
        });
        NotifyList notify;
        notify.add("ipaddr", "10.9.9.9").add("conn_ifname", "");
        ParamList *name = notify.last();
        ASSERT_NE(name, nullptr);
        fillTo(name->paramValue, c.notified, c.last);
        recorder.clear();
        log->clear();
        EXPECT_EQ(run(SL_OP_NOTIFY, nullptr, &notify), 0);
        EXPECT_EQ(cycleLines("Wan Down Received for the interface."), c.taken ? 0u : 1u);
        // Taken, the address is written (the start of so long a name is refused: its line is too long).
        const std::vector<std::string> written = writes();
        EXPECT_EQ(std::count(written.begin(), written.end(), writeBack(kC1, "X_QUORVA_COM_IpAddr", "10.9.9.9", 102)),
                  c.taken ? 1 : 0);
        daemon.afterAnswer(nullptr);
    }
}

TEST(FieldBounds, PathsLongerThanTheirFieldAreRefusedWithNothingWritten)
{
    const std::string undotted = "Device.DynamicDNS.Client." + repeat('c', 300);
    const std::string dotted = undotted + ".";
    // A path buffer of the notification's width, or an object name full to its last byte, which
    // the address sanitizer guards: only the field is read, so its final "." is never seen.
    enum Buffer {
        Wide,
        FullField
    };
    struct Case {
        const char *what;
        const std::string &path;
        Buffer buffer;
        bool errorRecord;
    } cases[] = {
        {"write-back, wide buffer, with its dot", dotted, Wide, false},
        {"write-back, wide buffer, without its dot", undotted, Wide, false},
        {"write-back, full field", dotted, FullField, false},
        {"error record, wide buffer, with its dot", dotted, Wide, true},
        {"error record, wide buffer, without its dot", undotted, Wide, true},
        {"error record, full field", dotted, FullField, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        char wide[PARAM_VALUE_LEN] = {};
        std::unique_ptr<char[]> full(new char[OBJ_NAME_LEN]);
        char *path = c.buffer == Wide ? wide : full.get();
        memcpy(path, c.path.data(), c.buffer == Wide ? c.path.size() : size_t{OBJ_NAME_LEN});
        RequestScope scope(SL_OP_MODIFY);
        LogCapture log(7, 1);
        kivhelper_reset();
        int rc = c.errorRecord ? utils_updateErrForParam(path, "Status", "Invalid Parameter value", -217)
                               : utils_updateParamValueinDB(path, "Status", 7, "Error", 4);
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(std::string(path, c.buffer == Wide ? strlen(wide) : size_t{OBJ_NAME_LEN}),
                  c.buffer == Wide ? c.path : c.path.substr(0, OBJ_NAME_LEN));
        EXPECT_EQ(kivhelper_calls(KIV_CALL_ADD_OBJ), 0);
        EXPECT_EQ(objectCount(c.errorRecord ? gpxErrObj : scope.request.objList), 0u);
        // The field holds no final "." and no room for one: the lines of a path of 255 characters
        // come first, then the line of a path that does not fit.
        std::vector<std::string> lines;
        for (const SyslogEntry &entry : log.syslog())
            if (entry.priority <= 3)
                lines.push_back(entry.text.substr(entry.text.find("}:") + 2));
        const std::vector<std::string> want = {"Not Enough memory to concat string dest[256] src [1] BufSize [256]\n",
                                               "String Concatanation :[" + undotted.substr(0, 256) +
                                                   "][.][256] failed\n",
                                               "Path [" + dotted.substr(0, 40) + "...] does not fit in 256 bytes, " +
                                                   (c.errorRecord ? "not recorded\n" : "not written\n")};
        EXPECT_EQ(lines, want);
    }

    const std::string shown = "Path [" + dotted.substr(0, 40) + "...] does not fit in 256 bytes, ";
    // A status report about such an object writes nothing either.
    RequestScope scope(SL_OP_NOTIFY);
    LogCapture log(7, 1);
    NotifyList report;
    report.add("obj_name", dotted).add("Status", "Updated");
    EXPECT_EQ(utils_updateStatus(report.get()), -1);
    EXPECT_EQ(objectCount(scope.request.objList), 0u);
    EXPECT_EQ(log.syslogCount("}:" + shown + "not written\n"), 1u);
}

TEST(FieldBounds, UnterminatedNameOfARefusedParameterIsRecordedWithinItsWidth)
{
    DaemonDouble daemon;
    daemon.model().set("Device.DynamicDNS.", "SupportedServices", "dyndns");
    ScapiRecorder scapi;
    ObjListBuilder change;
    change.object("Device.DynamicDNS.Client.1.", 5).param("Enable", 6, "maybe");
    ParamList *enable = findParam(findObject(change.get(), "Device.DynamicDNS.Client.1."), "Enable");
    fill(enable->paramName, 'n'); // the value's "maybe" stands right behind it

    LogCapture log(7, 1);
    SlData modify{};
    modify.ops = SL_OP_MODIFY;
    modify.objList = change.release();
    daemon.call(modify);
    EXPECT_EQ(modify.result, -217);
    ASSERT_EQ(daemon.reported().size(), 1u);
    const std::string name = repeat('n', 255);
    EXPECT_EQ(writeBacks(daemon.reported()[0]), (std::vector<std::string>{writeBack("Device.DynamicDNS.Client.1.", name,
                                                                                    "Invalid Parameter value", -217)}));
    EXPECT_EQ(log.syslogCount("pcParamName:[" + name + "] pcParamValue:[Invalid Parameter value]\n"), 1u);
    EXPECT_EQ(log.all().find("nmaybe"), std::string::npos);
}
