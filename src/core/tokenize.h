// Splitting lines into words in place: the tokenizers of command and data lines, and the small
// text and number helpers that data-file readers use beside them.
#pragma once

#include <cstdarg>
#include <cstdint>

// Splits the first line of text into at most maxWords words, cutting the text with NULs.
// Blanks and tabs separate words; a word starting with '"' runs to the next '"' (quotes
// removed). The line ends at CR, LF, CR LF or the terminator. *rest (when rest is not null)
// gets the start of the next line, or null at the end of the text. An unclosed quote gives 0
// words and a null rest; a null text gives 0 and leaves *rest alone.
int tokenizeLine(char* text, char** words, int maxWords, char** rest);

// tokenizeLine, then every word that is empty or holds a blank or tab is put back between
// double quotes in place, so the words can be joined into a command line again.
int tokenizeLineQuoted(int maxWords, char* text, char** words);

// The words tokenizeNextLine fills at most.
inline constexpr int kTokenizeNextLineMaxWords = 100;
// strParseFirstInt reads at most this many characters of digits (and a sign).
inline constexpr int kParseFirstIntMaxChars = 31;
// findKeywordValue's string starts with this capacity.
inline constexpr int kKeywordValueCapacity = 512;

// Cuts the first line off (CR, LF or CR LF; *rest as with tokenizeLine) and splits it with
// strTokQuoted into at most kTokenizeNextLineMaxWords words; answers the count. The word
// cursor is the calling thread's own (strTokQuotedStatic continues from it).
int tokenizeNextLine(char* text, char** words, char** rest, const char* separators,
                     const char* terminators);

// strtok through a cursor: skips separators; a token that starts with '"' runs to the next '"'
// (the quotes not included), any other to the next terminator character. The character that
// ends the token becomes NUL and the cursor moves past it. Null at the end. A null text
// continues from *cursor.
char* strTokQuoted(const char* separators, char* text, char** cursor, const char* terminators);
// A byte set made once, for a scanner that runs often with the same set: the byte at hand is
// then answered by a bit, not by a walk over the set's text. The string end is never a member.
class TokenSet {
public:
    explicit TokenSet(const char* bytes);  // null: the empty set
    bool has(char c) const {
        const unsigned u = static_cast<unsigned char>(c);
        return (bits_[u >> 6] >> (u & 63)) & 1;
    }
    const char* text() const { return text_; }

private:
    const char* text_;
    unsigned long long bits_[4] = {};
};
// strTokQuoted over sets made beforehand.
char* strTokQuotedIn(const TokenSet& separators, char* text, char** cursor,
                     const TokenSet& terminators);
// strTokQuoted through the calling thread's cursor of tokenizeNextLine.
char* strTokQuotedStatic(const char* separators, char* text, const char* terminators);
// strtok with the caller's cursor: skips delimiters, cuts at the next one; null at the end.
char* strTokWithCursor(char* text, char** cursor, const char* delimiters);
// Skips blanks and LFs, then answers the text up to the next LF (cut); null at the end.
char* strNextLine(char** cursor);
// A token from the cursor to the first delimiter (delimiters are not skipped first, so two in
// a row give an empty token); the delimiter becomes NUL and the cursor moves past it. At the
// end of the text the cursor stays on the terminator; null once the cursor stands there.
char* strSep(char** cursor, const char* delimiters);
// strSep that also stores the character that ended the token (0 at the end of the text).
char* strSepWithDelimiter(char** cursor, const char* delimiters, char* ended);

// Splits the string at blanks into a list of words owned by the calling thread and emptied by
// the next call (an EArray of texts). A double-quoted part may hold blanks; without keepQuotes
// the quotes are left out, with it they stay and a missing closing quote is added.
char** tokenizeQuotedToList(const char* text, bool keepQuotes);

// The first position of part in text, ASCII letters compared without case; an empty part
// matches at the start; null when absent or for a null argument.
const char* strstri(const char* text, const char* part);
char* strstri(char* text, const char* part);

// The value on the first line of the form "keyword value" (keyword without case after blanks
// and tabs, then exactly one blank); a value that starts with '"' runs to the next '"'. Lines
// end at LF. The text lies in a string of the calling thread that the next call empties; ""
// when no line matches.
const char* findKeywordValue(const char* text, const char* keyword);

// The digits of the whole text taken together (at most kParseFirstIntMaxChars characters),
// negative when a '-' stands directly before the first of them; 0 when there is none. Values
// beyond the int range give INT_MAX or INT_MIN.
int strParseFirstInt(const char* text);
// Decimal text with ',' before every group of three digits; out holds at least 16 bytes (27
// for the 64-bit form).
char* intToStrWithCommas(int value, char* out);
char* int64ToStrWithCommas(int64_t value, char* out);
// The same in a buffer of the calling thread that the next call overwrites.
const char* intToStrWithCommasStatic(int value);
void strReverseN(char* text, int n);
// The number of zero bits below the lowest set bit; 0 for 0.
int lowestSetBitIndex(uint32_t value);
// Plain decimals ("-12.5", comments after '#' or '/') without the runtime's parser; other
// forms are reported and go to the runtime's parser. An empty text gives 0.
double simpleatof(const char* text);

// The runtime's printf, only when flag is not 0; 0 when nothing is printed.
int printfIf(int flag, const char* format, ...) __attribute__((format(printf, 2, 3)));
int vprintfIf(int flag, const char* format, va_list args);
