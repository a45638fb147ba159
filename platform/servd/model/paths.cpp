// SPDX-License-Identifier: MIT
// Path text rules shared by the store, the queries and the model file.
#include "paths.h"

#include <algorithm>

#include "framework/help_objlist.h"

namespace servd {
namespace paths {

// Turns path text into a canonical form and answers questions about it by plain string work,
// without consulting the schema. The other functions expect what canonical() returns: the final
// dot lets a prefix comparison stop at a segment boundary, and the absence of empty segments lets
// segments() split at each dot. naturalLess() defines an order on top of that split.
std::string canonical(const std::string &path)
{
    std::string p = path;
    if (p.empty())
        return "";
    if (p.back() != '.')
        p += '.';
    // Measured after the dot is added; a length equal to OBJ_NAME_LEN is refused, leaving room for
    // a terminating null.
    if (p.size() >= OBJ_NAME_LEN || p[0] == '.')
        return "";
    if (p.find("..") != std::string::npos)
        return "";
    // The cast keeps bytes from 0x80 up out of the control range where char is signed.
    for (char c : p)
        if (static_cast<unsigned char>(c) <= ' ' || c == '=' || c == 0x7f)
            return "";
    return p;
}

std::string withoutDot(const std::string &path)
{
    if (!path.empty() && path.back() == '.')
        return path.substr(0, path.size() - 1);
    return path;
}

std::vector<std::string> segments(const std::string &canonicalPath)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i < canonicalPath.size(); ++i) {
        if (canonicalPath[i] == '.') {
            out.push_back(canonicalPath.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < canonicalPath.size())
        out.push_back(canonicalPath.substr(start));
    return out;
}

bool isInstanceNumber(std::string_view segment)
{
    if (segment.empty() || segment.size() > 9 || segment[0] == '0')
        return false;
    for (char c : segment)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool endsInInstance(const std::string &canonicalPath)
{
    std::vector<std::string> parts = segments(canonicalPath);
    return !parts.empty() && isInstanceNumber(parts.back());
}

std::string tableOf(const std::string &canonicalPath)
{
    std::string p = withoutDot(canonicalPath);
    size_t dot = p.rfind('.');
    return dot == std::string::npos ? "" : p.substr(0, dot + 1);
}

bool atOrBelow(const std::string &path, const std::string &prefix)
{
    // A path shorter than prefix compares unequal; an empty prefix matches everything, so callers
    // rule it out first.
    return path.compare(0, prefix.size(), prefix) == 0;
}

bool isInstanceOf(const std::string &path, const std::string &table)
{
    if (!atOrBelow(path, table) || path.size() <= table.size() + 1 || path.back() != '.')
        return false;
    // The rest must be digits alone: "1.Hostname.2" fails at its dot, which excludes deeper
    // objects.
    return isInstanceNumber(path.substr(table.size(), path.size() - table.size() - 1));
}

bool naturalLess(const std::string &a, const std::string &b)
{
    // In place, without copies: the store compares paths at every lookup and a load sorts every
    // object once. The bytes both share up to the segment where they first differ are equal
    // segments; the comparison starts there.
    const size_t shorter = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < shorter && a[i] == b[i])
        ++i;
    while (i > 0 && a[i - 1] != '.')
        --i;
    size_t j = i;
    while (i < a.size() && j < b.size()) {
        size_t endA = i, endB = j;
        while (endA < a.size() && a[endA] != '.')
            ++endA;
        while (endB < b.size() && b[endB] != '.')
            ++endB;
        const std::string_view x(a.data() + i, endA - i), y(b.data() + j, endB - j);
        if (x != y) {
            if (isInstanceNumber(x) && isInstanceNumber(y))
                return x.size() != y.size() ? x.size() < y.size() : x < y;
            return x < y;
        }
        i = endA + 1;
        j = endB + 1;
    }
    // The path with segments left over is the longer one.
    return i >= a.size() && j < b.size();
}

} // namespace paths
} // namespace servd
