// The main thread's side of the render queue: commands through the render thread's services,
// and the frames-in-flight throttle shared with the render thread.
#include "app/renderqueue.h"

#include "app/services.h"
#include "app/window.h"
#include "app/winmsg.h"
#include "platform/event.h"
#include "platform/thread.h"

#include <atomic>

int g_maxRtFrames = 0;
uint32_t g_rendererState = 0;

namespace {

constexpr int kFrameWaitMs = 10;

std::atomic<int> g_framesInFlight{0};
// Made by the main thread before the first frame is counted, signalled by the render thread.
std::atomic<Event*> g_frameDone{nullptr};

Event* frameDoneEvent() {
    Event* event = g_frameDone.load(std::memory_order_acquire);
    if (!event) {
        event = eventCreate();
        g_frameDone.store(event, std::memory_order_release);
    }
    return event;
}

}  // namespace

bool renderQueueExists() {
    return svcRenderQueue().exists();
}

void renderQueueSend(int command) {
    const RenderQueueServices& rq = svcRenderQueue();
    if (rq.exists()) rq.send(command, nullptr, 0);
}

void renderQueueSendInt(int command, int value) {
    const RenderQueueServices& rq = svcRenderQueue();
    if (rq.exists()) rq.send(command, &value, int(sizeof value));
}

void renderQueueSendFloat(int command, float value) {
    const RenderQueueServices& rq = svcRenderQueue();
    if (rq.exists()) rq.send(command, &value, int(sizeof value));
}

void renderQueueSendData(int command, const void* payload, int size) {
    const RenderQueueServices& rq = svcRenderQueue();
    if (rq.exists()) rq.send(command, payload, size);
}

void renderQueueFlush() {
    const RenderQueueServices& rq = svcRenderQueue();
    if (rq.exists()) rq.flush();
}

void renderQueueWait() {
    const RenderQueueServices& rq = svcRenderQueue();
    // Without a queue no frame is ever done: there is nothing to wait for.
    if (!rq.exists()) return;
    Event* done = frameDoneEvent();
    for (int pass = 0; g_framesInFlight.load() > g_maxRtFrames; ++pass) {
        rq.wake();
        rq.processMessages();
        eventWait(done, kFrameWaitMs);
        if (pass > 0 && g_framesInFlight.load() > g_maxRtFrames) threadSleepMs(1);
    }
    g_framesInFlight.fetch_add(1);
    rq.send(kRenderCmdSwapBuffers, nullptr, 0);
}

void renderQueueFrameDone() {
    g_framesInFlight.fetch_sub(1);
    if (Event* event = g_frameDone.load(std::memory_order_acquire)) eventSignal(event);
}

int renderQueueFramesInFlight() {
    return g_framesInFlight.load();
}

void renderQueueHandleMessage(int type, void* record) {
    winMsgShowPosted(type, static_cast<RenderMessage*>(record));
}
