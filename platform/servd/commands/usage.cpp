// SPDX-License-Identifier: MIT
// The usage text of servd-host, made from its option and command tables.
#include "command_table.h"
#include "host_paths.h"

namespace servd {
namespace {

// Assembles the usage text as one string from the option, command and exit status tables, so a row
// added to a table appears here without further work. usageText walks the tables in order and
// passes each row to entry, which does the column layout and wrapping. Option rows first go
// through optionLabel and optionHelp, the latter filling in defaults from the host's paths.
constexpr size_t kWidth = 100;
constexpr size_t kOptionColumn = 24;
constexpr size_t kCommandColumn = 32;
constexpr size_t kStatusColumn = 6;

// Replaces the first occurrence only; a text without the mark stays as it is, which lets
// optionHelp try each mark on every option.
void replace(std::string &text, const std::string &mark, const std::string &with)
{
    size_t at = text.find(mark);
    if (at != std::string::npos)
        text.replace(at, mark.size(), with);
}

// "  label" and the text from the column on, filled to the width; a label that reaches the column
// gets the text on the lines below it.
std::string entry(const std::string &label, const std::string &text, size_t column)
{
    std::string out = "  " + label;
    size_t lineStart = 0;
    // Keeps at least two spaces between label and text. At column 24 a label of 20 characters
    // still shares the line, while one of 21 stands alone. The test also keeps the subtraction
    // below from going under zero.
    if (out.size() + 2 > column) {
        out += "\n";
        lineStart = out.size();
    }
    out += std::string(column - (out.size() - lineStart), ' ');
    size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(at, end - at);
        // The 1 counts the space before the word: on a line of 95 characters a word of 4 fits
        // exactly into 100, a word of 5 moves down. A word is never split, and the first one stays
        // where it is however long.
        if (!first && out.size() - lineStart + 1 + word.size() > kWidth) {
            out += "\n";
            lineStart = out.size();
            out += std::string(column, ' ');
        } else if (!first) {
            out += " ";
        }
        out += word;
        first = false;
        // After the last word this lands one past the end of the text, which ends the loop.
        at = end + 1;
    }
    return out + "\n";
}

// An option with a letter reads like "-x, --name VALUE"; without a letter or a value, that part is
// dropped together with its separator.
std::string optionLabel(const HostOption &option)
{
    std::string label = option.letter ? std::string("-") + option.letter + ", " : "";
    return label + option.name + (option.value ? std::string(" ") + option.value : "");
}

// The text of an option, with what the host's paths make of its defaults.
std::string optionHelp(const HostOption &option, const HostPaths &paths)
{
    std::string text = option.help;
    replace(text, "@MODEL@",
            paths.model.empty() ? "(an installed host has no default: name one)"
                                : "(default " + paths.model + ", the one examples/run plays)");
    replace(text, "@LIB@", paths.lib);
    replace(text, "@CLIENTS@", paths.clientsDir);
    return text;
}

// "serve (and run when it serves the scenario itself)": the commands that take the daemon's options.
std::string daemonCommands()
{
    // A command's daemonOptions has three cases: null takes none and is skipped, an empty string
    // takes them always, and any other text is the condition, printed after the name. With serve
    // empty and run set to "when X", the result is "serve (and of run when X)".
    std::string always, sometimes;
    for (const Command &command : commands()) {
        if (!command.daemonOptions)
            continue;
        std::string &list = *command.daemonOptions ? sometimes : always;
        list += std::string(list.empty() ? "" : " and ") + command.name +
                (*command.daemonOptions ? std::string(" ") + command.daemonOptions : "");
    }
    return always + (sometimes.empty() ? "" : " (and of " + sometimes + ")");
}

} // namespace

std::string usageText()
{
    const HostPaths &paths = hostPaths();
    std::string text = "usage: servd-host [OPTIONS] COMMAND [ARGS...]\n"
                       "\n"
                       "Development stand-in for the configuration daemon: a resident daemon (serve) loads the\n"
                       "Dynamic DNS service library once and keeps the TR-181 model in memory, saved to a file\n"
                       "after every commit; the other commands go to the daemon of their model.\n"
                       "\n"
                       "Options:\n";
    // Daemon options are held back for the second list below, under the commands that take them;
    // the two opposite scope tests put each option in exactly one list.
    for (const HostOption &option : options())
        if (option.scope != OptionScope::Daemon)
            text += entry(optionLabel(option), optionHelp(option, paths), kOptionColumn);
    text += "An option's value follows it (--model FILE) or is joined by = (--model=FILE).\n"
            "Options may come before or after the command; every word that starts with - is\n"
            "taken for one until --, after which all words are the command's (loglevel -- -3;\n"
            "set X=-1 and NAME=--x start with a letter and need none).\n"
            "Options of " +
            daemonCommands() + ":\n";
    for (const HostOption &option : options())
        if (option.scope == OptionScope::Daemon)
            text += entry(optionLabel(option), optionHelp(option, paths), kOptionColumn);
    text += "\nCommands:\n";
    // The space is added only before a non-empty synopsis, so a bare command name is not measured
    // one character too long against the column.
    for (const Command &command : commands())
        text += entry(std::string(command.name) + (*command.synopsis ? " " : "") + command.synopsis, command.help,
                      kCommandColumn);
    text += "\nExit status, of every command:\n";
    for (const ExitStatus &status : exitStatuses())
        text += entry(std::to_string(status.code), status.help, kStatusColumn);
    return text;
}

} // namespace servd
