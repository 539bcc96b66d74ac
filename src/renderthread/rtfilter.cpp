// Filters, 2-D set-up and bitmap-font text on the render thread.
#include "renderthread/rtfilter.h"
#include "renderthread/rtstats.h"
#include "renderthread/rtreflmenu.h"

#include "platform/media/cgeffect.h"
#include "platform/media/glapi.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtcgfx.h"
#include "renderthread/rtcommands.h"
#include "renderthread/rtpbuffer.h"
#include "renderthread/rtquads.h"
#include "renderthread/rtstate.h"
#include "renderthread/wcw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Blurs the colour of a frame buffer with the techniques of one effect, and draws bitmap-font text
// and the state changes around 2-D passes. rtFilterTargetCmd picks one of two blur paths from the
// menu: rtFilterSetup plus drawFilter through two temporary textures, or rtFilterInPlace between a
// target's two colour attachments. Both paths draw quads between rtFilterBegin and rtFilterEnd,
// which save and restore the GL state. Text arrives in a command payload or from the thread's own
// queue, and both end in rtDrawTextList. The effect, the request and the queue live in
// function-local statics without locks, so the calls belong on one thread.
constexpr const char* kTechniques[kRtFilterModeCount] = {
    nullptr, "blurFast2d", "blurAlphaFast2d", "gaussian1d", "bilateral1d", "gaussianDepth1d", "bilateralDepth1d",
    "trilateral1d",
};
constexpr float kSigma[4] = {2.0f, 1.0f, 0.0003f, 0.0f};
// glOrtho (-1, 1, -1, 1, 0, 1), the filter passes' projection.
constexpr float kFilterOrtho[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, 0, 0, 0, -1, 1};
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The vectors a and b hold one texture name for each frame-buffer copy, so index c picks a
// matching pair. The request stays until the next rtFilterSetup, and drawFilter can run it again.
struct FilterState {
    bool loaded = false;
    CgEffect* effect = nullptr;
    RtFilterRequest request{};
    std::vector<GLuint> a, b;
    // What the present temporaries were made for. The -1 equals no width drawFilter accepts, so
    // its first run makes them.
    int madeWidth = -1, madeCopies = 0;
};

FilterState& fst() {
    static FilterState s;
    return s;
}

// Entries point into strings by offset, not by pointer. count and used grow together in
// rtQueueText and go back to zero together, which is all it takes to empty the queue.
struct TextQueue {
    RtTextEntry entries[kRtTextQueueEntries];
    char strings[kRtTextQueueBytes];
    int count = 0, used = 0;
    const RtTextFont* font = nullptr;
};

TextQueue& tq() {
    static TextQueue q;
    return q;
}

const PlatGlApi& gl() {
    return platGl();
}

void defaultDrawState() {
    rtSetBlendState(1, 1);
    rtSetBlendMode(0, true);
}

void loadEffect() {
    FilterState& s = fst();
    if (s.loaded) return;
    // Set before the attempt, so an effect that fails to load is not compiled again for each
    // filter; rtFilterEffectReloaded and rtFilterReset allow another try.
    s.loaded = true;
    const char* options[] = {"-strict", nullptr};
    if (cgfxLoadEffect("filter", options) == 0) s.effect = cgfxGetEffect("filter")->effect;
}

// Hands a texture to the effect along with its size in pixels, in the first two components of
// sizeName. Linear filtering without mipmaps matters here: GL's default minification filter needs
// mipmaps, and a texture with one level would count as incomplete.
void sampler(const char* name, GLuint texture, int width, int height, const char* sizeName) {
    FilterState& s = fst();
    WCW_BindTexture(0, texture, GL_TEXTURE_2D);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    cgSetEffectSampler(s.effect, name, texture, GL_TEXTURE_2D);
    const float size[4] = {float(width), float(height), 0, 0};
    cgSetEffectParameter4fv(s.effect, sizeName, size);
}

void screenstep(float x, float y) {
    const float step[4] = {x, y, 0, 0};
    cgSetEffectParameter4fv(fst().effect, "screenstep", step);
}

// The push covers viewport, draw buffer, enables and texture bindings, so the passes may change
// them freely. It does not cover frame-buffer attachments. The two matrix pushes are undone by
// rtPopOrtho in rtFilterEnd, so each begin needs exactly one end.
void rtFilterBegin() {
    loadEffect();
    wcwResyncTextureState();
    gl().PushAttrib(GL_ALL_ATTRIB_BITS);
    gl().MatrixMode(GL_PROJECTION);
    gl().PushMatrix();
    WCW_LoadProjection(kFilterOrtho);
    gl().MatrixMode(GL_MODELVIEW);
    gl().PushMatrix();
    WCW_LoadModelView(kIdentity);
    gl().Disable(GL_DEPTH_TEST);
    WCW_DepthMask(GL_FALSE);
    WCW_DisableBlend();
    gl().Disable(GL_ALPHA_TEST);
}

void rtFilterEnd() {
    rtPopOrtho();
    gl().PopAttrib();
    // PopAttrib changes GL state without going through the WCW calls, so their record is reset
    // last, after the pop.
    WCW_ResetState();
}

// Null when the effect did not load or the mode is outside 1 to 7. rtFilterDrawTechnique ignores
// null, so callers need no check of their own, though their binds and attachment changes still
// happen.
CgTechnique* technique(int mode) {
    if (!fst().effect || mode <= 0 || mode >= kRtFilterModeCount) return nullptr;
    return cgGetNamedTechnique(fst().effect, kTechniques[mode]);
}

void rtFilterDrawTechnique(CgTechnique* t) {
    if (!t) return;
    cgSetEffectMatrixParameter(fst().effect, "ModelViewProj", kFilterOrtho, true);
    cgfxBeginPass(nullptr, t);
    const PlatGlApi& api = gl();
    // The corners at -1 and 1 fill whatever viewport is set, and the whole texture is spread over
    // it. Under kFilterOrtho z = 0 becomes -2 * 0 - 1 = -1, exactly on the near plane and so not
    // clipped.
    api.Begin(GL_QUADS);
    api.TexCoord2f(0, 0);
    api.Vertex3f(-1, -1, 0);
    api.TexCoord2f(0, 1);
    api.Vertex3f(-1, 1, 0);
    api.TexCoord2f(1, 1);
    api.Vertex3f(1, 1, 0);
    api.TexCoord2f(1, 0);
    api.Vertex3f(1, -1, 0);
    api.End();
    cgfxEndPass(t, nullptr);
}

// A temporary the driver refuses is 0, and the filter draws with whatever is bound.
GLuint makeTemporary(int width, int height) {
    return glTryCreateTexture(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

// Entries of 0 are textures that could not be made and are skipped. The vectors are cleared so
// that drawFilter's push_back starts at index 0 again.
void dropTemporaries() {
    FilterState& s = fst();
    for (GLuint& n : s.a)
        if (n) gl().DeleteTextures(1, &n);
    for (GLuint& n : s.b)
        if (n) gl().DeleteTextures(1, &n);
    s.a.clear();
    s.b.clear();
}

// Draws one quad per glyph from the entry's font, with y counted down from the top of the render
// area. It binds no texture and sets no colour, which lets rtDrawTextList call it twice with
// different ones.
void drawGlyphs(const RtTextEntry& e, const char* text, float x, float y, int renderHeight) {
    const RtTextFont* f = e.font;
    // A font without a texture size gives zero texture coordinates instead of a division by zero.
    const float tw = f->width ? 1.0f / float(f->width) : 0.0f, th = f->height ? 1.0f / float(f->height) : 0.0f;
    const PlatGlApi& api = gl();
    float pen = x;
    api.Begin(GL_QUADS);
    for (const char* p = text; *p; p = rtNextCharacter(p)) {
        // The index table covers codes 0 to 127, so any higher byte draws as code 63.
        // rtNextCharacter then steps over the whole sequence: the two bytes C3 A9 give one such
        // glyph, not two.
        const unsigned code = static_cast<unsigned char>(*p) >= 128 ? 63u : static_cast<unsigned char>(*p);
        const int index = f->glyphIndex[code];
        // A code without a glyph draws nothing and leaves the pen where it is, so the next glyph
        // closes the gap.
        if (index < 0 || index >= 128) continue;
        const RtTextGlyph& g = f->glyphs[index];
        if (g.width == 0) continue;
        const float u0 = float(g.x) * tw, v0 = float(g.y) * th;
        const float u1 = float(g.x + g.width) * tw, v1 = float(g.y + g.height) * th;
        const float x0 = pen, x1 = pen + float(g.width) * e.scaleX;
        // Turns y from the top into GL's y from the bottom. With a height of 720, y = 20 and a
        // glyph 16 high at scale 1, the quad runs from 700 down to 684.
        const float y0 = float(renderHeight) - y, y1 = float(renderHeight) - (y + float(g.height) * e.scaleY);
        api.TexCoord2f(u0, v0);
        api.Vertex2f(x0, y0);
        api.TexCoord2f(u1, v0);
        api.Vertex2f(x1, y0);
        api.TexCoord2f(u1, v1);
        api.Vertex2f(x1, y1);
        api.TexCoord2f(u0, v1);
        api.Vertex2f(x0, y1);
        pen = x1;
    }
    api.End();
}

}  // namespace

// Column-major, with the translation in elements 12 to 14. For l = 0 and r = 640, out[0] is 2/640
// and out[12] is -1, so x = 0 maps to -1 and x = 640 to 1. Each pair of bounds must differ, since
// the differences are divisors.
void rtOrthoMatrix(float l, float r, float b, float t, float n, float f, float out[16]) {
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = 2 / (r - l);
    out[5] = 2 / (t - b);
    out[10] = -2 / (f - n);
    out[12] = -(r + l) / (r - l);
    out[13] = -(t + b) / (t - b);
    out[14] = -(f + n) / (f - n);
    out[15] = 1;
}

// One unit is one pixel, with the origin at the bottom left. Model-view stays the current matrix
// mode, and rtPopOrtho must follow to keep both matrix stacks balanced.
void rtPushOrtho(float width, float height, float znear, float zfar) {
    float m[16];
    rtOrthoMatrix(0, width, 0, height, znear, zfar, m);
    gl().MatrixMode(GL_PROJECTION);
    gl().PushMatrix();
    WCW_LoadProjection(m);
    gl().MatrixMode(GL_MODELVIEW);
    gl().PushMatrix();
    WCW_LoadModelViewIdentity();
}

// The pops bring back the older matrices behind the state cache, so each one is followed by a read
// that updates the cache while that matrix is current.
void rtPopOrtho() {
    gl().MatrixMode(GL_PROJECTION);
    gl().PopMatrix();
    WCW_ReadProjection();
    gl().MatrixMode(GL_MODELVIEW);
    gl().PopMatrix();
    WCW_ReadModelView();
}

const char* rtFboStatusName(uint32_t status) {
    switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT: return "incomplete attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT: return "missing attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT: return "incomplete dimensions";
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT: return "incomplete formats";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT: return "incomplete draw buffer";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT: return "incomplete read buffer";
    case GL_FRAMEBUFFER_UNSUPPORTED_EXT: return "unsupported";
    default: return nullptr;
    }
}

uint32_t rtCheckFboStatus(int line, const char* function) {
    // Without the entry point the status is 0, which is not the complete code, so it is printed
    // with an empty name and returned.
    const uint32_t status = gl().CheckFramebufferStatusEXT ? gl().CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) : 0;
    if (status == GL_FRAMEBUFFER_COMPLETE_EXT) return status;
    const char* name = rtFboStatusName(status);
    std::printf("glCheckFramebufferStatus = 0x%04x (%s) @ %s:%d:%s\n", status, name ? name : "", __FILE__, line,
                function ? function : "");
    return status;
}

void rtFilterSetup(const RtFilterRequest& request) {
    fst().request = request;
    loadEffect();
}

void drawFilter() {
    FilterState& s = fst();
    const RtFilterRequest r = s.request;
    if (r.mode == kRtFilterNone || r.width <= 0 || r.height <= 0) return;
    const int copies = rtSliFbos();
    if (r.width != s.madeWidth || copies != s.madeCopies) {
        dropTemporaries();
        for (int i = 0; i < copies; ++i) {
            s.a.push_back(makeTemporary(r.width, r.height));
            s.b.push_back(makeTemporary(r.width, r.height));
        }
        s.madeWidth = r.width;
        s.madeCopies = copies;
    }
    // Takes the pair that belongs to this frame's copy: frame 7 with 2 copies uses index 1.
    const std::size_t c = std::size_t(rtState().frameNumber % uint32_t(copies));
    const PlatGlApi& api = gl();
    // Set before rtFilterBegin pushes the attributes, so this is the viewport that rtFilterEnd
    // brings back.
    api.Viewport(0, 0, r.width, r.height);
    rtFilterBegin();
    CgTechnique* t = technique(r.mode);
    cgSetEffectParameter4fv(s.effect, "sigma", kSigma);
    const bool twoD = r.mode == kRtFilterBlurFast2d || r.mode == kRtFilterBlurAlphaFast2d;
    const float w = 1.0f / float(r.width), h = 1.0f / float(r.height);
    // The separable modes step along one axis per pass: at 512 x 256 the first pass uses (1/512,
    // 0) and the second (0, 1/256). The 2-D modes keep (1/512, 1/256) for both.
    screenstep(w, twoD ? h : 0.0f);
    // First pass: the frame buffer's colour into B, filtered into A.
    WCW_BindTexture(0, s.b[c], GL_TEXTURE_2D);
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Must come before A is attached, because the copy reads the frame buffer's present colour. It
    // also gives B storage of exactly this size.
    api.CopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, r.x, r.y, r.width, r.height, 0);
    api.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, s.a[c], 0);
    rtCheckFboStatus(__LINE__, "drawFilter");
    api.Viewport(0, 0, r.width, r.height);
    sampler("colorTex", s.b[c], r.width, r.height, "colorTexNPOT");
    rtFilterDrawTechnique(t);
    // Second pass: A into the destination.
    api.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, r.destinationTarget ? r.destinationTarget : GL_TEXTURE_2D,
                                r.destination, 0);
    api.Viewport(r.x, r.y, r.width, r.height);
    rtCheckFboStatus(__LINE__, "drawFilter");
    sampler("colorTex", s.a[c], r.width, r.height, "colorTexNPOT");
    if (!twoD) screenstep(0.0f, h);
    rtFilterDrawTechnique(t);
    rtFilterEnd();
}

// Each pass samples one colour texture while drawing into the other attachment, so no texture is
// read and written at once. The second pass ends in attachment 0, where the result is expected.
void rtFilterInPlace(PBuffer* target, int mode) {
    if (!target || !target->secondColorTextures[0] || !(target->flags & (kPbFbo | kPbSecondColor))) return;
    rtFilterBegin();
    CgTechnique* t = technique(mode);
    const int copy = target->currentCopy;
    const GLuint c0 = target->colorTextures[copy], c1 = target->secondColorTextures[copy];
    gl().Viewport(0, 0, target->width, target->height);
    cgSetEffectParameter4fv(fst().effect, "sigma", kSigma);
    screenstep(1.0f / float(target->width), 1.0f / float(target->height));
    gl().DrawBuffer(GL_COLOR_ATTACHMENT1_EXT);
    sampler("colorTex", c0, target->width, target->height, "colorTexNPOT");
    rtFilterDrawTechnique(t);
    gl().DrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
    sampler("colorTex", c1, target->width, target->height, "colorTexNPOT");
    rtFilterDrawTechnique(t);
    rtFilterEnd();
}

void rtFilterTemporaries(uint32_t* a, uint32_t* b) {
    const FilterState& s = fst();
    const std::size_t c = s.madeCopies ? std::size_t(rtState().frameNumber % uint32_t(s.madeCopies)) : 0;
    *a = c < s.a.size() ? s.a[c] : 0;
    *b = c < s.b.size() ? s.b[c] : 0;
}

void rtFilterTargetCmd(void* payload) {
    const auto* c = static_cast<const RtFilterTargetCmd*>(payload);
    // The reflection menus' "Blur Filter" and "Blur Implementation" choose, as they do for the
    // cube faces and planar reflections.
    const RtReflectionMenuVars& menu = rtReflectionMenuVars();
    const int mode = *menu.blurFilter;
    if (!c || !c->target || mode <= kRtFilterNone || mode >= kRtFilterModeCount) return;
    PBuffer* t = c->target;
    if (rtCurrentPbuffer() != t) pbufferMakeCurrent(t);
    if (*menu.blurImplementation) {
        // A width or height of 0 or less stands for the whole target. The in-place branch takes no
        // rectangle and filters the full target.
        const int width = c->width > 0 ? c->width : t->width, height = c->height > 0 ? c->height : t->height;
        // The destination is the target's own colour texture. That works because drawFilter copies
        // the colour out first, and its second pass attaches this texture again.
        rtFilterSetup(RtFilterRequest{width, height, t->colorTextures[t->currentCopy], GL_TEXTURE_2D, mode, c->x, c->y});
        drawFilter();
    } else {
        rtFilterInPlace(t, mode);
    }
}

void rtFilterEffectReloaded() {
    // The recompiled effect replaced the one held: take it again on the next filter.
    FilterState& s = fst();
    s.loaded = false;
    s.effect = nullptr;
}

void rtFilterReset() {
    fst() = FilterState{};
    tq().count = tq().used = 0;
    tq().font = nullptr;
}

// ---- 2-D passes ----

void rdrSetup2DRendering() {
    // With near -1 and far 100, z from 1 down to -100 is visible. The matrices stay pushed until
    // rdrFinish2DRendering, so everything drawn in between is in pixels.
    rtPushOrtho(float(rtRenderWidth()), float(rtRenderHeight()), -1, 100);
    WCW_BindDefaultTextures();
    WCW_SetLighting(0);
    WCW_EnableFog(0);
    gl().Disable(GL_DEPTH_TEST);
    WCW_DepthMask(GL_TRUE);
    WCW_Color4ub(255, 255, 255, 255);
    WCW_DisableStencil();
    defaultDrawState();
}

// Sets fixed values and not those found by rdrSetup2DRendering: lighting, fog and the depth test
// come out on, whatever they were before.
void rdrFinish2DRendering() {
    rtPopOrtho();
    WCW_SetLighting(1);
    WCW_EnableFog(1);
    gl().Enable(GL_DEPTH_TEST);
    WCW_DepthMask(GL_TRUE);
    WCW_Color4ub(255, 255, 255, 255);
    WCW_DisableStencil();
    defaultDrawState();
}

const char* rtNextCharacter(const char* s) {
    const unsigned char lead = static_cast<unsigned char>(*s);
    int step = 1;
    if (lead >= 0xC0 && lead <= 0xDF) step = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) step = 3;
    else if (lead >= 0xF0 && lead <= 0xF7) step = 4;
    else if (lead >= 0xF8 && lead <= 0xFB) step = 5;
    else if (lead >= 0xFC && lead <= 0xFD) step = 6;
    // Counts bytes but stops at the zero, so a sequence cut short cannot lead past the end. E2 82
    // AC moves three bytes, E2 followed by the zero only one, and a call on the zero itself
    // returns the same pointer.
    for (int i = 0; i < step && *s; ++i) ++s;
    return s;
}

void rtDrawTextList(int count, const RtTextEntry* entries, const char* strings, int stringBytes) {
    if (count <= 0 || !entries) return;
    WCW_BindBuffer(0, GL_ELEMENT_ARRAY_BUFFER_ARB);
    WCW_BindBuffer(0, GL_ARRAY_BUFFER_ARB);
    const int width = rtRenderWidth(), height = rtRenderHeight();
    rtPushOrtho(float(width), float(height), -1, 1);
    WCW_SetLighting(0);
    gl().Disable(GL_DEPTH_TEST);
    WCW_EnableFog(0);
    WCW_Color4ub(255, 255, 255, 255);
    defaultDrawState();
    WCW_BindDefaultTextures();
    for (int i = 0; i < count; ++i) {
        const RtTextEntry& e = entries[i];
        // An offset outside the string block (or a string without its zero) draws nothing.
        // stringBytes < 0: the block of a render command, whose strings the frame's text code
        // terminated; otherwise an offset outside it or a string without its zero draws nothing.
        if (!e.font || e.textOffset < 0) continue;
        if (stringBytes >= 0 && e.textOffset >= stringBytes) continue;
        const char* text = strings + e.textOffset;
        if (stringBytes >= 0 && !std::memchr(text, 0, std::size_t(stringBytes - e.textOffset))) continue;
        float x = e.x, y = e.y;
        // Large values keep a distance from the right edge of the 640-wide layout. x = 8192 + 600
        // on a 1280-wide target gives 1280 - (640 - 600) = 1240, still 40 pixels from the edge. y
        // does the same with 480 and the bottom.
        if (x > 4096) x = float(width) - (640.0f - (x - 8192.0f));
        if (y > 4096) y = float(height) - (480.0f - (y - 8192.0f));
        WCW_BindTexture(0, rtState().defaultTexture, GL_TEXTURE_2D);
        // The first drawing puts dark quads with the default texture behind the glyphs. Their
        // alpha is capped: 255 becomes 170, while 100 stays 100, so faded text fades its backing
        // too.
        WCW_Color4ub(70, 70, 70, std::min<uint8_t>(e.rgba[3], 170));
        drawGlyphs(e, text, x, y, height);
        WCW_BindTexture(0, e.font->textureId, GL_TEXTURE_2D);
        WCW_Color4ub(e.rgba[0], e.rgba[1], e.rgba[2], e.rgba[3]);
        drawGlyphs(e, text, x, y, height);
    }
    rtPopOrtho();
    WCW_SetLighting(1);
    gl().Enable(GL_DEPTH_TEST);
    WCW_EnableFog(1);
    defaultDrawState();
}

// Entries take this pointer when they are queued, so a later change leaves earlier entries alone.
// The font must live until the queue is drawn; entries queued with null are skipped there.
void rtSetTextQueueFont(const RtTextFont* font) {
    tq().font = font;
}

void rtQueueText(const char* text, float x, float y, uint32_t rgba) {
    TextQueue& q = tq();
    if (!text) return;
    const int length = int(std::strlen(text)) + 1;
    // The length includes the zero, and text that does not fit is dropped whole, never cut.
    if (q.count >= kRtTextQueueEntries || q.used + length > kRtTextQueueBytes) return;
    RtTextEntry& e = q.entries[q.count++];
    e.x = x;
    // Callers give y from the bottom, entries hold it from the top, and drawGlyphs turns it back.
    // At height 720, y = 700 is stored as 20 and the glyph's top lands at 700.
    e.y = float(rtRenderHeight()) - y;
    e.textOffset = q.used;
    // Red is the top byte: 0x11223344 gives 17, 34, 51 and alpha 68.
    e.rgba[0] = uint8_t(rgba >> 24);
    e.rgba[1] = uint8_t(rgba >> 16);
    e.rgba[2] = uint8_t(rgba >> 8);
    e.rgba[3] = uint8_t(rgba);
    e.scaleX = e.scaleY = 1.0f;
    e.font = q.font;
    std::memcpy(q.strings + q.used, text, std::size_t(length));
    q.used += length;
}

int rtTextQueueCount() {
    return tq().count;
}

void rtDrawTextQueue() {
    TextQueue& q = tq();
    // Passing the used size turns on the offset and terminator checks, which the command path
    // switches off with -1.
    rtDrawTextList(q.count, q.entries, q.strings, q.used);
    q.count = q.used = 0;
}

// ---- Render commands 21, 22, 25 ----

void rtSetup2DCmd(void*) {
    rtFrameStatsMark(kRtStageEnd);
    rdrSetup2DRendering();
}

void rtFinish2DCmd(void*) {
    rdrFinish2DRendering();
}

void rtDrawTextListCmd(void* payload) {
    if (!payload) return;
    const auto* bytes = static_cast<const unsigned char*>(payload);
    int32_t count = 0;
    std::memcpy(&count, bytes, sizeof count);
    if (count <= 0) return;
    // The entries follow a 4-byte count: copied out, since their pointers are not aligned there.
    std::vector<RtTextEntry> entries(static_cast<std::size_t>(count));
    std::memcpy(entries.data(), bytes + sizeof count, entries.size() * sizeof(RtTextEntry));
    // Text offsets count from here. With 32-byte entries, as on a 64-bit build, two entries put
    // the strings at 4 + 64 = byte 68.
    const char* strings = reinterpret_cast<const char*>(bytes + sizeof count + entries.size() * sizeof(RtTextEntry));
    rtDrawTextList(count, entries.data(), strings, -1);
}
