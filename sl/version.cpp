// SPDX-License-Identifier: MIT
// The version the library was built as, for `strings libvoziroruz.so`: read-only data that stays
// through stripping, never an exported name.
#ifndef VOZIRORUZ_VERSION
#error "VOZIRORUZ_VERSION names the version the library is built as"
#endif

namespace {
[[gnu::used]] const char kVersion[] = "voziroruz " VOZIRORUZ_VERSION;
}
