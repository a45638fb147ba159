// SPDX-License-Identifier: MIT
// Model file access relative to the folder's descriptor: the daemon keeps its model in memory, and
// every save replaces the whole file at once.
#include "model_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

namespace servd {
namespace {

// Loads and saves the model file through a descriptor of its folder, with a lock file that admits
// one holder at a time. A ModelFolder must be opened first and must outlive the ModelFile, which
// keeps a reference to it. load() and save() do not check the lock; taking it is up to the caller.
// load() remembers the serialized text, and save() compares with it to skip needless writes.
// Messages are built from errno, so systemError() has to run before another call can change it.
std::string systemError(const std::string &what)
{
    return what + ": " + strerror(errno);
}

bool writeAll(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // write() may take only part of the text, so the loop goes on from done. A result of 0
        // counts as a failure, otherwise the loop could spin without progress.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// 1 read, 0 missing, -1 failed (errno set).
int readAll(int fd, const std::string &name, std::string &text)
{
    int file = openat(fd, name.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return errno == ENOENT ? 0 : -1;
    text.clear();
    char buf[8192];
    for (;;) {
        ssize_t n = read(file, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // close() may change errno, which load() still needs for its message.
            int saved = errno;
            close(file);
            errno = saved;
            return -1;
        }
        if (n == 0)
            break;
        text.append(buf, static_cast<size_t>(n));
    }
    close(file);
    return 1;
}

// A file made from the folder's path: "<folder>/<name>" -> folder and name.
void split(const std::string &path, std::string &folder, std::string &name)
{
    size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

ModelFolder::~ModelFolder()
{
    if (fd_ >= 0)
        close(fd_);
}

bool ModelFolder::open(const std::string &modelPath, std::string &error)
{
    std::string folder;
    split(modelPath, folder, base_);
    model_ = modelPath;
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        error = systemError("cannot open the model's folder " + folder);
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
    fd_ = openat(folder.fd(), name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error = systemError("cannot open the lock file " + folder.path(".lock"));
        return false;
    }
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        // The message is built before drop(), because the close() in there may change errno.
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
    // Makes held() false and keeps a later drop(), such as the destructor's, from closing a
    // descriptor number that may be in use again.
    fd_ = -1;
}

bool ModelFile::load(ModelStore &store, std::string &error)
{
    std::string text;
    int got = readAll(folder_.fd(), folder_.name(), text);
    if (got < 0) {
        error = systemError("cannot read the model file " + folder_.modelPath());
        return false;
    }
    if (got == 0) {
        existed_ = false;
        saved_.clear();
        store = ModelStore();
        return true;
    }
    std::string why;
    // parse() assigns the store only on success, so a bad file leaves the caller's model
    // unchanged.
    if (!ModelStore::parse(text, store, why)) {
        error = folder_.modelPath() + ": " + why + " (the file is left as it is)";
        return false;
    }
    existed_ = true;
    // Compared in its saved form, so a hand-written file is rewritten only when something changed.
    saved_ = store.serialize();
    return true;
}

bool ModelFile::save(const ModelStore &store, std::string &error)
{
    std::string text = store.serialize();
    if (text == saved_ && (existed_ || text.empty()))
        return true;
    const int dir = folder_.fd();
    const std::string temp = folder_.name(".tmp");
    // O_TRUNC discards what an interrupted save may have left under this name, and O_NOFOLLOW
    // makes the open fail if the name is a symbolic link.
    int fd = openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error =
            systemError("cannot save the model file " + folder_.modelPath() + ": cannot write " + folder_.path(".tmp"));
        return false;
    }
    // The data is synced before the rename; otherwise a crash could leave the model's name on a
    // file whose content never reached the disk.
    bool ok = writeAll(fd, text) && fsync(fd) == 0;
    // close() stands first in the condition so that it runs even when the write failed.
    ok = close(fd) == 0 && ok;
    if (!ok || renameat(dir, temp.c_str(), dir, folder_.name().c_str()) != 0) {
        error = systemError("cannot save the model file " + folder_.modelPath());
        unlinkat(dir, temp.c_str(), 0);
        return false;
    }
    // Both fields change only after the rename, so after a failed save the text still differs from
    // saved_ and the next call writes again.
    existed_ = true;
    saved_ = text;
    return true;
}

bool readModel(const std::string &modelPath, ModelStore &store, std::string &error)
{
    ModelFolder folder;
    if (!folder.open(modelPath, error))
        return false;
    ModelFile file(folder);
    return file.load(store, error);
}

} // namespace servd
