// SPDX-License-Identifier: MIT
// The hints of a refused modify: which reference leads to nothing, which values a ServiceName takes.
#include "refusal_hints.h"

#include <string.h>

#include "framework/list_walk.h"
#include "model/paths.h"

namespace servd {
namespace {

// Explains a refused modify in two steps. givenReferences copies the non-empty Interface and
// Server references of each Client out of the request list; refusalHints later checks those copies
// against the model store through nothingBehind, so it no longer needs the request. The reference
// check runs for result -1 alone, while a ServiceName in the error list brings out the supported
// values whatever the result was.
constexpr char kClients[] = "Device.DynamicDNS.Client.";
constexpr char kSeeGuide[] = " (see docs/troubleshooting.md)";

// A pair of references: the path wins when the request gives both, so the name is then not looked up.
struct ReferencePair {
    const char *path;
    const char *name;
    // Object path under which the target must be an instance; both forms of the reference are
    // checked against it.
    const char *table;
};

const ReferencePair kPairs[] = {
    {"Interface", "X_QUORVA_COM_Interface", "Device.IP.Interface."},
    {"Server", "X_QUORVA_COM_Server", "Device.DynamicDNS.Server."},
};

// Stops at width when no NUL comes earlier, so a text that fills its whole array is cut at the
// array's end instead of being read past it.
std::string field(const char *text, size_t width)
{
    return std::string(text, strnlen(text, width));
}

// Why a reference leads to nothing in the model, or "" when it leads to an object with a Name.
std::string nothingBehind(const GivenReference &ref, const ModelStore &store)
{
    // By path, the reasons are told apart in order: a value that is no instance path of the table,
    // an instance the model lacks, then an instance that has no Name.
    if (ref.byPath) {
        const std::string path = paths::canonical(ref.value);
        if (path.empty() || !paths::isInstanceOf(path, ref.table))
            return std::string("it is no path of an instance of ") + ref.table;
        if (!store.find(path))
            return "the model holds no " + shownBytes(path);
        return store.has(path, "Name") ? "" : shownBytes(path) + " has no Name";
    }
    // By name, the first instance in the table whose Name equals the value exactly is enough;
    // instances without a Name are passed over.
    for (const Object &obj : store.objects())
        if (paths::isInstanceOf(obj.path, ref.table) && store.has(obj.path, "Name") &&
            store.value(obj.path, "Name") == ref.value)
            return "";
    return std::string("no instance of ") + ref.table + " has that Name";
}

// The entries of a comma-separated list as the library reads it: the non-empty pieces.
std::string entriesOf(const std::string &list)
{
    std::string out;
    size_t from = 0;
    // The <= lets a list that ends in a comma make one last pass with an empty piece, which is
    // dropped: "a,,b," gives "a, b". An empty list gives "".
    while (from <= list.size()) {
        size_t comma = list.find(',', from);
        std::string entry = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (!entry.empty())
            out += (out.empty() ? "" : ", ") + shownBytes(entry);
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    return out;
}

} // namespace

std::vector<GivenReference> givenReferences(ObjList *request)
{
    std::vector<GivenReference> given;
    for (ObjList &obj : framework::objects(request)) {
        const std::string client = paths::canonical(field(obj.objName, sizeof obj.objName));
        // Objects marked for deletion are skipped along with everything that is no Client
        // instance, so their references never produce a hint.
        if ((obj.objFlags & OBJ_FLAG_DELETE) || !paths::isInstanceOf(client, kClients))
            continue;
        for (const ReferencePair &pair : kPairs) {
            // Collected over the whole parameter list before choosing, because the name may come
            // before the path; of a repeated parameter the last one counts.
            const ParamList *byPath = nullptr, *byName = nullptr;
            for (ParamList &p : framework::params(&obj)) {
                const std::string name = field(p.paramName, sizeof p.paramName);
                if (name == pair.path)
                    byPath = &p;
                else if (name == pair.name)
                    byName = &p;
            }
            // A path that is present but empty still hides the name: the pair then yields no
            // reference at all.
            const ParamList *looked = byPath ? byPath : byName;
            if (looked && looked->paramValue[0] != '\0')
                given.push_back({client, looked == byPath ? pair.path : pair.name,
                                 field(looked->paramValue, sizeof looked->paramValue), pair.table, looked == byPath});
        }
    }
    return given;
}

std::vector<std::string> refusalHints(int32_t result, ObjList *errors, const std::vector<GivenReference> &given,
                                      const ModelStore &store)
{
    std::vector<std::string> lines;
    if (result == -1) {
        for (const GivenReference &ref : given) {
            std::string why = nothingBehind(ref, store);
            if (!why.empty())
                lines.push_back(shownBytes(ref.client + ref.name) + " = " + quoted(ref.value) +
                                " leads to nothing: " + why + kSeeGuide);
        }
        // Reached when each reference led somewhere or the request gave none, so that a -1 always
        // gets at least one line.
        if (lines.empty())
            lines.push_back("result -1 names no parameter, and every reference of the request leads to an object of "
                            "the model: see docs/troubleshooting.md for the other causes");
    }
    for (ObjList &obj : framework::objects(errors))
        for (ParamList &p : framework::params(&obj))
            if (field(p.paramName, sizeof p.paramName) == "ServiceName") {
                const std::string allowed = entriesOf(store.value("Device.DynamicDNS.", "SupportedServices"));
                lines.push_back("a ServiceName is one of Device.DynamicDNS.SupportedServices: " +
                                (allowed.empty() ? std::string("none, the list is empty") : allowed));
                // Stops at the first ServiceName, since the list of allowed values is the same for
                // every Client and is needed once.
                return lines;
            }
    return lines;
}

} // namespace servd
