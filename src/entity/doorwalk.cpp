// The walk-in step of a door: the controlled entity turns toward the entry point, walks to it,
// then walks on through the door, or turns to face it and plays the door's named move.
#include <cmath>
#include <cstring>

#include "app/mainloop.h"
#include "entity/dooranim.h"
#include "entity/entity.h"
#include "entity/entseq.h"
#include "entity/entservices.h"

namespace {

constexpr float kTurnDone = 0.001f;
constexpr float kApproachTurn = 0.15f;  // radians a tick, toward the entry point
constexpr float kWalkOnTurn = 0.4f;     // while walking on through the door
constexpr float kFaceTurn = 0.3f;       // facing the door before its move
constexpr float kSpeedGain = 0.1f;      // per tick
constexpr float kSpeedMax = 0.7f;       // units a tick
constexpr float kStepBeyond = 3.0f;     // C lies this far past B
constexpr float kStraightDegrees = 10.0f;
constexpr float kBackDegrees = 135.0f;
constexpr float kAtPoint = 0.0001f;
constexpr int kStateForward = 1;
constexpr int kStateRunIn = 59;
constexpr uint32_t kMoveRunIn = 1u << 20;

constexpr float kRadToDeg = 57.29577951308232f;

// Yaw of the horizontal direction from -> to.
float yawToward(const Vec3 from, const Vec3 to) { return std::atan2(to[0] - from[0], to[2] - from[2]); }

// Turns toward p by at most rate per tick: true while still turning.
bool turnToward(Entity* e, const Vec3 p, float rate) {
    Vec3 pyr;
    getMat3PYR(e->mat, pyr);
    const float d = subAngle(yawToward(e->mat[3], p), pyr[1]);
    if (std::fabs(d) <= kTurnDone) return false;
    const float limit = rate * TIMESTEP;
    pyr[1] = addAngle(pyr[1], d > limit ? limit : d < -limit ? -limit : d);
    Mat3 m;
    createMat3PYR(m, pyr);
    entSetMat(e, m);
    return true;
}

bool samePoint(const Vec3 a, const Vec3 b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

EntSeqData* seqData(Entity* e) { return e->seq ? entSeqData(e->seq) : nullptr; }

void setSeqState(Entity* e, int state) {
    if (EntSeqData* d = seqData(e)) entSeqStateSet(d->state, state);
}

// The state bits named by the move name (split at blanks and commas), as the sequencer numbers
// them; names it does not know set nothing.
void setNamedStates(Entity* e, const char* names) {
    const auto lookup = entSvcAnimation().stateBitFromName;
    EntSeqData* d = seqData(e);
    if (!lookup || !d || !names) return;
    char word[128];
    const char* p = names;
    while (*p) {
        p += std::strspn(p, " ,\t\r\n");
        const size_t n = std::strcspn(p, " ,\t\r\n");
        if (!n) break;
        if (n < sizeof word) {
            std::memcpy(word, p, n);
            word[n] = 0;
            entSeqStateSet(d->state, lookup(word));
        }
        p += n;
    }
}

bool curMoveRunsIn(Entity* e) {
    EntSeqData* d = seqData(e);
    if (!d) return false;
    const EntSeqMove* move = entSeqMove(e->seq, d->curMove);
    return move && (move->flags & kMoveRunIn);
}

// The entity is past B once B lies behind it on the way from B to C.
bool passedTarget(const DoorAnimState* a, const Entity* e) {
    Vec3 back, toB;
    subVec3(a->targetPos, a->stepPos, back);
    subVec3(a->targetPos, e->mat[3], toB);
    return dotVec3(back, toB) >= 0;
}

// One tick of walking toward p: false once the entity stands there.
bool walkToward(DoorAnimState* a, Entity* e, const Vec3 p) {
    Vec3 d;
    subVec3(p, e->mat[3], d);
    const float distance = lengthVec3(d);
    if (distance <= kAtPoint) return false;
    // Both legs of the walk cap the speed per frame, so a slow frame walks as far as fast ones.
    const float cap = kSpeedMax * TIMESTEP;
    a->stepSpeed += kSpeedGain * TIMESTEP;
    if (a->stepSpeed > cap) a->stepSpeed = cap;
    Vec3 pos;
    if (a->stepSpeed >= distance) {
        copyVec3(pos, p);
    } else {
        scaleVec3(d, a->stepSpeed / distance, d);
        addVec3(e->mat[3], d, pos);
    }
    entSetPos(e, pos);
    setSeqState(e, kStateForward);
    return true;
}

// A becomes B when the approach already lines up with the door (or comes from behind it);
// C lies past B along A -> B.
void planWalk(DoorAnimState* a, const Entity* e) {
    if (!a->animation && !samePoint(a->entryPos, a->targetPos)) {
        Vec3 door, approach;
        subVec3(a->targetPos, a->entryPos, door);
        subVec3(a->entryPos, e->mat[3], approach);
        const float phi =
            subAngle(std::atan2(door[0], door[2]), std::atan2(approach[0], approach[2])) * kRadToDeg;
        if ((phi >= -kStraightDegrees && phi <= kStraightDegrees) || std::fabs(phi) > kBackDegrees)
            copyVec3(a->entryPos, a->targetPos);
    }
    const float* from = samePoint(a->entryPos, a->targetPos) ? e->mat[3] : a->entryPos;
    Vec3 dir = {a->targetPos[0] - from[0], 0, a->targetPos[2] - from[2]};
    const float len = lengthVec3(dir);
    if (len > 0) scaleVec3(dir, kStepBeyond / len, dir);
    addVec3(a->targetPos, dir, a->stepPos);
}

}  // namespace

int dooranim_Step(DoorAnimState* a, Entity* e) {
    if (!a || !e) return 0;
    switch (a->state) {
    case 2:
        planWalk(a, e);
        a->state = 3;
        [[fallthrough]];
    case 3:
        if (turnToward(e, a->entryPos, kApproachTurn)) return 1;
        a->state = 4;
        [[fallthrough]];
    case 4:
        if (!a->animation && passedTarget(a, e)) a->flags |= kDoorAnimFlagFadeOut;
        if (walkToward(a, e, a->entryPos)) return 1;
        if (a->animation) {
            a->state = 6;
            return 1;
        }
        a->state = 5;
        [[fallthrough]];
    case 5:
        if (passedTarget(a, e)) a->flags |= kDoorAnimFlagFadeOut;
        if (distance3(e->mat[3], a->stepPos) > kAtPoint) {
            turnToward(e, a->stepPos, kWalkOnTurn);
            walkToward(a, e, a->stepPos);
            return 1;
        }
        a->state = kDoorAnimFinished;
        return 0;
    case 6:
        if (turnToward(e, a->stepPos, kFaceTurn)) return 1;
        a->state = 7;
        [[fallthrough]];
    case 7:
        setNamedStates(e, a->animation);
        setSeqState(e, kStateRunIn);
        a->state = 8;
        return 1;
    case 8:
        if (curMoveRunsIn(e)) return 1;
        a->flags |= kDoorAnimFlagFadeOut;
        a->state = kDoorAnimFinished;
        return 1;
    case kDoorAnimFinished:
    case kDoorAnimReported:
        return 0;
    default:
        return 1;
    }
}
