// SPDX-License-Identifier: MIT
// The soak's own picture of the gateway: a model that starts with 8 clients of 2 hostnames each, 4
// servers and 2 interfaces, with room for 2 more clients and servers that one request provisions
// together; what the daemon's file must show of it, and which update programs must run.
#ifndef VOZIRORUZ_TESTS_E2E_SOAK_MODEL_H
#define VOZIRORUZ_TESTS_E2E_SOAK_MODEL_H

#include <map>
#include <set>
#include <string>
#include <vector>

namespace soak {

constexpr int kClients = 10; // slots: the first kInitialClients are there from the start
constexpr int kInitialClients = 8;
constexpr int kHostnames = 2;
constexpr int kServers = 6;
constexpr int kInitialServers = 4;
constexpr int kInterfaces = 2;

struct Hostname {
    bool present = true;
    bool enable = true;
    std::string name;
};

struct Client {
    bool present = true;
    bool enable = false;
    std::string username, password;
    std::string server, xServer;       // path of a Server and its Name
    std::string interface, xInterface; // path of an IP interface and its Name
    std::string ipAddr;
    std::string lastError;
    // A client that one request provisioned has no address or last error until one is written.
    bool hasIpAddr = true;
    bool hasLastError = true;
    Hostname hostnames[kHostnames];
};

struct Server {
    bool present = true;
    bool enable = true;
    std::string name, service, checkInterval;
};

// The update programs that run: ez-ipupdate by hostname path (its command line names it), phddns
// and noip2 by count (theirs name no hostname).
struct Running {
    std::multiset<std::string> ezIpupdate;
    size_t phddns = 0;
    size_t noip2 = 0;
    bool operator==(const Running &o) const
    {
        return ezIpupdate == o.ezIpupdate && phddns == o.phddns && noip2 == o.noip2;
    }
    std::string describe() const;
};

std::string clientPath(int c);          // "Device.DynamicDNS.Client.<c>." (1-based)
std::string hostnamePath(int c, int h); // "...Client.<c>.Hostname.<h>."
std::string serverPath(int s);          // "Device.DynamicDNS.Server.<s>."
std::string interfacePath(int i);       // "Device.IP.Interface.<i>."
std::string interfaceName(int i);       // "erouter<i-1>"
std::string serviceOf(int s);           // the service server s always has

class Model {
public:
    Model();

    // The model file the daemon starts from.
    std::string text() const;
    // Every value the soak keeps track of, by object path and name; the objects that must be absent.
    std::map<std::string, std::map<std::string, std::string>> expected() const;
    std::vector<std::string> absent() const;

    // A WAN notification for that interface and address: the enabled clients on it with another
    // address take it.
    void takeAddress(const std::string &notifiedInterface, const std::string &address);
    // Server s takes another Name, and with it the clients that name it: by its path, or, without
    // a path, by its old Name.
    void rename(int s, const std::string &name);
    // What the configuration asks to run, whatever came before: one program for each pair of an
    // enabled server that an enabled client with an interface names and an enabled hostname of it;
    // of all clients, or of client c alone.
    Running wanted() const;
    Running wantedFor(int c) const;

    Client clients[kClients];
    Server servers[kServers];
};

} // namespace soak

#endif
