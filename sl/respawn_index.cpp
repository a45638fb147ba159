// SPDX-License-Identifier: MIT
// Reading the working list once into the respawn cycle's index: one walk to count, one block, one
// walk to read; then the tables of Names and paths over the entries.
#include "sl/respawn_index.h"

#include <string.h>

#include "framework/list_walk.h"
#include "utils/model_ids.h"
#include "utils/object_lookup.h"
#include "utils/text.h"

namespace respawn {

// A word at a time, the last word overlapping the one before it: paths and Names differ in their
// last bytes (instance numbers).
uint32_t hashOf(std::string_view text)
{
    using Word = uintptr_t;
    constexpr Word kOdd = sizeof(Word) == 8 ? Word(0xff51afd7ed558ccdu) : Word(0x9e3779b1u);
    const char *at = text.data();
    const size_t size = text.size();
    Word h = size;
    Word word = 0;
    size_t i = 0;
    if (size >= sizeof word) {
        for (; i + sizeof word < size; i += sizeof word) {
            memcpy(&word, at + i, sizeof word);
            h = (h ^ word) * kOdd;
            h ^= h >> 15;
        }
        memcpy(&word, at + size - sizeof word, sizeof word);
    } else if (sizeof word == 8 && size >= 4) {
        // A short Name (most are) as two halves that overlap: no loop over its bytes.
        uint32_t first, last;
        memcpy(&first, at, 4);
        memcpy(&last, at + size - 4, 4);
        word = static_cast<Word>(uint64_t{last} << 32 | first);
    } else {
        for (; i < size; ++i)
            word = word << 8 | static_cast<unsigned char>(at[i]);
    }
    // The last bytes, in the high bits of the last word, mixed down to the low ones a table uses.
    h = (h ^ word) * kOdd;
    h ^= h >> (4 * sizeof(Word));
    h *= kOdd;
    return static_cast<uint32_t>(h ^ (h >> (4 * sizeof(Word) - 3)));
}

namespace {

// Whether path lies below the other: it, a dot, more.
bool isBelow(std::string_view path, std::string_view above)
{
    return path.size() > above.size() && path[above.size()] == '.' &&
           memcmp(path.data(), above.data(), above.size()) == 0;
}

// A table of at least twice as many slots as entries, so a probe always meets a free one.
uint32_t tableMask(size_t entries)
{
    uint32_t size = 2;
    while (size < 2 * entries)
        size *= 2;
    return size - 1;
}

// Lays arrays one after the other in one block, each at its alignment.
struct Layout {
    size_t size = 0;
    template <typename T>
    size_t add(size_t count)
    {
        size = (size + alignof(T) - 1) / alignof(T) * alignof(T);
        const size_t at = size;
        size += count * sizeof(T);
        return at;
    }
};

template <typename T>
T *at(void *block, size_t offset)
{
    return reinterpret_cast<T *>(static_cast<char *>(block) + offset);
}

} // namespace

void readEntry(ObjList &obj, IndexedClient &client)
{
    client.read = gatherClient(obj, client.values, EnableReport::Quiet);
    client.path = Index::kNone;
    client.servers = Index::kNone;
    client.takesAddress = -1;
    client.walkStarts = -1;
}

void readEntry(ObjList &obj, IndexedServer &server)
{
    server.read = gatherServer(obj, server.values, EnableReport::Quiet);
    server.numbers = intervalsOf(server.values);
    server.program = launch::programFor(server.values.serviceName);
    server.next = Index::kNone;
}

void readEntry(ObjList &obj, IndexedHostname &host)
{
    host.read = gatherHostname(obj, host.values, EnableReport::Quiet);
    host.path = Index::kNone;
    host.next = Index::kNone;
    host.clientBefore = Index::kNone;
}

Index::Index(ObjList *list, ObjList *requestList)
{
    if (!build(list, requestList)) {
        freeIndexBlock(block_);
        block_ = nullptr;
    }
}

Index::~Index()
{
    freeIndexBlock(block_);
}

bool Index::build(ObjList *list, ObjList *requestList)
{
    size_t clients = 0, servers = 0, hostnames = 0, requested = 0;
    for (ObjList &obj : framework::objects(list)) {
        switch (obj.oid) {
        case model::kClientOid:
            ++clients;
            break;
        case model::kServerOid:
            ++servers;
            break;
        case model::kHostnameOid:
            ++hostnames;
            break;
        default:
            break;
        }
    }
    for (ObjList &obj : framework::objects(requestList)) {
        (void)obj;
        ++requested;
    }
    // Without clients there is nothing to walk; past this many, the indices and sizes would not hold.
    const size_t keys = clients + servers + hostnames + requested;
    if (clients == 0 || keys > (size_t{1} << 24))
        return false;

    Layout layout;
    const size_t clientsAt = layout.add<IndexedClient>(clients);
    const size_t serversAt = layout.add<IndexedServer>(servers);
    const size_t hostnamesAt = layout.add<IndexedHostname>(hostnames);
    const size_t keysAt = layout.add<Key>(keys);
    mask_ = tableMask(keys);
    const size_t slotsAt = layout.add<uint32_t>(mask_ + size_t{1});
    block_ = indexBlock(layout.size);
    if (!block_)
        return false;
    clients_ = at<IndexedClient>(block_, clientsAt);
    servers_ = at<IndexedServer>(block_, serversAt);
    hostnames_ = at<IndexedHostname>(block_, hostnamesAt);
    keys_ = at<Key>(block_, keysAt);
    slots_ = at<uint32_t>(block_, slotsAt);
    memset(slots_, 0, (mask_ + size_t{1}) * sizeof(uint32_t));

    // The entries in list order, each object read once. A hostname notes the last client before
    // it, most often its own.
    size_t c = 0, s = 0, h = 0;
    for (ObjList &obj : framework::objects(list)) {
        if (obj.oid == model::kClientOid) {
            readEntry(obj, clients_[c++]);
        } else if (obj.oid == model::kServerOid) {
            readEntry(obj, servers_[s++]);
        } else if (obj.oid == model::kHostnameOid) {
            readEntry(obj, hostnames_[h]);
            hostnames_[h++].clientBefore = static_cast<uint32_t>(c - 1); // kNone before the first
        }
    }
    clientCount_ = clients;

    // Backwards, each put first in its chain, so that the chains run in list order.
    for (size_t i = servers; i-- > 0;) {
        IndexedServer &server = servers_[i];
        if (lookup::deletes(*server.values.obj) || server.read != 0) {
            server.next = forAll_;
            forAll_ = static_cast<uint32_t>(i);
            continue;
        }
        // A disabled server and one without a Name serve no client: no walk meets them.
        if (!server.values.enabled || !server.values.name.data())
            continue;
        Key &name = keys_[keyOf(server.values.name, true, true)];
        server.next = name.first;
        name.first = static_cast<uint32_t>(i);
    }

    for (size_t i = 0; i < clients; ++i) {
        IndexedClient &client = clients_[i];
        if (lookup::deletes(*client.values.obj))
            continue;
        const std::string_view path = client.values.path;
        client.path = keyOf(path, false, true);
        keys_[client.path].client = true;
        if (path.size() < OBJ_NAME_LEN)
            clientLengths_[path.size() / 32] |= uint32_t{1} << (path.size() % 32);
        if (client.read == 0) {
            const uint32_t name = keyOf(client.values.serverName, true, false);
            client.servers = name != kNone ? keys_[name].first : kNone;
        }
    }
    // Whether a client's path lies below another's: only then can a hostname belong to two.
    for (size_t i = 0; i < clients && !nested_; ++i) {
        if (clients_[i].path == kNone)
            continue;
        uint32_t above = kNone;
        nested_ = !ownerOf(keys_[clients_[i].path].text, kNone, above) || above != kNone;
    }
    for (size_t i = hostnames; i-- > 0;) {
        IndexedHostname &host = hostnames_[i];
        const uint32_t likely = host.clientBefore != kNone ? clients_[host.clientBefore].path : kNone;
        const std::string_view hostPath = nameOf(*host.values.obj, host.values.path);
        uint32_t owner = kNone;
        // No client lies below another: a hostname below the likely client has no other.
        if (!nested_ && likely != kNone && isBelow(hostPath, keys_[likely].text))
            owner = likely;
        else if (!ownerOf(hostPath, likely, owner))
            return false;
        if (owner != kNone) {
            host.next = keys_[owner].first;
            keys_[owner].first = static_cast<uint32_t>(i);
        }
    }

    // The first object of each path in the request's list is the one its write-backs find. Every
    // path of the list gets its entry, so that a path the walk writes first and finds no entry
    // for has no object there.
    for (ObjList &obj : framework::objects(requestList)) {
        const std::string_view path = text::field(obj.objName);
        if (path.empty() || path.back() != '.')
            continue;
        Key &entry = keys_[keyOf(std::string_view(path.data(), path.size() - 1), false, true)];
        if (!entry.written.obj)
            entry.written.obj = &obj;
    }
    return true;
}

uint32_t Index::keyOf(std::string_view text, bool name, bool add)
{
    const uint32_t hash = hashOf(text);
    uint32_t slot = hash & mask_;
    for (; slots_[slot] != 0; slot = (slot + 1) & mask_) {
        const Key &key = keys_[slots_[slot] - 1];
        if (key.hash == hash && key.name == name && key.text == text)
            return slots_[slot] - 1;
    }
    if (!add)
        return kNone;
    keys_[keyCount_] = Key{text, hash, name, false, kNone, listentries::PathHint{true, nullptr}};
    slots_[slot] = ++keyCount_;
    return keyCount_ - 1;
}

// The path of the live clients whose hostname this is (their path, a dot, more) into owner, kNone
// for none; false when the paths of two clients lie above it. The likely path is compared before
// any is looked up.
bool Index::ownerOf(std::string_view hostPath, uint32_t likely, uint32_t &owner)
{
    // A client's path is shorter than the hostname's, the dot after it included.
    for (size_t word = 0; word * 32 < hostPath.size(); ++word) {
        for (uint32_t bits = clientLengths_[word]; bits != 0; bits &= bits - 1) {
            const size_t length = word * 32 + static_cast<size_t>(__builtin_ctz(bits));
            if (length >= hostPath.size())
                return true;
            if (hostPath[length] != '.')
                continue;
            const std::string_view above(hostPath.data(), length); // substr() may throw
            const uint32_t found = likely != kNone && keys_[likely].text == above ? likely : keyOf(above, false, false);
            if (found == kNone || !keys_[found].client)
                continue;
            if (owner != kNone)
                return false;
            owner = found;
        }
    }
    return true;
}

listentries::PathHint *Index::written(IndexedHostname &host)
{
    if (!block_ || lookup::deletes(*host.values.obj))
        return nullptr;
    // Its entry is made when it is first written; every object of the request's list has its own.
    if (host.path == kNone)
        host.path = keyOf(host.values.path, false, true);
    return &keys_[host.path].written;
}

} // namespace respawn
