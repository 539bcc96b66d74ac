// Fuzzes the ragdoll component of an entity update: read repeatedly into one entity with the
// clocks moving back and forth, each read followed by an interpolation. Every rotation stays a
// finite unit quaternion.
#include <cmath>
#include <cstring>

#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entrecv.h"
#include "file/conprint.h"
#include "fuzzutil.h"
#include "movement/ragdoll.h"
#include "net/packet.h"
#include "system/error.h"
#include "system/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        errorSetCallback(fuzz::quiet);
        logSetCallback([](int, const char*) {});
        conSetLinePrinter([](const char*) {});
        fuzz::quietConsole();
        packetStartup(0);
        return true;
    }();
    (void)once;
    entResetForTests();
    Entity* e = entCreate();
    Packet* packet = pktCreate(__FILE__, __LINE__);
    const uint32_t bytes = uint32_t(size);
    while (packet->stream.capacity < bytes + 8) pktGrowBuffer(&packet->stream);
    if (bytes) std::memcpy(packet->stream.data, data, bytes);
    packet->stream.bitLength = bytes * 8;
    packet->stream.size = bytes;
    packet->flags = 0;
    bsChangeMode(&packet->stream, kBsModeRead);
    EntReceiveState* rs = entReceiveState();
    *rs = EntReceiveState{};
    for (uint32_t round = 0; round < 64 && !pktEnd(packet) && packet->stream.errorFlags == 0; ++round) {
        rs->absTime = 1000 + round * (round % 3 == 2 ? 5 : 100);
        rs->interpTime = rs->absTime - 150;
        ragdollReceive(packet, e);
        if (!e->ragdoll) continue;
        fuzz::check(e->ragdoll->lastCodeCount >= 0 && e->ragdoll->lastCodeCount <= 3 * kRagdollMaxCodedBones);
        ragdollInterpolate(e->ragdoll, rs->interpTime);
        ragdollForEach(e->ragdoll, [](Ragdoll* n, void*) {
            float len = 0;
            for (float v : n->rotation) {
                fuzz::check(std::isfinite(v));
                len += v * v;
            }
            fuzz::check(std::fabs(len - 1) < 1e-3f);
        }, nullptr);
        (void)ragdollOldestTime(e->ragdoll);
        (void)ragdollSecondOldestTime(e->ragdoll);
    }
    pktFree(packet);
    ragdollDestroy(e->ragdoll);
    e->ragdoll = nullptr;
    entResetForTests();
    return 0;
}
