// SPDX-License-Identifier: MIT
// Prints docs/data-model.md from the daemon's table of the model; with --check FILE, compares FILE
// with what it prints instead (a CTest), so the page cannot drift from the table.
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>

#include "framework/data_model.h"
#include "model/store_rules.h"

namespace {

const char kHead[] =
    "<!-- Printed by docs/data_model_doc.cpp from framework/data_model.h: change those, then\n"
    "     build/docs/data_model_doc > docs/data-model.md (the CTest data_model_doc fails until then). -->\n"
    "# The data model\n"
    "\n"
    "The parameters of \"Device.DynamicDNS.\", which the library serves, and the one parameter of\n"
    "\"Device.IP.Interface.{i}.\" that it reads, with the ids the daemon numbers them by. The table is\n"
    "the header `framework/data_model.h`, installed with the Development component as\n"
    "`<voziroruz/framework/data_model.h>`: C99 and C++98, the ids as enumerators (`DM_OBJ_CLIENT`,\n"
    "`DM_CLIENT_STATUS`, ...) and the rows as the array `DM_PARAMS`, so a daemon can number its model\n"
    "from the same source as the library.\n"
    "\n"
    "- **Object**: the object's path; `{i}` stands for an instance number. Objects with `{i}` last are\n"
    "  instances of a table, which a configuration may add and delete.\n"
    "- **Type**, **Access**: as TR-181 gives them; R is read-only and W writable for a configuration.\n"
    "  `string(N)` holds at most N bytes; every value holds at most 1023 bytes, the daemon's value field.\n"
    "- **Written by**: a configuration change (a modify), the daemon itself, or the library's\n"
    "  write-back into a request.\n"
    "- **Served**: *own* for the library's parameters (a get that names one is refused with -201; a get\n"
    "  of their object is answered), *read* for what the library only reads.\n"
    "\n"
    "| Object | Object id | Parameter | Id | Type | Access | Written by | Served |\n"
    "|---|---|---|---|---|---|---|---|\n";

const char kTail[] =
    "\n"
    "Password is hidden: a read shows it empty or masked. ServiceName must be one of SupportedServices\n"
    "and Protocol one of SupportedProtocols; Enable is a boolean; Server and Interface are paths of a\n"
    "Server and an IP interface, whose Names the library keeps in X_QUORVA_COM_Server and\n"
    "X_QUORVA_COM_Interface (either side of a pair may be given). The library checks these itself; the\n"
    "development host checks the access, the unsignedInt ranges and the string sizes.\n"
    "\n"
    "The library writes a Client's Status \"Connecting\" before it starts the client's program,\n"
    "\"Disabled\" for a client that is off, has no interface or no hostname on, \"Error\" after a failed\n"
    "start, \"Error_Misconfigured\" when the client's Server or WAN interface is deleted or no enabled\n"
    "Server has its Name, and the Status a running client reports; a Hostname's Status \"Disabled\" for\n"
    "a hostname that is off and \"Error\" after its failed start. X_QUORVA_COM_Pid is what the running\n"
    "client reports, emptied when the library stops the programs.\n";

std::string page()
{
    std::string out = kHead;
    for (const DmParam &row : DM_PARAMS) {
        out += "| " + std::string(row.object) + " | " + std::to_string(row.oid) + " | " + row.name +
               ((row.flags & DM_HIDDEN) ? " (hidden)" : "") + " | " + std::to_string(row.id) + " | " +
               servd::typeName(row) + " | " + (row.access == DM_WRITABLE ? "W" : "R") + " | " + servd::writersOf(row) +
               " | " + ((row.flags & DM_OWN) ? "own" : "read") + " |\n";
    }
    return out + kTail;
}

int check(const char *file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        fprintf(stderr, "data_model_doc: cannot read %s\n", file);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::string want = page(), have = text.str();
    if (have == want) {
        printf("%s is what the table prints\n", file);
        return 0;
    }
    // The first line that differs, for the one who changed it.
    std::istringstream a(want), b(have);
    std::string wantLine, haveLine;
    int line = 1;
    for (; std::getline(a, wantLine) && std::getline(b, haveLine) && wantLine == haveLine; ++line) {
    }
    fprintf(stderr,
            "data_model_doc: %s differs from the table (framework/data_model.h) at line %d:\n"
            "  the table prints: %s\n  the file holds:   %s\n"
            "print it anew: data_model_doc > docs/data-model.md\n",
            file, line, wantLine.c_str(), haveLine.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && strcmp(argv[1], "--check") == 0)
        return check(argv[2]);
    if (argc != 1) {
        fprintf(stderr, "usage: data_model_doc [--check FILE]\n");
        return 2;
    }
    fputs(page().c_str(), stdout);
    return 0;
}
