// SPDX-License-Identifier: MIT
// The table's rows in the Forum's words and in the host's.
#include "table_words.h"

#include "store_rules.h"

namespace servd {

// Turns rows of the daemon's tables into text, with null pointers in a row read as "nothing
// given". The functions for a person combine the small list helpers with typeName and writersOf of
// store_rules, which themselves call forumType, writerNames and joined here, so a changed word
// shows up in the messages of store_rules too. No call depends on an earlier one.
std::vector<std::string> listOf(const char *const *list)
{
    std::vector<std::string> out;
    for (; list && *list; ++list)
        out.push_back(*list);
    return out;
}

std::vector<std::string> keyNames(const DmUniqueKey &key)
{
    std::vector<std::string> out;
    std::string params = key.params;
    // "Name,Alias" gives "Name" from 0 to the comma at 4, then "Alias" from 5 to the end at 10; at
    // becomes 11 and the loop ends. Because of <=, an empty text still gives one empty name.
    for (size_t at = 0; at <= params.size();) {
        size_t comma = params.find(',', at);
        if (comma == std::string::npos)
            comma = params.size();
        out.push_back(params.substr(at, comma - at));
        at = comma + 1;
    }
    return out;
}

std::string joined(const std::vector<std::string> &items, const std::string &between)
{
    std::string out;
    // The separator depends on the text so far, not on the index, so empty items at the front
    // leave no separator behind.
    for (const std::string &item : items)
        out += (out.empty() ? "" : between) + item;
    return out;
}

std::string listed(const std::vector<std::string> &items)
{
    std::string text;
    // The last item is tested after the first, so a single item gets no "and", and two give "a and
    // b" without a comma.
    for (size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

std::vector<const DmParam *> paramsOf(const DmObject &object)
{
    std::vector<const DmParam *> out;
    for (const DmParam &row : DM_PARAMS)
        if (row.oid == object.oid)
            out.push_back(&row);
    return out;
}

const char *forumType(const DmParam &row)
{
    switch (row.type) {
    case DM_BOOLEAN:
        return "boolean";
    case DM_STRING:
        return "string";
    case DM_UNSIGNED_INT:
        return "unsignedInt";
    case DM_DATE_TIME:
        return "dateTime";
    }
    // A type outside the four cases comes out as "?", also in what typeName builds on it.
    return "?";
}

const char *forumAccess(uint8_t access)
{
    return access == DM_WRITABLE ? "readWrite" : "readOnly";
}

std::vector<std::string> writerNames(const DmParam &row)
{
    // The order of this array is the order of the names; a row with several bits gets several
    // names, one with none an empty list.
    static const struct {
        uint8_t bit;
        const char *who;
    } kWriters[] = {{DM_BY_CONFIG, "configuration"}, {DM_BY_DAEMON, "daemon"}, {DM_BY_LIBRARY, "library"}};
    std::vector<std::string> names;
    for (const auto &w : kWriters)
        if (row.writers & w.bit)
            names.push_back(w.who);
    return names;
}

std::string entriesWords(const DmObject &object)
{
    // Equal bounds come first, so 1 and 1 give "1"; DM_UNBOUNDED is caught before the range is
    // written, so it never appears as a number.
    if (object.minEntries == object.maxEntries)
        return std::to_string(object.minEntries);
    if (object.maxEntries == DM_UNBOUNDED)
        return std::to_string(object.minEntries) + " or more";
    return std::to_string(object.minEntries) + " to " + std::to_string(object.maxEntries);
}

std::string keysWords(const DmObject &object)
{
    std::vector<std::string> sets;
    // The array ends at an entry without params. " + " joins the parameters of one key, "; "
    // separates keys.
    for (const DmUniqueKey *key = object.keys; key && key->params; ++key)
        sets.push_back(joined(keyNames(*key), " + ") + (key->functional ? "" : " (non-functional)"));
    return joined(sets, "; ");
}

std::string typeWords(const DmParam &row)
{
    std::string out = typeName(row);
    if (row.flags & DM_LIST)
        out += ", a list";
    if (row.units)
        out += ", " + std::string(row.units);
    return out;
}

std::string valuesWords(const DmParam &row)
{
    // The first of values, enumRef and ref that is set decides; the others are then not mentioned.
    if (row.values)
        return joined(listOf(row.values), ", ") + ((row.flags & DM_VENDOR_VALUES) ? ", or a vendor-specific one" : "");
    if (row.enumRef)
        return std::string("one of ") + row.enumRef;
    if (row.ref)
        return std::string("path of a ") + row.ref;
    return "";
}

std::string writersWords(const DmParam &row)
{
    std::string out = writersOf(row);
    std::vector<std::string> what = listOf(row.written);
    // The "or" is needed only after listed values: with "Error" written, the text ends in "
    // (Error, or as its client reports)".
    if (row.flags & DM_REPORTED)
        what.push_back(what.empty() ? "as its client reports" : "or as its client reports");
    if (!what.empty())
        out += " (" + joined(what, ", ") + ")";
    return out;
}

const char *servedWord(uint8_t flags)
{
    return (flags & DM_OWN) ? "own" : "read";
}

} // namespace servd
