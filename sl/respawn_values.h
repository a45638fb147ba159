// SPDX-License-Identifier: MIT
// The values the respawn cycle reads from one Client, Server or Hostname object of its working
// list. Texts are views into the list, bounded by their fields; a parameter the object does not
// carry reads as empty, the three intervals as their defaults.
#ifndef VOZIRORUZ_SL_RESPAWN_VALUES_H
#define VOZIRORUZ_SL_RESPAWN_VALUES_H

#include <stdint.h>

#include <string_view>

#include "framework/help_objlist.h"

namespace respawn {

struct ClientValues {
    ObjList *obj;
    std::string_view path; // obj's (pathOf)
    bool enabled;
    std::string_view userName;
    std::string_view password;
    std::string_view serverName;
    std::string_view ifName;
    std::string_view ipAddr;
    const ParamList *pid; // the first X_QUORVA_COM_Pid; null for none
};

// What a server is for every client; whether it is a client's own is its Name against the client's.
struct ServerValues {
    ObjList *obj;
    bool enabled;
    std::string_view name; // no data where the object carries none
    std::string_view serviceName;
    // The intervals' texts, read by intervalsOf; no data where the object carries none.
    std::string_view checkInterval;
    std::string_view retryInterval;
    std::string_view maxRetries;
};

struct Intervals {
    int32_t checkInterval;
    int32_t retryInterval;
    int32_t maxRetries;
};

struct HostnameValues {
    ObjList *obj;
    std::string_view path; // obj's (pathOf)
    bool enabled;
    std::string_view name;
};

// What becomes of an Enable that is no boolean: logged and, on a modify, recorded for the object's
// Enable; or only answered, for a walk that passes over what it cannot read.
enum class EnableReport {
    Logged,
    Quiet
};

// The object's path without a final dot: a client's hostnames lie below it (it, a dot, more), and
// a write-back completes it with the dot again.
std::string_view pathOf(const ObjList &obj);
// The object's name as it stands, from its path read before: a write-back of the cycle may have
// completed the name with its final dot since (objpath::complete), the one change it makes to a
// name, so the name needs no measure of its own.
inline std::string_view nameOf(const ObjList &obj, std::string_view path)
{
    const size_t n = path.size();
    return std::string_view(obj.objName, n < sizeof obj.objName && obj.objName[n] == '.' ? n + 1 : n);
}

// Each walks the object's parameters in list order. 0, or the code of an Enable that is no boolean.
int gatherClient(ObjList &obj, ClientValues &client, EnableReport report);
int gatherServer(ObjList &obj, ServerValues &server, EnableReport report);
int gatherHostname(ObjList &obj, HostnameValues &host, EnableReport report);
// The server's three numbers; the defaults where it carries none.
Intervals intervalsOf(const ServerValues &server);

} // namespace respawn

#endif
