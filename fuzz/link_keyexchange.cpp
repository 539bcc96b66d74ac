// Fuzzes the key exchange of a link: a peer's key offer or answer, with or without a public
// value, to a link in any state of its handshake. An accepted value keys the link's cipher; a
// refused one drops the link; nothing else changes what the link agreed to.
#include "linkfuzz.h"
#include "net/crypt.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Input: a flag byte (bit 0 an answer rather than an offer, bit 1 the link accepted the connect,
// bit 2 the link asked for a cipher, bit 3 it has its own key pair), then the packet's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size < 1 || size > 4096) return 0;
    fuzz::startPackets();
    const uint8_t flags = in[0];
    NetLink* link = fuzz::newLink(kNetLinkTypeUdp, 0);
    link->acceptedConnect = (flags & 2) ? 1 : 0;
    link->encryptionAgreed = (flags & 4) ? 1 : 0;
    if (flags & 8) cryptDhGenerateKeyPair(link->dhPrivate, link->dhPublic);

    Packet* packet = pktCreate(__FILE__, __LINE__);
    const size_t n = size - 1;
    while (packet->stream.capacity < n + 1) pktGrowBuffer(&packet->stream);
    if (n) std::memcpy(packet->stream.data, in + 1, n);
    packet->stream.size = uint32_t(n);
    packet->stream.bitLength = uint32_t(n * 8);
    bsChangeMode(&packet->stream, kBsModeRead);

    const bool asked = link->encryptionAgreed;
    const int r = netLinkHandleControlCmd(packet, (flags & 1) ? kLinkCmdKeyAnswer : kLinkCmdKeyOffer, link);
    fuzz::check(r == 0 || r == 1);
    // A link that asked for a cipher never ends up connected without one.
    if (asked && (link->flags & kLinkFlagConnected)) fuzz::check(link->decryptIncoming && link->encryptOutgoing);
    pktFree(packet);
    netLinkFree(link);
    return 0;
}
