// SPDX-License-Identifier: MIT
// Client launch through the real shells and the recording stand-ins of the update programs.
#include <string.h>

#include <set>

#include "support/shells.h"
#include "unit/launch_fixture.h"

using namespace testsupport;

namespace {

// A service name that selects the program: the first of its row.
std::string firstService(const launch::ClientProgram &program)
{
    // strcspn stops at the first comma or at the terminator, so "a,b" gives "a" and a row with a
    // single service gives its whole string.
    return std::string(program.services, strcspn(program.services, ","));
}

} // namespace

TEST(StandIns, EveryProgramOfTheTableHasOne)
{
    for (const launch::ClientProgram &program : launch::programs())
        EXPECT_EQ(access(ClientRun::standIn(program.name).c_str(), X_OK), 0)
            << "no stand-in for " << program.name
            << ": add it to standin_programs in platform/clients/CMakeLists.txt, with its behaviour row in "
               "platform/clients/standin.cpp";
}

TEST_F(LaunchReal, EveryProgramOfTheTableTakesItsLineAndRecordsIt)
{
    // Sets of names, because one start can leave two records of the same program, as noip does,
    // and neither order nor repetition matters here.
    std::set<std::string> started, recorded;
    for (const launch::ClientProgram &program : launch::programs()) {
        SCOPED_TRACE(program.name);
        EXPECT_EQ(launch::start(argsFor(firstService(program))).code, 0);
        started.insert(program.name);
    }
    for (const ClientRecord &record : run_.records(started.size()))
        recorded.insert(record.program);
    EXPECT_EQ(recorded, started);
}

TEST_F(LaunchReal, EachProgramGetsItsExactArgumentVector)
{
    // Four starts in a fixed order; the record indexes below depend on it.
    DdnsLaunchArgs dyndns = argsFor("dyndns");
    DdnsLaunchArgs qdns = argsFor("qdns");
    // Numbers that differ from those of the dyndns start, one of them negative, go through the
    // same program; the expected vector is built from this same struct.
    qdns.maxRetries = 4;
    qdns.retryInterval = -7;
    qdns.checkInterval = 600;
    DdnsLaunchArgs noip = argsFor("noip");
    DdnsLaunchArgs phddns = argsFor("phddns");
    for (const DdnsLaunchArgs *args : {&dyndns, &qdns, &noip, &phddns})
        ASSERT_EQ(launch::start(*args).code, 0) << args->serviceName;

    // Four starts leave five records, because noip runs noip2 twice: -C writes the configuration
    // file, then a second command runs on it. So 0 is dyndns, 1 is qdns, 2 and 3 are noip, and 4
    // is phddns.
    std::vector<ClientRecord> records = run_.records(5);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].program, "ez-ipupdate");
    EXPECT_EQ(records[0].args, ezIpupdateArgs(dyndns));
    // The vector written out in full pins ezIpupdateArgs itself. Without it, a mistake shared by
    // that helper and the launch code would pass, and the qdns comparison relies on the helper
    // alone.
    EXPECT_EQ(records[0].args, (Args{"--service-type", "dyndns", "--user", "alice:pw", "--host", "home.example.org",
                                     "--interface", "eth1", "--retrys", "1", "--resolv-period", "30", "--period", "120",
                                     "--obj_name", "Device.DynamicDNS.Client.1.Hostname.1.", "--daemon"}));
    EXPECT_EQ(records[1].program, "ez-ipupdate");
    EXPECT_EQ(records[1].args, ezIpupdateArgs(qdns));
    EXPECT_EQ(records[2].program, "noip2");
    EXPECT_EQ(records[2].args, (Args{"-C", "-c", kNoip, "-u", "alice", "-p", "pw", "-I", "eth1", "-U", "5"}));
    EXPECT_EQ(records[3].program, "noip2");
    EXPECT_EQ(records[3].args, (Args{"-c", kNoip}));
    EXPECT_EQ(records[4].program, "phddns");
    EXPECT_EQ(records[4].args, (Args{"-c", kPhddns, "-d"}));
    // The phddns command line carries just the file's path, so the account and the interface are
    // checked in the file as the program saw it.
    EXPECT_EQ(records[4].conf, phddnsFile("alice", "pw", "eth1"));
}

TEST_F(LaunchReal, EveryValueArrivesAsOneUnchangedArgument)
{
    // A file that comes into being if a shell executes one of the touch commands embedded in the
    // values.
    const std::string marker = run_.folder() + "/injected";
    const std::string values[] = {
        "two words",
        "it's",
        "\"dq\"",
        "a;b",
        "; touch " + marker,
        "$(touch " + marker + ")",
        "`touch " + marker + "`",
        "back\\slash\\",
        "line\nbreak",
        "'; touch " + marker + "; '",
        "&& touch " + marker,
        "",
    };
    size_t expected = 0;
    std::vector<Args> want;
    std::vector<std::string> shown;
    // The quoting has to hold in each of the gateway shells, so the whole list of values is run
    // once per shell.
    for (const Shell &shell : gatewayShells()) {
        ASSERT_EQ(shellMissing(shell), "");
        setenv("SCAPI_SHELL", shell.program, 1);
        for (const std::string &v : values) {
            const char *s = v.c_str();
            DdnsLaunchArgs dyndns = argsFor("dyndns");
            // One value fills all five text fields, so a field that is quoted differently from the
            // others shows up in the same start.
            dyndns.hostName = dyndns.userName = dyndns.password = dyndns.ifName = dyndns.hostObjName = s;
            ASSERT_EQ(launch::start(dyndns).code, 0) << shell.name << ": " << v;
            want.push_back(ezIpupdateArgs(dyndns));
            DdnsLaunchArgs noip = argsFor("noip");
            noip.userName = noip.password = noip.ifName = s;
            ASSERT_EQ(launch::start(noip).code, 0) << shell.name << ": " << v;
            want.push_back(Args{"-C", "-c", kNoip, "-u", v, "-p", v, "-I", v, "-U", "5"});
            // The second noip2 command takes its settings from the file, so none of the value
            // appears on its line.
            want.push_back(Args{"-c", kNoip});
            // One label for each expected record: one from dyndns and two from noip. This keeps
            // records, want and shown aligned by index; another start in this loop must change the
            // 3 here and in the sum below.
            for (int i = 0; i < 3; ++i)
                shown.push_back(std::string(shell.name) + ", value [" + v + "]");
            expected += 3;
        }
    }
    // The environment belongs to the whole process, so the last shell must not stay selected for
    // later tests.
    unsetenv("SCAPI_SHELL");
    std::vector<ClientRecord> records = run_.records(expected);
    ASSERT_EQ(records.size(), expected);
    for (size_t i = 0; i < expected; ++i)
        EXPECT_EQ(records[i].args, want[i]) << "start " << i + 1 << " with " << shown[i];
    EXPECT_NE(access(marker.c_str(), F_OK), 0) << "a value ran as a command";
}

TEST_F(LaunchReal, PhddnsFileHasSixLinesAndOnlyItsOwnerMayReadIt)
{
    // An old file readable by everyone is replaced, not reused.
    writeFile(kPhddns, "stale\n", 0644);
    // With no mask, the mode found below is the one the code asked for. A mask of 077 would turn a
    // careless 0666 into 0600 and hide the mistake.
    const mode_t savedMask = umask(0);
    DdnsLaunchArgs args = argsFor("phddns");
    args.userName = "us er";
    args.password = "p'w $(x) \\";
    args.ifName = "ppp0";
    LogCapture log(7, 1);
    int result = launch::start(args).code;
    // Restored before the first assertion, since a failed ASSERT leaves the test at once and would
    // keep the open mask for later tests.
    umask(savedMask);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(log.syslogCount("voziroruz{sl_dyndns_respawn_daemon, "), 1u);
    EXPECT_EQ(log.syslogCount("}:Removed " + kPhddns), 1u);
    // Comparing everything from the prefix's end shows that the removal is the first line logged
    // and that nothing, not even a line end, follows the path.
    EXPECT_EQ(log.syslog()[0].text.substr(log.syslog()[0].text.find("}:")), "}:Removed " + kPhddns);
    std::vector<ClientRecord> records = run_.records(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].conf, phddnsFile("us er", "p'w $(x) \\", "ppp0"));
    EXPECT_EQ(readFileOr(kPhddns, "<none>"), phddnsFile("us er", "p'w $(x) \\", "ppp0"));
    EXPECT_EQ(modeOf(kPhddns), 0600u);
}

TEST_F(LaunchReal, NoipFileIsRemovedBeforeEachStart)
{
    // A second name for the stale file shows whether the program got a new file or the old one.
    writeFile(kNoip, "stale\n", 0644);
    // A hard link keeps the old file's content reachable. If the program wrote into the old file,
    // the link would show the new text; after a removal it still reads "stale".
    const std::string staleLink = run_.folder() + "/stale";
    ASSERT_EQ(link(kNoip.c_str(), staleLink.c_str()), 0);

    LogCapture log(7, 1);
    DdnsLaunchArgs first = argsFor("noip");
    DdnsLaunchArgs second = argsFor("noip");
    second.userName = "bob";
    StderrCapture err;
    ASSERT_EQ(launch::start(first).code, 0);
    ASSERT_EQ(launch::start(second).code, 0);
    std::string reported = err.text();

    EXPECT_EQ(readFileOr(staleLink, ""), "stale\n");
    EXPECT_EQ(log.syslogCount("{sl_dyndns_respawn_daemon, "), 2u);
    // The first start removes the stale file and the second removes the one the first start wrote,
    // hence two removals.
    EXPECT_EQ(log.syslogCount("}:Removed " + kNoip), 2u);
    EXPECT_EQ(reported, "");
    std::vector<ClientRecord> records = run_.records(4);
    ASSERT_EQ(records.size(), 4u);
    // Record 2 is the second start's -C command: -C, -c, the path and -u take indexes 0 to 3, so
    // the user name is at 4.
    EXPECT_EQ(records[2].args[4], "bob");
    // The second pair ran on the file its own first command wrote.
    EXPECT_NE(records[3].conf.find("username = bob\n"), std::string::npos) << records[3].conf;
    EXPECT_EQ(recorder_.killCount("noip2"), 0);
}

TEST_F(LaunchReal, MissingNoipFileIsReportedAndTheStartGoesOn)
{
    StderrCapture err;
    DdnsLaunchArgs args = argsFor("noip");
    EXPECT_EQ(launch::start(args).code, 0);
    // A position of 0 means the error output begins with this text; the failed removal is reported
    // but does not stop the start.
    EXPECT_EQ(err.text().rfind("Remove: ", 0), 0u);
    EXPECT_EQ(run_.records(2).size(), 2u);
}

TEST_F(LaunchReal, NoipRunsOnlyOnTheFileItsFirstCommandWrote)
{
    // A folder holding something at the file's place: not removable, and noip2 -C cannot write it.
    ASSERT_EQ(mkdir(kNoip.c_str(), 0755), 0);
    // The entry inside makes the folder non-empty, so removing it fails.
    writeFile(kNoip + "/inside", "x\n", 0644);
    LogCapture log(7, 1);
    DdnsLaunchArgs args = argsFor("noip");
    EXPECT_NE(launch::start(args).code, 0);
    std::vector<ClientRecord> records = run_.records(1);
    // A single record, the -C one, shows that the second command is not run once the first has
    // failed.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].args[0], "-C");
    EXPECT_EQ(log.syslogCount("}:noip process failed to start nRet = ["), 1u);
}
