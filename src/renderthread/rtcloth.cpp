#include "renderthread/rtcloth.h"

#include "platform/media/glapi.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtlighting.h"
#include "renderthread/rtmaterial.h"
#include "renderthread/rtpbuffer.h"
#include "renderthread/rtstate.h"
#include "renderthread/wcw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

RtClothHooks g_hooks;
RtClothStats g_stats;
RtWaterSeen g_water;
RtWaterSettings g_waterSettings;

const PlatGlApi& gl() {
    return platGl();
}

void attrib(GLuint index, int components, const void* pointer) {
    if (gl().VertexAttribPointerARB) gl().VertexAttribPointerARB(index, components, GL_FLOAT, GL_FALSE, 0, pointer);
}

void rebuildMesh(RtClothCmd* c) {
    RtClothGrid& g = c->grid;
    const int n = std::max(g.particleCount, 0);
    if (g.positions && n) std::memcpy(g.positions, rtClothPositions(c), sizeof(float) * 3 * std::size_t(n));
    if (c->hasExtraVectors) g.extraVectors = rtClothPositions(c) + 3 * n;
    if (g_hooks.updateAttachments) g_hooks.updateAttachments(c->cloth);
    if (g_hooks.updateParticles) g_hooks.updateParticles(c->cloth);
    if (RtClothMesh* m = g.mesh) {
        m->vertexCount = rtClothVertexCount(g.width, g.height, n, g.lod);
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

void bindSide(const RtTexEntry& e, int mode, uint32_t white) {
    if (mode == kBlendModeMultiTexture) {
        const int units = std::min(rdr_caps.numTexUnits, 10);
        for (int j = 0; j < units; ++j) rtTexBindUnit(e.layers[j] ? e.layers[j] : white, j);
        return;
    }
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

int rtClothVertexCount(int width, int height, int particles, int lod) {
    int n = particles;
    if (lod <= 0) n += 4 * width + 4 * height - 8;
    if (lod <= 1) n += (width - 1) * (2 * height - 1) + (height - 1) * width;
    return n;
}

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
    const RtTrick* trick = (c->drawFlags & kRtClothHasTrick) ? &c->trick : nullptr;
    rtTrickStateSet(trick, nullptr, c->blend, false);
    WCW_BindBuffer(0, GL_ELEMENT_ARRAY_BUFFER_ARB);
    WCW_BindBuffer(0, GL_ARRAY_BUFFER_ARB);
    rtSetBlendMode(c->blend, false);

    const int mode = blendModeOf(c->blend);
    const int hq = (c->blend & kBlendFlagHq) ? kRtDrawHighQuality : 0;
    float ambient[4] = {c->ambient[0], c->ambient[1], c->ambient[2], 1};
    float diffuse[4] = {c->diffuse[0], c->diffuse[1], c->diffuse[2], 1};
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
        attrib(6, 3, m->tangents);
        attrib(7, 3, m->binormals);
    }
    WCW_NormalPointer(m->normals, 0);
    WCW_VertexPointer(m->positions, 3, 0);
    rtTexCoordPointer(m->texCoords, 0, 0);
    rtTexCoordPointer(m->texCoords, 1, 0);

    const RtLightingBlock& lb = rtLighting();
    float view[12];
    std::memcpy(view, c->view, sizeof view);
    for (int k = 0; k < 3; ++k) view[9 + k] += c->origin[k];
    for (int side = 0; side < 2; ++side) {
        const float c0[4] = {m->colors[side][0][0] / 255.0f, m->colors[side][0][1] / 255.0f,
                             m->colors[side][0][2] / 255.0f, c->alpha};
        const float c1[4] = {m->colors[side][1][0] / 255.0f, m->colors[side][1][1] / 255.0f,
                             m->colors[side][1][2] / 255.0f, 1};
        WCW_TexEnvColor(0, c0);
        WCW_TexEnvColor(1, c1);
        gl().CullFace(side == 0 ? GL_FRONT : GL_BACK);
        const float sign = side == 0 ? 1.0f : -1.0f;
        float light[4] = {sign * c->lightDir[0], sign * c->lightDir[1], sign * c->lightDir[2], 0.5f};
        const RtTexEntry& e = c->sides[side];
        bindSide(e, mode, lb.texWhite);
        if (mode == kBlendModeBumpColorBlend) {
            rtTexBindUnit(e.layers[2] ? e.layers[2] : lb.texDummyBump, 2);
            RtTexEntry glossy = e;
            if (c->gloss) glossy.gloss1 = c->gloss[side];
            rtSetBumpLightParams(diffuse, ambient, &glossy, light, c->blend, false, false, 1.0f);
            rtSetNamedParam("g_ReflectionParamVP", light);
        } else if (mode == kBlendModeColorBlendDual) {
            WCW_LoadModelViewIdentity();
            const float sun[4] = {light[0], light[1], light[2], 0};
            WCW_SetSunLight(sun, nullptr);
        } else if (mode == kBlendModeMultiTexture) {
            rtSetMultiReflect(light, &e);
            rtSetMultiParams(diffuse, &e, ambient, light, c->blend, false, false, false, 1.0f);
        }
        WCW_LoadModelView34(view);
        for (int s = 0; s < m->stripCount; ++s) {
            const RtClothStrip& strip = m->strips[s];
            if (strip.indexCount <= 1 || !strip.indices) continue;
            rtDrawElements(stripMode(strip.kind), strip.indexCount, GL_UNSIGNED_SHORT, strip.indices);
            ++g_stats.stripsDrawn;
        }
        ++g_stats.passes;
    }
    gl().CullFace(GL_BACK);
    WCW_Color4ub(255, 255, 255, 255);
    rtTrickStateReset(trick, false);
    WCW_LoadModelViewIdentity();
}

void rtFreeClothCmd(void* payload) {
    void* object = payload ? *static_cast<void**>(payload) : nullptr;
    if (!object) return;
    if (g_hooks.drawBlock)
        if (void* block = g_hooks.drawBlock(object)) std::free(block);
    if (g_hooks.freeObject) g_hooks.freeObject(object);
    if (g_hooks.liveObjects) --*g_hooks.liveObjects;
}

RtWaterSettings& rtWaterSettings() {
    return g_waterSettings;
}

const RtWaterSeen& rtWaterSeen() {
    return g_water;
}

void rtDrawWater(RtDrawRecord* d, const RtTrick*, bool reflectionView) {
    if (!d || !d->vbo) return;
    const VBO* v = d->vbo;
    const RtLightingBlock& lb = rtLighting();
    const RtWaterTextures& w = rtState().grabRecord;
    float light[4] = {lb.lightDirectionView[0], lb.lightDirectionView[1], lb.lightDirectionView[2], 0.5f};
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
    const uint32_t colorGrab = w.colorCount > 0 ? w.color[frame % uint32_t(std::min(w.colorCount, 4))] : 0;
    const uint32_t depthGrab = w.depthCount > 0 ? w.depth[frame % uint32_t(std::min(w.depthCount, 4))] : 0;
    const PBuffer* reflection = w.waterReflection;
    const uint32_t unit3 = reflection ? reflection->colorTextures[reflection->currentCopy % kPbMaxCopies] : lb.texBlack;

    const int32_t useWater = g_waterSettings.useWater ? *g_waterSettings.useWater : 0;
    const int32_t override_ = g_waterSettings.reflectivityOverride ? *g_waterSettings.reflectivityOverride : 0;
    const RtWaterInfo* info = g_waterSettings.waterInfo ? g_waterSettings.waterInfo(d->model) : nullptr;
    float skew = lb.waterReflectionSkewScale, strength = lb.waterReflectionStrength;
    if (info && lb.waterReflectionOverride == 0) {
        skew = info->reflectionSkewScale * 0.01f;
        strength = info->reflectionStrength * 0.01f;
    }
    float fresnel[4] = {lb.waterFresnelBias, lb.waterFresnelScale, lb.waterFresnelPower, 0};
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
    float reflectionTransform[4] = {w.textureWidth ? 1.0f / float(w.textureWidth) : 0,
                                    w.textureHeight ? 1.0f / float(w.textureHeight) : 0, 1, 0};
    float refractionTransform[4] = {w.copyWidth ? 1.0f / float(w.copyWidth) : 0,
                                    w.copyHeight ? 1.0f / float(w.copyHeight) : 0, 1, 0};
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
        if (refracts) rtSetNamedParam("g_WaterRefractionTransformFP", refractionTransform);
        rtSetNamedParam("g_WaterRefractionParamsFP", refraction);
        rtSetNamedParam("g_WaterReflectionParamsFP", reflectionParams);
        rtSetNamedParam("g_WaterFresnelParamsFP", fresnel);
        rtDrawTriangles(v, first, tris);
    });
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
