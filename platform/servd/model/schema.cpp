// SPDX-License-Identifier: MIT
// Object and parameter ids of "Device.DynamicDNS." and "Device.IP.Interface.{i}.", looked up in the
// daemon's table.
#include "schema.h"

#include <string.h>

#include <vector>

#include "model_store.h"
#include "paths.h"

namespace servd {
namespace {

// Answers lookups between paths, ids and names by comparing paths, cut into segments, with the
// patterns of the daemon's tables. objects() condenses DM_PARAMS to one entry per object kind with
// its pattern already split, and lookups by path or kind go through it, while parameter lookups
// scan the rows themselves. A path passes through paths::canonical before it is matched as an
// object, and an empty result counts as no match. Callers must test for the 0, null, false or
// empty selection that stands for "not found".
struct ObjectSchema {
    const char *pattern; // "{i}" stands for an instance number
    uint16_t oid;
    std::vector<std::string> segments;
};

// The objects of the table, each once, in the table's order.
const std::vector<ObjectSchema> &objects()
{
    // Built at the first call and kept until the process ends, so the pointers schemaOfPath
    // returns into it stay valid.
    static const std::vector<ObjectSchema> kObjects = [] {
        std::vector<ObjectSchema> made;
        for (const DmParam &row : DM_PARAMS) {
            bool known = false;
            // DM_PARAMS repeats the object on each of its parameters' rows; the first row of an
            // oid makes the entry, and the rows need not be adjacent.
            for (const ObjectSchema &o : made)
                known = known || o.oid == row.oid;
            if (!known)
                made.push_back(ObjectSchema{row.object, row.oid, paths::segments(row.object)});
        }
        return made;
    }();
    return kObjects;
}

// The first parts.size() segments of pattern are parts; "{i}" takes an instance number, or itself
// when pattern text may stand for the instances.
bool startsWith(const std::vector<std::string> &pattern, const std::vector<std::string> &parts, bool patternText)
{
    // Keeps pattern[i] below in range; a path deeper than the pattern cannot be its prefix.
    if (pattern.size() < parts.size())
        return false;
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool any =
            pattern[i] == "{i}" && (paths::isInstanceNumber(parts[i]) || (patternText && parts[i] == "{i}"));
        if (!any && pattern[i] != parts[i])
            return false;
    }
    return true;
}

bool matches(const std::vector<std::string> &pattern, const std::vector<std::string> &parts, bool patternText = false)
{
    return pattern.size() == parts.size() && startsWith(pattern, parts, patternText);
}

const ObjectSchema *schemaOfPath(const std::string &path)
{
    std::string p = paths::canonical(path);
    if (p.empty())
        return nullptr;
    std::vector<std::string> parts = paths::segments(p);
    for (const ObjectSchema &schema : objects())
        if (matches(schema.segments, parts))
            return &schema;
    return nullptr;
}

bool endsInPattern(const char *pattern)
{
    size_t n = strlen(pattern);
    // The length test keeps the pointer inside the string, and a bare "{i}." does not count as a
    // table's pattern.
    return n > 4 && strcmp(pattern + n - 4, "{i}.") == 0;
}

} // namespace

uint16_t objectIdOf(const std::string &path)
{
    const ObjectSchema *schema = schemaOfPath(path);
    return schema ? schema->oid : 0;
}

const DmParam *paramRowOf(uint16_t oid, const std::string &name)
{
    for (const DmParam &row : DM_PARAMS)
        if (row.oid == oid && name == row.name)
            return &row;
    return nullptr;
}

int16_t paramIdOf(uint16_t oid, const std::string &name)
{
    const DmParam *row = paramRowOf(oid, name);
    return row ? row->id : 0;
}

const char *paramNameOf(uint16_t oid, int16_t id)
{
    for (const DmParam &row : DM_PARAMS)
        if (row.oid == oid && row.id == id)
            return row.name;
    return nullptr;
}

bool isMultiInstance(uint16_t oid)
{
    for (const ObjectSchema &schema : objects())
        if (schema.oid == oid)
            return endsInPattern(schema.pattern);
    return false;
}

TableSelection selectInTable(const std::string &path)
{
    TableSelection selection;
    const size_t dot = path.rfind('.');
    // Without a final "." the last word may be a parameter or an object. Device.DynamicDNS.Client
    // is first tried as a parameter "Client" of Device.DynamicDNS.; when no row has it, the prefix
    // search below takes the path as an object's.
    if (!path.empty() && path.back() != '.' && dot != std::string::npos) {
        const std::vector<std::string> object = paths::segments(path.substr(0, dot + 1));
        const std::string name = path.substr(dot + 1);
        for (const DmParam &row : DM_PARAMS)
            if (name == row.name && matches(paths::segments(row.object), object, true)) {
                selection.param = &row;
                return selection;
            }
    }
    const std::string prefix = paths::canonical(path);
    // A path that canonical turns down has to stop here: its empty prefix has no segments and
    // would select every object, as "" does on purpose.
    if (!path.empty() && prefix.empty())
        return selection;
    const std::vector<std::string> parts = paths::segments(prefix);
    for (const DmObject &object : DM_OBJECTS)
        if (startsWith(paths::segments(object.path), parts, true))
            selection.objects.push_back(&object);
    return selection;
}

uint16_t tableObjectIdOf(const std::string &path)
{
    std::string p = paths::canonical(path);
    if (p.empty() || paths::endsInInstance(p))
        return 0;
    // A table path is an instance pattern without its last "{i}.".
    const ObjectSchema *schema = schemaOfPath(p + "1.");
    // "Device.DynamicDNS.Client." was looked up as "Device.DynamicDNS.Client.1."; it is a table
    // only if the added 1 fell on a final "{i}".
    return schema && endsInPattern(schema->pattern) ? schema->oid : 0;
}

} // namespace servd
