// SPDX-License-Identifier: MIT
// Prints a page of docs/ from the daemon's table of the model (framework/data_model.h), by the
// page's file name (data-model.md when none is given); with --check FILE, compares FILE with the
// page of its name instead (a CTest), so no page can drift from the table; --installed names the
// pages the Development component installs.
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>

#include "model_documents.h"

namespace {

const modeldoc::Page *pageNamed(const std::string &name)
{
    for (const modeldoc::Page &page : modeldoc::kPages)
        if (name == page.file)
            return &page;
    return nullptr;
}

std::string baseName(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int check(const char *file)
{
    const modeldoc::Page *page = pageNamed(baseName(file));
    if (!page) {
        fprintf(stderr, "data_model_doc: %s is none of the pages printed from the table\n", file);
        return 2;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        fprintf(stderr, "data_model_doc: cannot read %s\n", file);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::string want = page->print(), have = text.str();
    if (have == want) {
        printf("%s is what the table prints\n", file);
        return 0;
    }
    // The first line that differs, for the one who changed it.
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
        if (!moreWanted || !moreHeld || wantLine != haveLine)
            break;
    }
    fprintf(stderr,
            "data_model_doc: %s differs from the table (framework/data_model.h) at line %d:\n"
            "  the table prints: %s\n  the file holds:   %s\n"
            "print it anew: data_model_doc %s > docs/%s\n",
            file, line, wantLine.c_str(), haveLine.c_str(), page->file, page->file);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && strcmp(argv[1], "--check") == 0)
        return check(argv[2]);
    if (argc == 2 && strcmp(argv[1], "--installed") == 0) {
        for (const modeldoc::Page &page : modeldoc::kPages)
            if (page.installed)
                printf("%s\n", page.file);
        return 0;
    }
    const modeldoc::Page *page = argc == 1 ? pageNamed("data-model.md") : argc == 2 ? pageNamed(argv[1]) : nullptr;
    if (!page) {
        fprintf(stderr, "usage: data_model_doc [PAGE] | --check FILE | --installed\n  pages:");
        for (const modeldoc::Page &p : modeldoc::kPages)
            fprintf(stderr, " %s", p.file);
        fputs("\n", stderr);
        return 2;
    }
    fputs(page->print().c_str(), stdout);
    return 0;
}
