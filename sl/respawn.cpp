// The respawn cycle. Placeholder until the cycle lands: reports success without touching anything.
#include "sl/respawn.h"

int sl_dyndns_respawn_daemon(SlData *pxRequest)
{
    (void)pxRequest;
    return 0;
}
