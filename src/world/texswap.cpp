// Def texture swaps and texture words.
#include "world/texswap.h"
#include "core/standin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "anim/trick.h"
#include "core/earray.h"
#include "core/estring.h"
#include "core/nocase.h"
#include "core/stringcache.h"
#include "system/error.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/worldservices.h"

namespace {

// Creates, copies and frees texture-swap records, and binds the textures a def asks for through
// optional hooks of the texture service. A swap record owns its two name strings but only points
// at the textures found, and kindsAgree can veto a pair before the record is made.
// groupDefSetTexWords picks a binding from the def's layout, its replacement name or the white
// fallback, and stores the results in compositeTex and baseTex. The parameter list it hands to the
// service is built and cleared within that one call.
char* dup(const char* text) {
    return text ? strdup(text) : nullptr;
}

bool isCubemap(const BasicTexture* tex) {
    const WorldTextureServices& t = worldSvcTextures();
    // Without the flags hook no texture counts as a cube map, so the cube-map checks let the pair
    // through.
    return VTR_HOOK_INSTALLED(t, flags) && (t.flags(tex) & kTexCubemap);
}

uint32_t bindTarget(const BasicTexture* tex) {
    const WorldTextureServices& t = worldSvcTextures();
    return VTR_CALL_HOOK(t, bindTarget, tex);
}

// Whether two found textures may stand for each other; reports why not.
bool kindsAgree(const char* source, const char* dest, const BasicTexture* s, const BasicTexture* d,
                bool plain) {
    const bool sCube = isCubemap(s), dCube = isCubemap(d);
    if (sCube && !dCube) {
        Errorf(
            "TexSwap Error: Cannot swap a cubemap texture '%s' with a non-cubemap texture '%s'\n",
            source, dest);
        return false;
    }
    if (!sCube && dCube) {
        Errorf(
            "TexSwap Error: Cannot swap a non-cubemap texture '%s' with a cubemap texture '%s'\n",
            source, dest);
        return false;
    }
    // Bind targets are compared for plain textures only; composites are judged just by the
    // cube-map flag of their base textures.
    if (plain && bindTarget(s) != bindTarget(d)) {
        Errorf(
            "TexSwap Error: OpenGL bind target for target texture '%s' (0x%04X) does not match "
            "swap texture '%s' (0x%04X)\n",
            source, bindTarget(s), dest, bindTarget(d));
        return false;
    }
    return true;
}

}  // namespace

TexSwap* createTexSwap(const char* source, const char* dest, int composite) {
    if (!source || !dest) return nullptr;
    const WorldTextureServices& t = worldSvcTextures();
    void* s = nullptr;
    void* d = nullptr;
    // The two lookups give different types, both kept as void*. The composite flag is what later
    // tells a TexBind from a BasicTexture, so it must match the lookup used here.
    if (composite) {
        if (VTR_HOOK_INSTALLED(t, findComposite)) {
            s = t.findComposite(source);
            d = t.findComposite(dest);
        }
    } else if (VTR_HOOK_INSTALLED(t, find)) {
        s = t.find(source);
        d = t.find(dest);
    }
    // Checking needs both textures. When either is not found the record is still made, with a null
    // pointer for the one not found.
    if (s && d) {
        const BasicTexture* sTex = static_cast<BasicTexture*>(s);
        const BasicTexture* dTex = static_cast<BasicTexture*>(d);
        if (composite) {
            sTex = VTR_CALL_HOOK(t, bindBase, static_cast<TexBind*>(s));
            dTex = VTR_CALL_HOOK(t, bindBase, static_cast<TexBind*>(d));
        }
        if (sTex && dTex && !kindsAgree(source, dest, sTex, dTex, !composite)) return nullptr;
    }
    auto* swap = static_cast<TexSwap*>(std::calloc(1, sizeof(TexSwap)));
    swap->source = dup(source);
    swap->dest = dup(dest);
    swap->composite = composite ? 1 : 0;
    swap->sourceTex = s;
    swap->destTex = d;
    return swap;
}

void destroyTexSwap(TexSwap* swap) {
    if (!swap) return;
    std::free(swap->source);
    std::free(swap->dest);
    std::free(swap);
}

TexSwap* copyTexSwap(const TexSwap* swap) {
    if (!swap) return nullptr;
    auto* copy = static_cast<TexSwap*>(std::calloc(1, sizeof(TexSwap)));
    *copy = *swap;
    // The struct copy brought over the original's name pointers. They are replaced at once, or
    // destroying both records would free the same strings twice.
    copy->source = dup(swap->source);
    copy->dest = dup(swap->dest);
    return copy;
}

void groupDefFreeTexSwaps(GroupDef* def) {
    if (!def) return;
    for (int i = 0; i < eaSize(&def->texSwaps); ++i)
        destroyTexSwap(def->texSwaps[i]);
    eaDestroy(&def->texSwaps);
}

void groupDefCopyTexSwaps(GroupDef* dst, const GroupDef* src) {
    if (!dst || !src) return;
    // The old pointer is dropped, not freed. A dst that began as a raw copy of src therefore
    // leaves src's list intact, while a dst with a list of its own has to free it first with
    // groupDefFreeTexSwaps.
    dst->texSwaps = nullptr;
    for (int i = 0; i < eaSize(&src->texSwaps); ++i)
        if (TexSwap* copy = copyTexSwap(src->texSwaps[i])) eaPush(&dst->texSwaps, copy);
}

// ---- Texture words ----

void groupDefTexWordParams(const GroupDef* def, DefTexWordParams* params) {
    // Both fields are overwritten without being read, so the caller may pass an uninitialised
    // struct, but not one that still holds a list.
    params->layoutName = nullptr;
    params->parameters = nullptr;
    const char* layout = groupDefFindPropertyValue(def, "TexWordLayout");
    if (layout) params->layoutName = stringCacheAdd(layout);
    for (int i = 0; i < kTexWordParamsMax; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "TexWordParam%d", i + 1);
        const char* value = groupDefFindPropertyValue(def, name);
        if (!value) continue;
        // The list reaches the highest parameter given; the ones between stay empty.
        while (eaSize(&params->parameters) <= i) {
            // With only TexWordParam1 and TexWordParam3 given, the first pushes one string and the
            // third pushes two, so the list has three entries and the middle one stays empty.
            char* empty = nullptr;
            estrCreate(&empty);
            eaPush(&params->parameters, empty);
        }
        estrCopyCString(&params->parameters[i], value);
    }
}

void texWordParamsClear(DefTexWordParams* params) {
    if (!params) return;
    for (int i = 0; i < eaSize(&params->parameters); ++i)
        estrDestroy(&params->parameters[i]);
    eaDestroy(&params->parameters);
    // The layout name is interned, so it is only forgotten, not freed.
    params->layoutName = nullptr;
}

void groupDefReleaseComposite(GroupDef* def) {
    if (!def) return;
    if (def->compositeTex && VTR_HOOK_INSTALLED(worldSvcTextures(), wordsFreeTexture))
        worldSvcTextures().wordsFreeTexture(def->compositeTex);
    def->compositeTex = nullptr;
}

void groupDefSetTexWords(GroupDef* def) {
    if (!def) return;
    const WorldTextureServices& t = worldSvcTextures();
    // Zero counts as not given: a radius of 50 gives a far distance of 500.
    if (def->lodFar == 0) def->lodFar = 10 * def->radius;
    if (def->type && nocase::endsWith(def->type, ".fx")) def->stateFlags |= kGroupStateFx;
    const char* layout = groupDefFindPropertyValue(def, "TexWordLayout");
    // The flag is set here and not cleared, so a def that later loses its layout still enters the
    // block below and takes its replacement name or the white texture.
    if (layout) def->stateFlags |= kGroupStateReplaceTex0;

    if (def->stateFlags & kGroupStateReplaceTex0) {
        TexBind* bind = nullptr;
        if (layout) {
            DefTexWordParams params;
            groupDefTexWordParams(def, &params);
            if (VTR_HOOK_INSTALLED(t, wordsGetTexture)) bind = t.wordsGetTexture(&params, kTexWordUseFlags, 0);
            // The list is freed as soon as the hook returns, so the binding cannot rely on these
            // strings afterwards.
            texWordParamsClear(&params);
        } else {
            if (def->replaceTex[0] && VTR_HOOK_INSTALLED(t, findComposite)) bind = t.findComposite(def->replaceTex[0]);
            if (bind) {
                VTR_CALL_HOOK(t, bindLoadLayers, bind, kTexWordUseFlags, 0);
            } else if (VTR_HOOK_INSTALLED(t, whiteBind)) {
                bind = t.whiteBind();
            }
        }
        // A text-on-texture binding made earlier goes; the same binding handed out again stays.
        if (def->compositeTex && def->compositeTex != bind && VTR_HOOK_INSTALLED(t, wordsFreeTexture))
            t.wordsFreeTexture(def->compositeTex);
        // Stored even when null, so that a binding freed just above is not left behind.
        def->compositeTex = bind;
        if (BasicTexture* base = bind && VTR_HOOK_INSTALLED(t, bindBase) ? t.bindBase(bind) : nullptr)
            def->baseTex = base;
    }
    // Runs after the first replacement on purpose of order: when both flags are set, this texture
    // is the one that stays in baseTex.
    if ((def->stateFlags & kGroupStateReplaceTex1) && VTR_HOOK_INSTALLED(t, loadByName))
        def->baseTex =
            t.loadByName(def->replaceTex[1] ? def->replaceTex[1] : "", kTexWordUseFlags, 0);
}

void groupReapplyTexWords() {
    GroupInfo* g = groupInfo();
    for (int f = 0; f < g->fileCount; ++f) {
        GroupFile* file = g->files[f];
        for (int i = 0; i < file->count; ++i)
            if (groupDefInUse(file->defs[i])) groupDefSetTexWords(file->defs[i]);
    }
}
