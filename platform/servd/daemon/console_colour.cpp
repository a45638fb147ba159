// SPDX-License-Identifier: MIT
// Standard output without colour sequences: a stdio stream of its own (fopencookie) in place of
// stdout, which the library's printf and the daemon's own writes both go through.
#include "console_colour.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "model/put_all.h"
#include "platform/environment.h"

namespace servd {
namespace {

constexpr const char *kNoColourSetting = environment::named("NO_COLOR");
constexpr char kEscape = '\033';

// A colour sequence (SGR): ESC "[", parameter bytes, "m".
bool isParameterByte(char c)
{
    return (c >= '0' && c <= '9') || c == ';' || c == ':';
}

ssize_t writeFiltered(void *cookie, const char *data, size_t size)
{
    const std::string out = static_cast<ColourFilter *>(cookie)->pass(data, size);
    // Output that has nowhere to go is dropped, as stdout drops it: the daemon goes on.
    putAll(out, [](const char *bytes, size_t n) { return write(STDOUT_FILENO, bytes, n); });
    return static_cast<ssize_t>(size);
}

int closeFiltered(void *cookie)
{
    putAll(static_cast<ColourFilter *>(cookie)->rest(),
           [](const char *bytes, size_t n) { return write(STDOUT_FILENO, bytes, n); });
    return 0;
}

} // namespace

bool keepsColours(Colours colours)
{
    if (colours != Colours::Auto)
        return colours == Colours::Always;
    // no-color.org: set and not empty, whatever its value.
    const char *noColour = getenv(kNoColourSetting);
    return isatty(STDOUT_FILENO) && !(noColour && *noColour);
}

std::string ColourFilter::pass(const char *data, size_t size)
{
    std::string out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (size_ > 0) {
            if (size_ < sizeof held_ && (size_ == 1 ? c == '[' : isParameterByte(c))) {
                hold(c);
                continue;
            }
            if (size_ > 1 && c == 'm') {
                size_ = 0; // a whole colour sequence: left out
                continue;
            }
            // Some other sequence, or none: it goes out as it came.
            out += rest();
        }
        if (c == kEscape)
            hold(c);
        else
            out += c;
    }
    return out;
}

void ColourFilter::hold(char c)
{
    held_[size_++] = c;
}

std::string ColourFilter::rest()
{
    std::string held(held_, size_);
    size_ = 0;
    return held;
}

bool leaveOutColours()
{
    // Static, and with nothing to destroy: the last flush at the process's exit comes after the
    // destructors of static objects.
    static ColourFilter filter;
    cookie_io_functions_t functions = {};
    functions.write = writeFiltered;
    functions.close = closeFiltered;
    FILE *stream = fopencookie(&filter, "w", functions);
    if (!stream)
        return false;
    // Buffered as stdout was: by line on a terminal, else in blocks; every writer flushes anyway.
    setvbuf(stream, nullptr, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, BUFSIZ);
    fflush(stdout);
    stdout = stream;
    return true;
}

} // namespace servd
