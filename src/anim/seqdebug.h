// Sequencer debugging: one instance's move decisions traced on the console, its state bits
// dumped when they change, and the per-frame bone counters shown on screen.
#pragma once

#include <cstdint>
#include <string>

struct GfxNode;
struct SeqInst;
struct SeqMove;

inline constexpr int kSeqDebugFrameLines = 60;
inline constexpr int kSeqDebugNameSize = 128;

// Console command "showstate": a type-name fragment or "selected" ("me" is the caller's).
void seqDebugSetSelection(const char* name, bool on);
bool seqDebugOn();
// The selected entity's instance (the entity code installs it).
void seqDebugSetSelectedHook(SeqInst* (*selected)());
bool seqIsDebugSelected(const SeqInst* inst);
void seqDebugPrintMove(SeqInst* inst, const SeqMove* newMove, int flags, bool mainPath);
void seqDebugPrintState(SeqInst* inst, const uint32_t* state);
std::string seqStateNamesText(const uint32_t* state);
// Bone debugging: which instance's bones are counted and shown.
void seqDebugSetBoneInst(const SeqInst* inst);
void seqDebugAnimatedBone(const GfxNode* node, const SeqInst* inst);
void seqDebugRejectedNodes(const GfxNode* node, const SeqInst* inst);
void seqDebugBoneCounters();
// The on-screen text of the debug display (column, row, text); none prints nothing.
void seqDebugSetTextHook(void (*text)(int column, int row, const char* text));
void seqDebugText(int column, int row, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Where the console trace goes (colour, text); none: the console.
void seqDebugSetPrintHook(void (*print)(int color, const char* text));
void seqDebugResetForTests();
