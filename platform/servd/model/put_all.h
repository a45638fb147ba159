// SPDX-License-Identifier: MIT
// Handing a whole text to a descriptor, whatever short writes and interrupted calls come between.
#ifndef VOZIRORUZ_SERVD_PUT_ALL_H
#define VOZIRORUZ_SERVD_PUT_ALL_H

#include <errno.h>
#include <sys/types.h>

#include <string>

namespace servd {

// put(data, size) writes some of the bytes (write, send): their count, or -1 with errno set.
template <typename Put>
bool putAll(const std::string &bytes, Put put)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = put(bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace servd

#endif
