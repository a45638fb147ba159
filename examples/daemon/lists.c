/* SPDX-License-Identifier: MIT */
/* Making and printing the framework's lists. */
#include "lists.h"

#include <stdio.h>
#include <stdlib.h>

#include "store.h"

void *need(void *entry)
{
    if (!entry) {
        fprintf(stderr, "example-daemon: the framework could not make a list entry (out of memory)\n");
        exit(1);
    }
    return entry;
}

ObjList *list_new(void)
{
    ObjList *head = need(help_calloc(1, sizeof *head, __FILE__, __LINE__));
    /* An empty chain: the head's node points at itself. */
    head->link.next = &head->link;
    head->link.prev = &head->link;
    return head;
}

void copy_text(char *dst, size_t size, const char *src)
{
    snprintf(dst, size, "%s", src);
}

unsigned list_count(ObjList *list)
{
    unsigned count = 0;
    for (ListLink *node = list->link.next; node != &list->link; node = node->next)
        ++count;
    return count;
}

void list_print(const char *indent, ObjList *list)
{
    if (list->link.next == &list->link)
        printf("%s(no object)\n", indent);
    for (ListLink *node = list->link.next; node != &list->link; node = node->next) {
        ObjList *obj = object_of(node);
        printf("%s%s oid %u flags %u sid %u\n", indent, obj->objName, (unsigned)obj->oid, (unsigned)obj->objFlags,
               (unsigned)obj->sid);
        for (ListLink *at = obj->params.link.next; at != &obj->params.link; at = at->next) {
            ParamList *param = param_of(at);
            printf("%s   %s=\"%s\" id %d\n", indent, param->paramName,
                   model_hides(obj->objName, param->paramName) ? "****" : param->paramValue, (int)param->paramId);
        }
    }
}
