// SPDX-License-Identifier: MIT
// The services of the program table, in its order.
#include "program_services.h"

#include "sl/launch.h"

namespace testsupport {

std::string programServices()
{
    std::string services;
    for (const launch::ClientProgram &program : launch::programs())
        services += (services.empty() ? "" : ",") + std::string(program.services);
    return services;
}

} // namespace testsupport
