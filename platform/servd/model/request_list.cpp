// SPDX-License-Identifier: MIT
// The request-list builder.
#include "request_list.h"

#include "framework/list_walk.h"

namespace servd {

// Builds an object list by chained calls: object() appends an entry and makes it current, param()
// adds parameters to that entry, and release() hands the head to the caller, after which the
// destructor frees nothing.
RequestList::RequestList() : head_(static_cast<ObjList *>(help_calloc(1, sizeof(ObjList), __FILE__, __LINE__)))
{
    if (head_)
        framework::initHead(head_->link);
    ok_ = head_ != nullptr;
}

RequestList::~RequestList()
{
    if (head_)
        help_delObj(head_, 4, 3);
}

RequestList &RequestList::object(const std::string &path, uint16_t oid, uint32_t flags, uint16_t sid)
{
    current_ = head_ ? help_addObjList(head_, path.c_str(), sid, oid, flags, 0) : nullptr;
    // ok_ can only turn from true to false, so one check after the whole chain shows whether any
    // step failed.
    ok_ = ok_ && current_ != nullptr;
    return *this;
}

RequestList &RequestList::param(const std::string &name, int16_t id, const std::string &value)
{
    ParamList *p = current_ ? help_addParamList(current_, name.c_str(), 0, value.c_str(), 0) : nullptr;
    if (p)
        p->paramId = id;
    ok_ = ok_ && p != nullptr;
    return *this;
}

bool RequestList::empty() const
{
    return framework::objects(head_).empty();
}

ObjList *RequestList::release()
{
    ObjList *head = head_;
    head_ = nullptr;
    current_ = nullptr;
    return head;
}

} // namespace servd
