// SPDX-License-Identifier: MIT
// A Client's interface and server references as a modify request carries them, and their
// resolution against the configuration as it will be: the request's own Servers, then the
// daemon's database. Internal to validation.
#ifndef VOZIRORUZ_UTILS_CLIENT_REFS_H
#define VOZIRORUZ_UTILS_CLIENT_REFS_H

#include <stddef.h>

#include "framework/help_objlist.h"
#include "framework/sl_callbacks.h"
#include "utils/model_ids.h"

// A Client's references as one request object carries them: for each pair, the path's value when
// it carries the path, else the Name's, and which of the two parameters it carries.
struct ClientRefs {
    char serverRef[PARAM_VALUE_LEN]; // Server or X_QUORVA_COM_Server
    char ifaceRef[PARAM_VALUE_LEN];  // Interface or X_QUORVA_COM_Interface
    bool hasServer;                  // Server (id 10)
    bool hasXServer;                 // X_QUORVA_COM_Server (id 100)
    bool hasInterface;               // Interface (id 11)
    bool hasXInterface;              // X_QUORVA_COM_Interface (id 101)
};

// The two parameters by which a Client names one object, by its path and by its Name, the table
// whose objects the path names, and where ClientRefs keeps what a request carries of them.
struct RefPair {
    const char *pcPathParam; // holds the object path
    int16_t pathId;
    const char *pcNameParam; // holds the object's Name
    int16_t nameId;
    const char *pcTable;
    // The kind of the table's objects and the id of their Name, where a request can carry them:
    // requests carry only "Device.DynamicDNS." objects, so never an interface (0).
    uint16_t requestOid;
    int16_t tableNameId;
    char (ClientRefs::*ref)[PARAM_VALUE_LEN];
    bool ClientRefs::*hasPath;
    bool ClientRefs::*hasName;
};

// Every pair, in the order a Client's are resolved.
inline constexpr RefPair kRefPairs[] = {
    {"Interface", model::kClientInterfaceId, "X_QUORVA_COM_Interface", model::kClientXInterfaceId,
     "Device.IP.Interface.", 0, 0, &ClientRefs::ifaceRef, &ClientRefs::hasInterface, &ClientRefs::hasXInterface},
    {"Server", model::kClientServerId, "X_QUORVA_COM_Server", model::kClientXServerId, "Device.DynamicDNS.Server.",
     model::kServerOid, model::kServerNameId, &ClientRefs::serverRef, &ClientRefs::hasServer, &ClientRefs::hasXServer},
};

// Working storage of one validation call, zero-filled on entry.
struct ValidationScratch {
    ObjList *request; // the request's objects, consulted before the database
    ObjList *stored;  // the stored configuration the cycle fetched
    ClientRefs refs;
    char sLookup[PARAM_VALUE_LEN];      // a looked-up Name or a formatted path
    unsigned char block[GET_BLOCK_LEN]; // handed to getObjList, zero-filled before each query
};

// Writes the other side of each pair the client carries into the request (interface first, then
// server): 0, or the code of the first failure. pxClient's objName names the write-backs.
namespace utils {
int resolveClientRefs(ObjList *pxClient, ValidationScratch &work);

// What a Server deleted under a client leaves it, written into the request: X_QUORVA_COM_Server
// and Server empty, Status "Error_Misconfigured". 0, or the first failing write's code.
int clearServerRefs(char *pcClientPath);
} // namespace utils

#endif
