// A sky of the test's own: one sky in the frame's list whose sun and sun glow are nodes the test
// owns, the sun with a model of the given record; the glow steps to each answer at once.
#pragma once

#include "anim/gfxtree.h"
#include "anim/model.h"
#include "app/cmdgamevars.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/sky.h"
#include "graphics/skyobjects.h"

#include <cstring>

namespace gfxtest {

struct TestSun {
    GfxNode sun{}, glow{};
    Model model{};
    SkyFile* sky = nullptr;
    float savedStep = 0;

    // Sun and glow at view position p (the view and the eye at the origin).
    void install(VBO* vbo, float x, float y, float z) {
        savedStep = frameTimeStepUnscaled;
        frameTimeStepUnscaled = 60;
        g_gameVars.noSunFlare = 0;
        identityMat4(gfxFrameCamera().viewMatrix);
        setVec3(cam_info.mat[3], 0, 0, 0);
        identityMat4(sun.mat);
        setVec3(sun.mat[3], x, y, z);
        std::memcpy(glow.mat, sun.mat, sizeof(Mat4));
        model.vbo = vbo;
        sun.model = &model;
        sky = new SkyFile{};
        sky->objects.celestial[0] = &sun;
        sky->objects.glow[0] = sky->objects.sunGlow = &glow;
        skyGlobals().skies.push_back(sky);
        sunResetReadback();
    }
    void remove() {
        sky->objects = SkyObjects{};  // the nodes are the test's
        skyResetForTests();
        sunResetReadback();
        frameTimeStepUnscaled = savedStep;
    }
    float glowAlpha() const { return sky->objects.sunGlowAlpha; }
};

}  // namespace gfxtest
