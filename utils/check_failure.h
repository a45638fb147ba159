// SPDX-License-Identifier: MIT
// The rule for recording a failed check of a modify request as a per-parameter error.
#ifndef VOZIRORUZ_UTILS_CHECK_FAILURE_H
#define VOZIRORUZ_UTILS_CHECK_FAILURE_H

// After the caller has logged the failure: records pcMessage and code for the parameter in the
// error list when a modify is in progress and code is neither -1 nor -246. Returns code unchanged.
namespace utils {
int recordCheckFailure(char *pcPath, const char *pcParamName, const char *pcMessage, int code);
} // namespace utils

#endif
