// Struct differences over packets: the signed difference encoding.
#include "textparser/structnet.h"

#include "net/packet.h"

void pktSendSignedDelta(Packet* packet, int32_t value) {
    pktSendBits(packet, 1, value != 0);
    if (!value) return;
    pktSendBits(packet, 1, value > 0);
    // The magnitude of INT32_MIN is 2^31, which still fits the unsigned field.
    uint32_t magnitude = value > 0 ? uint32_t(value) : 0u - uint32_t(value);
    pktSendBitsPack(packet, 1, magnitude);
}

int32_t pktGetSignedDelta(Packet* packet) {
    if (!pktGetBits(packet, 1)) return 0;
    bool positive = pktGetBits(packet, 1) != 0;
    uint32_t magnitude = pktGetBitsPack(packet, 1);
    return int32_t(positive ? magnitude : 0u - magnitude);
}

bool pktIsTyped(const Packet* packet) {
    return packet && (packet->flags & kPacketFlagTyped);
}

uint64_t pktBitsLeft(const Packet* packet) {
    uint32_t end = bsGetBitLength(&packet->stream);
    uint32_t at = bsGetCursorBitPosition(&packet->stream);
    return at < end ? end - at : 0;
}
