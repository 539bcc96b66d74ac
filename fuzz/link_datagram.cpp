// Fuzzes the receiving end of a datagram link: the size rule, deciphering, the checksum, the
// header with its acknowledgements, duplicates, split groups, ordered release and hand-out.
#include "net/netlink.h"
#include "net/packet.h"
#include "system/blowfish.h"
#include "system/error.h"
#include "linkfuzz.h"

#include "net/crypt.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t kKeyWords[4] = {0x01234567, 0x89ABCDEF, 0x0F1E2D3C, 0x4B5A6978};

}  // namespace

// Input: a flag byte (bits 0-2 the version, bit 3 deciphered, bit 4 the checksum is made to
// match, so that the header is reached), then datagrams, each a 2-byte length and its bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size < 1) return 0;
    fuzz::startPackets();
    const uint8_t flags = in[0];
    NetLink* link = fuzz::newLink(kNetLinkTypeUdp, flags & 7);
    link->flags |= kLinkFlagRetransmit | kLinkFlagConnected;
    if (flags & 8) {
        blowfishInitKey16(&link->blowfish, kKeyWords);
        link->decryptIncoming = 1;
    }
    SocketAddress from{};
    size_t at = 1;
    while (at < size) {
        if (size - at < 2) break;
        const size_t length = size_t(in[at]) | size_t(in[at + 1]) << 8;
        at += 2;
        const size_t n = length < size - at ? length : size - at;
        Packet* packet = pktCreate(__FILE__, __LINE__);
        const size_t copied = n < size_t(kPacketBufferSize) ? n : size_t(kPacketBufferSize);
        std::memcpy(packet->stream.data, in + at, copied);
        at += n;
        if (!lnkReceiveUdpAsync(packet, int(copied), &from)) {
            pktFree(packet);
            continue;
        }
        if ((flags & 16) && copied >= 8) {
            const uint32_t sum = cryptAdler32(packet->stream.data + 8, copied - 8);
            std::memcpy(packet->stream.data + 4, &sum, 4);
            if (link->decryptIncoming && (copied - 4) % 8 == 0)
                blowfishEncrypt(copied - 4, packet->stream.data + 4, &link->blowfish);
        }
        if (!lnkCheckDatagram(packet, link, &from) || !lnkQueueReceived(link, &packet)) pktFree(packet);
    }
    Packet* packet = nullptr;
    while (lnkReceiveNext(link, &packet)) {
        while (!pktEnd(packet)) pktGetBits(packet, 7);
        pktFree(packet);
    }
    netLinkFree(link);
    return 0;
}
