// The profanity word lists: reading, scrambling and handing them to the text checks.
#include "social/profanity.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/language/locale.h"
#include "file/file.h"
#include "font/smfutil.h"

namespace {

StashTable g_words = nullptr;
std::vector<std::string> g_phrases;

bool lineEnd(char c) { return c == '\r' || c == '\n'; }

// Calls fn(line, length) for every line of text that ends in a carriage return or a line feed.
// Either ends a line: lists saved with line feeds alone are as common as the two together.
template <typename Fn>
void forEachEndedLine(char* text, Fn fn) {
    char* p = text;
    while (*p && lineEnd(*p)) ++p;
    while (*p) {
        char* end = p;
        while (*end && !lineEnd(*end)) ++end;
        if (!*end) return;  // the text after the last line end is not a line
        char* next = end;
        while (*next && lineEnd(*next)) ++next;
        fn(p, size_t(end - p));
        p = next;
    }
}

bool tokenSeparator(char c) { return c == ' ' || c == '\t' || lineEnd(c); }

std::string listPath(const char* file) {
    return std::string("/texts/") + locGetName(locGetRegistryLocale()) + "/" + file;
}

char* readList(const char* file) { return static_cast<char*>(fileAlloc(listPath(file).c_str(), nullptr)); }

}  // namespace

int profanityReadWords(StashTable set, char* text) {
    if (!set || !text) return 0;
    int added = 0;
    forEachEndedLine(text, [&](char* line, size_t length) {
        size_t at = 0;
        while (at < length && tokenSeparator(line[at])) ++at;
        size_t end = at;
        while (end < length && !tokenSeparator(line[end])) ++end;
        if (end == at) return;
        char* token = line + at;
        const int tokenLength = int(end - at);
        if (tokenLength >= 2 && token[0] == '/' && token[1] == '/') return;
        // Scrambled in place and keyed by those bytes: the plain word never leaves the file text.
        const char kept = token[tokenLength];
        profanityEncodeWord(token, token, tokenLength);
        const size_t keyLength = std::strlen(token);
        if (keyLength > 0 && stashAddInt(set, token, 1, false)) ++added;
        std::memset(token, 0, keyLength);
        token[tokenLength] = kept;
    });
    return added;
}

void profanityReadPhrases(std::vector<std::string>* out, const char* text) {
    if (!out || !text) return;
    std::string copy(text);
    forEachEndedLine(copy.data(), [&](char* line, size_t length) {
        if (length == 0 || (length >= 2 && line[0] == '/' && line[1] == '/')) return;
        out->emplace_back(line, length);
    });
}

void profanityLoad() {
    if (!g_words)
        g_words = stashTableCreateWithStringKeys(kProfanityInitialSize, kStashCreateCopyKeys | kStashCreateCaseSensitive,
                                                 __FILE__, __LINE__);
    if (char* words = readList("cebsnar.txt")) {
        profanityReadWords(g_words, words);
        free(words);
    }
    if (char* phrases = readList("copyright.txt")) {
        profanityReadPhrases(&g_phrases, phrases);
        free(phrases);
    }
    profanitySetWordSet(g_words);
    profanitySetPhrases(&g_phrases);
}

StashTable profanityLoadedWords() { return g_words; }
const std::vector<std::string>& profanityLoadedPhrases() { return g_phrases; }

void profanityResetForTests() {
    profanitySetWordSet(nullptr);
    profanitySetPhrases(nullptr);
    if (g_words) stashTableDestroy(g_words);
    g_words = nullptr;
    g_phrases.clear();
}
