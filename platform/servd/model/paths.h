// SPDX-License-Identifier: MIT
// Object paths of the model: their canonical form (final "."), their kind and their natural order.
#ifndef VOZIRORUZ_SERVD_PATHS_H
#define VOZIRORUZ_SERVD_PATHS_H

#include <string>
#include <string_view>
#include <vector>

namespace servd {
namespace paths {

// "a.b.c." or "a.b.c" -> "a.b.c."; "" for text that is no path (empty, empty segments, too long
// for an object name).
std::string canonical(const std::string &path);
std::string withoutDot(const std::string &path);

std::vector<std::string> segments(const std::string &canonicalPath);

// Instance numbers as the daemon writes them: decimal, no sign, no leading zero, not 0.
bool isInstanceNumber(std::string_view segment);
bool endsInInstance(const std::string &canonicalPath);
// "Device.IP.Interface.3." -> "Device.IP.Interface."
std::string tableOf(const std::string &canonicalPath);

// Both canonical: path is prefix itself or lies below it.
bool atOrBelow(const std::string &path, const std::string &prefix);
// path is "<table><number>.".
bool isInstanceOf(const std::string &path, const std::string &table);

// Segment by segment; instance numbers compare as numbers; a parent sorts before its children.
bool naturalLess(const std::string &a, const std::string &b);

} // namespace paths
} // namespace servd

#endif
