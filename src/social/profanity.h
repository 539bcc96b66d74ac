// The profanity word lists of the current language: the bad-word set (kept only in scrambled
// form) and the protected-name list, loaded into the text utilities' checks (font/smfutil.h).
#pragma once

#include <string>
#include <vector>

#include "core/stashtable.h"

inline constexpr int kProfanityInitialSize = 1000;

// Reads a word list held in text (changed in place: every listed word is scrambled there, so no
// plain copy stays behind) into set: the first token of each line that a carriage return or a
// line feed ends; a last line without an end is not read, nor lines whose token begins with
// "//". Returns the words added.
int profanityReadWords(StashTable set, char* text);
// Appends every ended line of text that is not empty and does not begin with "//".
void profanityReadPhrases(std::vector<std::string>* out, const char* text);

// Loads "/texts/<language>/cebsnar.txt" and "copyright.txt" of the current language, adding to
// what earlier loads read, and hands both lists to the checks. Missing files add nothing.
void profanityLoad();
// The set and the phrase list as loaded so far (the set is null before the first load).
StashTable profanityLoadedWords();
const std::vector<std::string>& profanityLoadedPhrases();
// Forgets both lists (the checks then accept everything).
void profanityResetForTests();
