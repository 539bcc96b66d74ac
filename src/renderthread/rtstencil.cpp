// Shadow volumes: welding and edge flags are built once per model (quadratic, but only at the
// first cast); each volume is rebuilt per draw into static scratch without allocation.
#include "renderthread/rtstencil.h"
#include "renderthread/rtstats.h"

#include "platform/media/glapi.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtfilter.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtlighting.h"
#include "renderthread/rtstate.h"
#include "renderthread/rttexenv.h"
#include "renderthread/rtvbo.h"
#include "renderthread/wcw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Compared with squared distances, so no root is needed: positions up to 0.000005 apart become one
// vertex.
constexpr float kWeldDistanceSq = 2.5e-11f;
constexpr float kCoplanarSq = 0.000001f;
// How far the near cap is moved along the light, in model units, so that it does not lie on the
// caster's own surface.
constexpr float kNearPush = 0.1f;

// One buffer serves every volume, so a build overwrites the last one and a volume must be drawn
// before the next is built.
struct Scratch {
    float vertices[kStencilVolumeVertices][3];
    int32_t indices[kStencilVolumeIndices];
    int used = 0;
    uint8_t colours[kStencilVolumeColours];
    bool coloursMade = false;
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

const PlatGlApi& gl() {
    return platGl();
}

float distSq(const float* a, const float* b) {
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}

// Cross product of two consecutive edges, so the winding picks the side: (0,0,0), (1,0,0), (0,1,0)
// gives (0,0,1). A triangle without area keeps the zero vector instead of dividing by zero.
void faceNormal(const float* w0, const float* w1, const float* w2, float out[3]) {
    const float a[3] = {w1[0] - w0[0], w1[1] - w0[1], w1[2] - w0[2]};
    const float b[3] = {w2[0] - w1[0], w2[1] - w1[1], w2[2] - w1[2]};
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
    const float len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    if (len > 0) {
        for (int k = 0; k < 3; ++k) out[k] /= len;
    }
}

// The zero fill matters: the weld count and the edge flags start from it. An empty request still
// asks for one element, because calloc may return null for zero.
template <typename T>
T* allocArray(std::size_t count) {
    return static_cast<T*>(calloc(count ? count : 1, sizeof(T)));
}

// Whether some other triangle holds the reversed edge (b, a) and faces the same way.
bool coplanarNeighbour(const StencilShadowData* d, int tri, int a, int b) {
    for (int t = 0; t < d->triCount; ++t) {
        if (t == tri) continue;
        for (int j = 0; j < 3; ++j) {
            // Two triangles wound alike walk their shared edge in opposite directions, so the
            // neighbour must hold b followed by a.
            if (d->cornerWeld[3 * t + j] != b || d->cornerWeld[3 * t + (j + 1) % 3] != a) continue;
            if (distSq(d->faceNormals + 3 * t, d->faceNormals + 3 * tri) <= kCoplanarSq) return true;
        }
    }
    // An edge without a partner, such as the rim of an open sheet, also ends here and so stays
    // able to bound a volume.
    return false;
}

// The sides of each edge in the two facings, as corner choices: 0..2 near (e, f, g), 3..5 far.
struct EdgeSides {
    int away[6], toward[6];
};
// Each row is the two triangles of one side wall. For e-f turned away they are (e, f, far f) and
// (far f, far e, e); the toward row is the same pair with its winding reversed, so the wall faces
// outward in both cases.
constexpr EdgeSides kEdgeSides[3] = {
    {{0, 1, 4, 4, 3, 0}, {4, 1, 0, 0, 3, 4}},  // e-f
    {{1, 2, 5, 5, 4, 1}, {5, 2, 1, 1, 4, 5}},  // f-g
    {{2, 0, 3, 3, 5, 2}, {3, 0, 2, 2, 5, 3}},  // g-e
};

// Must count exactly what stencilShadowBuildVolume emits, since it is the only bounds check on the
// index scratch. Two caps take 6 indices and each flagged edge 6 more: a lone triangle with three
// flagged edges needs 24.
int volumeIndexCount(const StencilShadowData* d) {
    int count = 0;
    for (int t = 0; t < d->triCount; ++t) {
        count += 6;
        for (int e = 0; e < 3; ++e) {
            if (d->edgeFlags[t] & (1u << e)) count += 6;
        }
    }
    return count;
}

// With iamanartist set, outside edit and wireframe mode, even frames reject equal depth. A surface
// drawn again at exactly the same depth then shows on odd frames only, which makes it flicker.
void setDefaultDepthFunc() {
    const RtSettings& s = rtSettings();
    const bool artist = s.iamanartist && *s.iamanartist && !(s.editMode && *s.editMode) &&
                        !(s.wireframe && *s.wireframe) && !(rtState().frameNumber & 1);
    gl().DepthFunc(artist ? GL_LESS : GL_LEQUAL);
}

// The index pointer is main memory, so no element buffer may be bound, and the caller must have
// set the vertex pointer to the same scratch.
void drawVolume(int indexCount) {
    gl().DrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, scratch().indices);
}

// Draws the volume itself in a translucent colour ahead of the stencil passes. It puts back
// clockwise front faces and turns blending off, but leaves culling as the mode set it; the caller
// sets that again.
void showVolume(int mode, int indexCount) {
    struct Look {
        bool cull;
        uint8_t r, g, b, a;
    };
    Look look{};
    if (mode == 1) {
        look = {false, 100, 255, 0, 70};
    } else if (mode == 3) {
        look = {true, 255, 255, 255, 150};
    } else if (mode == 4) {
        look = {true, 0, 0, 255, 70};
    } else {
        return;
    }
    if (look.cull) {
        gl().Enable(GL_CULL_FACE);
        if (mode == 3) gl().FrontFace(GL_CCW);  // the volume's outside, as it winds
        gl().CullFace(GL_BACK);
    } else {
        gl().Disable(GL_CULL_FACE);
    }
    WCW_EnableBlend();
    gl().BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    WCW_Color4ubForce(look.r, look.g, look.b, look.a);
    drawVolume(indexCount);
    gl().FrontFace(GL_CW);
    WCW_DisableBlend();
}

// The end of a full-screen pass drawn behind the state cache.
void endScreenPass() {
    // The order matters: the passes change GL directly, so the attributes are popped first, then
    // the cache is reset, and only then is a texture bound through it.
    rtPopOrtho();
    gl().PopAttrib();
    WCW_ResetState();
    WCW_BindTexture(0, rtState().defaultTexture, GL_TEXTURE_2D);
}

// Stays enabled for the draws that follow; the volume handler turns it off at its end.
void stippleOn(int alpha) {
    gl().PolygonStipple(stippleLevel(alpha));
    gl().Enable(GL_POLYGON_STIPPLE);
}

}  // namespace

// Works in two passes. The first joins vertices by position alone, so corners split for texture
// coordinates or normals meet again, and computes the face normals; the second flags edges, which
// needs the welds and normals of all triangles to be complete. The arrays are allocated here and
// belong to the returned record.
StencilShadowData* stencilShadowBuildData(const VBO* vbo) {
    if (!vbo || !vbo->triIndices || !vbo->positions || vbo->triCount <= 0 || vbo->vertexCount <= 0) return nullptr;
    const int tris = vbo->triCount;
    // A corner past the vertices (a damaged model) casts nothing rather than reading past them.
    for (int i = 0; i < 3 * tris; ++i) {
        if (vbo->triIndices[i] >= uint32_t(vbo->vertexCount)) return nullptr;
    }
    auto* d = allocArray<StencilShadowData>(1);
    d->weldedPositions = allocArray<float>(3u * std::size_t(vbo->vertexCount));
    d->weldedNormals = allocArray<float>(3u * std::size_t(vbo->vertexCount));
    d->cornerWeld = allocArray<int32_t>(3u * std::size_t(tris));
    d->faceNormals = allocArray<float>(3u * std::size_t(tris));
    d->edgeFlags = allocArray<uint8_t>(std::size_t(tris));
    d->triCount = tris;
    const int capacity = vbo->vertexCount;
    for (int t = 0; t < tris; ++t) {
        for (int j = 0; j < 3; ++j) {
            const uint32_t v = vbo->triIndices[3 * t + j];
            const float* p = vbo->positions + 3u * v;
            int found = -1;
            for (int w = 0; w < d->weldedCount; ++w) {
                if (distSq(d->weldedPositions + 3 * w, p) <= kWeldDistanceSq) {
                    found = w;
                    break;
                }
            }
            // A NaN position matches nothing, not even itself, so each use would add another
            // entry. The capacity test keeps the count within the arrays, and such a corner then
            // falls back to welded vertex 0.
            if (found < 0 && d->weldedCount < capacity) {
                found = d->weldedCount++;
                std::memcpy(d->weldedPositions + 3 * found, p, 3 * sizeof(float));
                if (vbo->normals) std::memcpy(d->weldedNormals + 3 * found, vbo->normals + 3u * v, 3 * sizeof(float));
            }
            d->cornerWeld[3 * t + j] = found < 0 ? 0 : found;
        }
        // Taken from the welded positions, so a triangle whose corners were joined gets a zero
        // normal.
        const int32_t* c = d->cornerWeld + 3 * t;
        faceNormal(d->weldedPositions + 3 * c[0], d->weldedPositions + 3 * c[1], d->weldedPositions + 3 * c[2],
                   d->faceNormals + 3 * t);
    }
    for (int t = 0; t < tris; ++t) {
        for (int j = 0; j < 3; ++j) {
            const int a = d->cornerWeld[3 * t + j], b = d->cornerWeld[3 * t + (j + 1) % 3];
            // Bit j stands for the edge from corner j to the next. Coplanar neighbours always face
            // the light alike, so their shared walls would cancel and are left out: a square split
            // into (0,1,2) and (0,2,3) loses its diagonal and gets flags 3 and 6.
            if (!coplanarNeighbour(d, t, a, b)) d->edgeFlags[t] |= uint8_t(1u << j);
        }
    }
    return d;
}

// Extrudes every triangle into a prism of its own rather than searching for the silhouette. Walls
// between neighbours of equal facing wind oppositely and cancel in the stencil count; where the
// facing changes, both walls wind the same way and add up.
int stencilShadowBuildVolume(const float v[3], const VBO* vbo) {
    const StencilShadowData* d = vbo ? vbo->stencilShadowData : nullptr;
    if (!d) return -1;
    Scratch& s = scratch();
    const int n = d->weldedCount;
    // A model whose volume overflows the scratch casts nothing rather than writing past it.
    if (2 * n > kStencilVolumeVertices || volumeIndexCount(d) > kStencilVolumeIndices) return -1;
    // The unit direction serves the near push and the facing test; the far copies use v at full
    // length. A zero light stays zero, which puts near and far copies in the same place.
    float u[3] = {v[0], v[1], v[2]};
    const float len = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    if (len > 0) {
        for (float& c : u) c /= len;
    }
    for (int i = 0; i < n; ++i) {
        const float* w = d->weldedPositions + 3 * i;
        for (int k = 0; k < 3; ++k) {
            // Near copies fill 0 to n-1 and far copies n to 2n-1. With v = (0,0,-50), the vertex
            // (1,2,3) becomes (1,2,2.9) and (1,2,-47).
            s.vertices[i][k] = w[k] + kNearPush * u[k];
            s.vertices[n + i][k] = w[k] + v[k];
        }
    }
    int out = 0;
    for (int t = 0; t < d->triCount; ++t) {
        const int32_t* c = d->cornerWeld + 3 * t;
        const int corner[6] = {c[0], c[1], c[2], n + c[0], n + c[1], n + c[2]};
        const float* fn = d->faceNormals + 3 * t;
        // Edge-on triangles and those with a zero normal count as turned away, so each triangle
        // gets exactly one winding.
        const bool away = fn[0] * u[0] + fn[1] * u[1] + fn[2] * u[2] >= 0;
        // The near cap must face against the light and the far cap along it. A triangle turned
        // away already points along the light, so its near cap is reversed and its far cap keeps
        // the order.
        const int nearCap[3] = {away ? 2 : 0, 1, away ? 0 : 2};
        const int farCap[3] = {away ? 3 : 5, 4, away ? 5 : 3};
        for (int k : nearCap) s.indices[out++] = corner[k];
        for (int k : farCap) s.indices[out++] = corner[k];
        for (int e = 0; e < 3; ++e) {
            if (!(d->edgeFlags[t] & (1u << e))) continue;
            const int* side = away ? kEdgeSides[e].away : kEdgeSides[e].toward;
            for (int k = 0; k < 6; ++k) s.indices[out++] = corner[side[k]];
        }
    }
    s.used = out;
    return out;
}

// Points into the shared scratch, so the contents last only until the next build.
const float* stencilShadowVolumeVertices() {
    return &scratch().vertices[0][0];
}

const int32_t* stencilShadowVolumeIndices() {
    return scratch().indices;
}

const uint8_t* stippleLevel(int alpha) {
    // One hexadecimal digit per row word, four rows repeated eight times.
    static const uint8_t kDigits[16][4] = {
        {0, 0, 1, 0}, {4, 0, 1, 0}, {5, 0, 1, 0}, {5, 0, 5, 0}, {5, 2, 5, 0}, {5, 2, 5, 8},
        {5, 10, 5, 8}, {5, 10, 5, 10}, {5, 14, 5, 10}, {5, 14, 5, 11}, {5, 15, 5, 11}, {5, 15, 5, 15},
        {5, 15, 13, 15}, {7, 15, 13, 15}, {15, 15, 13, 15}, {15, 15, 15, 15},
    };
    static uint8_t levels[16][128];
    // A static initialiser runs once, at the first call, so later calls only look the pattern up.
    static const bool made = [] {
        for (int k = 0; k < 16; ++k) {
            for (int row = 0; row < 32; ++row) {
                const uint8_t digit = kDigits[k][row & 3];
                // The digit goes into both halves of a byte and the byte is repeated across the
                // row: digit 5 becomes 0x55 four times.
                std::memset(levels[k] + 4 * row, digit | (digit << 4), 4);
            }
        }
        return true;
    }();
    (void)made;
    // Clamped before the shift so that the index stays in 0..15: alpha 128 gives level 8, 255
    // gives 15 and -5 gives 0.
    int level = (alpha < 0 ? 0 : alpha > 255 ? 255 : alpha) >> 4;
    return levels[level];
}

// Shuffles the 1024 pixel positions once and lets each level add the next four to the level below.
// Levels therefore nest: a pixel set at one level stays set at all higher ones. Level 0 is empty
// and level 255 sets 1020 pixels.
const uint8_t* stippleLevelRandom(int level) {
    static uint8_t levels[256][128];
    static const bool made = [] {
        int order[1024];
        for (int i = 0; i < 1024; ++i) order[i] = i;
        // A fixed seed gives the same patterns in every run; the unsigned multiply is meant to
        // wrap.
        uint32_t seed = 1;
        for (int i = 1023; i > 0; --i) {
            seed = seed * 214013u + 2531011u;
            const int j = int((seed >> 16) & 0x7fff) % (i + 1);
            const int t = order[i];
            order[i] = order[j];
            order[j] = t;
        }
        for (int j = 1; j < 256; ++j) {
            std::memcpy(levels[j], levels[j - 1], 128);
            for (int b = 0; b < 4; ++b) {
                const int bit = order[4 * (j - 1) + b];
                // The highest bit of a byte comes first: position 10 is byte 1, mask 0x20.
                levels[j][bit >> 3] |= uint8_t(0x80u >> (bit & 7));
            }
        }
        return true;
    }();
    (void)made;
    return levels[level < 0 ? 0 : level > 255 ? 255 : level];
}

// Draws the volume twice into the stencil buffer only, leaving the counts for
// rtStencilShadowFinishCmd to darken. Volumes of several casters add up in the same buffer before
// that.
void rtStencilShadowVolumeCmd(void* payload) {
    rtFrameStatsMark(kRtStageShadow);
    RtStencilVolumeCmd p;
    std::memcpy(&p, payload, sizeof p);
    auto* vbo = const_cast<VBO*>(p.vbo);
    if (!vbo || vbo->indexBuffer) return;  // volumes need main-memory arrays
    // Kept on the model, so later casts skip the slow welding and only extrude again.
    if (!vbo->stencilShadowData) vbo->stencilShadowData = stencilShadowBuildData(vbo);
    const int count = stencilShadowBuildVolume(p.light, vbo);
    // Covers both a volume that could not be built and an empty one, before any GL state is
    // changed.
    if (count <= 0) return;
    Scratch& s = scratch();
    if (!s.coloursMade) {
        std::memset(s.colours, 1, sizeof s.colours);
        s.coloursMade = true;
    }
    const float* m = p.modelView;
    // Widens the 4x3 matrix to the column order GL expects: three axes, then the translation from
    // m[9] to m[11].
    const float mv[16] = {m[0], m[1], m[2], 0, m[3], m[4], m[5], 0, m[6], m[7], m[8], 0, m[9], m[10], m[11], 1};
    gl().MatrixMode(GL_MODELVIEW);
    gl().LoadMatrixf(mv);
    WCW_DisableBlend();
    WCW_BindTexture(0, rtState().defaultTexture, GL_TEXTURE_2D);
    WCW_BindTexture(1, rtState().defaultTexture, GL_TEXTURE_2D);
    // With a buffer bound, GL would read the scratch pointers as offsets into that buffer.
    WCW_BindBuffer(0, GL_ARRAY_BUFFER_ARB);
    WCW_BindBuffer(0, GL_ELEMENT_ARRAY_BUFFER_ARB);
    WCW_DisableArray(kWcwArrayNormal);
    WCW_DisableArray(kWcwArrayColor);
    WCW_EnableArray(kWcwArrayVertex);
    WCW_VertexPointer(s.vertices, 3, 0);

    const int showMode = int((rtLighting().bits >> kRtLightShadowVolShift) & 7);
    if (showMode == 1 || showMode == 3 || showMode == 4) showVolume(showMode, count);

    gl().Disable(GL_CULL_FACE);
    // A fading caster counts only the pixels its stipple level covers, so its shadow thins out
    // with it.
    if (p.alpha != 255) stippleOn(p.alpha);
    WCW_EnableStencil();
    gl().StencilMask(~0u);
    // The id is both reference and mask, so pixels that already carry all its bits are skipped.
    // With id 64, a stencil value of 0x43 is left alone and 0x03 can be counted.
    if (p.stencilId)
        WCW_StencilFunc(GL_NOTEQUAL, p.stencilId, GLuint(p.stencilId));
    else
        WCW_StencilFunc(GL_ALWAYS, 0, ~0u);
    // The volume may only count: writing colour would show it, and writing depth would spoil the
    // scene depth it is tested against.
    gl().ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    WCW_DepthMask(GL_FALSE);
    gl().DepthFunc(GL_LESS);

    // Depth-fail: back faces behind the scene count up, front faces behind it count down. The
    // volume's faces wind counter-clockwise outward whatever the model's winding, so the count
    // follows the volume's own winding (mirrored by a mirroring model-view), not the scene's
    // clockwise front faces.
    const float det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                      m[2] * (m[3] * m[7] - m[4] * m[6]);
    // A mirroring matrix flips the winding on screen: an x axis of -1 with the others at 1 gives
    // det -1 and so clockwise.
    gl().FrontFace(det < 0 ? GL_CW : GL_CCW);
    gl().Enable(GL_CULL_FACE);
    // Counting up must come first, because GL_DECR stops at 0. A pixel with one back and one front
    // face behind the scene goes 0, 1, 0; the other way round it would go 0, 0, 1 and be darkened
    // wrongly.
    gl().CullFace(GL_FRONT);
    WCW_StencilOp(GL_KEEP, GL_INCR, GL_KEEP);
    drawVolume(count);
    gl().CullFace(GL_BACK);
    WCW_StencilOp(GL_KEEP, GL_DECR, GL_KEEP);
    drawVolume(count);
    // Back to the scene's clockwise front faces; culling stays enabled for back faces.
    gl().FrontFace(GL_CW);

    gl().ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    WCW_DepthMask(GL_TRUE);
    setDefaultDepthFunc();
    WCW_DisableStencil();
    gl().Disable(GL_POLYGON_STIPPLE);
}

// Covers the screen with one quad that passes only where a count is left, so overlapping volumes
// darken a pixel once, not once per volume.
void rtStencilShadowFinishCmd(void*) {
    WCW_EnableStencil();
    WCW_DepthMask(GL_FALSE);
    gl().DepthFunc(GL_ALWAYS);
    // Bits 6 and 7 mark entity and volume ids, not counts.
    WCW_StencilFunc(GL_NOTEQUAL, 0, 0xFFFFFF3Fu);
    WCW_StencilOp(GL_KEEP, GL_KEEP, GL_INCR);

    const float* c = rtLighting().shadowColor;
    // The stencil and depth settings above were made before the push, so the pop brings them back;
    // the lines after endScreenPass are what end them.
    gl().PushAttrib(GL_ALL_ATTRIB_BITS);
    gl().Enable(GL_BLEND);
    gl().BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl().Disable(GL_LIGHTING);
    gl().Disable(GL_FOG);
    gl().Disable(GL_CULL_FACE);
    rtPushOrtho(640, 480, -1, 1);
    WCW_BindTexture(0, rtState().defaultTexture, GL_TEXTURE_2D);
    // Clamps before converting, since an out-of-range float would not fit a byte; 0.5 becomes 127.
    auto byte = [](float f) { return GLubyte(f <= 0 ? 0 : f >= 1 ? 255 : f * 255.0f); };
    gl().Color4ub(byte(c[0]), byte(c[1]), byte(c[2]), byte(c[3]));
    gl().Begin(GL_QUADS);
    gl().TexCoord2f(0, 0);
    gl().Vertex2f(0, 0);
    gl().TexCoord2f(1, 0);
    gl().Vertex2f(640, 0);
    gl().TexCoord2f(1, 1);
    gl().Vertex2f(640, 480);
    gl().TexCoord2f(0, 1);
    gl().Vertex2f(0, 480);
    gl().End();
    endScreenPass();

    WCW_DepthMask(GL_TRUE);
    setDefaultDepthFunc();
    WCW_DisableStencil();
}

// Stacks all sixteen stipple levels over the screen in the stencil buffer, touching neither colour
// nor depth. Nothing is cleared here, so the counts come on top of what the stencil already holds.
void rtStippleRampCmd(void*) {
    WCW_DisableBlend();
    gl().PushAttrib(GL_ALL_ATTRIB_BITS);
    rtPushOrtho(1, 1, -1, 1);
    gl().Disable(GL_LIGHTING);
    gl().Disable(GL_FOG);
    gl().Disable(GL_CULL_FACE);
    gl().Disable(GL_TEXTURE_2D);
    gl().Enable(GL_POLYGON_STIPPLE);
    gl().DepthFunc(GL_ALWAYS);
    gl().DepthMask(GL_FALSE);
    gl().StencilMask(~0u);
    gl().StencilFunc(GL_ALWAYS, 0, ~0u);
    gl().StencilOp(GL_KEEP, GL_INCR, GL_INCR);
    gl().Enable(GL_STENCIL_TEST);
    gl().ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // A pixel first covered at level k is counted by every later level: 16 - k.
    for (int k = 0; k < 16; ++k) {
        // The shift undoes the one in stippleLevel: k = 3 passes 48 and gets level 3. The counts
        // rely on each level keeping the pixels of the level below.
        gl().PolygonStipple(stippleLevel(k << 4));
        gl().Begin(GL_QUADS);
        gl().Vertex2f(0, 0);
        gl().Vertex2f(1, 0);
        gl().Vertex2f(1, 1);
        gl().Vertex2f(0, 1);
        gl().End();
    }
    endScreenPass();
}

// Must agree with the pointer steps in rtDrawSplatCmd. Four vertices and two triangles take 24
// bytes of indices, 112 of positions and texture coordinates, 16 of colours and 8 of trailing
// words: 160 after the header. Negative counts are taken as 0.
std::size_t rtSplatPayloadSize(int vertCount, int triCount) {
    const std::size_t v = std::size_t(std::max(vertCount, 0)), t = std::size_t(std::max(triCount, 0));
    return sizeof(RtSplatCmd) + t * 3 * sizeof(int32_t) + v * (3 + 2 + 2) * sizeof(float) + v * 4 +
           2 * sizeof(uint32_t);
}

// Draws straight from the arrays inside the payload, which must stay in place until the draw call
// has read them.
void rtDrawSplatCmd(void* payload) {
    if (!payload) return;
    RtSplatCmd s;
    std::memcpy(&s, payload, sizeof s);
    const std::size_t v = std::size_t(std::max(s.vertCount, 0)), t = std::size_t(std::max(s.triCount, 0));
    // For four vertices and two triangles the arrays start 0, 24, 72, 104 and 136 bytes after the
    // header.
    const auto* tris = static_cast<const unsigned char*>(payload) + sizeof s;
    const unsigned char* positions = tris + t * 3 * sizeof(int32_t);
    const unsigned char* uv1 = positions + v * 3 * sizeof(float);
    const unsigned char* uv2 = uv1 + v * 2 * sizeof(float);
    const unsigned char* colours = uv2 + v * 2 * sizeof(float);

    if (s.texAnim) rtTexAnimApply(*s.texAnim, nullptr);
    // Splat vertices are in world space.
    WCW_LoadModelView34(rtLighting().viewMatrix);
    // Pulled toward the eye so the decal wins against the surface it was cut from.
    gl().Enable(GL_POLYGON_OFFSET_FILL);
    gl().PolygonOffset(-1, -1);
    rtSetBlendState(2, 0);
    rtSetBlendMode(blendModeMake(kBlendModeModulate, 0), false);
    WCW_BindBuffer(0, GL_ARRAY_BUFFER_ARB);
    WCW_BindBuffer(0, GL_ELEMENT_ARRAY_BUFFER_ARB);
    if (rdr_caps.rdrCapsFlags & kRdrCapsVertexPrograms) {
        static const float kNoReflection[4] = {0, 0, 1, 1};
        if (const ShaderParam* row = wcwFindParam("g_ReflectionParamVP")) WCW_SetProgramParam(kNoReflection, 1, row);
    }
    const RtSettings& settings = rtSettings();
    const bool white = settings.texoff && *settings.texoff;
    const GLuint whiteTexture = GLuint(rtState().defaultTexture);
    // With texoff set, white on both units leaves the vertex colours to show.
    rtTexBindUnit(white ? whiteTexture : GLuint(s.texture0), 0);
    rtTexBindUnit(white ? whiteTexture : GLuint(s.texture1), 1);

    const bool additive = (s.flags & kRtSplatAdditive) != 0;
    const bool subtractive = (s.flags & kRtSplatSubtractive) != 0;
    // Read once, so that the pushes and pops below stay paired.
    const bool locked = wcwBlendLocked() != 0;
    const bool blendSubtract = (rdr_caps.rdrCapsFlags & kRdrCapsBlendMinMax) != 0;
    if (additive) {
        if (!locked) WCW_PushBlendFunc(GL_ONE, GL_SRC_ALPHA);
        rtFogOffForPass(0, false);
    }
    if (subtractive) {
        if (blendSubtract) {
            // Gives destination times source alpha, minus source: 0.8 with alpha 1 and source 0.3
            // leaves 0.5.
            gl().BlendEquation(GL_FUNC_REVERSE_SUBTRACT);
            if (!locked) WCW_PushBlendFunc(GL_ONE, GL_SRC_ALPHA);
        } else if (!locked) {
            WCW_PushBlendFunc(GL_ONE_MINUS_SRC_COLOR, GL_ZERO);
        }
        rtFogOffForPass(0, true);
    }

    WCW_DepthMask(GL_FALSE);
    WCW_EnableArray(kWcwArrayColor);
    gl().ColorPointer(4, GL_UNSIGNED_BYTE, 0, colours);
    rtTexCoordPointer(uv1, 0, 0);
    rtTexCoordPointer(uv2, 1, 0);
    WCW_EnableArray(kWcwArrayVertex);
    WCW_VertexPointer(positions, 3, 0);
    gl().Enable(GL_CULL_FACE);
    gl().CullFace(GL_BACK);
    // An empty splat skips only the draw; the state changes above must still be undone below.
    if (t * 3 > 1) {
        rtApplyTexEnv();
        gl().DrawElements(GL_TRIANGLES, GLsizei(t * 3), GL_UNSIGNED_INT, tris);
    }

    gl().Disable(GL_POLYGON_OFFSET_FILL);
    if (additive) {
        if (!locked) WCW_PopBlendFunc();
        rtFogRestoreForPass();
    }
    if (subtractive) {
        if (!locked) WCW_PopBlendFunc();
        // The equation is separate from the pushed blend function, so it needs its own reset or
        // later blends would subtract too.
        if (blendSubtract) gl().BlendEquation(GL_FUNC_ADD);
        rtFogRestoreForPass();
    }
    // Keeps a splat's texture scrolling from carrying over to later draws.
    WCW_LoadTextureMatrixIdentity(0);
    WCW_LoadTextureMatrixIdentity(1);
    gl().MatrixMode(GL_MODELVIEW);
    WCW_DepthMask(GL_TRUE);
    WCW_LoadModelViewIdentity();
}
