// SPDX-License-Identifier: MIT
// A caller's path buffer as the library receives it: an objName-sized field, the text cut to fit.
#ifndef VOZIRORUZ_TESTS_PATH_BUF_H
#define VOZIRORUZ_TESTS_PATH_BUF_H

#include <string.h>

#include <string>

#include "framework/help_objlist.h"

namespace testsupport {

struct PathBuf {
    explicit PathBuf(const std::string &text)
    {
        memset(buf, 0, sizeof buf);
        memcpy(buf, text.data(), text.size() < OBJ_NAME_LEN - 1 ? text.size() : OBJ_NAME_LEN - 1);
    }
    char buf[OBJ_NAME_LEN];
};

} // namespace testsupport

#endif
