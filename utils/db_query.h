// SPDX-License-Identifier: MIT
// The queries of the daemon's database that the library makes, and the lists their answers go in.
#ifndef VOZIRORUZ_UTILS_DB_QUERY_H
#define VOZIRORUZ_UTILS_DB_QUERY_H

#include <string.h>

#include "framework/help_objlist.h"
#include "framework/sl_callbacks.h"
#include "log/log.h"
#include "utils/call_state.h"
#include "utils/list_create.h"
#include "utils/result_codes.h"

namespace dbquery {

// The work block lent to every query, zero-filled before each.
using Block = unsigned char[GET_BLOCK_LEN];

// An empty list for an answer, or null after the CRITICAL line under the caller's name.
inline ObjList *newList(const char *pcLogAs)
{
    ObjList *list = HELP_CREATE_OBJ();
    if (!list)
        SL_LOG_CRITICAL_AS(pcLogAs, "Creating Object List failed\n");
    return list;
}

// Fills the empty list with every object below pcPath and all their parameters: the daemon's code,
// 0 on success. A table without getObjList answers -1.
inline int subtree(ObjList *list, Block &block, const char *pcPath)
{
    memset(block, 0, sizeof block);
    if (!pxSlToCall || !pxSlToCall->getObjList)
        return codes::kFailed;
    return pxSlToCall->getObjList(list, block, pcPath, GET_OPT_SUBTREE, static_cast<const char *>(nullptr));
}

// Fills the empty list with the objects under pcPath selected by pcName and pcValue ("__st__" or a
// value): the daemon's code, 0 on success. A table without getObjList answers -1.
inline int byParam(ObjList *list, Block &block, const char *pcPath, const char *pcName, const char *pcValue)
{
    memset(block, 0, sizeof block);
    if (!pxSlToCall || !pxSlToCall->getObjList)
        return codes::kFailed;
    return pxSlToCall->getObjList(list, block, pcPath, GET_OPT_BY_PARAM, pcName, pcValue,
                                  static_cast<const char *>(nullptr));
}

} // namespace dbquery

#endif
