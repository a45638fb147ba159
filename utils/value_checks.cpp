// SPDX-License-Identifier: MIT
// The two value checks of validation: boolean texts, and membership of a comma-separated list the
// configuration itself holds.
#include <string.h>

#include <string_view>

#include "framework/list_walk.h"
#include "log/log.h"
#include "utils/bool_text.h"
#include "utils/result_codes.h"
#include "utils/text.h"
#include "utils/utils.h"

namespace {

// The parameter that holds the supported list: the first with paramId in an object with oid.
const ParamList *supportedListOf(ObjList *list, int16_t oid, int16_t paramId)
{
    for (ObjList &obj : framework::objects(list)) {
        if (static_cast<int16_t>(obj.oid) != oid)
            continue;
        for (ParamList &param : framework::params(&obj))
            if (param.paramId == paramId)
                return &param;
    }
    return nullptr;
}

// Entries are the non-empty pieces between commas, blanks included.
bool isEntry(std::string_view listText, std::string_view value)
{
    while (!listText.empty()) {
        size_t comma = listText.find(',');
        // Built from data and length: substr() may throw, which the library cannot.
        std::string_view piece(listText.data(), comma == std::string_view::npos ? listText.size() : comma);
        if (!piece.empty() && piece == value)
            return true;
        if (comma == std::string_view::npos)
            break;
        listText.remove_prefix(comma + 1);
    }
    return false;
}

// Whether the n bytes of value begin word (an empty value begins every word), ASCII letters
// compared caseless whatever the daemon's locale: the words are ASCII. Every Enable of every
// cycle comes here, so it stays a plain loop.
bool isPrefixOf(const char *value, size_t n, std::string_view word)
{
    if (n > word.size())
        return false;
    for (size_t i = 0; i < n; ++i) {
        char c = value[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

} // namespace

namespace utils {

int readBool(const char *value, int32_t *out)
{
    // Only the first n characters are compared: every prefix of a word counts. The count stops one
    // past the longest word, so a value that fills its field without a NUL is read no further.
    size_t n = 0;
    while (n <= sizeof "false" - 1 && value[n] != '\0')
        ++n;
    if (isPrefixOf(value, n, "0") || isPrefixOf(value, n, "false")) {
        *out = 0;
        return 0;
    }
    if (isPrefixOf(value, n, "1") || isPrefixOf(value, n, "true")) {
        *out = 1;
        return 0;
    }
    return codes::kNotAccepted;
}

} // namespace utils

extern "C" int utils_getBool(const char *value, int32_t *out)
{
    int nRet = utils::readBool(value, out);
    if (nRet != 0)
        SL_LOG_ERROR("Error: Reading Bool Val [%.1024s]\n", value);
    return nRet;
}
SL_EXPORT_ROUTINE(utils_getBool)

extern "C" int utils_validateSupportedList(ObjList *list, int16_t oid, int16_t paramId, const char *value)
{
    const ParamList *holder = supportedListOf(list, oid, paramId);
    if (!holder)
        return codes::kNotAccepted;

    // A value of 1024 characters or more can equal no piece of a 1023-character copy.
    std::string_view wanted(value, strnlen(value, PARAM_VALUE_LEN));
    if (wanted.size() == PARAM_VALUE_LEN)
        return codes::kNotAccepted;
    char sList[PARAM_VALUE_LEN] = {};
    text::copyBounded(sList, holder->paramValue);
    if (!strstr(sList, value))
        return codes::kNotAccepted;
    if (!isEntry(std::string_view(sList), wanted))
        return codes::kNotAccepted;
    SL_LOG_DEBUG("Found [%.1024s] In Supported List [%s]\n", value, sList);
    return 0;
}
SL_EXPORT_ROUTINE(utils_validateSupportedList)
