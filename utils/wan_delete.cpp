// WAN deletion handler. Placeholder until it lands: reports success without touching anything.
#include "utils/utils.h"

extern "C" int utils_updateInterfaceOnWANDelete(ParamList *pxNotifyData)
{
    (void)pxNotifyData;
    return 0;
}
