// Fuzzes the datagram header readers alone: the first header of a peer without a link, and
// the header of a link's datagram with every option the versions switch on.
#include "net/netlink.h"
#include "net/packet.h"
#include "system/error.h"
#include "linkfuzz.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Input: a flag byte (bits 0-2 the version, bit 3 the first header without a link, bit 4 the
// first header with one), then the header bits that follow the 8-byte prefix.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size < 1) return 0;
    fuzz::startPackets();
    const uint8_t flags = in[0];
    const size_t n = size - 1 < size_t(kPacketBufferSize) - 8 ? size - 1 : size_t(kPacketBufferSize) - 8;
    NetLink* link = fuzz::newLink(kNetLinkTypeUdp, flags & 7);
    Packet* packet = pktCreate(__FILE__, __LINE__);
    std::memset(packet->stream.data, 0, 8);
    std::memcpy(packet->stream.data + 8, in + 1, n);
    const uint32_t bits = uint32_t(8 + n) * 8;
    std::memcpy(packet->stream.data, &bits, 4);
    SocketAddress from{};
    fuzz::check(lnkReceiveUdpAsync(packet, int(8 + n), &from) == 1);
    int payload;
    const bool first = (flags & 24) != 0;
    const uint32_t bitLength = packet->stream.bitLength;
    if (first) payload = lnkParseFirstHeader(packet, (flags & 8) ? nullptr : link);
    else payload = lnkParseHeader(packet, link);
    if (first) {
        // The routing read leaves the datagram as it came.
        fuzz::check(packet->stream.bitLength == bitLength);
        fuzz::check(std::memcmp(packet->stream.data + 8, in + 1, n) == 0);
    }
    if (payload >= 0) {
        const uint32_t rest = packet->stream.bitLength - bsGetCursorBitPosition(&packet->stream);
        fuzz::check(rest <= uint32_t(payload) * 8);
        while (!pktEnd(packet)) pktGetBitsPack(packet, 1);
    }
    pktFree(packet);
    netLinkFree(link);
    return 0;
}
