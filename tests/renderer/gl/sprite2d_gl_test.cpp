// The interface's sprites drawn inside the 2-D pass on every program path a card may take:
// each path must sample the sprite's texture on unit 0 and multiply it by the vertex colours,
// with no GL state set by the caller beyond what the frame itself queues.
#include "platform/media/glapi.h"
#include "renderer/rdrsprite.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtframe.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtr200.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtshadersets.h"
#include "renderthread/rtstate.h"
#include "renderthread/rttexenv.h"
#include "renderthread/wcw.h"
#include "support/gl/glharness.h"
#include "support/gl/renderpaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using vtrtest::RenderPath;

constexpr int kW = vtrtest::kGlWindowWidth, kH = vtrtest::kGlWindowHeight;

// Four different texels, so an unbound or mis-addressed texture shows; 0xRRGGBBAA.
constexpr uint32_t kTexels[4] = {0xff0000ff, 0x00ff00ff, 0x0000ffff, 0xffffffff};
// Every corner's colour halves green: a sprite drawn without its vertex colours shows it.
constexpr uint32_t kCorner = 0xff80ffff;

RdrSprite g_sprite{};
int spriteNext(int i) {
    return i == 0 ? 0 : -1;
}
bool spriteGet(int, RdrSprite* out) {
    *out = g_sprite;
    return true;
}

class Sprite2dGl : public vtrtest::GlFixture {
protected:
    Sprite2dGl() { threaded_ = false; }
    void SetUp() override {
        GlFixture::SetUp();
        if (!window_) return;
        detected_ = vtrtest::DetectedCaps{};
        settings_.rendererState = &ready_;
        rtSetSettings(settings_);
        RtHooks hooks = rtHooks();
        rtShaderInstallHooks(&hooks);
        hooks.applyTexEnv = &rtApplyTexEnv;  // as the renderer's install sets it
        rtSetHooks(hooks);
        rtSetShaderPath(VTR_SOURCE_DIR "/data/");
        texture_ = makeTexture(kTexels);
        const uint32_t white[4] = {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff};
        white_ = makeTexture(white);
        rtState().defaultTexture = white_;
        WCW_ReadState();
        WCW_ResetState();
    }
    void TearDown() override {
        if (window_) {
            rdrSetSpriteSource(RdrSpriteSource{});
            rtState().defaultTexture = 0;
            platGl().DeleteTextures(1, &texture_);
            platGl().DeleteTextures(1, &white_);
            vtrtest::renderPathsReset();
            detected_.restore();
        }
        GlFixture::TearDown();
    }

    // A 2 x 2 texture, nearest sampled; texels top-left, top-right, bottom-left, bottom-right.
    static GLuint makeTexture(const uint32_t texels[4]) {
        const PlatGlApi& gl = platGl();
        uint8_t bytes[16];
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 4; ++c) bytes[i * 4 + c] = uint8_t(texels[i] >> (24 - 8 * c));
        GLuint name = 0;
        gl.GenTextures(1, &name);
        gl.BindTexture(GL_TEXTURE_2D, name);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.BindTexture(GL_TEXTURE_2D, 0);
        return name;
    }

    // One frame: the default state, optionally a 3-D draw's leftovers (fog on, a blend mode with
    // its program), then the sprite inside the 2-D pass, through the flush or on its own.
    std::vector<uint8_t> drawFrame(bool after3d, bool one) {
        rdrQueueCmd(RDRCMD_SET_DEFAULT_STATE);
        RtViewportCmd viewport{0, 0, kW, kH, 0};
        rdrQueue(RDRCMD_SET_VIEWPORT, &viewport, sizeof viewport);
        RtClearColorCmd clear{0, 0, 0};
        rdrQueue(RDRCMD_SET_CLEAR_COLOR, &clear, sizeof clear);
        rdrQueue4(RDRCMD_CLEAR, uint32_t(kRtClearColor | kRtClearDepth));
        rdrQueueFlush();
        if (after3d) {
            WCW_EnableFog(1);
            rtSetBlendMode(blendModeMake(kBlendModeMultiply, 0), true);
        }
        g_sprite = RdrSprite{};
        g_sprite.atlas = &g_sprite;
        g_sprite.atlasTexture = texture_;
        // The interface's depth range: far enough from the eye for any fog left on to show.
        g_sprite.depth = -98;
        g_sprite.x0 = 16;
        // As the interface gives it: y0 is the top edge, in the pass's bottom-up coordinates.
        g_sprite.y0 = kH - 16;
        g_sprite.x1 = kW - 16;
        g_sprite.y1 = 16;
        for (uint32_t& c : g_sprite.rgba) c = kCorner;
        g_sprite.uMax = g_sprite.vMax = 1;
        RdrSpriteSource source;
        source.next = spriteNext;
        source.get = spriteGet;
        rdrSetSpriteSource(source);
        rdrQueueCmd(RDRCMD_BEGIN_2D);
        if (one) spriteSubmitOne(g_sprite);
        else rdrFlushSprites();
        rdrQueueCmd(RDRCMD_END_2D);
        std::vector<uint8_t> rgba = readRgba(0, 0, kW, kH);
        swap();
        return rgba;
    }

    RtSettings settings_{};
    uint32_t ready_ = 1;
    vtrtest::DetectedCaps detected_;
    GLuint texture_ = 0, white_ = 0;
};

uint32_t pixel(const std::vector<uint8_t>& rgba, int x, int y) {
    const std::size_t p = (std::size_t(y) * kW + std::size_t(x)) * 4;
    return uint32_t(rgba[p]) << 16 | uint32_t(rgba[p + 1]) << 8 | rgba[p + 2];
}

TEST_F(Sprite2dGl, TexturedVertexColouredOnEveryPath) {
    VTR_SKIP_WITHOUT_GL();
    // Each texel times the corner colour (255, 128, 255); the first texel row is at the top.
    struct Probe {
        int x, y;
        uint32_t rgb;
    };
    const Probe probes[] = {{kW / 2 - 16, kH / 2 + 12, 0xff0000}, {kW / 2 + 16, kH / 2 + 12, 0x008000},
                            {kW / 2 - 16, kH / 2 - 12, 0x0000ff}, {kW / 2 + 16, kH / 2 - 12, 0xff80ff},
                            {4, 4, 0x000000}};
    int pathsDrawn = 0;
    for (RenderPath path : {RenderPath::Detected, RenderPath::ArbFpNoSets, RenderPath::ArbFp, RenderPath::ArbFpCg,
                             RenderPath::R200, RenderPath::TexEnv}) {
        if (!vtrtest::selectRenderPath(path, detected_)) continue;
        ++pathsDrawn;
        for (int run = 0; run < 4; ++run) {
            const bool after3d = run & 2, one = run & 1;
            const std::vector<uint8_t> rgba = drawFrame(after3d, one);
            for (const Probe& p : probes) {
                const uint32_t got = pixel(rgba, p.x, p.y);
                bool near = true;
                for (int shift = 0; shift <= 16; shift += 8)
                    near &= std::abs(int(got >> shift & 0xff) - int(p.rgb >> shift & 0xff)) <= 2;
                EXPECT_TRUE(near) << vtrtest::renderPathName(path) << (after3d ? " after 3-D," : " first frame,")
                                  << (one ? " single sprite" : " sprite list") << " at (" << p.x
                                  << ", " << p.y << "): got " << std::hex << got << ", want " << p.rgb;
            }
        }
    }
    if (!pathsDrawn) GTEST_SKIP() << "the driver offers none of the paths";
}

}  // namespace
