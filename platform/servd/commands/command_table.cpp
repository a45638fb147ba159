// SPDX-License-Identifier: MIT
// The one table of servd-host's commands.
#include "command_table.h"

namespace servd {
namespace {

// A check of the table from a reader of arguments.h.
template <typename Read, bool (*read)(const Args &, Read &, std::string &)>
bool checks(const Args &args, std::string &why)
{
    // The parsed arguments are thrown away: only the verdict and the text in why leave this
    // function. What travels on to the daemon is the list of words, which main passes to
    // forwardCommand unparsed, so a reader must not rely on out outliving the check.
    Read out;
    return read(args, out, why);
}

// Wraps readNoArguments so that it fits Command::check, which has no parameter for a command's
// name. The name is bound at compile time instead, and each name used yields a plain function of
// its own whose address can stand in a row.
template <const char *command>
bool takesNoArguments(const Args &args, std::string &why)
{
    return readNoArguments(command, args, why);
}

// These are named arrays because a string literal cannot be a template argument, while an array
// with static storage can. Each repeats the name in its row of kCommands and nothing ties the two
// together, so a renamed command has to be changed in both places.
constexpr char kInit[] = "init";
constexpr char kUninit[] = "uninit";
constexpr char kShutdown[] = "shutdown";

// Rows are filled by position, in the order of Command's fields, so a field added in the middle
// shifts every value after it; neighbours of one type, such as the text pointers or the closing
// flags, would swap without a compile error. Each row sets exactly one of served and here, and
// main calls here when it is set and forwards the words otherwise. Served rows also carry a check.
// The last two flags may be left out and then take their defaults: wait adds one value to turn
// announcedAhead on, while schema has to spell out announcedAhead as false to reach needsModel.
const Command kCommands[] = {
    {"serve", "",
     "the daemon: loads the library, calls init, serves the commands below one at a time until shutdown or "
     "SIGTERM/SIGINT, then uninit; runs in a PID and mount namespace of its own",
     "The daemon: loads the library (refusing one whose `_sl_id` is not \"sl_dyndns\" with the expected `supported` "
     "and `notify`), calls init unless `--no-init`, serves the commands in the order they arrive until `shutdown`, "
     "SIGTERM or SIGINT, then calls uninit and saves. The library and everything it starts run in a PID and mount "
     "namespace of the daemon's own.",
     nullptr, serveCommand, nullptr, false, "", false},
    {"init", "", "init operation", "An init operation.", &Host::init, nullptr, takesNoArguments<kInit>, true, nullptr,
     false},
    {"set", "OBJECT.Name=VALUE...",
     "modify; new instances are created; committed on result 0, else the errors are printed and the model is "
     "unchanged. Read-only parameters, unsignedInts out of range and strings over their size are refused before "
     "(unless --force)",
     "A modify; instances that do not exist yet are created. Committed when the library answers 0; otherwise the "
     "library's errors are printed, one \"path.name: message (code)\" a line, and the model is unchanged. A read-only "
     "parameter, a value not of its type and a string over its size are refused before (see `--force`).",
     &Host::set, nullptr, checks<SetArgs, readSet>, true, nullptr, false},
    {"delete", "OBJECT...", "modify deleting the instances and everything below them (other objects only with --force)",
     "A modify deleting the objects and everything below them; an object that is no table instance is refused (see "
     "`--force`).",
     &Host::remove, nullptr, checks<DeleteArgs, readDelete>, true, nullptr, false},
    {"get", "PATH...",
     "get operation; the library answers an object path (Device.DynamicDNS.Client.1.), whose parameters are then "
     "printed, and Device.IP.Interface.{i}.Name; it refuses every parameter of its own objects (result -201)",
     "A get: the library passes object paths, whose parameters are then printed from the model, and "
     "`Device.IP.Interface.{i}.Name`, and refuses every parameter of its own objects (result -201).",
     &Host::get, nullptr, checks<GetArgs, readGet>, true, nullptr, false},
    {"notify", "wan-up|wan-down|wan-del|status NAME=VALUE...",
     "notification; the library reads wan-up, wan-down: conn_ifname=, ipaddr=; wan-del: conn_ifname=; status: "
     "obj_name=, Status=, LastError=, Pid= (other names are sent too, with a warning)",
     "A notification; a name the library does not read in it is warned about and sent anyway (wan-up and wan-down "
     "read `conn_ifname` and `ipaddr`, wan-del `conn_ifname`, status `obj_name`, `Status`, `LastError` and `Pid`).",
     &Host::notify, nullptr, checks<NotifyArgs, readNotify>, true, nullptr, false},
    {"uninit", "", "uninit operation", "An uninit operation.", &Host::uninit, nullptr, takesNoArguments<kUninit>, true,
     nullptr, false},
    {"loglevel", "N", "the daemon's log setting becomes N (as --log); log-level operation",
     "The daemon's log setting becomes N (as `--log`); a log-level operation.", &Host::loglevel, nullptr,
     checks<LogLevelArgs, readLogLevel>, true, nullptr, false},
    {"wait", "OBJECT.Name=VALUE [SECONDS]", "until the model shows the value (default 10 s); never for a Password",
     "Waits until the model shows the value (default 10 seconds), as a started program's report writes it; never for "
     "a Password. `wait --ahead ...` (as `run` sends it) only announces a wait (see `run`).",
     &Host::wait, nullptr, checks<WaitArgs, readWait>, true, nullptr, false, true},
    {"shutdown", "", "uninit, save and end the daemon", "Uninit, save, and the daemon ends.", &Host::shutdown, nullptr,
     takesNoArguments<kShutdown>, true, nullptr, true},
    {"show", "[PATH]",
     "the model file as a tree (passwords masked); needs no daemon. PATH: a parameter, an object, or any prefix that "
     "ends in \".\" (Device.DynamicDNS.Client.: every client)",
     "The model file as a tree, passwords masked, a Status that is none of its enumeration's values marked \"[outside "
     "its enumeration]\". Needs no daemon and takes no lock, so it works in a read-only folder. PATH: a parameter, an "
     "object, or any prefix that ends in \".\" (`Device.DynamicDNS.Client.`: every client).",
     nullptr, showCommand, nullptr, true, nullptr, false},
    {"schema", "[PREFIX]",
     "the daemon's table of the model: each object and parameter with its ids, type, access, writers and "
     "enumeration; needs no model and no daemon. PREFIX selects as show's PATH does ({i} or a number for an "
     "instance)",
     "The daemon's table of the model (`framework/data_model.h`), as the daemon numbers it: each object with its id, "
     "access, entries, counting and enabling parameters and unique keys, each parameter with its id, type, access, "
     "who writes it and its enumeration, list, reference and units. Needs no model and no daemon. PREFIX selects as "
     "`show`'s PATH does, `{i}` or a number standing for an instance (`Device.DynamicDNS.Client.{i}.Status`); a "
     "PREFIX that names nothing of the table is refused. With `--json`, one object of each path to its row.",
     nullptr, schemaCommand, nullptr, true, nullptr, false, false, false},
    {"run", "FILE|-",
     "a scenario (- reads standard input): one command a line, '#' comments, shell-like quoting; each command is "
     "shown as a heading (the comment lines right above it, then its words, passwords masked); stops at the first "
     "failing line. A wait right below a command is announced before it: the reports that come in first are held "
     "and shown under it. Uses the running daemon, or serves the scenario with one of its own",
     "Plays a scenario (`-` reads standard input): one command a line, `#` comments, shell-like quoting. Each command "
     "is shown as a heading, passwords masked; the first failing line ends the scenario. A `wait` right below a "
     "command is announced to the daemon before that command goes, so the reports that come in first are held and "
     "shown under the wait. It uses the running daemon, or serves the scenario with one of its own and shuts that "
     "down at the end.",
     nullptr, runCommand, nullptr, false, "when it serves the scenario itself", false},
};

} // namespace

// Gives other files the rows while the array itself stays private to this one. The rows keep the
// order written above.
Rows<Command> commands()
{
    // The count comes from the array's own size, 13 rows now, so a new row needs no edit here.
    // This works only where kCommands is visible as an array; from a pointer the division would
    // give a wrong number.
    return {kCommands, sizeof kCommands / sizeof kCommands[0]};
}

// Finds the row for the first word of a command line. The pointer refers to a static row, so it
// stays valid for the whole run and the caller must not free it.
const Command *findCommand(const std::string &name)
{
    // The comparison is exact and case-sensitive: "get" finds its row, "Get" and "ge" do not. With
    // two rows of one name the first would win and the second could never be reached, so names
    // have to stay unique.
    for (const Command &command : kCommands)
        if (name == command.name)
            return &command;
    // Null means that no row has the name, which callers must test before using the result; main
    // turns it into a usage refusal.
    return nullptr;
}

// Picks the daemon by its daemonOptions value rather than by name, so renaming the command does
// not affect the lookup.
const Command &daemonCommand()
{
    // The null test has to come first, since most rows hold null and the second test reads the
    // first character. An empty string starts with its terminator, so serve matches, whereas the
    // text in run's row starts with "w" and is passed over.
    for (const Command &command : kCommands)
        if (command.daemonOptions && !*command.daemonOptions)
            return command;
    // A reference must refer to some row even if none matches. The first row is serve, so the
    // fallback gives the same command as long as serve stays at the top.
    return kCommands[0];
}

// Finds the command by its endsDaemon flag, which only the shutdown row sets, so callers need not
// know its name.
const Command &endingCommand()
{
    // The scan passes nine rows before it stops at shutdown. If a second row set the flag, the
    // earlier one would be returned.
    for (const Command &command : kCommands)
        if (command.endsDaemon)
            return command;
    // Reached only when no row sets endsDaemon. The result would then be serve, which starts a
    // daemon, so one row has to keep the flag.
    return kCommands[0];
}

} // namespace servd
