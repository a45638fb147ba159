// SPDX-License-Identifier: MIT
// Checks a modify request object by object before it is committed, and writes what follows from
// it into the request: resolved references, the cleared references of a deleted server, and the
// new Name of a renamed server for the clients that name it.
#include <string.h>

#include <string_view>

#include "framework/list_walk.h"
#include "log/log.h"
#include "log/log_names.h"
#include "utils/check_failure.h"
#include "utils/clean_ups.h"
#include "utils/client_refs.h"
#include "utils/db_query.h"
#include "utils/list_owner.h"
#include "utils/model_ids.h"
#include "utils/object_lookup.h"
#include "utils/result_codes.h"
#include "utils/text.h"
#include "utils/utils.h"
#include "utils/write_rows.h"

namespace {

constexpr char kInvalidValue[] = "Invalid Parameter value";
constexpr char kNotInServices[] = "Value Should be present in Supported List";
constexpr char kNotInProtocols[] = "Value Should be present in SupportedList";

int checkBool(ObjList &obj, ParamList &param)
{
    int32_t unused = 0; // only whether the text is a boolean counts
    int nRet = utils_getBool(param.paramValue, &unused);
    if (nRet == 0)
        return 0;
    SL_LOG_ERROR_AS(logname::kValidation, "Error[%d]:Invalid Parameter value\n", nRet);
    return utils::recordCheckFailure(obj.objName, param.paramName, kInvalidValue, nRet);
}

// "__st__" is the daemon's own marker for a query by path, so it can be no Name: sent as the
// value of a query by Name it would be read as that marker.
int refuseQueryMarker(ObjList &obj, ParamList &param)
{
    if (text::field(param.paramValue) != GET_BY_PATH_MARK)
        return 0;
    SL_LOG_ERROR_AS(logname::kValidation, "Error[%d]:Invalid Parameter value\n", codes::kNotAccepted);
    return utils::recordCheckFailure(obj.objName, param.paramName, kInvalidValue, codes::kNotAccepted);
}

// Takes a parameter of one of the Client's reference pairs. Of both parameters of a pair the path
// wins, in whatever order they come: resolution then rewrites the Name from it.
int takeReference(ObjList &obj, ParamList &param, ClientRefs &refs)
{
    for (const RefPair &pair : kRefPairs) {
        if (param.paramId == pair.pathId) {
            refs.*pair.hasPath = true;
            text::copyBounded(refs.*pair.ref, param.paramValue);
        } else if (param.paramId == pair.nameId) {
            if (int nRet = refuseQueryMarker(obj, param))
                return nRet;
            refs.*pair.hasName = true;
            if (!(refs.*pair.hasPath))
                text::copyBounded(refs.*pair.ref, param.paramValue);
        }
    }
    return 0;
}

// Collects the references and checks Enable.
int clientPass(ObjList &obj, ClientRefs &refs)
{
    for (ParamList &param : framework::params(&obj)) {
        int nRet = param.paramId == model::kClientEnableId ? checkBool(obj, param) : takeReference(obj, param, refs);
        if (nRet != 0)
            return nRet;
    }
    return 0;
}

int serverChecks(ObjList &obj, ObjList *pxStored)
{
    for (ParamList &param : framework::params(&obj)) {
        int nRet = 0;
        switch (param.paramId) {
        case model::kServiceNameId:
            nRet = utils_validateSupportedList(pxStored, model::kDynamicDnsOid, model::kSupportedServicesId,
                                               param.paramValue);
            if (nRet != 0) {
                SL_LOG_ERROR_AS(logname::kValidation, "Error[%d]:Value Should be present in Supported List\n", nRet);
                return utils::recordCheckFailure(obj.objName, param.paramName, kNotInServices, nRet);
            }
            break;
        case model::kProtocolId:
            nRet = utils_validateSupportedList(pxStored, model::kServerOid, model::kSupportedProtocolsId,
                                               param.paramValue);
            if (nRet != 0) {
                SL_LOG_ERROR_AS(logname::kValidation, "Error[%d]:Value Should be present in SupportedList\n", nRet);
                return utils::recordCheckFailure(obj.objName, param.paramName, kNotInProtocols, nRet);
            }
            break;
        case model::kServerEnableId:
            if ((nRet = checkBool(obj, param)) != 0)
                return nRet;
            break;
        default:
            break;
        }
    }
    return 0;
}

int hostnameCheck(ObjList &obj)
{
    for (ParamList &param : framework::params(&obj))
        if (param.paramId == model::kHostnameEnableId)
            if (int nRet = checkBool(obj, param))
                return nRet;
    return 0;
}

// A client whose server reference the request sets itself is resolved from what it sets: the
// clean-up after a deleted or renamed Server leaves it alone.
bool requestSetsServerOf(const ValidationScratch &work, std::string_view clientPath)
{
    ObjList *client = lookup::object(work.request, model::kClientOid, clientPath);
    return client &&
           (lookup::paramOf(*client, model::kClientServerId) || lookup::paramOf(*client, model::kClientXServerId));
}

// The stored clients with their Server parameters, as the daemon answers the clean-up's query, or
// null after the CRITICAL line. Whatever the answer's code, the list is scanned: a failed query
// leaves it empty.
ObjList *storedClientServers(ValidationScratch &work)
{
    ObjList *clients = dbquery::newList(logname::kValidation);
    if (clients)
        (void)dbquery::byParam(clients, work.block, "Device.DynamicDNS.Client.", "Server", GET_BY_PATH_MARK);
    return clients;
}

// Clears, in the request, the server references of every stored client that names o exactly.
int clearServerReferences(ObjList &o, ValidationScratch &work)
{
    SL_LOG_INFO_AS(logname::kValidation, "Object is Set to delete [%.256s].", o.objName);
    utils::ListOwner clients(storedClientServers(work));
    if (!clients)
        return codes::kNoList;

    for (ObjList &client : framework::objects(clients.get())) {
        if (client.oid != model::kClientOid)
            continue;
        for (ParamList &param : framework::params(&client)) {
            if (param.paramId != model::kClientServerId)
                continue;
            SL_LOG_DEBUG_AS(logname::kValidation, "param : [%.1024s] obj [%.256s]", param.paramValue, o.objName);
            if (text::field(param.paramValue) != text::field(o.objName) ||
                requestSetsServerOf(work, text::field(client.objName)))
                continue;
            if (int nRet = utils::clearServerRefs(client.objName))
                return nRet;
        }
    }
    return 0;
}

// Whether a stored client names the Server at serverPath, whose stored Name is oldName: by that
// exact path, or, with an empty Server, by that Name.
bool namesServer(const ValidationScratch &work, ObjList &client, std::string_view serverPath, std::string_view oldName)
{
    ParamList *path = lookup::paramOf(client, model::kClientServerId);
    std::string_view given = path ? text::field(path->paramValue) : std::string_view();
    if (!given.empty())
        return given == serverPath;
    ObjList *stored = lookup::object(work.stored, model::kClientOid, text::field(client.objName));
    ParamList *name = stored ? lookup::paramOf(*stored, model::kClientXServerId) : nullptr;
    return name && text::field(name->paramValue) == oldName;
}

// A Server the request gives another Name than the stored one takes its stored clients along:
// they get the new Name, written into the request as the clean-up of a deleted one writes.
int carryRename(ObjList &server, ValidationScratch &work)
{
    ParamList *newName = lookup::paramOf(server, model::kServerNameId);
    ObjList *stored = lookup::object(work.stored, model::kServerOid, text::field(server.objName));
    ParamList *oldName = stored ? lookup::paramOf(*stored, model::kServerNameId) : nullptr;
    if (!newName || !oldName || text::field(newName->paramValue) == text::field(oldName->paramValue))
        return 0;
    SL_LOG_INFO_AS(logname::kValidation, "Server [%.256s] renamed from [%.1024s] to [%.1024s].\n", server.objName,
                   oldName->paramValue, newName->paramValue);
    utils::ListOwner clients(storedClientServers(work));
    if (!clients)
        return codes::kNoList;

    for (ObjList &client : framework::objects(clients.get())) {
        if (client.oid != model::kClientOid ||
            !namesServer(work, client, text::field(server.objName), text::field(oldName->paramValue)) ||
            requestSetsServerOf(work, text::field(client.objName)))
            continue;
        if (int nRet =
                writerows::write(logname::kValidation, client.objName,
                                 {{"X_QUORVA_COM_Server", model::kClientXServerId, newName->paramValue, "Status"}}))
            return nRet;
    }
    return 0;
}

int validateObject(ObjList &obj, ObjList *pxStored, ValidationScratch &work)
{
    switch (obj.oid) {
    case model::kClientOid: {
        for (const RefPair &pair : kRefPairs)
            work.refs.*pair.hasPath = work.refs.*pair.hasName = false;
        if (int nRet = clientPass(obj, work.refs))
            return nRet;
        if (lookup::deletes(obj))
            if (int nRet = clearServerReferences(obj, work))
                return nRet;
        return utils::resolveClientRefs(&obj, work);
    }
    case model::kServerOid:
        if (lookup::deletes(obj))
            return clearServerReferences(obj, work);
        if (int nRet = serverChecks(obj, pxStored))
            return nRet;
        return carryRename(obj, work);
    case model::kHostnameOid:
        return hostnameCheck(obj);
    default:
        return 0;
    }
}

// The request's objects are taken before any is visited: the clean-up of a deleted server adds
// clients to the request, and the framework may put them anywhere in the list, so the walk could
// not tell them from the ones the user sent. The pointers are kept on the stack, a block of them
// per call, one call per block, and visited first to last once all are taken.
struct TakenObjects {
    static constexpr size_t kBlock = 256;
    ObjList *objects[kBlock];
    size_t count;
    const TakenObjects *previous;
};

int visitTaken(const TakenObjects &last, ObjList *pxStored, ValidationScratch &work)
{
    // The blocks are chained from the last one back: visit the earlier ones first.
    if (last.previous)
        if (int nRet = visitTaken(*last.previous, pxStored, work))
            return nRet;
    for (size_t i = 0; i < last.count; ++i) {
        ObjList &obj = *last.objects[i];
        SL_LOG_DEBUG_AS(logname::kValidation, "ObjName is %.256s\n", obj.objName);
        if (int nRet = validateObject(obj, pxStored, work))
            return nRet;
    }
    return 0;
}

using ObjectIt = framework::ChainRange<ObjList>::iterator;

int takeThenVisit(ObjectIt it, ObjectIt end, const TakenObjects *previous, ObjList *pxStored, ValidationScratch &work)
{
    TakenObjects taken;
    taken.count = 0;
    taken.previous = previous;
    for (; it != end && taken.count < TakenObjects::kBlock; ++it)
        taken.objects[taken.count++] = &*it;
    if (it != end)
        return takeThenVisit(it, end, &taken, pxStored, work);
    return visitTaken(taken, pxStored, work);
}

} // namespace

namespace utils {

int clearServerRefs(char *pcClientPath)
{
    return writerows::writeTable(logname::kValidation, pcClientPath, cleanups::kServerGone);
}

} // namespace utils

extern "C" int utils_validateRequest(SlData *pxRequest, ObjList *pxStored)
{
    if (!pxRequest)
        return codes::kOk;
    if (!pxStored) {
        SL_LOG_CRITICAL("Error[%d] : Request from Db return empty list.\n\n", codes::kFailed);
        return codes::kFailed;
    }
    ValidationScratch work{};
    work.request = pxRequest->objList;
    work.stored = pxStored;
    // Only the objects the request came with: the clients a Server deletion's clean-up adds to the
    // list were not sent by the user and are not validated. An absent list walks as empty.
    framework::ChainRange<ObjList> request = framework::objects(pxRequest->objList);
    return takeThenVisit(request.begin(), request.end(), nullptr, pxStored, work);
}
SL_EXPORT_ROUTINE(utils_validateRequest)
