// SPDX-License-Identifier: MIT
// The arguments of the served commands as the host's own checks read them: the words, and what the
// daemon's table says of the names, the access and the types; nothing of the model or the library.
// The calling process reads them before it asks a daemon, so a command the host refuses exits 2
// whether a daemon serves or not; the daemon reads them again from what it is sent.
#ifndef VOZIRORUZ_SERVD_ARGUMENTS_H
#define VOZIRORUZ_SERVD_ARGUMENTS_H

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "requests.h"

namespace servd {

using Args = std::vector<std::string>;

// Among the arguments of set and delete: store, or delete, what the daemon would refuse.
constexpr const char *kForceWord = "--force";
// Among the arguments of get: answer with one JSON object.
constexpr const char *kJsonWord = "--json";
// First among the arguments of wait: the wait is announced ahead of the command above it in a
// scenario, and the reports that come in until it arrives are held (run sends it).
constexpr const char *kAheadWord = "--ahead";

// A log setting as --log and loglevel take it: the level digit (0 to 7), then the sinks digit (1
// system log, 2 console, 3 both); 0 alone keeps the library's own. False with why it is none.
bool parseLogSetting(const std::string &text, uint32_t &setting, std::string &why);

// Each read*() returns false with why the host refuses the arguments (the message after
// "servd-host: "); the command then exits 2.

// init, uninit, shutdown.
bool readNoArguments(const char *command, const Args &args, std::string &why);

struct LogLevelArgs {
    uint32_t setting = 0;
};
bool readLogLevel(const Args &args, LogLevelArgs &out, std::string &why);

struct SetArgs {
    bool force = false;
    struct Assignment {
        ParamPath param;
        std::string value;
    };
    std::vector<Assignment> assignments; // in the order given
};
bool readSet(const Args &args, SetArgs &out, std::string &why);

struct DeleteArgs {
    bool force = false;
    std::vector<std::pair<std::string, uint16_t>> objects; // canonical path, object id
};
bool readDelete(const Args &args, DeleteArgs &out, std::string &why);

struct GetArgs {
    bool json = false;
    struct Asked {
        std::string arg;    // as given
        bool isParam;       // a parameter, else an object
        ParamPath param;    // of a parameter
        std::string object; // canonical, of an object
        uint16_t oid = 0;   // of an object
    };
    std::vector<Asked> asked;
};
bool readGet(const Args &args, GetArgs &out, std::string &why);

struct NotifyKind {
    const char *word;
    uint32_t id;
    std::vector<std::string> reads; // the names the library reads in this notification's list
};
struct NotifyArgs {
    const NotifyKind *kind = nullptr;
    std::vector<std::pair<std::string, std::string>> pairs; // NAME=VALUE, in the order given
};
bool readNotify(const Args &args, NotifyArgs &out, std::string &why);

struct WaitArgs {
    bool ahead = false; // announced ahead (--ahead)
    std::string key;    // the path as given
    ParamPath param;
    std::string want;
    double seconds = 10;
    std::string secondsText = "10"; // as given, for the message
};
bool readWait(const Args &args, WaitArgs &out, std::string &why);

} // namespace servd

#endif
