// SPDX-License-Identifier: MIT
// The one table of servd-host's options, and the command line read from it (getopt_long; options
// before or after the command).
#include "option_table.h"

#include <getopt.h>
#include <limits.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>

#include "command_table.h"
#include "host_paths.h"
#include "model/table_words.h"

#ifndef VOZIRORUZ_VERSION
#error "VOZIRORUZ_VERSION is the project's version"
#endif

namespace servd {
namespace {

std::string absolute(const std::string &path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

int takeHelp(HostOptions &, const std::string &)
{
    fputs(usageText().c_str(), stdout);
    return kExitOk;
}

int takeVersion(HostOptions &, const std::string &)
{
    printf("servd-host %s\n", VOZIRORUZ_VERSION);
    return kExitOk;
}

int takeModel(HostOptions &options, const std::string &value)
{
    options.model = value;
    return kTaken;
}

int takeLib(HostOptions &options, const std::string &value)
{
    options.lib = absolute(value);
    return kTaken;
}

int takeLog(HostOptions &options, const std::string &value)
{
    std::string why;
    return parseLogSetting(value, options.logSetting, why) ? kTaken : refuseUsage("--log " + why);
}

int takeColours(HostOptions &options, const std::string &value)
{
    const struct {
        const char *word;
        Colours colours;
    } kWords[] = {{"auto", Colours::Auto}, {"always", Colours::Always}, {"never", Colours::Never}};
    for (const auto &w : kWords)
        if (value == w.word) {
            options.colours = w.colours;
            return kTaken;
        }
    return refuseUsage("--color takes auto, always or never, not " + quoted(value));
}

// An option that takes no value and sets one flag.
template <bool HostOptions::*flag, bool value>
int takeFlag(HostOptions &options, const std::string &)
{
    options.*flag = value;
    return kTaken;
}

// In the usage's order: those of every command, then the daemon's.
const HostOption kOptions[] = {
    {"--model", 0, "FILE", OptionScope::Every, nullptr,
     "model file @MODEL@; a symbolic link stands for its target, which must be a regular file",
     "The model file. A symbolic link stands for its target, which must be a regular file. A host in a build tree "
     "uses the model `examples/run` plays when none is given; an installed host has no default.",
     takeModel},
    {"--force", 0, nullptr, OptionScope::Commands, "set,delete,serve,show",
     "set and delete: pass on what the daemon refuses (a read-only parameter, a value not of its type, an object "
     "that is no instance); serve and show: take the model file as it is",
     "`set` stores a read-only parameter or an ill-typed value, and `delete` an object that is no table instance, as "
     "given; `serve` and `show` load a model file whose values are not of their types as it is. Without it such a "
     "change is refused with exit status 2.",
     takeFlag<&HostOptions::force, true>},
    {"--json", 0, nullptr, OptionScope::Commands, "get,show,schema",
     "print one JSON object for a script: get and show path -> value, schema path -> its row",
     "Print one JSON object for a script instead of lines for a person: `get` and `show` map each parameter's path "
     "to its value (a JSON string, passwords masked as without it), in the model's order; `schema` maps each path of "
     "the table to its row. Control characters are "
     "written `\\u00XX`; a byte that is no part of UTF-8 is written "
     "as the model file writes it, `\\xHH`, inside the string, which then holds a backslash, `x` and two hex digits "
     "there (a backslash of the value is a backslash). A result line goes to standard error then, so standard output "
     "is the JSON alone.",
     takeFlag<&HostOptions::json, true>},
    {"--help", 'h', nullptr, OptionScope::Alone, nullptr, "this text", "Print the usage text.", takeHelp},
    {"--version", 0, nullptr, OptionScope::Alone, nullptr, "the version", "Print the version.", takeVersion},
    {"--lib", 0, "FILE", OptionScope::Daemon, nullptr, "service library (default @LIB@)",
     "The service library to load (default: the one built or installed with the host).", takeLib},
    {"--log", 0, "N", OptionScope::Daemon, nullptr,
     "the log setting the daemon gives the library, two digits: the level (0-7, the system log's scale: 3 errors, 6 "
     "info, 7 debug), then the sinks (1 system log, 2 console: the daemon's output, 3 both); e.g. 72: level 7 on the "
     "console. 0 (default) keeps the library's own (level 5, system log). Whatever it says, a refused request prints "
     "the library's ERROR and CRITICAL lines of that call",
     "The log setting the daemon gives the library, two digits: the level (0 to 7, the system log's scale: 3 errors, "
     "6 info, 7 debug), then the sinks (1 the system log, 2 the console, which is the daemon's output, 3 both); `72` "
     "is level 7 on the console. A sinks digit that selects none (0, 4 to 9) is refused, and so is a level above 7. "
     "`0`, the default, keeps the library's own setting (level 5, system log). Whatever it says, a refused request "
     "prints the library's ERROR and CRITICAL lines of that call.",
     takeLog},
    {"--create", 0, nullptr, OptionScope::Daemon, nullptr,
     "start from an empty model when the model file does not exist (made mode 0600); without it serve refuses a "
     "missing file",
     "`serve` starts from an empty model, made mode 0600, when the model file does not exist; without it a missing "
     "file is refused.",
     takeFlag<&HostOptions::create, true>},
    {"--color", 0, "WHEN", OptionScope::Daemon, nullptr,
     "colours of the library's console lines: auto (default: on a terminal, unless NO_COLOR is set and not "
     "empty), always, never",
     "Whether the daemon's output keeps the colours of the library's console lines: `auto`, the default, keeps them "
     "on a terminal unless `NO_COLOR` is set and not empty, and leaves them out of a file or a pipe; `always` keeps "
     "them (for `less -R`, or a test that reads the console frame); `never` leaves them out. Only the colour "
     "sequences go: each line keeps its time, word and text.",
     takeColours},
    {"--no-init", 0, nullptr, OptionScope::Daemon, nullptr, "do not call init after loading the library",
     "`serve` does not call init.", takeFlag<&HostOptions::init, false>},
    {"--stand-in-clients", 0, nullptr, OptionScope::Daemon, nullptr,
     "put the update-program stand-ins (@CLIENTS@) first on the PATH of started programs; they record into "
     "$VOZIRORUZ_CLIENT_LOG (default: client-log beside the model file)",
     "Put the stand-ins of the update programs first on the PATH of the programs the library starts. They record "
     "each start below `$VOZIRORUZ_CLIENT_LOG`.",
     takeFlag<&HostOptions::standInClients, true>},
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

// getopt_long's value for the option of row i.
constexpr int kRowBase = 256;

} // namespace

Rows<HostOption> options()
{
    return {kOptions, sizeof kOptions / sizeof kOptions[0]};
}

bool takenBy(const HostOption &option, const std::string &command)
{
    const std::string commands = option.commands ? option.commands : "";
    for (size_t at = 0, comma; at <= commands.size(); at = comma + 1) {
        comma = std::min(commands.find(',', at), commands.size());
        if (commands.compare(at, comma - at, command) == 0)
            return true;
    }
    return false;
}

std::string commandList(const HostOption &option)
{
    std::vector<std::string> names;
    for (const Command &command : commands())
        if (takenBy(option, command.name))
            names.push_back(command.name);
    return listed(names);
}

int readCommandLine(int argc, char **argv, HostOptions &options, std::vector<std::string> &words)
{
    std::vector<struct option> longOptions;
    std::string letters = ":"; // a missing value is reported here, not by getopt
    for (const HostOption &option : kOptions) {
        const int row = kRowBase + static_cast<int>(&option - kOptions);
        longOptions.push_back({option.name + 2, option.value ? required_argument : no_argument, nullptr, row});
        if (option.letter)
            letters += option.letter;
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});
    // Options may come after the command too (getopt's permutation); "--" ends them, for an
    // argument that starts with "-".
    opterr = 0;
    for (;;) {
        int opt = getopt_long(argc, argv, letters.c_str(), longOptions.data(), nullptr);
        if (opt == -1)
            break;
        const std::string name = written(opt, argv);
        const HostOption *option = nullptr;
        for (const HostOption &row : kOptions)
            if (opt == kRowBase + (&row - kOptions) || (row.letter && opt == row.letter))
                option = &row;
        if (opt == ':' || (option && option->value && (!optarg || !*optarg)))
            return refuseUsage(name + " needs a value");
        if (!option)
            return refuseUsage("unknown option " + shownBytes(name) +
                               " (see --help; after -- a word that starts with - is the command's)");
        const std::string value = optarg ? optarg : "";
        int taken = option->take(options, value);
        if (taken != kTaken)
            return taken;
        if (option->scope == OptionScope::Daemon) {
            options.daemonOptions.push_back(option->name);
            if (option->value)
                options.daemonOptions.push_back(value);
        } else if (option->scope == OptionScope::Commands &&
                   std::find(options.commandOptions.begin(), options.commandOptions.end(), option) ==
                       options.commandOptions.end()) {
            options.commandOptions.push_back(option);
        }
    }
    words.assign(argv + optind, argv + argc);
    options.lib = absolute(options.lib);
    const Command *command = words.empty() ? nullptr : findCommand(words[0]);
    if (command && !command->needsModel)
        return kTaken;
    if (options.model.empty())
        return refuseUsage("an installed servd-host has no default model: name one with --model FILE");
    std::string error;
    if (!resolveModelPath(absolute(options.model), options.model, error)) {
        fprintf(stderr, "servd-host: %s\n", error.c_str());
        return kExitFailed;
    }
    return kTaken;
}

int refuseUsage(const std::string &message)
{
    fprintf(stderr, "servd-host: %s\n", message.c_str());
    return kExitUsage;
}

} // namespace servd
