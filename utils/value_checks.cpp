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

// Whether value, which begins as word does, goes on as a prefix of it: ASCII letters compared
// caseless whatever the daemon's locale (setting bit 5 lowers a capital and turns no other byte
// into a small letter of the words). Each character is looked at once and none past the one
// behind the word, so a field without a NUL is read no further. Every Enable of every cycle comes
// here, so the loop over the literal's letters is unrolled.
template <size_t N>
bool goesOnAs(const char *value, const char (&word)[N])
{
#pragma GCC unroll 8
    for (size_t i = 1; i + 1 < N; ++i) {
        if (value[i] == '\0')
            return true;
        if ((value[i] | 0x20) != word[i])
            return false;
    }
    return value[N - 1] == '\0';
}

} // namespace

namespace utils {

int readBool(const char *value, int32_t *out)
{
    // Every prefix of a word counts, the empty text too. The first character picks the one word the
    // text can begin; the rest must go on as that word.
    bool isWord;
    int32_t flag;
    switch (value[0]) {
    case '\0':
        isWord = true;
        flag = 0;
        break;
    case '0':
        isWord = goesOnAs(value, "0");
        flag = 0;
        break;
    case '1':
        isWord = goesOnAs(value, "1");
        flag = 1;
        break;
    case 'f':
    case 'F':
        isWord = goesOnAs(value, "false");
        flag = 0;
        break;
    case 't':
    case 'T':
        isWord = goesOnAs(value, "true");
        flag = 1;
        break;
    default:
        return codes::kNotAccepted;
    }
    if (!isWord)
        return codes::kNotAccepted;
    *out = flag;
    return 0;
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
    if (!text::listHolds(sList, wanted))
        return codes::kNotAccepted;
    SL_LOG_DEBUG("Found [%.1024s] In Supported List [%s]\n", value, sList);
    return 0;
}
SL_EXPORT_ROUTINE(utils_validateSupportedList)
