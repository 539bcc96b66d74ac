// Static model drawing: the record's paths (depth only, colour only, vertex colours, lit, the
// wireframe trick and the open-edge view), drawn texture group by texture group from the model's
// vertex-buffer record, and the reset of the render state.
#include "renderthread/rtmodel.h"
#include "core/standin.h"
#include "renderthread/rtstats.h"

#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtshadow.h"
#include "renderthread/rtstate.h"
#include "renderthread/rttexenv.h"
#include "renderthread/rtwin.h"
#include "renderthread/wcw.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <utility>

namespace {

// Turns one static-model draw record into GL calls. rtDrawModel sets up what the paths share
// (blend mode, tint colours, trick state, scaled light, matrix), picks one path for the record and
// then resets the trick state. The paths in this code bind their arrays and draw through
// rtDrawTriangles, mostly one texture group at a time; multi-texture, water and bump draws go to
// the hooks in rtModelPaths. rtDrawModelAlpha wraps the same draw in stencil and alpha-test state.
// The settings, hooks and material reader are shared state that must be in place before the draws
// that rely on them.
RtMaterialLightFn g_materialLight = nullptr;
// lastPath is overwritten by each path taken, while the counters only grow here; rtModelStats
// returns a reference through which a caller can clear them.
RtModelStats g_stats;

const PlatGlApi& gl() {
    return platGl();
}

bool vbosOn() {
    return rtVbosOn();
}


// Array pointers are offsets into the bound buffers in buffer mode.
void bindBuffers(const VBO* v) {
    rtBindModelBuffers(v);
}

void bindEntry(const RtTexEntry* e) {
    if (!e) return;
    for (int unit = 0; unit < 2; ++unit) {
        // An empty layer leaves the unit's previous texture bound and is not counted.
        if (!e->layers[unit]) continue;
        rtTexBindUnit(e->layers[unit], unit);
        ++g_stats.textureBinds;
    }
}

void drawGroups(const RtDrawRecord* d, const RtTexEntry* entries, bool bind) {
    const VBO* v = d->vbo;
    // A model without first texture coordinates draws nothing here, not even in the untextured
    // paths.
    if (!v->texCoords0) return;
    rtForEachDrawnGroup(v, d->group, [&](int entry, int first, int tris) {
        if (bind && entries) bindEntry(&entries[entry]);
        rtDrawTriangles(v, first, tris);
    });
}

// Depth-only and colour-only draws bind nothing; group -1 may merge into one call.
void drawUntextured(const RtDrawRecord* d, bool merge) {
    const VBO* v = d->vbo;
    if (!v->texCoords0) return;
    // Merging is possible because no texture changes between groups: one call over triCount
    // replaces one call per group.
    if (d->group == -1 && merge) {
        rtDrawTriangles(v, 0, v->triCount);
        return;
    }
    drawGroups(d, nullptr, false);
}

bool alphaTested(const RtTrick* t) {
    // Either flag is enough: the cutout bit of the object flags or the alpha-reference bit of the
    // render flags.
    return t && ((t->objectFlags & kRtTrickAlphaCutout) || (t->renderFlags & kRtTrickRenderAlphaRef));
}

void depthOnlyPath(const RtDrawRecord* d, const RtTrick* t) {
    g_stats.lastPath = kRtPathDepthOnly;
    const VBO* v = d->vbo;
    const bool tested = alphaTested(t);
    // This choice and the texture coordinate pointer below hang on the same test and must stay
    // together. No texture is bound on this path in either case.
    rtSetBlendState(tested ? 17 : 16, 0);
    rtSetBlendMode(0, false);
    bindBuffers(v);
    if (tested) rtTexCoordPointer(v->texCoords0, 0, 0);
    WCW_VertexPointer(v->positions, 3, 0);
    WCW_Color4ub(255, 255, 255, 255);
    drawUntextured(d, rtModelSettings().singleDrawcallFullModels);
}

void colorOnlyPath(const RtDrawRecord* d, const uint8_t rgba[4]) {
    g_stats.lastPath = kRtPathColorOnly;
    rtSetBlendState(3, 0);
    rtSetBlendMode(0, false);
    bindBuffers(d->vbo);
    WCW_VertexPointer(d->vbo->positions, 3, 0);
    WCW_Color4ub(rgba[0], rgba[1], rgba[2], rgba[3]);
    // Passes no merge, so the groups are drawn one by one whatever singleDrawcallFullModels says.
    drawUntextured(d, false);
}

void bindTexturedArrays(const VBO* v, bool normals) {
    bindBuffers(v);
    // The second coordinate set is optional and its pointer is left alone when missing; the first
    // is set without a test, as drawGroups draws nothing when it is null.
    if (v->texCoords1) rtTexCoordPointer(v->texCoords1, 1, 0);
    rtTexCoordPointer(v->texCoords0, 0, 0);
    WCW_VertexPointer(v->positions, 3, 0);
    if (normals && v->normals) WCW_NormalPointer(v->normals, 0);
}

bool reflects(const RtTrick* t) {
    return t && (t->objectFlags & (kRtTrickReflectTex0 | kRtTrickReflectTex1));
}

// Draws with the record's own vertex colours in place of lighting, which is why lighting is
// switched off first.
void vertexColorPath(const RtDrawRecord* d, const RtTrick* t, const RtTexEntry* e) {
    g_stats.lastPath = kRtPathVertexColor;
    const VBO* v = d->vbo;
    rtSetBlendState(2, 0);
    rtSetReflectionParam(t);
    WCW_SetLighting(0);
    // Normals serve only reflection here. The same bool guards the enable and the disable, so the
    // array does not stay on for the next draw.
    const bool normals = reflects(t) && v->normals;
    if (normals) WCW_EnableArray(kWcwArrayNormal);
    bindTexturedArrays(v, normals);
    if (vbosOn()) {
        // In buffer mode vertexColors holds a buffer name, otherwise a memory address.
        // ColorPointer takes its data from the buffer bound at the time of the call, so the colour
        // buffer is bound just for it and the model's vertex buffer comes back afterwards.
        WCW_BindBuffer(GLuint(d->vertexColors), GL_ARRAY_BUFFER_ARB);
        // The float layout has three components and no alpha, and applies in buffer mode only;
        // client memory is read as four bytes a vertex.
        if (rtState().floatVertexColors) gl().ColorPointer(3, GL_FLOAT, 0, nullptr);
        else gl().ColorPointer(4, GL_UNSIGNED_BYTE, 0, nullptr);
        WCW_BindBuffer(v->vertexBuffer, GL_ARRAY_BUFFER_ARB);
    } else {
        gl().ColorPointer(4, GL_UNSIGNED_BYTE, 0, reinterpret_cast<const void*>(d->vertexColors));
    }
    drawGroups(d, e, true);
    if (normals) WCW_DisableArray(kWcwArrayNormal);
}

void litPath(RtDrawRecord* d, const RtTrick* t, const RtTexEntry* e, uint32_t blend) {
    g_stats.lastPath = kRtPathLit;
    const VBO* v = d->vbo;
    rtSetBlendState((blend & kBlendFlagHq) ? 5 : 4, 0);
    rtSetReflectionParam(t);
    const bool ambientOnly = (v->modelFlags & kModelNoLightAngle) != 0;
    if (ambientOnly) {
        // Constant normals: ambient only, and the shadow term clamped to its ambient-only form.
        const float* c4 = rtLighting().color4;
        // Replaces the light rtDrawModel set before, so material scales and the full-bright level
        // do not count here. Brightness scales the colour but not the fourth component.
        const float ambient[4] = {c4[0] * d->brightness, c4[1] * d->brightness, c4[2] * d->brightness, c4[3]};
        const float zero[4] = {0, 0, 0, 0};
        WCW_Lightfv(GL_AMBIENT, ambient);
        WCW_Lightfv(GL_DIFFUSE, zero);
        rtShadowParamsAmbientOnly();
    } else if (d->flags & kRtDrawOwnLight) {
        WCW_SetSunLight(d->lightDir, rtLighting().viewMatrix);
    } else {
        WCW_ResetSunLight();
    }
    // Needs the matching reset to white at the end, or the tint would carry over to later draws
    // that rely on the current colour.
    const bool tint = (d->flags & kRtDrawDefaultColors) != 0;
    if (tint) WCW_Color4ub(d->tint1[0], d->tint1[1], d->tint1[2], 255);
    // blend is the caller's copy, with the cube flag already dropped when cube maps are
    // unavailable. The first entry's material sets the reflection for all groups.
    if (blendModeOf(blend) == kBlendModeMultiply && (blend & kBlendFlagCube))
        rtSetFresnelParams(e ? e[0].material : nullptr, false, d->reflectAmount);
    bindTexturedArrays(v, true);
    drawGroups(d, e, true);
    // Undoes the ambient-only shadow term so that the next model gets the normal one.
    if (ambientOnly) rtShadowParamsRestore();
    if (tint) WCW_Color4ub(255, 255, 255, 255);
}

void chosenGroupsAsLines(const RtDrawRecord* d) {
    const VBO* v = d->vbo;
    // Unlike drawGroups, the whole-model case does not need texture coordinates.
    if (d->group == -1) rtDrawTriangles(v, 0, v->triCount);
    else drawGroups(d, nullptr, false);
}

void wireTrick(const RtDrawRecord* d, const RtTrick* t) {
    g_stats.lastPath = kRtPathWire;
    const VBO* v = d->vbo;
    // Leaves before any GL state changes, so there is nothing to undo.
    if (!v->normals) return;
    WCW_EnableFog(0);
    rtSetBlendState(3, kRtDrawForce);
    rtSetBlendMode(0, false);
    gl().LineWidth(1);
    const uint8_t* c = d->trick.color0;
    WCW_Color4ub(c[0], c[1], c[2], c[3]);
    bindBuffers(v);
    WCW_VertexPointer(v->positions, 3, 0);
    gl().Disable(GL_CULL_FACE);
    gl().PolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    chosenGroupsAsLines(d);
    // Fill mode, culling and fog are set to fixed values rather than to saved ones, so all three
    // are on after this path whatever they were before.
    gl().PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl().Enable(GL_CULL_FACE);
    WCW_EnableFog(1);
    (void)t;
}

void openEdgeView(const RtDrawRecord* d) {
    g_stats.lastPath = kRtPathOpenEdges;
    rtSetBlendState(3, kRtDrawForce);
    rtSetBlendMode(0, false);
    rtDrawEdgeLines(d->vbo, d->vbo->positions);
}

}  // namespace

bool rtVbosOn() {
    return (rdr_caps.rdrCapsFlags & kRdrCapsVbo) != 0;
}

void rtBindModelBuffers(const VBO* v) {
    if (!rtVbosOn()) return;
    WCW_BindBuffer(v->indexBuffer, GL_ELEMENT_ARRAY_BUFFER_ARB);
    WCW_BindBuffer(v->vertexBuffer, GL_ARRAY_BUFFER_ARB);
}

void rtSetNamedParam(const char* name, const float* values, int count) {
    // A name without a table row is skipped silently.
    if (const ShaderParam* row = wcwFindParam(name)) WCW_SetProgramParam(values, count, row);
}

void rtDrawElements(uint32_t mode, int count, uint32_t type, const void* indices) {
    // Runs only when the combine bit is the sole chip bit: with any other bit set, the second test
    // fails and the call is left out.
    if ((rdr_caps.chip & kRdrChipTexEnvCombine) && !(rdr_caps.chip & ~kRdrChipTexEnvCombine)) rtApplyTexEnv();
    gl().DrawElements(GLenum(mode), count, GLenum(type), indices);
}

void rtDrawTriangles(const VBO* v, int firstTri, int tris) {
    if (tris <= 0) return;
    const uintptr_t base = reinterpret_cast<uintptr_t>(v->triIndices);
    // A triangle is three 4-byte indices, 12 bytes, so firstTri 10 starts at byte 120. The base is
    // an offset into the bound index buffer in buffer mode and an address otherwise.
    const void* indices = reinterpret_cast<const void*>(base + 12u * uintptr_t(firstTri));
    rtDrawElements(GL_TRIANGLES, tris * 3, GL_UNSIGNED_INT, indices);
    ++g_stats.drawCalls;
}

// Groups lie one after another in the index list, so a group's start is the sum of the counts
// before it. With counts 10, 4 and 6, group 2 gives first 14 and 6 triangles. A group number
// outside the list draws nothing.
void rtForEachDrawnGroup(const VBO* v, int group, const std::function<void(int, int, int)>& drawGroup) {
    int first = 0;
    for (int i = 0; i < v->texGroupCount; ++i) {
        const int tris = v->texGroups[i].triCount;
        if (group == -1 || group == i) {
            // For a single group the entry is 0, not i: the caller's entry list is then indexed
            // from its start.
            drawGroup(group == -1 ? i : 0, first, tris);
            if (group != -1) return;
        }
        first += tris;
    }
}

// Edges that only one triangle has are the model's open edges.
void rtDrawEdgeLines(const VBO* v, const float* positions) {
    if (!v->triIndices || !positions) return;
    gl().LineWidth(1);
    std::map<std::pair<uint32_t, uint32_t>, int> uses;
    // Orders the two ends, so that neighbours running along an edge in opposite directions count
    // the same one: 5-2 and 2-5 both become 2-5. Triangles 0 1 2 and 2 1 3 give edge 1-2 the count
    // 2 and the other four 1.
    auto key = [](uint32_t a, uint32_t b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); };
    for (int i = 0; i < v->triCount; ++i)
        for (int k = 0; k < 3; ++k) ++uses[key(v->triIndices[3 * i + k], v->triIndices[3 * i + (k + 1) % 3])];
    gl().Begin(GL_LINES);
    for (int i = 0; i < v->triCount; ++i) {
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = v->triIndices[3 * i + k], b = v->triIndices[3 * i + (k + 1) % 3];
            // The indices are used to read positions directly, so an edge with an end beyond the
            // vertex count is left out.
            if (a >= uint32_t(v->vertexCount) || b >= uint32_t(v->vertexCount)) continue;
            if (uses[key(a, b)] == 1) gl().Color4ub(100, 255, 128, 255);
            else gl().Color4ub(100, 128, 255, 255);
            gl().Vertex3f(positions[3 * a], positions[3 * a + 1], positions[3 * a + 2]);
            gl().Vertex3f(positions[3 * b], positions[3 * b + 1], positions[3 * b + 2]);
        }
    }
    gl().End();
    WCW_ResetState();
}

void rtSetMaterialLightReader(RtMaterialLightFn fn) {
    g_materialLight = fn;
}

bool rtMaterialLight(const void* material, RtMaterialLight* out) {
    // False when there is no material, no reader or no answer from the reader, tested in that
    // order; the callers then keep their own values.
    return material && g_materialLight && g_materialLight(material, out);
}

RtModelSettings& rtModelSettings() {
    static RtModelSettings settings;
    return settings;
}

RtModelPaths& rtModelPaths() {
    static RtModelPaths paths;
    return paths;
}

RtModelStats& rtModelStats() {
    return g_stats;
}

void rtSetReflectionParam(const RtTrick* trick) {
    if (!(rdr_caps.rdrCapsFlags & kRdrCapsVertexPrograms)) return;
    // The values work in pairs, 0 with 2 for the first texture and 1 with 3 for the second, with
    // one of each pair at 1. Reflection on the first alone gives 1, 0, 0, 1. They are sent without
    // a trick too, so an earlier draw's reflection does not linger.
    float p[4] = {0, 0, 1, 1};
    const uint32_t f = trick ? trick->objectFlags : 0;
    if (f & kRtTrickReflectTex0) {
        p[0] = 1;
        p[2] = 0;
    }
    if (f & kRtTrickReflectTex1) {
        p[1] = 1;
        p[3] = 0;
    }
    if (const ShaderParam* row = wcwFindParam("g_ReflectionParamVP")) WCW_SetProgramParam(p, 1, row);
}

void rtSetFresnelParams(const void* material, bool skinned, float amount) {
    const RtModelSettings& s = rtModelSettings();
    const float* global = skinned ? s.skinnedFresnel : s.buildingFresnel;
    RtMaterialLight m{};
    float bias = global[0], scale = global[1], power = global[2];
    if (!s.reflectivityOverride && rtMaterialLight(material, &m)) {
        // The three values count as one set: a single one different from -1 is enough to take them
        // all from the material.
        const bool unset = m.reflectivityBase == -1 && m.reflectivityScale == -1 && m.reflectivityPower == -1;
        if (!unset) {
            bias = m.reflectivityBase;
            scale = m.reflectivityScale;
            power = m.reflectivityPower;
        } else if (m.reflectivity != 0) {
            // The plain reflectivity replaces only the bias; scale and power stay at the global
            // values.
            bias = m.reflectivity;
        }
    }
    // The amount scales bias and scale but not the power, so an amount of 0 zeroes the first two.
    const float p[4] = {bias * amount, scale * amount, power, rtPlanarReflectionSettings().distortionStrength};
    if (const ShaderParam* row = wcwFindParam("g_FresnelParamsFP")) WCW_SetProgramParam(p, 1, row);
}

void rtDrawModel(RtDrawRecord* d) {
    VBO* v = d->vbo;
    if (!v) return;
    RtTexEntry* e = d->texEntryCount > 0 ? rtDrawEntries(d) : nullptr;
    const RtTrick* t = (d->flags & kRtDrawHasTrick) ? &d->trick.trick : nullptr;
    uint32_t blend = d->blend;
    // Only the local copy loses the flag. The hooks are given the record itself, which still has
    // it.
    if (!rtModelSettings().cubemapsAvailable) blend &= ~kBlendFlagCube;
    const uint32_t mode = blendModeOf(blend);
    const uint8_t alpha = uint8_t(d->flags & kRtDrawAlphaMask);
    const bool colorOnly = (d->flags & kRtDrawColorOnly) != 0;
    const bool colorWritesOff = (rtLighting().bits & kRtLightShadowMapView) != 0;
    // In the shadow map view a model writes depth only, except a tree model with a non-zero alpha,
    // which goes on to the other paths.
    const bool depthOnly = colorWritesOff && !((d->flags & kRtDrawTreeModel) && alpha);
    if (!colorOnly && !depthOnly) rtSetBlendMode(blend, false);

    float unit0[4] = {1, 1, 1, float(alpha) / 255.0f};
    float unit1[4] = {1, 1, 1, 1};
    WCW_TexLodBias(0, -0.5f);
    WCW_TexLodBias(1, -0.5f);
    // The record's tint comes first, then the trick's colours unless default colours are asked
    // for, then white. Brightness alone gets here with white. Only the three colour components are
    // replaced, so unit 0 keeps the record's alpha.
    if ((t && (t->renderFlags & kRtTrickRenderWhite)) || (d->flags & kRtDrawTintFromRecord) || d->brightness != 1.0f) {
        static const uint8_t white[4] = {255, 255, 255, 255};
        const uint8_t* c0 = white;
        const uint8_t* c1 = white;
        if (d->flags & kRtDrawTintFromRecord) {
            c0 = d->tint1;
            c1 = d->tint2;
        } else if (t && !(d->flags & kRtDrawDefaultColors)) {
            c0 = d->trick.color0;
            c1 = d->trick.color1;
        }
        for (int c = 0; c < 3; ++c) {
            unit0[c] = float(c0[c]) / 255.0f;
            unit1[c] = float(c1[c]) / 255.0f;
        }
        WCW_TexEnvColor(1, unit1);
    }
    WCW_TexEnvColor(0, unit0);

    RtTrickDraw trickDraw{};
    std::memcpy(trickDraw.matrix, d->matrix, sizeof trickDraw.matrix);
    trickDraw.flags = d->flags;
    trickDraw.drawParam = d->drawParam;
    const bool option = (d->flags & kRtDrawTrickOption) != 0;
    // A false result ends the draw before light and matrix are touched; colour-only draws carry on
    // regardless.
    if (!rtTrickStateSet(t, &trickDraw, blend, option) && !colorOnly) return;

    if (!colorOnly && !depthOnly) {
        float ambient[4], diffuse[4];
        std::memcpy(ambient, d->ambient, sizeof ambient);
        std::memcpy(diffuse, d->diffuse, sizeof diffuse);
        RtMaterialLight m{};
        if (e && rtMaterialLight(e[0].material, &m)) {
            for (int c = 0; c < 3; ++c) {
                // The floor comes after the scale but before brightness, which therefore scales it
                // too: ambient 0.2 with scale 0.5 gives 0.1, a minimum of 0.15 lifts it, and
                // brightness 2 makes it 0.3.
                ambient[c] = std::max(ambient[c] * m.ambientScale[c], m.ambientMin[c]);
                diffuse[c] *= m.diffuseScale[c];
            }
        }
        for (int c = 0; c < 3; ++c) {
            ambient[c] *= d->brightness;
            diffuse[c] *= d->brightness;
        }
        // Comes last so that it overrides the record, the material and the brightness alike.
        if (v->modelFlags & kModelFullBright) {
            const float level = (mode == kBlendModeBumpColorBlend || mode == kBlendModeMultiTexture) ? 0.5f : 0.25f;
            for (int c = 0; c < 3; ++c) {
                ambient[c] = level;
                diffuse[c] = 0;
            }
        }
        WCW_Lightfv(GL_AMBIENT, ambient);
        WCW_Lightfv(GL_DIFFUSE, diffuse);
    }
    const bool fullBright = (v->modelFlags & kModelFullBright) != 0;
    WCW_LoadModelView34(d->matrix);

    const int wire = int(rtLighting().bits & kRtLightWireframeMask);
    // Value 2 leaves out the solid model but still reaches the trick reset below. Other non-zero
    // values push the filled triangles back in depth, so that lines at the same place can show
    // over them.
    if (wire != 2) {
        const bool offset = wire != 0 && mode != kBlendModeWater;
        if (offset) {
            gl().Enable(GL_POLYGON_OFFSET_FILL);
            gl().PolygonOffset(1, 1);
        }
        const RtModelPaths& paths = rtModelPaths();
        // Tested before the invisible flag, so this trick also draws models whose groups are all
        // marked invisible.
        if (t && (t->renderFlags & 0x1000)) {
            // The open-edge view reads indices and positions on the CPU, which works only without
            // buffers; with them the pointers are offsets.
            if (!(rtLighting().bits & kRtLightGfxDebug256) || vbosOn()) wireTrick(d, t);
            else openEdgeView(d);
        } else if (!(v->modelFlags & kModelAllInvisible)) {
            // The order decides: depth-only wins over colour-only, and both win over the blend
            // mode. A mode whose hook is not installed falls through to the vertex-colour or lit
            // path.
            if (depthOnly) {
                depthOnlyPath(d, t);
            } else if (colorOnly) {
                uint8_t c[4] = {255, 255, 255, alpha};
                // Copies three bytes, so the alpha from the flags stays.
                if (d->flags & kRtDrawTintFromRecord) std::memcpy(c, d->tint1, 3);
                colorOnlyPath(d, c);
            } else if (mode == kBlendModeMultiTexture && VTR_HOOK_INSTALLED(paths, multiTexture)) {
                g_stats.lastPath = kRtPathMultiTexture;
                paths.multiTexture(d, t);
            } else if (mode == kBlendModeWater && VTR_HOOK_INSTALLED(paths, water)) {
                g_stats.lastPath = kRtPathWater;
                paths.water(d, t, rtState().passType == kRtPassReflection);
            } else if ((mode == kBlendModeBumpMultiply || mode == kBlendModeBumpColorBlend) &&
                       rtModelSettings().bumpmaps && VTR_HOOK_INSTALLED(paths, bump)) {
                g_stats.lastPath = kRtPathBump;
                paths.bump(d, t);
            } else if (d->vertexColors && !fullBright) {
                vertexColorPath(d, t, e);
            } else {
                litPath(d, t, e, blend);
            }
        }
        if (offset) gl().Disable(GL_POLYGON_OFFSET_FILL);
    }
    rtTrickStateReset(t, option);
}

void rtDrawModelAlpha(RtDrawRecord* d) {
    const RtModelSettings& s = rtModelSettings();
    // The draw then replaces the stencil value with 64 where it passes. Afterwards the reference
    // is left at 128 for what follows, not put back to its earlier value.
    const bool stencil = s.shadowVolumes != 2 && !s.stippleFade;
    if (stencil) {
        WCW_EnableStencil();
        WCW_StencilFunc(GL_ALWAYS, 64, ~0u);
        WCW_StencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    }
    const int alpha = int(d->flags & kRtDrawAlphaMask);
    // An opaque model is drawn with blending off and a fixed threshold of 0.6.
    if (alpha == 255) {
        gl().AlphaFunc(GL_GREATER, 0.6f);
        WCW_PushBlendFunc(GL_ONE, GL_ZERO);
        WCW_DisableBlend();
        rtDrawModel(d);
        gl().AlphaFunc(GL_GREATER, 0);
        WCW_PopBlendFunc();
    } else {
        // The threshold falls with the alpha, so that a fading model is not cut away: 204 gives
        // 0.8 - 0.4 = 0.4, and 102 or less gives 0. At 255 the formula would meet the 0.6 above.
        gl().AlphaFunc(GL_GREATER, std::max(0.0f, float(alpha) / 255.0f - 0.4f));
        rtDrawModel(d);
        gl().AlphaFunc(GL_GREATER, 0);
    }
    if (stencil) {
        WCW_StencilFunc(GL_ALWAYS, 128, ~0u);
        WCW_StencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    }
}

void rtDrawModelCmd(void* payload) {
    // Marks the stage before drawing, so the draw's cost falls under it; the alpha command does
    // the same with its own stage.
    rtFrameStatsMark(kRtStageWorld);
    rtDrawModel(static_cast<RtDrawRecord*>(payload));
}

void rtDrawModelAlphaCmd(void* payload) {
    rtFrameStatsMark(kRtStageDepth);
    rtDrawModelAlpha(static_cast<RtDrawRecord*>(payload));
}

// Returns early only when both the context and the GL entry points are missing; entry points
// without a context still run the whole reset.
void rtResetRenderStateCmd(void*) {
    // Queued at the renderer's start also when no context could be made (tests, headless).
    if (!rtHasContext() && !gl().Enable) return;
    const RtHooks& h = rtHooks();
    // The parameter stores are set up before the shader hooks at the end run.
    wcwInitParamStores();
    WCW_InitFog(wcwCurrentFog());
    rtDefaultGLState();
    WCW_EnableFog(0);
    shaderCacheCheckHeaders();
    VTR_CALL_HOOK(h, shaderInitFixedFunction);
    // Vertex programs are initialised only on a chip with at least one of the two program bits and
    // with the hook installed.
    if ((rdr_caps.chip & (kRdrChipArbVp | kRdrChipGlsl)) && VTR_HOOK_INSTALLED(h, shaderInitVertexPrograms)) h.shaderInitVertexPrograms();
}
