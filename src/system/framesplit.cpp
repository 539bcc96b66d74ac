// Where a frame's processor time goes: per-step sums of the main thread and the render
// thread's time between takes.
#include "system/framesplit.h"

#include <atomic>

namespace {

std::atomic<int64_t> g_steps[kFrameStepCount];
std::atomic<ThreadHandle> g_renderThread{nullptr};
// Thread times at the previous take (-1: not read yet).
int64_t g_mainAtTake = -1;
int64_t g_renderAtTake = -1;
thread_local FrameStepScope* t_current = nullptr;

int64_t now() {
    int64_t t = threadCpuNanoseconds(nullptr);
    return t < 0 ? 0 : t;
}

int64_t since(int64_t* last, int64_t current) {
    int64_t d = *last >= 0 && current >= *last ? current - *last : 0;
    *last = current;
    return d;
}

}  // namespace

void frameSplitSetRenderThread(ThreadHandle thread) {
    g_renderThread.store(thread);
    g_renderAtTake = -1;
}

FrameStepScope::FrameStepScope(FrameStep step) : step_(step), outer_(t_current), start_(now()) {
    // The outer step stops here and goes on when this one ends.
    if (outer_) g_steps[outer_->step_].fetch_add(start_ - outer_->start_, std::memory_order_relaxed);
    t_current = this;
}

FrameStepScope::~FrameStepScope() {
    int64_t end = now();
    g_steps[step_].fetch_add(end - start_, std::memory_order_relaxed);
    if (outer_) outer_->start_ = end;
    t_current = outer_;
}

void frameSplitTake(FrameSplit* out) {
    for (int i = 0; i < kFrameStepCount; ++i) out->steps[i] = g_steps[i].exchange(0, std::memory_order_relaxed);
    out->mainThread = since(&g_mainAtTake, now());
    ThreadHandle render = g_renderThread.load();
    int64_t renderNow = render ? threadCpuNanoseconds(render) : -1;
    out->renderThread = renderNow >= 0 ? since(&g_renderAtTake, renderNow) : 0;
}
