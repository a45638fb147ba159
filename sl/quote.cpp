// SPDX-License-Identifier: MIT
// The bounded command-line builder and the quoting rule for values. Every line of a client start is
// built here, so a value is looked at once, as it is copied, and a number goes straight into place.
#include "sl/quote.h"

#include <string.h>

namespace quote {
namespace {

// Whether one of the bytes of chunk is a single quote: the bytes equal to it become zero, and the
// test finds a zero byte without a false alarm.
template <typename Chunk>
bool holdsQuote(Chunk chunk)
{
    constexpr Chunk kOnes = static_cast<Chunk>(~Chunk{0}) / 0xFF;
    const Chunk x = chunk ^ static_cast<Chunk>(kOnes * '\'');
    return ((x - kOnes) & ~x & static_cast<Chunk>(kOnes * 0x80)) != 0;
}

// Copies the chunk at in to out unless it holds a quote.
template <typename Chunk>
bool copyChunk(char *out, const char *in)
{
    Chunk chunk;
    memcpy(&chunk, in, sizeof chunk);
    if (holdsQuote(chunk))
        return false;
    memcpy(out, &chunk, sizeof chunk);
    return true;
}

// Copies the n bytes at in up to their first single quote to out (all of them when there is none)
// and gives how many it copied. Reads and writes only those n bytes, eight at a time where it can.
size_t copyUpToQuote(char *out, const char *in, size_t n)
{
    size_t i = 0;
    while (i + 8 <= n && copyChunk<uint64_t>(out + i, in + i))
        i += 8;
    if (i < n && i + 8 > n) {
        // The rest as the chunk that ends the value, or for a short value two overlapping halves:
        // the bytes of it before i are copied already and hold no quote.
        if (n >= 8 && copyChunk<uint64_t>(out + n - 8, in + n - 8))
            return n;
        if (n >= 4 && n < 8 && copyChunk<uint32_t>(out, in) && copyChunk<uint32_t>(out + n - 4, in + n - 4))
            return n;
    }
    while (i < n && in[i] != '\'') {
        out[i] = in[i];
        ++i;
    }
    return i;
}

// m / 10 for every 32-bit m, as a multiply by its reciprocal: built for size, the compiler would
// call the C runtime's division instead, which on a core without a divide instruction is larger
// than this whole file.
uint32_t tenthOf(uint32_t m)
{
    return static_cast<uint32_t>((uint64_t{m} * 0xCCCCCCCDu) >> 35);
}

} // namespace

CommandLine::CommandLine(char *buf, size_t size)
    : buf_(buf), size_(buf != nullptr ? size : 0), fits_(buf != nullptr && size > 0)
{
    if (fits_)
        buf_[0] = '\0';
}

CommandLine &CommandLine::number(int32_t value)
{
    // Unsigned arithmetic so the smallest int32 needs no special case.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    size_t digits = 1;
    for (uint32_t bound = 10; digits < 10 && magnitude >= bound; bound *= 10)
        ++digits;
    const size_t n = digits + (value < 0 ? 1 : 0);
    if (!reserve(n))
        return *this;
    // Written from the last digit back, straight into the line.
    char *at = buf_ + len_ + n;
    *at = '\0';
    do {
        const uint32_t rest = tenthOf(magnitude);
        *--at = static_cast<char>('0' + (magnitude - rest * 10));
        magnitude = rest;
    } while (magnitude != 0);
    if (value < 0)
        *--at = '-';
    len_ += n;
    return *this;
}

bool appendWord(CommandLine &line, std::string_view value)
{
    const char *in = value.data();
    size_t left = value.size();
    // The two quotes around the value, the value and the terminator; each quote inside takes three
    // bytes more, checked where it is met.
    if (!line.reserve(left + 2))
        return false;
    char *out = line.buf_ + line.len_;
    char *const last = line.buf_ + line.size_ - 1; // where the terminator of a full line stands
    *out++ = '\'';
    for (;;) {
        size_t run = copyUpToQuote(out, in, left);
        out += run;
        in += run;
        left -= run;
        if (left == 0)
            break;
        // The quote as '\'', then the rest of the value, the closing quote and the terminator.
        if (static_cast<size_t>(last - out) < left + 4) {
            line.spoil(); // leaves no half word behind
            return false;
        }
        memcpy(out, "'\\''", 4);
        out += 4;
        ++in;
        --left;
    }
    *out++ = '\'';
    *out = '\0';
    line.len_ = static_cast<size_t>(out - line.buf_);
    return true;
}

} // namespace quote
