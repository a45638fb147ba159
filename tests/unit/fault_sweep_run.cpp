// SPDX-License-Identifier: MIT
// The fault sweep's harness. help_mergeObjList and help_delObj are interposed here for the whole test
// program: they pass every call on and fail only while the sweep has armed them.
#include "unit/fault_sweep.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <unistd.h>

#include <algorithm>

#include "framework/help_objlist.h"
#include "framework/sl_callbacks.h"
#include "model/query_args.h"
#include "sl/launch.h"
#include "sl/sl_dyndns.h"
#include "support/log_capture.h"
#include "support/scapi_recorder.h"
#include "support/write_backs.h"
#include "support/program_services.h"

using namespace testsupport;

namespace faultsweep {
namespace {

// Runs the entry point once against a freshly built gateway with at most one framework call or
// query set to fail and, if asked, one program start, then gathers everything the call left into
// an Outcome. The handler gets a copy of the double's table whose getObjList notes the framework
// counts before and after each query. Merges and frees are counted by the two interposed
// functions, the other framework calls by the helper's own counters. All of this state is global,
// so runs cannot overlap, and set-up, arming, call and read-out must keep their order.
struct Interposed {
    long calls;
    long failAt;
};
Interposed gMerge, gDelObj;
// True just around the entry point, so merges and frees made by the harness or by other tests are
// neither counted nor failed.
bool gCounting = false;

bool interposedFails(Interposed &state)
{
    // The count goes up before the comparison, so calls are numbered from 1 and a failAt of 0
    // matches none.
    return gCounting && ++state.calls == state.failAt;
}

template <typename Fn>
Fn nextDefinition(const char *name)
{
    // RTLD_NEXT skips this program's own definition; a plain lookup could find the interposed
    // function again and recurse without end.
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace
} // namespace faultsweep

// A failed merge has merged nothing; a failed free has still freed the list.
extern "C" int help_mergeObjList(ObjList *dest, ObjList *src)
{
    static auto real = faultsweep::nextDefinition<int (*)(ObjList *, ObjList *)>("help_mergeObjList");
    if (faultsweep::interposedFails(faultsweep::gMerge))
        return -1;
    return real(dest, src);
}

extern "C" int help_delObj(ObjList *list, uint32_t scope, uint32_t depth)
{
    static auto real = faultsweep::nextDefinition<int (*)(ObjList *, uint32_t, uint32_t)>("help_delObj");
    int rc = real(list, scope, depth);
    return faultsweep::interposedFails(faultsweep::gDelObj) ? -1 : rc;
}

namespace faultsweep {
namespace {

// The daemon double's getObjList, with the framework calls made while it answers counted apart.
SlToCall gInnerTable;
// Points into the Outcome of the run in progress, as a plain callback has no other way to reach
// it.
std::vector<QuerySpan> *gSpans;

void kivCounts(long (&out)[3])
{
    for (int kind = 0; kind < 3; ++kind)
        out[kind] = kivhelper_calls(static_cast<KivCall>(kind));
}

int bracketedGetObjList(ObjList *list, void *block, const char *path, uint32_t option, ...)
{
    va_list args;
    va_start(args, option);
    // Variable arguments cannot be handed on to another variadic function, so they are read here
    // and passed again as ordinary ones.
    const servd::QueryArgs q = servd::readQueryArgs(option, args);
    va_end(args);
    QuerySpan span{};
    kivCounts(span.before);
    const char *end = nullptr;
    int rc = option == GET_OPT_BY_PARAM ? gInnerTable.getObjList(list, block, path, option, q.name, q.value, end)
                                        : gInnerTable.getObjList(list, block, path, option, end);
    kivCounts(span.after);
    gSpans->push_back(span);
    return rc;
}

// A syslog text "voziroruz{function, line}:text" as "function: text".
std::string shortLine(const std::string &text)
{
    // The source line number is dropped: "voziroruz{sl_dyndns_handler, 120}:DynDNS ops = 1"
    // becomes "sl_dyndns_handler: DynDNS ops = 1". Text that does not fit this form is kept whole
    // and marked.
    size_t comma = text.find(", ");
    size_t close = text.find("}:");
    if (text.compare(0, 10, "voziroruz{") != 0 || comma == std::string::npos || close == std::string::npos ||
        close < comma)
        return "<no prefix> " + text;
    return text.substr(10, comma - 10) + ": " + text.substr(close + 2);
}

// Standard error (where a noip2 start reports the missing file it removes) goes nowhere meanwhile.
class QuietStderr {
public:
    QuietStderr() : saved_(dup(STDERR_FILENO))
    {
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Text buffered so far still belongs to the real standard error, so it is flushed before
        // the switch; the destructor flushes again so that the quiet text does not come out after
        // the restore.
        fflush(stderr);
        dup2(null, STDERR_FILENO);
        close(null);
    }
    ~QuietStderr()
    {
        fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    // A copy would restore and close the same saved descriptor a second time.
    QuietStderr(const QuietStderr &) = delete;
    QuietStderr &operator=(const QuietStderr &) = delete;

private:
    int saved_;
};

void arm(DaemonDouble &daemon, Fault fault, long k)
{
    // Done for k 0 as well, because a clean run also reports its merge and free counts from zero.
    gMerge = gDelObj = Interposed{0, 0};
    if (k == 0)
        return;
    if (fault == kQuery)
        daemon.failQuery(static_cast<int>(k), kQueryCode);
    else if (fault == kMerge)
        gMerge.failAt = k;
    else if (fault == kDelObj)
        gDelObj.failAt = k;
    else
        kivhelper_failAt(static_cast<KivCall>(fault), k);
}

} // namespace

void buildGateway(servd::ModelStore &m)
{
    m.set("Device.DynamicDNS.", "SupportedServices", programServices());
    m.set("Device.IP.Interface.1.", "Name", "eth1");
    m.set("Device.IP.Interface.2.", "Name", "eth2");
    const char *servers[][3] = {{kS1, "dyn", "dyndns"}, {kS2, "noip-srv", "noip"}, {kS3, "ph", "phddns"}};
    for (auto &s : servers) {
        m.set(s[0], "Enable", "true");
        m.set(s[0], "Name", s[1]);
        m.set(s[0], "ServiceName", s[2]);
    }
    const char *clients[][4] = {{kC1, "alice", "dyn", kS1}, {kC2, "bob", "ph", kS3}};
    for (auto &c : clients) {
        std::string path = c[0];
        m.set(path, "Enable", "true");
        m.set(path, "Username", c[1]);
        m.set(path, "Password", "pw");
        m.set(path, "Server", c[3]);
        m.set(path, "Interface", "Device.IP.Interface.1.");
        m.set(path, "X_QUORVA_COM_Server", c[2]);
        m.set(path, "X_QUORVA_COM_Interface", "eth1");
        m.set(path, "X_QUORVA_COM_IpAddr", "10.0.0.1");
        m.set(path + "Hostname.1.", "Enable", "true");
        m.set(path + "Hostname.1.", "Name", std::string(c[1]) + ".example.org");
        m.set(path + "Hostname.2.", "Enable", "false");
        m.set(path + "Hostname.2.", "Name", std::string(c[1]) + "-off.example.org");
    }
    // A program's report from before: a cycle that stops the programs empties it.
    m.set(kC2, "X_QUORVA_COM_Pid", "4343");
}

Outcome runOnce(const Operation &op, Fault fault, long k, int failedStart)
{
    Outcome out;
    // Taken before the double and the lists exist and compared once the block below has destroyed
    // them, so the difference is what the call leaked.
    long before = kivhelper_liveBlocks();
    {
        DaemonDouble daemon;
        ScapiRecorder recorder;
        LogCapture log(7, 1);
        QuietStderr quiet;
        buildGateway(daemon.model());
        SlData data{};
        data.sid = 7;
        data.ops = op.ops;
        data.notifyId = op.notifyId;
        ObjListBuilder request;
        if (op.request) {
            op.request(request);
            // Ownership goes to the request, as it does with the daemon; the builder would
            // otherwise free a list that the call may have handed over.
            data.objList = request.release();
        }
        NotifyList notify;
        for (const auto &entry : op.notify)
            notify.add(entry.first, entry.second);
        data.notifyData = op.notify.empty() ? nullptr : notify.get();

        // The wrapper calls the original through this copy, while the handler sees the second copy
        // with the entry replaced.
        gInnerTable = *daemon.callbacks();
        SlToCall table = gInnerTable;
        table.getObjList = bracketedGetObjList;
        gSpans = &out.spans;
        // Building the request has used framework calls too. The reset drops them from the counts,
        // and it comes before arming so that it cannot undo the fault.
        kivhelper_reset();
        arm(daemon, fault, k);
        recorder.failSpawn(failedStart, kStartCode, 0);
        // Notes how far each counter had come when the failing start was reached, which lets calls
        // made before it be told from those made after.
        recorder.whenSpawned([&](int nth) {
            if (nth != failedStart)
                return;
            for (int kind = 0; kind < 3; ++kind)
                out.callsBeforeFailedStart[kind] = kivhelper_calls(static_cast<KivCall>(kind));
            out.callsBeforeFailedStart[kQuery] = static_cast<long>(daemon.queries().size());
            out.callsBeforeFailedStart[kMerge] = gMerge.calls;
            out.callsBeforeFailedStart[kDelObj] = gDelObj.calls;
        });
        gCounting = true;
        sl_dyndns_handler(&table, &data);
        gCounting = false;
        for (int kind = 0; kind < 3; ++kind)
            out.calls[kind] = kivhelper_calls(static_cast<KivCall>(kind));
        out.calls[kQuery] = static_cast<long>(daemon.queries().size());
        out.calls[kMerge] = gMerge.calls;
        out.calls[kDelObj] = gDelObj.calls;
        // The counts have been read by now; disarming here keeps an unused fault from hitting the
        // clean-up below.
        kivhelper_reset();
        gSpans = nullptr;

        out.result = data.result;
        for (const SyslogEntry &entry : log.syslog()) {
            out.log.push_back(shortLine(entry.text));
            // In syslog numbering 3 is an error and smaller numbers are more severe, so these are
            // the error and critical lines.
            if (entry.priority <= 3)
                out.lines.push_back(out.log.back());
        }
        // Read through the request, since the call may have replaced or cleared the list, and
        // before the list is freed below.
        out.writes = writeBacks(data.objList);
        out.spawns = recorder.spawns();
        for (const launch::ClientProgram &program : launch::programs())
            out.stops += recorder.killCount(program.name);
        out.queries = daemon.queries();
        out.listGone = data.objList == nullptr;
        out.reportedNone = daemon.reported().empty();
        // The daemon owns the request's list and whatever it was handed; the double frees the latter.
        const std::vector<ObjList *> &handed = daemon.reported();
        // If the request's own list was reported, the double frees it, and freeing it here too
        // would be a second time.
        if (data.objList && std::find(handed.begin(), handed.end(), data.objList) == handed.end())
            help_delObj(data.objList, 4, 3);
        // Both globals would outlive what they point to: a list the double is about to free and
        // the table on this stack.
        gpxErrObj = nullptr;
        pxSlToCall = nullptr;
    }
    out.leaked = kivhelper_liveBlocks() - before;
    return out;
}

} // namespace faultsweep
