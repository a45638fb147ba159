/* SPDX-License-Identifier: MIT */
/* getObjList answered from the store, in the four shapes the library reads (docs/integration.md):
   - option 4 and a path: every stored object at or below it, with every parameter and its id;
   - 0x100, an instance path, a name and "__st__": that object, named by its table's path with the
     instance cut off ("Device.IP.Interface.2." answers as "Device.IP.Interface."), with the named
     parameter;
   - 0x100, a table path, a name and "__st__": every instance of the table under its own path, with
     the named parameter;
   - 0x100, a table path, a name and a value: the instances whose named parameter has that value,
     under their own paths.
   Objects go in with their oid and flags 0, parameters with their ids. An answer that nothing
   matches is empty, with result 0. */
#include "queries.h"

#include <stdio.h>
#include <string.h>

#include <voziroruz/framework/sl_callbacks.h>

#include "lists.h"
#include "store.h"

/* Adds a stored object to the answer under the name as, with all its parameters or only one. */
static int answer_object(ObjList *list, const char *as, const StoredObject *obj, const char *only)
{
    ObjList *entry = help_addObjList(list, as, 0, obj->oid, 0, 0);
    if (!entry)
        return FAULT_RESOURCES;
    for (unsigned i = 0; i < obj->count; ++i) {
        const StoredParam *stored = &obj->params[i];
        if (only && strcmp(stored->name, only) != 0)
            continue;
        ParamList *param = help_addParamList(entry, stored->name, 0, stored->value, 0);
        if (!param)
            return FAULT_RESOURCES;
        param->paramId = stored->id; /* help_addParamList leaves the id to the caller */
    }
    return 0;
}

static int answer_subtree(ObjList *list, const char *path)
{
    size_t len = strlen(path);
    for (unsigned i = 0; i < STORE_OBJECTS; ++i) {
        if (store[i].path[0] == '\0' || strncmp(store[i].path, path, len) != 0)
            continue;
        int nRet = answer_object(list, store[i].path, &store[i], NULL);
        if (nRet != 0)
            return nRet;
    }
    return 0;
}

/* Whether obj is an instance of the table: the table's path, a number and a ".". */
static int is_instance_of(const StoredObject *obj, const char *table)
{
    size_t len = strlen(table);
    const char *rest = obj->path + len;
    size_t digits = strspn(rest, "0123456789");
    return strncmp(obj->path, table, len) == 0 && digits > 0 && strcmp(rest + digits, ".") == 0;
}

/* Every instance of the table, or with a value those whose parameter name has it. */
static int answer_instances(ObjList *list, const char *table, const char *name, const char *value)
{
    for (unsigned i = 0; i < STORE_OBJECTS; ++i) {
        if (store[i].path[0] == '\0' || !is_instance_of(&store[i], table))
            continue;
        const char *held = store_value(&store[i], name);
        if (value && (!held || strcmp(held, value) != 0))
            continue;
        int nRet = answer_object(list, store[i].path, &store[i], name);
        if (nRet != 0)
            return nRet;
    }
    return 0;
}

/* The object a path names, under its table's path: the library reads the Name of
   "Device.IP.Interface." or "Device.DynamicDNS.Server.", whatever the instance. */
static int answer_by_path(ObjList *list, const char *path, const char *name)
{
    const StoredObject *obj = store_find(path);
    if (!obj)
        return 0;
    char table[OBJ_NAME_LEN];
    copy_text(table, sizeof table, obj->path);
    table[strlen(table) - 1] = '\0';   /* "Device.IP.Interface.2" */
    *(strrchr(table, '.') + 1) = '\0'; /* "Device.IP.Interface." */
    return answer_object(list, table, obj, name);
}

static int answer(ObjList *list, const char *path, uint32_t option, const char *name, const char *value)
{
    if (option == GET_OPT_SUBTREE)
        return answer_subtree(list, path);
    if (option != GET_OPT_BY_PARAM || !name || !value)
        return FAULT_ARGUMENTS;
    if (strcmp(value, GET_BY_PATH_MARK) != 0)
        return model_is_table(path) ? answer_instances(list, path, name, value) : FAULT_NAME;
    return model_is_table(path) ? answer_instances(list, path, name, NULL) : answer_by_path(list, path, name);
}

int answer_query(ObjList *list, const char *path, uint32_t option, const char *name, const char *value)
{
    char canon[OBJ_NAME_LEN];
    if (option == GET_OPT_BY_PARAM)
        printf("   getObjList(\"%s\", 0x%x, \"%s\", \"%s\")\n", path ? path : "", (unsigned)option, name ? name : "",
               value ? value : "");
    else
        printf("   getObjList(\"%s\", %u)\n", path ? path : "", (unsigned)option);
    int nRet = FAULT_NAME;
    if (list && path && canonical_path(canon, path) == 0)
        nRet = answer(list, canon, option, name, value);
    if (option == GET_OPT_SUBTREE && nRet == 0) {
        printf("      = 0: %u objects at or below it, every parameter with its id\n", list_count(list));
    } else {
        printf("      = %d\n", nRet);
        if (list)
            list_print("      ", list);
    }
    return nRet;
}
