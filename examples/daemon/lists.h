/* SPDX-License-Identifier: MIT */
/* The framework's object lists as a C daemon makes, walks and prints them. A chain node points at
   the neighbouring records' nodes, never at the records: the record is found by subtracting the
   node's offset in it. */
#ifndef EXAMPLE_DAEMON_LISTS_H
#define EXAMPLE_DAEMON_LISTS_H

#include <stddef.h>

#include <voziroruz/framework/help_objlist.h>

/* The object, or the parameter, whose chain node this is. */
static inline ObjList *object_of(ListLink *node)
{
    return (ObjList *)(void *)((char *)node - offsetof(ObjList, link));
}

static inline ParamList *param_of(ListLink *node)
{
    return (ParamList *)(void *)((char *)node - offsetof(ParamList, link));
}

/* An empty list head, made by libkivhelper.so as every list the library meets is: the library frees
   lists with help_delObj, so they all come from the same allocator. Exits when memory is out. */
ObjList *list_new(void);

/* Exits the daemon when the framework could not make an entry. */
void *need(void *entry);

/* Copies src into a field of size bytes: cut to fit, always terminated. */
void copy_text(char *dst, size_t size, const char *src);

/* The number of objects in the list. */
unsigned list_count(ObjList *list);

/* One line per object (path, oid, flags, sid) and its parameters, each line after indent. */
void list_print(const char *indent, ObjList *list);

#endif
