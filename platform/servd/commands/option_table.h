// SPDX-License-Identifier: MIT
// servd-host's options in one table: how each is written, which commands take it, what it sets,
// and its lines in the usage text and the reference pages. The command line is read from it.
#ifndef VOZIRORUZ_SERVD_OPTION_TABLE_H
#define VOZIRORUZ_SERVD_OPTION_TABLE_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace servd {

// Whether the daemon's output keeps the colours of the library's console lines (--color): auto on a
// terminal unless NO_COLOR says otherwise, always, or never.
enum class Colours {
    Auto,
    Always,
    Never
};

// The command line as the calling process read it.
struct HostOptions {
    std::string model; // absolute
    std::string lib;   // absolute
    uint32_t logSetting = 0;
    bool standInClients = false;
    bool init = true;
    bool create = false; // serve may start without a model file, making an empty one
    bool force = false;  // serve and show take the model file as it is; set and delete pass --force on
    Colours colours = Colours::Auto;
    bool json = false; // get, show and schema print one JSON object
    // The options that only a daemon takes, as given (for run's private daemon and for refusals).
    std::vector<std::string> daemonOptions;
    // The options given that only some commands take (OptionScope::Commands), in their order.
    std::vector<const struct HostOption *> commandOptions;
    std::vector<std::string> argv; // the whole command line, for messages
};

enum class OptionScope {
    Alone,   // the whole command line: it answers itself (--help, --version)
    Every,   // taken with any command
    Daemon,  // the daemon's: taken by the commands that start one, refused by those sent to one
    Commands // taken by the commands its row names; a served one gets it as a word of its own
};

struct HostOption {
    const char *name;  // "--model"
    char letter;       // its one-letter form, or 0
    const char *value; // what its value stands for ("FILE"); null: it takes none
    OptionScope scope;
    const char *commands; // Commands: the commands that take it, comma-separated
    const char *help;     // its text in the usage, one paragraph
    const char *about;    // its text in the reference pages; `code` is set as code
    // Takes it, with its value ("" without one): kTaken, or the exit status after a message.
    int (*take)(HostOptions &options, const std::string &value);
};

// What take returns when the command line goes on.
constexpr int kTaken = -1;

// The rows of one of the host's tables, in its order.
template <typename Row>
struct Rows {
    const Row *first;
    size_t count;
    const Row *begin() const { return first; }
    const Row *end() const { return first + count; }
};
Rows<HostOption> options();

// Whether the option's row names command among those that take it (Commands scope).
bool takenBy(const HostOption &option, const std::string &command);
// The commands an option of Commands scope applies to, as the usage says it: "set, delete and show".
std::string commandList(const HostOption &option);

// "servd-host: message" on standard error; the exit status of bad usage.
int refuseUsage(const std::string &message);

// Reads the options of argv (before or after the command, until "--") into options, and the
// command with its arguments into words: kTaken, or the exit status to end with (after the
// usage, the version or a message).
int readCommandLine(int argc, char **argv, HostOptions &options, std::vector<std::string> &words);

} // namespace servd

#endif
