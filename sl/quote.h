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

class CommandLine;

// The one quoting rule: value becomes '...' with every ' inside written as '\'' so the shell hands
// the value over unchanged as a single argument, whatever it holds.
// False (line spoiled) when the quoted word does not fit.
bool appendWord(CommandLine &line, std::string_view value);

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
        if (reserve(text.size())) {
            memcpy(buf_ + len_, text.data(), text.size());
            len_ += text.size();
            buf_[len_] = '\0';
        }
        return *this;
    }
    // A configured value: one shell word in single quotes (see appendWord).
    CommandLine &word(std::string_view value)
    {
        appendWord(*this, value);
        return *this;
    }
    // A number in decimal.
    CommandLine &number(int32_t value);

    bool fits() const { return fits_; }
    const char *text() const { return buf_; }
    size_t length() const { return len_; }

private:
    // Whether n bytes and the terminator still fit; spoils the line when they do not. A spoiled
    // line has no room left, so this one test also refuses everything after it.
    bool reserve(size_t n)
    {
        if (n < size_ - len_)
            return true;
        spoil();
        return false;
    }
    // Takes back whatever was written past the line's text and leaves no room.
    void spoil()
    {
        if (fits_)
            buf_[len_] = '\0';
        fits_ = false;
        size_ = len_;
    }

    char *buf_;
    size_t size_;
    size_t len_ = 0;
    bool fits_;

    friend bool appendWord(CommandLine &line, std::string_view value);
};

} // namespace quote

#endif
