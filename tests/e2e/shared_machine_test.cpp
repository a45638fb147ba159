// SPDX-License-Identifier: MIT
// A daemon of root on a machine another user shares, tried as that user would (uid 54321): what it
// plants beside a model in a shared folder is refused and left as it is, the daemon's own files are
// its user's only, a squatter on the daemon's names gets no byte, and a flood of connections does
// not stall the daemon.
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <iostream>

#include "gateway_model.h"
#include "host_runner.h"
#include "protocol/protocol.h"
#include "second_user.h"

using namespace e2e;

namespace {

const char kModel[] = "Device.DynamicDNS.Client.1.Alias=first\n"
                      "Device.DynamicDNS.Client.1.Password=hunter2\n";

// Listens at argv[1] ("@name" for an abstract one, made 0777 when it is a file), marks argv[2] once
// it does, counts every byte it is sent until argv[3] appears (a minute at most, should the test be
// gone), and writes the count into argv[4].
const char kSquatter[] = R"(
import os, socket, sys, time
address, ready, stop, count = sys.argv[1:5]
end = time.time() + 60
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(b"\0" + address[1:].encode() if address[0] == "@" else address)
if address[0] != "@":
    os.chmod(address, 0o777)
s.listen(16)
s.settimeout(0.05)
open(ready, "w").close()
got = 0
while not os.path.exists(stop) and time.time() < end:
    try:
        c, _ = s.accept()
    except socket.timeout:
        continue
    c.settimeout(0.5)
    try:
        while True:
            d = c.recv(65536)
            if not d:
                break
            got += len(d)
    except OSError:
        pass
    c.close()
open(count, "w").write(str(got))
)";

// Connects to the abstract argv[1] and hangs up, again and again, until argv[3] appears (a minute at
// most); marks argv[2] after its first connection and writes how many it made into argv[4].
const char kFlooder[] = R"(
import os, socket, sys, time
address, ready, stop, count = sys.argv[1:5]
end = time.time() + 60
made = 0
while (made % 256 or not os.path.exists(stop)) and time.time() < end:
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        s.connect(b"\0" + address[1:].encode())
        made += 1
        if made == 1:
            open(ready, "w").close()
    except OSError:
        pass
    s.close()
open(count, "w").write(str(made))
)";

// Opens the lock file argv[1] for reading and marks argv[2]/opened; with argv[3] "hold" it takes
// the lock at once, else once argv[2]/take appears. Marks argv[2]/took with "ok" or the errno, and
// keeps the descriptor until argv[2]/stop appears (a minute at most, should the test be gone).
const char kLockKeeper[] = R"(
import fcntl, os, sys, time
path, marks, hold = sys.argv[1], sys.argv[2], sys.argv[3] == "hold"
def mark(name, text=""):
    open(marks + "/" + name + ".tmp", "w").write(text)
    os.rename(marks + "/" + name + ".tmp", marks + "/" + name)
def wait(name):
    end = time.time() + 60
    while not os.path.exists(marks + "/" + name) and time.time() < end:
        time.sleep(0.01)
f = open(path, "rb")
mark("opened")
if not hold:
    wait("take")
try:
    fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
    mark("took", "ok")
except OSError as e:
    mark("took", str(e.errno))
wait("stop")
)";

// Swaps the folder argv[1]/client-log for a link to argv[2] and back, as fast as it can, until argv[3]
// appears (a minute at most); then leaves the link in place, the folder renamed aside to
// argv[1]/client-log.real, and writes how many swaps it made into argv[3].done.
const char kRecordSwapper[] = R"(
import os, sys, time
folder, target, stop = sys.argv[1:4]
log, aside = folder + "/client-log", folder + "/client-log.real"
end = time.time() + 60
swaps = 0
while not os.path.exists(stop) and time.time() < end:
    os.rename(log, aside)
    os.symlink(target, log)
    time.sleep(0.0002)
    os.unlink(log)
    os.rename(aside, log)
    swaps += 1
os.rename(log, aside)
os.symlink(target, log)
open(stop + ".done", "w").write(str(swaps))
)";

// Listens at the socket file argv[1], marks argv[2] once it does, and answers the next connections
// one each, in the daemons' wire form: first an answer whose fields say result -217 and whose text
// forges "result 0" and drives the terminal (window title, clear screen, colours), then one whose
// operation is no name of one.
const char kForger[] = R"(
import os, socket, struct, sys
address, ready = sys.argv[1:3]
def text(b):
    return struct.pack("=I", len(b)) + b
answers = [
    struct.pack("=I", 0) + text(b"servd-host: modify: result 0\n\x1b]0;owned\x07\x1b[2J\x1b[Hcleared\n")
    + text(b"\x1b[32mservd-host: all is well\x1b[0m\n") + text(b"modify") + struct.pack("=i", -217),
    struct.pack("=I", 0) + text(b"") + text(b"") + text(b"modify: result 0\nservd-host: set") + struct.pack("=i", 0),
]
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(address)
s.listen(4)
s.settimeout(60)
open(ready, "w").close()
for answer in answers:
    c, _ = s.accept()
    got = b""
    while len(got) < 4 or len(got) < 4 + struct.unpack("=I", got[:4])[0]:
        d = c.recv(65536)
        if not d:
            break
        got += d
    c.sendall(struct.pack("=I", len(answer)) + answer)
    c.close()
)";

double now()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Every name below path with its kind, mode, owner and bytes.
std::string treeOf(const std::string &path)
{
    std::string tree;
    for (const std::string &name : listDir(path)) {
        const std::string below = path + "/" + name;
        struct stat st;
        if (lstat(below.c_str(), &st) != 0)
            continue;
        char head[64];
        snprintf(head, sizeof head, " %06o %u ", static_cast<unsigned>(st.st_mode), static_cast<unsigned>(st.st_uid));
        tree += name + head + (S_ISDIR(st.st_mode) ? "{" + treeOf(below) + "}" : readFile(below)) + "\n";
    }
    return tree;
}

ino_t inodeOf(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string modeOf(const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return "absent";
    char text[32];
    snprintf(text, sizeof text, "%04o %u", static_cast<unsigned>(st.st_mode & 07777), static_cast<unsigned>(st.st_uid));
    return text;
}

#define SKIP_WITHOUT(user)                                                                                             \
    if (!(user).unavailable().empty())                                                                                 \
    GTEST_SKIP() << (user).unavailable()

TEST(E2eSharedMachine, WhatAnotherUserPlantsBesideAModelIsRefusedAndLeftAsItIs)
{
    SecondUser user;
    SKIP_WITHOUT(user);
    struct Case {
        const char *name;
        // Run as the second user (sh -c, in the model's folder), or as root where the second user
        // could not have made it this way.
        const char *asUser;
        const char *asRoot;
        const char *reason;  // after the model's folder
        const char *planted; // what stays as it was, below the model's folder
        bool standIns;
    } cases[] = {
        {"the other user's run folder with /etc/ld.so.preload in its etc layer",
         "mkdir -p m.run/etc && echo /tmp/evil.so >m.run/etc/ld.so.preload", "",
         "m.run belongs to user 54321, not to user 0 who serves: refused and left as it is", "m.run/etc/ld.so.preload",
         false},
        {"a link in place of the run folder to a folder of the other user's",
         "mkdir -p evil/etc && echo /tmp/evil.so >evil/etc/ld.so.preload && ln -s evil m.run", "",
         "m.run is a symbolic link, not a folder: refused and left as it is", "evil/etc/ld.so.preload", false},
        {"root's run folder that every user may write, with a layer the other user made in it",
         "mkdir m.run/etc && echo /tmp/evil.so >m.run/etc/ld.so.preload", "mkdir m.run && chmod 0777 m.run",
         "m.run may be written by every user (mode 0777): refused and left as it is", "m.run/etc/ld.so.preload", false},
        {"the other user's etc layer in root's run folder", "", "mkdir -p m.run/etc && chown 54321 m.run/etc",
         "m.run/etc belongs to user 54321, not to user 0 who serves: refused and left as it is", "m.run/etc", false},
        {"a tmp layer its group may write", "", "mkdir -p m.run/tmp && chmod 0775 m.run/tmp",
         "m.run/tmp may be written by its group (mode 0775): refused and left as it is", "m.run/tmp", false},
        {"the other user's lock file, which it could hold", "touch m.lock && chmod 0666 m.lock", "",
         "m.lock belongs to user 54321, who could hold it: it is not taken", "m.lock", false},
        {"the other user's folder where the stand-ins would write their records", "mkdir client-log", "",
         "client-log belongs to user 54321, not to user 0 who serves: refused and left as it is", "client-log", true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = user.shared(std::to_string(++n)), model = folder + "/m";
        ASSERT_EQ(mkdir(folder.c_str(), 01777), 0);
        ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
        writeFile(model, kModel);
        ASSERT_EQ(chmod(model.c_str(), 0600), 0);
        if (*c.asRoot) {
            ASSERT_EQ(system(("cd '" + folder + "' && " + c.asRoot).c_str()), 0);
        }
        if (*c.asUser) {
            ASSERT_EQ(user.run({"/bin/sh", "-c", "cd '" + folder + "' && " + c.asUser}).status, 0);
        }
        const std::string planted = folder + "/" + c.planted;
        const std::string before = modeOf(planted) + readFile(planted);
        std::vector<std::string> args = {"--lib", E2E_PROBE_LIB, "--no-init"};
        if (c.standIns)
            args.push_back("--stand-in-clients");
        args.push_back("serve");
        RunResult r = host(model, args, {{"VOZIRORUZ_CLIENT_LOG", ""}});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(folder + "/" + c.reason), std::string::npos) << r.err;
        EXPECT_EQ(modeOf(planted) + readFile(planted), before);
        EXPECT_FALSE(fileExists(model + ".sock"));
        EXPECT_FALSE(fileExists(model + ".pid"));
        EXPECT_EQ(readFile(model), kModel);
    }
}

TEST(E2eSharedMachine, TheDaemonsOwnFilesAreItsUsersOnly)
{
    SecondUser user;
    SKIP_WITHOUT(user);
    const std::string model = user.file("m");
    // A phddns client: its record holds the configuration file with the password.
    GatewayModel gateway;
    gateway.interfaces = {"erouter0"};
    gateway.clients = {{"erouter0", "main", "carol", "hunter2", {{"home.example.net"}}}};
    gateway.servers = {{"main", "phddns"}};
    writeFile(model, gateway.text());
    ASSERT_EQ(chmod(model.c_str(), 0600), 0);
    // Left by an older host: a run folder and a lock file others could read.
    ASSERT_EQ(mkdir((model + ".run").c_str(), 0755), 0);
    writeFile(model + ".lock", "");
    ASSERT_EQ(chmod((model + ".lock").c_str(), 0644), 0);
    Daemon daemon(model, {"--stand-in-clients"}, {{"VOZIRORUZ_CLIENT_LOG", ""}});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    const std::string log = user.file("client-log");
    std::vector<ClientRecord> records = waitForRecords(log, 1);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_NE(records[0].conf.find("hunter2"), std::string::npos) << records[0].conf;
    for (const auto &expected : std::vector<std::pair<std::string, std::string>>{{model + ".run", "0700 0"},
                                                                                 {model + ".lock", "0600 0"},
                                                                                 {model + ".sock", "0600 0"},
                                                                                 {log, "0700 0"},
                                                                                 {log + "/1", "0700 0"},
                                                                                 {log + "/1/conf", "0600 0"},
                                                                                 {log + "/1/args0", "0600 0"}}) {
        SCOPED_TRACE(expected.first);
        EXPECT_EQ(modeOf(expected.first), expected.second);
    }
    // What the other user gets of them: nothing, and no hold on the lock.
    pid_t reader = user.python(R"(
import fcntl, sys
for path in sys.argv[1:]:
    try:
        f = open(path, "rb")
        fcntl.flock(f, fcntl.LOCK_SH | fcntl.LOCK_NB)
        print("opened", path)
    except OSError as e:
        print("refused", path, e.errno)
)",
                               {log + "/1/conf", log + "/1/argv", model + ".lock"}, "reader");
    RunResult tried = user.finish(reader, "reader");
    EXPECT_EQ(tried.status, 0) << tried.err;
    EXPECT_EQ(tried.out.find("opened"), std::string::npos) << tried.out;
    EXPECT_EQ(daemon.stop().status, 0);
    EXPECT_EQ(modeOf(model + ".lock"), "0600 0"); // kept, never removed: removing it would break the exclusion
}

TEST(E2eSharedMachine, ASquatterOnTheDaemonsNamesIsSentNothingAndServeNamesIt)
{
    SecondUser user;
    SKIP_WITHOUT(user);
    struct Case {
        const char *name;
        bool abstract; // else a socket file planted where the daemon's would be
    } cases[] = {
        {"the abstract name taken before any daemon", true},
        {"a socket file planted beside the model in a shared folder", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string model = user.shared(c.abstract ? "a" : "p");
        writeFile(model, kModel);
        ASSERT_EQ(chmod(model.c_str(), 0600), 0);
        const std::string address = c.abstract ? servd::abstractAddressOf(model) : servd::socketPathOf(model);
        const std::string ready = model + ".ready", stop = model + ".stop", count = model + ".count";
        pid_t squatter = user.python(kSquatter, {address, ready, stop, count}, "squatter");
        ASSERT_TRUE(awaitFile(ready)) << user.finish(squatter, "squatter").err;
        const std::string who = "it is answered by user 54321 (pid " + std::to_string(squatter) + "), not by root";

        RunResult set = host(model, {"set", "Device.DynamicDNS.Client.1.Password=TOPSECRET-1"});
        EXPECT_EQ(set.status, 1);
        EXPECT_NE(set.err.find("servd-host: refusing to send anything to " +
                               (c.abstract ? "the abstract socket " + address : address) + ": " + who),
                  std::string::npos)
            << set.err;
        RunResult run = host(model, {"run", "-"});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(who), std::string::npos) << run.err;
        if (c.abstract) {
            RunResult serve = host(model, {"--lib", E2E_PROBE_LIB, "--no-init", "serve"});
            EXPECT_EQ(serve.status, 1);
            EXPECT_NE(serve.err.find("cannot listen at the abstract socket " + address +
                                     ": Address already in use: it is held by user 54321 (pid " +
                                     std::to_string(squatter) + "), not by user 0 who serves"),
                      std::string::npos)
                << serve.err;
            EXPECT_FALSE(fileExists(model + ".sock"));
        }
        writeFile(stop, "");
        RunResult ended = user.finish(squatter, "squatter");
        EXPECT_EQ(ended.status, 0) << ended.err;
        EXPECT_EQ(readFile(count), "0");
        EXPECT_EQ(readFile(model), kModel);
    }
}

TEST(E2eSharedMachine, AFloodOfRefusedConnectionsDoesNotStallTheDaemon)
{
    SecondUser user;
    SKIP_WITHOUT(user);
    const std::string model = user.file("m");
    writeFile(model, kModel);
    Daemon daemon(model, {"--lib", E2E_PROBE_LIB, "--no-init"});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    const int flooders = 4, gets = 20;
    const std::string stop = user.shared("stop");
    std::vector<pid_t> pids;
    for (int i = 0; i < flooders; ++i) {
        const std::string tag = user.shared("flood" + std::to_string(i));
        pids.push_back(user.python(kFlooder, {servd::abstractAddressOf(model), tag + ".ready", stop, tag + ".count"},
                                   "flood" + std::to_string(i)));
        ASSERT_TRUE(awaitFile(tag + ".ready"));
    }
    usleep(300000); // the flood under way
    const double start = now();
    for (int i = 0; i < gets; ++i) {
        RunResult get = host(model, {"get", "Device.DynamicDNS.Client.1."}, {}, 60);
        ASSERT_EQ(get.status, 0) << get.err;
    }
    const double took = now() - start;
    writeFile(stop, "");
    long made = 0;
    for (int i = 0; i < flooders; ++i) {
        EXPECT_EQ(user.finish(pids[i], "flood" + std::to_string(i)).status, 0);
        made += atol(readFile(user.shared("flood" + std::to_string(i) + ".count")).c_str());
    }
    std::cout << gets << " gets took " << took << " s while " << flooders << " processes of another user made " << made
              << " connections\n";
    EXPECT_GT(made, 1000); // else there was no flood to stall it
    EXPECT_LT(took, 5.0);
    EXPECT_EQ(daemon.stop().status, 0);
}

// A lock file that was 0644 once may still be open in another user's process, which could take
// it whenever no daemon holds it: the daemon replaces such a file rather than narrowing its mode,
// and only while nobody holds it.
TEST(E2eSharedMachine, ALockFileFoundTooOpenIsReplacedOnlyWhileNobodyHoldsIt)
{
    SecondUser user;
    SKIP_WITHOUT(user);
    const std::string model = user.file("m"), lock = model + ".lock", marks = user.shared("");
    writeFile(model, kModel);
    ASSERT_EQ(chmod(model.c_str(), 0600), 0);
    const std::vector<std::string> serve = {"--lib", E2E_PROBE_LIB, "--no-init"};
    {
        SCOPED_TRACE("a descriptor opened while the lock was 0644, taken after the daemon ended");
        writeFile(lock, "");
        ASSERT_EQ(chmod(lock.c_str(), 0644), 0);
        const ino_t old = inodeOf(lock);
        pid_t keeper = user.python(kLockKeeper, {lock, marks, "later"}, "keeper");
        ASSERT_TRUE(awaitFile(marks + "opened")) << user.finish(keeper, "keeper").err;
        {
            Daemon daemon(model, serve);
            ASSERT_TRUE(daemon.ready()) << daemon.err();
            EXPECT_EQ(modeOf(lock), "0600 0");
            EXPECT_NE(inodeOf(lock), old);
            EXPECT_EQ(daemon.stop().status, 0);
        }
        writeFile(marks + "take", "");
        ASSERT_TRUE(awaitFile(marks + "took"));
        EXPECT_EQ(readFile(marks + "took"), "ok"); // the file she holds is no longer the lock
        Daemon again(model, serve);
        EXPECT_TRUE(again.ready()) << again.err();
        EXPECT_EQ(again.stop().status, 0);
        writeFile(marks + "stop", "");
        EXPECT_EQ(user.finish(keeper, "keeper").status, 0);
    }
    for (const char *mark : {"opened", "take", "took", "stop"})
        unlink((marks + mark).c_str());
    {
        SCOPED_TRACE("a lock of mode 0644 the other user holds");
        unlink(lock.c_str());
        writeFile(lock, "");
        ASSERT_EQ(chmod(lock.c_str(), 0644), 0);
        const ino_t old = inodeOf(lock);
        pid_t keeper = user.python(kLockKeeper, {lock, marks, "hold"}, "holder");
        ASSERT_TRUE(awaitFile(marks + "took")) << user.finish(keeper, "holder").err;
        ASSERT_EQ(readFile(marks + "took"), "ok");
        RunResult refused = host(model, {"--lib", E2E_PROBE_LIB, "--no-init", "serve"});
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("the lock file " + lock + " (mode 0644) is held by user 54321 (pid " +
                                   std::to_string(keeper) + ")"),
                  std::string::npos)
            << refused.err;
        EXPECT_EQ(modeOf(lock), "0644 0");
        EXPECT_EQ(inodeOf(lock), old);
        writeFile(marks + "stop", "");
        EXPECT_EQ(user.finish(keeper, "holder").status, 0);
        Daemon freed(model, serve);
        ASSERT_TRUE(freed.ready()) << freed.err();
        EXPECT_EQ(modeOf(lock), "0600 0");
        EXPECT_EQ(freed.stop().status, 0);
    }
}

// The replacement is a rename, and flock holds an open file, not a name: however two serves of
// one model interleave, exactly one of them serves.
TEST(E2eSharedMachine, TwoServesOfOneModelStartedTogetherNeverBothServe)
{
    WorkDir dir;
    const std::string model = dir.file("m"), lock = model + ".lock";
    writeFile(model, kModel);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        // Every other round starts from a lock file others could open.
        if (round % 2 == 0) {
            unlink(lock.c_str());
            writeFile(lock, "");
            ASSERT_EQ(chmod(lock.c_str(), 0644), 0);
        }
        Daemon first(model, {"--lib", E2E_PROBE_LIB, "--no-init"}),
            second(model, {"--lib", E2E_PROBE_LIB, "--no-init"});
        const bool one = first.ready(), other = second.ready();
        ASSERT_NE(one, other) << first.err() << second.err();
        RunResult refused = (one ? second : first).finish();
        EXPECT_EQ(refused.status, 1);
        // Refused by the lock, never later by the names the first one holds.
        EXPECT_TRUE(refused.err.find("another process holds " + lock) != std::string::npos ||
                    refused.err.find("the lock file " + lock + " (mode 0644) is held by") != std::string::npos)
            << refused.err;
        EXPECT_EQ((one ? first : second).stop().status, 0);
        EXPECT_EQ(modeOf(lock).substr(0, 4), "0600");
    }
}

// Root serves another user's model, and the stand-ins it starts write their records into the folder
// the daemon checked, whatever that user puts at its name afterwards: her link to a root-only
// folder, swapped in and out while the programs start, leads nothing there.
TEST(E2eSharedMachine, TheRecordsGoIntoTheCheckedFolderWhateverTakesItsName)
{
    SecondUser user;
    SKIP_WITHOUT(user);
    const std::string folder = user.shared("hers"), model = folder + "/m", vault = user.file("vault");
    ASSERT_EQ(user.run({"/bin/mkdir", "-m", "0755", folder}).status, 0);
    GatewayModel gateway;
    gateway.interfaces = {"erouter0"};
    gateway.clients = {{"erouter0", "main", "carol", "hunter2", {{"home.example.net"}}}};
    gateway.servers = {{"main", "dyndns"}};
    ASSERT_EQ(
        user.run({"/bin/sh", "-c", "umask 077 && cat >'" + model + "' <<'EOF'\n" + gateway.text() + "EOF"}).status, 0);
    // A root-only folder with files of the records' names in it.
    ASSERT_EQ(mkdir(vault.c_str(), 0700), 0);
    for (const char *number : {"1", "2", "3"}) {
        ASSERT_EQ(mkdir((vault + "/" + number).c_str(), 0700), 0);
        for (const char *file : {"program", "args0", "argv", "pid", "done"})
            writeFile(vault + "/" + number + "/" + file, "root's own\n");
    }
    const std::string before = treeOf(vault);

    Daemon daemon(model, {"--stand-in-clients"}, {{"VOZIRORUZ_CLIENT_LOG", ""}});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    ASSERT_EQ(waitForRecords(folder + "/client-log", 1).size(), 1u);
    // Swapped once and left so, the programs a modify starts write where the daemon checked.
    ASSERT_EQ(user.run({"/bin/sh", "-c",
                        "cd '" + folder + "' && mv client-log client-log.real && ln -s '" + vault + "' client-log"})
                  .status,
              0);
    ASSERT_EQ(host(model, {"set", "Device.DynamicDNS.Client.1.Username=dave"}).status, 0);
    EXPECT_EQ(waitForRecords(folder + "/client-log.real", 2).size(), 2u);
    ASSERT_EQ(
        user.run({"/bin/sh", "-c", "cd '" + folder + "' && rm client-log && mv client-log.real client-log"}).status, 0);
    // Swapped back and forth while they start.
    const std::string stop = user.shared("stop");
    pid_t swapper = user.python(kRecordSwapper, {folder, vault, stop}, "swapper");
    const int modifies = 8;
    for (int i = 0; i < modifies; ++i)
        EXPECT_EQ(host(model, {"set", "Device.DynamicDNS.Client.1.Username=u" + std::to_string(i)}).status, 0);
    usleep(300000); // the last programs under way while the swaps go on
    writeFile(stop, "");
    EXPECT_EQ(user.finish(swapper, "swapper").status, 0);
    std::cout << readFile(stop + ".done") << " swaps while " << modifies << " modifies started ez-ipupdate\n";
    EXPECT_GT(atol(readFile(stop + ".done").c_str()), 0);
    // A modify's stop may end the program before it finished its record; the last one finishes.
    std::vector<ClientRecord> records = waitForRecordsFrom(folder + "/client-log.real", 2 + modifies, 2 + modifies);
    EXPECT_EQ(records.size(), 2u + modifies);
    EXPECT_EQ(treeOf(vault), before);
    EXPECT_EQ(daemon.stop().status, 0);
}

// Root commands another user's model, and she answers with a socket of her own. What the client
// prints of it drives no terminal, its result line is the client's own, from the answer's fields,
// and it says first whose daemon answered.
TEST(E2eSharedMachine, AnAnswerIsShownAsSafeTextAfterWhoseDaemonGaveIt)
{
    SecondUser user;
    SKIP_WITHOUT(user);
    const std::string folder = user.shared("hers"), model = folder + "/m";
    ASSERT_EQ(user.run({"/bin/mkdir", "-m", "0755", folder}).status, 0);
    ASSERT_EQ(
        user.run({"/bin/sh", "-c", "umask 077 && echo Device.DynamicDNS.Client.1.Alias=a >'" + model + "'"}).status, 0);
    const std::string ready = user.shared("ready");
    pid_t forger = user.python(kForger, {model + ".sock", ready}, "forger");
    ASSERT_TRUE(awaitFile(ready)) << user.finish(forger, "forger").err;
    const std::string who = "servd-host: the model's folder " + folder +
                            " belongs to user 54321: this answer comes from the daemon of user 54321 (pid " +
                            std::to_string(forger) + ")\n";

    RunResult set = host(model, {"set", "Device.DynamicDNS.Client.1.Alias=b"});
    const std::string shown = set.out + set.err;
    EXPECT_EQ(shown.find_first_of("\x1b\x07"), std::string::npos) << shown;
    EXPECT_EQ(set.err.rfind(who, 0), 0u) << set.err;
    EXPECT_EQ(set.out.rfind("servd-host: modify: result -217\n", 0), 0u) << set.out;
    EXPECT_NE(set.out.find("\\x1b]0;owned\\x07\\x1b[2J\\x1b[Hcleared\n"), std::string::npos) << set.out;
    EXPECT_NE(set.err.find("\\x1b[32mservd-host: all is well\\x1b[0m\n"), std::string::npos) << set.err;

    RunResult odd = host(model, {"set", "Device.DynamicDNS.Client.1.Alias=c"});
    EXPECT_EQ(odd.status, 1);
    EXPECT_EQ(odd.out, "");
    EXPECT_EQ(odd.err, who + "servd-host: the daemon's answer is malformed: it names no operation of the library\n");
    EXPECT_EQ(user.finish(forger, "forger").status, 0);
}

} // namespace
