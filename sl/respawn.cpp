// The respawn cycle: reads the whole Dynamic DNS subtree, lays a modify over it once validated, and
// starts one client program for every enabled hostname of every enabled client whose named server
// is enabled. On a WAN notification only the clients whose interface got a new address start again.
#include "sl/respawn.h"

#include <string.h>

#include <string_view>

#include "framework/list_walk.h"
#include "framework/scapi.h"
#include "log/log.h"
#include "sl/launch.h"
#include "sl/respawn_values.h"
#include "sl/sl_dyndns.h"
#include "utils/list_create.h"
#include "utils/list_owner.h"
#include "utils/model_ids.h"
#include "utils/text.h"
#include "utils/utils.h"

#undef SL_LOG_FUNCTION
#define SL_LOG_FUNCTION "sl_dyndns_respawn_daemon"

namespace {

using namespace respawn;

constexpr const char kSubtree[] = "Device.DynamicDNS.";

struct Cycle {
    SlData *request;
    ObjList *list;
    uint32_t ops;
    char sNotifyIpAddr[PARAM_VALUE_LEN];
    bool stopped;    // a notification's stop has been made, before its first start
    int startResult; // the first failed start, 0 while none failed
};

bool isDeleted(const ObjList &obj)
{
    return (obj.objFlags & OBJ_FLAG_DELETE) != 0;
}

// A hostname belongs to the client when its path begins with the client's path and a dot, so
// Client.1 never takes the hostnames of Client.10, with or without final dots in the stored paths.
bool belongsTo(const ObjList &host, const ObjList &client)
{
    std::string_view clientPath(client.objName, strnlen(client.objName, OBJ_NAME_LEN));
    std::string_view hostPath(host.objName, strnlen(host.objName, OBJ_NAME_LEN));
    if (!clientPath.empty() && clientPath.back() == '.')
        clientPath.remove_suffix(1);
    return hostPath.size() > clientPath.size() && memcmp(hostPath.data(), clientPath.data(), clientPath.size()) == 0 &&
           hostPath[clientPath.size()] == '.';
}

void stopPrograms()
{
    scapi_killAll("ez-ipupdate", 9);
    SL_LOG_DEBUG("Process killed: ez-ipupdate\n");
    scapi_killAll("phddns", 9);
    SL_LOG_DEBUG("Process killed: %s\n", "phddns");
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
            strncmp(param.paramValue, client.ifName, PARAM_VALUE_LEN) == 0)
            return true;
    return false;
}

int writeStatus(ObjList &obj, int16_t id, const char *pcValue)
{
    int nRet = utils_updateParamValueinDB(obj.objName, "Status", id, pcValue, OBJ_FLAG_ADDED);
    if (nRet != 0)
        SL_LOG_ERROR("Error[%d]:Updating Status of Object[%s].Status\n", nRet, obj.objName);
    return nRet;
}

int start(Cycle &cycle, const ClientValues &client, const ServerValues &server, const HostnameValues &host)
{
    // Once per notification: stopping before every start would end the programs just started.
    if ((cycle.ops & SL_OP_NOTIFY) && !cycle.stopped) {
        stopPrograms();
        cycle.stopped = true;
    }
    if (int nRet = writeStatus(*client.obj, model::kClientStatusId, "Connecting"))
        return nRet;

    DdnsLaunchArgs args{};
    args.serviceName = server.serviceName;
    args.clientObjName = client.obj->objName;
    args.hostObjName = host.obj->objName;
    args.hostName = host.name;
    args.userName = client.userName;
    args.password = client.password;
    args.ifName = client.ifName;
    args.maxRetries = server.maxRetries;
    args.retryInterval = server.retryInterval;
    args.checkInterval = server.checkInterval;
    args.notifyIpAddr = cycle.sNotifyIpAddr;
    // A failed start does not end the cycle, and nothing after it makes the cycle succeed.
    int nRet = sl_dyndns_launch_client(&args);
    if (cycle.startResult == 0)
        cycle.startResult = nRet;
    return 0;
}

int walkHostnames(Cycle &cycle, const ClientValues &client, const ServerValues &server)
{
    for (ObjList &obj : framework::objects(cycle.list)) {
        if (obj.oid != model::kHostnameOid || !belongsTo(obj, *client.obj))
            continue;
        if (isDeleted(obj)) {
            SL_LOG_INFO("Object is Set to delete [%s].", obj.objName);
            continue;
        }
        HostnameValues host;
        if (int e = gatherHostname(obj, host))
            return e;
        int nRet =
            host.enabled ? start(cycle, client, server, host) : writeStatus(obj, model::kHostnameStatusId, "Disabled");
        if (nRet != 0)
            return nRet;
    }
    return 0;
}

int walkServers(Cycle &cycle, const ClientValues &client)
{
    for (ObjList &obj : framework::objects(cycle.list)) {
        if (obj.oid != model::kServerOid)
            continue;
        if (isDeleted(obj)) {
            SL_LOG_INFO("Object is Set to delete [%s].", obj.objName);
            continue;
        }
        ServerValues server;
        if (int e = gatherServer(obj, client, server))
            return e;
        if (!server.matched || !server.enabled)
            continue;
        SL_LOG_DEBUG("Matched Server: %s\n", obj.objName);
        if (int nRet = walkHostnames(cycle, client, server))
            return nRet;
    }
    return 0;
}

// 0 to go on with the next client, else the code that ends the cycle.
int handleClient(Cycle &cycle, ObjList &obj)
{
    if (isDeleted(obj)) {
        SL_LOG_INFO("Object is Set to delete [%s].", obj.objName);
        return 0;
    }
    ClientValues client;
    if (int e = gatherClient(obj, client))
        return e;
    if (!client.enabled || client.ifName[0] == '\0') {
        SL_LOG_DEBUG("No Interface present, No need to proceed.\n");
        return writeStatus(obj, model::kClientStatusId, "Disabled");
    }
    if (cycle.ops & SL_OP_NOTIFY) {
        bool onInterface = onNotifiedInterface(cycle, client);
        if (!onInterface || strncmp(cycle.sNotifyIpAddr, client.ipAddr, PARAM_VALUE_LEN) == 0) {
            SL_LOG_DEBUG("Interface matched : [%d] IPAddr Matched : sNotifyIpAddr [%s] pcIpAddr [%s]\n",
                         onInterface ? 1 : 0, cycle.sNotifyIpAddr, client.ipAddr);
            SL_LOG_DEBUG("Wan Down Received for the interface.\n");
            return 0;
        }
        int nRet = utils_updateParamValueinDB(obj.objName, "X_QUORVA_COM_IpAddr", model::kClientXIpAddrId,
                                              cycle.sNotifyIpAddr, OBJ_FLAG_ADDED);
        if (nRet != 0) {
            SL_LOG_ERROR("Error[%d]:Updating X_QUORVA_COM_IpAddr of Object[%s].X_QUORVA_COM_IpAddr\n", nRet,
                         obj.objName);
            return nRet;
        }
    }
    return walkServers(cycle, client);
}

} // namespace

int sl_dyndns_respawn_daemon(SlData *pxRequest)
{
    utils::ListOwner list(HELP_CREATE_OBJ());
    if (!list) {
        SL_LOG_CRITICAL("Memory allocation failure during Object creation.\n");
        return -1;
    }
    char block[GET_BLOCK_LEN];
    memset(block, 0, sizeof block);
    if (pxSlToCall->getObjList(list.get(), block, kSubtree, GET_OPT_SUBTREE, nullptr) != 0) {
        SL_LOG_ERROR("Servd Get Value [%s] Failed.", kSubtree);
        return -1;
    }

    Cycle cycle{};
    cycle.request = pxRequest;
    cycle.list = list.get();
    cycle.ops = gpxSlData ? gpxSlData->ops : pxRequest->ops;

    if (cycle.ops & SL_OP_MODIFY) {
        if (int nRet = utils_validateRequest(pxRequest, list.get())) {
            SL_LOG_ERROR("Error[%d]:Validation Failed.\n", nRet);
            return nRet;
        }
        if (pxRequest->objList)
            help_mergeObjList(list.get(), pxRequest->objList);
        stopPrograms();
    }
    if (cycle.ops & SL_OP_NOTIFY)
        readNotifiedAddress(cycle);

    for (ObjList &obj : framework::objects(list.get())) {
        if (obj.oid != model::kClientOid)
            continue;
        if (int nRet = handleClient(cycle, obj))
            return nRet;
    }
    return cycle.startResult;
}
