// SPDX-License-Identifier: MIT
// A Client's interface and server references as a modify request carries them, and their
// resolution against the configuration as it will be: the request's own Servers, then the
// daemon's database. Internal to validation.
#ifndef VOZIRORUZ_UTILS_CLIENT_REFS_H
#define VOZIRORUZ_UTILS_CLIENT_REFS_H

#include "framework/help_objlist.h"
#include "framework/sl_callbacks.h"

// One side of each pair: the path value when the request carries the path, else the vendor Name.
struct ClientRefs {
    char serverRef[PARAM_VALUE_LEN];
    char ifaceRef[PARAM_VALUE_LEN];
    unsigned hasServer : 1;     // Server (id 10)
    unsigned hasXServer : 1;    // X_QUORVA_COM_Server (id 100)
    unsigned hasInterface : 1;  // Interface (id 11)
    unsigned hasXInterface : 1; // X_QUORVA_COM_Interface (id 101)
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
