/*
 * Turns text into markup entities and back, edits a block's source text, and finds or masks bad
 * words. A word is lower-cased, masked and looked up in the installed set, then looked up again
 * with look-alike characters folded to letters; a bit filter rebuilt from the set can rule it out
 * before either lookup. The phrase list is checked apart from this, on plain text. The set,
 * phrases and filter are globals that the profanity functions share, so the set must be installed
 * before words are found.
 */
#include "font/smfutil.h"

#include "core/estring.h"
#include "core/stringutil.h"
#include "font/smf.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// length must equal the byte count of name, as the comparison reads that many without looking for
// a terminator.
struct Entity {
    const char* name;
    int length;
    char character;
};
// Decoding tries them in this order.
constexpr Entity kEntities[] = {
    {"&nbsp;", 6, ' '}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&amp;", 5, '&'}, {"&#37;", 5, '%'},
};

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

bool startsWithNoCase(const std::string& s, size_t at, const char* prefix, int length) {
    // at must not exceed s.size(), or the unsigned difference wraps round to a huge value and the
    // length test lets it through.
    if (s.size() - at < size_t(length)) return false;
    for (int i = 0; i < length; ++i)
        if (lowerAscii(s[at + i]) != lowerAscii(prefix[i])) return false;
    return true;
}

const Entity* entityAt(const std::string& s, size_t at) {
    for (const Entity& e : kEntities)
        if (startsWithNoCase(s, at, e.name, e.length)) return &e;
    return nullptr;
}

void toEString(char** str, const std::string& s) {
    estrClear(str);
    estrAppendBytes(str, s.data(), int(s.size()));
}

// The stored form: lower case, then each byte XOR 0x5A. Lowering leaves no 'Z' (0x5A), so no
// byte of a word becomes a terminator.
constexpr unsigned char kWordMask = 0x5A;

StashTable g_words = nullptr;
bool g_hasPhrases = false;
std::vector<std::string> g_phrases;
// Hold the words found by profanityFirstBadWord and profanityCheckText; a returned pointer is good
// until the same function finds its next word.
std::string g_firstBadWord, g_checkTextWord;

// strchr finds the terminator as well, so it is ruled out first; otherwise the skipping loop in
// firstBadToken would run past the end.
bool isSeparator(char c, const char* set) { return c && std::strchr(set, c) != nullptr; }

bool encodedInSet(const char* encoded, size_t length) {
    StashElement element;
    return g_words && stashFindElementWithLength(g_words, encoded, length, &element);
}

// The letter each look-alike stands for; other bytes stand for themselves.
struct LeetTable {
    char of[256] = {};
    constexpr LeetTable() {
        // Identity first, then the listed pairs on top, so a single lookup folds a byte: "h3110"
        // becomes "hello".
        for (int i = 0; i < 256; ++i) of[i] = char(i);
        const auto set = [this](char from, char to) { of[static_cast<unsigned char>(from)] = to; };
        for (const char* pair : {"0o", "1l", "2z", "3e", "4a", "@a", "5s", "$s", "7t", "|i"}) set(pair[0], pair[1]);
    }
};
constexpr LeetTable kLeet;

char leetFold(char c) { return kLeet.of[static_cast<unsigned char>(c)]; }

// 'A' and 'a' both become 0x61 ^ 0x5A = 0x3B.
char encodeByte(char c) { return char(static_cast<unsigned char>(lowerAscii(c)) ^ kWordMask); }

// A quick no for most tokens before the set is asked: one bit per (length, first two stored
// bytes), hashed into 64K bits. The bytes are case folded, so a set that compares without case
// is covered too; a hit only means the set is asked. Rebuilt when the set or its keys change.
struct WordFilter {
    static constexpr uint32_t kBits = 1u << 16;
    StashTable set = nullptr;
    uint32_t changes = 0;
    bool built = false;
    std::vector<uint64_t> bits = std::vector<uint64_t>(kBits / 64);

    // The shift leaves the top 16 bits of the hash, 0 to 65535, which fits kBits. Lengths from 63
    // up share one value. A one-byte word passes 0 as its second byte, and the building and asking
    // sides must agree on that.
    static uint32_t slot(size_t length, char first, char second) {
        const uint32_t l = uint32_t(std::min<size_t>(length, 63));
        const uint32_t a = static_cast<unsigned char>(lowerAscii(first));
        const uint32_t b = static_cast<unsigned char>(lowerAscii(second));
        return ((a << 8 | b) * 0x9E3779B1u ^ l * 0x85EBCA77u) >> 16;
    }
    void add(uint32_t at) { bits[at >> 6] |= uint64_t(1) << (at & 63); }
    bool has(uint32_t at) const { return (bits[at >> 6] >> (at & 63)) & 1; }
};
WordFilter g_filter;

// g_words must not be null, which both callers test first.
const WordFilter& currentFilter() {
    WordFilter& f = g_filter;
    if (f.built && f.set == g_words && f.changes == stashTableChangeCount(g_words)) return f;
    std::fill(f.bits.begin(), f.bits.end(), 0);
    StashTableIterator it;
    stashGetIterator(g_words, &it);
    StashElement element;
    while (stashGetNextElement(&it, &element)) {
        const char* key = static_cast<const char*>(stashElementGetKey(element));
        const size_t length = std::strlen(key);
        if (length > 0) f.add(WordFilter::slot(length, key[0], length > 1 ? key[1] : 0));
    }
    f.set = g_words;
    f.changes = stashTableChangeCount(g_words);
    f.built = true;
    return f;
}

// Whether the set may hold the word written or folded (the filter's quick no).
bool mayBeBadWord(const WordFilter& f, const char* word, size_t length) {
    const char second = length > 1 ? word[1] : 0;
    if (f.has(WordFilter::slot(length, encodeByte(word[0]), length > 1 ? encodeByte(second) : 0))) return true;
    const char first = leetFold(word[0]), folded = leetFold(second);
    // Folding that changes neither of the first two bytes would ask for the same slot, already
    // found empty.
    if (first == word[0] && folded == second) return false;
    return f.has(WordFilter::slot(length, encodeByte(first), length > 1 ? encodeByte(folded) : 0));
}

// The check itself on a word known to hold no terminator, the filter current.
bool badWordOfLength(const WordFilter& f, const char* word, size_t length) {
    if (!mayBeBadWord(f, word, length)) return false;
    char small[64];
    std::string large;
    char* buffer = small;
    if (length >= sizeof small) {
        large.resize(length + 1);
        buffer = large.data();
    }
    bool folds = false;
    for (size_t i = 0; i < length; ++i) {
        buffer[i] = encodeByte(word[i]);
        folds |= leetFold(word[i]) != word[i];
    }
    buffer[length] = 0;
    // The written form is tried before the folded one, because a set entry with a digit of its
    // own, say "b4d", no longer matches once the word is folded to "bad".
    if (encodedInSet(buffer, length)) return true;
    if (!folds) return false;  // the folded word is the same word
    profanityFoldLeet(word, int(length), buffer);
    for (size_t i = 0; i < length; ++i) buffer[i] = encodeByte(buffer[i]);
    return encodedInSet(buffer, length);
}

// A byte table of a separator set (the terminator is never a separator).
struct Separators {
    bool is[256] = {};
    explicit constexpr Separators(const char* set) {
        for (const char* p = set; *p; ++p) is[static_cast<unsigned char>(*p)] = true;
    }
    bool operator()(char c) const { return is[static_cast<unsigned char>(c)]; }
};

bool equalNoCase(const char* a, size_t aLength, const char* b, size_t bLength) {
    if (aLength != bLength) return false;
    for (size_t i = 0; i < aLength; ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// A plain search restarting one byte further on after each mismatch.
bool containsNoCase(const char* text, size_t textLength, const std::string& entry) {
    if (entry.empty()) return true;
    for (size_t start = 0; start + entry.size() <= textLength; ++start)
        if (equalNoCase(text + start, entry.size(), entry.data(), entry.size())) return true;
    return false;
}

// The first token (split at the set, empty ones skipped) that is a bad word, into slot.
const char* firstBadToken(const char* text, const char* separators, std::string* slot) {
    if (!text) return nullptr;
    const char* p = text;
    while (*p) {
        while (isSeparator(*p, separators)) ++p;
        const char* start = p;
        while (*p && !isSeparator(*p, separators)) ++p;
        if (p > start && profanityIsBadWord(int(p - start), start)) {
            slot->assign(start, size_t(p - start));
            return slot->c_str();
        }
    }
    return nullptr;
}

}  // namespace

std::string smfEscapeForDisplay(const std::string& text) { return strEscapeMarkup(text); }

std::string smfEncodeSpaces(const std::string& text) {
    std::string s = text;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // An ampersand that already begins a known entity stays, so encoded text is not encoded
        // twice.
        const char* entity = nullptr;
        // The entity written for a space ends in ';', so in a run every other space stays plain:
        // of three spaces only the middle one is encoded.
        if (c == ' ' && i > 0 && s[i - 1] == ' ') entity = "&nbsp;";
        else if (c == '%') entity = "&#37;";
        else if (c == '&') entity = entityAt(s, i) ? nullptr : "&amp;";
        else if (c == '<') entity = "&lt;";
        else if (c == '>') entity = "&gt;";
        if (!entity) continue;
        s.replace(i, 1, entity);
        i += std::strlen(entity) - 1;  // on after the entity
    }
    return s;
}

std::string smfDecodeEntities(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Output is not scanned again, so one call takes off one layer: an encoded ampersand
        // followed by "lt;" yields the text of the less-than entity, not the sign.
        const Entity* e = text[i] == '&' ? entityAt(text, i) : nullptr;
        if (e) {
            out += e->character;
            i += size_t(e->length);
        } else {
            out += text[i++];
        }
    }
    return out;
}

void smf_DecodeEntities(char** str) {
    if (!str || !*str) return;
    toEString(str, smfDecodeEntities(std::string(*str, size_t(estrLength(str)))));
}

void smf_ReplaceSourceText(SMFBlock* block, const char* text, bool escape) {
    if (!block) return;
    // A null text keeps the source but still marks it changed. The new string is built before the
    // assignment, so text may point into the block's own.
    if (text) block->text = escape ? smfEscapeForDisplay(text) : std::string(text);
    block->textChanged = true;
}

void smf_InsertSourceText(SMFBlock* block, int position, const char* text, bool escape) {
    if (!block || !text || !*text) return;
    const std::string insert = escape ? smfEscapeForDisplay(text) : std::string(text);
    // position counts bytes of the source; below 0 it inserts at the front, past the end it
    // appends.
    const size_t at = size_t(std::clamp(position, 0, int(block->text.size())));
    block->text.insert(at, insert);
}

void strReplaceChars(char* text, const char* set, char character) {
    if (!text || !set) return;
    for (char* p = text; *p; ++p)
        if (std::strchr(set, *p)) *p = character;
}

// buffer needs length + 1 bytes and must not overlap word; a negative length gives an empty
// string.
void profanityFoldLeet(const char* word, int length, char* buffer) {
    length = std::max(length, 0);
    std::memcpy(buffer, word, size_t(length));
    buffer[length] = 0;
    for (char* p = buffer; p < buffer + length; ++p) *p = leetFold(*p);
}

// output needs limit + 1 bytes, the last for the terminator.
void profanityEncodeWord(const char* word, char* output, int limit) {
    int n = 0;
    for (; n < limit && word[n]; ++n) output[n] = encodeByte(word[n]);
    output[n] = 0;
}

void profanitySetWordSet(StashTable set) { g_words = set; }
StashTable profanityWordSet() { return g_words; }

void profanityAddWord(StashTable set, const char* word) {
    if (!set || !word || !*word) return;
    std::string encoded(std::strlen(word), '\0');
    profanityEncodeWord(word, encoded.data(), int(encoded.size()));
    stashAddInt(set, encoded.c_str(), 1, true);
}

// The list is copied; replacing it invalidates pointers that profanityContainsBadWord has
// returned.
void profanitySetPhrases(const std::vector<std::string>* phrases) {
    g_hasPhrases = phrases != nullptr;
    g_phrases = phrases ? *phrases : std::vector<std::string>();
}

bool profanityIsBadWord(int length, const char* word) {
    if (!word || length <= 0 || !g_words) return false;
    // Bytes past a terminator are never part of the word.
    const size_t n = strnlen(word, size_t(length));
    return n > 0 && badWordOfLength(currentFilter(), word, n);
}

const char* profanityContainsBadWord(const char* text) {
    if (!g_hasPhrases || !text) return nullptr;
    const size_t textLength = std::strlen(text);
    // Runs from the last entry to the first, so the latest of several matches is returned. An
    // entry of six or more bytes may match anywhere; a shorter one must equal the whole text, so
    // it does not fire inside a longer word.
    for (size_t i = g_phrases.size(); i-- > 0;) {
        const std::string& entry = g_phrases[i];
        const bool hit = entry.size() > 5 ? containsNoCase(text, textLength, entry)
                                          : equalNoCase(text, textLength, entry.data(), entry.size());
        if (hit) return entry.c_str();
    }
    return nullptr;
}

// Newline and tab split words here but not in profanityCheckText, where two words joined by a tab
// are one token.
const char* profanityFirstBadWord(const char* text) {
    return firstBadToken(text, "-_?.,! \n\t", &g_firstBadWord);
}

const char* profanityCheckText(const char* text) {
    if (const char* phrase = profanityContainsBadWord(text)) return phrase;
    return firstBadToken(text, "-_?.,! ", &g_checkTextWord);
}

int profanityCensor(char* text) {
    if (!text || !g_words) return 0;
    // Angle brackets are separators, so a tag's name is tested as a word and its brackets survive.
    static constexpr Separators kSeparators("<>-_?.,! \n\t");
    const WordFilter& filter = currentFilter();
    char* p = text;
    while (*p) {
        char* start = p;
        while (*p && !kSeparators(*p)) ++p;
        // One star per byte keeps the length unchanged in place: a bad word with a two-byte letter
        // gets two stars for it.
        if (p > start && badWordOfLength(filter, start, size_t(p - start))) std::memset(start, '*', size_t(p - start));
        if (*p) ++p;
    }
    return 0;
}

// text must not be null; an empty one passes. A single '$' passes, while "$$" is refused here as
// it is in smf_RunCmdLink. The strchr test cannot match the terminator, because the loop stops
// before it.
bool smfLinkArgSafe(const char* text) {
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7f || std::strchr("\"'<>&%\\", c)) return false;
        if (c == '$' && p[1] == '$') return false;
    }
    return true;
}
