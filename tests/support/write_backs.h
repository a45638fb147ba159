// SPDX-License-Identifier: MIT
// The write-backs a routine left in a request's list, as comparable lines.
#ifndef VOZIRORUZ_TESTS_WRITE_BACKS_H
#define VOZIRORUZ_TESTS_WRITE_BACKS_H

#include <string>
#include <vector>

#include "framework/help_objlist.h"

namespace testsupport {

// One line per parameter, objects and parameters in list order: "path name=value #id". Objects
// without parameters give "path" alone; an object's flags other than 4 are shown as " flags=N".
std::vector<std::string> writeBacks(ObjList *list);

// The line writeBacks gives for one parameter.
std::string writeBack(const std::string &path, const std::string &name, const std::string &value, int id);

} // namespace testsupport

#endif
