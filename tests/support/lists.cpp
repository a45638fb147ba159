// SPDX-License-Identifier: MIT
// Object-list helpers of the tests.
#include "lists.h"

#include <string.h>

#include "framework/list_walk.h"

namespace testsupport {

// Builds and reads the linked object and parameter lists that tests exchange with the library. A
// head goes through initHead before entries are linked to it, and the lookups walk the links,
// compare names exactly and return the first match or null. newListHead returns null when the
// allocation fails.
ObjList *newListHead()
{
    ObjList *head = static_cast<ObjList *>(help_calloc(1, sizeof(ObjList), __FILE__, __LINE__));
    if (head)
        framework::initHead(head->link);
    return head;
}

NotifyList::NotifyList()
{
    framework::initHead(head_.link);
}

// Each entry is its own allocation, so the addresses held in the links stay valid when the vector
// grows. Zeroing the entry and copying at most size minus one bytes keeps both strings terminated;
// longer text is cut.
NotifyList &NotifyList::add(const std::string &name, const std::string &value)
{
    entries_.push_back(std::make_unique<ParamList>());
    ParamList *entry = entries_.back().get();
    *entry = ParamList{};
    strncpy(entry->paramName, name.c_str(), sizeof entry->paramName - 1);
    strncpy(entry->paramValue, value.c_str(), sizeof entry->paramValue - 1);
    framework::linkAtEnd(head_.link, entry->link);
    return *this;
}

ObjList *findObject(ObjList *list, const std::string &path)
{
    for (ObjList &obj : framework::objects(list))
        if (path == obj.objName)
            return &obj;
    return nullptr;
}

ParamList *findParam(ObjList *obj, const std::string &name)
{
    for (ParamList &param : framework::params(obj))
        if (name == param.paramName)
            return &param;
    return nullptr;
}

std::string valueOf(ObjList *list, const std::string &path, const std::string &name)
{
    ParamList *param = findParam(findObject(list, path), name);
    // A parameter that exists with no text gives an empty string, which keeps it apart from a
    // missing one.
    return param ? std::string(param->paramValue) : std::string("<absent>");
}

std::vector<std::string> objectNames(ObjList *list)
{
    std::vector<std::string> names;
    for (ObjList &obj : framework::objects(list))
        names.emplace_back(obj.objName);
    return names;
}

size_t objectCount(ObjList *list)
{
    size_t n = 0;
    for (ObjList &obj : framework::objects(list)) {
        (void)obj;
        ++n;
    }
    return n;
}

size_t paramCount(ObjList *obj)
{
    size_t n = 0;
    for (ParamList &param : framework::params(obj)) {
        (void)param;
        ++n;
    }
    return n;
}

} // namespace testsupport
