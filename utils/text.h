// Bounded copies into fixed text fields: at most the field's width, the last byte always NUL.
#ifndef VOZIRORUZ_UTILS_TEXT_H
#define VOZIRORUZ_UTILS_TEXT_H

#include <stddef.h>
#include <string.h>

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

} // namespace text

#endif
