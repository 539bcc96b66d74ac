// A fuzz input as a received packet: the bytes in read mode, as the link layer hands a
// datagram's payload to its reader.
#pragma once

#include <cstdint>
#include <cstring>

#include "net/packet.h"

namespace fuzz {

// The packet layer started once for the whole run.
inline void packetsStarted() {
    static const bool once = [] {
        packetStartup(0);
        return true;
    }();
    (void)once;
}

inline Packet* packetOver(const uint8_t* data, size_t size, uint32_t id = 0) {
    Packet* packet = pktCreate(__FILE__, __LINE__);
    const uint32_t bytes = uint32_t(size);
    while (packet->stream.capacity < bytes + 8) pktGrowBuffer(&packet->stream);
    if (bytes) std::memcpy(packet->stream.data, data, bytes);
    packet->stream.bitLength = bytes * 8;
    packet->stream.size = bytes;
    packet->flags = 0;
    packet->id = id;
    bsChangeMode(&packet->stream, kBsModeRead);
    return packet;
}

}  // namespace fuzz
