// SPDX-License-Identifier: MIT
// The one table of servd-host's commands, and the usage text made from it.
#include "command_table.h"

#include <string.h>

#include "host_paths.h"

namespace servd {
namespace {

const Command kCommands[] = {
    {"serve", "",
     "the daemon: loads the library, calls init, serves the commands\n"
     "below one at a time until shutdown or SIGTERM/SIGINT, then\n"
     "uninit; runs in a PID and mount namespace of its own",
     nullptr, serveCommand},
    {"init", "", "init operation", &Host::init, nullptr},
    {"set", "OBJECT.Name=VALUE...",
     "modify; new instances are created; committed on result 0,\n"
     "else the errors are printed and the model is unchanged.\n"
     "Read-only parameters, unsignedInts out of range and strings\n"
     "over their size are refused before (unless --force)",
     &Host::set, nullptr},
    {"delete", "OBJECT...",
     "modify deleting the instances and everything below them\n"
     "(other objects only with --force)",
     &Host::remove, nullptr},
    {"get", "PATH...",
     "get operation; the library answers an object path\n"
     "(Device.DynamicDNS.Client.1.), whose parameters are then\n"
     "printed, and Device.IP.Interface.{i}.Name; it refuses\n"
     "every parameter of its own objects (result -201)",
     &Host::get, nullptr},
    {"notify", "wan-up|wan-down|wan-del|status NAME=VALUE...",
     "notification; the library reads wan-up, wan-down:\n"
     "conn_ifname=, ipaddr=; wan-del: conn_ifname=; status:\n"
     "obj_name=, Status=, LastError=, Pid= (other names are\n"
     "sent too, with a warning)",
     &Host::notify, nullptr},
    {"uninit", "", "uninit operation", &Host::uninit, nullptr},
    {"loglevel", "N", "the daemon's log setting becomes N (as --log); log-level\noperation", &Host::loglevel, nullptr},
    {"wait", "OBJECT.Name=VALUE [SECONDS]", "until the model shows the value (default 10 s); never for\na Password",
     &Host::wait, nullptr},
    {"shutdown", "", "uninit, save and end the daemon", &Host::shutdown, nullptr},
    {"show", "[PATH]",
     "the model file as a tree (passwords masked); needs no\n"
     "daemon. PATH: a parameter, an object, or any prefix that\n"
     "ends in \".\" (Device.DynamicDNS.Client.: every client)",
     nullptr, showCommand},
    {"run", "FILE|-",
     "a scenario (- reads standard input): one command a line,\n"
     "'#' comments, shell-like quoting; each command is shown as\n"
     "a heading (the comment lines right above it, then its\n"
     "words, passwords masked); stops at the first failing line.\n"
     "A wait right below a command is announced before it: the\n"
     "reports that come in first are held and shown under it.\n"
     "Uses the running daemon, or serves the scenario with one\n"
     "of its own",
     nullptr, runCommand},
};

const char kHead[] = "usage: servd-host [OPTIONS] COMMAND [ARGS...]\n"
                     "\n"
                     "Development stand-in for the configuration daemon: a resident daemon (serve) loads the\n"
                     "Dynamic DNS service library once and keeps the TR-181 model in memory, saved to a file\n"
                     "after every commit; the other commands go to the daemon of their model.\n"
                     "\n"
                     "Options:\n"
                     "@MODEL@"
                     "  --force               set and delete: pass on what the daemon refuses (a read-only\n"
                     "                        parameter, a value not of its type, an object that is no\n"
                     "                        instance); serve and show: take the model file as it is\n"
                     "  --version             the version\n"
                     "  -h, --help            this text\n"
                     "An option's value follows it (--model FILE) or is joined by = (--model=FILE).\n"
                     "Options may come before or after the command; every word that starts with - is\n"
                     "taken for one until --, after which all words are the command's (loglevel -- -3;\n"
                     "set X=-1 and NAME=--x start with a letter and need none).\n"
                     "Options of serve (and of run when it serves the scenario itself):\n"
                     "  --lib FILE            service library (default @LIB@)\n"
                     "  --log N               the log setting the daemon gives the library, two digits: the\n"
                     "                        level (0-7, the system log's scale: 3 errors, 6 info, 7 debug),\n"
                     "                        then the sinks (1 system log, 2 console: the daemon's output,\n"
                     "                        3 both); e.g. 72: level 7 on the console. 0 (default) keeps\n"
                     "                        the library's own (level 5, system log). Whatever it says, a\n"
                     "                        refused request prints the library's ERROR and CRITICAL lines\n"
                     "                        of that call\n"
                     "  --create              start from an empty model when the model file does not exist\n"
                     "                        (made mode 0600); without it serve refuses a missing file\n"
                     "  --no-init             do not call init after loading the library\n"
                     "  --stand-in-clients    put the update-program stand-ins (@CLIENTS@)\n"
                     "                        first on the PATH of started programs; they record into\n"
                     "                        $VOZIRORUZ_CLIENT_LOG (default: client-log beside the model file)\n"
                     "\n"
                     "Commands:\n";

const char kTail[] = "\n"
                     "Exit status: 0 on success, 1 when a command fails, 2 for bad usage.\n";

constexpr size_t kHelpColumn = 32;

// The --model lines: the build tree's host plays the example's model by default, an installed one
// has none.
std::string modelHelp(const HostPaths &paths)
{
    if (paths.model.empty())
        return "  --model FILE          model file (an installed host has no default: name one); a\n"
               "                        symbolic link stands for its target, which must be a\n"
               "                        regular file\n";
    return "  --model FILE          model file (default " + paths.model +
           ",\n"
           "                        the one examples/run plays); a symbolic link stands for its\n"
           "                        target, which must be a regular file\n";
}

void replace(std::string &text, const std::string &mark, const std::string &with)
{
    size_t at = text.find(mark);
    if (at != std::string::npos)
        text.replace(at, mark.size(), with);
}

} // namespace

const Command *findCommand(const std::string &name)
{
    for (const Command &command : kCommands)
        if (name == command.name)
            return &command;
    return nullptr;
}

std::string usageText()
{
    std::string text = kHead;
    const HostPaths &paths = hostPaths();
    replace(text, "@MODEL@", modelHelp(paths));
    replace(text, "@LIB@", paths.lib);
    replace(text, "@CLIENTS@", paths.clientsDir);
    for (const Command &command : kCommands) {
        std::string line = std::string("  ") + command.name + (*command.synopsis ? " " : "") + command.synopsis;
        // A long synopsis gets the help on the lines below it.
        line += line.size() + 2 > kHelpColumn ? "\n" + std::string(kHelpColumn, ' ')
                                              : std::string(kHelpColumn - line.size(), ' ');
        for (const char *c = command.help; *c; ++c) {
            line += *c;
            if (*c == '\n')
                line += std::string(kHelpColumn, ' ');
        }
        text += line + "\n";
    }
    return text + kTail;
}

} // namespace servd
