// SPDX-License-Identifier: MIT
// Walking a table of write-backs for one object.
#include "utils/write_rows.h"

#include "framework/help_objlist.h"
#include "log/log.h"
#include "utils/param_write.h"
#include "utils/result_codes.h"
#include "utils/utils.h"

namespace writerows {

int write(const char *pcLogAs, char *pcPath, const Row *rows, size_t count, listentries::PathHint *hint)
{
    for (const Row *end = rows + count; rows != end; ++rows) {
        const Row &row = *rows;
        if (!row.pcValue)
            continue;
        int nRet = paramwrite::update(pcPath, row.pcName, row.id, row.pcValue, OBJ_FLAG_ADDED, hint);
        if (nRet != codes::kOk) {
            SL_LOG_ERROR_AS(pcLogAs, "Error[%d]:Updating %s of Object[%.256s].%s\n", nRet,
                            row.pcWhat ? row.pcWhat : row.pcName, pcPath, row.pcField ? row.pcField : row.pcName);
            return nRet;
        }
    }
    return codes::kOk;
}

} // namespace writerows
