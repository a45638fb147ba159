/* SPDX-License-Identifier: MIT */
/* A daemon's side of libvoziroruz.so, small enough to copy: it loads the library and checks its
   descriptor, answers getObjList from a store of its own (store.c, queries.c), and plays one life of
   a gateway, printing what it hands the library and what comes back. docs/integration.md explains
   every step.

   Start it only through examples/daemon/run. The library stops every process it can see that
   has the name of one of its update programs, and writes /etc/phlinux.conf and /tmp/noip; run
   starts this program in PID and mount namespaces of its own (a private /etc and /tmp, the
   stand-in update programs first on PATH) and sets VOZIRORUZ_EXAMPLE_SANDBOX. Without that
   variable it refuses to start, so a copy started by hand stops nothing of the machine's.

   Usage: example-daemon [-l SETTING] LIBRARY
   SETTING is the answer to getLogSetting, level * 10 + sinks (1 system log, 2 console): 72 shows
   every line of the library on standard output; the default 2 (level 0) shows none. */
#include <dlfcn.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <voziroruz/framework/help_objlist.h>
#include <voziroruz/framework/sl_callbacks.h>
#include <voziroruz/framework/sl_data.h>
#include <voziroruz/framework/sl_id.h>

#include "lists.h"
#include "queries.h"
#include "store.h"

/* This daemon's number for the Dynamic DNS service: the library stamps it on what it adds. */
#define SERVICE_ID 22

typedef void (*SlHandler)(SlToCall *pxCallbacks, SlData *pxSlData);

static void *library;
static const SlId *descriptor;
static SlHandler handler;
static uint32_t log_setting = 2;
static ObjList *reported; /* what reportErrObj was given in the call in progress */

/* The configuration at boot. */
static const char *const boot_model[] = {
    "Device.IP.Interface.1.Name=erouter0",
    "Device.IP.Interface.2.Name=wan2",
    "Device.DynamicDNS.SupportedServices=dyndns,noip,phddns,qdns",
    "Device.DynamicDNS.Client.1.Enable=true",
    "Device.DynamicDNS.Client.1.Server=Device.DynamicDNS.Server.1.",
    "Device.DynamicDNS.Client.1.X_QUORVA_COM_Server=dyn-main",
    "Device.DynamicDNS.Client.1.Interface=Device.IP.Interface.1.",
    "Device.DynamicDNS.Client.1.X_QUORVA_COM_Interface=erouter0",
    "Device.DynamicDNS.Client.1.Username=alice",
    "Device.DynamicDNS.Client.1.Password=secret",
    "Device.DynamicDNS.Client.1.Hostname.1.Enable=true",
    "Device.DynamicDNS.Client.1.Hostname.1.Name=home.example.net",
    "Device.DynamicDNS.Client.2.Enable=false",
    "Device.DynamicDNS.Client.2.Username=bob",
    "Device.DynamicDNS.Client.2.Password=hunter2",
    "Device.DynamicDNS.Client.2.Hostname.1.Enable=true",
    "Device.DynamicDNS.Client.2.Hostname.1.Name=office.example.net",
    "Device.DynamicDNS.Client.3.Enable=true",
    "Device.DynamicDNS.Client.3.Server=Device.DynamicDNS.Server.3.",
    "Device.DynamicDNS.Client.3.X_QUORVA_COM_Server=ph-main",
    "Device.DynamicDNS.Client.3.Interface=Device.IP.Interface.2.",
    "Device.DynamicDNS.Client.3.X_QUORVA_COM_Interface=wan2",
    "Device.DynamicDNS.Client.3.Username=carol",
    "Device.DynamicDNS.Client.3.Password=0range",
    "Device.DynamicDNS.Client.3.Hostname.1.Enable=true",
    "Device.DynamicDNS.Client.3.Hostname.1.Name=shop.example.net",
    "Device.DynamicDNS.Server.1.Enable=true",
    "Device.DynamicDNS.Server.1.Name=dyn-main",
    "Device.DynamicDNS.Server.1.ServiceName=dyndns",
    "Device.DynamicDNS.Server.1.CheckInterval=300",
    "Device.DynamicDNS.Server.2.Enable=true",
    "Device.DynamicDNS.Server.2.Name=noip-backup",
    "Device.DynamicDNS.Server.2.ServiceName=noip",
    "Device.DynamicDNS.Server.3.Enable=true",
    "Device.DynamicDNS.Server.3.Name=ph-main",
    "Device.DynamicDNS.Server.3.ServiceName=phddns",
    NULL,
};

/* ---- Loading ---------------------------------------------------------------------------------- */

static const char *const served[] = {"Device.DynamicDNS.", "Device.DynamicDNS.Client.",
                                     "Device.DynamicDNS.Client.Hostname.", "Device.DynamicDNS.Server."};
static const uint32_t subscribed[] = {NOTIFY_WAN_UP, NOTIFY_WAN_DOWN, NOTIFY_WAN_DEL, NOTIFY_STATUS_UPDATE};

/* NULL when the descriptor is the Dynamic DNS one this daemon drives, else what differs. */
static const char *descriptor_problem(const SlId *id)
{
    if (!id->name || strcmp(id->name, "sl_dyndns") != 0)
        return "its name is not \"sl_dyndns\"";
    if (id->supportedCount != sizeof served / sizeof served[0] || !id->supported)
        return "it does not serve four object paths";
    for (uint32_t i = 0; i < id->supportedCount; ++i)
        if (!id->supported[i] || strcmp(id->supported[i], served[i]) != 0)
            return "it serves other object paths";
    if (id->notifyCount != sizeof subscribed / sizeof subscribed[0] || !id->notify)
        return "it does not subscribe to four notifications";
    for (uint32_t i = 0; i < id->notifyCount; ++i)
        if (id->notify[i] != subscribed[i])
            return "it subscribes to other notifications";
    if (id->dependsCount != 0)
        return "it depends on another service library";
    return NULL;
}

static int load_library(const char *path)
{
    /* RTLD_NOW: a platform library that lacks a routine fails here, not in the middle of a call.
       RTLD_LOCAL: the library's plain names (supported, notify, ...) stay out of the global scope. */
    library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "example-daemon: %s\n", dlerror());
        return -1;
    }
    descriptor = dlsym(library, "_sl_id");
    void *entry = dlsym(library, "sl_dyndns_handler");
    const char *problem = !descriptor ? "it exports no _sl_id"
                          : !entry    ? "it exports no sl_dyndns_handler"
                                      : descriptor_problem(descriptor);
    if (problem) {
        fprintf(stderr, "example-daemon: %s is not the Dynamic DNS service library: %s\n", path, problem);
        dlclose(library);
        return -1;
    }
    /* ISO C has no cast from an object pointer to a function pointer; POSIX makes the copy work. */
    memcpy(&handler, &entry, sizeof handler);

    printf("== loaded %s, serving", descriptor->name);
    for (uint32_t i = 0; i < descriptor->supportedCount; ++i)
        printf(" %s", descriptor->supported[i]);
    printf(", notified of");
    for (uint32_t i = 0; i < descriptor->notifyCount; ++i)
        printf(" %u", (unsigned)descriptor->notify[i]);
    printf("\n");
    return 0;
}

/* ---- The callback table ----------------------------------------------------------------------- */

static int report_err_obj(ObjList *pxErrList, const char *pcSlName)
{
    printf("   reportErrObj(error list, \"%s\")\n", pcSlName);
    reported = pxErrList;
    return 0;
}

static uint32_t get_log_setting(uint16_t sid)
{
    (void)sid;
    return log_setting; /* asked up to three times a call: the answer must not change meanwhile */
}

static int get_obj_list(ObjList *pxList, void *pvBlock, const char *pcPath, uint32_t option, ...)
{
    const char *name = NULL, *value = NULL;
    va_list args;
    va_start(args, option);
    if (option == GET_OPT_BY_PARAM) {
        name = va_arg(args, const char *);
        value = va_arg(args, const char *);
    }
    va_end(args);
    /* 260 bytes on the library's stack, zeroed before each query: scratch this daemon does not need. */
    (void)pvBlock;
    return answer_query(pxList, pcPath, option, name, value);
}

static SlToCall callbacks = {
    .reportErrObj = report_err_obj,
    .getLogSetting = get_log_setting,
    .getObjList = get_obj_list,
};

/* ---- Calls ------------------------------------------------------------------------------------ */

static void call(SlData *request, const char *what)
{
    printf("\n== %s\n-> sl_dyndns_handler: ops 0x%x", what, (unsigned)request->ops);
    if (request->ops & SL_OP_NOTIFY)
        printf(", notification %u", (unsigned)request->notifyId);
    printf("\n");
    request->sid = SERVICE_ID;
    reported = NULL;
    /* One call at a time, from one thread: the library keeps the call's state in plain globals. */
    handler(&callbacks, request);
    printf("<- result %d\n", (int)request->result);
}

/* What init, a notification or a committed modify leaves in objList is stored, then freed. The
   library made the list when objList was null. */
static void commit(SlData *request)
{
    if (!request->objList) {
        printf("   objList is null: nothing to store\n");
        return;
    }
    printf("   objList, stored:\n");
    list_print("      ", request->objList);
    if (store_commit(request->objList) != 0)
        printf("   !! the store refused part of it\n");
    help_delObj(request->objList, 4, 3);
    request->objList = NULL;
}

static void init(void)
{
    SlData request = {0};
    request.ops = SL_OP_INIT;
    call(&request, "init: the stored configuration starts");
    commit(&request);
}

/* Takes the request list over: the library frees it when it refuses the modify. */
static void modify(ObjList *list, const char *what)
{
    SlData request = {0};
    request.ops = SL_OP_MODIFY;
    request.objList = list;
    call(&request, what);
    if (request.result == 0) {
        /* Committed: the request's objects carry flags 4 now (those it deletes keep 2), and the
           library's write-backs are among them; all of it is stored at once. */
        commit(&request);
        return;
    }
    /* Refused: the request list is gone. objList holds the error list, the one reportErrObj was
       given, or null when no error was recorded; the store stays as it was. */
    if (!request.objList) {
        printf("   objList is null: no error recorded, reportErrObj not called; nothing stored\n");
        return;
    }
    printf("   objList is the error list%s (paramName the parameter, paramValue the message, paramId the "
           "code); nothing stored:\n",
           reported == request.objList ? ", the list reportErrObj was given" : "");
    list_print("      ", request.objList);
    help_delObj(request.objList, 4, 3); /* once: it is one list, however many hands it went through */
}

/* A notification's list: a ParamList head whose link starts the chain of name/value entries. The
   daemon owns it; the library only reads it during the call. */
typedef struct Notification {
    ParamList head;
    ParamList entries[4];
    unsigned count;
} Notification;

static void notification_start(Notification *n)
{
    memset(n, 0, sizeof *n);
    n->head.link.next = &n->head.link;
    n->head.link.prev = &n->head.link;
}

static void notification_add(Notification *n, const char *name, const char *value)
{
    if (n->count == sizeof n->entries / sizeof n->entries[0])
        need(NULL);
    ParamList *entry = &n->entries[n->count++];
    copy_text(entry->paramName, sizeof entry->paramName, name);
    copy_text(entry->paramValue, sizeof entry->paramValue, value);
    entry->link.prev = n->head.link.prev;
    entry->link.next = &n->head.link;
    n->head.link.prev->next = &entry->link;
    n->head.link.prev = &entry->link;
}

static void notify(uint32_t id, Notification *n, const char *what)
{
    SlData request = {0};
    request.ops = SL_OP_NOTIFY;
    request.notifyId = id;
    request.notifyData = &n->head;
    call(&request, what);
    commit(&request);
}

static void uninit(void)
{
    SlData request = {0};
    request.ops = SL_OP_UNINIT;
    call(&request, "uninit: the daemon stops; the library stops its programs");
    commit(&request);
}

/* ---- Requests --------------------------------------------------------------------------------- */

/* An object of a request, numbered from the model. A request object carries flags 1; one the
   request deletes carries 2 alone, since a committed modify turns every object with 1 into 4. */
static ObjList *request_object(ObjList *list, const char *path, uint32_t flags)
{
    return need(help_addObjList(list, path, SERVICE_ID, model_oid(path), flags, 0));
}

static void request_param(ObjList *obj, const char *name, const char *value)
{
    ParamList *param = need(help_addParamList(obj, name, 0, value, 0));
    param->paramId = model_param_id(obj->objName, name);
}

/* ---- One life of a gateway -------------------------------------------------------------------- */

static void play(void)
{
    init();

    ObjList *list = list_new();
    request_param(request_object(list, "Device.DynamicDNS.Server.2.", OBJ_FLAG_REQUEST), "ServiceName", "dynsdns");
    modify(list, "modify: a ServiceName outside SupportedServices is refused with an error list");

    list = list_new();
    request_param(request_object(list, "Device.DynamicDNS.Client.2.", OBJ_FLAG_REQUEST), "X_QUORVA_COM_Interface",
                  "wlan9");
    modify(list, "modify: an interface Name that no interface has is refused with -1 and no error list");

    list = list_new();
    ObjList *client = request_object(list, "Device.DynamicDNS.Client.2.", OBJ_FLAG_REQUEST);
    request_param(client, "Enable", "true");
    request_param(client, "Interface", "Device.IP.Interface.2.");
    request_param(client, "X_QUORVA_COM_Server", "noip-backup");
    modify(list, "modify: client 2 on, its interface by path and its server by Name; committed");

    /* A running ez-ipupdate reports its status: it was started with --obj_name naming its Hostname
       object and sends that name with its Status, LastError and process id. However the report
       reaches a gateway's daemon, the daemon hands it on as notification 138 under these names. */
    Notification n;
    notification_start(&n);
    notification_add(&n, "obj_name", "Device.DynamicDNS.Client.1.Hostname.1.");
    notification_add(&n, "Status", "Updated");
    notification_add(&n, "Pid", "4242");
    notify(NOTIFY_STATUS_UPDATE, &n, "status report of ez-ipupdate: Status and Pid go to its Client");

    notification_start(&n);
    notification_add(&n, "conn_ifname", "erouter0");
    notification_add(&n, "ipaddr", "203.0.113.7");
    notify(NOTIFY_WAN_UP, &n, "WAN up on erouter0 with a new address");

    notification_start(&n);
    notification_add(&n, "conn_ifname", "erouter0");
    notify(NOTIFY_WAN_DOWN, &n, "WAN down on erouter0, no address");

    list = list_new();
    request_object(list, "Device.DynamicDNS.Server.2.", OBJ_FLAG_DELETE);
    modify(list, "modify: Server 2 deleted; the clients naming it lose their references");

    notification_start(&n);
    notification_add(&n, "conn_ifname", "erouter0");
    notify(NOTIFY_WAN_DEL, &n, "WAN connection on erouter0 deleted");

    uninit();
}

int main(int argc, char **argv)
{
    const char *sandbox = getenv("VOZIRORUZ_EXAMPLE_SANDBOX");
    if (!sandbox || !*sandbox) {
        fprintf(stderr,
                "example-daemon: refusing to start outside examples/daemon/run: the library stops every "
                "process it can see that has the name of one of its update programs, and writes /etc/phlinux.conf and "
                "/tmp/noip, and run gives it namespaces where that reaches nothing else "
                "(VOZIRORUZ_EXAMPLE_SANDBOX is not set)\n");
        return 2;
    }
    int arg = 1;
    if (argc > 2 && strcmp(argv[1], "-l") == 0) {
        log_setting = (uint32_t)strtoul(argv[2], NULL, 10);
        arg = 3;
    }
    if (argc != arg + 1) {
        fprintf(stderr, "usage: example-daemon [-l SETTING] LIBRARY\n");
        return 2;
    }
    setvbuf(stdout, NULL, _IOLBF, 0); /* line by line: a crash leaves the transcript up to it */
    if (store_load(boot_model) != 0 || load_library(argv[arg]) != 0)
        return 1;
    play();
    dlclose(library);
    printf("\n== the store at the end\n");
    store_print();
    return 0;
}
