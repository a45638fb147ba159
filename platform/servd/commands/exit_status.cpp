// SPDX-License-Identifier: MIT
// The one table of servd-host's exit statuses.
#include "exit_status.h"

namespace servd {
namespace {

// The rows only describe the statuses; the values themselves come from the enum in the header, so
// a new status needs both an enumerator and a row. Each row carries its code, so a reader should
// match on that and not on the position, although the two agree today. The shorter text comes
// first and the one with backticks second, and both are plain strings that could be swapped
// unnoticed.
const ExitStatus kExitStatuses[] = {
    {kExitOk, "done", "Done."},
    {kExitFailed,
     "it did not get done: the library refused, no daemon serves the model, the model holds no such instance, a wait "
     "timed out, a save failed, a file could not be read",
     "It did not get done: the library refused the request, no daemon serves the model, the model holds no instance "
     "of the path named, a `wait` timed out, a save failed, a file could not be read, the daemon ended by a signal."},
    {kExitUsage,
     "bad usage, or refused by the host's own checks before the library: an unknown option, command, object or "
     "parameter, a read-only parameter, a value not of its type, missing arguments (delete without paths)",
     "Bad usage, or a refusal by the host's own checks before the library is asked: an unknown option or command, a "
     "path that names no object or parameter of the model's table, a read-only parameter or a value not of its type "
     "(without `--force`), missing or extra arguments (`delete` without paths). These need nothing but the command "
     "line and the table, so they come first: a served command refused so exits 2 whether a daemon serves or not."},
};

} // namespace

// Lets the usage text and the reference pages walk the same rows, in ascending order of code.
Rows<ExitStatus> exitStatuses()
{
    // Three rows at present, counted from the array so that the number follows the table.
    return {kExitStatuses, sizeof kExitStatuses / sizeof kExitStatuses[0]};
}

} // namespace servd
