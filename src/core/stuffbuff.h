// Growing text buffers with printf-style appends, plain growable record arrays, and the
// backslash escaping of text written into data files and command lines.
#pragma once

// A growing character buffer; the text is always terminated once it exists.
struct StuffBuff {
    int length;    // bytes in use, the terminator not counted
    int capacity;  // bytes allocated for text
    char* text;    // owned; null until something needs room
};

// length 0, capacity size, size zero bytes of text (none for size 0).
void growBufInit(int size, StuffBuff* buffer);
// Frees the text; the buffer is empty afterwards and may be used again.
void growBufFree(StuffBuff* buffer);
// Appends formatted text; the capacity doubles (from 2) until it fits. Answers the characters
// appended.
int growBufPrintf(StuffBuff* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
void growBufAppend(const char* text, StuffBuff* buffer);
// Raw bytes, zeros included; the text stays terminated after them.
void addBinaryDataToStuffBuff(int count, StuffBuff* buffer, const void* bytes);
// The bytes in their escaped form (escapeStringLen).
void growBufAppendEscaped(int count, StuffBuff* buffer, const void* bytes);
void growBufAppendInt(StuffBuff* buffer, int value);
// Reallocates the text to exactly size bytes (growing or shrinking; new bytes zeroed) when
// size holds the text and its terminator; a smaller size changes nothing.
void growBufReserve(StuffBuff* buffer, int size);
void growBufClear(StuffBuff* buffer);

// Plain growable arrays of records kept in three variables of the caller's: data, count and
// capacity. New elements are zero-filled. Running out of memory is a fatal error.
//
// Adds n zeroed elements and answers the first. When count + n reaches the capacity, the
// capacity becomes twice itself (twice n when it was 0), plus n when n > 1.
void* dynArrayAddStructs(int* capacity, void** data, int elementSize, int* count, int n);
// dynArrayAddStructs of one 4-byte element, which then holds value.
int* dynArrayAddInt(int* capacity, int** data, int* count, int value);
// Makes element index exist (capacity 2 x index, 1 for index 0, zero-filled) and answers its
// address; null for a negative index.
void* dynArrayFit(void** data, int elementSize, int* capacity, int index);

struct DynArray {
    int count;
    int capacity;
    void* data;
};
// Frees the data and zeroes all three fields.
void dynArrayClear(DynArray* array);

// Escapes, each a backslash and one character: NUL \0, tab \t, LF \n, CR \r, '"' \q, '$' \d,
// '%' \p, '\'' \s, '\' \\. Every other byte is copied. The result lies in a buffer of the
// calling thread that the next escape call of the same kind overwrites (at least 256 bytes).
const char* escapeStringLen(int count, const void* bytes);
const char* escapeString(const char* text);
// Only LF and CR (\n, \r), in a second such buffer.
const char* escapeNewlinesLen(int count, const void* bytes);
const char* escapeNewlines(const char* text);
// The escape character for a byte (0 when the byte is copied as it is), and the byte an escape
// character stands for (-1 when it is not one): the one table behind escaping and unescaping.
char escapeCodeFor(unsigned char byte);
int escapeByteFor(char code);
