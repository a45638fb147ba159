// SPDX-License-Identifier: MIT
// Prints the reference pages and sections of docs/ that the library's program table and the
// development host's command, option and setting tables make, by the page's file name; with
// --check FILE compares FILE with them (a CTest), with --update FILE writes them into FILE.
#include "doc_pages.h"
#include "reference_pages.h"

namespace {

const docpages::Page kPages[] = {
    {"interface.md", "console entry", refpages::consoleFrame, false},
    {"interface.md", "programs", refpages::programs, false},
    {"development-host.md", "synopsis", refpages::guideSynopsis, false},
    {"development-host.md", "commands", refpages::guideCommands, false},
    {"development-host.md", "options", refpages::guideOptions, false},
    {"development-host.md", "exit status", refpages::guideExitStatus, false},
    {"servd-host.1", "synopsis", refpages::manSynopsis, false},
    {"servd-host.1", "options", refpages::manOptions, false},
    {"servd-host.1", "commands", refpages::manCommands, false},
    {"servd-host.1", "environment", refpages::manEnvironment, false},
    {"servd-host.1", "exit status", refpages::manExitStatus, false},
    {"servd-host.bash", nullptr, refpages::completion, false},
};

} // namespace

int main(int argc, char **argv)
{
    const docpages::Printer printer{"reference_doc",
                                    "the program table (sl/launch.cpp) and the host's tables "
                                    "(platform/servd/commands/, platform/environment.h)",
                                    kPages, sizeof kPages / sizeof kPages[0]};
    return docpages::run(printer, argc, argv);
}
