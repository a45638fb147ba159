// SPDX-License-Identifier: MIT
// Status reports of a running client: Status, LastError and the process id become write-backs of
// the client object the report names.
#include <string.h>

#include "framework/list_walk.h"
#include "log/log.h"
#include "utils/model_ids.h"
#include "utils/text.h"
#include "utils/result_codes.h"
#include "utils/utils.h"
#include "utils/write_rows.h"

namespace {

struct StatusReport {
    char sObjName[PARAM_VALUE_LEN];
    char sStatus[PARAM_VALUE_LEN];
    char sLastError[PARAM_VALUE_LEN];
    char sPid[PARAM_VALUE_LEN];
};

// Reports about a Hostname object belong to its client: the path is cut just before "Hostname".
void cutToClient(char *pcObjName)
{
    if (char *pcHostname = strstr(pcObjName, "Hostname"))
        *pcHostname = '\0';
}

} // namespace

extern "C" int utils_updateStatus(ParamList *pxNotifyData)
{
    StatusReport report = {};

    // The last occurrence of a name wins.
    for (ParamList &param : framework::params(pxNotifyData)) {
        if (strcmp(param.paramName, "obj_name") == 0) {
            text::copyBounded(report.sObjName, param.paramValue);
        } else if (strcmp(param.paramName, "Status") == 0) {
            text::copyBounded(report.sStatus, param.paramValue);
        } else if (strcmp(param.paramName, "LastError") == 0) {
            text::copyBounded(report.sLastError, param.paramValue);
        } else if (strcmp(param.paramName, "Pid") == 0) {
            SL_LOG_DEBUG("PID Received [%.1024s]\n", param.paramValue);
            text::copyBounded(report.sPid, param.paramValue);
        }
    }
    SL_LOG_DEBUG("notification received for updating status [%s]\n", report.sObjName);

    // Without an object there is nothing to write the report to.
    if (report.sObjName[0] == '\0')
        return codes::kOk;

    // Status and LastError belong to the client; the pid goes to the client only with one of them.
    const bool toClient = report.sStatus[0] != '\0' || report.sLastError[0] != '\0';
    if (toClient)
        cutToClient(report.sObjName);
    auto given = [](const char *pcValue) { return pcValue[0] != '\0' ? pcValue : nullptr; };
    return writerows::write(__func__, report.sObjName,
                            {{"Status", model::kClientStatusId, given(report.sStatus)},
                             {"LastError", model::kClientLastErrorId, given(report.sLastError), "Status", "Error"},
                             {"X_QUORVA_COM_Pid", model::kClientXPidId, given(report.sPid), "Status", "Pid"}});
}
SL_EXPORT_ROUTINE(utils_updateStatus)
