// SPDX-License-Identifier: MIT
// A run of write-backs into one object, as a short table: each row is written in turn, and the
// first that fails ends the run with its code after one ERROR line under the caller's name.
#ifndef VOZIRORUZ_UTILS_WRITE_ROWS_H
#define VOZIRORUZ_UTILS_WRITE_ROWS_H

#include <stdint.h>

#include <initializer_list>

#include "utils/list_entries.h"

namespace writerows {

struct Row {
    const char *pcName;
    int16_t id;
    const char *pcValue; // a row without a value is passed over
    // The failure line is "Error[<code>]:Updating <what> of Object[<path>].<field>".
    const char *pcWhat;
    const char *pcField;
};

// Writes the rows to the object at pcPath with object flag 4: 0, or the first failing code. A hint
// of where the path stands in the request's list spares each write its walk (paramwrite::update).
int write(const char *pcLogAs, char *pcPath, std::initializer_list<Row> rows, listentries::PathHint *hint = nullptr);

} // namespace writerows

#endif
