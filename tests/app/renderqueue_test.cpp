// The render queue's side on the main thread without a render thread, and the messages a render
// thread posts back.
#include "app/renderqueue.h"

#include "app/services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

TEST(RenderQueue, WithoutARenderQueueAFrameEndsAtOnce) {
    svcResetAll();
    for (int i = 0; i < 5; ++i)
        renderQueueWait();
    EXPECT_EQ(renderQueueFramesInFlight(), 0);
}

TEST(RenderQueue, PostedAlertsAreShownAndFreed) {
    char* text = static_cast<char*>(std::malloc(32));
    std::strcpy(text, "Shader failed to compile\n");
    testing::internal::CaptureStderr();
    renderQueueHandleMessage(kRenderMsgAlert, text);  // the leak checker sees it freed
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Shader failed to compile\n");
}

}  // namespace
