// Byte blocks that the character and map links carry as raw bits (the 128-byte blocks, the
// digests): written and read at the bit cursor, byte 0 first and each byte least significant
// bit first, with no move to a byte boundary. The packet layer's bit arrays align first, which
// would shift the block and every field after it.
#pragma once

#include <cstdint>

#include "net/packet.h"

inline void commSendRawBytes(Packet* packet, const uint8_t* bytes, int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4)
        pktSendBits(packet, 32, uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
                                    uint32_t(bytes[i + 3]) << 24);
    for (; i < count; ++i) pktSendBits(packet, 8, bytes[i]);
}

// Whatever the packet holds; the stream's error is left for the caller's check.
inline void commGetRawBytes(Packet* packet, uint8_t* out, int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const uint32_t word = pktGetBits(packet, 32);
        for (int b = 0; b < 4; ++b) out[i + b] = uint8_t(word >> (8 * b));
    }
    for (; i < count; ++i) out[i] = uint8_t(pktGetBits(packet, 8));
}
