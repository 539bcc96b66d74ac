// The particle commands on the render thread.
#include "renderthread/rtparticles.h"

#include <cstring>

#include "platform/media/glapi.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtstate.h"
#include "renderthread/rttexenv.h"
#include "renderthread/wcw.h"

namespace {

constexpr int kParticleDrawType = 2;

const PlatGlApi& gl() { return platGl(); }

// Destination comes first, so {GL_ONE, GL_SRC_ALPHA} keeps the background whole and adds the
// source times its alpha.
struct BlendPair {
    GLenum destination, source;
};

bool subtractive(uint32_t mode) { return mode == 2 || mode == 5; }
bool plainAlpha(uint32_t mode) { return mode == 0 || mode == 6 || mode == 7; }
bool hasBlendSubtract() { return (rdr_caps.rdrCapsFlags & kRdrCapsBlendMinMax) != 0; }

BlendPair blendFor(uint32_t mode) {
    switch (mode) {
        case 1: return {GL_ONE, GL_SRC_ALPHA};
        case 2:
        case 5:
            // With the reverse-subtract equation the result is background minus source times
            // alpha; the fallback multiplies by one minus the source colour instead. Background
            // 0.8 and source 0.5 at alpha 1 give 0.3 and 0.4.
            if (hasBlendSubtract()) return {GL_ONE, GL_SRC_ALPHA};
            return {GL_ONE_MINUS_SRC_COLOR, GL_ZERO};
        case 3: return {GL_ONE_MINUS_SRC_ALPHA, GL_ONE};
        // Multiplies the background by the source colour.
        case 4: return {GL_SRC_COLOR, GL_ZERO};
        default: return {GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA};
    }
}

// (s, t) -> (scale.s x s + offset.s, scale.t x t + offset.t).
void layerMatrix(int unit, const float offset[2], const float scale[2]) {
    // Column-major, so the offsets sit in elements 12 and 13. With scale 2 and offset 0.25, s =
    // 0.5 becomes 1.25.
    const float m[16] = {scale[0], 0, 0, 0, 0, scale[1], 0, 0, 0, 0, 1, 0, offset[0], offset[1], 0, 1};
    WCW_LoadTextureMatrix(m, unit);
}

GLuint whiteTexture() { return GLuint(rtState().defaultTexture); }

}  // namespace

void rtParticlesBegin(void* payload) {
    RtParticlesBeginCmd cmd{};
    if (payload) std::memcpy(&cmd, payload, sizeof cmd);
    const PlatGlApi& api = gl();
    rtSetBlendState(kParticleDrawType, kRtDrawForce);
    rtSetBlendMode(blendModeMake(kBlendModeModulate, 0), true);
    WCW_EnableBlend();
    api.Enable(GL_ALPHA_TEST);
    // Drops fully transparent fragments before they reach blending.
    api.AlphaFunc(GL_GREATER, 0);
    // Quads must show whichever way they wind.
    api.Disable(GL_CULL_FACE);
    WCW_LoadModelViewIdentity();
    WCW_DepthMask(GL_FALSE);
    api.ShadeModel(GL_FLAT);
    WCW_BindDefaultTextures();  // unit 2 too where bump maps or the combiner path read it
    rtTexBindDefault(1);
    rtTexBindDefault(0);
    // Texture coordinates, positions and indices all come from client memory; with a buffer bound
    // GL would take their addresses as offsets.
    WCW_BindBuffer(0, GL_ARRAY_BUFFER_ARB);
    WCW_BindBuffer(0, GL_ELEMENT_ARRAY_BUFFER_ARB);
    rtTexCoordPointer(cmd.texCoords, 0, 0);
    rtTexCoordPointer(cmd.texCoords, 1, 0);
}

void rtDrawParticleSystem(void* payload) {
    if (!payload) return;
    RtParticleSystemCmd cmd;
    std::memcpy(&cmd, payload, sizeof cmd);
    const PlatGlApi& api = gl();
    if (cmd.flags & kRtParticleMatrix) WCW_LoadModelView34(cmd.matrix);
    else WCW_LoadModelViewIdentity();
    const auto* bytes = static_cast<const unsigned char*>(payload) + sizeof cmd;
    // A negative count becomes 0, which keeps the colour offset below in range. Positions take 48
    // bytes a particle, so for 10 particles the colours start 480 bytes in.
    const int count = cmd.count > 0 ? cmd.count : 0;
    WCW_VertexPointer(bytes, 3, 0);
    WCW_EnableArray(kWcwArrayColor);
    api.ColorPointer(4, GL_UNSIGNED_BYTE, 0, bytes + std::size_t(count) * 4 * 3 * sizeof(float));

    const uint32_t mode = cmd.flags & kRtParticleBlendMask;
    // Read once, so that the push here and the pop at the end match.
    const bool locked = wcwBlendLocked() != 0;
    if (!locked) {
        const BlendPair pair = blendFor(mode);
        WCW_PushBlendFunc(pair.destination, pair.source);
    }
    if (subtractive(mode) && hasBlendSubtract()) api.BlendEquation(GL_FUNC_REVERSE_SUBTRACT);
    // Fog would mix its colour into the source, and these modes would then add, subtract or
    // multiply that colour into the background.
    if (!plainAlpha(mode)) {
        WCW_EnableFog(0);
        if (rtState().preserveAlpha) api.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    } else {
        WCW_EnableFog(1);
    }
    const bool white = (cmd.flags & kRtParticleWhite) != 0;
    // A missing texture falls back to white, which leaves the other layer and the vertex colour
    // unchanged when modulated.
    rtTexBindUnit(white || !cmd.texture1 ? whiteTexture() : GLuint(cmd.texture1), 0);
    layerMatrix(0, cmd.offset1, cmd.scale1);
    rtTexBindUnit(white || !cmd.texture2 ? whiteTexture() : GLuint(cmd.texture2), 1);
    layerMatrix(1, cmd.offset2, cmd.scale2);
    api.MatrixMode(GL_MODELVIEW);
    if (count > 0 && cmd.indices) {
        rtApplyTexEnv();
        // Two triangles a quad, hence 6 indices a particle.
        api.DrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_INT, cmd.indices);
    }
    // The equation and the colour mask are not part of the pushed blend function, so they are put
    // back by hand.
    if (subtractive(mode) && hasBlendSubtract()) api.BlendEquation(GL_FUNC_ADD);
    if (!plainAlpha(mode) && rtState().preserveAlpha) api.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (!locked) WCW_PopBlendFunc();
}

// Culling, smooth shading, depth writes and fog are set back to fixed values, not to what was in
// force before rtParticlesBegin.
void rtParticlesEnd(void*) {
    const PlatGlApi& api = gl();
    WCW_LoadTextureMatrixIdentity(0);
    WCW_LoadTextureMatrixIdentity(1);
    api.MatrixMode(GL_MODELVIEW);
    WCW_DepthMask(GL_TRUE);
    WCW_EnableFog(1);
    api.Enable(GL_CULL_FACE);
    api.ShadeModel(GL_SMOOTH);
    WCW_BindBuffer(0, GL_ARRAY_BUFFER_ARB);
    WCW_BindBuffer(0, GL_ELEMENT_ARRAY_BUFFER_ARB);
}
