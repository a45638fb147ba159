// SPDX-License-Identifier: MIT
// The pages of docs/ that a printer makes from the project's tables: whole files, or sections of a
// file between two marker lines (the rest of the file is written by hand). A printer prints a
// page; with --check it compares a file with what it prints (a CTest), with --update it writes the
// printed parts into a file.
#ifndef VOZIRORUZ_DOCS_DOC_PAGES_H
#define VOZIRORUZ_DOCS_DOC_PAGES_H

#include <stddef.h>

#include <string>

namespace docpages {

struct Page {
    const char *file;    // its name in docs/ (and where it is installed)
    const char *section; // null: the whole file; else the name its marker lines give
    std::string (*print)();
    bool installed; // one of the documents the Development component installs
};

struct Printer {
    const char *name;   // the program, as its messages and markers name it
    const char *tables; // what it prints from, for the message of a failed check
    const Page *pages;
    size_t count;
};

// The printer's command line: [PAGE] | --check FILE | --update FILE | --installed.
int run(const Printer &printer, int argc, char **argv);

} // namespace docpages

#endif
