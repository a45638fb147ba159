// SPDX-License-Identifier: MIT
// The store itself: objects kept in natural path order, parameters in id order, and the commit of
// a request list the daemon takes back.
#include "model_store.h"

#include <string.h>

#include <algorithm>
#include <map>

#include "framework/list_walk.h"
#include "paths.h"

namespace servd {
namespace {

// Keeps objects in one flat sorted vector, where an object's ancestors are entries of their own,
// and finds a path by binary search. Writes take the canonical path, check it against the schema
// ids and reach ensure(), which makes the object and its missing ancestors. commit() drives the
// same add, set and remove steps from a request list, while countEntries() scans the vector and
// writes its totals through set(). Lookups rely on objects_ staying in naturalLess order, so
// insertions go in at the position found here.
std::vector<Object>::const_iterator lowerBound(const std::vector<Object> &objects, const std::string &path)
{
    return std::lower_bound(objects.begin(), objects.end(), path,
                            [](const Object &o, const std::string &p) { return paths::naturalLess(o.path, p); });
}

} // namespace

// Grows prefix one segment at a time from the root. The result points into objects_, so a later
// insertion or removal can leave it dangling.
Object *ModelStore::ensure(const std::string &path)
{
    // Ancestors that are objects of the model come into being with their child.
    std::vector<std::string> parts = paths::segments(path);
    std::string prefix;
    Object *made = nullptr;
    for (const std::string &part : parts) {
        prefix += part + ".";
        uint16_t oid = objectIdOf(prefix);
        if (!oid)
            continue;
        auto at = lowerBound(objects_, prefix);
        if (at != objects_.end() && at->path == prefix) {
            made = &objects_[at - objects_.begin()];
            continue;
        }
        // Insertion can move the vector's elements, so made is taken afresh from the returned
        // iterator.
        auto inserted = objects_.insert(at, Object{prefix, oid, {}});
        made = &*inserted;
    }
    // If the full path has no id, made is null or an ancestor; both become null here.
    return made && made->path == path ? made : nullptr;
}

bool ModelStore::set(const std::string &path, const std::string &name, const std::string &value)
{
    std::string p = paths::canonical(path);
    uint16_t oid = objectIdOf(p);
    int16_t id = oid ? paramIdOf(oid, name) : 0;
    // Tested before ensure(), so an unknown parameter name creates no object.
    if (!id)
        return false;
    Object *obj = ensure(p);
    if (!obj)
        return false;
    // The search needs params in id order; an equal id has its value replaced, so no parameter is
    // stored twice.
    auto at = std::lower_bound(obj->params.begin(), obj->params.end(), id,
                               [](const Param &param, int16_t want) { return param.id < want; });
    if (at != obj->params.end() && at->id == id)
        at->value = value;
    else
        obj->params.insert(at, Param{name, id, value});
    return true;
}

bool ModelStore::addObject(const std::string &path)
{
    std::string p = paths::canonical(path);
    return objectIdOf(p) != 0 && ensure(p) != nullptr;
}

bool ModelStore::removeObject(const std::string &path)
{
    std::string p = paths::canonical(path);
    if (p.empty() || !find(p))
        return false;
    // Paths end in ".", so removing "Device.DynamicDNS.Client.1." does not touch
    // "Device.DynamicDNS.Client.10.". The remaining objects keep their order.
    objects_.erase(
        std::remove_if(objects_.begin(), objects_.end(), [&p](const Object &o) { return paths::atOrBelow(o.path, p); }),
        objects_.end());
    return true;
}

void ModelStore::countEntries()
{
    // One pass over the objects, so that a model of many clients is not walked once for each.
    const std::string top = "Device.DynamicDNS.", clientTable = top + "Client.", serverTable = top + "Server.";
    if (!find(top))
        return;
    size_t clients = 0, servers = 0;
    std::map<std::string, size_t> hostnames; // by client path
    for (const Object &obj : objects_) {
        if (paths::isInstanceOf(obj.path, clientTable)) {
            ++clients;
            // Starting at 0 gives a client without hostnames a count too.
            hostnames.emplace(obj.path, 0);
        } else if (paths::isInstanceOf(obj.path, serverTable)) {
            ++servers;
        } else {
            // For "Device.DynamicDNS.Client.2.Hostname.1." the table is
            // "Device.DynamicDNS.Client.2.Hostname." and cutting the suffix leaves
            // "Device.DynamicDNS.Client.2.", the key to count under.
            const std::string table = paths::tableOf(obj.path), suffix = "Hostname.";
            const std::string client =
                table.size() > suffix.size() && table.compare(table.size() - suffix.size(), suffix.size(), suffix) == 0
                    ? table.substr(0, table.size() - suffix.size())
                    : "";
            if (!client.empty() && paths::isInstanceOf(client, clientTable) && paths::isInstanceOf(obj.path, table))
                ++hostnames[client];
        }
    }
    auto keep = [this](const std::string &path, const std::string &name, size_t count) {
        const std::string value = std::to_string(count);
        if (!has(path, name) || this->value(path, name) != value)
            set(path, name, value);
    };
    keep(top, "ClientNumberOfEntries", clients);
    keep(top, "ServerNumberOfEntries", servers);
    for (const auto &client : hostnames)
        if (find(client.first))
            keep(client.first, "HostnameNumberOfEntries", client.second);
}

const Object *ModelStore::find(const std::string &path) const
{
    std::string p = paths::canonical(path);
    if (p.empty())
        return nullptr;
    auto at = lowerBound(objects_, p);
    return at != objects_.end() && at->path == p ? &*at : nullptr;
}

bool ModelStore::has(const std::string &path, const std::string &name) const
{
    const Object *obj = find(path);
    if (!obj)
        return false;
    for (const Param &param : obj->params)
        if (param.name == name)
            return true;
    return false;
}

std::string ModelStore::value(const std::string &path, const std::string &name) const
{
    const Object *obj = find(path);
    if (obj)
        for (const Param &param : obj->params)
            if (param.name == name)
                return param.value;
    return "";
}

// Entries take effect in list order and nothing is rolled back: a refusal is recorded and the rest
// still applies. The entry counts are not updated here.
std::vector<std::string> ModelStore::commit(ObjList *list, const std::set<std::string> &mayCreate)
{
    std::set<std::string> creatable;
    for (const std::string &path : mayCreate)
        creatable.insert(paths::canonical(path));

    std::vector<std::string> refused;
    std::vector<std::string> removed;
    for (ObjList &obj : framework::objects(list)) {
        // strnlen stops at the field's size, so a name that fills it without a terminator is not
        // read past its end.
        std::string name(obj.objName, strnlen(obj.objName, sizeof obj.objName));
        std::string p = paths::canonical(name);
        if (objectIdOf(p) == 0) {
            // The name is reported as received, because p is empty when the text is no path.
            refused.push_back(name);
            continue;
        }
        if (obj.objFlags & OBJ_FLAG_DELETE) {
            // Children of an object this commit removed are gone with it.
            bool gone = std::any_of(removed.begin(), removed.end(),
                                    [&p](const std::string &r) { return paths::atOrBelow(p, r); });
            // After "Device.DynamicDNS.Client.1." is removed, a delete of its "Hostname.1." finds
            // nothing but counts as done, as does a repeated delete of the client.
            if (removeObject(p))
                removed.push_back(p);
            else if (!gone)
                refused.push_back(p);
            continue;
        }
        // Needed because addObject() and set() would create any object the schema knows.
        if (!find(p) && !creatable.count(p)) {
            refused.push_back(p);
            continue;
        }
        // Makes a permitted new object exist even when its entry carries no parameters.
        addObject(p);
        for (ParamList &param : framework::params(&obj)) {
            std::string paramName(param.paramName, strnlen(param.paramName, sizeof param.paramName));
            std::string paramValue(param.paramValue, strnlen(param.paramValue, sizeof param.paramValue));
            if (!set(p, paramName, paramValue))
                refused.push_back(p + paramName);
        }
    }
    return refused;
}

} // namespace servd
