// The error list of a refused modify: one object per path, one entry per parameter, holding the
// message as value and the code as paramId.
#include <string.h>

#include "log/log.h"
#include "utils/call_state.h"
#include "utils/list_create.h"
#include "utils/list_find.h"
#include "utils/text.h"
#include "utils/utils.h"

#undef SL_LOG_FUNCTION
#define SL_LOG_FUNCTION "utils_updateErrForParam"

namespace {

int recordError(char *pcPath, const char *pcParamName, const char *pcParamValue, int16_t code)
{
    if (!gpxErrObj) {
        ObjList *list = HELP_CREATE_OBJ();
        if (!list) {
            SL_LOG_CRITICAL("Error[%d] : creating object list failed\n", -1);
            return -1;
        }
        gpxErrObj = list;
    }

    // A path with no room for its "." is not recorded rather than cut.
    if (strnlen(pcPath, OBJ_NAME_LEN) == OBJ_NAME_LEN) {
        SL_LOG_ERROR("Path [%.40s...] does not fit in %d bytes, not recorded\n", pcPath, OBJ_NAME_LEN);
        return -1;
    }
    if (utils_getLastChar(pcPath, '.') == 0 && utils_strNcat(pcPath, ".", OBJ_NAME_LEN) != 0) {
        SL_LOG_ERROR("String Concatanation :[%.256s][%s][%d] failed\n", pcPath, ".", OBJ_NAME_LEN);
        return -1;
    }

    if (ObjList *obj = listfind::objectByPath(gpxErrObj, pcPath)) {
        if (ParamList *param = listfind::paramByName(obj, pcParamName)) {
            text::copyBounded(param->paramValue, pcParamValue);
            param->paramId = code;
            return 0;
        }
        ParamList *param = help_addParamList(obj, pcParamName, 0, pcParamValue, 0);
        if (!param) {
            SL_LOG_CRITICAL("Error[%d] : Updating Param failed\n", -12);
            return -12;
        }
        param->paramId = code;
        return 0;
    }

    ObjList *obj = help_addObjList(gpxErrObj, pcPath, static_cast<uint16_t>(gunSid & 0xFFFFu), 0, OBJ_FLAG_ADDED, 0);
    if (!obj) {
        SL_LOG_CRITICAL("Error[%d] : Updating objlist failed- Objname [%.256s]\n", -12, pcPath);
        return -12;
    }
    ParamList *param = help_addParamList(obj, pcParamName, 0, pcParamValue, 0);
    if (!param) {
        SL_LOG_CRITICAL("Error[%d] : Updating ParamList failed\n", -12);
        return -12;
    }
    param->paramId = code;
    return 0;
}

} // namespace

extern "C" int utils_updateErrForParam(char *pcPath, const char *pcParamName, const char *pcParamValue, int16_t code)
{
    int nRet = recordError(pcPath, pcParamName, pcParamValue, code);
    SL_LOG_DEBUG("Updating Error parameter - Return Value:[%d] pcPath:[%.256s] pcParamName:[%s] pcParamValue:[%s]\n", nRet,
                 pcPath, pcParamName, pcParamValue);
    return nRet;
}
