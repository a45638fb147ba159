// servd-host's command line: options, the environment of the programs the library starts, the
// command dispatch and scenarios.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "host.h"

#ifndef SERVD_HOST_DEFAULT_LIB
#error "SERVD_HOST_DEFAULT_LIB names the library loaded by default"
#endif
#ifndef SERVD_HOST_CLIENTS_DIR
#error "SERVD_HOST_CLIENTS_DIR names the folder of the update-program stand-ins"
#endif
#ifndef SERVD_HOST_DEFAULT_MODEL
#error "SERVD_HOST_DEFAULT_MODEL names the model file used by default"
#endif

namespace servd {

namespace {

const char kUsage[] =
    "usage: servd-host [OPTIONS] COMMAND [ARGS...]\n"
    "\n"
    "Development stand-in for the configuration daemon: loads the Dynamic DNS service library,\n"
    "keeps the TR-181 model in a file and drives the library one command at a time.\n"
    "\n"
    "Options:\n"
    "  --model FILE          model file (default " SERVD_HOST_DEFAULT_MODEL ")\n"
    "  --lib FILE            service library (default " SERVD_HOST_DEFAULT_LIB ")\n"
    "  --log N               log setting the daemon gives the library: level*10+type, e.g. 72\n"
    "                        (level 7, console); 0 (default) keeps the library's own\n"
    "  --stand-in-clients    put the update-program stand-ins (" SERVD_HOST_CLIENTS_DIR ")\n"
    "                        first on the PATH of started programs; they record into\n"
    "                        $VOZIRORUZ_CLIENT_LOG (default: client-log beside the model file)\n"
    "  --help                this text\n"
    "  --version             the version of the host\n"
    "\n"
    "Commands:\n"
    "  init                          init operation\n"
    "  set OBJECT.Name=VALUE...      modify; new instances are created; committed on result 0\n"
    "  delete OBJECT...              modify deleting the objects and everything below them\n"
    "  get PATH...                   get operation for objects or parameters\n"
    "  notify wan-up|wan-down|wan-del|status NAME=VALUE...\n"
    "                                notification (wan-*: conn_ifname=, ipaddr=;\n"
    "                                status: obj_name=, Status=, LastError=, Pid=)\n"
    "  uninit                        uninit operation\n"
    "  loglevel N                    log-level operation with the setting N\n"
    "  show [PATH]                   the model as a tree (passwords masked)\n"
    "  wait OBJECT.Name=VALUE [SECONDS]\n"
    "                                until the model shows the value (default 10 s)\n"
    "  run FILE                      a scenario: one command a line, '#' comments, shell-like\n"
    "                                quoting; stops at the first failing line\n"
    "\n"
    "Exit status: 0 on success, 1 when a command fails, 2 for bad usage.\n";

bool readFile(const std::string &path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

std::string absolute(const std::string &path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

std::string folderOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// What the started programs see: where the host is, so that a client can report back on the same
// model, and (only when asked) the stand-ins first on the PATH.
void prepareEnvironment(const HostOptions &options, bool standInClients)
{
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = '\0';
        setenv("SERVD_HOST", self, 1);
    }
    setenv("SERVD_HOST_MODEL", options.model.c_str(), 1);
    setenv("SERVD_HOST_LIB", options.lib.c_str(), 1);
    if (!standInClients)
        return;
    const char *path = getenv("PATH");
    std::string newPath = std::string(SERVD_HOST_CLIENTS_DIR) + (path && *path ? std::string(":") + path : "");
    setenv("PATH", newPath.c_str(), 1);
    const char *log = getenv("VOZIRORUZ_CLIENT_LOG");
    if (!log || !*log)
        setenv("VOZIRORUZ_CLIENT_LOG", (folderOf(options.model) + "/client-log").c_str(), 1);
}

} // namespace

bool splitWords(const std::string &line, std::vector<std::string> &words, std::string &error)
{
    words.clear();
    std::string word;
    bool inWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\'') {
            size_t end = line.find('\'', i + 1);
            if (end == std::string::npos) {
                error = "unterminated '";
                return false;
            }
            word += line.substr(i + 1, end - i - 1);
            i = end;
        } else if (c == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\'))
                    ++i;
                word += line[i];
            }
            if (i >= line.size()) {
                error = "unterminated \"";
                return false;
            }
        } else if (c == '\\') {
            if (i + 1 >= line.size()) {
                error = "a backslash ends the line";
                return false;
            }
            word += line[++i];
        } else {
            word += c;
        }
    }
    if (inWord)
        words.push_back(word);
    return true;
}

int Host::command(const std::vector<std::string> &words, bool inScenario)
{
    if (words.empty()) {
        complain("no command given (see --help)");
        return kExitUsage;
    }
    const std::string &name = words[0];
    std::vector<std::string> args(words.begin() + 1, words.end());
    auto noArgs = [&](int (Host::*op)()) {
        if (!args.empty()) {
            complain(name + " takes no arguments");
            return static_cast<int>(kExitUsage);
        }
        return (this->*op)();
    };
    if (name == "init")
        return noArgs(&Host::init);
    if (name == "uninit")
        return noArgs(&Host::uninit);
    if (name == "loglevel")
        return loglevel(args);
    if (name == "set")
        return set(args);
    if (name == "delete")
        return remove(args);
    if (name == "get")
        return get(args);
    if (name == "notify")
        return notify(args);
    if (name == "show")
        return show(args);
    if (name == "wait")
        return wait(args);
    if (name == "run") {
        if (inScenario) {
            complain("run cannot be used inside a scenario");
            return kExitUsage;
        }
        return run(args);
    }
    complain("unknown command \"" + name + "\" (see --help)");
    return kExitUsage;
}

int Host::run(const std::vector<std::string> &args)
{
    if (args.size() != 1) {
        complain("run takes one scenario file");
        return kExitUsage;
    }
    std::string text;
    if (!readFile(args[0], text)) {
        complain("cannot read the scenario " + args[0] + ": " + strerror(errno));
        return kExitFailed;
    }
    std::istringstream lines(text);
    std::string line;
    for (size_t number = 1; std::getline(lines, line); ++number) {
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::vector<std::string> words;
        std::string error;
        if (!splitWords(line, words, error)) {
            complain(args[0] + ":" + std::to_string(number) + ": " + error);
            return kExitUsage;
        }
        printf("servd-host> %s\n", line.c_str() + first);
        fflush(stdout);
        int rc = command(words, true);
        if (rc != kExitOk) {
            complain(args[0] + ":" + std::to_string(number) + ": stopped, the command failed");
            return rc;
        }
    }
    return kExitOk;
}

} // namespace servd

int main(int argc, char **argv)
{
    using namespace servd;
    HostOptions options;
    options.model = SERVD_HOST_DEFAULT_MODEL;
    options.lib = SERVD_HOST_DEFAULT_LIB;
    bool standIns = false;
    int i = 1;
    for (; i < argc && strncmp(argv[i], "--", 2) == 0; ++i) {
        std::string opt = argv[i];
        auto value = [&](std::string &into) {
            if (i + 1 >= argc || !*argv[i + 1]) {
                complain(opt + " needs a value");
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (opt == "--help") {
            fputs(kUsage, stdout);
            return kExitOk;
        } else if (opt == "--version") {
            puts("servd-host " VOZIRORUZ_VERSION);
            return kExitOk;
        } else if (opt == "--model") {
            if (!value(options.model))
                return kExitUsage;
        } else if (opt == "--lib") {
            if (!value(options.lib))
                return kExitUsage;
        } else if (opt == "--log") {
            std::string text;
            if (!value(text))
                return kExitUsage;
            char *end = nullptr;
            unsigned long n = strtoul(text.c_str(), &end, 10);
            if (*end != '\0' || text[0] == '-' || n > 0xffffffffUL) {
                complain("--log takes a number: level * 10 + type, e.g. 72");
                return kExitUsage;
            }
            options.logSetting = static_cast<uint32_t>(n);
        } else if (opt == "--stand-in-clients") {
            standIns = true;
        } else if (opt == "--") {
            ++i;
            break;
        } else {
            complain("unknown option " + opt + " (see --help)");
            return kExitUsage;
        }
    }
    options.model = absolute(options.model);
    options.lib = absolute(options.lib);
    prepareEnvironment(options, standIns);
    Host host(options);
    return host.command(std::vector<std::string>(argv + i, argv + argc));
}
