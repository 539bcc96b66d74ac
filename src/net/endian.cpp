// The host's byte order and the table-driven record swapper.
#include "net/endian.h"

#include <atomic>
#include <cstring>

#include "system/strprintf.h"

namespace {

// One slot per storage family, indexed by TokenHandlerFamily. The slots are atomic so that
// installing a handler does not race with a swap on another thread.
std::atomic<TokenEndianSwapFn> g_swapHandlers[3] = {nullptr, nullptr, nullptr};

inline uint16_t byteSwap(uint16_t v) { return __builtin_bswap16(v); }
inline uint32_t byteSwap(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t byteSwap(uint64_t v) { return __builtin_bswap64(v); }

template <class T>
void swapInPlace(void* at) {
    // Going through a local copy keeps the access valid whatever the field's alignment. 0x12345678
    // becomes 0x78563412, and a second swap restores it.
    T v;
    std::memcpy(&v, at, sizeof v);
    v = byteSwap(v);
    std::memcpy(at, &v, sizeof v);
}

// What stands in for the text parser's direct handler until it is installed.
void swapIntegerField(const ParseTableRow* table, int row, void* record, int) {
    void* at = static_cast<uint8_t*>(record) + table[row].offset;
    switch (tokenTypeOf(table[row].type)) {
        case TOK_INT16: swapInPlace<uint16_t>(at); break;
        case TOK_INT: swapInPlace<uint32_t>(at); break;
        case TOK_INT64: swapInPlace<uint64_t>(at); break;
        default: break;
    }
}

}  // namespace

void structSetEndianSwapHandlers(TokenEndianSwapFn single, TokenEndianSwapFn fixedArray,
                                 TokenEndianSwapFn earray) {
    g_swapHandlers[kTokenFamilySingle].store(single);
    g_swapHandlers[kTokenFamilyFixedArray].store(fixedArray);
    g_swapHandlers[kTokenFamilyEArray].store(earray);
}

void StructEndianSwap(const ParseTableRow* table, void* record) {
    if (!table || !record) return;
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        // Were such a row to share its offset with another row, swapping both would undo the
        // change.
        if (table[i].type & REDUNDANTNAME) continue;
        TokenHandlerFamily family = tokenHandlerFamily(table[i].type);
        TokenEndianSwapFn handler = g_swapHandlers[family].load();
        // The built-in swapper stands in for the single family alone. Array rows without an
        // installed handler pass through untouched.
        if (!handler && family == kTokenFamilySingle) handler = swapIntegerField;
        if (handler) handler(table, i, record, 0);
    }
}

void endianTest() {
    consolePrintf("This system is : %s\n", HostIsLittleEndian ? "Little Endian" : "BIG endian");
    static constexpr uint32_t kValues[] = {0x00000001, 0xFFFFFFFF, 0x12345678, 0xEDCBA988, 0xF2345678};
    for (uint32_t v : kValues) {
        uint8_t b[4], s[4];
        // For 0x12345678 a little-endian host prints the bytes 78 56 34 12, then 12 34 56 78 for
        // the swapped value. A big-endian host prints the two groups the other way round.
        uint32_t swapped = byteSwap(v);
        std::memcpy(b, &v, 4);
        std::memcpy(s, &swapped, 4);
        consolePrintf(" int: 0x%08x = bytes: %02x %02x %02x %02x  swapped = bytes: %02x %02x %02x %02x\n",
                      v, b[0], b[1], b[2], b[3], s[0], s[1], s[2], s[3]);
    }
}
