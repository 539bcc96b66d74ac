// The frame throttle: the main thread stays at most "maxrtframes" frames ahead of a render
// thread that swaps slowly.
#include "app/renderqueue.h"

#include "app/services.h"
#include "app/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// A render thread of the test's own: it swaps each queued frame after 3 ms.
struct SlowRenderer {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<int> queue;
    bool stop = false;
    std::atomic<int> mostInFlight{0};
    std::atomic<int> wakes{0};
    std::thread thread;

    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // The wait also ends on stop, so an empty queue after it can only mean stop was set.
            // Frames still queued at that point are swapped first, and the thread returns once
            // none are left.
            wake.wait(lock, [&] { return stop || !queue.empty(); });
            if (queue.empty()) return;
            int command = queue.front();
            queue.pop_front();
            // The swap is slept through without the lock, so the main thread can go on queueing
            // while a frame is in flight.
            lock.unlock();
            if (command == kRenderCmdSwapBuffers) {
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
                renderQueueFrameDone();
            }
            lock.lock();
        }
    }
};
// The service doubles below capture nothing, so they reach the test's renderer through this
// pointer. It must be set before the queue's table is installed.
SlowRenderer* g_renderer = nullptr;

TEST(RenderQueueThreads, TheMainThreadStaysAtMostMaxFramesAhead) {
    SlowRenderer renderer;
    g_renderer = &renderer;
    svcSetRenderQueue({
        .exists = [] { return true; },
        .send =
            [](int id, const void*, int) {
                int inFlight = renderQueueFramesInFlight();
                int most = g_renderer->mostInFlight.load();
                // Raises the recorded maximum without a lock. A failed exchange reloads most, so
                // the loop ends as soon as the stored value is at least inFlight.
                while (inFlight > most &&
                       !g_renderer->mostInFlight.compare_exchange_weak(most, inFlight)) {
                }
                std::lock_guard<std::mutex> lock(g_renderer->mutex);
                g_renderer->queue.push_back(id);
                g_renderer->wake.notify_one();
            },
        .wake = [] { ++g_renderer->wakes; },
    });
    renderer.thread = std::thread([&] { renderer.run(); });
    g_maxRtFrames = 1;
    for (int frame = 0; frame < 30; ++frame)
        renderQueueWait();
    {
        // Setting stop under the mutex keeps the notification from falling between the renderer's
        // check of its predicate and its sleep, which would leave join() waiting for good.
        std::lock_guard<std::mutex> lock(renderer.mutex);
        renderer.stop = true;
        renderer.wake.notify_one();
    }
    renderer.thread.join();
    EXPECT_EQ(renderer.mostInFlight.load(), 2);  // one in flight, and the one just queued
    EXPECT_GT(renderer.wakes.load(), 0);
    // The renderer drains its queue before it returns, so after the join each queued swap has been
    // reported done.
    EXPECT_EQ(renderQueueFramesInFlight(), 0);
    g_maxRtFrames = 0;
    svcResetAll();
}

}  // namespace
