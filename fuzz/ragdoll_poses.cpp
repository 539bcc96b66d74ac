// Fuzzes the ragdoll component of an entity update: read repeatedly into one entity with the
// clocks moving back and forth, each read followed by an interpolation, a posing of a small
// skeleton and a step of the fade. Every rotation, in the tree and given to the skeleton, stays
// a finite unit quaternion.
#include <cmath>
#include <cstring>

#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entlookrecv.h"
#include "entity/entrecv.h"
#include "entity/entseq.h"
#include "file/conprint.h"
#include "fuzzutil.h"
#include "movement/control.h"
#include "movement/ragdoll.h"
#include "net/packet.h"
#include "system/error.h"
#include "system/log.h"

namespace {

void checkUnit(const float* q) {
    float len = 0;
    for (int k = 0; k < 4; ++k) {
        fuzz::check(std::isfinite(q[k]));
        len += q[k] * q[k];
    }
    fuzz::check(std::fabs(len - 1) < 1e-3f);
}

// Hips, waist, chest, a finger and the head.
constexpr EntSeqBoneRotation kSkeleton[] = {{0, -1, {0, 0, 0, 1}}, {1, 0, {0, 0, 0, 1}}, {2, 1, {0, 0, 0, 1}},
                                           {13, 2, {0, 0, 0, 1}}, {4, 2, {0, 0, 0, 1}}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        errorSetCallback(fuzz::quiet);
        logSetCallback([](int, const char*) {});
        conSetLinePrinter([](const char*) {});
        fuzz::quietConsole();
        packetStartup(0);
        // The ragdoll operations the entity code reads the component through.
        movementInstall();
        EntSeqServices seq;
        seq.skeletonBones = [](const SeqInst*, EntSeqBoneRotation* out, int max) {
            int n = 0;
            for (const EntSeqBoneRotation& b : kSkeleton)
                if (n < max) out[n++] = b;
            return n;
        };
        seq.setBoneRotation = [](SeqInst*, int, const float q[4], bool) { checkUnit(q); };
        entSvcSetSeq(seq);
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
        entGetRagdoll(packet, e);
        if (!e->ragdoll) continue;
        fuzz::check(e->ragdoll->lastCodeCount >= 0 && e->ragdoll->lastCodeCount <= 3 * kRagdollMaxCodedBones);
        ragdollInterpolate(e->ragdoll, rs->interpTime);
        ragdollForEach(e->ragdoll, [](Ragdoll* n, void*) { checkUnit(n->rotation); }, nullptr);
        SeqInst* seq = reinterpret_cast<SeqInst*>(e);  // the skeleton above stands for it
        ragdollPoseSkeleton(e->ragdoll, seq);
        ragdollBlend(e->ragdoll, seq, float(round % 5) / 4.0f);
        (void)ragdollOldestTime(e->ragdoll);
        (void)ragdollSecondOldestTime(e->ragdoll);
    }
    pktFree(packet);
    ragdollDestroy(e->ragdoll);
    e->ragdoll = nullptr;
    entResetForTests();
    return 0;
}
