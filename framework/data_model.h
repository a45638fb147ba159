/* SPDX-License-Identifier: MIT */
/* The daemon's numbering of the Dynamic DNS model and of the interface names it refers to: one row
   per parameter with its object, its ids, its TR-181 type and access, who writes it, and whether
   the library serves it. The ids are enumerators, so a daemon, the library and its tests number
   the model from this one table. */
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

/* DmParam.access: as TR-181 gives it, for a configuration (an ACS, a user, the web pages). */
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

/* DmParam.flags. */
enum {
    DM_OWN = 0x1,   /* the library serves it: a get that names it is refused (-201) */
    DM_HIDDEN = 0x2 /* a read shows it empty or masked */
};

/* The largest unsignedInt. */
#define DM_UINT_MAX 4294967295u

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
} DmParam;

#define DM_PATH_DYNAMIC_DNS "Device.DynamicDNS."
#define DM_PATH_CLIENT "Device.DynamicDNS.Client.{i}."
#define DM_PATH_HOSTNAME "Device.DynamicDNS.Client.{i}.Hostname.{i}."
#define DM_PATH_SERVER "Device.DynamicDNS.Server.{i}."
#define DM_PATH_IP_INTERFACE "Device.IP.Interface.{i}."

/* By object, each object's parameters in id order. */
static const DmParam DM_PARAMS[] = {
    {DM_PATH_DYNAMIC_DNS, "ClientNumberOfEntries", DM_OBJ_DYNAMIC_DNS, DM_DYNAMIC_DNS_CLIENT_NUMBER_OF_ENTRIES,
     DM_UNSIGNED_INT, DM_READ_ONLY, DM_BY_DAEMON, DM_OWN, DM_UINT_MAX},
    {DM_PATH_DYNAMIC_DNS, "ServerNumberOfEntries", DM_OBJ_DYNAMIC_DNS, DM_DYNAMIC_DNS_SERVER_NUMBER_OF_ENTRIES,
     DM_UNSIGNED_INT, DM_READ_ONLY, DM_BY_DAEMON, DM_OWN, DM_UINT_MAX},
    {DM_PATH_DYNAMIC_DNS, "SupportedServices", DM_OBJ_DYNAMIC_DNS, DM_DYNAMIC_DNS_SUPPORTED_SERVICES, DM_STRING,
     DM_READ_ONLY, DM_BY_DAEMON, DM_OWN, 1024},

    {DM_PATH_CLIENT, "Enable", DM_OBJ_CLIENT, DM_CLIENT_ENABLE, DM_BOOLEAN, DM_WRITABLE, DM_BY_CONFIG, DM_OWN, 0},
    {DM_PATH_CLIENT, "Status", DM_OBJ_CLIENT, DM_CLIENT_STATUS, DM_STRING, DM_READ_ONLY, DM_BY_LIBRARY, DM_OWN, 0},
    {DM_PATH_CLIENT, "Alias", DM_OBJ_CLIENT, DM_CLIENT_ALIAS, DM_STRING, DM_WRITABLE, DM_BY_CONFIG, DM_OWN, 64},
    {DM_PATH_CLIENT, "LastError", DM_OBJ_CLIENT, DM_CLIENT_LAST_ERROR, DM_STRING, DM_READ_ONLY, DM_BY_LIBRARY, DM_OWN,
     0},
    /* A path reference; cleared by the library when its object goes. */
    {DM_PATH_CLIENT, "Server", DM_OBJ_CLIENT, DM_CLIENT_SERVER, DM_STRING, DM_WRITABLE, DM_BY_CONFIG | DM_BY_LIBRARY,
     DM_OWN, 256},
    {DM_PATH_CLIENT, "Interface", DM_OBJ_CLIENT, DM_CLIENT_INTERFACE, DM_STRING, DM_WRITABLE,
     DM_BY_CONFIG | DM_BY_LIBRARY, DM_OWN, 256},
    {DM_PATH_CLIENT, "Username", DM_OBJ_CLIENT, DM_CLIENT_USERNAME, DM_STRING, DM_WRITABLE, DM_BY_CONFIG, DM_OWN, 256},
    {DM_PATH_CLIENT, "Password", DM_OBJ_CLIENT, DM_CLIENT_PASSWORD, DM_STRING, DM_WRITABLE, DM_BY_CONFIG,
     DM_OWN | DM_HIDDEN, 256},
    {DM_PATH_CLIENT, "HostnameNumberOfEntries", DM_OBJ_CLIENT, DM_CLIENT_HOSTNAME_NUMBER_OF_ENTRIES, DM_UNSIGNED_INT,
     DM_READ_ONLY, DM_BY_DAEMON, DM_OWN, DM_UINT_MAX},
    /* The Names that Server and Interface point to: either side of a pair may be given, the library
       completes the other. */
    {DM_PATH_CLIENT, "X_QUORVA_COM_Server", DM_OBJ_CLIENT, DM_CLIENT_X_SERVER, DM_STRING, DM_WRITABLE,
     DM_BY_CONFIG | DM_BY_LIBRARY, DM_OWN, 64},
    {DM_PATH_CLIENT, "X_QUORVA_COM_Interface", DM_OBJ_CLIENT, DM_CLIENT_X_INTERFACE, DM_STRING, DM_WRITABLE,
     DM_BY_CONFIG | DM_BY_LIBRARY, DM_OWN, 64},
    /* The WAN address last notified, and the process id a running client reports, as text. */
    {DM_PATH_CLIENT, "X_QUORVA_COM_IpAddr", DM_OBJ_CLIENT, DM_CLIENT_X_IP_ADDR, DM_STRING, DM_READ_ONLY, DM_BY_LIBRARY,
     DM_OWN, 0},
    {DM_PATH_CLIENT, "X_QUORVA_COM_Pid", DM_OBJ_CLIENT, DM_CLIENT_X_PID, DM_STRING, DM_READ_ONLY, DM_BY_LIBRARY, DM_OWN,
     0},

    {DM_PATH_HOSTNAME, "Enable", DM_OBJ_HOSTNAME, DM_HOSTNAME_ENABLE, DM_BOOLEAN, DM_WRITABLE, DM_BY_CONFIG, DM_OWN, 0},
    {DM_PATH_HOSTNAME, "Status", DM_OBJ_HOSTNAME, DM_HOSTNAME_STATUS, DM_STRING, DM_READ_ONLY, DM_BY_LIBRARY, DM_OWN,
     0},
    {DM_PATH_HOSTNAME, "Name", DM_OBJ_HOSTNAME, DM_HOSTNAME_NAME, DM_STRING, DM_WRITABLE, DM_BY_CONFIG, DM_OWN, 256},
    {DM_PATH_HOSTNAME, "LastUpdate", DM_OBJ_HOSTNAME, DM_HOSTNAME_LAST_UPDATE, DM_DATE_TIME, DM_READ_ONLY, DM_BY_DAEMON,
     DM_OWN, 0},

    {DM_PATH_SERVER, "Enable", DM_OBJ_SERVER, DM_SERVER_ENABLE, DM_BOOLEAN, DM_WRITABLE, DM_BY_CONFIG, DM_OWN, 0},
    {DM_PATH_SERVER, "Name", DM_OBJ_SERVER, DM_SERVER_NAME, DM_STRING, DM_WRITABLE, DM_BY_CONFIG, DM_OWN, 64},
    {DM_PATH_SERVER, "Alias", DM_OBJ_SERVER, DM_SERVER_ALIAS, DM_STRING, DM_WRITABLE, DM_BY_CONFIG, DM_OWN, 64},
    /* One of SupportedServices. */
    {DM_PATH_SERVER, "ServiceName", DM_OBJ_SERVER, DM_SERVER_SERVICE_NAME, DM_STRING, DM_WRITABLE, DM_BY_CONFIG, DM_OWN,
     256},
    {DM_PATH_SERVER, "ServerAddress", DM_OBJ_SERVER, DM_SERVER_SERVER_ADDRESS, DM_STRING, DM_WRITABLE, DM_BY_CONFIG,
     DM_OWN, 256},
    {DM_PATH_SERVER, "ServerPort", DM_OBJ_SERVER, DM_SERVER_SERVER_PORT, DM_UNSIGNED_INT, DM_WRITABLE, DM_BY_CONFIG,
     DM_OWN, 65535},
    {DM_PATH_SERVER, "SupportedProtocols", DM_OBJ_SERVER, DM_SERVER_SUPPORTED_PROTOCOLS, DM_STRING, DM_READ_ONLY,
     DM_BY_DAEMON, DM_OWN, 0},
    /* One of SupportedProtocols. */
    {DM_PATH_SERVER, "Protocol", DM_OBJ_SERVER, DM_SERVER_PROTOCOL, DM_STRING, DM_WRITABLE, DM_BY_CONFIG, DM_OWN, 0},
    {DM_PATH_SERVER, "CheckInterval", DM_OBJ_SERVER, DM_SERVER_CHECK_INTERVAL, DM_UNSIGNED_INT, DM_WRITABLE,
     DM_BY_CONFIG, DM_OWN, DM_UINT_MAX},
    {DM_PATH_SERVER, "RetryInterval", DM_OBJ_SERVER, DM_SERVER_RETRY_INTERVAL, DM_UNSIGNED_INT, DM_WRITABLE,
     DM_BY_CONFIG, DM_OWN, DM_UINT_MAX},
    {DM_PATH_SERVER, "MaxRetries", DM_OBJ_SERVER, DM_SERVER_MAX_RETRIES, DM_UNSIGNED_INT, DM_WRITABLE, DM_BY_CONFIG,
     DM_OWN, DM_UINT_MAX},

    /* Read by the library to resolve a Client's Interface; outside its get's ranges. */
    {DM_PATH_IP_INTERFACE, "Name", DM_OBJ_IP_INTERFACE, DM_IP_INTERFACE_NAME, DM_STRING, DM_READ_ONLY, DM_BY_DAEMON, 0,
     64},
};

#define DM_PARAM_COUNT (sizeof DM_PARAMS / sizeof DM_PARAMS[0])

#ifdef __cplusplus
}
#endif

#endif
