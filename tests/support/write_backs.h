// SPDX-License-Identifier: MIT
// The write-backs a routine left in a request's list, as comparable lines.
#ifndef VOZIRORUZ_TESTS_WRITE_BACKS_H
#define VOZIRORUZ_TESTS_WRITE_BACKS_H

#include <string>
#include <vector>

#include "framework/help_objlist.h"
#include "utils/write_rows.h"

namespace testsupport {

// One line per parameter, objects and parameters in list order: "path name=value #id". Objects
// without parameters give "path" alone; an object's flags other than 4 are shown as " flags=N".
std::vector<std::string> writeBacks(ObjList *list);

// The line writeBacks gives for one parameter.
std::string writeBack(const std::string &path, const std::string &name, const std::string &value, int id);
// The same, with the parameter's id from the data-model table (framework/data_model.h) by the
// object path (" flags=N" after it is left aside) and the name; -1 when the table has no such.
std::string writeBackOf(const std::string &path, const std::string &name, const std::string &value);

// The lines of a table of write-backs for the object at path, as writerows::write writes them.
std::vector<std::string> writeBacksOf(const std::string &path, const writerows::Row *rows, size_t count);
template <size_t N>
std::vector<std::string> writeBacksOf(const std::string &path, const writerows::Row (&rows)[N])
{
    return writeBacksOf(path, rows, N);
}

// Lines followed by others.
inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace testsupport

#endif
