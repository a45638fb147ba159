// SPDX-License-Identifier: MIT
// What the host adds to the library's answer when it refuses a modify: the Client reference of the
// request that led to nothing (the library records no error for a -1), and the values a refused
// ServiceName may take. Told from the request and the model as the library's queries saw them.
#ifndef VOZIRORUZ_SERVD_REFUSAL_HINTS_H
#define VOZIRORUZ_SERVD_REFUSAL_HINTS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "framework/help_objlist.h"
#include "model/model_store.h"

namespace servd {

// A reference a Client of the request gives: Interface, Server (paths), or without one of them its
// X_QUORVA_COM_ name.
struct GivenReference {
    std::string client; // canonical
    std::string name;
    std::string value;
    const char *table; // where it must lead: an instance of it, by path or by its Name
    bool byPath;
};

// The non-empty references the library looks up for the request, read before it takes the list.
std::vector<GivenReference> givenReferences(ObjList *request);

// The lines for a modify refused with result, whose error list (or null) the library handed over.
std::vector<std::string> refusalHints(int32_t result, ObjList *errors, const std::vector<GivenReference> &given,
                                      const ModelStore &store);

} // namespace servd

#endif
