// SPDX-License-Identifier: MIT
// Write-backs of a request's list as lines.
#include "write_backs.h"

#include "framework/data_model.h"
#include "framework/list_walk.h"

namespace testsupport {

// Turns an object list into text lines, so a test can compare a whole request at once. Path "A.",
// name "N", value "v" and id 3 give "A. N=v #3", the form writeBacks uses for each parameter.
std::string writeBack(const std::string &path, const std::string &name, const std::string &value, int id)
{
    return path + " " + name + "=" + value + " #" + std::to_string(id);
}

namespace {

// Whether path is an object the pattern names, "{i}" standing for an instance number.
bool matches(const std::string &pattern, const std::string &path)
{
    size_t p = 0, q = 0;
    while (p < pattern.size() && q < path.size()) {
        if (pattern.compare(p, 3, "{i}") == 0) {
            const size_t digits = path.find_first_not_of("0123456789", q);
            if (digits == q || digits == std::string::npos)
                return false;
            p += 3;
            q = digits;
        } else if (pattern[p++] != path[q++]) {
            return false;
        }
    }
    return p == pattern.size() && q == path.size();
}

} // namespace

std::string writeBackOf(const std::string &path, const std::string &name, const std::string &value)
{
    const std::string object = path.substr(0, path.find(' '));
    for (const DmParam &param : DM_PARAMS)
        if (name == param.name && matches(param.object, object))
            return writeBack(path, name, value, param.id);
    return writeBack(path, name, value, -1);
}

std::vector<std::string> writeBacksOf(const std::string &path, const writerows::Row *rows, size_t count)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < count; ++i)
        if (rows[i].pcValue)
            lines.push_back(writeBack(path, rows[i].pcName, rows[i].pcValue, rows[i].id));
    return lines;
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
