// SPDX-License-Identifier: MIT
// The index block twin: the library's two functions, defined here so that the unit test program
// does not take them from the library's archive.
#include "support/index_block_twin.h"

#include <stdlib.h>

#include "sl/respawn_index.h"

namespace testsupport {
namespace {

IndexBlocks gBlocks;
bool gRefuse = false;

} // namespace

const IndexBlocks &indexBlocks()
{
    return gBlocks;
}

void resetIndexBlocks()
{
    const long live = gBlocks.live;
    gBlocks = IndexBlocks{};
    gBlocks.live = live;
    gRefuse = false;
}

void refuseIndexBlocks(bool on)
{
    gRefuse = on;
}

} // namespace testsupport

namespace respawn {

void *indexBlock(size_t bytes)
{
    using testsupport::gBlocks;
    ++gBlocks.asked;
    if (bytes > gBlocks.largest)
        gBlocks.largest = bytes;
    if (testsupport::gRefuse)
        return nullptr;
    void *block = malloc(bytes);
    gBlocks.live += block != nullptr;
    return block;
}

void freeIndexBlock(void *block)
{
    testsupport::gBlocks.live -= block != nullptr;
    free(block);
}

} // namespace respawn
