// SPDX-License-Identifier: MIT
// A deleted WAN connection takes its interface away from every client configured on it: the
// interface references are emptied and the client is marked misconfigured.
#include <string.h>

#include "framework/list_walk.h"
#include "log/log.h"
#include "utils/clean_ups.h"
#include "utils/db_query.h"
#include "utils/list_owner.h"
#include "utils/model_ids.h"
#include "utils/result_codes.h"
#include "utils/text.h"
#include "utils/utils.h"
#include "utils/write_rows.h"

namespace {

constexpr char kClientPath[] = "Device.DynamicDNS.Client.";
constexpr char kIfNameParam[] = "X_QUORVA_COM_Interface";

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
        return codes::kOk;

    dbquery::Block block;
    utils::ListOwner clients(dbquery::newList(__func__));
    if (!clients)
        return codes::kNoList;
    int nRet = dbquery::byParam(clients.get(), block, kClientPath, kIfNameParam, GET_BY_PATH_MARK);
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
            nRet = writerows::writeTable(__func__, obj.objName, cleanups::kInterfaceGone);
            if (nRet != 0)
                return nRet;
        }
    }
    return codes::kOk;
}
SL_EXPORT_ROUTINE(utils_updateInterfaceOnWANDelete)
