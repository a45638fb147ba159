// SPDX-License-Identifier: MIT
// Setting the tables' texts in Markdown and in troff.
#include "reference_text.h"

#include <ctype.h>

namespace reftext {
namespace {

std::string manEscaped(const std::string &text)
{
    std::string out;
    for (char c : text)
        out += c == '-' ? std::string("\\-") : c == '\\' ? std::string("\\e") : std::string(1, c);
    return out;
}

bool isWordChar(char c)
{
    return isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

} // namespace

std::string markdownCell(const std::string &text)
{
    std::string out;
    for (char c : text)
        out += c == '|' ? std::string("\\|") : std::string(1, c);
    return out;
}

std::string manText(const std::string &text)
{
    std::string out;
    bool code = false;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '`') {
            out += code ? "\\fR" : "\\fB";
            code = !code;
        } else if (text[at] == '-' && code) {
            out += "\\-";
        } else if (text[at] == '\\') {
            out += "\\e";
        } else if (!code && text[at] == ' ' && at > 0 && text[at - 1] == '.' && at + 1 < text.size() &&
                   isupper(static_cast<unsigned char>(text[at + 1]))) {
            out += '\n'; // a sentence begins on a line of its own
        } else {
            out += text[at];
        }
    }
    // A line that began with a dot would be read as a request.
    return !out.empty() && (out[0] == '.' || out[0] == '\'') ? "\\&" + out : out;
}

std::string manSynopsis(const std::string &synopsis)
{
    std::string out;
    for (size_t at = 0; at < synopsis.size();) {
        if (!isWordChar(synopsis[at])) {
            out += synopsis[at++];
            continue;
        }
        size_t end = at;
        while (end < synopsis.size() && isWordChar(synopsis[end]))
            ++end;
        const std::string word = synopsis.substr(at, end - at);
        out += (isupper(static_cast<unsigned char>(word[0])) ? "\\fI" : "\\fB") + manEscaped(word) + "\\fR";
        at = end;
    }
    return out;
}

} // namespace reftext
