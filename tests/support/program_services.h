// SPDX-License-Identifier: MIT
// The service names the library's program table takes, for a model that supports every program.
#ifndef VOZIRORUZ_TESTS_PROGRAM_SERVICES_H
#define VOZIRORUZ_TESTS_PROGRAM_SERVICES_H

#include <string>

namespace testsupport {

// Every service of every row, comma-separated as SupportedServices holds them.
std::string programServices();

} // namespace testsupport

#endif
