// SPDX-License-Identifier: MIT
// Starting one update client program for one hostname of one client.
#ifndef VOZIRORUZ_SL_LAUNCH_H
#define VOZIRORUZ_SL_LAUNCH_H

#include <stddef.h>
#include <stdint.h>

#include <string_view>

#include "sl/quote.h"

namespace launch {
struct LineMemo;
}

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
    launch::LineMemo *memo;        // what the last start kept of its line; null: each built whole
};

// The command buffer every line must fit, terminator included.
enum {
    DDNS_CMD_LEN = 1024
};

namespace launch {

// One update program, the whole life of a start of it: the service names that select it, how its
// start is checked, its command line built and its files prepared, what the log shows of it, and
// how it is stopped. Every program the library starts is started and stopped through its row.
struct ClientProgram {
    const char *services; // the ServiceNames that select it, comma-separated
    const char *name;     // process name, also the name it is stopped by
    const char *logWord;  // "<word> process failed to start ..."
    int stopSignal;       // sent to every process of the name
    // Refuses values the program cannot take: -1 after an ERROR line, else 0. Null: takes all.
    int (*check)(const DdnsLaunchArgs &args);
    // Writes the command line, with password in its place.
    void (*line)(quote::CommandLine &line, const DdnsLaunchArgs &args, std::string_view password);
    // Prepares what the program reads once its line fits: 0, or a code that refuses the start.
    // Null: nothing to prepare.
    int (*prepare)(const DdnsLaunchArgs &args);
    bool logsLine; // each start logs its line at DEBUG ("Starting Daemon: ..."), the password masked
};

// The table's rows in its stop order.
struct ProgramTable {
    const ClientProgram *first;
    size_t count;
    const ClientProgram *begin() const { return first; }
    const ClientProgram *end() const { return first + count; }
};
ProgramTable programs();

// The program a service name selects (compared exactly; the names of the rows are disjoint), or
// null for none.
const ClientProgram *programFor(std::string_view serviceName);

// Stands where the password stands in a line shown in the log.
constexpr const char kPasswordMask[] = "****";

// The lines of a start and a stop: the line of a start a row logs, with the program, the client's
// path, the line (masked) and the notified address; the failure of a start the shell reported,
// with the row's word, the spawn's result and the status; a stopped program.
#define LAUNCH_START_LINE "Starting Daemon: [%s] Object [%.*s] cmd [%s] sNotifyipAddr [%.*s]\n"
#define LAUNCH_FAILED_LINE "%s process failed to start nRet = [%d] nChildStatus [%d]\n"
#define LAUNCH_STOPPED_LINE "Process killed: %s\n"

// Stops every program of the table, in the table's own order, each followed by a DEBUG line
// "Process killed: <name>" under pcLogAs.
void stopAll(const char *pcLogAs);

enum class Outcome {
    Started,   // the program was handed to the shell
    NoProgram, // the service name selects none: nothing was done
    Failed     // refused or not started; code says why
};

struct StartResult {
    Outcome outcome;
    int code; // 0 unless Failed: then the nonzero result of the spawn, or -1 when refused
};

// Starts the program the service name selects, through its row. A start is refused (-1) when its
// line does not fit, its row's check refuses the values, or what it reads cannot be prepared. A
// step of the respawn cycle: its lines log under its name (logname::kRespawn).
StartResult start(const DdnsLaunchArgs &args);
// The same with the program of args.serviceName looked up before (programFor), for a caller that
// starts many hostnames of one server.
StartResult start(const ClientProgram *program, const DdnsLaunchArgs &args);

// What a start keeps of its ez-ipupdate line for the next one: when that has the same service,
// user, password, interface and intervals (the same hostname's client and server), its line
// differs only in the host and object words, and the parts before and between them are copied.
// One for the starts of one cycle: the texts are compared by where they lie, so they must not
// change while it is used.
struct LineMemo {
    LineMemo() : kept(false) {} // the text is written before it is read: no need to clear it

    std::string_view serviceName, userName, password, ifName;
    int32_t maxRetries, retryInterval, checkInterval;
    size_t hostAt;   // where the host word begins in text
    size_t middleAt; // where the part after it begins
    size_t objectAt; // where the object word would begin: the end of what is kept
    bool kept;
    char text[DDNS_CMD_LEN];
};

} // namespace launch

#endif
