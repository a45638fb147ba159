// SPDX-License-Identifier: MIT
// servd-host's exit statuses, one rule for every command: a row each, from which the usage text and
// the reference pages state it.
#ifndef VOZIRORUZ_SERVD_EXIT_STATUS_H
#define VOZIRORUZ_SERVD_EXIT_STATUS_H

#include "option_table.h"

namespace servd {

enum : int {
    kExitOk = 0,
    kExitFailed = 1,
    kExitUsage = 2
};

struct ExitStatus {
    int code;
    const char *help;  // its text in the usage, one paragraph
    const char *about; // its text in the reference pages; `code` is set as code
};

Rows<ExitStatus> exitStatuses();

} // namespace servd

#endif
