// SPDX-License-Identifier: MIT
// The mix: gets, status reports, log-level changes, modifies the library refuses (exit 1) and ones
// the host refuses itself (exit 2), valid modifies of clients, hostnames and servers, disables and
// re-enables of noip clients and of servers, server renames, hostname and server deletions and
// re-creations, client deletions and one-request provisioning of a new server with a new client,
// WAN up and down with changing addresses on both interfaces. Each kind has a weight out of 100.
#include "soak_ops.h"

namespace soak {
namespace {

using Rng = std::mt19937;

// Both ends are included, and low must not exceed high. The makers below draw all their randomness
// from the generator passed in, so the same seed, model and serials give the same operations with
// the same standard library.
int pick(Rng &rng, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(rng);
}

bool coin(Rng &rng)
{
    return pick(rng, 0, 1) == 1;
}

// Text the shell, the quoting and the model file must carry exactly; no line breaks (phddns
// refuses those, which would fail the start and roll the modify back).
std::string value(Rng &rng, unsigned long serial)
{
    // The serial comes first, so the value is never empty; up to 16 characters from the table
    // follow.
    static const char kChars[] = "abcxyzABC019 '\"$;&|*?\\-_.:@=#%()";
    std::string text = std::to_string(serial);
    // sizeof counts the closing null of the string, so the last usable index is sizeof kChars - 2;
    // with - 1 a null character could get into the value.
    for (int n = pick(rng, 0, 16); n > 0; --n)
        text += kChars[pick(rng, 0, sizeof kChars - 2)];
    return text;
}

const char *boolText(bool b)
{
    return b ? "true" : "false";
}

// The hostnames of the clients there, those there or those gone.
std::vector<std::pair<int, int>> hostnames(const Model &model, bool present)
{
    // Hostnames of an absent client are in neither list, so a caller that picks from one can rely
    // on the client being there.
    std::vector<std::pair<int, int>> found;
    for (int c = 1; c <= kClients; ++c)
        for (int h = 1; h <= kHostnames; ++h)
            if (model.clients[c - 1].present && model.clients[c - 1].hostnames[h - 1].present == present)
                found.emplace_back(c, h);
    return found;
}

std::vector<int> clients(const Model &model, bool present)
{
    std::vector<int> found;
    for (int c = 1; c <= kClients; ++c)
        if (model.clients[c - 1].present == present)
            found.push_back(c);
    return found;
}

std::vector<int> servers(const Model &model, bool present)
{
    std::vector<int> found;
    for (int s = 1; s <= kServers; ++s)
        if (model.servers[s - 1].present == present)
            found.push_back(s);
    return found;
}

template <typename T>
T any(Rng &rng, const std::vector<T> &from)
{
    // The list must not be empty: a size of 0 would ask pick for the range 0 to -1. Callers check
    // first, or pick from a list that cannot be empty.
    return from[pick(rng, 0, static_cast<int>(from.size()) - 1)];
}

// A client that is there (one always is: a client goes only when every slot is taken).
int presentClient(Rng &rng, const Model &model)
{
    return any(rng, clients(model, true));
}

// A server that is there, or 0 when none is.
int presentServer(Rng &rng, const Model &model)
{
    // Unlike clients, the servers can all be deleted, so callers must handle 0 before they index
    // with s - 1.
    std::vector<int> present = servers(model, true);
    return present.empty() ? 0 : any(rng, present);
}

// Builds a "set" request along with its effect on the model. The effect is only stored here and
// runs when apply is called, so the lambdas capture by value: the locals of the maker are gone by
// then. Makers of deletions pass no assignments and replace words afterwards.
Op modify(const std::string &kind, std::vector<std::string> assignments, std::function<void(Model &)> apply,
          std::vector<std::string> readBack)
{
    Op op;
    op.kind = kind;
    op.words = {"set"};
    op.words.insert(op.words.end(), assignments.begin(), assignments.end());
    op.apply = apply;
    op.readBack = readBack;
    return op;
}

Op clientModify(Rng &rng, const Model &model, unsigned long serial)
{
    int c = presentClient(rng, model);
    const std::string path = clientPath(c);
    // Five equal chances: 0 to 3 have a case of their own, and 4 goes on to the interface change
    // below. Case 3 ends up there too when no server is left to name.
    switch (pick(rng, 0, 4)) {
    case 0: {
        // The new value is worked out now and carried by the lambda, so the request sent and the
        // model's change cannot differ.
        bool enable = !model.clients[c - 1].enable;
        return modify("client modify", {path + "Enable=" + boolText(enable)},
                      [=](Model &m) { m.clients[c - 1].enable = enable; }, {path});
    }
    case 1: {
        std::string user = value(rng, serial);
        return modify("client modify", {path + "Username=" + user}, [=](Model &m) { m.clients[c - 1].username = user; },
                      {path});
    }
    case 2: {
        std::string password = value(rng, serial);
        return modify("client modify", {path + "Password=" + password},
                      [=](Model &m) { m.clients[c - 1].password = password; }, {path});
    }
    case 3: {
        std::vector<int> present = servers(model, true);
        if (present.empty())
            break;
        // The path given, the daemon's Name of it resolved into the vendor parameter.
        int s = any(rng, present);
        // Copied now, so that the change sets the Name the server had when the request was built.
        std::string name = model.servers[s - 1].name;
        return modify("client modify", {path + "Server=" + serverPath(s)},
                      [=](Model &m) {
                          m.clients[c - 1].server = serverPath(s);
                          m.clients[c - 1].xServer = name;
                      },
                      {path});
    }
    default:
        break;
    }
    // An interface, or none.
    int i = pick(rng, 0, kInterfaces);
    std::string ifPath = i ? interfacePath(i) : "";
    std::string ifName = i ? interfaceName(i) : "";
    return modify("client modify", {path + "Interface=" + ifPath},
                  [=](Model &m) {
                      m.clients[c - 1].interface = ifPath;
                      m.clients[c - 1].xInterface = ifName;
                  },
                  {path});
}

// A client whose server is a noip one switched off or on again: its noip2 must go or come back.
Op noipClientSwitch(Rng &rng, const Model &model, unsigned long serial)
{
    // Servers are matched by Name, as in wantedFor(). Clients and servers that are switched off
    // count as well, since a client that is off is the one to switch on again.
    std::vector<int> noip;
    for (int c : clients(model, true))
        for (const Server &server : model.servers)
            if (server.present && server.service == "noip" && server.name == model.clients[c - 1].xServer)
                noip.push_back(c);
    if (noip.empty()) {
        // None left: a client takes the noip server again, when there is one.
        for (int s = 1; s <= kServers; ++s) {
            const Server &server = model.servers[s - 1];
            if (!server.present || server.service != "noip")
                continue;
            int c = presentClient(rng, model);
            std::string name = server.name;
            return modify("client modify", {clientPath(c) + "Server=" + serverPath(s)},
                          [=](Model &m) {
                              m.clients[c - 1].server = serverPath(s);
                              m.clients[c - 1].xServer = name;
                          },
                          {clientPath(c)});
        }
        // Without any noip server there is nothing to attach a client to, so an ordinary client
        // change keeps the run going.
        return clientModify(rng, model, serial);
    }
    int c = any(rng, noip);
    bool enable = !model.clients[c - 1].enable;
    return modify(enable ? "noip client re-enable" : "noip client disable",
                  {clientPath(c) + "Enable=" + boolText(enable)}, [=](Model &m) { m.clients[c - 1].enable = enable; },
                  {clientPath(c)});
}

Op hostnameModify(Rng &rng, const Model &model, unsigned long serial)
{
    std::vector<std::pair<int, int>> present = hostnames(model, true);
    // All hostnames can be deleted for a time; a client is always there to change instead.
    if (present.empty())
        return clientModify(rng, model, serial);
    auto ch = any(rng, present);
    int c = ch.first, h = ch.second;
    const std::string path = hostnamePath(c, h);
    if (coin(rng)) {
        bool enable = !model.clients[c - 1].hostnames[h - 1].enable;
        return modify("hostname modify", {path + "Enable=" + boolText(enable)},
                      [=](Model &m) { m.clients[c - 1].hostnames[h - 1].enable = enable; }, {path});
    }
    std::string name = "h" + value(rng, serial) + ".example.net";
    return modify("hostname modify", {path + "Name=" + name},
                  [=](Model &m) { m.clients[c - 1].hostnames[h - 1].name = name; }, {path});
}

Op serverModify(Rng &rng, const Model &model, unsigned long serial)
{
    int s = presentServer(rng, model);
    if (s == 0)
        return clientModify(rng, model, serial);
    const std::string path = serverPath(s);
    // Drawn from 30 to 3600 and kept as text, the form in which expected() lists it.
    std::string interval = std::to_string(pick(rng, 30, 3600));
    return modify("server modify", {path + "CheckInterval=" + interval},
                  [=](Model &m) { m.servers[s - 1].checkInterval = interval; }, {path});
}

// A server switched off, or on again: its clients' programs go, or come back.
Op serverSwitch(Rng &rng, const Model &model, unsigned long serial)
{
    int s = presentServer(rng, model);
    if (s == 0)
        return clientModify(rng, model, serial);
    const std::string path = serverPath(s);
    // Only the server's flag changes. The clients keep their references, so wantedFor() asks for
    // their programs again once it is back on.
    bool enable = !model.servers[s - 1].enable;
    return modify(enable ? "server re-enable" : "server disable", {path + "Enable=" + boolText(enable)},
                  [=](Model &m) { m.servers[s - 1].enable = enable; }, {path});
}

// A server takes a Name of its own, another server's Name, or the empty one; the clients that name
// it follow it.
Op serverRename(Rng &rng, const Model &model, unsigned long serial)
{
    int s = presentServer(rng, model);
    if (s == 0)
        return clientModify(rng, model, serial);
    // The serial sets this name apart from the server's earlier ones: server 2 at serial 57
    // becomes srv2-57.
    std::string name = "srv" + std::to_string(s) + "-" + std::to_string(serial);
    // Out of 20, rolls 1 to 4 copy the Name of a present server, which may be the server itself
    // and so change nothing; roll 5 empties the Name; the other 15 keep the new one. Copied Names
    // are how two servers come to match one client.
    int roll = pick(rng, 1, 20);
    if (roll <= 4)
        name = model.servers[presentServer(rng, model) - 1].name;
    else if (roll == 5)
        name = "";
    // Any present client may follow the rename, so all of them are read back with the server.
    std::vector<std::string> readBack = {serverPath(s)};
    for (int c : clients(model, true))
        readBack.push_back(clientPath(c));
    return modify(
        "server rename", {serverPath(s) + "Name=" + name}, [=](Model &m) { m.rename(s, name); }, readBack);
}

// Declared ahead because provision falls back to it.
Op serverDeleteOrCreate(Rng &rng, const Model &model, unsigned long);

// One request that brings a new server and a new client of it, named by path or by Name, with both
// hostnames. When every client slot is taken a client goes instead, when every server slot is a
// server deletion or re-creation is made.
Op provision(Rng &rng, const Model &model, unsigned long serial)
{
    // With no free server slot, serverDeleteOrCreate finds nothing to re-create and deletes a
    // server, which leaves a slot for a later provisioning.
    std::vector<int> freeServers = servers(model, false), freeClients = clients(model, false);
    if (freeServers.empty())
        return serverDeleteOrCreate(rng, model, serial);
    if (freeClients.empty()) {
        int c = any(rng, clients(model, true));
        // Only the client's flag is cleared. The hostnames keep their own flags, which is why
        // absent() checks the client's first; the next provisioning replaces the whole slot.
        Op op = modify("client delete", {}, [=](Model &m) { m.clients[c - 1].present = false; }, {});
        op.words = {"delete", clientPath(c)};
        return op;
    }
    int s = any(rng, freeServers), c = any(rng, freeClients), i = pick(rng, 1, kInterfaces);
    bool byPath = coin(rng);
    // The values follow the order of the fields: present, enable, name, service, checkInterval.
    // The service comes from the slot number, so a slot keeps its service however often it is
    // filled again.
    Server server{true, true, "new" + std::to_string(serial), serviceOf(s), std::to_string(pick(rng, 30, 3600))};
    Client client;
    client.enable = true;
    client.username = "user" + value(rng, serial);
    client.password = "pw" + value(rng, serial);
    // Path and Name are both set, whichever of them the request sends: the other is expected to be
    // filled in to match.
    client.server = serverPath(s);
    client.xServer = server.name;
    client.interface = interfacePath(i);
    client.xInterface = interfaceName(i);
    // Nothing has been written for this client yet, so expected() must leave both parameters out;
    // the defaults would list them as empty.
    client.hasIpAddr = client.hasLastError = false;
    const std::string sp = serverPath(s), cp = clientPath(c);
    std::vector<std::string> words = {sp + "Enable=true",
                                      sp + "Name=" + server.name,
                                      sp + "ServiceName=" + server.service,
                                      sp + "CheckInterval=" + server.checkInterval,
                                      cp + "Enable=true",
                                      cp + "Username=" + client.username,
                                      cp + "Password=" + client.password,
                                      cp + "Interface=" + client.interface,
                                      byPath ? cp + "Server=" + sp : cp + "X_QUORVA_COM_Server=" + server.name};
    std::vector<std::string> readBack = {sp, cp};
    for (int h = 1; h <= kHostnames; ++h) {
        // Both hostnames are there, but each is enabled by its own coin, so a provisioned client
        // may want no program at all.
        client.hostnames[h - 1] =
            Hostname{true, coin(rng), "p" + std::to_string(h) + "." + value(rng, serial) + ".example.net"};
        const std::string hp = hostnamePath(c, h);
        words.push_back(hp + "Enable=" + boolText(client.hostnames[h - 1].enable));
        words.push_back(hp + "Name=" + client.hostnames[h - 1].name);
        readBack.push_back(hp);
    }
    return modify(
        "one-request provisioning", words,
        [=](Model &m) {
            m.servers[s - 1] = server;
            m.clients[c - 1] = client;
        },
        readBack);
}

// Two objects in one request: a client's user name and a hostname's switch.
Op pairModify(Rng &rng, const Model &model, unsigned long serial)
{
    std::vector<std::pair<int, int>> present = hostnames(model, true);
    if (present.empty())
        return clientModify(rng, model, serial);
    auto ch = any(rng, present);
    // The two are drawn separately, so the hostname may belong to the client whose user name
    // changes or to another one.
    int c = presentClient(rng, model), hc = ch.first, h = ch.second;
    std::string user = value(rng, serial);
    bool enable = !model.clients[hc - 1].hostnames[h - 1].enable;
    return modify("two-object modify",
                  {clientPath(c) + "Username=" + user, hostnamePath(hc, h) + "Enable=" + boolText(enable)},
                  [=](Model &m) {
                      m.clients[c - 1].username = user;
                      m.clients[hc - 1].hostnames[h - 1].enable = enable;
                  },
                  {clientPath(c), hostnamePath(hc, h)});
}

Op refusedModify(Rng &rng, const Model &model, unsigned long serial)
{
    // Drawn from all slots, so the client named may be absent.
    int c = pick(rng, 1, kClients);
    std::vector<std::pair<int, int>> hosts = hostnames(model, true);
    std::vector<int> present = servers(model, true);
    Op op;
    op.kind = "refused modify";
    op.code = 1;
    op.mustSay = "refused by the library";
    // 0 takes the default. Cases 1 to 3 need an object that is there and pass on to the next when
    // there is none; case 4 needs none, so the chain ends there with words filled in.
    switch (pick(rng, 0, 6)) {
    case 1:
        if (!hosts.empty()) {
            auto ch = any(rng, hosts);
            op.words = {"set", hostnamePath(ch.first, ch.second) + "Enable=perhaps"};
            break;
        }
        // fall through
    case 2:
        if (!present.empty()) {
            op.words = {"set", serverPath(any(rng, present)) + "Enable=2"};
            break;
        }
        // fall through
    case 3:
        if (!present.empty()) {
            op.words = {"set", serverPath(any(rng, present)) + "ServiceName=bogus" + std::to_string(serial)};
            break;
        }
        // fall through
    case 4:
        // The serial makes up an interface Name that no interface has; theirs are erouter0 and
        // erouter1.
        op.words = {"set", clientPath(c) + "X_QUORVA_COM_Interface=nosuch" + std::to_string(serial)};
        break;
    case 5: { // a server that is not there, by path
        std::vector<int> gone = servers(model, false);
        // Server 9 lies beyond the six slots and so never exists. When a slot is free, half of the
        // requests name that one instead, a server that may have been there earlier.
        op.words = {"set", clientPath(c) + "Server=" + serverPath(!gone.empty() && coin(rng) ? any(rng, gone) : 9)};
        break;
    }
    case 6: // a good change and a bad one: neither is kept
        // The user name alone would be accepted, so this shows whether a request is taken as a
        // whole. No apply is set, and the model goes on expecting the old user name.
        op.words = {"set", clientPath(c) + "Username=" + value(rng, serial),
                    clientPath(pick(rng, 1, kClients)) + "Enable=maybe"};
        break;
    default:
        op.words = {"set", clientPath(c) + "Enable=maybe"};
        break;
    }
    return op;
}

// What the host refuses itself before the library is asked, exit 2: the model stays as it was.
Op hostRefusal(Rng &rng, const Model &model, unsigned long serial)
{
    const int c = pick(rng, 1, kClients);
    std::vector<int> present = servers(model, true);
    Op op;
    op.kind = "refused by the host";
    op.code = 2;
    // Each case sets its own mustSay, since each is refused for a different reason; 0 takes the
    // default, a misspelt parameter name.
    switch (pick(rng, 0, 3)) {
    case 1:
        op.words = {"set", clientPath(c) + "Status=Updated"};
        op.mustSay = "is read-only";
        break;
    case 2:
        // The value is text where a number is due. With no server left, the path of server 1 is
        // used.
        op.words = {"set", serverPath(present.empty() ? 1 : any(rng, present)) + "CheckInterval=soon" +
                               std::to_string(serial)};
        op.mustSay = "takes an unsignedInt";
        break;
    case 3:
        // This is the object that holds the tables and not an entry in one, so it cannot be
        // deleted.
        op.words = {"delete", "Device.DynamicDNS."};
        op.mustSay = "is no instance of a table";
        break;
    default:
        op.words = {"set", clientPath(c) + "Usrname=" + value(rng, serial)};
        op.mustSay = "is no parameter of";
        break;
    }
    return op;
}

Op hostnameDeleteOrCreate(Rng &rng, const Model &model, unsigned long serial)
{
    std::vector<std::pair<int, int>> present = hostnames(model, true), gone = hostnames(model, false);
    // Deletes when nothing is gone, re-creates when nothing is there, and tosses a coin otherwise.
    // The list picked from is never empty: a client is always present, and each of its hostnames
    // is in one list or the other.
    bool remove = !present.empty() && (gone.empty() || coin(rng));
    auto ch = any(rng, remove ? present : gone);
    int c = ch.first, h = ch.second;
    const std::string path = hostnamePath(c, h);
    if (remove) {
        Op op = modify("hostname delete", {}, [=](Model &m) { m.clients[c - 1].hostnames[h - 1].present = false; }, {});
        op.words = {"delete", path};
        return op;
    }
    bool enable = coin(rng);
    std::string name = "new" + value(rng, serial) + ".example.org";
    return modify("hostname re-creation", {path + "Enable=" + boolText(enable), path + "Name=" + name},
                  [=](Model &m) {
                      // The whole slot is replaced, so the name from before the deletion does not
                      // come back.
                      m.clients[c - 1].hostnames[h - 1] = Hostname{true, enable, name};
                  },
                  {path});
}

Op serverDeleteOrCreate(Rng &rng, const Model &model, unsigned long)
{
    std::vector<int> present = servers(model, true), gone = servers(model, false);
    // The same choice as for hostnames. Six slots are split between the two lists, so the one
    // picked from is never empty.
    bool remove = !present.empty() && (gone.empty() || coin(rng));
    int s = any(rng, remove ? present : gone);
    const std::string path = serverPath(s);
    if (remove) {
        // The clients that named it by path lose both references.
        Op op = modify("server delete", {},
                       [=](Model &m) {
                           m.servers[s - 1].present = false;
                           for (Client &client : m.clients)
                               if (client.server == serverPath(s))
                                   client.server = client.xServer = "";
                       },
                       {});
        // Replaces the bare "set" that modify put there.
        op.words = {"delete", path};
        return op;
    }
    std::string interval = std::to_string(pick(rng, 30, 3600));
    // The server returns with its first Name and the service of its slot, but with a new interval.
    // Clients that lost their references on deletion stay without a server until another request
    // gives them one.
    return modify("server re-creation",
                  {path + "Enable=true", path + "Name=srv" + std::to_string(s), path + "ServiceName=" + serviceOf(s),
                   path + "CheckInterval=" + interval},
                  [=](Model &m) {
                      m.servers[s - 1] = Server{true, true, "srv" + std::to_string(s), serviceOf(s), interval};
                  },
                  {path});
}

Op wanEvent(Rng &rng)
{
    int i = pick(rng, 1, kInterfaces);
    Op op;
    op.kind = "WAN up or down";
    op.interface = interfaceName(i);
    // Each interface has three addresses of its own: the last number is 11 to 13 for the first and
    // 21 to 23 for the second. With so few, the same address often comes again, and the two
    // interfaces never share one.
    op.address = "203.0.113." + std::to_string(10 * i + pick(rng, 1, 3));
    // Up and down events carry the same fields. No apply is set; interface and address are stored
    // in the operation beside the words.
    op.words = {"notify", coin(rng) ? "wan-up" : "wan-down", "conn_ifname=" + op.interface, "ipaddr=" + op.address};
    return op;
}

Op get(Rng &rng, const Model &model);

// A report as a running ez-ipupdate makes it, about its hostname or its client, with its own pid
// (filled in when it is sent); a get when no ez-ipupdate runs.
Op statusReport(Rng &rng, const Model &model, unsigned long serial)
{
    // Taken from what the model wants to run, so only hostnames with an ez-ipupdate of their own
    // can be the source of a report.
    const std::multiset<std::string> running = model.wanted().ezIpupdate;
    std::vector<std::pair<int, int>> from;
    for (auto ch : hostnames(model, true))
        if (running.count(hostnamePath(ch.first, ch.second)) != 0)
            from.push_back(ch);
    if (from.empty())
        return get(rng, model);
    auto ch = any(rng, from);
    int c = ch.first;
    static const char *const kStatus[] = {"Connecting", "Updated", "Error"};
    // The report may be about the client or the hostname, but in both cases the error is expected
    // on the client, and pidOf names the hostname whose program sends it.
    std::string target = coin(rng) ? clientPath(c) : hostnamePath(c, ch.second);
    std::string error = "e" + value(rng, serial);
    Op op;
    op.kind = "status report";
    // The Status sent is not kept in the model, so expected() has nothing to say about it; only
    // LastError is followed.
    op.words = {"notify", "status", "obj_name=" + target, std::string("Status=") + kStatus[pick(rng, 0, 2)],
                "LastError=" + error};
    op.pidOf = hostnamePath(c, ch.second);
    op.apply = [=](Model &m) {
        m.clients[c - 1].lastError = error;
        // From now on expected() lists the error for a provisioned client too.
        m.clients[c - 1].hasLastError = true;
    };
    op.readBack = {clientPath(c)};
    return op;
}

Op get(Rng &rng, const Model &model)
{
    std::vector<std::string> paths;
    for (int c : clients(model, true))
        paths.push_back(clientPath(c));
    for (auto ch : hostnames(model, true))
        paths.push_back(hostnamePath(ch.first, ch.second));
    for (int s : servers(model, true))
        paths.push_back(serverPath(s));
    Op op;
    op.kind = "get";
    // The list cannot be empty, because a client is always there. Only present objects are in it,
    // so the get asks for something that exists.
    std::string path = any(rng, paths);
    op.words = {"get", path};
    op.readBack = {path};
    return op;
}

Op logLevel(Rng &rng)
{
    static const char *const kSettings[] = {"0", "31", "51", "71", "32", "52", "72", "73", "12"};
    Op op;
    op.kind = "log-level change";
    // The last index comes from the size of the table, so a setting can be added without a change
    // here.
    op.words = {"loglevel", kSettings[pick(rng, 0, sizeof kSettings / sizeof kSettings[0] - 1)]};
    return op;
}

} // namespace

Op nextOp(std::mt19937 &rng, const Model &model, unsigned long serial)
{
    // Weights out of 100.
    static const struct {
        int weight;
        // Every maker has to fit this one signature. The lambdas in the table drop the arguments
        // their maker does not take; they capture nothing, so they convert to plain function
        // pointers.
        Op (*make)(Rng &, const Model &, unsigned long);
    } kMix[] = {
        {9, [](Rng &r, const Model &m, unsigned long) { return get(r, m); }},
        {10, statusReport},
        {4, [](Rng &r, const Model &, unsigned long) { return logLevel(r); }},
        {9, refusedModify},
        {3, hostRefusal},
        {11, clientModify},
        {3, noipClientSwitch},
        {7, hostnameModify},
        {3, serverModify},
        {3, serverSwitch},
        {4, serverRename},
        {4, pairModify},
        {10, hostnameDeleteOrCreate},
        {4, serverDeleteOrCreate},
        {5, provision},
        {11, [](Rng &r, const Model &, unsigned long) { return wanEvent(r); }},
    };
    // Weights are taken off the roll until it reaches 0 or less. A roll of 20 becomes 11 after
    // get, 1 after the status report and -3 at the log level, which is chosen. Actual shares
    // differ a little, because some makers fall back to another kind.
    int roll = pick(rng, 1, 100);
    for (const auto &kind : kMix)
        if ((roll -= kind.weight) <= 0)
            return kind.make(rng, model, serial);
    // The weights add up to 100, so the loop returns for every roll. This line would be reached
    // only if they added up to less; anyone who changes one weight should adjust another.
    return wanEvent(rng);
}

} // namespace soak
