// SPDX-License-Identifier: MIT
// A name-based UUID (RFC 4122 version 5, SHA-1) in the URL namespace: the same text always gives
// the same UUID, another text another one.
#ifndef VOZIRORUZ_DOCS_NAME_UUID_H
#define VOZIRORUZ_DOCS_NAME_UUID_H

#include <string>

namespace modeldoc {

// "xxxxxxxx-xxxx-5xxx-yxxx-xxxxxxxxxxxx", lower case.
std::string nameUuid(const std::string &name);

} // namespace modeldoc

#endif
