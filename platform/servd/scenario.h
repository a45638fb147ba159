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

// The scenario file's text; false (the reason on stderr) when it cannot be read.
bool readScenario(const std::string &file, std::string &text);

// Plays the text read from file: prints each command line as "servd-host> LINE" and hands its words
// to command, which returns the exit code. Stops at the first line that fails and returns its code
// (2 for a line that cannot be split), 0 when every line succeeded.
int playScenario(const std::string &file, const std::string &text,
                 const std::function<int(const std::vector<std::string> &)> &command);

} // namespace servd

#endif
