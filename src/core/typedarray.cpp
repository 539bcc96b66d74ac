// Tagged growable arrays that may start in a caller's block: pointer arrays ("ap"), growing
// texts ("achr") with URL and XML escaping, int arrays ("aint"); bit arrays; UTF-8 to ANSI.
#include "core/typedarray.h"

#include "core/stringutil.h"
#include "system/error.h"
#include "system/strprintf.h"
#include "system/utf.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Capacities stop where element bytes would no longer fit an int.
constexpr int64_t kMaxBlockBytes = INT_MAX;
// utf8ToAnsiInPlace converts through a UTF-16 buffer of this many units.
constexpr int kAnsiWideUnits = 20000;

// Packs up to four characters into one integer, the first in the lowest byte: "ap" gives 0x61 |
// 0x70 << 8 = 0x7061. The cast to unsigned char keeps a character above 0x7f from sign-extending
// over the other bytes. A null or empty name gives 0. It is constexpr because the aliases below
// pass its result as a template argument.
constexpr uint32_t fourCC(const char* name) {
    uint32_t tag = 0;
    for (int i = 0; name && i < 4 && name[i]; ++i) tag |= uint32_t(static_cast<unsigned char>(name[i])) << (8 * i);
    return tag;
}

// The operations of one instance: element type, minimum capacity and tag.
template <class T, int MinCapacity, uint32_t Tag>
struct Typed {
    static constexpr uint32_t tag = Tag;

    // Handle 16 is what adding the header size to a null header gives, so it must be caught here:
    // subtracting 16 from it would yield a null header that looks like a real one.
    static bool isEmptyHandle(const T* handle) {
        return !handle || reinterpret_cast<uintptr_t>(handle) == uintptr_t(kTypedArrayHeaderSize);
    }
    static TypedArrayHeader* headerOf(T* handle) {
        return isEmptyHandle(handle) ? nullptr
                                     : reinterpret_cast<TypedArrayHeader*>(reinterpret_cast<char*>(handle) -
                                                                           kTypedArrayHeaderSize);
    }
    // Casts const away just to share the overload above; the result is const again, so readers
    // cannot change the header through it.
    static const TypedArrayHeader* headerOf(const T* handle) {
        return headerOf(const_cast<T*>(handle));
    }
    // Inverse of headerOf. A null header gives a null handle here, not the address 16.
    static T* elementsOf(TypedArrayHeader* header) {
        return header ? reinterpret_cast<T*>(reinterpret_cast<char*>(header) + kTypedArrayHeaderSize) : nullptr;
    }

    // Computes in 64 bits, so the product cannot wrap before it is compared with the limit. With
    // 4-byte ints the largest capacity accepted is (2147483647 - 16) / 4 = 536870907; one more is
    // a fatal error.
    static size_t blockBytes(int64_t capacity) {
        int64_t bytes = kTypedArrayHeaderSize + capacity * int64_t(sizeof(T));
        if (capacity < 0 || bytes > kMaxBlockBytes)
            FatalErrorf("Out of memory: an array of %lld elements is too large", (long long)capacity);
        return size_t(bytes);
    }

    // Makes an empty heap block. Because calloc zeroes it, count starts at 0 and flags at 0, and
    // clear flags are what later tell reserve and destroy that the block may be reallocated and
    // freed.
    static TypedArrayHeader* allocate(int capacity) {
        if (capacity < MinCapacity) capacity = MinCapacity;
        auto* header = static_cast<TypedArrayHeader*>(std::calloc(1, blockBytes(capacity)));
        if (!header) FatalErrorf("Out of memory: could not allocate an array of %d elements", capacity);
        header->capacity = capacity;
        header->tag = tag;
        return header;
    }

    static T* create(int capacity) { return elementsOf(allocate(capacity)); }

    // Writes a header into memory the caller supplies and leaves the elements as they are; setSize
    // and openGap zero slots before they come into use. The minimum capacity is not applied, so
    // the capacity is simply what fits: for ints in 100 bytes, (100 - 16) / 4 = 21. It may be 0,
    // in which case the first push moves the array to the heap. The block must be aligned for the
    // header and the elements.
    static T* initInBlock(void* block, int size, uint32_t flags) {
        if (!block || size < kTypedArrayHeaderSize) return nullptr;
        auto* header = static_cast<TypedArrayHeader*>(block);
        header->count = 0;
        header->capacity = int((size - kTypedArrayHeaderSize) / int(sizeof(T)));
        header->tag = tag;
        header->flags = flags;
        return elementsOf(header);
    }

    // Guarantees capacity but never changes count. A header passed in may be stale afterwards, so
    // callers must continue with the one returned and rebuild their handle from it.
    static TypedArrayHeader* reserve(int capacity, TypedArrayHeader* header) {
        if (capacity < MinCapacity) capacity = MinCapacity;
        if (!header) return allocate(capacity);
        // Never shrinks: a request the block already satisfies returns it unchanged, including a
        // caller's block.
        if (header->capacity >= capacity) return header;
        size_t newBytes = blockBytes(capacity);
        TypedArrayHeader* grown;
        if (header->flags & kTypedArrayCallerBlock) {
            // The caller's block stays where it is, untouched; the array continues on the heap.
            grown = static_cast<TypedArrayHeader*>(std::malloc(newBytes));
            if (grown) {
                // Copies the header along with the elements in use, so count and tag carry over.
                // Slots beyond count are not copied.
                std::memcpy(grown, header, kTypedArrayHeaderSize + size_t(header->count) * sizeof(T));
                // The copy came with the caller-block flag set. Without clearing it, destroy would
                // not free this heap block and the next growth would abandon it.
                grown->flags = 0;
            }
        } else {
            // realloc keeps the contents and releases the old block itself if it has to move.
            grown = static_cast<TypedArrayHeader*>(std::realloc(header, newBytes));
        }
        if (!grown) FatalErrorf("Out of memory: could not grow an array to %d elements", capacity);
        // malloc and realloc leave new memory undefined, so everything past the elements in use is
        // zeroed, up to the end of the new block.
        size_t used = kTypedArrayHeaderSize + size_t(grown->count) * sizeof(T);
        std::memset(reinterpret_cast<char*>(grown) + used, 0, newBytes - used);
        // Set last, since realloc and memcpy both brought over the old capacity.
        grown->capacity = capacity;
        return grown;
    }

    // The header of *handle with room for n elements, creating or growing it as SetSize does.
    static TypedArrayHeader* ensure(T** handle, int n) {
        // Growth asks for twice the size needed, which keeps repeated pushes from reallocating
        // each time. A pointer array of capacity 12 that needs 13 goes to 26; an empty handle
        // needing 5 asks for 10 and gets the minimum of 12. The doubling is done in 64 bits and
        // cut to INT_MAX, so a huge n reaches the size check in blockBytes instead of wrapping
        // negative.
        TypedArrayHeader* header = headerOf(*handle);
        if (!header) {
            header = allocate(int(std::min<int64_t>(2 * int64_t(n), INT_MAX)));
        } else if (n > header->capacity) {
            header = reserve(int(std::min<int64_t>(2 * int64_t(n), INT_MAX)), header);
        }
        *handle = elementsOf(header);
        // *handle has been rewritten by now, and the block may have moved: element pointers taken
        // before the call must not be used after it.
        return header;
    }

    // A negative n counts as 0. An empty handle gets a block even for n = 0, so afterwards *handle
    // is a real array. Shrinking keeps the block and its capacity.
    static void setSize(T** handle, int n) {
        if (!handle) return;
        if (n < 0) n = 0;
        TypedArrayHeader* header = ensure(handle, n);
        T* a = *handle;
        // Slots above count can still hold old values after a pop or a shrink, so growth within
        // the capacity has to zero them as well.
        if (n > header->count) std::memset(static_cast<void*>(a + header->count), 0, size_t(n - header->count) * sizeof(T));
        header->count = n;
    }

    // A caller's block is left alone, since its memory was never allocated here. The handle
    // becomes null either way, so destroying twice is harmless and a later push starts a new heap
    // block.
    static void destroy(T** handle) {
        if (!handle) return;
        TypedArrayHeader* header = headerOf(*handle);
        if (header && !(header->flags & kTypedArrayCallerBlock)) std::free(header);
        *handle = nullptr;
    }

    // Accepts a null address as well as an empty handle; both count as 0 elements.
    static int size(T* const* handle) {
        const TypedArrayHeader* header = handle ? headerOf(*handle) : nullptr;
        return header ? header->count : 0;
    }

    // Opens n zeroed slots at index (0..count) and answers the first.
    static T* openGap(T** handle, int index, int n) {
        // Callers check handle for null first: size would accept it, but ensure dereferences it.
        // Growth, the shift of the tail and the new count are handled here for push, pushFront and
        // insertN.
        int count = size(handle);
        if (index < 0 || index > count || n < 0) return nullptr;
        if (int64_t(count) + n > INT_MAX) FatalErrorf("Out of memory: an array of %lld elements is too large",
                                                      (long long)count + n);
        // Must come before any element address is computed, because it may move the block.
        TypedArrayHeader* header = ensure(handle, count + n);
        T* a = *handle;
        // The tail and its new place overlap when n is smaller than the tail, hence memmove.
        // Opening 1 slot at index 1 of {a, b, c} moves b and c up to give {a, 0, b, c}.
        std::memmove(static_cast<void*>(a + index + n), a + index, size_t(count - index) * sizeof(T));
        std::memset(static_cast<void*>(a + index), 0, size_t(n) * sizeof(T));
        header->count = count + n;
        return a + index;
    }

    // Appending is a gap at index count, so no elements are shifted. The slot returned is valid
    // until the array next grows or moves.
    static T* push(T** handle) { return handle ? openGap(handle, size(handle), 1) : nullptr; }
    // Answers the index of the new element, or -1 for a null handle address.
    static int pushValue(T** handle, T value) {
        T* slot = push(handle);
        if (!slot) return -1;
        *slot = value;
        return size(handle) - 1;
    }
    // Shifts the whole array up by one slot, so its cost grows with the count.
    static T* pushFront(T** handle) { return handle ? openGap(handle, 0, 1) : nullptr; }

    // Lowers count and answers the slot just given up. Its value is still there, but the next push
    // zeroes it and a growth may move the block, so read it first.
    static T* pop(T** handle) {
        TypedArrayHeader* header = handle ? headerOf(*handle) : nullptr;
        if (!header || header->count == 0) return nullptr;
        return *handle + --header->count;
    }
    static T* last(T* const* handle) {
        const TypedArrayHeader* header = handle ? headerOf(*handle) : nullptr;
        if (!header || header->count == 0) return nullptr;
        return *handle + header->count - 1;
    }

    // A null elements with n > 0 still opens the gap and leaves the n slots zeroed. An index
    // outside 0..count changes nothing.
    static void insertN(T** handle, const T* elements, int n, int index) {
        if (!handle || n <= 0) return;
        // The source may lie inside the array, which the gap moves.
        std::vector<T> copy(elements ? elements : nullptr, elements ? elements + n : nullptr);
        T* gap = openGap(handle, index, n);
        // Reads from the copy, not from elements, which may point into a block that openGap has
        // just shifted or released.
        if (gap && elements) std::memcpy(static_cast<void*>(gap), copy.data(), size_t(n) * sizeof(T));
    }
    static void appendN(T** handle, const T* elements, int n) { insertN(handle, elements, n, size(handle)); }
    static void copyN(T** handle, const T* elements, int n) {
        if (!handle) return;
        // Copied before the array is emptied, so elements may be part of this same array. With n
        // <= 0 the array just ends up empty.
        std::vector<T> copy(elements && n > 0 ? elements : nullptr, elements && n > 0 ? elements + n : nullptr);
        setSize(handle, 0);
        if (n > 0) appendN(handle, copy.data(), n);
    }
    // A negative or too large n means the whole source. Source and handle may be the same array,
    // as copyN takes its own copy first.
    static void copy(T** handle, T* const* source, int n) {
        int available = size(source);
        if (n < 0 || n > available) n = available;
        copyN(handle, available ? *source : nullptr, n);
    }

    static void removeN(T** handle, int index, int n) {
        TypedArrayHeader* header = handle ? headerOf(*handle) : nullptr;
        if (!header || index < 0 || index >= header->count || n <= 0) return;
        // Compared by subtraction, so index + n cannot overflow. Removing 10 at index 3 of 5
        // elements removes 2.
        if (n > header->count - index) n = header->count - index;
        T* a = *handle;
        std::memmove(static_cast<void*>(a + index), a + index + n, size_t(header->count - index - n) * sizeof(T));
        header->count -= n;
        // Count is already lowered, so this clears the n slots the shifted tail left behind.
        std::memset(static_cast<void*>(a + header->count), 0, size_t(n) * sizeof(T));
    }

    // With match given, value is handed over untouched and may be null. Without it the bytes are
    // compared, so pointers match by address and not by what they point to, and a null value finds
    // nothing.
    static int find(T* const* handle, const T* value, TypedArrayMatch match, void* userData) {
        int count = size(handle);
        for (int i = 0; i < count; ++i) {
            const T* element = *handle + i;
            if (match ? match(element, value, userData) != 0
                      : (value && std::memcmp(element, value, sizeof(T)) == 0))
                return i;
        }
        return -1;
    }

    // Size and handle are read again on each round, so visit may grow or shrink the array. If it
    // removes the current element, the one that slides into its place is skipped.
    static void forEach(T** handle, void (*visit)(T*)) {
        if (!visit) return;
        for (int i = 0; i < size(handle); ++i) visit(*handle + i);
    }
    static void forEach(T** handle, void (*visit)(T*, void*), void* userData) {
        if (!visit) return;
        for (int i = 0; i < size(handle); ++i) visit(*handle + i, userData);
    }
};

using Ap = Typed<void*, kApMinCapacity, fourCC("ap")>;
using Achr = Typed<char, kAchrMinCapacity, fourCC("achr")>;
using Aint = Typed<int, kAintMinCapacity, fourCC("aint")>;

// Appends the bytes to a text, keeping it terminated.
void achrAppendBytes(char** handle, const char* bytes, size_t n) {
    // Works on an empty handle too, where the length is 0. The bytes must not lie in this same
    // text: setSize may move the block before they are copied. achrCopyN makes its own copy for
    // that reason.
    if (!handle) return;
    int length = achrStrLen(handle);
    if (int64_t(length) + int64_t(n) + 1 > INT_MAX) FatalErrorf("Out of memory: a text of %zu bytes is too large", n);
    // Makes room for old characters, new bytes and one terminator. The first new byte overwrites
    // the old terminator: adding "cd" to "ab" goes from count 3 to 5.
    Achr::setSize(handle, length + int(n) + 1);
    std::memcpy(*handle + length, bytes, n);
    (*handle)[length + int(n)] = '\0';
}

void achrAppendChar(char** handle, char c) { achrAppendBytes(handle, &c, 1); }

}  // namespace

// Gives callers outside this file the tag function at run time, with the same result as the tags
// stored in headers.
uint32_t makeFourCC(const char* name) { return fourCC(name); }

// ---- Pointer arrays ----

void** apCreate(int capacity) { return Ap::create(capacity); }
void** apInitInBlock(void* block, int size, uint32_t flags) { return Ap::initInBlock(block, size, flags); }
// Takes and answers a header, not a handle. If the block moves, a handle the caller still holds is
// out of date and has to be recomputed as the header's address plus 16.
TypedArrayHeader* apReserve(int capacity, TypedArrayHeader* header) { return Ap::reserve(capacity, header); }
void apSetSize(void*** handle, int n) { Ap::setSize(handle, n); }
void apDestroy(void*** handle) { Ap::destroy(handle); }
int apSize(void** const* handle) { return Ap::size(handle); }
void** apPush(void*** handle) { return Ap::push(handle); }
int apPushValue(void*** handle, void* value) { return Ap::pushValue(handle, value); }
void** apPushFront(void*** handle) { return Ap::pushFront(handle); }
// The array does not own what its pointers refer to: popping, removing or destroying releases no
// pointed-to object.
void** apPop(void*** handle) { return Ap::pop(handle); }
void** apLast(void** const* handle) { return Ap::last(handle); }
void apCopyN(void*** handle, void* const* elements, int n) { Ap::copyN(handle, elements, n); }
void apCopy(void*** handle, void** const* source, int n) { Ap::copy(handle, source, n); }
void apInsertN(void*** handle, void* const* elements, int n, int index) { Ap::insertN(handle, elements, n, index); }
void apAppendN(void*** handle, void* const* elements, int n) { Ap::appendN(handle, elements, n); }
void apRemoveN(void*** handle, int index, int n) { Ap::removeN(handle, index, n); }
int apFind(void** const* handle, void* const* value, TypedArrayMatch match, void* userData) {
    return Ap::find(handle, value, match, userData);
}
void apForEach(void*** handle, void (*visit)(void** element)) { Ap::forEach(handle, visit); }
void apForEach(void*** handle, void (*visit)(void** element, void* userData), void* userData) {
    Ap::forEach(handle, visit, userData);
}

// ---- Growing texts ----

char* achrCreate(int capacity) { return Achr::create(capacity); }
char* achrInitInBlock(void* block, int size, uint32_t flags) { return Achr::initInBlock(block, size, flags); }

// The text starts inside the record, so the record must outlive it. Once it needs more than 992
// characters with the terminator, growth moves it to the heap and changes the handle; achrDestroy
// on the current handle is then needed to free that block, and is harmless if the text never
// moved.
char* achrInitStatic(AchrStatic* record) {
    if (!record) return nullptr;
    char* text = Achr::initInBlock(record->block, kAchrStaticBlockSize, kTypedArrayCallerBlock);
    // initInBlock leaves count at 0 and the bytes unset. This writes the terminator and makes
    // count 1, which fits, so text does not move.
    achrClear(&text);
    return text;
}

TypedArrayHeader* achrReserve(int capacity, TypedArrayHeader* header) { return Achr::reserve(capacity, header); }
// This and the element operations below treat the terminator as an ordinary element. On "ab",
// whose count is 3, achrPushValue stores its character at index 3, after the terminator. To extend
// the text itself, use the printf and achrAppend functions that write their own terminator.
void achrSetSize(char** handle, int n) { Achr::setSize(handle, n); }
void achrDestroy(char** handle) { Achr::destroy(handle); }
int achrSize(char* const* handle) { return Achr::size(handle); }
char* achrPush(char** handle) { return Achr::push(handle); }
int achrPushValue(char** handle, char value) { return Achr::pushValue(handle, value); }
char* achrPushFront(char** handle) { return Achr::pushFront(handle); }
char* achrPop(char** handle) { return Achr::pop(handle); }
char* achrLast(char* const* handle) { return Achr::last(handle); }
void achrInsertN(char** handle, const char* elements, int n, int index) { Achr::insertN(handle, elements, n, index); }
void achrAppendN(char** handle, const char* elements, int n) { Achr::appendN(handle, elements, n); }
void achrRemoveN(char** handle, int index, int n) { Achr::removeN(handle, index, n); }
int achrFind(char* const* handle, const char* value, TypedArrayMatch match, void* userData) {
    return Achr::find(handle, value, match, userData);
}
void achrForEach(char** handle, void (*visit)(char* element)) { Achr::forEach(handle, visit); }
void achrForEach(char** handle, void (*visit)(char* element, void* userData), void* userData) {
    Achr::forEach(handle, visit, userData);
}

// Trusts count and does not search for a zero byte, so it takes constant time and relies on the
// last element being the terminator.
int achrStrLen(char* const* handle) {
    int count = Achr::size(handle);
    return count > 0 ? count - 1 : 0;
}

// Formats twice: once to measure, once into the grown text. Answers the number of characters
// added, without the terminator.
int achrAppendVPrintf(char** handle, const char* format, va_list args) {
    if (!handle || !format) return 0;
    va_list measure;
    // Measuring consumes a va_list, so it runs on a copy and args is still unread for the second
    // pass.
    va_copy(measure, args);
    int n = bufVPrintfLength(format, measure);
    va_end(measure);
    if (n < 0) n = 0;
    int length = achrStrLen(handle);
    if (int64_t(length) + n + 1 > INT_MAX) FatalErrorf("Out of memory: a text of %d bytes is too large", n);
    // Growth happens before *handle is used as the target, because it may move the text.
    Achr::setSize(handle, length + n + 1);
    bufVPrintf(*handle + length, n + 1, -1, format, args);
    (*handle)[length + n] = '\0';
    return n;
}

int achrAppendPrintf(char** handle, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = achrAppendVPrintf(handle, format, args);
    va_end(args);
    return n;
}

int achrVPrintf(char** handle, const char* format, va_list args) {
    // Cleared before formatting, so the arguments must not point into this text.
    achrClear(handle);
    return achrAppendVPrintf(handle, format, args);
}

int achrPrintf(char** handle, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = achrVPrintf(handle, format, args);
    va_end(args);
    return n;
}

// Keeps the block and capacity for reuse. On an empty handle it creates a block, so *handle is a
// terminated text afterwards.
void achrClear(char** handle) { achrSetStrLen(handle, 0); }

// Cuts or lengthens the text. When lengthening, the added characters are zero, so strlen still
// sees the old end until the caller fills them in.
void achrSetStrLen(char** handle, int n) {
    if (!handle) return;
    if (n < 0) n = 0;
    Achr::setSize(handle, n + 1);
    (*handle)[n] = '\0';
}

// Stops at the first zero byte or after n characters, whichever comes first, so text need not be
// terminated if it holds at least n characters. A null text or n <= 0 leaves an empty, terminated
// text.
void achrCopyN(char** handle, const char* text, int n) {
    if (!handle) return;
    size_t length = 0;
    if (text && n > 0)
        while (length < size_t(n) && text[length]) ++length;
    // The text may lie in the array itself.
    std::vector<char> copy(text ? text : nullptr, text ? text + length : nullptr);
    achrClear(handle);
    achrAppendBytes(handle, copy.data(), length);
}

// INT_MAX serves as no limit; the copy then ends at the terminator.
void achrCopy(char** handle, const char* text) { achrCopyN(handle, text, text ? INT_MAX : 0); }

// A null text gives an empty text, not null. The result is a heap array handle: release it with
// achrDestroy, not free, because the allocation begins 16 bytes earlier.
char* achrDup(const char* text) {
    char* copy = nullptr;
    achrCopy(&copy, text);
    return copy;
}

void achrAppendPrintable(const char* text, char** handle, char replacement) {
    if (!handle) return;
    // Makes sure the result is a terminated text even when nothing gets appended.
    if (Achr::size(handle) == 0) achrClear(handle);
    if (!text) return;
    for (const char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x7f) achrAppendChar(handle, *p);
        else if (replacement) achrAppendChar(handle, replacement);
    }
}

void achrAppendUrlEncoded(const char* text, char** handle) {
    if (!handle) return;
    if (Achr::size(handle) == 0) achrClear(handle);
    if (!text) return;
    for (const char* p = text; *p; ++p) {
        // Unsigned, so bytes from 0x80 up are shifted and masked as 128..255 and not as negative
        // numbers.
        unsigned char c = static_cast<unsigned char>(*p);
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     std::strchr("$-_.!*'()", c);
        if (c == ' ') {
            achrAppendChar(handle, '+');
        } else if (plain) {
            achrAppendChar(handle, char(c));
        } else {
            // High half first: '&' is 0x26 and becomes "%26", so "a b&c" becomes "a+b%26c". The
            // three bytes carry no terminator; achrAppendBytes adds it.
            char escaped[3] = {'%', hexDigitChar(c >> 4), hexDigitChar(c & 15)};
            achrAppendBytes(handle, escaped, 3);
        }
    }
}

// Escapes whatever it is given, so text that is already escaped is escaped again: "&lt;" becomes
// "&amp;lt;".
void achrAppendXmlEscaped(const char* text, char** handle) {
    if (!handle) return;
    if (Achr::size(handle) == 0) achrClear(handle);
    if (!text) return;
    for (const char* p = text; *p; ++p) {
        const char* entity = nullptr;
        switch (*p) {
        case '"': entity = "&quot;"; break;
        case '&': entity = "&amp;"; break;
        case '\'': entity = "&apos;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        default: break;
        }
        if (entity) achrAppendBytes(handle, entity, std::strlen(entity));
        else achrAppendChar(handle, *p);
    }
}

// ---- Int arrays ----

int* aintCreate(int capacity) { return Aint::create(capacity); }
int* aintInitInBlock(void* block, int size, uint32_t flags) { return Aint::initInBlock(block, size, flags); }
TypedArrayHeader* aintReserve(int capacity, TypedArrayHeader* header) { return Aint::reserve(capacity, header); }
void aintSetSize(int** handle, int n) { Aint::setSize(handle, n); }
void aintDestroy(int** handle, void (*destroyElement)(int* element)) {
    if (!handle) return;
    // Runs while the block still exists. destroyElement should release what an element refers to,
    // not the element's own memory, which belongs to the array.
    if (destroyElement) Aint::forEach(handle, destroyElement);
    Aint::destroy(handle);
}
int aintSize(int* const* handle) { return Aint::size(handle); }
int* aintPush(int** handle) { return Aint::push(handle); }
int aintPushValue(int** handle, int value) { return Aint::pushValue(handle, value); }
int* aintPushFront(int** handle) { return Aint::pushFront(handle); }
int* aintPop(int** handle) { return Aint::pop(handle); }
int* aintLast(int* const* handle) { return Aint::last(handle); }
void aintCopyN(int** handle, const int* elements, int n) { Aint::copyN(handle, elements, n); }
void aintCopy(int** handle, int* const* source, int n) { Aint::copy(handle, source, n); }
void aintInsertN(int** handle, const int* elements, int n, int index) { Aint::insertN(handle, elements, n, index); }
void aintAppendN(int** handle, const int* elements, int n) { Aint::appendN(handle, elements, n); }
void aintRemoveN(int** handle, int index, int n) { Aint::removeN(handle, index, n); }
int aintFind(int* const* handle, const int* value, TypedArrayMatch match, void* userData) {
    return Aint::find(handle, value, match, userData);
}
void aintForEach(int** handle, void (*visit)(int* element)) { Aint::forEach(handle, visit); }
void aintForEach(int** handle, void (*visit)(int* element, void* userData), void* userData) {
    Aint::forEach(handle, visit, userData);
}

// ---- Others ----

void bitArraySet(int bit, uint32_t* words) {
    if (words && bit >= 0) words[bit / 32] |= 1u << (bit % 32);
}

bool bitArrayTest(int bit, const uint32_t* words) {
    // The shift binds tighter than &, so the wanted bit is moved to the bottom and then isolated.
    // Null words or a negative bit read as not set.
    return words && bit >= 0 && (words[bit / 32] >> (bit % 32) & 1u);
}

// Made for loops: start with bit -1 and pass each answer back in until -1 comes. With words {1, 8}
// and bit 0, the rest of word 0 is empty, and word 1 gives 32 + 3 = 35.
int bitArrayNextSet(int wordCount, int bit, const uint32_t* words) {
    if (!words || wordCount <= 0) return -1;
    // Widened first, so a bit of INT_MAX does not overflow.
    int64_t next = int64_t(bit) + 1;
    if (next < 0) next = 0;
    if (next >= int64_t(wordCount) * 32) return -1;
    int word = int(next / 32);
    // The rest of the first word, then whole words at a time.
    uint32_t bits = words[word] & (~0u << (next % 32));
    while (!bits) {
        if (++word == wordCount) return -1;
        bits = words[word];
    }
    // The loop ends just on a non-zero word, which __builtin_ctz needs, as its result for 0 is
    // undefined.
    return word * 32 + __builtin_ctz(bits);
}

int utf8ToAnsiInPlace(char* text, int room) {
    if (!text || room <= 0) return 0;
    // The ANSI code page is UTF-8, so the round trip through UTF-16 gives back every
    // well-formed text unchanged: what remains is refusing ill-formed or overlong texts and
    // cutting to room at a character boundary.
    const auto* source = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* end = source + std::strlen(text);
    int units = 0;
    while (source < end) {
        // Decodes in pieces of 256 characters, so the stack use is fixed whatever the length.
        // TargetExhausted only means the piece is full; source has advanced and the loop goes on.
        char32_t chunk[256];
        char32_t* target = chunk;
        UtfResult result = convertUTF8toUTF32(&source, end, &target, chunk + 256, UtfMode::Strict);
        // Characters from 0x10000 up take a surrogate pair in UTF-16, hence two units.
        for (const char32_t* c = chunk; c < target; ++c) units += *c >= 0x10000 ? 2 : 1;
        if ((result != UtfResult::Ok && result != UtfResult::TargetExhausted) || units >= kAnsiWideUnits) {
            text[0] = '\0';
            return 0;
        }
    }
    int n = 0;
    for (const char* p = text; *p;) {
        // The text has passed strict decoding, so whole characters can be stepped over here. One
        // byte of room is kept for the terminator: with room 5, a text of characters 1, 2 and 2
        // bytes long is cut to 3 bytes.
        int step = utf8CharLength(p);
        if (n + step > room - 1) break;
        n += step;
        p += step;
    }
    text[n] = '\0';
    return n;
}
