// SPDX-License-Identifier: MIT
// Object paths as the framework stores them: in a 256-byte field, ending in ".".
#ifndef VOZIRORUZ_UTILS_OBJECT_PATH_H
#define VOZIRORUZ_UTILS_OBJECT_PATH_H

namespace objpath {

// Brings the caller's path buffer to the dotted form the framework copies into an object's name:
// 0, or -1 after an ERROR line under pcLogAs when the path does not fit the field with its "." and
// NUL. pcNot says what is then not done with it ("written", "recorded").
int complete(const char *pcLogAs, char *pcPath, const char *pcNot);

} // namespace objpath

#endif
