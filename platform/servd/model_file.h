// SPDX-License-Identifier: MIT
// The model file and what the daemon keeps beside it (lock, socket, pid file, temporary file), all
// reached through a descriptor of the model's folder opened before the sandbox changes what paths
// show: they stay the caller's real files.
#ifndef VOZIRORUZ_SERVD_MODEL_FILE_H
#define VOZIRORUZ_SERVD_MODEL_FILE_H

#include <string>

#include "model_store.h"

namespace servd {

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
    // The same as a path, for messages.
    std::string path(const char *suffix = "") const { return model_ + suffix; }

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

    // Without waiting: false with the reason when another process holds it or it cannot be made.
    bool take(const ModelFolder &folder, std::string &error);
    bool held() const { return fd_ >= 0; }
    // Closes this process's descriptor (the lock stays with the copies a child inherited).
    void drop();

private:
    int fd_ = -1;
};

class ModelFile {
public:
    explicit ModelFile(const ModelFolder &folder) : folder_(folder) {}

    // Reads and parses the file (a missing file is an empty model); false with the reason.
    bool load(ModelStore &store, std::string &error);
    // Writes the store through "<model>.tmp" and a rename, unless it equals what was last loaded or
    // saved (a missing file stays missing while the model is empty). A failed save leaves the file
    // as it was and no temporary file; the next save tries again.
    bool save(const ModelStore &store, std::string &error);

private:
    const ModelFolder &folder_;
    std::string saved_;
    bool existed_ = false;
};

// The model file read once, without lock or daemon (the saves are atomic renames).
bool readModel(const std::string &modelPath, ModelStore &store, std::string &error);

} // namespace servd

#endif
