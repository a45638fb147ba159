// SPDX-License-Identifier: MIT
// A failed check becomes an error record only while a modify runs, and never for the codes that
// mean "nothing to say about the value".
#include "utils/check_failure.h"

#include <stdint.h>

#include "framework/sl_data.h"
#include "utils/call_state.h"
#include "utils/result_codes.h"
#include "utils/text.h"
#include "utils/utils.h"

namespace utils {

int recordCheckFailure(char *pcPath, const char *pcParamName, const char *pcMessage, int code)
{
    if (!gpxSlData || !(gpxSlData->ops & SL_OP_MODIFY))
        return code;
    if (code == codes::kFailed || code == codes::kNeverRecorded)
        return code;
    // The name comes from the daemon's record: handed on within its field's width.
    char sName[PARAM_NAME_LEN];
    text::copyBounded(sName, pcParamName);
    (void)utils_updateErrForParam(pcPath, sName, pcMessage, static_cast<int16_t>(code));
    return code;
}

} // namespace utils
