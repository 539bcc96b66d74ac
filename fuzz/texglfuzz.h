// Shared by the texture fuzz programs: an inline render queue over a GL table that only counts
// its calls and touches every byte an image call would read, so that a read past the payload
// stops the run.
#pragma once

#include "renderthread/rtcaps.h"
#include "renderthread/rtmipmap.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rttexture.h"
#include "support/glrecord/glrecord.h"

#include <cstddef>
#include <cstdint>

#include "fuzzutil.h"
#include "system/error.h"

namespace fuzz {

inline volatile uint8_t g_touched = 0;

inline void touch(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    if (data && size) g_touched = uint8_t(p[0] ^ p[size - 1]);
}

inline size_t plainBytes(GLsizei w, GLsizei h, GLenum format, GLenum type) {
    size_t texel;
    switch (type) {
    case GL_UNSIGNED_SHORT_1_5_5_5_REV:
    case GL_UNSIGNED_SHORT_4_4_4_4_REV: texel = 2; break;
    default: texel = format == GL_BGRA ? 4 : format == GL_BGR ? 3 : size_t(rtComponentsForFormat(format));
    }
    return size_t(w) * size_t(h) * texel * (type == GL_FLOAT ? 4 : 1);
}

inline void startCountingGl() {
    static PlatGlRecorder recorder;
    recorder.keepCalls = false;
    recorder.backing.TexImage2D = [](GLenum, GLint, GLint, GLsizei w, GLsizei h, GLint border, GLenum f, GLenum t,
                                     const void* d) {
        check(border == 0);
        touch(d, plainBytes(w, h, f, t));
    };
    recorder.backing.CompressedTexImage2DARB = [](GLenum, GLint, GLenum f, GLsizei w, GLsizei h, GLint, GLsizei size,
                                                  const void* d) {
        check(size_t(size) == rtTexLevelBytes(f, w, h));
        touch(d, size_t(size));
    };
    recorder.backing.TexSubImage2D = [](GLenum, GLint, GLint, GLint, GLsizei w, GLsizei h, GLenum f, GLenum t,
                                        const void* d) { touch(d, plainBytes(w, h, f, t)); };
    recorder.backing.CompressedTexSubImage2DARB = [](GLenum, GLint, GLint, GLint, GLsizei w, GLsizei h, GLenum f,
                                                     GLsizei size, const void* d) {
        check(size_t(size) == rtTexLevelBytes(f, w, h));
        touch(d, size_t(size));
    };
    recorder.backing.GetIntegerv = [](GLenum name, GLint* out) {
        *out = name == GL_MAX_TEXTURE_SIZE ? 2048 : name == GL_UNPACK_ALIGNMENT || name == GL_PACK_ALIGNMENT ? 1 : 0;
    };
    platGlRecordStart(&recorder);
    rdr_caps.numTexUnits = 4;
    rdrCreateQueue(1 << 16);
    rdrSetThreaded(false);
}

// Once per program: quiet reports and the counting GL with its inline queue.
inline void setUpTextureFuzz() {
    static const bool done = [] {
        errorSetCallback(quiet);
        quietConsole();
        startCountingGl();
        return true;
    }();
    (void)done;
}

}  // namespace fuzz
