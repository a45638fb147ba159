// SPDX-License-Identifier: MIT
// The host's JSON encoder.
#include "json_text.h"

namespace servd {
namespace {

const char kHex[] = "0123456789abcdef";

// The length of the UTF-8 sequence that starts at text[at] (shortest form, no surrogate, at most
// U+10FFFF), or 0 when none does.
size_t utf8Length(const std::string &text, size_t at)
{
    const auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned lead = byte(at);
    // The range the second byte must lie in, by the lead byte; every later byte is 0x80 to 0xbf.
    unsigned low = 0x80, high = 0xbf;
    size_t length;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xbf)
            return 0;
    return length;
}

void appendEscape(std::string &out, const char *prefix, unsigned value)
{
    out += prefix;
    out += kHex[(value >> 4) & 15];
    out += kHex[value & 15];
}

} // namespace

std::string jsonString(const std::string &text)
{
    std::string out = "\"";
    for (size_t at = 0; at < text.size();) {
        const unsigned char u = static_cast<unsigned char>(text[at]);
        const size_t length = utf8Length(text, at);
        if (length == 0) {
            appendEscape(out, "\\\\x", u);
        } else if (u == '"' || u == '\\') {
            out += '\\';
            out += text[at];
        } else if (u < 0x20 || u == 0x7f) {
            appendEscape(out, "\\u00", u);
        } else if (u == 0xc2 && static_cast<unsigned char>(text[at + 1]) < 0xa0) {
            appendEscape(out, "\\u00", static_cast<unsigned char>(text[at + 1])); // C1: U+0080 to U+009F
        } else {
            out.append(text, at, length);
        }
        at += length ? length : 1;
    }
    return out + "\"";
}

std::string jsonObject(const std::vector<std::pair<std::string, std::string>> &members, const std::string &indent)
{
    if (members.empty())
        return "{}";
    std::string out = "{\n";
    for (size_t i = 0; i < members.size(); ++i)
        out += indent + "  " + jsonString(members[i].first) + ": " + members[i].second +
               (i + 1 < members.size() ? ",\n" : "\n");
    return out + indent + "}";
}

std::string jsonArray(const std::vector<std::string> &items)
{
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? ", " : "") + items[i];
    return out + "]";
}

} // namespace servd
