// SPDX-License-Identifier: MIT
// The list-head constructor of help_objlist, compiled into the library so it logs through the
// library's own families.
#ifndef VOZIRORUZ_UTILS_LIST_CREATE_H
#define VOZIRORUZ_UTILS_LIST_CREATE_H

#include "framework/help_objlist.h"
#include "framework/list_walk.h"
#include "log/log.h"
#include "log/log_names.h"

// A new, empty list head (its chain node points at itself), or null after logging the failure.
static inline ObjList *HELP_CREATE_OBJ()
{
    ObjList *head = static_cast<ObjList *>(help_calloc(1, sizeof(ObjList), "help_objlist", __LINE__));
    if (!head) {
        SL_LOG_CRITICAL_AS(logname::kCreateObj, " malloc failed\n");
        return nullptr;
    }
    framework::initHead(head->link);
    return head;
}

#endif
