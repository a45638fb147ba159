// SPDX-License-Identifier: MIT
// servd-host's command line: the options, then the command as the command table dispatches it.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "command_table.h"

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

// Makes a path independent of the working directory: "m.conf" run from /tmp becomes "/tmp/m.conf",
// while a path that starts with "/" comes back unchanged. If getcwd fails, the relative path is
// returned as it was given.
std::string absolute(const std::string &path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

} // namespace

int main(int argc, char **argv)
{
    HostOptions options;
    options.model = SERVD_HOST_DEFAULT_MODEL;
    options.lib = SERVD_HOST_DEFAULT_LIB;
    options.argv.assign(argv, argv + argc);
    int i = 1;
    // Parsing ends at the first word without a leading "--", so options typed after the command
    // stay among that command's own words.
    for (; i < argc && strncmp(argv[i], "--", 2) == 0; ++i) {
        std::string opt = argv[i];
        // Takes the next word as the option's value and advances i past it, so the loop does not
        // read it as an option. An empty word counts as missing.
        auto value = [&](std::string &into) {
            if (i + 1 >= argc || !*argv[i + 1])
                return false;
            into = argv[++i];
            return true;
        };
        if (opt == "--help") {
            fputs(usageText().c_str(), stdout);
            return kExitOk;
        } else if (opt == "--version") {
            printf("servd-host %s\n", VOZIRORUZ_VERSION);
            return kExitOk;
        } else if (opt == "--model") {
            if (!value(options.model))
                return usageError(opt + " needs a value");
        } else if (opt == "--lib") {
            if (!value(options.lib))
                return usageError(opt + " needs a value");
            options.lib = absolute(options.lib);
            // The path is already absolute here, so what daemonOptions carries does not depend on
            // the directory it is later used from.
            options.daemonOptions.insert(options.daemonOptions.end(), {opt, options.lib});
        } else if (opt == "--log") {
            std::string text;
            if (!value(text))
                return usageError(opt + " needs a value");
            char *end = nullptr;
            unsigned long n = strtoul(text.c_str(), &end, 10);
            // The sign is checked separately because strtoul accepts "-1" and wraps it to a huge
            // value. The test on end rejects trailing text such as "72x".
            if (*end != '\0' || text[0] == '-' || n > 0xffffffffUL)
                return usageError("--log takes a number: level * 10 + type, e.g. 72");
            options.logSetting = static_cast<uint32_t>(n);
            options.daemonOptions.insert(options.daemonOptions.end(), {opt, text});
        } else if (opt == "--stand-in-clients") {
            options.standInClients = true;
            options.daemonOptions.push_back(opt);
        } else if (opt == "--create") {
            options.create = true;
            options.daemonOptions.push_back(opt);
        } else if (opt == "--no-init") {
            options.init = false;
            options.daemonOptions.push_back(opt);
        } else if (opt == "--") {
            // The break skips the loop's own increment, so "--" is stepped over here and i lands
            // on the command.
            ++i;
            break;
        } else {
            return usageError("unknown option " + opt + " (see --help)");
        }
    }
    std::string error;
    // Resolved after the loop, so the default model and the last --model given take the same
    // route.
    if (!resolveModelPath(absolute(options.model), options.model, error)) {
        fprintf(stderr, "servd-host: %s\n", error.c_str());
        return kExitFailed;
    }
    options.lib = absolute(options.lib);
    if (i >= argc)
        return usageError("no command given (see --help)");
    const Command *command = findCommand(argv[i]);
    if (!command)
        return usageError(std::string("unknown command \"") + argv[i] + "\" (see --help)");
    std::vector<std::string> words(argv + i, argv + argc);
    // A command with a handler of its own runs in this process and gets the words after its name;
    // the others are forwarded with the name still in front.
    if (command->here)
        return command->here(options, Args(words.begin() + 1, words.end()));
    return forwardCommand(options, words);
}
