// The host's byte order, and the swapper that turns a record between host order and the
// little-endian order of the archive formats, driven by the record's parse table.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "file/parsetable.h"

// 1 on a little-endian host. Record readers and writers swap only when it is 0.
inline constexpr uint8_t HostIsLittleEndian = std::endian::native == std::endian::little ? 1 : 0;

// Fixed little-endian fields of file and wire formats, whatever the host's order.
inline uint32_t endianReadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint16_t endianReadLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline void endianWriteLe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// The text parser's endian-swap handler of one storage family (tokenTypeEndianSwap and its
// siblings), called with (table, row, record, 0); it reverses the row's field in place.
using TokenEndianSwapFn = void (*)(const ParseTableRow* table, int row, void* record, int index);
// The text parser installs its three handlers at start-up (null: none for that family). Until
// then directly stored TOK_INT16, TOK_INT and TOK_INT64 fields are swapped here, which is all
// the archive tables need, and other rows are left as they are.
void structSetEndianSwapHandlers(TokenEndianSwapFn single, TokenEndianSwapFn fixedArray,
                                 TokenEndianSwapFn earray);

// Swaps every row not flagged REDUNDANTNAME through its family's handler; nothing for a null
// record or table.
void StructEndianSwap(const ParseTableRow* table, void* record);

// Prints the host's byte order and five values with their bytes before and after a swap.
void endianTest();
