// SPDX-License-Identifier: MIT
// The model file of a gateway model.
#include "gateway_model.h"
#include "support/program_services.h"

namespace e2e {
namespace {

// The path of the interface of that Name, or "" when the model has none.
std::string interfacePath(const GatewayModel &model, const std::string &name)
{
    // Instance numbers start at 1 and follow the vector's order: with interfaces {"erouter0",
    // "erouter1"}, "erouter1" gives Device.IP.Interface.2. and the first of two equal names wins.
    for (size_t i = 0; i < model.interfaces.size(); ++i)
        if (model.interfaces[i] == name)
            return "Device.IP.Interface." + std::to_string(i + 1) + ".";
    // An empty path makes text() leave the reference out instead of writing a dangling one.
    return "";
}

// The path of the server of that Name, or "" when the model has none.
std::string serverPath(const GatewayModel &model, const std::string &name)
{
    // The numbering must match the server loop at the end of text(), or clients would point at the
    // wrong server.
    for (size_t i = 0; i < model.servers.size(); ++i)
        if (model.servers[i].name == name)
            return "Device.DynamicDNS.Server." + std::to_string(i + 1) + ".";
    return "";
}

} // namespace

std::string GatewayModel::text() const
{
    std::string out;
    auto line = [&out](const std::string &path, const std::string &value) {
        if (!value.empty())
            out += path + "=" + value + "\n";
    };
    for (size_t i = 0; i < interfaces.size(); ++i)
        line("Device.IP.Interface." + std::to_string(i + 1) + ".Name", interfaces[i]);
    line("Device.DynamicDNS.SupportedServices", testsupport::programServices());

    const bool byPath = !interfaces.empty();
    for (size_t c = 0; c < clients.size(); ++c) {
        const ModelClient &client = clients[c];
        const std::string path = "Device.DynamicDNS.Client." + std::to_string(c + 1) + ".";
        line(path + "Enable", "true");
        if (byPath)
            line(path + "Interface", interfacePath(*this, client.ifName));
        line(path + "X_QUORVA_COM_Interface", client.ifName);
        if (byPath)
            line(path + "Server", serverPath(*this, client.server));
        line(path + "X_QUORVA_COM_Server", client.server);
        line(path + "Username", client.userName);
        line(path + "Password", client.password);
        for (size_t h = 0; h < client.hostnames.size(); ++h) {
            const std::string host = path + "Hostname." + std::to_string(h + 1) + ".";
            line(host + "Enable", client.hostnames[h].enabled ? "true" : "false");
            line(host + "Name", client.hostnames[h].name);
        }
    }

    for (size_t s = 0; s < servers.size(); ++s) {
        const std::string path = "Device.DynamicDNS.Server." + std::to_string(s + 1) + ".";
        line(path + "Enable", "true");
        line(path + "Name", servers[s].name);
        line(path + "ServiceName", servers[s].serviceName);
        line(path + "CheckInterval", servers[s].checkInterval);
    }
    return out;
}

} // namespace e2e
