// SPDX-License-Identifier: MIT
// Every failure line of a per-parameter error record carries the exported routine's name in its
// prefix, the name a reader of the daemon's log looks for, whichever step inside it failed.
#include <gtest/gtest.h>

#include <string>

#include "kivhelper_testing.h"
#include "path_buf.h"
#include "support/lists.h"
#include "support/log_capture.h"
#include "utils/utils.h"
#include "utils_request_scope.h"

using namespace testsupport;

TEST(ErrorReportNames, EveryFailureLineIsLoggedUnderUtilsUpdateErrForParam)
{
    struct Case {
        const char *what;
        KivCall fault;  // failed once, at its first call
        bool listFirst; // an error list exists already
        std::string path;
        std::string text; // the line after its prefix
    } cases[] = {
        {"the list", KIV_CALL_CALLOC, false, "A.", "Error[-1] : creating object list failed\n"},
        {"an entry of a known object", KIV_CALL_ADD_PARAM, true, "A.", "Error[-12] : Updating Param failed\n"},
        {"a new object", KIV_CALL_ADD_OBJ, true, "B.", "Error[-12] : Updating objlist failed- Objname [B.]\n"},
        {"the entry of a new object", KIV_CALL_ADD_PARAM, true, "C.", "Error[-12] : Updating ParamList failed\n"},
        // help_delObj never fails: nothing of the framework fails here.
        {"a path without room for its dot", KIV_CALL_DEL_OBJ, false, std::string(OBJ_NAME_LEN - 1, 'p'),
         "String Concatanation :[" + std::string(OBJ_NAME_LEN - 1, 'p') + "][.][256] failed\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RequestScope scope{SL_OP_MODIFY, 7};
        if (c.listFirst) {
            PathBuf first("A.");
            ASSERT_EQ(utils_updateErrForParam(first.buf, "Enable", "m", -217), 0);
        }
        LogCapture log;
        kivhelper_failAt(c.fault, 1);
        PathBuf path(c.path);
        EXPECT_NE(utils_updateErrForParam(path.buf, "Protocol", "m", -217), 0);
        kivhelper_reset();
        size_t lines = 0;
        for (const SyslogEntry &entry : log.syslog()) {
            if (entry.text.size() < c.text.size() ||
                entry.text.compare(entry.text.size() - c.text.size(), c.text.size(), c.text) != 0)
                continue;
            ++lines;
            EXPECT_EQ(entry.text.rfind("voziroruz{utils_updateErrForParam, ", 0), 0u) << entry.text;
        }
        EXPECT_EQ(lines, 1u);
    }
}
