// SPDX-License-Identifier: MIT
// The phddns file is put in place by a rename of a file made exclusively beside it: nothing planted
// under its name is ever opened, a link is followed only where its folder refuses the removal and
// nobody but its owner can change it, and only a link root or this user made. The temporaries a
// killed start left are removed, and nothing else.
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <signal.h>
#include <stdarg.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sl/phddns_conf.h"
#include "unit/launch_fixture.h"

using namespace testsupport;

namespace {

// A user that owns nothing here.
constexpr uid_t kOtherUser = 4242;

std::string folderOf(const std::string &path)
{
    return path.substr(0, path.rfind('/'));
}

// What the interposed remove() does right after a removal of the phddns file succeeded; once.
std::function<void()> gAfterRemoval;

} // namespace

// Every remove() of the test program comes here: a test can make something appear at the name
// between the library's removal and what it does next.
extern "C" int remove(const char *path) noexcept
{
    using Remove = int (*)(const char *);
    static const Remove real = reinterpret_cast<Remove>(dlsym(RTLD_NEXT, "remove"));
    const int rc = real(path);
    if (rc == 0 && gAfterRemoval && kPhddns == path) {
        const int saved = errno;
        std::function<void()> hook;
        hook.swap(gAfterRemoval);
        hook();
        errno = saved;
    }
    return rc;
}

namespace {

// The one call on the phddns file's temporary that fails: the nth of its kind ("write" for fputs,
// fwrite and fprintf alike, "fchmod", "fdopen", "fflush", "fsync", "fclose"); none while call is null.
struct FileFault {
    const char *call = nullptr;
    int nth = 0;
    int seen = 0; // calls of that kind on the temporary so far
};
FileFault gFileFault;
// mkostemp calls, each of which makes a descriptor when it succeeds.
int gTemporariesMade;

bool onTheTemporary(int fd)
{
    char link[64];
    char target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n < 0)
        return false;
    target[n] = '\0';
    const std::string base = kPhddns.substr(kPhddns.rfind('/') + 1);
    return strstr(target, ("/." + base + ".tmp-").c_str()) != nullptr;
}

// True when this call is the one to fail; it then fails with EIO.
bool failsNow(const char *call, int fd)
{
    if (!gFileFault.call || strcmp(call, gFileFault.call) != 0 || !onTheTemporary(fd) ||
        ++gFileFault.seen != gFileFault.nth)
        return false;
    errno = EIO;
    return true;
}

template <typename Fn>
Fn nextDefinition(const char *name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

// The test program's stdio and file calls come here; all but the armed one pass straight on.
extern "C" int fputs(const char *text, FILE *stream)
{
    static const auto real = nextDefinition<int (*)(const char *, FILE *)>("fputs");
    return failsNow("write", fileno(stream)) ? EOF : real(text, stream);
}

extern "C" size_t fwrite(const void *data, size_t size, size_t count, FILE *stream)
{
    static const auto real = nextDefinition<size_t (*)(const void *, size_t, size_t, FILE *)>("fwrite");
    return failsNow("write", fileno(stream)) ? 0 : real(data, size, count, stream);
}

extern "C" int fprintf(FILE *stream, const char *format, ...)
{
    if (failsNow("write", fileno(stream)))
        return -1;
    va_list args;
    va_start(args, format);
    const int n = vfprintf(stream, format, args);
    va_end(args);
    return n;
}

extern "C" int fflush(FILE *stream)
{
    static const auto real = nextDefinition<int (*)(FILE *)>("fflush");
    return stream && failsNow("fflush", fileno(stream)) ? EOF : real(stream);
}

extern "C" int fsync(int fd)
{
    static const auto real = nextDefinition<int (*)(int)>("fsync");
    return failsNow("fsync", fd) ? -1 : real(fd);
}

// A failed close has closed the stream all the same.
extern "C" int fclose(FILE *stream)
{
    static const auto real = nextDefinition<int (*)(FILE *)>("fclose");
    const bool fails = failsNow("fclose", fileno(stream));
    const int rc = real(stream);
    if (!fails)
        return rc;
    errno = EIO;
    return EOF;
}

extern "C" int fchmod(int fd, mode_t mode) noexcept
{
    static const auto real = nextDefinition<int (*)(int, mode_t)>("fchmod");
    return failsNow("fchmod", fd) ? -1 : real(fd, mode);
}

extern "C" FILE *fdopen(int fd, const char *mode) noexcept
{
    static const auto real = nextDefinition<FILE *(*)(int, const char *)>("fdopen");
    return failsNow("fdopen", fd) ? nullptr : real(fd, mode);
}

extern "C" int mkostemp64(char *name, int flags)
{
    static const auto real = nextDefinition<int (*)(char *, int)>("mkostemp64");
    ++gTemporariesMade;
    return real(name, flags);
}

namespace {

size_t openDescriptors()
{
    size_t n = 0;
    if (DIR *dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++n;
        closedir(dir);
    }
    return n;
}

// Names in the folder that start with the file's name or with a dot and it: the file, its
// temporaries and anything else left beside it.
std::vector<std::string> besideFile(const std::string &path)
{
    std::vector<std::string> names;
    const std::string base = path.substr(path.rfind('/') + 1);
    if (DIR *dir = opendir(folderOf(path).c_str())) {
        while (dirent *entry = readdir(dir))
            if (std::string(entry->d_name).rfind(base, 0) == 0 || std::string(entry->d_name).rfind("." + base, 0) == 0)
                names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct FileFacts {
    bool regular = false;
    mode_t mode = 0;
    uid_t owner = 0;
};

FileFacts factsOf(const std::string &path)
{
    struct stat st;
    FileFacts facts;
    if (lstat(path.c_str(), &st) == 0) {
        facts.regular = S_ISREG(st.st_mode);
        facts.mode = st.st_mode & 07777;
        facts.owner = st.st_uid;
    }
    return facts;
}

const std::string kSix = phddnsFile("alice", "pw", "eth1");

class PhddnsConf : public Launch {
protected:
    int write() { return phddns::writeConf("alice", "pw", "eth1"); }
};

} // namespace

TEST_F(PhddnsConf, WhateverWasPlantedUnderTheNameIsReplacedNotOpened)
{
    const std::string victim = folderOf(kPhddns) + "/phddns-victim";
    struct Case {
        const char *what;
        std::function<void()> plant;
    } cases[] = {
        {"nothing", [] {}},
        {"a file of another user that everyone may write",
         [] {
             writeFile(kPhddns, "theirs\n", 0666);
             ASSERT_EQ(chown(kPhddns.c_str(), kOtherUser, kOtherUser), 0);
         }},
        {"a FIFO nobody reads", [] { ASSERT_EQ(mkfifo(kPhddns.c_str(), 0666), 0); }},
        {"a link to another file",
         [&] {
             writeFile(victim, "victim\n", 0644);
             ASSERT_EQ(symlink(victim.c_str(), kPhddns.c_str()), 0);
         }},
    };
    if (geteuid() != 0)
        GTEST_SKIP() << "planting another user's file needs root";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        removeTree(kPhddns);
        removeTree(victim);
        c.plant();
        alarm(20); // a FIFO opened for writing would block here for good
        EXPECT_EQ(write(), 0);
        alarm(0);
        FileFacts facts = factsOf(kPhddns);
        EXPECT_TRUE(facts.regular);
        EXPECT_EQ(facts.mode, 0600u);
        EXPECT_EQ(facts.owner, geteuid());
        EXPECT_EQ(readFileOr(kPhddns, "<none>"), kSix);
        EXPECT_EQ(besideFile(kPhddns), (std::vector<std::string>{"phlinux.conf"}));
        if (std::string(c.what) == "a link to another file") {
            EXPECT_EQ(readFileOr(victim, "<none>"), "victim\n");
        }
    }
    removeTree(victim);
}

TEST_F(PhddnsConf, ALinkThatAppearsRightAfterTheRemovalIsReplacedNotFollowed)
{
    const std::string victim = folderOf(kPhddns) + "/phddns-victim";
    struct Case {
        const char *what;
        bool hardLink; // a hard link to a symbolic link, as a user of the folder can make one
    } cases[] = {{"symbolic link", false}, {"hard link to a symbolic link", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        removeTree(victim);
        writeFile(victim, "victim\n", 0644);
        writeFile(kPhddns, "old\n", 0600);
        const std::string spare = folderOf(kPhddns) + "/phddns-spare-link";
        removeTree(spare);
        ASSERT_EQ(symlink(victim.c_str(), spare.c_str()), 0);
        // This process's own link (root's, when the tests run as root).
        ASSERT_EQ(lchown(spare.c_str(), geteuid(), getegid()), 0);
        gAfterRemoval = [&] {
            int rc = c.hardLink ? linkat(AT_FDCWD, spare.c_str(), AT_FDCWD, kPhddns.c_str(), 0)
                                : rename(spare.c_str(), kPhddns.c_str());
            EXPECT_EQ(rc, 0) << strerror(errno);
        };
        EXPECT_EQ(write(), 0);
        EXPECT_FALSE(gAfterRemoval) << "the removal was not interposed";
        gAfterRemoval = nullptr;
        EXPECT_EQ(readFileOr(victim, "<none>"), "victim\n");
        FileFacts facts = factsOf(kPhddns);
        EXPECT_TRUE(facts.regular);
        EXPECT_EQ(facts.mode, 0600u);
        EXPECT_EQ(readFileOr(kPhddns, "<none>"), kSix);
        removeTree(spare);
    }
    removeTree(victim);
}

TEST_F(PhddnsConf, TemporariesAnEarlierStartLeftAreRemovedAndNothingElse)
{
    const std::string folder = folderOf(kPhddns) + "/";
    struct Entry {
        const char *name;
        enum {
            File,
            OtherUsersFile,
            Link,
            Folder
        } kind;
        bool stays;
    } entries[] = {
        {".phlinux.conf.tmp-a1B2c3", Entry::File, false},
        {".phlinux.conf.tmp-ZZZZZZ", Entry::File, false},
        {".phlinux.conf.tmp-a1B2c", Entry::File, true},   // five random characters
        {".phlinux.conf.tmp-a1B2c3d", Entry::File, true}, // seven
        {".phlinux.conf.tmp-a1B2c-", Entry::File, true},
        {".phlinux.conf.tmp-Aa0Zz9", Entry::File, false}, // the first and last of each range
        {".phlinux.conf.tmp-a1B2c@", Entry::File, true},  // each byte just outside a range
        {".phlinux.conf.tmp-a1B2c[", Entry::File, true},
        {".phlinux.conf.tmp-a1B2c`", Entry::File, true},
        {".phlinux.conf.tmp-a1B2c{", Entry::File, true},
        {".phlinux.conf.tmp-a1B2c:", Entry::File, true},
        {"phlinux.conf.20240115", Entry::File, true}, // someone's backup
        {"phlinux.conf.a1B2c3d4", Entry::File, true}, // the old form, no different from a backup
        {".phlinux.conf.tmp-oth3r1", Entry::OtherUsersFile, true},
        {".phlinux.conf.tmp-l1nk00", Entry::Link, true},
        {".phlinux.conf.tmp-d1r000", Entry::Folder, true},
    };
    const bool root = geteuid() == 0;
    for (const Entry &e : entries) {
        const std::string path = folder + e.name;
        switch (e.kind) {
        case Entry::File:
        case Entry::OtherUsersFile:
            writeFile(path, "szUserPWD = old \n", 0600);
            if (e.kind == Entry::OtherUsersFile && root) {
                ASSERT_EQ(chown(path.c_str(), kOtherUser, kOtherUser), 0);
            }
            break;
        case Entry::Link:
            ASSERT_EQ(symlink("phlinux.conf.20240115", path.c_str()), 0);
            break;
        case Entry::Folder:
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
            break;
        }
    }
    LogCapture log(7, 1);
    EXPECT_EQ(write(), 0);
    std::vector<std::string> want = {"phlinux.conf"};
    for (const Entry &e : entries)
        if (e.stays || (e.kind == Entry::OtherUsersFile && !root))
            want.push_back(e.name);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(besideFile(kPhddns), want);
    const size_t removed = static_cast<size_t>(std::count_if(
        std::begin(entries), std::end(entries), [](const Entry &e) { return !e.stays && e.kind == Entry::File; }));
    EXPECT_EQ(log.syslogCount(" left by an earlier start\n"), removed);
    EXPECT_EQ(log.syslogCount("}:Removed " + folder + ".phlinux.conf.tmp-a1B2c3 left by an earlier start\n"), 1u);
    EXPECT_EQ(readFileOr(folder + "phlinux.conf.20240115", "<none>"), "szUserPWD = old \n");
    EXPECT_EQ(readFileOr(kPhddns, "<none>"), kSix);
}

TEST_F(PhddnsConf, PhddnsIsNotStartedWhenItsFileCannotBePutInPlace)
{
    // A folder that holds something takes neither the removal nor the rename.
    ASSERT_EQ(mkdir(kPhddns.c_str(), 0755), 0);
    writeFile(kPhddns + "/inside", "x\n", 0644);
    LogCapture log(7, 1);
    StderrCapture err;
    DdnsLaunchArgs args = argsFor("phddns");
    EXPECT_EQ(launch::start(args).code, -1);
    std::string reported = err.text();
    EXPECT_TRUE(recorder_.events().empty());
    EXPECT_EQ(reported.rfind("Remove: ", 0), 0u) << reported;
    EXPECT_NE(reported.find("\n" + kPhddns + ": "), std::string::npos) << reported;
    ASSERT_EQ(log.syslog().size(), 1u);
    EXPECT_EQ(log.syslogCount("}:Cannot replace " + kPhddns + ", phddns not started\n"), 1u);
    EXPECT_EQ(readFileOr(kPhddns + "/inside", ""), "x\n");
    EXPECT_EQ(besideFile(kPhddns), (std::vector<std::string>{"phlinux.conf"}));
}

TEST_F(PhddnsConf, AFailedWriteFlushSyncOrCloseLeavesNoFileAndStartsNothing)
{
    struct Case {
        FileFault fault;
        bool opened; // the temporary was open for writing when the call failed
    } cases[] = {
        {{"fchmod", 1}, false}, {{"fdopen", 1}, false}, {{"write", 1}, true},  {{"write", 6}, true},
        {{"fflush", 1}, true},  {{"fsync", 1}, true},   {{"fclose", 1}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fault.call) + " " + std::to_string(c.fault.nth));
        writeFile(kPhddns, "old\n", 0600);
        recorder_.clear();
        LogCapture log(7, 1);
        const size_t descriptors = openDescriptors();
        gFileFault = c.fault;
        const launch::StartResult result = launch::start(argsFor("phddns"));
        const int seen = gFileFault.seen;
        gFileFault = FileFault();
        EXPECT_GE(seen, c.fault.nth) << "the call was not reached";
        EXPECT_EQ(result.outcome, launch::Outcome::Failed);
        EXPECT_EQ(result.code, -1);
        EXPECT_TRUE(recorder_.events().empty());
        // The old file was removed first; neither a new one nor the temporary is left, nor its descriptor.
        EXPECT_EQ(besideFile(kPhddns), std::vector<std::string>{});
        EXPECT_EQ(openDescriptors(), descriptors);
        const std::string line = c.opened ? "Writing " + kPhddns + " failed" : "Cannot open " + kPhddns;
        EXPECT_EQ(log.syslogCount("}:" + line + ", phddns not started\n"), 1u);
    }
}

TEST_F(PhddnsConf, ATemporaryOnDescriptorZeroIsClosedAndRemovedWhenItCannotBeOpened)
{
    // With standard input closed the temporary is descriptor 0, which is a descriptor like any
    // other: closed and removed when it cannot be made the owner's or opened for writing.
    const int savedStdin = dup(STDIN_FILENO);
    ASSERT_GE(savedStdin, 0);
    for (const char *call : {"fchmod", "fdopen"}) {
        SCOPED_TRACE(call);
        writeFile(kPhddns, "old\n", 0600);
        LogCapture log(7, 1);
        ASSERT_EQ(close(STDIN_FILENO), 0);
        gFileFault = FileFault{call, 1};
        const launch::StartResult result = launch::start(argsFor("phddns"));
        const int seen = gFileFault.seen;
        gFileFault = FileFault();
        const bool zeroStillOpen = fcntl(STDIN_FILENO, F_GETFD) >= 0;
        ASSERT_EQ(dup2(savedStdin, STDIN_FILENO), STDIN_FILENO);
        EXPECT_EQ(seen, 1) << "the temporary was not descriptor 0";
        EXPECT_EQ(result.outcome, launch::Outcome::Failed);
        EXPECT_FALSE(zeroStillOpen);
        EXPECT_EQ(besideFile(kPhddns), std::vector<std::string>{});
        EXPECT_EQ(log.syslogCount("}:Cannot open " + kPhddns + ", phddns not started\n"), 1u);
    }
    close(savedStdin);
    EXPECT_TRUE(recorder_.events().empty());
}

namespace {

// Runs body in a child with a mount namespace of its own, in which the file's folder is a fresh
// tmpfs that prepare fills and that is then made read-only. The child's result: body's return
// value and whether the log held the line; empty when the namespace could not be made.
struct ChildResult {
    bool ran = false;
    int rc = 0;
    bool logged = false;
    int signal = 0;
    int temporaries = 0; // mkostemp calls
};

ChildResult inReadOnlyFolder(const std::function<bool()> &prepare, const std::string &line, const char *mode = "0755")
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string folder = folderOf(kPhddns);
        char answer[64] = "none";
        if (unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            mount("tmpfs", folder.c_str(), "tmpfs", 0, (std::string("mode=") + mode).c_str()) == 0 && prepare() &&
            mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0) {
            alarm(20);
            int rc;
            bool logged;
            const int madeBefore = gTemporariesMade;
            {
                LogCapture log(7, 1);
                StderrCapture err;
                rc = phddns::writeConf("alice", "pw", "eth1");
                logged = line.empty() || log.syslogCount(line) == 1;
            }
            snprintf(answer, sizeof answer, "%d %d %d", rc, logged ? 1 : 0, gTemporariesMade - madeBefore);
        }
        ssize_t n = ::write(fds[1], answer, strlen(answer));
        _exit(n > 0 ? 0 : 1);
    }
    close(fds[1]);
    char buf[64] = {};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ChildResult result;
    if (WIFSIGNALED(status)) {
        result.ran = true;
        result.signal = WTERMSIG(status);
        return result;
    }
    int logged = 0;
    if (n > 0 && sscanf(buf, "%d %d %d", &result.rc, &logged, &result.temporaries) == 3)
        result.ran = true;
    result.logged = logged != 0;
    return result;
}

} // namespace

TEST_F(PhddnsConf, ReadOnlyFolderFollowsOnlyALinkOfRootOrThisUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a link of another user needs root";
    // Where the link points: an ordinary folder beside the build's run folder.
    const std::string target = folderOf(kPhddns) + "-target";
    removeTree(target);
    ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
    const std::string targetFile = target + "/phlinux.conf";
    struct Case {
        const char *what;
        uid_t linkOwner;
        const char *folderMode;
        int rc;
        std::string content; // of the link's target afterwards
        std::string line;
    } cases[] = {
        {"link of this user", geteuid(), "0755", 0, kSix, ""},
        {"link of root", 0, "0755", 0, kSix, ""},
        {"link of another user", kOtherUser, "0755", -1, "old\n",
         "}:" + kPhddns + " is a link owned by another user, phddns not started\n"},
        // Another user of the folder could have made it: the name is replaced, which fails here.
        {"link of root in a folder its group may change", 0, "0775", -1, "old\n",
         "}:Cannot open " + kPhddns + ", phddns not started\n"},
        {"link of root in a folder everyone may change", 0, "1777", -1, "old\n",
         "}:Cannot open " + kPhddns + ", phddns not started\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(targetFile, "old\n", 0644);
        ChildResult result = inReadOnlyFolder(
            [&] {
                return symlink(targetFile.c_str(), kPhddns.c_str()) == 0 &&
                       lchown(kPhddns.c_str(), c.linkOwner, c.linkOwner) == 0;
            },
            c.line, c.folderMode);
        if (!result.ran)
            GTEST_SKIP() << "no mount namespace of our own here";
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.rc, c.rc);
        EXPECT_TRUE(result.logged);
        EXPECT_EQ(readFileOr(targetFile, "<none>"), c.content);
        if (c.rc == 0) {
            EXPECT_EQ(factsOf(targetFile).mode, 0600u);
        }
        EXPECT_EQ(besideFile(targetFile), (std::vector<std::string>{"phlinux.conf"}));
    }
    removeTree(target);
}

TEST_F(PhddnsConf, FifoInAReadOnlyFolderIsNeverOpened)
{
    ChildResult result = inReadOnlyFolder([] { return mkfifo(kPhddns.c_str(), 0666) == 0; },
                                          "}:Cannot open " + kPhddns + ", phddns not started\n");
    if (!result.ran)
        GTEST_SKIP() << "no mount namespace of our own here";
    EXPECT_EQ(result.signal, 0) << "the write hung on the FIFO";
    EXPECT_EQ(result.rc, -1);
    EXPECT_TRUE(result.logged);
}

TEST_F(PhddnsConf, ALinkWhoseTemporaryNameDoesNotFitFailsBeforeAFileIsMade)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a folder that refuses changes needs a mount namespace of our own";
    // The temporary beside the target is 12 bytes longer than the target: "." before the name,
    // ".tmp-" and six random characters after it. It must fit a path buffer with its terminator.
    // A target as long as a link may hold does not fit the buffer it is read into at all.
    struct Case {
        size_t targetLength;
        int temporaries;
        bool readable;
    } cases[] = {{PATH_MAX - 13, 1, true}, {PATH_MAX - 12, 0, true}, {PATH_MAX - 2, 0, true}, {PATH_MAX - 1, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.targetLength) + " bytes");
        const std::string target =
            "/" + std::string(c.targetLength - 1 - strlen("/phlinux.conf"), 'd') + "/phlinux.conf";
        ASSERT_EQ(target.size(), c.targetLength);
        const std::string line = c.readable ? "Cannot open " + target : "Cannot read the link " + kPhddns;
        ChildResult result = inReadOnlyFolder([&] { return symlink(target.c_str(), kPhddns.c_str()) == 0; },
                                              "}:" + line + ", phddns not started\n");
        if (!result.ran)
            GTEST_SKIP() << "no mount namespace of our own here";
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.rc, -1);
        EXPECT_TRUE(result.logged);
        EXPECT_EQ(result.temporaries, c.temporaries);
    }
}
