// SPDX-License-Identifier: MIT
// The daemon's table of the model against what is made of it: the ranges the get refuses, the
// host's lookups, the table's own rules (unique ids, access that matches the writers, names that
// name rows), and every value the library writes into an enumerated parameter.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/data_model.h"
#include "model/model_store.h"
#include "model/schema.h"
#include "unit/fault_sweep.h"
#include "utils/model_ids.h"

namespace {

bool ownRowHas(int id)
{
    for (const DmParam &row : DM_PARAMS)
        if ((row.flags & DM_OWN) && row.id == id)
            return true;
    return false;
}

// The path of instance 1 of the row's object.
std::string instancePath(const DmParam &row)
{
    std::string path = row.object;
    for (size_t at; (at = path.find("{i}")) != std::string::npos;)
        path.replace(at, 3, "1");
    return path;
}

TEST(ModelTable, TheGetRefusesExactlyTheIdsOfTheLibrarysOwnRows)
{
    for (int id = -1; id <= 300; ++id)
        EXPECT_EQ(model::isParameterId(static_cast<int16_t>(id)), ownRowHas(id)) << id;
}

TEST(ModelTable, TheHostLooksEveryRowUpByPathNameAndId)
{
    for (const DmParam &row : DM_PARAMS) {
        SCOPED_TRACE(std::string(row.object) + row.name);
        EXPECT_EQ(servd::objectIdOf(instancePath(row)), row.oid);
        EXPECT_EQ(servd::paramIdOf(row.oid, row.name), row.id);
        EXPECT_STREQ(servd::paramNameOf(row.oid, row.id), row.name);
        EXPECT_EQ(servd::isMultiInstance(row.oid), std::string(row.object).find("{i}") != std::string::npos);
    }
    EXPECT_EQ(servd::tableObjectIdOf("Device.DynamicDNS.Client.1.Hostname."), DM_OBJ_HOSTNAME);
    EXPECT_EQ(servd::tableObjectIdOf("Device.DynamicDNS."), 0);
    EXPECT_EQ(servd::paramIdOf(DM_OBJ_CLIENT, "Colour"), 0);
}

TEST(ModelTable, IdsAreUniqueAndAccessMatchesTheWriters)
{
    std::set<int> ids, oids;
    for (const DmParam &row : DM_PARAMS) {
        SCOPED_TRACE(std::string(row.object) + row.name);
        EXPECT_TRUE(ids.insert(row.id).second) << "parameter id given twice";
        oids.insert(row.oid);
        // A parameter id follows its object's id: 2 to 4 belong to object 1, 6 to 14 to object 5.
        EXPECT_GT(row.id, row.oid);
        // What a configuration may write it writes; a read-only one has one writer.
        EXPECT_EQ(row.access == DM_WRITABLE, (row.writers & DM_BY_CONFIG) != 0);
        if (row.access == DM_READ_ONLY) {
            EXPECT_TRUE(row.writers == DM_BY_DAEMON || row.writers == DM_BY_LIBRARY);
        }
        // Only strings and unsignedInts have a bound, and every unsignedInt has one.
        if (row.type == DM_UNSIGNED_INT) {
            EXPECT_NE(row.max, 0u);
        } else if (row.type != DM_STRING) {
            EXPECT_EQ(row.max, 0u);
        }
    }
    for (int oid : oids)
        EXPECT_EQ(ids.count(oid), 0u) << "object id " << oid << " is also a parameter id";
}

std::vector<std::string> listOf(const char *const *list)
{
    std::vector<std::string> out;
    for (; list && *list; ++list)
        out.push_back(*list);
    return out;
}

const DmObject *objectRow(uint16_t oid)
{
    for (const DmObject &object : DM_OBJECTS)
        if (object.oid == oid)
            return &object;
    return nullptr;
}

const DmParam *paramRow(uint16_t oid, const std::string &name)
{
    for (const DmParam &row : DM_PARAMS)
        if (row.oid == oid && name == row.name)
            return &row;
    return nullptr;
}

// The row of a pattern path ("Device.DynamicDNS.Server.{i}.SupportedProtocols").
const DmParam *rowAt(const std::string &path)
{
    for (const DmParam &row : DM_PARAMS)
        if (path == std::string(row.object) + row.name)
            return &row;
    return nullptr;
}

// The object a pattern lies directly below: its path without the last name (and its "{i}.").
const DmObject *parentOf(const DmObject &object)
{
    const DmObject *parent = nullptr;
    for (const DmObject &o : DM_OBJECTS) {
        size_t n = strlen(o.path);
        if (&o != &object && strncmp(o.path, object.path, n) == 0 && (!parent || n > strlen(parent->path)))
            parent = &o;
    }
    return parent;
}

TEST(ModelTable, EveryNameInTheTableNamesARowOfIt)
{
    for (const DmObject &object : DM_OBJECTS) {
        SCOPED_TRACE(object.path);
        // A table is counted by its parent and enabled by a boolean of its own; its keys are its own.
        if (object.numEntries) {
            const DmObject *parent = parentOf(object);
            ASSERT_NE(parent, nullptr);
            const DmParam *count = paramRow(parent->oid, object.numEntries);
            ASSERT_NE(count, nullptr) << object.numEntries;
            EXPECT_EQ(count->type, DM_UNSIGNED_INT);
            EXPECT_EQ(count->access, DM_READ_ONLY);
        }
        if (object.enable) {
            const DmParam *enable = paramRow(object.oid, object.enable);
            ASSERT_NE(enable, nullptr) << object.enable;
            EXPECT_EQ(enable->type, DM_BOOLEAN);
        }
        for (const DmUniqueKey *key = object.keys; key && key->params; ++key) {
            std::string params = key->params;
            for (size_t at = 0, comma; at <= params.size(); at = comma + 1) {
                comma = std::min(params.find(',', at), params.size());
                const DmParam *row = paramRow(object.oid, params.substr(at, comma - at));
                ASSERT_NE(row, nullptr) << key->params;
                EXPECT_FALSE(row->flags & DM_LIST) << "a list is no key";
            }
        }
        EXPECT_EQ(object.maxEntries > 1, std::string(object.path).rfind("{i}.") + 4 == strlen(object.path));
    }
    for (const DmParam &row : DM_PARAMS) {
        SCOPED_TRACE(std::string(row.object) + row.name);
        const DmObject *object = objectRow(row.oid);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->path, row.object);
        // What the library serves lies in an object it serves, and nothing of another object.
        EXPECT_EQ(row.flags & DM_OWN, object->flags & DM_OWN);
        if (row.ref) {
            bool table = false;
            for (const DmObject &o : DM_OBJECTS)
                table = table || (strcmp(o.path, row.ref) == 0 && o.maxEntries > 1);
            EXPECT_TRUE(table) << row.ref << " is no table of the table";
            EXPECT_EQ(row.type, DM_STRING);
        }
        if (row.enumRef) {
            ASSERT_NE(rowAt(row.enumRef), nullptr) << row.enumRef;
            EXPECT_TRUE(rowAt(row.enumRef)->flags & DM_LIST) << "the values are a list";
        }
        if (row.flags & DM_LIST) {
            EXPECT_EQ(row.type, DM_STRING);
        }
        // What the library writes of its own is some of the enumeration, in its order.
        std::vector<std::string> values = listOf(row.values), written = listOf(row.written);
        size_t at = 0;
        for (const std::string &w : written) {
            while (at < values.size() && values[at] != w)
                ++at;
            EXPECT_LT(at++, values.size()) << w << " is none of the values, or out of their order";
        }
        EXPECT_TRUE(written.empty() || (row.writers & DM_BY_LIBRARY));
        EXPECT_TRUE(!(row.flags & DM_REPORTED) || row.writers == DM_BY_LIBRARY);
        // A vendor parameter is described here, a standard one by the Forum; a difference has its reason.
        EXPECT_EQ(row.description != nullptr, strncmp(row.name, "X_", 2) == 0);
        EXPECT_EQ(row.why != nullptr, row.differs != 0);
    }
}

// The write-backs of one call, by row: "path name=value #id" lines read back.
struct Written {
    const DmParam *row;
    std::string path, value;
};

std::vector<Written> enumeratedWrites(const std::vector<std::string> &lines)
{
    std::vector<Written> out;
    for (const std::string &line : lines) {
        size_t space = line.find(' '), equals = line.find('=', space), hash = line.rfind(" #");
        if (space == std::string::npos || equals == std::string::npos || hash == std::string::npos || hash < equals)
            continue;
        const std::string path = line.substr(0, space), name = line.substr(space + 1, equals - space - 1);
        const DmParam *row = paramRow(servd::objectIdOf(path), name);
        if (!row || !row->values)
            continue;
        EXPECT_EQ(std::to_string(row->id), line.substr(hash + 2)) << line << ": written with another id";
        out.push_back({row, path, line.substr(equals + 1, hash - equals - 1)});
    }
    return out;
}

bool isOneOf(const std::string &value, const char *const *list)
{
    for (; list && *list; ++list)
        if (value == *list)
            return true;
    return false;
}

TEST(ModelTable, TheLibraryWritesOnlyEnumeratedValuesAndAReportAsItCame)
{
    using namespace faultsweep;
    using namespace testsupport;
    // Every way the library writes a Status of its own: the cycle of init, of a modify (which also
    // validates: the deletion of a client's server) and of the WAN notifications, each with every
    // start failing in turn; the deletion of a WAN connection.
    auto operation = [](const char *name, uint32_t ops, uint32_t notifyId,
                        std::function<void(ObjListBuilder &)> request,
                        std::vector<std::pair<std::string, std::string>> notify) {
        return Operation{name, ops, notifyId, std::move(request), std::move(notify), "", {}, {}, 0};
    };
    const Operation ownWrites[] = {
        operation("Init", SL_OP_INIT, 0, nullptr, {}),
        operation("Modify", SL_OP_MODIFY, 0,
                  [](ObjListBuilder &r) {
                      r.object(kS1, DM_OBJ_SERVER, OBJ_FLAG_DELETE)
                          .object(kC2, DM_OBJ_CLIENT)
                          .param("Enable", DM_CLIENT_ENABLE, "false");
                  },
                  {}),
        operation("Modify", SL_OP_MODIFY, 0,
                  [](ObjListBuilder &r) {
                      r.object(kC1H1, DM_OBJ_HOSTNAME).param("Name", DM_HOSTNAME_NAME, "new.example.org");
                  },
                  {}),
        operation("WanUp", SL_OP_NOTIFY, NOTIFY_WAN_UP, nullptr, {{"conn_ifname", "eth1"}, {"ipaddr", "10.0.0.9"}}),
        operation("WanDown", SL_OP_NOTIFY, NOTIFY_WAN_DOWN, nullptr, {{"conn_ifname", "eth1"}}),
        operation("WanDeletion", SL_OP_NOTIFY, NOTIFY_WAN_DEL, nullptr, {{"conn_ifname", "eth1"}}),
    };
    std::map<const DmParam *, std::set<std::string>> seen;
    for (const Operation &op : ownWrites) {
        for (int failedStart = 0;; ++failedStart) {
            SCOPED_TRACE(std::string(op.name) + ", start " + std::to_string(failedStart) + " failing");
            Outcome outcome = runOnce(op, kCalloc, 0, failedStart);
            for (const Written &w : enumeratedWrites(outcome.writes)) {
                EXPECT_TRUE(isOneOf(w.value, w.row->written))
                    << w.path << w.row->name << "=" << w.value << " is none of the values the table says it writes";
                seen[w.row].insert(w.value);
            }
            if (failedStart >= static_cast<int>(outcome.spawns.size()))
                break;
        }
    }
    // The walk reached every value the table says the library writes: no way of writing is missed.
    for (const DmParam &row : DM_PARAMS) {
        std::vector<std::string> written = listOf(row.written);
        EXPECT_EQ(seen[&row], std::set<std::string>(written.begin(), written.end())) << row.object << row.name;
    }

    // A report is written as it came, also a value outside the enumeration, to the rows that say so.
    struct Report {
        std::string object, status, lastError;
    } reports[] = {
        {kC1, "Updated", "NO_ERROR"},
        {kC1H1, "Authenticating", "DNS_ERROR"},
        {kC2, "Stalled", "X_QUORVA-COM_Refused"},
    };
    for (const Report &r : reports) {
        SCOPED_TRACE(r.object + " " + r.status);
        Operation op =
            operation("StatusReport", SL_OP_NOTIFY, NOTIFY_STATUS_UPDATE, nullptr,
                      {{"obj_name", r.object}, {"Status", r.status}, {"LastError", r.lastError}, {"Pid", "42"}});
        std::vector<Written> writes = enumeratedWrites(runOnce(op).writes);
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_STREQ(writes[0].row->name, "Status");
        EXPECT_EQ(writes[0].value, r.status);
        EXPECT_STREQ(writes[1].row->name, "LastError");
        EXPECT_EQ(writes[1].value, r.lastError);
        for (const Written &w : writes) {
            EXPECT_EQ(w.row->oid, DM_OBJ_CLIENT) << w.path;
            EXPECT_TRUE(w.row->flags & DM_REPORTED) << w.row->name << " is written as reported";
        }
    }
}

} // namespace
