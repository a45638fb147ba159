// SPDX-License-Identifier: MIT
// The model file's text form: one "path.Name=value" line per parameter, objects in natural order and
// parameters in id order; an object without parameters stands as its path alone. Values are
// escaped (\\ \n \r \t \xHH) so that every byte round-trips; "=" and quotes need no escape since a
// line splits at its first "=".
#include <stdio.h>

#include "model_store.h"
#include "paths.h"

namespace servd {
namespace {

// Turns a ModelStore into the text of the model file and back. serialize() writes the objects with
// their values escaped; parse() cuts the text into lines and gives them to parseLine(), which
// checks path, parameter and escapes before it stores anything. Parsing fills a local store that
// replaces the caller's only when every line was good. escapeInto() and unescape() must stay in
// step, or saved values would not load again.
void escapeInto(std::string &out, const std::string &value)
{
    static const char kHex[] = "0123456789abcdef";
    for (char c : value) {
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Bytes from 0x80 up are written as they are, so UTF-8 text stays readable. The test
            // needs the unsigned copy: where char is signed, such bytes are negative and would
            // count as below 0x20.
            if (u < 0x20 || u == 0x7f) {
                out += "\\x";
                out += kHex[u >> 4];
                out += kHex[u & 15];
            } else {
                out += c;
            }
        }
    }
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool unescape(const std::string &text, std::string &out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash at the very end has nothing to escape, so the value is refused.
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            // The bounds tests make a cut-off escape such as "\x4" fail in the same way as a wrong
            // digit.
            int hi = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
            int lo = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
            if (hi < 0 || lo < 0)
                return false;
            // "\x41" gives 4 * 16 + 1 = 65, the letter A. i then stands on the second digit, and
            // the loop's own step moves past it.
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

std::string lineError(size_t line, const std::string &message)
{
    return "line " + std::to_string(line) + ": " + message;
}

// One line into the store; "" on success, else what is wrong with it.
std::string parseLine(const std::string &line, ModelStore &store, std::set<std::string> &seen)
{
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
        // back() needs a non-empty line, which parse() ensures by skipping blank ones. The path
        // must already be in canonical form, here and in the key below.
        if (line.back() != '.' || paths::canonical(line) != line || !objectIdOf(line))
            return "expected path.Name=value or an object path, got \"" + line + "\"";
        store.addObject(line);
        return "";
    }
    std::string key = line.substr(0, eq);
    size_t dot = key.rfind('.');
    // The second test catches a key that ends in its dot, as in "Device.IP.=x", where the name
    // would be empty.
    if (dot == std::string::npos || dot + 1 == key.size())
        return "\"" + key + "\" names no parameter";
    std::string path = key.substr(0, dot + 1), name = key.substr(dot + 1);
    uint16_t oid = paths::canonical(path) == path ? objectIdOf(path) : 0;
    if (!oid)
        return "\"" + path + "\" is no object of the model";
    if (!paramIdOf(oid, name))
        return "\"" + name + "\" is no parameter of " + path;
    // Comparing plain keys is enough to find duplicates, because only canonical paths with known
    // names get this far.
    if (!seen.insert(key).second)
        return "\"" + key + "\" is given twice";
    std::string value;
    if (!unescape(line.substr(eq + 1), value))
        return "bad escape in the value of " + key;
    store.set(path, name, value);
    return "";
}

} // namespace

std::string escapeValue(const std::string &value)
{
    std::string out;
    escapeInto(out, value);
    return out;
}

std::string ModelStore::serialize() const
{
    std::string out;
    for (const Object &obj : objects_) {
        if (obj.params.empty())
            out += obj.path + "\n";
        for (const Param &param : obj.params) {
            out += obj.path + param.name + "=";
            escapeInto(out, param.value);
            out += '\n';
        }
    }
    return out;
}

bool ModelStore::parse(const std::string &text, ModelStore &out, std::string &error)
{
    ModelStore store;
    std::set<std::string> seen;
    size_t lineNo = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        // The last line may lack its newline. end is then the text's size, and start becomes one
        // more, which ends the loop.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank lines and comments are skipped, so the number in an error matches
        // the file.
        ++lineNo;
        // Blank lines and comments are for hand-written models; a save drops them.
        if (line.empty() || line[0] == '#')
            continue;
        std::string problem = parseLine(line, store, seen);
        if (!problem.empty()) {
            error = lineError(lineNo, problem);
            return false;
        }
    }
    out = std::move(store);
    return true;
}

} // namespace servd
