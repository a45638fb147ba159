// SPDX-License-Identifier: MIT
// Model file access relative to the folder's descriptor: the daemon keeps its model in memory, and
// every save replaces the whole file at once.
#include "model_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <vector>

#include "put_all.h"

namespace servd {
namespace {

const char kTemporary[] = ".tmp.";
const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t kRandomLetters = 6;
// Names tried before a save gives up: only names someone planted are taken.
constexpr int kNameTries = 100;

std::string systemError(const std::string &what)
{
    return what + ": " + strerror(errno);
}

bool writeAll(int fd, const std::string &text)
{
    return putAll(text, [fd](const char *data, size_t size) { return write(fd, data, size); });
}

bool readAll(int fd, std::string &text)
{
    text.clear();
    char buf[8192];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        text.append(buf, static_cast<size_t>(n));
    }
}

std::string notRegular(const std::string &path, unsigned mode)
{
    return path + " is " + fileKind(mode) + ", not a regular file: the model must be one";
}

std::string randomName(const std::string &base)
{
    unsigned char bytes[kRandomLetters];
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // No entropy yet: the clock and the pid still make a name; O_EXCL keeps it exclusive.
        static unsigned long counter = 0;
        struct timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        unsigned long mix = static_cast<unsigned long>(ts.tv_nsec) ^ (static_cast<unsigned long>(getpid()) << 16) ^
                            (++counter * 2654435761ul);
        for (unsigned char &b : bytes) {
            b = static_cast<unsigned char>(mix);
            mix = mix * 6364136223846793005ul + 1442695040888963407ul;
            mix ^= mix >> 29;
        }
    }
    std::string name = base + kTemporary;
    for (unsigned char b : bytes)
        name += kLetters[b % (sizeof kLetters - 1)];
    return name;
}

} // namespace

ModelFile::ModelFile(const ModelFolder &folder) : folder_(folder)
{
    std::string base = folder.name();
    names_ = [base] { return randomName(base); };
}

bool ModelFile::load(ModelStore &store, std::string &error, bool checkTypes)
{
    const std::string path = folder_.path();
    struct stat st;
    if (fstatat(folder_.fd(), folder_.name().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            error = systemError("cannot read the model file " + path);
            return false;
        }
        existed_ = false;
        saved_.clear();
        store = ModelStore();
        return true;
    }
    if (!S_ISREG(st.st_mode)) {
        // A link here was not there when the path was resolved: it is not followed now.
        error = notRegular(path, st.st_mode);
        return false;
    }
    // Not blocking and no controlling terminal: whatever replaced the file meanwhile is only looked at.
    int fd = openat(folder_.fd(), folder_.name().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = systemError("cannot read the model file " + path);
        return false;
    }
    std::string text;
    bool ok = fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        close(fd);
        error = notRegular(path, st.st_mode);
        return false;
    }
    ok = ok && readAll(fd, text);
    int saved = errno;
    close(fd);
    if (!ok) {
        errno = saved;
        error = systemError("cannot read the model file " + path);
        return false;
    }
    std::string why;
    if (!ModelStore::parse(text, store, why, checkTypes)) {
        error = path + ": " + why + " (the file is left as it is)";
        return false;
    }
    existed_ = true;
    owner_ = st.st_uid;
    // Compared in its saved form, so a hand-written file is rewritten only when something changed.
    saved_ = store.serialize();
    return true;
}

bool ModelFile::create(std::string &error)
{
    const int dir = folder_.fd();
    int fd = openat(dir, folder_.name().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = systemError("cannot make the model file " + folder_.path());
        return false;
    }
    bool ok = fchmod(fd, 0600) == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && fsync(dir) == 0;
    if (!ok) {
        error = systemError("cannot make the model file " + folder_.path());
        return false;
    }
    existed_ = true;
    owner_ = geteuid();
    saved_.clear();
    return true;
}

bool ModelFile::save(const ModelStore &store, std::string &error)
{
    const int dir = folder_.fd();
    const std::string failed = "cannot save the model file " + folder_.path();
    // A folder removed under the daemon takes no file; one made anew at its path is not the
    // model's (its file is someone else's now).
    struct stat folder;
    if (fstat(dir, &folder) == 0 && folder.st_nlink == 0) {
        error = failed + ": its folder was removed while the daemon served it";
        return false;
    }
    std::string text = store.serialize();
    if (text == saved_ && (existed_ || text.empty()))
        return true;

    // What the file is now: its mode and owner go to the new one; a new file is the owner's only.
    struct stat old;
    bool replacing = fstatat(dir, folder_.name().c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!replacing && errno != ENOENT) {
        error = systemError(failed);
        return false;
    }
    if (replacing && !S_ISREG(old.st_mode)) {
        error = failed + ": " + notRegular(folder_.path(), old.st_mode);
        return false;
    }

    std::string temp;
    int fd = -1;
    for (int i = 0; i < kNameTries && fd < 0; ++i) {
        temp = names_();
        fd = openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = errno == EEXIST ? failed + ": every temporary name tried is taken (the last, " + shownBytes(temp) + ")"
                                : systemError(failed + ": cannot make a temporary file in its folder");
        return false;
    }
    auto give = [&](const std::string &why) {
        error = systemError(failed + ": " + why);
        int saved = errno;
        close(fd);
        unlinkat(dir, temp.c_str(), 0);
        errno = saved;
        return false;
    };
    // Written while it is the owner's only; the model's mode and owner come just before the rename.
    if (!writeAll(fd, text) || fsync(fd) != 0)
        return give("cannot write " + shownBytes(temp));
    struct stat made;
    if (fchmod(fd, replacing ? old.st_mode & 0777 : 0600) != 0)
        return give("cannot give the new file the model's mode");
    if (replacing && fstat(fd, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        fchown(fd, made.st_uid != old.st_uid ? old.st_uid : static_cast<uid_t>(-1),
               made.st_gid != old.st_gid ? old.st_gid : static_cast<gid_t>(-1)) != 0)
        return give("cannot give the new file the model's owner " + std::to_string(old.st_uid) + ":" +
                    std::to_string(old.st_gid));
    if (close(fd) != 0) {
        error = systemError(failed + ": cannot write " + shownBytes(temp));
        unlinkat(dir, temp.c_str(), 0);
        return false;
    }
    if (renameat(dir, temp.c_str(), dir, folder_.name().c_str()) != 0) {
        error = systemError(failed);
        unlinkat(dir, temp.c_str(), 0);
        return false;
    }
    existed_ = true;
    saved_ = text;
    // The rename is done; the folder's sync makes it last.
    if (fsync(dir) != 0) {
        error = systemError(failed + ": the folder was not synced");
        return false;
    }
    return true;
}

bool ModelFile::isTemporaryName(const std::string &base, const std::string &name)
{
    const std::string prefix = base + kTemporary;
    if (name.size() != prefix.size() + kRandomLetters || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return name.find_first_not_of(kLetters, prefix.size()) == std::string::npos;
}

int ModelFile::removeLeftovers(const ModelFolder &folder)
{
    int listed = dup(folder.fd());
    DIR *dir = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0)
            close(listed);
        return 0;
    }
    rewinddir(dir); // the copy shares the offset an earlier listing left
    std::vector<std::string> names;
    while (struct dirent *entry = readdir(dir))
        if (isTemporaryName(folder.name(), entry->d_name))
            names.push_back(entry->d_name);
    closedir(dir);
    int removed = 0;
    for (const std::string &name : names)
        removed += unlinkat(folder.fd(), name.c_str(), 0) == 0;
    return removed;
}

bool readModel(const std::string &modelPath, ModelStore &store, std::string &error, bool checkTypes)
{
    ModelFolder folder;
    if (!folder.open(modelPath, error)) {
        if (errno == ENOENT)
            error = "there is no model file " + folder.path() + " (nor its folder)";
        return false;
    }
    ModelFile file(folder);
    if (!file.load(store, error, checkTypes))
        return false;
    if (!file.exists()) {
        error = "there is no model file " + folder.path();
        return false;
    }
    return true;
}

} // namespace servd
