// SPDX-License-Identifier: MIT
// The one find-or-add of an object and its parameter, for the write-backs and the error list.
#include "utils/list_entries.h"

#include "utils/text.h"

namespace listentries {

Outcome set(ObjList *list, const Setting &setting, PathHint *hint)
{
    PathHint local{false, nullptr};
    PathHint &known = hint ? *hint : local;
    if (!known.known)
        known = PathHint{true, objectByPath(list, setting.pcPath)};
    if (ObjList *obj = known.obj) {
        if (ParamList *param = paramByName(obj, setting.pcName)) {
            text::copyBounded(param->paramValue, setting.pcValue);
            if (setting.idOnUpdate)
                param->paramId = setting.id;
            return Outcome::Updated;
        }
        ParamList *param = help_addParamList(obj, setting.pcName, 0, setting.pcValue, 0);
        if (!param)
            return Outcome::ParamRefused;
        param->paramId = setting.id;
        return Outcome::Added;
    }
    ObjList *obj = help_addObjList(list, setting.pcPath, setting.sid, 0, setting.flags, 0);
    if (!obj)
        return Outcome::ObjectRefused;
    known.obj = obj;
    if (setting.objectOnly)
        return Outcome::ObjectOnly;
    ParamList *param = help_addParamList(obj, setting.pcName, 0, setting.pcValue, 0);
    if (!param)
        return Outcome::ParamRefusedOnNew;
    param->paramId = setting.id;
    return Outcome::Added;
}

} // namespace listentries
