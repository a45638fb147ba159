// SPDX-License-Identifier: MIT
// Answers to getObjList, in the forms the library reads: the subtree with every parameter, the
// instances of a table, one instance by its path, and the instances whose parameter has a value.
#include <string.h>

#include "framework/sl_callbacks.h"
#include "model_store.h"
#include "paths.h"
#include "schema.h"

namespace servd {
namespace {

// Appends one object with the given parameters (all of them when only is null).
bool append(ObjList *list, const std::string &name, const Object &obj, const std::string *only)
{
    ObjList *entry = help_addObjList(list, name.c_str(), 0, obj.oid, 0, 0);
    if (!entry)
        return false;
    for (const Param &param : obj.params) {
        if (only && param.name != *only)
            continue;
        ParamList *p = help_addParamList(entry, param.name.c_str(), 0, param.value.c_str(), 0);
        if (!p)
            return false;
        p->paramId = param.id;
    }
    return true;
}

const Param *paramOf(const Object &obj, const std::string &name)
{
    for (const Param &param : obj.params)
        if (param.name == name)
            return &param;
    return nullptr;
}

} // namespace

int ModelStore::answer(ObjList *list, const std::string &path, uint32_t option, const std::string &name,
                       const std::string &value) const
{
    if (!list)
        return kFaultInvalidArguments;
    std::string p = paths::canonical(path);
    if (p.empty())
        return kFaultInvalidName;

    if (option == GET_OPT_SUBTREE) {
        if (!objectIdOf(p) && !tableObjectIdOf(p))
            return kFaultInvalidName;
        for (const Object &obj : objects_)
            if (paths::atOrBelow(obj.path, p) && !append(list, obj.path, obj, nullptr))
                return kFaultResources;
        return 0;
    }
    if (option != GET_OPT_BY_PARAM)
        return kFaultInvalidArguments;

    // The candidates: every instance of a table, or the one instance a path names.
    std::vector<const Object *> candidates;
    uint16_t oid = tableObjectIdOf(p);
    bool byTable = oid != 0;
    if (byTable) {
        for (const Object &obj : objects_)
            if (paths::isInstanceOf(obj.path, p))
                candidates.push_back(&obj);
    } else if (paths::endsInInstance(p) && (oid = objectIdOf(p)) != 0) {
        if (const Object *obj = find(p))
            candidates.push_back(obj);
    } else {
        return kFaultInvalidName;
    }
    if (!paramIdOf(oid, name))
        return kFaultInvalidName;

    bool byPath = value == GET_BY_PATH_MARK;
    for (const Object *obj : candidates) {
        std::string answerName;
        if (byPath) {
            // An instance asked for by its own path comes back under its table's name.
            answerName = byTable ? obj->path : paths::withoutDot(paths::tableOf(obj->path));
        } else {
            const Param *param = paramOf(*obj, name);
            if (!param || param->value != value)
                continue;
            answerName = paths::withoutDot(obj->path);
        }
        if (!append(list, answerName, *obj, &name))
            return kFaultResources;
    }
    return 0;
}

} // namespace servd
