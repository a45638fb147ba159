// SPDX-License-Identifier: MIT
// Bounded text: copies into fixed fields (at most the field's width, the last byte always NUL) and
// views of the daemon's fields that never read past their width, even without a NUL in them.
#ifndef VOZIRORUZ_UTILS_TEXT_H
#define VOZIRORUZ_UTILS_TEXT_H

#include <stddef.h>
#include <string.h>

#include <string_view>

namespace text {

// Copies at most n bytes of src into dst (n > 0) and sets dst[n - 1] to NUL.
inline void copyBounded(char *dst, const char *src, size_t n)
{
    strncpy(dst, src ? src : "", n);
    dst[n - 1] = '\0';
}

template <size_t N>
inline void copyBounded(char (&dst)[N], const char *src)
{
    copyBounded(dst, src, N);
}

// The text of a fixed field: up to its first NUL, or the whole field when it holds none.
template <size_t N>
inline std::string_view field(const char (&f)[N])
{
    return std::string_view(f, strnlen(f, N));
}

// Whether the field holds the literal: its bytes and its terminator compared at once, which is what
// strncmp over the field's width answers, in a compare of fixed size the compiler lays out inline.
template <size_t N, size_t M>
inline bool holds(const char (&f)[N], const char (&literal)[M])
{
    static_assert(M <= N, "the literal and its terminator lie inside the field");
    return memcmp(f, literal, M) == 0;
}

// Whether the field's text is the view (a text read from a field, so with no NUL in it): field(f)
// == view, without measuring the field first.
template <size_t N>
inline bool holds(const char (&f)[N], std::string_view view)
{
    // An empty view may have no data at all.
    if (view.size() > N || (!view.empty() && memcmp(f, view.data(), view.size()) != 0))
        return false;
    return view.size() == N || f[view.size()] == '\0';
}

// Whether value is one of the non-empty pieces between the commas of list, blanks included.
inline bool listHolds(std::string_view list, std::string_view value)
{
    while (!list.empty()) {
        const size_t comma = list.find(',');
        // Built from data and length: substr() may throw, which the library cannot.
        const std::string_view piece(list.data(), comma == std::string_view::npos ? list.size() : comma);
        if (!piece.empty() && piece == value)
            return true;
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

} // namespace text

// The two printf arguments of a "%.*s" for a view.
#define TEXT_VIEW_ARGS(view) static_cast<int>((view).size()), (view).data()

#endif
