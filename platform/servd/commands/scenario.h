// SPDX-License-Identifier: MIT
// Scenario files: one command a line, '#' comments, shell-like quoting.
#ifndef VOZIRORUZ_SERVD_SCENARIO_H
#define VOZIRORUZ_SERVD_SCENARIO_H

#include <functional>
#include <string>
#include <vector>

namespace servd {

// Shell-like words of a scenario line: blanks separate, '...' is literal, "..." takes \" and \\,
// a backslash outside quotes takes the next character. False with the reason on a broken line.
bool splitWords(const std::string &line, std::vector<std::string> &words, std::string &error);

// The words as one line that splitWords (and a shell) reads back as the same words: plain words as
// they are, the others in single quotes.
std::string joinWords(const std::vector<std::string> &words);

// The scenario file's text, "-" standard input; false (the reason on stderr) when it cannot be read.
bool readScenario(const std::string &file, std::string &text);
// How messages name the scenario file.
std::string scenarioName(const std::string &file);

// Runs one command of a scenario, given its words and those of the command that follows it (none
// after the last); returns its exit code.
using ScenarioCommand = std::function<int(const std::vector<std::string> &words, const std::vector<std::string> &next)>;

// Plays the text read from file: prints each command as a heading, a blank line, the comment lines
// right above it and "servd-host> WORDS" (the value of a Password masked, control bytes as \xHH),
// and hands its words to command. A comment block that a blank line parts from the next command is
// printed on its own. Stops at the first line that fails and returns its code (2 for a line that
// cannot be split), 0 when every line succeeded.
int playScenario(const std::string &file, const std::string &text, const ScenarioCommand &command);

} // namespace servd

#endif
