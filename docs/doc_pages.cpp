// SPDX-License-Identifier: MIT
// Printing, checking and updating the pages a printer makes.
#include "doc_pages.h"

#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace docpages {
namespace {

// "docs/data-model.md" gives "data-model.md"; a path that ends in a slash gives an empty name.
std::string baseName(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isManPage(const std::string &file)
{
    // The size test keeps size() - 2 from wrapping round on a shorter name; a bare ".1" does not
    // count.
    return file.size() > 2 && file.compare(file.size() - 2, 2, ".1") == 0;
}

std::string comment(const std::string &file, const std::string &text)
{
    // Markers are found by their exact text, newline included, so a change of wording or spacing
    // here makes the sections of existing files unfindable until their marker lines change too.
    return isManPage(file) ? ".\\\" " + text + "\n" : "<!-- " + text + " -->\n";
}

// The marker lines of a section of file: "<!-- printed by PRINTER: SECTION -->" and
// "<!-- end of SECTION -->" in Markdown, the same as ".\" " comments in a manual page.
std::string openingMarker(const Printer &printer, const Page &page)
{
    // Needs a page with a section, since adding a null pointer to a std::string is undefined;
    // printedInto() deals with pages without one before it asks for markers.
    return comment(page.file, std::string("printed by ") + printer.name + ": " + page.section);
}

std::string closingMarker(const Page &page)
{
    return comment(page.file, std::string("end of ") + page.section);
}

// The pointers lead into printer.pages and keep its order, which is the order run() prints
// sections in. Empty when no page has that file name.
std::vector<const Page *> pagesOf(const Printer &printer, const std::string &file)
{
    std::vector<const Page *> pages;
    for (size_t i = 0; i < printer.count; ++i)
        if (file == printer.pages[i].file)
            pages.push_back(&printer.pages[i]);
    return pages;
}

bool readText(const std::string &file, std::string &text)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    // An empty file sets the fail bit of all, not of in, so it still counts as read, with an empty
    // text.
    all << in.rdbuf();
    text = all.str();
    return true;
}

// The printed parts of the text of a file put in anew, or the reason they cannot be.
bool printedInto(const Printer &printer, const std::vector<const Page *> &pages, std::string text, std::string &out,
                 std::string &why)
{
    for (const Page *page : pages) {
        // A page without a section is the whole file, so the old text is ignored and may be empty.
        if (!page->section) {
            out = page->print();
            return true;
        }
        const std::string open = openingMarker(printer, *page), close = closingMarker(*page);
        const size_t from = text.find(open);
        // The end is sought from the opening marker on, so an end marker further up is not taken
        // for it.
        const size_t to = from == std::string::npos ? from : text.find(close, from);
        if (to == std::string::npos) {
            why = "has no section between the lines\n  " + open + "  " + close;
            return false;
        }
        // Both marker lines stay, so the next run finds them again. With open at 100 and 40 bytes
        // long and close at 300, the 160 bytes from 140 on are replaced.
        text.replace(from + open.size(), to - from - open.size(), page->print());
    }
    out = text;
    return true;
}

// The first line that differs, for the one who changed it.
void sayWhereItDiffers(const std::string &want, const std::string &have)
{
    std::istringstream a(want), b(have);
    std::string wantLine, haveLine;
    int line = 1;
    for (;; ++line) {
        const bool moreWanted = static_cast<bool>(std::getline(a, wantLine));
        const bool moreHeld = static_cast<bool>(std::getline(b, haveLine));
        if (!moreWanted)
            wantLine = "(the end)";
        if (!moreHeld)
            haveLine = "(the end)";
        // Ends at the latest when one text runs out, so a missing or surplus tail is shown against
        // "(the end)".
        if (!moreWanted || !moreHeld || wantLine != haveLine)
            break;
    }
    fprintf(stderr, "  at line %d:\n  the table prints: %s\n  the file holds:   %s\n", line, wantLine.c_str(),
            haveLine.c_str());
}

// Returns 0 when the file matches or was written, 1 when it differs or cannot be read, filled in
// or written, and 2 when its name is no page of the printer.
int check(const Printer &printer, const char *file, bool update)
{
    const std::vector<const Page *> pages = pagesOf(printer, baseName(file));
    if (pages.empty()) {
        fprintf(stderr, "%s: %s is none of the pages printed from %s\n", printer.name, file, printer.tables);
        return 2;
    }
    std::string have, want, why;
    // A failed read is forgiven only when updating a page that is the whole file, which lets
    // --update create it.
    if (!readText(file, have) && (pages[0]->section || !update)) {
        fprintf(stderr, "%s: cannot read %s\n", printer.name, file);
        return 1;
    }
    if (!printedInto(printer, pages, have, want, why)) {
        fprintf(stderr, "%s: %s %s\n", printer.name, file, why.c_str());
        return 1;
    }
    if (update) {
        // Truncates only once want is complete, so a failure above leaves the old file as it was.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << want;
        // One test covers a failed open and a failed write, as either leaves the stream in a
        // failed state.
        if (!out.flush()) {
            fprintf(stderr, "%s: cannot write %s\n", printer.name, file);
            return 1;
        }
        return 0;
    }
    if (have == want) {
        printf("%s is as printed from %s\n", file, printer.tables);
        return 0;
    }
    fprintf(stderr, "%s: %s differs from what is printed from %s\n", printer.name, file, printer.tables);
    sayWhereItDiffers(want, have);
    fprintf(stderr, "print it anew: %s --update docs/%s\n", printer.name, pages[0]->file);
    return 1;
}

} // namespace

int run(const Printer &printer, int argc, char **argv)
{
    if (argc == 3 && (strcmp(argv[1], "--check") == 0 || strcmp(argv[1], "--update") == 0))
        return check(printer, argv[2], strcmp(argv[1], "--update") == 0);
    if (argc == 2 && strcmp(argv[1], "--installed") == 0) {
        for (size_t i = 0; i < printer.count; ++i)
            if (printer.pages[i].installed)
                printf("%s\n", printer.pages[i].file);
        return 0;
    }
    // A page by its file's name: the first when none is named; every section of it, in order.
    const std::vector<const Page *> pages = argc == 1   ? pagesOf(printer, printer.pages[0].file)
                                            : argc == 2 ? pagesOf(printer, argv[1])
                                                        : std::vector<const Page *>();
    // "--check" without a FILE also ends here, because a single argument is looked up as a page
    // name.
    if (pages.empty()) {
        fprintf(stderr, "usage: %s [PAGE] | --check FILE | --update FILE | --installed\n  pages:", printer.name);
        // Repeats are skipped only between neighbours, so the sections of one file should stand
        // together in the table.
        for (size_t i = 0; i < printer.count; ++i)
            if (i == 0 || strcmp(printer.pages[i].file, printer.pages[i - 1].file) != 0)
                fprintf(stderr, " %s", printer.pages[i].file);
        fputs("\n", stderr);
        return 2;
    }
    for (const Page *page : pages)
        fputs(page->print().c_str(), stdout);
    return 0;
}

} // namespace docpages
