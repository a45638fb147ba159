// SPDX-License-Identifier: MIT
// What the daemon writes to its standard output while one request is served, written out in one
// piece at the end (or handed back, to be written later): a caller printing to the same terminal or
// pipe meanwhile lands before or after the block, never between its lines.
#ifndef VOZIRORUZ_SERVD_OUTPUT_BLOCK_H
#define VOZIRORUZ_SERVD_OUTPUT_BLOCK_H

#include <string>

namespace servd {

class OutputBlock {
public:
    // Holds standard output from here on; when it cannot, writes go straight through as before.
    OutputBlock();
    // Gives standard output back and writes what it held, unless it was released.
    ~OutputBlock();
    // Gives standard output back and returns what it held, written nowhere.
    std::string release();
    OutputBlock(const OutputBlock &) = delete;
    OutputBlock &operator=(const OutputBlock &) = delete;

private:
    int saved_ = -1;   // the real standard output
    int capture_ = -1; // where it goes meanwhile
};

} // namespace servd

#endif
