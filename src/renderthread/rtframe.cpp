// The small frame commands.
#include "renderthread/rtframe.h"
#include "core/standin.h"

#include "platform/media/glapi.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtcommands.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtstate.h"
#include "renderthread/wcw.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Carries out the small render commands: clears, projection, viewport, fog, stencil, frame-buffer
// reads and debug shapes. The handlers copy their payload into a local value, then act on GL
// directly or through the WCW calls, or store it in the shared rtState record for other render
// code, such as the filters, to read. Two setters steer later commands: rtSetReadTarget decides
// how rtReadFrameBufferCmd reads, and rtSetDebugViewMatrix places the 3-D shapes, which use an
// identity view until it is called.
const RtReadTarget* g_readTarget = nullptr;
// Made by the first multisampled read and kept; each read gives it new storage of the size needed.
GLuint g_resolveTexture = 0;
GLuint g_imageQuadTexture = 0;
// The size given by the first image command, which is the upper limit for later updates.
int g_imageQuadWidth = 0, g_imageQuadHeight = 0;
// The view matrix the 3-D debug primitives draw with (the lighting block's).
float g_viewMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

const PlatGlApi& gl() {
    return platGl();
}

// Copies the bytes, so the payload needs no alignment, and a null payload gives a zeroed value. T
// must be trivially copyable. With T = void* it reads a pointer stored in the payload, not the
// payload's own address.
template <typename T>
T payloadAs(const void* payload) {
    T value{};
    if (payload) std::memcpy(&value, payload, sizeof value);
    return value;
}

// Alpha is the top byte: 0x80FF0000 is red 255 with alpha 128.
void color(uint32_t argb) {
    WCW_Color4ub(GLubyte(argb >> 16), GLubyte(argb >> 8), GLubyte(argb), GLubyte(argb >> 24));
}

// The debug shapes send colours and positions but no texture coordinates, so the default texture
// replaces whatever an earlier draw left bound.
void primitiveSetup() {
    WCW_BindTexture(0, rtState().defaultTexture, GL_TEXTURE_2D);
    if (rdr_caps.chip == kRdrChipTexEnvCombine && VTR_HOOK_INSTALLED(rtHooks(), applyTexEnv)) rtHooks().applyTexEnv();
}

// The view matrix, the plain vertex-colour set-up and fog off; the primitive asks for fog again
// when it is drawn.
void view3DSetup() {
    WCW_LoadModelView(g_viewMatrix);
    VTR_CALL_HOOK(rtHooks(), plainColorSetup);
    WCW_EnableFog(0);
}

// The camera position of a rigid view matrix: minus the transposed rotation times the translation.
void cameraPosition(float out[3]) {
    const float* m = g_viewMatrix;
    // With no rotation and a translation of (0, 0, -10), the third component is -(1 * -10) = 10,
    // so the camera is at (0, 0, 10). A matrix with scale in it would give a wrong position.
    for (int c = 0; c < 3; ++c) out[c] = -(m[c * 4] * m[12] + m[c * 4 + 1] * m[13] + m[c * 4 + 2] * m[14]);
}

// Moves a point 0.05 units towards the camera, so that a line lying on a surface passes the depth
// test in front of it. With the camera at (0, 0, 10), the origin becomes (0, 0, 0.05). A point
// exactly at the camera has no direction and stays put.
void pullTowards(float p[3], const float camera[3]) {
    float d[3] = {camera[0] - p[0], camera[1] - p[1], camera[2] - p[2]};
    float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length > 0.0f) for (float& v : d) v /= length;
    for (int i = 0; i < 3; ++i) p[i] += d[i] * 0.05f;
}

// Every kind but RGB takes four bytes: RGBA, 32-bit depth as integer or float, and packed depth
// with stencil.
int bytesPerPixel(int32_t kind) {
    return kind == kRtReadRgb ? 3 : 4;
}

// GL refuses glReadPixels on a multisampled frame-buffer object, so the pixels go through a
// single-sampled texture filled by the read target's callback. The caller has already checked that
// g_readTarget is set and the size is positive.
void readMultisampled(const RtReadFrameBufferCmd& c) {
    const PlatGlApi& api = gl();
    if (c.kind < kRtReadRgb || c.kind > kRtReadDepthFloat) return;
    if (!g_resolveTexture) api.GenTextures(1, &g_resolveTexture);
    WCW_EnableTexTarget(0, GL_TEXTURE_2D);
    WCW_BindTexture(0, g_resolveTexture, GL_TEXTURE_2D);
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Relies on the order of the kinds: the colour kinds must stay below kRtReadDepthUint, and the
    // depth and stencil kinds from there on.
    const bool depth = c.kind >= kRtReadDepthUint;
    GLint internal = c.kind == kRtReadRgb ? GL_RGB8 : GL_RGBA8;
    GLenum format = c.kind == kRtReadRgb ? GL_RGB : GL_RGBA;
    GLenum type = GL_UNSIGNED_BYTE;
    if (depth) {
        internal = GLint(g_readTarget->depthInternalFormat);
        format = g_readTarget->depthFormat;
        type = g_readTarget->depthType;
    }
    const int fullWidth = c.x + c.width, fullHeight = c.y + c.height;
    // Sized from the origin so that pixels keep their frame-buffer coordinates: a 100 x 50
    // rectangle at (10, 20) makes a 110 x 70 texture.
    api.TexImage2D(GL_TEXTURE_2D, 0, internal, fullWidth, fullHeight, 0, format, type, nullptr);
    if (g_readTarget->copyToBoundTexture) g_readTarget->copyToBoundTexture(c.x, c.y, c.width, c.height, depth);
    // Bound again because the read below needs this texture, whatever the callback left bound.
    WCW_BindTexture(0, g_resolveTexture, GL_TEXTURE_2D);
    // The texture holds (x + width) x (y + height) pixels; the caller's buffer only the
    // rectangle, so the level goes to scratch memory and the rectangle is copied out.
    const std::size_t pixel = std::size_t(bytesPerPixel(c.kind));
    std::vector<unsigned char> scratch(std::size_t(fullWidth) * std::size_t(fullHeight) * pixel);
    GLenum readFormat = format, readType = type;
    if (c.kind == kRtReadDepthUint) readFormat = GL_DEPTH_COMPONENT, readType = GL_UNSIGNED_INT;
    if (c.kind == kRtReadDepthFloat) readFormat = GL_DEPTH_COMPONENT, readType = GL_FLOAT;
    if (c.kind == kRtReadStencilUint) readFormat = GL_DEPTH_STENCIL_EXT, readType = GL_UNSIGNED_INT_24_8_EXT;
    api.GetTexImage(GL_TEXTURE_2D, 0, readFormat, readType, scratch.data());
    auto* out = static_cast<unsigned char*>(c.destination);
    const std::size_t row = std::size_t(c.width) * pixel;
    for (int y = 0; y < c.height; ++y) {
        // Skips the rows below the rectangle and the pixels left of it. For that rectangle in
        // RGBA, row 0 starts at (20 * 110 + 10) * 4 = byte 8840.
        const unsigned char* from = scratch.data() + (std::size_t(c.y + y) * std::size_t(fullWidth) + std::size_t(c.x)) * pixel;
        std::memcpy(out + std::size_t(y) * row, from, row);
    }
    if (c.kind == kRtReadStencilUint) {
        // Packed depth and stencil: the stencil is the low byte.
        auto* words = static_cast<uint32_t*>(c.destination);
        for (int i = 0; i < c.width * c.height; ++i) words[i] &= 0xffu;
    }
}

}  // namespace

RtState& rtState() {
    static RtState state;
    return state;
}

// Keeps the pointer, not a copy, so the target must outlive its use here. With null or a single
// sample, reads go straight to glReadPixels.
void rtSetReadTarget(const RtReadTarget* target) {
    g_readTarget = target;
}

void rtClearCmd(void* payload) {
    const int32_t flags = payloadAs<int32_t>(payload);
    const PlatGlApi& api = gl();
    GLbitfield mask = 0;
    if (flags & kRtClearStencil) {
        api.ClearStencil(0);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (flags & kRtClearDepth) {
        api.ClearDepth((flags & kRtClearDepthToZero) ? 0.0 : 1.0);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    // Changes the clear colour even when colour is not cleared now, and it stays for later clears
    // until another command sets it.
    if (flags & kRtClearSetBlack) api.ClearColor(0, 0, 0, 0);
    if (flags & kRtClearColor) mask |= GL_COLOR_BUFFER_BIT;
    // The clear obeys the scissor rectangle of rtSetViewportCmd and the colour mask of
    // rtColorMaskCmd. Without any buffer flag the mask is 0 and nothing is cleared.
    api.Clear(mask);
}

// Unlike the handlers that use payloadAs, this one needs a payload of 16 floats and does not
// accept null. A copy goes to savedProjection, and model-view is left as the current matrix mode.
void rtSetProjectionCmd(void* payload) {
    float m[16];
    std::memcpy(m, payload, sizeof m);
    WCW_LoadProjection(m);
    std::memcpy(rtState().savedProjection, m, sizeof m);
    gl().MatrixMode(GL_MODELVIEW);
}

void rtSetViewportCmd(void* payload) {
    const auto c = payloadAs<RtViewportCmd>(payload);
    const PlatGlApi& api = gl();
    api.Viewport(c.x, c.y, c.width, c.height);
    rtState().viewportWidth = c.width;
    rtState().viewportHeight = c.height;
    // glClear ignores the viewport but obeys the scissor, so this flag decides whether later
    // clears stay inside the rectangle.
    if (c.scissor) {
        api.Enable(GL_SCISSOR_TEST);
        api.Scissor(c.x, c.y, c.width, c.height);
    } else {
        api.Disable(GL_SCISSOR_TEST);
    }
}

void rtSetFogCmd(void* payload) {
    const auto c = payloadAs<RtFogCmd>(payload);
    WcwFog* fog = wcwCurrentFog();
    const PlatGlApi& api = gl();
    if (fog->mode != float(GL_LINEAR)) {
        fog->mode = float(GL_LINEAR);
        api.Fogf(GL_FOG_MODE, float(GL_LINEAR));
    }
    if (rdr_caps.chip & kRdrChipNv1x) api.Fogi(GL_FOG_DISTANCE_MODE_NV, GL_EYE_RADIAL_NV);
    // Taken before WCW_EnableFog below, so it tells whether fog was off when the command arrived.
    // On these chips the new range is then only noted in the saved fields and GL is left alone.
    const bool hidden = fog->enabled == 0 && (rdr_caps.chip & kRdrChipArbFp);
    auto apply = [&](float value, float& saved, float& current, GLenum which) {
        if (hidden) {
            saved = value;
        } else if (value != saved) {
            saved = current = value;
            api.Fogf(which, value);
        }
    };
    apply(c.start, fog->savedStart, fog->start, GL_FOG_START);
    apply(c.end, fog->savedEnd, fog->end, GL_FOG_END);
    // A start beyond 1000000 is how a command turns fog off: 500 enables it, 2000000 disables it.
    WCW_EnableFog(c.start <= 1000000.0f ? 1 : 0);
    if (c.flags & kRtFogColorValid) {
        const float rgb[3] = {c.red, c.green, c.blue};
        WCW_FogColor(rgb);
    }
}

void rtSetClearColorCmd(void* payload) {
    const auto c = payloadAs<RtClearColorCmd>(payload);
    // Alpha is fixed at 1 here, while rtClearCmd's black has alpha 0.
    gl().ClearColor(c.red, c.green, c.blue, 1.0f);
}

// The destination must hold width x height pixels, of 3 bytes for RGB and 4 for the other kinds.
// An unknown kind leaves it untouched.
void rtReadFrameBufferCmd(void* payload) {
    const auto c = payloadAs<RtReadFrameBufferCmd>(payload);
    if (!c.destination || c.width <= 0 || c.height <= 0) return;
    if (g_readTarget && g_readTarget->samples > 1) {
        readMultisampled(c);
        return;
    }
    GLenum format = 0, type = 0;
    switch (c.kind) {
    case kRtReadRgb: format = GL_RGB, type = GL_UNSIGNED_BYTE; break;
    case kRtReadRgba: format = GL_RGBA, type = GL_UNSIGNED_BYTE; break;
    case kRtReadDepthUint: format = GL_DEPTH_COMPONENT, type = GL_UNSIGNED_INT; break;
    case kRtReadStencilUint: format = GL_STENCIL_INDEX, type = GL_UNSIGNED_INT; break;
    case kRtReadDepthFloat: format = GL_DEPTH_COMPONENT, type = GL_FLOAT; break;
    default: return;
    }
    // Rows of three bytes are not padded to four: the caller's buffer is width x height pixels.
    gl().PixelStorei(GL_PACK_ALIGNMENT, 1);
    // An RGB row 5 pixels wide takes 15 bytes; with GL's default alignment of 4 it would take 16
    // and overrun the buffer.
    gl().ReadPixels(c.x, c.y, c.width, c.height, format, type, c.destination);
}

void rtDrawImageQuadCmd(void* payload) {
    const auto c = payloadAs<RtImageQuadCmd>(payload);
    const PlatGlApi& api = gl();
    if (!g_imageQuadTexture) {
        api.GenTextures(1, &g_imageQuadTexture);
        WCW_BindTexture(0, g_imageQuadTexture, GL_TEXTURE_2D);
        api.TexImage2D(GL_TEXTURE_2D, 0, 3, c.width, c.height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        // The texture has one level, and this limit keeps it complete for GL.
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        g_imageQuadWidth = c.width;
        g_imageQuadHeight = c.height;
    }
    WCW_BindTexture(0, g_imageQuadTexture, GL_TEXTURE_2D);
    // The texture's size is the first command's: a later image only fills what fits.
    if (c.update && c.pixels && c.width <= g_imageQuadWidth && c.height <= g_imageQuadHeight)
        api.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, c.width, c.height, GL_RGBA, GL_UNSIGNED_BYTE, c.pixels);
    // Culling is off because the quad's winding depends on how the four edges are ordered. It is
    // turned on afterwards without asking what it was before.
    api.Disable(GL_CULL_FACE);
    WCW_LoadModelViewIdentity();
    WCW_EnableTexTarget(0, GL_TEXTURE_2D);
    WCW_Color4ub(255, 255, 255, 255);
    api.Begin(GL_QUADS);
    // t is 1 at the bottom edge and 0 at the top, so the image's first row of pixels appears at
    // the top.
    api.TexCoord2f(1, 1);
    api.Vertex2f(float(c.right), float(c.bottom));
    api.TexCoord2f(0, 1);
    api.Vertex2f(float(c.left), float(c.bottom));
    api.TexCoord2f(0, 0);
    api.Vertex2f(float(c.left), float(c.top));
    api.TexCoord2f(1, 0);
    api.Vertex2f(float(c.right), float(c.top));
    api.End();
    api.Enable(GL_CULL_FACE);
}

// The colours do not follow the vertex order. Where y2 is the upper edge, color1 and color2 are
// the top left and right, and color3 and color4 the bottom left and right. All corners use z1.
void rtDrawQuad2DCmd(void* payload) {
    const auto p = payloadAs<RtDebugPrimitive>(payload);
    primitiveSetup();
    const PlatGlApi& api = gl();
    api.Begin(GL_QUADS);
    color(p.color3);
    api.Vertex3f(p.x1, p.y1, p.z1);
    color(p.color1);
    api.Vertex3f(p.x1, p.y2, p.z1);
    color(p.color2);
    api.Vertex3f(p.x2, p.y2, p.z1);
    color(p.color4);
    api.Vertex3f(p.x2, p.y1, p.z1);
    api.End();
}

void rtDrawLine2DCmd(void* payload) {
    const auto p = payloadAs<RtDebugPrimitive>(payload);
    primitiveSetup();
    const PlatGlApi& api = gl();
    api.Begin(GL_LINES);
    color(p.color1);
    api.Vertex3f(p.x1, p.y1, p.z1);
    color(p.color2);
    api.Vertex3f(p.x2, p.y2, p.z2);
    api.End();
}

// view3DSetup loads the same matrix that cameraPosition reads, so the pull is towards the eye the
// line is seen from. Fog is switched on at the end, whatever it was before.
void rtDrawLine3DCmd(void* payload) {
    auto p = payloadAs<RtDebugPrimitive>(payload);
    primitiveSetup();
    view3DSetup();
    float camera[3];
    cameraPosition(camera);
    float a[3] = {p.x1, p.y1, p.z1}, b[3] = {p.x2, p.y2, p.z2};
    pullTowards(a, camera);
    pullTowards(b, camera);
    const PlatGlApi& api = gl();
    api.LineWidth(p.width);
    WCW_SetBlendBase(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    api.Begin(GL_LINE_LOOP);
    color(p.color1);
    api.Vertex3f(a[0], a[1], a[2]);
    color(p.color2);
    api.Vertex3f(b[0], b[1], b[2]);
    api.End();
    WCW_EnableFog(1);
}

// Corners are used as given, without the pull that lines get, so a line along the triangle's edge
// shows in front of it. Culling is off while drawing, so both sides are visible.
void rtDrawTriangle3DCmd(void* payload) {
    const auto p = payloadAs<RtDebugPrimitive>(payload);
    primitiveSetup();
    view3DSetup();
    const PlatGlApi& api = gl();
    WCW_SetBlendBase(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    api.Disable(GL_CULL_FACE);
    api.Begin(GL_TRIANGLES);
    color(p.color1);
    api.Vertex3f(p.x1, p.y1, p.z1);
    color(p.color2);
    api.Vertex3f(p.x2, p.y2, p.z2);
    color(p.color3);
    api.Vertex3f(p.x3, p.y3, p.z3);
    api.End();
    api.Enable(GL_CULL_FACE);
    WCW_EnableFog(1);
}

void rtSetPerfTestResultCmd(void* payload) {
    // The payload carries a pointer and only that is stored, so the record it points to must stay
    // alive while rtState holds it.
    rtState().perfTestRecord = payloadAs<void*>(payload);
}

void rtSetStencilCmd(void* payload) {
    const auto c = payloadAs<RtStencilCmd>(payload);
    if (!c.enable) {
        WCW_DisableStencil();
        return;
    }
    WCW_EnableStencil();
    WCW_StencilFunc(GL_ALWAYS, c.reference, ~0u);
    // Mode 1 writes the reference where the stencil and depth tests pass. Mode 2 adds one whether
    // they pass or fail, stopping at the largest value. Any other mode keeps the operation set
    // before.
    if (c.mode == 1) WCW_StencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    else if (c.mode == 2) WCW_StencilOp(GL_INCR, GL_INCR, GL_INCR);
}

void rtCgfxDrawAtlasCmd(void* payload) {
    if (rtState().passType == 8 && VTR_HOOK_INSTALLED(rtHooks(), cgfxDrawAtlas)) rtHooks().cgfxDrawAtlas(payloadAs<void*>(payload));
}

// The payload is a 4-byte count followed by four floats per plane, so a count of 2 reads 32 bytes
// after it. Planes beyond the count stay zero.
void rtSetClipPlanesCmd(void* payload) {
    RtClipPlanesCmd c{};
    const int32_t count = payloadAs<int32_t>(payload) & 7;
    c.count = count;
    if (count) std::memcpy(c.planes, static_cast<const char*>(payload) + sizeof(int32_t), sizeof(float) * 4 * std::size_t(count));
    WCW_SetClipPlanes(count, c.planes);
}

void rtSetFrameSettingsCmd(void* payload) {
    const auto c = payloadAs<RtFrameSettingsCmd>(payload);
    // The filters pick their copy as frameNumber modulo the number of copies; the unsigned type
    // keeps that index from going negative.
    rtState().frameNumber = uint32_t(c.frameNumber);
    rtState().frameSettings = c.settings;
}

void rtSetMaxAnisotropyCmd(void* payload) {
    rtState().maxAnisotropy = payloadAs<int32_t>(payload);
}

// The payload's sense is inverted: nonzero stops colour writes, zero or a null payload allows
// them. Bit 0x100 of lightingFlags mirrors the state and must change together with the mask.
void rtColorMaskCmd(void* payload) {
    const int32_t off = payloadAs<int32_t>(payload);
    const GLboolean m = off == 0 ? GL_TRUE : GL_FALSE;
    gl().ColorMask(m, m, m, m);
    if (off) rtState().lightingFlags |= 0x100u;
    else rtState().lightingFlags &= ~0x100u;
}

// Copies a whole record without a null check, so the payload must be at least as large as
// grabRecord.
void rtSetGrabRecordCmd(void* payload) {
    std::memcpy(&rtState().grabRecord, payload, sizeof rtState().grabRecord);
}

void rtSetReflectionParamsCmd(void* payload) {
    std::memcpy(&rtState().reflectionParams, payload, sizeof rtState().reflectionParams);
}

void rtSetPreserveAlphaCmd(void* payload) {
    rtState().preserveAlpha = payloadAs<int32_t>(payload);
}

// Copies the matrix, so the caller may reuse its array. It must be column-major and rigid, with
// the translation in elements 12 to 14, as cameraPosition reads it.
void rtSetDebugViewMatrix(const float view[16]) {
    std::memcpy(g_viewMatrix, view, sizeof g_viewMatrix);
}
