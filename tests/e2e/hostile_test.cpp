// SPDX-License-Identifier: MIT
// The model file and its folder set up against the daemon: what is refused, what is kept, and that
// no other file changed, case by case; and saves cut short by kill -9, after which the model still
// parses and the next daemon clears what they left.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "host_runner.h"

using namespace e2e;

namespace {

const char kModel[] = "Device.DynamicDNS.Client.1.Alias=first\n"
                      "Device.DynamicDNS.Client.1.Password=hunter2\n";

// Every entry below path (recursively, links not followed) with what it is: kind, mode, owner,
// and a regular file's content or a link's target. Output files of the tests' own runs and the
// daemon's run folder are not the model's business and are left out.
void snapshot(const std::string &path, const std::string &shown, std::map<std::string, std::string> &state)
{
    for (const std::string &name : listDir(path)) {
        const std::string full = path + "/" + name, key = shown + name;
        if (name.find(".serve") != std::string::npos || (name.size() > 4 && name.rfind(".run") == name.size() - 4))
            continue;
        struct stat st;
        if (lstat(full.c_str(), &st) != 0)
            continue;
        std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + ":" +
                           std::to_string(st.st_gid) + " " + std::to_string(st.st_rdev) + " ";
        if (S_ISLNK(st.st_mode)) {
            char target[4096] = {};
            ssize_t n = readlink(full.c_str(), target, sizeof target - 1);
            what += "-> " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
        } else if (S_ISREG(st.st_mode)) {
            what += readFile(full);
        }
        state[key] = what;
        if (S_ISDIR(st.st_mode))
            snapshot(full, key + "/", state);
    }
}

std::map<std::string, std::string> snapshot(const std::string &path)
{
    std::map<std::string, std::string> state;
    snapshot(path, "", state);
    return state;
}

bool hasRawControl(const std::string &text)
{
    for (char c : text)
        if (c != '\n' && (static_cast<unsigned char>(c) < 0x20 || c == 0x7f))
            return true;
    return false;
}

struct Hostile;
using Step = std::function<void(Hostile &)>;

// One folder: dir/models holds the model, dir/outside what a link might lead to.
struct Hostile {
    WorkDir dir;
    std::string models = dir.file("models");
    std::string outside = dir.file("outside");
    std::string model = models + "/model";
    std::string victim = outside + "/victim";
    std::string unsupported; // why the case cannot be set up here
    Hostile()
    {
        mkdir(models.c_str(), 0755);
        mkdir(outside.c_str(), 0755);
        writeFile(victim, "the victim's own text\n");
    }
    RunResult run(const std::vector<std::string> &args) { return host(model, args); }
    // A serve refused at once, with the reason, and no daemon left.
    void refusedServe(const std::string &reason)
    {
        RunResult r = run({"--lib", E2E_PROBE_LIB, "--no-init", "serve"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
        EXPECT_FALSE(hasRawControl(r.err)) << r.err;
        EXPECT_FALSE(fileExists(model + ".sock"));
    }
    void refusedShow(const std::string &reason)
    {
        RunResult r = run({"show"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
        EXPECT_FALSE(hasRawControl(r.err)) << r.err;
        EXPECT_EQ(r.out, "");
    }
};

// The names an old save used and a few of the form a save uses now, for links planted there.
std::vector<std::string> plantedNames(const Hostile &h, pid_t daemonPid)
{
    return {h.model + ".tmp",        h.model + ".tmp." + std::to_string(daemonPid),
            h.model + ".tmp.1",      h.model + ".tmp.aaaaaa",
            h.model + ".tmp.000000", h.model + ".tmp.ZZZZZZ"};
}

TEST(E2eHostile, EachCaseIsRefusedOrKeptAndNoOtherFileChanges)
{
    struct Case {
        const char *name;
        Step setup;
        Step act;
        // The entries (below the work folder) the case may change; everything else stays as it was.
        std::set<std::string> mayChange;
    } cases[] = {
        {"the model is a symbolic link: its target is the file, and the link stays a link",
         [](Hostile &h) {
             writeFile(h.outside + "/real", kModel);
             chmod((h.outside + "/real").c_str(), 0640);
             ASSERT_EQ(symlink("../outside/real", h.model.c_str()), 0);
         },
         [](Hostile &h) {
             Daemon daemon(h.model, {"--lib", E2E_PROBE_LIB, "--no-init"});
             ASSERT_TRUE(daemon.ready()) << daemon.err();
             // The daemon's files are beside the file it serves.
             EXPECT_TRUE(fileExists(h.outside + "/real.sock"));
             EXPECT_NE(daemon.out().find("serving " + h.outside + "/real "), std::string::npos) << daemon.out();
             RunResult set = h.run({"set", "Device.DynamicDNS.Client.1.Alias=through the link"});
             EXPECT_EQ(set.status, 0) << set.err;
             EXPECT_EQ(daemon.stop().status, 0);
             struct stat st;
             ASSERT_EQ(lstat(h.model.c_str(), &st), 0);
             EXPECT_TRUE(S_ISLNK(st.st_mode));
             ASSERT_EQ(stat(h.model.c_str(), &st), 0);
             EXPECT_EQ(st.st_mode & 07777, 0640u);
             EXPECT_NE(readFile(h.model).find("Alias=through the link\n"), std::string::npos);
             EXPECT_NE(readFile(h.model).find("Password=hunter2\n"), std::string::npos);
         },
         {"outside/real", "outside/real.lock"}},
        {"a link that leads to nothing is refused, nothing is made behind it",
         [](Hostile &h) { ASSERT_EQ(symlink("../outside/nothing", h.model.c_str()), 0); },
         [](Hostile &h) {
             RunResult r = h.run({"--lib", E2E_PROBE_LIB, "--create", "serve"});
             EXPECT_EQ(r.status, 1);
             EXPECT_NE(r.err.find(h.model + " is a symbolic link to ../outside/nothing, which cannot be followed"),
                       std::string::npos)
                 << r.err;
         },
         {}},
        {"a character device is refused by serve and show and stays a device",
         [](Hostile &h) {
             if (mknod(h.model.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                 h.unsupported = std::string("no device node can be made here: ") + strerror(errno);
         },
         [](Hostile &h) {
             h.refusedServe(h.model + " is a character device, not a regular file: the model must be one");
             h.refusedShow(h.model + " is a character device, not a regular file");
         },
         {}},
        {"a FIFO is refused at once, never opened for a read that would wait",
         [](Hostile &h) { ASSERT_EQ(mkfifo(h.model.c_str(), 0600), 0); },
         [](Hostile &h) {
             h.refusedServe(h.model + " is a FIFO, not a regular file");
             h.refusedShow(h.model + " is a FIFO, not a regular file");
         },
         {}},
        {"a folder is refused",
         [](Hostile &h) { ASSERT_EQ(mkdir(h.model.c_str(), 0755), 0); },
         [](Hostile &h) {
             h.refusedServe(h.model + " is a folder, not a regular file");
             h.refusedShow(h.model + " is a folder, not a regular file");
         },
         {}},
        {"links planted under temporary names while the daemon serves are never written through",
         [](Hostile &h) {
             writeFile(h.model, kModel);
             chmod(h.model.c_str(), 0600);
         },
         [](Hostile &h) {
             Daemon daemon(h.model, {"--lib", E2E_PROBE_LIB, "--no-init"});
             ASSERT_TRUE(daemon.ready()) << daemon.err();
             const std::vector<std::string> planted = plantedNames(h, daemon.pidFromFile());
             for (const std::string &name : planted)
                 ASSERT_EQ(symlink(h.victim.c_str(), name.c_str()), 0) << name;
             for (int i = 0; i < 20; ++i) {
                 RunResult set = h.run({"set", "Device.DynamicDNS.Client.1.Alias=save " + std::to_string(i)});
                 ASSERT_EQ(set.status, 0) << set.err;
             }
             EXPECT_EQ(daemon.stop().status, 0);
             EXPECT_NE(readFile(h.model).find("Alias=save 19\n"), std::string::npos);
             struct stat st;
             ASSERT_EQ(stat(h.model.c_str(), &st), 0);
             EXPECT_EQ(st.st_mode & 07777, 0600u);
             // The links were planted here, so they are among what may appear; each still leads to
             // the victim, whose text stays (checked with every other file).
             for (const std::string &name : planted) {
                 char target[4096] = {};
                 EXPECT_EQ(readlink(name.c_str(), target, sizeof target - 1), static_cast<ssize_t>(h.victim.size()))
                     << name;
                 EXPECT_EQ(target, h.victim) << name;
             }
         },
         {"models/model", "models/model.lock", "models/model.tmp", "models/model.tmp.1", "models/model.tmp.aaaaaa",
          "models/model.tmp.000000", "models/model.tmp.ZZZZZZ", "models/model.tmp.*pid*"}},
        {"links left under temporary names before a start are removed as leftovers, their target kept",
         [](Hostile &h) {
             writeFile(h.model, kModel);
             for (const std::string &name : plantedNames(h, 0))
                 ASSERT_EQ(symlink(h.victim.c_str(), name.c_str()), 0) << name;
         },
         [](Hostile &h) {
             Daemon daemon(h.model, {"--lib", E2E_PROBE_LIB, "--no-init"});
             ASSERT_TRUE(daemon.ready()) << daemon.err();
             EXPECT_NE(daemon.err().find("removed 3 temporary files a cut-short save left"), std::string::npos)
                 << daemon.err();
             EXPECT_EQ(daemon.stop().status, 0);
             // Those of the form a save uses went; the others were never the daemon's.
             struct stat st;
             for (const char *gone : {".tmp.aaaaaa", ".tmp.000000", ".tmp.ZZZZZZ"})
                 EXPECT_NE(lstat((h.model + gone).c_str(), &st), 0) << gone;
             for (const char *kept : {".tmp", ".tmp.0", ".tmp.1"})
                 EXPECT_EQ(lstat((h.model + kept).c_str(), &st), 0) << kept;
         },
         {"models/model.lock", "models/model.tmp.aaaaaa", "models/model.tmp.000000", "models/model.tmp.ZZZZZZ"}},
        {"a read-only folder: show reads the model, serve is refused",
         [](Hostile &h) {
             writeFile(h.model, kModel);
             if (getuid() != 0)
                 chmod(h.models.c_str(), 0555);
         },
         [](Hostile &h) {
             // As root, permissions do not stop a write: the folder is a read-only mount for the
             // command instead.
             auto inReadOnly = [&](const std::string &command) {
                 std::string line = "exec " + std::string(E2E_HOST) + " --model " + h.model + " " + command;
                 if (getuid() == 0)
                     line = "mount --bind '" + h.models + "' '" + h.models + "' && mount -o remount,bind,ro '" +
                            h.models + "' && " + line;
                 std::vector<std::string> argv = {"/bin/sh", "-c", line};
                 if (getuid() == 0)
                     argv.insert(argv.begin(), {"/usr/bin/unshare", "--mount", "--propagation", "private"});
                 pid_t pid = startProgram(argv, {}, h.dir.file("out"), h.dir.file("err"));
                 return finishProgram(pid, h.dir.file("out"), h.dir.file("err"));
             };
             RunResult shown = inReadOnly("show Device.DynamicDNS.Client.1.Alias");
             EXPECT_EQ(shown.status, 0) << shown.err;
             EXPECT_EQ(shown.out, "Device.DynamicDNS.Client.1.Alias = first\n");
             RunResult served = inReadOnly("--lib " + std::string(E2E_PROBE_LIB) + " serve");
             EXPECT_EQ(served.status, 1);
             EXPECT_NE(served.err.find("cannot open the lock file " + h.model + ".lock: "), std::string::npos)
                 << served.err;
             chmod(h.models.c_str(), 0755);
         },
         {"out", "err"}},
        {"CRLF line ends are refused with the line, the file kept",
         [](Hostile &h) { writeFile(h.model, "# made elsewhere\r\nDevice.DynamicDNS.Client.1.Alias=a\r\n"); },
         [](Hostile &h) {
             h.refusedServe(h.model + ": line 1: CR before the line end");
             h.refusedShow(h.model + ": line 1: CR before the line end");
         },
         {}},
        {"a value longer than 1023 bytes once unescaped is refused, not cut",
         [](Hostile &h) {
             std::string value;
             for (int i = 0; i < 1500; ++i)
                 value += "\\x41";
             writeFile(h.model, std::string(kModel) + "Device.DynamicDNS.Client.2.Password=" + value + "\n");
         },
         [](Hostile &h) {
             const std::string why =
                 h.model + ": line 3: the value of Device.DynamicDNS.Client.2.Password is 1500 bytes, longer than 1023";
             h.refusedServe(why);
             h.refusedShow(why);
         },
         {}},
        {"raw control bytes are refused, and the message shows them as \\xHH",
         [](Hostile &h) { writeFile(h.model, "Device.DynamicDNS.Client.1.Alias=\x1b]0;owned\x07\x1b[2J\n"); },
         [](Hostile &h) {
             h.refusedServe(h.model + ": line 1: a raw control byte \\x1b at column 34");
             h.refusedShow(h.model + ": line 1: a raw control byte \\x1b at column 34");
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Hostile h;
        c.setup(h);
        if (!h.unsupported.empty()) {
            std::cout << c.name << ": not run, " << h.unsupported << "\n";
            continue;
        }
        const auto before = snapshot(h.dir.path());
        c.act(h);
        auto after = snapshot(h.dir.path());
        // What the case may change is set aside on both sides; a "*pid*" entry stands for any name
        // with digits where the pid was.
        auto allowed = [&c](const std::string &name) {
            if (c.mayChange.count(name))
                return true;
            return c.mayChange.count("models/model.tmp.*pid*") && name.rfind("models/model.tmp.", 0) == 0 &&
                   name.find_first_not_of("0123456789", 17) == std::string::npos;
        };
        auto unchanged = [&allowed](const std::map<std::string, std::string> &state) {
            std::map<std::string, std::string> rest;
            for (const auto &entry : state)
                if (!allowed(entry.first))
                    rest.insert(entry);
            return rest;
        };
        EXPECT_EQ(unchanged(after), unchanged(before));
        EXPECT_EQ(readFile(h.victim), "the victim's own text\n");
    }
}

// Saves cut short: a daemon and its caller killed outright, again and again, while commands keep
// it saving. The model parses after every kill, and once serve has started again no temporary
// file is left.
TEST(E2eHostile, KillNineDuringSavesLeavesAModelThatParsesAndNoTemporaryFile)
{
    WorkDir dir;
    const std::string model = dir.file("model");
    // A model of some size, so that a good part of the daemon's time goes into its saves (LastError
    // is a string of no size of its own, which the library writes).
    std::string text = kModel;
    for (int c = 2; c <= 80; ++c)
        text += "Device.DynamicDNS.Client." + std::to_string(c) + ".LastError=" + std::string(1000, 'x') + "\n";
    writeFile(model, text);
    ASSERT_EQ(chmod(model.c_str(), 0600), 0);
    std::mt19937 rng(20261224);
    int leftBehind = 0, kills = 0;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        auto daemon = std::make_unique<Daemon>(model, std::vector<std::string>{"--lib", E2E_PROBE_LIB, "--no-init"});
        ASSERT_TRUE(daemon->ready()) << daemon->err();
        for (const std::string &name : listDir(dir.path()))
            EXPECT_EQ(name.find("model.tmp."), std::string::npos) << name;
        pid_t inner = daemon->pidFromFile();
        ASSERT_GT(inner, 1);

        // Writers keep the daemon saving until the kill.
        std::atomic<bool> stop{false};
        std::vector<std::thread> writers;
        for (int w = 0; w < 6; ++w)
            writers.emplace_back([&, w] {
                for (int i = 0; !stop; ++i) {
                    std::string value = std::string(100 + (i * 37 + w) % 157, 'a' + w);
                    host(model, {"set", "Device.DynamicDNS.Client." + std::to_string(w + 2) + ".Username=" + value}, {},
                         30);
                }
            });
        usleep(std::uniform_int_distribution<int>(5000, 60000)(rng));
        // The caller first, so that no serve clears up after its daemon: only the next start may.
        kill(daemon->servePid(), SIGKILL);
        kill(inner, SIGKILL);
        ++kills;
        RunResult ended = daemon->finish(30);
        EXPECT_EQ(ended.status, 128 + SIGKILL);
        stop = true;
        for (std::thread &t : writers)
            t.join();
        // The daemon (PID 1 of its sandbox) is gone with everything in it once the lock is free.
        int lock = open((model + ".lock").c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(lock, 0) << model << ".lock: " << strerror(errno);
        EXPECT_TRUE(waitUntil("the killed daemon to free " + model + ".lock",
                              [&] { return lock < 0 || flock(lock, LOCK_EX | LOCK_NB) == 0 ? "" : "still locked"; }));
        if (lock >= 0)
            close(lock);
        daemon.reset(); // nothing to shut down: its destructor only finds it ended

        for (const std::string &name : listDir(dir.path())) {
            if (name.rfind("model.tmp.", 0) != 0)
                continue;
            ++leftBehind;
            // What a cut-short save leaves is the owner's only, like the model.
            struct stat st;
            ASSERT_EQ(stat(dir.file(name).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
        }
        RunResult shown = host(model, {"show", "Device.DynamicDNS.Client.1.Password"});
        EXPECT_EQ(shown.status, 0) << shown.err;
        EXPECT_EQ(shown.out, "Device.DynamicDNS.Client.1.Password = ********\n");
    }
    Daemon last(model, {"--lib", E2E_PROBE_LIB, "--no-init"});
    ASSERT_TRUE(last.ready()) << last.err();
    for (const std::string &name : listDir(dir.path()))
        EXPECT_EQ(name.find("model.tmp."), std::string::npos) << name;
    EXPECT_EQ(last.stop().status, 0);
    RecordProperty("kills", kills);
    RecordProperty("temporary_files_left_by_kills", leftBehind);
    std::cout << kills << " kills left " << leftBehind << " temporary files, all removed at the next start\n";
}

} // namespace
