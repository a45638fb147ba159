// SPDX-License-Identifier: MIT
// The machine's /tmp on a shared machine, as another user (uid 54321) may fill it: her /tmp/noip (a
// folder, a file, a link) and thousands of folders change nothing inside root's sandbox, whose /tmp
// is its own; and a tree that lies under /tmp (the model, the stand-ins) still works there. Each
// test has a /tmp of its own, so the machine's is never touched.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>

#include "gateway_model.h"
#include "host_runner.h"
#include "second_user.h"

using namespace e2e;

namespace {

#define SKIP_WITHOUT(what)                                                                                             \
    if (!(what).unavailable().empty())                                                                                 \
    GTEST_SKIP() << (what).unavailable()

const int kCrowd = 3000; // folders of the other user's in /tmp

double now()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Two enabled clients on erouter0: ez-ipupdate (reports back) and noip2 (writes /tmp/noip).
std::string twoClients()
{
    GatewayModel gateway;
    gateway.interfaces = {"erouter0"};
    gateway.clients = {{"erouter0", "dyn", "carol", "pw1", {{"one.example.net"}}},
                       {"erouter0", "no", "dave", "pw2", {{"two.example.net"}}}};
    gateway.servers = {{"dyn", "dyndns"}, {"no", "noip"}};
    return gateway.text();
}

// The mount points below /tmp in the mount namespace of the process.
std::set<std::string> mountsBelowTmp(pid_t pid)
{
    std::ifstream info("/proc/" + std::to_string(pid) + "/mountinfo");
    std::set<std::string> points;
    for (std::string line; std::getline(info, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        if (fields >> id >> parent >> device >> root >> point && point.compare(0, 5, "/tmp/") == 0)
            points.insert(point);
    }
    return points;
}

std::string folderOf(const std::string &path)
{
    return path.substr(0, path.rfind('/'));
}

// What the sandbox binds of the machine's /tmp: the model's folder and the stand-ins', where they
// lie below it.
std::set<std::string> expectedBinds(const std::string &model, const std::string &clients)
{
    std::set<std::string> binds;
    for (const std::string &path : {folderOf(model), clients})
        if (path.compare(0, 5, "/tmp/") == 0)
            binds.insert(path);
    return binds;
}

// A name's kind, mode, owner, bytes or target, and those of a folder's entries.
std::string stateOf(const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return "absent";
    char head[64];
    snprintf(head, sizeof head, "%06o %u ", static_cast<unsigned>(st.st_mode), static_cast<unsigned>(st.st_uid));
    std::string state = head;
    if (S_ISLNK(st.st_mode)) {
        char target[4096] = {};
        state += "-> " + std::string(target, static_cast<size_t>(readlink(path.c_str(), target, sizeof target - 1)));
    } else if (S_ISDIR(st.st_mode)) {
        for (const std::string &name : listDir(path))
            state += "{" + name + " " + stateOf(path + "/" + name) + "}";
    } else {
        state += readFile(path);
    }
    return state;
}

// Starts the daemon and returns how long it took to answer; the test fails when it does not.
double timedStart(std::unique_ptr<Daemon> &daemon, const std::string &model, const std::vector<std::string> &options,
                  const Env &env)
{
    const double start = now();
    daemon.reset(new Daemon(model, options, env));
    EXPECT_TRUE(daemon->ready()) << daemon->err();
    return now() - start;
}

TEST(E2eSharedTmp, AnotherUsersNamesInTmpChangeNothingInTheSandbox)
{
    PrivateTmp tmp;
    SKIP_WITHOUT(tmp);
    SecondUser user;
    SKIP_WITHOUT(user);
    WorkDir dir;
    const std::string model = dir.file("model"), log = dir.file("log");
    writeFile(model, twoClients());
    const std::vector<std::string> quick = {"--lib", E2E_PROBE_LIB, "--no-init"};
    std::unique_ptr<Daemon> daemon;
    double alone = 1e9;
    for (int i = 0; i < 3; ++i) {
        alone = std::min(alone, timedStart(daemon, model, quick, {}));
        EXPECT_EQ(daemon->stop().status, 0);
    }
    RunResult crowd =
        user.run({"/usr/bin/python3", "-c",
                  "import os\nfor i in range(" + std::to_string(kCrowd) + "):\n    os.mkdir('/tmp/vzr-crowd-%d' % i)"},
                 "crowd");
    ASSERT_EQ(crowd.status, 0) << crowd.err;
    double crowded = 1e9;
    for (int i = 0; i < 3; ++i) {
        crowded = std::min(crowded, timedStart(daemon, model, quick, {}));
        EXPECT_EQ(mountsBelowTmp(daemon->pidFromFile()), expectedBinds(model, E2E_CLIENTS_DIR));
        EXPECT_EQ(daemon->stop().status, 0);
    }
    std::cout << "serve answered after " << alone << " s, and after " << crowded << " s with " << kCrowd
              << " folders of another user in /tmp\n";
    EXPECT_LT(crowded, 2 * alone + 0.25);

    struct Case {
        const char *name;
        const char *make; // as the other user
    } cases[] = {
        {"her folder /tmp/noip", "mkdir /tmp/noip && echo hers >/tmp/noip/kept"},
        {"her file /tmp/noip, which every user may write", "echo hers >/tmp/noip && chmod 0666 /tmp/noip"},
        {"her link /tmp/noip to a name in a folder of hers",
         "mkdir -m 0777 /tmp/vzr-trap && ln -s /tmp/vzr-trap/noip /tmp/noip"},
    };
    size_t records = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(user.run({"/bin/sh", "-c", c.make}, "make").status, 0);
        const std::string before = stateOf("/tmp/noip") + stateOf("/tmp/vzr-trap");
        // Twice: the second start finds the file noip2 wrote in the sandbox's /tmp/noip.
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE("start " + std::to_string(start + 1));
            timedStart(daemon, model, {"--stand-in-clients"}, {{"VOZIRORUZ_CLIENT_LOG", log}});
            // ez-ipupdate and noip2 -C, then noip2.
            records += 3;
            EXPECT_EQ(waitForRecords(log, records).size(), records);
            EXPECT_EQ(host(model, {"wait", "Device.DynamicDNS.Client.1.Status=Updated"}).status, 0);
            EXPECT_EQ(daemon->stop().status, 0);
            EXPECT_EQ(readFile(model).find("Status=Error"), std::string::npos) << readFile(model);
            EXPECT_NE(readFile(model + ".run/tmp/noip").find("password = pw2"), std::string::npos);
        }
        EXPECT_EQ(stateOf("/tmp/noip") + stateOf("/tmp/vzr-trap"), before);
        ASSERT_EQ(system("rm -rf /tmp/noip /tmp/vzr-trap"), 0);
    }
    ASSERT_EQ(system("rm -rf /tmp/vzr-crowd-*"), 0);
}

// A clone, an install or a scratch folder under /tmp: the model there, the stand-ins there, and the
// programs the daemon starts still find both, while another user's /tmp/noip is there too.
TEST(E2eSharedTmp, ATreeUnderTmpStillWorksInTheSandbox)
{
    PrivateTmp tmp;
    SKIP_WITHOUT(tmp);
    SecondUser user;
    SKIP_WITHOUT(user);
    ASSERT_EQ(user.run({"/bin/sh", "-c", "mkdir /tmp/noip"}, "noip").status, 0);
    char name[] = "/tmp/vzr-tree-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string tree = name, host = tree + "/bin/servd-host";
    ASSERT_EQ(mkdir((tree + "/bin").c_str(), 0755), 0);
    ASSERT_EQ(system(("cp '" E2E_HOST "' '" + host + "'").c_str()), 0);
    // Installed there, it looks for the stand-ins where its help says.
    RunResult help = RunResult();
    {
        const std::string out = tree + "/help.out", err = tree + "/help.err";
        help = finishProgram(startProgram({host, "--help"}, {}, out, err), out, err);
    }
    const std::string usage = unwrapped(help.out);
    const size_t flag = usage.find("--stand-in-clients    put the update-program stand-ins (");
    ASSERT_NE(flag, std::string::npos) << help.out;
    const size_t open = usage.find('(', flag) + 1;
    const std::string named = usage.substr(open, usage.find(')', open) - open);
    ASSERT_EQ(system(("mkdir -p '" + named + "' && cp '" E2E_CLIENTS_DIR "'/* '" + named + "'").c_str()), 0);
    char resolved[4096];
    ASSERT_NE(realpath(named.c_str(), resolved), nullptr);
    const std::string clients = resolved;

    const std::string model = tree + "/run/model";
    ASSERT_EQ(mkdir((tree + "/run").c_str(), 0755), 0);
    writeFile(model, twoClients());
    ASSERT_EQ(chmod(model.c_str(), 0600), 0);
    const std::string out = model + ".serve.out", err = model + ".serve.err";
    pid_t serve = startProgram({host, "--model", model, "--lib", E2E_PRODUCTION_LIB, "--stand-in-clients", "serve"},
                               {{"VOZIRORUZ_CLIENT_LOG", ""}}, out, err);
    // Should the test end early, serve goes with it (it passes the signal on to its daemon).
    std::unique_ptr<pid_t, void (*)(pid_t *)> ender(&serve, [](pid_t *pid) {
        if (*pid > 0 && waitpid(*pid, nullptr, WNOHANG) == 0) {
            kill(*pid, SIGTERM);
            waitpid(*pid, nullptr, 0);
        }
    });
    ASSERT_TRUE(waitUntil("the daemon of " + model + " listening", [&] {
        return fileExists(model + ".pid") && fileExists(model + ".sock") ? "" : readFile(err);
    }));
    // The stand-ins ran from the tree and recorded beside the model; ez-ipupdate reported back.
    std::vector<ClientRecord> records = waitForRecords(tree + "/run/client-log", 3);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(e2e::host(model, {"wait", "Device.DynamicDNS.Client.1.Status=Updated"}).status, 0);
    EXPECT_NE(readFile(model + ".run/tmp/noip").find("password = pw2"), std::string::npos);
    const pid_t inside = atoi(readFile(model + ".pid").c_str());
    EXPECT_EQ(mountsBelowTmp(inside), expectedBinds(model, clients));
    EXPECT_EQ(e2e::host(model, {"shutdown"}).status, 0);
    RunResult served = finishProgram(serve, out, err);
    serve = 0;
    EXPECT_EQ(served.status, 0) << served.err;
    EXPECT_EQ(readFile(model).find("Status=Error"), std::string::npos) << readFile(model);
    EXPECT_TRUE(listDir("/tmp/noip").empty());
    if (!::testing::Test::HasFailure()) {
        EXPECT_EQ(system(("rm -rf '" + tree + "' /tmp/noip").c_str()), 0);
    }
}

} // namespace
