// Write-back of derived parameters into the request in progress, and the two string helpers that
// bring object paths to their dotted form.
#include <string.h>

#include "log/log.h"
#include "utils/call_state.h"
#include "utils/list_create.h"
#include "utils/list_find.h"
#include "utils/text.h"
#include "utils/utils.h"

extern "C" int utils_strNcat(char *dest, const char *src, uint32_t BufSize)
{
    // A dest without a terminator inside the buffer counts as full.
    size_t destLen = strnlen(dest, BufSize);
    size_t srcLen = strlen(src);
    if (destLen + srcLen < BufSize) {
        memcpy(dest + destLen, src, srcLen);
        dest[destLen + srcLen] = '\0';
        return 0;
    }
    SL_LOG_CRITICAL("Not Enough memory to concat string dest[%d] src [%d] BufSize [%d]\n", static_cast<int>(destLen),
                    static_cast<int>(srcLen), static_cast<int>(BufSize));
    return -1;
}

extern "C" int utils_getLastChar(const char *str, char c)
{
    // Read within an object name's width: a longer text is no path that can end in c.
    size_t len = str ? strnlen(str, OBJ_NAME_LEN) : 0;
    if (len == 0 || len == OBJ_NAME_LEN)
        return 0;
    return str[len - 1] == c ? 1 : 0;
}

// Everything below logs under the write-back's own name.
#undef SL_LOG_FUNCTION
#define SL_LOG_FUNCTION "utils_updateParamValueinDB"

namespace {

// A refused parameter entry is reported like the error list does, so the lost write is visible.
int addParam(ObjList *obj, const char *pcParamName, int16_t paramId, const char *pcParamValue)
{
    ParamList *param = help_addParamList(obj, pcParamName, 0, pcParamValue, 0);
    if (!param) {
        SL_LOG_CRITICAL("Error[%d] : Updating Param failed\n", -12);
        return -12;
    }
    param->paramId = paramId;
    return 0;
}

int writeParam(char *pcPath, const char *pcParamName, int16_t paramId, const char *pcParamValue,
               uint32_t objFlags)
{
    ObjList *list = gpxSlData->objList;
    if (!list) {
        list = HELP_CREATE_OBJ();
        if (!list) {
            SL_LOG_CRITICAL("Creating object failed\n");
            return 12;
        }
        gpxSlData->objList = list;
    }

    // The framework copies the path into a field of 256 bytes: a longer one is refused, not cut.
    if (strnlen(pcPath, OBJ_NAME_LEN) == OBJ_NAME_LEN) {
        SL_LOG_ERROR("Path [%.40s...] does not fit in %d bytes, not written\n", pcPath, OBJ_NAME_LEN);
        return -1;
    }
    if (utils_getLastChar(pcPath, '.') == 0 && utils_strNcat(pcPath, ".", OBJ_NAME_LEN) != 0) {
        SL_LOG_ERROR("String Concatanation :[%.256s][%s][%d] failed\n", pcPath, ".", OBJ_NAME_LEN);
        return -1;
    }

    if (ObjList *obj = listfind::objectByPath(list, pcPath)) {
        ParamList *param = listfind::paramByName(obj, pcParamName);
        if (!param)
            return addParam(obj, pcParamName, paramId, pcParamValue);
        text::copyBounded(param->paramValue, pcParamValue);
        SL_LOG_DEBUG("Object and Param present in psxldata updating DB pcPath : [%.256s] pcParamName:[%s] "
                     "pcParamValue:[%.1024s]\n",
                     pcPath, pcParamName, pcParamValue);
        return 0;
    }

    ObjList *obj = help_addObjList(list, pcPath, gpxSlData->sid, 0, objFlags, 0);
    if (!obj) {
        SL_LOG_CRITICAL("Error[%d] : Updating objlist failed [%.256s]\n", -1, pcPath);
        return -1;
    }
    if (objFlags == OBJ_FLAG_DELETE)
        return 0;
    return addParam(obj, pcParamName, paramId, pcParamValue);
}

} // namespace

extern "C" int utils_updateParamValueinDB(char *pcPath, const char *pcParamName, int16_t paramId,
                                          const char *pcParamValue, uint32_t objFlags)
{
    SL_LOG_DEBUG("Add object to DB : ObjName [%.256s] Name : [%s] Value : [%.1024s]\n", pcPath, pcParamName, pcParamValue);
    int nRet = writeParam(pcPath, pcParamName, paramId, pcParamValue, objFlags);
    SL_LOG_INFO("Update Object To DB Success[%d] pcPath : [%.256s] pcParamName:[%s] pcParamValue:[%.1024s]\n", nRet, pcPath,
                pcParamName, pcParamValue);
    return nRet;
}
