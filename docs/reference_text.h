// SPDX-License-Identifier: MIT
// The texts of the host's tables as the reference pages set them: `code` marks literal words,
// upper-case words of a synopsis stand for arguments.
#ifndef VOZIRORUZ_DOCS_REFERENCE_TEXT_H
#define VOZIRORUZ_DOCS_REFERENCE_TEXT_H

#include <string>
#include <vector>

#include "model/table_words.h"

namespace reftext {

// In a Markdown table cell: the text as it is, each '|' escaped.
std::string markdownCell(const std::string &text);
// In a manual page: `code` bold, a minus sign escaped, backslashes as \e.
std::string manText(const std::string &text);
// A synopsis in a manual page: words of lower-case letters bold, arguments (upper case) italic.
std::string manSynopsis(const std::string &synopsis);

using servd::listed; // "a, b and c"

} // namespace reftext

#endif
