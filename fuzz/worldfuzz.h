// Shared by the fuzz programs of the world's map-server messages: a packet over the input bytes
// and a fresh, quiet world for every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "file/conprint.h"
#include "fuzzutil.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "system/error.h"
#include "world/group.h"
#include "world/groupdyn.h"
#include "world/tracker.h"
#include "world/worldreceive.h"

namespace fuzz {

inline Packet* readablePacket(const uint8_t* data, size_t size) {
    Packet* pkt = pktCreate(__FILE__, __LINE__);
    while (pkt->stream.capacity < size) pktGrowBuffer(&pkt->stream);
    if (size) std::memcpy(pkt->stream.data, data, size);
    pkt->stream.bitLength = uint32_t(size * 8);
    pkt->stream.size = uint32_t(size);
    bsChangeMode(&pkt->stream, kBsModeRead);
    return pkt;
}

inline void freshWorld() {
    static bool setUp = [] {
        errorSetCallback(quiet);
        quietConsole();
        conSetLinePrinter([](const char*) {});
        return true;
    }();
    (void)setUp;
    worldReceiveResetForTests();
    groupResetWorld();
}

// What every update must leave: references that match their slots, and tables no larger than
// the message could describe.
inline void checkWorld(size_t inputBytes) {
    GroupInfo* g = groupInfo();
    check(g->refCount <= g->refMax);
    check(size_t(g->receivedCount) <= inputBytes * 8 + 1);
    check(size_t(g->refMax) <= 2 * (inputBytes * 8 + 1));
    for (int i = 0; i < g->refCount; ++i)
        if (g->refs[i] && g->refs[i]->def) check(g->refs[i]->id == i);
}

}  // namespace fuzz
