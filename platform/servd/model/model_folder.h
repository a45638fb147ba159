// SPDX-License-Identifier: MIT
// The model's folder and what the daemon keeps beside the model (lock, socket, pid file, temporary
// files, its folders), all reached through a descriptor of the folder opened before the sandbox
// changes what paths show: they stay the caller's real files. Each is made by the daemon, or taken
// only when it is the daemon user's own, and never through a link.
#ifndef VOZIRORUZ_SERVD_MODEL_FOLDER_H
#define VOZIRORUZ_SERVD_MODEL_FOLDER_H

#include <sys/types.h>

#include <string>

namespace servd {

// The model path a command works with: an absolute path as given, or, when that is a symbolic
// link, the file it leads to, resolved once here. False with the reason for a link that leads to
// nothing.
bool resolveModelPath(const std::string &given, std::string &resolved, std::string &error);

class ModelFolder {
public:
    ModelFolder() = default;
    ~ModelFolder();
    ModelFolder(const ModelFolder &) = delete;
    ModelFolder &operator=(const ModelFolder &) = delete;

    // modelPath absolute; false with the reason when its folder cannot be opened.
    bool open(const std::string &modelPath, std::string &error);
    int fd() const { return fd_; }
    const std::string &modelPath() const { return model_; }
    // The file name of the model with suffix, in the folder ("model" + ".pid").
    std::string name(const char *suffix = "") const { return base_ + suffix; }
    // The same as a path as messages show it (control bytes escaped).
    std::string path(const char *suffix = "") const;
    // The same as a path to reach by name, where no descriptor serves.
    std::string filePath(const char *suffix = "") const { return model_ + suffix; }
    // Removes the socket and the pid file a daemon keeps beside the model (and a pid file it was
    // still writing); for the holder of the lock, to whom any left are stale.
    void removeDaemonFiles() const;

private:
    int fd_ = -1;
    std::string model_;
    std::string base_;
};

// "<model>.lock", held exclusively for the lifetime of the object once taken. The descriptor is
// close-on-exec, so no program the library starts holds it.
class ModelLock {
public:
    ModelLock() = default;
    ~ModelLock();
    ModelLock(const ModelLock &) = delete;
    ModelLock &operator=(const ModelLock &) = delete;

    // Without waiting: false with the reason when another process holds it (busy()) or it cannot
    // be had. The file is made 0600: a lock file others may open is one they may hold, then or
    // later. An existing one of this user of another mode is replaced once it is held (a new file
    // made 0600, locked and renamed over it), and refused with its holder while another process
    // holds it. Another user's is refused with its owner, and never removed (whoever holds it
    // would lose the exclusion).
    bool take(const ModelFolder &folder, std::string &error);
    bool busy() const { return busy_; }
    // Closes this process's descriptor (the lock stays with the copies a child inherited).
    void drop();

private:
    // Holding the old file's lock: the new file in its place, held instead.
    bool replace(const ModelFolder &folder, std::string &error);

    int fd_ = -1;
    bool busy_ = false;
};

// A folder the daemon keeps beside the model or below its run folder: made here with mode, or, when
// it is there, taken only when it is a folder (no link) of this process's user that no one else may
// write; looser read bits than mode are taken away. One refused is left as it is. The descriptor
// in fd, or false with the folder (as shown) and what is wrong with it.
bool openOwnFolder(int parent, const std::string &name, const std::string &shown, mode_t mode, int &fd,
                   std::string &error);

// What kind of file a mode is, for messages: "a folder", "a FIFO", "a character device"...
std::string fileKind(unsigned mode);

} // namespace servd

#endif
