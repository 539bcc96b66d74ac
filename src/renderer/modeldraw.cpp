// Draw requests of rigid model instances: texture entries, light, trick, then command 41 or 42.
#include "renderer/modeldraw.h"

#include "anim/gfxtree.h"
#include "anim/model.h"
#include "anim/trick.h"
#include "app/cmdgamevars.h"
#include "core/earray.h"
#include "app/gfxsettings.h"
#include "app/services.h"
#include "renderer/blendsel.h"
#include "renderer/cubemapviews.h"
#include "renderer/modelcache.h"
#include "renderer/modelsetup.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rdrframe.h"
#include "renderer/rdrview.h"
#include "renderer/reflectionviews.h"
#include "renderer/rtreeview.h"
#include "renderer/texbind.h"
#include "renderer/texanim.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtqueue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include <unordered_map>

namespace {

// The low 16 bits of a blend word hold the mode and the high bits hold flags, so every mode
// comparison must go through this mask: 0x00010003 compares as mode 3. Code that changes a mode
// has to keep the high half.
uint32_t mode(uint32_t w) {
    return w & 0xffff;
}

BasicTexture* actualOf(BasicTexture* t) {
    return t && t->actual ? t->actual : t;
}

// Falls back to the binding itself when no clone came out of the call, so a non-null argument
// never gives null.
TexBind* cloneOf(TexBind* b) {
    texBindCloneOnce(b);
    return b->clone ? b->clone : b;
}

bool replaceable(const BasicTexture* t) {
    return t && (t->flags & kTexReplaceableFlag);
}

// The render thread's view of a trick definition, kept per definition and refilled at each use
// so a definition reloaded at the same address is never stale.
RtTrickDef* trickDef(TrickInfo* info) {
    if (!info) return nullptr;
    // Entries are never erased, and an unordered_map keeps its elements in place when it rehashes,
    // so the pointer returned here, which ends up in draw records, stays valid as more definitions
    // are added.
    static auto* defs = new std::unordered_map<const TrickInfo*, RtTrickDef>;
    RtTrickDef& d = (*defs)[info];
    d = RtTrickDef{};
    d.name1 = info->name;
    d.scroll0[0] = info->scrollST0[0];
    d.scroll0[1] = info->scrollST0[1];
    d.scroll1[0] = info->scrollST1[0];
    d.scroll1[1] = info->scrollST1[1];
    d.alphaRef = info->alphaRefScaled;
    d.lodBias = info->objTexBias;
    d.todStart = info->nightGlow[0];
    d.todEnd = info->nightGlow[1];
    d.cameraFaceNear = info->cameraFaceTightenUp;
    // The first texture-scroll animation whose tracks were found animates the textures.
    const StAnim* a = eaSize(&info->stAnims) > 0 ? info->stAnims[0] : nullptr;
    // With neither track found, texAnim keeps its default from the reset above, and the draw has
    // no texture animation.
    if (a && (a->btTex[0] || a->btTex[1]))
        d.texAnim = rdrTexAnimMake(a->btTex[0], a->btTex[1], a->speedScale, a->stScale,
                                   a->flags & (kStAnimFrameSnap | kStAnimLocalTimer));
    return &d;
}

void setLight(RtDrawRecord* d, const EntLight* l) {
    const RdrSceneLight& scene = rdrSceneLight();
    // An instance light counts only when it brings its own direction or is marked as copied.
    // Otherwise the scene's colours are used, and the early return also skips the scales below.
    if (!l || !(l->flags & (kEntLightOwnDirection | kEntLightCopied))) {
        std::memcpy(d->ambient, scene.ambient, sizeof d->ambient);
        std::memcpy(d->diffuse, scene.diffuse, sizeof d->diffuse);
        return;
    }
    std::memcpy(d->ambient, l->ambient, sizeof d->ambient);
    std::memcpy(d->diffuse, l->diffuse, sizeof d->diffuse);
    // Without this flag the record keeps the zeroed direction that modelBuildDrawRecord gave it,
    // and kRtDrawOwnLight stays clear.
    if (l->flags & kEntLightOwnDirection) {
        std::memcpy(d->lightDir, l->direction, sizeof d->lightDir);
        d->flags |= kRtDrawOwnLight;
    }
    // The scales act on the record's copy, so the instance's light is not changed and repeated
    // draws do not compound them. Only the first three components are scaled.
    if (l->flags & kEntLightScales) {
        for (int c = 0; c < 3; ++c) {
            d->ambient[c] *= l->ambientScale;
            d->diffuse[c] *= l->diffuseScale;
        }
    }
}

// An instance binding's entry, as the instance's flags ask.
void texBindEntry(TexBind* b, bool alphaCheck, bool useCopy, RtTexEntry* e) {
    *e = RtTexEntry{};
    if (!b) return;
    // The clone must be chosen before the layers, blend and scroll values are read, since all of
    // them come from whichever binding is in b.
    if (useCopy) b = cloneOf(b);
    BasicTexture* layers[kTexLayerCount];
    for (int i = 0; i < kTexLayerCount; ++i) layers[i] = actualOf(b->layers[i]);
    // Gloss is taken before the alpha check swaps layers, so it still describes the binding's own
    // bump maps even when they are replaced by the dummy.
    e->gloss1 = layers[kLayerBumpMap1] ? layers[kLayerBumpMap1]->gloss : 0;
    e->gloss2 = layers[kLayerBumpMap2] ? layers[kLayerBumpMap2]->gloss : 0;
    e->blend = b->blend;
    e->material = b->scrolls_scales;
    // Layers without alpha, and empty ones, become neutral: the dummy bump map in the two bump
    // slots, white elsewhere. What remains visible is the layers that do carry alpha.
    if (alphaCheck) {
        int replaced = 0;
        for (int i = 0; i < kTexLayerCount; ++i) {
            if (layers[i] && (layers[i]->flags & kTexAlpha)) continue;
            layers[i] = (i == kLayerBumpMap1 || i == kLayerBumpMap2) ? texDummyBump() : texWhite();
            ++replaced;
        }
        // When no layer had alpha there is nothing left of the material, so the whole blend word,
        // flags included, becomes plain mode 1.
        if (replaced == kTexLayerCount) e->blend = 1;
    }
    // The loop stops before the cube-map layer, which stays 0 here. modelDrawInstance fills it
    // from cubeLayer when the draw reflects.
    for (int i = 0; i < kLayerCubeMap; ++i) e->layers[i] = texBindGLName(layers[i]);
}

// One of the instance's reflection planes is the frame's building reflection plane: near enough
// in direction and distance that a model built of several faces of one wall mirrors as one.
bool reflectionPlaneMatches(const ModelInstance* inst) {
    const float* want = reflectionState().buildingPlane;
    for (int i = 0; i < inst->reflectionPlaneCount; ++i) {
        const float* p = inst->reflectionPlanes[i];
        const float dot = p[0] * want[0] + p[1] * want[1] + p[2] * want[2];
        // For unit normals 0.95 allows about 18 degrees of tilt, and a plane facing the other way
        // gives a negative dot and fails. With equal normals and a wanted distance of 10, a plane
        // at 10.8 matches and one at 11.5 does not.
        if (dot > 0.95f && dot < 1.05f && std::fabs(p[3] - want[3]) <= 1) return true;
    }
    return false;
}

// The cube-map layer of a reflective draw: the dynamic or static cube map of the scene unless the
// bind names its own; and how strongly the draw reflects at its distance.
uint32_t cubeLayer(const ModelInstance* inst, int group, float* reflectAmount) {
    TexBind* b = inst->binds ? inst->binds[group] : nullptr;
    BasicTexture* own = b ? actualOf(b->layers[kLayerCubeMap]) : nullptr;
    const BasicTexture* dummy = texDummyCubeFace();
    const bool world = !(inst->flags & kInstStaticReflection);
    // A binding that has no cube map, or only the dummy face, counts as naming none. The dummy is
    // resolved through actualOf because own already was, so the two pointers can be compared.
    const uint32_t name = (!own || (dummy && own == actualOf(const_cast<BasicTexture*>(dummy))))
                              ? cubemapTexture(world, false)
                              : texBindGLName(own);
    float position[3];
    // Elements 9 to 11 of the instance matrix are its translation. They are moved into camera
    // space because the fade works on the position relative to the camera, together with the
    // model's radius.
    mat4x3Transform(rdrTreeView().camera, inst->matrix + 9, position);
    *reflectAmount = cubemapFade(world, position, inst->model->radius, false);
    return name;
}

}  // namespace

// The instance's trick over the model's: flags ORed (the instance's texture animation dropped:
// no animation source is set here), the instance's colours when it sets any.
bool trickMerge(const TrickNode* a, const TrickNode* b, RtDrawTrick* out) {
    // Argument a is the instance's trick and b the model's. The model's is the base when both
    // exist, so its definition is the one used; the instance's definition counts only when the
    // model has no trick.
    const TrickNode* base = b ? b : a;
    // On false, out is left untouched, so the caller must not read it.
    if (!base) return false;
    *out = RtDrawTrick{};
    std::memcpy(out->color0, base->tintColor0, 4);
    std::memcpy(out->color1, base->tintColor1, 4);
    out->trick.objectFlags = base->flags1;
    out->trick.renderFlags = base->flags2;
    out->trick.texScale = 1;
    out->trick.def = trickDef(base->info);
    // Only a real merge drops the instance's texture-animation bit. An instance trick standing
    // alone is the base and keeps its render flags whole. Flags add up: 0x4 over 0x1 gives 0x5.
    if (a && b) {
        out->trick.objectFlags |= a->flags1;
        out->trick.renderFlags |= a->flags2 & ~uint32_t(kRtTrickRenderTexAnim);
        static const uint8_t white[4] = {255, 255, 255, 255};
        // White in both tints means the instance set no colours, and the model's stay. If either
        // differs from white, both are taken together.
        if (std::memcmp(a->tintColor0, white, 4) || std::memcmp(a->tintColor1, white, 4)) {
            std::memcpy(out->color0, a->tintColor0, 4);
            std::memcpy(out->color1, a->tintColor1, 4);
        }
    }
    return true;
}

// Asking for the name can load the texture, so this is called only for layers that will really be
// drawn. A missing texture gives name 0.
uint32_t texBindGLName(BasicTexture* texture) {
    return texture ? uint32_t(texDemandLoad(texture)) : 0;
}

uint32_t texGroupBlendMode(uint32_t modelBlend, uint32_t bindBlend, bool world) {
    const bool worldBump = (rdrFeaturesEnabled & kGfxFeatureBumpmapsWorld) != 0;
    const uint32_t m = mode(modelBlend);
    // With world bump maps on, the model's word wins for modes 7 and 9, and for mode 3 when the
    // binding asks for nothing above mode 1.
    if (worldBump && (m == 7 || m == 9 || (m == 3 && mode(bindBlend) <= 1))) return modelBlend;
    // World geometry without world bump maps falls back from mode 5 to 1 and from 6 to 2. The
    // flags survive: 0x00010006 becomes 0x00010002.
    if (world && !worldBump) {
        if (mode(bindBlend) == 5) return (bindBlend & 0xffff0000u) | 1;
        if (mode(bindBlend) == 6) return (bindBlend & 0xffff0000u) | 2;
    }
    return bindBlend;
}

TexBind* texGroupEntry(const TexOverride* o, bool replaceableOnly, const TexSwapScope* scopes, int scope,
                       Model* model, int group, bool world, BasicTexture* layers[11], RtTexEntry* entry,
                       uint32_t* firstBlend) {
    // Layers go back to the caller as textures, not names: entry->layers stays zero here, so the
    // caller can still change a layer before any texture is loaded. The return value is the
    // binding finally chosen, or null when the group has none.
    TexBind* const* binds = modelGroupBinds(model);
    TexBind* m = binds && group >= 0 && group < model->texCount ? binds[group] : nullptr;
    *entry = RtTexEntry{};
    for (int i = 0; i < kTexLayerCount; ++i) layers[i] = nullptr;
    if (!m) return nullptr;
    TexBind* c = m;
    if (o && o->bind && (!replaceableOnly || replaceable(actualOf(m->layers[0]))))
        c = m->source != m ? cloneOf(o->bind) : o->bind;
    // Scopes are walked from the innermost outwards until index 0, which ends the chain and is
    // never read itself. Each match overwrites c, so the outermost matching scope wins, and within
    // a scope the last matching entry.
    bool swapped = false;
    for (int k = scope; scopes && k; k = scopes[k].parent) {
        for (int i = 0; i < scopes[k].count; ++i) {
            const TexScopeSwap& s = scopes[k].entries[i];
            auto* src = static_cast<TexBind*>(s.source);
            // Entries with a non-zero kind swap whole bindings and the others swap single textures
            // in the later pass. Comparing sources lets a cloned binding match the same entry as
            // its original.
            if (!s.kind || !src || src->source != m->source) continue;
            auto* target = static_cast<TexBind*>(s.target);
            // A group binding that is not its own source is a clone, so the replacement is cloned
            // as well, as for the override above.
            c = m->source != m ? cloneOf(target) : target;
            swapped = true;
        }
    }
    layers[0] = actualOf(c->layers[0]);
    const bool twoLayer = c->trick && (c->trick->internalFlags & kTexTrickMultiTex);
    // The second layer follows the chosen binding only if that binding is two-layered, has mode 3
    // or came from a scope swap. Otherwise a plain override changes the first layer and the
    // model's own second layer stays.
    layers[1] = actualOf((twoLayer || mode(c->blend) == 3 || swapped) ? c->layers[1] : m->layers[1]);
    if (o && o->replacement) {
        if ((replaceableOnly && replaceable(layers[1])) || (!replaceableOnly && c->swappable[1]))
            layers[1] = o->replacement;
    }
    for (int i = 2; i < kTexLayerCount; ++i) {
        layers[i] = actualOf(c->layers[i]);
        if (o && o->replacement && !replaceableOnly && c->swappable[i]) layers[i] = o->replacement;
    }
    // Texture swaps run after the binding and override choices and so act on their result. They
    // chain: if an inner scope turns A into B and an outer one B into C, the layer ends as C.
    for (int k = scope; scopes && k; k = scopes[k].parent) {
        for (int i = 0; i < scopes[k].count; ++i) {
            const TexScopeSwap& s = scopes[k].entries[i];
            if (s.kind) continue;
            for (int l = 0; l < kTexLayerCount; ++l)
                if (layers[l] && layers[l] == s.source) layers[l] = static_cast<BasicTexture*>(s.target);
        }
    }
    // Gloss is read after the swaps, so it belongs to the final bump maps, but before those layers
    // may be cleared below.
    entry->gloss1 = layers[kLayerBumpMap1] ? layers[kLayerBumpMap1]->gloss : 0;
    entry->gloss2 = layers[kLayerBumpMap2] ? layers[kLayerBumpMap2]->gloss : 0;
    entry->material = c->scrolls_scales;
    uint32_t blend = texGroupBlendMode(modelGroupBlend(model, group), c->blend, world);
    const uint32_t own = modelBlendWord(model);
    // A model whose own word is mode 3 and whose trick has bit 0x1 keeps that word for groups that
    // would otherwise end in mode 0 or 1.
    if (mode(own) == 3 && model->trick && (model->trick->flags2 & 0x1) && mode(blend) <= 1) blend = own;
    // Models with flag 0x400 and without 0x200 use one blend for all groups: group 0 stores it
    // through firstBlend and the others read it back, so the result depends on visiting group 0
    // first with the same variable.
    if ((model->flags & 0x400) && !(model->flags & 0x200) && firstBlend) {
        if (group == 0) *firstBlend = blend;
        else blend = *firstBlend;
    }
    entry->blend = blend;
    const uint32_t bm = mode(blend);
    // Only modes 5 to 8 use bump maps, and only with the feature on. Clearing the layers in other
    // cases keeps the caller from loading them.
    if (!(rdrFeaturesEnabled & kGfxFeatureBumpmaps) || bm < 5 || bm > 8) layers[kLayerBumpMap1] = layers[kLayerBumpMap2] = nullptr;
    // In mode 3 the second layer is black unless the chosen binding is itself mode 3 and names
    // something other than the grey texture.
    if (bm == 3) {
        const BasicTexture* grey = texGrey();
        if ((grey && layers[1] == actualOf(const_cast<BasicTexture*>(grey))) || mode(c->blend) != 3) layers[1] = texBlack();
    }
    return c;
}

// The record comes back allocated but not sent: the caller may fill in more fields and must then
// call rdrQueueSend. Null means nothing was allocated and nothing may be sent.
RtDrawRecord* modelBuildDrawRecord(const ModelInstance* inst, int command, Model* model, const RtDrawTrick* trick,
                                   const RtTexEntry* entry, uint32_t blend, int group) {
    const int entries = entry ? (group == -1 ? model->texCount : 1) : 0;
    // Mode 0 asks for the group's own blend: the entry's word when there is exactly one, else the
    // model's. With 0x00010000 and an entry blend of 5 the result is 0x00010005; if the group
    // gives mode 0 too, mode 1 is used.
    if (mode(blend) == 0) {
        const uint32_t g = entry && entries == 1 ? entry[0].blend : modelGroupBlend(model, group == -1 ? 0 : group);
        blend = (blend & 0xffff0000u) | g;
        if (mode(blend) == 0) blend |= 1;
    }
    // This needs the final blend from above, and must come before model->vbo is copied, because it
    // may build or rebuild that record.
    modelCacheSetupVbo(model, kVboAllowBuffers, blend);
    auto* d = static_cast<RtDrawRecord*>(rdrQueueAlloc(command, rtDrawRecordSize(entries)));
    if (!d) return nullptr;
    // The fields not set below rely on this clearing, among them the light direction and the
    // trick.
    std::memset(static_cast<void*>(d), 0, rtDrawRecordSize(entries));
    // This is a plain assignment that puts alpha in the low bits of the flags, so it has to stay
    // ahead of every OR.
    d->flags = inst->alpha;
    d->blend = blend;
    d->model = model;
    d->vertexColors = inst->vertexColors;
    d->vbo = model->vbo;
    if (model->flags & kModelTreeDraw) d->flags |= kRtDrawTreeModel;
    d->texEntryCount = entries;
    d->brightness = inst->brightness;
    d->group = int16_t(group);
    setLight(d, inst->light);
    std::memcpy(d->matrix, inst->matrix, sizeof d->matrix);
    // The entries are copied into the record, so the caller's array, such as the shared one of
    // modelTexEntries, can be reused at once.
    if (entries) std::memcpy(rtDrawEntries(d), entry, sizeof(RtTexEntry) * std::size_t(entries));
    if (trick) {
        d->trick = *trick;
        d->flags |= kRtDrawHasTrick;
    }
    if (mode(blend) == 3) {
        // The glow programs read the trick's first render bit.
        if (!trick) d->flags |= kRtDrawHasTrick;
        // The bit is set on the record's own copy, so the model's trick is unchanged. Without a
        // trick the rest of that copy is zero.
        d->trick.trick.renderFlags |= kRtTrickRenderGlow;
    }
    // Water counts as flat when the model's bounds span less than 1 unit in height.
    if (mode(blend) == 7 && model->max[1] - model->min[1] < 1) d->flags |= kRtDrawFlatWater;
    return d;
}

void modelDrawInstance(const ModelInstance* inst, uint32_t blend, int group) {
    Model* model = inst ? inst->model : nullptr;
    if (!model) return;
    if (group == -1 && !(inst->flags & kInstColorOnly)) {
        // Every group shares the first group's blend mode.
        ModelRender* r = model->render;
        const int n = r ? r->count : 0;
        // The first group's blend is written into the model and its binding just for the recursive
        // call, then both are put back, because the same model and bindings can serve other draws.
        // An early exit from this loop would leave them changed.
        for (int i = 0; i < n; ++i) {
            const uint32_t saved = r->blends[i];
            r->blends[i] = r->blends[0];
            TexBind* b = inst->binds ? inst->binds[i] : nullptr;
            const uint32_t savedBind = b ? b->blend : 0;
            TexBind* first = inst->binds ? inst->binds[0] : nullptr;
            if (b && first) b->blend = first->blend;
            modelDrawInstance(inst, blend, i);
            if (b) b->blend = savedBind;
            r->blends[i] = saved;
        }
        return;
    }
    RtDrawTrick trick{};
    const bool hasTrick = trickMerge((inst->flags & kInstOwnTrick) ? inst->trick : nullptr, model->trick, &trick);
    RtTexEntry entry{};
    const RtTexEntry* e = nullptr;
    // A colour-only draw has no texture entries, and blend 0 makes modelBuildDrawRecord take the
    // mode from the model's group.
    if (!(inst->flags & kInstColorOnly)) {
        texBindEntry(inst->binds ? inst->binds[group] : nullptr, inst->flags & kInstAlphaCheck, inst->flags & kInstUseCopy,
                     &entry);
        e = &entry;
    } else {
        blend = 0;
    }
    float reflectAmount = 0;
    if ((blend & kBlendFlagCube) && e) {
        // The planar reflection flag needs all of this: mode 1 or 8, the reflection setting at 2
        // or above, a view that has the building reflection, and a matching plane. The cube layer
        // is filled in either case.
        if ((mode(blend) == 1 || mode(blend) == 8) && g_gameVars.reflectionEnable >= 2 &&
            (rdrFrameInputs().viewFlags & kRdrViewBuildingReflection) && reflectionPlaneMatches(inst))
            blend |= kBlendFlagPr;
        entry.layers[kLayerCubeMap] = cubeLayer(inst, group, &reflectAmount);
    }
    if (mode(blend) == 7) {
        GfxSettings s{};
        svcGraphics().getSettings(&s);
        if (s.useWater > 2) blend |= kBlendFlagPr;
    }
    const int command = (model->flags & kModelTreeDraw) ? RDRCMD_DRAW_MODEL_ALPHA : RDRCMD_DRAW_MODEL;
    RtDrawRecord* d = modelBuildDrawRecord(inst, command, model, hasTrick ? &trick : nullptr, e, blend,
                                           (inst->flags & kInstColorOnly) ? group : group);
    if (!d) return;
    // The instance's second byte goes just above alpha in the flag word.
    d->flags |= uint32_t(inst->byte2) << 8;
    if (inst->flags & kInstColorOnly) d->flags |= kRtDrawColorOnly;
    if (inst->flags & kInstTint) d->flags |= kRtDrawTintFromRecord;
    if (inst->flags & kInstDefaultColors) d->flags |= kRtDrawDefaultColors;
    if (inst->flags & kInstStaticReflection) d->flags |= kRtDrawParamBit7;
    if (inst->flags & kInstUseCopy) d->flags |= kRtDrawTrickOption;
    d->drawParam = inst->drawParam;
    d->reflectAmount = reflectAmount;
    std::memcpy(d->tint1, inst->tint1, 4);
    std::memcpy(d->tint2, inst->tint2, 4);
    // Every field must be written before this call, which hands the record to the render thread.
    rdrQueueSend();
}

RtTexEntry* modelTexEntries(Model* model, const TexOverride* override, bool replaceableOnly, int group, bool world) {
    // One array serves all calls, so the returned pointer holds only until the next call, which
    // overwrites the entries and may move them.
    static auto* entries = new std::vector<RtTexEntry>;
    if (!model) return nullptr;
    const int count = std::max(model->texCount, 1);
    if (entries->size() < std::size_t(count)) entries->resize(std::size_t(count));
    const int first = group == -1 ? 0 : group;
    const int last = group == -1 ? model->texCount : group + 1;
    uint32_t firstBlend = 0;
    const bool glowModel = model->trick && (model->trick->flags2 & 0x1) && mode(modelGroupBlend(model, 0)) == 3;
    // Results are packed from index 0: asking for group 3 alone puts it in the first entry, not
    // the fourth.
    for (int i = first, out = 0; i < last; ++i, ++out) {
        RtTexEntry& e = (*entries)[std::size_t(out)];
        BasicTexture* layers[kTexLayerCount];
        TexBind* chosen = texGroupEntry(override, replaceableOnly, nullptr, 0, model, i, world, layers, &e, &firstBlend);
        // Glow models get the black second layer in all groups, even those whose blend did not end
        // up as mode 3.
        if (mode(e.blend) == 3 || glowModel) {
            const BasicTexture* grey = texGrey();
            if ((grey && layers[1] == actualOf(const_cast<BasicTexture*>(grey))) || !chosen || mode(chosen->blend) != 3)
                layers[1] = texBlack();
        }
        for (int l = 0; l < kTexLayerCount; ++l) e.layers[l] = texBindGLName(layers[l]);
    }
    return entries->data();
}

namespace {

// The bone entries hold raw pointers into the two vectors, so whatever resizes those must also
// reset the pointers, as rigidFill does.
struct RigidTables {
    RigidBoneInfo bones[kBoneCount];
    std::vector<float> weights;
    std::vector<int16_t> ids;
};

RigidTables& rigid() {
    static auto* t = new RigidTables{};
    return *t;
}

// Each vertex has two weight slots, the first 1 and the second 0, so it follows one bone fully:
// three vertices give 1,0,1,0,1,0.
void rigidFill(int vertices) {
    RigidTables& t = rigid();
    t.weights.assign(2 * std::size_t(vertices), 0.0f);
    t.ids.assign(2 * std::size_t(vertices), 0);
    for (int v = 0; v < vertices; ++v) t.weights[2 * std::size_t(v)] = 1.0f;
    // All bones share the same arrays and differ only in their id. The pointers are set again on
    // every fill because the assign calls may have moved the storage.
    for (int b = 0; b < kBoneCount; ++b) {
        t.bones[b].boneId = b;
        t.bones[b].weights = t.weights.data();
        t.bones[b].ids = t.ids.data();
    }
}

// The model's bone list: the bone-weight record's ids (a count, then up to 15), else the rigid
// bone its name gives.
int modelBones(const Model* m, int out[kRtMaxBonesVertexProgram]) {
    if (m->boneInfo) {
        int32_t count = 0;
        // The record is read through memcpy because it is a byte block with no promised alignment
        // for 32-bit values.
        std::memcpy(&count, m->boneInfo, 4);
        count = std::clamp(count, 0, 15);
        for (int i = 0; i < count; ++i) std::memcpy(&out[i], m->boneInfo + 4 + 4 * i, 4);
        return count;
    }
    out[0] = rigidBoneInfoGet(m->name)->boneId;
    return 1;
}

// Bone i of the list: its animated rotation, and its translation moved by the base offset of the
// node's own bone (R b + T).
void bonesToPayload(const BonedNodeDraw* n, const int* list, int count, float* out) {
    for (int i = 0; i < count; ++i, out += kRtBoneFloats) {
        const int id = list[i];
        // A missing or out-of-range bone still fills its slot, with the identity, so later bones
        // keep the positions that the list gives them.
        if (!n->bones || id < 0 || id >= kBoneCount) {
            static const float kIdentity[kRtBoneFloats] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
            std::memcpy(out, kIdentity, sizeof kIdentity);
            continue;
        }
        const float* m = n->bones[id];
        std::memcpy(out, m, 9 * sizeof(float));
        // With an identity rotation, base offset (1, 2, 3) and translation (10, 0, 0) the result
        // is (11, 2, 3).
        for (int r = 0; r < 3; ++r)
            out[9 + r] = n->baseOffset[0] * m[r] + n->baseOffset[1] * m[3 + r] + n->baseOffset[2] * m[6 + r] + m[9 + r];
    }
}

}  // namespace

int modelBoneList(const Model* m, int out[kRtMaxBonesVertexProgram]) { return modelBones(m, out); }

const RigidBoneInfo* rigidBoneInfoGet(const char* modelName) {
    RigidTables& t = rigid();
    if (t.weights.empty()) rigidFill(kRigidBoneVertices);
    const char* name = modelName ? modelName : "";
    // The bone name starts after the first four characters. A null or shorter name, or one that
    // matches no bone, falls back to bone 0, so the result is never null.
    const int id = std::strlen(name) > 4 ? boneIdFromName(name + 4) : -1;
    RigidBoneInfo& r = t.bones[id >= 0 && id < kBoneCount ? id : 0];
    r.valid = true;
    return &r;
}

int rigidBoneInfoFit(int vertexCount) {
    RigidTables& t = rigid();
    if (t.weights.empty()) rigidFill(kRigidBoneVertices);
    // The tables only grow. Growing can move the arrays, so weight and id pointers copied earlier
    // must be fetched again. The return value is the number of vertices covered.
    if (2 * std::size_t(std::max(vertexCount, 0)) > t.weights.size()) rigidFill(vertexCount);
    return int(t.weights.size() / 2);
}

void gfxNodeComputeLight(const BonedNodeDraw* n, float direction[4], float ambient[4], float diffuse[4]) {
    const GfxNode* node = n ? n->node : nullptr;
    const NodeLight* l = n ? n->light : nullptr;
    const RdrSceneLight& scene = rdrSceneLight();
    const RdrViewFacts& facts = rdrViewFacts();
    const int lighting = facts.lightingMode;
    // The node's own light applies only in lighting modes 1 and 3. Its direction is turned by the
    // view matrix, so both branches deliver a view-space direction.
    if (l && (l->flags & kNodeLightOwn) && (lighting == 1 || lighting == 3)) {
        std::memcpy(ambient, l->ambient, 4 * sizeof(float));
        std::memcpy(diffuse, l->diffuse, 4 * sizeof(float));
        const float* v = facts.viewMatrix;
        for (int r = 0; r < 3; ++r)
            direction[r] = v[3 * r] * l->direction[0] + v[3 * r + 1] * l->direction[1] + v[3 * r + 2] * l->direction[2];
    } else {
        const bool first = node && (node->flags & kGfxNodeLightAsDoor);
        std::memcpy(ambient, first ? scene.ambient : scene.playerAmbient, 4 * sizeof(float));
        std::memcpy(diffuse, first ? scene.diffuse : scene.playerDiffuse, 4 * sizeof(float));
        std::memcpy(direction, scene.directionView, 3 * sizeof(float));
        // An override at or below -1024 is ignored. Any other is scaled by a quarter, so 2 gives
        // an ambient of 0.5 in all three channels.
        if (l && l->ambientOverride > -1024)
            for (int c = 0; c < 3; ++c) ambient[c] = l->ambientOverride * 0.25f;
    }
    direction[3] = 0;
    // A zero direction cannot be normalised, so it becomes straight up, and zero diffuse keeps
    // that made-up direction from lighting anything.
    if (direction[0] == 0 && direction[1] == 0 && direction[2] == 0) {
        direction[1] = 1;
        for (int c = 0; c < 3; ++c) diffuse[c] = 0;
    }
    if (!l) return;
    // The order matters: scale, then floor, then factors. Ambient 0.5 scaled by 0.5 is 0.25, a
    // floor of 0.3 lifts it to 0.3, and a factor of 2 makes it 0.6; a factor below 1 can take it
    // under the floor. A negative first scale turns scaling off.
    if (l->ambientScale[0] >= 0)
        for (int c = 0; c < 3; ++c) ambient[c] *= l->ambientScale[c];
    if (l->ambientMin[0] > -1024)
        for (int c = 0; c < 3; ++c) ambient[c] = std::max(ambient[c], l->ambientMin[c]);
    if (l->flags & kNodeLightFactors) {
        for (int c = 0; c < 3; ++c) {
            ambient[c] *= l->ambientFactor;
            diffuse[c] *= l->diffuseFactor;
        }
    }
}

void modelDrawBoned(const BonedNodeDraw* n, uint32_t blend, int group) {
    GfxNode* node = n ? n->node : nullptr;
    Model* model = node ? node->model : nullptr;
    if (!model) return;
    // A model without bone weights follows one rigid bone, so the shared tables are made to cover
    // all its vertices before its vertex record is set up.
    if (model->vertexCount > 0 && !model->boneInfo) {
        rigidBoneInfoGet(model->name);
        rigidBoneInfoFit(model->vertexCount);
    }
    modelCacheSetupVbo(model, kVboAllowBuffers, blend);
    if (!model->vbo || !model->vbo->texCoords0) return;
    // This one node flag admits both the override textures and the node's own trick; without it
    // the model's are used alone.
    const bool own = (node->flags & kGfxNodeCustomTex) != 0;
    const int entries = group == -1 ? model->texCount : 1;
    RtTexEntry* e = entries > 0 ? modelTexEntries(model, own ? n->override : nullptr, false, group, false) : nullptr;
    RtDrawTrick trick{};
    const bool hasTrick = trickMerge(own ? node->trickNode : nullptr, model->trick, &trick);
    int bones[kRtMaxBonesVertexProgram];
    const int boneCount = modelBones(model, bones);
    // The record has a variable tail of bones, entries and an optional trick. The counts used for
    // this size must be the ones used when filling it, or the writes would run past the
    // allocation.
    const std::size_t size = rtBonedRecordSize(boneCount, entries, hasTrick);
    auto* d = static_cast<RtBonedDrawRecord*>(rdrQueueAlloc(RDRCMD_DRAW_BONED_MODEL, size));
    if (!d) return;
    std::memset(static_cast<void*>(d), 0, size);
    d->vbo = model->vbo;
    d->model = model;
    std::memcpy(d->tint1, node->rgb1, 3);
    std::memcpy(d->tint2, node->rgb2, 3);
    d->alpha = node->alpha;
    d->nodeFlags = node->flags;
    d->group = int16_t(group);
    d->boneCount = uint8_t(boneCount);
    d->hasTrick = hasTrick ? 1 : 0;
    // A cube-map reflection is at full strength; the distance attenuation of cube-map mode 1
    // belongs to the cube-map pass.
    if ((blend & kBlendFlagCube) && rdrViewFacts().cubemapMode != 1) d->reflectAmount = 1;
    gfxNodeComputeLight(n, d->lightDir, d->ambient, d->diffuse);
    bonesToPayload(n, bones, boneCount, rtBonedBones(d));
    RtTexEntry* out = rtBonedEntries(d);
    for (int i = 0; i < entries; ++i) {
        out[i] = e[i];
        // The caller's blend replaces the one worked out for each group; only the layers, gloss
        // and material of the entry are kept.
        out[i].blend = blend;
    }
    if (hasTrick) *rtBonedTrick(d, entries) = trick;
    rdrQueueSend();
}
