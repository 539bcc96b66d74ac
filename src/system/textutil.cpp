// Text utilities: file-filePattern and wildcard matching under the path rule, path rewriting,
// unescaping, readable sizes and times, string edits, base64 and hexadecimal, zipped strings,
// a stable insertion sort and a bisection search.
#include "system/textutil.h"

#include "core/estring.h"
#include "core/nocase.h"
#include "core/pathutil.h"
#include "core/stuffbuff.h"
#include "core/tokenize.h"
#include "platform/clock.h"
#include "system/error.h"
#include "system/strprintf.h"
#include "system/timing.h"

#include <zlib.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// ---- Shared pieces ----

constexpr int kSecondsPerHour = 3600;
// timeToFriendlyString counts days back this far before it writes the date.
constexpr int kFriendlyDaysAgoMax = 6;

// A growable string of the calling thread, freed when the thread ends.
struct ThreadEString {
    char* text = nullptr;
    ~ThreadEString() { estrDestroy(&text); }
};

// Returns a block of at least one byte. A request for 0 is raised to 1, because realloc with size
// 0 may free the block and answer null, which would look like running out of memory. Callers do
// not test the result.
void* reallocOrDie(void* block, size_t bytes) {
    void* grown = std::realloc(block, bytes ? bytes : 1);
    if (!grown) FatalErrorf("Out of memory: could not grow a buffer to %zu bytes", bytes);
    return grown;
}

void* mallocOrDie(size_t bytes) { return reallocOrDie(nullptr, bytes); }

// Copies at most size - 1 bytes and terminates; nothing for size <= 0.
char* copyCut(char* out, int size, const char* text, size_t length) {
    if (!out || size <= 0) return out;
    // One byte is kept for the terminator, so a size of 8 holds at most 7 characters.
    if (length > size_t(size) - 1) length = size_t(size) - 1;
    // memmove, because source and target may overlap: changeFileExt may pass the same buffer for
    // both.
    std::memmove(out, text, length);
    out[length] = '\0';
    return out;
}

char* copyCut(char* out, int size, const char* text) {
    return copyCut(out, size, text ? text : "", text ? std::strlen(text) : 0);
}

bool isSlash(char c) { return c == '/' || c == '\\'; }

// The path rule for one pair of characters.
bool pathCharEqual(char a, char b) {
    // Identical characters match at once, either slash matches the other, and the rest match when
    // their folded forms agree. The casts keep bytes above 127 from turning negative.
    if (a == b) return true;
    if (isSlash(a) && isSlash(b)) return true;
    return nocase::fold(static_cast<unsigned char>(a)) == nocase::fold(static_cast<unsigned char>(b));
}

// Does not stop at a terminator, so callers first make sure that both texts hold n characters.
bool pathEqualN(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (!pathCharEqual(a[i], b[i])) return false;
    return true;
}

// ---- Matching state ----

thread_local char t_matchedPart[kFileSpecMatchedPartSize];
// Shared by all threads, so the message is printed once per process, for the first such pattern
// met.
std::atomic<bool> g_reportedSecondWildcard{false};

// ---- Temporary results ----

thread_local std::vector<char> t_unescapeBuffer;
thread_local std::vector<char> t_insertBuffer;
thread_local ThreadEString t_insertAfter;
// Used by both strReplaceCharTemp and strRemoveCharTemp, so on one thread a call of either ends
// the life of the other's result.
thread_local ThreadEString t_charEdit;
thread_local ThreadEString t_zipPacked;
thread_local ThreadEString t_unzipped;
thread_local char t_bytesToString[kBytesToStringBuffers][kBytesToStringSize];
thread_local int t_bytesToStringNext = 0;

// Grows but never shrinks. Growing may move the data, so a pointer from an earlier call must not
// be used after a new one.
char* unescapeBuffer(size_t need) {
    if (need < size_t(kUnescapeBufferMin)) need = size_t(kUnescapeBufferMin);
    if (t_unescapeBuffer.size() < need) t_unescapeBuffer.resize(need);
    return t_unescapeBuffer.data();
}

// ---- base64 ----

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives 0 to 63 for the alphabet's characters and -1 for all others, '=' included, which is how
// base64Decode finds the end of its input.
constexpr int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// ---- Matching ----

bool fileSpecMatch(const char* filePattern, const char* name) {
    if (!filePattern || !name) return false;
    const char* star = std::strchr(filePattern, '*');
    // The exchange runs only when there is a second '*'. Matching then goes on with that '*' as a
    // literal character of the suffix.
    if (star && std::strchr(star + 1, '*') && !g_reportedSecondWildcard.exchange(true))
        consolePrintf("Error: filespec \"%s\" contains more than one wildcard\n", filePattern);
    // One leading slash of the name is dropped when the pattern has none, so "/fx/a.txt" matches
    // "fx/a.txt".
    if (isSlash(name[0]) && !isSlash(filePattern[0])) ++name;
    size_t nameLength = std::strlen(name);
    if (!star) {
        // A failed match returns before the matched part is written, so the part of the last
        // successful match remains.
        if (nameLength != std::strlen(filePattern) || !pathEqualN(filePattern, name, nameLength)) return false;
        t_matchedPart[0] = '\0';
        return true;
    }
    size_t prefixLength = size_t(star - filePattern);
    const char* suffix = star + 1;
    size_t suffixLength = std::strlen(suffix);
    // Prefix and suffix may not share characters of the name: "ab*bc" does not match "abc".
    if (nameLength < prefixLength + suffixLength) return false;
    if (!pathEqualN(filePattern, name, prefixLength)) return false;
    if (!pathEqualN(suffix, name + nameLength - suffixLength, suffixLength)) return false;
    copyCut(t_matchedPart, kFileSpecMatchedPartSize, name + prefixLength,
            nameLength - prefixLength - suffixLength);
    return true;
}

// What '*' stood for in this thread's last successful fileSpecMatch, empty if that pattern had
// none. The buffer is reused, so copy the text before matching again.
const char* fileSpecMatchedPart() { return t_matchedPart; }

bool fileSpecEqual(const char* name, const char* filePattern) {
    if (!name || !filePattern) return false;
    // Only this branch drops a leading slash of the name and updates the matched part; the plain
    // comparison below does neither.
    if (std::strchr(filePattern, '*')) return fileSpecMatch(filePattern, name);
    size_t n = std::strlen(name);
    return n == std::strlen(filePattern) && pathEqualN(name, filePattern, n);
}

bool wildcardMatch(const char* pattern, const char* text) {
    if (!pattern || !text) return false;
    // Greedy with one backtracking point: on a mismatch the last '*' takes one more character.
    // It accepts exactly what trying every split recursively accepts, in linear passes.
    const char* p = pattern;
    // Pattern "*ab" on "aab": the star first takes nothing, 'a' matches, and 'b' fails on the
    // second 'a'. The star then takes one character, and "ab" matches the rest.
    const char* t = text;
    const char* starPattern = nullptr;
    const char* starText = nullptr;
    while (*t) {
        if (*p == '*') {
            // Remembers where to resume: the pattern just after the star and the text it has not
            // yet taken. A later star replaces the earlier one, which need not be tried again.
            starPattern = ++p;
            starText = t;
        } else if (*p && pathCharEqual(*p, *t)) {
            ++p;
            ++t;
        } else if (starPattern) {
            // Back to just after the star, with the star covering one more character of the text.
            p = starPattern;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    // The text is used up. Trailing stars may stand for nothing, but any other remaining pattern
    // character means no match.
    return *p == '\0';
}

bool wildcardMatchPrefix(const char* pattern, const char* text) {
    if (!pattern || !text) return false;
    if (std::strchr(pattern, '*')) return wildcardMatch(pattern, text);
    size_t n = std::strlen(pattern);
    return std::strlen(text) >= n && pathEqualN(pattern, text, n);
}

bool strStartsWith(const char* prefix, const char* text) {
    return prefix && text && nocase::startsWith(text, prefix);
}

bool strEndsWith(const char* suffix, const char* text) {
    return suffix && text && nocase::endsWith(text, suffix);
}

bool isAlnumAscii(int c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// An empty text counts as alphabetic, since no character fails the test; strIsNumeric treats it
// the same way.
bool strIsAlpha(const char* text) {
    if (!text) return false;
    for (; *text; ++text)
        if (!((*text >= 'a' && *text <= 'z') || (*text >= 'A' && *text <= 'Z'))) return false;
    return true;
}

// Digits only: a sign, a point or a space makes the answer false.
bool strIsNumeric(const char* text) {
    if (!text) return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9') return false;
    return true;
}

bool strNeedsEscaping(const char* text) {
    // The backslash counts too: written unescaped, "\n" in a text would come back as a line
    // feed.
    return text && std::strpbrk(text, "\t\n\r\"$%'\\") != nullptr;
}

// Orders by little-endian groups of four bytes, so the result's sign can differ from memcmp's: 01
// 02 00 00 against 02 01 00 00 compares 0x0201 with 0x0102 and gives 1. Building the groups from
// bytes makes the order the same on every machine and needs no alignment.
int memCompare(size_t n, const void* a, const void* b) {
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        uint32_t wa = uint32_t(pa[i]) | uint32_t(pa[i + 1]) << 8 | uint32_t(pa[i + 2]) << 16 |
                      uint32_t(pa[i + 3]) << 24;
        uint32_t wb = uint32_t(pb[i]) | uint32_t(pb[i + 1]) << 8 | uint32_t(pb[i + 2]) << 16 |
                      uint32_t(pb[i + 3]) << 24;
        if (wa != wb) return wa < wb ? -1 : 1;
    }
    // The last one to three bytes are compared singly, in memory order.
    for (; i < n; ++i)
        if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
    return 0;
}

// ---- Paths ----

char* stripPathBefore(char* out, int* anchorLength, int size, const char* path, const char* anchor) {
    if (!out || size <= 0) return out;
    // With the anchor "/FX/", "c:\game\fx\smoke.txt" becomes "C:/GAME/FX/SMOKE.TXT" and then
    // "SMOKE.TXT". Without an anchor the upper-case path is the result.
    copyCut(out, size, path);
    for (char* p = out; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
    forwardSlashes(out);
    if (!anchor || !*anchor) return out;
    // A positive length from the caller is used as it is; otherwise the anchor is measured and the
    // length handed back, so the caller can pass it in again.
    int length = anchorLength && *anchorLength > 0 ? *anchorLength : int(std::strlen(anchor));
    if (anchorLength) *anchorLength = length;
    if (const char* found = strstri(out, anchor)) {
        const char* rest = found + length;
        // Source and target lie in the same buffer and overlap, hence memmove; the extra byte
        // brings the terminator along.
        std::memmove(out, rest, std::strlen(rest) + 1);
    } else if (anchor[0] == '/' && nocase::compareN(out, anchor + 1, size_t(length - 1)) == 0) {
        // A relative path may begin with the anchor's folder but lack its leading slash:
        // "FX/SMOKE.TXT" matches the three characters "FX/", and the rest starts at 4 - 1 = 3.
        const char* rest = out + length - 1;
        std::memmove(out, rest, std::strlen(rest) + 1);
    }
    return out;
}

namespace {

char* stripPathBeforeAnchor(const char* path, char* out, int size, const char* anchor) {
    char buffer[kStripPathBufferSize];
    // Zero asks stripPathBefore to measure the anchor itself.
    int anchorLength = 0;
    stripPathBefore(buffer, &anchorLength, kStripPathBufferSize, path, anchor);
    // Leading slashes are dropped even when the anchor was not found.
    const char* start = buffer;
    while (*start == '/') ++start;
    return copyCut(out, size, start);
}

}  // namespace

char* stripPathBeforeFx(const char* path, char* out, int size) {
    return stripPathBeforeAnchor(path, out, size, "/FX/");
}

char* stripPathBeforeSequencers(const char* path, char* out, int size) {
    return stripPathBeforeAnchor(path, out, size, "/SEQUENCERS/");
}

char* changeFileExt(const char* path, char* out, const char* newExt, int size) {
    if (!out || size <= 0) return out;
    if (!path) path = "";
    if (!newExt) newExt = "";
    // Without a dot in the last path component the whole path is kept and the extension is simply
    // appended. newExt is written as given, so it must bring its own dot.
    size_t keep = std::strlen(path);
    for (size_t i = keep; i > 0; --i) {
        char c = path[i - 1];
        // A dot before the last slash belongs to a folder: "fx/a.b/smoke" with ".txt" becomes
        // "fx/a.b/smoke.txt".
        if (isSlash(c)) break;
        if (c == '.') {
            keep = i - 1;
            break;
        }
    }
    // out may be path itself: the kept part stays in place and the extension follows it.
    copyCut(out, size, path, keep);
    // Measured again rather than taken from keep, since the copy may have been cut. At least one
    // byte is left, so the second copy still terminates.
    size_t used = std::strlen(out);
    copyCut(out + used, size - int(used), newExt);
    return out;
}

void changeFileExtToTexture(char** handle) {
    if (!handle || !*handle) return;
    // Used only before the string is resized; estrSetSize takes the handle and may put another
    // pointer there.
    const char* text = *handle;
    int length = estrLength(handle);
    // Follows the same rule as changeFileExt: the last dot after the last slash starts the
    // extension, and without one everything is kept.
    int keep = length;
    for (int i = length; i > 0; --i) {
        if (isSlash(text[i - 1])) break;
        if (text[i - 1] == '.') {
            keep = i - 1;
            break;
        }
    }
    estrSetSize(handle, keep);
    estrAppendCString(handle, ".texture");
}

char* dataPathToSrcPath(char* path, int size) {
    if (!path || size <= 0) return path;
    if (char* found = strstri(path, "/data/")) {
        char* rest = found + 6;
        // "c:/data/a.txt" becomes "c:/src/a.txt". The five bytes are copied without a terminator
        // and end before rest begins, so the tail is still intact when it moves down. The path
        // gets one character shorter and needs no further room.
        std::memcpy(found, "/src/", 5);
        std::memmove(found + 5, rest, std::strlen(rest) + 1);
    }
    return path;
}

// ---- Escapes ----

char* unescapeString(char* out, const char* text, int* length) {
    if (!out) {
        if (length) *length = 0;
        return out;
    }
    // An escape uses up two characters and writes one or two, so out needs at most the text's
    // length plus the terminator.
    char* o = out;
    if (text) {
        for (const char* p = text; *p; ++p) {
            if (*p != '\\') {
                *o++ = *p;
                continue;
            }
            // A single backslash at the very end has nothing to escape and is dropped.
            if (!p[1]) break;
            ++p;
            // A negative answer marks an unknown escape, which is kept as written after a warning.
            // Zero is a valid byte, so a result may hold zeros and its length must be taken from
            // *length, not from strlen.
            int byte = escapeByteFor(*p);
            if (byte >= 0) {
                *o++ = char(byte);
            } else {
                consolePrintf("Warning while decoding string '%s': contains invalid escape code '%c'!\n",
                              text, *p);
                *o++ = '\\';
                *o++ = *p;
            }
        }
    }
    *o = '\0';
    if (length) *length = int(o - out);
    return out;
}

int unescapeStringInto(char** handle, const char* text) {
    if (!handle) return 0;
    size_t n = text ? std::strlen(text) : 0;
    // Decoding never lengthens the text, so its own length is room enough; the second estrSetSize
    // trims the string to what was written.
    estrSetSize(handle, int(n));
    int length = 0;
    unescapeString(*handle, text, &length);
    estrSetSize(handle, length);
    return length;
}

const char* unescapeStringTemp(const char* text, int* length) {
    if (!text) {
        if (length) *length = 0;
        return nullptr;
    }
    // The result lies in this thread's buffer and lasts until the thread's next call that uses it.
    char* out = unescapeBuffer(std::strlen(text) + 1);
    return unescapeString(out, text, length);
}

const char* unescapeStringTempOrNull(const char* text, int* length) {
    // Differs from unescapeStringTemp only for an empty text, which also gives null here.
    if (!text || !*text) {
        if (length) *length = 0;
        return nullptr;
    }
    return unescapeStringTemp(text, length);
}

const char* escapeStringTruncated(const char* text, int maximum) {
    // The cut is made in place, in the buffer escapeString answered, hence the cast.
    char* escaped = const_cast<char*>(escapeString(text));
    if (maximum <= 0) {
        escaped[0] = '\0';
        return escaped;
    }
    // The maximum counts the terminator, so at most maximum - 1 characters remain.
    size_t cut = size_t(maximum) - 1;
    if (std::strlen(escaped) <= cut) return escaped;
    // An odd run of backslashes just before the cut ends in the first half of a pair.
    size_t run = 0;
    while (run < cut && escaped[cut - 1 - run] == '\\') ++run;
    // The text a\nb, four characters as escaped, with a maximum of 4 - 1 = 3 would keep "a" and a
    // lone backslash. The run is 1, odd, so the cut moves back and "a" remains. An even run
    // consists of whole pairs and stays. An odd run means cut is at least 1, so it cannot wrap.
    if (run % 2) --cut;
    escaped[cut] = '\0';
    return escaped;
}

// ---- Readable numbers and times ----

const char* bytesToString(int64_t value) {
    // The buffers are handed out in turn, so one thread can hold kBytesToStringBuffers results at
    // a time, for instance as several arguments of one print call.
    char* out = t_bytesToString[t_bytesToStringNext];
    t_bytesToStringNext = (t_bytesToStringNext + 1) % kBytesToStringBuffers;
    return int64ToStrWithCommas(value, out);
}

char* friendlyBytes(char* out, int size, int64_t value) {
    if (!out || size <= 0) return out;
    // Negative values also end here and are printed as plain bytes.
    if (value < 1024) {
        bufPrintf(out, size, "%lldB", (long long)value);
        return out;
    }
    // Each unit's divisor is a tenth of the unit (rounded down), so the quotient counts tenths.
    struct Unit {
        int64_t below;
        int64_t tenth;
        const char* name;
    };
    static constexpr Unit kUnits[] = {
        {int64_t(1) << 20, 102, "K"},
        {int64_t(1) << 30, 104857, "M"},
        {int64_t(1) << 40, 107374182, "G"},
        {int64_t(1) << 50, 109951162777LL, "T"},
        {int64_t(1) << 60, 112589990684262LL, "P"},
    };
    for (const Unit& unit : kUnits) {
        if (value >= unit.below) continue;
        // 1536 / 102 = 15 tenths prints "1.5K"; 200000 / 102 = 1960 tenths is past the limit for a
        // decimal and prints "196K".
        int64_t tenths = value / unit.tenth;
        if (tenths < 1024)
            bufPrintf(out, size, "%lld.%lld%s", (long long)(tenths / 10), (long long)(tenths % 10), unit.name);
        else
            bufPrintf(out, size, "%lld%s", (long long)(tenths / 10), unit.name);
        return out;
    }
    // Reached from 2^60 upwards, where the table has no unit left: the plain number is printed.
    bufPrintf(out, size, "%lld", (long long)value);
    return out;
}

char* secondsToString(int seconds, char* out, int size) {
    if (!out || size <= 0) return out;
    // 125 gives "2:05" and 3725 gives "1:02:05"; the leading field is not padded.
    if (seconds < kSecondsPerHour)
        bufPrintf(out, size, "%d:%02d", seconds / 60, seconds % 60);
    else
        bufPrintf(out, size, "%d:%02d:%02d", seconds / kSecondsPerHour, seconds / 60 % 60, seconds % 60);
    return out;
}

namespace {

// The present time in whole Unix seconds: the timer counts milliseconds from 2000, so the offset
// between the two epochs is added.
int64_t gameNow() { return timerMsecsSince2000() / 1000 + kUnixSeconds2000; }

}  // namespace

char* timeToFriendlyString(int64_t unixSeconds, char* out, int size) {
    if (!out || size <= 0) return out;
    std::tm when{}, now{};
    if (!clockToLocalCalendar(unixSeconds, &when) || !clockToLocalCalendar(gameNow(), &now)) {
        copyCut(out, size, "INVALID");
        return out;
    }
    // Day-of-year numbers can be subtracted only within one year, so another year gives -1 and the
    // full date is written: on 1 January, the day before shows as a date. A later day of this year
    // is negative too and is treated alike.
    int daysAgo = now.tm_year == when.tm_year ? now.tm_yday - when.tm_yday : -1;
    if (daysAgo == 0)
        bufPrintf(out, size, "Today, %02d:%02d:%02d", when.tm_hour, when.tm_min, when.tm_sec);
    else if (daysAgo >= 1 && daysAgo <= kFriendlyDaysAgoMax)
        bufPrintf(out, size, "%d day%s ago, %02d:%02d:%02d", daysAgo, daysAgo == 1 ? "" : "s",
                  when.tm_hour, when.tm_min, when.tm_sec);
    else
        bufPrintf(out, size, "%04d %02d/%02d %02d:%02d:%02d", when.tm_year + 1900, when.tm_mon + 1,
                  when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
    return out;
}

namespace {

// Hours to add: 1 for each of now and the time that is outside daylight saving, with the sign
// of (now outside) - (time outside). 0 when either cannot be converted.
int64_t dstShift(int64_t unixSeconds, bool* ok) {
    std::tm when{}, now{};
    *ok = clockToLocalCalendar(unixSeconds, &when) && clockToLocalCalendar(gameNow(), &now);
    if (!*ok) return 0;
    // With daylight saving on now (0) and off at the given time (1) the shift is 3600 * (0 - 1) =
    // -3600 seconds. A negative tm_isdst, meaning unknown, counts as outside daylight saving.
    return kSecondsPerHour * (int64_t(now.tm_isdst <= 0) - int64_t(when.tm_isdst <= 0));
}

}  // namespace

// Adds the shift from dstShift: in summer, a winter time moves back by an hour. A time that cannot
// be converted is returned unchanged.
int64_t timeLocalToDstAdjusted(int64_t unixSeconds) {
    bool ok;
    int64_t shift = dstShift(unixSeconds, &ok);
    return ok ? unixSeconds + shift : unixSeconds;
}

int64_t timeDstAdjustedToLocal(int64_t unixSeconds) {
    bool ok;
    // The shift is worked out from the time passed in, which is the adjusted one, and is then
    // taken off instead of added.
    int64_t shift = dstShift(unixSeconds, &ok);
    return ok ? unixSeconds - shift : unixSeconds;
}

// ---- Edits ----

char* strTrimSpaces(char* text) {
    if (!text) return text;
    size_t start = 0;
    while (text[start] == ' ') ++start;
    // Stopping at start keeps a text made only of spaces from running below it; such a text
    // becomes empty.
    size_t end = std::strlen(text);
    while (end > start && text[end - 1] == ' ') --end;
    // The kept part moves down within its own buffer, so the ranges may overlap. The terminator is
    // written afterwards, since setting it first could overwrite characters still to be moved.
    std::memmove(text, text + start, end - start);
    text[end - start] = '\0';
    return text;
}

char* strTrimSpacesIfAny(char* text) {
    if (!text) return text;
    // A text made only of spaces is left as it is, where strTrimSpaces would empty it.
    for (const char* p = text; *p; ++p)
        if (*p != ' ') return strTrimSpaces(text);
    return text;
}

const char* strInsertAt(const char* text, const char* position, const char* insertion) {
    if (!text || !position || !insertion) return nullptr;
    size_t length = std::strlen(text);
    // The position must point into this very text; its terminator is allowed and means appending.
    if (position < text || position > text + length) return nullptr;
    size_t before = size_t(position - text);
    size_t added = std::strlen(insertion);
    // Inserting "xy" at offset 2 of "abcd" needs 4 + 2 + 1 = 7 bytes and gives "abxycd". Neither
    // text nor insertion may be an earlier result of this function, as the buffer may move here
    // and is then overwritten.
    size_t need = length + added + 1;
    if (t_insertBuffer.size() < need) t_insertBuffer.resize(need);
    char* out = t_insertBuffer.data();
    std::memcpy(out, text, before);
    std::memcpy(out + before, insertion, added);
    std::memcpy(out + before + added, position, length - before + 1);
    return out;
}

const char* strInsertAfterEachChar(const char* text, const char* insertion, char c) {
    // Cleared before the text is read, so an earlier result of this function must not be passed in
    // again.
    estrClear(&t_insertAfter.text);
    if (!text) return t_insertAfter.text;
    for (const char* p = text; *p; ++p) {
        estrAppendChar(&t_insertAfter.text, *p);
        if (*p == c && insertion) estrAppendCString(&t_insertAfter.text, insertion);
    }
    return t_insertAfter.text;
}

char* strReplaceAllNoCase(const char* text, const char* what, const char* with) {
    char* out = nullptr;
    // The caller owns the returned string and releases it with estrDestroy.
    estrCreate(&out);
    if (!text) return out;
    // An empty search text would be found at the same place forever, so the text is copied
    // unchanged instead.
    size_t whatLength = what ? std::strlen(what) : 0;
    if (!whatLength) {
        estrCopyCString(&out, text);
        return out;
    }
    const char* p = text;
    while (const char* found = strstri(p, what)) {
        estrAppendBytes(&out, p, int(found - p));
        if (with) estrAppendCString(&out, with);
        // The search goes on in the source behind the match, so inserted text is never searched:
        // replacing "aa" by "b" in "aaa" gives "ba".
        p = found + whatLength;
    }
    estrAppendCString(&out, p);
    return out;
}

char* strReplaceChar(char* text, char from, char to) {
    if (!text) return text;
    for (char* p = text; *p; ++p)
        if (*p == from) *p = to;
    return text;
}

const char* strReplaceCharTemp(const char* text, char from, char to) {
    estrCopyCString(&t_charEdit.text, text ? text : "");
    strReplaceChar(t_charEdit.text, from, to);
    return t_charEdit.text;
}

const char* strRemoveCharTemp(const char* text, char c) {
    // Cleared before the text is read, so a result of this function or of strReplaceCharTemp must
    // not be passed in.
    estrClear(&t_charEdit.text);
    if (text)
        for (const char* p = text; *p; ++p)
            if (*p != c) estrAppendChar(&t_charEdit.text, *p);
    return t_charEdit.text;
}

char* strSpacesToUnderscores(char* text) {
    if (!text) return text;
    for (char* p = text; *p; ++p)
        if (*p == ' ' || *p == '\t') *p = '_';
    return text;
}

char* strSpacesToUnderscoresFirstLine(char* text) {
    if (!text) return text;
    strSpacesToUnderscores(text);
    // Cuts at the first line break. Without one strcspn answers the full length, and the
    // terminator is written over itself.
    text[std::strcspn(text, "\r\n")] = '\0';
    return text;
}

int toUpperAscii(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// Adds one to the number at the end of the text, in place. maxLength does not count the
// terminator, so the buffer needs maxLength + 1 bytes. "item9" becomes "item10"; leading zeros are
// lost, so "a007" becomes "a8".
char* strIncrementSuffix(char* text, int maxLength) {
    if (!text || maxLength <= 0) return text;
    size_t length = std::strlen(text);
    size_t digits = length;
    while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9') --digits;
    // No number at the end: "item" becomes "item1", or "ite1" when the maximum is 4, the new digit
    // replacing the last character.
    if (digits == length) {
        if (length >= size_t(maxLength)) {
            text[maxLength - 1] = '1';
            text[maxLength] = '\0';
        } else {
            text[length] = '1';
            text[length + 1] = '\0';
        }
        return text;
    }
    // The number plus one, or 0 when that does not fit in 64 bits or in the maximum.
    uint64_t value = 0;
    bool overflow = false;
    for (size_t i = digits; i < length; ++i) {
        unsigned d = unsigned(text[i] - '0');
        // Tests whether value * 10 + d would pass INT64_MAX before it is computed. Once the flag
        // is set the value may wrap, which is defined for unsigned numbers and no longer matters.
        if (value > (uint64_t(INT64_MAX) - d) / 10) overflow = true;
        value = value * 10 + d;
    }
    // INT64_MAX itself can be read but not increased.
    if (value >= uint64_t(INT64_MAX)) overflow = true;
    char number[24];
    bufPrintf(number, sizeof number, "%lld", overflow ? 0LL : (long long)(value + 1));
    size_t numberLength = std::strlen(number);
    // "999" with a maximum of 3 would need four digits, so the number restarts at "0".
    if (numberLength > size_t(maxLength)) {
        number[0] = '0';
        number[1] = '\0';
        numberLength = 1;
    }
    size_t keep = digits;
    // The number takes precedence over the text before it: "item9" with a maximum of 5 keeps three
    // characters and becomes "ite10".
    if (keep + numberLength > size_t(maxLength)) keep = size_t(maxLength) - numberLength;
    std::memcpy(text + keep, number, numberLength + 1);
    return text;
}

char* strCopyForward(char* out, const char* text) {
    if (!out || !text) return out;
    // memmove allows the target to lie inside the source, as when a text is moved towards the
    // front of its own buffer.
    std::memmove(out, text, std::strlen(text) + 1);
    return out;
}

char* strncpyTerminated(const char* text, int size, char* out) { return copyCut(out, size, text); }

char* strdupToBuffer(char** buffer, int size, const char* text) {
    if (!buffer || !*buffer || !text) return nullptr;
    size_t n = std::strlen(text) + 1;
    // The size is the room left at *buffer. A text that does not fit gives null and leaves *buffer
    // where it was.
    if (size < 0 || n > size_t(size)) return nullptr;
    char* copy = *buffer;
    // "abc" takes four bytes and *buffer moves on by four, so calls pack texts one behind another.
    // The size is passed by value, so the caller has to subtract the used bytes itself.
    std::memcpy(copy, text, n);
    *buffer += n;
    return copy;
}

void memSwap(void* a, void* b, size_t n) {
    // Swapping a block with itself is skipped; otherwise the two blocks must not overlap, since
    // bytes are exchanged one pair at a time.
    if (!a || !b || a == b) return;
    auto* pa = static_cast<unsigned char*>(a);
    auto* pb = static_cast<unsigned char*>(b);
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = pa[i];
        pa[i] = pb[i];
        pb[i] = c;
    }
}

// ---- Encodings ----

char* base64Encode(const void* bytes, char** buffer, int n) {
    if (!buffer) return nullptr;
    if (!bytes || n < 0) n = 0;
    // Each started group of three bytes takes four characters: n = 4 needs 8 and the terminator,
    // and (4 + 2) * 4 / 3 + 1 = 9.
    size_t room = (size_t(n) + 2) * 4 / 3 + 1;
    // *buffer must be null or a block from malloc, since it is resized here, and the input must
    // not lie in it.
    char* out = static_cast<char*>(reallocOrDie(*buffer, room));
    *buffer = out;
    const auto* in = static_cast<const unsigned char*>(bytes);
    char* o = out;
    for (int i = 0; i < n; i += 3) {
        // Three bytes form 24 bits that are read as four 6-bit values. A single byte 01 gives
        // 0x010000, thus 0 and 16, "AQ", and two '=' fill the group.
        uint32_t group = uint32_t(in[i]) << 16;
        if (i + 1 < n) group |= uint32_t(in[i + 1]) << 8;
        if (i + 2 < n) group |= in[i + 2];
        *o++ = kBase64Alphabet[group >> 18 & 63];
        *o++ = kBase64Alphabet[group >> 12 & 63];
        *o++ = i + 1 < n ? kBase64Alphabet[group >> 6 & 63] : '=';
        *o++ = i + 2 < n ? kBase64Alphabet[group & 63] : '=';
    }
    *o = '\0';
    return out;
}

uint8_t* base64Decode(uint8_t** buffer, int* length, const char* text) {
    if (!buffer) return nullptr;
    size_t n = text ? std::strlen(text) : 0;
    // Four characters carry three bytes, so this holds any result; the extra byte is not a
    // terminator, and callers must go by *length.
    auto* out = static_cast<uint8_t*>(reallocOrDie(*buffer, n * 3 / 4 + 1));
    *buffer = out;
    size_t written = 0;
    uint32_t bits = 0;
    int held = 0;
    for (size_t i = 0; i < n; ++i) {
        int v = base64Value(text[i]);
        // Decoding ends quietly at the first character outside the alphabet, be it '=' or a line
        // break, and what was decoded so far is the result.
        if (v < 0) break;
        bits = bits << 6 | uint32_t(v);
        held += 6;
        // "AQ==" holds 6 bits and then 12: 16 >> 4 = 1 is written and the 4 bits left over are
        // dropped. Older bits may stay in the accumulator, because the cast keeps only the low
        // eight.
        if (held >= 8) {
            held -= 8;
            out[written++] = uint8_t(bits >> held);
        }
    }
    if (length) *length = int(written);
    return out;
}

char* hexStringFromWords(const uint32_t* words, int n) {
    if (n < 0 || !words) n = 0;
    auto* text = static_cast<char*>(mallocOrDie(size_t(n) * 8 + 1));
    // Each word prints its eight digits and a terminator, which the next word overwrites; 0x1A
    // gives "0000001A".
    for (int i = 0; i < n; ++i) bufPrintf(text + size_t(i) * 8, 9, "%08X", words[i]);
    text[size_t(n) * 8] = '\0';
    return text;
}

uint32_t* hexWordsFromString(const char* text, int n) {
    if (n < 0) n = 0;
    auto* words = static_cast<uint32_t*>(mallocOrDie(size_t(n) * sizeof(uint32_t)));
    size_t available = text ? std::strlen(text) : 0;
    for (int i = 0; i < n; ++i) {
        uint32_t value = 0;
        size_t start = size_t(i) * 8;
        // Each word has its own eight characters. A digit that is not hexadecimal ends only that
        // word, and a short text leaves its digits at the low end: "1A" gives 0x1A, and words past
        // the end are 0.
        for (size_t j = start; j < start + 8 && j < available; ++j) {
            int v = hexValue(text[j]);
            if (v < 0) break;
            value = value << 4 | uint32_t(v);
        }
        words[i] = value;
    }
    return words;
}

void* zipData(int n, const void* bytes, int* length) {
    if (length) *length = 0;
    if (n < 0 || (n > 0 && !bytes)) return nullptr;
    // zlib's bound, which the historical n x 1.0125 + 12 falls short of for tiny inputs.
    uLongf room = compressBound(uLong(n));
    // The length is reported as an int, so a bound above INT_MAX is refused before anything is
    // allocated.
    if (room > uLongf(INT_MAX)) FatalErrorf("Out of memory: cannot compress %d bytes", n);
    auto* out = static_cast<Bytef*>(mallocOrDie(room));
    // room goes in as the capacity and comes back as the compressed size, to which the block is
    // then shrunk. The caller releases it with free().
    int rc = compress2(out, &room, static_cast<const Bytef*>(bytes ? bytes : ""), uLong(n), kZipLevel);
    if (rc != Z_OK) FatalErrorf("Out of memory: zlib could not compress %d bytes (%d)", n, rc);
    out = static_cast<Bytef*>(reallocOrDie(out, room));
    if (length) *length = int(room);
    return out;
}

const char* zipStringEscaped(const char* text) {
    if (!text) text = "";
    // The terminator is compressed too, and unzipEscapedString relies on finding it.
    size_t n = std::strlen(text) + 1;
    if (n > size_t(INT_MAX) / 2) FatalErrorf("Out of memory: cannot zip a text of %zu bytes", n);
    int packedLength = 0;
    void* packed = zipData(int(n), text, &packedLength);
    std::vector<unsigned char> block(4 + size_t(packedLength));
    // The uncompressed length goes first, lowest byte first: 300 is stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) block[size_t(i)] = uint8_t(n >> (8 * i));
    std::memcpy(block.data() + 4, packed, size_t(packedLength));
    std::free(packed);
    // The block holds arbitrary bytes, zeros among them, so its length is passed along instead of
    // relying on a terminator.
    return escapeStringLen(int(block.size()), block.data());
}

const char* unzipEscapedString(const char* text) {
    if (!text || !*text) return "";
    // The unpacked bytes may contain zeros, so they are kept in a string that knows its length.
    unescapeStringInto(&t_zipPacked.text, text);
    // The layout is that of estrCompress: the stored length, then the zlib stream.
    if (!estrUncompress(&t_unzipped.text, &t_zipPacked.text) || !t_unzipped.text) return "";
    // The stored length, terminator included, so even an empty text counts 1 here and 0 means bad
    // data. Every failure gives "" and never null; a good result lasts until the thread's next
    // call.
    int length = estrLength(&t_unzipped.text);
    // The stored text ends with its own terminator; anything else is not what zipStringEscaped
    // wrote.
    if (length == 0 || t_unzipped.text[length - 1] != '\0') return "";
    return t_unzipped.text;
}

// ---- Sorting and searching ----

void isortContext(void** array, int count, void* context, IsortCompare compare) {
    if (!array || !compare) return;
    for (int i = 1; i < count; ++i) {
        // The element is lifted out while larger ones move up a slot. compare gets the addresses
        // of two slots, not the elements themselves.
        void* element = array[i];
        int j = i;
        // Only a strictly larger neighbour moves, so equal elements keep their order. Input
        // already in order costs one comparison for each element, reversed input a quadratic
        // number.
        while (j > 0 && compare(&array[j - 1], &element, context) > 0) {
            array[j] = array[j - 1];
            --j;
        }
        array[j] = element;
    }
}

int bsearchIndex(const void* key, void* const* array, int count, BsearchCompare compare) {
    // The array must be in ascending order under compare, which gets the key as passed and the
    // address of a slot.
    if (!array || !compare || count <= 0) return 0;
    int lo = 0, hi = count;
    while (lo < hi) {
        // Written this way because lo + hi could overflow an int for a very large count.
        int mid = lo + (hi - lo) / 2;
        int c = compare(key, &array[mid]);
        // Any one of several equal elements may be the one found, not necessarily the first.
        if (c == 0) return mid;
        if (c < 0) hi = mid;
        else lo = mid + 1;
    }
    // Not found: this is where the key would be inserted. For 25 in {10, 20, 30}, mid 1 moves lo
    // to 2 and mid 2 moves hi to 2, giving 2. A hit looks the same to the caller, who must compare
    // the element and first check that the index is below count.
    return lo;
}
