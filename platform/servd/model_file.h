// The model file on disk: an exclusive lock beside it, loading, and atomic saves.
#ifndef VOZIRORUZ_SERVD_MODEL_FILE_H
#define VOZIRORUZ_SERVD_MODEL_FILE_H

#include <string>

#include "model_store.h"

namespace servd {

// Holds "<model>.lock" exclusively for its lifetime. The descriptor is close-on-exec, so a program
// started meanwhile (one that reports back through the host) never holds or waits on it.
class ModelLock {
public:
    explicit ModelLock(const std::string &modelPath);
    ~ModelLock();
    ModelLock(const ModelLock &) = delete;
    ModelLock &operator=(const ModelLock &) = delete;

    bool held() const { return fd_ >= 0; }
    const std::string &error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

class ModelFile {
public:
    explicit ModelFile(const std::string &path) : path_(path) {}

    // Reads and parses the file (a missing file is an empty model); false with the reason.
    bool load(ModelStore &store, std::string &error);
    // Writes the store through a temporary file and a rename, unless it is unchanged since load
    // (a missing file stays missing while the model is empty).
    bool save(const ModelStore &store, std::string &error);

    const std::string &path() const { return path_; }
    bool existed() const { return existed_; }

private:
    std::string path_;
    std::string loaded_;
    bool existed_ = false;
};

} // namespace servd

#endif
