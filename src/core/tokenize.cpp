// Splitting lines into words in place: the tokenizers of command and data lines.
#include "core/tokenize.h"

#include <cstddef>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\0' || c == '\r' || c == '\n'; }

// Cuts the line end at p and answers where the next line starts (null at the end of the text).
char* cutLineEnd(char* p) {
    if (*p == '\0') return nullptr;
    char* next = p + 1;
    if (p[0] == '\r' && p[1] == '\n') next = p + 2;
    *p = '\0';
    return *next ? next : nullptr;
}

}  // namespace

int tokenizeLine(char* text, char** words, int maxWords, char** rest) {
    if (!text) return 0;
    int found = 0;
    char* p = text;
    for (;;) {
        while (isBlank(*p)) ++p;
        if (isLineEnd(*p)) break;
        char* word;
        if (*p == '"') {
            word = ++p;
            while (*p != '"' && !isLineEnd(*p)) ++p;
            if (*p != '"') {
                if (rest) *rest = nullptr;
                if (maxWords > 0) words[0] = nullptr;
                return 0;
            }
            *p++ = '\0';
        } else {
            word = p;
            while (!isBlank(*p) && !isLineEnd(*p)) ++p;
            if (isBlank(*p)) *p++ = '\0';
        }
        if (found < maxWords) words[found] = word;
        ++found;
        if (isLineEnd(*p)) break;
    }
    // The character that ended the last unquoted word may be the line end itself.
    char* next = cutLineEnd(p);
    if (rest) *rest = next;
    int count = found < maxWords ? found : maxWords;
    if (count < maxWords) words[count] = nullptr;
    return count;
}

int tokenizeLineQuoted(int maxWords, char* text, char** words) {
    int count = tokenizeLine(text, words, maxWords, nullptr);
    for (int i = 0; i < count; ++i) {
        char* w = words[i];
        bool needsQuotes = (*w == '\0');
        std::size_t len = 0;
        for (; w[len]; ++len)
            if (isBlank(w[len])) needsQuotes = true;
        // Only a word that was quoted in the text has its quotes around it to restore; the
        // byte after the closing quote must be free to take the new terminator.
        if (!needsQuotes || w == text || w[-1] != '"') continue;
        char after = w[len + 1];
        if (!(after == '\0' || isBlank(after))) continue;
        w[len] = '"';
        w[len + 1] = '\0';
        words[i] = w - 1;
    }
    return count;
}
