// SPDX-License-Identifier: MIT
// The model path resolved, its folder opened, and the lock beside the model.
#include "model_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace servd {
namespace {

// Settles the model's path, opens its folder and takes the lock beside it. resolveModelPath()
// replaces a symbolic link by its target, so that names built from the result lie beside the real
// file. ModelFolder::open() splits the path into folder and base name, and the base name with a
// suffix gives the files next to the model. ModelLock needs an opened ModelFolder and keeps the
// lock through its own descriptor.
std::string systemError(const std::string &what)
{
    return what + ": " + strerror(errno);
}

// A file made from the folder's path: "<folder>/<name>" -> folder and name.
void split(const std::string &path, std::string &folder, std::string &name)
{
    size_t slash = path.rfind('/');
    // "/etc/model" gives "/etc", but "/model" needs the special case, as cutting at position 0
    // would leave an empty folder.
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool resolveModelPath(const std::string &given, std::string &resolved, std::string &error)
{
    resolved = given;
    struct stat st;
    // lstat() looks at the link itself, not its target. A missing path also returns as given, so a
    // model that does not exist yet is accepted.
    if (lstat(given.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return true;
    char target[PATH_MAX];
    if (realpath(given.c_str(), target)) {
        resolved = target;
        return true;
    }
    // readlink() may change errno, but the message has to give the reason realpath() failed.
    int saved = errno;
    ssize_t n = readlink(given.c_str(), target, sizeof target - 1);
    // readlink() writes no terminating NUL, so the length comes from n.
    std::string to = n > 0 ? std::string(target, static_cast<size_t>(n)) : "?";
    errno = saved;
    error = systemError(given + " is a symbolic link to " + to + ", which cannot be followed");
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

ModelFolder::~ModelFolder()
{
    if (fd_ >= 0)
        close(fd_);
}

void ModelFolder::removeDaemonFiles() const
{
    // The results are ignored, so a file that is already gone does not matter. The lock file is
    // left in place.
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
        error = systemError("cannot open the model's folder " + folder);
        errno = saved; // for a caller that tells a missing folder apart
        return false;
    }
    return true;
}

ModelLock::~ModelLock()
{
    drop();
}

bool ModelLock::take(const ModelFolder &folder, std::string &error)
{
    std::string name = folder.name(".lock");
    // With O_NOFOLLOW the open fails when the lock's name is a symbolic link.
    fd_ = openat(folder.fd(), name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) {
        error = systemError("cannot open the lock file " + folder.path(".lock"));
        return false;
    }
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        error = errno == EWOULDBLOCK ? "another process holds " + folder.path(".lock") + ": a daemon already serves " +
                                           folder.modelPath()
                                     : systemError("cannot lock " + folder.path(".lock"));
        drop();
        return false;
    }
    return true;
}

void ModelLock::drop()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

} // namespace servd
