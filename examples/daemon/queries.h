/* SPDX-License-Identifier: MIT */
/* The daemon's answers to the library's getObjList queries. */
#ifndef EXAMPLE_DAEMON_QUERIES_H
#define EXAMPLE_DAEMON_QUERIES_H

#include <stdint.h>

#include <voziroruz/framework/help_objlist.h>

/* Fills the empty list for one query (name and value only with option 0x100): 0, or one of the
   store's FAULT_ codes, which the library passes on as the operation's result. */
int answer_query(ObjList *list, const char *path, uint32_t option, const char *name, const char *value);

#endif
