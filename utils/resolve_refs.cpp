// SPDX-License-Identifier: MIT
// Keeps a Client's two ways of naming its interface and its server in step: a path given in the
// request gets its Name looked up, a Name gets the path of the object that carries it.
#include <stdio.h>

#include "framework/list_walk.h"
#include "log/log.h"
#include "utils/check_failure.h"
#include "utils/client_refs.h"
#include "utils/db_query.h"
#include "utils/list_owner.h"
#include "utils/model_ids.h"
#include "utils/result_codes.h"
#include "utils/utils.h"

namespace {

// The parameters of one pair and the table whose objects the path names.
struct RefPair {
    const char *pcPathParam; // holds the object path
    int16_t pathId;
    const char *pcNameParam; // holds the object's Name
    int16_t nameId;
    const char *pcTable;
};

constexpr RefPair kInterfacePair{"Interface", model::kClientInterfaceId, "X_QUORVA_COM_Interface",
                                 model::kClientXInterfaceId, "Device.IP.Interface."};
constexpr RefPair kServerPair{"Server", model::kClientServerId, "X_QUORVA_COM_Server", model::kClientXServerId,
                              "Device.DynamicDNS.Server."};

int writeEmpty(ObjList *pxClient, const char *pcParam, int16_t id)
{
    int nRet = utils_updateParamValueinDB(pxClient->objName, pcParam, id, "", OBJ_FLAG_ADDED);
    if (nRet != 0)
        SL_LOG_ERROR_AS(utils::kValidationLogAs, "Error[%d]:Object[%.256s]Param [%s] Empty.\n", nRet, pxClient->objName,
                        pcParam);
    return nRet;
}

// The path was given: its object's Name goes into the vendor parameter.
int nameFromPath(ObjList *pxClient, const RefPair &pair, const char *pcRef, ValidationScratch &work)
{
    if (pcRef[0] == '\0')
        return writeEmpty(pxClient, pair.pcNameParam, pair.nameId);

    utils::ListOwner answer(dbquery::newList(utils::kValidationLogAs));
    if (!answer)
        return codes::kNoList;
    int nRet = dbquery::byParam(answer.get(), work.block, pcRef, "Name", GET_BY_PATH_MARK);
    if (nRet != 0) {
        SL_LOG_ERROR_AS(utils::kValidationLogAs, "Error[%d]:Retrieving value of [%s.%s] from DB failed.\n", nRet, pcRef,
                        "Name");
        return nRet;
    }
    nRet = utils_getParamValue(answer.get(), pair.pcTable, "Name", work.sLookup);
    if (nRet != 0) {
        SL_LOG_ERROR_AS(utils::kValidationLogAs, "Error[%d]:Invalid Parameter value\n", nRet);
        return utils::recordCheckFailure(pxClient->objName, pair.pcPathParam, "Invalid Parameter value", nRet);
    }
    nRet = utils_updateParamValueinDB(pxClient->objName, pair.pcNameParam, pair.nameId, work.sLookup, OBJ_FLAG_ADDED);
    if (nRet != 0)
        SL_LOG_ERROR_AS(utils::kValidationLogAs, "Error[%d]:Object[%.256s]Param [%s] Value[%s] Failed.\n", nRet,
                        pxClient->objName, pair.pcNameParam, work.sLookup);
    return nRet;
}

// The Name was given: the path of each object carrying it goes into the path parameter.
int pathFromName(ObjList *pxClient, const RefPair &pair, const char *pcRef, ValidationScratch &work)
{
    if (pcRef[0] == '\0')
        return writeEmpty(pxClient, pair.pcPathParam, pair.pathId);

    utils::ListOwner answer(dbquery::newList(utils::kValidationLogAs));
    if (!answer)
        return codes::kNoList;
    int nRet = dbquery::byParam(answer.get(), work.block, pair.pcTable, "Name", pcRef);
    if (nRet != 0) {
        SL_LOG_ERROR_AS(utils::kValidationLogAs, "Error[%d]:Retrieving value of [%s.%s] from DB failed.\n", nRet,
                        pair.pcTable, pcRef);
        return nRet;
    }
    if (framework::objects(answer.get()).empty()) {
        SL_LOG_ERROR_AS(utils::kValidationLogAs, "Error[%d]:Invalid Parameter value\n", codes::kFailed);
        return codes::kFailed;
    }
    // Several objects of that Name: each is written in turn and the last one stands.
    for (ObjList &found : framework::objects(answer.get())) {
        const char *pcFoundPath = found.objName;
        if (utils_getLastChar(found.objName, '.') == 0) {
            snprintf(work.sLookup, sizeof work.sLookup, "%.256s.", found.objName);
            pcFoundPath = work.sLookup;
        }
        nRet =
            utils_updateParamValueinDB(pxClient->objName, pair.pcPathParam, pair.pathId, pcFoundPath, OBJ_FLAG_ADDED);
        if (nRet != 0) {
            SL_LOG_ERROR_AS(utils::kValidationLogAs, "Error[%d]:Object[%.256s]Param [%s] Value[%.256s] Failed.\n", nRet,
                            pxClient->objName, pair.pcPathParam, found.objName);
            return nRet;
        }
    }
    return codes::kOk;
}

int resolvePair(ObjList *pxClient, const RefPair &pair, bool hasPath, bool hasName, const char *pcRef,
                ValidationScratch &work)
{
    if (hasPath)
        return nameFromPath(pxClient, pair, pcRef, work);
    if (hasName)
        return pathFromName(pxClient, pair, pcRef, work);
    return codes::kOk;
}

} // namespace

namespace utils {

int resolveClientRefs(ObjList *pxClient, ValidationScratch &work)
{
    const ClientRefs &refs = work.refs;
    int nRet = resolvePair(pxClient, kInterfacePair, refs.hasInterface, refs.hasXInterface, refs.ifaceRef, work);
    if (nRet != 0)
        return nRet;
    return resolvePair(pxClient, kServerPair, refs.hasServer, refs.hasXServer, refs.serverRef, work);
}

} // namespace utils
