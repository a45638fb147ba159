// SPDX-License-Identifier: MIT
// The respawn cycle: reads the whole Dynamic DNS subtree, lays a modify over it once validated, and
// starts one client program for every enabled hostname of every enabled client whose named server
// is enabled. Every program is stopped first, so none is left over or doubled: a modify stops them
// once it is validated, init and a WAN notification before their first start. On a notification
// the clients whose interface got a new address start again, and so, after the walk however it
// ended, does everything else the stop ended. The model then says what runs: a client the walk
// reached and started nothing for gets a Status that says so, and once the programs were stopped
// no Pid names one of them. The working list is read once into an index (sl/respawn_index.h) that
// every walk looks up; without one, the walks go over the list itself, to the same effect: they see
// the same entries either way, read as they meet each object.
#include "sl/respawn.h"

#include <string.h>

#include <string_view>

#include "framework/list_walk.h"
#include "log/log.h"
#include "log/log_names.h"
#include "sl/launch.h"
#include "sl/respawn_index.h"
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

struct Cycle {
    SlData *request;
    ObjList *list;
    Index *index; // not built: the walks go over the list, an entry for each object they meet
    uint32_t ops;
    Pass pass;
    std::string_view notifyIpAddr; // the notified address, terminated; empty without one
    bool stopped;                  // the programs have been stopped, once for the cycle
    const ObjList *failedClient;   // the client whose start failed last; its Status stays "Error"
    const ObjList *connecting;     // the client whose Status the cycle wrote last, if "Connecting"
    launch::LineMemo *lines;       // of the last start, for the next of the same client and server
    // Starts the walk reached, counted for the clients that take the notified address; the
    // restart passes over as many of theirs, in the same order: those the walk made.
    unsigned walkStarts;
    unsigned restartSeen;
    // The client the walk is at: whether an enabled server matched it, and the starts made for it.
    bool clientMatched;
    unsigned clientStarts;
};

// The client a walk is at: its entry, where its write-backs stand, and whether it takes the
// notified address.
struct ClientAt {
    const IndexedClient &entry;
    listentries::PathHint *written;
    bool takesAddress;
    const ClientValues &values() const { return entry.values; }
};

void logDeleted(const ObjList &obj)
{
    SL_LOG_INFO_AS(logname::kRespawn, "Object is Set to delete [%.256s].", obj.objName);
}

// A hostname belongs to the client when its path begins with the client's path and a dot, so
// Client.1 never takes the hostnames of Client.10, with or without final dots in the stored paths.
// The compare stays inside the field: a path that fills it holds no dot after it.
bool belongsTo(const ObjList &host, std::string_view ownerPath)
{
    return ownerPath.size() < sizeof host.objName && memcmp(host.objName, ownerPath.data(), ownerPath.size()) == 0 &&
           host.objName[ownerPath.size()] == '.';
}

// 0, or the code of the entry's Enable that is no boolean. Entries are read quietly; a walk that
// reports the failure reads the object again, for its lines and its record.
template <typename Entry, typename Values>
int readOf(const Entry &entry, int (*gather)(ObjList &, Values &, EnableReport), EnableReport report)
{
    if (entry.read == 0 || report == EnableReport::Quiet)
        return entry.read;
    Values again;
    return gather(*entry.values.obj, again, report);
}

// What the cycle does with one client: 0 to go on with the next.
using ClientStep = int (*)(Cycle &cycle, IndexedClient &client);

// Takes every Client object in list order to the step; the first nonzero result ends the walk and
// is returned.
int forEachClient(Cycle &cycle, ClientStep step)
{
    if (cycle.index->built()) {
        for (IndexedClient &client : *cycle.index)
            if (int nRet = step(cycle, client))
                return nRet;
        return 0;
    }
    for (ObjList &obj : framework::objects(cycle.list)) {
        if (obj.oid != model::kClientOid)
            continue;
        IndexedClient client;
        readEntry(obj, client);
        if (int nRet = step(cycle, client))
            return nRet;
    }
    return 0;
}

void stopPrograms(Cycle &cycle)
{
    launch::stopAll(logname::kRespawn);
    cycle.stopped = true;
}

// The notified address: the last "ipaddr" entry.
void readNotifiedAddress(const Cycle &cycle, char (&sIpAddr)[PARAM_VALUE_LEN])
{
    for (ParamList &param : framework::params(cycle.request->notifyData))
        if (text::holds(param.paramName, "ipaddr"))
            text::copyBounded(sIpAddr, param.paramValue);
}

bool onNotifiedInterface(const Cycle &cycle, const ClientValues &client)
{
    for (ParamList &param : framework::params(cycle.request->notifyData))
        if (text::holds(param.paramName, "conn_ifname") && text::holds(param.paramValue, client.ifName))
            return true;
    return false;
}

// The clients a notification's walk starts: on the notified interface, with a new address.
bool takesTheNotifiedAddress(const Cycle &cycle, const ClientValues &client)
{
    return onNotifiedInterface(cycle, client) && cycle.notifyIpAddr != client.ipAddr;
}

// Whether the client takes the address is asked once per cycle: the walk and the restart both need it.
ClientAt clientAt(const Cycle &cycle, IndexedClient &client)
{
    if (client.takesAddress < 0)
        client.takesAddress = takesTheNotifiedAddress(cycle, client.values) ? 1 : 0;
    return ClientAt{client, cycle.index->written(client), client.takesAddress != 0};
}

int writeStatus(ObjList &obj, listentries::PathHint *written, int16_t id, const char *pcValue)
{
    return writerows::write(logname::kRespawn, obj.objName, {{"Status", id, pcValue}}, written);
}

constexpr const char kConnecting[] = "Connecting";

int writeClientStatus(Cycle &cycle, const ClientAt &client, const char *pcValue)
{
    ObjList &obj = *client.values().obj;
    const int nRet = writeStatus(obj, client.written, model::kClientStatusId, pcValue);
    cycle.connecting = nRet == 0 && pcValue == kConnecting ? &obj : nullptr;
    return nRet;
}

// Every start makes its client's Status "Connecting" first. For the client's next start it holds
// that value already: with the write's lines held back (INFO), writing it again changes nothing.
int writeConnecting(Cycle &cycle, const ClientAt &client)
{
    if (cycle.connecting == client.values().obj && !SL_LOG_ON(LOG_INFO))
        return 0;
    return writeClientStatus(cycle, client, kConnecting);
}

// Whether the restart starts this hostname: not when the walk did, nor when no program runs it.
bool restartTakes(Cycle &cycle, const ClientAt &client, const IndexedServer &server)
{
    if (client.takesAddress && cycle.restartSeen++ < cycle.walkStarts)
        return false;
    return server.program != nullptr;
}

int startHostname(Cycle &cycle, const ClientAt &client, const IndexedServer &server, IndexedHostname &host)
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
    if (!cycle.stopped && server.program)
        stopPrograms(cycle);
    ObjList &clientObj = *client.values().obj;
    if (cycle.failedClient != &clientObj)
        if (int nRet = writeConnecting(cycle, client))
            return nRet;

    const DdnsLaunchArgs args{server.values.serviceName, nameOf(clientObj, client.values().path),
                              nameOf(*host.values.obj, host.values.path), host.values.name, client.values().userName,
                              client.values().password, client.values().ifName, server.numbers.maxRetries,
                              server.numbers.retryInterval, server.numbers.checkInterval,
                              // A restart is not behind the notified address: it starts as init does.
                              cycle.pass == Pass::Walk ? cycle.notifyIpAddr : std::string_view(""), cycle.lines};
    if (cycle.pass == Pass::Walk && client.takesAddress)
        ++cycle.walkStarts;
    // A service that names no program starts nothing and changes nothing.
    if (launch::start(server.program, args).outcome != launch::Outcome::Failed)
        return 0;
    // A start that failed refuses nothing: the change is committed, so the database holds what
    // runs, and the two statuses tell which start did not.
    cycle.failedClient = &clientObj;
    if (int nRet = writeStatus(*host.values.obj, cycle.index->written(host), model::kHostnameStatusId, "Error"))
        return nRet;
    return writeClientStatus(cycle, client, "Error");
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

int visitHostname(Cycle &cycle, const ClientAt &client, const IndexedServer &server, IndexedHostname &host)
{
    ObjList &obj = *host.values.obj;
    if (lookup::deletes(obj)) {
        logDeleted(obj);
        return 0;
    }
    int nRet = readOf(host, gatherHostname, enableReport(cycle));
    if (nRet == 0 && host.values.enabled)
        nRet = startHostname(cycle, client, server, host);
    else if (nRet == 0 && cycle.pass == Pass::Walk)
        nRet = writeStatus(obj, cycle.index->written(host), model::kHostnameStatusId, "Disabled");
    return endsTheWalk(cycle, nRet);
}

// The client's hostnames in list order, for one matched server.
int walkHostnames(Cycle &cycle, const ClientAt &client, const IndexedServer &server)
{
    Index &index = *cycle.index;
    if (index.built()) {
        for (uint32_t at = index.firstHostnameOf(client.entry); at != Index::kNone;) {
            IndexedHostname &host = index.hostname(at);
            at = host.next;
            if (int e = visitHostname(cycle, client, server, host))
                return e;
        }
        return 0;
    }
    const std::string_view ownerPath = client.values().path;
    for (ObjList &obj : framework::objects(cycle.list)) {
        if (obj.oid != model::kHostnameOid || !belongsTo(obj, ownerPath))
            continue;
        IndexedHostname host;
        readEntry(obj, host);
        if (int e = visitHostname(cycle, client, server, host))
            return e;
    }
    return 0;
}

// A server without a Name serves no client, not even one whose Server is empty.
bool isServerOf(const ServerValues &server, const ClientValues &client)
{
    return server.name.data() && server.name == client.serverName;
}

int visitServer(Cycle &cycle, const ClientAt &client, const IndexedServer &server)
{
    ObjList &obj = *server.values.obj;
    if (lookup::deletes(obj)) {
        logDeleted(obj);
        return 0;
    }
    if (int e = readOf(server, gatherServer, enableReport(cycle)))
        return endsTheWalk(cycle, e);
    if (!isServerOf(server.values, client.values()) || !server.values.enabled)
        return 0;
    if (cycle.pass == Pass::Walk)
        cycle.clientMatched = true;
    SL_LOG_DEBUG_AS(logname::kRespawn, "Matched Server: %.256s\n", obj.objName);
    return walkHostnames(cycle, client, server);
}

// The servers in list order as the client meets them: with the index, those of its Name and those
// every client meets (deleted, or with an Enable that is no boolean), merged back into list order;
// the others it would pass over without a word.
int walkServers(Cycle &cycle, const ClientAt &client)
{
    const Index &index = *cycle.index;
    if (index.built()) {
        uint32_t named = client.entry.servers;
        uint32_t forAll = index.firstServerForAll();
        while (named != Index::kNone || forAll != Index::kNone) {
            uint32_t &at = named < forAll ? named : forAll;
            const IndexedServer &server = index.server(at);
            at = server.next;
            if (int e = visitServer(cycle, client, server))
                return e;
        }
        return 0;
    }
    for (ObjList &obj : framework::objects(cycle.list)) {
        if (obj.oid != model::kServerOid)
            continue;
        IndexedServer server;
        readEntry(obj, server);
        if (int e = visitServer(cycle, client, server))
            return e;
    }
    return 0;
}

// A client whose walk started nothing has nothing running: its Status says why, after what the walk
// wrote for it. No enabled server matched it: a configuration that cannot work. One matched, but
// none of its hostnames is enabled: it has nothing to keep up to date.
int markNothingStarted(Cycle &cycle, const ClientAt &client)
{
    if (cycle.clientStarts != 0)
        return 0;
    return writeClientStatus(cycle, client, cycle.clientMatched ? "Disabled" : "Error_Misconfigured");
}

// 0 to go on with the next client, else the code that ends the cycle.
int handleClient(Cycle &cycle, IndexedClient &entry)
{
    ObjList &obj = *entry.values.obj;
    if (lookup::deletes(obj)) {
        logDeleted(obj);
        return 0;
    }
    if (int e = readOf(entry, gatherClient, EnableReport::Logged))
        return e;
    const ClientValues &values = entry.values;
    const ClientAt client = clientAt(cycle, entry);
    if (!values.enabled || values.ifName.empty()) {
        SL_LOG_DEBUG_AS(logname::kRespawn, "No Interface present, No need to proceed.\n");
        return writeClientStatus(cycle, client, "Disabled");
    }
    if (cycle.ops & SL_OP_NOTIFY) {
        if (!client.takesAddress) {
            SL_LOG_DEBUG_AS(
                logname::kRespawn, "Interface matched : [%d] IPAddr Matched : sNotifyIpAddr [%s] pcIpAddr [%.*s]\n",
                onNotifiedInterface(cycle, values) ? 1 : 0, cycle.notifyIpAddr.data(), TEXT_VIEW_ARGS(values.ipAddr));
            SL_LOG_DEBUG_AS(logname::kRespawn, "Wan Down Received for the interface.\n");
            return 0;
        }
        if (int nRet = writerows::write(logname::kRespawn, obj.objName,
                                        {{"X_QUORVA_COM_IpAddr", model::kClientXIpAddrId, cycle.notifyIpAddr.data()}},
                                        client.written))
            return nRet;
    }
    cycle.clientMatched = false;
    cycle.clientStarts = 0;
    if (int nRet = walkServers(cycle, client))
        return nRet;
    entry.walkStarts = static_cast<int>(cycle.clientStarts);
    return markNothingStarted(cycle, client);
}

// After a notification's walk, however it ended: every hostname the stop ended and the walk did
// not start again is started as init starts it, in list order; what does not read or write is
// passed over. Disabled clients and hostnames ran nothing to restart.
int restartClient(Cycle &cycle, IndexedClient &entry)
{
    const ClientValues &values = entry.values;
    if (lookup::deletes(*values.obj) || entry.read != 0 || !values.enabled || values.ifName.empty())
        return 0;
    const ClientAt client = clientAt(cycle, entry);
    // A client that takes the address and that the walk went through was started whole by it: the
    // restart would pass over each of those starts and only say again which servers it matched
    // (DEBUG) and what is deleted (INFO). With neither shown, it is passed over at once, its starts
    // counted as the restart counts them.
    if (client.takesAddress && entry.walkStarts >= 0 && !SL_LOG_ON(LOG_INFO)) {
        cycle.restartSeen += static_cast<unsigned>(entry.walkStarts);
        return 0;
    }
    (void)walkServers(cycle, client);
    return 0;
}

// A stop goes by name, so it ended every program a client's Pid names: once the cycle has stopped
// them, each Pid left is emptied, after everything else the cycle wrote. A program started again
// reports its own (ez-ipupdate); the others never report one.
int emptyPid(Cycle &cycle, IndexedClient &entry)
{
    ObjList &obj = *entry.values.obj;
    if (lookup::deletes(obj))
        return 0;
    // Read with the client: every client this meets was read whole, as one that does not read
    // ends the walk, and with it the cycle's writes.
    const ParamList *pid = entry.values.pid;
    if (!pid || pid->paramValue[0] == '\0')
        return 0;
    return writerows::write(logname::kRespawn, obj.objName, {{"X_QUORVA_COM_Pid", model::kClientXPidId, ""}},
                            cycle.index->written(entry));
}

} // namespace

int cycle(SlData *pxRequest)
{
    // The cycle's own line: the list it cannot make is the configuration, not a query's answer.
    utils::ListOwner list(HELP_CREATE_OBJ());
    if (!list) {
        SL_LOG_CRITICAL_AS(logname::kRespawn, "Memory allocation failure during Object creation.\n");
        return codes::kFailed;
    }
    dbquery::Block block;
    if (dbquery::subtree(list.get(), block, kSubtree) != 0) {
        SL_LOG_ERROR_AS(logname::kRespawn, "Servd Get Value [%s] Failed.", kSubtree);
        return codes::kFailed;
    }

    Cycle cycle{};
    launch::LineMemo lines;
    cycle.lines = &lines;
    cycle.request = pxRequest;
    cycle.list = list.get();
    cycle.ops = gpxSlData ? gpxSlData->ops : pxRequest->ops;
    cycle.pass = Pass::Walk;

    if (cycle.ops & SL_OP_MODIFY) {
        if (int nRet = utils_validateRequest(pxRequest, list.get())) {
            SL_LOG_ERROR_AS(logname::kRespawn, "Error[%d]:Validation Failed.\n", nRet);
            return nRet;
        }
        if (pxRequest->objList)
            help_mergeObjList(list.get(), pxRequest->objList);
        stopPrograms(cycle);
    }
    // Apart from the cycle's other state, which starts cleared: the address needs no more than its
    // first byte set before it is read.
    char sNotifyIpAddr[PARAM_VALUE_LEN];
    sNotifyIpAddr[0] = '\0';
    if (cycle.ops & SL_OP_NOTIFY)
        readNotifiedAddress(cycle, sNotifyIpAddr);
    cycle.notifyIpAddr = sNotifyIpAddr;

    // The working list as it stays for the cycle, and the request's as the cycle begins to write.
    Index index(list.get(), gpxSlData ? gpxSlData->objList : nullptr);
    cycle.index = &index;
    int nRet = forEachClient(cycle, handleClient);
    // A notification that stopped nothing has nothing to restart.
    if ((cycle.ops & SL_OP_NOTIFY) && cycle.stopped) {
        cycle.pass = Pass::Restart;
        (void)forEachClient(cycle, restartClient);
    }
    // After a walk that ended well: a failure ends the cycle's writes.
    if (nRet == 0 && cycle.stopped)
        nRet = forEachClient(cycle, emptyPid);
    return nRet;
}

} // namespace respawn
