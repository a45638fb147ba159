// SPDX-License-Identifier: MIT
// The two value checks of validation: boolean texts, and membership of a comma-separated list the
// configuration itself holds.
#include <string.h>
#include <strings.h>

#include <string_view>

#include "framework/list_walk.h"
#include "log/log.h"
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

} // namespace

extern "C" int utils_getBool(const char *value, int32_t *out)
{
    // Only the first n characters are compared: every prefix of a word counts. A value that fills
    // its field without a NUL is longer than any word.
    size_t n = strnlen(value, PARAM_VALUE_LEN);
    if (strncmp(value, "0", n) == 0 || strncasecmp(value, "false", n) == 0) {
        *out = 0;
        return 0;
    }
    if (strncmp(value, "1", n) == 0 || strncasecmp(value, "true", n) == 0) {
        *out = 1;
        return 0;
    }
    SL_LOG_ERROR("Error: Reading Bool Val [%.1024s]\n", value);
    return codes::kNotAccepted;
}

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
