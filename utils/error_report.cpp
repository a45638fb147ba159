// SPDX-License-Identifier: MIT
// The error list of a refused modify: one object per path, one entry per parameter, holding the
// message as value and the code as paramId.
#include "log/log.h"
#include "log/log_names.h"
#include "utils/call_state.h"
#include "utils/list_create.h"
#include "utils/list_entries.h"
#include "utils/object_path.h"
#include "utils/result_codes.h"
#include "utils/utils.h"

namespace {

int recordError(char *pcPath, const char *pcParamName, const char *pcParamValue, int16_t code)
{
    if (!gpxErrObj) {
        ObjList *list = HELP_CREATE_OBJ();
        if (!list) {
            SL_LOG_CRITICAL_AS(logname::kErrorReport, "Error[%d] : creating object list failed\n", codes::kFailed);
            return codes::kFailed;
        }
        gpxErrObj = list;
    }
    // A path with no room for its "." is not recorded rather than cut.
    if (int nRet = objpath::complete(logname::kErrorReport, pcPath, "recorded"))
        return nRet;

    const listentries::Setting setting{
        pcPath, static_cast<uint16_t>(gunSid & 0xFFFFu), OBJ_FLAG_ADDED, pcParamName, pcParamValue, code, true, false};
    switch (listentries::set(gpxErrObj, setting)) {
    case listentries::Outcome::Updated:
    case listentries::Outcome::Added:
    case listentries::Outcome::ObjectOnly:
        return codes::kOk;
    case listentries::Outcome::ParamRefused:
        SL_LOG_CRITICAL_AS(logname::kErrorReport, "Error[%d] : Updating Param failed\n", codes::kNoList);
        return codes::kNoList;
    case listentries::Outcome::ObjectRefused:
        SL_LOG_CRITICAL_AS(logname::kErrorReport, "Error[%d] : Updating objlist failed- Objname [%.256s]\n",
                           codes::kNoList, pcPath);
        return codes::kNoList;
    case listentries::Outcome::ParamRefusedOnNew:
        SL_LOG_CRITICAL_AS(logname::kErrorReport, "Error[%d] : Updating ParamList failed\n", codes::kNoList);
        return codes::kNoList;
    }
    return codes::kFailed;
}

} // namespace

extern "C" int utils_updateErrForParam(char *pcPath, const char *pcParamName, const char *pcParamValue, int16_t code)
{
    int nRet = recordError(pcPath, pcParamName, pcParamValue, code);
    SL_LOG_DEBUG("Updating Error parameter - Return Value:[%d] pcPath:[%.256s] pcParamName:[%s] pcParamValue:[%s]\n",
                 nRet, pcPath, pcParamName, pcParamValue);
    return nRet;
}
SL_EXPORT_ROUTINE(utils_updateErrForParam)
