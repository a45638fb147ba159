// SPDX-License-Identifier: MIT
// The respawn cycle's working list, read once: its clients, servers and hostnames in list order with
// the values the walks read of them, the servers by Name, each client's hostnames, and where the
// write-backs of each client and hostname stand in the request's list. The walks look up what they
// need instead of walking the whole list for every client and server.
#ifndef VOZIRORUZ_SL_RESPAWN_INDEX_H
#define VOZIRORUZ_SL_RESPAWN_INDEX_H

#include <stddef.h>
#include <stdint.h>

#include <string_view>

#include "framework/help_objlist.h"
#include "sl/launch.h"
#include "sl/respawn_values.h"
#include "utils/list_entries.h"

namespace respawn {

// The hash the index keys Names and paths (without their final dot) by.
uint32_t hashOf(std::string_view text);

// Each entry holds its object's values as read without a word to the log (read: 0, or the code of
// its Enable); a deleted one is read too, but never looked at. Entries chain by their index in
// their own table.
struct IndexedClient {
    ClientValues values;
    int read;
    uint32_t path;       // of its write-backs and hostnames; none for a deleted client
    uint32_t servers;    // the first of the enabled servers of its Name whose Enable reads
    int8_t takesAddress; // whether it takes a notified address: -1 until a walk asks
    int walkStarts;      // the starts of the walk that went through it; -1 until one did
};

struct IndexedServer {
    ServerValues values;
    Intervals numbers;
    const launch::ClientProgram *program; // its ServiceName's, looked up once for all its starts
    int read;
    uint32_t next; // in its chain: the servers of its Name, or those every client meets
};

struct IndexedHostname {
    HostnameValues values;
    int read;
    uint32_t path;         // of its write-backs, once it was written
    uint32_t next;         // the next hostname of its client
    uint32_t clientBefore; // the last client before it in the list, while the index is made
};

// An object's entry as the index makes it, for the walks that meet it without one: read quietly,
// in no chain, with no path.
void readEntry(ObjList &obj, IndexedClient &client);
void readEntry(ObjList &obj, IndexedServer &server);
void readEntry(ObjList &obj, IndexedHostname &host);

// The block the index lives in, one per cycle: null when there is no memory for it; freeing null
// does nothing. In a file of its own, so that a test can link a twin of both that fails.
void *indexBlock(size_t bytes);
void freeIndexBlock(void *block);

class Index {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // Reads the working list and where its paths stand in the request's list (null: none yet).
    // Not built when the list holds no client or more objects than its indices hold (2^24), when
    // the block cannot be had, or when a hostname belongs to two clients (whose paths are one below
    // the other): the walks then go over the list itself.
    Index(ObjList *list, ObjList *requestList);
    ~Index();
    Index(const Index &) = delete;
    Index &operator=(const Index &) = delete;

    bool built() const { return block_ != nullptr; }

    // The Client objects in list order, deleted ones included.
    IndexedClient *begin() { return clients_; }
    IndexedClient *end() { return clients_ + clientCount_; }

    // The first of the servers every client's walk meets: deleted, or with an Enable that is no
    // boolean. Its chain, like that of a client's servers, runs in list order.
    uint32_t firstServerForAll() const { return forAll_; }
    const IndexedServer &server(uint32_t at) const { return servers_[at]; }

    // The client's hostnames in list order, deleted ones included.
    uint32_t firstHostnameOf(const IndexedClient &client) const
    {
        return client.path == kNone ? kNone : keys_[client.path].first;
    }
    IndexedHostname &hostname(uint32_t at) { return hostnames_[at]; }

    // Where the write-backs of a live object stand in the request's list; null for a deleted one
    // and without the index.
    listentries::PathHint *written(const IndexedClient &client)
    {
        return client.path == kNone ? nullptr : &keys_[client.path].written;
    }
    listentries::PathHint *written(IndexedHostname &host);

private:
    // A text the walks look up: a path of a live client, of a hostname that was written or of an
    // object of the request's list, or a server Name. The write-backs of a path's objects go to
    // one object of the request's list, and a client of it owns the hostnames below it.
    struct Key {
        std::string_view text;
        uint32_t hash;
        bool name;      // a server Name, else a path
        bool client;    // a path a live client has
        uint32_t first; // of the hostnames below the path, or of the Name's servers, in list order
        listentries::PathHint written;
    };
    bool build(ObjList *list, ObjList *requestList);
    // The key's entry, made when add says so; kNone for none.
    uint32_t keyOf(std::string_view text, bool name, bool add);
    bool ownerOf(std::string_view hostPath, uint32_t likely, uint32_t &owner);

    void *block_ = nullptr;
    IndexedClient *clients_ = nullptr;
    size_t clientCount_ = 0;
    IndexedServer *servers_ = nullptr;
    IndexedHostname *hostnames_ = nullptr;
    Key *keys_ = nullptr;
    uint32_t keyCount_ = 0;
    // An open-addressed table of key index + 1 (0: free), its size a power of two less one.
    uint32_t *slots_ = nullptr;
    uint32_t mask_ = 0;
    uint32_t forAll_ = kNone;
    bool nested_ = false; // a live client's path lies below another's
    // The lengths of the clients' paths, so a hostname looks only where a client's path may end.
    uint32_t clientLengths_[OBJ_NAME_LEN / 32] = {};
};

} // namespace respawn

#endif
