// Quad batches on the render thread.
#include "renderthread/rtquads.h"

#include "core/standin.h"
#include "platform/media/glapi.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtcommands.h"
#include "renderthread/rthooks.h"
#include "renderthread/wcw.h"

#include <cstring>
#include <vector>

namespace {

// Zero until the first cube-face record is drawn. After that the same texture serves all later
// ones.
GLuint g_scratch = 0;

const PlatGlApi& gl() {
    return platGl();
}

// GL numbers the six face targets consecutively from positive X to negative Z, so one range test
// covers them all. GL_TEXTURE_2D lies outside that range.
bool cubeFace(int32_t target) {
    return target >= int32_t(GL_TEXTURE_CUBE_MAP_POSITIVE_X) && target <= int32_t(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z);
}

// The quads sample an ordinary 2-D texture, so a cube face is read back to client memory and
// uploaded again into the scratch texture. Cube faces are square, so the width alone sizes the
// buffer: 64 texels wide gives 64 * 64 * 4 = 16384 bytes. Both transfers are skipped when the
// width comes back as zero.
void bindFaceCopy(const QuadRecord& r) {
    const PlatGlApi& api = gl();
    WCW_BindTexture(0, GLuint(r.texture), GL_TEXTURE_CUBE_MAP);
    GLint w = 0;
    api.GetTexLevelParameteriv(GLenum(r.target), 0, GL_TEXTURE_WIDTH, &w);
    std::vector<uint8_t> image(std::size_t(w > 0 ? w : 0) * std::size_t(w > 0 ? w : 0) * 4);
    if (!image.empty()) api.GetTexImage(GLenum(r.target), 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    WCW_BindTexture(0, 0, GL_TEXTURE_CUBE_MAP);
    if (!g_scratch) {
        api.GenTextures(1, &g_scratch);
        WCW_BindTexture(0, g_scratch, GL_TEXTURE_2D);
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Needed even just after creation, because this call also records the texture for the blend
    // layer. It must precede the upload, which writes to whatever is bound.
    rtTexBindUnit(g_scratch, 0);
    if (!image.empty()) api.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, w, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
}

bool fixedFunction() {
    return rdr_caps.chip == kRdrChipTexEnvCombine;
}

// Both buffer bindings are cleared first because GL would otherwise read these client addresses as
// offsets into a buffer. GL fetches the vertices only when drawing, so the memory must stay valid
// until the last draw before arraysOff.
void arraysOn(const QuadVertex* vertices) {
    WCW_BindBuffer(0, GL_ARRAY_BUFFER_ARB);
    WCW_BindBuffer(0, GL_ELEMENT_ARRAY_BUFFER_ARB);
    WCW_EnableArray(kWcwArrayVertex);
    WCW_EnableArray(kWcwArrayColor);
    if (!fixedFunction()) WCW_EnableArray(kWcwArrayTexCoord0);
    const auto* base = reinterpret_cast<const uint8_t*>(vertices);
    WCW_VertexPointer(base, 3, int(sizeof(QuadVertex)));
    gl().ColorPointer(4, GL_UNSIGNED_BYTE, GLsizei(sizeof(QuadVertex)), base + 12);
    // Recorded as well: on the fixed-function path the texture-environment program sets the
    // unit's coordinates from the recorded pointer.
    rtTexCoordPointer(base + 16, 0, int(sizeof(QuadVertex)));
}

// Also turns the scissor test off, so the last record's rectangle cannot clip later commands.
void arraysOff() {
    WCW_DisableArray(kWcwArrayVertex);
    WCW_DisableArray(kWcwArrayColor);
    WCW_DisableArray(kWcwArrayTexCoord0);
    gl().Disable(GL_SCISSOR_TEST);
}

}  // namespace

// Expects arraysOn to have run. The return value is what the list command adds to reach the next
// record's vertices: a record of 3 quads starting at vertex 8 draws vertices 8 to 19 and returns
// 12. A zero or negative quad count draws nothing and returns 0, so the running position never
// moves backwards.
int rtDrawQuadRecordBody(const QuadRecord& r, int firstVertex) {
    const PlatGlApi& api = gl();
    // Through the blend layer, which records unit 0's texture for the texture-environment
    // program (it rebinds the recorded one before drawing).
    if (cubeFace(r.target)) bindFaceCopy(r);
    else if (r.texture) rtTexBindUnit(GLuint(r.texture), 0);
    else WCW_BindTexture(0, 0, GL_TEXTURE_2D);
    // Both branches set the state, so a record without the flag does not inherit the previous
    // record's rectangle.
    if (r.flags & kQuadScissor) {
        api.Enable(GL_SCISSOR_TEST);
        api.Scissor(r.scissor[0], r.scissor[1], r.scissor[2], r.scissor[3]);
    } else {
        api.Disable(GL_SCISSOR_TEST);
    }
    WCW_EnableBlend();
    WCW_BlendFunc((r.flags & kQuadAdditive) ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    if (fixedFunction() && VTR_HOOK_INSTALLED(rtHooks(), applyTexEnv)) rtHooks().applyTexEnv();
    const int count = r.quadCount > 0 ? r.quadCount * 4 : 0;
    if (count) api.DrawArrays(GL_QUADS, firstVertex, count);
    return count;
}

uint32_t rtQuadScratchTexture() {
    return g_scratch;
}

// Makes no GL call: the name is only forgotten, and the next cube-face record generates a new one.
void rtQuadsReset() {
    g_scratch = 0;
}

uint32_t glTryCreateRenderbuffer(uint32_t internalFormat, int width, int height) {
    const PlatGlApi& api = gl();
    GLuint name = 0;
    api.GenRenderbuffersEXT(1, &name);
    GLint old = 0;
    // The caller's binding is saved here and put back on success and failure alike.
    api.GetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &old);
    api.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, name);
    // Errors raised earlier are drained first, otherwise the check after the allocation would
    // blame them on it.
    while (api.GetError() != GL_NO_ERROR) {
    }
    api.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, internalFormat, width, height);
    const GLenum error = api.GetError();
    api.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, GLuint(old));
    if (error != GL_NO_ERROR) {
        api.DeleteRenderbuffersEXT(1, &name);
        return 0;
    }
    return name;
}

// Success is judged only by the error raised by the allocation. Unlike the renderbuffer version,
// it does not restore the earlier binding: the target is left with texture 0 bound.
uint32_t glTryCreateTexture(uint32_t target, int internalFormat, int width, int height, uint32_t format, uint32_t type,
                            const void* data) {
    const PlatGlApi& api = gl();
    GLuint name = 0;
    api.GenTextures(1, &name);
    WCW_BindTexture(0, name, target);
    // Only level 0 is ever supplied, and GL's default minifying filter expects mipmaps. Capping
    // the chain at level 0 keeps the texture complete.
    api.TexParameteri(target, GL_TEXTURE_MAX_LEVEL, 0);
    while (api.GetError() != GL_NO_ERROR) {
    }
    api.TexImage2D(target, 0, internalFormat, width, height, 0, format, type, data);
    const GLenum error = api.GetError();
    WCW_BindTexture(0, 0, target);
    if (error != GL_NO_ERROR) {
        api.DeleteTextures(1, &name);
        return 0;
    }
    return name;
}

void glSetTextureSampling(uint32_t target, uint32_t texture, int minFilter, int magFilter, int wrapS, int wrapT) {
    const PlatGlApi& api = gl();
    WCW_BindTexture(0, texture, target);
    api.TexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    api.TexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
    api.TexParameteri(target, GL_TEXTURE_WRAP_S, wrapS);
    api.TexParameteri(target, GL_TEXTURE_WRAP_T, wrapT);
    WCW_BindTexture(0, 0, target);
}

void rtDrawQuadRecordCmd(void* payload) {
    if (!payload) return;
    QuadRecord r;
    std::memcpy(&r, payload, sizeof r);
    const auto* vertices = reinterpret_cast<const QuadVertex*>(static_cast<const uint8_t*>(payload) + sizeof r);
    const PlatGlApi& api = gl();
    api.Disable(GL_DEPTH_TEST);
    WCW_DepthMask(GL_FALSE);
    arraysOn(vertices);
    rtDrawQuadRecordBody(r, 0);
    arraysOff();
    // Puts the ordinary blend pair back. A record without the additive flag has already left it
    // set.
    if (r.flags & kQuadAdditive) WCW_BlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    WCW_DepthMask(GL_TRUE);
}

void rtDrawQuadRecordsCmd(void* payload) {
    if (!payload) return;
    const auto* bytes = static_cast<const uint8_t*>(payload);
    QuadListHead head;
    std::memcpy(&head, bytes, sizeof head);
    // A negative count would become a huge offset once converted to size_t in the vertex address
    // below.
    if (head.recordCount < 0) return;
    const auto* records = reinterpret_cast<const QuadRecord*>(bytes + sizeof head);
    // With two records the vertices start at byte 12 + 2 * 32 = 76.
    const auto* vertices = reinterpret_cast<const QuadVertex*>(bytes + sizeof head + std::size_t(head.recordCount) * sizeof(QuadRecord));
    const PlatGlApi& api = gl();
    if (head.flags & kQuadListDepthTest) api.Enable(GL_DEPTH_TEST);
    else api.Disable(GL_DEPTH_TEST);
    // The mask is touched only when the flag is absent, and the same test restores it at the end.
    if (!(head.flags & kQuadListDepthWrites)) WCW_DepthMask(GL_FALSE);
    arraysOn(vertices);
    int first = 0;
    for (int i = 0; i < head.recordCount; ++i) {
        QuadRecord r;
        std::memcpy(&r, records + i, sizeof r);
        first += rtDrawQuadRecordBody(r, first);
    }
    arraysOff();
    // Unconditional, since the last record drawn may have been additive.
    WCW_BlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    if (!(head.flags & kQuadListDepthWrites)) WCW_DepthMask(GL_TRUE);
}
