// SPDX-License-Identifier: MIT
// The reference gateway and its timed WAN-up cycle.
#include "reference_gateway.h"

#include <stdarg.h>
#include <time.h>

#include <string>

#include "sl/sl_dyndns.h"
#include "model/query_args.h"
#include "support/lists.h"

namespace bench {
namespace {

// The cycle whose run() is in progress. The query callback is a plain function and ignores its
// context argument, so it finds its cycle here; only one cycle can run at a time.
WanUpCycle *gCycle;

double nowNanos()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e9 + ts.tv_nsec;
}

// Stands in the callback table for the daemon's own getObjList. The variable arguments are
// unpacked here, as option directs, because timedQuery() takes a fixed name and value.
extern "C" int timedGetObjList(ObjList *list, void *, const char *path, uint32_t option, ...)
{
    va_list args;
    va_start(args, option);
    const servd::QueryArgs q = servd::readQueryArgs(option, args);
    va_end(args);
    return gCycle->timedQuery(list, path, option, q.name, q.value);
}

} // namespace

void buildGateway(servd::ModelStore &model, int clients, int hostnamesPerClient, int servers)
{
    // The same name that run() sends as conn_ifname and that each client holds as its interface.
    model.set("Device.IP.Interface.1.", "Name", "erouter0");
    model.set("Device.DynamicDNS.", "SupportedServices", "dyndns,qdns,noip,phddns");
    for (int s = 1; s <= servers; ++s) {
        std::string path = "Device.DynamicDNS.Server." + std::to_string(s) + ".";
        model.set(path, "Enable", "true");
        model.set(path, "Name", "srv" + std::to_string(s));
        model.set(path, "ServiceName", s % 2 ? "dyndns" : "qdns");
        model.set(path, "ServerAddress", "update" + std::to_string(s) + ".example.net");
        model.set(path, "SupportedProtocols", "HTTP,HTTPS");
        model.set(path, "Protocol", "HTTPS");
        model.set(path, "CheckInterval", "600");
    }
    // Clients are spread over the servers in turn: with 4 servers, clients 1 to 4 take servers 1
    // to 4 and client 5 takes server 1 again. With any clients, servers must be at least 1, or the
    // remainder divides by zero.
    for (int c = 1; c <= clients; ++c) {
        std::string path = "Device.DynamicDNS.Client." + std::to_string(c) + ".";
        model.set(path, "Enable", "true");
        model.set(path, "Alias", "client" + std::to_string(c));
        model.set(path, "Server", "Device.DynamicDNS.Server." + std::to_string((c - 1) % servers + 1) + ".");
        model.set(path, "X_QUORVA_COM_Server", "srv" + std::to_string((c - 1) % servers + 1));
        model.set(path, "Interface", "Device.IP.Interface.1.");
        model.set(path, "X_QUORVA_COM_Interface", "erouter0");
        // Must differ from the address run() notifies, so that the address counts as new and every
        // hostname starts.
        model.set(path, "X_QUORVA_COM_IpAddr", "198.51.100.1");
        model.set(path, "Username", "user" + std::to_string(c));
        model.set(path, "Password", "secret" + std::to_string(c));
        for (int h = 1; h <= hostnamesPerClient; ++h) {
            std::string host = path + "Hostname." + std::to_string(h) + ".";
            model.set(host, "Enable", "true");
            model.set(host, "Name", "h" + std::to_string(h) + ".c" + std::to_string(c) + ".example.net");
        }
    }
}

WanUpCycle::WanUpCycle(int clients, int hostnamesPerClient, int servers)
    : table_(*daemon_.callbacks()), starts_(clients * hostnamesPerClient)
{
    // table_ is a copy of the daemon's callbacks, so replacing one entry leaves the daemon's own
    // table as it was. The copy needs daemon_ built first, which the order of the members ensures.
    buildGateway(daemon_.model(), clients, hostnamesPerClient, servers);
    table_.getObjList = timedGetObjList;
}

int WanUpCycle::timedQuery(ObjList *list, const char *path, uint32_t option, const char *name, const char *value)
{
    // The sum is never reset; a caller takes the difference around a run to get that run's share.
    double start = nowNanos();
    int rc = daemon_.onGetObjList(list, path, option, name, value);
    daemonNanos_ += nowNanos() - start;
    return rc;
}

size_t WanUpCycle::lastSpawns() const
{
    return lastSpawns_;
}

void WanUpCycle::run()
{
    // Set before the handler is called, since its queries arrive through timedGetObjList().
    gCycle = this;
    testsupport::NotifyList notify;
    notify.add("conn_ifname", "erouter0").add("ipaddr", "203.0.113.9");
    // Zeroed, so objList stays null unless the handler fills it.
    SlData request{};
    request.sid = 22;
    request.ops = SL_OP_NOTIFY;
    request.notifyId = NOTIFY_WAN_UP;
    request.notifyData = notify.get();
    sl_dyndns_handler(&table_, &request);
    // The list is freed without being stored in the model, so the next run finds the old address
    // again and does the same work.
    if (request.objList)
        help_delObj(request.objList, 4, 3);
    // Counted before the recorder is emptied; without clear() the count would add up over the runs
    // instead of covering one cycle.
    lastSpawns_ = scapi_.spawns().size();
    scapi_.clear();
}

} // namespace bench
