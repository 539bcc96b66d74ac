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

// Writes c (at most U+10FFFF, or a surrogate in lenient mode) in n bytes, last byte first.
void writeUtf8(uint8_t* out, char32_t c, int n) {
    for (int i = n - 1; i > 0; --i) {
        out[i] = uint8_t((c | 0x80) & 0xBF);
        c >>= 6;
    }
    out[0] = uint8_t(c | kFirstByteMark[n]);
}

// Reads one UTF-8 character at *source. Ok with the value and the cursor past it, or the
// failure with the cursor unmoved.
UtfResult readUtf8(const uint8_t** source, const uint8_t* sourceEnd, char32_t* value) {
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

}  // namespace

UtfResult convertUTF32toUTF16(const char32_t** source, const char32_t* sourceEnd, char16_t** target,
                              char16_t* targetEnd, UtfMode mode) {
    UtfResult result = UtfResult::Ok;
    const char32_t* s = *source;
    char16_t* t = *target;
    while (s < sourceEnd) {
        if (t >= targetEnd) {
            result = UtfResult::TargetExhausted;
            break;
        }
        char32_t c = *s++;
        if (c <= kMaxBmp) {
            if (isSurrogate(c)) {
                if (mode == UtfMode::Strict) {
                    --s;
                    result = UtfResult::SourceIllegal;
                    break;
                }
                *t++ = char16_t(kReplacementChar);
            } else {
                *t++ = char16_t(c);
            }
        } else if (c > kMaxLegal) {
            if (mode == UtfMode::Strict) result = UtfResult::SourceIllegal;
            else *t++ = char16_t(kReplacementChar);
        } else {
            if (t + 1 >= targetEnd) {
                --s;
                result = UtfResult::TargetExhausted;
                break;
            }
            c -= 0x10000;
            *t++ = char16_t((c >> 10) + kSurrogateHighFirst);
            *t++ = char16_t((c & 0x3FF) + kSurrogateLowFirst);
        }
    }
    *source = s;
    *target = t;
    return result;
}

UtfResult convertUTF16toUTF32(const char16_t** source, const char16_t* sourceEnd, char32_t** target,
                              char32_t* targetEnd, UtfMode mode) {
    UtfResult result = UtfResult::Ok;
    const char16_t* s = *source;
    char32_t* t = *target;
    while (s < sourceEnd) {
        const char16_t* start = s;
        char32_t c = *s++;
        if (isHighSurrogate(c)) {
            if (s >= sourceEnd) {
                s = start;
                result = UtfResult::SourceExhausted;
                break;
            }
            if (isLowSurrogate(*s)) {
                c = combineSurrogates(c, *s++);
            } else if (mode == UtfMode::Strict) {
                s = start;
                result = UtfResult::SourceIllegal;
                break;
            }
        } else if (mode == UtfMode::Strict && isLowSurrogate(c)) {
            s = start;
            result = UtfResult::SourceIllegal;
            break;
        }
        if (t >= targetEnd) {
            s = start;
            result = UtfResult::TargetExhausted;
            break;
        }
        *t++ = c;
    }
    *source = s;
    *target = t;
    return result;
}

UtfResult convertUTF16toUTF8(const char16_t** source, const char16_t* sourceEnd, uint8_t** target,
                             uint8_t* targetEnd) {
    UtfResult result = UtfResult::Ok;
    const char16_t* s = *source;
    uint8_t* t = *target;
    while (s < sourceEnd) {
        const char16_t* start = s;
        char32_t c = *s++;
        if (isHighSurrogate(c)) {
            if (s >= sourceEnd) {
                s = start;
                result = UtfResult::SourceExhausted;
                break;
            }
            if (!isLowSurrogate(*s)) {
                s = start;
                result = UtfResult::SourceIllegal;
                break;
            }
            c = combineSurrogates(c, *s++);
        } else if (isLowSurrogate(c)) {
            s = start;
            result = UtfResult::SourceIllegal;
            break;
        }
        int n = utf8Bytes(c);
        if (targetEnd - t < n) {
            s = start;
            result = UtfResult::TargetExhausted;
            break;
        }
        writeUtf8(t, c, n);
        t += n;
    }
    *source = s;
    *target = t;
    return result;
}

UtfResult convertUTF32toUTF8(const char32_t** source, const char32_t* sourceEnd, uint8_t** target,
                             uint8_t* targetEnd, UtfMode mode) {
    UtfResult result = UtfResult::Ok;
    const char32_t* s = *source;
    uint8_t* t = *target;
    while (s < sourceEnd) {
        char32_t c = *s;
        if (mode == UtfMode::Strict && (isSurrogate(c) || c > kMaxLegal)) {
            result = UtfResult::SourceIllegal;
            break;
        }
        // Lenient: a surrogate is written as it is; a value beyond Unicode becomes U+FFFD
        // (never a 4-byte form that no UTF-8 reader accepts).
        if (c > kMaxLegal) c = kReplacementChar;
        int n = utf8Bytes(c);
        if (targetEnd - t < n) {
            result = UtfResult::TargetExhausted;
            break;
        }
        writeUtf8(t, c, n);
        t += n;
        ++s;
    }
    *source = s;
    *target = t;
    return result;
}

UtfResult convertUTF8toUTF16(const uint8_t** source, const uint8_t* sourceEnd, char16_t** target,
                             char16_t* targetEnd) {
    UtfResult result = UtfResult::Ok;
    const uint8_t* s = *source;
    char16_t* t = *target;
    while (s < sourceEnd) {
        const uint8_t* start = s;
        char32_t c;
        result = readUtf8(&s, sourceEnd, &c);
        if (result != UtfResult::Ok) break;
        if (t >= targetEnd) {
            s = start;
            result = UtfResult::TargetExhausted;
            break;
        }
        if (c <= kMaxBmp) {
            if (isSurrogate(c)) {
                s = start;
                result = UtfResult::SourceIllegal;
                break;
            }
            *t++ = char16_t(c);
        } else {
            if (t + 1 >= targetEnd) {
                s = start;
                result = UtfResult::TargetExhausted;
                break;
            }
            c -= 0x10000;
            *t++ = char16_t((c >> 10) + kSurrogateHighFirst);
            *t++ = char16_t((c & 0x3FF) + kSurrogateLowFirst);
        }
    }
    *source = s;
    *target = t;
    return result;
}

UtfResult convertUTF8toUTF32(const uint8_t** source, const uint8_t* sourceEnd, char32_t** target,
                             char32_t* targetEnd, UtfMode mode) {
    UtfResult result = UtfResult::Ok;
    const uint8_t* s = *source;
    char32_t* t = *target;
    while (s < sourceEnd) {
        const uint8_t* start = s;
        char32_t c;
        result = readUtf8(&s, sourceEnd, &c);
        if (result != UtfResult::Ok) break;
        if (t >= targetEnd) {
            s = start;
            result = UtfResult::TargetExhausted;
            break;
        }
        if (isSurrogate(c)) {
            if (mode == UtfMode::Strict) {
                s = start;
                result = UtfResult::SourceIllegal;
                break;
            }
            c = kReplacementChar;
        }
        *t++ = c;
    }
    *source = s;
    *target = t;
    return result;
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
