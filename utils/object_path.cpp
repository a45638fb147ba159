// SPDX-License-Identifier: MIT
// Completing a path with its final "." within the width of an object's name.
#include "utils/object_path.h"

#include <string.h>

#include "framework/help_objlist.h"
#include "log/log.h"
#include "utils/result_codes.h"
#include "utils/utils.h"

namespace objpath {
namespace {

// A path without its final "." and no room for it is refused with the lines of the exported
// helpers, whatever its length; one that does not fit the framework's field even with its "." is
// refused, not cut, with a line of its own. Only the field is read: a name that fills it ends in no
// "." inside it.
__attribute__((noinline)) int completeOrRefuse(const char *pcLogAs, char *pcPath, size_t len, const char *pcNot)
{
    const bool fits = len < OBJ_NAME_LEN;
    if (utils_strNcat(pcPath, ".", OBJ_NAME_LEN) != 0) {
        SL_LOG_ERROR_AS(pcLogAs, "String Concatanation :[%.256s][%s][%d] failed\n", pcPath, ".", OBJ_NAME_LEN);
        if (fits)
            return codes::kFailed;
    }
    if (!fits) {
        SL_LOG_ERROR_AS(pcLogAs, "Path [%.40s...] does not fit in %d bytes, not %s\n", pcPath, OBJ_NAME_LEN, pcNot);
        return codes::kFailed;
    }
    return codes::kOk;
}

} // namespace

int complete(const char *pcLogAs, char *pcPath, const char *pcNot)
{
    // Nearly every path comes with its "." already: that one costs its measure and no more.
    const size_t len = strnlen(pcPath, OBJ_NAME_LEN);
    if (len > 0 && len < OBJ_NAME_LEN && pcPath[len - 1] == '.')
        return codes::kOk;
    return completeOrRefuse(pcLogAs, pcPath, len, pcNot);
}

} // namespace objpath
