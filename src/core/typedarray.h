// Tagged growable arrays that may start in a caller's block: pointer arrays ("ap"), growing
// texts ("achr") with URL and XML escaping, int arrays ("aint"); bit arrays; UTF-8 to ANSI.
#pragma once

#include <cstdarg>
#include <cstdint>

// The 16 bytes directly before element 0; a handle is the address of element 0. A null handle
// is an empty array, and so is the handle 16 (element 0 of a null header).
struct TypedArrayHeader {
    int count;       // elements in use; for "achr" the characters including the terminator
    int capacity;    // elements that fit
    uint32_t tag;    // makeFourCC of the instance's name
    uint32_t flags;  // kTypedArrayCallerBlock
};
static_assert(sizeof(TypedArrayHeader) == 16, "element 0 follows 16 header bytes");

inline constexpr int kTypedArrayHeaderSize = 16;
// The block belongs to the caller: it is never freed or reallocated, only left behind.
inline constexpr uint32_t kTypedArrayCallerBlock = 1u;

inline constexpr int kApMinCapacity = 12;
inline constexpr int kAchrMinCapacity = 48;
inline constexpr int kAintMinCapacity = 12;

// A record's block for a growing text: 1,008 bytes, text capacity 992.
inline constexpr int kAchrStaticBlockSize = 1008;
struct AchrStatic {
    alignas(16) char block[kAchrStaticBlockSize];
};

// The tag of a name: its first (up to) four characters, the first in the lowest byte.
uint32_t makeFourCC(const char* name);

// Accepts an element for the Find operations (non-zero: this is the one).
using TypedArrayMatch = int (*)(const void* element, const void* value, void* userData);

// ---- Pointer arrays ("ap") ----
//
// Operations that may create, grow or free the array take the handle's address. Elements added
// by SetSize, Push and PushFront are zero. Running out of memory is a fatal error.

void** apCreate(int capacity);                                       // max(capacity, minimum)
// A header in the caller's block of size bytes; answers the handle (null when it holds no
// header). flags usually kTypedArrayCallerBlock.
void** apInitInBlock(void* block, int size, uint32_t flags);
// Capacity at least max(capacity, minimum): a heap block is reallocated, a caller's block copied
// into a new heap block. Answers the header, which may have moved (null creates one).
TypedArrayHeader* apReserve(int capacity, TypedArrayHeader* header);
void apSetSize(void*** handle, int n);
void apDestroy(void*** handle);
int apSize(void** const* handle);
void** apPush(void*** handle);                  // the new zeroed element
int apPushValue(void*** handle, void* value);   // its index
void** apPushFront(void*** handle);             // the new zeroed element 0
void** apPop(void*** handle);                   // the removed element's slot; null when empty
void** apLast(void** const* handle);            // null when empty
void apCopyN(void*** handle, void* const* elements, int n);
// The first n elements of source (all for n < 0).
void apCopy(void*** handle, void** const* source, int n);
// index 0..count; nothing for another index.
void apInsertN(void*** handle, void* const* elements, int n, int index);
void apAppendN(void*** handle, void* const* elements, int n);
// n is cut to the tail, and the freed slots are zeroed; nothing for an index outside the array.
void apRemoveN(void*** handle, int index, int n);
// The first element equal to *value byte for byte, or accepted by match; -1 when none.
int apFind(void** const* handle, void* const* value, TypedArrayMatch match, void* userData);
void apForEach(void*** handle, void (*visit)(void** element));
void apForEach(void*** handle, void (*visit)(void** element, void* userData), void* userData);

// ---- Growing texts ("achr"): an empty text has count 1 ----

char* achrCreate(int capacity);
char* achrInitInBlock(void* block, int size, uint32_t flags);
// The record's block as an empty caller-owned text of capacity 992; answers the text.
char* achrInitStatic(AchrStatic* record);
TypedArrayHeader* achrReserve(int capacity, TypedArrayHeader* header);
void achrSetSize(char** handle, int n);
void achrDestroy(char** handle);
int achrSize(char* const* handle);
char* achrPush(char** handle);
int achrPushValue(char** handle, char value);
char* achrPushFront(char** handle);
char* achrPop(char** handle);
char* achrLast(char* const* handle);
void achrInsertN(char** handle, const char* elements, int n, int index);
void achrAppendN(char** handle, const char* elements, int n);
void achrRemoveN(char** handle, int index, int n);
int achrFind(char* const* handle, const char* value, TypedArrayMatch match, void* userData);
void achrForEach(char** handle, void (*visit)(char* element));
void achrForEach(char** handle, void (*visit)(char* element, void* userData), void* userData);

int achrStrLen(char* const* handle);   // count - 1, or 0 when empty
int achrAppendVPrintf(char** handle, const char* format, va_list args);
int achrAppendPrintf(char** handle, const char* format, ...) __attribute__((format(printf, 2, 3)));
int achrVPrintf(char** handle, const char* format, va_list args);
int achrPrintf(char** handle, const char* format, ...) __attribute__((format(printf, 2, 3)));
void achrClear(char** handle);
void achrSetStrLen(char** handle, int n);
void achrCopyN(char** handle, const char* text, int n);   // at most n characters of text
void achrCopy(char** handle, const char* text);
char* achrDup(const char* text);
// The printable ASCII characters of text; every other one becomes replacement, or is dropped
// when replacement is 0.
void achrAppendPrintable(const char* text, char** handle, char replacement);
// Form encoding: ' ' becomes '+'; letters, digits and "$-_.!*'()" stay; every other byte
// becomes '%' and two lower-case hexadecimal digits.
void achrAppendUrlEncoded(const char* text, char** handle);
// '"' &quot;  '&' &amp;  '\'' &apos;  '<' &lt;  '>' &gt;
void achrAppendXmlEscaped(const char* text, char** handle);

// ---- Int arrays ("aint") ----

int* aintCreate(int capacity);
int* aintInitInBlock(void* block, int size, uint32_t flags);
TypedArrayHeader* aintReserve(int capacity, TypedArrayHeader* header);
void aintSetSize(int** handle, int n);
// Calls destroyElement (when given) on every element, then frees a heap block.
void aintDestroy(int** handle, void (*destroyElement)(int* element));
int aintSize(int* const* handle);
int* aintPush(int** handle);
int aintPushValue(int** handle, int value);
int* aintPushFront(int** handle);
int* aintPop(int** handle);
int* aintLast(int* const* handle);
void aintCopyN(int** handle, const int* elements, int n);
void aintCopy(int** handle, int* const* source, int n);
void aintInsertN(int** handle, const int* elements, int n, int index);
void aintAppendN(int** handle, const int* elements, int n);
void aintRemoveN(int** handle, int index, int n);
int aintFind(int* const* handle, const int* value, TypedArrayMatch match, void* userData);
void aintForEach(int** handle, void (*visit)(int* element));
void aintForEach(int** handle, void (*visit)(int* element, void* userData), void* userData);

// ---- Others ----

// Bit n is bit n % 32 of word n / 32.
void bitArraySet(int bit, uint32_t* words);
bool bitArrayTest(int bit, const uint32_t* words);
// The lowest set bit above bit (which may be -1) and below 32 x wordCount; -1 when none.
int bitArrayNextSet(int wordCount, int bit, const uint32_t* words);
// Rewrites UTF-8 text (at most 19,999 UTF-16 units) in the ANSI code page, which is UTF-8
// here, within room bytes, terminated; text that is not valid UTF-8 becomes empty. Answers
// the bytes written.
int utf8ToAnsiInPlace(char* text, int room);
