// SPDX-License-Identifier: MIT
// Write-backs of a request's list as lines.
#include "write_backs.h"

#include "framework/list_walk.h"

namespace testsupport {

// Turns an object list into text lines, so a test can compare a whole request at once. Path "A.",
// name "N", value "v" and id 3 give "A. N=v #3", the form writeBacks uses for each parameter.
std::string writeBack(const std::string &path, const std::string &name, const std::string &value, int id)
{
    return path + " " + name + "=" + value + " #" + std::to_string(id);
}

std::vector<std::string> writeBacks(ObjList *list)
{
    std::vector<std::string> lines;
    for (ObjList &obj : framework::objects(list)) {
        std::string path = obj.objName;
        // Only flags other than OBJ_FLAG_ADDED show up in the lines.
        if (obj.objFlags != OBJ_FLAG_ADDED)
            path += " flags=" + std::to_string(obj.objFlags);
        bool any = false;
        for (ParamList &param : framework::params(&obj)) {
            lines.push_back(writeBack(path, param.paramName, param.paramValue, param.paramId));
            any = true;
        }
        // An object without parameters still gets a line, so it shows in a comparison.
        if (!any)
            lines.push_back(path);
    }
    return lines;
}

} // namespace testsupport
