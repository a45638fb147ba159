// SPDX-License-Identifier: MIT
// A run of write-backs into one object, as a short table: each row is written in turn, and the
// first that fails ends the run with its code after one ERROR line under the caller's name.
#ifndef VOZIRORUZ_UTILS_WRITE_ROWS_H
#define VOZIRORUZ_UTILS_WRITE_ROWS_H

#include <stddef.h>
#include <stdint.h>

#include <initializer_list>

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

// Writes the rows to the object at pcPath with object flag 4: 0, or the first failing code.
int write(const char *pcLogAs, char *pcPath, const Row *rows, size_t count);
inline int write(const char *pcLogAs, char *pcPath, std::initializer_list<Row> rows)
{
    return write(pcLogAs, pcPath, rows.begin(), rows.size());
}
// The same for a table of rows declared once.
template <size_t N>
int writeTable(const char *pcLogAs, char *pcPath, const Row (&rows)[N])
{
    return write(pcLogAs, pcPath, rows, N);
}

} // namespace writerows

#endif
