// SPDX-License-Identifier: MIT
// The respawn cycle's failures: an Enable that is no boolean, lists that cannot be made or fetched,
// failing writes and starts, and the result they leave.
#include "unit/respawn_fixture.h"

#include <functional>

#include "utils/list_owner.h"

using namespace testsupport;
using Lines = std::vector<std::string>;

// Each case spoils one Enable in an otherwise good model and expects the cycle to end there with
// -217. Starts made before the bad value was read stay made, and the second client's start never
// comes. A bad client therefore shows no start at all, while a bad second hostname or an unmatched
// server is met only after the first client's hostname has started.
TEST_F(RespawnTest, EnableThatIsNoBooleanEndsTheCycle)
{
    struct Case {
        const char *what;
        std::function<void(servd::ModelStore &)> change;
        const char *owner; // of the Enable that does not read
        Lines starts;
    } cases[] = {
        {"client", [](servd::ModelStore &m) { m.set(kC1, "Enable", "maybe"); }, kC1, {}},
        // Server.1 matches and starts first; Server.2 fails although its Name matches no client.
        {"server that does not even match",
         [](servd::ModelStore &m) { m.set(kS2, "Enable", "maybe"), m.set(kS2, "Name", "other"); },
         kS2,
         {kStartC1H1}},
        {"second hostname", [this](servd::ModelStore &) { addHostname(kC1H2, "b", "yes"); }, kC1H2, {kStartC1H1}},
        // Past the servers a cycle reads once and keeps: read, and failing, all the same.
        {"server far down the list",
         [this](servd::ModelStore &m) {
             // With Server.1 from startOver() this makes forty servers. The added ones are named
             // s2 to s40, so the client still matches "dyn" on Server.1 and the spoiled entry is
             // the last one.
             for (int i = 2; i <= 40; ++i)
                 addServer("Device.DynamicDNS.Server." + std::to_string(i) + ".", "s" + std::to_string(i));
             m.set("Device.DynamicDNS.Server.40.", "Enable", "maybe");
         },
         "Device.DynamicDNS.Server.40.",
         {kStartC1H1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both operations must fail alike; they differ only in the error record, which is expected
        // for modify and not for init.
        for (uint32_t ops : {SL_OP_INIT, SL_OP_MODIFY}) {
            startOver();
            // A second, valid client whose start would show up if the cycle carried on past the
            // failure.
            addClient(kC2);
            addHostname(kC2H1, "later");
            c.change(model());
            // startOver() replaces the model but leaves the recorder and the log alone. Without
            // these two clears, the counts of exactly one line would include earlier passes.
            recorder.clear();
            log->clear();
            ObjListBuilder change; // touches nothing the cycle fails on
            change.object(kS1, 20).param("Alias", 23, "main");
            EXPECT_EQ(run(ops, ops == SL_OP_MODIFY ? &change : nullptr), -217) << c.what;
            EXPECT_EQ(starts(), c.starts) << c.what << " ops " << ops;
            EXPECT_EQ(cycleLines("Error[-217]:Invalid Parameter value\n"), 1u) << c.what;
            EXPECT_EQ(log->syslogCount("}:Error: Reading Bool Val ["), 1u) << c.what;
            Lines records;
            // The record names the object whose Enable did not read, not Server.1, which the
            // request changed.
            if (ops == SL_OP_MODIFY)
                records.push_back(writeBack(c.owner, "Enable", "Invalid Parameter value", -217));
            EXPECT_EQ(errorRecords(), records) << c.what << " ops " << ops;
        }
    }
}

// Goes through the entry point instead of calling the cycle directly. The hostname's bad Enable
// gives -217, and the one list reported to the daemon holds the cycle's record without the
// request's Username. The programs are stopped once and none is started after that.
TEST_F(RespawnTest, FailedModifyIsRolledBackWithTheCyclesRecord)
{
    addServer(kS1, "dyn");
    addClient(kC1);
    addHostname(kC1H1, kHome);
    model().set(kC1H1, "Enable", "maybe");
    ObjListBuilder change;
    change.object(kC1, 5).param("Username", 12, "bob");
    call(SL_OP_MODIFY, &change);
    EXPECT_EQ(request().result, -217);
    ASSERT_EQ(daemon.reported().size(), 1u);
    EXPECT_EQ(writeBacks(daemon.reported()[0]), (Lines{writeBack(kC1H1, "Enable", "Invalid Parameter value", -217)}));
    EXPECT_EQ(events(), stopsOfTheTable());
}

// Sets two kinds of failure side by side. A start that fails is written as Error on the hostname
// and its client, and the cycle goes on to result 0. A Status that cannot be written ends the
// cycle with -1, before any later start or write.
TEST_F(RespawnTest, FailedStartMarksErrorAndRefusesNothing)
{
    addServer(kS1, "dyn");
    addClient(kC1);
    addHostname(kC1H1, "a");
    addHostname(kC1H2, "b");
    addClient(kC2);
    model().set(kC2, "Enable", "false"); // its Disabled write comes after both starts

    // Objects the fetch itself adds come before the write-backs' own.
    long fetchObjects;
    {
        // Runs the cycle's fetch once by itself to count the objects it adds. The model must not
        // change between this count and the runs below, or the injected failure would hit a
        // different object.
        utils::ListOwner probe(newListHead());
        char block[GET_BLOCK_LEN] = {};
        kivhelper_reset();
        daemon.callbacks()->getObjList(probe.get(), block, "Device.DynamicDNS.", GET_OPT_SUBTREE, nullptr);
        fetchObjects = kivhelper_calls(KIV_CALL_ADD_OBJ);
    }
    const std::string c1(kC1), c2(kC2), h1(kC1H1), h2(kC1H2);
    struct Case {
        const char *what;
        int failStart;   // nth start fails with -5 (0: none)
        long failObject; // nth object the write-backs add fails (0: none)
        int result;
        // A failed start or write still has its line here, because both are recorded before their
        // outcome is known. Object 1 of the write-backs is the client's Connecting and object 2
        // the hostname's Error, so failing object 2 needs a failed first start as well.
        Lines timeline;
        const char *line;
    } cases[] = {
        {"all well", 0, 0, 0, startOf(c1, h1) + startOf(c1, h2) + Lines{"write " + c2 + " Status=Disabled"}, nullptr},
        // The client keeps its Error: the start of its second hostname does not make it Connecting.
        {"first start fails", 1, 0, 0,
         startOf(c1, h1) + Lines{"write " + h1 + " Status=Error", "write " + c1 + " Status=Error",
                                 "start ez-ipupdate " + h2, "write " + c2 + " Status=Disabled"},
         nullptr},
        {"last start fails", 2, 0, 0,
         startOf(c1, h1) + startOf(c1, h2) +
             Lines{"write " + h2 + " Status=Error", "write " + c1 + " Status=Error",
                   "write " + c2 + " Status=Disabled"},
         nullptr},
        {"the hostname's Error cannot be written", 1, 2, -1, startOf(c1, h1) + Lines{"write " + h1 + " Status=Error"},
         "}:Error[-1]:Updating Status of Object[Device.DynamicDNS.Client.1.Hostname.1.].Status\n"},
        {"the Connecting write fails",
         0,
         1,
         -1,
         {"write " + c1 + " Status=Connecting"},
         "}:Error[-1]:Updating Status of Object[Device.DynamicDNS.Client.1.].Status\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        recorder.clear();
        log->clear();
        recorder.failSpawn(c.failStart, -5, 0);
        kivhelper_reset();
        // The count runs on from the fetch: if that added 5 objects, failObject 2 fails the 7th
        // addition.
        kivhelper_failAt(KIV_CALL_ADD_OBJ, c.failObject ? fetchObjects + c.failObject : 0);
        EXPECT_EQ(run(SL_OP_INIT), c.result);
        // Disarms the failure so that nothing after the run meets it.
        kivhelper_reset();
        EXPECT_EQ(timeline(), cycleStops() + c.timeline); // init stops before its first start
        if (c.line) {
            EXPECT_EQ(log->syslogCount(c.line), 1u);
        }
    }
}

TEST_F(RespawnTest, ModifyIsCommittedWhenAStartFails)
{
    addServer(kS1, "dyn");
    addClient(kC1);
    addHostname(kC1H1, kHome);
    ObjListBuilder change;
    change.object(kC1, 5).param("Username", 12, "bob");
    recorder.failSpawn(1, -5, 256);
    call(SL_OP_MODIFY, &change);
    EXPECT_EQ(request().result, 0);
    EXPECT_TRUE(daemon.reported().empty());
    EXPECT_EQ(writes(), (Lines{writeBackOf(kC1, "Username", "bob"), writeBackOf(kC1, "Status", "Error"),
                               writeBackOf(kC1H1, "Status", "Error")}));
    EXPECT_EQ(log->syslogCount("}:dyndns process failed to start nRet = [-5] nChildStatus [256]\n"), 1u);
    EXPECT_EQ(log->syslogCount("}:Operation is not successfull, requesting rollback\n"), 0u);
}

TEST_F(RespawnTest, WorkingListThatCannotBeMadeOrFetchedEndsTheCycle)
{
    addServer(kS1, "dyn");
    addClient(kC1);
    addHostname(kC1H1, kHome);
    ObjListBuilder change;
    change.object(kC1, 5).param("Username", 12, "bob");

    kivhelper_failAt(KIV_CALL_CALLOC, 1);
    EXPECT_EQ(run(SL_OP_MODIFY, &change), -1);
    kivhelper_reset();
    EXPECT_TRUE(daemon.queries().empty());
    EXPECT_EQ(log->syslogCount("voziroruz{HELP_CREATE_OBJ, "), 1u);
    EXPECT_EQ(log->syslogCount("}:Memory allocation failure during Object creation.\n"), 1u);

    ObjListBuilder again;
    again.object(kC1, 5).param("Username", 12, "bob");
    daemon.failQuery(1, -77);
    EXPECT_EQ(run(SL_OP_MODIFY, &again), -1);
    EXPECT_EQ(log->syslogCount("}:Servd Get Value [Device.DynamicDNS.] Failed."), 1u);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(writes(), (Lines{writeBackOf(std::string(kC1) + " flags=1", "Username", "bob")}));
}
