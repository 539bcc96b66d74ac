/*
 * Draws cloth, its debug view and water surfaces on the render thread, and frees cloth objects. A
 * cloth command first has its particle positions copied into the grid, where hooks work out the
 * remaining data and the mesh is pointed at the grid's arrays. The mesh is then drawn twice, once
 * per side, with opposite culling. Water takes a draw record instead, combines the lighting block,
 * the frame's grabs and per-model settings into shader parameters, and keeps a copy of what it
 * used. The hooks, settings and counters are file-wide, so hooks have to be installed before the
 * commands that rely on them run.
 */
#include "renderthread/rtcloth.h"
#include "core/standin.h"

#include "platform/media/glapi.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtlighting.h"
#include "renderthread/rtmaterial.h"
#include "renderthread/rtpbuffer.h"
#include "renderthread/rtstate.h"
#include "renderthread/wcw.h"
#include "system/mathutil.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

RtClothHooks g_hooks;
RtClothStats g_stats;
// Covers one debug draw, as clothDebugDraw clears it at its start, while g_stats keeps adding up.
RtClothDebugStats g_debugStats;
// The values of the last water draw, copied out at the end of rtDrawWater.
RtWaterSeen g_water;
RtWaterSettings g_waterSettings;

const PlatGlApi& gl() {
    return platGl();
}

void attrib(GLuint index, int components, const void* pointer) {
    // Does nothing where the entry point is missing. Stride 0 means the vectors are tightly
    // packed.
    if (gl().VertexAttribPointerARB) gl().VertexAttribPointerARB(index, components, GL_FLOAT, GL_FALSE, 0, pointer);
}

// Brings the grid and mesh up to date with the command. The positions have to be in the grid
// before the hooks run, and the mesh takes over the array pointers after them.
void rebuildMesh(RtClothCmd* c) {
    RtClothGrid& g = c->grid;
    const int n = std::max(g.particleCount, 0);
    if (g.positions && n) std::memcpy(g.positions, rtClothPositions(c), sizeof(float) * 3 * std::size_t(n));
    // The extra vectors follow the positions directly: with 100 particles they start at float 300.
    // The grid keeps a pointer to them, not a copy, so it is good only as long as the command's
    // data.
    if (c->hasExtraVectors) g.extraVectors = rtClothPositions(c) + 3 * n;
    VTR_CALL_HOOK(g_hooks, updateAttachments, c->cloth);
    VTR_CALL_HOOK(g_hooks, updateParticles, c->cloth);
    if (RtClothMesh* m = g.mesh) {
        m->vertexCount = rtClothVertexCount(g.width, g.height, n, g.lod);
        // An array the grid lacks leaves the mesh's own pointer as it was.
        if (g.positions) m->positions = g.positions;
        if (g.normals) m->normals = g.normals;
        if (g.texCoords) m->texCoords = g.texCoords;
        if (g.tangents) m->tangents = g.tangents;
        if (g.binormals) m->binormals = g.binormals;
    }
    ++g_stats.rebuilds;
}

GLenum stripMode(int kind) {
    return kind == 0 ? GL_TRIANGLE_STRIP : kind == 1 ? GL_TRIANGLE_FAN : GL_TRIANGLES;
}

void drawStrips(const RtClothMesh* m) {
    for (int s = 0; s < m->stripCount; ++s) {
        const RtClothStrip& strip = m->strips[s];
        // Nothing can be drawn from one index or none, and such strips stay out of the count.
        if (strip.indexCount <= 1 || !strip.indices) continue;
        rtDrawElements(stripMode(strip.kind), strip.indexCount, GL_UNSIGNED_SHORT, strip.indices);
        ++g_stats.stripsDrawn;
    }
}

// The view matrix with the cloth's origin (already turned into view space) added.
void clothMatrix(const RtClothCmd* c, float out[12]) {
    std::memcpy(out, c->view, sizeof c->view);
    // Elements 9 to 11 are the translation of the 3x4 matrix; the nine before them are copied
    // unchanged.
    for (int k = 0; k < 3; ++k) out[9 + k] += c->origin[k];
}

void bindSide(const RtTexEntry& e, int mode, uint32_t white) {
    if (mode == kBlendModeMultiTexture) {
        // Multi-texture mode fills each unit up to the limit, with white for an empty layer, so no
        // texture of an earlier draw shows through. With 8 units on the card, units 0 to 7 are
        // bound.
        const int units = std::min(rdr_caps.numTexUnits, 10);
        for (int j = 0; j < units; ++j) rtTexBindUnit(e.layers[j] ? e.layers[j] : white, j);
        return;
    }
    // In the other modes an empty layer leaves its unit as it is.
    if (e.layers[0]) rtTexBindUnit(e.layers[0], 0);
    if (e.layers[1]) rtTexBindUnit(e.layers[1], 1);
}

}  // namespace

RtClothHooks& rtClothHooks() {
    return g_hooks;
}

RtClothStats& rtClothStats() {
    return g_stats;
}

// Detail falls as lod rises. A 5 by 4 grid of 20 particles has 20 vertices at lod 2. Lod 1 adds 4
// * 7 + 3 * 5 = 43, one for each cell and each edge between neighbours, giving 63. Lod 0 adds
// another 20 + 16 - 8 = 28, giving 91.
int rtClothVertexCount(int width, int height, int particles, int lod) {
    int n = particles;
    if (lod <= 0) n += 4 * width + 4 * height - 8;
    if (lod <= 1) n += (width - 1) * (2 * height - 1) + (height - 1) * width;
    return n;
}

// Flags of 0 and the rebuild bit both refresh the mesh first. Without a mesh it returns before
// touching any GL state.
void rtDrawClothCmd(void* payload) {
    if (!payload) return;
    auto* c = static_cast<RtClothCmd*>(payload);
    // The debug bits alone draw the mesh as it stands.
    if (c->flags == 0 || (c->flags & kRtClothRebuild)) rebuildMesh(c);
    const RtClothMesh* m = c->grid.mesh;
    if (!m) return;

    const float unit0[4] = {1, 1, 1, c->alpha};
    WCW_TexEnvColor(0, unit0);
    WCW_TexLodBias(0, -1.0f);
    WCW_TexLodBias(1, -1.0f);
    // Null when the command carries no trick. The same pointer goes to rtTrickStateReset at the
    // end, so both calls agree on what to undo.
    const RtTrick* trick = (c->drawFlags & kRtClothHasTrick) ? &c->trick : nullptr;
    rtTrickStateSet(trick, nullptr, c->blend, false);
    // The cloth arrays are in client memory. With a buffer still bound, GL would read the pointers
    // below as offsets into it.
    WCW_BindBuffer(0, GL_ELEMENT_ARRAY_BUFFER_ARB);
    WCW_BindBuffer(0, GL_ARRAY_BUFFER_ARB);
    rtSetBlendMode(c->blend, false);

    const int mode = blendModeOf(c->blend);
    const int hq = (c->blend & kBlendFlagHq) ? kRtDrawHighQuality : 0;
    float ambient[4] = {c->ambient[0], c->ambient[1], c->ambient[2], 1};
    float diffuse[4] = {c->diffuse[0], c->diffuse[1], c->diffuse[2], 1};
    // Type 4 is the default; bump colour blend takes 11 and multi-texture 13. The high-quality bit
    // is passed on for the last two only.
    int drawType = 4;
    if (mode == kBlendModeBumpColorBlend) drawType = 11;
    else if (mode == kBlendModeMultiTexture) drawType = 13;
    rtSetBlendState(drawType, drawType == 4 ? 0 : hq);
    g_stats.lastDrawType = drawType;
    if (drawType == 4) {
        rtSetReflectionParam(trick);
        WCW_Lightfv(GL_AMBIENT, ambient);
        WCW_Lightfv(GL_DIFFUSE, diffuse);
    } else {
        // The shader draw types read the tangents and binormals from attributes 6 and 7; type 4
        // goes by the light colours set above instead.
        attrib(6, 3, m->tangents);
        attrib(7, 3, m->binormals);
    }
    WCW_NormalPointer(m->normals, 0);
    WCW_VertexPointer(m->positions, 3, 0);
    rtTexCoordPointer(m->texCoords, 0, 0);
    rtTexCoordPointer(m->texCoords, 1, 0);

    const RtLightingBlock& lb = rtLighting();
    float view[12];
    clothMatrix(c, view);
    // Side 0 culls front faces and side 1 culls back faces, so each pass draws one face of the
    // cloth with its own colours and textures.
    for (int side = 0; side < 2; ++side) {
        // Byte colours become 0 to 1, so 51 gives 0.2. The command's alpha goes into the first
        // colour, and the second is opaque.
        const float c0[4] = {m->colors[side][0][0] / 255.0f, m->colors[side][0][1] / 255.0f,
                             m->colors[side][0][2] / 255.0f, c->alpha};
        const float c1[4] = {m->colors[side][1][0] / 255.0f, m->colors[side][1][1] / 255.0f,
                             m->colors[side][1][2] / 255.0f, 1};
        WCW_TexEnvColor(0, c0);
        WCW_TexEnvColor(1, c1);
        gl().CullFace(side == 0 ? GL_FRONT : GL_BACK);
        // Both sides share one set of normals. Negating the light for side 1 has the same effect
        // on the lighting as turning the normals round.
        const float sign = side == 0 ? 1.0f : -1.0f;
        float light[4] = {sign * c->lightDir[0], sign * c->lightDir[1], sign * c->lightDir[2], 0.5f};
        const RtTexEntry& e = c->sides[side];
        bindSide(e, mode, lb.texWhite);
        if (mode == kBlendModeBumpColorBlend) {
            rtTexBindUnit(e.layers[2] ? e.layers[2] : lb.texDummyBump, 2);
            // Worked on as a copy, so the gloss for this side does not alter the entry in the
            // command.
            RtTexEntry glossy = e;
            if (c->gloss) glossy.gloss1 = c->gloss[side];
            rtSetBumpLightParams(diffuse, ambient, &glossy, light, c->blend, false, false, 1.0f);
            rtSetNamedParam("g_ReflectionParamVP", light);
        } else if (mode == kBlendModeColorBlendDual) {
            // GL transforms a light's position by the modelview matrix in force when it is set.
            // This direction is already in view space, so the matrix has to be identity; the
            // fourth component of 0 makes it directional.
            WCW_LoadModelViewIdentity();
            const float sun[4] = {light[0], light[1], light[2], 0};
            WCW_SetSunLight(sun, nullptr);
        } else if (mode == kBlendModeMultiTexture) {
            rtSetMultiReflect(light, &e);
            rtSetMultiParams(diffuse, &e, ambient, light, c->blend, false, false, false, 1.0f);
        }
        // Loaded after the light setup, because the dual colour blend branch leaves an identity
        // matrix behind.
        WCW_LoadModelView34(view);
        drawStrips(m);
        ++g_stats.passes;
    }
    // From here on the culling, colour, trick state and matrix are put back for the draws that
    // follow.
    gl().CullFace(GL_BACK);
    WCW_Color4ub(255, 255, 255, 255);
    rtTrickStateReset(trick, false);
    WCW_LoadModelViewIdentity();
}

namespace {

const float* at3(const float* base, int i) { return base + 3 * std::size_t(i); }

// The direction is not normalised, so its length shows: (0, 1, 0) with scale 0.7 ends 0.7 above
// the start.
void line(const float* from, const float* along, float scale) {
    gl().Begin(GL_LINES);
    gl().Vertex3f(from[0], from[1], from[2]);
    gl().Vertex3f(from[0] + scale * along[0], from[1] + scale * along[1], from[2] + scale * along[2]);
    gl().End();
    ++g_debugStats.lines;
}

// A small latitude-longitude ball.
void sphere(const float* centre, float radius) {
    constexpr int kRings = 4, kSegments = 8;
    constexpr float kPi = 3.14159265f;
    for (int r = 0; r < kRings; ++r) {
        // The four rings span -90 to 90 degrees in steps of 45, so the first runs from -90 to -45.
        const float a0 = kPi * float(r) / kRings - kPi / 2, a1 = kPi * float(r + 1) / kRings - kPi / 2;
        gl().Begin(GL_TRIANGLE_STRIP);
        // Runs one step past the last segment to repeat the first column, which closes the ring: 9
        // columns of two vertices.
        for (int s = 0; s <= kSegments; ++s) {
            const float b = 2 * kPi * float(s) / kSegments;
            for (float a : {a1, a0})
                gl().Vertex3f(centre[0] + radius * std::cos(a) * std::cos(b), centre[1] + radius * std::sin(a),
                              centre[2] + radius * std::cos(a) * std::sin(b));
        }
        gl().End();
    }
    ++g_debugStats.spheres;
}

void drawSpheres(const RtClothCmd* c, const RtClothMesh* m, const RtClothDebugView* v) {
    const int particles = std::max(c->grid.particleCount, 0);
    // The mesh's positions are preferred because they may include the vertices beyond the
    // particles.
    const float* positions = m->positions ? m->positions : c->grid.positions;
    if (!positions) return;
    for (int i = 0; i < m->vertexCount; ++i) {
        if (i >= particles) {
            // Vertices are ordered particles first, so from here on all are extra ones and the
            // loop can stop.
            if (!(c->flags & kRtClothDebugExtraVerts)) break;
            WCW_Color4ub(255, 255, 0, 255);
            ++g_debugStats.yellowSpheres;
        } else if (v && v->invMass && v->invMass[i] > 0) {
            WCW_Color4ub(255, 0, 0, 255);
            ++g_debugStats.redSpheres;
        } else {
            // Green covers particles whose inverse mass is not above 0, and all particles when
            // there is no debug view to ask.
            WCW_Color4ub(0, 255, 0, 255);
        }
        sphere(at3(positions, i), 0.05f);
    }
}

// Both sides are drawn under one light here, without the sign change rtDrawClothCmd makes for the
// second side.
void drawMeshTwice(const RtClothCmd* c, const RtClothMesh* m, const float matrix[12]) {
    rtSetBlendState(4, 0);
    WCW_LoadModelView34(matrix);
    WCW_Color4ub(255, 255, 255, 255);
    WCW_NormalPointer(m->normals, 0);
    WCW_VertexPointer(m->positions, 3, 0);
    rtTexCoordPointer(m->texCoords, 0, 0);
    rtTexCoordPointer(m->texCoords, 1, 0);
    for (int side = 0; side < 2; ++side) {
        gl().CullFace(side == 0 ? GL_FRONT : GL_BACK);
        const RtTexEntry& e = c->sides[side];
        if (e.layers[0]) rtTexBindUnit(e.layers[0], 0);
        if (e.layers[1]) rtTexBindUnit(e.layers[1], 1);
        drawStrips(m);
        ++g_debugStats.meshPasses;
    }
}

}  // namespace

RtClothDebugStats& rtClothDebugStats() {
    return g_debugStats;
}

// Rebuilds the mesh whatever the flags say, then draws either the spheres or the textured mesh,
// with the requested lines and shapes on top.
void clothDebugDraw(void* payload) {
    if (!payload) return;
    auto* c = static_cast<RtClothCmd*>(payload);
    g_debugStats = RtClothDebugStats{};
    rebuildMesh(c);
    const RtClothMesh* m = c->grid.mesh;
    if (!m) return;
    RtClothDebugView view{};
    // If the hook is absent or gives no view, v stays null, and the normals, shapes and harness
    // are left out.
    const bool haveView = VTR_CALL_HOOK(g_hooks, debugView, c->renderData, &view);
    const RtClothDebugView* v = haveView ? &view : nullptr;

    rtSetBlendMode(blendModeMake(kBlendModeModulate, 0), false);
    WCW_BindBuffer(0, GL_ELEMENT_ARRAY_BUFFER_ARB);
    WCW_BindBuffer(0, GL_ARRAY_BUFFER_ARB);
    const float unit0[4] = {1, 1, 1, 1};
    WCW_TexEnvColor(0, unit0);
    const float ambient[4] = {c->ambient[0], c->ambient[1], c->ambient[2], 1};
    const float diffuse[4] = {c->diffuse[0], c->diffuse[1], c->diffuse[2], 1};
    WCW_Lightfv(GL_AMBIENT, ambient);
    WCW_Lightfv(GL_DIFFUSE, diffuse);
    const uint32_t frame = rtState().frameNumber;
    // The sun is set by the first debug draw of a frame. Starting from ~0u, which differs from
    // frame 0, lets the very first call set it too.
    static uint32_t sunFrame = ~0u;
    if (sunFrame != frame) {
        sunFrame = frame;
        const RtLightingBlock& lb = rtLighting();
        const float sun[4] = {lb.lightDirectionView[0], lb.lightDirectionView[1], lb.lightDirectionView[2], 0};
        WCW_SetSunLight(sun, nullptr);
    }

    float matrix[12];
    clothMatrix(c, matrix);
    const int particles = std::max(c->grid.particleCount, 0);
    const float* positions = c->grid.positions;
    if (c->flags & kRtClothDebugSpheres) {
        rtSetBlendState(1, 0);
        WCW_LoadModelView34(matrix);
        drawSpheres(c, m, v);
    } else {
        drawMeshTwice(c, m, matrix);
    }
    // Both branches above may leave another draw type, so the untextured lines select theirs
    // again.
    rtSetBlendState(1, 0);
    WCW_LoadModelView34(matrix);
    if ((c->flags & kRtClothDebugNormals) && positions && v) {
        for (int i = 0; i < particles; ++i) {
            if (v->directions[0]) {
                WCW_Color4ub(127, 127, 255, 255);
                line(at3(positions, i), at3(v->directions[0], i), 1.0f);
            }
            if (v->directions[1]) {
                WCW_Color4ub(127, 255, 255, 255);
                line(at3(positions, i), at3(v->directions[1], i), 1.0f);
            }
        }
    }
    // These vectors come with the command and not from the debug view, so they can be shown
    // without one.
    if ((c->flags & kRtClothDebugSecond) && positions && c->grid.extraVectors) {
        WCW_Color4ub(200, 100, 255, 255);
        for (int i = 0; i < particles; ++i) line(at3(positions, i), at3(c->grid.extraVectors, i), 1.0f);
    }
    if ((c->flags & kRtClothDebugShapes) && v) {
        gl().CullFace(GL_FRONT);
        WCW_Color4ub(127, 127, 127, 255);
        // The count is capped at the size of the view's array, whatever the hook reported.
        for (int i = 0; i < std::min(v->shapeCount, kRtClothDebugShapesMax); ++i) {
            const RtClothDebugShape& shape = v->shapes[i];
            if (!shape.mesh || !shape.mesh->positions) continue;
            Mat4 placed;
            // Joins the shape's own matrix with the cloth's, so the shape is placed relative to
            // the cloth.
            mulMat4(reinterpret_cast<const Vec3*>(shape.matrix), reinterpret_cast<const Vec3*>(matrix), placed);
            WCW_LoadModelView34(&placed[0][0]);
            WCW_VertexPointer(shape.mesh->positions, 3, 0);
            WCW_NormalPointer(shape.mesh->normals, 0);
            drawStrips(shape.mesh);
            ++g_debugStats.shapes;
        }
        // The harness points are in the cloth's space, so the last shape's matrix must not stay
        // loaded.
        WCW_LoadModelView34(matrix);
    }
    if ((c->flags & kRtClothDebugHarness) && v) {
        WCW_Color4ub(0, 0, 255, 255);
        for (int i = 0; i < std::min(v->harnessCount, kRtClothHarnessPoints); ++i)
            line(v->harness[i], v->harnessDirections[i], 0.7f);
    }
    gl().CullFace(GL_BACK);
    WCW_Color4ub(255, 255, 255, 255);
    WCW_LoadModelViewIdentity();
}

// The payload begins with the object's pointer, and a null payload or object is ignored.
void rtFreeClothCmd(void* payload) {
    void* object = payload ? *static_cast<void**>(payload) : nullptr;
    if (!object) return;
    if (VTR_HOOK_INSTALLED(g_hooks, drawBlock))
        if (void* block = g_hooks.drawBlock(object)) std::free(block);
    VTR_CALL_HOOK(g_hooks, freeObject, object);
    if (g_hooks.liveObjects) --*g_hooks.liveObjects;
}

RtWaterSettings& rtWaterSettings() {
    return g_waterSettings;
}

const RtWaterSeen& rtWaterSeen() {
    return g_water;
}

// Draws the record's water groups with draw type 13. Parameters that are the same for all groups
// are worked out once, then sent again with each group's textures.
void rtDrawWater(RtDrawRecord* d, const RtTrick*, bool reflectionView) {
    if (!d || !d->vbo) return;
    const VBO* v = d->vbo;
    const RtLightingBlock& lb = rtLighting();
    const RtWaterTextures& w = rtState().grabRecord;
    float light[4] = {lb.lightDirectionView[0], lb.lightDirectionView[1], lb.lightDirectionView[2], 0.5f};
    // A light of the record's own wins over both the sun and the fixed direction for mirrored
    // views.
    if (d->flags & kRtDrawOwnLight) {
        std::memcpy(light, d->lightDir, sizeof(float) * 3);
    } else if (reflectionView) {
        // The mirrored camera would turn the sun's highlight to the wrong side of the surface.
        const float fixed[3] = {0.7071068f, 0.7071068f, 0};
        float turned[4];
        rtWorldDirectionToView(fixed, turned);
        std::memcpy(light, turned, sizeof(float) * 3);
    }
    float ambient[4], diffuse[4];
    rtTintedLight(d, ambient, diffuse);
    // Without a callback the model counts as having both refraction and reflection strength.
    const uint32_t modelFlags = g_waterSettings.waterFlags ? g_waterSettings.waterFlags(d->model)
                                                           : kRtWaterRefraction | kRtWaterReflectionStrength;
    const bool refracts = (modelFlags & kRtWaterRefraction) != 0;
    rtBindModelBuffers(v);
    rtSetBlendState(13, 0);
    rtSetBlendMode(d->blend, false);
    rtTexCoordPointer(v->texCoords0, 0, 0);
    WCW_NormalPointer(v->normals, 0);
    WCW_VertexPointer(v->positions, 3, 0);
    attrib(7, 4, v->tangents);

    const uint32_t frame = rtState().frameNumber;
    // The grabs form a ring of at most 4, picked by frame number: with 3 textures, frame 7 uses
    // index 1. With none the name is 0.
    const uint32_t colorGrab = w.colorCount > 0 ? w.color[frame % uint32_t(std::min(w.colorCount, 4))] : 0;
    const uint32_t depthGrab = w.depthCount > 0 ? w.depth[frame % uint32_t(std::min(w.depthCount, 4))] : 0;
    const PBuffer* reflection = w.waterReflection;
    // Without a reflection buffer, unit 3 gets black, so there is no mirrored image to add.
    const uint32_t unit3 = reflection ? reflection->colorTextures[reflection->currentCopy % kPbMaxCopies] : lb.texBlack;

    // A setting that is not wired up reads as 0, which for useWater means the reduced mode below.
    const int32_t useWater = g_waterSettings.useWater ? *g_waterSettings.useWater : 0;
    const int32_t override_ = g_waterSettings.reflectivityOverride ? *g_waterSettings.reflectivityOverride : 0;
    const RtWaterInfo* info = g_waterSettings.waterInfo ? g_waterSettings.waterInfo(d->model) : nullptr;
    float skew = lb.waterReflectionSkewScale, strength = lb.waterReflectionStrength;
    // The model's values are in hundredths, so 50 becomes 0.5. A non-zero global override keeps
    // the lighting block's values instead.
    if (info && lb.waterReflectionOverride == 0) {
        skew = info->reflectionSkewScale * 0.01f;
        strength = info->reflectionStrength * 0.01f;
    }
    float fresnel[4] = {lb.waterFresnelBias, lb.waterFresnelScale, lb.waterFresnelPower, 0};
    // A model with -1 in all three has no values of its own. Otherwise the three are taken
    // together.
    if (info && override_ == 0 &&
        (info->fresnelBias != -1 || info->fresnelScale != -1 || info->fresnelPower != -1)) {
        fresnel[0] = info->fresnelBias;
        fresnel[1] = info->fresnelScale;
        fresnel[2] = info->fresnelPower;
    }
    if (!(modelFlags & kRtWaterReflectionStrength)) strength = 0;
    float reflectionParams[4] = {skew, strength * lb.waterReflectionNightFactor, 0, 0};
    float refraction[4] = {lb.waterRefractionSkewNormalScale, lb.waterRefractionSkewDepthScale,
                           lb.waterRefractionSkewMinimum, 0};
    // Scales by the reciprocal of the size, so a 512-wide texture gives 1/512. A size of 0 gives 0
    // instead of a division by zero.
    float reflectionTransform[4] = {w.textureWidth ? 1.0f / float(w.textureWidth) : 0,
                                    w.textureHeight ? 1.0f / float(w.textureHeight) : 0, 1, 0};
    float refractionTransform[4] = {w.copyWidth ? 1.0f / float(w.copyWidth) : 0,
                                    w.copyHeight ? 1.0f / float(w.copyHeight) : 0, 1, 0};
    // Below level 3 the Fresnel, reflection and refraction parameters are zeroed. The refraction
    // transform is left alone.
    if (useWater < 3) {
        std::memset(fresnel, 0, sizeof fresnel);
        std::memset(reflectionParams, 0, sizeof reflectionParams);
        std::memset(refraction, 0, sizeof refraction);
        std::memset(reflectionTransform, 0, sizeof reflectionTransform);
    }
    const RtReflectionParams& planes = rtState().reflectionParams;
    rtForEachDrawnGroup(v, d->group, [&](int entry, int first, int tris) {
        const RtTexEntry& e = rtDrawEntries(d)[entry];
        for (int u = 0; u < std::min(rdr_caps.numTexUnits, 10); ++u) {
            // Units 3, 5 and 6 take the reflection and the two grabs whatever the entry holds.
            // Elsewhere an empty layer is filled: dummy bump for 2 and 7, black for 9, white for
            // the rest.
            uint32_t name = e.layers[u];
            if (u == 5) name = colorGrab;
            else if (u == 6) name = depthGrab;
            else if (u == 3) name = unit3;
            else if (!name) name = (u == 2 || u == 7) ? lb.texDummyBump : u == 9 ? lb.texBlack : lb.texWhite;
            rtTexBindUnit(name, u);
        }
        rtSetMultiReflect(light, &e);
        rtSetMultiParams(diffuse, &e, ambient, light, d->blend, false, false, false, 1.0f);
        rtSetNamedParam("g_PlanarReflectionPlaneVP", planes.waterPlane);
        rtSetNamedParam("g_WaterReflectionTransformFP", reflectionTransform);
        // Sent just for refracting models; refractionTransformSet records that choice.
        if (refracts) rtSetNamedParam("g_WaterRefractionTransformFP", refractionTransform);
        rtSetNamedParam("g_WaterRefractionParamsFP", refraction);
        rtSetNamedParam("g_WaterReflectionParamsFP", reflectionParams);
        rtSetNamedParam("g_WaterFresnelParamsFP", fresnel);
        rtDrawTriangles(v, first, tris);
    });
    // Copied after the draw, so rtWaterSeen shows the final values, including the zeroes of the
    // lower levels.
    std::memcpy(g_water.fresnel, fresnel, sizeof fresnel);
    std::memcpy(g_water.reflection, reflectionParams, sizeof reflectionParams);
    std::memcpy(g_water.reflectionTransform, reflectionTransform, sizeof reflectionTransform);
    std::memcpy(g_water.refractionTransform, refractionTransform, sizeof refractionTransform);
    g_water.refractionTransformSet = refracts;
    std::memcpy(g_water.light, light, sizeof light);
    std::memcpy(g_water.ambient, ambient, sizeof ambient);
    std::memcpy(g_water.diffuse, diffuse, sizeof diffuse);
    g_water.unit3 = unit3;
    g_water.unit5 = colorGrab;
    g_water.unit6 = depthGrab;
}
