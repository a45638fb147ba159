// SPDX-License-Identifier: MIT
// The daemon's table (framework/data_model.h) in words: the Forum's names of its types and access,
// for scripts and the documents a management system reads, and the host's words for a person, as
// servd-host schema and docs/data-model.md both write them.
#ifndef VOZIRORUZ_SERVD_TABLE_WORDS_H
#define VOZIRORUZ_SERVD_TABLE_WORDS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "framework/data_model.h"

namespace servd {

// A NULL-terminated list of the table as strings; empty for NULL.
std::vector<std::string> listOf(const char *const *list);
// The parameter names of a unique key.
std::vector<std::string> keyNames(const DmUniqueKey &key);
std::string joined(const std::vector<std::string> &items, const std::string &between);
// "a, b and c", each item as it is given.
std::string listed(const std::vector<std::string> &items);
// The rows of an object's parameters, in the table's order.
std::vector<const DmParam *> paramsOf(const DmObject &object);

// The Forum's names: "string", "unsignedInt"...; "readOnly" or "readWrite".
const char *forumType(const DmParam &row);
const char *forumAccess(uint8_t access);
// Who writes a parameter: "configuration", "daemon", "library", in that order.
std::vector<std::string> writerNames(const DmParam &row);

// For a person: an object's entries ("1", "0 or more"); its unique keys ("Name; Alias
// (non-functional)"); a parameter's type with its list and units ("string(1024), a list"); its
// values (the enumeration, "one of ..." or "path of a ..."); who writes it, with what the library
// writes of its own; "own" for what the library serves, "read" for what it only reads.
std::string entriesWords(const DmObject &object);
std::string keysWords(const DmObject &object);
std::string typeWords(const DmParam &row);
std::string valuesWords(const DmParam &row);
std::string writersWords(const DmParam &row);
const char *servedWord(uint8_t flags);

} // namespace servd

#endif
