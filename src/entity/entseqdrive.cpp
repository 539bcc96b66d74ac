// The sequencer step of an entity's client update.
#include "app/mainloop.h"
#include "core/standin.h"
#include "entity/entdemo.h"
#include "entity/entseqdrive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/mainloop.h"
#include "core/tokenize.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entrecv.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "file/conprint.h"
#include "system/osutil.h"
#include "system/timing.h"

namespace {

// Drives one entity's sequencer for a frame, with Entity holding what was received and EntSeqData
// what is playing. entSeqUpdate first lets a delayed move come due and merges the state bits, then
// gives a triggered move the chance to replace it. The result goes to the installed hooks, which
// either select a move locally or set the given one at a speed taken from the distance moved. An
// interrupted move may then resume, and a pending costume is installed last, because its moment
// depends on the move now playing.
constexpr uint32_t kSeedFromSlot = 10;
constexpr int kConsoleMagenta = 13;
constexpr int kMoveRateColumn = 50;
constexpr int kMoveRateRow = 49;

// Hand and ammunition bits and their states; the first five are the hand states.
struct HandBit {
    uint32_t bit;
    int state;
};
constexpr HandBit kHandBits[] = {
    {0x1, 84},  {0x2, 85},  {0x4, 86},   {0x8, 87},   {0x10, 88},  {0x20, 89},
    {0x40, 90}, {0x80, 94}, {0x100, 95}, {0x200, 96}, {0x400, 97},
};
constexpr int kHandStates = 5;
constexpr uint32_t kHandMask = 0x1f;

// A missing move or name reads as empty text, so callers can hand the result straight to strstr
// and to %s.
const char* moveName(const SeqInst* seq, int move) {
    const EntSeqMove* m = entSeqMove(seq, move);
    return m && m->name ? m->name : "";
}

uint32_t moveFlags(const SeqInst* seq, int move) {
    const EntSeqMove* m = entSeqMove(seq, move);
    return m ? m->flags : 0;
}

bool moveRequires(const SeqInst* seq, int move, int state) {
    const EntSeqMove* m = entSeqMove(seq, move);
    return m && m->requiredStates && entSeqStateTest(m->requiredStates, state);
}

uint32_t nowTicks() { return entReceiveState()->interpTime; }

bool debugSelected(const SeqInst* seq) {
    return VTR_CALL_HOOK(entSvcSeq(), isDebugSelected, seq);
}

// Calls xyprintf without a check, so the caller must first make sure the hook is installed.
void printMoveRate(int row, const char* label, float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%f", label, double(value));
    entSvcGraphics().xyprintf(kMoveRateColumn, kMoveRateRow + row, text);
}

void destroyCostume(Costume* c) {
    if (c && VTR_HOOK_INSTALLED(entSvcCostume(), destroy)) entSvcCostume().destroy(c);
}

// Puts the pending costume into its place once the change emote reaches its moment.
bool applyPendingCostume(Entity* e, const EntSeqData* seq) {
    EntPlayer* pl = e->pl;
    if (entKind(e) != kEntKindPlayer || !pl || !pl->costumeChangeTarget || !pl->pendingCostume) return false;
    const bool due = timerSecondsSince2000() >= pl->costumeChangeEnd;
    // Either the playing move carries the costume-change flag or the end time has passed; the time
    // keeps a change from waiting forever on a move that never plays.
    if (!(moveFlags(e->seq, seq->curMove) & kSeqMoveCostumeChange) && !due) return false;
    Costume* next = pl->pendingCostume;
    const int target = pl->costumeChangeTarget;
    // The slot the change names; a target without one (a single received costume) keeps the
    // current slot, so the costume stays owned by the slot array.
    const int named = (target & 0xff) - 1;
    // A target of 0x103 has low byte 3 and names slot 2 with the supergroup bit set; 0x100 gives
    // -1, which is out of range.
    const bool inRange = named >= 0 && named < kEntCostumeSlots;
    const int slot = inRange ? named : (pl->curCostume >= 0 && pl->curCostume < kEntCostumeSlots ? pl->curCostume : 0);
    if (e == entPlayerPtr()) {
        entSetCostume(e, next);
        if (target & kEntCostumeChangeSupergroup) {
            // The slot may already hold next; destroying it then would free the costume the entity
            // has just been given.
            if (pl->sgCostume != next) destroyCostume(pl->sgCostume);
            pl->sgCostume = next;
        } else {
            if (pl->costumes[slot] != next) destroyCostume(pl->costumes[slot]);
            pl->costumes[slot] = next;
            pl->curCostume = slot;
        }
    } else {
        // Other entities ignore the slot named by the target and replace the costume in their
        // current slot, or slot 0 when that index is out of range.
        const int cur = pl->curCostume >= 0 && pl->curCostume < kEntCostumeSlots ? pl->curCostume : 0;
        entDropCostume(e);
        if (pl->costumes[cur] != next) destroyCostume(pl->costumes[cur]);
        pl->costumes[cur] = next;
        entSetCostume(e, next);
    }
    // The slot holds the costume from here on. Clearing both fields makes the next frame's call
    // return false at its first test.
    pl->pendingCostume = nullptr;
    pl->costumeChangeTarget = 0;
    return true;
}

}  // namespace

void entSeqOrStates(uint32_t* states, const uint32_t* other) {
    for (int w = 0; w < kSeqStateWords; ++w) states[w] |= other[w];
}

void entSeqSetHandBits(uint32_t* states, uint32_t bits) {
    // Hand states exclude one another, so any hand bit clears all five first; ammunition bits
    // alone leave them as they are. Bits 0x21 clear 84 to 88, then set 84 and 89.
    if (bits & kHandMask)
        for (int i = 0; i < kHandStates; ++i) entSeqStateClear(states, kHandBits[i].state);
    for (const HandBit& h : kHandBits)
        if (bits & h.bit) entSeqStateSet(states, h.state);
}

float entMoveScale(SeqInst* seq, const Vec3 pos, const Vec3 prevPos) {
    EntSeqData* d = entSeqData(seq);
    if (!d) return 1.0f;
    const EntSeqMove* m = entSeqMove(seq, d->curMove);
    if (!m || !(m->flags & kSeqMoveMoveScale) || d->noMoveScale) return 1.0f;
    // A nonzero typeMoveRate takes precedence over the move's general rate.
    const float target = m->typeMoveRate != 0 ? m->typeMoveRate : m->moveRate;
    // A move without a rate has nothing to scale against.
    if (!(target > 0)) return 1.0f;
    const float moved = std::sqrt(distance3Squared(pos, prevPos));
    const float actual = moved / (TIMESTEP != 0 ? TIMESTEP : 1.0f);
    const float raw = actual / target;
    // Moving 3 units in a TIMESTEP of 2 is a rate of 1.5; against a target of 1 the scale is 1.5.
    // Standing still gives 0, raised to 0.25 so the animation keeps running.
    const float scale = std::clamp(raw, kEntMoveScaleMin, kEntMoveScaleMax);
    if (entClientDebug().moveRate && debugSelected(seq) && VTR_HOOK_INSTALLED(entSvcGraphics(), xyprintf)) {
        printMoveRate(0, "TIMESTEP  ", TIMESTEP);
        printMoveRate(1, "actualMoveRate  ", actual);
        printMoveRate(2, "targetMoveRate  ", target);
        printMoveRate(3, "movescale ", raw);
        printMoveRate(4, "capped movescale  ", scale);
        printMoveRate(5, "movestep  ", scale * TIMESTEP);
        printMoveRate(6, "diff      ", moved);
    }
    return scale;
}

void entSeqResumeMove(SeqInst* seq) {
    EntSeqData* d = entSeqData(seq);
    if (!d || !d->resume.active) return;
    const char* name = moveName(seq, d->curMove);
    // The interrupted move returns only once the triggered one has given way to a ready or
    // hit_cycle move; until then the record stays active for a later frame.
    if (!strstri(name, "Ready") && !strstri(name, "hit_cycle")) return;
    const EntSeqServices& svc = entSvcSeq();
    VTR_CALL_HOOK(svc, setMoveImmediate, seq, d->resume.move, 0, true);
    // The unsigned difference read as signed stays right across a wrap of the clock, and a
    // negative one leads to no catch-up steps.
    const float elapsed = float(int32_t(nowTicks() - d->resume.time));
    const float ticks = std::min(elapsed * kEntResumeTicksPerServerTick, kEntResumeMaxTicks);
    if (ticks >= 1 && VTR_HOOK_INSTALLED(svc, advanceMove)) {
        // Replays the time missed in steps of two ticks: 300 elapsed gives 3 ticks and 2 steps,
        // while the cap of 150 ticks limits the loop to 75.
        const int steps = int(std::ceil(ticks / 2));
        for (int i = 0; i < steps; ++i) svc.advanceMove(seq, 2 * d->animScale);
    }
    d->resume.active = false;
}

void entSeqTriggeredMove(Entity* e) {
    EntSeqData* d = entSeqData(e->seq);
    const EntSeqServices& svc = entSvcSeq();
    if (!d || !VTR_HOOK_INSTALLED(svc, nextTriggeredMove)) return;
    const int move = svc.nextTriggeredMove(e->seq);
    if (move < 0 || move >= entSeqMoveCount(e->seq)) return;
    if (VTR_HOOK_INSTALLED(svc, mayInterrupt) && !svc.mayInterrupt(e->seq, move, e->appliedMove)) return;
    if (move != e->appliedMove) e->newMove = 1;
    e->appliedMove = move;
    const char* current = moveName(e->seq, d->curMove);
    // An active record is kept, so a chain of triggered moves returns to the move that the first
    // one interrupted. d->curMove is still that move here, since the new one is set later in
    // entSeqUpdate.
    if (!d->resume.active && !strstri(current, "hit_cycle") && !strstri(current, "block")) {
        d->resume = {true, d->curMove, nowTicks()};
    }
    if (e->newMove && debugSelected(e->seq)) {
        consoleSetColor(kConsoleKeepColor, kConsoleMagenta);
        conPrintf("\nTriggered: %s ", moveName(e->seq, move));
        consoleSetColor(kConsoleKeepColor, kConsoleGrey);
    }
}

int entSeqUpdate(Entity* e, bool* costumeChanged) {
    *costumeChanged = false;
    SeqInst* s = e->seq;
    EntSeqData* d = entSeqData(s);
    if (!d) return -1;
    const EntSeqServices& svc = entSvcSeq();
    const int n = entSeqMoveCount(s);
    // The added one gives slot 0 a seed of 1 instead of 0.
    if (entClientDebug().seqSeedFromSlot || d->randomSeed == kSeedFromSlot) d->randomSeed = uint32_t(e->slot + 1);
    if (e->curMove >= n) {
        e->curMove = 0;
        e->moveTimer = 0;
        e->curMoveBits = 0;
    }
    // With the timer at 0, the block below applies the move in this same frame.
    if (e->moveTimer > 0 && (moveFlags(s, e->curMove) & kSeqMoveDoNotDelay)) e->moveTimer = 0;
    if (e->triggeredMoveCount > 0) {
        VTR_CALL_HOOK(svc, queueTriggeredMoves, s, e->triggeredMoves, e->triggeredMoveCount);
        e->triggeredMoveCount = 0;
    }
    // With a timer of 2.5 and a TIMESTEP of 1, the move is applied on the third frame and the
    // timer rests at -0.5. A negative timer blocks this step, so the same move isn't applied again
    // after the sequencer has gone on to another.
    if (e->moveTimer >= 0 && (e->curMove != e->appliedMove || e->curMoveBits != e->appliedMoveBits)) {
        e->moveTimer -= TIMESTEP;
        if (e->moveTimer <= 0) {
            e->appliedMove = e->curMove;
            e->appliedMoveBits = e->curMoveBits;
            e->newMove = 1;
        }
    }
    // While the received move is still waiting, only requested states in the predict mask get
    // through; the rest are cleared below with the whole request.
    if (e->moveTimer > 0 && e->curMove != e->appliedMove) {
        for (int w = 0; w < kSeqStateWords; ++w) d->state[w] |= d->requested[w] & d->predictMask[w];
    } else {
        entSeqOrStates(d->state, d->requested);
    }
    std::fill(std::begin(d->requested), std::end(d->requested), 0u);
    // The animation list's states hold for as long as the list does.
    entSeqOrStates(d->state, e->animLists.state);
    entSeqSetHandBits(d->state, e->appliedMoveBits);
    if (e->appliedMove >= n) e->appliedMove = 0;
    // Must come before entSeqTriggeredMove, which also sets newMove but records a move to resume
    // that has to survive.
    if (e->newMove) d->resume.active = false;

    entSeqTriggeredMove(e);

    // Whether the sequencer may predict the move itself.
    bool predict;
    const EntSeqMove* cur = entSeqMove(s, d->curMove);
    const EntSeqMove* base = cur ? entSeqMove(s, cur->related[0]) : nullptr;
    if (base && (base->flags & (kSeqMoveCycle | kSeqMoveReqInputs)) && !(base->flags & kSeqMovePredictable)) {
        predict = false;
        if (e->newMove && debugSelected(s))
            conPrintf("## Move %s is onle of the weird moves, so I turned off predictability", base->name ? base->name : "");
    } else {
        predict = (moveFlags(s, e->appliedMove) & kSeqMovePredictable) != 0;
    }
    // Overrides both branches above: a block or hit move that isn't new this frame may be
    // predicted.
    if (!e->newMove && (moveRequires(s, e->appliedMove, kSeqStateBlock) || moveRequires(s, e->appliedMove, kSeqStateHit)))
        predict = true;

    d->moveScale = entMoveScale(s, e->mat[3], e->lastPos);
    const float time = d->moveScale * TIMESTEP;
    const bool preview = entGameState() == kGameStateShowcase;
    Entity* cam = VTR_CALL_HOOK(entSvcMovement(), camEnt);
    const bool predicting = VTR_CALL_HOOK(entSvcMovement(), predictsLocally);
    bool set = false;
    // A locally selected move ends any pending resume, so entSeqResumeMove below has work only
    // after setMoveImmediate.
    if ((e == entPlayerPtr() && predict && predicting) || (preview && (e == cam || e->localPreview))) {
        if (VTR_HOOK_INSTALLED(svc, selectMove)) set = svc.selectMove(s, time);
        d->resume.active = false;
    } else if (VTR_HOOK_INSTALLED(svc, setMoveImmediate)) {
        set = svc.setMoveImmediate(s, e->appliedMove, time, e->newMove != 0);
    }
    if (set) entSeqResumeMove(s);
    // The hooks and the resume may have settled on another move, so the applied one is read back
    // for the next frame's comparison.
    e->appliedMove = d->curMove;
    e->newMove = 0;

    *costumeChanged = applyPendingCostume(e, d);
    return set ? d->curMove : -1;
}
