// Client launch through the real /bin/sh and the recording stand-ins of the update programs.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "sl/launch.h"
#include "sl/quote.h"
#include "support/client_run.h"
#include "support/log_capture.h"
#include "support/scapi_recorder.h"

using namespace testsupport;
using Args = std::vector<std::string>;

namespace {

const std::string kNoip = ClientRun::noipConfPath();
const std::string kPhddns = ClientRun::phddnsConfPath();
const std::string kPassword = "S3cr'et pw;$(x)";

DdnsLaunchArgs argsFor(const char *service)
{
    DdnsLaunchArgs args{};
    args.serviceName = service;
    args.clientObjName = "Device.DynamicDNS.Client.1.";
    args.hostObjName = "Device.DynamicDNS.Client.1.Hostname.1.";
    args.hostName = "home.example.org";
    args.userName = "alice";
    args.password = "pw";
    args.ifName = "eth1";
    args.maxRetries = 1;
    args.retryInterval = 30;
    args.checkInterval = 120;
    args.notifyIpAddr = "";
    return args;
}

Args ezIpupdateArgs(const DdnsLaunchArgs &a)
{
    return {"--service-type", a.serviceName, "--user", std::string(a.userName) + ":" + a.password,
            "--host", a.hostName, "--interface", a.ifName,
            "--retrys", std::to_string(a.maxRetries), "--resolv-period", std::to_string(a.retryInterval),
            "--period", std::to_string(a.checkInterval), "--obj_name", a.hostObjName,
            "--daemon"};
}

std::string quoted(const char *value)
{
    char buf[4096];
    quote::CommandLine line(buf);
    line.word(value);
    return line.text();
}

// Captures the process's standard error (where perror reports) for its lifetime.
class StderrCapture {
public:
    StderrCapture()
    {
        fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        file_ = tmpfile();
        dup2(fileno(file_), STDERR_FILENO);
    }
    ~StderrCapture()
    {
        restore();
        fclose(file_);
    }
    std::string text()
    {
        restore();
        rewind(file_);
        std::string out;
        char buf[1024];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, file_)) > 0)
            out.append(buf, n);
        return out;
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    int saved_;
    FILE *file_;
};

void writeFile(const std::string &path, const std::string &content, mode_t mode)
{
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    fputs(content.c_str(), f);
    fclose(f);
    chmod(path.c_str(), mode);
}

mode_t modeOf(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::string phddnsFile(const std::string &user, const std::string &password, const std::string &ifName)
{
    return "[settings] \nszHost = " VOZIRORUZ_PHDDNS_HOST " \nszUserID = " + user + " \nszUserPWD = " + password +
           " \nnicName = " + ifName + " \nszLog = yes \n";
}

// Each test starts from no client files and leaves none behind.
class Launch : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("SERVD_HOST");
        unsetenv("VOZIRORUZ_CLIENT_LINGER");
        removeTree(kNoip);
        removeTree(kPhddns);
    }
    void TearDown() override
    {
        removeTree(kNoip);
        removeTree(kPhddns);
    }

    StderrCapture quiet_; // perror reports of missing files
    ClientRun run_;
    ScapiRecorder recorder_;
};

// The same, with the spawns going to the real /bin/sh and the stand-ins.
class LaunchReal : public Launch {
protected:
    void SetUp() override
    {
        std::string why = ClientRun::unavailable();
        if (!why.empty())
            GTEST_SKIP() << "stand-ins cannot run: " << why;
        Launch::SetUp();
        recorder_.runSpawns(true);
    }
};

} // namespace

TEST_F(LaunchReal, EachProgramGetsItsExactArgumentVector)
{
    DdnsLaunchArgs dyndns = argsFor("dyndns");
    DdnsLaunchArgs qdns = argsFor("qdns");
    qdns.maxRetries = 4;
    qdns.retryInterval = -7;
    qdns.checkInterval = 600;
    DdnsLaunchArgs noip = argsFor("noip");
    DdnsLaunchArgs phddns = argsFor("phddns");
    for (const DdnsLaunchArgs *args : {&dyndns, &qdns, &noip, &phddns})
        ASSERT_EQ(sl_dyndns_launch_client(args), 0) << args->serviceName;

    std::vector<ClientRecord> records = run_.records(5);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].program, "ez-ipupdate");
    EXPECT_EQ(records[0].args, ezIpupdateArgs(dyndns));
    EXPECT_EQ(records[0].args, (Args{"--service-type", "dyndns", "--user", "alice:pw", "--host", "home.example.org",
                                     "--interface", "eth1", "--retrys", "1", "--resolv-period", "30", "--period",
                                     "120", "--obj_name", "Device.DynamicDNS.Client.1.Hostname.1.", "--daemon"}));
    EXPECT_EQ(records[1].program, "ez-ipupdate");
    EXPECT_EQ(records[1].args, ezIpupdateArgs(qdns));
    EXPECT_EQ(records[2].program, "noip2");
    EXPECT_EQ(records[2].args, (Args{"-C", "-c", kNoip, "-u", "alice", "-p", "pw", "-I", "eth1", "-U", "5"}));
    EXPECT_EQ(records[3].program, "noip2");
    EXPECT_EQ(records[3].args, (Args{"-c", kNoip}));
    EXPECT_EQ(records[4].program, "phddns");
    EXPECT_EQ(records[4].args, (Args{"-c", kPhddns, "-d"}));
    EXPECT_EQ(records[4].conf, phddnsFile("alice", "pw", "eth1"));
}

TEST_F(LaunchReal, EveryValueArrivesAsOneUnchangedArgument)
{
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
    for (const std::string &v : values) {
        const char *s = v.c_str();
        DdnsLaunchArgs dyndns = argsFor("dyndns");
        dyndns.hostName = dyndns.userName = dyndns.password = dyndns.ifName = dyndns.hostObjName = s;
        ASSERT_EQ(sl_dyndns_launch_client(&dyndns), 0) << v;
        want.push_back(ezIpupdateArgs(dyndns));
        DdnsLaunchArgs noip = argsFor("noip");
        noip.userName = noip.password = noip.ifName = s;
        ASSERT_EQ(sl_dyndns_launch_client(&noip), 0) << v;
        want.push_back(Args{"-C", "-c", kNoip, "-u", v, "-p", v, "-I", v, "-U", "5"});
        want.push_back(Args{"-c", kNoip});
        expected += 3;
    }
    std::vector<ClientRecord> records = run_.records(expected);
    ASSERT_EQ(records.size(), expected);
    for (size_t i = 0; i < expected; ++i)
        EXPECT_EQ(records[i].args, want[i]) << "start " << i + 1 << " of value [" << values[i / 3] << "]";
    EXPECT_NE(access(marker.c_str(), F_OK), 0) << "a value ran as a command";
}

TEST_F(LaunchReal, PhddnsFileHasSixLinesAndOnlyItsOwnerMayReadIt)
{
    // An old file readable by everyone is replaced, not reused.
    writeFile(kPhddns, "stale\n", 0644);
    const mode_t savedMask = umask(0);
    DdnsLaunchArgs args = argsFor("phddns");
    args.userName = "us er";
    args.password = "p'w $(x) \\";
    args.ifName = "ppp0";
    int result = sl_dyndns_launch_client(&args);
    umask(savedMask);
    ASSERT_EQ(result, 0);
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
    const std::string staleLink = run_.folder() + "/stale";
    ASSERT_EQ(link(kNoip.c_str(), staleLink.c_str()), 0);

    LogCapture log(7, 1);
    DdnsLaunchArgs first = argsFor("noip");
    DdnsLaunchArgs second = argsFor("noip");
    second.userName = "bob";
    StderrCapture err;
    ASSERT_EQ(sl_dyndns_launch_client(&first), 0);
    ASSERT_EQ(sl_dyndns_launch_client(&second), 0);
    std::string reported = err.text();

    EXPECT_EQ(readFileOr(staleLink, ""), "stale\n");
    EXPECT_EQ(log.syslogCount("{sl_dyndns_respawn_daemon, "), 2u);
    EXPECT_EQ(log.syslogCount("}:Removed " + kNoip), 2u);
    EXPECT_EQ(reported, "");
    std::vector<ClientRecord> records = run_.records(4);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2].args[4], "bob");
    // The second pair ran on the file its own first command wrote.
    EXPECT_NE(records[3].conf.find("username = bob\n"), std::string::npos) << records[3].conf;
    EXPECT_EQ(recorder_.killCount("noip2"), 0);
}

TEST_F(LaunchReal, MissingNoipFileIsReportedAndTheStartGoesOn)
{
    StderrCapture err;
    DdnsLaunchArgs args = argsFor("noip");
    EXPECT_EQ(sl_dyndns_launch_client(&args), 0);
    EXPECT_EQ(err.text().rfind("Remove: ", 0), 0u);
    EXPECT_EQ(run_.records(2).size(), 2u);
}

TEST_F(LaunchReal, NoipRunsOnlyOnTheFileItsFirstCommandWrote)
{
    // A folder holding something at the file's place: not removable, and noip2 -C cannot write it.
    ASSERT_EQ(mkdir(kNoip.c_str(), 0755), 0);
    writeFile(kNoip + "/inside", "x\n", 0644);
    LogCapture log(7, 1);
    DdnsLaunchArgs args = argsFor("noip");
    EXPECT_NE(sl_dyndns_launch_client(&args), 0);
    std::vector<ClientRecord> records = run_.records(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].args[0], "-C");
    EXPECT_EQ(log.syslogCount("}:noip process failed to start nRet = ["), 1u);
}

TEST_F(Launch, OtherServiceNamesStartNothing)
{
    LogCapture log(7, 3);
    for (const char *service : {"DynDNS", "NOIP", "Phddns", "qdns ", "", "ez-ipupdate", "other"}) {
        DdnsLaunchArgs args = argsFor(service);
        EXPECT_EQ(sl_dyndns_launch_client(&args), 0) << service;
    }
    DdnsLaunchArgs none = argsFor(nullptr);
    EXPECT_EQ(sl_dyndns_launch_client(&none), 0);
    EXPECT_TRUE(recorder_.events().empty());
    EXPECT_EQ(log.all(), "");
}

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
        LogCapture log(7, 1);
        StderrCapture err; // a missing noip file is reported there
        recorder_.failSpawn(1, -1, c.childStatus);
        DdnsLaunchArgs args = argsFor(c.service);
        EXPECT_EQ(sl_dyndns_launch_client(&args), -1) << c.service;
        std::vector<std::string> errors;
        for (const SyslogEntry &entry : log.syslog())
            if (entry.priority == 3)
                errors.push_back(entry.text);
        if (!c.line) {
            EXPECT_TRUE(errors.empty()) << c.service;
            continue;
        }
        ASSERT_EQ(errors.size(), 1u) << c.service;
        EXPECT_EQ(errors[0].rfind("voziroruz{sl_dyndns_respawn_daemon, ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.line), std::string::npos) << errors[0];
    }
}

TEST_F(Launch, PasswordNeverReachesTheLog)
{
    LogCapture log(7, 3);
    StderrCapture err;
    for (const char *service : {"dyndns", "qdns", "noip", "phddns"}) {
        DdnsLaunchArgs args = argsFor(service);
        args.password = kPassword.c_str();
        EXPECT_EQ(sl_dyndns_launch_client(&args), 0) << service;
        recorder_.failSpawn(1, -1, 256);
        EXPECT_EQ(sl_dyndns_launch_client(&args), -1) << service;
        // Refused starts too.
        std::string longHost(1100, 'h');
        args.hostName = longHost.c_str();
        args.userName = longHost.c_str();
        sl_dyndns_launch_client(&args);
        args.userName = "line\nbreak";
        sl_dyndns_launch_client(&args);
    }
    ASSERT_FALSE(log.syslog().empty());
    std::string all = log.all() + err.text();
    EXPECT_EQ(all.find(kPassword), std::string::npos);
    EXPECT_EQ(all.find("S3cr"), std::string::npos);
    EXPECT_EQ(all.find(quoted(kPassword.c_str())), std::string::npos);
}

TEST_F(Launch, StartingLineShowsTheStartedCommandWithThePasswordMasked)
{
    LogCapture log(7, 1);
    DdnsLaunchArgs args = argsFor("dyndns");
    args.password = kPassword.c_str();
    args.notifyIpAddr = "10.1.2.3";
    ASSERT_EQ(sl_dyndns_launch_client(&args), 0);
    ASSERT_EQ(recorder_.spawns().size(), 1u);
    std::string started = recorder_.spawns()[0];
    std::string quotedPassword = quoted(kPassword.c_str());
    size_t at = started.find(quotedPassword);
    ASSERT_NE(at, std::string::npos) << started;
    std::string masked = started;
    masked.replace(at, quotedPassword.size(), "'****'");
    ASSERT_EQ(log.syslog().size(), 1u);
    EXPECT_EQ(log.syslog()[0].priority, 7);
    EXPECT_EQ(log.syslogCount("}:Starting Daemon: [ez-ipupdate] Object [Device.DynamicDNS.Client.1.] cmd [" + masked +
                              "] sNotifyipAddr [10.1.2.3]\n"),
              1u)
        << log.syslog()[0].text;
    // The mask stands right after the user name and the colon.
    EXPECT_NE(masked.find("--user 'alice':'****' "), std::string::npos);
}

TEST_F(Launch, LineThatWouldNotFitIsRefused)
{
    // The length of each line without the value under test; the value then fills it to the byte.
    struct Case {
        const char *service;
        const char *program;
        const char *DdnsLaunchArgs::*field;
    } cases[] = {
        {"dyndns", "ez-ipupdate", &DdnsLaunchArgs::hostName},
        {"qdns", "ez-ipupdate", &DdnsLaunchArgs::password},
        {"noip", "noip2", &DdnsLaunchArgs::userName},
    };
    for (const Case &c : cases) {
        DdnsLaunchArgs args = argsFor(c.service);
        args.*c.field = "";
        recorder_.clear();
        {
            StderrCapture err;
            ASSERT_EQ(sl_dyndns_launch_client(&args), 0);
        }
        ASSERT_EQ(recorder_.spawns().size(), 1u);
        const size_t base = recorder_.spawns()[0].size();
        const std::string fits(DDNS_CMD_LEN - 1 - base, 'v');
        const std::string tooLong = fits + "v";

        LogCapture log(7, 1);
        StderrCapture err;
        recorder_.clear();
        args.*c.field = fits.c_str();
        EXPECT_EQ(sl_dyndns_launch_client(&args), 0) << c.service;
        ASSERT_EQ(recorder_.spawns().size(), 1u) << c.service;
        EXPECT_EQ(recorder_.spawns()[0].size(), DDNS_CMD_LEN - 1u);

        // Nothing is prepared for a start that is refused.
        writeFile(kNoip, "kept\n", 0644);
        recorder_.clear();
        log.clear();
        args.*c.field = tooLong.c_str();
        EXPECT_EQ(sl_dyndns_launch_client(&args), -1) << c.service;
        EXPECT_TRUE(recorder_.events().empty()) << c.service;
        ASSERT_EQ(log.syslog().size(), 1u) << c.service;
        EXPECT_EQ(log.syslog()[0].priority, 3);
        EXPECT_EQ(log.syslogCount(std::string("}:Command line of ") + c.program + " does not fit in 1024 bytes, not "
                                                                                   "started\n"),
                  1u)
            << log.syslog()[0].text;
        EXPECT_EQ(readFileOr(kNoip, "<none>"), "kept\n");
    }
}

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
    writeFile(kPhddns, "kept\n", 0600);
    for (const Case &c : cases) {
        LogCapture log(7, 1);
        DdnsLaunchArgs args = argsFor("phddns");
        args.userName = c.userName;
        args.password = c.password;
        args.ifName = c.ifName;
        EXPECT_EQ(sl_dyndns_launch_client(&args), -1);
        EXPECT_TRUE(recorder_.events().empty());
        ASSERT_EQ(log.syslog().size(), 1u);
        EXPECT_EQ(log.syslog()[0].priority, 3);
        EXPECT_EQ(log.syslogCount("}:A value for " + kPhddns + " holds a line break, phddns not started\n"), 1u);
        EXPECT_EQ(readFileOr(kPhddns, "<none>"), "kept\n");
    }
    // A line break in a value that goes to the command line only is fine.
    DdnsLaunchArgs args = argsFor("phddns");
    args.hostName = "host\nname";
    EXPECT_EQ(sl_dyndns_launch_client(&args), 0);
    EXPECT_EQ(recorder_.spawns().size(), 1u);
}

TEST_F(Launch, PhddnsIsNotStartedWhenItsFileCannotBeOpened)
{
    // A folder that holds something can be neither removed nor opened as the file.
    ASSERT_EQ(mkdir(kPhddns.c_str(), 0755), 0);
    writeFile(kPhddns + "/inside", "x\n", 0644);
    LogCapture log(7, 1);
    StderrCapture err;
    DdnsLaunchArgs args = argsFor("phddns");
    EXPECT_EQ(sl_dyndns_launch_client(&args), -1);
    std::string reported = err.text();
    EXPECT_TRUE(recorder_.events().empty());
    EXPECT_EQ(reported.rfind("Remove: ", 0), 0u) << reported;
    EXPECT_NE(reported.find("\n" + kPhddns + ": "), std::string::npos) << reported;
    ASSERT_EQ(log.syslog().size(), 1u);
    EXPECT_EQ(log.syslogCount("}:Cannot open " + kPhddns + ", phddns not started\n"), 1u);
    EXPECT_EQ(readFileOr(kPhddns + "/inside", ""), "x\n");
}
