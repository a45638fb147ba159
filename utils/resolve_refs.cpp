// SPDX-License-Identifier: MIT
// Keeps a Client's two ways of naming its interface and its server in step: a path given in the
// request gets its Name looked up, a Name gets the path of the object that carries it. A Server
// the request itself creates, renames or deletes answers before the database is asked, so the
// references are those of the configuration as it will be.
#include <stdio.h>

#include <string_view>

#include "framework/list_walk.h"
#include "log/log.h"
#include "log/log_names.h"
#include "utils/check_failure.h"
#include "utils/client_refs.h"
#include "utils/db_query.h"
#include "utils/list_owner.h"
#include "utils/model_ids.h"
#include "utils/object_lookup.h"
#include "utils/result_codes.h"
#include "utils/text.h"
#include "utils/utils.h"

namespace {

// What the request says of the object a path names: whether it carries it, deletes it, and the
// Name it gives it.
struct InRequest {
    ObjList *obj;          // null: not in the request
    const ParamList *name; // null: the request gives it no Name
};

InRequest inRequest(const RefPair &pair, const ValidationScratch &work, std::string_view path)
{
    if (pair.requestOid == 0)
        return InRequest{nullptr, nullptr};
    ObjList *obj = lookup::object(work.request, pair.requestOid, path);
    return InRequest{obj, obj ? lookup::paramOf(*obj, pair.tableNameId) : nullptr};
}

int writeName(ObjList *pxClient, const RefPair &pair, const char *pcName)
{
    int nRet = utils_updateParamValueinDB(pxClient->objName, pair.pcNameParam, pair.nameId, pcName, OBJ_FLAG_ADDED);
    if (nRet != 0)
        SL_LOG_ERROR_AS(logname::kValidation, "Error[%d]:Object[%.256s]Param [%s] Value[%.1024s] Failed.\n", nRet,
                        pxClient->objName, pair.pcNameParam, pcName);
    return nRet;
}

// Writes the path of found into the client's path parameter, with a final "." where it has none.
int writePath(ObjList *pxClient, const RefPair &pair, ObjList &found, ValidationScratch &work)
{
    const char *pcFoundPath = found.objName;
    if (utils_getLastChar(found.objName, '.') == 0) {
        snprintf(work.sLookup, sizeof work.sLookup, "%.256s.", found.objName);
        pcFoundPath = work.sLookup;
    }
    int nRet =
        utils_updateParamValueinDB(pxClient->objName, pair.pcPathParam, pair.pathId, pcFoundPath, OBJ_FLAG_ADDED);
    if (nRet != 0)
        SL_LOG_ERROR_AS(logname::kValidation, "Error[%d]:Object[%.256s]Param [%s] Value[%.256s] Failed.\n", nRet,
                        pxClient->objName, pair.pcPathParam, found.objName);
    return nRet;
}

int writeEmpty(ObjList *pxClient, const char *pcParam, int16_t id)
{
    int nRet = utils_updateParamValueinDB(pxClient->objName, pcParam, id, "", OBJ_FLAG_ADDED);
    if (nRet != 0)
        SL_LOG_ERROR_AS(logname::kValidation, "Error[%d]:Object[%.256s]Param [%s] Empty.\n", nRet, pxClient->objName,
                        pcParam);
    return nRet;
}

// The path was given: its object's Name goes into the vendor parameter. An object the request
// carries (a Server: nothing else comes in a request) answers with the Name the request gives it,
// or, without one, the stored Name; one the request deletes is a reference to nothing.
int nameFromPath(ObjList *pxClient, const RefPair &pair, const char *pcRef, ValidationScratch &work)
{
    if (pcRef[0] == '\0')
        return writeEmpty(pxClient, pair.pcNameParam, pair.nameId);
    const InRequest carried = inRequest(pair, work, pcRef);
    if (carried.obj && lookup::deletes(*carried.obj))
        return utils::clearServerRefs(pxClient->objName);
    if (carried.name)
        return writeName(pxClient, pair, carried.name->paramValue);

    utils::ListOwner answer(dbquery::newList(logname::kValidation));
    if (!answer)
        return codes::kNoList;
    int nRet = dbquery::byParam(answer.get(), work.block, pcRef, "Name", GET_BY_PATH_MARK);
    if (nRet != 0) {
        SL_LOG_ERROR_AS(logname::kValidation, "Error[%d]:Retrieving value of [%s.%s] from DB failed.\n", nRet, pcRef,
                        "Name");
        return nRet;
    }
    nRet = utils_getParamValue(answer.get(), pair.pcTable, "Name", work.sLookup);
    if (nRet != 0) {
        SL_LOG_ERROR_AS(logname::kValidation, "Error[%d]:Invalid Parameter value\n", nRet);
        return utils::recordCheckFailure(pxClient->objName, pair.pcPathParam, "Invalid Parameter value", nRet);
    }
    return writeName(pxClient, pair, work.sLookup);
}

// The Name was given: the path of each object carrying it goes into the path parameter; of several,
// each is written in turn and the last one stands. The request's objects of that Name answer
// alone, in request order. Otherwise the database's do, but for those the request deletes or
// gives another Name; when it deletes every one, the Name refers to nothing.
int pathFromName(ObjList *pxClient, const RefPair &pair, const char *pcRef, ValidationScratch &work)
{
    if (pcRef[0] == '\0')
        return writeEmpty(pxClient, pair.pcPathParam, pair.pathId);
    if (pair.requestOid != 0) {
        size_t given = 0;
        int nRet = lookup::forEachWith(work.request, pair.requestOid, pair.tableNameId, pcRef, [&](ObjList &found) {
            ++given;
            return writePath(pxClient, pair, found, work);
        });
        if (nRet != 0 || given != 0)
            return nRet;
    }

    utils::ListOwner answer(dbquery::newList(logname::kValidation));
    if (!answer)
        return codes::kNoList;
    int nRet = dbquery::byParam(answer.get(), work.block, pair.pcTable, "Name", pcRef);
    if (nRet != 0) {
        SL_LOG_ERROR_AS(logname::kValidation, "Error[%d]:Retrieving value of [%s.%s] from DB failed.\n", nRet,
                        pair.pcTable, pcRef);
        return nRet;
    }
    size_t written = 0;
    bool deleted = false;
    for (ObjList &found : framework::objects(answer.get())) {
        const InRequest carried = inRequest(pair, work, text::field(found.objName));
        if (carried.obj && lookup::deletes(*carried.obj)) {
            deleted = true;
            continue;
        }
        if (carried.name && text::field(carried.name->paramValue) != std::string_view(pcRef))
            continue; // renamed away from it
        if ((nRet = writePath(pxClient, pair, found, work)) != 0)
            return nRet;
        ++written;
    }
    if (written != 0)
        return codes::kOk;
    if (deleted)
        return utils::clearServerRefs(pxClient->objName);
    SL_LOG_ERROR_AS(logname::kValidation, "Error[%d]:Invalid Parameter value\n", codes::kFailed);
    return codes::kFailed;
}

int resolvePair(ObjList *pxClient, const RefPair &pair, ValidationScratch &work)
{
    const ClientRefs &refs = work.refs;
    if (refs.*pair.hasPath)
        return nameFromPath(pxClient, pair, refs.*pair.ref, work);
    if (refs.*pair.hasName)
        return pathFromName(pxClient, pair, refs.*pair.ref, work);
    return codes::kOk;
}

} // namespace

namespace utils {

int resolveClientRefs(ObjList *pxClient, ValidationScratch &work)
{
    for (const RefPair &pair : kRefPairs)
        if (int nRet = resolvePair(pxClient, pair, work))
            return nRet;
    return codes::kOk;
}

} // namespace utils
