// The render thread's per-frame statistics for the developers' render display: blend-mode and
// draw-type calls and switches, the order of the switches with the places where the frame's
// stages began, texture binds and capture-buffer set-ups. The render thread counts; each swap
// publishes the frame's counts and starts the next frame at zero, and the main thread reads the
// last published frame.
#pragma once

#include "renderthread/rtblend.h"

#include <cstdint>

inline constexpr int kRtDrawTypeCount = 18;    // draw types 1..17; 0 unused
inline constexpr int kRtSwitchHistory = 200;   // switches kept in order, per frame

// Stages of a frame, marked where the first switch after their start will land.
enum RtStage : int {
    kRtStageTop = 0,     // "T": the frame's first command
    kRtStageWorld = 1,   // "W": the first opaque model
    kRtStageDepth = 2,   // "D": the first depth-sorted (alpha) model
    kRtStageShadow = 3,  // "S": the first stencil shadow volume
    kRtStageEnd = 4,     // "E": the 2-D stage after the 3-D view
    kRtStageCount = 5,
};
inline constexpr char kRtStageLetters[kRtStageCount + 1] = "TWDSE";

struct RtFrameStats {
    uint32_t blendCalls[kBlendModeCount];
    uint32_t blendChanges[kBlendModeCount];
    uint32_t drawCalls[kRtDrawTypeCount];
    uint32_t drawChanges[kRtDrawTypeCount];
    uint8_t blendOrder[kRtSwitchHistory];
    int blendOrderCount;
    uint8_t drawOrder[kRtSwitchHistory];
    int drawOrderCount;
    // Where each stage began in the two orders; -1 when the frame did not reach it.
    int16_t stageBlend[kRtStageCount];
    int16_t stageDraw[kRtStageCount];
    uint32_t texBindCalls;
    uint32_t pbufInitCalls;
};

// Render thread: the counts of the frame being drawn.
RtFrameStats& rtFrameStats();
void rtFrameStatsMark(RtStage stage);
// Render thread, at the swap: hands the frame's counts over and zeroes them.
void rtFrameStatsPublish();
// Any thread: the last frame the render thread finished.
RtFrameStats rtFrameStatsLast();
void rtFrameStatsReset();
