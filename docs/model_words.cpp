// SPDX-License-Identifier: MIT
// The table's rows in the Forum's and USP's words.
#include "model_words.h"

#include <string.h>

namespace modeldoc {

// Finds rows of the model's tables and turns their fields into the words the documents print, with
// two text helpers for wrapping and escaping. The lookups scan from the start and return a pointer
// into the table, which the caller must not free and must test for null. isNarrowed() decides
// which list valuesRead() returns, so a change of its rule changes the printed values too.
const DmObject *objectOf(uint16_t oid)
{
    for (const DmObject &object : DM_OBJECTS)
        if (object.oid == oid)
            return &object;
    return nullptr;
}

const DmParam *paramAt(const std::string &path)
{
    for (const DmParam &row : DM_PARAMS)
        if (path == std::string(row.object) + row.name)
            return &row;
    return nullptr;
}

bool isVendor(const DmParam &row)
{
    return strncmp(row.name, "X_", 2) == 0;
}

bool isMultiInstance(const DmObject &object)
{
    size_t n = strlen(object.path);
    // The length test comes first, so the comparison never starts before the path does; a path of
    // just "{i}." does not count.
    return n > 4 && strcmp(object.path + n - 4, "{i}.") == 0;
}

bool isNarrowed(const DmParam &row)
{
    // The writers are compared as a whole, so a second writer beside the library makes this false.
    return row.written && row.writers == DM_BY_LIBRARY && !(row.flags & DM_REPORTED);
}

std::vector<std::string> valuesRead(const DmParam &row)
{
    return listOf(isNarrowed(row) ? row.written : row.values);
}

std::vector<std::string> differenceNames(uint8_t differs)
{
    // The order is that of the bits, from bit 0 for "type" to bit 7 for "secured": 0x05 gives
    // "type" and "access".
    static const char *const kNames[] = {"type", "size", "access", "values", "list", "reference", "units", "secured"};
    std::vector<std::string> out;
    for (unsigned bit = 0; bit < 8; ++bit)
        if (differs & (1u << bit))
            out.push_back(kNames[bit]);
    return out;
}

const char *uspValueType(const DmParam &row)
{
    // A list is a string on the wire.
    if (row.flags & DM_LIST)
        return "PARAM_STRING";
    switch (row.type) {
    case DM_BOOLEAN:
        return "PARAM_BOOLEAN";
    case DM_STRING:
        return "PARAM_STRING";
    case DM_UNSIGNED_INT:
        return "PARAM_UNSIGNED_INT";
    case DM_DATE_TIME:
        return "PARAM_DATE_TIME";
    }
    return "PARAM_UNKNOWN";
}

const char *uspParamAccess(const DmParam &row)
{
    return row.access == DM_WRITABLE ? "PARAM_READ_WRITE" : "PARAM_READ_ONLY";
}

const char *uspObjectAccess(const DmObject &object)
{
    return object.access == DM_WRITABLE ? "OBJ_ADD_DELETE" : "OBJ_READ_ONLY";
}

const char *uspValueChange(const DmParam &row)
{
    // A secured value reads empty, so a change of it would tell nothing.
    return (row.flags & DM_HIDDEN) ? "VALUE_CHANGE_WILL_IGNORE" : "VALUE_CHANGE_ALLOWED";
}

std::string wrapped(const std::string &text, const std::string &indent, size_t width)
{
    std::string out, line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        // The 1 is the space before the word. With an indent of 4, a line of 90 and a width of
        // 100, a word of 5 still fits and one of 6 starts a new line. A word too long for any line
        // stays whole.
        if (!line.empty() && indent.size() + line.size() + 1 + word.size() > width) {
            out += indent + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty())
        out += indent + line + "\n";
    return out;
}

std::string xmlText(const std::string &text)
{
    std::string out;
    // A single pass over the input, so the ampersand of an escape just written is not escaped
    // again.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace modeldoc
