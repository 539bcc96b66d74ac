// UTF-8 and UTF-16 conversions and walking, hexadecimal text, and the checks of player-chosen names.
#include "core/stringutil.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/estring.h"
#include "system/error.h"
#include "system/utf.h"

namespace {

// Size utf8ToWideTemp gives a thread's buffer on first use. It must not be 0, because the closing
// 0 is stored even for an empty text.
constexpr size_t kWideTempInitialUnits = 512;
// A text that outgrows the per-thread buffer gets this much headroom for the next ones.
constexpr size_t kWideTempSlackUnits = 129;
constexpr int kStaticUtf8Size = 4096;
// One UTF-16 unit takes at most three UTF-8 bytes plus the terminator, so wideCharToUtf8Static
// cannot run out of room.
constexpr int kCharUtf8Size = 8;
constexpr char16_t kReplacementUnit = 0xFFFD;
constexpr uint8_t kReplacementUtf8[3] = {0xEF, 0xBF, 0xBD};
// Converted units are counted through this scratch once the caller's output is full.
constexpr size_t kCountScratchUnits = 64;
constexpr char kBaseWordGroup[] = "Base";
constexpr char kOutputTooSmall[] = "The output buffer is too small for the converted text.";
// Compared with a squared distance, so the distance itself may be at most 1e-16. For components
// around 1, where neighbouring floats lie about 1e-7 apart, that means exact equality.
constexpr float kNearlyEqualDistanceSq = 1e-32f;
constexpr float kNearlyOneDistanceSq = 0.001f;

// Null until an owner installs its lookup. It is atomic so that installing it on one thread does
// not race with strStartsWithBaseWord on another.
std::atomic<StrWordGroupLookup> g_wordGroupLookup{nullptr};

const char* baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Reported as system errors are: the conversion's name, where it failed, and why.
void reportConversionFailure(const char* conversion, int line) {
    Errorf("%s, %s, %i: %s", conversion, baseName(__FILE__), line, kOutputTooSmall);
}

// UTF-8 to UTF-16 as the platform converts: each byte that does not start a well-formed
// character becomes U+FFFD. Writes at most room units to out (when given) and returns the
// units the whole text needs.
size_t utf8ToUtf16Units(const char* text, size_t length, char16_t* out, size_t room) {
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* end = s + length;
    size_t total = 0;
    bool writing = out && room > 0;
    char16_t scratch[kCountScratchUnits];
    while (s < end) {
        // While writing is true, total is also the number of units already stored, so out + total
        // is the next free place. Once it turns false it never turns true again, and total only
        // counts.
        char16_t* base = writing ? out + total : scratch;
        char16_t* limit = writing ? out + room : scratch + kCountScratchUnits;
        char16_t* t = base;
        UtfResult r = convertUTF8toUTF16(&s, end, &t, limit);
        total += size_t(t - base);
        if (r == UtfResult::Ok) break;
        if (r == UtfResult::TargetExhausted) {
            // A full scratch block comes here too and is simply started afresh on the next pass:
            // counting 150 ASCII characters adds 64, 64 and 22. A surrogate pair that does not fit
            // also ends writing, so the final total exceeds room whenever output was cut short.
            writing = false;  // the output is full: count the rest
            continue;
        }
        if (writing && total < room) out[total] = kReplacementUnit;
        else writing = false;
        ++total;
        // Skipping a single byte lets conversion resume at the next possible character: the bytes
        // E2 82 41 give U+FFFD, U+FFFD and "A", three units in all.
        ++s;
    }
    return total;
}

// UTF-16 to UTF-8 likewise: each unpaired surrogate becomes EF BF BD.
size_t utf16ToUtf8Bytes(const char16_t* text, size_t units, char* out, size_t room) {
    const char16_t* s = text;
    const char16_t* end = text + units;
    size_t total = 0;
    bool writing = out && room > 0;
    uint8_t scratch[kCountScratchUnits];
    while (s < end) {
        auto* base = writing ? reinterpret_cast<uint8_t*>(out) + total : scratch;
        uint8_t* limit = writing ? reinterpret_cast<uint8_t*>(out) + room : scratch + kCountScratchUnits;
        uint8_t* t = base;
        UtfResult r = convertUTF16toUTF8(&s, end, &t, limit);
        total += size_t(t - base);
        if (r == UtfResult::Ok) break;
        if (r == UtfResult::TargetExhausted) {
            writing = false;
            continue;
        }
        // The three bytes are stored together or not at all. With room 8 and total 6 they would
        // end at 9, so writing stops and the rest is counted.
        if (writing && total + sizeof(kReplacementUtf8) <= room) {
            std::memcpy(out + total, kReplacementUtf8, sizeof(kReplacementUtf8));
        } else {
            writing = false;
        }
        // Added whether or not the bytes were stored, because the result is the size the whole
        // text needs.
        total += sizeof(kReplacementUtf8);
        ++s;
    }
    return total;
}

size_t wideLength(const char16_t* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Steps n characters on, stopping at the terminator.
const char* walk(const char* p, int n) {
    while (n-- > 0 && *p) p = utf8Next(p);
    return p;
}

bool isNamePunctuation(unsigned char c) { return c == '\'' || c == '-' || c == '.' || c == '?'; }
bool isAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool isLatinNameByte(unsigned char c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || c == ' ' || isNamePunctuation(c);
}

// The code point of the character at p, or U+FFFD when it is not well formed.
char32_t codePointAt(const char* p) {
    const auto* s = reinterpret_cast<const uint8_t*>(p);
    // The end comes from utf8Next, which stops at the terminator, so a cut-off sequence is never
    // read past the end of the text.
    const uint8_t* end = s + (utf8Next(p) - p);
    // This value remains when the converter stores nothing. It lies outside every range
    // isKoreanNameChar accepts, so a malformed character is refused there.
    char32_t c = 0xFFFD;
    char32_t* t = &c;
    convertUTF8toUTF32(&s, end, &t, &c + 1, UtfMode::Lenient);
    return c;
}

bool isKoreanNameChar(char32_t c) {
    // ASCII letters are refused here, unlike in the Latin alphabet.
    if (c < 0x80) return isAsciiDigit((unsigned char)c) || c == ' ' || isNamePunctuation((unsigned char)c);
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F);
}

// The first byte is enough: a multi-byte character starts at 0x80 or above, which isLatinNameByte
// refuses, and stripChars then removes the character whole.
bool isLatinNameChar(const char* p) { return isLatinNameByte((unsigned char)*p); }
bool isKoreanNameCharAt(const char* p) { return isKoreanNameChar(codePointAt(p)); }

// Removes each run of characters that keep() refuses, then steps over the next kept one.
void stripChars(char* text, bool (*keep)(const char*)) {
    if (!text) return;
    char* p = text;
    while (*p) {
        int run = 0;
        // The run is counted in characters, not bytes, because utf8RemoveChars takes character
        // indexes. For "a##b" the first pass steps over "a"; the second counts 2, closes the gap
        // so that p points at "b", and steps over it.
        for (const char* q = p; *q && !keep(q); q = utf8Next(q)) ++run;
        if (run) utf8RemoveChars(0, p, run);
        if (*p) p = utf8Next(p);
    }
}

char asciiFold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool startsWithNoCase(const char* text, const char* word, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        // The terminator test comes first, so a text shorter than the word ends the comparison
        // instead of being read past its end.
        if (!text[i] || asciiFold(text[i]) != asciiFold(word[i])) return false;
    }
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Any other character counts as zero, so hexStrToBytes turns "4g" into the byte 0x40 rather
    // than stopping.
    return 0;
}

}  // namespace

int utf8ToWide(int room, const char* text, char16_t* out) {
    if (!text) text = "";
    size_t length = std::strlen(text);
    // The measuring call leaves out the terminator, so a caller must allocate one unit more than
    // the result.
    if (!out || room <= 0) return int(utf8ToUtf16Units(text, length, nullptr, 0));
    size_t need = utf8ToUtf16Units(text, length, out, size_t(room));
    // Equality fails too, because the terminator needs a unit of its own: room 5 holds "abcd" but
    // not "abcde".
    if (need >= size_t(room)) {
        reportConversionFailure("MultiByteToWideChar", __LINE__);
        // The output may already hold the start of the text, so it is emptied. An empty text also
        // returns 0, so the result alone does not tell the two cases apart.
        out[0] = 0;
        return 0;
    }
    out[need] = 0;
    return int(need);
}

int wideToUtf8(int room, const char16_t* text, char* out) {
    static const char16_t kEmpty[1] = {0};
    if (!text) text = kEmpty;
    size_t units = wideLength(text);
    if (!out || room <= 0) return int(utf16ToUtf8Bytes(text, units, nullptr, 0));
    size_t need = utf16ToUtf8Bytes(text, units, out, size_t(room));
    if (need >= size_t(room)) {
        reportConversionFailure("WideCharToMultiByte", __LINE__);
        out[0] = '\0';
        return 0;
    }
    out[need] = '\0';
    return int(need);
}

// Converts straight into the thread's buffer and needs a second pass only when the text outgrows
// it. The buffer never shrinks. The returned pointer holds its text only until the same thread
// calls again, since that call overwrites or reallocates the buffer.
char16_t* utf8ToWideTemp(const char* text) {
    thread_local std::vector<char16_t> buffer;
    if (buffer.empty()) buffer.resize(kWideTempInitialUnits);
    if (!text) text = "";
    size_t length = std::strlen(text);
    size_t units = utf8ToUtf16Units(text, length, buffer.data(), buffer.size());
    // The closing 0 needs a place as well, hence >=. A text of 600 units meeting the initial 512
    // makes the buffer 729 units long, and the conversion is then repeated in full.
    if (units >= buffer.size()) {
        buffer.assign(units + kWideTempSlackUnits, 0);
        utf8ToUtf16Units(text, length, buffer.data(), buffer.size());
    }
    buffer[units] = 0;
    return buffer.data();
}

char16_t utf8FirstCharToWide(const char* text) {
    if (!text || !*text) return 0;
    // Room for two units is needed although one is returned: a character beyond U+FFFF is written
    // as a whole pair or not at all, so U+1F600 becomes D83D DE00 and D83D is returned.
    char16_t units[2] = {0, 0};
    utf8ToUtf16Units(text, size_t(utf8Next(text) - text), units, 2);
    return units[0];
}

char* wideToUtf8Static(const char16_t* text, int* length) {
    thread_local char buffer[kStaticUtf8Size];
    // A text needing 4,096 bytes or more is reported and leaves the buffer empty and the length 0.
    int n = wideToUtf8(kStaticUtf8Size, text, buffer);
    if (length) *length = n;
    return buffer;
}

char* wideCharToUtf8Static(char16_t unit) {
    thread_local char buffer[kCharUtf8Size];
    const char16_t text[2] = {unit, 0};
    wideToUtf8(kCharUtf8Size, text, buffer);
    return buffer;
}

void estrFromWide(char** handle, const char16_t* text) {
    if (!handle || !text) return;
    size_t units = wideLength(text);
    size_t n = utf16ToUtf8Bytes(text, units, nullptr, 0);
    // The length is set between measuring and writing, and *handle is read again afterwards,
    // because setting the length may move the block.
    estrSetLength(handle, int(n));
    utf16ToUtf8Bytes(text, units, *handle, n);
}

void estrToWide(char** handle, const char* text) {
    if (!handle || !text) return;
    size_t length = std::strlen(text);
    size_t units = utf8ToUtf16Units(text, length, nullptr, 0);
    std::vector<char16_t> wide(units + 1);
    utf8ToUtf16Units(text, length, wide.data(), wide.size());
    // The size is in bytes, two per unit, and no closing 0 unit is included.
    estrSetSize(handle, int(units * 2));
    // A caller's block need not be aligned for char16_t: copy bytes.
    std::memcpy(*handle, wide.data(), units * 2);
}

int utf8CharLength(const char* p) {
    if (!p) return 0;
    auto c = static_cast<unsigned char>(*p);
    if (c < 0xC0) return 1;  // ASCII, and lone continuation bytes walk one at a time
    if (c < 0xE0) return 2;
    if (c < 0xF0) return 3;
    if (c < 0xF8) return 4;
    if (c < 0xFC) return 5;
    if (c < 0xFE) return 6;
    return 1;
}

const char* utf8Next(const char* p) {
    if (!p || !*p) return p;
    // Only the lead byte decides the length; the bytes after it are not checked. E2 followed by
    // "ab" is therefore walked as one character of three bytes. utf8IsValid is the separate test
    // for that.
    int n = utf8CharLength(p);
    // A sequence cut short by the terminator ends at the terminator.
    do ++p; while (--n > 0 && *p);
    return p;
}

char* utf8Next(char* p) { return const_cast<char*>(utf8Next(static_cast<const char*>(p))); }

const char* utf8Advance(const char* text, int n) {
    if (!text) return nullptr;
    for (int i = 0; i < n; ++i) {
        // Reaching the terminator exactly is still a success: for "ab", n = 2 returns the
        // terminator's address and n = 3 returns null. The internal walk() stops at the terminator
        // instead.
        if (!*text) return nullptr;
        text = utf8Next(text);
    }
    return text;
}

char* utf8Advance(char* text, int n) {
    return const_cast<char*>(utf8Advance(static_cast<const char*>(text), n));
}

int utf8StrLen(const char* text) {
    if (!text) return 0;
    int n = 0;
    for (; *text; text = utf8Next(text)) ++n;
    return n;
}

bool utf8IsValid(const char* text) {
    if (!text) return true;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        unsigned char c = *p++;
        int follow;
        if (c < 0x80) follow = 0;
        else if (c < 0xC0) return false;  // a continuation byte standing alone
        else if (c < 0xE0) follow = 1;
        else if (c < 0xF0) follow = 2;
        else follow = 3;
        // Each announced continuation byte must have the form 10xxxxxx: C3 A9 passes, while C3
        // followed by "a" fails.
        for (; follow > 0; --follow, ++p) {
            if ((*p & 0xC0) != 0x80) return false;  // the terminator fails here too
        }
    }
    return true;
}

void utf8RemoveChars(int from, char* text, int to) {
    if (!text || to <= from) return;
    from = std::max(from, 0);
    char* start = const_cast<char*>(walk(text, from));
    // Counted on from start, so "abcd" with from 1 and to 3 becomes "ad". A to beyond the end
    // removes everything from start on, and a negative difference after the clamp removes nothing.
    const char* end = walk(start, to - from);
    // The two ranges overlap, which memmove allows and memcpy does not. The extra byte carries the
    // terminator along.
    std::memmove(start, end, std::strlen(end) + 1);
}

int utf16CharUnits(const char16_t* p) {
    // Reading p[1] is within bounds because a high surrogate at p[0] is not the terminator. An
    // unpaired surrogate counts as one unit.
    return p && isHighSurrogate(p[0]) && isLowSurrogate(p[1]) ? 2 : 1;
}

int utf16StrLen(const char16_t* text) {
    if (!text) return 0;
    int n = 0;
    for (; *text; text += utf16CharUnits(text)) ++n;
    return n;
}

char* strDupN(int n, const char* text) {
    if (!text) return nullptr;
    // n counts bytes, not UTF-8 characters. strnlen looks at no more than n of them, so the text
    // needs no terminator within that range. The copy comes from malloc and the caller must free
    // it.
    size_t length = n < 0 ? std::strlen(text) : strnlen(text, size_t(n));
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

const char* strnchr(const char* text, char c, size_t n) {
    if (!text) return nullptr;
    // The terminator ends the search before it is compared, so looking for '\0' gives null, unlike
    // strchr.
    for (size_t i = 0; i < n && text[i]; ++i) {
        if (text[i] == c) return text + i;
    }
    return nullptr;
}

char* strnchr(char* text, char c, size_t n) {
    return const_cast<char*>(strnchr(static_cast<const char*>(text), c, n));
}

void strTrimTrailingBlanks(char* text) {
    if (!text) return;
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
}

size_t strCrLfToLf(char* text, size_t length) {
    if (!text) return 0;
    size_t out = 0;
    // Writing in place works because out never gets ahead of i. "a", CR, LF, "b" shrinks from 4
    // bytes to 3. A CR that is the last byte of the range stays, whatever follows it, and no
    // terminator is written.
    for (size_t i = 0; i < length; ++i)
        if (text[i] != '\r' || i + 1 >= length || text[i + 1] != '\n') text[out++] = text[i];
    return out;
}

std::string strEscapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        // Each source character is looked at once, so the "&" of an inserted entity is not escaped
        // again: "<&" becomes "&lt;&amp;".
        switch (c) {
            case '%': out += "&#37;"; break;
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string strEscapeMarkup(const char* text) { return strEscapeMarkup(std::string_view(text ? text : "")); }

void estrRemoveQuotes(char** handle) {
    if (!handle || !*handle) return;
    char* text = *handle;
    int length = estrLength(handle);
    int kept = 0;
    for (int i = 0; i < length; ++i) {
        // kept never exceeds i, so no character is overwritten before it has been read.
        if (text[i] != '"') text[kept++] = text[i];
    }
    estrSetLength(handle, kept);
}

const char* bytesToHexStr(int count, const void* bytes) {
    thread_local std::vector<char> buffer(1);
    count = bytes ? std::max(count, 0) : 0;
    // The buffer only grows, so it may still hold a longer earlier result; the terminator written
    // at the end marks where this one stops.
    buffer.resize(std::max(buffer.size(), size_t(count) * 2 + 1));
    const auto* in = static_cast<const unsigned char*>(bytes);
    // Every byte is printed, trailing zero bytes too: a digest ending in 00 keeps its length.
    for (int i = 0; i < count; ++i) {
        buffer[size_t(i) * 2] = hexDigitChar(in[i] >> 4);
        buffer[size_t(i) * 2 + 1] = hexDigitChar(in[i] & 0xF);
    }
    buffer[size_t(count) * 2] = '\0';
    return buffer.data();
}

const unsigned char* hexStrToBytes(int length, const char* text) {
    thread_local std::vector<unsigned char> buffer;
    if (!text) length = 0;
    length = std::max(length, 0);
    // Room for an odd last digit's byte as well as the closing 0.
    size_t bytes = (size_t(length) + 1) / 2 + 1;
    // Clears the whole buffer, which supplies the closing 0 byte and zeros for whatever a shorter
    // text leaves unfilled.
    buffer.assign(std::max(buffer.size(), bytes), 0);
    for (int i = 0; i < length && text[i]; i += 2) {
        int high = hexValue(text[i]);
        // A missing second digit counts as 0, so "abc" gives the bytes AB C0.
        int low = i + 1 < length && text[i + 1] ? hexValue(text[i + 1]) : 0;
        buffer[size_t(i) / 2] = static_cast<unsigned char>(high << 4 | low);
        // Without this, the step of two would jump over a terminator standing in the low digit's
        // place: for "abc" with length 10, i would go from 2 to 4, past the 0 at index 3.
        if (i + 1 >= length || !text[i + 1]) break;
    }
    return buffer.data();
}

// 87 is 'a' - 10, so 10 gives 'a' and 15 gives 'f'. The value must lie in 0..15.
char hexDigitChar(int value) { return char(value < 10 ? '0' + value : value + 87); }

bool nameHasExtendedChars(const char* text) {
    if (!text) return false;
    for (; *text; ++text) {
        if (!isLatinNameByte(static_cast<unsigned char>(*text))) return true;
    }
    return false;
}

bool strHasInvalidKoreanNameChars(const char* text) {
    if (!text) return false;
    for (; *text; text = utf8Next(text)) {
        if (!isKoreanNameCharAt(text)) return true;
    }
    return false;
}

void strStripInvalidNameChars(char* text) { stripChars(text, isLatinNameChar); }

void strStripInvalidKoreanNameChars(char* text) { stripChars(text, isKoreanNameCharAt); }

bool nameHasBadPunctuation(const char* text) {
    if (!text) return false;
    int marks = 0;
    for (const char* p = text; *p; ++p) marks += isNamePunctuation(static_cast<unsigned char>(*p));
    // text[1] is read only when there is exactly one mark, so the text has at least one character.
    // "a-b" passes, while "a-b.c" and "-" are bad.
    return marks > 1 || (marks == 1 && text[1] == '\0');
}

bool isWhitespaceChar(int c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

bool strHasOuterWhitespace(const char* text) {
    // The empty test also protects the last-character index, which would wrap around for a length
    // of 0.
    if (!text || !*text) return false;
    return isWhitespaceChar(text[0]) || isWhitespaceChar(text[std::strlen(text) - 1]);
}

void strSetWordGroupLookup(StrWordGroupLookup lookup) { g_wordGroupLookup.store(lookup); }

bool strStartsWithBaseWord(const char* text) {
    // Loaded once, so the pointer tested for null is the same one that is called.
    StrWordGroupLookup lookup = g_wordGroupLookup.load();
    if (!text || !lookup) return false;
    const char* const* words = lookup(kBaseWordGroup);
    if (!words) return false;
    for (; *words; ++words) {
        size_t n = std::strlen(*words);
        // An empty word is skipped, since it would match any text starting with a blank. For the
        // word "dark", "Dark Moon" matches but "Darkness" and "Dark" alone do not. Reading text[n]
        // is within bounds because the n characters before it matched.
        if (n && startsWithNoCase(text, *words, n) && text[n] == ' ') return true;
    }
    return false;
}

bool vec3NearlyEqual(const float a[3], const float b[3]) {
    float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz <= kNearlyEqualDistanceSq;
}

bool vec3NearlyOne(const float v[3]) {
    static const float kOne[3] = {1, 1, 1};
    float dx = v[0] - kOne[0], dy = v[1] - kOne[1], dz = v[2] - kOne[2];
    // (1.03, 1, 1) gives 0.0009 and passes; (1.04, 1, 1) gives 0.0016 and does not.
    return dx * dx + dy * dy + dz * dz <= kNearlyOneDistanceSq;
}

int asciiToUpper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

int floatTruncToInt(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    int exponent = int(bits >> 23 & 0xFF);
    bool negative = bits >> 31;
    int64_t mantissa = int64_t(bits & 0x7FFFFF) | 0x800000;
    // The magnitude is mantissa x 2^(exponent - 150), so a positive shift drops fraction bits. For
    // 5.75 the exponent is 129, the shift 21 and the mantissa 12058624, which shifted right by 21
    // leaves 5.
    int shift = 150 - exponent;
    int64_t magnitude;
    // The mantissa is below 2^24, so nothing would remain. Zero and denormals, which were given a
    // leading 1 bit they do not have, end here as well.
    if (shift >= 24) magnitude = 0;  // below 1
    else if (shift >= 0) magnitude = mantissa >> shift;
    else if (shift >= -7) magnitude = mantissa << -shift;  // up to 2^31, outside the exact range
    else magnitude = int64_t(1) << 31;
    // The limits differ by one because int reaches -2^31 but only 2^31 - 1. Infinities and NaNs
    // arrive as 2^31 and take the limit of their sign bit.
    magnitude = std::min<int64_t>(magnitude, negative ? int64_t(1) << 31 : (int64_t(1) << 31) - 1);
    return int(negative ? -magnitude : magnitude);
}

// The two matrices must not overlap, as memcpy requires.
void copyMat4(float dst[4][3], const float src[4][3]) { std::memcpy(dst, src, sizeof(float) * 12); }

void utf8CopyWhole(char* out, size_t room, const char* text) {
    if (!out || room == 0) return;
    size_t used = 0;
    for (const char* p = text ? text : ""; *p;) {
        const char* next = utf8Next(p);
        const size_t n = size_t(next - p);
        // One byte of room is kept for the terminator. With room 4, "a" and a two-byte character
        // fill 3 bytes, and a further two-byte character ends the copy.
        if (used + n > room - 1) break;
        std::memcpy(out + used, p, n);
        used += n;
        p = next;
    }
    out[used] = 0;
}
