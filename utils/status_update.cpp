// Status report handler. Placeholder until it lands: reports success without touching anything.
#include "utils/utils.h"

extern "C" int utils_updateStatus(ParamList *pxNotifyData)
{
    (void)pxNotifyData;
    return 0;
}
