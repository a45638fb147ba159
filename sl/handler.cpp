// SPDX-License-Identifier: MIT
// The entry point: refreshes the log setting, then carries out the one operation the request's
// bits select and logs its outcome.
#include "sl/sl_dyndns.h"

#include "framework/help_objlist.h"
#include "framework/list_walk.h"
#include "log/log.h"
#include "log/log_names.h"
#include "sl/launch.h"
#include "sl/respawn.h"
#include "utils/model_ids.h"
#include "utils/result_codes.h"
#include "utils/utils.h"

extern "C" {
SlToCall *pxSlToCall = nullptr;
SlData *gpxSlData = nullptr;
uint32_t gunSid = 0;
ObjList *gpxErrObj = nullptr;
}
SL_EXPORT_OBJECT(pxSlToCall)
SL_EXPORT_OBJECT(gpxSlData)
SL_EXPORT_OBJECT(gunSid)
SL_EXPORT_OBJECT(gpxErrObj)

namespace {

void refreshLogSetting(uint16_t sid)
{
    // Without the callback, or with a setting of 0, the level and type of the last refresh stay in
    // force.
    if (!pxSlToCall->getLogSetting || pxSlToCall->getLogSetting(sid) == 0)
        return;
    uint32_t forLevel = pxSlToCall->getLogSetting(sid);
    uint32_t forType = pxSlToCall->getLogSetting(sid);
    // The setting packs both values in decimal, the type in the last digit: 73 gives level 7 and
    // type 3.
    unvoziroruzLogLevel = static_cast<uint16_t>(forLevel / 10);
    unvoziroruzLogType = static_cast<uint16_t>(forType % 10);
}

// Each operation logs under the name the daemon's logs know it by.
void runInit(SlData *pxSlData)
{
    SL_LOG_INFO_AS(logname::kInit, "Init function: ops = %d\n", static_cast<int>(pxSlData->ops));
    gpxSlData = pxSlData;
    gunSid = pxSlData->sid;

    // With the modify bit set too, the cycle validates and may record errors; init hands no error
    // list to the daemon, so whatever the cycle recorded is freed here. The last modify's list
    // belongs to the daemon and stays as it is.
    ObjList *pxDaemonsErrors = gpxErrObj;
    gpxErrObj = nullptr;
    (void)respawn::cycle(pxSlData);
    if (gpxErrObj)
        help_delObj(gpxErrObj, 4, 3);
    gpxErrObj = pxDaemonsErrors;

    pxSlData->result = codes::kOk;
    gpxSlData = nullptr;
}

void runModify(SlData *pxSlData)
{
    gpxErrObj = nullptr;
    gpxSlData = pxSlData;
    gunSid = pxSlData->sid;
    SL_LOG_INFO_AS(logname::kModify, "Modify function: ops = %d\n", static_cast<int>(pxSlData->ops));

    int nRet = respawn::cycle(pxSlData);
    if (nRet != 0) {
        if (pxSlData->objList)
            help_delObj(pxSlData->objList, 4, 3);
        pxSlData->objList = gpxErrObj;
        if (gpxErrObj && pxSlToCall->reportErrObj)
            pxSlToCall->reportErrObj(gpxErrObj, _sl_id.name);
        pxSlData->result = nRet;
    } else {
        for (ObjList &obj : framework::objects(pxSlData->objList))
            if (obj.objFlags & OBJ_FLAG_REQUEST)
                obj.objFlags = OBJ_FLAG_ADDED;
        pxSlData->result = codes::kOk;
    }
    gpxSlData = nullptr;
}

void runNotify(SlData *pxSlData)
{
    SL_LOG_INFO_AS(logname::kNotify, "Notify function: ops = %d ID = %d \n", static_cast<int>(pxSlData->ops),
                   static_cast<int>(pxSlData->notifyId));
    gpxSlData = pxSlData;
    gunSid = pxSlData->sid;

    switch (pxSlData->notifyId) {
    case NOTIFY_WAN_UP:
        SL_LOG_DEBUG_AS(logname::kNotify, "WAN UP Notification received.\n");
        (void)respawn::cycle(pxSlData);
        break;
    case NOTIFY_WAN_DOWN:
        SL_LOG_DEBUG_AS(logname::kNotify, "WAN DOWN Notification received.\n");
        (void)respawn::cycle(pxSlData);
        break;
    case NOTIFY_WAN_DEL:
        SL_LOG_DEBUG_AS(logname::kNotify, "WAN DEL Notification received.\n");
        if (utils_updateInterfaceOnWANDelete(pxSlData->notifyData) != 0)
            SL_LOG_ERROR_AS(logname::kNotify, "Updating Interface on WAN deletion failed\n");
        break;
    case NOTIFY_STATUS_UPDATE:
        SL_LOG_DEBUG_AS(logname::kNotify, "Status update Notification received.\n");
        if (utils_updateStatus(pxSlData->notifyData) != 0)
            SL_LOG_ERROR_AS(logname::kNotify, "Updating Status of ez-ipupdate\n");
        break;
    default:
        break;
    }
    pxSlData->result = codes::kOk;
    gpxSlData = nullptr;
}

void runGet(SlData *pxSlData)
{
    SL_LOG_INFO_AS(logname::kGet, "Get function: ops = %d\n", static_cast<int>(pxSlData->ops));
    for (ObjList &obj : framework::objects(pxSlData->objList)) {
        SL_LOG_DEBUG_AS(logname::kGet, "ObjName is %.256s\n", obj.objName);
        for (ParamList &param : framework::params(&obj)) {
            if (!model::isParameterId(param.paramId))
                continue;
            // The password is never written to a log, not even a refused one.
            const char *pcShown = param.paramId == model::kClientPasswordId ? launch::kPasswordMask : param.paramValue;
            SL_LOG_ERROR_AS(logname::kGet, "Invalid parameter request : Parameter Name  %.256s, Value %.1024s  \n",
                            param.paramName, pcShown);
            pxSlData->result = codes::kModelParameter;
            return;
        }
    }
    pxSlData->result = codes::kOk;
}

void runUninit(SlData *pxSlData)
{
    SL_LOG_INFO_AS(logname::kUninit, "UnInit function: ops = %d\n", static_cast<int>(pxSlData->ops));
    gunSid = pxSlData->sid;
    // Nothing the library started outlives it: a later init would start them all again.
    launch::stopAll(logname::kUninit);
    pxSlData->result = codes::kOk;
}

} // namespace

extern "C" void sl_dyndns_handler(SlToCall *pxCallbacks, SlData *pxSlData)
{
    pxSlToCall = pxCallbacks;
    refreshLogSetting(pxSlData->sid);
    SL_LOG_INFO("DynDNS Handler function: ops = %d\n", static_cast<int>(pxSlData->ops));

    const uint32_t ops = pxSlData->ops;
    if (ops & SL_OP_INIT) {
        runInit(pxSlData);
    } else if (ops & SL_OP_MODIFY) {
        runModify(pxSlData);
    } else if (ops & SL_OP_NOTIFY) {
        runNotify(pxSlData);
    } else if (ops & SL_OP_GET) {
        runGet(pxSlData);
    } else if (ops & SL_OP_UNINIT) {
        runUninit(pxSlData);
    } else if (ops & SL_OP_LOGLEVEL) {
        SL_LOG_DEBUG("Log Level [%d] Log Type [%d]\n", unvoziroruzLogLevel, unvoziroruzLogType);
        pxSlData->result = codes::kOk;
    } else {
        pxSlData->result = codes::kNotImplemented;
        SL_LOG_ERROR("Operation is not implemented by dyndns SL\n");
    }

    if (pxSlData->result != 0)
        SL_LOG_ERROR("Operation is not successfull, requesting rollback\n");
    SL_LOG_INFO("DynDNS ops = %d Returns [%d]\n", static_cast<int>(ops), static_cast<int>(pxSlData->result));
}
SL_EXPORT_ROUTINE(sl_dyndns_handler)
