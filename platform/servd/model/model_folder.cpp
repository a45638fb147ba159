// SPDX-License-Identifier: MIT
// The model path resolved, its folder opened, and the lock beside the model.
#include "model_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "model_store.h"

namespace servd {
namespace {

// Resolves the model path, opens the folder that holds it and takes the lock that keeps a second
// daemon off the same model. ModelFolder::open splits the path and keeps a descriptor of the
// folder; ModelLock::take and removeDaemonFiles work relative to it, so they stay with that folder
// even if its path is renamed. openOwnFolder makes or checks a folder that must belong to the
// serving user. systemError builds its text from errno, so it has to run before another call
// changes errno.
std::string systemError(const std::string &what)
{
    return what + ": " + strerror(errno);
}

// A file made from the folder's path: "<folder>/<name>" -> folder and name.
void split(const std::string &path, std::string &folder, std::string &name)
{
    size_t slash = path.rfind('/');
    // "model" gives "." and "model", "/model" gives "/" and "model", "/etc/model" gives "/etc" and
    // "model". The root case stands apart because substr(0, 0) would give an empty folder name.
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool resolveModelPath(const std::string &given, std::string &resolved, std::string &error)
{
    resolved = given;
    struct stat st;
    // A path that is no link, or that lstat cannot examine, is kept as given, so a model file that
    // does not exist yet is no error here.
    if (lstat(given.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return true;
    char target[PATH_MAX];
    if (realpath(given.c_str(), target)) {
        resolved = target;
        return true;
    }
    // readlink may change errno, and the message must give realpath's reason.
    int saved = errno;
    ssize_t n = readlink(given.c_str(), target, sizeof target - 1);
    std::string to = n > 0 ? std::string(target, static_cast<size_t>(n)) : "?";
    errno = saved;
    error = systemError(shownBytes(given) + " is a symbolic link to " + shownBytes(to) + ", which cannot be followed");
    return false;
}

std::string fileKind(unsigned mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG:
        return "a regular file";
    case S_IFDIR:
        return "a folder";
    case S_IFIFO:
        return "a FIFO";
    case S_IFCHR:
        return "a character device";
    case S_IFBLK:
        return "a block device";
    case S_IFSOCK:
        return "a socket";
    case S_IFLNK:
        return "a symbolic link";
    default:
        return "a file of an unknown kind";
    }
}

bool openOwnFolder(int parent, const std::string &name, const std::string &shown, mode_t mode, int &fd,
                   std::string &error)
{
    fd = -1;
    // An existing name is accepted here, whatever it is; the open and the checks on the descriptor
    // below decide whether it will do.
    if (mkdirat(parent, name.c_str(), mode) != 0 && errno != EEXIST) {
        error = systemError("cannot make " + shown);
        return false;
    }
    int dir = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (dir < 0) {
        int saved = errno;
        // These errors can mean a link or another kind of file at the name, so its kind is looked
        // up for the message; errno is then put back for the case where that fails.
        bool known =
            (saved == ELOOP || saved == ENOTDIR) && fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        errno = saved;
        error = known ? shown + " is " + fileKind(st.st_mode) + ", not a folder: refused and left as it is"
                      : systemError("cannot open " + shown);
        return false;
    }
    // The checks look at the opened descriptor, not the name, so they hold for the folder that is
    // handed out. Mode bits are only taken away: 0755 with 0700 wanted becomes 0700, while 0500
    // stays as it is.
    std::string wrong;
    if (fstat(dir, &st) != 0)
        wrong = systemError("cannot look at " + shown);
    else if (st.st_uid != geteuid())
        wrong = shown + " belongs to user " + std::to_string(st.st_uid) + ", not to user " + std::to_string(geteuid()) +
                " who serves: refused and left as it is";
    else if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        char octal[8];
        snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        wrong = shown + " may be written by " + (st.st_mode & S_IWOTH ? "every user" : "its group") + " (mode " +
                octal + "): refused and left as it is";
    } else if ((st.st_mode & 07777 & ~mode) && fchmod(dir, st.st_mode & mode & 07777) != 0)
        wrong = systemError("cannot make " + shown + " its owner's only");
    if (!wrong.empty()) {
        close(dir);
        error = wrong;
        return false;
    }
    fd = dir;
    return true;
}

ModelFolder::~ModelFolder()
{
    if (fd_ >= 0)
        close(fd_);
}

std::string ModelFolder::path(const char *suffix) const
{
    return shownBytes(model_ + suffix);
}

void ModelFolder::removeDaemonFiles() const
{
    // The .lock file is not among these: once it is unlinked, a second process could make and lock
    // a new file of that name while the first still holds the old one.
    for (const char *file : {".sock", ".pid", ".pid.tmp"})
        unlinkat(fd_, name(file).c_str(), 0);
}

bool ModelFolder::open(const std::string &modelPath, std::string &error)
{
    std::string folder;
    split(modelPath, folder, base_);
    model_ = modelPath;
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        int saved = errno;
        error = systemError("cannot open the model's folder " + shownBytes(folder));
        errno = saved; // for a caller that tells a missing folder apart
        return false;
    }
    return true;
}

ModelLock::~ModelLock()
{
    drop();
}

namespace {

// "user 54321 (pid 4242)" for the process /proc/locks names as holding a flock on the file, or ""
// when it tells none this process may see.
std::string lockHolder(int fd)
{
    struct stat st;
    FILE *locks = fopen("/proc/locks", "re");
    if (!locks || fstat(fd, &st) != 0) {
        if (locks)
            fclose(locks);
        return "";
    }
    char line[256];
    std::string holder;
    while (holder.empty() && fgets(line, sizeof line, locks)) {
        unsigned major = 0, minor = 0;
        unsigned long inode = 0;
        long pid = 0;
        char kind[16] = {}, access[16] = {};
        // "1: FLOCK  ADVISORY  WRITE 4242 08:02:1234 0 EOF"; waiters show "->" and are skipped.
        if (sscanf(line, "%*d: %15s %*s %15s %ld %x:%x:%lu", kind, access, &pid, &major, &minor, &inode) != 6 ||
            strcmp(kind, "FLOCK") != 0 || inode != st.st_ino || major != major(st.st_dev) ||
            minor != minor(st.st_dev) || pid <= 0)
            continue;
        struct stat proc;
        holder = stat(("/proc/" + std::to_string(pid)).c_str(), &proc) == 0
                     ? "user " + std::to_string(proc.st_uid) + " (pid " + std::to_string(pid) + ")"
                     : "pid " + std::to_string(pid);
    }
    fclose(locks);
    return holder;
}

} // namespace

bool ModelLock::take(const ModelFolder &folder, std::string &error)
{
    busy_ = false;
    const std::string name = folder.name(".lock"), shown = folder.path(".lock");
    // Whoever locks a file takes it only while its name still leads there: one that a serve
    // replaced meanwhile is opened again.
    for (int tries = 0; tries < 100; ++tries) {
        fd_ = openat(folder.fd(), name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
        if (fd_ < 0) {
            error = systemError("cannot open the lock file " + shown);
            return false;
        }
        struct stat st, named;
        std::string wrong;
        if (fstat(fd_, &st) != 0)
            wrong = systemError("cannot look at the lock file " + shown);
        else if (!S_ISREG(st.st_mode))
            wrong = "the lock file " + shown + " is " + fileKind(st.st_mode) + ", not a regular file";
        else if (st.st_uid != geteuid())
            wrong = "the lock file " + shown + " belongs to user " + std::to_string(st.st_uid) +
                    ", who could hold it: it is not taken (remove it once no daemon serves " + folder.path() + ")";
        if (!wrong.empty()) {
            error = wrong;
            drop();
            return false;
        }
        const bool tooOpen = (st.st_mode & 07777) != 0600;
        int rc;
        while ((rc = flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (rc != 0) {
            busy_ = errno == EWOULDBLOCK;
            if (busy_ && tooOpen) {
                char mode[8];
                snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
                const std::string holder = lockHolder(fd_);
                error = "the lock file " + shown + " (mode " + mode + ") is held by " +
                        (holder.empty() ? "another process" : holder) +
                        ": a lock file others may open is replaced only while nobody holds it; once it is free, "
                        "serve makes it its owner's only";
            } else {
                error = busy_ ? "another process holds " + shown + ": a daemon already serves " + folder.path()
                              : systemError("cannot lock " + shown);
            }
            drop();
            return false;
        }
        if (fstatat(folder.fd(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != st.st_dev ||
            named.st_ino != st.st_ino) {
            drop();
            continue;
        }
        // A descriptor opened while the file was wider stays usable whatever its mode becomes: the
        // file is replaced by one made 0600, renamed over it while this holds both.
        if (tooOpen && !replace(folder, error)) {
            drop();
            return false;
        }
        return true;
    }
    error = "the lock file " + shown + " keeps being replaced: not taken";
    return false;
}

bool ModelLock::replace(const ModelFolder &folder, std::string &error)
{
    const std::string name = folder.name(".lock"), fresh = folder.name(".lock.new");
    // Only a holder of the lock makes the new file: one found there is left from a holder cut short.
    unlinkat(folder.fd(), fresh.c_str(), 0);
    int fd = openat(folder.fd(), fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    bool ok = fd >= 0 && fchmod(fd, 0600) == 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
              renameat(folder.fd(), fresh.c_str(), folder.fd(), name.c_str()) == 0;
    if (!ok) {
        error = systemError("cannot replace the lock file " + folder.path(".lock") + ", which others may open");
        if (fd >= 0) {
            close(fd);
            unlinkat(folder.fd(), fresh.c_str(), 0);
        }
        return false;
    }
    close(fd_);
    fd_ = fd;
    return true;
}

void ModelLock::drop()
{
    // Closing the descriptor is what gives the lock up. With fd_ at -1 afterwards, the destructor
    // can call this again after a failed take without closing anything twice.
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

} // namespace servd
