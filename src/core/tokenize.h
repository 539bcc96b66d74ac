// Splitting lines into words in place: the tokenizers of command and data lines.
#pragma once

// Splits the first line of text into at most maxWords words, cutting the text with NULs.
// Blanks and tabs separate words; a word starting with '"' runs to the next '"' (quotes
// removed). The line ends at CR, LF, CR LF or the terminator. *rest (when rest is not null)
// gets the start of the next line, or null at the end of the text. An unclosed quote gives 0
// words and a null rest; a null text gives 0 and leaves *rest alone.
int tokenizeLine(char* text, char** words, int maxWords, char** rest);

// tokenizeLine, then every word that is empty or holds a blank or tab is put back between
// double quotes in place, so the words can be joined into a command line again.
int tokenizeLineQuoted(int maxWords, char* text, char** words);
