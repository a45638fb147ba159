/* SPDX-License-Identifier: MIT */
/* Exported parameter utilities, validation and notification handlers of the library. */
#ifndef VOZIRORUZ_UTILS_UTILS_H
#define VOZIRORUZ_UTILS_UTILS_H

#include <stdint.h>

#include <voziroruz/framework/export.h>
#include <voziroruz/framework/help_objlist.h>
#include <voziroruz/framework/sl_data.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Finds or adds the object pcPath (completed with "." in place) in the request's list and sets the
   parameter; paramId is used for a new entry only; objFlags 2 adds the object without the parameter.
   0; -1 (no room for the final ".", the object refused), -12 (the parameter refused), or 12 when
   the request's list cannot be created. */
SL_EXPORT int utils_updateParamValueinDB(char *pcPath, const char *pcParamName, int16_t paramId,
                                         const char *pcParamValue, uint32_t objFlags);

/* Appends src to dest when both fit BufSize with the terminator: 0, else -1 with dest unchanged. */
SL_EXPORT int utils_strNcat(char *dest, const char *src, uint32_t BufSize);

/* 1 when str is non-null, non-empty and ends in the byte c, else 0. */
SL_EXPORT int utils_getLastChar(const char *str, char c);

/* Copies the value of pcParamName of the object pcPath into out (1024 bytes): 0, or -1 with out
   untouched. Completes the paths of the objects it passes with ".". */
SL_EXPORT int utils_getParamValue(ObjList *list, const char *pcPath, const char *pcParamName, char *out);

/* Records message and code for the object's parameter in the error list gpxErrObj: 0, -1 or -12. */
SL_EXPORT int utils_updateErrForParam(char *pcPath, const char *pcParamName, const char *pcParamValue, int16_t code);

/* Reads a boolean text into *out (0 or 1): 0, or -217 with *out untouched. */
SL_EXPORT int utils_getBool(const char *value, int32_t *out);

/* 0 when value is an entry of the comma-separated list held by parameter paramId of the first object
   with oid that carries it, else -217. */
SL_EXPORT int utils_validateSupportedList(ObjList *list, int16_t oid, int16_t paramId, const char *value);

/* Checks a modify request against the stored configuration and writes its derived parameters:
   0 or the code of the first failure. */
SL_EXPORT int utils_validateRequest(SlData *pxRequest, ObjList *pxStored);

/* Clears the interface references of the clients on the deleted WAN interface: 0 or a failure code. */
SL_EXPORT int utils_updateInterfaceOnWANDelete(ParamList *pxNotifyData);

/* Turns a client's status report into Status, LastError and X_QUORVA_COM_Pid write-backs. */
SL_EXPORT int utils_updateStatus(ParamList *pxNotifyData);

/* Inside the library, its own uses of these names are bound to its own definitions (framework/export.h). */
SL_BIND_OWN(utils_updateParamValueinDB)
SL_BIND_OWN(utils_strNcat)
SL_BIND_OWN(utils_getLastChar)
SL_BIND_OWN(utils_getParamValue)
SL_BIND_OWN(utils_updateErrForParam)
SL_BIND_OWN(utils_getBool)
SL_BIND_OWN(utils_validateSupportedList)
SL_BIND_OWN(utils_validateRequest)
SL_BIND_OWN(utils_updateInterfaceOnWANDelete)
SL_BIND_OWN(utils_updateStatus)

#ifdef __cplusplus
}
#endif

#endif
