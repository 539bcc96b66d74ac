// Value readers of the text form.
#include "textparser/parserread.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/nocase.h"
#include "net/sock.h"
#include "system/error.h"
#include "textparser/tokenizer.h"

namespace {

constexpr int kRawDigitBase = 85;
constexpr int kRawDigitTop = 121;   // the character of digit d is 121 - d
constexpr int kRawCommaDigit = 77;  // written as '$': a ',' would split the token

void report(Tokenizer* tokenizer, const char* format, const char* text) {
    ErrorFilenamef(tokenizerFileName(tokenizer), format, text, tokenizerLocation(tokenizer));
    parserSetErrorFlag();
}

void reportPlace(Tokenizer* tokenizer, const char* format) {
    ErrorFilenamef(tokenizerFileName(tokenizer), format, tokenizerLocation(tokenizer));
    parserSetErrorFlag();
}

// The signed 64-bit conversion and whether it took the whole text without overflow.
bool wholeInt64(const char* text, int64_t* value) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    *value = v;
    return errno == 0 && end != text && *end == '\0';
}

}  // namespace

const char* parserNextValue(Tokenizer* tokenizer) {
    const char* token = tokenizerPeek(tokenizer, false);
    if (!token || token == kTokenizerEndOfLine) {
        ErrorFilenamef(tokenizerFileName(tokenizer),
                       "Parser: missing parameter value in %s, line %i\n",
                       tokenizerFileName(tokenizer), tokenizerLine(tokenizer));
        parserSetErrorFlag();
        return nullptr;
    }
    return tokenizerGet(tokenizer, false);
}

bool parserLineHasValue(Tokenizer* tokenizer) {
    const char* token = tokenizerPeek(tokenizer, false);
    return token && token != kTokenizerEndOfLine;
}

void parserSkipLine(Tokenizer* tokenizer) {
    while (parserLineHasValue(tokenizer))
        tokenizerGet(tokenizer, false);
}

int parserParseInt(Tokenizer* tokenizer, const char* text) {
    int64_t v = 0;
    bool whole = text && wholeInt64(text, &v);
    // The conversion is 32 bits wide: larger values stop at its limits.
    if (v > INT32_MAX) v = INT32_MAX, whole = false;
    if (v < INT32_MIN) v = INT32_MIN, whole = false;
    if (!whole)
        report(tokenizer, "Parser: got %s, expected integer value in %s\n", text ? text : "");
    return int(v);
}

uint32_t parserParseUInt(Tokenizer* tokenizer, const char* text) {
    bool whole = false;
    uint64_t v = 0;
    if (text) {
        char* end = nullptr;
        errno = 0;
        v = std::strtoull(text, &end, 10);
        whole = errno == 0 && end != text && *end == '\0';
        const char* digits = text;
        while (*digits == ' ' || *digits == '\t')
            ++digits;
        if (*digits == '-') {
            // A negated 32-bit value wraps, as the 32-bit conversion does, while it fits.
            uint64_t magnitude = 0u - v;
            if (magnitude > UINT32_MAX)
                v = UINT32_MAX, whole = false;
            else
                v = uint32_t(0u - uint32_t(magnitude));
        } else if (v > UINT32_MAX) {
            v = UINT32_MAX, whole = false;
        }
    }
    if (!whole)
        report(tokenizer, "Parser: got %s, expected integer value in %s\n", text ? text : "");
    return uint32_t(v);
}

int64_t parserParseInt64(Tokenizer* tokenizer, const char* text) {
    int64_t v = 0;
    if (!text || !wholeInt64(text, &v))
        report(tokenizer, "Parser: got %s, expected integer value in %s\n", text ? text : "");
    return v;
}

double parserParseFloat(Tokenizer* tokenizer, const char* text) {
    double v = 0;
    bool whole = false;
    if (text) {
        char* end = nullptr;
        errno = 0;
        v = std::strtod(text, &end);
        whole = errno == 0 && end != text && *end == '\0';
    }
    if (!whole) report(tokenizer, "Parser: got %s, expected float value in %s\n", text ? text : "");
    return v;
}

uint32_t parserParseIP(const char* text, Tokenizer* tokenizer) {
    uint32_t ip = text ? ipFromString(text) : 0;
    if (!ip && !(text && nocase::equal(text, "0.0.0.0")))
        report(tokenizer, "Parser: got %s, expected IP String in the form of x.x.x.x in %s\n",
               text ? text : "");
    return ip;
}

bool parserDecodeRaw(void* dest, Tokenizer* tokenizer, const char* token, int count,
                     bool tolerant) {
    auto* out = static_cast<unsigned char*>(dest);
    if (!token || token[0] != 'U') {
        reportPlace(tokenizer, "Parser: raw data missing head token in %s\n");
        return false;
    }
    const char* p = token + 1;
    for (int at = 0; at < count; at += 4) {
        int n = count - at < 4 ? count - at : 4;
        if (*p == 'z') {
            std::memset(out + at, 0, size_t(n));
            ++p;
            continue;
        }
        int want = n == 4 ? 5 : n + 1;
        uint64_t value = 0, scale = 1;
        int got = 0;
        for (; got < want && *p; ++got, ++p) {
            int c = static_cast<unsigned char>(*p);
            int digit;
            if (c == '$') {
                digit = kRawCommaDigit;
            } else {
                // The fifth digit of a word can be at most 82: a larger one cannot fit 32 bits.
                int lowest = got == 4 ? '\'' : '%';
                if (c > kRawDigitTop || c < lowest) {
                    reportPlace(tokenizer, "Parser: raw data has invalid characters in %s\n");
                    return false;
                }
                digit = kRawDigitTop - c;
            }
            value += uint64_t(digit) * scale;
            scale *= kRawDigitBase;
            if (value > UINT32_MAX) {
                reportPlace(tokenizer, "Parser: raw data token overflow in %s\n");
                return false;
            }
        }
        if (got < want) {
            if (tolerant) {
                std::memset(out + at, 0, size_t(count - at));
                return true;
            }
            reportPlace(tokenizer, n == 4 ? "Parser: raw data underrun in %s\n"
                                          : "Parser: raw data overrun or underrun in %s\n");
            return false;
        }
        for (int i = 0; i < n; ++i)
            out[at + i] = static_cast<unsigned char>(value >> (8 * i));
    }
    if (*p && !tolerant) {
        reportPlace(tokenizer, "Parser: raw data overrun in %s\n");
        return false;
    }
    return true;
}
