/* The headers a firmware build gets must compile as plain C (built as part of every build). */
#include "framework/export.h"
#include "framework/help_objlist.h"
#include "framework/scapi.h"
#include "framework/sl_callbacks.h"
#include "framework/sl_data.h"
#include "framework/sl_id.h"
#include "log/log_setting.h"
#include "sl/sl_dyndns.h"
#include "utils/call_state.h"
#include "utils/utils.h"

int c_headers_compile(void);
int c_headers_compile(void)
{
    return (int)(sizeof(ObjList) + sizeof(SlData) + sizeof(SlId) + sizeof(SlToCall));
}
