// SPDX-License-Identifier: MIT
// Reading and playing scenario files.
#include "scenario.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>

namespace servd {
namespace {

// Splits a scenario into lines and words and runs them one by one through a callback. The caller
// loads the text with readScenario and passes it to playScenario, which uses splitWords on each
// line and stops at the first failure; lines before it have already taken effect. Standard output
// is flushed before every error message and before each command, so echoed lines and messages keep
// their order when both streams go to one place.
void complain(const std::string &message)
{
    fflush(stdout);
    fprintf(stderr, "servd-host: %s\n", message.c_str());
}

} // namespace

bool splitWords(const std::string &line, std::vector<std::string> &words, std::string &error)
{
    words.clear();
    std::string word;
    bool inWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        // Set by quotes too, so '' yields an empty word, not none. Pieces that touch join into
        // one: a'b c'"d" becomes the single word "ab cd".
        inWord = true;
        if (c == '\'') {
            size_t end = line.find('\'', i + 1);
            if (end == std::string::npos) {
                error = "unterminated '";
                return false;
            }
            word += line.substr(i + 1, end - i - 1);
            i = end;
        } else if (c == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                // Before any other character the backslash stays in the word: "a\n" in quotes
                // gives a, backslash, n.
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\'))
                    ++i;
                word += line[i];
            }
            if (i >= line.size()) {
                error = "unterminated \"";
                return false;
            }
        } else if (c == '\\') {
            if (i + 1 >= line.size()) {
                error = "a backslash ends the line";
                return false;
            }
            word += line[++i];
        } else {
            word += c;
        }
    }
    if (inWord)
        words.push_back(word);
    return true;
}

bool readScenario(const std::string &file, std::string &text)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        complain("cannot read the scenario " + file + ": " + strerror(errno));
        return false;
    }
    std::ostringstream all;
    // An empty file inserts nothing and leaves text empty, which still counts as read; playing it
    // returns 0.
    all << in.rdbuf();
    text = all.str();
    return true;
}

int playScenario(const std::string &file, const std::string &text,
                 const std::function<int(const std::vector<std::string> &)> &command)
{
    std::istringstream lines(text);
    std::string line;
    // The number advances for skipped lines as well, so messages give the line as an editor counts
    // it.
    for (size_t number = 1; std::getline(lines, line); ++number) {
        size_t first = line.find_first_not_of(" \t\r");
        // Only a '#' that is first on its line starts a comment; later ones belong to words.
        // Skipping blank lines also means that command never gets an empty list.
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::vector<std::string> words;
        std::string error;
        if (!splitWords(line, words, error)) {
            complain(file + ":" + std::to_string(number) + ": " + error);
            return 2;
        }
        printf("servd-host> %s\n", line.c_str() + first);
        fflush(stdout);
        int rc = command(words);
        if (rc != 0) {
            complain(file + ":" + std::to_string(number) + ": stopped, the command failed");
            return rc;
        }
    }
    return 0;
}

} // namespace servd
