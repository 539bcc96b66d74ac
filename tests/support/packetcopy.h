// A received copy of a written packet: a fresh packet holding the same bits, in read mode, as
// the link layer hands a datagram's packet to its reader.
#pragma once

#include "net/packet.h"

#include <cstring>
#include <string>

namespace vtrtest {

inline Packet* receivedCopy(const Packet* sent) {
    Packet* p = pktCreate(__FILE__, __LINE__);
    const uint32_t bytes = (sent->stream.bitLength + 7) / 8;
    while (p->stream.capacity < bytes) pktGrowBuffer(&p->stream);
    if (bytes) std::memcpy(p->stream.data, sent->stream.data, bytes);
    p->stream.bitLength = sent->stream.bitLength;
    p->stream.size = bytes;
    p->stream.byteAligned = sent->stream.byteAligned;
    pktCopyFlags(p, sent);
    bsChangeMode(&p->stream, kBsModeRead);
    return p;
}

// The first n bits of a packet as a string of '0' and '1', in stream order.
inline std::string bitString(const Packet* p, uint32_t n) {
    std::string out;
    for (uint32_t i = 0; i < n; ++i) out += (p->stream.data[i / 8] >> (i % 8)) & 1 ? '1' : '0';
    return out;
}

// The bits of value in n bits, least significant first: how a field of that width lies.
inline std::string fieldBits(uint64_t value, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (value >> i) & 1 ? '1' : '0';
    return out;
}

}  // namespace vtrtest
