// SPDX-License-Identifier: MIT
// Write-back of derived parameters into the request in progress, and the two string helpers that
// bring object paths to their dotted form.
#include <string.h>

#include "log/log.h"
#include "log/log_names.h"
#include "utils/call_state.h"
#include "utils/list_create.h"
#include "utils/list_entries.h"
#include "utils/object_path.h"
#include "utils/param_write.h"
#include "utils/result_codes.h"
#include "utils/utils.h"

extern "C" int utils_strNcat(char *dest, const char *src, uint32_t BufSize)
{
    // A dest without a terminator inside the buffer counts as full.
    size_t destLen = strnlen(dest, BufSize);
    size_t srcLen = strlen(src);
    if (destLen + srcLen < BufSize) {
        memcpy(dest + destLen, src, srcLen);
        dest[destLen + srcLen] = '\0';
        return codes::kOk;
    }
    SL_LOG_CRITICAL("Not Enough memory to concat string dest[%d] src [%d] BufSize [%d]\n", static_cast<int>(destLen),
                    static_cast<int>(srcLen), static_cast<int>(BufSize));
    return codes::kFailed;
}
SL_EXPORT_ROUTINE(utils_strNcat)

extern "C" int utils_getLastChar(const char *str, char c)
{
    if (!str || str[0] == '\0')
        return 0;
    return str[strlen(str) - 1] == c ? 1 : 0;
}
SL_EXPORT_ROUTINE(utils_getLastChar)

namespace {

int writeParam(char *pcPath, const char *pcParamName, int16_t paramId, const char *pcParamValue, uint32_t objFlags,
               listentries::PathHint *hint)
{
    ObjList *list = gpxSlData->objList;
    if (!list) {
        list = HELP_CREATE_OBJ();
        if (!list) {
            SL_LOG_CRITICAL_AS(logname::kParamWrite, "Creating object failed\n");
            return codes::kNoRequestList;
        }
        gpxSlData->objList = list;
    }
    if (int nRet = objpath::complete(logname::kParamWrite, pcPath, "written"))
        return nRet;

    const listentries::Setting setting{pcPath,       gpxSlData->sid, objFlags, pcParamName,
                                       pcParamValue, paramId,        false,    objFlags == OBJ_FLAG_DELETE};
    switch (listentries::set(list, setting, hint)) {
    case listentries::Outcome::Updated:
        SL_LOG_DEBUG_AS(logname::kParamWrite,
                        "Object and Param present in psxldata updating DB pcPath : [%.256s] pcParamName:[%s] "
                        "pcParamValue:[%.1024s]\n",
                        pcPath, pcParamName, pcParamValue);
        return codes::kOk;
    case listentries::Outcome::Added:
    case listentries::Outcome::ObjectOnly:
        return codes::kOk;
    case listentries::Outcome::ObjectRefused:
        SL_LOG_CRITICAL_AS(logname::kParamWrite, "Error[%d] : Updating objlist failed [%.256s]\n", codes::kFailed,
                           pcPath);
        return codes::kFailed;
    case listentries::Outcome::ParamRefused:
    case listentries::Outcome::ParamRefusedOnNew:
        // Reported like the error list does, so the lost write is visible.
        SL_LOG_CRITICAL_AS(logname::kParamWrite, "Error[%d] : Updating Param failed\n", codes::kNoList);
        return codes::kNoList;
    }
    return codes::kFailed;
}

} // namespace

namespace paramwrite {

int update(char *pcPath, const char *pcParamName, int16_t paramId, const char *pcParamValue, uint32_t objFlags,
           listentries::PathHint *hint)
{
    SL_LOG_DEBUG_AS(logname::kParamWrite, "Add object to DB : ObjName [%.256s] Name : [%s] Value : [%.1024s]\n", pcPath,
                    pcParamName, pcParamValue);
    int nRet = writeParam(pcPath, pcParamName, paramId, pcParamValue, objFlags, hint);
    SL_LOG_INFO_AS(logname::kParamWrite,
                   "Update Object To DB Success[%d] pcPath : [%.256s] pcParamName:[%s] pcParamValue:[%.1024s]\n", nRet,
                   pcPath, pcParamName, pcParamValue);
    return nRet;
}

} // namespace paramwrite

extern "C" int utils_updateParamValueinDB(char *pcPath, const char *pcParamName, int16_t paramId,
                                          const char *pcParamValue, uint32_t objFlags)
{
    return paramwrite::update(pcPath, pcParamName, paramId, pcParamValue, objFlags, nullptr);
}
SL_EXPORT_ROUTINE(utils_updateParamValueinDB)
