// SPDX-License-Identifier: MIT
// The respawn cycle: reads the whole Dynamic DNS subtree, lays a modify over it once validated, and
// starts one client program for every enabled hostname of every enabled client whose named server
// is enabled. Every program is stopped first, so none is left over or doubled: a modify stops them
// once it is validated, init and a WAN notification before their first start. On a notification
// the clients whose interface got a new address start again, and so, after the walk however it
// ended, does everything else the stop ended. The model then says what runs: a client the walk
// reached and started nothing for gets a Status that says so, and once the programs were stopped
// no Pid names one of them.
#include "sl/respawn.h"

#include <string.h>

#include <string_view>

#include "framework/list_walk.h"
#include "log/log.h"
#include "sl/launch.h"
#include "sl/respawn_values.h"
#include "sl/sl_dyndns.h"
#include "utils/db_query.h"
#include "utils/list_create.h"
#include "utils/list_owner.h"
#include "utils/model_ids.h"
#include "utils/object_lookup.h"
#include "utils/result_codes.h"
#include "utils/text.h"
#include "utils/utils.h"
#include "utils/write_rows.h"

namespace respawn {
namespace {

constexpr const char kSubtree[] = "Device.DynamicDNS.";

// The walk brings the clients in line with the configuration; the restart after a notification's
// walk starts again only the programs its stop ended.
enum class Pass {
    Walk,
    Restart
};

// Every client reads every server. The first servers of the list are read once per cycle, on the
// first walk that meets them, and kept in the order met; the list does not change while the cycle
// walks it, so a later walk meets them in the same order.
constexpr size_t kServersKept = 16;

struct Cycle {
    SlData *request;
    ObjList *list;
    uint32_t ops;
    Pass pass;
    char sNotifyIpAddr[PARAM_VALUE_LEN];
    bool stopped;                // the programs have been stopped, once for the cycle
    const ObjList *failedClient; // the client whose start failed last; its Status stays "Error"
    // Starts the walk reached, counted for the clients that take the notified address; the
    // restart passes over as many of theirs, in the same order: those the walk made.
    unsigned walkStarts;
    unsigned restartSeen;
    // The client the walk is at: whether an enabled server matched it, and the starts made for it.
    bool clientMatched;
    unsigned clientStarts;
    ServerValues servers[kServersKept];
    size_t serversRead;
};

bool isDeleted(const ObjList &obj)
{
    return (obj.objFlags & OBJ_FLAG_DELETE) != 0;
}

void logDeleted(const ObjList &obj)
{
    SL_LOG_INFO_AS(kLogAs, "Object is Set to delete [%.256s].", obj.objName);
}

// The path a client's hostnames begin with, before their dot: the client's without a final dot.
std::string_view ownerPathOf(const ObjList &client)
{
    std::string_view path = text::field(client.objName);
    if (!path.empty() && path.back() == '.')
        path.remove_suffix(1);
    return path;
}

// A hostname belongs to the client when its path begins with the client's path and a dot, so
// Client.1 never takes the hostnames of Client.10, with or without final dots in the stored paths.
// The compare stays inside the field: a path that fills it holds no dot after it.
bool belongsTo(const ObjList &host, std::string_view ownerPath)
{
    return ownerPath.size() < sizeof host.objName && memcmp(host.objName, ownerPath.data(), ownerPath.size()) == 0 &&
           host.objName[ownerPath.size()] == '.';
}

void stopPrograms(Cycle &cycle)
{
    launch::stopAll(kLogAs);
    cycle.stopped = true;
}

// The notified address: the last "ipaddr" entry.
void readNotifiedAddress(Cycle &cycle)
{
    for (ParamList &param : framework::params(cycle.request->notifyData))
        if (strncmp(param.paramName, "ipaddr", PARAM_NAME_LEN) == 0)
            text::copyBounded(cycle.sNotifyIpAddr, param.paramValue);
}

bool onNotifiedInterface(const Cycle &cycle, const ClientValues &client)
{
    for (ParamList &param : framework::params(cycle.request->notifyData))
        if (strncmp(param.paramName, "conn_ifname", PARAM_NAME_LEN) == 0 &&
            text::field(param.paramValue) == client.ifName)
            return true;
    return false;
}

// The clients a notification's walk starts: on the notified interface, with a new address.
bool takesTheNotifiedAddress(const Cycle &cycle, const ClientValues &client)
{
    return onNotifiedInterface(cycle, client) && std::string_view(cycle.sNotifyIpAddr) != client.ipAddr;
}

int writeStatus(ObjList &obj, int16_t id, const char *pcValue)
{
    return writerows::write(kLogAs, obj.objName, {{"Status", id, pcValue, "Status", "Status"}});
}

// Whether the restart starts this hostname: not when the walk did, nor when no program runs it.
bool restartTakes(Cycle &cycle, const ClientValues &client, const ServerValues &server)
{
    if (takesTheNotifiedAddress(cycle, client) && cycle.restartSeen++ < cycle.walkStarts)
        return false;
    return launch::programFor(server.serviceName) != nullptr;
}

int startHostname(Cycle &cycle, const ClientValues &client, const ServerValues &server, const Intervals &numbers,
                  const HostnameValues &host)
{
    if (cycle.pass == Pass::Restart && !restartTakes(cycle, client, server))
        return 0;
    if (cycle.pass == Pass::Walk)
        ++cycle.clientStarts;
    // Once per cycle, before its first start: programs of an earlier life of the library or of an
    // earlier cycle would run beside the new ones; stopping before every start would end the
    // programs just started. A service that selects no program starts nothing, so it stops
    // nothing either; a start refused later (its line too long) still asks for its program, and
    // what ran on the old values must not go on.
    if (!cycle.stopped && launch::programFor(server.serviceName))
        stopPrograms(cycle);
    if (cycle.failedClient != client.obj)
        if (int nRet = writeStatus(*client.obj, model::kClientStatusId, "Connecting"))
            return nRet;

    DdnsLaunchArgs args{};
    args.serviceName = server.serviceName;
    args.clientObjName = text::field(client.obj->objName);
    args.hostObjName = text::field(host.obj->objName);
    args.hostName = host.name;
    args.userName = client.userName;
    args.password = client.password;
    args.ifName = client.ifName;
    args.maxRetries = numbers.maxRetries;
    args.retryInterval = numbers.retryInterval;
    args.checkInterval = numbers.checkInterval;
    // A restart is not behind the notified address: it starts as init does.
    args.notifyIpAddr = cycle.pass == Pass::Walk ? cycle.sNotifyIpAddr : "";
    if (cycle.pass == Pass::Walk && takesTheNotifiedAddress(cycle, client))
        ++cycle.walkStarts;
    // A service that names no program starts nothing and changes nothing.
    if (launch::start(args).outcome != launch::Outcome::Failed)
        return 0;
    // A start that failed refuses nothing: the change is committed, so the database holds what
    // runs, and the two statuses tell which start did not.
    cycle.failedClient = client.obj;
    if (int nRet = writeStatus(*host.obj, model::kHostnameStatusId, "Error"))
        return nRet;
    return writeStatus(*client.obj, model::kClientStatusId, "Error");
}

// The restart reads quietly: what does not read was logged by the walk, or the walk never came
// to it and the next cycle's walk reports it.
EnableReport enableReport(const Cycle &cycle)
{
    return cycle.pass == Pass::Walk ? EnableReport::Logged : EnableReport::Quiet;
}

// The walk ends at the first failure; the restart passes over what fails and starts the rest.
int endsTheWalk(const Cycle &cycle, int nRet)
{
    return cycle.pass == Pass::Walk ? nRet : 0;
}

int walkHostnames(Cycle &cycle, const ClientValues &client, const ServerValues &server)
{
    const Intervals numbers = intervalsOf(server);
    const std::string_view ownerPath = ownerPathOf(*client.obj);
    for (ObjList &obj : framework::objects(cycle.list)) {
        if (obj.oid != model::kHostnameOid || !belongsTo(obj, ownerPath))
            continue;
        if (isDeleted(obj)) {
            logDeleted(obj);
            continue;
        }
        HostnameValues host;
        int nRet = gatherHostname(obj, host, enableReport(cycle));
        if (nRet == 0 && host.enabled)
            nRet = startHostname(cycle, client, server, numbers, host);
        else if (nRet == 0 && cycle.pass == Pass::Walk)
            nRet = writeStatus(obj, model::kHostnameStatusId, "Disabled");
        if (int e = endsTheWalk(cycle, nRet))
            return e;
    }
    return 0;
}

// A server without a Name serves no client, not even one whose Server is empty.
bool isServerOf(const ServerValues &server, const ClientValues &client)
{
    return server.name.data() && server.name == client.serverName;
}

// Points server at the values of the live server met index-th on a walk: those kept from the first
// walk that met it, or read into local once the cycle keeps no more. 0, or the code of an Enable
// that is no boolean.
int readServer(Cycle &cycle, size_t index, ObjList &obj, ServerValues &local, const ServerValues *&server)
{
    if (index < cycle.serversRead && cycle.servers[index].obj == &obj) {
        server = &cycle.servers[index];
        return 0;
    }
    const bool keep = index == cycle.serversRead && index < kServersKept;
    ServerValues &into = keep ? cycle.servers[index] : local;
    if (int e = gatherServer(obj, into, enableReport(cycle)))
        return e;
    cycle.serversRead += keep ? 1 : 0;
    server = &into;
    return 0;
}

int walkServers(Cycle &cycle, const ClientValues &client)
{
    size_t index = 0;
    for (ObjList &obj : framework::objects(cycle.list)) {
        if (obj.oid != model::kServerOid)
            continue;
        if (isDeleted(obj)) {
            logDeleted(obj);
            continue;
        }
        ServerValues local;
        const ServerValues *server = nullptr;
        if (int e = readServer(cycle, index++, obj, local, server)) {
            if (cycle.pass == Pass::Walk)
                return e;
            continue;
        }
        if (!isServerOf(*server, client) || !server->enabled)
            continue;
        if (cycle.pass == Pass::Walk)
            cycle.clientMatched = true;
        SL_LOG_DEBUG_AS(kLogAs, "Matched Server: %.256s\n", obj.objName);
        if (int nRet = walkHostnames(cycle, client, *server))
            return nRet;
    }
    return 0;
}

// A client whose walk started nothing has nothing running: its Status says why, after what the walk
// wrote for it. No enabled server matched it: a configuration that cannot work. One matched, but
// none of its hostnames is enabled: it has nothing to keep up to date.
int markNothingStarted(const Cycle &cycle, ObjList &obj)
{
    if (cycle.clientStarts != 0)
        return 0;
    return writeStatus(obj, model::kClientStatusId, cycle.clientMatched ? "Disabled" : "Error_Misconfigured");
}

// 0 to go on with the next client, else the code that ends the cycle.
int handleClient(Cycle &cycle, ObjList &obj)
{
    if (isDeleted(obj)) {
        logDeleted(obj);
        return 0;
    }
    ClientValues client;
    if (int e = gatherClient(obj, client, EnableReport::Logged))
        return e;
    if (!client.enabled || client.ifName.empty()) {
        SL_LOG_DEBUG_AS(kLogAs, "No Interface present, No need to proceed.\n");
        return writeStatus(obj, model::kClientStatusId, "Disabled");
    }
    if (cycle.ops & SL_OP_NOTIFY) {
        if (!takesTheNotifiedAddress(cycle, client)) {
            SL_LOG_DEBUG_AS(kLogAs, "Interface matched : [%d] IPAddr Matched : sNotifyIpAddr [%s] pcIpAddr [%.*s]\n",
                            onNotifiedInterface(cycle, client) ? 1 : 0, cycle.sNotifyIpAddr,
                            TEXT_VIEW_ARGS(client.ipAddr));
            SL_LOG_DEBUG_AS(kLogAs, "Wan Down Received for the interface.\n");
            return 0;
        }
        if (int nRet = writerows::write(kLogAs, obj.objName,
                                        {{"X_QUORVA_COM_IpAddr", model::kClientXIpAddrId, cycle.sNotifyIpAddr,
                                          "X_QUORVA_COM_IpAddr", "X_QUORVA_COM_IpAddr"}}))
            return nRet;
    }
    cycle.clientMatched = false;
    cycle.clientStarts = 0;
    if (int nRet = walkServers(cycle, client))
        return nRet;
    return markNothingStarted(cycle, obj);
}

// After a notification's walk, however it ended: every hostname the stop ended and the walk did
// not start again is started as init starts it, in list order; what does not read or write is
// passed over. Disabled clients and hostnames ran nothing to restart.
void restartStopped(Cycle &cycle)
{
    cycle.pass = Pass::Restart;
    for (ObjList &obj : framework::objects(cycle.list)) {
        if (obj.oid != model::kClientOid || isDeleted(obj))
            continue;
        ClientValues client;
        if (gatherClient(obj, client, EnableReport::Quiet) != 0 || !client.enabled || client.ifName.empty())
            continue;
        (void)walkServers(cycle, client);
    }
}

// A stop goes by name, so it ended every program a client's Pid names: once the cycle has stopped
// them, each Pid left is emptied, after everything else the cycle wrote. A program started again
// reports its own (ez-ipupdate); the others never report one.
int emptyPids(Cycle &cycle)
{
    for (ObjList &obj : framework::objects(cycle.list)) {
        if (obj.oid != model::kClientOid || isDeleted(obj))
            continue;
        const ParamList *pid = lookup::paramOf(obj, model::kClientXPidId);
        if (!pid || pid->paramValue[0] == '\0')
            continue;
        if (int nRet = writerows::write(
                kLogAs, obj.objName,
                {{"X_QUORVA_COM_Pid", model::kClientXPidId, "", "X_QUORVA_COM_Pid", "X_QUORVA_COM_Pid"}}))
            return nRet;
    }
    return 0;
}

} // namespace

int cycle(SlData *pxRequest)
{
    // The cycle's own line: the list it cannot make is the configuration, not a query's answer.
    utils::ListOwner list(HELP_CREATE_OBJ());
    if (!list) {
        SL_LOG_CRITICAL_AS(kLogAs, "Memory allocation failure during Object creation.\n");
        return codes::kFailed;
    }
    dbquery::Block block;
    if (dbquery::subtree(list.get(), block, kSubtree) != 0) {
        SL_LOG_ERROR_AS(kLogAs, "Servd Get Value [%s] Failed.", kSubtree);
        return codes::kFailed;
    }

    Cycle cycle{};
    cycle.request = pxRequest;
    cycle.list = list.get();
    cycle.ops = gpxSlData ? gpxSlData->ops : pxRequest->ops;
    cycle.pass = Pass::Walk;

    if (cycle.ops & SL_OP_MODIFY) {
        if (int nRet = utils_validateRequest(pxRequest, list.get())) {
            SL_LOG_ERROR_AS(kLogAs, "Error[%d]:Validation Failed.\n", nRet);
            return nRet;
        }
        if (pxRequest->objList)
            help_mergeObjList(list.get(), pxRequest->objList);
        stopPrograms(cycle);
    }
    if (cycle.ops & SL_OP_NOTIFY)
        readNotifiedAddress(cycle);

    int nRet = codes::kOk;
    for (ObjList &obj : framework::objects(list.get())) {
        if (obj.oid != model::kClientOid)
            continue;
        if ((nRet = handleClient(cycle, obj)) != 0)
            break;
    }
    // A notification that stopped nothing has nothing to restart.
    if ((cycle.ops & SL_OP_NOTIFY) && cycle.stopped)
        restartStopped(cycle);
    // After a walk that ended well: a failure ends the cycle's writes.
    if (nRet == 0 && cycle.stopped)
        nRet = emptyPids(cycle);
    return nRet;
}

} // namespace respawn
