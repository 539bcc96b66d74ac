// Text routines around formatted text: plain text made into SMF source that shows exactly that
// text, blank-keeping encoding, entity decoding, and the profanity filter.
#pragma once

#include "core/stashtable.h"

#include <string>
#include <vector>

struct SMFBlock;

// The text with "%", "&", "<" and ">" as entities.
std::string smfEscapeForDisplay(const std::string& text);
// Every second blank of a run, "%", "<", ">" and every "&" that begins no entity become
// entities.
std::string smfEncodeSpaces(const std::string& text);
// One pass: the five entities back into their characters; the EString form works in place.
std::string smfDecodeEntities(const std::string& text);
void smf_DecodeEntities(char** str);
// Whether text may stand as a link's argument: nothing in it can end the link, start a tag or
// reach the command line (quotes, markup, escapes, "$$" variables, control characters).
bool smfLinkArgSafe(const char* text);

void smf_ReplaceSourceText(SMFBlock* block, const char* text, bool escape);
void smf_InsertSourceText(SMFBlock* block, int position, const char* text, bool escape);
void strReplaceChars(char* text, const char* set, char character);

// ---- Profanity
// buffer holds length + 1 bytes.
void profanityFoldLeet(const char* word, int length, char* buffer);
// At most limit bytes written, then a terminator (output holds limit + 1); output may be word.
void profanityEncodeWord(const char* word, char* output, int limit);
// The word set in stored form, owned by the chat module; null: no word is bad.
void profanitySetWordSet(StashTable set);
StashTable profanityWordSet();
// Adds a word in its stored form (what the chat module's loaders call).
void profanityAddWord(StashTable set, const char* word);
// The phrase list; null: no phrase is forbidden. The list is copied.
void profanitySetPhrases(const std::vector<std::string>* phrases);

bool profanityIsBadWord(int length, const char* word);
const char* profanityContainsBadWord(const char* text);
const char* profanityFirstBadWord(const char* text);
const char* profanityCheckText(const char* text);
int profanityCensor(char* text);
