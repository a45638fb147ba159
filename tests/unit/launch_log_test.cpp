// SPDX-License-Identifier: MIT
// Client launch with recorded spawns: which starts are made or refused, and what reaches the log.
#include <functional>

#include "unit/launch_fixture.h"

using namespace testsupport;

// Service names are matched exactly: another case ("NOIP"), a trailing blank ("qdns ") and even
// the program's own name "ez-ipupdate" select nothing. That is reported as NoProgram with code 0,
// so a caller looking at the code alone sees no error.
TEST_F(Launch, OtherServiceNamesStartNothing)
{
    LogCapture log(7, 3);
    for (const char *service : {"DynDNS", "NOIP", "Phddns", "qdns ", "", "ez-ipupdate", "other"}) {
        DdnsLaunchArgs args = argsFor(service);
        launch::StartResult result = launch::start(args);
        EXPECT_EQ(result.outcome, launch::Outcome::NoProgram) << service;
        EXPECT_EQ(result.code, 0) << service;
    }
    // A name built from {} is tried besides the literal "" above and has to end the same way.
    DdnsLaunchArgs none = argsFor({});
    EXPECT_EQ(launch::start(none).outcome, launch::Outcome::NoProgram);
    EXPECT_TRUE(recorder_.events().empty());
    // The capture runs at level 7 with both sinks on, so an empty result means that not even a
    // debug line was written.
    EXPECT_EQ(log.all(), "");
}

// Outcome and code are checked together because Failed has two sources: the spawn's own answer
// comes back unchanged (-5), while a start refused earlier gives -1 and leaves no spawn behind.
TEST_F(Launch, StartTellsStartedNoProgramAndFailedApart)
{
    StderrCapture err; // a missing noip file is reported there
    // 1100 characters exceed the 1024-byte command line by themselves, whatever else the line
    // holds. The string is declared outside the loop because the launch arguments refer to its
    // text and do not own it.
    const std::string longHost(1100, 'h');
    struct Case {
        const char *what;
        const char *service;
        int spawnRet; // what the spawn answers; 0 succeeds
        bool tooLong;
        launch::Outcome outcome;
        int code;
        size_t spawns;
    } cases[] = {
        {"started", "dyndns", 0, false, launch::Outcome::Started, 0, 1},
        {"no program", "dyn", 0, false, launch::Outcome::NoProgram, 0, 0},
        {"spawn failed", "noip", -5, false, launch::Outcome::Failed, -5, 1},
        {"refused before the spawn", "qdns", 0, true, launch::Outcome::Failed, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        recorder_.clear();
        // Rows with spawnRet 0 pass 0 as the first argument, so no failure is armed; the noip row
        // passes (1, -5, 0) and its one spawn fails.
        recorder_.failSpawn(c.spawnRet ? 1 : 0, c.spawnRet, 0);
        DdnsLaunchArgs args = argsFor(c.service);
        if (c.tooLong)
            args.hostName = longHost;
        launch::StartResult result = launch::start(args);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.code, c.code);
        // A failed spawn still counts as one here, since the attempt is recorded; this tells it
        // from the refused row with 0.
        EXPECT_EQ(recorder_.spawns().size(), c.spawns);
    }
}

// The code is -1 in each row, so the child status alone decides whether an error is logged: 256
// gives one line, 0 gives none. A failed qdns start is logged under the name dyndns.
TEST_F(Launch, FailedSpawnIsLoggedOnlyWithAChildStatus)
{
    struct Case {
        const char *service;
        int childStatus;
        const char *line; // null: nothing logged
    } cases[] = {
        {"noip", 256, "}:noip process failed to start nRet = [-1] nChildStatus [256]\n"},
        {"phddns", 256, "}:phddns process failed to start nRet = [-1] nChildStatus [256]\n"},
        {"dyndns", 256, "}:dyndns process failed to start nRet = [-1] nChildStatus [256]\n"},
        {"qdns", 256, "}:dyndns process failed to start nRet = [-1] nChildStatus [256]\n"},
        {"dyndns", 0, nullptr},
        {"noip", 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.service);
        // A new capture for each row keeps the entries of earlier rows out of the count below.
        LogCapture log(7, 1);
        StderrCapture err; // a missing noip file is reported there
        recorder_.failSpawn(1, -1, c.childStatus);
        DdnsLaunchArgs args = argsFor(c.service);
        EXPECT_EQ(launch::start(args).code, -1) << c.service;
        std::vector<std::string> errors;
        // Level 7 also lets through lines of other priorities, such as the starting line at 7, so
        // the errors (priority 3) are picked out before they are counted.
        for (const SyslogEntry &entry : log.syslog())
            if (entry.priority == 3)
                errors.push_back(entry.text);
        if (!c.line) {
            EXPECT_TRUE(errors.empty()) << c.service;
            continue;
        }
        ASSERT_EQ(errors.size(), 1u) << c.service;
        // rfind with position 0 tests for a prefix. The line number that follows in the real text
        // is left out, so edits to the launch code do not break this test.
        EXPECT_EQ(errors[0].rfind("voziroruz{sl_dyndns_respawn_daemon, ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.line), std::string::npos) << errors[0];
    }
}

// Each service is started in several ways, because each takes another path to the log: a good
// start, a spawn that fails with a child status, and starts with values that are too long or hold
// a line break.
TEST_F(Launch, PasswordNeverReachesTheLog)
{
    LogCapture log(7, 3);
    StderrCapture err;
    for (const char *service : {"dyndns", "qdns", "noip", "phddns"}) {
        DdnsLaunchArgs args = argsFor(service);
        args.password = kPassword.c_str();
        EXPECT_EQ(launch::start(args).code, 0) << service;
        // The non-zero child status matters: with 0 the failure would log no error line, and that
        // path would go unsearched.
        recorder_.failSpawn(1, -1, 256);
        EXPECT_EQ(launch::start(args).code, -1) << service;
        // Refused starts too.
        std::string longHost(1100, 'h');
        args.hostName = longHost.c_str();
        args.userName = longHost.c_str();
        (void)launch::start(args);
        // The host name keeps its 1100 characters here; the user name changes to a value that
        // phddns refuses for its file.
        args.userName = "line\nbreak";
        (void)launch::start(args);
    }
    // Without this check an empty log would let the searches below pass without proving anything.
    ASSERT_FALSE(log.syslog().empty());
    std::string all = log.all() + err.text();
    EXPECT_EQ(all.find(kPassword), std::string::npos);
    // A search for the whole password would miss a shortened copy, hence the fragment here and the
    // shell-quoted form below.
    EXPECT_EQ(all.find("S3cr"), std::string::npos);
    EXPECT_EQ(all.find(quoted(kPassword.c_str())), std::string::npos);
}

// The expected text is made from the command that was really spawned: its quoted password is found
// and replaced by '****'. The log must therefore match the command byte for byte except for the
// password.
TEST_F(Launch, StartingLineShowsTheStartedCommandWithThePasswordMasked)
{
    LogCapture log(7, 1);
    DdnsLaunchArgs args = argsFor("dyndns");
    args.password = kPassword.c_str();
    args.notifyIpAddr = "10.1.2.3";
    ASSERT_EQ(launch::start(args).code, 0);
    ASSERT_EQ(recorder_.spawns().size(), 1u);
    std::string started = recorder_.spawns()[0];
    std::string quotedPassword = quoted(kPassword.c_str());
    size_t at = started.find(quotedPassword);
    // This has to stop the test, since replace() throws when it is given npos as a position.
    ASSERT_NE(at, std::string::npos) << started;
    std::string masked = started;
    masked.replace(at, quotedPassword.size(), "'****'");
    // Exactly one entry also means that a plain dyndns start logs nothing besides this line.
    ASSERT_EQ(log.syslog().size(), 1u);
    EXPECT_EQ(log.syslog()[0].priority, 7);
    EXPECT_EQ(log.syslogCount("}:Starting Daemon: [ez-ipupdate] Object [Device.DynamicDNS.Client.1.] cmd [" + masked +
                              "] sNotifyipAddr [10.1.2.3]\n"),
              1u)
        << log.syslog()[0].text;
    // The mask stands right after the user name and the colon.
    EXPECT_NE(masked.find("--user 'alice':'****' "), std::string::npos);
}

// The limit is tested from both sides: a command of 1023 bytes starts, one of 1024 is refused,
// because the terminator needs the last byte of the 1024.
TEST_F(Launch, LineThatWouldNotFitIsRefused)
{
    // The length of each line without the value under test; the value then fills it to the byte.
    struct Case {
        const char *service;
        const char *program;
        // A pointer to member lets the same loop body stretch a different field for each service.
        std::string_view DdnsLaunchArgs::*field;
    } cases[] = {
        {"dyndns", "ez-ipupdate", &DdnsLaunchArgs::hostName},
        {"qdns", "ez-ipupdate", &DdnsLaunchArgs::password},
        {"noip", "noip2", &DdnsLaunchArgs::userName},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.service);
        DdnsLaunchArgs args = argsFor(c.service);
        args.*c.field = "";
        recorder_.clear();
        {
            // The inner block ends this capture before the next StderrCapture is made below.
            StderrCapture err;
            ASSERT_EQ(launch::start(args).code, 0);
        }
        ASSERT_EQ(recorder_.spawns().size(), 1u);
        const size_t base = recorder_.spawns()[0].size();
        // The base already contains the quotes around the empty value, and a 'v' needs no
        // escaping, so each one adds exactly one byte. With a base of 200 bytes the value gets
        // 1024 - 1 - 200 = 823 of them.
        const std::string fits(DDNS_CMD_LEN - 1 - base, 'v');
        const std::string tooLong = fits + "v";

        LogCapture log(7, 1);
        StderrCapture err;
        recorder_.clear();
        args.*c.field = fits.c_str();
        EXPECT_EQ(launch::start(args).code, 0) << c.service;
        ASSERT_EQ(recorder_.spawns().size(), 1u) << c.service;
        EXPECT_EQ(recorder_.spawns()[0].size(), DDNS_CMD_LEN - 1u);

        // Nothing is prepared for a start that is refused.
        writeFile(kNoip, "kept\n", 0644);
        recorder_.clear();
        // The start that fitted has logged too; its entries must go, or the count of one below
        // would not be the refusal's.
        log.clear();
        args.*c.field = tooLong.c_str();
        EXPECT_EQ(launch::start(args).code, -1) << c.service;
        EXPECT_TRUE(recorder_.events().empty()) << c.service;
        ASSERT_EQ(log.syslog().size(), 1u) << c.service;
        EXPECT_EQ(log.syslog()[0].priority, 3);
        EXPECT_EQ(log.syslogCount(std::string("}:Command line of ") + c.program +
                                  " does not fit in 1024 bytes, not "
                                  "started\n"),
                  1u)
            << log.syslog()[0].text;
        // The old noip file must survive, which shows that the length is checked before the file
        // is removed.
        EXPECT_EQ(readFileOr(kNoip, "<none>"), "kept\n");
    }
}

// The breaks stand at the start, middle and end of a value, as line feed or carriage return, in
// each of the three values. The interface row shows the danger: written as it is, "eth1\nszHost =
// evil" would add a setting of its own to the file.
TEST_F(Launch, PhddnsRefusesValuesThatWouldAddLinesToItsFile)
{
    struct Case {
        const char *userName;
        const char *password;
        const char *ifName;
    } cases[] = {
        {"al\nice", "pw", "eth1"},
        {"alice", "pw\r", "eth1"},
        {"alice", "pw", "eth1\nszHost = evil"},
        {"alice", "\npw", "eth1"},
    };
    // Written once before the loop, since no refused start may touch it; each row checks the same
    // content again.
    writeFile(kPhddns, "kept\n", 0600);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.userName);
        LogCapture log(7, 1);
        DdnsLaunchArgs args = argsFor("phddns");
        args.userName = c.userName;
        args.password = c.password;
        args.ifName = c.ifName;
        EXPECT_EQ(launch::start(args).code, -1);
        EXPECT_TRUE(recorder_.events().empty());
        ASSERT_EQ(log.syslog().size(), 1u);
        EXPECT_EQ(log.syslog()[0].priority, 3);
        EXPECT_EQ(log.syslogCount("}:A value for " + kPhddns + " holds a line break, phddns not started\n"), 1u);
        EXPECT_EQ(readFileOr(kPhddns, "<none>"), "kept\n");
    }
    // A line break in a value that goes to the command line only is fine.
    DdnsLaunchArgs args = argsFor("phddns");
    args.hostName = "host\nname";
    EXPECT_EQ(launch::start(args).code, 0);
    EXPECT_EQ(recorder_.spawns().size(), 1u);
}

// A start that has its cycle's memo copies the parts of the last line that do not depend on the
// hostname, when its service, user, password, interface and intervals are the last start's own
// (the same texts, where they lie): every line is the one built whole, whatever changes between
// two starts, a quote in a value or a line that did not fit included. Each change is made from
// the first start's values and undone by the next step, so that it is the only difference.
TEST_F(Launch, AMemoOfTheLastLineGivesEachLineAsBuiltWhole)
{
    const std::vector<std::string> texts = {"dyndns",
                                            "qdns",
                                            "alice",
                                            "bob",
                                            "pw",
                                            "p'w",
                                            "eth1",
                                            "eth2",
                                            "h1.example.org",
                                            "h'2",
                                            std::string(1100, 'h'),
                                            "Device.DynamicDNS.Client.1.Hostname.1.",
                                            "Device.DynamicDNS.Client.1.Hostname.2.",
                                            std::string(1000, 'o'),
                                            "dyndns"};
    auto text = [&texts](size_t i) { return std::string_view(texts[i]); };
    const DdnsLaunchArgs base = [&] {
        DdnsLaunchArgs a = argsFor(text(0));
        a.userName = text(2);
        a.password = text(4);
        a.ifName = text(6);
        a.hostName = text(8);
        a.hostObjName = text(11);
        return a;
    }();
    using Change = std::function<void(DdnsLaunchArgs &)>;
    const std::pair<const char *, Change> changes[] = {
        {"another hostname of the same client",
         [&](DdnsLaunchArgs &a) {
             a.hostName = text(9);
             a.hostObjName = text(12);
         }},
        {"another service", [&](DdnsLaunchArgs &a) { a.serviceName = text(1); }},
        {"the same service text elsewhere", [&](DdnsLaunchArgs &a) { a.serviceName = text(14); }},
        {"another user", [&](DdnsLaunchArgs &a) { a.userName = text(3); }},
        {"a shorter user where the user lies", [&](DdnsLaunchArgs &a) { a.userName = text(2).substr(0, 3); }},
        {"another password", [&](DdnsLaunchArgs &a) { a.password = text(5); }},
        {"another interface", [&](DdnsLaunchArgs &a) { a.ifName = text(7); }},
        {"other retries", [](DdnsLaunchArgs &a) { a.maxRetries = 7; }},
        {"another retry interval", [](DdnsLaunchArgs &a) { a.retryInterval = -30; }},
        {"another check interval", [](DdnsLaunchArgs &a) { a.checkInterval = 2147483647; }},
        {"a host word that does not fit", [&](DdnsLaunchArgs &a) { a.hostName = text(10); }},
        {"an object word that does not fit", [&](DdnsLaunchArgs &a) { a.hostObjName = text(13); }},
    };
    std::vector<std::pair<std::string, Change>> steps{{"the first start", [](DdnsLaunchArgs &) {}}};
    for (const auto &change : changes) {
        steps.emplace_back(change.first, change.second);
        steps.emplace_back(std::string("the first again, after ") + change.first, [](DdnsLaunchArgs &) {});
    }
    // A line that did not fit keeps nothing for the next, which has that user too.
    steps.emplace_back("another user and a host word that does not fit", [&](DdnsLaunchArgs &a) {
        a.userName = text(3);
        a.hostName = text(10);
    });
    steps.emplace_back("that user with a host word that fits", [&](DdnsLaunchArgs &a) { a.userName = text(3); });
    launch::LineMemo memo{};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.first);
        DdnsLaunchArgs args = base;
        step.second(args);
        recorder_.clear();
        const launch::StartResult whole = launch::start(args);
        const std::vector<std::string> built = recorder_.spawns();
        recorder_.clear();
        args.memo = &memo;
        const launch::StartResult copied = launch::start(args);
        EXPECT_EQ(copied.outcome, whole.outcome);
        EXPECT_EQ(copied.code, whole.code);
        EXPECT_EQ(recorder_.spawns(), built);
    }
}
