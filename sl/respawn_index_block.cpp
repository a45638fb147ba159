// SPDX-License-Identifier: MIT
// The respawn index's block from the C library's heap: the only memory the library takes itself,
// one block per cycle, freed when the cycle ends.
#include <stdlib.h>

#include "sl/respawn_index.h"

namespace respawn {

void *indexBlock(size_t bytes)
{
    return malloc(bytes);
}

void freeIndexBlock(void *block)
{
    free(block);
}

} // namespace respawn
