// The program's own printf engine: fast bounded formatting into fixed buffers, and the console printers.
#include "system/strprintf.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Scratch for one served number. The longest "%f" of a double (-DBL_MAX) is 317 characters,
// so the scratch is larger than that rather than cutting big values.
constexpr int kDirectiveScratchSize = 400;
// Formats up to this length are rewritten for the C library without touching the heap.
constexpr int kFormatCopySize = 256;
// Console output up to this length is formatted on the stack.
constexpr int kConsoleBufferSize = 1024;

bool isIntegerConversion(char c) {
    return c == 'd' || c == 'i' || c == 'o' || c == 'u' || c == 'x' || c == 'X';
}

// A format rewritten for the C library: the Windows size prefixes become the C99 ones, so that
// every argument is read at the width the caller passed (I64 = 64 bits, I32 = 32 bits, I = the
// pointer width), and, when measuring, a compact "%F" becomes "%f" (never shorter).
class LibraryFormat {
public:
    LibraryFormat(const char* format, bool compactFloatAsF) {
        if (!needsRewrite(format, compactFloatAsF)) {
            text_ = format;
            return;
        }
        size_t n = std::strlen(format);
        char* out = small_;
        if (n >= sizeof(small_)) {
            big_.resize(n + 1);
            out = big_.data();
        }
        rewrite(format, compactFloatAsF, out);
        text_ = out;
    }
    LibraryFormat(const LibraryFormat&) = delete;
    LibraryFormat& operator=(const LibraryFormat&) = delete;

    const char* get() const { return text_; }

private:
    // Walks one directive's flags, width and precision; returns where its size prefix starts.
    static const char* skipSpec(const char* p) {
        while (*p && std::strchr("-+ #0'", *p)) ++p;
        if (*p == '*') ++p;
        else while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            if (*p == '*') ++p;
            else while (*p >= '0' && *p <= '9') ++p;
        }
        return p;
    }

    // The length of a Windows size prefix at p (0 when there is none) and its C99 spelling.
    static int windowsPrefix(const char* p, const char** replacement) {
        if (p[0] != 'I') return 0;
        if (p[1] == '6' && p[2] == '4' && isIntegerConversion(p[3])) {
            *replacement = "ll";
            return 3;
        }
        if (p[1] == '3' && p[2] == '2' && isIntegerConversion(p[3])) {
            *replacement = "";
            return 3;
        }
        if (isIntegerConversion(p[1])) {
            *replacement = "z";
            return 1;
        }
        return 0;
    }

    static bool needsRewrite(const char* p, bool compactFloatAsF) {
        while ((p = std::strchr(p, '%')) != nullptr) {
            ++p;
            if (*p == '%') { ++p; continue; }
            if (compactFloatAsF && *p == 'F') return true;
            const char* replacement;
            if (windowsPrefix(skipSpec(p), &replacement)) return true;
        }
        return false;
    }

    static void rewrite(const char* p, bool compactFloatAsF, char* out) {
        while (*p) {
            if (*p != '%') { *out++ = *p++; continue; }
            *out++ = *p++;
            if (*p == '%') { *out++ = *p++; continue; }
            if (compactFloatAsF && *p == 'F') { *out++ = 'f'; ++p; continue; }
            const char* directiveEnd = skipSpec(p);
            while (p < directiveEnd) *out++ = *p++;
            const char* replacement;
            if (int skip = windowsPrefix(p, &replacement)) {
                while (*replacement) *out++ = *replacement++;
                p += skip;
            }
        }
        *out = '\0';
    }

    char small_[kFormatCopySize];
    std::string big_;
    const char* text_;
};

// The C library's counted formatter with the Windows results: -1 when the text was cut, and
// with a count, also when it filled the count exactly (then nothing is terminated).
int libraryFormat(char* buffer, int size, bool counted, int limit, const char* format, va_list args) {
    LibraryFormat rewritten(format, false);
    const char* fmt = rewritten.get();
    if (!counted) {
        int n = std::vsnprintf(buffer, size_t(size), fmt, args);
        return n >= 0 && n <= limit ? n : -1;
    }
    if (limit == 0) return -1;
    if (limit < size) {
        // vsnprintf writes a terminator after the limit, where _vsnprintf would leave the
        // caller's byte alone: put it back.
        char saved = buffer[limit];
        int n = std::vsnprintf(buffer, size_t(limit) + 1, fmt, args);
        if (n >= 0 && n < limit) return n;
        buffer[limit] = saved;
        return -1;
    }
    // The count covers the whole buffer, so vsnprintf's terminator would take the last byte
    // of text: format the rest again to fetch that byte.
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(buffer, size_t(size), fmt, args);
    if (n >= limit) {
        std::vector<char> full(size_t(n) + 1);
        std::vsnprintf(full.data(), full.size(), fmt, again);
        buffer[limit - 1] = full[size_t(limit) - 1];
    }
    va_end(again);
    return n >= 0 && n < limit ? n : -1;
}

int formatInt(char* out, int value) {
    char digits[12];
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    int n = 0;
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    int len = 0;
    if (value < 0) out[len++] = '-';
    while (n) out[len++] = digits[--n];
    return len;
}

// The compact float form: single precision, "%f", trailing zeros and then a trailing '.' cut.
int formatCompactFloat(char* out, int room, double value) {
    if (!(std::fabs(value) <= FLT_MAX)) {
        // Not finite, or infinite once narrowed to single precision.
        out[0] = '0';
        return 1;
    }
    int n = std::snprintf(out, size_t(room), "%f", double(float(value)));
    n = std::min(n, room - 1);
    if (std::memchr(out, '.', size_t(n))) {
        while (n > 0 && out[n - 1] == '0') --n;
        if (n > 0 && out[n - 1] == '.') --n;
    }
    if (n == 0) out[n++] = '0';
    return n;
}

int printToStream(FILE* stream, const char* format, va_list args) {
    char small[kConsoleBufferSize];
    va_list again;
    va_copy(again, args);
    int n = bufVPrintf(small, sizeof(small), sizeof(small) - 1, format, args);
    if (n >= 0) {
        std::fwrite(small, 1, size_t(n), stream);
    } else {
        va_list measure;
        va_copy(measure, again);
        int need = bufVPrintfLength(format, measure);
        va_end(measure);
        if (need > 0) {
            std::vector<char> big(size_t(need) + 1);
            n = bufVPrintf(big.data(), need + 1, -1, format, again);
            if (n > 0) std::fwrite(big.data(), 1, size_t(n), stream);
        }
    }
    va_end(again);
    return n;
}

}  // namespace

int bufVPrintf(char* buffer, int size, int count, const char* format, va_list args) {
    if (!buffer || size <= 0) return -1;
    if (!format) format = "";
    const bool counted = count != -1;
    const int limit = counted ? std::clamp(count, 0, size) : size - 1;

    va_list original;
    va_copy(original, args);
    char* out = buffer;
    int remaining = limit;
    const char* f = format;
    while (remaining > 0 && *f) {
        if (*f != '%') {
            const char* run = f;
            while (*f && *f != '%') ++f;
            int n = std::min(int(f - run), remaining);
            std::memcpy(out, run, size_t(n));
            out += n;
            remaining -= n;
            continue;
        }
        const char* piece;
        int n;
        char scratch[kDirectiveScratchSize];
        switch (f[1]) {
            case '%':
                piece = "%";
                n = 1;
                break;
            case 'd':
            case 'i':
                n = formatInt(scratch, va_arg(args, int));
                piece = scratch;
                break;
            case 's': {
                const char* s = va_arg(args, const char*);
                piece = s ? s : "(null)";
                n = int(strnlen(piece, size_t(remaining)));
                break;
            }
            case 'f':
                n = std::snprintf(scratch, sizeof(scratch), "%f", va_arg(args, double));
                n = std::min(n, int(sizeof(scratch)) - 1);
                piece = scratch;
                break;
            case 'F':
                n = formatCompactFloat(scratch, sizeof(scratch), va_arg(args, double));
                piece = scratch;
                break;
            default: {
                int result = libraryFormat(buffer, size, counted, limit, format, original);
                va_end(original);
                return result;
            }
        }
        f += 2;
        n = std::min(n, remaining);
        std::memcpy(out, piece, size_t(n));
        out += n;
        remaining -= n;
    }
    va_end(original);
    if (!counted || remaining > 0) {
        *out = '\0';
        return int(out - buffer);
    }
    return -1;
}

int bufnVPrintf(char* buffer, int size, int count, const char* format, va_list args) {
    return bufVPrintf(buffer, size, count, format, args);
}

int bufPrintfArgs(char* buffer, int size, const char* format, va_list args) {
    return bufVPrintf(buffer, size, -1, format, args);
}

int bufPrintf(char* buffer, int size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = bufVPrintf(buffer, size, -1, format, args);
    va_end(args);
    return n;
}

int bufnPrintf(char* buffer, int size, int count, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = bufVPrintf(buffer, size, count, format, args);
    va_end(args);
    return n;
}

int strcatPrintf(char* text, int size, const char* format, ...) {
    if (!text) return -1;
    int used = int(strnlen(text, size_t(std::max(size, 0))));
    va_list args;
    va_start(args, format);
    int n = bufVPrintf(text + used, size - used, -1, format, args);
    va_end(args);
    return n;
}

int bufVPrintfLength(const char* format, va_list args) {
    if (!format) return 0;
    LibraryFormat rewritten(format, true);
    int n = std::vsnprintf(nullptr, 0, rewritten.get(), args);
    return n < 0 ? 0 : n;
}

int consolePrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = printToStream(stdout, format, args);
    va_end(args);
    return n;
}

int printfStderrArgs(const char* format, va_list args) { return printToStream(stderr, format, args); }

int printfStderr(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = printToStream(stderr, format, args);
    va_end(args);
    return n;
}

void debugPrintfNop(const char*, ...) {}
