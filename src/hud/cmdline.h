// Console lines built from other players' names, handles and channel names. The command parser
// splits a line at "$$" outside double quotes and a double quote ends a word, so a name that
// holds either would run commands of its own as the player: every argument stands in double
// quotes, and one holding a double quote, "$$" or a control character is refused.
#pragma once

#include <initializer_list>
#include <string>

// Whether the text may stand as one double-quoted console argument.
bool cmdArgSafe(const char* text);
// verb, then each argument in double quotes, separated by single blanks. False, with out
// emptied, when an argument is null or refused.
bool cmdLineBuild(std::string* out, const char* verb, std::initializer_list<const char*> args);
// Builds the line and runs it through the console parser; false when refused (nothing runs).
bool cmdLineRun(const char* verb, std::initializer_list<const char*> args);
// Tests: lines go to fn instead of the console parser (null: the parser again).
void cmdLineSetRunnerForTests(void (*fn)(const char* line));
