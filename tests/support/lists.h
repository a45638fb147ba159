// SPDX-License-Identifier: MIT
// Building and reading object lists in tests, through the framework stand-in like the daemon does.
#ifndef VOZIRORUZ_TESTS_LISTS_H
#define VOZIRORUZ_TESTS_LISTS_H

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/help_objlist.h"
#include "model/request_list.h"

namespace testsupport {

// An object list made the daemon's way; freed on destruction unless released. The host builds
// its requests with the same class.
using ObjListBuilder = servd::RequestList;

// A notification's parameter list (head record plus entries), owned by the test.
class NotifyList {
public:
    NotifyList();
    NotifyList &add(const std::string &name, const std::string &value);
    ParamList *get() { return &head_; }
    // The entry added last, to give it bytes add() would not.
    ParamList *last() { return entries_.empty() ? nullptr : entries_.back().get(); }

private:
    ParamList head_{};
    std::vector<std::unique_ptr<ParamList>> entries_;
};

// A fresh, empty list head (not through the library's constructor, so nothing is logged).
ObjList *newListHead();

ObjList *findObject(ObjList *list, const std::string &path);
ParamList *findParam(ObjList *obj, const std::string &name);
// Value of a parameter of an object of the list; "<absent>" when either is missing.
std::string valueOf(ObjList *list, const std::string &path, const std::string &name);
std::vector<std::string> objectNames(ObjList *list);
size_t objectCount(ObjList *list);
size_t paramCount(ObjList *obj);

} // namespace testsupport

#endif
