// SPDX-License-Identifier: MIT
// Namespaces and mounts of the daemon's sandbox. The mount namespace is made by the child, so the
// caller stays outside it. The sandbox's /tmp is an overlay over a tmpfs of its own that holds only
// the folders leading to what the daemon keeps of the machine's /tmp: no name another user makes
// there, a folder, a file or a link, nor how many there are, changes what the programs inside see.
#include "sandbox.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "model/model_folder.h"
#include "model/model_store.h"
#include "commands/exit_status.h"
#include "commands/scenario.h"

namespace servd {
namespace {

const char kScratch[] = ".work";

volatile sig_atomic_t gChild = 0;

void passOn(int sig)
{
    if (gChild > 0)
        kill(static_cast<pid_t>(gChild), sig);
}

std::string systemError(const std::string &what)
{
    return what + ": " + strerror(errno);
}

// Removes name below fd with everything in it, links as links; a missing name is fine.
void removeTree(int fd, const char *name)
{
    if (unlinkat(fd, name, 0) == 0 || errno == ENOENT)
        return;
    if (unlinkat(fd, name, AT_REMOVEDIR) == 0 || errno == ENOENT)
        return;
    int sub = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // The overlays leave folders of mode 0 behind; the mode is changed on the folder itself, never
    // on what a link there would lead to.
    if (sub < 0 && errno == EACCES && fchmodat(fd, name, 0700, AT_SYMLINK_NOFOLLOW) == 0)
        sub = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0)
        return;
    if (DIR *dir = fdopendir(sub)) {
        while (struct dirent *entry = readdir(dir))
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                removeTree(dirfd(dir), entry->d_name);
        closedir(dir);
    } else {
        close(sub);
    }
    unlinkat(fd, name, AT_REMOVEDIR);
}

// A layer folder the overlays use: the daemon's own, as the run folder. Its mode stays 0755: an
// overlay's root takes the mode of its upper layer, and the run folder keeps everyone else out.
bool ownLayer(int parent, const char *name, const std::string &shown, std::string &error)
{
    int fd;
    if (!openOwnFolder(parent, name, shown, 0755, fd, error))
        return false;
    close(fd);
    return true;
}

// The path below "/tmp/" with "." and ".." worked out as a path walk inside would (inside, every
// folder on the way is the sandbox's), or "" when it lies elsewhere or is /tmp itself.
std::string belowTmp(const std::string &path)
{
    std::vector<std::string> parts;
    for (size_t at = 0; at <= path.size();) {
        size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    if (path.empty() || path[0] != '/' || parts.size() < 2 || parts[0] != "tmp")
        return "";
    std::string below;
    for (size_t i = 1; i < parts.size(); ++i)
        below += (i > 1 ? "/" : "") + parts[i];
    return below;
}

bool sameFile(int a, int b)
{
    struct stat x, y;
    return fstat(a, &x) == 0 && fstat(b, &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

bool writeText(const char *path, const std::string &text)
{
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return close(fd) == 0 && ok;
}

std::string readText(const char *path)
{
    char buf[64] = {};
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "";
    ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    std::string text(buf, n > 0 ? static_cast<size_t>(n) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Why an unprivileged process gets no user namespace here, as far as the system tells.
std::string userNamespaceHint()
{
    if (readText("/proc/sys/kernel/unprivileged_userns_clone") == "0")
        return " (user namespaces are disabled for unprivileged users: kernel.unprivileged_userns_clone = 0)";
    if (readText("/proc/sys/user/max_user_namespaces") == "0")
        return " (user namespaces are disabled: user.max_user_namespaces = 0)";
    if (readText("/proc/sys/kernel/apparmor_restrict_unprivileged_userns") == "1")
        return " (AppArmor restricts unprivileged user namespaces: kernel.apparmor_restrict_unprivileged_userns = 1)";
    return "";
}

// Maps the caller's user to root in the child's new user namespace.
bool mapToRoot(pid_t child, uid_t uid, gid_t gid, std::string &error)
{
    const std::string proc = "/proc/" + std::to_string(child);
    if (!writeText((proc + "/setgroups").c_str(), "deny") && errno != ENOENT) {
        error = systemError("cannot write " + proc + "/setgroups");
        return false;
    }
    if (!writeText((proc + "/uid_map").c_str(), "0 " + std::to_string(uid) + " 1") ||
        !writeText((proc + "/gid_map").c_str(), "0 " + std::to_string(gid) + " 1")) {
        error = systemError("cannot map the user into its namespace");
        return false;
    }
    return true;
}

bool overlay(const char *target, const char *upper, const char *work, std::string &error)
{
    // Relative layers: the run folder is the working directory, so its path needs no escaping.
    std::string options = std::string("lowerdir=") + target + ",upperdir=" + upper + ",workdir=" + work;
    if (::mount("overlay", target, "overlay", 0, options.c_str()) == 0)
        return true;
    // Where the kernel keeps the overlay's marks in trusted attributes only root may write.
    int first = errno;
    if (::mount("overlay", target, "overlay", 0, (options + ",userxattr").c_str()) == 0)
        return true;
    errno = first;
    error = systemError(std::string("cannot lay a private ") + target + " over the machine's (overlay mount)");
    return false;
}

} // namespace

Sandbox::~Sandbox()
{
    if (runFd_ >= 0)
        close(runFd_);
    for (const Kept &k : kept_)
        close(k.fd);
}

void Sandbox::reach(const std::string &path, int checked)
{
    const std::string below = belowTmp(path);
    if (below.empty())
        return;
    for (const Kept &k : kept_)
        if (k.below == below)
            return;
    int fd = checked >= 0 ? fcntl(checked, F_DUPFD_CLOEXEC, 0) : ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        kept_.push_back(Kept{path, below, fd});
}

bool Sandbox::prepare(std::string &error)
{
    // The programs the sandbox starts run with its /etc: a run folder anyone else could write into
    // would let them plant what every program loads.
    const std::string run = runFolder(), scratch = run + "/" + kScratch;
    if (!openOwnFolder(folder_.fd(), folder_.name(".run"), run, 0700, runFd_, error))
        return false;
    removeTree(runFd_, kScratch);
    int scratchFd = -1;
    bool ok = ownLayer(runFd_, "etc", run + "/etc", error) && ownLayer(runFd_, "tmp", run + "/tmp", error) &&
              openOwnFolder(runFd_, kScratch, scratch, 0755, scratchFd, error) &&
              ownLayer(scratchFd, "etc", scratch + "/etc", error) &&
              ownLayer(scratchFd, "tmp", scratch + "/tmp", error);
    if (scratchFd >= 0)
        close(scratchFd);
    return ok;
}

pid_t Sandbox::enter(const std::vector<std::string> &argv, std::string &error)
{
    // The child learns its pid as the caller sees it (inside it is 1) through this pipe, once its
    // user namespace, if any, maps the caller to root.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = systemError("cannot start the sandbox");
        return -1;
    }
    // Only the child is put into the new namespaces: the caller stays as it was (a sanitizer's
    // leak check at its exit, for one, needs to start a thread in its own).
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    bool mapped = uid != 0;
    pid_t child = uid == 0 ? static_cast<pid_t>(syscall(SYS_clone, CLONE_NEWPID | SIGCHLD, 0, 0, 0, 0)) : -1;
    int plain = errno;
    if (child < 0) {
        child = static_cast<pid_t>(syscall(SYS_clone, CLONE_NEWUSER | CLONE_NEWPID | SIGCHLD, 0, 0, 0, 0));
        mapped = true;
    }
    if (child < 0) {
        std::string why = strerror(uid == 0 ? plain : errno);
        if (uid != 0)
            why += userNamespaceHint();
        error = "serve needs a PID and a mount namespace of its own and cannot have them here: " + why;
        error += uid == 0 ? "; run it as root where namespaces are allowed (on the machine itself or in a "
                            "privileged container)"
                          : "; run it as root instead: sudo " + joinWords(argv);
        close(pipeFds[0]);
        close(pipeFds[1]);
        return -1;
    }
    if (child == 0) {
        // The daemon ends with its caller (one killed without a chance to pass a signal on).
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(pipeFds[1]);
        pid_t outer = 0;
        while (read(pipeFds[0], &outer, sizeof outer) < 0 && errno == EINTR) {
        }
        close(pipeFds[0]);
        outerPid_ = outer;
        if (outer <= 0)
            _exit(1); // the caller could not set up the namespace and has said why
        return 0;
    }
    close(pipeFds[0]);
    if (mapped && !mapToRoot(child, uid, gid, error)) {
        // The child reads the pipe until it ends: closed first, or the wait never returns.
        close(pipeFds[1]);
        waitpid(child, nullptr, 0);
        return -1;
    }
    ssize_t written = write(pipeFds[1], &child, sizeof child);
    (void)written; // a child that cannot read it ends at once
    close(pipeFds[1]);
    return child;
}

bool Sandbox::mount(std::string &error)
{
    if (unshare(CLONE_NEWNS) != 0) {
        error = systemError("cannot make a mount namespace of its own");
        return false;
    }
    if (::mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) != 0) {
        error = systemError("cannot keep the sandbox's mounts from the machine");
        return false;
    }
    // The layers by path: a descriptor opened before the unshare names the mount outside, which the
    // overlay cannot take as a layer. The run folder reached by its path again must be the one
    // checked; what lies in it is the daemon's alone.
    int cwd = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    int run = open(folder_.filePath(".run").c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat checked, reached;
    bool ok = run >= 0 && fstat(run, &reached) == 0 && fstat(runFd_, &checked) == 0;
    if (!ok)
        error = systemError("cannot open " + runFolder() + " again");
    else if (reached.st_dev != checked.st_dev || reached.st_ino != checked.st_ino) {
        error = runFolder() + " was replaced since it was checked: not entered";
        ok = false;
    } else if (fchdir(run) != 0) {
        error = systemError("cannot enter " + runFolder());
        ok = false;
    }
    if (run >= 0)
        close(run);
    ok = ok && keepFolders(error) && overlay("/etc", "etc", ".work/etc", error);
    // The lower layer of /tmp: a tmpfs of the sandbox's own with the folders that lead to what is
    // kept, laid over the machine's /tmp first.
    if (ok && ::mount("tmpfs", "/tmp", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0) {
        error = systemError("cannot lay a private /tmp over the machine's (tmpfs mount)");
        ok = false;
    }
    for (size_t i = 0; ok && i < kept_.size(); ++i) {
        std::string made = "/tmp";
        for (size_t at = 0; ok && at <= kept_[i].below.size();) {
            size_t end = kept_[i].below.find('/', at);
            if (end == std::string::npos)
                end = kept_[i].below.size();
            made += "/" + kept_[i].below.substr(at, end - at);
            if (mkdir(made.c_str(), 0755) != 0 && errno != EEXIST) {
                error = systemError("cannot make " + shownBytes(made) + " in the sandbox");
                ok = false;
            }
            at = end + 1;
        }
    }
    ok = ok && overlay("/tmp", "tmp", ".work/tmp", error);
    if (cwd >= 0) {
        if (fchdir(cwd) != 0 && ok) {
            error = systemError("cannot return to the working folder");
            ok = false;
        }
        close(cwd);
    }
    for (size_t i = 0; ok && i < kept_.size(); ++i) {
        const std::string source = "/proc/self/fd/" + std::to_string(kept_[i].fd), target = "/tmp/" + kept_[i].below;
        if (::mount(source.c_str(), target.c_str(), "none", MS_BIND | MS_REC, nullptr) != 0) {
            error = systemError("cannot keep " + shownBytes(kept_[i].path) + " in the sandbox");
            ok = false;
        }
    }
    if (ok && ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) {
        error = systemError("cannot mount the sandbox's own /proc");
        ok = false;
    }
    return ok;
}

// In the child, before the overlays: each kept folder opened again by its path, where the mount
// namespace is the sandbox's (a bind takes its source from there), and taken only when it is still
// the folder the caller opened.
bool Sandbox::keepFolders(std::string &error)
{
    for (Kept &k : kept_) {
        int fd = ::open(k.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            error = systemError("cannot open " + shownBytes(k.path) + " again");
            return false;
        }
        const bool same = sameFile(fd, k.fd);
        close(k.fd);
        k.fd = fd;
        if (!same) {
            error = shownBytes(k.path) + " was replaced since it was checked: not kept in the sandbox";
            return false;
        }
    }
    return true;
}

int Sandbox::keep(pid_t child)
{
    gChild = child;
    struct sigaction action = {};
    action.sa_handler = passOn;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    gChild = 0;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A daemon killed outright leaves its files. Once the lock is free and ours, nothing else
    // serves the model: they are stale.
    ModelLock lock;
    std::string error;
    if (lock.take(folder_, error)) {
        folder_.removeDaemonFiles();
        ModelFile::removeLeftovers(folder_);
    }
    fprintf(stderr, "servd-host: the daemon ended by signal %d\n", WTERMSIG(status));
    return kExitFailed;
}

} // namespace servd
