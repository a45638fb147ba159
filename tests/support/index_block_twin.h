// SPDX-License-Identifier: MIT
// Twin of the respawn index's block for the unit tests, linked in place of the library's: it takes
// the block from the C library as the library does, counts the blocks, and can be made to fail.
#ifndef VOZIRORUZ_TESTS_INDEX_BLOCK_TWIN_H
#define VOZIRORUZ_TESTS_INDEX_BLOCK_TWIN_H

#include <stddef.h>

namespace testsupport {

struct IndexBlocks {
    long asked = 0; // blocks asked for, failed ones included
    long live = 0;  // given and not yet freed
    size_t largest = 0;
};

// The counts since the last reset.
const IndexBlocks &indexBlocks();
// Clears the counts (not live) and lets every block be had.
void resetIndexBlocks();
// While on, every block asked for is refused.
void refuseIndexBlocks(bool on);

} // namespace testsupport

#endif
