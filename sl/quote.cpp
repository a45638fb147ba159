// SPDX-License-Identifier: MIT
// The bounded command-line builder and the quoting rule for values.
#include "sl/quote.h"

#include <string.h>

namespace quote {

CommandLine::CommandLine(char *buf, size_t size) : buf_(buf), size_(size), fits_(buf != nullptr && size > 0)
{
    if (fits_)
        buf_[0] = '\0';
}

CommandLine &CommandLine::word(std::string_view value)
{
    appendWord(*this, value);
    return *this;
}

CommandLine &CommandLine::number(int32_t value)
{
    char digits[12];
    size_t n = sizeof digits;
    // Unsigned arithmetic so the smallest int32 needs no special case.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        digits[--n] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        digits[--n] = '-';
    put(digits + n, sizeof digits - n);
    return *this;
}

bool appendWord(CommandLine &line, std::string_view value)
{
    static const char kEscapedQuote[] = "'\\''";
    size_t quote = value.find('\'');
    // Most values hold no quote: the word goes in whole, or (spoiling the line) not at all.
    if (quote == std::string_view::npos && line.fits_) {
        if (value.size() + 2 >= line.size_ - line.len_) {
            line.fits_ = false;
            return false;
        }
        char *at = line.buf_ + line.len_;
        at[0] = '\'';
        if (!value.empty()) // an empty view may have no data at all
            memcpy(at + 1, value.data(), value.size());
        at[value.size() + 1] = '\'';
        at[value.size() + 2] = '\0';
        line.len_ += value.size() + 2;
        return true;
    }
    const size_t start = line.len_;
    bool ok = line.put("'", 1);
    while (ok && !value.empty()) {
        quote = value.find('\'');
        size_t run = quote == std::string_view::npos ? value.size() : quote;
        ok = line.put(value.data(), run);
        if (ok && quote != std::string_view::npos)
            ok = line.put(kEscapedQuote, sizeof kEscapedQuote - 1);
        value.remove_prefix(quote == std::string_view::npos ? run : run + 1);
    }
    ok = ok && line.put("'", 1);
    if (!ok && start < line.size_) {
        // Leave no half word behind in the spoiled line.
        line.len_ = start;
        line.buf_[start] = '\0';
    }
    return ok;
}

} // namespace quote
