// Blank tests, trimming, a reader of space-separated (optionally quoted) words, and byte widening.
#pragma once

// White space is the C locale's: blank, tab, LF, VT, FF and CR.
bool isSpaceChar(int c);
// True for null and for a text of white space only ("" is blank).
bool strIsBlank(const char* text);
// The first character of text that is not white space.
const char* strSkipSpaces(const char* text);
char* strSkipSpaces(char* text);
// Overwrites trailing white space of *text with zero bytes, never before its first character.
int strTrimTrailingSpaces(char** text);
// True when every character is an ASCII letter or digit ("" counts as true).
bool strIsAlnum(const char* text);

// The word reader keeps one process-wide cursor (not reentrant); it cuts the text in place.
void wordReaderInit(char* text);
void wordReaderClear();
// The next word, or null when the text is used up. Only the blank separates words, so two
// blanks in a row give an empty word; a word opening with '"' runs to the next '"' (or to the
// end of the text when none follows) and the blanks after it are skipped.
char* wordReaderNext();
// The next word through atoi / atof: 1, or 0 when there is no word.
int wordReaderGetInt(int* value);
int wordReaderGetFloat(float* value);
// Skips blank words, then gives the next one without leading and trailing white space.
int wordReaderGetLine(char** line);

// Widens each byte (its value 0..255) to a 16-bit character and terminates; returns the count.
int strToWide(char16_t* out, const char* text);
// The same, writing at most limit characters before the terminator.
int strToWideN(char16_t* out, const char* text, int limit);
