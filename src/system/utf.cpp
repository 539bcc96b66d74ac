// Conversions between UTF-32, UTF-16 and UTF-8 over cursor ranges, resumable and damage-reporting.
#include "system/utf.h"

#include <cstring>
#include <vector>

namespace {

constexpr char32_t kReplacementChar = 0xFFFD;
constexpr char32_t kMaxBmp = 0xFFFF;
constexpr char32_t kMaxLegal = 0x10FFFF;
constexpr char32_t kSurrogateHighFirst = 0xD800;
constexpr char32_t kSurrogateHighLast = 0xDBFF;
constexpr char32_t kSurrogateLowFirst = 0xDC00;
constexpr char32_t kSurrogateLowLast = 0xDFFF;
// Texts up to this many units are converted in place through a work area on the stack.
constexpr int kInPlaceStackUnits = 5000;

// Trailing bytes after a lead byte; 0xF8..0xFF name the old 5- and 6-byte forms, which
// isLegalUTF8 refuses.
constexpr uint8_t kTrailingBytes[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5,
};

// Subtracted after accumulating a sequence six bits at a time: removes the lead-byte prefix
// and the 0x80 of every continuation byte in one step.
constexpr char32_t kOffsetsFromUTF8[6] = {0x00000000, 0x00003080, 0x000E2080,
                                          0x03C82080, 0xFA082080, 0x82082080};

// Lead-byte prefix by the number of bytes written.
constexpr uint8_t kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

bool isSurrogate(char32_t c) { return c >= kSurrogateHighFirst && c <= kSurrogateLowLast; }
bool isHighSurrogate(char32_t c) { return c >= kSurrogateHighFirst && c <= kSurrogateHighLast; }
bool isLowSurrogate(char32_t c) { return c >= kSurrogateLowFirst && c <= kSurrogateLowLast; }

char32_t combineSurrogates(char32_t high, char32_t low) {
    return ((high - kSurrogateHighFirst) << 10) + (low - kSurrogateLowFirst) + 0x10000;
}

int utf8Bytes(char32_t c) {
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (c < 0x10000) return 3;
    return 4;
}

// What a writer did with one character.
enum class Written {
    Done,
    NoRoom,   // the character does not fit: stop before it
    Illegal,  // refused: stop before it
    Skipped,  // refused, but the conversion goes on past it
};

// Readers take one character at *source: Ok with the value and the cursor past it, or the
// failure with the cursor unmoved.
struct Utf32Reader {
    UtfResult operator()(const char32_t** source, const char32_t*, char32_t* value) const {
        *value = *(*source)++;
        return UtfResult::Ok;
    }
};

struct Utf16Reader {
    UtfMode mode;  // lenient reading passes unpaired surrogates through as they are
    UtfResult operator()(const char16_t** source, const char16_t* sourceEnd, char32_t* value) const {
        const char16_t* s = *source;
        char32_t c = *s++;
        if (isHighSurrogate(c)) {
            if (s >= sourceEnd) return UtfResult::SourceExhausted;
            if (isLowSurrogate(*s)) c = combineSurrogates(c, *s++);
            else if (mode == UtfMode::Strict) return UtfResult::SourceIllegal;
        } else if (mode == UtfMode::Strict && isLowSurrogate(c)) {
            return UtfResult::SourceIllegal;
        }
        *value = c;
        *source = s;
        return UtfResult::Ok;
    }
};

struct Utf8Reader {
    UtfResult operator()(const uint8_t** source, const uint8_t* sourceEnd, char32_t* value) const {
        const uint8_t* p = *source;
        int extra = kTrailingBytes[*p];
        if (extra >= sourceEnd - p) return UtfResult::SourceExhausted;
        if (!isLegalUTF8(extra + 1, p)) return UtfResult::SourceIllegal;
        char32_t c = 0;
        for (int i = 0; i <= extra; ++i) c = (c << 6) + p[i];
        *value = c - kOffsetsFromUTF8[extra];
        *source = p + extra + 1;
        return UtfResult::Ok;
    }
};

struct Utf32Writer {
    UtfMode mode;  // surrogate values: refused (strict) or U+FFFD (lenient)
    Written operator()(char32_t** target, char32_t* targetEnd, char32_t c) const {
        if (*target >= targetEnd) return Written::NoRoom;
        if (isSurrogate(c)) {
            if (mode == UtfMode::Strict) return Written::Illegal;
            c = kReplacementChar;
        }
        *(*target)++ = c;
        return Written::Done;
    }
};

// UTF-16 input has had its surrogates judged by its reader already: copy what it gives.
struct Utf32CopyWriter {
    Written operator()(char32_t** target, char32_t* targetEnd, char32_t c) const {
        if (*target >= targetEnd) return Written::NoRoom;
        *(*target)++ = c;
        return Written::Done;
    }
};

struct Utf16Writer {
    UtfMode mode;
    Written operator()(char16_t** target, char16_t* targetEnd, char32_t c) const {
        if (*target >= targetEnd) return Written::NoRoom;
        if (isSurrogate(c) || c > kMaxLegal) {
            // An out-of-range value is skipped rather than stopping the conversion.
            if (mode == UtfMode::Strict) return isSurrogate(c) ? Written::Illegal : Written::Skipped;
            c = kReplacementChar;
        }
        if (c <= kMaxBmp) {
            *(*target)++ = char16_t(c);
            return Written::Done;
        }
        if (targetEnd - *target < 2) return Written::NoRoom;
        c -= 0x10000;
        *(*target)++ = char16_t((c >> 10) + kSurrogateHighFirst);
        *(*target)++ = char16_t((c & 0x3FF) + kSurrogateLowFirst);
        return Written::Done;
    }
};

struct Utf8Writer {
    UtfMode mode;
    Written operator()(uint8_t** target, uint8_t* targetEnd, char32_t c) const {
        if (mode == UtfMode::Strict && (isSurrogate(c) || c > kMaxLegal)) return Written::Illegal;
        // Lenient: a surrogate is written as it is; a value beyond Unicode becomes U+FFFD
        // (never a 4-byte form that no UTF-8 reader accepts).
        if (c > kMaxLegal) c = kReplacementChar;
        int n = utf8Bytes(c);
        if (targetEnd - *target < n) return Written::NoRoom;
        uint8_t* out = *target;
        for (int i = n - 1; i > 0; --i) {
            out[i] = uint8_t((c | 0x80) & 0xBF);
            c >>= 6;
        }
        out[0] = uint8_t(c | kFirstByteMark[n]);
        *target += n;
        return Written::Done;
    }
};

// The one conversion loop: read a character, write it, and stop on the first failure with
// the source cursor at the start of the character that could not be handled.
template <class S, class T, class Reader, class Writer>
UtfResult convert(const S** source, const S* sourceEnd, T** target, T* targetEnd, Reader read, Writer write) {
    UtfResult result = UtfResult::Ok;
    const S* s = *source;
    T* t = *target;
    while (s < sourceEnd) {
        const S* start = s;
        char32_t c;
        UtfResult r = read(&s, sourceEnd, &c);
        if (r != UtfResult::Ok) {
            result = r;
            break;
        }
        Written w = write(&t, targetEnd, c);
        if (w == Written::Skipped) {
            result = UtfResult::SourceIllegal;
            continue;
        }
        if (w != Written::Done) {
            s = start;
            result = w == Written::NoRoom ? UtfResult::TargetExhausted : UtfResult::SourceIllegal;
            break;
        }
    }
    *source = s;
    *target = t;
    return result;
}

}  // namespace

UtfResult convertUTF32toUTF16(const char32_t** source, const char32_t* sourceEnd, char16_t** target,
                              char16_t* targetEnd, UtfMode mode) {
    return convert(source, sourceEnd, target, targetEnd, Utf32Reader{}, Utf16Writer{mode});
}

UtfResult convertUTF16toUTF32(const char16_t** source, const char16_t* sourceEnd, char32_t** target,
                              char32_t* targetEnd, UtfMode mode) {
    return convert(source, sourceEnd, target, targetEnd, Utf16Reader{mode}, Utf32CopyWriter{});
}

UtfResult convertUTF16toUTF8(const char16_t** source, const char16_t* sourceEnd, uint8_t** target,
                             uint8_t* targetEnd) {
    return convert(source, sourceEnd, target, targetEnd, Utf16Reader{UtfMode::Strict}, Utf8Writer{UtfMode::Strict});
}

UtfResult convertUTF32toUTF8(const char32_t** source, const char32_t* sourceEnd, uint8_t** target,
                             uint8_t* targetEnd, UtfMode mode) {
    return convert(source, sourceEnd, target, targetEnd, Utf32Reader{}, Utf8Writer{mode});
}

UtfResult convertUTF8toUTF16(const uint8_t** source, const uint8_t* sourceEnd, char16_t** target,
                             char16_t* targetEnd) {
    return convert(source, sourceEnd, target, targetEnd, Utf8Reader{}, Utf16Writer{UtfMode::Strict});
}

UtfResult convertUTF8toUTF32(const uint8_t** source, const uint8_t* sourceEnd, char32_t** target,
                             char32_t* targetEnd, UtfMode mode) {
    return convert(source, sourceEnd, target, targetEnd, Utf8Reader{}, Utf32Writer{mode});
}

bool isLegalUTF8(int length, const uint8_t* bytes) {
    if (length < 1 || length > 4 || !bytes) return false;
    uint8_t lead = bytes[0];
    // The lead byte must announce exactly this many bytes.
    if (kTrailingBytes[lead] + 1 != length) return false;
    for (int i = length - 1; i >= 1; --i) {
        if (bytes[i] < 0x80 || bytes[i] > 0xBF) return false;
    }
    if (length >= 2) {
        uint8_t second = bytes[1];
        if (lead == 0xE0 && second < 0xA0) return false;  // overlong 3-byte form
        if (lead == 0xF0 && second < 0x90) return false;  // overlong 4-byte form
        if (lead == 0xF4 && second > 0x8F) return false;  // beyond U+10FFFF
    }
    // Continuation bytes, overlong 2-byte forms (C0, C1) and leads beyond U+10FFFF.
    if (lead >= 0x80 && lead < 0xC2) return false;
    return lead <= 0xF4;
}

bool isLegalUTF8Sequence(const uint8_t* bytes, const uint8_t* end) {
    if (!bytes || bytes >= end) return false;
    int length = kTrailingBytes[*bytes] + 1;
    if (length > end - bytes) return false;
    return isLegalUTF8(length, bytes);
}

int utf16ToUtf8InPlace(char16_t* text, int size) {
    if (!text) return 1;
    size_t units = 0;
    while (text[units]) ++units;
    // Four bytes per unit cover every character (a pair makes four, a lone unit at most three).
    uint8_t stackArea[kInPlaceStackUnits * 4 + 1];
    std::vector<uint8_t> heapArea;
    uint8_t* work = stackArea;
    if (units > size_t(kInPlaceStackUnits)) {
        heapArea.resize(units * 4 + 1);
        work = heapArea.data();
    }
    const char16_t* s = text;
    uint8_t* t = work;
    if (convertUTF16toUTF8(&s, text + units, &t, work + units * 4) != UtfResult::Ok) t = work;
    if (size <= 0) return 1;
    size_t n = size_t(t - work);
    if (n > size_t(size) - 1) n = size_t(size) - 1;
    char* out = reinterpret_cast<char*>(text);
    std::memcpy(out, work, n);
    out[n] = '\0';
    return 1;
}
