// SPDX-License-Identifier: MIT
// The programs of the library's program table as interface.md shows them: each row's services,
// the command line it builds for one start, what its start logs, and the order the rows are
// stopped in. Nothing is started: each line is built by its row's own builder.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "reference_pages.h"
#include "reference_text.h"
#include "sl/launch.h"

namespace refpages {
namespace {

// One start, its values standing for where they come from.
DdnsLaunchArgs exampleStart(const launch::ClientProgram &program)
{
    DdnsLaunchArgs args{};
    args.serviceName = std::string_view(program.services, strcspn(program.services, ","));
    args.clientObjName = "Device.DynamicDNS.Client.1.";
    args.hostObjName = "Device.DynamicDNS.Client.1.Hostname.1.";
    args.hostName = "HOSTNAME";
    args.userName = "USERNAME";
    args.password = launch::kPasswordMask;
    args.ifName = "INTERFACE";
    args.maxRetries = 3;
    args.retryInterval = 30;
    args.checkInterval = 300;
    return args;
}

const char kLegend[] = "In the lines USERNAME stands for the Client's Username and `****` for its Password (the log "
                       "shows the mask there too), HOSTNAME for the Hostname's Name, INTERFACE for the Client's "
                       "`X_QUORVA_COM_Interface`, 3, 30 and 300 for the Server's MaxRetries, RetryInterval and "
                       "CheckInterval, and the paths are those of the Client and its Hostname.";

std::string quotedServices(const launch::ClientProgram &program)
{
    std::vector<std::string> names;
    for (const char *name = program.services; *name;) {
        const size_t length = strcspn(name, ",");
        names.push_back("\"" + std::string(name, length) + "\"");
        name += length + (name[length] ? 1 : 0);
    }
    return reftext::listed(names);
}

std::string lineOf(const launch::ClientProgram &program)
{
    const DdnsLaunchArgs args = exampleStart(program);
    char sLine[DDNS_CMD_LEN];
    quote::CommandLine line(sLine);
    program.line(line, args, args.password);
    return line.text();
}

// A log line as the library formats it, without its line end.
__attribute__((format(printf, 1, 2))) std::string formatted(const char *format, ...)
{
    char text[DDNS_CMD_LEN];
    va_list values;
    va_start(values, format);
    vsnprintf(text, sizeof text, format, values);
    va_end(values);
    std::string line = text;
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    return line;
}

} // namespace

std::string programs()
{
    std::string text = "| ServiceName | Program | Command line | Its start logs | A failed start logs |\n"
                       "|---|---|---|---|---|\n";
    for (const launch::ClientProgram &program : launch::programs()) {
        const std::string logged =
            program.logsLine
                ? "DEBUG \"" + formatted(LAUNCH_START_LINE, program.name, 6, "CLIENT", "LINE", 7, "ADDRESS") +
                      "\", LINE being the line as started and ADDRESS the notified address, if any"
                : "no line";
        text += "| " + quotedServices(program) + " | `" + program.name + "` | " +
                reftext::markdownCell("`" + lineOf(program) + "`") + " | " + reftext::markdownCell(logged) +
                " | ERROR \"" + formatted(LAUNCH_FAILED_LINE, program.logWord, -1, 256) + "\" |\n";
    }
    text += "\n" + std::string(kLegend) +
            " A failed start logs its line when the shell reported a status (here -1 "
            "and 256, a program that ended with 1).\n\n";
    std::vector<std::string> stops;
    for (const launch::ClientProgram &program : launch::programs())
        stops.push_back("`" + std::string(program.name) + "` with signal " + std::to_string(program.stopSignal));
    return text + "Programs are stopped by name, in this order: " + reftext::listed(stops) +
           "; each stop is followed by DEBUG \"" + formatted(LAUNCH_STOPPED_LINE, "NAME") + "\".\n";
}

} // namespace refpages
