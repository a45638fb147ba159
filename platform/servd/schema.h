// SPDX-License-Identifier: MIT
// The object kinds of the model and the tables their instances live in.
#ifndef VOZIRORUZ_SERVD_SCHEMA_H
#define VOZIRORUZ_SERVD_SCHEMA_H

#include <stdint.h>

#include <string>

namespace servd {

// Object id of the instances of a table path ("Device.DynamicDNS.Client." -> 5); 0 when it is no
// table of the model.
uint16_t tableObjectIdOf(const std::string &path);

} // namespace servd

#endif
