// Growing text buffers with printf-style appends, plain growable record arrays, and the
// backslash escaping of text written into data files and command lines.
#include "core/stuffbuff.h"

#include "system/error.h"
#include "system/strprintf.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Escaped texts are never handed out in a buffer smaller than this.
constexpr size_t kEscapeBufferMin = 256;

// Buffers and arrays stop below 2 GiB so that int sizes cannot wrap.
constexpr int64_t kMaxBytes = INT_MAX - 1;

void* reallocOrDie(void* block, size_t bytes) {
    void* grown = std::realloc(block, bytes ? bytes : 1);
    if (!grown) FatalErrorf("Out of memory: could not grow a buffer to %zu bytes", bytes);
    return grown;
}

void checkSize(int64_t bytes) {
    if (bytes < 0 || bytes > kMaxBytes)
        FatalErrorf("Out of memory: a buffer of %lld bytes is too large", (long long)bytes);
}

// Reallocates an array of elements from capacity to grown elements, zeroing the new ones.
void growZeroed(void** data, int elementSize, int* capacity, int64_t grown) {
    checkSize(grown * elementSize);
    auto* block = static_cast<char*>(reallocOrDie(*data, size_t(grown) * size_t(elementSize)));
    std::memset(block + size_t(*capacity) * size_t(elementSize), 0, size_t(grown - *capacity) * size_t(elementSize));
    *data = block;
    *capacity = int(grown);
}

// Reallocates the text to grown bytes (more or fewer), zeroing any new ones.
void resizeText(StuffBuff* buffer, int64_t grown) {
    void* text = buffer->text;
    if (grown >= buffer->capacity) {
        growZeroed(&text, 1, &buffer->capacity, grown);
    } else {
        text = reallocOrDie(text, size_t(grown));
        buffer->capacity = int(grown);
    }
    buffer->text = static_cast<char*>(text);
}

// Makes room for need bytes (the terminator included). Appends double the capacity, or take
// what is needed plus one when doubling is not enough.
void reserveForAppend(StuffBuff* buffer, int64_t need) {
    checkSize(need + 1);
    if (buffer->text && need <= buffer->capacity) return;
    int64_t grown = int64_t(buffer->capacity) * 2;
    if (grown < need) grown = need + 1;
    if (grown > kMaxBytes) grown = need + 1;
    resizeText(buffer, grown);
}

void appendBytes(StuffBuff* buffer, const void* bytes, int count) {
    if (!buffer || count <= 0 || !bytes) return;
    reserveForAppend(buffer, int64_t(buffer->length) + count + 1);
    std::memcpy(buffer->text + buffer->length, bytes, size_t(count));
    buffer->length += count;
    buffer->text[buffer->length] = '\0';
}

// The table of escapes, indexed by byte; 0 means "copied as it is". unescape reads the same
// table backwards, so every byte that escapes comes back as itself.
constexpr std::array<char, 256> kEscapeCodes = [] {
    std::array<char, 256> codes{};
    codes['\0'] = '0';
    codes['\t'] = 't';
    codes['\n'] = 'n';
    codes['\r'] = 'r';
    codes['"'] = 'q';
    codes['$'] = 'd';
    codes['%'] = 'p';
    codes['\''] = 's';
    codes['\\'] = '\\';
    return codes;
}();

constexpr std::array<int16_t, 256> kEscapedBytes = [] {
    std::array<int16_t, 256> bytes{};
    for (auto& b : bytes) b = -1;
    for (int b = 0; b < 256; ++b)
        if (kEscapeCodes[size_t(b)]) bytes[static_cast<unsigned char>(kEscapeCodes[size_t(b)])] = int16_t(b);
    return bytes;
}();

// A growing buffer of the calling thread, at least kEscapeBufferMin bytes.
char* threadBuffer(std::vector<char>& buffer, size_t need) {
    if (need < kEscapeBufferMin) need = kEscapeBufferMin;
    if (buffer.size() < need) buffer.resize(need);
    return buffer.data();
}

// Writes the escaped bytes (2 x count + 1 bytes at most) and answers the length.
size_t escapeInto(char* out, const unsigned char* in, size_t count, bool newlinesOnly) {
    char* o = out;
    for (size_t i = 0; i < count; ++i) {
        unsigned char c = in[i];
        char code = newlinesOnly ? (c == '\n' ? 'n' : c == '\r' ? 'r' : 0) : kEscapeCodes[c];
        if (code) {
            *o++ = '\\';
            *o++ = code;
        } else {
            *o++ = char(c);
        }
    }
    *o = '\0';
    return size_t(o - out);
}

const char* escapeToThreadBuffer(std::vector<char>& buffer, int count, const void* bytes,
                                 bool newlinesOnly) {
    size_t n = (count > 0 && bytes) ? size_t(count) : 0;
    char* out = threadBuffer(buffer, 2 * n + 1);
    escapeInto(out, static_cast<const unsigned char*>(bytes), n, newlinesOnly);
    return out;
}

thread_local std::vector<char> t_escapeBuffer;
thread_local std::vector<char> t_newlineBuffer;

}  // namespace

// ---- Text buffers ----

void growBufInit(int size, StuffBuff* buffer) {
    if (!buffer) return;
    if (size < 0) size = 0;
    checkSize(size);
    buffer->length = 0;
    buffer->capacity = size;
    buffer->text = size ? static_cast<char*>(std::calloc(size_t(size), 1)) : nullptr;
    if (size && !buffer->text) FatalErrorf("Out of memory: could not allocate a buffer of %d bytes", size);
}

void growBufFree(StuffBuff* buffer) {
    if (!buffer) return;
    std::free(buffer->text);
    buffer->text = nullptr;
    buffer->length = 0;
    buffer->capacity = 0;
}

int growBufPrintf(StuffBuff* buffer, const char* format, ...) {
    if (!buffer || !format) return 0;
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    int n = bufVPrintfLength(format, measure);
    va_end(measure);
    if (n < 0) n = 0;
    if (!buffer->text) {
        buffer->text = static_cast<char*>(std::calloc(2, 1));
        if (!buffer->text) FatalErrorf("Out of memory: could not allocate a buffer of 2 bytes");
        buffer->capacity = 2;
    }
    int64_t need = int64_t(buffer->length) + n + 1;
    checkSize(need);
    if (need > buffer->capacity) {
        int64_t grown = buffer->capacity ? buffer->capacity : 2;
        while (grown < need) grown *= 2;
        if (grown > kMaxBytes) grown = need;
        resizeText(buffer, grown);
    }
    bufVPrintf(buffer->text + buffer->length, buffer->capacity - buffer->length, -1, format, args);
    va_end(args);
    buffer->length += n;
    buffer->text[buffer->length] = '\0';
    return n;
}

void growBufAppend(const char* text, StuffBuff* buffer) {
    if (!text) return;
    size_t n = std::strlen(text);
    checkSize(int64_t(n));
    appendBytes(buffer, text, int(n));
}

void addBinaryDataToStuffBuff(int count, StuffBuff* buffer, const void* bytes) {
    appendBytes(buffer, bytes, count);
}

void growBufAppendEscaped(int count, StuffBuff* buffer, const void* bytes) {
    if (!buffer || count <= 0 || !bytes) return;
    checkSize(2 * int64_t(count) + 1);
    reserveForAppend(buffer, int64_t(buffer->length) + 2 * int64_t(count) + 1);
    size_t n = escapeInto(buffer->text + buffer->length, static_cast<const unsigned char*>(bytes),
                          size_t(count), false);
    buffer->length += int(n);
}

void growBufAppendInt(StuffBuff* buffer, int value) {
    char digits[16];
    bufPrintf(digits, sizeof digits, "%d", value);
    growBufAppend(digits, buffer);
}

void growBufReserve(StuffBuff* buffer, int size) {
    // A block smaller than the text and its terminator would cut the text off unterminated
    // while length still counted it, so later appends would write past the block.
    if (!buffer || size < buffer->length + 1) return;
    resizeText(buffer, size);
    if (buffer->length == 0) buffer->text[0] = '\0';
}

void growBufClear(StuffBuff* buffer) {
    if (!buffer) return;
    buffer->length = 0;
    if (buffer->text) buffer->text[0] = '\0';
}

// ---- Plain growable arrays ----

void* dynArrayAddStructs(int* capacity, void** data, int elementSize, int* count, int n) {
    if (!capacity || !data || !count || elementSize <= 0 || n < 0) return nullptr;
    if (int64_t(*count) + n >= *capacity) {
        int64_t base = *capacity ? *capacity : n;
        int64_t grown = 2 * base + (n > 1 ? n : 0);
        if (grown < int64_t(*count) + n) grown = int64_t(*count) + n;
        growZeroed(data, elementSize, capacity, grown);
    }
    char* first = static_cast<char*>(*data) + size_t(*count) * size_t(elementSize);
    std::memset(first, 0, size_t(n) * size_t(elementSize));
    *count += n;
    return first;
}

int* dynArrayAddInt(int* capacity, int** data, int* count, int value) {
    void* block = *data;
    auto* slot = static_cast<int*>(dynArrayAddStructs(capacity, &block, int(sizeof(int)), count, 1));
    *data = static_cast<int*>(block);
    if (slot) *slot = value;
    return slot;
}

void* dynArrayFit(void** data, int elementSize, int* capacity, int index) {
    if (!data || !capacity || elementSize <= 0 || index < 0) return nullptr;
    if (index >= *capacity) {
        growZeroed(data, elementSize, capacity, index ? 2 * int64_t(index) : 1);
    }
    return static_cast<char*>(*data) + size_t(index) * size_t(elementSize);
}

void dynArrayClear(DynArray* array) {
    if (!array) return;
    std::free(array->data);
    array->data = nullptr;
    array->count = 0;
    array->capacity = 0;
}

// ---- Escapes ----

const char* escapeStringLen(int count, const void* bytes) {
    return escapeToThreadBuffer(t_escapeBuffer, count, bytes, false);
}

const char* escapeString(const char* text) {
    return escapeStringLen(text ? int(std::strlen(text)) : 0, text);
}

const char* escapeNewlinesLen(int count, const void* bytes) {
    return escapeToThreadBuffer(t_newlineBuffer, count, bytes, true);
}

const char* escapeNewlines(const char* text) {
    return escapeNewlinesLen(text ? int(std::strlen(text)) : 0, text);
}

char escapeCodeFor(unsigned char byte) { return kEscapeCodes[byte]; }

int escapeByteFor(char code) { return kEscapedBytes[static_cast<unsigned char>(code)]; }
