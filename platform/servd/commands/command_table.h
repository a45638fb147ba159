// SPDX-License-Identifier: MIT
// servd-host's commands in one table: where each runs (in the calling process, or in the daemon
// that serves the model), what else a caller asks of it, and its lines in the usage text and the
// reference pages.
#ifndef VOZIRORUZ_SERVD_COMMAND_TABLE_H
#define VOZIRORUZ_SERVD_COMMAND_TABLE_H

#include <stddef.h>

#include <string>
#include <vector>

#include "host.h"
#include "option_table.h"

namespace servd {

struct Command {
    const char *name;
    const char *synopsis; // after the name; upper-case words stand for arguments
    const char *help;     // its text in the usage, one paragraph
    const char *about;    // its text in the reference pages; `code` is set as code
    // Exactly one is set: served in the daemon, or run in the calling process.
    int (Host::*served)(const Args &args, Reply &reply);
    int (*here)(const HostOptions &options, const Args &args);
    // A served command's arguments as the host's own checks read them (arguments.h): the calling
    // process reads them before it asks a daemon, false with why it refuses them (exit 2).
    bool (*check)(const Args &args, std::string &why);
    bool inScenario; // a line of a scenario may be it
    // How it takes the daemon's options (OptionScope::Daemon): null, not at all (a served command
    // refuses them, the daemon has its own); "" always (it is the daemon); else when, as the usage
    // says it.
    const char *daemonOptions;
    bool endsDaemon; // once answered, the daemon goes: the caller waits for its end
    // A scenario announces it to the daemon before the line above it goes, so the reports that line's
    // programs send are held for it (wait --ahead).
    bool announcedAhead = false;
    bool needsModel = true; // a command line without --model is refused where the host has no default
};

Rows<Command> commands();

const Command *findCommand(const std::string &name);
// The command that is the daemon (it always takes the daemon's options), and the one that ends it.
const Command &daemonCommand();
const Command &endingCommand();
// The usage text, made from the command and option tables.
std::string usageText();

// The commands that run in the calling process.
int serveCommand(const HostOptions &options, const Args &args);
int showCommand(const HostOptions &options, const Args &args);
int runCommand(const HostOptions &options, const Args &args);
int schemaCommand(const HostOptions &options, const Args &args);
// A served command from the calling process: sent to the model's daemon, its answer printed.
int forwardCommand(const HostOptions &options, const std::vector<std::string> &words);

} // namespace servd

#endif
