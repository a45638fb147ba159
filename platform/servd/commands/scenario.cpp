// SPDX-License-Identifier: MIT
// Reading and playing scenario files.
#include "scenario.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "model/model_store.h"
#include "requests.h"

namespace servd {
namespace {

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

std::string joinWords(const std::vector<std::string> &words)
{
    std::string line;
    for (const std::string &word : words) {
        bool plain = !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                             "0123456789-_./=:@+,") == std::string::npos;
        std::string quotedWord = "'";
        for (char c : word)
            quotedWord += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += (line.empty() ? "" : " ") + (plain ? word : quotedWord + "'");
    }
    return line;
}

std::string scenarioName(const std::string &file)
{
    return file == "-" ? "(standard input)" : shownBytes(file);
}

bool readScenario(const std::string &file, std::string &text)
{
    std::ostringstream all;
    if (file == "-") {
        all << std::cin.rdbuf();
    } else {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            complain("cannot read the scenario " + shownBytes(file) + ": " + strerror(errno));
            return false;
        }
        all << in.rdbuf();
    }
    text = all.str();
    return true;
}

int playScenario(const std::string &file, const std::string &text, const ScenarioCommand &command)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    auto isCommand = [](const std::string &line) {
        size_t first = line.find_first_not_of(" \t\r");
        return first != std::string::npos && line[first] != '#';
    };
    // The comment lines read since the last command or blank line, and whether anything was shown
    // yet: each block is set off from what came before by a blank line.
    std::string comments;
    bool shownAny = false;
    auto show = [&](const std::string &block) {
        // One write, so that what the daemon prints meanwhile comes before or after it, not inside.
        fputs(((shownAny ? "\n" : "") + block).c_str(), stdout);
        fflush(stdout);
        shownAny = true;
    };
    for (size_t at = 0; at < lines.size(); ++at) {
        const std::string &line = lines[at];
        const size_t number = at + 1;
        size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos && line[first] == '#') {
            comments += shownBytes(line.substr(first)) + "\n";
            continue;
        }
        if (first == std::string::npos) {
            // A comment that a blank line parts from the next command is shown on its own.
            if (!comments.empty())
                show(comments);
            comments.clear();
            continue;
        }
        std::vector<std::string> words;
        std::string error;
        if (!splitWords(line, words, error)) {
            complain(scenarioName(file) + ":" + std::to_string(number) + ": " + error);
            return 2;
        }
        // Each word as the shell would read it back, but a masked value is left out of the quoting.
        std::string shown;
        for (const std::string &word : words) {
            std::string masked = maskedAssignment(word);
            size_t keep = masked == word ? masked.size() : masked.find('=') + 1;
            shown += (shown.empty() ? "" : " ") + joinWords({masked.substr(0, keep)}) + masked.substr(keep);
        }
        // The next command, as far as its line can be read (a broken one fails when it is reached).
        std::vector<std::string> next;
        size_t after = at + 1;
        while (after < lines.size() && !isCommand(lines[after]))
            ++after;
        if (after < lines.size() && !splitWords(lines[after], next, error))
            next.clear();
        // The step's heading: the comment right above it, then the command.
        show(comments + "servd-host> " + shownBytes(shown) + "\n");
        comments.clear();
        int rc = command(words, next);
        if (rc != 0) {
            complain(scenarioName(file) + ":" + std::to_string(number) + ": stopped, the command failed");
            return rc;
        }
    }
    if (!comments.empty())
        show(comments);
    return 0;
}

} // namespace servd
