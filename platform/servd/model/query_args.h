// SPDX-License-Identifier: MIT
// The arguments of a getObjList call that follow its option: with 0x100 a parameter name and
// "__st__" or a value (then a terminating null), with 4 only the terminating null.
#ifndef VOZIRORUZ_SERVD_QUERY_ARGS_H
#define VOZIRORUZ_SERVD_QUERY_ARGS_H

#include <stdarg.h>
#include <stdint.h>

#include "framework/sl_callbacks.h"

namespace servd {

struct QueryArgs {
    const char *name = nullptr;
    const char *value = nullptr;
};

// args: started by the caller right after the option.
inline QueryArgs readQueryArgs(uint32_t option, va_list args)
{
    QueryArgs q;
    if (option == GET_OPT_BY_PARAM) {
        q.name = va_arg(args, const char *);
        q.value = va_arg(args, const char *);
    }
    return q;
}

} // namespace servd

#endif
