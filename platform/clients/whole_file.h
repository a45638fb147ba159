// SPDX-License-Identifier: MIT
// Reading a whole file: the stand-ins copy the files they are given into their records with it, and
// the tests read those records with it.
#ifndef VOZIRORUZ_PLATFORM_CLIENTS_WHOLE_FILE_H
#define VOZIRORUZ_PLATFORM_CLIENTS_WHOLE_FILE_H

#include <stdio.h>

#include <string>

namespace standin {

// Replaces content with the file's bytes; false, with content untouched, when it cannot be opened.
inline bool readWholeFile(const std::string &path, std::string &content)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    content.clear();
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        content.append(buf, n);
    fclose(f);
    return true;
}

} // namespace standin

#endif
