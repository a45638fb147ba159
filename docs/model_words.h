// SPDX-License-Identifier: MIT
// The table of framework/data_model.h in the words of the Forum's documents and of USP, and the
// escape of XML: what every printed document shares (JSON is the host's encoder, model/json_text.h).
#ifndef VOZIRORUZ_DOCS_MODEL_WORDS_H
#define VOZIRORUZ_DOCS_MODEL_WORDS_H

#include <string>
#include <vector>

#include "framework/data_model.h"
#include "model/table_words.h"

namespace modeldoc {

// The attribute with which a data-model document gives its own URN and an import the URN of the
// document it imports: the name the Forum's schema fixes.
constexpr char kUrnAttribute[] = "spec";

// The table's words the host shares (model/table_words.h).
using servd::forumAccess;
using servd::forumType;
using servd::joined;
using servd::keyNames;
using servd::listOf;
using servd::paramsOf;

// The object's row; null for an oid the table does not hold.
const DmObject *objectOf(uint16_t oid);
// The row of a parameter named by its pattern path ("Device.DynamicDNS.SupportedServices"); null
// when the table holds none.
const DmParam *paramAt(const std::string &path);

bool isVendor(const DmParam &row);
bool isMultiInstance(const DmObject &object);
// The values a management system may expect to read: those the library writes, when nothing else
// writes the parameter (no daemon, no configuration, no report); else all of its enumeration.
std::vector<std::string> valuesRead(const DmParam &row);
bool isNarrowed(const DmParam &row);

// The names of DM_DIFF_ bits: "type", "size", "access", "values", "list", "reference", "units",
// "secured".
std::vector<std::string> differenceNames(uint8_t differs);

// The names of USP's GetSupportedDMResp: "PARAM_STRING", "PARAM_READ_WRITE", "OBJ_ADD_DELETE",
// "VALUE_CHANGE_ALLOWED".
const char *uspValueType(const DmParam &row);
const char *uspParamAccess(const DmParam &row);
const char *uspObjectAccess(const DmObject &object);
const char *uspValueChange(const DmParam &row);

// The words of text in lines of at most width columns, each after the indent, each ending in "\n".
std::string wrapped(const std::string &text, const std::string &indent, size_t width = 100);

// Text for an XML attribute or element: & < > " escaped.
std::string xmlText(const std::string &text);

} // namespace modeldoc

#endif
