// Blank tests, trimming, a reader of space-separated (optionally quoted) words, and byte widening.
#include "system/wordread.h"

#include <cstdlib>

namespace {

// The reader's text is shared by the whole process, like the interface code that drives it.
char* g_wordCursor = nullptr;

bool isAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

bool isSpaceChar(int c) {
    // A plain char may be signed, so a byte such as 0xE9 can arrive as -23; the mask brings it
    // back to 233.
    unsigned char b = static_cast<unsigned char>(c & 0xFF);
    return b == ' ' || (b >= '\t' && b <= '\r');
}

bool strIsBlank(const char* text) {
    if (!text) return true;
    while (*text) {
        if (!isSpaceChar(*text)) return false;
        ++text;
    }
    return true;
}

const char* strSkipSpaces(const char* text) {
    while (*text && isSpaceChar(*text)) ++text;
    return text;
}

char* strSkipSpaces(char* text) {
    return const_cast<char*>(strSkipSpaces(static_cast<const char*>(text)));
}

int strTrimTrailingSpaces(char** text) {
    if (!text || !*text) return 0;
    char* start = *text;
    // The bound on start lets a text of blanks alone shrink to "".
    char* end = start;
    while (*end) ++end;
    while (end > start && isSpaceChar(end[-1])) *--end = '\0';
    return 0;
}

bool strIsAlnum(const char* text) {
    for (; *text; ++text) {
        if (!isAsciiAlnum(static_cast<unsigned char>(*text))) return false;
    }
    return true;
}

// The text must stay writable and alive while its words are in use, since they point into it.
void wordReaderInit(char* text) { g_wordCursor = text; }

void wordReaderClear() { g_wordCursor = nullptr; }

// For example, `a  "b c" d` gives a, an empty word, b c, d, then null.
char* wordReaderNext() {
    char* p = g_wordCursor;
    // At the end the cursor stays put, so further calls keep answering null.
    if (!p || !*p) return nullptr;
    char* word;
    if (*p == '"') {
        word = ++p;
        while (*p && *p != '"') ++p;
        if (*p) {
            *p++ = '\0';
            while (*p == ' ') ++p;
        }
        // Without a closing quote the cursor rests at the end, so the word comes only once.
    } else {
        word = p;
        while (*p && *p != ' ') ++p;
        // Without a blank, p stays on the terminator; stepping past it would make the next call
        // read beyond the text.
        if (*p) *p++ = '\0';
    }
    g_wordCursor = p;
    return word;
}

int wordReaderGetInt(int* value) {
    char* word = wordReaderNext();
    if (!word) return 0;
    *value = std::atoi(word);
    return 1;
}

int wordReaderGetFloat(float* value) {
    char* word = wordReaderNext();
    // Without a word, *value keeps what the caller put there.
    if (!word) return 0;
    *value = static_cast<float>(std::atof(word));
    return 1;
}

int wordReaderGetLine(char** line) {
    char* word;
    do {
        word = wordReaderNext();
        if (!word) return 0;
    } while (strIsBlank(word));
    word = strSkipSpaces(word);
    // Trimming writes inside this word, behind the cursor, so later words are untouched.
    strTrimTrailingSpaces(&word);
    *line = word;
    return 1;
}

int strToWide(char16_t* out, const char* text) {
    int n = 0;
    // Going through unsigned char avoids sign extension: 0xE9 becomes 0x00E9, not 0xFFE9.
    for (; text[n]; ++n) out[n] = static_cast<unsigned char>(text[n]);
    out[n] = 0;
    return n;
}

int strToWideN(char16_t* out, const char* text, int limit) {
    int n = 0;
    for (; n < limit && text[n]; ++n) out[n] = static_cast<unsigned char>(text[n]);
    // out needs limit + 1 elements: "abcd" with limit 3 puts the terminator in out[3].
    out[n] = 0;
    return n;
}
