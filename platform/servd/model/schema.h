// SPDX-License-Identifier: MIT
// The object kinds of the model and the tables their instances live in, as the daemon's table
// (framework/data_model.h) numbers them.
#ifndef VOZIRORUZ_SERVD_SCHEMA_H
#define VOZIRORUZ_SERVD_SCHEMA_H

#include <stdint.h>

#include <string>
#include <vector>

#include "framework/data_model.h"

namespace servd {

// Object id of the instances of a table path ("Device.DynamicDNS.Client." -> 5); 0 when it is no
// table of the model.
uint16_t tableObjectIdOf(const std::string &path);

// The table's row of a parameter of an object kind; null when the object has no such parameter.
const DmParam *paramRowOf(uint16_t oid, const std::string &name);
// Whether the objects of the kind are instances of a table (their pattern ends in "{i}.").
bool isMultiInstance(uint16_t oid);

// What of the table a path selects, as show's PATH and schema's PREFIX take it: the parameter it
// names, or else every object at or below it, for an object's path or any prefix of one that ends
// in "." (a final "." may be left out: Device.DynamicDNS.Client); "" selects every object. An
// instance number and "{i}" alike stand for the instances of a table. Empty when the path names
// nothing of the table.
struct TableSelection {
    const DmParam *param = nullptr;        // the parameter named
    std::vector<const DmObject *> objects; // else the objects, in the table's order
    bool empty() const { return !param && objects.empty(); }
};
TableSelection selectInTable(const std::string &path);

} // namespace servd

#endif
