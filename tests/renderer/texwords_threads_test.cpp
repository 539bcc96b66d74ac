// The texture-words thread started through the texture services as engine start-up does: one
// thread however often it is asked for, running what is queued to it in order, off the main
// thread, with the pending count back at 0 once everything has run.
#include "app/services.h"
#include "renderer/rdrinstall.h"
#include "renderer/texwords.h"
#include "platform/threadid.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Ran {
    std::mutex lock;
    std::vector<int> order;
    std::vector<unsigned> threads;
};

class TexWordsThread : public ::testing::Test {
protected:
    void SetUp() override {
        svcResetAll();
        rendererInstall();
    }
    void TearDown() override {
        texWordsStopForTests();
        svcResetAll();
    }
};

TEST_F(TexWordsThread, StartsOnceThroughTheTextureServicesAndRunsCallsInOrder) {
    EXPECT_FALSE(texWordsThreadRunning());
    EXPECT_FALSE(texWordsPost([](void*) {}, nullptr)) << "nothing queues before the start";
    svcTextures().startTexWordThread();
    ASSERT_TRUE(texWordsThreadRunning());
    const unsigned id = texWordsThreadId();
    svcTextures().startTexWordThread();
    EXPECT_EQ(texWordsThreadId(), id) << "a second start keeps the one thread";
    EXPECT_NE(id, threadCurrentId());

    static Ran ran;
    ran.order.clear();
    ran.threads.clear();
    static int numbers[20];
    for (int i = 0; i < 20; ++i) {
        numbers[i] = i;
        ASSERT_TRUE(texWordsPost(
            [](void* arg) {
                std::lock_guard<std::mutex> guard(ran.lock);
                ran.order.push_back(*static_cast<int*>(arg));
                ran.threads.push_back(threadCurrentId());
            },
            &numbers[i]));
    }
    for (int i = 0; i < 500 && texWordsPendingCount() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(texWordsPendingCount(), 0);
    std::lock_guard<std::mutex> guard(ran.lock);
    ASSERT_EQ(ran.order.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(ran.order[size_t(i)], i);
        EXPECT_EQ(ran.threads[size_t(i)], id);
    }
}

}  // namespace
