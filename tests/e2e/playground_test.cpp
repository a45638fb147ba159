// SPDX-License-Identifier: MIT
// A daemon's work is never lost behind its back: a script that resets a run folder leaves a serving
// daemon alone, a daemon whose folder was removed says so instead of saving into it (and a new one
// names it), and a shutdown that cannot save says so and leaves the model as it was.
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>

#include "host_runner.h"

using namespace e2e;

namespace {

const char kModel[] = "Device.DynamicDNS.Client.1.Alias=first\n";

// Name, mode and content of every entry below path.
std::map<std::string, std::string> tree(const std::string &path)
{
    std::map<std::string, std::string> entries;
    for (const std::string &name : listDir(path)) {
        const std::string full = path + "/" + name;
        struct stat st;
        if (lstat(full.c_str(), &st) != 0)
            continue;
        entries[full] = std::to_string(st.st_mode) + " " + std::to_string(st.st_ino) + " " +
                        (S_ISREG(st.st_mode) ? readFile(full) : "");
        if (S_ISDIR(st.st_mode) && name != "model.run")
            for (const auto &below : tree(full))
                entries.insert(below);
    }
    return entries;
}

TEST(E2ePlayground, ExamplesRunLeavesARunningDaemonAndItsFilesAlone)
{
    WorkDir dir;
    const std::string work = dir.file("example"), model = work + "/model";
    ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
    writeFile(model, readFile(std::string(E2E_EXAMPLES_DIR) + "/home-gateway.model"));
    ASSERT_EQ(chmod(model.c_str(), 0600), 0);
    // The demo's daemon, left serving as the README suggests, with a change of the user's own (the
    // probe library starts no program that would change the folder meanwhile).
    Daemon daemon(model, {"--lib", E2E_PROBE_LIB, "--no-init", "--stand-in-clients"}, {{"VOZIRORUZ_CLIENT_LOG", ""}});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    ASSERT_EQ(host(model, {"set", "Device.DynamicDNS.Client.1.Username=mine"}).status, 0);
    const auto before = tree(work);
    // Run from the folder above, so the model is named as a user there would name it.
    pid_t pid = startProgram(
        {"/bin/sh", "-c",
         "cd '" + dir.path() + "' && exec sh '" + E2E_EXAMPLES_DIR + "/run' --no-build '" + E2E_BUILD_DIR + "'"},
        {{"VOZIRORUZ_EXAMPLE_RUN", "example"}}, dir.file("out"), dir.file("err"));
    RunResult r = finishProgram(pid, dir.file("out"), dir.file("err"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "examples/run: a daemon serves example/model (pid " + std::to_string(daemon.pidFromFile()) +
                         "): stop it with `servd-host --model example/model shutdown`, then run again\n");
    EXPECT_EQ(tree(work), before);
    // Still serving, its change in hand, and saved at its end.
    RunResult get = host(model, {"get", "Device.DynamicDNS.Client.1."});
    EXPECT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(daemon.stop().status, 0);
    EXPECT_NE(readFile(model).find("Device.DynamicDNS.Client.1.Username=mine\n"), std::string::npos);
    struct stat st;
    ASSERT_EQ(stat((model + ".lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(E2ePlayground, ADaemonWhoseFolderWasRemovedSaysSoAndANewOneNamesIt)
{
    WorkDir dir;
    const std::string work = dir.file("run"), model = work + "/model";
    ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
    writeFile(model, kModel);
    Daemon old(model, {"--lib", E2E_PROBE_LIB, "--no-init"});
    ASSERT_TRUE(old.ready()) << old.err();
    const pid_t oldPid = old.pidFromFile();
    ASSERT_EQ(host(model, {"set", "Device.DynamicDNS.Client.1.Alias=changed"}).status, 0);
    // Reset as a script would: everything goes, and a fresh model comes.
    ASSERT_EQ(system(("rm -rf '" + work + "' && mkdir '" + work + "'").c_str()), 0);
    writeFile(model, kModel);

    RunResult serve = host(model, {"--lib", E2E_PROBE_LIB, "--no-init", "serve"});
    EXPECT_EQ(serve.status, 1);
    EXPECT_NE(serve.err.find("servd-host: cannot listen at the abstract socket @servd-host:" + model +
                             ": Address already in use: a daemon serves " + model + " (pid " + std::to_string(oldPid) +
                             "): stop it with `servd-host --model " + model + " shutdown`, then serve again\n"),
              std::string::npos)
        << serve.err;
    // The old daemon answers through its abstract name, and saves nothing into the new folder.
    RunResult set = host(model, {"set", "Device.DynamicDNS.Client.1.Alias=lost"});
    EXPECT_EQ(set.status, 1);
    EXPECT_NE(set.err.find("cannot save the model file " + model +
                           ": its folder was removed while the daemon served it; the daemon goes on from memory"),
              std::string::npos)
        << set.err;
    RunResult down = host(model, {"shutdown"});
    EXPECT_EQ(down.status, 1);
    EXPECT_NE(down.err.find("its folder was removed while the daemon served it; the last changes are not saved"),
              std::string::npos)
        << down.err;
    EXPECT_EQ(old.finish().status, 1);
    EXPECT_EQ(readFile(model), kModel);
    for (const char *left : {".sock", ".pid", ".run"})
        EXPECT_FALSE(fileExists(model + left)) << left;
}

TEST(E2ePlayground, AShutdownThatCannotSaveSaysSoAndLeavesTheModelAsItWas)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root for a small file system in a mount namespace of the test's own";
    WorkDir dir;
    const std::string disk = dir.file("disk"), model = disk + "/model";
    ASSERT_EQ(mkdir(disk.c_str(), 0700), 0);
    // This test's own mount namespace: the tmpfs is seen by the daemon it starts, nowhere else.
    ASSERT_EQ(unshare(CLONE_NEWNS), 0) << strerror(errno);
    ASSERT_EQ(mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << strerror(errno);
    ASSERT_EQ(mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k,mode=0700"), 0) << strerror(errno);
    writeFile(model, kModel);
    ASSERT_EQ(chmod(model.c_str(), 0600), 0);
    {
        Daemon daemon(model, {"--lib", E2E_PROBE_LIB, "--no-init"});
        ASSERT_TRUE(daemon.ready()) << daemon.err();
        ASSERT_EQ(host(model, {"set", "Device.DynamicDNS.Client.1.Alias=saved"}).status, 0);
        const std::string saved = readFile(model);
        // The disk fills up.
        int filler = open((disk + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(filler, 0);
        const std::string block(4096, 'f');
        while (write(filler, block.data(), block.size()) > 0) {
        }
        close(filler);
        // What the commands print goes outside the full disk.
        auto command = [&](const std::vector<std::string> &args) {
            std::vector<std::string> argv = {E2E_HOST, "--model", model};
            argv.insert(argv.end(), args.begin(), args.end());
            return finishProgram(startProgram(argv, {}, dir.file("out"), dir.file("err")), dir.file("out"),
                                 dir.file("err"));
        };
        RunResult set = command({"set", "Device.DynamicDNS.Client.1.Alias=unsaved"});
        EXPECT_EQ(set.status, 1) << set.out << set.err;
        EXPECT_NE(set.err.find("No space left on device; the daemon goes on from memory and saves again after the "
                               "next commit"),
                  std::string::npos)
            << set.err;
        RunResult down = command({"shutdown"});
        EXPECT_EQ(down.status, 1);
        EXPECT_NE(down.err.find("cannot save the model file " + model), std::string::npos) << down.err;
        EXPECT_NE(down.err.find("No space left on device; the last changes are not saved"), std::string::npos)
            << down.err;
        EXPECT_EQ(down.err.find("after the next commit"), std::string::npos) << down.err;
        EXPECT_EQ(daemon.finish().status, 1);
        EXPECT_EQ(readFile(model), saved);
        for (const std::string &name : listDir(disk))
            EXPECT_EQ(name.find(".tmp."), std::string::npos) << name;
    }
    EXPECT_EQ(umount2(disk.c_str(), MNT_DETACH), 0);
}

// A save whose rename fails (the model's name is a mount point here) takes its temporary file, a
// copy of the model, away again.
TEST(E2ePlayground, ASaveThatCannotReplaceTheModelLeavesNoCopyBehind)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root for a mount namespace of the test's own";
    WorkDir dir;
    const std::string disk = dir.file("disk"), model = disk + "/model", cover = dir.file("cover");
    ASSERT_EQ(mkdir(disk.c_str(), 0700), 0);
    // This test's own mount namespace, which the daemon it starts inherits.
    ASSERT_EQ(unshare(CLONE_NEWNS), 0) << strerror(errno);
    ASSERT_EQ(mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << strerror(errno);
    writeFile(model, kModel);
    writeFile(cover, kModel);
    ASSERT_EQ(chmod(cover.c_str(), 0600), 0);
    ASSERT_EQ(mount(cover.c_str(), model.c_str(), nullptr, MS_BIND, nullptr), 0) << strerror(errno);
    {
        Daemon daemon(model, {"--lib", E2E_PROBE_LIB, "--no-init"});
        ASSERT_TRUE(daemon.ready()) << daemon.err();
        const std::vector<std::string> before = listDir(disk);
        RunResult set = host(model, {"set", "Device.DynamicDNS.Client.1.Alias=unsaved"});
        EXPECT_EQ(set.status, 1) << set.out << set.err;
        EXPECT_NE(set.err.find("cannot save the model file " + model), std::string::npos) << set.err;
        EXPECT_EQ(listDir(disk), before);
        // Its last save fails alike.
        EXPECT_EQ(host(model, {"shutdown"}).status, 1);
        EXPECT_EQ(daemon.finish().status, 1);
    }
    for (const std::string &name : listDir(disk))
        EXPECT_EQ(name.find(".tmp."), std::string::npos) << name;
    EXPECT_EQ(readFile(cover), kModel);
    EXPECT_EQ(umount2(model.c_str(), MNT_DETACH), 0);
}

} // namespace
