// The sequencer drive of the per-frame walk: the server's move after its delay, requested and
// sticky states, triggered moves and the resumption of the moves they interrupt, animation
// speed from the distance actually moved, and pending costume changes.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct Entity;
struct SeqInst;

inline constexpr float kEntMoveScaleMin = 0.25f;
inline constexpr float kEntMoveScaleMax = 2.0f;
inline constexpr float kEntResumeTicksPerServerTick = 0.01f;
inline constexpr float kEntResumeMaxTicks = 150.0f;
inline constexpr int kEntCostumeChangeSupergroup = 0x100;

// Runs the sequencer step of one entity. Answers the move set this frame, or -1; sets
// *costumeChanged when a pending costume took effect (the caller applies it).
int entSeqUpdate(Entity* e, bool* costumeChanged);
// The animation speed factor 0.25 .. 2.0 for the distance moved this frame.
float entMoveScale(SeqInst* seq, const Vec3 pos, const Vec3 prevPos);
void entSeqResumeMove(SeqInst* seq);
// Takes the next triggered move of the entity's sequencer.
void entSeqTriggeredMove(Entity* e);
// Hand and ammunition bits into sequencer states.
void entSeqSetHandBits(uint32_t* states, uint32_t bits);
void entSeqOrStates(uint32_t* states, const uint32_t* other);
