// SPDX-License-Identifier: MIT
// A run of write-backs into one object, as a short table: each row is written in turn, and the
// first that fails ends the run with its code after one ERROR line under the caller's name.
#ifndef VOZIRORUZ_UTILS_WRITE_ROWS_H
#define VOZIRORUZ_UTILS_WRITE_ROWS_H

#include <stddef.h>
#include <stdint.h>

#include <initializer_list>

#include "utils/list_entries.h"

namespace writerows {

struct Row {
    const char *pcName;
    int16_t id;
    const char *pcValue; // a row without a value is passed over
    // The failure line is "Error[<code>]:Updating <what> of Object[<path>].<field>"; a row that
    // gives no what or field has the parameter's name there.
    const char *pcWhat = nullptr;
    const char *pcField = nullptr;
};

// Writes the rows to the object at pcPath with object flag 4: 0, or the first failing code. A hint
// of where the path stands in the request's list spares each write its walk (paramwrite::update).
int write(const char *pcLogAs, char *pcPath, const Row *rows, size_t count, listentries::PathHint *hint = nullptr);
inline int write(const char *pcLogAs, char *pcPath, std::initializer_list<Row> rows,
                 listentries::PathHint *hint = nullptr)
{
    return write(pcLogAs, pcPath, rows.begin(), rows.size(), hint);
}
// The same for a table of rows declared once.
template <size_t N>
int writeTable(const char *pcLogAs, char *pcPath, const Row (&rows)[N], listentries::PathHint *hint = nullptr)
{
    return write(pcLogAs, pcPath, rows, N, hint);
}

} // namespace writerows

#endif
