// The text-on-texture GL preview's layer drawing.
#include "renderthread/rttwgl.h"

#include "platform/media/glapi.h"
#include "renderthread/wcw.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

const PlatGlApi& gl() { return platGl(); }

constexpr int kGradientCells = 16;
// A cell's corners in drawing order: top-left, top-right, bottom-right, bottom-left.
constexpr std::pair<int, int> kCellCorners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Canvas pixels (y down) to the target's GL coordinates (y up), turned about the pivot the way
// the software blit turns a layer.
void loadLayerMatrix(float pivotX, float pivotY, float degrees, int canvasHeight) {
    const double a = std::isfinite(degrees) ? double(degrees) * 0.017453292519943295 : 0.0;
    const float c = float(std::cos(a)), s = float(std::sin(a));
    float m[16] = {};
    m[0] = c;
    m[1] = s;
    m[4] = s;
    m[5] = -c;
    m[10] = 1;
    m[12] = pivotX - c * pivotX - s * pivotY;
    m[13] = float(canvasHeight) - pivotY - s * pivotX + c * pivotY;
    m[15] = 1;
    WCW_LoadModelView(m);
}

}  // namespace

void rtTexWordGlDrawLayer(const RtTwGlLayer& layer) {
    const PlatGlApi& api = gl();
    if (layer.canvasWidth <= 0 || layer.canvasHeight <= 0) return;
    api.Viewport(0, 0, layer.canvasWidth, layer.canvasHeight);
    api.Disable(GL_SCISSOR_TEST);
    api.ClearColor(0, 0, 0, 0);
    api.Clear(GL_COLOR_BUFFER_BIT);
    if (layer.quadCount <= 0 || !layer.quads) return;
    // Nothing outside the layout's part of the canvas, as the software blits clip.
    api.Enable(GL_SCISSOR_TEST);
    api.Scissor(0, layer.canvasHeight - layer.clipHeight, layer.clipWidth, layer.clipHeight);
    api.Disable(GL_CULL_FACE);
    api.Disable(GL_DEPTH_TEST);
    std::vector<GLuint> names(size_t(layer.imageCount > 0 ? layer.imageCount : 0), 0);
    for (size_t i = 0; i < names.size(); ++i) {
        const RtTwGlImage& im = layer.images[i];
        if (!im.pixels || im.width <= 0 || im.height <= 0) continue;
        api.GenTextures(1, &names[i]);
        WCW_BindTexture(0, names[i], GL_TEXTURE_2D);
        api.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        api.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, im.width, im.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, im.pixels);
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    // Plain modulated texturing: the picture times the corner colours, nothing of the blend
    // layer's programs (render command 22 puts its state back).
    WCW_BindFragmentProgram(0);
    WCW_DisableFragmentProgram();
    WCW_BindVertexProgram(0);
    WCW_DisableVertexProgram();
    WCW_DisableAllTexTargets();
    WCW_ActiveTexture(0);
    api.TexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    WCW_EnableBlend();
    for (int q = 0; q < layer.quadCount; ++q) {
        const RtTwGlQuad& d = layer.quads[q];
        if (d.image < 0 || d.image >= layer.imageCount || !names[size_t(d.image)]) continue;
        if (d.kind == kRtTwGlGlyph) {
            api.Enable(GL_ALPHA_TEST);
            api.AlphaFunc(GL_GREATER, 0);
            WCW_BlendFunc(GL_ONE, GL_ONE);
        } else {
            api.Disable(GL_ALPHA_TEST);
            WCW_BlendFunc(GL_DST_ALPHA, GL_SRC_ALPHA_SATURATE);
        }
        WCW_BindTexture(0, names[size_t(d.image)], GL_TEXTURE_2D);
        WCW_EnableTexTarget(0, GL_TEXTURE_2D);
        loadLayerMatrix(d.pivotX, d.pivotY, d.degrees, layer.canvasHeight);
        // Four different corners blend bilinearly, as the software blit does; one quad's two
        // triangles would not, so it is drawn as a grid of small ones.
        const bool sameCorners = !std::memcmp(d.rgba[0], d.rgba[1], 4) && !std::memcmp(d.rgba[0], d.rgba[2], 4) &&
                                 !std::memcmp(d.rgba[0], d.rgba[3], 4);
        const int cells = sameCorners ? 1 : kGradientCells;
        api.Begin(GL_QUADS);
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i)
                for (const auto& [ci, cj] : kCellCorners) {
                    const float fx = float(i + ci) / float(cells), fy = float(j + cj) / float(cells);
                    uint8_t c[4];
                    for (int k = 0; k < 4; ++k) {
                        const float top = d.rgba[0][k] + (d.rgba[1][k] - d.rgba[0][k]) * fx;
                        const float bottom = d.rgba[3][k] + (d.rgba[2][k] - d.rgba[3][k]) * fx;
                        c[k] = uint8_t(std::lround(top + (bottom - top) * fy));
                    }
                    api.Color4ub(c[0], c[1], c[2], c[3]);
                    api.TexCoord2f(d.u0 + (d.u1 - d.u0) * fx, d.v0 + (d.v1 - d.v0) * fy);
                    api.Vertex2f(d.x + d.width * fx, d.y + d.height * fy);
                }
        api.End();
    }
    WCW_LoadModelViewIdentity();
    // The colour went past the cache.
    WCW_Color4ubForce(255, 255, 255, 255);
    WCW_BindTexture(0, 0, GL_TEXTURE_2D);
    for (GLuint& name : names)
        if (name) api.DeleteTextures(1, &name);
    api.Disable(GL_SCISSOR_TEST);
    api.Enable(GL_CULL_FACE);
    rtTexWordGlRestoreState();
}

void rtTexWordGlDrawLayerCall(void* data) {
    if (!data) return;
    RtTwGlLayer layer;
    std::memcpy(&layer, data, sizeof layer);
    rtTexWordGlDrawLayer(layer);
}

void rtTexWordGlRestoreState() {
    WCW_BlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    gl().Enable(GL_ALPHA_TEST);
    gl().AlphaFunc(GL_GREATER, 0);
}
