// Starting one update client program for one hostname of one client.
#ifndef VOZIRORUZ_SL_LAUNCH_H
#define VOZIRORUZ_SL_LAUNCH_H

#include <stdint.h>

// The values of one start; the texts are borrowed from the cycle's working list for the call.
// A null text counts as empty.
struct DdnsLaunchArgs {
    const char *serviceName;   // selects the program
    const char *clientObjName; // path of the client object
    const char *hostObjName;   // path of the Hostname object, named in the client's status reports
    const char *hostName;      // the host name to keep up to date
    const char *userName;
    const char *password; // never logged
    const char *ifName;   // interface to watch
    int32_t maxRetries;
    int32_t retryInterval;
    int32_t checkInterval;
    const char *notifyIpAddr; // address of the notification behind the start; empty otherwise
};

// The command buffer every line must fit, terminator included.
enum { DDNS_CMD_LEN = 1024 };

// Starts ez-ipupdate ("dyndns", "qdns"), noip2 ("noip") or phddns ("phddns"). 0 when started or when
// the service names no program; the nonzero result of the spawn; -1 when the start is refused (line
// too long, phddns file values with line breaks, phddns file not writable).
int sl_dyndns_launch_client(const DdnsLaunchArgs *pxArgs);

#endif
