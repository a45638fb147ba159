// SPDX-License-Identifier: MIT
// Parameter paths, request lists and error lines of the host.
#include "requests.h"

#include <string.h>

#include "framework/list_walk.h"
#include "model/model_store.h"
#include "model/paths.h"

namespace servd {

// Translates between the text of the command line and the ids and lists of the model.
// parseParamPath and parseObjectPath look names up and treat id 0 as unknown, splitAssignment cuts
// NAME=VALUE words, which maskedAssignment builds on, and errorLines flattens an error list into
// printable lines.
bool parseParamPath(const std::string &text, ParamPath &out, std::string &error)
{
    size_t dot = text.rfind('.');
    if (dot == std::string::npos || dot + 1 == text.size()) {
        error = quoted(text) + " names no parameter (expected OBJECT.Name)";
        return false;
    }
    std::string object = text.substr(0, dot + 1), name = text.substr(dot + 1);
    // The object part must already be in canonical form; parseObjectPath, in contrast, converts
    // its input first.
    uint16_t oid = paths::canonical(object) == object ? objectIdOf(object) : 0;
    if (!oid) {
        error = quoted(object) + " is no object of the model";
        return false;
    }
    int16_t id = paramIdOf(oid, name);
    if (!id) {
        error = quoted(name) + " is no parameter of " + object;
        return false;
    }
    out = ParamPath{object, name, oid, id};
    return true;
}

bool parseObjectPath(const std::string &text, std::string &out, uint16_t &oid, std::string &error)
{
    std::string p = paths::canonical(text);
    // oid is overwritten even on failure, with 0, while out keeps its old value.
    oid = objectIdOf(p);
    if (!oid) {
        error = quoted(text) + " is no object of the model";
        return false;
    }
    out = p;
    return true;
}

bool splitAssignment(const std::string &text, std::string &name, std::string &value)
{
    // Later "=" signs belong to the value: "A=b=c" gives "A" and "b=c".
    size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    name = text.substr(0, eq);
    value = text.substr(eq + 1);
    return true;
}

std::string maskedAssignment(const std::string &word)
{
    std::string name, value;
    if (!splitAssignment(word, name, value))
        return word;
    size_t dot = name.rfind('.');
    // Compares the whole last segment, so "X.Password=abc" becomes "X.Password=********" while
    // "X.MyPassword=abc" stays as it is.
    bool password = name.compare(dot == std::string::npos ? 0 : dot + 1, std::string::npos, "Password") == 0;
    return password && !value.empty() ? name + "=********" : word;
}

std::vector<std::string> errorLines(ObjList *errors)
{
    std::vector<std::string> lines;
    for (ObjList &obj : framework::objects(errors)) {
        // strnlen stops at the array's size, so a name that fills the array without a terminator
        // is not read past its end.
        std::string path(obj.objName, strnlen(obj.objName, sizeof obj.objName));
        if (!path.empty() && path.back() != '.')
            path += '.';
        for (ParamList &p : framework::params(&obj)) {
            std::string name(p.paramName, strnlen(p.paramName, sizeof p.paramName));
            std::string message(p.paramValue, strnlen(p.paramValue, sizeof p.paramValue));
            lines.push_back(shownBytes(path + name) + ": " + shownBytes(message) + " (" + std::to_string(p.paramId) +
                            ")");
        }
        // An object listed without parameters would otherwise leave no trace in the output.
        if (framework::params(&obj).empty())
            lines.push_back(shownBytes(path) + ": refused");
    }
    return lines;
}

} // namespace servd
