// SPDX-License-Identifier: MIT
// A second service library built on the same headers, as a daemon with several of them loads one:
// it exports every name libvoziroruz.so exports, with tables, state and routines of its own. Its
// routines only count their calls (rival_calls) and agree to everything, so a library that took
// one of them over would pass what it should refuse.
#include <voziroruz/log/log_setting.h>
#include <voziroruz/sl/sl_dyndns.h>
#include <voziroruz/utils/call_state.h>
#include <voziroruz/utils/utils.h>

extern "C" {

__attribute__((visibility("default"))) int rival_calls = 0;

const char *supported[4] = {"Device.Other.", "Device.Other.A.", "Device.Other.B.", "Device.Other.C."};
const uint32_t notify[4] = {99, 98, 97, 96};
const char *depends[1] = {"sl_base"};
const SlId _sl_id = {"sl_rival", 22, 0, supported, 4, depends, 1, {0, 0, 0, 0}, notify, 4, 0};

SlToCall *pxSlToCall = nullptr;
SlData *gpxSlData = nullptr;
uint32_t gunSid = 0;
ObjList *gpxErrObj = nullptr;
uint16_t unvoziroruzLogLevel = 1;
uint16_t unvoziroruzLogType = 0;

void sl_dyndns_handler(SlToCall *pxCallbacks, SlData *pxSlData)
{
    (void)pxCallbacks;
    ++rival_calls;
    pxSlData->result = 0;
}

int utils_updateParamValueinDB(char *, const char *, int16_t, const char *, uint32_t)
{
    ++rival_calls;
    return 0;
}

int utils_strNcat(char *, const char *, uint32_t)
{
    ++rival_calls;
    return 0;
}

int utils_getLastChar(const char *, char)
{
    ++rival_calls;
    return 1;
}

int utils_getParamValue(ObjList *, const char *, const char *, char *)
{
    ++rival_calls;
    return -1;
}

int utils_updateErrForParam(char *, const char *, const char *, int16_t)
{
    ++rival_calls;
    return 0;
}

int utils_getBool(const char *, int32_t *out)
{
    *out = 1;
    ++rival_calls;
    return 0;
}

int utils_validateSupportedList(ObjList *, int16_t, int16_t, const char *)
{
    ++rival_calls;
    return 0;
}

int utils_validateRequest(SlData *, ObjList *)
{
    ++rival_calls;
    return 0;
}

int utils_updateInterfaceOnWANDelete(ParamList *)
{
    ++rival_calls;
    return 0;
}

int utils_updateStatus(ParamList *)
{
    ++rival_calls;
    return 0;
}
}
