// Model preparation from texture bindings and the model's trick; plain arrays on first need.
#include "renderer/modelsetup.h"

#include "anim/geo.h"
#include "anim/model.h"
#include "anim/trick.h"
#include "app/gfxsettings.h"
#include "app/services.h"
#include "core/nocase.h"
#include "core/tokenize.h"
#include "renderer/rdrfeatures.h"
#include "renderer/texbind.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// One lock for all models, built on first use, so two threads cannot decode the same array twice
// or free it during a decode.
std::mutex& modelDataLock() {
    static std::mutex lock;
    return lock;
}

bool bumpmaps() {
    return (rdrFeaturesEnabled & kGfxFeatureBumpmaps) != 0;
}

// The low 16 bits of a blend word select the mode; the upper 16 carry other data and must survive
// when only the mode is replaced.
uint32_t mode(uint32_t word) {
    return word & 0xffff;
}

// Gives the model a trick node on demand. A new node is zeroed except for its tints, which are set
// to 255 so that a node made just to hold a flag does not turn the model black.
TrickNode* trickOf(Model* m) {
    if (!m->trick) {
        m->trick = static_cast<TrickNode*>(calloc(1, sizeof(TrickNode)));
        std::memset(m->trick->tintColor0, 255, 4);
        std::memset(m->trick->tintColor1, 255, 4);
    }
    return m->trick;
}

bool startsWithNoCase(const char* s, const char* prefix) {
    return s && nocase::startsWith(s, prefix);
}

// Tells whether a binding counts towards the model being visible. "clearalpha" matches as a
// prefix, the other two names only as a whole, all without regard to case. A binding without a
// name counts as visible.
bool countsVisible(const TexBind* b) {
    const char* n = b && b->name ? b->name : "";
    return !startsWithNoCase(n, "clearalpha") && nocase::compare(n, "invisible") != 0 &&
           nocase::compare(n, "churn_col_alpha_01") != 0;
}

int waterSetting() {
    GfxSettings s{};
    svcGraphics().getSettings(&s);
    return s.useWater;
}

// The whole record is zeroed afterwards because unpackOne takes a non-null pointer as already
// decoded.
void freeArrays(Model* m) {
    free(m->unpack.tris);
    free(m->unpack.verts);
    free(m->unpack.norms);
    free(m->unpack.sts);
    free(m->unpack.sts2);
    free(m->unpack.reflectionQuads);
    std::memset(&m->unpack, 0, sizeof m->unpack);
}

// Decodes one packed array if it is still needed. T must be a 4-byte type, as the allocation
// assumes. The plain pointer is set only after decoding, so it never refers to a half-filled
// array; a failed allocation leaves it null and a later call tries again.
template <class T>
void unpackOne(Model* m, T*& plain, const PackedBlock& block, int components, int count, GeoUnpackKind kind) {
    if (plain || !block.unpackedSize || count <= 0) return;
    auto* dest = static_cast<T*>(calloc(std::size_t(count) * std::size_t(components), 4));
    if (!dest) return;
    geoUnpack(m->name, &block, dest, components, count, kind, m->fileName);
    plain = dest;
}

}  // namespace

// Looks up one binding a name, with the part from the last dot removed: "a.b.tga" is searched as
// "a.b". Unknown names get the white binding, and an empty list still yields one white entry, so
// callers can index element 0.
TexBind** modelResolveTexBinds(const char* const* names, int count, uint32_t use) {
    const int n = count > 0 ? count : 1;
    auto** binds = static_cast<TexBind**>(calloc(std::size_t(n), sizeof(TexBind*)));
    for (int i = 0; i < count; ++i) {
        std::string name = names[i] ? names[i] : "";
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.erase(dot);
        if (strstri(name.c_str(), "PORTAL")) {
            binds[i] = texInvisibleBind();
            continue;
        }
        TexBind* b = texFindComposite(name.c_str());
        if (b) texBindLoadLayers(b, 0, use);
        binds[i] = b ? b : texWhiteBind();
    }
    if (count <= 0) binds[0] = texWhiteBind();
    return binds;
}

// Copies the binding pointers into the model, so the caller keeps ownership of its array. Any
// earlier set-up is freed first.
uint32_t modelSetTexBinds(Model* m, TexBind* const* binds, int count) {
    modelFreeRenderSetup(m);
    const int groups = m->texCount > 0 ? m->texCount : 0;
    auto* r = static_cast<ModelRender*>(calloc(1, sizeof(ModelRender)));
    // One block: the bindings, then the blend words.
    void* block = calloc(std::size_t(groups ? groups : 1), sizeof(TexBind*) + sizeof(uint32_t));
    // The pointers come first because they need the stricter alignment. With 3 groups and 8-byte
    // pointers the block has 36 bytes and the blend words start at byte 24. Freeing binds
    // therefore frees both.
    r->binds = static_cast<TexBind**>(block);
    r->blends = reinterpret_cast<uint32_t*>(r->binds + (groups ? groups : 1));
    r->count = groups;
    for (int g = 0; g < groups; ++g) {
        const int index = m->texIdx[g].id;
        // A group whose texture id lies beyond the list falls back to the first binding: id 7 with
        // 5 bindings uses binding 0.
        r->binds[g] = binds[index < count ? index : 0];
    }
    m->render = r;
    return modelSetupFromTexBinds(m);
}

// Derives flags and blend words from the bindings and the trick. It also works without a render
// set-up, in which case only the flags are produced. Flags restart from zero, so a repeated call
// does not keep bits that the trick no longer gives.
uint32_t modelSetupFromTexBinds(Model* m) {
    ModelRender* r = m->render;
    const bool hadNormals = m->unpack.norms || m->norms.unpackedSize;
    m->flags = 0;
    modelInitTrickNodeFromName(m->name, m);
    TrickInfo* info = m->trick ? m->trick->info : nullptr;
    if (info) m->flags |= info->objFlags;
    uint32_t defaultBlend = 1;
    bool alphaTest = true;
    // Models named with the GEO_ prefix start from mode 2 and skip the alpha test below, unless
    // their trick marks them as world or static effects.
    if (startsWithNoCase(m->name, "GEO_") && !(m->flags & (kModelFlagWorldFx | kModelFlagStaticFx))) {
        defaultBlend = 2;
        alphaTest = false;
        if (strstri(m->name, "eyes")) trickOf(m)->flags1 |= kTrickDoubleSided;
    }
    if (m->boneInfo) m->flags |= kModelFlagBoned;
    bool visible = false;
    uint32_t combined = 1;
    const int groups = r ? r->count : 0;
    for (int g = 0; g < groups; ++g) {
        const TexBind* b = r->binds[g];
        if (!b) continue;
        const uint32_t bm = mode(b->blend);
        // A mode 3 binding changes the default for every group, earlier ones included, which is
        // why the words are assigned in a second loop. With several such bindings the last one
        // wins.
        if (bm == 3) defaultBlend = b->blend;
        if (bm >= 5 && bm <= 8 && bumpmaps()) m->flags |= kModelFlagTangents;
        if (bm == 2 || bm == 6 || bm == 8 || bm == 7) trickOf(m)->flags2 |= 0x20000;
        if (bm == 3) trickOf(m)->flags2 |= 0x1 | 0x20000;
        if (countsVisible(b)) visible = true;
        if (const TextureTrick* t = b->trick) {
            if (t->flags & kTexNoRandomAddGlow) trickOf(m)->flags2 |= 0x100000;
            if (t->flags & kTexAlwaysAddGlow) trickOf(m)->flags2 |= 0x200000;
            if (t->flags & kTexFallbackForceOpaque) trickOf(m)->flags2 |= 0x80000000u;
            m->flags |= t->objFlags;
            if (t->multiply1Reflect != 0 && bm <= 1) trickOf(m)->flags1 |= 0x100;  // "ReflectTex1"
        }
        combined = blendModeCombine(combined, b->blend);
    }
    // Has to follow the loop, since a texture's trick can add the water flag there.
    if ((m->flags & kModelFlagFancyWater) && waterSetting() > 0) defaultBlend = 7;
    if (mode(defaultBlend) == 2 || mode(defaultBlend) == 6 || mode(defaultBlend) == 8) trickOf(m)->flags2 |= 0x20000;
    const uint32_t d = mode(defaultBlend);
    uint32_t common = 0xffff;
    for (int g = 0; g < groups; ++g) {
        const TexBind* b = r->binds[g];
        const uint32_t bw = b ? b->blend : 0;
        const uint32_t bm = mode(bw);
        uint32_t out = defaultBlend;
        // A group keeps its own word only where the default admits it: any non-zero mode under 0
        // or 1, modes 2, 6 and 8 under 2, and modes from 2 up under 3. Under default 7 every group
        // takes the default.
        if (d <= 1) out = bm > 0 ? bw : defaultBlend;
        else if (d == 2) out = (bm == 2 || bm == 6 || bm == 8) ? bw : defaultBlend;
        else if (d == 3 && bm >= 2) out = bw;
        // With bump maps on, a group of mode 5 under default 2 first gets 2 and here becomes 6;
        // the upper half stays that of the chosen word.
        if (mode(out) == 2 && bm >= 5 && bm <= 8 && bumpmaps()) out = (out & 0xffff0000u) | 6;
        r->blends[g] = out;
        // The first group seeds the common word and a mismatch turns it to 0: words 2, 2, 6 give
        // 2, 2, 0.
        common = g == 0 ? out : (common == out ? common : 0);
    }
    if (r) r->blend = groups ? common : defaultBlend;
    // Runs after the common word is stored, so r->blend does not reflect this replacement.
    if ((m->flags & kModelFlagForceOpaque) && !(m->flags & kModelFlag200) && groups && combined) r->blends[0] = combined;
    if (alphaTest) {
        const bool cutout = (m->flags & kModelFlagTreeDraw) || (m->trick && (m->trick->flags1 & kTrickAlphaCutout));
        bool alpha = false;
        // Needs the final blend words, because whether a binding has alpha is asked together with
        // the word it is drawn with.
        for (int g = 0; g < groups; ++g)
            if (r->binds[g] && texBindHasAlpha(r->binds[g], r->blends[g])) alpha = true;
        if (alpha) {
            // Alpha textures make a model transparent, except for cutouts, which get 0x600
            // instead. That includes the force-opaque bit, so the alpha bit is cleared further
            // down.
            if (!cutout) m->flags |= kModelFlagAlpha;
            else if (!((m->flags & kModelFlagForceOpaque) && !(m->flags & kModelFlag200))) m->flags |= 0x600;
        }
    }
    if (!visible) m->flags |= kModelFlagAllInvisible;
    if (!hadNormals) m->flags |= kModelFlagFullBright;
    if (m->trick && (m->trick->flags1 & (kTrickAdditive | kTrickSubtractive))) m->flags |= kModelFlagTrickBlends | 0x1;
    // Comes after the trick blends have set 0x1, so that force-opaque wins over them.
    if (m->flags & kModelFlagForceOpaque) m->flags &= ~0x1u;
    // A texture's trick may have added an effect flag after the boned flag was set, so the boned
    // flag is withdrawn only here.
    if (m->flags & (kModelFlagWorldFx | kModelFlagStaticFx)) m->flags &= ~kModelFlagBoned;
    return m->flags;
}

// Resolves the owning file's names and sets up this one model. Without names the resolver returns
// a single white binding, hence the count of at least 1. Only the temporary array is freed; the
// bindings themselves stay in use by the model.
void geoResolveTexBindsOfModel(Model* m) {
    if (!m) return;
    const GeoLoadData* gld = m->owner;
    const char* const* names = gld ? gld->texNames : nullptr;
    const int count = gld ? gld->texNameCount : 0;
    const uint32_t use = !gld ? 8 : (gld->loadFlags & kGeoUseCharacters) ? 4 : 32;
    TexBind** binds = modelResolveTexBinds(names, count, use);
    modelSetTexBinds(m, binds, count > 0 ? count : 1);
    free(binds);
}

// The blend words share the block of binds and must not be freed on their own.
void modelFreeRenderSetup(Model* m) {
    if (!m || !m->render) return;
    free(m->render->binds);
    free(m->render);
    m->render = nullptr;
}

TexBind* const* modelGroupBinds(const Model* m) {
    return m && m->render ? m->render->binds : nullptr;
}

uint32_t modelGroupBlend(const Model* m, int group) {
    if (!m || !m->render || group < 0 || group >= m->render->count) return 0;
    return m->render->blends[group];
}

// 0 can mean that there is no set-up or that the groups differ; callers needing the difference
// must ask group by group.
uint32_t modelBlendWord(const Model* m) {
    return m && m->render ? m->render->blend : 0;
}

void modelUnpackAll(Model* m) {
    std::lock_guard<std::mutex> hold(modelDataLock());
    unpackOne(m, m->unpack.tris, m->tris, 3, m->triangleCount, kGeoUnpackInt32);
    unpackOne(m, m->unpack.verts, m->verts, 3, m->vertexCount, kGeoUnpackFloat);
    unpackOne(m, m->unpack.norms, m->norms, 3, m->vertexCount, kGeoUnpackFloat);
    unpackOne(m, m->unpack.sts, m->sts, 2, m->vertexCount, kGeoUnpackFloat);
    unpackOne(m, m->unpack.sts2, m->sts2, 2, m->vertexCount, kGeoUnpackFloat);
}

// Decodes only triangles and positions. A later modelUnpackAll fills in the rest, as each array is
// checked separately.
void modelUnpackVerts(Model* m) {
    std::lock_guard<std::mutex> hold(modelDataLock());
    unpackOne(m, m->unpack.tris, m->tris, 3, m->triangleCount, kGeoUnpackInt32);
    unpackOne(m, m->unpack.verts, m->verts, 3, m->vertexCount, kGeoUnpackFloat);
}

void modelFreeUnpacked(Model* m) {
    // A reduced copy only borrows its arrays; freeing them here would leave their owner with
    // dangling pointers.
    if (!m || m->lodParent) return;
    std::lock_guard<std::mutex> hold(modelDataLock());
    freeArrays(m);
}
