// SPDX-License-Identifier: MIT
// What the host's commands hand to the library: parameter paths from the command line, request
// lists as the daemon builds them (request_list.h), and the error list read back for the user.
#ifndef VOZIRORUZ_SERVD_REQUESTS_H
#define VOZIRORUZ_SERVD_REQUESTS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "framework/help_objlist.h"
#include "model/request_list.h"

namespace servd {

struct ParamPath {
    std::string object; // canonical, with the final "."
    std::string name;
    uint16_t oid;
    int16_t id;
};

// "Device.DynamicDNS.Client.1.Enable" -> its object, name and ids; false with the reason when it
// is no parameter of the model.
bool parseParamPath(const std::string &text, ParamPath &out, std::string &error);
// "Device.DynamicDNS.Client.1[.]" -> canonical path with its oid; false when it is no object.
bool parseObjectPath(const std::string &text, std::string &out, uint16_t &oid, std::string &error);

// "NAME=VALUE" split at the first "="; false when there is none or NAME is empty.
bool splitAssignment(const std::string &text, std::string &name, std::string &value);
// A word as it may be echoed: the value of an assignment to a parameter named Password (alone or
// as the last segment of a path) masked, any other word as it is.
std::string maskedAssignment(const std::string &word);

// One line per parameter of an error list: "path.name: message (code)".
std::vector<std::string> errorLines(ObjList *errors);

} // namespace servd

#endif
