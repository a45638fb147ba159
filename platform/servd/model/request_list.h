// SPDX-License-Identifier: MIT
// An object list made the daemon's way, through the framework stand-in: the host's requests and the
// tests' lists are built by this one class.
#ifndef VOZIRORUZ_SERVD_REQUEST_LIST_H
#define VOZIRORUZ_SERVD_REQUEST_LIST_H

#include <stdint.h>

#include <string>

#include "framework/help_objlist.h"

namespace servd {

// Freed on destruction unless released.
class RequestList {
public:
    RequestList();
    ~RequestList();
    RequestList(const RequestList &) = delete;
    RequestList &operator=(const RequestList &) = delete;

    // Appends an object; following param() calls go to it.
    RequestList &object(const std::string &path, uint16_t oid, uint32_t flags = OBJ_FLAG_REQUEST, uint16_t sid = 0);
    RequestList &param(const std::string &name, int16_t id, const std::string &value);
    // False once the framework refused the head or an entry.
    bool ok() const { return ok_; }
    bool empty() const;

    ObjList *get() const { return head_; }
    ObjList *release();

private:
    ObjList *head_;
    ObjList *current_ = nullptr;
    bool ok_;
};

} // namespace servd

#endif
