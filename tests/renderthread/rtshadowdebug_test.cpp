// The shadow-map debug views: what the atlas view binds, the frustum kept while frozen, the
// light boxes drawn where the cascades look, and the overlay's commands from the main thread.
#include "rtfixture.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtlighting.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtshadow.h"
#include "renderthread/rtshadowdebug.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtfilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

class ShadowDebug : public rttest::RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        rtShadowReset();
        shadowMapSettings() = ShadowMapSettings{};
        rtShadowMapInitMenuCmd(nullptr);
        rtShadowDebugFrustum() = ShadowDebugFrustum{};
    }
    void TearDown() override {
        rtShadowReset();
        RecordingGl::TearDown();
    }
    // A set of one cascade whose atlas is texture 77.
    static void sendSet(int count, bool listed) {
        ShadowMapSet set{};
        set.count = count;
        set.maps[0].inViewportList = listed ? 1 : 0;
        set.maps[0].depthTexture[0] = 77;
        rtShadowMapSetStateCmd(&set);
    }
    double lastBound() const {
        for (auto it = rec_.calls.rbegin(); it != rec_.calls.rend(); ++it) {
            if (it->entry == kPlatGl_BindTexture && it->args[1] != 0) return it->args[1];
        }
        return 0;
    }
};

TEST_F(ShadowDebug, ShowMapsBindsTheAtlasOnlyWhileCascadesAreListed) {
    shadowMapSettings().debugFlags = 0x1;  // "Show Maps"
    rec_.clear();
    rtShadowMapDebug2DCmd(nullptr);
    EXPECT_EQ(rec_.count(kPlatGl_Begin), 0u) << "no cascade: nothing drawn";

    sendSet(1, true);
    rec_.clear();
    rtShadowMapDebug2DCmd(nullptr);
    EXPECT_EQ(lastBound(), 77);
    EXPECT_EQ(rec_.count(kPlatGl_Begin), 1u);
    // The comparison is off for the view and back on after it.
    const PlatGlCall* compare = rec_.last(kPlatGl_TexParameteri);
    ASSERT_NE(compare, nullptr);
    EXPECT_EQ(compare->args[2], GL_COMPARE_R_TO_TEXTURE_ARB);

    sendSet(1, false);
    rec_.clear();
    rtShadowMapDebug2DCmd(nullptr);
    EXPECT_EQ(lastBound(), double(rtNoShadowTexture())) << "cascade 0 left the list: the 1 x 1 no-shadow texture";
}

TEST_F(ShadowDebug, TheFrustumStaysWhereTheShadowsWereFrozen) {
    RtLightingBlock light{};
    const float camera[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7};
    std::memcpy(light.cameraMatrix, camera, sizeof camera);
    light.nearZ = -1;
    light.farZ = -100;
    rtSetLightingCmd(&light);
    shadowMapSettings().debugFlags = 0x8;
    rtShadowMapDebug3DCmd(nullptr);
    const ShadowDebugFrustum& f = rtShadowDebugFrustum();
    EXPECT_FLOAT_EQ(f.position[0], 5);
    EXPECT_FLOAT_EQ(f.nearZ, 1);
    EXPECT_FLOAT_EQ(f.farZ, 100);
    EXPECT_FLOAT_EQ(f.corners[4][2], 7 - 100.0f) << "the far face 100 in front of the eye";

    shadowMapSettings().freeze = 1;
    light.cameraMatrix[9] = 50;
    rtSetLightingCmd(&light);
    rtShadowMapDebug3DCmd(nullptr);
    EXPECT_FLOAT_EQ(rtShadowDebugFrustum().position[0], 5);
    shadowMapSettings().freeze = 0;
    rtShadowMapDebug3DCmd(nullptr);
    EXPECT_FLOAT_EQ(rtShadowDebugFrustum().position[0], 50);
}

// The unit cube drawn through a cascade's clip-to-world matrix lands on its light box.
TEST_F(ShadowDebug, AVolumeIsTheCascadesLightBox) {
    float ortho[16], camera[12] = {1, 0, 0, 0, 0, -1, 0, 1, 0, 10, 20, 30};  // looking straight down
    rtOrthoMatrix(-4, 4, -2, 2, -50, 50, ortho);
    float view[16], cam4[16], viewProj[16];
    // The light's view is the inverse of its rigid camera.
    const float lightView[12] = {1, 0, 0, 0, 0, 1, 0, -1, 0, -10, 30, -20};
    shadowMat4FromMat4x3(lightView, view);
    shadowMat4Mul(ortho, view, viewProj);
    shadowMat4FromMat4x3(camera, cam4);
    float toWorld[16];
    shadowDebugClipToWorld(viewProj, camera, toWorld);
    struct Case {
        float clip[3], world[3];
    } cases[] = {{{0, 0, 0}, {10, 20, 30}}, {{1, 1, 1}, {14, 20 - 50, 28}}, {{-1, -1, -1}, {6, 20 + 50, 32}}};
    for (const Case& c : cases) {
        for (int k = 0; k < 3; ++k) {
            const float w = toWorld[k] * c.clip[0] + toWorld[4 + k] * c.clip[1] + toWorld[8 + k] * c.clip[2] + toWorld[12 + k];
            EXPECT_NEAR(w, c.world[k], 1e-4f) << k;
        }
    }
}

}  // namespace
