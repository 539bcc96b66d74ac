// Material bindings derived from their tricks, clones and the alpha questions of drawing.
#include "renderer/texbind.h"

#include "anim/trick.h"
#include "app/cmdgamevars.h"
#include "app/gfxsettings.h"
#include "app/services.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "renderer/rdrfeatures.h"
#include "renderer/texlib.h"
#include "system/error.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace {

// Creates the pool on first use and stores it through the reference, so that later calls,
// including those that free, reach the same pool.
MemoryPool* pool(MemoryPool*& p, const char* name, size_t size, size_t perChunk) {
    if (!p) {
        p = createMemoryPool(name, __FILE__, __LINE__);
        initMemoryPool(p, size, perChunk);
    }
    return p;
}
MemoryPool* g_bindPool = nullptr;
MemoryPool* g_scrollsPool = nullptr;
MemoryPool* bindPool() { return pool(g_bindPool, "TexBind", sizeof(TexBind), 2048); }
MemoryPool* scrollsPool() { return pool(g_scrollsPool, "ScrollsScales", sizeof(ScrollsScales), 16); }

uint32_t liveEnabled() { return rdrFeaturesEnabled; }
uint32_t liveAllowed() { return rdrFeaturesAllowed; }
// The graphics frame keeps the water setting; it counts only while the WATER feature is on.
int liveWaterLevel() {
    if (!(rdrFeaturesEnabled & kGfxFeatureWater)) return 0;
    GfxSettings settings{};
    svcGraphics().getSettings(&settings);
    return settings.useWater;
}
// The feature words and the water level are asked through these functions each time, so a changed
// setting shows the next time a trick is applied. Bindings already derived keep their old form
// until then.
TexBindEnv g_env{&liveEnabled, &liveAllowed, &liveWaterLevel};

bool enabled(uint32_t feature) { return (g_env.featuresEnabled() & feature) != 0; }
bool allowed(uint32_t feature) { return (g_env.featuresAllowed() & feature) != 0; }

// The block of a trick that bindings share; refilled from the trick whenever a binding takes it,
// so a trick reloaded at the same address is never seen stale.
std::unordered_map<const TextureTrick*, ScrollsScales*>& trickBlocks() {
    // Allocated once and left undestroyed, so the map stays usable during static destruction at
    // exit. It owns the blocks, and destroyTexBind leaves them alone.
    static auto* blocks = new std::unordered_map<const TextureTrick*, ScrollsScales*>;
    return *blocks;
}

// Rebuilds the whole block. The memset also wipes the serial and the derived scales, so trickBlock
// puts the serial back and texBindApplyTrick works the scales out again.
void fillFromTrick(ScrollsScales* ss, const TextureTrick* t) {
    std::memset(ss, 0, sizeof *ss);
    for (int i = 0; i < kScrollPairs; ++i) {
        ss->scale[i][0] = t->layers[i].scale[0];
        ss->scale[i][1] = t->layers[i].scale[1];
        ss->scroll[i][0] = t->layers[i].scroll[0];
        ss->scroll[i][1] = t->layers[i].scroll[1];
        ss->scrollType[i] = t->layers[i].scrollType;
    }
    ss->alphaMask = t->alphaMask != 0;
    ss->multiply1Reflect = t->multiply1Reflect != 0;
    ss->multiply2Reflect = t->multiply2Reflect != 0;
    ss->baseAddGlow = t->baseAddGlow;
    ss->minAddGlow = t->minAddGlow;
    ss->maxAddGlow = t->maxAddGlow;
    ss->addGlowMat2 = t->addGlowMat2 != 0;
    // For both tints the fourth byte only tells whether a tint was given.
    ss->addGlowTint = t->addGlowTint[3] != 0;
    ss->reflectionTint = t->reflectionTint[3] != 0;
    ss->reflectionDesaturate = t->reflectionDesaturate != 0;
    ss->alphaWater = t->alphaWater != 0;
    std::memcpy(ss->color3, t->color3, 4);
    ss->colorsOn = t->color3On;
    std::memcpy(ss->color4, t->color4, 4);
    std::memcpy(ss->specularColor1, t->specularColor1, 4);
    std::memcpy(ss->specularColor2, t->specularColor2, 4);
    ss->specularExponent1 = t->specularExponent1;
    ss->specularExponent2 = t->specularExponent2;
    ss->reflectivity = t->reflectivity;
    ss->reflectivityBase = t->reflectivityBase;
    ss->reflectivityScale = t->reflectivityScale;
    ss->reflectivityPower = t->reflectivityPower;
    ss->maskWeight = t->maskWeight;
    std::memcpy(ss->diffuseScaleVec, t->diffuseScaleVec, sizeof ss->diffuseScaleVec);
    std::memcpy(ss->ambientScaleVec, t->ambientScaleVec, sizeof ss->ambientScaleVec);
    std::memcpy(ss->ambientMinVec, t->ambientMinVec, sizeof ss->ambientMinVec);
}

// One block per trick address. The first trick gets serial 0, the next 1, and a refill keeps the
// number it had; the serial has to be read before fillFromTrick clears it.
ScrollsScales* trickBlock(const TextureTrick* t) {
    ScrollsScales*& ss = trickBlocks()[t];
    static uint32_t serials = 0;
    const bool fresh = !ss;
    if (fresh) ss = static_cast<ScrollsScales*>(mpAlloc(scrollsPool()));
    const uint32_t serial = fresh ? serials++ : ss->serial;
    fillFromTrick(ss, t);
    ss->serial = serial;
    return ss;
}

// Indexed by layer number, so the order must follow the layer constants; the labels appear only in
// the missing-texture report.
const char* kLayerLabels[] = {"Base1", "Multiply1", "BumpMap1", "DualColor1", "Mask", "Base2",
                              "Multiply2", "BumpMap2", "DualColor2", "AddGlow1", "CubeMap"};

bool noName(const char* name) { return !name || !*name; }

// A layer texture named by the trick: its default for no name or "SWAPPABLE", else the texture
// found, else (reported) the default.
BasicTexture* lookup(const TextureTrick* trick, const char* name, const char* label, BasicTexture* fallback) {
    if (noName(name) || nocase::equal(name, "SWAPPABLE")) return fallback;
    if (BasicTexture* t = texFind(name)) return t;
    // With quickloadtextures set, the default is used without a report.
    if (!g_gameVars.quickloadtextures) {
        ErrorFilenamef(trick && trick->fileName ? trick->fileName : "", "Material trick %s is referencing missing %s texture %s",
                       trick && trick->name ? trick->name : "", label, name);
    }
    return fallback;
}

// A null trick gives a null name, which lookup answers with the default.
const char* slotName(const TextureTrick* t, int slot) { return t ? t->layers[slot].name : nullptr; }
int slotOfLayer(int layer) { return kTexSlotBase1 + layer; }

// Each default leaves the result unchanged for its kind of layer: white for factors, black for
// added glow, a dummy for bumps. The cube map has none and stays null.
BasicTexture* layerDefault(int layer) {
    switch (layer) {
        case kLayerBumpMap1:
        case kLayerBumpMap2: return texDummyBump();
        case kLayerAddGlow1: return texBlack();
        case kLayerCubeMap: return nullptr;
        default: return texWhite();
    }
}

BasicTexture* trickLayer(const TextureTrick* t, int layer) {
    return lookup(t, slotName(t, slotOfLayer(layer)), kLayerLabels[layer], layerDefault(layer));
}

// Null means no reflection: no trick, no name, the feature not allowed, or a texture that was not
// found. "%dynamic%" is no texture name but asks for the dummy cube face.
BasicTexture* cubeLayer(const TextureTrick* t) {
    const char* name = slotName(t, kTexSlotCubeMap);
    if (noName(name) || !allowed(kGfxFeatureCubemap)) return nullptr;
    if (nocase::equal(name, "%dynamic%")) return texDummyCubeFace();
    return lookup(t, name, "CubeMap", nullptr);
}

// Compares the pointer with the shared white texture, so a null layer does not count as white.
bool isWhite(const BasicTexture* t) { return t == texWhite(); }

bool pairPlain(const ScrollsScales* ss, int pair) {
    return !ss || (ss->scale[pair][0] == 1.0f && ss->scale[pair][1] == 1.0f && ss->scroll[pair][0] == 0.0f &&
                   ss->scroll[pair][1] == 0.0f);
}

// Reads the finished layers, so it must run after all of them are set. A mask other than white
// means the second set of layers is in use; without one, or without the dual feature, the word
// carries kBlendFlagSM.
uint32_t multiTextureWord(const TexBind* b) {
    const bool mask = !isWhite(b->layers[kLayerMask]);
    uint32_t flags = (mask && enabled(kGfxFeatureMultitexDual)) ? 0 : kBlendFlagSM;
    const ScrollsScales* ss = b->scrolls_scales;
    bool plain = true;
    for (int layer : {0, 2, 3}) {
        if (b->layers[layer] && !isWhite(b->layers[layer])) plain = plain && pairPlain(ss, layer);
    }
    if (mask) plain = plain && pairPlain(ss, 4);
    // The special case needs a mask, a real Multiply2, neutral Base2, DualColor2 and BumpMap2, and
    // no scaling or scrolling in the pairs tested. It assigns instead of adding, so kBlendFlagSM
    // is dropped even when the dual feature is off.
    if (mask && plain && isWhite(b->layers[kLayerBase2]) && isWhite(b->layers[kLayerDualColor2]) &&
        b->layers[kLayerBumpMap2] == texDummyBump() && !isWhite(b->layers[kLayerMultiply2])) {
        flags = kBlendFlagBldg;
    }
    if (b->trick && (b->trick->flags & kTexOldTint)) flags |= kBlendFlagOTM;
    if (b->layers[kLayerCubeMap] && allowed(kGfxFeatureCubemap)) flags |= kBlendFlagCube;
    return kBlendModeMultiTexture | flags;
}

void scaleVec(float* out, const float* in, float factor) {
    for (int i = 0; i < 3; ++i) out[i] = in[i] * factor;
}

// Marks which of the binding's layers may be replaced. It goes by the final blend mode, so it runs
// after the mode is chosen. In the reduced forms layers 1 and 2 take the mark of the trick layer
// that mode puts there; a binding without a trick, or with a plain one, marks just layer 1.
void setSwappable(TexBind* b) {
    std::memset(b->swappable, 0, sizeof b->swappable);
    const TextureTrick* t = b->trick;
    const uint32_t mode = blendModeOf(b->blend);
    if (!t) {
        b->swappable[1] = 1;
        return;
    }
    auto sw = [&](int layer) { return t->layers[slotOfLayer(layer)].swappable; };
    if (mode == kBlendModeMultiTexture) {
        for (int i = 0; i < kTexLayerCount; ++i) b->swappable[i] = sw(i);
    } else if (t->internalFlags & kTexTrickMultiTex) {
        b->swappable[0] = sw(kLayerBase1);
        switch (mode) {
            case kBlendModeModulate:
            case kBlendModeMultiply:
            case kBlendModeAlphaDetail: b->swappable[1] = sw(kLayerMultiply1); break;
            case kBlendModeColorBlendDual: b->swappable[1] = sw(kLayerDualColor1); break;
            case kBlendModeAddGlow: b->swappable[1] = sw(kLayerAddGlow1); break;
            case kBlendModeBumpMultiply:
            case kBlendModeWater:
                b->swappable[1] = sw(kLayerMultiply1);
                b->swappable[2] = sw(kLayerBumpMap1);
                break;
            case kBlendModeBumpColorBlend:
                b->swappable[1] = sw(kLayerDualColor1);
                b->swappable[2] = sw(kLayerBumpMap1);
                break;
            default: break;
        }
    } else {
        b->swappable[1] = 1;
    }
}

void clearLayers(TexBind* b, int from, int to) {
    for (int i = from; i <= to; ++i) b->layers[i] = nullptr;
}

// The two-layer approximation of a multi-layer trick without a fallback.
void twoLayerForm(TexBind* b, const TextureTrick* t, bool bump) {
    // For an ordinary binding this is the block shared by all bindings of the trick, so the
    // derived scales written below reach them too; a clone has a copy of its own.
    ScrollsScales* ss = b->scrolls_scales;
    const bool hasBump1 = !noName(slotName(t, kTexSlotBumpMap1));
    // k follows the trick layer chosen as the second one, so that the scale copied at the end
    // belongs to the same texture.
    int k = scrollPairOfLayer(kLayerDualColor1);
    auto dualColor = [&]() {
        b->layers[1] = trickLayer(t, kLayerDualColor1);
        b->blend = (bump && hasBump1) ? kBlendModeBumpColorBlend : (kBlendModeColorBlendDual | kBlendFlagDual);
        k = scrollPairOfLayer(kLayerDualColor1);
    };
    // The order of the tests is the priority: fancy water wins over the old tint, which wins over
    // a named glow or dual colour, which wins over a reflecting Multiply1.
    if (t->objFlags & kObjFancyWater) {
        b->layers[1] = trickLayer(t, kLayerMultiply1);
        b->blend = (bump && hasBump1) ? kBlendModeBumpMultiply : kBlendModeMultiply;
        k = scrollPairOfLayer(kLayerMultiply1);
    } else if (t->flags & kTexOldTint) {
        b->layers[1] = trickLayer(t, kLayerAddGlow1);
        b->blend = kBlendModeAddGlow;
        k = scrollPairOfLayer(kLayerAddGlow1);
    } else if (!noName(slotName(t, kTexSlotAddGlow1)) || !noName(slotName(t, kTexSlotDualColor1))) {
        // A trick that names a glow but no dual colour also comes here, and its second layer is
        // then the white default.
        dualColor();
    } else if (t->multiply1Reflect != 0 && !noName(slotName(t, kTexSlotMultiply1))) {
        b->layers[1] = trickLayer(t, kLayerMultiply1);
        b->blend = kBlendModeMultiply;
        k = scrollPairOfLayer(kLayerMultiply1);
    } else {
        // Nothing suitable was named: the dual colour mode and scale are kept, but the texture is
        // plain white.
        dualColor();
        b->layers[1] = texWhite();
    }
    const uint32_t mode = blendModeOf(b->blend);
    // Replaces the derived scales set before this call. In bump multiply mode an ambient scale of
    // 2.0 becomes 0.5 and a diffuse one of 2.0 becomes 1.0; bump colour blending keeps both as
    // they are.
    const float ambient = (mode == kBlendModeAddGlow || mode == kBlendModeBumpMultiply) ? 0.25f
                          : mode == kBlendModeBumpColorBlend                          ? 1.0f
                                                                                      : 0.5f;
    const float diffuse = (mode == kBlendModeAddGlow || mode == kBlendModeBumpMultiply) ? 0.5f
                          : mode == kBlendModeBumpColorBlend                          ? 1.0f
                                                                                      : 0.5f;
    if (ss) {
        scaleVec(ss->derivedAmbientScale, ss->ambientScaleVec, ambient);
        scaleVec(ss->derivedDiffuseScale, ss->diffuseScaleVec, diffuse);
    }
    const int base = scrollPairOfLayer(kLayerBase1);
    b->scale[0][0] = t->layers[base].scale[0];
    b->scale[0][1] = t->layers[base].scale[1];
    b->scale[1][0] = t->layers[k].scale[0];
    b->scale[1][1] = t->layers[k].scale[1];
}

void fallbackForm(TexBind* b, const TextureTrick* t, bool bump) {
    const TexTrickFallback& f = t->fallback;
    // Layer 0 takes the pair scaleST1 and layer 1 the pair scaleST0, crosswise to the numbers in
    // their names.
    b->scale[0][0] = f.scaleST1[0];
    b->scale[0][1] = f.scaleST1[1];
    b->scale[1][0] = f.scaleST0[0];
    b->scale[1][1] = f.scaleST0[1];
    b->layers[0] = lookup(t, f.base, "Fallback::Base", texWhite());
    b->layers[1] = (noName(f.blend) || nocase::equal(f.blend, "none")) ? texGrey()
                                                                        : lookup(t, f.blend, "Fallback::Blend", texGrey());
    b->layers[2] = (bump && !noName(f.bumpMap) && !nocase::equal(f.bumpMap, "none"))
                       ? lookup(t, f.bumpMap, "Fallback::BumpMap", texDummyBump())
                       : nullptr;
    uint32_t mode = uint32_t(f.blendType);
    // The fallback names its blend without regard to bumps, so a bump texture that is really in
    // use turns the mode into its bump counterpart; other modes stay as they are.
    if (b->layers[2]) {
        if (mode == kBlendModeModulate) mode = kBlendModeBumpMultiply;
        if (mode == kBlendModeColorBlendDual) mode = kBlendModeBumpColorBlend;
    }
    b->blend = mode == kBlendModeColorBlendDual ? (mode | kBlendFlagDual) : mode;
    // The fallback's own scales replace the ones derived from the trick, and also the minimum
    // ambient that fillFromTrick copied.
    if (ScrollsScales* ss = b->scrolls_scales) {
        std::memcpy(ss->derivedAmbientScale, f.ambientScaleVec, sizeof ss->derivedAmbientScale);
        std::memcpy(ss->derivedDiffuseScale, f.diffuseScaleVec, sizeof ss->derivedDiffuseScale);
        std::memcpy(ss->ambientMinVec, f.ambientMinVec, sizeof ss->ambientMinVec);
    }
}

// Handles bindings without a trick or with a plain one. The base is the trick's Base1, else the
// texture of the binding's own name, else white, and a miss on the way is not reported.
void simpleForm(TexBind* b, const TextureTrick* t, bool bump) {
    BasicTexture* base = t && !noName(slotName(t, kTexSlotBase1)) ? texFind(slotName(t, kTexSlotBase1)) : nullptr;
    if (!base) base = texFind(b->name);
    b->layers[0] = base ? base : texWhite();
    b->layers[2] = bump && t && !noName(slotName(t, kTexSlotBumpMap1)) ? texFind(slotName(t, kTexSlotBumpMap1)) : nullptr;
    if (t && !noName(slotName(t, kTexSlotBlend))) {
        b->layers[1] = lookup(t, slotName(t, kTexSlotBlend), "DualColor1", texGrey());
    } else {
        b->layers[1] = (b->name && nocase::equal(b->name, "invisible")) ? texInvisible() : texGrey();
    }
    uint32_t mode = t ? uint32_t(t->blendType) : kBlendModeModulate;
    // First the bump is taken out of the mode when bumps are off, then it is put in when a bump
    // texture was found, so both a plain and a bump blend type end in a mode that fits the layers.
    if (mode == kBlendModeBumpColorBlend && !bump) mode = kBlendModeColorBlendDual;
    if (b->layers[2]) {
        if (mode == kBlendModeModulate) mode = kBlendModeBumpMultiply;
        else if (mode == kBlendModeColorBlendDual) mode = kBlendModeBumpColorBlend;
    }
    // In an additive mode the grey default would brighten everything; black adds nothing.
    if (mode == kBlendModeAddGlow && b->layers[1] == texGrey()) b->layers[1] = texBlack();
    // Must come before the cube map is set, as the range includes that layer.
    clearLayers(b, 3, 10);
    b->blend = mode == kBlendModeColorBlendDual ? (mode | kBlendFlagDual) : mode;
    b->layers[kLayerCubeMap] = cubeLayer(t);
}

}  // namespace

// Keeps the two pointers and does not copy the text, so both strings must outlive the binding. Its
// layers stay null until texBindApplyTrick runs, and source points at the binding itself.
TexBind* texBindCreate(const char* name, const char* dirname) {
    auto* b = static_cast<TexBind*>(mpAlloc(bindPool()));
    std::memset(b, 0, sizeof *b);
    b->name = name;
    b->dirname = dirname;
    b->source = b;
    b->scale[0][0] = b->scale[0][1] = b->scale[1][0] = b->scale[1][1] = 1.0f;
    return b;
}

// Frees the scroll block only when the binding owns it, since a trick's shared block serves other
// bindings too. The clone is not freed here; texBindFreeClone does that.
void destroyTexBind(TexBind* b) {
    if (!b) return;
    if ((b->state & kBindOwnsScrollsScales) && b->scrolls_scales) mpFree(scrollsPool(), b->scrolls_scales);
    mpFree(bindPool(), b);
}

// Derives layers, blend mode, scales, size and state from the trick, then does the same for the
// clone. It can be called again at any time, for instance after a feature change. The name must
// not be null, and the result is 0 in every case.
int texBindApplyTrick(TexBind* b, bool clone) {
    if (!b) return 0;
    const bool full = enabled(kGfxFeatureMultitex) && !clone;
    const bool bump = enabled(kGfxFeatureBumpmaps);
    const std::string name = b->dirname && *b->dirname ? std::string(b->dirname) + "/" + b->name : std::string(b->name);
    uint32_t bits = 0;
    TextureTrick* t = trickFromTextureName(name.c_str(), &bits);
    // Returns before anything is written, so the binding and its clone keep what they had; the
    // call has to be repeated once the trick is no longer delayed.
    if (t && trickIsDelayed(t)) return 0;
    b->trick = t;
    b->state = uint8_t((b->state & ~kBindSimplified) | (clone ? kBindSimplified : 0));
    // Only an ordinary binding takes the shared block. A clone arrives with its private copy
    // already in place, and replacing that here would lose it.
    if (!clone) {
        b->scrolls_scales = t ? trickBlock(t) : nullptr;
        b->state &= uint8_t(~kBindOwnsScrollsScales);
    }
    ScrollsScales* ss = b->scrolls_scales;
    if (t) {
        b->scale[0][0] = t->layers[kTexSlotSelf].scale[0];
        b->scale[0][1] = t->layers[kTexSlotSelf].scale[1];
        b->scale[1][0] = t->layers[kTexSlotBlend].scale[0];
        b->scale[1][1] = t->layers[kTexSlotBlend].scale[1];
        if (ss) {
            // The old tint halves both scales: 0.8 becomes 0.4. The two-layer and fallback forms
            // overwrite these values later.
            const float tint = (t->flags & kTexOldTint) ? 0.5f : 1.0f;
            scaleVec(ss->derivedAmbientScale, ss->ambientScaleVec, tint);
            scaleVec(ss->derivedDiffuseScale, ss->diffuseScaleVec, tint);
        }
    } else {
        b->scale[0][0] = b->scale[0][1] = b->scale[1][0] = b->scale[1][1] = 1.0f;
    }
    clearLayers(b, 1, 10);
    // The second condition sends a multi-texture trick to its fallback when the full form is not
    // available.
    const bool multiLayer = t && ((t->internalFlags & kTexTrickBlendBits) ||
                                  ((t->internalFlags & kTexTrickMultiTex) && !full && t->fallback.useFallback));
    if (multiLayer) {
        b->layers[0] = trickLayer(t, kLayerBase1);
        if (bump) b->layers[2] = trickLayer(t, kLayerBumpMap1);
        const bool fancyWater = (t->objFlags & kObjFancyWater) != 0;
        const int water = g_env.waterLevel();
        // Fancy water with the water level at 0 or below takes the reduced form even when
        // multitexturing is on; at level 1 it gets all its layers and the water mode.
        if (full && !(fancyWater && water <= 0)) {
            for (int layer : {kLayerMultiply1, kLayerDualColor1, kLayerAddGlow1, kLayerMask, kLayerBase2,
                              kLayerMultiply2, kLayerDualColor2, kLayerBumpMap2}) {
                b->layers[layer] = trickLayer(t, layer);
            }
            b->layers[kLayerCubeMap] = cubeLayer(t);
            b->blend = (fancyWater && water > 0) ? uint32_t(kBlendModeWater) : multiTextureWord(b);
            // A reflecting Multiply2 without a texture of its own has nothing to reflect. The flag
            // comes back from the trick at the next refill, so this is decided afresh each time.
            if (ss && ss->multiply2Reflect && isWhite(b->layers[kLayerMultiply2])) ss->multiply2Reflect = 0;
        } else {
            if (t->fallback.useFallback) fallbackForm(b, t, bump);
            else twoLayerForm(b, t, bump);
            // Set before texBindHasAlpha is asked, which lets a trick force its simplified form
            // opaque.
            b->state |= kBindSimplified;
            clearLayers(b, 3, 10);
        }
    } else {
        simpleForm(b, t, bump);
    }
    if (b->layers[0]) {
        b->width = b->layers[0]->width;
        b->height = b->layers[0]->height;
    }
    // Needs the final layers, blend mode and simplified flag, so it follows all the forms.
    b->state = uint8_t((b->state & ~kBindNeedsAlpha) | (texBindHasAlpha(b, b->blend) ? kBindNeedsAlpha : 0));
    setSwappable(b);

    // A clone has no clone itself, so the recursion goes one level deep. Its block is copied from
    // the source first, because the call then writes the clone's own derived scales into that
    // copy.
    if (TexBind* c = b->clone) {
        if (b->scrolls_scales) {
            if (!c->scrolls_scales || !(c->state & kBindOwnsScrollsScales)) {
                c->scrolls_scales = static_cast<ScrollsScales*>(mpAlloc(scrollsPool()));
                c->state |= kBindOwnsScrollsScales;
            }
            *c->scrolls_scales = *b->scrolls_scales;
        } else {
            // The source has no block any more, so the clone gives its copy back to the pool; the
            // flag is cleared with the pointer, so that it is not freed twice.
            if ((c->state & kBindOwnsScrollsScales) && c->scrolls_scales) mpFree(scrollsPool(), c->scrolls_scales);
            c->scrolls_scales = nullptr;
            c->state &= uint8_t(~kBindOwnsScrollsScales);
        }
        texBindApplyTrick(c, true);
    }
    return 0;
}

// A second call does nothing while a clone exists. Later changes reach the clone through
// texBindApplyTrick on the source.
void texBindCloneOnce(TexBind* b) {
    if (!b || b->clone) return;
    auto* c = static_cast<TexBind*>(mpAlloc(bindPool()));
    *c = *b;
    c->clone = nullptr;
    c->source = b;
    // The struct copy took over the source's ownership flag and block pointer. The flag is dropped
    // and set again only with a new block, as otherwise both bindings would free the same one.
    c->state &= uint8_t(~kBindOwnsScrollsScales);
    if (b->scrolls_scales) {
        c->scrolls_scales = static_cast<ScrollsScales*>(mpAlloc(scrollsPool()));
        *c->scrolls_scales = *b->scrolls_scales;
        c->state |= kBindOwnsScrollsScales;
    }
    b->clone = c;
    texBindApplyTrick(c, true);
}

void texBindFreeClone(TexBind* b) {
    if (!b || !b->clone) return;
    // This also frees the clone's private scroll block; the source's block is untouched.
    destroyTexBind(b->clone);
    b->clone = nullptr;
}

// Answers for the given blend, which need not be the binding's own. Which layers count depends on
// the mode: with alpha in layer 0 alone, modulate gives true and the dual colour blend false.
bool texBindHasAlpha(const TexBind* b, uint32_t blend) {
    auto alpha = [&](int layer) {
        const BasicTexture* t = b->layers[layer];
        return t && (t->flags & kTexAlpha);
    };
    if ((b->state & kBindSimplified) && b->trick && (b->trick->flags & kTexFallbackForceOpaque)) return false;
    const uint32_t mode = blendModeOf(blend);
    if (mode == kBlendModeMultiTexture) {
        // Either of the first set's DualColor1 and Multiply1 is enough. The second set, DualColor2
        // and Multiply2, counts only when there is a mask other than white.
        if (alpha(3) || alpha(1)) return true;
        if (isWhite(b->layers[kLayerMask])) return false;
        if (alpha(8) || alpha(6)) return true;
        // The base layer's alpha counts only if the binding's own mode is modulate or multiply,
        // which happens when a simpler binding is asked about the multi-texture blend.
        const uint32_t own = blendModeOf(b->blend);
        if (own != kBlendModeModulate && own != kBlendModeMultiply) return false;
        return alpha(0);
    }
    if (mode == kBlendModeAddGlow) return false;
    // In these modes alpha is taken from the second layer instead of the base.
    const bool second = mode == kBlendModeColorBlendDual || mode == kBlendModeAlphaDetail || mode == kBlendModeBumpColorBlend;
    if (alpha(second ? 1 : 0)) return true;
    if (mode == kBlendModeModulate || mode == kBlendModeMultiply || mode == kBlendModeBumpMultiply) return alpha(1);
    return false;
}
