// SPDX-License-Identifier: MIT
// Range views over the intrusive circular chains, first to last through next, and the few ways a
// chain is set up and taken apart. The only place that turns a chain node back into its record.
#ifndef VOZIRORUZ_FRAMEWORK_LIST_WALK_H
#define VOZIRORUZ_FRAMEWORK_LIST_WALK_H

#include <stddef.h>

#include "help_objlist.h"

namespace framework {

template <typename Record>
inline Record *recordOf(ListLink *node)
{
    return reinterpret_cast<Record *>(reinterpret_cast<char *>(node) - offsetof(Record, link));
}

template <typename Record>
class ChainRange {
public:
    class iterator {
    public:
        explicit iterator(ListLink *node) : node_(node) {}
        Record &operator*() const { return *recordOf<Record>(node_); }
        iterator &operator++()
        {
            node_ = node_->next;
            return *this;
        }
        bool operator!=(const iterator &other) const { return node_ != other.node_; }

    private:
        ListLink *node_;
    };

    // A null head, or a head whose node was never linked, walks as empty.
    explicit ChainRange(ListLink *head) : head_(head) {}
    iterator begin() const { return iterator(head_ && head_->next ? head_->next : head_); }
    iterator end() const { return iterator(head_); }
    bool empty() const { return !(begin() != end()); }

private:
    ListLink *head_;
};

// Makes a head node an empty chain: next and prev point at the node itself.
inline void initHead(ListLink &head)
{
    head.next = &head;
    head.prev = &head;
}

// Links node in as the last entry of the chain whose head is given (an unlinked head is made empty
// first).
inline void linkAtEnd(ListLink &head, ListLink &node)
{
    if (!head.next)
        initHead(head);
    node.prev = head.prev;
    node.next = &head;
    head.prev->next = &node;
    head.prev = &node;
}

// Visits the records of a chain first to last; each node's next is read before its record is
// visited, so visit may free the record. The head itself is not visited.
template <typename Record, typename Visit>
inline void forEachFreeing(ListLink *head, Visit visit)
{
    if (!head || !head->next)
        return;
    for (ListLink *node = head->next; node != head;) {
        ListLink *next = node->next;
        visit(recordOf<Record>(node));
        node = next;
    }
}

// Objects of a list whose head is an ObjList record.
inline ChainRange<ObjList> objects(ObjList *head)
{
    return ChainRange<ObjList>(head ? &head->link : nullptr);
}

// Parameters of one object.
inline ChainRange<ParamList> params(ObjList *obj)
{
    return ChainRange<ParamList>(obj ? &obj->params.link : nullptr);
}

// Entries of a parameter list whose head is a ParamList record (a notification's list).
inline ChainRange<ParamList> params(ParamList *head)
{
    return ChainRange<ParamList>(head ? &head->link : nullptr);
}

} // namespace framework

#endif
