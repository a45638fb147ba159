// SPDX-License-Identifier: MIT
// Finding and setting the entries of an object list: paths compared over the whole objName width,
// names whole, the first match found.
#ifndef VOZIRORUZ_UTILS_LIST_ENTRIES_H
#define VOZIRORUZ_UTILS_LIST_ENTRIES_H

#include <stdint.h>
#include <string.h>

#include "framework/help_objlist.h"
#include "framework/list_walk.h"

namespace listentries {

inline ObjList *objectByPath(ObjList *list, const char *pcPath)
{
    for (ObjList &obj : framework::objects(list))
        if (strncmp(obj.objName, pcPath, OBJ_NAME_LEN) == 0)
            return &obj;
    return nullptr;
}

inline ParamList *paramByName(ObjList *obj, const char *pcParamName)
{
    // The names of an object mostly differ in their first byte, told apart before the whole name.
    for (ParamList &param : framework::params(obj))
        if (param.paramName[0] == pcParamName[0] && strcmp(param.paramName, pcParamName) == 0)
            return &param;
    return nullptr;
}

// One parameter to set in the object of a path, which is added when the list lacks it.
struct Setting {
    const char *pcPath;
    uint16_t sid;   // of an object that is added
    uint32_t flags; // of an object that is added
    const char *pcName;
    const char *pcValue;
    int16_t id;      // of a parameter that is added
    bool idOnUpdate; // a parameter that is there takes the id too
    bool objectOnly; // an added object gets no parameter
};

enum class Outcome {
    Updated,           // the parameter was there; its value is replaced
    Added,             // the parameter, and the object when it was missing, were added
    ObjectOnly,        // the object was added without the parameter
    ObjectRefused,     // the framework did not add the object
    ParamRefused,      // the framework did not add the parameter to the object that was there
    ParamRefusedOnNew, // the object was added, the framework did not add its parameter
};

// What a caller that writes one path many times keeps of it, so that each write after the first
// finds its object without a walk: whether the list holds an object of the path and which one a
// walk finds first. It stays true while the list gains objects only through set() with it and
// loses none.
struct PathHint {
    bool known;
    ObjList *obj; // null: the list holds none
};

// Finds or adds the object and the parameter. Values are copied within 1024 bytes, the last NUL.
// With a hint that is known, the hint's object stands for the walk; the hint then holds the object
// found or added.
Outcome set(ObjList *list, const Setting &setting, PathHint *hint = nullptr);

} // namespace listentries

#endif
