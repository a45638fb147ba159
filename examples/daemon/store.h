/* SPDX-License-Identifier: MIT */
/* The daemon's database: objects and their parameters in a fixed array, numbered from the installed
   data-model table, and the commit of a list the library handed back. */
#ifndef EXAMPLE_DAEMON_STORE_H
#define EXAMPLE_DAEMON_STORE_H

#include <stdint.h>

#include <voziroruz/framework/help_objlist.h>

enum {
    STORE_OBJECTS = 16,
    STORE_PARAMS = 16
};

/* The daemon's own result codes, outside the library's range (TR-069 fault numbers). */
enum {
    FAULT_ARGUMENTS = -9003, /* a query option or argument the store does not know */
    FAULT_RESOURCES = -9004, /* no room for an entry */
    FAULT_NAME = -9005       /* a path or parameter name outside the model */
};

typedef struct StoredParam {
    const char *name; /* the data-model table's spelling */
    int16_t id;
    char value[PARAM_VALUE_LEN];
} StoredParam;

typedef struct StoredObject {
    char path[OBJ_NAME_LEN]; /* always with its final "."; empty for a free slot */
    uint16_t oid;
    unsigned count;
    StoredParam params[STORE_PARAMS];
} StoredObject;

extern StoredObject store[STORE_OBJECTS];

/* path with its final "." into out (OBJ_NAME_LEN bytes): 0, or -1 when it does not fit. */
int canonical_path(char *out, const char *path);

/* The model's numbering of an object (0 outside the model) and of its parameter (0 for none). */
uint16_t model_oid(const char *path);
int16_t model_param_id(const char *path, const char *name);
/* Whether a read shows the parameter masked (Password). */
int model_hides(const char *path, const char *name);
/* Whether path names a table: "Device.DynamicDNS.Client." holds the instances Client.1., ... */
int model_is_table(const char *path);

/* Loads "Path.Name=value" lines up to a null: 0, or the code of the first refused line. */
int store_load(const char *const lines[]);
/* The object at path (with or without its final "."), or null. */
StoredObject *store_find(const char *path);
/* Sets a parameter, adding the object when it is missing: 0, FAULT_NAME or FAULT_RESOURCES. */
int store_set(const char *path, const char *name, const char *value);
/* The value of a parameter, or null when the object does not carry it. */
const char *store_value(const StoredObject *obj, const char *name);

/* Stores a list the library handed back: objects with flag 2 are deleted with everything below
   them, every other object has its parameters set (objects the library added carry oid 0 and are
   placed by their paths). Returns the number of entries the store refused. */
int store_commit(ObjList *list);

/* Every stored object on one line, passwords masked. */
void store_print(void);

#endif
