// SPDX-License-Identifier: MIT
// Standard output held in a memory file while a request is served, then written with one write.
#include "output_block.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "model/put_all.h"

namespace servd {

// Descriptor 1 is pointed at a memory file while a duplicate keeps the real output for release()
// to restore; capture_ at -1 means nothing is held.
OutputBlock::OutputBlock()
{
    // Text buffered before the block must not land in it.
    fflush(stdout);
    capture_ = memfd_create("servd-host-output", MFD_CLOEXEC);
    if (capture_ < 0)
        return;
    saved_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ < 0 || dup2(capture_, STDOUT_FILENO) < 0) {
        if (saved_ >= 0)
            close(saved_);
        close(capture_);
        saved_ = capture_ = -1;
    }
}

OutputBlock::~OutputBlock()
{
    // Empty after an earlier release(), so nothing is written twice.
    std::string held = release();
    putAll(held, [](const char *data, size_t size) { return write(STDOUT_FILENO, data, size); });
}

std::string OutputBlock::release()
{
    std::string held;
    if (capture_ < 0)
        return held;
    // Buffered text belongs to the block: it must go out while descriptor 1 is still the memory
    // file.
    fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    char buf[4096];
    ssize_t n;
    // Both descriptors share one offset, which the writes left at the end.
    if (lseek(capture_, 0, SEEK_SET) == 0)
        while ((n = read(capture_, buf, sizeof buf)) > 0)
            held.append(buf, static_cast<size_t>(n));
    close(capture_);
    saved_ = capture_ = -1;
    return held;
}

} // namespace servd
