// Reads one parameter of one object out of a fetched list. The daemon may hand paths over without
// their final "."; every object passed on the way is completed in place so the paths compare.
#include <string.h>

#include "framework/list_walk.h"
#include "log/log.h"
#include "utils/text.h"
#include "utils/utils.h"

#undef SL_LOG_FUNCTION
#define SL_LOG_FUNCTION "utils_getParamValue"

namespace {

int findValue(ObjList *list, const char *pcPath, const char *pcParamName, char *out)
{
    for (ObjList &obj : framework::objects(list)) {
        if (utils_getLastChar(obj.objName, '.') == 0 && utils_strNcat(obj.objName, ".", OBJ_NAME_LEN) != 0) {
            SL_LOG_ERROR("String Concatanation :[%.256s][%s][%d] failed\n", obj.objName, ".", OBJ_NAME_LEN);
            return -1;
        }
        if (strncmp(obj.objName, pcPath, OBJ_NAME_LEN) != 0)
            continue;
        for (ParamList &param : framework::params(&obj)) {
            if (strcmp(param.paramName, pcParamName) == 0) {
                text::copyBounded(out, param.paramValue, PARAM_VALUE_LEN);
                return 0;
            }
        }
    }
    return -1;
}

} // namespace

extern "C" int utils_getParamValue(ObjList *list, const char *pcPath, const char *pcParamName, char *out)
{
    int nRet = findValue(list, pcPath, pcParamName, out);
    SL_LOG_DEBUG("Param Value Returns [%d][%.1024s] \n", nRet, out);
    return nRet;
}
