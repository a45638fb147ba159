// Range views over the intrusive circular chains: first to last through next. The only place
// that turns a chain node back into its record.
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
        Record *operator->() const { return recordOf<Record>(node_); }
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
    // Walks the chain once to count its entries.
    size_t size() const
    {
        size_t n = 0;
        for (iterator it = begin(); it != end(); ++it)
            ++n;
        return n;
    }

private:
    ListLink *head_;
};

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
