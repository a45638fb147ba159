// SPDX-License-Identifier: MIT
// Starting one update client program for one hostname of one client.
#ifndef VOZIRORUZ_SL_LAUNCH_H
#define VOZIRORUZ_SL_LAUNCH_H

#include <stdint.h>

#include <string_view>

// The values of one start; the texts are borrowed from the cycle's working list for the call.
struct DdnsLaunchArgs {
    std::string_view serviceName;   // selects the program
    std::string_view clientObjName; // path of the client object
    std::string_view hostObjName;   // path of the Hostname object, named in the client's status reports
    std::string_view hostName;      // the host name to keep up to date
    std::string_view userName;
    std::string_view password; // never logged
    std::string_view ifName;   // interface to watch
    int32_t maxRetries;
    int32_t retryInterval;
    int32_t checkInterval;
    std::string_view notifyIpAddr; // address of the notification behind the start; empty otherwise
};

// The command buffer every line must fit, terminator included.
enum {
    DDNS_CMD_LEN = 1024
};

namespace launch {

// One update program: the service names that select it, the word of its failure line, how it is
// started, and whether the respawn cycle stops it by name before it starts it anew.
struct ClientProgram {
    std::string_view services[2]; // the ServiceNames that select it; the second may be empty
    const char *name;             // process name
    const char *logWord;          // "<word> process failed to start ..."
    bool stoppedByName;           // ez-ipupdate and phddns are; noip2 never is
    int (*start)(const ClientProgram &program, const DdnsLaunchArgs &args);
};

// The program a service name selects (compared exactly, in a fixed order), or null for none.
const ClientProgram *programFor(std::string_view serviceName);

// Starts ez-ipupdate ("dyndns", "qdns"), noip2 ("noip") or phddns ("phddns"). 0 when started or when
// the service names no program; the nonzero result of the spawn; -1 when the start is refused (line
// too long, phddns file values with line breaks, phddns file not written). A step of the respawn
// cycle: its lines log under "sl_dyndns_respawn_daemon".
int start(const DdnsLaunchArgs &args);

} // namespace launch

#endif
