/* SPDX-License-Identifier: MIT */
/* The daemon's numbering of the Dynamic DNS model and of the interface names it refers to: one row
   per parameter with its object, its ids, its TR-181 syntax and access, who writes it, and whether
   the library serves it; one row per object. The ids are enumerators, so a daemon, the library and
   its tests number the model from this one table; the documents a management system reads are
   printed from it (docs/data_model_doc.cpp), and a test holds it to the Forum's definition. */
#ifndef VOZIRORUZ_FRAMEWORK_DATA_MODEL_H
#define VOZIRORUZ_FRAMEWORK_DATA_MODEL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Object ids (ObjList.oid). */
enum {
    DM_OBJ_DYNAMIC_DNS = 1,
    DM_OBJ_CLIENT = 5,
    DM_OBJ_HOSTNAME = 15,
    DM_OBJ_SERVER = 20,
    DM_OBJ_IP_INTERFACE = 200
};

/* Parameter ids (ParamList.paramId): each object's parameters follow its id; the vendor parameters
   of Client have a range of their own. */
enum {
    DM_DYNAMIC_DNS_CLIENT_NUMBER_OF_ENTRIES = 2,
    DM_DYNAMIC_DNS_SERVER_NUMBER_OF_ENTRIES = 3,
    DM_DYNAMIC_DNS_SUPPORTED_SERVICES = 4,

    DM_CLIENT_ENABLE = 6,
    DM_CLIENT_STATUS = 7,
    DM_CLIENT_ALIAS = 8,
    DM_CLIENT_LAST_ERROR = 9,
    DM_CLIENT_SERVER = 10,
    DM_CLIENT_INTERFACE = 11,
    DM_CLIENT_USERNAME = 12,
    DM_CLIENT_PASSWORD = 13,
    DM_CLIENT_HOSTNAME_NUMBER_OF_ENTRIES = 14,

    DM_HOSTNAME_ENABLE = 16,
    DM_HOSTNAME_STATUS = 17,
    DM_HOSTNAME_NAME = 18,
    DM_HOSTNAME_LAST_UPDATE = 19,

    DM_SERVER_ENABLE = 21,
    DM_SERVER_NAME = 22,
    DM_SERVER_ALIAS = 23,
    DM_SERVER_SERVICE_NAME = 24,
    DM_SERVER_SERVER_ADDRESS = 25,
    DM_SERVER_SERVER_PORT = 26,
    DM_SERVER_SUPPORTED_PROTOCOLS = 27,
    DM_SERVER_PROTOCOL = 28,
    DM_SERVER_CHECK_INTERVAL = 29,
    DM_SERVER_RETRY_INTERVAL = 30,
    DM_SERVER_MAX_RETRIES = 31,

    DM_CLIENT_X_SERVER = 100,
    DM_CLIENT_X_INTERFACE = 101,
    DM_CLIENT_X_IP_ADDR = 102,
    DM_CLIENT_X_PID = 103,

    DM_IP_INTERFACE_NAME = 201
};

/* DmParam.type: the TR-181 data type. */
enum {
    DM_BOOLEAN,
    DM_STRING,
    DM_UNSIGNED_INT,
    DM_DATE_TIME
};

/* DmParam.access: as TR-181 gives it, for a configuration (an ACS, a user, the web pages).
   DmObject.access: DM_WRITABLE when a configuration adds and deletes instances. */
enum {
    DM_READ_ONLY,
    DM_WRITABLE
};

/* DmParam.writers: who stores values into it. */
enum {
    DM_BY_CONFIG = 0x1, /* a configuration change (a modify) */
    DM_BY_DAEMON = 0x2, /* the daemon itself */
    DM_BY_LIBRARY = 0x4 /* the library's write-back into a request */
};

/* DmParam.flags, DmObject.flags (DM_OWN only). */
enum {
    DM_OWN = 0x1,           /* the library serves it: a get that names it is refused (-201) */
    DM_HIDDEN = 0x2,        /* the Forum's "secured": a read shows it empty or masked */
    DM_LIST = 0x4,          /* a comma-separated list; max is the size of the whole list */
    DM_REPORTED = 0x8,      /* the library writes what a running client reports, as it reports it */
    DM_VENDOR_VALUES = 0x10 /* besides its values, the Forum allows a vendor-specific one */
};

/* DmParam.differs: what of a standard row the daemon numbers otherwise than the Forum's definition
   (DM_MODEL), each for the reason in DmParam.why. */
enum {
    DM_DIFF_TYPE = 0x1,
    DM_DIFF_SIZE = 0x2, /* a string's size or an unsignedInt's range */
    DM_DIFF_ACCESS = 0x4,
    DM_DIFF_VALUES = 0x8, /* values not among the Forum's */
    DM_DIFF_LIST = 0x10,
    DM_DIFF_REF = 0x20, /* ref or enumRef */
    DM_DIFF_UNITS = 0x40,
    DM_DIFF_SECURED = 0x80
};

/* The largest unsignedInt; as an object's maxEntries, no bound. */
#define DM_UINT_MAX 4294967295u
#define DM_UNBOUNDED DM_UINT_MAX

/* The Forum's model the table follows, the root model it belongs to, and the document defining it
   (its URN and file name). */
#define DM_MODEL "DynamicDNS:2.18"
#define DM_ROOT_MODEL "Device:2"
#define DM_MODEL_URN "urn:broadband-forum-org:tr-181-2-18-0-dynamicdns"
#define DM_MODEL_FILE "tr-181-2-18-0-dynamicdns.xml"
/* The model the library serves: DM_MODEL with the vendor parameters, as the published data-model
   document defines it. */
#define DM_VENDOR_MODEL "X_QUORVA-COM_DynamicDNS:1.0"
#define DM_VENDOR_URN "urn:quorva-com:voziroruz-data-model-1-0"
#define DM_VENDOR_FILE "voziroruz-data-model.xml"

typedef struct DmParam {
    const char *object; /* path pattern; "{i}" stands for an instance number */
    const char *name;
    uint16_t oid;
    int16_t id;
    uint8_t type;
    uint8_t access;
    uint8_t writers;
    uint8_t flags;
    /* string: its size in bytes, 0 when TR-181 gives none (the daemon's value field bounds it);
       unsignedInt: the largest value; else 0 */
    uint32_t max;
    const char *const *values;  /* the enumeration, NULL last; NULL: none */
    const char *const *written; /* those of values the library writes of its own; NULL: none */
    const char *ref;            /* a path reference: the pattern of the objects it names */
    const char *enumRef;        /* one of the values of this parameter (a pattern) */
    const char *units;
    const char *description; /* a vendor parameter's; a standard one has the Forum's */
    uint8_t differs;         /* DM_DIFF_ bits */
    const char *why;         /* why it differs */
} DmParam;

/* A unique key of a table: comma-separated parameter names. A functional key need only be unique
   among enabled instances. */
typedef struct DmUniqueKey {
    const char *params;
    uint8_t functional;
} DmUniqueKey;

typedef struct DmObject {
    const char *path; /* pattern, as DmParam.object */
    uint16_t oid;
    uint8_t access;
    uint8_t flags;
    uint32_t minEntries;
    uint32_t maxEntries;     /* DM_UNBOUNDED for none */
    const char *numEntries;  /* the parameter of the parent object that counts the instances */
    const char *enable;      /* the parameter that enables an instance */
    const DmUniqueKey *keys; /* params NULL last; NULL: none */
} DmObject;

#define DM_PATH_DYNAMIC_DNS "Device.DynamicDNS."
#define DM_PATH_CLIENT "Device.DynamicDNS.Client.{i}."
#define DM_PATH_HOSTNAME "Device.DynamicDNS.Client.{i}.Hostname.{i}."
#define DM_PATH_SERVER "Device.DynamicDNS.Server.{i}."
#define DM_PATH_IP_INTERFACE "Device.IP.Interface.{i}."

/* Enumerations, in the Forum's order, and what the library writes of them. */
static const char *const DM_CLIENT_STATUS_VALUES[] = {"Connecting", "Authenticating", "Updated", "Error_Misconfigured",
                                                      "Error",      "Disabled",       NULL};
static const char *const DM_CLIENT_STATUS_WRITTEN[] = {"Connecting", "Error_Misconfigured", "Error", "Disabled", NULL};
static const char *const DM_CLIENT_LAST_ERROR_VALUES[] = {
    "NO_ERROR",      "MISCONFIGURATION_ERROR", "DNS_ERROR", "CONNECTION_ERROR", "AUTHENTICATION_ERROR",
    "TIMEOUT_ERROR", "PROTOCOL_ERROR",         NULL};
static const char *const DM_HOSTNAME_STATUS_VALUES[] = {"Registered", "UpdateNeeded", "Updating",
                                                        "Error",      "Disabled",     NULL};
static const char *const DM_HOSTNAME_STATUS_WRITTEN[] = {"Error", "Disabled", NULL};
static const char *const DM_SERVER_SUPPORTED_PROTOCOLS_VALUES[] = {"HTTP", "HTTPS", NULL};

/* Alias is readWrite in the daemon, as in the Forum's CWMP model. */
#define DM_WHY_ALIAS                                                                                                   \
    "the daemon lets a configuration change it at any time, as the Forum's CWMP model does (_AliasCWMP, "              \
    "readWrite); the definition takes the Alias of the USP model (writeOnceReadOnly)"

/* By object, each object's parameters in id order. */
static const DmParam DM_PARAMS[] = {
    {DM_PATH_DYNAMIC_DNS, "ClientNumberOfEntries", DM_OBJ_DYNAMIC_DNS, DM_DYNAMIC_DNS_CLIENT_NUMBER_OF_ENTRIES,
     DM_UNSIGNED_INT, DM_READ_ONLY, DM_BY_DAEMON, DM_OWN, DM_UINT_MAX, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL},
    {DM_PATH_DYNAMIC_DNS, "ServerNumberOfEntries", DM_OBJ_DYNAMIC_DNS, DM_DYNAMIC_DNS_SERVER_NUMBER_OF_ENTRIES,
     DM_UNSIGNED_INT, DM_READ_ONLY, DM_BY_DAEMON, DM_OWN, DM_UINT_MAX, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL},
    {DM_PATH_DYNAMIC_DNS, "SupportedServices", DM_OBJ_DYNAMIC_DNS, DM_DYNAMIC_DNS_SUPPORTED_SERVICES, DM_STRING,
     DM_READ_ONLY, DM_BY_DAEMON, DM_OWN | DM_LIST, 1024, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL},

    {DM_PATH_CLIENT, "Enable", DM_OBJ_CLIENT, DM_CLIENT_ENABLE, DM_BOOLEAN, DM_WRITABLE, DM_BY_CONFIG, DM_OWN, 0, NULL,
     NULL, NULL, NULL, NULL, NULL, 0, NULL},
    {DM_PATH_CLIENT, "Status", DM_OBJ_CLIENT, DM_CLIENT_STATUS, DM_STRING, DM_READ_ONLY, DM_BY_LIBRARY,
     DM_OWN | DM_REPORTED, 0, DM_CLIENT_STATUS_VALUES, DM_CLIENT_STATUS_WRITTEN, NULL, NULL, NULL, NULL, 0, NULL},
    {DM_PATH_CLIENT, "Alias", DM_OBJ_CLIENT, DM_CLIENT_ALIAS, DM_STRING, DM_WRITABLE, DM_BY_CONFIG, DM_OWN, 64, NULL,
     NULL, NULL, NULL, NULL, NULL, DM_DIFF_ACCESS, DM_WHY_ALIAS},
    {DM_PATH_CLIENT, "LastError", DM_OBJ_CLIENT, DM_CLIENT_LAST_ERROR, DM_STRING, DM_READ_ONLY, DM_BY_LIBRARY,
     DM_OWN | DM_REPORTED | DM_VENDOR_VALUES, 0, DM_CLIENT_LAST_ERROR_VALUES, NULL, NULL, NULL, NULL, NULL, 0, NULL},
    /* Cleared by the library when the object it names goes. */
    {DM_PATH_CLIENT, "Server", DM_OBJ_CLIENT, DM_CLIENT_SERVER, DM_STRING, DM_WRITABLE, DM_BY_CONFIG | DM_BY_LIBRARY,
     DM_OWN, 256, NULL, NULL, DM_PATH_SERVER, NULL, NULL, NULL, 0, NULL},
    {DM_PATH_CLIENT, "Interface", DM_OBJ_CLIENT, DM_CLIENT_INTERFACE, DM_STRING, DM_WRITABLE,
     DM_BY_CONFIG | DM_BY_LIBRARY, DM_OWN, 256, NULL, NULL, DM_PATH_IP_INTERFACE, NULL, NULL, NULL, 0, NULL},
    {DM_PATH_CLIENT, "Username", DM_OBJ_CLIENT, DM_CLIENT_USERNAME, DM_STRING, DM_WRITABLE, DM_BY_CONFIG, DM_OWN, 256,
     NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL},
    {DM_PATH_CLIENT, "Password", DM_OBJ_CLIENT, DM_CLIENT_PASSWORD, DM_STRING, DM_WRITABLE, DM_BY_CONFIG,
     DM_OWN | DM_HIDDEN, 256, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL},
    {DM_PATH_CLIENT, "HostnameNumberOfEntries", DM_OBJ_CLIENT, DM_CLIENT_HOSTNAME_NUMBER_OF_ENTRIES, DM_UNSIGNED_INT,
     DM_READ_ONLY, DM_BY_DAEMON, DM_OWN, DM_UINT_MAX, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL},
    {DM_PATH_CLIENT, "X_QUORVA_COM_Server", DM_OBJ_CLIENT, DM_CLIENT_X_SERVER, DM_STRING, DM_WRITABLE,
     DM_BY_CONFIG | DM_BY_LIBRARY, DM_OWN, 64, NULL, NULL, NULL, NULL, NULL,
     "The Name of the Server this client updates through. Server and X_QUORVA_COM_Server are kept in step: a "
     "configuration may set either, and the library writes the other.",
     0, NULL},
    {DM_PATH_CLIENT, "X_QUORVA_COM_Interface", DM_OBJ_CLIENT, DM_CLIENT_X_INTERFACE, DM_STRING, DM_WRITABLE,
     DM_BY_CONFIG | DM_BY_LIBRARY, DM_OWN, 64, NULL, NULL, NULL, NULL, NULL,
     "The Name of the IP interface this client sends its updates over. Interface and X_QUORVA_COM_Interface are "
     "kept in step: a configuration may set either, and the library writes the other; both are emptied when the "
     "WAN connection of that interface is deleted.",
     0, NULL},
    {DM_PATH_CLIENT, "X_QUORVA_COM_IpAddr", DM_OBJ_CLIENT, DM_CLIENT_X_IP_ADDR, DM_STRING, DM_READ_ONLY, DM_BY_LIBRARY,
     DM_OWN, 0, NULL, NULL, NULL, NULL, NULL,
     "The address last notified for the WAN connection of this client's interface, as the notification gave it.", 0,
     NULL},
    {DM_PATH_CLIENT, "X_QUORVA_COM_Pid", DM_OBJ_CLIENT, DM_CLIENT_X_PID, DM_STRING, DM_READ_ONLY, DM_BY_LIBRARY,
     DM_OWN | DM_REPORTED, 0, NULL, NULL, NULL, NULL, NULL,
     "The process id of this client's running update program, in decimal, as the program reported it.", 0, NULL},

    {DM_PATH_HOSTNAME, "Enable", DM_OBJ_HOSTNAME, DM_HOSTNAME_ENABLE, DM_BOOLEAN, DM_WRITABLE, DM_BY_CONFIG, DM_OWN, 0,
     NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL},
    {DM_PATH_HOSTNAME, "Status", DM_OBJ_HOSTNAME, DM_HOSTNAME_STATUS, DM_STRING, DM_READ_ONLY, DM_BY_LIBRARY, DM_OWN, 0,
     DM_HOSTNAME_STATUS_VALUES, DM_HOSTNAME_STATUS_WRITTEN, NULL, NULL, NULL, NULL, 0, NULL},
    {DM_PATH_HOSTNAME, "Name", DM_OBJ_HOSTNAME, DM_HOSTNAME_NAME, DM_STRING, DM_WRITABLE, DM_BY_CONFIG, DM_OWN, 256,
     NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL},
    {DM_PATH_HOSTNAME, "LastUpdate", DM_OBJ_HOSTNAME, DM_HOSTNAME_LAST_UPDATE, DM_DATE_TIME, DM_READ_ONLY, DM_BY_DAEMON,
     DM_OWN, 0, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL},

    {DM_PATH_SERVER, "Enable", DM_OBJ_SERVER, DM_SERVER_ENABLE, DM_BOOLEAN, DM_WRITABLE, DM_BY_CONFIG, DM_OWN, 0, NULL,
     NULL, NULL, NULL, NULL, NULL, 0, NULL},
    {DM_PATH_SERVER, "Name", DM_OBJ_SERVER, DM_SERVER_NAME, DM_STRING, DM_WRITABLE, DM_BY_CONFIG, DM_OWN, 64, NULL,
     NULL, NULL, NULL, NULL, NULL, 0, NULL},
    {DM_PATH_SERVER, "Alias", DM_OBJ_SERVER, DM_SERVER_ALIAS, DM_STRING, DM_WRITABLE, DM_BY_CONFIG, DM_OWN, 64, NULL,
     NULL, NULL, NULL, NULL, NULL, DM_DIFF_ACCESS, DM_WHY_ALIAS},
    {DM_PATH_SERVER, "ServiceName", DM_OBJ_SERVER, DM_SERVER_SERVICE_NAME, DM_STRING, DM_WRITABLE, DM_BY_CONFIG, DM_OWN,
     256, NULL, NULL, NULL, DM_PATH_DYNAMIC_DNS "SupportedServices", NULL, NULL, 0, NULL},
    {DM_PATH_SERVER, "ServerAddress", DM_OBJ_SERVER, DM_SERVER_SERVER_ADDRESS, DM_STRING, DM_WRITABLE, DM_BY_CONFIG,
     DM_OWN, 256, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL},
    {DM_PATH_SERVER, "ServerPort", DM_OBJ_SERVER, DM_SERVER_SERVER_PORT, DM_UNSIGNED_INT, DM_WRITABLE, DM_BY_CONFIG,
     DM_OWN, 65535, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL},
    {DM_PATH_SERVER, "SupportedProtocols", DM_OBJ_SERVER, DM_SERVER_SUPPORTED_PROTOCOLS, DM_STRING, DM_READ_ONLY,
     DM_BY_DAEMON, DM_OWN | DM_LIST, 0, DM_SERVER_SUPPORTED_PROTOCOLS_VALUES, NULL, NULL, NULL, NULL, NULL, 0, NULL},
    {DM_PATH_SERVER, "Protocol", DM_OBJ_SERVER, DM_SERVER_PROTOCOL, DM_STRING, DM_WRITABLE, DM_BY_CONFIG, DM_OWN, 0,
     NULL, NULL, NULL, DM_PATH_SERVER "SupportedProtocols", NULL, NULL, 0, NULL},
    {DM_PATH_SERVER, "CheckInterval", DM_OBJ_SERVER, DM_SERVER_CHECK_INTERVAL, DM_UNSIGNED_INT, DM_WRITABLE,
     DM_BY_CONFIG, DM_OWN, DM_UINT_MAX, NULL, NULL, NULL, NULL, "seconds", NULL, 0, NULL},
    {DM_PATH_SERVER, "RetryInterval", DM_OBJ_SERVER, DM_SERVER_RETRY_INTERVAL, DM_UNSIGNED_INT, DM_WRITABLE,
     DM_BY_CONFIG, DM_OWN, DM_UINT_MAX, NULL, NULL, NULL, NULL, "seconds", NULL, 0, NULL},
    {DM_PATH_SERVER, "MaxRetries", DM_OBJ_SERVER, DM_SERVER_MAX_RETRIES, DM_UNSIGNED_INT, DM_WRITABLE, DM_BY_CONFIG,
     DM_OWN, DM_UINT_MAX, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL},

    /* Read by the library to resolve a Client's Interface; outside its get's ranges. */
    {DM_PATH_IP_INTERFACE, "Name", DM_OBJ_IP_INTERFACE, DM_IP_INTERFACE_NAME, DM_STRING, DM_READ_ONLY, DM_BY_DAEMON, 0,
     64, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL},
};

#define DM_PARAM_COUNT (sizeof DM_PARAMS / sizeof DM_PARAMS[0])

static const DmUniqueKey DM_CLIENT_KEYS[] = {{"Server,Username", 1}, {"Alias", 0}, {NULL, 0}};
static const DmUniqueKey DM_HOSTNAME_KEYS[] = {{"Name", 1}, {NULL, 0}};
static const DmUniqueKey DM_SERVER_KEYS[] = {{"Name", 1}, {"Alias", 0}, {NULL, 0}};

/* The objects, parents first. */
static const DmObject DM_OBJECTS[] = {
    {DM_PATH_DYNAMIC_DNS, DM_OBJ_DYNAMIC_DNS, DM_READ_ONLY, DM_OWN, 1, 1, NULL, NULL, NULL},
    {DM_PATH_CLIENT, DM_OBJ_CLIENT, DM_WRITABLE, DM_OWN, 0, DM_UNBOUNDED, "ClientNumberOfEntries", "Enable",
     DM_CLIENT_KEYS},
    {DM_PATH_HOSTNAME, DM_OBJ_HOSTNAME, DM_WRITABLE, DM_OWN, 0, DM_UNBOUNDED, "HostnameNumberOfEntries", "Enable",
     DM_HOSTNAME_KEYS},
    {DM_PATH_SERVER, DM_OBJ_SERVER, DM_WRITABLE, DM_OWN, 0, DM_UNBOUNDED, "ServerNumberOfEntries", "Enable",
     DM_SERVER_KEYS},
    /* Only its Name is in the table; the rest of it is another part of the model. */
    {DM_PATH_IP_INTERFACE, DM_OBJ_IP_INTERFACE, DM_WRITABLE, 0, 0, DM_UNBOUNDED, NULL, NULL, NULL},
};

#define DM_OBJECT_COUNT (sizeof DM_OBJECTS / sizeof DM_OBJECTS[0])

#ifdef __cplusplus
}
#endif

#endif
