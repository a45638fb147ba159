// SPDX-License-Identifier: MIT
// The soak model and what the library must leave running over it: for each enabled client with an
// interface, the enabled servers it names, for each of those its enabled hostnames.
#include "soak_model.h"

namespace soak {
namespace {

// The two spellings that expected() gives for an Enable value, and that text() therefore writes
// into the model file.
const char *boolText(bool b)
{
    return b ? "true" : "false";
}

} // namespace

std::string Running::describe() const
{
    // A multiset iterates in sorted order, so two equal Running values print the same text, and a
    // hostname that runs twice is printed twice.
    std::string text = std::to_string(phddns) + " phddns, " + std::to_string(noip2) + " noip2, ez-ipupdate for {";
    for (const std::string &host : ezIpupdate)
        text += " " + host;
    return text + " }";
}

std::string clientPath(int c)
{
    // The closing dot lets a parameter name be appended directly, and keeps the path of client 1
    // from being a prefix of that of client 10.
    return "Device.DynamicDNS.Client." + std::to_string(c) + ".";
}

std::string hostnamePath(int c, int h)
{
    return clientPath(c) + "Hostname." + std::to_string(h) + ".";
}

std::string serverPath(int s)
{
    return "Device.DynamicDNS.Server." + std::to_string(s) + ".";
}

std::string interfacePath(int i)
{
    return "Device.IP.Interface." + std::to_string(i) + ".";
}

std::string interfaceName(int i)
{
    // Interface numbers count from 1 and device names from 0: interface 2 is erouter1.
    return "erouter" + std::to_string(i - 1);
}

std::string serviceOf(int s)
{
    static const char *const kServices[] = {"dyndns", "qdns", "phddns", "noip"};
    // The four services repeat over the slots: server 5 gives (5 - 1) % 4 = 0, so dyndns again,
    // and server 6 gives qdns. With six slots only server 3 is phddns and only server 4 is noip.
    return kServices[(s - 1) % (sizeof kServices / sizeof kServices[0])];
}

Model::Model()
{
    for (int s = 1; s <= kServers; ++s) {
        Server &server = servers[s - 1];
        // Slots past the initial ones are filled like the rest but marked absent; the flag alone
        // decides whether expected() and wantedFor() see them.
        server.present = s <= kInitialServers;
        server.name = "srv" + std::to_string(s);
        server.service = serviceOf(s);
        server.checkInterval = std::to_string(60 * s);
    }
    for (int c = 1; c <= kClients; ++c) {
        Client &client = clients[c - 1];
        client.present = c <= kInitialClients;
        // Clients go round the initial servers and the interfaces: client 5 gets server (5 - 1) %
        // 4 + 1 = 1 and interface (5 - 1) % 2 + 1 = 1.
        int s = (c - 1) % kInitialServers + 1, i = (c - 1) % kInterfaces + 1;
        client.enable = c % 3 != 0;
        client.username = "user" + std::to_string(c);
        client.password = "pw'" + std::to_string(c);
        client.server = serverPath(s);
        // Copies the server's Name, so the servers must be filled before this loop.
        client.xServer = servers[s - 1].name;
        client.interface = interfacePath(i);
        client.xInterface = interfaceName(i);
        for (int h = 1; h <= kHostnames; ++h) {
            // Of two neighbouring hostnames one is on: client 1 starts with hostname 1 off... no,
            // (1 + 1) % 2 is 0, so hostname 1 is on and hostname 2 off.
            client.hostnames[h - 1].enable = (c + h) % 2 == 0;
            client.hostnames[h - 1].name = "h" + std::to_string(h) + ".c" + std::to_string(c) + ".example.net";
        }
    }
}

std::map<std::string, std::map<std::string, std::string>> Model::expected() const
{
    std::map<std::string, std::map<std::string, std::string>> all;
    for (int i = 1; i <= kInterfaces; ++i)
        all[interfacePath(i)]["Name"] = interfaceName(i);
    all["Device.DynamicDNS."]["SupportedServices"] = "dyndns,noip,phddns,qdns";
    for (int c = 1; c <= kClients; ++c) {
        const Client &client = clients[c - 1];
        // An absent object gets no key at all here; its path comes out of absent() instead.
        if (!client.present)
            continue;
        auto &p = all[clientPath(c)];
        p["Enable"] = boolText(client.enable);
        p["Username"] = client.username;
        p["Password"] = client.password;
        p["Server"] = client.server;
        p["X_QUORVA_COM_Server"] = client.xServer;
        p["Interface"] = client.interface;
        p["X_QUORVA_COM_Interface"] = client.xInterface;
        // A client there from the start is expected to show an empty address, while a provisioned
        // one has no such parameter until the flag is set.
        if (client.hasIpAddr)
            p["X_QUORVA_COM_IpAddr"] = client.ipAddr;
        if (client.hasLastError)
            p["LastError"] = client.lastError;
        for (int h = 1; h <= kHostnames; ++h) {
            const Hostname &host = client.hostnames[h - 1];
            if (!host.present)
                continue;
            auto &q = all[hostnamePath(c, h)];
            q["Enable"] = boolText(host.enable);
            q["Name"] = host.name;
        }
    }
    for (int s = 1; s <= kServers; ++s) {
        const Server &server = servers[s - 1];
        if (!server.present)
            continue;
        auto &p = all[serverPath(s)];
        p["Enable"] = boolText(server.enable);
        p["Name"] = server.name;
        p["ServiceName"] = server.service;
        p["CheckInterval"] = server.checkInterval;
    }
    return all;
}

std::vector<std::string> Model::absent() const
{
    std::vector<std::string> gone;
    for (int c = 1; c <= kClients; ++c) {
        if (!clients[c - 1].present)
            gone.push_back(clientPath(c));
        // A hostname of an absent client is gone too, whatever its own flag says. At the start the
        // list has 8 paths: clients 9 and 10, their four hostnames, and servers 5 and 6.
        for (int h = 1; h <= kHostnames; ++h)
            if (!clients[c - 1].present || !clients[c - 1].hostnames[h - 1].present)
                gone.push_back(hostnamePath(c, h));
    }
    for (int s = 1; s <= kServers; ++s)
        if (!servers[s - 1].present)
            gone.push_back(serverPath(s));
    return gone;
}

std::string Model::text() const
{
    // Written as the daemon would: it reads any order, the soak compares values only.
    std::string text;
    for (const auto &object : expected())
        for (const auto &param : object.second)
            text += object.first + param.first + "=" + param.second + "\n";
    return text;
}

void Model::takeAddress(const std::string &notifiedInterface, const std::string &address)
{
    // Clients are matched by the interface's Name, not its path. The test for an empty Name keeps
    // a client without an interface out even if the notified Name is empty.
    for (Client &client : clients)
        if (client.present && client.enable && !client.xInterface.empty() && client.xInterface == notifiedInterface) {
            client.ipAddr = address;
            client.hasIpAddr = true;
        }
}

void Model::rename(int s, const std::string &name)
{
    Server &server = servers[s - 1];
    // The clients must be updated before the server: the comparison by Name needs the old one,
    // which the last line overwrites. A client that names another server by path is left alone
    // even when both servers share a Name.
    for (Client &client : clients)
        if (client.present &&
            (client.server == serverPath(s) || (client.server.empty() && client.xServer == server.name)))
            client.xServer = name;
    server.name = name;
}

Running Model::wantedFor(int c) const
{
    Running wanted;
    const Client &client = clients[c - 1];
    if (!client.present || !client.enable || client.xInterface.empty())
        return wanted;
    // The loop goes on after a match because servers can share a Name. A client that names two
    // enabled dyndns servers this way gets its hostname path in the multiset twice, one for each
    // program.
    for (const Server &server : servers) {
        if (!server.present || !server.enable || server.name != client.xServer)
            continue;
        for (int h = 1; h <= kHostnames; ++h) {
            const Hostname &host = client.hostnames[h - 1];
            if (!host.present || !host.enable)
                continue;
            // Both services are served by ez-ipupdate, which is tracked by hostname path; the
            // other two only add to a count.
            if (server.service == "dyndns" || server.service == "qdns")
                wanted.ezIpupdate.insert(hostnamePath(c, h));
            else if (server.service == "phddns")
                ++wanted.phddns;
            else if (server.service == "noip")
                ++wanted.noip2;
        }
    }
    return wanted;
}

Running Model::wanted() const
{
    Running wanted;
    for (int c = 1; c <= kClients; ++c) {
        Running one = wantedFor(c);
        // Inserting into a multiset keeps the duplicates that one client may bring, so the sum
        // holds one entry for each program.
        wanted.ezIpupdate.insert(one.ezIpupdate.begin(), one.ezIpupdate.end());
        wanted.phddns += one.phddns;
        wanted.noip2 += one.noip2;
    }
    return wanted;
}

} // namespace soak
