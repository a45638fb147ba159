// SPDX-License-Identifier: MIT
// One input drives the entry point end to end: operation bits, notification, a request list and a
// stored model are decoded from the bytes; the daemon double answers queries, spawns are recorded
// and never run. Whatever the input, nothing may crash or be left unfreed.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/data_model.h"
#include "kivhelper_testing.h"
#include "sl/sl_dyndns.h"
#include "support/daemon_double.h"
#include "support/lists.h"
#include "support/scapi_recorder.h"

using namespace testsupport;

// The system log is not the fuzzer's to fill.
extern "C" void syslog(int, const char *, ...) {}

namespace {

// Every parameter name of the model, each once (Enable is a name of three objects).
const std::vector<const char *> kParamNames = [] {
    std::vector<const char *> names;
    // Duplicates are found by text with strcmp, not by pointer, so equal names from different rows
    // collapse into one entry. The scan is quadratic but runs just once, at static initialization.
    for (const DmParam &row : DM_PARAMS)
        if (std::none_of(names.begin(), names.end(), [&](const char *n) { return strcmp(n, row.name) == 0; }))
            names.push_back(row.name);
    return names;
}();
// The last entry packs a quote, a semicolon, two forms of command substitution, a backslash and a
// newline, so values that would change a shell line also come up without the fuzzer having to
// discover them.
const char *const kValues[] = {"",
                               "0",
                               "1",
                               "true",
                               "FALSE",
                               "yes",
                               "dyndns",
                               "qdns",
                               "noip",
                               "phddns",
                               "dyndns,qdns,noip,phddns",
                               "UDP,TCP",
                               "TCP",
                               "eth1",
                               "wan0",
                               "home",
                               "120",
                               "-5",
                               "Device.DynamicDNS.Server.1.",
                               "Device.IP.Interface.1",
                               "a'b;$(x)`y`\\\n"};
const char *const kNotifyNames[] = {"conn_ifname", "ipaddr", "obj_name", "Status", "LastError", "Pid"};
const uint32_t kNotifyIds[] = {NOTIFY_WAN_UP, NOTIFY_WAN_DOWN, NOTIFY_WAN_DEL, NOTIFY_STATUS_UPDATE};

// N is deduced from the array, so tables can grow without touching the calls. The range includes
// both ends, hence N - 1.
template <size_t N>
std::string pick(FuzzedDataProvider &in, const char *const (&table)[N])
{
    return table[in.ConsumeIntegralInRange<size_t>(0, N - 1)];
}

std::string pick(FuzzedDataProvider &in, const std::vector<const char *> &table)
{
    // The table must not be empty: size() - 1 would wrap to the largest size_t and the index would
    // run past the end.
    return table[in.ConsumeIntegralInRange<size_t>(0, table.size() - 1)];
}

// Mostly values the library reacts to; sometimes arbitrary bytes up to past the 1024 bound.
std::string value(FuzzedDataProvider &in)
{
    // Two of the four draws land in default, so about half the values come from the table. Once
    // the input is used up the draw is 0 and the value is an empty string.
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return in.ConsumeRandomLengthString(1100);
    case 1:
        // Lengths 1000 to 1100 straddle PARAM_VALUE_LEN, so 1023 characters still fit with the
        // terminator and 1024 do not. Only the length is taken from the input, which makes long
        // values cheap to reach.
        return std::string(in.ConsumeIntegralInRange<size_t>(1000, 1100), 'v');
    default:
        return pick(in, kValues);
    }
}

std::string instance(FuzzedDataProvider &in)
{
    // Going up to 11 also yields two-digit instance numbers.
    return std::to_string(in.ConsumeIntegralInRange(1, 11));
}

// Model paths of every kind, with or without the final ".", or anything at all.
std::string path(FuzzedDataProvider &in)
{
    std::string p;
    switch (in.ConsumeIntegralInRange(0, 6)) {
    case 0:
        p = "Device.DynamicDNS.";
        break;
    case 1:
    case 2:
        p = "Device.DynamicDNS.Client." + instance(in) + ".";
        break;
    case 3:
        p = "Device.DynamicDNS.Client." + instance(in) + ".Hostname." + instance(in) + ".";
        break;
    case 4:
        p = "Device.DynamicDNS.Server." + instance(in) + ".";
        break;
    case 5:
        p = "Device.IP.Interface." + instance(in) + ".";
        break;
    default:
        // Returns at once because this string may be empty, and pop_back below needs at least one
        // character.
        return in.ConsumeRandomLengthString(300);
    }
    // Both draws must be true, so roughly one model path in four loses its final dot.
    if (in.ConsumeBool() && in.ConsumeBool())
        p.pop_back();
    return p;
}

uint16_t oidFor(const std::string &p)
{
    // Hostname has to be tested before Client, since a path such as
    // "Device.DynamicDNS.Client.2.Hostname.1." contains both words. A path like
    // "Device.IP.Interface.3." matches nothing and gets 0.
    if (p.find("Hostname") != std::string::npos)
        return DM_OBJ_HOSTNAME;
    if (p.find("Client") != std::string::npos)
        return DM_OBJ_CLIENT;
    if (p.find("Server") != std::string::npos)
        return DM_OBJ_SERVER;
    return p.rfind("Device.DynamicDNS", 0) == 0 ? DM_OBJ_DYNAMIC_DNS : 0;
}

void fillModel(FuzzedDataProvider &in, servd::ModelStore &model)
{
    int sets = in.ConsumeIntegralInRange(0, 40);
    // Stops when the input runs out; further rounds would only repeat the same default draws.
    for (int i = 0; i < sets && in.remaining_bytes(); ++i)
        model.set(path(in), pick(in, kParamNames), value(in));
}

void fillRequest(FuzzedDataProvider &in, ObjListBuilder &request)
{
    int objects = in.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < objects && in.remaining_bytes(); ++i) {
        std::string p = path(in);
        // Half the objects get the oid that fits their path; the others may contradict it, so path
        // and oid cannot be assumed to agree.
        uint16_t oid = in.ConsumeBool() ? oidFor(p) : in.ConsumeIntegral<uint16_t>();
        // Flags from 0 to 7 cover every combination of the OBJ_FLAG bits 1, 2 and 4.
        request.object(p, oid, in.ConsumeIntegralInRange<uint32_t>(0, 7), in.ConsumeIntegral<uint16_t>());
        int params = in.ConsumeIntegralInRange(0, 6);
        for (int j = 0; j < params; ++j) {
            std::string name = in.ConsumeBool() ? pick(in, kParamNames) : in.ConsumeRandomLengthString(300);
            // Name and id are drawn independently and may disagree. The upper bound goes one past
            // DM_CLIENT_X_PID to try the id just after it.
            int16_t id = in.ConsumeBool() ? in.ConsumeIntegralInRange<int16_t>(0, DM_CLIENT_X_PID + 1)
                                          : in.ConsumeIntegral<int16_t>();
            request.param(name, id, value(in));
        }
    }
}

void fillNotification(FuzzedDataProvider &in, NotifyList &notify)
{
    int entries = in.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < entries; ++i)
        notify.add(in.ConsumeBool() ? pick(in, kNotifyNames) : in.ConsumeRandomLengthString(300), value(in));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The console sink may be switched on by the input; its text is not wanted.
    if (!freopen("/dev/null", "w", stdout))
        return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    // Taken anew for each input, before anything is built, so the check at the end measures this
    // run alone.
    const long baseline = kivhelper_liveBlocks();
    {
        // The inner block makes the doubles, the builder and the notification list go out of scope
        // before the blocks are counted again.
        DaemonDouble daemon;
        ScapiRecorder scapi;
        // The setting is level * 10 + type, so 79 stands for level 7 with type 9, and 0 for no
        // logging.
        daemon.setLogSetting(in.ConsumeIntegralInRange<uint32_t>(0, 79));

        SlData request{};
        request.sid = in.ConsumeIntegral<uint16_t>();
        // Either arbitrary bits, or exactly one operation from SL_OP_GET to SL_OP_NOTIFY with
        // SL_OP_LOGLEVEL optionally added: a shift of 4 gives 0x10, or 0x810 with the log bit.
        request.ops = in.ConsumeBool() ? in.ConsumeIntegral<uint32_t>()
                                       : (1u << in.ConsumeIntegralInRange(0, 4)) | (in.ConsumeBool() ? 0x800 : 0);
        request.notifyId =
            in.ConsumeBool() ? kNotifyIds[in.ConsumeIntegralInRange(0, 3)] : in.ConsumeIntegral<uint32_t>();

        fillModel(in, daemon.model());
        ObjListBuilder requestList;
        fillRequest(in, requestList);
        NotifyList notify;
        fillNotification(in, notify);
        // After release() this function has to see that the list is freed. A null list is tried as
        // well.
        request.objList = in.ConsumeBool() ? requestList.release() : nullptr;
        request.notifyData = notify.get();

        if (in.ConsumeBool())
            daemon.failQuery(in.ConsumeIntegralInRange(1, 8), in.ConsumeBool() ? -1 : in.ConsumeIntegral<int8_t>());
        kivhelper_reset();
        // Armed only after the model and lists are decoded, so building them cannot use up the
        // injected failure.
        if (in.ConsumeBool())
            kivhelper_failAt(static_cast<KivCall>(in.ConsumeIntegralInRange(0, 2)), in.ConsumeIntegralInRange(1, 40));
        if (in.ConsumeBool())
            scapi.failSpawn(in.ConsumeIntegralInRange(1, 4), -1, in.ConsumeIntegral<int8_t>());

        daemon.call(request);
        // Clears the injected failure before the cleanup below calls the helper library again.
        kivhelper_reset();

        // The request's list is the daemon's to free, unless it is the error list it was handed.
        bool reported = false;
        // Compares with objList as it stands after the call, since a failed modify can leave the
        // error list there. Freeing a list that was also reported would free it twice.
        for (ObjList *list : daemon.reported())
            reported |= list == request.objList;
        if (request.objList && !reported)
            help_delObj(request.objList, 4, 3);
    }
    // A count below the baseline fails too, so blocks freed once too often are caught along with
    // leaks. The abort makes libFuzzer keep the input.
    if (kivhelper_liveBlocks() != baseline) {
        fprintf(stderr, "object-list blocks left unfreed: %ld\n", kivhelper_liveBlocks() - baseline);
        abort();
    }
    return 0;
}
