// SPDX-License-Identifier: MIT
// The development host's TR-181 store for "Device.DynamicDNS." and "Device.IP.Interface.{i}.":
// objects and parameters with the daemon's ids, the queries of getObjList, commit and the text form.
#ifndef VOZIRORUZ_SERVD_MODEL_STORE_H
#define VOZIRORUZ_SERVD_MODEL_STORE_H

#include <stdint.h>

#include <set>
#include <string>
#include <vector>

#include "framework/help_objlist.h"

namespace servd {

// Codes the daemon answers a query with that it cannot answer (fault numbers of the management
// protocol, negated).
enum : int {
    kFaultInvalidArguments = -9003, // an option the store does not know
    kFaultResources = -9004,        // the framework could not add an entry to the answer
    kFaultInvalidName = -9005       // a path or parameter name outside the model
};

struct Param {
    std::string name;
    int16_t id;
    std::string value;
};

struct Object {
    std::string path; // always ends in "."
    uint16_t oid;
    std::vector<Param> params; // in parameter-id order
};

// A value in the model file's escaped form (\\ \n \r \t \xHH), one line whatever it holds.
std::string escapeValue(const std::string &value);
// Text from a file or a command line as messages show it: every control byte as \xHH and a
// backslash doubled, so that no control byte reaches the terminal; quoted() adds double quotes.
std::string shownBytes(const std::string &text);
// Lines another program wrote (a daemon's answer) as the terminal shows them: every control byte
// but the line ends as \xHH, backslashes as they are (the daemon has doubled those it quotes).
std::string shownLines(const std::string &text);
std::string quoted(const std::string &text);

// Schema lookups. 0 means: not part of the model.
uint16_t objectIdOf(const std::string &path);
int16_t paramIdOf(uint16_t oid, const std::string &name);
const char *paramNameOf(uint16_t oid, int16_t id);

class ModelStore {
public:
    // Sets path.name (creating the object, with its schema oid); false outside the model.
    bool set(const std::string &path, const std::string &name, const std::string &value);
    bool addObject(const std::string &path);
    // Removes the object and everything below it; false when it is not there.
    bool removeObject(const std::string &path);
    // Sets ClientNumberOfEntries and ServerNumberOfEntries of "Device.DynamicDNS." and the
    // HostnameNumberOfEntries of each Client to the instances there are (of the objects the store
    // holds; none is made for it).
    void countEntries();

    const Object *find(const std::string &path) const;
    bool has(const std::string &path, const std::string &name) const;
    std::string value(const std::string &path, const std::string &name) const; // "" when absent
    const std::vector<Object> &objects() const { return objects_; }            // natural path order

    // Fills the empty list with the answer to a getObjList query; 0, or nonzero for a query it
    // cannot answer.
    int answer(ObjList *list, const std::string &path, uint32_t option, const std::string &name,
               const std::string &value) const;

    // Stores a request list the daemon takes back: values of objects the model holds (and of the
    // paths in mayCreate), objects flagged 2 removed with their children. Returns the paths it
    // refused because the model does not hold them.
    std::vector<std::string> commit(ObjList *list, const std::set<std::string> &mayCreate = {});

    std::string serialize() const;
    // Replaces out's content; on failure error names the line and out is untouched. Each value
    // must be of its parameter's type unless checkTypes is false.
    static bool parse(const std::string &text, ModelStore &out, std::string &error, bool checkTypes = true);

private:
    // The object at path (canonical, of the model) and its missing ancestors; null otherwise.
    Object *ensure(const std::string &path);

    std::vector<Object> objects_;
};

} // namespace servd

#endif
