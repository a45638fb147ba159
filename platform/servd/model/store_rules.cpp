// SPDX-License-Identifier: MIT
// The access and type rules of the daemon's table, and their words in messages.
#include "store_rules.h"

#include "model_store.h"
#include "schema.h"
#include "table_words.h"

namespace servd {
namespace {

// Decimal digits only, at most max; no sign, no blanks.
bool isUnsignedInt(const std::string &value, uint32_t max)
{
    // The empty value needs its own test, as the search for a non-digit finds nothing in it.
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
        return false;
    unsigned long long n = 0;
    for (char c : value) {
        n = n * 10 + static_cast<unsigned>(c - '0');
        // Testing after each digit keeps n at or below a 32-bit max before the next
        // multiplication, so it cannot overflow however long the value is. With max 65535, "70000"
        // passes at 7000 and is refused at 70000.
        if (n > max)
            return false;
    }
    return true;
}

} // namespace

std::string typeName(const DmParam &row)
{
    const std::string type = forumType(row);
    if (row.type == DM_STRING && row.max)
        return type + "(" + std::to_string(row.max) + ")";
    if (row.type == DM_UNSIGNED_INT && row.max != DM_UINT_MAX)
        return type + "[0:" + std::to_string(row.max) + "]";
    return type;
}

std::string writersOf(const DmParam &row)
{
    return joined(writerNames(row), ", ");
}

std::string typeProblem(const DmParam &row, const std::string &value)
{
    if (row.type == DM_UNSIGNED_INT && !isUnsignedInt(value, row.max)) {
        // Tells the two refusals apart: with max 65535, "70000" is all digits and gets "(out of
        // range)", while "abc" does not.
        bool digits = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
        return "takes an " + typeName(row) + ", not " + quoted(value) + (digits ? " (out of range)" : "");
    }
    if (row.type == DM_STRING && row.max && value.size() > row.max)
        return "takes a " + typeName(row) + ", not " + std::to_string(value.size()) + " bytes";
    // Booleans and date-times come through here without a check of their value.
    return "";
}

std::string accessProblem(const DmParam &row)
{
    if (row.access == DM_WRITABLE)
        return "";
    // A read-only parameter has one writer, the daemon or the library.
    return "is read-only: the " + writersOf(row) + (row.writers == DM_BY_DAEMON ? " keeps" : " writes") +
           " it, no configuration does";
}

std::string deleteProblem(uint16_t oid)
{
    if (isMultiInstance(oid))
        return "";
    return "is no instance of a table: no configuration deletes it";
}

} // namespace servd
