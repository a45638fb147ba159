// SPDX-License-Identifier: MIT
// Building the shell command lines of the client programs: fixed words as they are, every configured
// value as one single-quoted word that the value cannot end, all inside a buffer of fixed size.
#ifndef VOZIRORUZ_SL_QUOTE_H
#define VOZIRORUZ_SL_QUOTE_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string_view>

namespace quote {

// Appends into a caller's buffer; once something does not fit, the line is spoiled for good:
// nothing more is appended and fits() stays false. The text is always NUL-terminated in bounds.
class CommandLine {
public:
    CommandLine(char *buf, size_t size);

    template <size_t N>
    explicit CommandLine(char (&buf)[N]) : CommandLine(buf, N)
    {
    }

    // Program names, options and file paths: copied as they are. Inline, so that the length of a
    // literal is known when the line is built.
    CommandLine &raw(std::string_view text)
    {
        put(text.data(), text.size());
        return *this;
    }
    // A configured value: one shell word in single quotes (see appendWord).
    CommandLine &word(std::string_view value);
    // A number in decimal.
    CommandLine &number(int32_t value);

    bool fits() const { return fits_; }
    const char *text() const { return buf_; }
    size_t length() const { return len_; }

private:
    // Inline: every fixed word of a line goes through here.
    bool put(const char *bytes, size_t n)
    {
        if (!fits_)
            return false;
        // Room for the bytes and the terminator.
        if (n >= size_ - len_) {
            fits_ = false;
            return false;
        }
        memcpy(buf_ + len_, bytes, n);
        len_ += n;
        buf_[len_] = '\0';
        return true;
    }

    char *buf_;
    size_t size_;
    size_t len_ = 0;
    bool fits_;

    friend bool appendWord(CommandLine &line, std::string_view value);
};

// The one quoting rule: value becomes '...' with every ' inside written as '\'' so the shell hands
// the value over unchanged as a single argument, whatever it holds.
// False (line spoiled) when the quoted word does not fit.
bool appendWord(CommandLine &line, std::string_view value);

} // namespace quote

#endif
