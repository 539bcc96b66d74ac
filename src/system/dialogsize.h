// Text measures that the dialogs use to size their windows to the message they show.
#pragma once

#include <string>

// 1 plus the number of line feeds (an empty or null text has one line).
int countLines(const char* text);
// The length of the longest run of characters between spaces (only ' ' separates); 0 for an
// empty or null text.
int longestWordLen(const char* text);
// How many leading bytes of the text a dialog keeps when it holds at most max bytes: all of
// it when it fits, else as many as fit without cutting a character in two.
int dialogTextFitLength(const char* text, int max);
// The text with its lines broken at blanks so that none is longer than columns bytes (a word
// longer than that stands on a line of its own): a desktop box that does not wrap stays within
// the screen and shows both ends of each line.
std::string dialogWrapLines(const char* text, int columns);
