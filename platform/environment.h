// SPDX-License-Identifier: MIT
// The environment settings of the development host and of the stand-ins it runs, one row each.
// Every reader names its setting through named(), which does not build for a name without a row,
// and the reference pages' ENVIRONMENT is printed from the rows (docs/).
#ifndef VOZIRORUZ_PLATFORM_ENVIRONMENT_H
#define VOZIRORUZ_PLATFORM_ENVIRONMENT_H

#include <string_view>

namespace environment {

struct Setting {
    const char *name;
    const char *about; // its text in the reference pages; `code` is set as code
};

inline constexpr Setting kSettings[] = {
    {"VOZIRORUZ_CLIENT_LOG",
     "Where the stand-in update programs record their starts; `serve --stand-in-clients` sets it to `client-log` "
     "beside the model when it is not set."},
    {"VOZIRORUZ_EZ_STATUS", "The Status the ez-ipupdate stand-in reports (default `Updated`)."},
    {"VOZIRORUZ_CLIENT_LINGER",
     "Seconds a stand-in that went to the background stays before it ends (default 0), so that a stop by name finds "
     "it."},
    {"SCAPI_SHELL", "The shell the stand-in `libscapi.so` runs command lines with (default `/bin/sh`), run as `sh`: "
                    "`/usr/bin/busybox` gives busybox's shell, the `/bin/sh` of most gateways."},
    {"SERVD_HOST_MAX_CONNECTIONS",
     "Lowers the number of connections `serve` holds at once, parked waits included (128)."},
    {"SERVD_HOST_MAX_REQUEST_BYTES", "Lowers the size of a request `serve` takes (262144 bytes)."},
    {"SERVD_HOST_REQUEST_SECONDS", "Lowers the seconds `serve` gives a caller to send its whole request (10)."},
    {"SERVD_HOST_ANSWER_SECONDS", "Lowers the seconds `serve` gives a caller to read its whole answer (10)."},
    {"SERVD_HOST_SOCKET",
     "Set by `serve` for the programs it starts: where the daemon listens, so that a program can report back (the "
     "ez-ipupdate stand-in does)."},
    {"VOZIRORUZ_CLIENT_LOG_FD",
     "Set by `serve` for the programs it starts: the stand-ins' record folder, opened and checked once; not for "
     "setting by hand."},
    {"NO_COLOR", "Set and not empty, `serve` leaves the colours out of the library's console lines on a terminal too "
                 "(no-color.org); `--color always` keeps them all the same."},
    {"POSIXLY_CORRECT", "Options must come before the command: getopt stops at it."},
};

// Declared only: a name without a row calls it, so that named() is no constant and does not build.
const char *noSuchSetting();

// The name of a setting of the table.
constexpr const char *named(std::string_view name)
{
    for (const Setting &setting : kSettings)
        if (name == setting.name)
            return setting.name;
    return noSuchSetting();
}

} // namespace environment

#endif
