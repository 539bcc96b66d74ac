// Move selection and the frame advance.
#include "anim/seqmove.h"
#include "core/standin.h"

#include <cstring>
#include <string>

#include "anim/animlist.h"
#include "anim/enttype.h"
#include "anim/gfxtree.h"
#include "anim/seqdebug.h"
#include "anim/seqdef.h"
#include "anim/seqinst.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "system/rand.h"

namespace {

const SeqAnim* typeAnim(const MoveType* type) {
    if (!type || !type->anims) return nullptr;
    for (int i = 0; i < eaSize(&type->anims); ++i) {
        if (type->anims[i]) return type->anims[i];
    }
    return nullptr;
}

// Checks the index, so numbers from the sequencer data can be passed in as they are: a negative or
// too large index, or an instance without moves, gives null.
const SeqMove* moveAt(const SeqInst* inst, int index) {
    if (!inst->info || !inst->info->moves || index < 0 || index >= eaSize(&inst->info->moves)) return nullptr;
    return inst->info->moves[index];
}

const SeqMove* firstNext(const SeqInst* inst, const SeqMove* m) {
    return m->nextCount ? moveAt(inst, m->next[0]) : moveAt(inst, 0);
}

bool intersects(const uint32_t* a, const uint32_t* b) {
    for (int i = 0; i < kSeqIrqWords; ++i) {
        if (a[i] & b[i]) return true;
    }
    return false;
}

// The seed is kept in the instance and stepped on each pick. An empty list is turned away first
// because its length is the divisor.
const SeqMove* pickCycle(SeqInst* inst, const SeqMove* m) {
    const int n = m->cycleCount;
    if (!n) return nullptr;
    const int r = seqRandStep(&inst->cycleSeed);
    return moveAt(inst, m->cycle[r % n]);
}

// The advance of the selection path; a move when the end of the animation leads elsewhere.
const SeqMove* advance(SeqInst* inst, float step, int* dbg) {
    SeqAnimState& a = inst->anim;
    const SeqMove* m = a.move;
    if (!m) return nullptr;
    float first, last;
    seqMoveFrames(inst, &first, &last);
    // seqProcessMoveFx starts the effects lying between prevFrame and frame, so the old frame is
    // saved before the step is added.
    a.prevFrame = a.frame;
    // A type scale other than 1 replaces the move's scale; the two are not multiplied.
    const float speed = a.type && a.type->scale != 1 ? a.type->scale : m->scale;
    a.frame += speed * step;
    // Above 0 this is the frame after which the instance goes limp; below 0, or without a type,
    // the limp state is cleared; 0 leaves it as it was.
    const int ragdoll = a.type ? a.type->ragdoll : -1;
    if (ragdoll > 0 && a.frame > float(ragdoll)) a.goneLimp = 1;
    else if (ragdoll < 0) a.goneLimp = 0;
    // Lands just past the end, so the end-of-move handling below runs in this same step.
    if (a.goneLimp && inst->ragdollAllowed) a.frame = last + 0.1f;
    if (a.frame <= last) return nullptr;
    const bool cycles = m->flags & kMoveCycle;
    if (!cycles || !seqMoveReqsMet(m, inst->state)) {
        *dbg |= cycles ? kSeqDbgReqsAfterCycle : kSeqDbgEnded;
        return firstNext(inst, m);
    }
    if (m->flags & kMoveHasCycleMoves) {
        const SeqMove* c = pickCycle(inst, m);
        if (c && c != m) {
            *dbg |= kSeqDbgCycleMove;
            return c;
        }
    }
    // Carries the overshoot into the next round: with frames 0 to 30, 31.5 becomes 1.5. After a
    // very long step, 75 becomes 45, which is still past the end, so the round starts at the first
    // frame.
    a.frame -= last - first;
    if (a.frame > last) a.frame = first;
    // Opens the effect window before frame 0, so effects on the animation's first frame start
    // again in the new round.
    a.prevFrame = -1;
    return nullptr;
}

// The server path's advance: the move's own scale, and the end leads on whatever the state.
const SeqMove* advanceLight(SeqInst* inst, float step, int* dbg) {
    SeqAnimState& a = inst->anim;
    const SeqMove* m = a.move;
    if (!m) return nullptr;
    float first, last;
    seqMoveFrames(inst, &first, &last);
    a.prevFrame = a.frame;
    a.frame += m->scale * step;
    const int ragdoll = a.type ? a.type->ragdoll : -1;
    // The limp state is only recorded here; unlike in advance, it does not push the frame to the
    // end.
    if (ragdoll > 0 && a.frame > float(ragdoll)) a.goneLimp = 1;
    else if (ragdoll < 0) a.goneLimp = 0;
    if (a.frame <= last) return nullptr;
    if (!(m->flags & kMoveCycle)) {
        *dbg |= kSeqDbgEnded;
        return firstNext(inst, m);
    }
    if (m->flags & kMoveHasCycleMoves) {
        const SeqMove* c = pickCycle(inst, m);
        if (c && c != m) {
            *dbg |= kSeqDbgCycleMove;
            return c;
        }
    }
    a.frame -= last - first;
    if (a.frame > last) a.frame = first;
    a.prevFrame = -1;
    return nullptr;
}

// Walks the set state bits, gathers the moves filed under each, and keeps those that share the
// highest priority. The search starts from priority 0, so a move with a negative priority is never
// taken.
const SeqMove* bestFiled(SeqInst* inst, const SeqMove* current, const uint32_t* state, bool ignoreRules) {
    const Sequencer* seq = inst->info;
    if (!seq || !seq->irqIndex) return nullptr;
    const SeqMove* candidates[kSeqCandidateMax];
    int count = 0;
    int best = 0;
    const bool force = ignoreRules || inst->forceSelection;
    for (int w = 0; w < kSeqStateWords; ++w) {
        uint32_t bits = state[w];
        while (bits) {
            const int bit = __builtin_ctz(bits);
            // Clears the lowest set bit, the one just read, which is what ends the loop.
            bits &= bits - 1;
            const SeqIrqEntry& entry = seq->irqIndex[w * 32 + bit];
            for (int i = 0; i < entry.count; ++i) {
                const SeqMove* x = moveAt(inst, entry.moves[i]);
                if (!x) continue;
                // A move may interrupt only if its irqBits share a bit with the current move's
                // idBits. Without a current move nothing passes, unless the rule is lifted.
                if (!force && (!current || !intersects(current->idBits, x->irqBits))) continue;
                if (x->priority < best) continue;
                // This must come before the best priority is raised, or a move that cannot run
                // would push out lower ones that can.
                if (!ignoreRules && !seqMoveReqsMet(x, state)) continue;
                // Priorities 5, 3, 8, 8 run like this: 5 is kept, 3 is skipped, the first 8
                // empties the list and the second joins it, leaving two candidates.
                if (x->priority > best) {
                    count = 0;
                    best = x->priority;
                }
                if (count < kSeqCandidateMax) candidates[count++] = x;
            }
        }
    }
    if (!count) return nullptr;
    if (count == 1) return candidates[0];
    if (candidates[0]->flags & kMovePickRandomly) return candidates[qrand() % count];
    // Ties are taken in turn: with three candidates and the counter at 4, the pick is number 1 and
    // the counter goes to 5.
    return candidates[inst->tieCounter++ % count];
}

}  // namespace

void seqMoveFrames(const SeqInst* inst, float* first, float* last) {
    const SeqAnim* anim = inst ? typeAnim(inst->anim.type) : nullptr;
    *first = anim ? float(anim->firstFrame) : 0.0f;
    *last = anim ? float(anim->lastFrame) : 0.0f;
}

bool seqMoveReqsMet(const SeqMove* m, const uint32_t* state) {
    // An empty list counts as met.
    for (int i = 0; i < m->requiresCount && i < kSeqMaxRequires; ++i) {
        if (!seqGetState(state, m->requiresList[i])) return false;
    }
    return true;
}

const SeqMove* seqFindInterrupt(SeqInst* inst, const SeqMove* current, const uint32_t* state) {
    return inst ? bestFiled(inst, current, state, false) : nullptr;
}

const SeqMove* seqPickMoveForState(SeqInst* inst, const uint32_t* state) {
    return inst ? bestFiled(inst, inst->anim.move, state, true) : nullptr;
}

// Combines the entity type's scale with a size factor held to 0.5 to 1.5. A size factor of 2 with
// a type scale of 1.2 gives 1.8, or 2.4 when kMoveFullSizeScale lifts the limits.
float seqGetAnimScale(const SeqInst* inst) {
    const float animScale = inst && inst->type ? inst->type->animScale : 1.0f;
    const SeqMove* m = inst ? inst->anim.move : nullptr;
    if (!m) return animScale;
    float factor = 1;
    const bool sized = (m->flags & (kMoveAlwaysSizeScale | kMoveAllReqsPredictable)) && !(m->flags & kMoveNoSizeScale);
    if (sized) {
        factor = inst->sizeFactor;
        if (!(m->flags & kMoveFullSizeScale)) {
            if (factor < 0.5f) return 0.5f * animScale;
            if (factor > 1.5f) factor = 1.5f;
        }
    }
    return factor * animScale;
}


void seqSetMove(const SeqMove* m, SeqInst* inst, bool keepLastChosen) {
    if (!m || !inst) return;
    SeqAnimState& a = inst->anim;
    const MoveType* type = inst->info ? seqGetMoveType(inst->info, m, inst->typeName) : nullptr;
    if (!type && m->types && eaSize(&m->types)) type = m->types[0];
    const SeqAnim* anim = typeAnim(type);
    const float first = anim ? float(anim->firstFrame) : 0.0f, last = anim ? float(anim->lastFrame) : 0.0f;
    const SeqMove* cur = a.move;
    // Between two plain cycles the frame carries over if it lies inside the new range, so the
    // motion does not jump back. With a new range of 0 to 30, frame 12 stays, while frame 31
    // restarts at 0.
    const bool handOver = cur && (cur->flags & kMoveCycle) && (m->flags & kMoveCycle) &&
                          !(cur->flags & kMoveHasCycleMoves) && first < a.frame && a.frame < last;
    if (!handOver) {
        a.frame = first;
        a.prevFrame = -1;
    }
    a.type = type;
    if (inst->gfxRoot) {
        // Both cases write the flag, so a node hidden by one move shows again with the next.
        if (m->flags & kMoveNoDraw) inst->gfxRoot->flags |= kGfxNodeHidden;
        else inst->gfxRoot->flags &= uint16_t(~kGfxNodeHidden);
    }
    a.prevMove = cur;
    a.move = m;
    if (!keepLastChosen) a.lastChosen = m;
}

// Tries three sources in order: an interrupt, the way out of a move whose requirements are gone,
// then the frame advance. The frame moves on only if the first two lead nowhere.
const SeqMove* seqSelectMove(SeqInst* inst, float step) {
    if (!inst || !inst->info) return nullptr;
    SeqAnimState& a = inst->anim;
    if (seqDebugOn() && seqIsDebugSelected(inst)) seqDebugText(30, 30, "Animation Scale: %f", double(seqGetAnimScale(inst)));
    step *= seqGetAnimScale(inst);
    inst->timeStep = step;
    const bool force = inst->forceSelection;
    // These bits are more than debug output: two of them decide below whether lastChosen is kept.
    int dbg = 0;
    const SeqMove* result = nullptr;
    // The interrupt search is skipped while neither the move nor the state has changed. A new move
    // differs from moveLastExamined, so the next call searches again.
    const bool unchanged = !force && a.move == a.moveLastExamined &&
                           std::memcmp(inst->state, inst->lastState, sizeof inst->state) == 0;
    if (!unchanged) {
        std::memcpy(inst->lastState, inst->state, sizeof inst->state);
        a.moveLastExamined = a.move;
        result = seqFindInterrupt(inst, a.move, inst->state);
        if (result) dbg |= kSeqDbgInterrupted;
    }
    const SeqMove* m = a.move;
    if (!force && m && (!result || result == m)) {
        // kMoveFinishCycle puts this off: such a cycle plays to its last frame, where advance
        // tests the requirements.
        if ((m->flags & (kMoveCycle | kMoveReqInputs)) && !(m->flags & kMoveFinishCycle) && !seqMoveReqsMet(m, inst->state)) {
            result = firstNext(inst, m);
            dbg |= kSeqDbgReqsGone;
        }
    }
    if (!force && (!result || result == m)) result = advance(inst, step, &dbg);
    // Under force the current move may be chosen again, and it then goes through seqSetMove like a
    // new one.
    if (!force && result == m) result = nullptr;
    if (result) {
        const bool natural = dbg & kSeqDbgEnded;
        const bool cycled = (dbg & kSeqDbgCycleMove) && !(inst->type && inst->type->collisionType == kCollBoneCapsules);
        // A natural end or a cycle move leaves lastChosen alone, except when the instance has gone
        // limp; bone capsule types also record their cycle moves.
        seqSetMove(result, inst, !a.goneLimp && (natural || cycled));
    }
    seqDebugPrintMove(inst, result, dbg, true);
    inst->forceSelection = 0;
    return result;
}

const SeqMove* seqSetMoveImmediate(int index, SeqInst* inst, float step, bool commanded) {
    if (!inst || !inst->info) return nullptr;
    step *= seqGetAnimScale(inst);
    inst->timeStep = step;
    int dbg = 0;
    const SeqMove* result = nullptr;
    if (commanded) {
        result = moveAt(inst, index);
        // A commanded index that is out of range falls back to move 0.
        if (!result) result = moveAt(inst, 0);
        dbg |= kSeqDbgCommanded;
    }
    // A command for the move already playing does not restart it; it just advances.
    if (!result || result == inst->anim.move) result = advanceLight(inst, step, &dbg);
    if (result == inst->anim.move) result = nullptr;
    if (result) seqSetMove(result, inst, false);
    seqDebugPrintMove(inst, result, dbg, false);
    return result;
}

// Starts the effects whose frame was crossed in this step, so it has to run after the advance.
// Constant effects keep their handles in slots, and a change of move removes those not named
// again.
void seqProcessMoveFx(SeqInst* inst, bool moveChanged, Entity* e) {
    if (!inst) return;
    const SeqInstServices& svc = seqInstServices();
    auto live = [&](int h) { return h && VTR_CALL_HOOK(svc, fxExists, h); };
    if (inst->fx[kSeqFxOnClick] && !live(inst->fx[kSeqFxOnClick])) inst->fx[kSeqFxOnClick] = 0;
    bool kept[kSeqConstantFxSlots] = {};
    const MoveType* type = inst->anim.type;
    const SeqAnim* anim = typeAnim(type);
    const float first = anim ? float(anim->firstFrame) : 0.0f;
    // Effect frames count from the animation's first frame: in an animation of frames 10 to 40, an
    // effect at 5 starts at frame 15.
    const float from = inst->anim.prevFrame - first, to = inst->anim.frame - first;
    for (int i = 0; type && type->playFx && i < eaSize(&type->playFx); ++i) {
        const SeqPlayFx* p = type->playFx[i];
        // The window leaves out its start and includes its end, so steady steps start an effect
        // once. Going from 4.2 to 6.1 starts those at 5 and 6, and the next window begins after
        // 6.1.
        if (!p || !p->name || !(from < float(p->frame) && float(p->frame) <= to)) continue;
        std::string name = p->name;
        const size_t colon = name.find(':');
        // The text after the colon is a key, looked up in the AI list, the entity's list and then
        // the type's variables. If none has it, the text before the colon is the name.
        if (colon != std::string::npos) {
            const std::string key = name.substr(colon + 1);
            const char* found = nullptr;
            const char* ai = VTR_HOOK_INSTALLED(svc, entityAiAnimList) && e ? svc.entityAiAnimList(e) : nullptr;
            const char* list = VTR_HOOK_INSTALLED(svc, entityAnimList) && e ? svc.entityAnimList(e) : nullptr;
            if (ai) found = animListLookup(ai, key.c_str());
            if (!found && list) found = animListLookup(list, key.c_str());
            if (!found && inst->type) found = entTypeGetVar(inst->type, key.c_str());
            name = found ? found : name.substr(0, colon);
        }
        if (name.empty() || nocase::equal(name.c_str(), "None")) continue;
        SeqFxParams params{};
        // Points into the local string, so it is valid only within this pass of the loop.
        params.name = name.c_str();
        params.inst = inst;
        if (!(p->flags & kPlayFxConstant)) {
            VTR_CALL_HOOK(svc, fxCreate, &params);
            continue;
        }
        int empty = -1;
        bool matched = false;
        for (int s = 0; s < kSeqConstantFxSlots; ++s) {
            int& h = inst->fx[kSeqFxConstant0 + s];
            // Dead handles are cleared during the scan, which frees their slots for this effect.
            if (h && !live(h)) h = 0;
            if (!h) {
                empty = s;
                continue;
            }
            const char* have = VTR_CALL_HOOK(svc, fxName, h);
            if (have && nocase::equal(have, name.c_str())) {
                kept[s] = true;
                matched = true;
            }
        }
        // With all slots in use by other effects, a new constant effect is not started.
        if (!matched && empty >= 0 && VTR_HOOK_INSTALLED(svc, fxCreate)) {
            inst->fx[kSeqFxConstant0 + empty] = svc.fxCreate(&params);
            kept[empty] = true;
        }
    }
    // While the move stays the same, constant effects run on although their start frame is long
    // past.
    if (!moveChanged) return;
    for (int s = 0; s < kSeqConstantFxSlots; ++s) {
        int& h = inst->fx[kSeqFxConstant0 + s];
        if (kept[s] || !h) continue;
        VTR_CALL_HOOK(svc, fxDelete, h, false);
        h = 0;
    }
}
