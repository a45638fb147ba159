// SPDX-License-Identifier: MIT
// Formatting a log line and showing the control bytes its values brought in.
#include "log/line.h"

#include <stdio.h>
#include <string.h>

namespace logline {
namespace {

bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

// The line ends the format itself closes with: those are the message's own, the rest are values'.
size_t ownLineEnds(const char *pcFormat)
{
    size_t n = strlen(pcFormat), ends = 0;
    while (ends < n && pcFormat[n - 1 - ends] == '\n')
        ++ends;
    return ends;
}

// Escapes the first len bytes of text in place, back to front (the text only grows), so that they
// take escapedLen bytes; the caller has made sure they fit.
void escapeInPlace(char *text, size_t len, size_t escapedLen)
{
    static const char kHex[] = "0123456789abcdef";
    size_t w = escapedLen;
    for (size_t r = len; r-- > 0;) {
        unsigned char c = static_cast<unsigned char>(text[r]);
        if (!isControl(c)) {
            text[--w] = static_cast<char>(c);
            continue;
        }
        text[--w] = kHex[c & 0xf];
        text[--w] = kHex[c >> 4];
        text[--w] = 'x';
        text[--w] = '\\';
    }
}

} // namespace

size_t format(char (&out)[kLineLen], const char *pcFormat, va_list args)
{
    int n = vsnprintf(out, kLineLen, pcFormat, args);
    if (n < 0) {
        out[0] = '\0';
        return 0;
    }
    const bool cut = static_cast<size_t>(n) >= kLineLen;
    size_t len = cut ? kLineLen - 1 : static_cast<size_t>(n);

    // The message's own final line end stays as it is; a cut text has lost it.
    size_t ends = cut ? 0 : ownLineEnds(pcFormat);
    while (ends > 0 && (ends > len || out[len - ends] != '\n'))
        --ends;
    size_t body = len - ends;

    // Escaped, the body grows by three bytes per control byte. A line that fits whole, with its own
    // line ends and the terminator, comes out whole.
    size_t escaped = 0;
    for (size_t i = 0; i < body; ++i)
        escaped += isControl(static_cast<unsigned char>(out[i])) ? 4 : 1;
    if (!cut && escaped + ends < kLineLen) {
        if (escaped != body) {
            memmove(out + escaped, out + body, ends);
            escapeInPlace(out, body, escaped);
        }
        out[escaped + ends] = '\0';
        return escaped + ends;
    }
    // Else the longest beginning that fits with "..." and a line end.
    static const char kCutMark[] = "...\n";
    size_t keep = 0, grown = 0;
    for (; keep < body; ++keep) {
        size_t step = isControl(static_cast<unsigned char>(out[keep])) ? 4 : 1;
        if (grown + step + sizeof kCutMark > kLineLen)
            break;
        grown += step;
    }
    escapeInPlace(out, keep, grown);
    memcpy(out + grown, kCutMark, sizeof kCutMark);
    return grown + sizeof kCutMark - 1;
}

} // namespace logline
