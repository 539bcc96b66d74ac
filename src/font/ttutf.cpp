/*
 * Converts UTF-8 to UTF-16 and steps through UTF-16 by code point. The converter replaces
 * malformed input instead of stopping, so its output has no lone surrogates; the stepping function
 * makes the same substitution for text from elsewhere.
 */
#include "font/ttutf.h"

#include "system/error.h"

bool ttUtf8ToUtf16(const char* text, int length, std::u16string* out) {
    out->clear();
    if (!text) return true;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t n = 0;
    if (length < 0) {
        while (s[n]) ++n;
    } else {
        n = size_t(length);
    }
    bool bad = false;
    size_t i = 0;
    while (i < n) {
        const unsigned c = s[i];
        uint32_t cp = 0xFFFD;
        int need = 0;
        // Lead bytes C0, C1 and F5 upwards match no branch below, since they could only start
        // overlong forms or values past U+10FFFF. min catches the remaining overlong forms: E0 80
        // 80 decodes to 0, below 0x800.
        uint32_t min = 0;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            cp = c & 0x1F, need = 1, min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            cp = c & 0x0F, need = 2, min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07, need = 3, min = 0x10000;
        } else {
            bad = true;
            out->push_back(u'\uFFFD');
            ++i;
            continue;
        }
        size_t j = 1;
        for (; j <= size_t(need); ++j) {
            if (i + j >= n || (s[i + j] & 0xC0) != 0x80) break;
            cp = (cp << 6) | (s[i + j] & 0x3F);
        }
        if (j <= size_t(need) || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // One replacement for the lead byte; the scan resumes at the first byte not taken.
            bad = true;
            out->push_back(u'\uFFFD');
            // A sequence cut short gives up only the bytes read, so E2 82 41 yields one
            // replacement and then 'A'; a complete but invalid one is skipped whole.
            i += (j <= size_t(need)) ? j : 1;
            if (j > size_t(need)) i += size_t(need);
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
            cp -= 0x10000;
            out->push_back(char16_t(0xD800 + (cp >> 10)));
            out->push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out->push_back(char16_t(cp));
        }
        i += size_t(need) + 1;
    }
    if (bad) Errorf("Invalid UTF-8 text replaced (MultiByteToWideChar)");
    return !bad;
}

// *i must be below length on entry. A high surrogate without its partner consumes one unit, so the
// following unit is read by itself next time.
uint32_t ttUtf16Next(const char16_t* text, int length, int* i) {
    const uint32_t c = text[*i];
    ++*i;
    if (c >= 0xD800 && c <= 0xDBFF) {
        if (*i < length && text[*i] >= 0xDC00 && text[*i] <= 0xDFFF) {
            const uint32_t low = text[*i];
            ++*i;
            return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
        return 0xFFFD;
    }
    if (c >= 0xDC00 && c <= 0xDFFF) return 0xFFFD;
    return c;
}

int ttUtf16Length(const char16_t* text) {
    int n = 0;
    if (text)
        while (text[n]) ++n;
    return n;
}
