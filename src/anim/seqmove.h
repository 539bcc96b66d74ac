// Move selection: the interrupt test over the state bits, the natural end of a move and its
// next or cycle moves, the frame advance, the speed scale and the FX that moves start.
#pragma once

#include <cstdint>

struct Entity;
struct SeqInst;
struct SeqMove;

// The move of a choice, or none when it did not change.
const SeqMove* seqSelectMove(SeqInst* inst, float timeStep);
void seqSetMove(const SeqMove* move, SeqInst* inst, bool keepLastChosen);
const SeqMove* seqSetMoveImmediate(int index, SeqInst* inst, float timeStep, bool commanded);
// The best move filed under the set states, whatever their requirements and the interrupt rule.
const SeqMove* seqPickMoveForState(SeqInst* inst, const uint32_t* state);
// The interrupt test on a state (force selection lifts the interrupt rule).
const SeqMove* seqFindInterrupt(SeqInst* inst, const SeqMove* current, const uint32_t* state);
bool seqMoveReqsMet(const SeqMove* move, const uint32_t* state);
float seqGetAnimScale(const SeqInst* inst);
void seqProcessMoveFx(SeqInst* inst, bool moveChanged, Entity* e);
// The first and last frame of the current move's animation (0 and 0 without one).
void seqMoveFrames(const SeqInst* inst, float* first, float* last);
