// The game view's connection status through the program's frames: a map server that stops
// sending makes the graphics frame's 2-D stage say so, with the seconds since its last packet and the link's round
// trip and loss under it; its packets again take the lines away.
#include "program.h"

#include <cstring>
#include <string>
#include <vector>

#include "../graphics/queuerecorder.h"
#include "app/console.h"
#include "app/window.h"
#include "graphics/camera.h"
#include "graphics/debugtext.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "protocol/clientcomm.h"
#include "renderthread/rdrcmd.h"

namespace {

class NetStatus : public clienttest::Program {
protected:
    void SetUp() override {
        Program::SetUp();
        savedFrame_ = g_frame;
        savedCam_ = cam_info;
        // A window of the size the player's would have (the test has none).
        windowSetForcedSize(1024, 768);
        me = enterGame(server);
        debugTextClear();
    }
    void TearDown() override {
        debugTextClear();
        if (conIsOpen()) conEnterMode(false);
        leave();
        windowClearForcedSize();
        cam_info = savedCam_;
        g_frame = savedFrame_;
        Program::TearDown();
    }

    // One frame of the program: the network step, the menus' frame (which reads the link's
    // state, as the game view does every frame) and the graphics frame; the server answers only
    // when it is `answering`. The strings of the debug text the frame's 2-D stage drew.
    std::vector<std::string> frameLines(bool answering) {
        maptest::TestClock::advanceMs(kFrameMs);
        TIMESTEP = float(kFrameMs) * kTimestepsPerSecond / 1000.0f;
        inpUpdate();
        engine_update_net();
        lnkFlush(commMapLink());
        if (answering) server.pump();
        mainServeMenus();
        identityMat4(cam_info.mat);
        Mat4 inverse;
        gfxCameraToViewMat(cam_info.viewMat, cam_info.mat, inverse);
        gfxSetViewMat(cam_info.mat);
        static std::vector<std::string> lines;
        lines.clear();
        placed().clear();
        gfxtest::queueRecorderStart();
        svcGraphics().updateFrame();
        gfxtest::queueRecorderTake([](int id, const unsigned char* payload, std::size_t) {
            if (id != RDRCMD_DRAW_TEXT_LIST || !payload) return;
            int32_t count = 0;
            std::memcpy(&count, payload, sizeof count);
            const unsigned char* entries = payload + sizeof count;
            const char* strings = reinterpret_cast<const char*>(entries + std::size_t(count) * sizeof(DebugTextEntry));
            for (int32_t i = 0; i < count; ++i) {
                DebugTextEntry e;
                std::memcpy(&e, entries + std::size_t(i) * sizeof e, sizeof e);
                lines.emplace_back(strings + e.textOffset);
                placed().push_back(e);
            }
        });
        gfxtest::queueRecorderStop();
        renderQueueFrameDone();
        return lines;
    }
    // Where the last frame's strings stood.
    static std::vector<DebugTextEntry>& placed() {
        static std::vector<DebugTextEntry> entries;
        return entries;
    }
    // Quiet frames until the client has heard nothing for more than `seconds`.
    std::vector<std::string> quietFor(int seconds) {
        std::vector<std::string> lines;
        while (commSecondsSinceReceive() <= seconds) lines = frameLines(false);
        return lines;
    }

    maptest::MapServer server;
    Entity* me = nullptr;
    FrameValues savedFrame_{};
    CameraInfo savedCam_{};
};

TEST_F(NetStatus, AQuietServerIsShownWithItsSecondsAndTheLinksStatisticsUntilItsPacketsComeAgain) {
    ASSERT_NE(me, nullptr);
    ASSERT_NE(gfxFrameSteps().netStatusDisplay, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(frameLines(true).empty()) << "a healthy link shows nothing";

    // Three seconds of nothing: the link's problem indicator, and the line that reads it.
    std::vector<std::string> lines = quietFor(3);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(commConnProblemKind(), kConnProblemMapQuiet);
    EXPECT_EQ(lines[0], "Connection problem: no packet for 4 seconds.");
    EXPECT_EQ(lines[1].rfind("Round trip ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(" ms, 0 packets lost, "), std::string::npos) << lines[1];
    // Centred across the screen, the statistics under the line, both below the centre where the
    // menus' own notice of a quiet server stands.
    const int width = 1024, height = 768;
    ASSERT_EQ(placed().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const float scale = placed()[i].scaleX;
        EXPECT_NEAR(placed()[i].x + float(debugTextWidth(lines[i].c_str())) * scale / 2, float(width) / 2, 1.0f) << lines[i];
    }
    EXPECT_GT(placed()[0].y, float(height) / 2);
    EXPECT_GT(placed()[1].y, placed()[0].y);

    // Beyond five the link counts as down.
    lines = quietFor(6);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Connection lost: no packet for 7 seconds.");

    // The server answers again (its acknowledgement reaches the next frame's receive): the lines
    // go, though the indicator runs on until it expires.
    frameLines(true);
    lines = frameLines(true);
    EXPECT_TRUE(lines.empty()) << lines.front();
    EXPECT_EQ(commConnProblemKind(), kConnProblemMapQuiet);
}

// The problem is the game view's: not over the open console.
TEST_F(NetStatus, TheOpenConsoleHidesTheLine) {
    ASSERT_NE(me, nullptr);
    ASSERT_EQ(quietFor(6).size(), 2u);
    conEnterMode(true);
    EXPECT_TRUE(frameLines(false).empty());
    conEnterMode(false);
    EXPECT_EQ(frameLines(false).size(), 2u);
}

}  // namespace
