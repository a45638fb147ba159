// A deleted WAN connection takes its interface away from every client configured on it: the
// interface references are emptied and the client is marked misconfigured.
#include <string.h>

#include "framework/list_walk.h"
#include "log/log.h"
#include "utils/call_state.h"
#include "utils/list_create.h"
#include "utils/list_owner.h"
#include "utils/model_ids.h"
#include "utils/text.h"
#include "utils/utils.h"

// The per-client writes below are steps of the exported routine and log under its name.
#undef SL_LOG_FUNCTION
#define SL_LOG_FUNCTION "utils_updateInterfaceOnWANDelete"

namespace {

constexpr const char kClientPath[] = "Device.DynamicDNS.Client.";
constexpr const char kIfNameParam[] = "X_QUORVA_COM_Interface";

// The three writes for one client, in their order; the first failure ends them.
int clearClient(char *pcPath)
{
    int nRet = utils_updateParamValueinDB(pcPath, kIfNameParam, model::kClientXInterfaceId, "", OBJ_FLAG_ADDED);
    if (nRet != 0) {
        SL_LOG_ERROR("Error[%d]:Updating Status of Object[%.256s].X_QUORVA_COM_Interface\n", nRet, pcPath);
        return nRet;
    }
    nRet = utils_updateParamValueinDB(pcPath, "Interface", model::kClientInterfaceId, "", OBJ_FLAG_ADDED);
    if (nRet != 0) {
        SL_LOG_ERROR("Error[%d]:Updating Status of Object[%.256s].Interface\n", nRet, pcPath);
        return nRet;
    }
    nRet = utils_updateParamValueinDB(pcPath, "Status", model::kClientStatusId, "Error_Misconfigured", OBJ_FLAG_ADDED);
    if (nRet != 0) {
        SL_LOG_ERROR("Error[%d]:Updating Status of Object[%.256s].Status\n", nRet, pcPath);
        return nRet;
    }
    return 0;
}

} // namespace

extern "C" int utils_updateInterfaceOnWANDelete(ParamList *pxNotifyData)
{
    char sIfName[PARAM_VALUE_LEN];
    memset(sIfName, 0, sizeof sIfName);

    for (ParamList &param : framework::params(pxNotifyData)) {
        if (strcmp(param.paramName, "conn_ifname") == 0) {
            text::copyBounded(sIfName, param.paramValue);
            SL_LOG_DEBUG("WAN delete notification received for [%s]\n", sIfName);
            break;
        }
    }
    // An empty name would match every client without an interface.
    if (sIfName[0] == '\0')
        return 0;

    char block[GET_BLOCK_LEN];
    memset(block, 0, sizeof block);
    utils::ListOwner clients(HELP_CREATE_OBJ());
    if (!clients) {
        SL_LOG_CRITICAL("Creating Object List failed\n");
        return -12;
    }
    int nRet = pxSlToCall->getObjList(clients.get(), block, kClientPath, GET_OPT_BY_PARAM, kIfNameParam,
                                      GET_BY_PATH_MARK, nullptr);
    if (nRet != 0) {
        SL_LOG_ERROR("Error[%d]:Retrieving value of [%s.%s] from DB failed\n", nRet, kClientPath, kIfNameParam);
        return nRet;
    }

    for (ObjList &obj : framework::objects(clients.get())) {
        if (obj.oid != model::kClientOid)
            continue;
        for (ParamList &param : framework::params(&obj)) {
            if (param.paramId != model::kClientXInterfaceId || strcmp(param.paramValue, sIfName) != 0)
                continue;
            nRet = clearClient(obj.objName);
            if (nRet != 0)
                return nRet;
        }
    }
    return 0;
}
