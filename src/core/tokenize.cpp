// Splitting lines into words in place: the tokenizers of command and data lines, and the small
// text and number helpers that data-file readers use beside them.
#include "core/tokenize.h"

#include "core/earray.h"
#include "core/estring.h"
#include "core/nocase.h"
#include "system/strprintf.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// Scans over and up to a set of bytes go through the C library's span functions, which take a
// word of text at a time (command lines scan every character of a word). A null set is empty.
size_t spanUntil(const char* p, const char* set) {
    return set ? std::strcspn(p, set) : std::strlen(p);
}
// Most words start at once: a look at the first byte spares the call.
size_t spanOf(const char* p, const char* set) {
    if (!set) return 0;
    const char* s = set;
    while (*s && *s != *p) ++s;
    return *s ? std::strspn(p, set) : 0;
}
size_t spanOf(const char* p, const TokenSet& set) {
    return set.has(*p) ? std::strspn(p, set.text()) : 0;
}
size_t spanUntil(const char* p, const TokenSet& set) { return spanUntil(p, set.text()); }

// The word cursor that tokenizeNextLine and strTokQuotedStatic share.
thread_local char* t_nextLineCursor = nullptr;

// The words of tokenizeQuotedToList, owned here until the next call.
struct WordList {
    char** words = nullptr;
    void clear() {
        for (int i = 0; i < eaSize(&words); ++i) estrDestroy(&words[i]);
        eaSetSize(&words, 0);
    }
    ~WordList() {
        clear();
        eaDestroy(&words);
    }
};
thread_local WordList t_wordList;

struct KeywordValue {
    char* text = nullptr;
    ~KeywordValue() { estrDestroy(&text); }
};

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

int tokenizeNextLine(char* text, char** words, char** rest, const char* separators,
                     const char* terminators) {
    if (!text) return 0;
    char* end = text + std::strcspn(text, "\r\n");
    char* next = cutLineEnd(end);
    if (rest) *rest = next;
    int count = 0;
    for (char* word = strTokQuoted(separators, text, &t_nextLineCursor, terminators);
         word && count < kTokenizeNextLineMaxWords;
         word = strTokQuoted(separators, nullptr, &t_nextLineCursor, terminators))
        words[count++] = word;
    return count;
}

namespace {

// Where the next token of a strtok-style scan starts, after the skipped separators; null (with
// the cursor left at the end) when none is left.
template <class Set>
char* tokenStart(char* text, char** cursor, const Set& separators) {
    if (!cursor) return nullptr;
    char* p = text ? text : *cursor;
    if (!p) return nullptr;
    p += spanOf(p, separators);
    if (!*p) {
        *cursor = p;
        return nullptr;
    }
    return p;
}

template <class Set>
char* tokQuoted(const Set& separators, char* text, char** cursor, const Set& terminators) {
    char* p = tokenStart(text, cursor, separators);
    if (!p) return nullptr;
    char* token = p;
    char* end;
    if (*p == '"') {
        token = p + 1;
        end = std::strchr(token, '"');
    } else {
        end = p + spanUntil(p, terminators);
        if (!*end) {
            *cursor = end;  // the word runs to the end of the text
            return token;
        }
    }
    if (end) {
        *end = '\0';
        *cursor = end + 1;
    } else {
        *cursor = token + std::strlen(token);
    }
    return token;
}

}  // namespace

TokenSet::TokenSet(const char* bytes) : text_(bytes) {
    for (; bytes && *bytes; ++bytes) {
        const unsigned c = static_cast<unsigned char>(*bytes);
        bits_[c >> 6] |= 1ull << (c & 63);
    }
}

char* strTokQuoted(const char* separators, char* text, char** cursor, const char* terminators) {
    return tokQuoted(separators, text, cursor, terminators);
}

char* strTokQuotedIn(const TokenSet& separators, char* text, char** cursor,
                     const TokenSet& terminators) {
    return tokQuoted(separators, text, cursor, terminators);
}

char* strTokQuotedStatic(const char* separators, char* text, const char* terminators) {
    return strTokQuoted(separators, text, &t_nextLineCursor, terminators);
}

char* strTokWithCursor(char* text, char** cursor, const char* delimiters) {
    char* p = tokenStart(text, cursor, delimiters);
    if (!p) return nullptr;
    char* token = p;
    p += spanUntil(p, delimiters);
    if (*p) *p++ = '\0';
    *cursor = p;
    return token;
}

char* strNextLine(char** cursor) {
    if (!cursor || !*cursor) return nullptr;
    char* p = *cursor;
    while (*p == ' ' || *p == '\n') ++p;
    if (!*p) {
        *cursor = p;
        return nullptr;
    }
    char* line = p;
    char* lf = std::strchr(p, '\n');
    if (lf) {
        *lf = '\0';
        *cursor = lf + 1;
    } else {
        *cursor = p + std::strlen(p);
    }
    return line;
}

char* strSepWithDelimiter(char** cursor, const char* delimiters, char* ended) {
    if (!cursor || !*cursor || !**cursor) return nullptr;
    char* token = *cursor;
    char* p = token + spanUntil(token, delimiters);
    if (ended) *ended = *p;
    if (*p) *p++ = '\0';
    *cursor = p;
    return token;
}

char* strSep(char** cursor, const char* delimiters) {
    return strSepWithDelimiter(cursor, delimiters, nullptr);
}

char** tokenizeQuotedToList(const char* text, bool keepQuotes) {
    t_wordList.clear();
    if (!text) return t_wordList.words;
    const char* p = text;
    for (;;) {
        while (*p == ' ') ++p;
        if (!*p) break;
        char* word = nullptr;
        estrCreate(&word);
        bool quoted = false;
        for (; *p && (quoted || *p != ' '); ++p) {
            if (*p == '"') {
                quoted = !quoted;
                if (!keepQuotes) continue;
            }
            estrAppendChar(&word, *p);
        }
        if (quoted && keepQuotes) estrAppendChar(&word, '"');
        eaPush(&t_wordList.words, word);
    }
    return t_wordList.words;
}

const char* strstri(const char* text, const char* part) {
    if (!text || !part) return nullptr;
    size_t n = std::strlen(part);
    for (const char* p = text;; ++p) {
        if (nocase::compareN(p, part, n) == 0) return p;
        if (!*p) return nullptr;
    }
}

char* strstri(char* text, const char* part) {
    return const_cast<char*>(strstri(static_cast<const char*>(text), part));
}

const char* findKeywordValue(const char* text, const char* keyword) {
    thread_local KeywordValue value;
    if (!value.text) estrCreateWithCapacity(&value.text, kKeywordValueCapacity);
    estrClear(&value.text);
    if (!text || !keyword) return value.text;
    size_t keywordLength = std::strlen(keyword);
    for (const char* line = text;;) {
        const char* p = line;
        while (*p == ' ' || *p == '\t') ++p;
        // The keyword must be followed by the first blank after it, so "title" does not take
        // the value of "titles".
        if (nocase::compareN(p, keyword, keywordLength) == 0 && std::strchr(p, ' ') == p + keywordLength) {
            const char* start = p + keywordLength + 1;
            if (*start == '"') ++start;
            const char* end = start + std::strcspn(start, "\n\"");
            estrAppendBytes(&value.text, start, int(end - start));
            break;
        }
        line = std::strchr(line, '\n');
        if (!line) break;
        ++line;
    }
    return value.text;
}

int strParseFirstInt(const char* text) {
    if (!text) return 0;
    char digits[kParseFirstIntMaxChars + 1];
    int n = 0;
    for (const char* p = text; *p && n < kParseFirstIntMaxChars; ++p) {
        if (*p < '0' || *p > '9') continue;
        if (n == 0 && p > text && p[-1] == '-') digits[n++] = '-';
        if (n < kParseFirstIntMaxChars) digits[n++] = *p;
    }
    digits[n] = '\0';
    // The Windows runtime's atoi saturates where glibc's overflows.
    long long value = std::strtoll(digits, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

char* int64ToStrWithCommas(int64_t value, char* out) {
    if (!out) return out;
    char digits[24];
    bool negative = value < 0;
    uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    int n = 0;
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    char* o = out;
    if (negative) *o++ = '-';
    for (int i = n - 1; i >= 0; --i) {
        *o++ = digits[i];
        if (i > 0 && i % 3 == 0) *o++ = ',';
    }
    *o = '\0';
    return out;
}

char* intToStrWithCommas(int value, char* out) { return int64ToStrWithCommas(value, out); }

const char* intToStrWithCommasStatic(int value) {
    thread_local char buffer[16];
    return intToStrWithCommas(value, buffer);
}

void strReverseN(char* text, int n) {
    if (!text || n <= 1) return;
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        char c = text[i];
        text[i] = text[j];
        text[j] = c;
    }
}

int lowestSetBitIndex(uint32_t value) {
    if (!value) return 0;
    int index = 0;
    while (!(value & 1u)) {
        value >>= 1;
        ++index;
    }
    return index;
}

double simpleatof(const char* text) {
    if (!text || !*text) return 0;
    const char* p = text;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    double value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + (*p - '0');
    if (*p == '.') {
        double place = 1;
        for (++p; *p >= '0' && *p <= '9'; ++p) {
            place *= 0.1;
            value += (*p - '0') * place;
        }
        // "1.5e0" as some exporters write it; a real exponent needs the runtime.
        if (*p == 'e') {
            if (std::strtol(p + 1, nullptr, 10) != 0) return std::atof(text);
            p += std::strlen(p);
        }
    }
    if (*p && *p != '#' && *p != '/') {
        consolePrintf("Bad string passed to simpleatof(): %s\n", text);
        return std::atof(text);
    }
    return negative ? -value : value;
}

int vprintfIf(int flag, const char* format, va_list args) {
    if (!flag || !format) return 0;
    return std::vprintf(format, args);
}

int printfIf(int flag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vprintfIf(flag, format, args);
    va_end(args);
    return n;
}
