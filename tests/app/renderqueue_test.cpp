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
    auto* record = static_cast<RenderMessage*>(std::calloc(1, sizeof(RenderMessage)));
    record->text = strdup("Shader failed to compile\n");
    record->title = strdup("Vantara Alert");
    testing::internal::CaptureStderr();
    renderQueueHandleMessage(kRenderMsgAlert, record);  // the leak checker sees it freed
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Shader failed to compile\n");
}

}  // namespace
