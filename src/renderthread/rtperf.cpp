/*
 * Measures drawing speed by redrawing one or two models for a fixed time and writing frames,
 * triangles and seconds into a result record. The command first clears and draws each supplied
 * record once, then resets the cached state and starts the clock. Bits in the record's type choose
 * which state changes come between draws, so runs with different types show what each change
 * costs. The array setup remembers the last vertex and normal pointers in file-level variables,
 * and the reset must run whenever that memory no longer matches what was sent.
 */
#include "renderthread/rtperf.h"

#include "platform/media/glapi.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtcommands.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtshadersets.h"
#include "renderthread/rtstate.h"
#include "renderthread/rtvbo.h"
#include "renderthread/wcw.h"

#include <cmath>
#include <cstring>

namespace {

uint32_t g_secondTexture = 0;
const void* g_vertexPointer = nullptr;
const void* g_normalPointer = nullptr;
const void* g_unitArray[3] = {};

bool texEnvPath() {
    return rdr_caps.chip == kRdrChipTexEnvCombine;
}

bool vbosOn() {
    return (rdr_caps.rdrCapsFlags & kRdrCapsVbo) != 0;
}

// A model's arrays: in buffer mode the record holds offsets into its bound buffers, in memory
// mode addresses; either way the pointer is the record's.
const void* at(const float* p) {
    return p;
}

// With an index buffer bound, GL reads triIndices as an offset into it, otherwise as an address. A
// model without triangles draws nothing.
void drawIndexed(const VBO* v) {
    const int count = v->triCount * 3;
    if (count < 2) return;
    rtDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, v->triIndices);
}

void loadModelView(float z) {
    const float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z};
    float full[16];
    mat3x4To4x4(full, m);
    WCW_LoadModelView(full);
}

void endFrame() {
    rtSwapBuffersCmd(nullptr);
}

}  // namespace

// Rounds up to a multiple of 8, so 1 gives 8 and 9 gives 16; below 1 gives 0. The result is always
// even, so states that alternate on the draw number get equal shares of a frame.
int rtPerfDrawsPerFrame(int d) {
    if (d < 1) return 0;
    return (d + 7) / 8 * 8;
}

void rtPerfSetSecondTexture(uint32_t name) {
    g_secondTexture = name;
}

void rtPerfReset() {
    g_vertexPointer = g_normalPointer = nullptr;
    for (const void*& p : g_unitArray) p = nullptr;
}

// Expands four columns of three into four columns of four by adding the bottom row 0, 0, 0, 1. The
// translation's z moves from in[11] to out[14].
void mat3x4To4x4(float out[16], const float in[12]) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r) out[c * 4 + r] = in[c * 3 + r];
        out[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
    }
}

// Scales in place and returns the old length: (3, 4, 0) becomes (0.6, 0.8, 0) and returns 5. A
// zero vector stays as it is and returns 0, which avoids a division by zero.
float vec3Normalize(float v[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f) {
        const float inverse = 1.0f / length;
        for (int i = 0; i < 3; ++i) v[i] *= inverse;
    }
    return length;
}

void rtPerfBindModelBuffers(const VBO* v) {
    if (!vbosOn()) return;
    WCW_BindBuffer(v->indexBuffer, GL_ELEMENT_ARRAY_BUFFER_ARB);
    WCW_BindBuffer(v->vertexBuffer, GL_ARRAY_BUFFER_ARB);
}

void rtPerfTexCoordArray(const void* pointer, int unit) {
    if (!texEnvPath()) WCW_TexCoordPointer(pointer, unit, 0);
    if (unit >= 0 && unit < 3) g_unitArray[unit] = pointer;
    rtDrawState().texEnvDirty = true;
}

void rtPerfSetupModelArrays(const VBO* v) {
    // Must come before the pointer calls, since GL ties an array pointer to the buffer bound at
    // the time of the call.
    rtPerfBindModelBuffers(v);
    if (v->texCoords1) rtPerfTexCoordArray(at(v->texCoords1), 1);
    rtPerfTexCoordArray(at(v->texCoords0), 0);
    // The same pointers with unchanged arrays need no new calls.
    if (g_vertexPointer != v->positions) {
        WCW_VertexPointer(at(v->positions), 3, 0);
        g_vertexPointer = v->positions;
    }
    if (g_normalPointer != v->normals) {
        WCW_NormalPointer(at(v->normals), 0);
        g_normalPointer = v->normals;
    }
}

void rtPerfTestCmd(void* payload) {
    auto* c = static_cast<RtPerfTestCmd*>(payload);
    auto* record = static_cast<RtPerfTestRecord*>(rtState().perfTestRecord);
    if (!record || !c) return;
    const PlatGlApi& gl = platGl();
    const int d = record->drawsPerFrame;
    int frames = 0;
    gl.ClearColor(0, 0, 0, 0);
    gl.ClearStencil(0);
    gl.ClearDepth(1);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Clamped so that no index goes past the command's records.
    const int count = std::min<int>(c->count, kRtPerfRecords);
    // Last first: record 0 comes last, so model A's arrays stay set.
    for (int i = count - 1; i >= 0; --i) {
        RtDrawRecord* r = rtPerfRecord(c, i);
        const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -900};
        std::memcpy(r->matrix, identity, sizeof identity);
        rtDrawModel(r);
    }
    // The first change of every kind is really sent.
    rtDrawState().blendMode = 0xffffffffu;
    for (GLuint& t : rtDrawState().unitTexture) t = 0;
    rtPerfReset();
    const VBO* a = count > 0 ? rtPerfRecord(c, 0)->vbo : nullptr;
    // With a single record both names mean the same model, so b is null only when a is.
    const VBO* b = count > 1 ? rtPerfRecord(c, 1)->vbo : a;
    record->triangles = 0;
    RtPlatform& p = rtPlatform();
    const double start = p.milliseconds();
    if (!texEnvPath()) {
        for (int unit = 0; unit < std::min(3, rdr_caps.numTexUnits); ++unit) {
            WCW_BindTexture(unit, rtState().defaultTexture, GL_TEXTURE_2D);
            rtDrawState().unitTexture[unit] = rtState().defaultTexture;
        }
    }
    rtDrawState().texEnvDirty = true;
    // Five bits are used: 1 swaps models, 2 changes blending and environment colours, 4 changes
    // vertex programs, and the top two give the number of textures bound, 0 to 3. Type 27 (16 + 8
    // + 2 + 1) thus swaps models, changes blending and binds three units.
    const int type = record->type & 31;
    const int draws = rtPerfDrawsPerFrame(d);
    const bool programs = (rdr_caps.rdrCapsFlags & kRdrCapsVertexPrograms) != 0;
    const uint32_t blends[2] = {kBlendModeMultiply, kBlendModeColorBlendDual};
    static const float kWhite[4] = {1, 1, 1, 1};
    float z = -900.0f;
    // The time is checked only between frames, so the last frame is finished even when it
    // overruns.
    while ((p.milliseconds() - start) / 1000.0 < kRtPerfSeconds) {
        ++frames;
        // Without a model the frame is just a buffer swap, but it still counts.
        for (int k = 0; a && k < draws; ++k) {
            if (type == 0) {
                drawIndexed(a);
                continue;
            }
            z += 0.00001f;
            loadModelView(z);
            if ((type & 4) && programs) {
                WCW_EnableVertexProgram();
                WCW_BindVertexProgram(rtShaderSlots().vertex[11 + (k & 1)]);
            }
            if (type & 2) {
                rtSetBlendMode(blends[k & 1], true);
                WCW_TexEnvColor(0, kWhite);
                WCW_TexEnvColor(1, kWhite);
            }
            const VBO* model = a;
            if (type & 1) {
                model = (k & 1) ? b : a;
                rtPerfSetupModelArrays(model);
            }
            const int units = type / 8;
            for (int unit = 0; unit < units; ++unit) {
                const GLuint name = (k & 1) ? g_secondTexture : rtState().defaultTexture;
                // A zero name is skipped, leaving the unit's previous texture bound.
                if (name) rtTexBindUnit(name, unit);
            }
            drawIndexed(model);
        }
        if (a) {
            if (type == 0) {
                record->triangles += draws * a->triCount;
            } else {
                record->triangles += draws * b->triCount / 2 + draws * a->triCount / 2;
            }
        }
        endFrame();
    }
    record->frames = frames;
    // Uses the real elapsed time, including the overrun; the swap after it is neither timed nor
    // counted.
    record->seconds = float((p.milliseconds() - start) / 1000.0);
    endFrame();
}
