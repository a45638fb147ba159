// SPDX-License-Identifier: MIT
// The reference pages and sections printed from the program table of the library and the host's
// command, option and setting tables (docs/reference_doc.cpp names them by file).
#ifndef VOZIRORUZ_DOCS_REFERENCE_PAGES_H
#define VOZIRORUZ_DOCS_REFERENCE_PAGES_H

#include <string>

namespace refpages {

// interface.md: the console entry; the programs, their command lines and logged lines, and their
// stop order.
std::string consoleFrame();
std::string programs();

// servd-host.1: SYNOPSIS, the entries of OPTIONS, COMMANDS, ENVIRONMENT and EXIT STATUS.
std::string manSynopsis();
std::string manOptions();
std::string manCommands();
std::string manEnvironment();
std::string manExitStatus();

// development-host.md: the synopsis, the command table, the option table and the exit statuses.
std::string guideSynopsis();
std::string guideCommands();
std::string guideOptions();
std::string guideExitStatus();

// servd-host.bash: the bash completion.
std::string completion();

} // namespace refpages

#endif
