// The script debugger's window and the physics recording viewer's rows drawn on the driver
// through the frame's own 2-D stage: two scripts (the paused one selected and hovered) with the
// selected one's buttons, signals, bands and variables; and two recordings, one shown and
// hovered, under the viewer's first row.
#include "../../ui/gl/uigl.h"
#include "devtools/devfixture.h"
#include "devtools/gl/overlayframe.h"
#include "devtools/viewerwriter.h"

#include "app/cmdcontrol.h"
#include "devtools/physview.h"
#include "devtools/scriptdbg.h"
#include "entity/motion.h"
#include "movement/motionrec.h"
#include "graphics/gfxframe.h"
#include "renderer/rdroverlay.h"
#include "widgets/install.h"
#include "widgets/uimouse.h"

namespace {

using devtest::world;

class ViewersGl : public devtest::OverlayGl<devtest::DevFixture> {
protected:
    void SetUp() override {
        OverlayGl::SetUp();
        if (!ready()) return;
        scriptDebugResetForTests();
        scriptDebugSetClock([] { return uint32_t(2600); });
        entDebugSteps() = EntDebugSteps{};
        entDebugSteps().scriptDebugInfo = &displayScriptDebugInfo;
        entDebugSteps().physicsRecording2D = [] { displayPhysicsRecording(0); };
        savedMovement_ = svcMovement();
        motionRecordInstall();
        physViewResetForTests();
    }
    void TearDown() override {
        if (ready()) {
            scriptDebugResetForTests();
            physViewResetForTests();
            motionRecordClear();
            svcSetMovement(savedMovement_);
        }
        OverlayGl::TearDown();
    }
    MovementServices savedMovement_{};
};

TEST_F(ViewersGl, ASelectedScriptWithSignalsAndVariables) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    scriptDebugServerToggle(1);
    scriptDebugSelect(9);
    Packet* in = received([](Packet* out) { devtest::writeScriptInfo(out, devtest::sampleScriptInfo()); });
    scriptDebugReceive(in);
    pktFree(in);

    // The mouse over the second row (the selected script): both its bands change colour.
    world().frame = 3;
    world().mouseX = 100;
    world().mouseY = 30;  // from the top
    mouseSetFrameForTests(nullptr, 0, world().mouseX, world().mouseY);

    const std::vector<uint8_t> rgba = devtest::drawOverlayFrame(gl_);

    // The hovered and selected row's orange top band, and the panel's green beside it.
    const uint32_t row = uigl::pixelAt(rgba, 347, 24);
    EXPECT_GT(row >> 16 & 0xff, 0x80u) << "the row's red";
    const uint32_t panel = uigl::pixelAt(rgba, 720, 5);
    EXPECT_GT(panel >> 8 & 0xff, panel >> 16 & 0xff) << "the panel's green";
    EXPECT_TRUE(vtrtest::matchesGolden("devtools_script_debugger", rgba, uigl::kWidth, uigl::kHeight));
}

TEST_F(ViewersGl, TwoPhysicsRecordingsOneShownAndHovered) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    player_.motion = motionStateAlloc();
    const int saved = g_controlState.settings.recordMotion;
    g_controlState.settings.recordMotion = 1;
    for (const char* label : {"client", "server"})
        for (int i = 0; i < (label[0] == 'c' ? 12 : 5); ++i) {
            motionRecordBefore(&player_, label, nullptr);
            motionRecordAfter(&player_, label);
        }
    g_controlState.settings.recordMotion = saved;
    motionStateFree(player_.motion);
    player_.motion = nullptr;
    // A first frame shows "client" (a click on its "ON"), the second hovers its row.
    world().frame = 3;
    world().mouseX = 512 - 400 + 12;
    world().mouseY = uigl::kHeight - 47;
    MouseEvent click{world().mouseX, world().mouseY, 0, kMouseClick, 0, 0};
    mouseSetFrameForTests(&click, 1, world().mouseX, world().mouseY);
    gfxDraw2DStuffPost3D(0);
    frameReset();
    world().mouseX = 885;  // over the row, clear of its buttons
    mouseSetFrameForTests(nullptr, 0, world().mouseX, world().mouseY);

    const std::vector<uint8_t> rgba = devtest::drawOverlayFrame(gl_);
    const uint32_t hovered = uigl::pixelAt(rgba, 900, uigl::kHeight - 40);
    EXPECT_GT(hovered >> 8 & 0xff, 0x50u) << "the hovered row's cyan";
    EXPECT_TRUE(vtrtest::matchesGolden("devtools_physics_recordings", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
