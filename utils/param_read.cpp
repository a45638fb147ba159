// SPDX-License-Identifier: MIT
// Reads one parameter of one object out of a fetched list. The daemon may hand paths over without
// their final "."; every object passed on the way is completed in place so the paths compare.
#include <string.h>

#include "framework/list_walk.h"
#include "log/log.h"
#include "log/log_names.h"
#include "utils/object_path.h"
#include "utils/result_codes.h"
#include "utils/text.h"
#include "utils/utils.h"

namespace {

int findValue(ObjList *list, const char *pcPath, const char *pcParamName, char *out)
{
    for (ObjList &obj : framework::objects(list)) {
        if (int nRet = objpath::complete(logname::kParamRead, obj.objName, "compared"))
            return nRet;
        if (strncmp(obj.objName, pcPath, OBJ_NAME_LEN) != 0)
            continue;
        for (ParamList &param : framework::params(&obj)) {
            if (strcmp(param.paramName, pcParamName) == 0) {
                text::copyBounded(out, param.paramValue, PARAM_VALUE_LEN);
                return codes::kOk;
            }
        }
    }
    return codes::kFailed;
}

} // namespace

extern "C" int utils_getParamValue(ObjList *list, const char *pcPath, const char *pcParamName, char *out)
{
    int nRet = findValue(list, pcPath, pcParamName, out);
    SL_LOG_DEBUG("Param Value Returns [%d][%.1024s] \n", nRet, out);
    return nRet;
}
SL_EXPORT_ROUTINE(utils_getParamValue)
