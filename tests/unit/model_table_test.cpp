// SPDX-License-Identifier: MIT
// The daemon's table of the model against what is made of it: the ranges the get refuses, the
// host's lookups, and the table's own rules (unique ids, access that matches the writers).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "framework/data_model.h"
#include "model/model_store.h"
#include "model/schema.h"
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

} // namespace
