// SPDX-License-Identifier: MIT
// Scoped ownership of an object list: whatever way a routine leaves, a list it fetched is freed.
#ifndef VOZIRORUZ_UTILS_LIST_OWNER_H
#define VOZIRORUZ_UTILS_LIST_OWNER_H

#include "framework/help_objlist.h"

namespace utils {

class ListOwner {
public:
    explicit ListOwner(ObjList *list) : list_(list) {}
    ~ListOwner()
    {
        if (list_)
            help_delObj(list_, 4, 3);
    }
    ListOwner(const ListOwner &) = delete;
    ListOwner &operator=(const ListOwner &) = delete;

    ObjList *get() const { return list_; }
    explicit operator bool() const { return list_ != nullptr; }
    // Gives the list away (to the daemon); it is no longer freed here.
    ObjList *release()
    {
        ObjList *list = list_;
        list_ = nullptr;
        return list;
    }

private:
    ObjList *list_;
};

} // namespace utils

#endif
