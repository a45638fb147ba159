// SPDX-License-Identifier: MIT
// servd-host schema: the daemon's table (framework/data_model.h) as the daemon numbers the model,
// for a person (an object a line, then its parameters in columns) or for a script (one JSON object,
// each path to its row). It needs neither a model nor a daemon.
#include <stdio.h>

#include <algorithm>

#include "command_table.h"
#include "model/json_text.h"
#include "model/schema.h"
#include "model/store_rules.h"
#include "model/table_words.h"

namespace servd {
namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

// Prints the data-model table, whole or narrowed by one path argument, as text or as a single JSON
// object. schemaCommand resolves the argument with selectInTable and walks the chosen objects:
// objectLine and paramLines lay them out for a person, objectJson and paramJson for a script. Both
// forms are gathered in one string that is written only at the end, so a refused argument leaves
// standard output empty.
std::string jsonStrings(const std::vector<std::string> &items)
{
    std::vector<std::string> out;
    for (const std::string &item : items)
        out.push_back(jsonString(item));
    return jsonArray(out);
}

// A missing text becomes a bare null, which a script can tell from an empty string.
std::string jsonOrNull(const char *text)
{
    return text ? jsonString(text) : "null";
}

// The bool parameter turns a flag test such as flags & DM_OWN into true for any nonzero result, so
// callers can pass the masked bits directly.
const char *jsonBool(bool value)
{
    return value ? "true" : "false";
}

std::string objectJson(const DmObject &object)
{
    std::vector<std::string> keys;
    // The key array ends at an entry whose params is null; an object with no array at all gets an
    // empty uniqueKeys list.
    for (const DmUniqueKey *key = object.keys; key && key->params; ++key)
        keys.push_back("{\"parameters\": " + jsonStrings(keyNames(*key)) +
                       ", \"functional\": " + jsonBool(key->functional) + "}");
    // The second half of each pair is finished JSON: texts are quoted by jsonString beforehand,
    // numbers and booleans go in bare. An unbounded maxEntries is written as null, so the
    // DM_UNBOUNDED marker never shows up as a count.
    const Members members = {
        {"objectId", std::to_string(object.oid)},
        {"access", jsonString(forumAccess(object.access))},
        {"multiInstance", jsonBool(isMultiInstance(object.oid))},
        {"minEntries", std::to_string(object.minEntries)},
        {"maxEntries", object.maxEntries == DM_UNBOUNDED ? "null" : std::to_string(object.maxEntries)},
        {"numEntriesParameter", jsonOrNull(object.numEntries)},
        {"enableParameter", jsonOrNull(object.enable)},
        {"uniqueKeys", jsonArray(keys)},
        {"servedByLibrary", jsonBool(object.flags & DM_OWN)},
    };
    return jsonObject(members, "  ");
}

std::string paramJson(const DmParam &row)
{
    Members members = {
        {"objectId", std::to_string(row.oid)},
        {"id", std::to_string(row.id)},
        {"type", jsonString(forumType(row))},
        {"access", jsonString(forumAccess(row.access))},
    };
    // A max of 0 on a string means no length limit is stated, so the member is left out: max 64
    // gives "maxLength": 64, max 0 gives nothing.
    if (row.type == DM_STRING && row.max)
        members.emplace_back("maxLength", std::to_string(row.max));
    // Unlike the string length, this bound is written for each unsigned integer, whatever its
    // value.
    if (row.type == DM_UNSIGNED_INT)
        members.emplace_back("maxInclusive", std::to_string(row.max));
    // Held apart from the first members so that the optional limits, when present, come right
    // after access.
    const Members more = {
        {"list", jsonBool(row.flags & DM_LIST)},
        {"values", jsonStrings(listOf(row.values))},
        {"vendorValues", jsonBool(row.flags & DM_VENDOR_VALUES)},
        {"writtenByLibrary", jsonStrings(listOf(row.written))},
        {"reported", jsonBool(row.flags & DM_REPORTED)},
        {"reference", jsonOrNull(row.ref)},
        {"enumerationReference", jsonOrNull(row.enumRef)},
        {"units", jsonOrNull(row.units)},
        {"secured", jsonBool(row.flags & DM_HIDDEN)},
        {"writers", jsonStrings(writerNames(row))},
        {"servedByLibrary", jsonBool(row.flags & DM_OWN)},
    };
    members.insert(members.end(), more.begin(), more.end());
    return jsonObject(members, "  ");
}

// The line opens with path, number, access and entries; the counting parameter, enabling parameter
// and unique keys follow only where the table has them.
std::string objectLine(const DmObject &object)
{
    std::string line =
        std::string(object.path) + "  object " + std::to_string(object.oid) + ", " +
        (object.access == DM_WRITABLE ? "instances added and deleted by a configuration" : "always there") +
        ", entries " + entriesWords(object);
    if (object.numEntries)
        line += ", counted by " + std::string(object.numEntries);
    if (object.enable)
        line += ", enabled by " + std::string(object.enable);
    if (object.keys)
        line += ", unique keys " + keysWords(object);
    return line + ((object.flags & DM_OWN) ? "" : ", only read by the library") + "\n";
}

// At least one space always follows the text: "Enable" at width 8 gets two, and at width 6 or less
// it still gets one, so columns never run together.
std::string padded(const std::string &text, size_t width)
{
    return text + std::string(text.size() < width ? width - text.size() : 1, ' ');
}

std::string shownName(const DmParam &row)
{
    return std::string(row.name) + ((row.flags & DM_HIDDEN) ? " (hidden)" : "");
}

// The parameters of an object in columns: id, name, type, R or W, who writes it; the values on the
// line below.
std::string paramLines(const std::vector<const DmParam *> &rows)
{
    // Widths are taken over all rows before any is printed, from the same shownName and typeWords
    // texts that are printed below. The 2 added is the gap after the longest entry; changing a
    // text in one loop alone would break the alignment.
    size_t nameWidth = 0, typeWidth = 0;
    for (const DmParam *row : rows) {
        nameWidth = std::max(nameWidth, shownName(*row).size() + 2);
        typeWidth = std::max(typeWidth, typeWords(*row).size() + 2);
    }
    std::string out;
    for (const DmParam *row : rows) {
        const std::string id = std::to_string(row->id);
        // Right-aligns the id in four places: id 7 gives two spaces, "   7" and two more spaces,
        // eight characters in all. A longer id widens the lead instead of being cut.
        const std::string lead = "  " + std::string(id.size() < 4 ? 4 - id.size() : 0, ' ') + id + "  ";
        out += lead + padded(shownName(*row), nameWidth) + padded(typeWords(*row), typeWidth) +
               (row->access == DM_WRITABLE ? "W  " : "R  ") + writersWords(*row) +
               ((row->flags & DM_OWN) ? "" : ", only read by the library") + "\n";
        const std::string values = valuesWords(*row);
        // Indented by this row's own lead, so the values start under the parameter's name even
        // when a long id has pushed it right.
        if (!values.empty())
            out += std::string(lead.size(), ' ') + values + "\n";
    }
    return out;
}

} // namespace

int schemaCommand(const HostOptions &options, const Args &args)
{
    if (args.size() > 1) {
        fprintf(stderr, "servd-host: schema takes at most one path prefix\n");
        return kExitUsage;
    }
    const TableSelection selection = selectInTable(args.empty() ? "" : args[0]);
    if (selection.empty()) {
        fprintf(stderr, "servd-host: schema: %s is no path of the model\n", quoted(args[0]).c_str());
        return kExitUsage;
    }
    std::vector<const DmObject *> objects = selection.objects;
    // For a single parameter, the object list is replaced by the object with the same oid, so the
    // loop below has the row's owner to print.
    if (selection.param)
        for (const DmObject &object : DM_OBJECTS)
            if (object.oid == selection.param->oid)
                objects = {&object};
    std::string text;
    Members members;
    if (!options.json)
        text = std::string(DM_MODEL) + " (of " + DM_ROOT_MODEL + ") with the vendor parameters, " + DM_VENDOR_MODEL +
               ", as the daemon numbers it\n";
    for (const DmObject *object : objects) {
        std::vector<const DmParam *> rows = paramsOf(*object);
        // Narrowed before paramLines sees the rows, so the column widths fit the one parameter
        // shown.
        if (selection.param)
            rows = {selection.param};
        if (options.json) {
            // With a single parameter, the JSON holds that parameter's row alone, whereas the text
            // form still prints its object's line above it.
            if (!selection.param)
                members.emplace_back(object->path, objectJson(*object));
            // Keyed by full path, object path plus name, because a bare name such as Enable can
            // occur under several objects.
            for (const DmParam *row : rows)
                members.emplace_back(std::string(row->object) + row->name, paramJson(*row));
        } else {
            text += "\n" + objectLine(*object) + paramLines(rows);
        }
    }
    if (options.json)
        text = jsonObject(members) + "\n";
    fputs(text.c_str(), stdout);
    fflush(stdout);
    return kExitOk;
}

} // namespace servd
