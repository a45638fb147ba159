// SPDX-License-Identifier: MIT
// The model file: read and parsed, and saved whole through a temporary file of its own in the
// model's folder. It holds passwords: a new one is made 0600, a save keeps the mode and the owner
// of the file it replaces, and nothing but a regular file is taken as the model.
#ifndef VOZIRORUZ_SERVD_MODEL_FILE_H
#define VOZIRORUZ_SERVD_MODEL_FILE_H

#include <sys/types.h>

#include <functional>
#include <string>

#include "model_folder.h"
#include "model_store.h"

namespace servd {

class ModelFile {
public:
    // The names tried for a temporary file; the default gives "<model>.tmp." and six random
    // letters or digits.
    using NameSource = std::function<std::string()>;

    explicit ModelFile(const ModelFolder &folder);

    // Reads and parses the file; a missing file is an empty model (exists() tells). False with the
    // reason for anything but a regular file, or one that does not parse (with checkTypes, also
    // for a value that is not of its parameter's type).
    bool load(ModelStore &store, std::string &error, bool checkTypes = true);
    bool exists() const { return existed_; }
    // The owner of the file as load found it.
    uid_t owner() const { return owner_; }
    // Makes the missing file, empty and 0600; false with the reason (also when it exists).
    bool create(std::string &error);
    // Writes the store unless it equals what was last loaded or saved (a missing file stays
    // missing while the model is empty): into a file made exclusively (never through a name that
    // is there already, a planted link included), given the mode and owner of the model, synced,
    // renamed over the model, and the folder synced. A failed save leaves the model as it was and
    // no temporary file; the next save tries again.
    bool save(const ModelStore &store, std::string &error);

    // The temporary files a save cut short left beside the model (a daemon killed outright), for a
    // process that holds the lock: removed, links as links. The number removed.
    static int removeLeftovers(const ModelFolder &folder);
    // Is name one of the temporary files of the model whose file name is base?
    static bool isTemporaryName(const std::string &base, const std::string &name);

    void setNameSource(NameSource names) { names_ = std::move(names); }

private:
    const ModelFolder &folder_;
    NameSource names_;
    std::string saved_;
    bool existed_ = false;
    uid_t owner_ = 0;
};

// The model file read once, without lock or daemon (the saves are atomic renames). A missing file
// is refused with the reason, as anything load refuses.
bool readModel(const std::string &modelPath, ModelStore &store, std::string &error, bool checkTypes = true);

} // namespace servd

#endif
