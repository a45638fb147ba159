// SPDX-License-Identifier: MIT
// Gateway models for the end-to-end tests, written from what a test means: the clients with their
// hostnames, the servers they name and the interfaces they run on. text() is the model file
// servd-host reads.
#ifndef VOZIRORUZ_TESTS_E2E_GATEWAY_MODEL_H
#define VOZIRORUZ_TESTS_E2E_GATEWAY_MODEL_H

#include <string>
#include <vector>

namespace e2e {

struct ModelHostname {
    std::string name;
    bool enabled = true;
};

// An enabled client.
struct ModelClient {
    std::string ifName; // X_QUORVA_COM_Interface
    std::string server; // X_QUORVA_COM_Server: a server's Name
    std::string userName;
    std::string password;
    std::vector<ModelHostname> hostnames;
};

// An enabled server.
struct ModelServer {
    std::string name;
    std::string serviceName;
    std::string checkInterval{};
};

struct GatewayModel {
    // Device.IP.Interface.<i>.Name in this order. Where the model has interfaces, every client
    // names its interface and its server by path too, as a configuration through the data model
    // does.
    std::vector<std::string> interfaces;
    std::vector<ModelClient> clients;
    std::vector<ModelServer> servers;

    // Interfaces, then the supported services (every one of the program table), the clients and the servers, each
    // numbered from 1 in the order given; a value left empty is no line.
    std::string text() const;
};

} // namespace e2e

#endif
