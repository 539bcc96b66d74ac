// Where a frame's processor time goes: main-thread time per frame step and the render
// thread's time, summed since the last take, for the timed demo passes' results.
#pragma once

#include "platform/thread.h"

#include <cstdint>

enum FrameStep : int {
    kFrameStepEntities,
    kFrameStepWorldWalk,
    kFrameStepEffects,
    kFrameStepInterface,
    kFrameStepSound,
    kFrameStepCount
};

// Processor time in nanoseconds since the previous frameSplitTake (or the first step).
struct FrameSplit {
    int64_t steps[kFrameStepCount];
    int64_t mainThread;     // all of the main thread's time, the steps included
    int64_t renderThread;   // 0 while the render commands run inline
};

// The thread that runs the render commands (null when they run inline); its time is read at
// each take. Set by the render queue when it starts its thread, cleared when it ends it.
void frameSplitSetRenderThread(ThreadHandle thread);

// Adds the calling thread's processor time between construction and destruction to a step.
// A step inside another step counts only in the inner one.
class FrameStepScope {
public:
    explicit FrameStepScope(FrameStep step);
    ~FrameStepScope();
    FrameStepScope(const FrameStepScope&) = delete;
    FrameStepScope& operator=(const FrameStepScope&) = delete;

private:
    FrameStep step_;
    FrameStepScope* outer_;
    int64_t start_;
};

// The sums since the previous take; they start again from 0.
void frameSplitTake(FrameSplit* out);
