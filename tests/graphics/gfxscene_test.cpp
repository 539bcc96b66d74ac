// The scene reset: the effect, debris, entity, physics, loading-screen and render-thread steps in
// order, the scene values back to their start, and the default scene loaded.
#include "framefixture.h"

#include "core/language/locale.h"
#include "entity/entservices.h"
#include "file/file.h"
#include "renderthread/rdrcmd.h"
#include "world/scene.h"
#include "world/worldservices.h"

#include <string>

namespace {

using gfxtest::Frame;
using gfxtest::log;

// Fixture that swaps the parts a scene reset calls into for recorders. Each recorder writes an
// event to the shared log, and the tests then look up the events' positions to prove that a step
// ran and in what order.
class SceneReset : public Frame {
protected:
    void SetUp() override {
        Frame::SetUp();
        GraphicsServices g = svcGraphics();
        g.loadScreenStart = [](const char* background) { gfxtest::event((std::string("loadScreen ") + background).c_str()); };
        svcSetGraphics(g);
        FxServices fx = svcFx();
        fx.preloadGeometry = [] { gfxtest::event("preloadFxGeometry"); };
        svcSetFx(fx);
        EntMovementServices movement = entSvcMovement();
        movement.clearControlled = [] { gfxtest::event("clearControlled"); };
        entSvcSetMovement(movement);
        // The physics services are kept whole so TearDown can put them back. The copy made from
        // them changes only two entries and leaves the others as they were.
        savedPhysics_ = worldSvcPhysics();
        WorldPhysicsServices physics = savedPhysics_;
        physics.scenePresent = [] { return true; };
        physics.shutdownScene = [] {
            gfxtest::event("physicsShutdown");
            return true;
        };
        worldSvcSetPhysics(physics);
        // This is a reference to the live table, so the assignments take effect at once. The
        // service tables above are copies and need their set call.
        GfxFrameSteps& s = gfxFrameSteps();
        s.fxDeleteAll = [] { gfxtest::event("fxDeleteAll"); };
        s.fxDebrisFreeAll = [] { gfxtest::event("fxDebrisFreeAll"); };
    }
    void TearDown() override {
        worldSvcSetPhysics(savedPhysics_);
        entSvcSetMovement(EntMovementServices{});
        sceneResetForTests();
        fileResetForTests();
        Frame::TearDown();
    }
    WorldPhysicsServices savedPhysics_{};
};

TEST_F(SceneReset, EmptiesTheWorldAndLoadsTheDefaultScene) {
    GfxSceneValues& v = gfxSceneValues();
    // Every value starts away from what the reset must leave. That is why flag1 starts at 0: its
    // reset value is 1, unlike the others.
    v.state.words[0] = v.state.words[19] = 7;
    v.counters[0] = v.counters[1] = 3;
    v.flag0 = 5;
    v.flag1 = 0;
    v.amount = 2.5f;
    gfxResetScene(1);

    const char* order[] = {"step fxDeleteAll", "step fxDebrisFreeAll", "step clearControlled", "step physicsShutdown",
                           "step preloadFxGeometry", "cmd 8", "step loadScreen VTR_LogInScreen_Background"};
    // Starting at -1 asks the first name for an index of 0 or more. Each later name must then
    // stand strictly after the one before.
    int last = -1;
    for (const char* name : order) {
        const int at = Frame::at(name);
        EXPECT_GT(at, last) << name;
        last = at;
    }
    EXPECT_EQ(v.state.words[0], 0u);
    EXPECT_EQ(v.state.words[19], 0u);
    EXPECT_EQ(v.counters[0] + v.counters[1], 0);
    EXPECT_EQ(v.flag0, 0);
    EXPECT_EQ(v.flag1, 1);
    EXPECT_EQ(v.amount, 0.0f);
    EXPECT_STREQ(sceneFileName(), kSceneDefaultFile);
}

TEST_F(SceneReset, TheUnitedKingdomHasItsOwnLoginBackground) {
    // The region is global, so it is put back right after the reset, before the check.
    const int region = locGetRegion();
    locSetRegion(1);
    gfxResetScene(0);
    locSetRegion(region);
    EXPECT_GE(Frame::at("step loadScreen VTR_LogInScreen_Background_UK"), 0);
}

}  // namespace
