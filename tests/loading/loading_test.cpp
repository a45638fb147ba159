// SPDX-License-Identifier: MIT
// The library loaded as a daemon with several service libraries loads it: another library that
// exports the same names (rival_library.cpp) is loaded first with RTLD_GLOBAL, and the daemon itself
// exports a `notify` of its own (it is linked -rdynamic). Whatever comes first in the process, the
// descriptor and its tables, the cycle, the validation and the call state must be the library's.
// ctest runs this program in a process table of its own, and its stops and starts go to the
// recording scapi twin besides, so nothing of the machine is stopped.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdarg.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "framework/help_objlist.h"
#include "framework/sl_callbacks.h"
#include "framework/sl_data.h"
#include "framework/sl_id.h"
#include "model/model_store.h"
#include "model/query_args.h"
#include "support/lists.h"
#include "support/model_paths.h"
#include "support/scapi_recorder.h"

// The daemon's own table of that name, which the process's global scope offers before any library's.
extern "C" __attribute__((visibility("default"))) const uint32_t notify[4] = {99, 98, 97, 96};

#ifdef __SANITIZE_ADDRESS__
// The program, the rival and the library define the same names on purpose.
extern "C" __attribute__((visibility("default"))) const char *__asan_default_options();
extern "C" const char *__asan_default_options()
{
    return "detect_odr_violation=0";
}
#endif

using namespace testsupport;

namespace {

servd::ModelStore gModel;
std::vector<ObjList *> gReported;

// The request of the call in progress, and where the library's and the rival's gpxSlData live.
const SlData *gRequest = nullptr;
SlData *const *gOwnSlData = nullptr;
SlData *const *gRivalSlData = nullptr;
// Whether every query of the call saw the request in the library's own gpxSlData and none in the rival's.
bool gOwnSlDataHeld = true;
bool gRivalSlDataUntouched = true;

int getObjList(ObjList *list, void *block, const char *path, uint32_t option, ...)
{
    (void)block;
    va_list args;
    va_start(args, option);
    const servd::QueryArgs q = servd::readQueryArgs(option, args);
    va_end(args);
    gOwnSlDataHeld = gOwnSlDataHeld && *gOwnSlData == gRequest;
    gRivalSlDataUntouched = gRivalSlDataUntouched && *gRivalSlData == nullptr;
    if (!path)
        return servd::kFaultInvalidArguments;
    return gModel.answer(list, path, option, q.name ? q.name : "", q.value ? q.value : "");
}

int reportErrObj(ObjList *list, const char *name)
{
    (void)name;
    gReported.push_back(list);
    return 0;
}

// Level 7, no sink: the setting reaches the library, nothing is written.
uint32_t getLogSetting(uint16_t sid)
{
    (void)sid;
    return 70;
}

struct Flags {
    int mode;
    const char *name;
};

const Flags kFlags[] = {{RTLD_NOW | RTLD_LOCAL, "NowLocal"},
                        {RTLD_NOW | RTLD_GLOBAL, "NowGlobal"},
                        {RTLD_LAZY | RTLD_LOCAL, "LazyLocal"},
                        {RTLD_LAZY | RTLD_GLOBAL, "LazyGlobal"}};

using Handler = void (*)(SlToCall *, SlData *);

class BesideARival : public ::testing::TestWithParam<Flags> {
protected:
    static void SetUpTestSuite()
    {
        rival_ = dlopen(LOADING_RIVAL_LIB, RTLD_NOW | RTLD_GLOBAL);
        ASSERT_NE(rival_, nullptr) << dlerror();
    }

    void SetUp() override
    {
        ASSERT_NE(rival_, nullptr);
        lib_ = dlopen(LOADING_LIBRARY, GetParam().mode);
        ASSERT_NE(lib_, nullptr) << dlerror();
        handler_ = reinterpret_cast<Handler>(dlsym(lib_, "sl_dyndns_handler"));
        ASSERT_NE(handler_, nullptr);
        table_.reportErrObj = reportErrObj;
        table_.getLogSetting = getLogSetting;
        table_.getObjList = getObjList;
        gModel = servd::ModelStore();
        gModel.set("Device.DynamicDNS.", "SupportedServices", "dyndns,qdns,noip,phddns");
        gReported.clear();
        *rivalCalls() = 0;
        gOwnSlData = own<SlData *>("gpxSlData");
        gRivalSlData = rivals<SlData *>("gpxSlData");
        gOwnSlDataHeld = gRivalSlDataUntouched = true;
    }

    void TearDown() override
    {
        for (ObjList *list : gReported)
            help_delObj(list, 4, 3);
        gReported.clear();
        if (lib_) {
            dlclose(lib_);
            // Gone, so that the next case binds it anew with its own flags.
            EXPECT_EQ(dlopen(LOADING_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr);
        }
    }

    template <typename T>
    T *own(const char *name)
    {
        void *address = dlsym(lib_, name);
        EXPECT_NE(address, nullptr) << name;
        return static_cast<T *>(address);
    }
    template <typename T>
    T *rivals(const char *name)
    {
        void *address = dlsym(rival_, name);
        EXPECT_NE(address, nullptr) << name;
        return static_cast<T *>(address);
    }
    int *rivalCalls() { return rivals<int>("rival_calls"); }

    SlData call(uint32_t ops, ObjList *list = nullptr, uint32_t notifyId = 0, ParamList *notifyData = nullptr)
    {
        SlData request{};
        request.sid = 7;
        request.ops = ops;
        request.objList = list;
        request.notifyId = notifyId;
        request.notifyData = notifyData;
        gRequest = &request;
        handler_(&table_, &request);
        gRequest = nullptr;
        return request;
    }

    // One enabled Client on eth1 with one enabled Hostname, served by an enabled dyndns Server.
    void configureOneClient()
    {
        gModel.set(kS1, "Enable", "true");
        gModel.set(kS1, "Name", "dyn");
        gModel.set(kS1, "ServiceName", "dyndns");
        gModel.set(kC1, "Enable", "true");
        gModel.set(kC1, "Username", "alice");
        gModel.set(kC1, "Password", "pw");
        gModel.set(kC1, "X_QUORVA_COM_Server", "dyn");
        gModel.set(kC1, "X_QUORVA_COM_Interface", "eth1");
        gModel.set(kC1H1, "Enable", "true");
        gModel.set(kC1H1, "Name", "home.example.org");
    }

    static void *rival_;
    void *lib_ = nullptr;
    Handler handler_ = nullptr;
    SlToCall table_{};
    ScapiRecorder scapi_;
};

void *BesideARival::rival_ = nullptr;

std::vector<std::string> events(const ScapiRecorder &scapi)
{
    std::vector<std::string> out;
    for (const ScapiEvent &event : scapi.events()) {
        if (event.kind == ScapiEvent::KillAll)
            out.push_back("stop " + event.text + " " + std::to_string(event.signal));
        else
            out.push_back("start " + event.text.substr(0, event.text.find(' ')));
    }
    return out;
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_P(BesideARival, DescriptorAndItsTablesAreTheLibrarysOwn)
{
    // The process does offer other definitions of these names first.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "notify"), static_cast<const void *>(notify));
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "supported"), dlsym(rival_, "supported"));
    EXPECT_NE(dlsym(rival_, "supported"), dlsym(lib_, "supported"));

    const SlId *id = own<const SlId>("_sl_id");
    ASSERT_NE(id, nullptr);
    EXPECT_STREQ(id->name, "sl_dyndns");
    EXPECT_EQ(static_cast<const void *>(id->supported), dlsym(lib_, "supported"));
    EXPECT_EQ(static_cast<const void *>(id->depends), dlsym(lib_, "depends"));
    EXPECT_EQ(static_cast<const void *>(id->notify), dlsym(lib_, "notify"));
    ASSERT_EQ(id->supportedCount, 4u);
    const char *const paths[] = {"Device.DynamicDNS.", "Device.DynamicDNS.Client.",
                                 "Device.DynamicDNS.Client.Hostname.", "Device.DynamicDNS.Server."};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(id->supported[i], paths[i]) << i;
    EXPECT_EQ(id->dependsCount, 0u);
    ASSERT_EQ(id->notifyCount, 4u);
    const uint32_t ids[] = {73, 74, 58, 138};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(id->notify[i], ids[i]) << i;
}

TEST_P(BesideARival, ValidationIsTheLibrarysOwn)
{
    ObjListBuilder request;
    request.object(kC1, 5).param("Enable", 6, "maybe");
    SlData refused = call(SL_OP_MODIFY, request.release());

    // Refused through the library's own utils_getBool, with its own error list, which the
    // library's own gpxErrObj holds until the next modify.
    EXPECT_EQ(refused.result, -217);
    ASSERT_EQ(gReported.size(), 1u);
    EXPECT_EQ(refused.objList, gReported[0]);
    EXPECT_EQ(valueOf(refused.objList, kC1, "Enable"), "Invalid Parameter value");
    EXPECT_EQ(*own<ObjList *>("gpxErrObj"), gReported[0]);
    EXPECT_EQ(*rivals<ObjList *>("gpxErrObj"), nullptr);
    EXPECT_TRUE(gOwnSlDataHeld);
    EXPECT_TRUE(gRivalSlDataUntouched);
    EXPECT_EQ(*rivalCalls(), 0);
    EXPECT_TRUE(scapi_.events().empty()); // a refused modify stops nothing
}

TEST_P(BesideARival, CycleAndCallStateAreTheLibrarysOwn)
{
    configureOneClient();
    SlData init = call(SL_OP_INIT);
    EXPECT_EQ(init.result, 0);
    EXPECT_EQ(valueOf(init.objList, kC1, "Status"), "Connecting");
    // One cycle: every program of the library's table stopped once, then the one start.
    const std::vector<std::string> oneCycle = events(scapi_);
    ASSERT_FALSE(oneCycle.empty());
    EXPECT_EQ(oneCycle.back(), "start ez-ipupdate");
    const std::set<std::string> stops(oneCycle.begin(), oneCycle.end() - 1);
    EXPECT_EQ(stops.size(), oneCycle.size() - 1);
    EXPECT_EQ(stops.count("stop ez-ipupdate 9"), 1u);
    for (const std::string &stop : stops)
        EXPECT_EQ(stop.rfind("stop ", 0), 0u) << stop;
    ASSERT_EQ(scapi_.spawns().size(), 1u);
    EXPECT_TRUE(contains(scapi_.spawns()[0], "--host 'home.example.org'")) << scapi_.spawns()[0];
    EXPECT_TRUE(contains(scapi_.spawns()[0], "--obj_name 'Device.DynamicDNS.Client.1.Hostname.1.'"));
    help_delObj(init.objList, 4, 3);

    scapi_.clear();
    NotifyList up;
    up.add("conn_ifname", "eth1").add("ipaddr", "192.0.2.7");
    SlData wanUp = call(SL_OP_NOTIFY, nullptr, NOTIFY_WAN_UP, up.get());
    EXPECT_EQ(wanUp.result, 0);
    EXPECT_EQ(valueOf(wanUp.objList, kC1, "X_QUORVA_COM_IpAddr"), "192.0.2.7");
    EXPECT_EQ(events(scapi_), oneCycle);
    help_delObj(wanUp.objList, 4, 3);

    // The call state and the log setting were kept in the library's own globals.
    EXPECT_TRUE(gOwnSlDataHeld);
    EXPECT_TRUE(gRivalSlDataUntouched);
    EXPECT_EQ(*own<SlToCall *>("pxSlToCall"), &table_);
    EXPECT_EQ(*own<SlData *>("gpxSlData"), nullptr);
    EXPECT_EQ(*own<uint32_t>("gunSid"), 7u);
    EXPECT_EQ(*own<uint16_t>("unvoziroruzLogLevel"), 7);
    EXPECT_EQ(*own<uint16_t>("unvoziroruzLogType"), 0);
    EXPECT_EQ(*rivals<SlToCall *>("pxSlToCall"), nullptr);
    EXPECT_EQ(*rivals<uint32_t>("gunSid"), 0u);
    EXPECT_EQ(*rivals<uint16_t>("unvoziroruzLogLevel"), 1);
    EXPECT_EQ(*rivalCalls(), 0);
}

INSTANTIATE_TEST_SUITE_P(Flags, BesideARival, ::testing::ValuesIn(kFlags),
                         [](const ::testing::TestParamInfo<Flags> &info) { return std::string(info.param.name); });
