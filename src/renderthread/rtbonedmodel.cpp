// Skinned model drawing: GPU bones through the vertex program's bone array, or the processor
// blending into scratch arrays that are drawn like a static model.
#include "renderthread/rtbonedmodel.h"

#include "renderthread/rtcaps.h"
#include "renderthread/rtmaterial.h"
#include "renderthread/rtstate.h"
#include "renderthread/wcw.h"
#include "system/error.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Draws one skinned model from its render record, blending each vertex between two bones.
// rtDrawBonedModel fills a Draw, sets the lighting, the tints and the trick state, then picks a
// path: bone matrices uploaded for the vertex program, or skinVerticesCpu writing scratch arrays
// that replace the position and normal arrays. Both paths then run drawGroup over the texture
// groups, followed by the wireframe overlay and the debug views where the lighting block asks for
// them. The projection and trick state changed on the way in are put back at the end, so steps
// added between must not return early.
constexpr const char* kModule = "Game\\render\\thread\\rt_bonedmodel";
constexpr std::size_t kMinScratchVertices = 384;
constexpr uint32_t kDebugEdges = 0x100;
constexpr uint16_t kNodeDebugFlag = 0x8000;

// The three arrays grow together, so the size of positions stands for all of them. Growing can
// move the storage: take data() pointers only after grow, and do not keep them past the next call.
struct Scratch {
    std::vector<float> positions, normals, tangents;
    void grow(std::size_t vertices) {
        if (positions.size() >= 3 * vertices) return;
        positions.resize(3 * vertices);
        normals.resize(3 * vertices);
        tangents.resize(3 * vertices);
    }
};

// Render-thread globals: kept at their largest size.
Scratch g_scratch, g_debugScratch;
// Limits the debug message to one per process, until rtBonedResetForTests clears it.
bool g_debugReported = false;
RtBonedStats g_stats;

const PlatGlApi& gl() {
    return platGl();
}

bool vbosOn() {
    return rtVbosOn();
}

void setParam(const char* name, const float* values, int count = 1) {
    rtSetNamedParam(name, values, count);
}

// Bone i of the payload as rows 3i .. 3i + 2 of g_BoneMatrixArrVP, row r = (X[r], Y[r], Z[r],
// T[r]). The slots past the payload's bones hold bone 0, so that an id past the bone count draws
// with bone 0 as on the processor.
void uploadBones(const float* bones, int count) {
    float rows[3 * kRtMaxBonesVertexProgram][4];
    for (int b = 0; b < kRtMaxBonesVertexProgram; ++b) {
        // The test on b repeats bone 0 in the unused slots: with 2 bones, slots 0 and 1 get their
        // own matrix and every later slot gets bone 0.
        const float* m = bones + kRtBoneFloats * (b < count ? b : 0);
        for (int r = 0; r < 3; ++r) {
            float* row = rows[3 * b + r];
            // Without bones each slot becomes the identity and the payload is not read.
            if (count <= 0) {
                row[0] = r == 0, row[1] = r == 1, row[2] = r == 2, row[3] = 0;
                continue;
            }
            // The payload keeps a matrix as four columns of three floats, while the program wants
            // rows, so this transposes it: row 1 takes m[1], m[4], m[7] and m[10].
            row[0] = m[r];
            row[1] = m[3 + r];
            row[2] = m[6 + r];
            row[3] = m[9 + r];
        }
    }
    setParam("g_BoneMatrixArrVP", &rows[0][0], 3 * kRtMaxBonesVertexProgram);
    ++g_stats.boneUploads;
}

// Stride 0 means tightly packed data. GL_FALSE keeps integer input unscaled, so a bone id of 6
// reaches the program as 6.0 and can serve as a row number.
void attribPointer(GLuint index, int components, GLenum type, const void* pointer) {
    if (gl().VertexAttribPointerARB) gl().VertexAttribPointerARB(index, components, type, GL_FALSE, 0, pointer);
}

const float* boneOf(const float* bones, int boneCount, int id) {
    // Ids are row numbers, three to a bone: id 6 gives slot 2. With only 2 bones that slot is out
    // of range, and bone 0 is used.
    const int slot = id / 3;
    return bones + kRtBoneFloats * (slot >= 0 && slot < boneCount ? slot : 0);
}

// Transforms p by both matrices and mixes the results by weight; with weights 0.75 and 0.25,
// coordinates of 4 and 8 give 5. Directions pass translate as false so that the bone's position
// does not shift them. The weights are used as given, without being scaled to a sum of 1.
void blendPoint(const float* ma, const float* mb, float wa, float wb, const float* p, bool translate, float* out) {
    for (int r = 0; r < 3; ++r) {
        const float a = ma[r] * p[0] + ma[3 + r] * p[1] + ma[6 + r] * p[2] + (translate ? ma[9 + r] : 0);
        const float b = mb[r] * p[0] + mb[3 + r] * p[1] + mb[6 + r] * p[2] + (translate ? mb[9 + r] : 0);
        out[r] = wa * a + wb * b;
    }
}

void bindLayer(const RtTexEntry& e, int layer, int unit) {
    // A zero layer leaves the unit's present texture bound.
    if (e.layers[layer]) rtTexBindUnit(e.layers[layer], unit);
}

void bindCube(const RtTexEntry& e, uint32_t blend) {
    if ((blend & kBlendFlagCube) && e.layers[10]) rtTexBindCube(e.layers[10]);
}

// The working state of one draw, handed to the helpers. The pointers refer to the record and its
// vertex data and are not owned; the light vectors are copies, so changing them here leaves the
// record alone.
struct Draw {
    RtBonedDrawRecord* d;
    VBO* v;
    const float* bones;
    RtTexEntry* entries;
    bool gpu;
    float ambient[4], diffuse[4], lightDir[4];
};

void drawGroup(Draw& s, const RtTexEntry& e, int first, int tris) {
    // Dropping the cube flag up front keeps the blend mode, the texture binds and the light
    // parameters in agreement on cards without cube maps.
    const uint32_t w = rtModelSettings().cubemapsAvailable ? e.blend : (e.blend & ~kBlendFlagCube);
    const int mode = blendModeOf(w);
    const int hq = (w & kBlendFlagHq) ? kRtDrawHighQuality : 0;
    // Only the GPU path chooses a draw type per group. On the processor path, type 4 was set once
    // before the groups and stays in force.
    if (s.gpu) {
        if (mode == kBlendModeBumpColorBlend) {
            rtSetBlendState(7, hq);
            // Tangents have four floats a vertex in the record, but three in the processor's
            // output.
            attribPointer(7, 4, GL_FLOAT, s.v->tangents);
            setParam("g_LightDirVP", s.lightDir);
        } else if (mode == kBlendModeMultiTexture) {
            rtSetBlendState(15, hq);
            attribPointer(7, 4, GL_FLOAT, s.v->tangents);
        } else {
            s.ambient[3] = 0;
            rtSetBlendState(8, 0);
            setParam("g_AmbientParameterVP", s.ambient);
            setParam("g_DiffuseParameterVP", s.diffuse);
            setParam("g_LightDirVP", s.lightDir);
        }
        // The matrices are sent again for each group, after its draw type is selected, so
        // boneUploads counts groups rather than models.
        uploadBones(s.bones, s.d->boneCount);
    }
    rtSetBlendMode(w, false);
    if (mode == kBlendModeBumpColorBlend) {
        for (int l = 0; l < 3; ++l) bindLayer(e, l, l);
        bindCube(e, w);
        rtSetBumpLightParams(s.diffuse, s.ambient, &e, s.lightDir, w, true, true, s.d->reflectAmount);
    } else if (mode == kBlendModeMultiTexture) {
        // At most layers 0 to 9 are bound here; layer 10, the cube map, goes through bindCube.
        const int units = std::min(rdr_caps.numTexUnits, 10);
        for (int j = 0; j < units; ++j) {
            if (rtMultiLayerUse(w, j) == kRtLayerSkip) continue;
            // Skinned buildings are drawn with their full layers only.
            if ((w & kBlendFlagBldg) && j != 1 && j != 6 && j != 9) continue;
            bindLayer(e, j, j);
        }
        bindCube(e, w);
        rtSetMultiReflect(s.lightDir, &e);
        rtSetMultiParams(s.diffuse, &e, s.ambient, s.lightDir, w, false, true, true, 1.0f);
    } else {
        bindLayer(e, 0, 0);
        bindLayer(e, 1, 1);
    }
    rtDrawTriangles(s.v, first, tris);
}

void wireframeOverlay(Draw& s) {
    const VBO* v = s.v;
    if (s.gpu) {
        rtSetBlendState(8, 0);
        // Full ambient and no diffuse make the lines evenly white whatever the light direction.
        static const float kAmbient[4] = {1, 1, 1, 0}, kDiffuse[4] = {0, 0, 0, 0}, kDir[4] = {-1, 0, 0, 0};
        setParam("g_AmbientParameterVP", kAmbient);
        setParam("g_DiffuseParameterVP", kDiffuse);
        setParam("g_LightDirVP", kDir);
        uploadBones(s.bones, s.d->boneCount);
    } else {
        // The processor path uses fixed-function lighting, which would shade the lines; it is
        // turned on again at the end.
        WCW_SetLighting(0);
    }
    rtSetBlendMode(blendModeMake(kBlendModeColorBlendDual, 0), false);
    rtTexBindDefault(0);
    rtTexBindDefault(1);
    // With culling off, the edges of triangles facing away show too. Fill mode and culling must
    // both be restored, as later draws rely on them.
    gl().Disable(GL_CULL_FACE);
    gl().PolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    rtDrawTriangles(v, 0, v->triCount);
    gl().PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl().Enable(GL_CULL_FACE);
    if (!s.gpu) WCW_SetLighting(1);
}

void debugDraw(Draw& s, uint32_t debug, int wire) {
    if (vbosOn()) {
        // The debug views read the vertices, which buffer objects keep on the card.
        if (!g_debugReported && debug) {
            g_debugReported = true;
            ++g_stats.debugReports;
            ErrorFilenamef(kModule, "Some gfx debug features require a '/novbos 1' command before they will work");
        }
        return;
    }
    const VBO* v = s.v;
    const std::size_t n = std::size_t(std::max(v->vertexCount, 0));
    g_debugScratch.grow(n);
    // The views need no tangents, hence the null. This blends into its own arrays, leaving those
    // of the processor path untouched.
    skinVerticesCpu(s.bones, s.d->boneCount, v, int(n), g_debugScratch.positions.data(),
                    g_debugScratch.normals.data(), nullptr);
    // The bone matrices already take vertices to view space, so any further modelview transform
    // would be applied twice.
    WCW_LoadModelViewIdentity();
    if (debug & kDebugEdges) {
        rtSetBlendState(3, kRtDrawForce);
        rtSetBlendMode(0, false);
        rtDrawEdgeLines(v, g_debugScratch.positions.data());
    }
    if ((s.d->nodeFlags & kNodeDebugFlag) || wire) {
        if (debug & 0x7) {
            rtSetBlendState(3, kRtDrawForce);
            rtSetBlendMode(0, false);
        }
        WCW_Color4ub(255, 255, 255, 255);
    }
}

}  // namespace

int skinVerticesCpu(const float* bones, int boneCount, const VBO* v, int count, float* positionsOut,
                    float* normalsOut, float* tangentsOut) {
    // On this early return the output arrays are left unwritten.
    if (!v || !v->positions || count <= 0) return 0;
    static const float kIdentity[kRtBoneFloats] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // A missing bone array is replaced by one identity bone, which lets the loop run without a
    // special case. Every id then falls back to slot 0.
    const float* base = boneCount > 0 && bones ? bones : kIdentity;
    const int usable = boneCount > 0 && bones ? boneCount : 1;
    const bool tangents = tangentsOut && v->tangents && (v->flags & kVboHasTangents);
    for (int i = 0; i < count; ++i) {
        // A record without ids or weights follows bone 0 at full weight, as a rigid model would.
        const int a = v->boneIds ? v->boneIds[2 * i] : 0, b = v->boneIds ? v->boneIds[2 * i + 1] : 0;
        const float wa = v->boneWeights ? v->boneWeights[2 * i] : 1.0f;
        const float wb = v->boneWeights ? v->boneWeights[2 * i + 1] : 0.0f;
        const float* ma = boneOf(base, usable, a);
        const float* mb = boneOf(base, usable, b);
        blendPoint(ma, mb, wa, wb, v->positions + 3 * i, true, positionsOut + 3 * i);
        if (normalsOut) {
            if (v->normals) blendPoint(ma, mb, wa, wb, v->normals + 3 * i, false, normalsOut + 3 * i);
            else std::fill_n(normalsOut + 3 * i, 3, 0.0f);
        }
        // The source advances four floats a vertex and the output three; the fourth component is
        // not passed on.
        if (tangents) blendPoint(ma, mb, wa, wb, v->tangents + 4 * i, false, tangentsOut + 3 * i);
    }
    return count;
}

bool rtSkinsOnCpu(int boneCount) {
    return !(rdr_caps.rdrCapsFlags & kRdrCapsVertexPrograms) || boneCount > kRtMaxBonesVertexProgram;
}

void rtDrawBonedModel(RtBonedDrawRecord* d) {
    if (!d || !d->vbo || !d->vbo->texCoords0) return;
    Draw s{};
    s.d = d;
    s.v = d->vbo;
    s.bones = rtBonedBones(d);
    // Group -1 draws all the texture groups, any other value just one. The same count is then used
    // to look up the entries and the trick in the record.
    const int groups = d->group == -1 ? s.v->texGroupCount : 1;
    s.entries = groups > 0 ? rtBonedEntries(d) : nullptr;
    const RtTrick* trick = nullptr;
    if (RtDrawTrick* t = rtBonedTrick(d, std::max(groups, 0))) trick = &t->trick;
    s.gpu = !rtSkinsOnCpu(d->boneCount);
    const RtLightingBlock& lb = rtLighting();

    // A reflection view clips skinned models at the mirror's plane with the oblique near plane.
    const bool oblique = rtState().projectionClipMode == 1 && !(rdr_caps.rdrCapsFlags & kRdrCapsNvClipPlanes) &&
                         rtState().passType == kRtPassReflection && wcwClipPlaneCount() > 0;
    g_stats.obliqueProjection = oblique;
    float savedProjection[16];
    // The current projection is copied before it is replaced, because the end of the function
    // loads it back. The matrix mode returns to modelview after each load, for the matrix calls
    // that follow.
    if (oblique) {
        std::memcpy(savedProjection, wcwProjection(), sizeof savedProjection);
        WCW_LoadProjection(wcwObliqueProjection());
        gl().MatrixMode(GL_MODELVIEW);
    }

    std::memcpy(s.ambient, d->ambient, sizeof s.ambient);
    std::memcpy(s.diffuse, d->diffuse, sizeof s.diffuse);
    std::memcpy(s.lightDir, d->lightDir, sizeof s.lightDir);
    s.ambient[3] = s.diffuse[3] = 1.0f;
    const VBO* v = s.v;
    rtBindModelBuffers(v);
    // A negative bias selects sharper mip levels, here by two. It is set before the trick state,
    // which can carry a bias of its own.
    WCW_TexLodBias(0, -2.0f);
    WCW_TexLodBias(1, -2.0f);
    if (!rtModelSettings().bumpmaps) {
        // OpenGL transforms a light by the modelview matrix in force when it is set, so the
        // identity keeps the sun's direction as given. Its w of 0 makes it directional.
        WCW_LoadModelViewIdentity();
        WCW_Lightfv(GL_AMBIENT, s.ambient);
        WCW_Lightfv(GL_DIFFUSE, s.diffuse);
        const float sun[4] = {s.lightDir[0], s.lightDir[1], s.lightDir[2], 0};
        WCW_SetSunLight(sun, nullptr);
    }
    s.lightDir[3] = 0.5f;
    // Bytes become 0 to 1: a tint of 51 gives 0.2. The model's alpha travels in unit 0's colour
    // only.
    const float unit0[4] = {d->tint1[0] / 255.0f, d->tint1[1] / 255.0f, d->tint1[2] / 255.0f, d->alpha / 255.0f};
    const float unit1[4] = {d->tint2[0] / 255.0f, d->tint2[1] / 255.0f, d->tint2[2] / 255.0f, 1};
    rtTrickStateSet(trick, nullptr, s.entries ? s.entries[0].blend : 0, false);
    WCW_TexEnvColor(0, unit0);
    WCW_TexEnvColor(1, unit1);

    if (s.gpu) {
        WCW_NormalPointer(v->normals, 0);
        WCW_VertexPointer(v->positions, 3, 0);
        attribPointer(1, 2, GL_FLOAT, v->boneWeights);
        attribPointer(5, 2, GL_SHORT, v->boneIds);
        ++g_stats.gpuDraws;
    } else {
        WCW_LoadModelViewIdentity();
        rtSetBlendState(4, 0);
        rtSetBlendMode(blendModeMake(kBlendModeColorBlendDual, 0), false);
        const std::size_t n = std::size_t(std::max(v->vertexCount, 0));
        // The floor of 384 vertices avoids repeated growth when small models come first.
        g_scratch.grow(std::max(n, kMinScratchVertices));
        skinVerticesCpu(s.bones, d->boneCount, v, int(n), g_scratch.positions.data(), g_scratch.normals.data(),
                        g_scratch.tangents.data());
        // While a buffer is bound, OpenGL reads array pointers as offsets into it. It must be
        // unbound before the scratch arrays are given as plain memory.
        WCW_BindBuffer(0, GL_ARRAY_BUFFER_ARB);
        WCW_NormalPointer(g_scratch.normals.data(), 0);
        WCW_VertexPointer(g_scratch.positions.data(), 3, 0);
        ++g_stats.cpuDraws;
    }
    // The texture coordinates still come from the model's own buffer, so it is bound again before
    // their pointers are set.
    if (vbosOn() && !s.gpu) WCW_BindBuffer(v->vertexBuffer, GL_ARRAY_BUFFER_ARB);
    rtTexCoordPointer(v->texCoords0, 0, 0);
    if (v->texCoords1) rtTexCoordPointer(v->texCoords1, 1, 0);

    const int wire = int(lb.bits & kRtLightWireframeMask);
    const uint32_t debug = lb.debugDisplay;
    // Wireframe 2 shows lines alone; 1 and 3 draw the filled model as well.
    if (wire != 2) {
        const bool offset = wire != 0 || (debug & kDebugEdges);
        if (offset) {
            // The offset pushes filled triangles slightly back in depth, so lines drawn over the
            // same surface are not lost in it. It does not affect polygons drawn as lines.
            gl().Enable(GL_POLYGON_OFFSET_FILL);
            gl().PolygonOffset(1, 1);
        }
        if (s.entries)
            rtForEachDrawnGroup(v, d->group, [&](int entry, int first, int tris) {
                drawGroup(s, s.entries[entry], first, tris);
            });
        if (offset) gl().Disable(GL_POLYGON_OFFSET_FILL);
    }
    // When the edge view is on, it takes the place of this overlay.
    if (wire && !(debug & kDebugEdges)) wireframeOverlay(s);
    // The trick's state is undone before the debug views, so they draw without it.
    rtTrickStateReset(trick, false);
    if (debug || wire == 3) debugDraw(s, debug, wire);

    if (oblique) {
        WCW_LoadProjection(savedProjection);
        gl().MatrixMode(GL_MODELVIEW);
    }
}

void rtDrawBonedModelCmd(void* payload) {
    rtDrawBonedModel(static_cast<RtBonedDrawRecord*>(payload));
}

RtBonedStats& rtBonedStats() {
    return g_stats;
}

// Clears the counters and the message flag; the scratch arrays keep their size.
void rtBonedResetForTests() {
    g_debugReported = false;
    g_stats = RtBonedStats{};
}

std::size_t rtBonedScratchVertices() {
    // Counts the room in the arrays, not the vertices of the last draw: 0 before the first
    // processor draw, at least 384 afterwards.
    return g_scratch.positions.size() / 3;
}
