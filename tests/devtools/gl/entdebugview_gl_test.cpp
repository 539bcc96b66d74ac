// The entity debug displays on the driver through the frame's own 2-D stage: the current
// target's debug text zoomed over its teal wash, a world text, and the server's debug buttons
// at the bottom left, the one under the mouse widened.
#include "../../ui/gl/uigl.h"
#include "devtools/devfixture.h"
#include "devtools/devtoolswriter.h"
#include "devtools/gl/overlayframe.h"

#include <cstring>

#include "anim/seqinst.h"
#include "devtools/entdebugview.h"
#include "entity/entclient.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "renderer/rdroverlay.h"
#include "widgets/install.h"

namespace {

using devtest::world;

// Feeds the entity debug view one hand-built target block, one world text and one set of buttons,
// then draws a single frame and checks it. The fixture sets the camera to identity matrices and
// saves what it changes on top of its base's own saving. The target reaches the view through this
// pointer, because the hook's lambda has no captures and so can't see the test's local.
Entity* g_target = nullptr;

class EntDebugViewGl : public devtest::OverlayGl<devtest::DevFixture> {
protected:
    void SetUp() override {
        OverlayGl::SetUp();
        if (!ready()) return;
        // The base class has its own savedWidgets_, hidden by this one. This copy holds the
        // services as the base's install left them, and the base's TearDown afterwards puts back
        // the earlier set.
        savedWidgets_ = svcWidgets();
        widgetsInstall();
        // No copy is needed here: the base's SetUp saved these steps before this point and its
        // TearDown restores them.
        EntDebugSteps& steps = entDebugSteps();
        steps.entDebugInfoText = &displayEntDebugInfoText;
        steps.debugButtons = &displayDebugButtons;
        entResetForTests();
        entReceiveState()->entDebugFollows = true;
        entDebugViewResetForTests();
        savedHooks_ = entDebugHooks();
        std::memcpy(&savedCam_, &cam_info, sizeof cam_info);
        // With identity matrices a world position is also a camera position, so the target at z
        // -40 and the text at z -50 need no conversion.
        identityMat4(cam_info.viewMat);
        identityMat4(cam_info.mat);
        savedCull_ = gfxCullValues();
        gfxCullValues().tanHalfH = gfxCullValues().tanHalfV = 1;
        }
    void TearDown() override {
        if (ready()) {
            svcSetWidgets(savedWidgets_);
            std::memcpy(&cam_info, &savedCam_, sizeof cam_info);
            gfxCullValues() = savedCull_;
            // The target's seq points at seq_, a fixture member the entity doesn't own, so the
            // pointers are dropped before the entity table is reset.
            for (int slot = 1; slot < kEntTableSize; ++slot)
                if (entities[slot]) entities[slot]->seq = nullptr;
            entResetForTests();
            entDebugViewResetForTests();
            entDebugHooks() = savedHooks_;
        }
        OverlayGl::TearDown();
    }
    WidgetServices savedWidgets_{};
    EntDebugHooks savedHooks_{};
    CameraInfo savedCam_{};
    GfxCullValues savedCull_{};
    SeqInst seq_{};
};

TEST_F(EntDebugViewGl, ATargetsZoomedTextAWorldTextAndTheDebugButtons) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    Entity* target = entAlloc();
    target->serverId = 31;
    entTypes[target->slot].kind = kEntKindCritter;
    identityMat4(target->mat);
    setVec3(target->mat[3], 0, 0, -40);
    target->seq = &seq_;
    Packet* block = received([](Packet* out) {
        devtest::writeEntityBlock(
            out, {"^2Veraviri^0 (critter 31)\n^4State^0: patrolling\n^5Goal^0: the north gate\n^b6/10b", {}, {}, {}, {}});
    });
    block->id = 5;
    entDebugReceiveEntity(target, block);
    pktFree(block);
    g_target = target;
    entDebugHooks().target = [] { return g_target; };

    const float at[3] = {4, 2, -50};
    entDebugAddText(at, "^7Sorenna's camp", 0);
    Packet* global = received([](Packet* out) {
        devtest::GlobalBlock g;
        g.buttons = {{"^2Spawn Veraviri", "nop"}, {"Reset Sorenna", "nop"}, {"^1Stop all", "nop"}};
        devtest::writeGlobalBlock(out, g);
    });
    entDebugReceiveButtons(global);
    pktFree(global);

    // The mouse 100 pixels in and 68 up: the zoom has reached its aim, 0.5, and the third
    // button widens.
    world().mouseX = 100;
    world().mouseY = uigl::kHeight - 68;
    entDebugViewState().zoom = entDebugViewState().zoomTarget = 0.5f;
    entDebugViewState().zoomSlot = target->slot;
    const std::vector<uint8_t> rgba = devtest::drawOverlayFrame(gl_);

    // 0x171f30 is the clear colour drawOverlayFrame queues: 0.09, 0.12 and 0.19 times 255 round to
    // 23, 31 and 48.
    EXPECT_FALSE(uigl::nearRgb(uigl::pixelAt(rgba, 100, 300), 0x171f30)) << "the wash over the left band";
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 1000, 300), 0x171f30)) << "faded out at the right edge";
    EXPECT_TRUE(vtrtest::matchesGolden("devtools_entity_debug_text", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
