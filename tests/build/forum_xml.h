// SPDX-License-Identifier: MIT
// A reader of the Forum's XML files, enough for their data-model definitions: elements with their
// attributes, children and text; comments, processing instructions and the document type skipped.
// Not a validating parser: xmllint checks what must be valid.
#ifndef VOZIRORUZ_TESTS_FORUM_XML_H
#define VOZIRORUZ_TESTS_FORUM_XML_H

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace forumxml {

struct Element {
    std::string name; // without its namespace prefix
    std::map<std::string, std::string> attributes;
    std::vector<std::unique_ptr<Element>> children;
    std::string text; // the character data directly inside, entities replaced

    // The attribute's value; "" when absent.
    std::string attr(const std::string &key) const;
    bool has(const std::string &key) const { return attributes.count(key) != 0; }
    // The first child of that name; null when none.
    const Element *child(const std::string &childName) const;
    std::vector<const Element *> all(const std::string &childName) const;
};

// The document's root element; null, with error set, when the text is no XML it can read.
std::unique_ptr<Element> parse(const std::string &text, std::string &error);
std::unique_ptr<Element> parseFile(const std::string &path, std::string &error);

} // namespace forumxml

#endif
