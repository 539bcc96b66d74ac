// Particle systems drawn by the real driver through the frame's particle pass: an additive
// emitter whose quads brighten where they overlap, and streaks turned along their velocity.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/cmdgamevars.h"
#include "file/file.h"
#include "fx/partinfo.h"
#include "fx/particle.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "platform/media/glapi.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtstate.h"
#include "renderthread/rttexenv.h"
#include "renderthread/wcw.h"
#include "support/gl/glharness.h"
#include "texenvgl.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"

namespace {

using vtrtest::kGlWindowHeight;
using vtrtest::kGlWindowWidth;

class ParticleGl : public vtrtest::TexEnvGl {
protected:
    void SetUp() override {
        TexEnvGl::SetUp();
        if (!window_) return;
        cwd_ = std::make_unique<vtrtest::ScopedCwd>(dir_.path());
        savedVars_ = g_gameVars;
        savedStep_ = frameTimeStep;
        g_gameVars.maxparticles = 50000;
        frameTimeStep = 1;
        platGl().Disable(GL_DEPTH_TEST);
        // The main thread's view of the same camera: looking down -z from the origin.
        cam_info = CameraInfo{};
        identityMat4(cam_info.mat);
        identityMat4(cam_info.viewMat);
        gfxViewReset();
        rdrSetPerspective(90.0f, 90.0f * aspect(), kNear, kFar, false);
        partEngineInit();
    }
    void TearDown() override {
        if (window_) {
            partEngineShutdown();
            partFreeSystemInfos();
            gfxViewReset();
            g_gameVars = savedVars_;
            frameTimeStep = savedStep_;
        }
        TexEnvGl::TearDown();
        cwd_.reset();
        fileResetForTests();
    }
    // One definition in a fresh game folder, loaded; a system of it at pos.
    // Emission type 5 spreads the new particles evenly towards the other point: no random draws,
    // so the pictures do not depend on what ran before.
    ParticleSystem* place(const char* text, float x, float y, float z, float ox, float oy, float oz) {
        dir_.write("data/fx/gl/sys.part", std::string("System\n") + text + "End\n");
        fileResetForTests();
        fileDataDirInit();
        if (!partPreloadSystems()) return nullptr;
        int id = -1;
        ParticleSystem* s = partCreateSystem(&id, "gl/sys.part", 0, 10, 0, 1);
        if (s) {
            setVec3(s->emitterMat[3], x, y, z);
            setVec3(s->otherPos, ox, oy, oz);
        }
        return s;
    }
    // frames passes, each on a cleared frame; the last one read back.
    std::vector<uint8_t> frames(int count) {
        const PlatGlApi& gl = platGl();
        for (int i = 0; i < count; ++i) {
            gl.ClearColor(0.05f, 0.05f, 0.1f, 1);
            gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            partDrawAllSystems();
        }
        return readRgba(0, 0, kGlWindowWidth, kGlWindowHeight);
    }
    static float brightness(const std::vector<uint8_t>& rgba) {
        double sum = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
        return float(sum / double(rgba.size() / 4));
    }

    vtrtest::TempDir dir_;
    std::unique_ptr<vtrtest::ScopedCwd> cwd_;
    GameCmdVars savedVars_{};
    float savedStep_ = 0;
};

TEST_F(ParticleGl, AdditiveEmitterMatchesItsGolden) {
    VTR_SKIP_WITHOUT_GL();
    ParticleSystem* s = place("Burst 12\nFadeOutBy 200\nStartSize 0.9\nEmissionType 5\nSpin 3\n"
                              "StartColor 255 120 20\nBeColor1 200 40 10\nByTime1 40\nAlpha 110\n"
                              "Blend_mode Additive\n",
                              -3, -2, -12, 3, 1, -12);
    ASSERT_NE(s, nullptr);
    const std::vector<uint8_t> rgba = frames(3);
    swap();
    EXPECT_EQ(s->count, 12);
    // Additive quads only add light: the frame is brighter than the clear colour alone.
    EXPECT_GT(brightness(rgba), 0.05f * 255 * 2 + 0.1f * 255);
    EXPECT_TRUE(vtrtest::matchesGolden("particles_additive", rgba, kGlWindowWidth, kGlWindowHeight));
}

TEST_F(ParticleGl, StreaksMatchTheirGolden) {
    VTR_SKIP_WITHOUT_GL();
    ParticleSystem* s = place("NewPerFrame 2\nFadeOutBy 12\nStartSize 0.15\nInitialVelocity 0.5 0.25 0\n"
                              "EmissionType 5\nStreakType 1\nStreakScale 4\nStreakOrient 1\n"
                              "StartColor 180 220 255\nFadeOutStart 6\n",
                              -4, -2, -10, -4, 1, -10);
    ASSERT_NE(s, nullptr);
    const std::vector<uint8_t> rgba = frames(10);
    swap();
    EXPECT_GT(s->count, 10);
    EXPECT_TRUE(vtrtest::matchesGolden("particles_streaks", rgba, kGlWindowWidth, kGlWindowHeight));
}

}  // namespace
