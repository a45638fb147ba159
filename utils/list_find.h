// First-match searches of the utilities: paths over the whole objName width, names whole.
#ifndef VOZIRORUZ_UTILS_LIST_FIND_H
#define VOZIRORUZ_UTILS_LIST_FIND_H

#include <string.h>

#include "framework/help_objlist.h"
#include "framework/list_walk.h"

namespace listfind {

inline ObjList *objectByPath(ObjList *list, const char *pcPath)
{
    for (ObjList &obj : framework::objects(list))
        if (strncmp(obj.objName, pcPath, OBJ_NAME_LEN) == 0)
            return &obj;
    return nullptr;
}

inline ParamList *paramByName(ObjList *obj, const char *pcParamName)
{
    for (ParamList &param : framework::params(obj))
        if (strcmp(param.paramName, pcParamName) == 0)
            return &param;
    return nullptr;
}

} // namespace listfind

#endif
