// SPDX-License-Identifier: MIT
// The object paths the tests build their models and requests from.
#ifndef VOZIRORUZ_TESTS_MODEL_PATHS_H
#define VOZIRORUZ_TESTS_MODEL_PATHS_H

namespace testsupport {

// Full instance paths of the dynamic DNS clients, hostnames and servers used in tests, each with
// its closing dot, which belongs to the name when findObject compares it.
constexpr const char *kC1 = "Device.DynamicDNS.Client.1.";
constexpr const char *kC2 = "Device.DynamicDNS.Client.2.";
constexpr const char *kC3 = "Device.DynamicDNS.Client.3.";
// A hostname's path begins with its client's whole path: kC2H1 is kC2 followed by "Hostname.1.".
constexpr const char *kC1H1 = "Device.DynamicDNS.Client.1.Hostname.1.";
constexpr const char *kC1H2 = "Device.DynamicDNS.Client.1.Hostname.2.";
constexpr const char *kC2H1 = "Device.DynamicDNS.Client.2.Hostname.1.";
constexpr const char *kC3H1 = "Device.DynamicDNS.Client.3.Hostname.1.";
constexpr const char *kS1 = "Device.DynamicDNS.Server.1.";
constexpr const char *kS2 = "Device.DynamicDNS.Server.2.";
constexpr const char *kS3 = "Device.DynamicDNS.Server.3.";

} // namespace testsupport

#endif
