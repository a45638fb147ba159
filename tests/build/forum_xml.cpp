// SPDX-License-Identifier: MIT
// A small recursive reader of well-formed XML.
#include "forum_xml.h"

#include <ctype.h>
#include <string.h>

#include <fstream>
#include <sstream>

namespace forumxml {
namespace {

class Reader {
public:
    explicit Reader(const std::string &text) : s_(text) {}

    std::unique_ptr<Element> document(std::string &error)
    {
        skipMisc();
        std::unique_ptr<Element> root = element();
        if (root)
            skipMisc();
        if (!root || at_ != s_.size()) {
            error = error_.empty() ? "text after the root element at byte " + std::to_string(at_) : error_;
            return nullptr;
        }
        return root;
    }

private:
    bool starts(const char *head) const { return s_.compare(at_, strlen(head), head) == 0; }
    void skipSpace()
    {
        while (at_ < s_.size() && isspace(static_cast<unsigned char>(s_[at_])))
            ++at_;
    }
    bool skipPast(const char *end)
    {
        size_t found = s_.find(end, at_);
        if (found == std::string::npos)
            return fail(std::string("no ") + end);
        at_ = found + strlen(end);
        return true;
    }
    bool fail(const std::string &why)
    {
        if (error_.empty())
            error_ = why + " at byte " + std::to_string(at_);
        return false;
    }

    // Comments, processing instructions and the document type (with an internal subset).
    void skipMisc()
    {
        for (;;) {
            skipSpace();
            if (starts("<?")) {
                skipPast("?>");
            } else if (starts("<!--")) {
                skipPast("-->");
            } else if (starts("<!DOCTYPE")) {
                // The internal subset ends at the first "]" outside a quoted value.
                size_t bracket = s_.find('[', at_), close = s_.find('>', at_);
                if (bracket != std::string::npos && bracket < close) {
                    char quote = 0;
                    for (at_ = bracket + 1; at_ < s_.size() && (quote || s_[at_] != ']'); ++at_) {
                        if (quote ? s_[at_] == quote : s_[at_] == '"' || s_[at_] == '\'')
                            quote = quote ? 0 : s_[at_];
                    }
                }
                skipPast(">");
            } else {
                return;
            }
        }
    }

    static std::string decoded(const std::string &raw)
    {
        static const struct {
            const char *entity;
            char c;
        } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        std::string out;
        for (size_t i = 0; i < raw.size();) {
            bool replaced = false;
            for (const auto &e : kEntities) {
                if (raw.compare(i, strlen(e.entity), e.entity) == 0) {
                    out += e.c;
                    i += strlen(e.entity);
                    replaced = true;
                    break;
                }
            }
            if (!replaced)
                out += raw[i++];
        }
        return out;
    }

    std::string name()
    {
        size_t start = at_;
        while (at_ < s_.size() && !isspace(static_cast<unsigned char>(s_[at_])) && s_[at_] != '>' && s_[at_] != '/' &&
               s_[at_] != '=')
            ++at_;
        return s_.substr(start, at_ - start);
    }

    static std::string local(const std::string &qualified)
    {
        size_t colon = qualified.find(':');
        return colon == std::string::npos ? qualified : qualified.substr(colon + 1);
    }

    std::unique_ptr<Element> element()
    {
        if (!starts("<")) {
            fail("no element");
            return nullptr;
        }
        ++at_;
        std::unique_ptr<Element> e(new Element);
        const std::string qualified = name();
        e->name = local(qualified);
        for (;;) {
            skipSpace();
            if (starts("/>")) {
                at_ += 2;
                return e;
            }
            if (starts(">")) {
                ++at_;
                break;
            }
            std::string key = name();
            skipSpace();
            if (key.empty() || !starts("=")) {
                fail("no attribute");
                return nullptr;
            }
            ++at_;
            skipSpace();
            char quote = at_ < s_.size() ? s_[at_] : 0;
            size_t end = quote == '"' || quote == '\'' ? s_.find(quote, at_ + 1) : std::string::npos;
            if (end == std::string::npos) {
                fail("no quoted value");
                return nullptr;
            }
            e->attributes[key] = decoded(s_.substr(at_ + 1, end - at_ - 1));
            at_ = end + 1;
        }
        // Content: text, comments, CDATA and child elements up to the end tag.
        for (;;) {
            size_t lt = s_.find('<', at_);
            if (lt == std::string::npos) {
                fail("no end tag of " + qualified);
                return nullptr;
            }
            e->text += decoded(s_.substr(at_, lt - at_));
            at_ = lt;
            if (starts("</")) {
                at_ += 2;
                if (name() != qualified) {
                    fail("end tag of another element than " + qualified);
                    return nullptr;
                }
                skipSpace();
                if (!starts(">")) {
                    fail("no > of an end tag");
                    return nullptr;
                }
                ++at_;
                return e;
            }
            if (starts("<!--")) {
                skipPast("-->");
            } else if (starts("<![CDATA[")) {
                at_ += 9;
                size_t end = s_.find("]]>", at_);
                if (end == std::string::npos) {
                    fail("no end of CDATA");
                    return nullptr;
                }
                e->text += s_.substr(at_, end - at_);
                at_ = end + 3;
            } else if (starts("<?")) {
                skipPast("?>");
            } else {
                std::unique_ptr<Element> child = element();
                if (!child)
                    return nullptr;
                e->children.push_back(std::move(child));
            }
        }
    }

    const std::string &s_;
    size_t at_ = 0;
    std::string error_;
};

} // namespace

std::string Element::attr(const std::string &key) const
{
    auto it = attributes.find(key);
    return it == attributes.end() ? "" : it->second;
}

const Element *Element::child(const std::string &childName) const
{
    for (const auto &c : children)
        if (c->name == childName)
            return c.get();
    return nullptr;
}

std::vector<const Element *> Element::all(const std::string &childName) const
{
    std::vector<const Element *> out;
    for (const auto &c : children)
        if (c->name == childName)
            out.push_back(c.get());
    return out;
}

std::unique_ptr<Element> parse(const std::string &text, std::string &error)
{
    return Reader(text).document(error);
}

std::unique_ptr<Element> parseFile(const std::string &path, std::string &error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::unique_ptr<Element> root = parse(text.str(), error);
    if (!root)
        error = path + ": " + error;
    return root;
}

} // namespace forumxml
