// SPDX-License-Identifier: MIT
// servd-host's command line: the options as the option table reads them, then the command as the
// command table dispatches it.
#include "command_table.h"
#include "host_paths.h"

using namespace servd;

int main(int argc, char **argv)
{
    HostOptions options;
    options.model = hostPaths().model;
    options.lib = hostPaths().lib;
    options.argv.assign(argv, argv + argc);
    std::vector<std::string> words;
    int read = readCommandLine(argc, argv, options, words);
    if (read != kTaken)
        return read;
    if (words.empty())
        return refuseUsage("no command given (see --help)");
    const Command *command = findCommand(words[0]);
    if (!command)
        return refuseUsage("unknown command " + quoted(words[0]) + " (see --help)");
    // An option only some commands take: a served one gets it as a word of its own, for the daemon to
    // read; one run here reads it from the options.
    for (auto given = options.commandOptions.rbegin(); given != options.commandOptions.rend(); ++given) {
        const HostOption &option = **given;
        if (!takenBy(option, words[0]))
            return refuseUsage(std::string(option.name) + " applies to " + commandList(option) + ", not to " +
                               words[0]);
        if (command->served)
            words.insert(words.begin() + 1, option.name);
    }
    if (command->here)
        return command->here(options, Args(words.begin() + 1, words.end()));
    return forwardCommand(options, words);
}
