// SPDX-License-Identifier: MIT
// The resident daemon: its life (the library loaded once, init, many requests, uninit at the end),
// its files while it serves and after it ends, and its sandbox: stop-by-name reaches only the
// programs inside, and the library's client files there are private ones under the run folder.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "host_runner.h"
#include "protocol/protocol.h"
#include "sandbox_processes.h"

using namespace e2e;

namespace {

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// A model with one enabled client on erouter0 and one enabled hostname per server kind.
std::string gateway(const std::string &service)
{
    return "Device.IP.Interface.1.Name=erouter0\n"
           "Device.DynamicDNS.SupportedServices=dyndns,noip,phddns,qdns\n"
           "Device.DynamicDNS.Client.1.Enable=true\n"
           "Device.DynamicDNS.Client.1.Interface=Device.IP.Interface.1.\n"
           "Device.DynamicDNS.Client.1.X_QUORVA_COM_Interface=erouter0\n"
           "Device.DynamicDNS.Client.1.Server=Device.DynamicDNS.Server.1.\n"
           "Device.DynamicDNS.Client.1.X_QUORVA_COM_Server=main\n"
           "Device.DynamicDNS.Client.1.Username=carol\n"
           "Device.DynamicDNS.Client.1.Password=pw\n"
           "Device.DynamicDNS.Client.1.Hostname.1.Enable=true\n"
           "Device.DynamicDNS.Client.1.Hostname.1.Name=home.example.net\n"
           "Device.DynamicDNS.Server.1.Enable=true\n"
           "Device.DynamicDNS.Server.1.Name=main\n"
           "Device.DynamicDNS.Server.1.ServiceName=" +
           service + "\n";
}

// The file's state as far as a test can tell it was not touched.
std::string fingerprint(const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return "absent";
    return std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) +
           "." + std::to_string(st.st_mtim.tv_nsec) + " " + readFile(path);
}

// A program of this test's own named ez-ipupdate (or phddns), outside any sandbox.
struct Decoy {
    Decoy(const WorkDir &dir, const std::string &name)
    {
        std::string program = dir.file(name);
        std::string copy = "cp /bin/sleep '" + program + "'";
        EXPECT_EQ(system(copy.c_str()), 0);
        pid = startProgram({program, "300"}, {}, "/dev/null", "/dev/null");
    }
    ~Decoy()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    bool alive() const { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }
    pid_t pid = -1;
};

TEST(E2eDaemon, LoadsTheLibraryOnceCallsInitFirstAndUninitOnShutdown)
{
    WorkDir dir;
    std::string model = dir.file("model");
    std::string journal = dir.file("journal");
    writeFile(model, "Device.DynamicDNS.Client.1.Alias=a\n");
    Daemon daemon(model, {"--lib", E2E_PROBE_LIB}, {{"E2E_PROBE_JOURNAL", journal}});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    const std::vector<std::vector<std::string>> requests = {
        {"set", "Device.DynamicDNS.Client.1.Alias=b"},
        {"get", "Device.DynamicDNS.Client.1."},
        {"notify", "status", "obj_name=Device.DynamicDNS.Client.1.", "Status=Up"},
        {"loglevel", "72"},
        {"delete", "Device.DynamicDNS.Client.1."},
        {"set", "Device.DynamicDNS.Client.2.Alias=c"},
    };
    std::vector<std::string> expected = {"init 1"};
    for (int round = 0; round < 5; ++round)
        for (const auto &request : requests) {
            SCOPED_TRACE(request[0] + " in round " + std::to_string(round));
            RunResult r = host(model, request);
            EXPECT_EQ(r.status, 0) << r.err;
            std::string op = request[0] == "set" || request[0] == "delete" ? "modify" : request[0];
            expected.push_back(op + " " + std::to_string(expected.size() + 1));
        }
    RunResult served = daemon.stop();
    EXPECT_EQ(served.status, 0) << served.err;
    EXPECT_NE(served.out.find("servd-host: uninit: result 0\n"), std::string::npos) << served.out;
    expected.push_back("uninit " + std::to_string(expected.size() + 1));
    // One count from the first call to the last: the same library, loaded once.
    EXPECT_EQ(lines(readFile(journal)), expected);
}

TEST(E2eDaemon, KeepsItsFilesWhileItServesAndRemovesThemWhenSignalled)
{
    struct Case {
        const char *name;
        int sig;
        bool toPidFile;
    } cases[] = {
        {"SIGTERM to the daemon of the pid file", SIGTERM, true},
        {"SIGTERM to serve", SIGTERM, false},
        {"SIGINT to serve", SIGINT, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WorkDir dir;
        std::string model = dir.file("model");
        std::string journal = dir.file("journal");
        Daemon daemon(model, {"--lib", E2E_PROBE_LIB, "--create"}, {{"E2E_PROBE_JOURNAL", journal}});
        ASSERT_TRUE(daemon.ready()) << daemon.err();
        // The socket is the owner's only; the pid file holds the daemon's pid as the caller sees it,
        // a child of serve, and PID 1 of its sandbox.
        struct stat st;
        ASSERT_EQ(stat((model + ".sock").c_str(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        pid_t pid = daemon.pidFromFile();
        std::string status = readFile("/proc/" + std::to_string(pid) + "/status");
        EXPECT_NE(status.find("\nPPid:\t" + std::to_string(daemon.servePid()) + "\n"), std::string::npos) << status;
        EXPECT_NE(status.find("\nNSpid:\t" + std::to_string(pid) + "\t1\n"), std::string::npos) << status;
        RunResult set = host(model, {"set", "Device.DynamicDNS.Client.1.Alias=before the signal"});
        EXPECT_EQ(set.status, 0) << set.err;

        RunResult served = daemon.signal(c.sig, c.toPidFile);
        EXPECT_EQ(served.status, 0) << served.err;
        EXPECT_NE(served.out.find("servd-host: uninit: result 0\n"), std::string::npos) << served.out;
        EXPECT_EQ(lines(readFile(journal)).back(), "uninit 3");
        EXPECT_NE(readFile(model).find("Device.DynamicDNS.Client.1.Alias=before the signal\n"), std::string::npos);
        for (const char *left : {".sock", ".pid", ".tmp"}) {
            SCOPED_TRACE(left);
            EXPECT_FALSE(fileExists(model + left));
        }
        // The model is free again for the next daemon.
        Daemon next(model, {"--lib", E2E_PROBE_LIB, "--no-init"});
        EXPECT_TRUE(next.ready()) << next.err();
    }
}

// A reader that finds the socket answering may take the pid file for the daemon's: it is never
// what a daemon killed outright left, nor a file caught half written.
TEST(E2eDaemon, OnceTheSocketAnswersThePidFileIsTheDaemonsOwnOrNotThereYet)
{
    WorkDir dir;
    std::string model = dir.file("model");
    writeFile(model, gateway("dyndns"));
    // As a killed daemon leaves it: a process that is not this serve's child.
    const std::string stale = std::to_string(getpid()) + "\n";
    writeFile(model + ".pid", stale);
    // Init starts a client, so the daemon answers for a while before its pid file is written.
    Daemon daemon(model, {"--stand-in-clients"}, {{"VOZIRORUZ_CLIENT_LOG", dir.file("log")}});
    std::set<std::string> seen;
    for (int tries = 0; tries < 500000 && !daemon.pidFromFile(); ++tries) {
        std::string error;
        int fd = servd::connectTo(servd::socketPathOf(model), error);
        if (fd < 0)
            continue;
        close(fd);
        std::ifstream pidFile(model + ".pid", std::ios::binary);
        std::ostringstream text;
        text << pidFile.rdbuf();
        seen.insert(pidFile ? text.str() : "(no file)");
    }
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    const std::string own = std::to_string(daemon.pidFromFile()) + "\n";
    for (const std::string &text : seen)
        EXPECT_TRUE(text == "(no file)" || text == own) << "read " << text << " while " << own << "was due";
    EXPECT_EQ(daemon.stop().status, 0);
}

TEST(E2eDaemon, ASecondDaemonOnTheSameModelIsRefused)
{
    WorkDir dir;
    std::string model = dir.file("model");
    Daemon first(model, {"--lib", E2E_PROBE_LIB, "--no-init", "--create"});
    ASSERT_TRUE(first.ready()) << first.err();
    RunResult second = host(model, {"--lib", E2E_PROBE_LIB, "serve"});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("a daemon already serves " + model), std::string::npos) << second.err;
    EXPECT_TRUE(fileExists(model + ".sock"));
    // The first one still serves.
    EXPECT_EQ(host(model, {"set", "Device.DynamicDNS.Client.1.Alias=still served"}).status, 0);
    EXPECT_EQ(first.stop().status, 0);
}

TEST(E2eDaemon, StartsWhileFoldersOfTheMachinesTmpComeAndGo)
{
    // Other programs make and remove folders in /tmp all the time; one may go between the sandbox
    // listing /tmp and keeping it.
    std::atomic<bool> done{false};
    std::thread churn([&done] {
        while (!done) {
            char name[] = "/tmp/vzr-e2e-churn-XXXXXX";
            if (mkdtemp(name))
                rmdir(name);
        }
    });
    WorkDir dir;
    std::string model = dir.file("model");
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE("start " + std::to_string(i + 1));
        Daemon daemon(model, {"--lib", E2E_PROBE_LIB, "--no-init", "--create"});
        ASSERT_TRUE(daemon.ready()) << daemon.err();
        EXPECT_EQ(daemon.stop().status, 0);
    }
    done = true;
    churn.join();
}

TEST(E2eDaemon, ADecoyOutsideTheSandboxSurvivesAModifyAndAWanUp)
{
    WorkDir dir;
    std::string model = dir.file("model");
    std::string log = dir.file("log");
    writeFile(model, gateway("dyndns"));
    Decoy ezIpupdate(dir, "ez-ipupdate"), phddns(dir, "phddns");
    ASSERT_TRUE(ezIpupdate.alive() && phddns.alive());
    Daemon daemon(model, {"--stand-in-clients"}, {{"VOZIRORUZ_CLIENT_LOG", log}, {"VOZIRORUZ_CLIENT_LINGER", "300"}});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    pid_t inside = daemon.pidFromFile();

    struct Step {
        std::vector<std::string> command;
    } steps[] = {
        {{"set", "Device.DynamicDNS.Client.1.Username=dave"}},
        {{"notify", "wan-up", "conn_ifname=erouter0", "ipaddr=203.0.113.9"}},
    };
    size_t starts = 1; // init's
    for (const Step &step : steps) {
        SCOPED_TRACE(step.command[0]);
        RunResult r = host(model, step.command);
        ASSERT_EQ(r.status, 0) << r.err;
        ++starts;
        // The stop may have ended the program before it finished its record; the new one finishes.
        std::vector<ClientRecord> records = waitForRecordsFrom(log, starts, starts);
        ASSERT_EQ(records.size(), starts);
        // Inside, the stop reached the programs started before: only the newest one runs.
        EXPECT_TRUE(waitUntil("only the newest ez-ipupdate (pid " + records.back().pid + ") in the sandbox", [&] {
            std::string seen;
            for (const SandboxProcess &p : sandboxProcesses(inside, "ez-ipupdate"))
                seen += " " + std::to_string(p.inner);
            return seen == " " + records.back().pid ? "" : "ez-ipupdate pids" + (seen.empty() ? " none" : seen);
        }));
        EXPECT_TRUE(ezIpupdate.alive());
        EXPECT_TRUE(phddns.alive());
    }
}

TEST(E2eDaemon, TheLibrarysClientFilesArePrivateOnesUnderTheRunFolder)
{
    struct Case {
        const char *service;
        const char *program;
        const char *machineFile;
        const char *privateFile;
        const char *content;
    } cases[] = {
        {"phddns", "phddns", "/etc/phlinux.conf", ".run/etc/phlinux.conf", "szUserID = carol \nszUserPWD = pw \n"},
        {"noip", "noip2", "/tmp/noip", ".run/tmp/noip", "username = carol\npassword = pw\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.service);
        WorkDir dir;
        std::string model = dir.file("model");
        std::string log = dir.file("log");
        writeFile(model, gateway(c.service));
        const std::string before = fingerprint(c.machineFile);
        {
            Daemon daemon(model, {"--stand-in-clients"}, {{"VOZIRORUZ_CLIENT_LOG", log}});
            ASSERT_TRUE(daemon.ready()) << daemon.err();
            // A modify starts the program again over a new file.
            RunResult set = host(model, {"set", "Device.DynamicDNS.Client.1.Password=pw"});
            EXPECT_EQ(set.status, 0) << set.err;
            EXPECT_EQ(daemon.stop().status, 0);
        }
        std::string file = readFile(model + c.privateFile);
        EXPECT_NE(file.find(c.content), std::string::npos) << file;
        std::vector<ClientRecord> records = readRecords(log);
        ASSERT_FALSE(records.empty());
        // The program was given the library's own path and read the private file there.
        const ClientRecord &last = records.back();
        EXPECT_EQ(last.program, c.program);
        EXPECT_NE(std::find(last.args.begin(), last.args.end(), c.machineFile), last.args.end());
        EXPECT_TRUE(last.hasConf);
        EXPECT_EQ(last.conf, file);
        EXPECT_EQ(fingerprint(c.machineFile), before);
    }
}

TEST(E2eDaemon, ServesUnprivilegedWhereUserNamespacesAreAllowed)
{
    const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    if (getuid() != 0 || system((asNobody + "unshare --user --map-root-user true 2>/dev/null").c_str()) != 0 ||
        system((asNobody + "test -x " E2E_HOST).c_str()) != 0)
        GTEST_SKIP() << "needs root to become an unprivileged user, and user namespaces for that user";
    WorkDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    std::string model = dir.file("model");
    // The user's own file, which a save keeps the user's with its mode.
    writeFile(model, gateway("dyndns"));
    ASSERT_EQ(chown(model.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(model.c_str(), 0640), 0);
    auto run = [&](const std::vector<std::string> &args) {
        std::vector<std::string> argv = {
            "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", E2E_HOST, "--model", model};
        argv.insert(argv.end(), args.begin(), args.end());
        return startProgram(argv, {{"VOZIRORUZ_CLIENT_LOG", dir.file("log")}, {"VOZIRORUZ_EZ_STATUS", "Updated"}},
                            dir.file(args.back() + ".out"), dir.file(args.back() + ".err"));
    };
    pid_t serve = run({"--stand-in-clients", "serve"});
    // The pid file comes once init is done; a serve that ended writes none.
    bool ended = false;
    ASSERT_TRUE(waitUntil("the unprivileged daemon's pid file, or the end of its serve", [&] {
        ended = ended || waitpid(serve, nullptr, WNOHANG) == serve;
        return ended || fileExists(model + ".pid") ? "" : "neither";
    }));
    ASSERT_FALSE(ended) << readFile(dir.file("serve.err"));
    pid_t wait = run({"wait", "Device.DynamicDNS.Client.1.Status=Updated", "20"});
    RunResult waited = finishProgram(wait, dir.file("20.out"), dir.file("20.err"));
    EXPECT_EQ(waited.status, 0) << waited.err;
    pid_t down = run({"shutdown"});
    RunResult shutdown = finishProgram(down, dir.file("shutdown.out"), dir.file("shutdown.err"));
    EXPECT_EQ(shutdown.status, 0) << shutdown.err;
    RunResult served = finishProgram(serve, dir.file("serve.out"), dir.file("serve.err"));
    EXPECT_EQ(served.status, 0) << served.err;
    EXPECT_NE(readFile(model).find("Device.DynamicDNS.Client.1.Status=Updated\n"), std::string::npos)
        << readFile(model);
    struct stat st;
    ASSERT_EQ(stat(model.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u); // saved as the user, not as the root of its namespace
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // Another user's file the user may replace (the folder is open to all): a save could not keep
    // its owner, so serve refuses it and leaves it as it is.
    ASSERT_EQ(chown(model.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(model.c_str(), 0644), 0);
    const std::string before = readFile(model);
    pid_t refused = run({"--stand-in-clients", "serve"});
    RunResult r = finishProgram(refused, dir.file("serve.out"), dir.file("serve.err"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(model + " belongs to user 0, and a save as user 65534 could not keep that owner"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(readFile(model), before);
    EXPECT_FALSE(fileExists(model + ".sock"));
}

TEST(E2eDaemon, RefusesWithTheReasonAndTheCommandThatWouldWorkWhereNoNamespaceIsAllowed)
{
    // An unprivileged user in a chroot gets no user namespace: that stands in for a system that
    // allows none.
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to set up the chroot";
    WorkDir dir;
    std::string root = dir.file("root");
    ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    std::string model = dir.file("model");
    std::string line = "mount --make-rprivate / && mount --rbind / '" + root + "' && exec chroot '" + root +
                       "' setpriv --reuid=65534 --regid=65534 --clear-groups " + E2E_HOST + " --model " + model +
                       " --log 72 --create serve";
    pid_t pid =
        startProgram({"/usr/bin/unshare", "--mount", "/bin/sh", "-c", line}, {}, dir.file("out"), dir.file("err"));
    RunResult r = finishProgram(pid, dir.file("out"), dir.file("err"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("servd-host: serve needs a PID and a mount namespace of its own and cannot have them here: "
                         "Operation not permitted"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("; run it as root instead: sudo " + std::string(E2E_HOST) + " --model " + model +
                         " --log 72 --create serve\n"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fileExists(model + ".sock"));
    EXPECT_FALSE(fileExists(model));
}

} // namespace

// The commands servd-host runs itself never reach a daemon from it; another program on the socket
// that sends one is told which word the daemon does not serve.
TEST(E2eDaemon, ACommandTheDaemonDoesNotServeIsRefusedByItsName)
{
    WorkDir dir;
    std::string model = dir.file("model");
    Daemon daemon(model, {"--lib", E2E_PROBE_LIB, "--no-init", "--create"});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    for (const std::vector<std::string> &words :
         {std::vector<std::string>{"serve"}, std::vector<std::string>{"run", "scenario"}}) {
        SCOPED_TRACE(words[0]);
        std::string error;
        int fd = servd::connectTo(servd::socketPathOf(model), error);
        ASSERT_GE(fd, 0) << error;
        ASSERT_TRUE(servd::sendRequest(fd, words));
        servd::Reply reply;
        EXPECT_TRUE(servd::readReply(fd, reply, error)) << error;
        close(fd);
        EXPECT_EQ(reply.code, 2);
        EXPECT_NE(reply.err.find(words[0] + " is no command of the daemon"), std::string::npos) << reply.err;
    }
    EXPECT_EQ(daemon.stop().status, 0);
}

// A socket path fits an address only below its 108 bytes, terminator included; a longer one is
// reached through the folder's descriptor. Each length around the edge is served and reached.
TEST(E2eDaemon, AModelIsServedAndReachedWhateverTheLengthOfItsSocketPath)
{
    WorkDir dir;
    const std::string tail = "/model.sock";
    ASSERT_LT(dir.path().size() + 1 + tail.size(), 107u) << "the work folder's path is too long for this test";
    for (size_t length : {107, 108, 109, 200}) {
        SCOPED_TRACE(std::to_string(length) + " bytes");
        const size_t pad = length - dir.path().size() - 1 - tail.size();
        const std::string folder = dir.file(std::string(pad, 'd'));
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        const std::string model = folder + "/model";
        ASSERT_EQ(servd::socketPathOf(model).size(), length);
        Daemon daemon(model, {"--lib", E2E_PROBE_LIB, "--no-init", "--create"});
        ASSERT_TRUE(daemon.ready()) << daemon.err();
        RunResult r = host(model, {"loglevel", "72"});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(daemon.stop().status, 0);
    }
}
