// SPDX-License-Identifier: MIT
// The development host's reference, printed from its command, option, setting and exit-status
// tables: the SYNOPSIS, OPTIONS, COMMANDS, ENVIRONMENT and EXIT STATUS of its manual page, the
// synopsis, command, option and exit-status tables of its guide, and its bash completion.
#include "reference_pages.h"

#include "commands/command_table.h"
#include "platform/environment.h"
#include "reference_text.h"

namespace refpages {
namespace {

using servd::Command;
using servd::HostOption;
using servd::OptionScope;

// Prints the host's tables as manual page source, Markdown and a bash script. The functions walk
// the tables in their own order, directly or through helpers, and keep no state, so they can be
// called in any order. The manual page and the guide share synopsisLines(),
// daemonOptionsSentence(), optionAbout() and commandsLead(); where names need marking, the caller
// passes markdownCode() or manCode() as code. takes() decides which options go with a command,
// both for the synopsis and for completion().
std::string withValue(const HostOption &option)
{
    return std::string(option.name) + (option.value ? std::string(" ") + option.value : "");
}

// What a command takes of the options that not every command takes.
bool takes(const Command &command, const HostOption &option)
{
    // Without a default case a compiler can warn when OptionScope gains a value that is not
    // handled here; the return after the switch covers a value outside the enumeration.
    switch (option.scope) {
    case OptionScope::Alone:
        return false;
    case OptionScope::Every:
        return true;
    case OptionScope::Daemon:
        // Null means the command takes none of these options. An empty text also counts as taking
        // them: it means without condition, and daemonOptionsSentence() prints a text that is not
        // empty as the condition.
        return command.daemonOptions != nullptr;
    case OptionScope::Commands:
        return servd::takenBy(option, command.name);
    }
    return false;
}

// The space at the end lets synopsisLines() append the next option or the command's name directly.
// An option --log with the value FILE gives "[--log FILE] ".
std::string bracketed(const HostOption &option)
{
    return "[" + withValue(option) + "] ";
}

// The synopsis, one line a form: each command that takes the daemon's options with all it takes,
// any command with the options every command takes and those of some, and the options that stand
// alone.
std::vector<std::string> synopsisLines()
{
    std::vector<std::string> lines;
    for (const Command &command : servd::commands()) {
        if (!command.daemonOptions)
            continue;
        std::string line = "servd-host ";
        for (const HostOption &option : servd::options())
            if (takes(command, option))
                line += bracketed(option);
        // The synopsis must not be null, as its first character is read here. An empty one adds no
        // space, so the line does not end in a blank.
        lines.push_back(line + command.name + (*command.synopsis ? " " : "") + command.synopsis);
    }
    // Options limited to some commands are listed here for all of them; optionAbout() names the
    // commands that take them. The daemon's options appear only in the lines above.
    std::string any = "servd-host ";
    for (const HostOption &option : servd::options())
        if (option.scope == OptionScope::Every || option.scope == OptionScope::Commands)
            any += bracketed(option);
    lines.push_back(any + "COMMAND [ARGS...]");
    // Empty until the first name is added, so the bar goes only between names: the letter h with
    // --help gives "-h | --help". A letter of zero means the option has no short form.
    std::string alone;
    for (const HostOption &option : servd::options()) {
        if (option.scope != OptionScope::Alone)
            continue;
        if (option.letter)
            alone += std::string(alone.empty() ? "" : " | ") + "-" + option.letter;
        alone += std::string(alone.empty() ? "" : " | ") + option.name;
    }
    lines.push_back("servd-host " + alone);
    return lines;
}

// "--lib, --log, ... are options of serve (and of run when ...)", each name set by code().
std::string daemonOptionsSentence(std::string (*code)(const std::string &))
{
    std::vector<std::string> names, always, sometimes;
    for (const HostOption &option : servd::options())
        if (option.scope == OptionScope::Daemon)
            names.push_back(code(option.name));
    // An empty daemonOptions puts the command in always; any other text puts it in sometimes, with
    // that text after the name.
    for (const Command &command : servd::commands())
        if (command.daemonOptions)
            (*command.daemonOptions ? sometimes : always)
                .push_back(code(command.name) +
                           (*command.daemonOptions ? std::string(" ") + command.daemonOptions : ""));
    std::string of = reftext::listed(always);
    if (!sometimes.empty())
        of += " (and of " + reftext::listed(sometimes) + ")";
    return reftext::listed(names) + " are options of " + of + "; a command sent to a running daemon refuses them.";
}

// The reference text of an option, with the commands it is limited to.
std::string optionAbout(const HostOption &option, std::string (*code)(const std::string &))
{
    std::string about = option.about;
    if (option.scope != OptionScope::Commands)
        return about;
    // Asks takenBy() for each command, so the sentence follows the table and the option's own text
    // need not list the commands.
    std::vector<std::string> names;
    for (const Command &command : servd::commands())
        if (servd::takenBy(option, command.name))
            names.push_back(code(command.name));
    return about + " Taken by " + reftext::listed(names) + " only.";
}

std::string markdownCode(const std::string &text)
{
    return "`" + text + "`";
}

// For a name that goes into manual text without a further conversion, as in
// daemonOptionsSentence(). Text that is passed through manText() as a whole takes markdownCode()
// instead, or its names would be converted twice.
std::string manCode(const std::string &text)
{
    return reftext::manText("`" + text + "`");
}

std::string optionLabel(const HostOption &option, std::string (*code)(const std::string &))
{
    std::string label = option.letter ? code(std::string("-") + option.letter) + ", " : "";
    return label + code(withValue(option));
}

std::string manOptionTag(const HostOption &option)
{
    // Writes the letter in bold with an escaped minus, which roff would otherwise treat as a
    // hyphen, then returns to roman for the comma.
    std::string tag = option.letter ? "\\fB\\-" + std::string(1, option.letter) + "\\fR, " : "";
    return tag + reftext::manSynopsis(withValue(option));
}

// Where the commands run: "serve, show and run run in the calling process; ...".
std::string commandsLead(std::string (*code)(const std::string &))
{
    std::vector<std::string> here;
    for (const Command &command : servd::commands())
        if (command.here)
            here.push_back(code(command.name));
    return reftext::listed(here) +
           " run in the calling process; every other command goes to the running daemon of its model and prints what "
           "it answers. Without a daemon such a command exits 1 and says how to start one, unless the host refuses it "
           "itself (exit 2).";
}

} // namespace

std::string manSynopsis()
{
    std::string text;
    const std::vector<std::string> lines = synopsisLines();
    // The .br goes between forms only. Without it roff would fill the lines and run the forms
    // together in one paragraph.
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? "" : ".br\n") + reftext::manSynopsis(lines[i]) + "\n";
    return text;
}

std::string manOptions()
{
    std::string text;
    // .TP takes the next input line as the tag and what follows as its indented body, so the tag
    // must stay on one line.
    for (const HostOption &option : servd::options())
        text += ".TP\n" + manOptionTag(option) + "\n" + reftext::manText(optionAbout(option, markdownCode)) + "\n";
    // .PP ends the indent of the last option; without it the closing sentence would read as part
    // of that option's text.
    return text + ".PP\n" + daemonOptionsSentence(manCode) + "\n";
}

std::string manCommands()
{
    std::string text = reftext::manText(commandsLead(markdownCode)) + "\n";
    for (const Command &command : servd::commands())
        text += ".TP\n" +
                reftext::manSynopsis(std::string(command.name) + (*command.synopsis ? " " : "") + command.synopsis) +
                "\n" + reftext::manText(command.about) + "\n";
    return text;
}

std::string manEnvironment()
{
    std::string text;
    for (const environment::Setting &setting : environment::kSettings)
        text += ".TP\n.B " + std::string(setting.name) + "\n" + reftext::manText(setting.about) + "\n";
    return text;
}

std::string manExitStatus()
{
    std::string text;
    for (const servd::ExitStatus &status : servd::exitStatuses())
        text += ".TP\n.B " + std::to_string(status.code) + "\n" + reftext::manText(status.about) + "\n";
    return text;
}

std::string guideExitStatus()
{
    std::string text = "| Status | Meaning |\n|---|---|\n";
    for (const servd::ExitStatus &status : servd::exitStatuses())
        text += "| " + std::to_string(status.code) + " | " + reftext::markdownCell(status.about) + " |\n";
    return text;
}

std::string guideSynopsis()
{
    // The blank line and the four spaces make an indented code block in Markdown, so the lines
    // need no escaping.
    std::string text = "\n";
    for (const std::string &line : synopsisLines())
        text += "    " + line + "\n";
    return text + "\n";
}

std::string guideCommands()
{
    std::string text = commandsLead(markdownCode) + "\n\n| Command | What it does |\n|---|---|\n";
    // markdownCell() gets the finished cell, backquotes included, because a bare bar splits a
    // table row even inside code, and a synopsis can hold one, as "wan-up|wan-down" does.
    for (const Command &command : servd::commands())
        text += "| " +
                reftext::markdownCell(
                    markdownCode(std::string(command.name) + (*command.synopsis ? " " : "") + command.synopsis)) +
                " | " + reftext::markdownCell(command.about) + " |\n";
    return text;
}

std::string guideOptions()
{
    std::string text = "| Option | Meaning |\n|---|---|\n";
    for (const HostOption &option : servd::options())
        text += "| " + reftext::markdownCell(optionLabel(option, markdownCode)) + " | " +
                reftext::markdownCell(optionAbout(option, markdownCode)) + " |\n";
    // The empty line ends the table; otherwise the sentence would become one more row.
    return text + "\n" + daemonOptionsSentence(markdownCode) + "\n";
}

// Everything that depends on the tables is worked out now and printed as fixed word lists, so the
// script does not call the host while the user types. The lists are built first and then set into
// the script's text.
std::string completion()
{
    // The options a command takes; before the command, every option.
    auto optionsOf = [](const Command *command) {
        // A null command stands for the state before a command is typed. Only then are short
        // letters offered and no option filtered out.
        std::vector<std::string> names;
        for (const HostOption &option : servd::options()) {
            if (command && !takes(*command, option))
                continue;
            if (!command && option.letter)
                names.push_back(std::string("-") + option.letter);
            names.push_back(option.name);
        }
        return names;
    };
    // The options that take a value: a file, or something to type.
    std::vector<std::string> valued, files, typed, commandNames;
    // Each option with a value goes into valued and into one of the other two lists. Only the
    // exact value "FILE" completes file names; for the rest the script offers nothing.
    for (const HostOption &option : servd::options()) {
        if (!option.value)
            continue;
        valued.push_back(option.name);
        (std::string(option.value) == "FILE" ? files : typed).push_back(option.name);
    }
    // Both hold arms of a bash case: perCommand is chosen by the command when the word begins with
    // a hyphen, arguments by the command and the number of arguments before the word.
    std::string perCommand, arguments;
    for (const Command &command : servd::commands()) {
        commandNames.push_back(command.name);
        perCommand += "        " + std::string(command.name) + ") COMPREPLY=($(compgen -W \"" +
                      servd::joined(optionsOf(&command), " ") + "\" -- \"$cur\")) ;;\n";
        // The first argument: a choice of words ("wan-up|wan-down"), or a file.
        const std::string first = std::string(command.synopsis).substr(0, std::string(command.synopsis).find(' '));
        // Tests the beginning only, so "FILE..." counts too. A synopsis of one word is taken
        // whole, since find() then returns npos. A first word that begins otherwise, such as with
        // a bracket, gets no arm. The ":0" limits the arm to the first argument.
        if (first.rfind("FILE", 0) == 0)
            arguments += "    " + std::string(command.name) + ":0) COMPREPLY=($(compgen -f -- \"$cur\")) ;;\n";
        else if (!first.empty() && islower(static_cast<unsigned char>(first[0]))) {
            // "wan-up|wan-down" becomes "wan-up wan-down", because compgen -W splits its list at
            // blanks.
            std::string choices = first;
            for (char &c : choices)
                c = c == '|' ? ' ' : c;
            arguments += "    " + std::string(command.name) + ":0) COMPREPLY=($(compgen -W \"" + choices +
                         "\" -- \"$cur\")) ;;\n";
        }
    }
    // The printed loop skips the program's name and stops before the word being typed. For an
    // option with a value, that value, a command and then an empty word, it steps over the first
    // two, stores the command and leaves argument at 0, which selects the command's ":0" arm. The
    // previous word is tested before the hyphen, so an option's value is recognised even when it
    // begins with one.
    return "# SPDX-License-Identifier: MIT\n"
           "# bash completion for servd-host, printed by docs/reference_doc.cpp from the host's command and\n"
           "# option tables (platform/servd/commands/); installed with the DevHost component.\n"
           "_servd_host()\n"
           "{\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]} i command= argument=0\n"
           "    # The command so far and how many of its arguments come before the word; an option's value\n"
           "    # is neither.\n"
           "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
           "        case ${COMP_WORDS[i]} in\n"
           "        " +
           servd::joined(valued, " | ") +
           ") ((i++)) ;;\n"
           "        -*) ;;\n"
           "        *) if [ -z \"$command\" ]; then command=${COMP_WORDS[i]}; else ((argument++)); fi ;;\n"
           "        esac\n"
           "    done\n"
           "    case $prev in\n"
           "    " +
           servd::joined(files, " | ") +
           ")\n"
           "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "        return\n"
           "        ;;\n"
           "    " +
           servd::joined(typed, " | ") +
           ") return ;;\n"
           "    esac\n"
           "    if [[ $cur == -* ]]; then\n"
           "        case $command in\n" +
           perCommand + "        *) COMPREPLY=($(compgen -W \"" + servd::joined(optionsOf(nullptr), " ") +
           "\" -- \"$cur\")) ;;\n"
           "        esac\n"
           "        return\n"
           "    fi\n"
           "    if [ -z \"$command\" ]; then\n"
           "        COMPREPLY=($(compgen -W \"" +
           servd::joined(commandNames, " ") +
           "\" -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    case $command:$argument in\n" +
           arguments +
           "    esac\n"
           "}\n"
           "complete -F _servd_host servd-host\n";
}

} // namespace refpages
