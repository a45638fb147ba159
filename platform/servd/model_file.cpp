// Model file access under the lock: every command loads, changes and saves the whole file, so
// concurrent hosts serialise on the lock and none loses another's update.
#include "model_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

namespace servd {
namespace {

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
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

ModelLock::ModelLock(const std::string &modelPath)
{
    std::string lockPath = modelPath + ".lock";
    fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error_ = systemError("cannot open the lock file " + lockPath);
        return;
    }
    while (flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        error_ = systemError("cannot lock " + lockPath);
        close(fd_);
        fd_ = -1;
        return;
    }
}

ModelLock::~ModelLock()
{
    if (fd_ >= 0)
        close(fd_);
}

bool ModelFile::load(ModelStore &store, std::string &error)
{
    int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) {
            error = systemError("cannot read the model file " + path_);
            return false;
        }
        existed_ = false;
        loaded_.clear();
        store = ModelStore();
        return true;
    }
    std::string text;
    char buf[8192];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = systemError("cannot read the model file " + path_);
            close(fd);
            return false;
        }
        if (n == 0)
            break;
        text.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    std::string why;
    if (!ModelStore::parse(text, store, why)) {
        error = path_ + ": " + why + " (the file is left as it is)";
        return false;
    }
    existed_ = true;
    // Compared in its saved form, so a hand-written file is rewritten only when something changed.
    loaded_ = store.serialize();
    return true;
}

bool ModelFile::save(const ModelStore &store, std::string &error)
{
    std::string text = store.serialize();
    if (text == loaded_ && (existed_ || text.empty()))
        return true;
    std::string temp = path_ + ".tmp." + std::to_string(getpid());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = systemError("cannot write " + temp);
        return false;
    }
    bool ok = writeAll(fd, text) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp.c_str(), path_.c_str()) != 0) {
        error = systemError("cannot save the model file " + path_);
        unlink(temp.c_str());
        return false;
    }
    existed_ = true;
    loaded_ = text;
    return true;
}

} // namespace servd
