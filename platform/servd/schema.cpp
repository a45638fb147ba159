// SPDX-License-Identifier: MIT
// Object and parameter ids of "Device.DynamicDNS." and "Device.IP.Interface.{i}.", numbered as the
// daemon numbers them.
#include "schema.h"

#include <string.h>

#include <vector>

#include "model_store.h"
#include "paths.h"

namespace servd {
namespace {

// Maps object paths and parameter names to numeric ids and back, using constant tables. Path
// lookups first bring the path to canonical form, then compare it segment by segment with the
// patterns; id lookups scan the same object table by number. Paths or names that match nothing
// give 0, and ids without a name give a null pointer, so neither an object nor a parameter may be
// given the id 0. Nothing here changes at run time.
struct ParamSchema {
    const char *name;
    int16_t id;
};

struct ObjectSchema {
    const char *pattern; // "{i}" stands for an instance number
    uint16_t oid;
    // Points at one of the constant arrays below, which live as long as the program; the entry
    // owns nothing.
    const ParamSchema *params;
    size_t paramCount;
};

const ParamSchema kDynamicDnsParams[] = {
    {"ClientNumberOfEntries", 2},
    {"ServerNumberOfEntries", 3},
    {"SupportedServices", 4},
};

const ParamSchema kClientParams[] = {
    {"Enable", 6},
    {"Status", 7},
    {"Alias", 8},
    {"LastError", 9},
    {"Server", 10},
    {"Interface", 11},
    {"Username", 12},
    {"Password", 13},
    {"HostnameNumberOfEntries", 14},
    {"X_QUORVA_COM_Server", 100},
    {"X_QUORVA_COM_Interface", 101},
    {"X_QUORVA_COM_IpAddr", 102},
    {"X_QUORVA_COM_Pid", 103},
};

const ParamSchema kHostnameParams[] = {
    {"Enable", 16},
    {"Status", 17},
    {"Name", 18},
    {"LastUpdate", 19},
};

const ParamSchema kServerParams[] = {
    {"Enable", 21},
    {"Name", 22},
    {"Alias", 23},
    {"ServiceName", 24},
    {"ServerAddress", 25},
    {"ServerPort", 26},
    {"SupportedProtocols", 27},
    {"Protocol", 28},
    {"CheckInterval", 29},
    {"RetryInterval", 30},
    {"MaxRetries", 31},
};

// Outside the library's id ranges, so a get naming them is passed over.
const ParamSchema kIpInterfaceParams[] = {
    {"Name", 201},
};

// Takes the array by reference so that N is deduced from it: a parameter added to a table is
// counted without a second edit.
template <size_t N>
constexpr ObjectSchema object(const char *pattern, uint16_t oid, const ParamSchema (&params)[N])
{
    return ObjectSchema{pattern, oid, params, N};
}

// The ids interleave: object 5 is followed by its parameters from 6, object 15 by 16 to 19, object
// 20 by 21 to 31. Any two patterns differ in length or in a fixed segment, so the order of the
// entries does not matter.
const ObjectSchema kObjects[] = {
    object("Device.DynamicDNS.", 1, kDynamicDnsParams),
    object("Device.DynamicDNS.Client.{i}.", 5, kClientParams),
    object("Device.DynamicDNS.Client.{i}.Hostname.{i}.", 15, kHostnameParams),
    object("Device.DynamicDNS.Server.{i}.", 20, kServerParams),
    object("Device.IP.Interface.{i}.", 200, kIpInterfaceParams),
};

bool matches(const std::vector<std::string> &pattern, const std::vector<std::string> &parts)
{
    if (pattern.size() != parts.size())
        return false;
    for (size_t i = 0; i < parts.size(); ++i) {
        // A "{i}" accepts any instance number, a fixed segment only itself:
        // "Device.DynamicDNS.Client.3." fits the client pattern, "Device.DynamicDNS.Client.x."
        // does not.
        if (pattern[i] == "{i}" ? !paths::isInstanceNumber(parts[i]) : pattern[i] != parts[i])
            return false;
    }
    return true;
}

const ObjectSchema *schemaOfPath(const std::string &path)
{
    std::string p = paths::canonical(path);
    // An empty canonical form is taken as no usable path and ends the search here.
    if (p.empty())
        return nullptr;
    std::vector<std::string> parts = paths::segments(p);
    for (const ObjectSchema &schema : kObjects)
        if (matches(paths::segments(schema.pattern), parts))
            return &schema;
    return nullptr;
}

const ObjectSchema *schemaOfId(uint16_t oid)
{
    for (const ObjectSchema &schema : kObjects)
        if (schema.oid == oid)
            return &schema;
    return nullptr;
}

} // namespace

uint16_t objectIdOf(const std::string &path)
{
    const ObjectSchema *schema = schemaOfPath(path);
    return schema ? schema->oid : 0;
}

// The object id is needed because names repeat: "Enable" is 6 in a client, 16 in a hostname and 21
// in a server. An unknown object skips the loop and gives 0, like an unknown name.
int16_t paramIdOf(uint16_t oid, const std::string &name)
{
    const ObjectSchema *schema = schemaOfId(oid);
    for (size_t i = 0; schema && i < schema->paramCount; ++i)
        if (name == schema->params[i].name)
            return schema->params[i].id;
    return 0;
}

const char *paramNameOf(uint16_t oid, int16_t id)
{
    const ObjectSchema *schema = schemaOfId(oid);
    for (size_t i = 0; schema && i < schema->paramCount; ++i)
        if (schema->params[i].id == id)
            return schema->params[i].name;
    return nullptr;
}

uint16_t tableObjectIdOf(const std::string &path)
{
    std::string p = paths::canonical(path);
    // A path that already names an instance is no table, so "Device.DynamicDNS.Client.1." gives 0.
    if (p.empty() || paths::endsInInstance(p))
        return 0;
    // A table path is an instance pattern without its last "{i}.".
    const ObjectSchema *schema = schemaOfPath(p + "1.");
    // "Device.DynamicDNS.Client." is looked up with "1." added, matches the client pattern and
    // gives 5; "Device.DynamicDNS." matches nothing that way and gives 0. The size test comes
    // first so that the step back by 4 stays inside the pattern.
    return schema && std::string(schema->pattern).size() > 4 &&
                   strcmp(schema->pattern + strlen(schema->pattern) - 4, "{i}.") == 0
               ? schema->oid
               : 0;
}

} // namespace servd
