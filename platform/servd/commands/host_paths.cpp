// SPDX-License-Identifier: MIT
// The build tree's paths are compiled in; an install's are compiled in relative to the installed
// executable's folder (absolute only where the install put them outside its prefix).
#include "host_paths.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#if !defined(SERVD_HOST_BUILD_EXE) || !defined(SERVD_HOST_BUILD_LIB) || !defined(SERVD_HOST_BUILD_CLIENTS) ||          \
    !defined(SERVD_HOST_BUILD_MODEL) || !defined(SERVD_HOST_INSTALLED_LIB) || !defined(SERVD_HOST_INSTALLED_CLIENTS)
#error "the build names the host's paths in the build tree and in an install"
#endif

namespace servd {
namespace {

std::string canonicalOf(const std::string &path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : "";
}

// path as it stands when absolute, else below folder; shown without its ".." where it exists.
std::string besides(const std::string &folder, const std::string &path)
{
    const std::string joined = !path.empty() && path[0] == '/' ? path : folder + "/" + path;
    const std::string canonical = canonicalOf(joined);
    return canonical.empty() ? joined : canonical;
}

HostPaths hostPathsFor(const std::string &exe)
{
    const std::string self = canonicalOf(exe);
    if (!self.empty() && self == canonicalOf(SERVD_HOST_BUILD_EXE))
        return HostPaths{SERVD_HOST_BUILD_LIB, SERVD_HOST_BUILD_CLIENTS, SERVD_HOST_BUILD_MODEL};
    const size_t slash = self.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : self.substr(0, slash);
    return HostPaths{besides(folder, SERVD_HOST_INSTALLED_LIB), besides(folder, SERVD_HOST_INSTALLED_CLIENTS), ""};
}

} // namespace

const HostPaths &hostPaths()
{
    static const HostPaths paths = hostPathsFor("/proc/self/exe");
    return paths;
}

} // namespace servd
