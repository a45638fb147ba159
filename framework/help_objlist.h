/* SPDX-License-Identifier: MIT */
/* Object and parameter records of the daemon's framework and the services of libkivhelper.so. */
#ifndef VOZIRORUZ_FRAMEWORK_HELP_OBJLIST_H
#define VOZIRORUZ_FRAMEWORK_HELP_OBJLIST_H

#include <stddef.h>
#include <stdint.h>

#include <voziroruz/framework/abi_layout.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    OBJ_NAME_LEN = 256,
    PARAM_NAME_LEN = 256,
    PARAM_VALUE_LEN = 1024
};

/* objFlags bits */
enum {
    OBJ_FLAG_REQUEST = 1, /* set by the daemon on objects of a request */
    OBJ_FLAG_DELETE = 2,  /* set by the daemon on objects a request deletes */
    OBJ_FLAG_ADDED = 4    /* given by the library to every object it adds */
};

/* Node of a circular doubly linked chain; points at the neighbours' nodes, never at records. */
typedef struct ListLink {
    struct ListLink *next;
    struct ListLink *prev;
} ListLink;

typedef struct ParamList {
    char paramName[PARAM_NAME_LEN];
    char paramValue[PARAM_VALUE_LEN];
    int16_t paramId; /* in the error list: the error code */
    uint8_t reserved[6];
    ListLink link;
} ParamList;

typedef struct ObjList {
    char objName[OBJ_NAME_LEN];
    uint16_t sid;
    uint16_t oid;
    uint32_t objFlags;
    uint8_t reserved[4];
    ParamList params; /* head of the parameter chain; only its link is used */
    ListLink link;
} ObjList;

ABI_PIN32(offsetof(ParamList, paramValue) == 256, "ParamList.paramValue at 256");
ABI_PIN32(offsetof(ParamList, paramId) == 1280, "ParamList.paramId at 1280");
ABI_PIN32(offsetof(ParamList, link) == 1288, "ParamList.link at 1288");
ABI_PIN32(sizeof(ParamList) == 1296, "ParamList is 1296 bytes");
ABI_PIN32(offsetof(ObjList, sid) == 256, "ObjList.sid at 256");
ABI_PIN32(offsetof(ObjList, oid) == 258, "ObjList.oid at 258");
ABI_PIN32(offsetof(ObjList, objFlags) == 260, "ObjList.objFlags at 260");
ABI_PIN32(offsetof(ObjList, params) == 268, "ObjList.params at 268");
ABI_PIN32(offsetof(ObjList, params) + offsetof(ParamList, link) == 1556, "parameter chain head at 1556");
ABI_PIN32(offsetof(ObjList, link) == 1564, "ObjList.link at 1564");
ABI_PIN32(sizeof(ObjList) == 1572, "ObjList is 1572 bytes");

/* Zero-filled block of count*size bytes, or null; file and line name the caller for the framework's accounting. */
void *help_calloc(size_t count, size_t size, const char *file, int line);

/* Appends an object (copy of path, sid, oid, flags, empty parameter chain) to the list; null on failure. reserved: 0. */
ObjList *help_addObjList(ObjList *list, const char *path, uint16_t sid, uint16_t oid, uint32_t flags,
                         uint32_t reserved);

/* Appends a parameter (copies of name and value) to the object's chain; the caller sets paramId. reserved1/2: 0. */
ParamList *help_addParamList(ObjList *obj, const char *name, uint32_t reserved1, const char *value, uint32_t reserved2);

/* Frees the whole list: head, objects, parameters. The library passes 4 and 3. */
int help_delObj(ObjList *list, uint32_t scope, uint32_t depth);

/* Lays src over dest: values and flags of objects in both are taken from src, the others appended. src stays whole. */
int help_mergeObjList(ObjList *dest, ObjList *src);

#ifdef __cplusplus
}
#endif

#endif
