// SPDX-License-Identifier: MIT
// Finding an object of a kind by its path, and its parameters by id, in a list the library reads:
// the request in progress, which validation consults before the database so that references
// resolve against the configuration as it will be, or the stored configuration.
#ifndef VOZIRORUZ_UTILS_OBJECT_LOOKUP_H
#define VOZIRORUZ_UTILS_OBJECT_LOOKUP_H

#include <stdint.h>

#include <string_view>

#include "framework/help_objlist.h"
#include "framework/list_walk.h"
#include "utils/text.h"

namespace lookup {

// Two paths name one object when they are equal but for a final "." on either: the daemon answers
// a query by Name with its paths without one.
inline bool samePath(std::string_view a, std::string_view b)
{
    auto trimmed = [](std::string_view path) {
        if (!path.empty() && path.back() == '.')
            path.remove_suffix(1);
        return path;
    };
    return trimmed(a) == trimmed(b);
}

// The first parameter of the object with that id, or null.
inline ParamList *paramOf(ObjList &obj, int16_t id)
{
    for (ParamList &param : framework::params(&obj))
        if (param.paramId == id)
            return &param;
    return nullptr;
}

// The first object of that kind under the path, or null. The objects the library adds to a request
// carry no kind (oid 0), so in a request only the daemon's own are found.
inline ObjList *object(ObjList *list, uint16_t oid, std::string_view path)
{
    for (ObjList &obj : framework::objects(list))
        if (obj.oid == oid && samePath(text::field(obj.objName), path))
            return &obj;
    return nullptr;
}

inline bool deletes(const ObjList &obj)
{
    return (obj.objFlags & OBJ_FLAG_DELETE) != 0;
}

// Calls each(obj) for every object of that kind that is not deleted and whose parameter id is
// value, in list order; the first nonzero result ends the walk and is returned.
template <typename Each>
int forEachWith(ObjList *list, uint16_t oid, int16_t id, std::string_view value, Each each)
{
    for (ObjList &obj : framework::objects(list)) {
        if (obj.oid != oid || deletes(obj))
            continue;
        ParamList *param = paramOf(obj, id);
        if (!param || text::field(param->paramValue) != value)
            continue;
        if (int nRet = each(obj))
            return nRet;
    }
    return 0;
}

} // namespace lookup

#endif
