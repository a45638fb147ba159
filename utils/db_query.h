// The by-parameter query of the daemon's database that validation makes.
#ifndef VOZIRORUZ_UTILS_DB_QUERY_H
#define VOZIRORUZ_UTILS_DB_QUERY_H

#include <string.h>

#include "framework/help_objlist.h"
#include "framework/sl_callbacks.h"
#include "utils/call_state.h"

namespace dbquery {

// Fills the empty list with the objects under pcPath selected by pcName and pcValue ("__st__" or a
// value): the daemon's code, 0 on success. A table without getObjList answers -1.
inline int byParam(ObjList *list, unsigned char (&block)[GET_BLOCK_LEN], const char *pcPath, const char *pcName,
                   const char *pcValue)
{
    memset(block, 0, sizeof block);
    if (!pxSlToCall || !pxSlToCall->getObjList)
        return -1;
    return pxSlToCall->getObjList(list, block, pcPath, GET_OPT_BY_PARAM, pcName, pcValue,
                                  static_cast<const char *>(nullptr));
}

} // namespace dbquery

#endif
