// SPDX-License-Identifier: MIT
// servd-host's command line: the options (getopt_long; before or after the command), then the
// command as the command table dispatches it.
#include <getopt.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "command_table.h"
#include "host_paths.h"

#ifndef VOZIRORUZ_VERSION
#error "VOZIRORUZ_VERSION is the project's version"
#endif

namespace {

using namespace servd;

int usageError(const std::string &message)
{
    fprintf(stderr, "servd-host: %s\n", message.c_str());
    return kExitUsage;
}

std::string absolute(const std::string &path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

enum Option {
    kHelp = 'h',
    kVersion = 256,
    kModel,
    kLib,
    kLog,
    kCreate,
    kNoInit,
    kStandInClients,
    kForce
};

const struct option kOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"model", required_argument, nullptr, kModel},
    {"lib", required_argument, nullptr, kLib},
    {"log", required_argument, nullptr, kLog},
    {"create", no_argument, nullptr, kCreate},
    {"no-init", no_argument, nullptr, kNoInit},
    {"stand-in-clients", no_argument, nullptr, kStandInClients},
    {"force", no_argument, nullptr, kForce}, // set, delete, serve and show
    {nullptr, 0, nullptr, 0},
};

// The option getopt_long just took as the user wrote it, for messages: "--log" of "--log=7x". It
// lies just before optind, or before its value when that came as a word of its own.
std::string written(int opt, char **argv)
{
    if (opt == '?' && optopt > 0 && optopt < 256)
        return std::string("-") + static_cast<char>(optopt); // an unknown letter, maybe of a cluster
    int at = optind - 1;
    if (optarg && at > 0 && argv[at] == optarg)
        --at;
    std::string text = argv[at];
    return text.substr(0, text.find('='));
}

// set and delete take --force as a word of the command, the daemon's to read; serve and show read
// it from the options.
bool passForce(std::vector<std::string> &words)
{
    if (words[0] == "set" || words[0] == "delete") {
        words.insert(words.begin() + 1, kForceWord);
        return true;
    }
    return words[0] == "serve" || words[0] == "show";
}

} // namespace

int main(int argc, char **argv)
{
    HostOptions options;
    options.model = hostPaths().model;
    options.lib = hostPaths().lib;
    options.argv.assign(argv, argv + argc);
    // Options may come after the command too (getopt's permutation); "--" ends them, for an
    // argument that starts with "-". ":": a missing value is reported here, not by getopt.
    opterr = 0;
    for (;;) {
        int opt = getopt_long(argc, argv, ":h", kOptions, nullptr);
        if (opt == -1)
            break;
        const std::string name = written(opt, argv);
        const std::string value = optarg ? optarg : "";
        if ((opt == kModel || opt == kLib || opt == kLog) && value.empty())
            return usageError(name + " needs a value");
        switch (opt) {
        case kHelp:
            fputs(usageText().c_str(), stdout);
            return kExitOk;
        case kVersion:
            printf("servd-host %s\n", VOZIRORUZ_VERSION);
            return kExitOk;
        case kModel:
            options.model = value;
            break;
        case kLib:
            options.lib = absolute(value);
            options.daemonOptions.insert(options.daemonOptions.end(), {"--lib", options.lib});
            break;
        case kLog: {
            std::string why;
            if (!parseLogSetting(value, options.logSetting, why))
                return usageError("--log " + why);
            options.daemonOptions.insert(options.daemonOptions.end(), {"--log", value});
            break;
        }
        case kCreate:
            options.create = true;
            options.daemonOptions.push_back("--create");
            break;
        case kNoInit:
            options.init = false;
            options.daemonOptions.push_back("--no-init");
            break;
        case kStandInClients:
            options.standInClients = true;
            options.daemonOptions.push_back("--stand-in-clients");
            break;
        case kForce:
            options.force = true;
            break;
        case ':':
            return usageError(name + " needs a value");
        default:
            return usageError("unknown option " + shownBytes(name) +
                              " (see --help; after -- a word that starts with - is the command's)");
        }
    }
    if (options.model.empty())
        return usageError("an installed servd-host has no default model: name one with --model FILE");
    std::string error;
    if (!resolveModelPath(absolute(options.model), options.model, error)) {
        fprintf(stderr, "servd-host: %s\n", error.c_str());
        return kExitFailed;
    }
    options.lib = absolute(options.lib);
    if (optind >= argc)
        return usageError("no command given (see --help)");
    const Command *command = findCommand(argv[optind]);
    if (!command)
        return usageError("unknown command " + quoted(argv[optind]) + " (see --help)");
    std::vector<std::string> words(argv + optind, argv + argc);
    if (options.force && !passForce(words))
        return usageError("--force applies to set, delete, serve and show, not to " + words[0]);
    if (command->here)
        return command->here(options, Args(words.begin() + 1, words.end()));
    return forwardCommand(options, words);
}
