// The server's performance tree and the network graph drawn on the driver through the frame's
// own 2-D stage: an open root with two children, their history graphs, the hovered row's large
// graph with its tooltip, the green header, and the network graph's columns at the right.
#include "../../ui/gl/uigl.h"
#include "devtools/devfixture.h"
#include "devtools/gl/overlayframe.h"
#include "devtools/perfwriter.h"

#include "app/cmdgamevars.h"
#include "devtools/perfinfo.h"
#include "devtools/statsview.h"
#include "graphics/debugtext.h"
#include "graphics/gfxframe.h"
#include "protocol/clientcomm.h"
#include "renderer/rdroverlay.h"
#include "widgets/install.h"
#include "widgets/uimouse.h"

namespace {

using devtest::world;

class PerfStatsGl : public devtest::OverlayGl<devtest::DevFixture> {
protected:
    void SetUp() override {
        OverlayGl::SetUp();
        if (!ready()) return;
        perfInfoResetForTests();
        savedRing_ = *commStatsRing();
        perfStatsInstall();
        // The counters' 8-pixel font is game art the test data lacks (it would show as white
        // blocks); the unit tests read the counters' texts.
        entDebugSteps().netGraph = [] {
            displayNetGraph();
            debugTextClear();
        };
    }
    void TearDown() override {
        if (ready()) {
            *commStatsRing() = savedRing_;
            g_gameVars.netgraph = 0;
            perfInfoResetForTests();
        }
        OverlayGl::TearDown();
    }
    NetStatsRing savedRing_{};
};

TEST_F(PerfStatsGl, AnOpenServerTreeAndTheNetworkGraph) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    // 200 ticks of samples: "Draw" rising and falling, "Net" steady.
    devtest::PerfUpdate u = devtest::samplePerfUpdate();
    u.sampleCount = 200;
    for (int n = 0; n < 4; ++n) u.nodes[size_t(n)].samples.clear();
    for (int s = 0; s < 200; ++s) {
        u.nodes[1].samples.push_back({true, 1, uint64_t(40000000 + 200000 * s)});
        u.nodes[2].samples.push_back({true, 3, uint64_t(20000000 + 40000000 * (s % 50) / 50)});
        u.nodes[3].samples.push_back({s % 4 != 0, 2, 8000000});
    }
    u.nodes[1].totalCycles = 600000;  // 60 % of the frame
    u.nodes[2].totalCycles = 300000;
    u.nodes[3].totalCycles = 40000;
    Packet* in = received([&](Packet* out) { devtest::writePerfUpdate(out, u); });
    perfInfoReceive(in);
    pktFree(in);

    NetStatsRing* ring = commStatsRing();
    *ring = NetStatsRing{};
    for (int i = 0; i < kStatsRingSize; ++i)
        ring->entries[i] = {i % 37 == 0 ? kStatsSkipped : i % 29 == 0 ? kStatsResend : kStatsReceived, 0,
                            0.1f + 0.4f * float(i % 64) / 64};
    ring->position = 100;
    g_gameVars.netgraph = 1;

    // A first frame opens the root (a click on its row), the second hovers "Net" at its sample
    // 150; the scale is 1.
    perfInfoView().scaleExponent = 2;
    world().frame = 3;
    world().mouseX = 100;
    world().mouseY = 38;
    MouseEvent click{100, 38, 0, kMouseClick, 0, 0};
    mouseSetFrameForTests(&click, 1, 100, 38);
    gfxDraw2DStuffPost3D(0);
    frameReset();
    world().mouseX = 302;
    world().mouseY = 68;
    mouseSetFrameForTests(nullptr, 0, 302, 68);

    const std::vector<uint8_t> rgba = devtest::drawOverlayFrame(gl_);

    // The header's green over the top, the large graph's black tooltip at the bottom left, and
    // the network graph's green columns at the bottom right.
    EXPECT_FALSE(uigl::nearRgb(uigl::pixelAt(rgba, 5, 5), 0x171f30)) << "the header bar";
    EXPECT_FALSE(uigl::nearRgb(uigl::pixelAt(rgba, 150, uigl::kHeight - 130), 0x171f30)) << "the tooltip";
    bool green = false;
    for (int x = uigl::kWidth - 500; x < uigl::kWidth; ++x) {
        const uint32_t p = uigl::pixelAt(rgba, x, uigl::kHeight - 3);
        green |= (p >> 8 & 0xff) > 0xc0 && (p >> 16 & 0xff) < 0x40;
    }
    EXPECT_TRUE(green) << "the network graph";
    EXPECT_TRUE(vtrtest::matchesGolden("devtools_perf_tree_netgraph", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
