// SPDX-License-Identifier: MIT
// servd-host's commands in one table: where each runs (in the calling process, or in the daemon
// that serves the model) and the lines of the usage text.
#ifndef VOZIRORUZ_SERVD_COMMAND_TABLE_H
#define VOZIRORUZ_SERVD_COMMAND_TABLE_H

#include <stdint.h>

#include <string>
#include <vector>

#include "host.h"

namespace servd {

// The command line as the calling process read it.
struct HostOptions {
    std::string model; // absolute
    std::string lib;   // absolute
    uint32_t logSetting = 0;
    bool standInClients = false;
    bool init = true;
    bool create = false; // serve may start without a model file, making an empty one
    bool force = false;  // serve and show take the model file as it is; set and delete pass --force on
    // The options that only a daemon takes, as given (for run's private daemon and for refusals).
    std::vector<std::string> daemonOptions;
    std::vector<std::string> argv; // the whole command line, for messages
};

struct Command {
    const char *name;
    const char *synopsis; // after the name
    const char *help;     // lines after the first start with '\n'
    // Exactly one is set: served in the daemon, or run in the calling process.
    int (Host::*served)(const Args &args, Reply &reply);
    int (*here)(const HostOptions &options, const Args &args);
};

const Command *findCommand(const std::string &name);
std::string usageText();

// The commands that run in the calling process.
int serveCommand(const HostOptions &options, const Args &args);
int showCommand(const HostOptions &options, const Args &args);
int runCommand(const HostOptions &options, const Args &args);
// A served command from the calling process: sent to the model's daemon, its answer printed.
int forwardCommand(const HostOptions &options, const std::vector<std::string> &words);

} // namespace servd

#endif
