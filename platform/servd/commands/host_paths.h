// SPDX-License-Identifier: MIT
// Where servd-host finds the library it loads by default, the update-program stand-ins and its
// default model. Run from its build tree it uses the tree's; installed, it uses the files
// installed with it, found from where it lies, so that a moved or staged install works as well.
#ifndef VOZIRORUZ_SERVD_HOST_PATHS_H
#define VOZIRORUZ_SERVD_HOST_PATHS_H

#include <string>

namespace servd {

struct HostPaths {
    std::string lib;        // loaded without --lib
    std::string clientsDir; // what --stand-in-clients puts first on the PATH
    std::string model;      // used without --model; empty for an installed host, which has none
};

// The build tree's paths when this is the tree's own executable, else those the install laid out
// beside it.
const HostPaths &hostPaths();

} // namespace servd

#endif
