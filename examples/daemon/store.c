/* SPDX-License-Identifier: MIT */
/* The daemon's database. Objects are kept in the order they were first stored, parameters in the
   order they were first set. Every object and parameter is numbered from the installed data-model
   table, so the ids the library reads are the ones it was built with. */
#include "store.h"

#include <stdio.h>
#include <string.h>

#include <voziroruz/framework/data_model.h>

#include "lists.h"

StoredObject store[STORE_OBJECTS];

int canonical_path(char *out, const char *path)
{
    size_t n = strlen(path);
    size_t dot = n > 0 && path[n - 1] == '.' ? 0 : 1;
    if (n == 0 || n + dot >= OBJ_NAME_LEN)
        return -1;
    memcpy(out, path, n);
    if (dot)
        out[n++] = '.';
    out[n] = '\0';
    return 0;
}

/* The table's name of an object: every instance number as "{i}"
   ("Device.DynamicDNS.Client.2." is "Device.DynamicDNS.Client.{i}."). 0, or -1 when too long. */
static int pattern_of(const char *path, char *out)
{
    char canon[OBJ_NAME_LEN];
    if (canonical_path(canon, path) != 0)
        return -1;
    size_t at = 0;
    for (const char *part = canon; *part != '\0';) {
        size_t len = strcspn(part, ".");
        int number = len > 0 && strspn(part, "0123456789") == len;
        const char *text = number ? "{i}" : part;
        size_t textLen = number ? 3 : len;
        if (at + textLen + 2 > OBJ_NAME_LEN)
            return -1;
        memcpy(out + at, text, textLen);
        at += textLen;
        out[at++] = '.';
        part += len + 1;
    }
    out[at] = '\0';
    return 0;
}

/* The table's row of a parameter, or with name null the first row of the object. */
static const DmParam *model_row(const char *path, const char *name)
{
    char pattern[OBJ_NAME_LEN];
    if (pattern_of(path, pattern) != 0)
        return NULL;
    for (size_t i = 0; i < DM_PARAM_COUNT; ++i)
        if (strcmp(DM_PARAMS[i].object, pattern) == 0 && (!name || strcmp(DM_PARAMS[i].name, name) == 0))
            return &DM_PARAMS[i];
    return NULL;
}

uint16_t model_oid(const char *path)
{
    const DmParam *row = model_row(path, NULL);
    return row ? row->oid : 0;
}

int16_t model_param_id(const char *path, const char *name)
{
    const DmParam *row = model_row(path, name);
    return row ? row->id : 0;
}

int model_hides(const char *path, const char *name)
{
    const DmParam *row = model_row(path, name);
    return row && (row->flags & DM_HIDDEN);
}

int model_is_table(const char *path)
{
    char canon[OBJ_NAME_LEN], instance[OBJ_NAME_LEN + 2];
    if (canonical_path(canon, path) != 0)
        return 0;
    snprintf(instance, sizeof instance, "%s1.", canon);
    return model_oid(instance) != 0;
}

StoredObject *store_find(const char *path)
{
    char canon[OBJ_NAME_LEN];
    if (canonical_path(canon, path) != 0)
        return NULL;
    for (unsigned i = 0; i < STORE_OBJECTS; ++i)
        if (strcmp(store[i].path, canon) == 0)
            return &store[i];
    return NULL;
}

static StoredObject *store_add(const char *path)
{
    for (unsigned i = 0; i < STORE_OBJECTS; ++i) {
        if (store[i].path[0] == '\0') {
            memset(&store[i], 0, sizeof store[i]);
            canonical_path(store[i].path, path);
            store[i].oid = model_oid(path);
            return &store[i];
        }
    }
    return NULL;
}

int store_set(const char *path, const char *name, const char *value)
{
    const DmParam *row = model_row(path, name);
    if (!row)
        return FAULT_NAME;
    StoredObject *obj = store_find(path);
    if (!obj && !(obj = store_add(path)))
        return FAULT_RESOURCES;
    for (unsigned i = 0; i < obj->count; ++i) {
        if (strcmp(obj->params[i].name, row->name) == 0) {
            copy_text(obj->params[i].value, sizeof obj->params[i].value, value);
            return 0;
        }
    }
    if (obj->count == STORE_PARAMS)
        return FAULT_RESOURCES;
    StoredParam *param = &obj->params[obj->count++];
    param->name = row->name;
    param->id = row->id;
    copy_text(param->value, sizeof param->value, value);
    return 0;
}

const char *store_value(const StoredObject *obj, const char *name)
{
    for (unsigned i = 0; i < obj->count; ++i)
        if (strcmp(obj->params[i].name, name) == 0)
            return obj->params[i].value;
    return NULL;
}

/* Removes the object and every object below it. */
static void store_delete(const char *path)
{
    char canon[OBJ_NAME_LEN];
    if (canonical_path(canon, path) != 0)
        return;
    size_t len = strlen(canon);
    for (unsigned i = 0; i < STORE_OBJECTS; ++i)
        if (store[i].path[0] != '\0' && strncmp(store[i].path, canon, len) == 0)
            store[i].path[0] = '\0';
}

int store_load(const char *const lines[])
{
    for (; *lines; ++lines) {
        /* "Device.DynamicDNS.Client.1.Enable=true": the path ends at the last "." before the "=". */
        const char *line = *lines, *equals = strchr(line, '=');
        if (!equals)
            return FAULT_NAME;
        size_t pathLen = (size_t)(equals - line);
        while (pathLen > 0 && line[pathLen - 1] != '.')
            --pathLen;
        size_t nameLen = (size_t)(equals - line) - pathLen;
        char path[OBJ_NAME_LEN], name[PARAM_NAME_LEN];
        if (pathLen == 0 || pathLen >= sizeof path || nameLen == 0 || nameLen >= sizeof name)
            return FAULT_NAME;
        memcpy(path, line, pathLen);
        path[pathLen] = '\0';
        memcpy(name, line + pathLen, nameLen);
        name[nameLen] = '\0';
        int nRet = store_set(path, name, equals + 1);
        if (nRet != 0)
            return nRet;
    }
    return 0;
}

int store_commit(ObjList *list)
{
    int refused = 0;
    for (ListLink *node = list->link.next; node != &list->link; node = node->next) {
        ObjList *obj = object_of(node);
        if (obj->objFlags & OBJ_FLAG_DELETE) {
            store_delete(obj->objName);
            continue;
        }
        for (ListLink *at = obj->params.link.next; at != &obj->params.link; at = at->next) {
            ParamList *param = param_of(at);
            if (store_set(obj->objName, param->paramName, param->paramValue) != 0) {
                printf("   !! not stored: %s%s\n", obj->objName, param->paramName);
                ++refused;
            }
        }
    }
    return refused;
}

void store_print(void)
{
    for (unsigned i = 0; i < STORE_OBJECTS; ++i) {
        const StoredObject *obj = &store[i];
        if (obj->path[0] == '\0')
            continue;
        printf("   %s", obj->path);
        for (unsigned j = 0; j < obj->count; ++j)
            printf(" %s=%s", obj->params[j].name,
                   model_hides(obj->path, obj->params[j].name) ? "****" : obj->params[j].value);
        printf("\n");
    }
}
