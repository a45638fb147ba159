// SPDX-License-Identifier: MIT
// The model file's text form: one "path.Name=value" line per parameter, objects in natural order and
// parameters in id order; an object without parameters stands as its path alone. Values are
// escaped (\\ \n \r \t \xHH) so that every byte round-trips; "=" and quotes need no escape since a
// line splits at its first "=". A file holds no raw control byte, so a CRLF file or a stray byte
// is refused with its line rather than read into a value.
#include <stdio.h>

#include <algorithm>
#include <unordered_map>

#include "model_store.h"
#include "paths.h"
#include "schema.h"
#include "store_rules.h"

namespace servd {
namespace {

bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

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
            if (isControl(u)) {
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
            int hi = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
            int lo = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
            if (hi < 0 || lo < 0)
                return false;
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

// What no line of a model file holds, comments included: "" when the line has none of it.
std::string rawProblem(const std::string &line)
{
    if (!line.empty() && line.back() == '\r')
        return "CR before the line end (the file has CRLF line ends; a model file ends its lines in LF only)";
    for (size_t i = 0; i < line.size(); ++i)
        if (isControl(static_cast<unsigned char>(line[i])))
            return "a raw control byte " + shownBytes(line.substr(i, 1)) + " at column " + std::to_string(i + 1) +
                   " (a value holds one escaped: \\t, \\xHH)";
    return "";
}

// The objects of a file, found by their path as the lines name them and sorted once at the end: a
// file written in any order loads in O(n log n), not by inserting each object into a sorted store.
class Loader {
public:
    // The object at path when a line named it before (the last one is looked at first: an object's
    // lines mostly come together); null otherwise.
    Object *find(const std::string &path)
    {
        if (last_ < objects_.size() && objects_[last_].path == path)
            return &objects_[last_];
        auto at = index_.find(path);
        if (at == index_.end())
            return nullptr;
        last_ = at->second;
        return &objects_[last_];
    }
    // The object at path (canonical, of the model, whose id is oid), made with its ancestors that
    // are objects of the model, as the store makes them. An ancestor that is there already has its
    // own ancestors there too: the walk up stops at the first one.
    Object &object(const std::string &path, uint16_t oid)
    {
        if (Object *known = find(path))
            return *known;
        std::vector<std::pair<std::string, uint16_t>> missing = {{path, oid}};
        for (size_t dot = path.rfind('.', path.size() - 2); dot != std::string::npos && dot > 0;
             dot = path.rfind('.', dot - 1)) {
            std::string ancestor = path.substr(0, dot + 1);
            if (index_.count(ancestor))
                break;
            if (uint16_t above = objectIdOf(ancestor))
                missing.emplace_back(std::move(ancestor), above);
        }
        for (auto made = missing.rbegin(); made != missing.rend(); ++made) {
            index_.emplace(made->first, objects_.size());
            objects_.push_back(Object{made->first, made->second, {}});
        }
        last_ = objects_.size() - 1;
        return objects_.back();
    }
    // In the store's order: objects in natural path order, parameters in id order.
    std::vector<Object> sorted()
    {
        for (Object &obj : objects_)
            std::sort(obj.params.begin(), obj.params.end(), [](const Param &x, const Param &y) { return x.id < y.id; });
        mergeRuns([](const Object &x, const Object &y) { return paths::naturalLess(x.path, y.path); });
        index_.clear();
        return std::move(objects_);
    }

private:
    // Sorts the objects as the runs a file's lines come in: each in order, or in reverse (turned
    // round), merged pairwise. A file a save wrote is one run, and so is one written backwards;
    // any other order costs O(n log n) as a sort does.
    template <class Less>
    void mergeRuns(Less less)
    {
        using It = std::vector<Object>::iterator;
        std::vector<It> bounds = {objects_.begin()};
        for (It at = objects_.begin(); at != objects_.end();) {
            It end = std::next(at);
            const bool down = end != objects_.end() && less(*end, *at);
            while (end != objects_.end() && less(*end, *std::prev(end)) == down)
                ++end;
            if (down)
                std::reverse(at, end);
            bounds.push_back(at = end);
        }
        while (bounds.size() > 2) {
            std::vector<It> merged = {bounds[0]};
            for (size_t i = 2; i < bounds.size(); i += 2) {
                std::inplace_merge(bounds[i - 2], bounds[i - 1], bounds[i], less);
                merged.push_back(bounds[i]);
            }
            if (bounds.size() % 2 == 0)
                merged.push_back(bounds.back());
            bounds = merged;
        }
    }

    std::unordered_map<std::string, size_t> index_;
    std::vector<Object> objects_;
    size_t last_ = 0;
};

// One line into the loader; "" on success, else what is wrong with it.
std::string parseLine(const std::string &line, Loader &loader, bool checkTypes)
{
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
        const uint16_t oid = line.back() == '.' && paths::canonical(line) == line ? objectIdOf(line) : 0;
        if (!oid)
            return "expected path.Name=value or an object path, got " + quoted(line);
        loader.object(line, oid);
        return "";
    }
    std::string key = line.substr(0, eq);
    size_t dot = key.rfind('.');
    if (dot == std::string::npos || dot + 1 == key.size())
        return quoted(key) + " names no parameter";
    std::string path = key.substr(0, dot + 1), name = key.substr(dot + 1);
    // An object a line named before is canonical and of the model.
    Object *obj = loader.find(path);
    uint16_t oid = obj ? obj->oid : paths::canonical(path) == path ? objectIdOf(path) : 0;
    if (!oid)
        return quoted(path) + " is no object of the model";
    const int16_t id = paramIdOf(oid, name);
    if (!id)
        return quoted(name) + " is no parameter of " + path;
    // Every earlier line was stored: a parameter the object holds was given before.
    if (obj && std::any_of(obj->params.begin(), obj->params.end(), [id](const Param &p) { return p.id == id; }))
        return quoted(key) + " is given twice";
    std::string value;
    if (!unescape(line.substr(eq + 1), value))
        return "bad escape in the value of " + key;
    // The daemon's value fields hold 1023 bytes: a longer value would reach the library cut.
    if (value.size() >= PARAM_VALUE_LEN)
        return "the value of " + key + " is " + std::to_string(value.size()) + " bytes, longer than " +
               std::to_string(PARAM_VALUE_LEN - 1);
    // A stored model holds what the daemon keeps, read-only values too, but each of its type.
    std::string problem = checkTypes ? typeProblem(*paramRowOf(oid, name), value) : "";
    if (!problem.empty())
        return key + " " + problem + " (with --force the file is taken as it is)";
    (obj ? *obj : loader.object(path, oid)).params.push_back(Param{name, id, std::move(value)});
    return "";
}

} // namespace

std::string escapeValue(const std::string &value)
{
    std::string out;
    escapeInto(out, value);
    return out;
}

namespace {

// Control bytes as \xHH; lines: the line ends kept as they are, else a backslash doubled too.
std::string shown(const std::string &text, bool lines)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '\\' && !lines) {
            out += "\\\\";
        } else if (isControl(u) && !(lines && c == '\n')) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string shownBytes(const std::string &text)
{
    return shown(text, false);
}

std::string shownLines(const std::string &text)
{
    return shown(text, true);
}

std::string quoted(const std::string &text)
{
    return "\"" + shownBytes(text) + "\"";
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

bool ModelStore::parse(const std::string &text, ModelStore &out, std::string &error, bool checkTypes)
{
    Loader loader;
    size_t lineNo = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        std::string problem = rawProblem(line);
        // Blank lines and comments are for hand-written models; a save drops them.
        if (problem.empty() && (line.empty() || line[0] == '#'))
            continue;
        if (problem.empty())
            problem = parseLine(line, loader, checkTypes);
        if (!problem.empty()) {
            error = lineError(lineNo, problem);
            return false;
        }
    }
    ModelStore store;
    store.objects_ = loader.sorted();
    out = std::move(store);
    return true;
}

} // namespace servd
