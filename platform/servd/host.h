// servd-host: the development stand-in for the configuration daemon. It loads the service library,
// keeps the model in a file and drives the library with one command at a time.
#ifndef VOZIRORUZ_SERVD_HOST_H
#define VOZIRORUZ_SERVD_HOST_H

#include <stdint.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "daemon.h"
#include "library.h"
#include "model_store.h"
#include "requests.h"

namespace servd {

struct HostOptions {
    std::string model;
    std::string lib;
    uint32_t logSetting = 0;
};

// Exit codes of a command.
enum : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

class Host {
public:
    explicit Host(const HostOptions &options) : options_(options) {}

    // One command and its arguments; returns its exit code. Failures are explained on stderr.
    int command(const std::vector<std::string> &words, bool inScenario = false);

private:
    using Body = std::function<int(ModelStore &)>;
    // Locks the model, loads it, runs body and saves what changed, whatever body returned.
    int withModel(const Body &body);
    bool library();

    int init();
    int uninit();
    int loglevel(const std::vector<std::string> &args);
    int set(const std::vector<std::string> &args);
    int remove(const std::vector<std::string> &args);
    int get(const std::vector<std::string> &args);
    int notify(const std::vector<std::string> &args);
    int show(const std::vector<std::string> &args);
    int wait(const std::vector<std::string> &args);
    int run(const std::vector<std::string> &args);

    // Stores what the library left in the request list; refused write-backs are reported.
    int commitOutcome(ModelStore &store, CallOutcome &outcome, const char *op, const std::set<std::string> &mayCreate);
    int modify(ModelStore &store, RequestList &request, const char *verb, const std::set<std::string> &mayCreate);

    HostOptions options_;
    Library library_;
    bool loaded_ = false;
};

// Shell-like words of a scenario line: blanks separate, '...' is literal, "..." takes \" and \\,
// a backslash outside quotes takes the next character. False with the reason on a broken line.
bool splitWords(const std::string &line, std::vector<std::string> &words, std::string &error);

// The model (or the part at root: an object path or a parameter path) as an indented tree, values
// escaped, Password values masked. False when root is not in the model.
bool renderTree(const ModelStore &store, const std::string &root, std::string &out);
std::string shownValue(const std::string &name, const std::string &value);

void complain(const std::string &message);

} // namespace servd

#endif
