// Received positions and orientations, the history ring and the per-frame interpolation.
#include "entity/entdemo.h"
#include "core/standin.h"
#include "entity/entpos.h"

#include <cmath>

#include "app/mainloop.h"
#include "entity/entclient.h"
#include "entity/entclientsvc.h"
#include "entity/entity.h"
#include "entity/entrecv.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "entity/motion.h"
#include "net/packet.h"
#include "net/pktfield.h"

namespace {

// Turns received positions and orientations into timed samples in each entity's history ring, then
// draws entities a little behind the server by moving between those samples. entReceivePosUpdate
// merges the sent bits into the stored raw position and pushes a sample, and insertPoints may
// split the newest segment into eighths. Once per frame entNetUpdate advances two delayed clocks
// in the shared receive state and places entities through entPosHistoryInterp. Sample times and
// clocks are in the same server ticks, and a time of 0 marks an empty sample.
constexpr int kAbsoluteCode = 7;
// A relative update replaces a window of 8 raw bits; codes 1 to 6 put its lowest bit at 0 to 5.
constexpr int kRelativeBits = 8;
constexpr int kOffsetTableSize = 16;
constexpr int kMagnitudeBase = 5;
constexpr float kOffsetTable[kOffsetTableSize + 1] = {0,    0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.75f, 1.0f,
                                                      1.25f, 1.5f, 1.75f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f};
// Carries on where the table ends: magnitude 16 gives 4.0, 17 gives 17 - 12 = 5.0, and each
// further step adds 1.
constexpr int kBeyondTableShift = 12;

// The seven intermediate points: level, parent, neighbours (-1 previous, -2 new) and eighth.
struct PointShape {
    int level, parent, a, b, slot;
};
constexpr int kPrev = -1, kNew = -2;
// Parents stand before their children, so one pass can read or rebuild them. Point 1 lies midway
// between the previous sample and point 0 (4/8), which makes it 2/8. A neighbour is an end sample,
// the parent or the parent's own parent, so it is known whenever the point is present.
constexpr PointShape kPoints[kEntInterpPoints] = {
    {1, -1, kPrev, kNew, 4}, {2, 0, kPrev, 0, 2}, {2, 0, 0, kNew, 6}, {3, 1, kPrev, 1, 1},
    {3, 1, 1, 0, 3},         {3, 2, 0, 2, 5},     {3, 2, 2, kNew, 7},
};
// The point of each eighth 1..7, in time order.
constexpr int kPointOfSlot[kEntInterpPoints + 1] = {-1, 3, 1, 4, 0, 5, 2, 6};

struct Points {
    // Height and ground plane are flagged apart because a point may correct one without the other.
    bool hasY[kEntInterpPoints] = {}, hasXZ[kEntInterpPoints] = {};
    int y[kEntInterpPoints] = {}, x[kEntInterpPoints] = {}, z[kEntInterpPoints] = {};
};

bool failed(const Packet* p) { return p->stream.errorFlags != 0; }

int readSigned(Packet* packet, int bits) {
    // Sign bit first, then the magnitude, so the field takes bits + 1 bits: a set sign and
    // magnitude 3 give -3.
    const bool negative = pktGetBits(packet, 1) != 0;
    const int m = int(pktGetBits(packet, bits));
    return negative ? -m : m;
}

void readPoints(Packet* packet, int level, int interpBits, Points* pts) {
    const bool both = pktGetBits(packet, 1) != 0;
    const bool yOnly = !both && pktGetBits(packet, 1) != 0;
    // One set bit means both parts. After a clear bit, a second one picks height alone (1) or x
    // and z alone (0), so at least one part is present.
    const bool carries[2] = {both || yOnly, both || !yOnly};
    for (int axis = 0; axis < 2; ++axis) {
        bool* has = axis == 0 ? pts->hasY : pts->hasXZ;
        for (int i = 0; i < kEntInterpPoints; ++i) {
            const PointShape& s = kPoints[i];
            if (s.level > level) continue;
            // Point 0 has no presence bit, since the header implies it. A point whose parent is
            // absent has none either and is passed over without reading.
            if (i == 0 ? !carries[axis] : !has[s.parent]) continue;
            if (i != 0 && !pktGetBits(packet, 1)) continue;
            // Finer levels use narrower fields: with interpBits 2, levels 1, 2 and 3 read 6, 5 and
            // 4 magnitude bits.
            const int bits = interpBits + kMagnitudeBase - s.level;
            if (axis == 0) {
                pts->y[i] = readSigned(packet, bits);
            } else {
                pts->x[i] = readSigned(packet, bits);
                pts->z[i] = readSigned(packet, bits);
            }
            has[i] = true;
        }
    }
}

// The mask wraps indices in both directions, -1 becoming the last slot, and needs kEntPosHistory
// to be a power of two.
EntPosSample& sampleAt(Entity* e, int index) { return e->posHistory[index & (kEntPosHistory - 1)]; }

// Expects the new sample already at posHistoryIdx and its predecessor one slot before.
void insertPoints(Entity* e, const Points& pts) {
    const int newIdx = e->posHistoryIdx;
    // Both ends are copied because the first inserted point overwrites the slot of the new sample.
    const EntPosSample prev = sampleAt(e, newIdx - 1);
    const EntPosSample next = sampleAt(e, newIdx);
    Vec3 pos[kEntInterpPoints];
    bool present[kEntInterpPoints] = {};
    bool any = false;
    for (int i = 0; i < kEntInterpPoints; ++i) {
        if (!pts.hasY[i] && !pts.hasXZ[i]) continue;
        const PointShape& s = kPoints[i];
        const float* a = s.a == kPrev ? prev.pos : s.a == kNew ? next.pos : pos[s.a];
        const float* b = s.b == kPrev ? prev.pos : s.b == kNew ? next.pos : pos[s.b];
        // An axis without a correction stays on the midpoint of the neighbours.
        for (int c = 0; c < 3; ++c) pos[i][c] = (a[c] + b[c]) * 0.5f;
        if (pts.hasY[i]) pos[i][1] += entInterpOffset(s.level, pts.y[i]);
        if (pts.hasXZ[i]) {
            pos[i][0] += entInterpOffset(s.level, pts.x[i]);
            pos[i][2] += entInterpOffset(s.level, pts.z[i]);
        }
        present[i] = any = true;
    }
    if (!any) return;
    const uint64_t d = uint32_t(next.time - prev.time);
    for (int j = 1; j <= kEntInterpPoints; ++j) {
        const int i = kPointOfSlot[j];
        if (!present[i]) continue;
        EntPosSample& out = sampleAt(e, e->posHistoryIdx);
        copyVec3(out.pos, pos[i]);
        // The 64-bit product cannot overflow. With the ends 80 ticks apart, the point at 3/8 falls
        // 3 * 80 / 8 = 30 ticks after the previous sample.
        out.time = prev.time + uint32_t(uint64_t(j) * d / 8);
        quatInterp(float(j) / 8.0f, prev.quat, next.quat, out.quat);
        e->posHistoryIdx = (e->posHistoryIdx + 1) & (kEntPosHistory - 1);
    }
    // The new sample goes back in behind its points, so the ring stays in time order and the index
    // again names the newest.
    sampleAt(e, e->posHistoryIdx) = next;
}

// Advances a clock toward its new value: forward only, unless it jumped back more than 3.3 s,
// and never beyond the newest server time.
void advanceClock(uint32_t* clock, uint32_t next, uint32_t absTime) {
    // The signed difference keeps the comparison right when the unsigned tick counter wraps.
    const int32_t ahead = int32_t(next - *clock);
    if (ahead <= 0 && ahead >= -kEntInterpBackJump) return;
    *clock = int32_t(next - absTime) > 0 ? absTime : next;
}

uint32_t clockAt(const EntReceiveState& s, float delay) {
    const double ticks = (double(s.clientSeconds) - double(delay)) * kEntServerTicksPerSecond;
    // Going through a signed integer lets a negative tick count step back from the base: -2.5
    // truncates to -2 and gives base - 2.
    return s.serverTimeBase + uint32_t(int64_t(std::trunc(ticks)));
}

// h is not clamped; a value above 1 runs on past b, which the fade-out case relies on.
void entLerp3(const Vec3 a, const Vec3 b, float h, Vec3 out) {
    for (int c = 0; c < 3; ++c) out[c] = a[c] + h * (b[c] - a[c]);
}

}  // namespace

float entPosDecode(int32_t v) { return float(v - kEntNetPosZero) / float(1 << kEntPosFractionBits); }

float entInterpOffset(int level, int code) {
    const int m = code < 0 ? -code : code;
    if (m == 0) return 0;
    // Level 2 with code -5 reads 0.4 from the table and gives -1 * 4 * 0.4 = -1.6.
    const float t = m <= kOffsetTableSize ? kOffsetTable[m] : float(m - kBeyondTableShift);
    return (code < 0 ? -1.0f : 1.0f) * float(1 << level) * t;
}

// All fields are read before anything is stored, so a failed packet leaves the entity as it was.
// Packets may arrive out of order, so packet ids decide which bits and components are still
// current.
void entReceivePosUpdate(Packet* packet, Entity* e, bool oddSendUpdate) {
    const EntReceiveState* rs = entReceiveState();
    const bool newEntity = entNewEntity();
    const int posCode = int(pktGetOptionalBits(packet, 3));
    uint32_t raw[3] = {};
    for (uint32_t& v : raw) v = posCode ? pktGetBits(packet, posCode == kAbsoluteCode ? kEntPosBits : kRelativeBits) : 0;
    bool instant = newEntity, havePoints = false;
    Points pts;
    // A new entity has no flag bits here: it is placed instantly and can have no points, having no
    // earlier sample to start from.
    if (!newEntity && posCode) {
        if (pktGetBits(packet, 1)) {
            instant = pktGetBits(packet, 1) != 0;
            if (!instant && rs->interpLevel > 0) {
                readPoints(packet, rs->interpLevel, rs->interpBits, &pts);
                havePoints = true;
            }
        }
    }
    const uint32_t oriMask = pktGetOptionalBits(packet, 3);
    uint32_t codes[3] = {};
    for (int i = 0; i < 3; ++i)
        if (oriMask & (1u << i)) codes[i] = pktGetBits(packet, kEntQuatCodeBits);
    if (failed(packet)) return;

    // The position: each written bit keeps its old value where an older packet wrote it.
    bool posStale = false;
    if (posCode) {
        // Code 3 gives lo 2 and hi 9; the absolute code covers all kEntPosBits.
        const int lo = posCode == kAbsoluteCode ? 0 : posCode - 1;
        const int hi = posCode == kAbsoluteCode ? kEntPosBits - 1 : lo + kRelativeBits - 1;
        uint32_t written = 0, kept = 0;
        for (int b = lo; b <= hi; ++b) {
            written |= 1u << b;
            // A bit already written by a newer packet is kept. The ids are shared by the three
            // axes, so they are settled once, before the axis loop.
            if (packet->id < e->posBitPkt[b]) {
                kept |= 1u << b;
                posStale = true;
            } else {
                e->posBitPkt[b] = packet->id;
            }
        }
        for (int c = 0; c < 3; ++c) {
            const uint32_t old = uint32_t(e->netPosRaw[c]);
            const uint32_t sent = posCode == kAbsoluteCode ? raw[c] : (raw[c] << lo) & written;
            // Bits outside the window come from the old value: with code 1, old 0x1234 and sent
            // 0x56 give 0x1256.
            const uint32_t merged = (old & ~written) | (sent & written);
            const uint32_t v = (merged & ~kept) | (old & kept);
            e->netPosRaw[c] = int32_t(v);
            e->netPos[c] = entPosDecode(int32_t(v));
        }
    }
    if (EntSeqData* seq = entSeqData(e->seq)) seq->moveInstantly = instant;

    bool oriStale = false;
    for (int i = 0; i < 3; ++i) {
        if (!(oriMask & (1u << i))) continue;
        if (packet->id < e->oriPkt[i]) {
            oriStale = true;
            continue;
        }
        e->netQuat[i] = unquantizeSinAngle(int(codes[i]), kEntQuatCodeBits);
        e->oriPkt[i] = packet->id;
    }
    if (oriMask) {
        // Only three components travel, and some may be older than others, so w is derived again
        // and the result normalized.
        quatCalcW(e->netQuat);
        quatNormalize(e->netQuat);
    }
    const bool posChanged = posCode != 0;
    const bool oriChanged = oriMask != 0 && !oriStale;
    const bool oddOnly = e->slot > 0 && e->slot < kEntTableSize && (entTypes[e->slot].slotFlags & kEntSlotSendOnOddSend);
    const bool paused = VTR_CALL_HOOK(entSvcMovement(), paused);
    if ((posChanged || oriChanged) && !paused && (oddSendUpdate || !oddOnly)) {
        // A partly outdated position does not get a sample of its own; it corrects the newest one
        // in place and leaves its time alone.
        if (!posStale) {
            e->posHistoryIdx = (e->posHistoryIdx + 1) & (kEntPosHistory - 1);
            sampleAt(e, e->posHistoryIdx).time = rs->absTime;
        }
        EntPosSample& s = sampleAt(e, e->posHistoryIdx);
        copyVec3(s.pos, e->netPos);
        copyVec4(s.quat, e->netQuat);
        if (!posStale) {
            // An instant move is stamped with the playback clock instead of the server time, so it
            // is not glided to over the delay.
            if (instant) s.time = rs->interpTime;
            else if (havePoints) insertPoints(e, pts);
        }
    }
    if (newEntity) {
        Mat4 m;
        quatToMat3(e->netQuat, m);
        copyVec3(m[3], e->netPos);
        entUpdateMat(e, m);
    }
    if (rs->demoRecording && e != entScratch()) {
        entDemoRecordPlace(e);
    }
}

// Not a pure query: when it holds an entity in place it rewrites the two newest samples, so a call
// with another t changes later results.
void entPosHistoryInterp(uint32_t t, Entity* e, Mat4 outMat, Quat outQuat) {
    const int newest = e->posHistoryIdx;
    int k = 0;
    while (k < kEntPosHistory && !(sampleAt(e, newest - k).time < t)) ++k;
    Vec3 pos;
    // k of 0 means t lies beyond the newest sample, and k at the ring size means none is older
    // than t. Neither gives two samples around t.
    if (k > 0 && k < kEntPosHistory && sampleAt(e, newest - k).time != 0) {
        const EntPosSample& s = sampleAt(e, newest - k);
        const EntPosSample& n = sampleAt(e, newest - k + 1);
        // The search ensures s.time < t <= n.time, so the divisor is not 0 and h stays within 0 to
        // 1: samples at 100 and 120 with t 105 give 0.25.
        const float h = float(uint32_t(t - s.time)) / float(uint32_t(n.time - s.time));
        uint32_t rs = 0, re = 0;
        if (e->ragdoll && VTR_HOOK_INSTALLED(entSvcPhysics(), ragdollInterval) &&
            entSvcPhysics().ragdollInterval(e->ragdoll, &rs, &re) && rs >= s.time && re <= n.time) {
            entLerp3(s.pos, n.pos, h, pos);
            addVec3(pos, e->ragdollOffset, pos);
            if (VTR_HOOK_INSTALLED(entSvcPhysics(), ragdollBaseQuat)) entSvcPhysics().ragdollBaseQuat(e->ragdoll, outQuat);
            else copyVec4(outQuat, n.quat);
        } else if (e->ragdollTimer > 0) {
            // While the timer runs without a usable ragdoll interval, the entity stays at its
            // newest sample instead of moving along the segment.
            const EntPosSample& last = sampleAt(e, newest);
            copyVec3(pos, last.pos);
            copyVec4(outQuat, last.quat);
        } else {
            entLerp3(s.pos, n.pos, h, pos);
            quatInterp(h, s.quat, n.quat, outQuat);
        }
    } else {
        EntPosSample& n = sampleAt(e, newest);
        EntPosSample& p = sampleAt(e, newest - 1);
        // Without an older sample there is no segment to follow.
        if (e->fadeState == kEntFadeOut && entKind(e) != kEntKindNoExtrapolate && p.time != 0) {
            const uint32_t span = n.time - p.time;
            // With samples at 100 and 110 and t 115, h is 1.5, which carries the entity on along
            // its last direction. Equal times divide by 1 instead of 0.
            const float h = float(uint32_t(t - p.time)) / float(span ? span : 1);
            entLerp3(p.pos, n.pos, h, pos);
        } else {
            // Held here: the next sample starts from where the entity stands now.
            copyVec3(p.pos, n.pos);
            copyVec4(p.quat, n.quat);
            n.time = t;
            copyVec3(pos, n.pos);
        }
        copyVec4(outQuat, n.quat);
    }
    quatToMat3(outQuat, outMat);
    copyVec3(outMat[3], pos);
}

int entNetUpdate() {
    EntReceiveState& s = *entReceiveState();
    s.clientSeconds += TIMESTEP / float(kTimestepsPerSecond);
    advanceClock(&s.interpTime, clockAt(s, s.interpDelay), s.absTime);
    // Entities sent on odd sends alone get samples less often, so their clock runs at twice the
    // delay to keep a newer sample ahead of it.
    advanceClock(&s.oddInterpTime, clockAt(s, 2 * s.interpDelay), s.absTime);

    const EntMovementServices& move = entSvcMovement();
    Entity* player = entPlayerPtr();
    const bool predicted = VTR_CALL_HOOK(move, predictsLocally);
    Entity* camEnt = VTR_CALL_HOOK(move, camEnt);
    int live = 0;
    for (int slot = 1; slot < entitiesMax; ++slot) {
        if (!(entInUse[slot] & 1) || !entities[slot]) continue;
        Entity* e = entities[slot];
        // Counted before the skips below, so the result includes entities that are not moved here.
        ++live;
        if (entDemoDriven(e) || e->localPreview) continue;
        // The locally predicted player and the camera entity are left out; for them the logout
        // countdown below does not run either.
        if ((predicted && e == player) || e == camEnt) continue;
        if (entKind(e) == kEntKindPlayer) {
            e->logoutTimer -= TIMESTEP;
            if (e->logoutTimer < 0) e->logoutTimer = 0;
        }
        const bool odd = entTypes[slot].slotFlags & kEntSlotSendOnOddSend;
        Mat4 m;
        entPosHistoryInterp(odd ? s.oddInterpTime : s.interpTime, e, m, e->drawQuat);
        entUpdateMat(e, m);
        // Keeps the motion record's last position equal to where the entity has just been placed.
        if (e->motion) copyVec3(e->motion->last_pos, e->mat[3]);
    }
    return live;
}
