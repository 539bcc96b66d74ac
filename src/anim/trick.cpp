// Material tricks: records, post-load rules, lookups, composite textures and reloads.
#include "anim/trick.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "anim/animtrack.h"
#include "anim/geo.h"
#include "anim/lodinfo.h"
#include "anim/model.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "core/stashtable.h"
#include "core/tokenize.h"
#include "file/foldercache.h"
#include "system/error.h"
#include "system/loadprogress.h"
#include "system/strprintf.h"

namespace {

// Holds the material tricks for objects and textures, from loading to reloading. An installed
// loader fills the two lists, trickApplyRules normalises the records and builds the name tables
// over them, and the lookups then serve models and textures from those tables. trickCreateTextures
// asks the drawing code for composites and puts tricks with missing layers on a delayed list that
// trickOnLWCAdvanceStage works through. Changed files are queued by the folder callbacks and
// handled by trickCheckReloads, which reruns the rules and refreshes everything derived from them.
// The lists own the records; the tables and the delayed list only point at them.
constexpr char kTricksFolder[] = "tricks/";
constexpr char kTextureLibrary[] = "texture_library/";
constexpr char kTScrollFolder[] = "tscroll/";
constexpr char kTextureNamePrefix[] = "texture_name";   // a placeholder left in a slot
constexpr int kSurfaceBitMax = 255;
// The load stage at which the delayed list is thrown away, whatever is left in it.
constexpr int kStageDropDelayed = 4;

TrickLists g_lists{};
StashTable g_texTable = nullptr;   // name -> TextureTrick
StashTable g_objTable = nullptr;   // name -> TrickInfo
// Borrowed pointers into g_lists.texTricks, each at most once. Destroying this array does not free
// the tricks.
TextureTrick** g_delayed = nullptr;
std::vector<std::string> g_reloadQueue;
bool g_reloadsBlocked = false;
bool g_reportMissing = true;
bool g_watching = false;
int g_refreshLods = 0;
int g_refreshTriangles = 0;
std::atomic<const TrickLoader*> g_loader{nullptr};
std::atomic<const TrickServices*> g_services{nullptr};

const TrickServices* services() { return g_services.load(std::memory_order_acquire); }

bool empty(const char* text) { return !text || !*text; }

void screenMessage(const char* format, const char* arg) {
    const TrickServices* s = services();
    if (!s || !VTR_HOOK_INSTALLED(*s, screenMessage)) return;
    char text[512];
    bufPrintf(text, sizeof text, format, arg);
    s->screenMessage(text);
}

// Looks at red, green and blue only. The rules read an all-zero colour as "not given", so a trick
// cannot ask for plain black where this test is used.
bool allZero3(const uint8_t* c) { return !c[0] && !c[1] && !c[2]; }

void setWhite(uint8_t* c, bool alpha) {
    c[0] = c[1] = c[2] = 255;
    if (alpha) c[3] = 255;
}

// A texture trick name: no leading '/', no extension.
void normaliseTexName(TextureTrick* t) {
    if (empty(t->name)) return;
    // Works on a copy because trickSetString frees the field before it duplicates the text.
    std::string n(t->name[0] == '/' ? t->name + 1 : t->name);
    size_t slash = n.find_last_of("/\\");
    size_t dot = n.rfind('.');
    // Only a dot after the last slash starts an extension: "/a.b/c.tga" becomes "a.b/c", while
    // "a.b/c" stays as it is. A folder name keeps its closing slash, which the folder search in
    // trickFromTextureName needs.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) n.erase(dot);
    trickSetString(&t->name, n.c_str());
}

// ---- Object tricks ----

void applyObjectRules(TrickInfo* t) {
    // Links the node back to its record. Models copy the node, so the pointer travels with the
    // copy and leads to the full settings.
    t->node.info = t;
    if (allZero3(t->node.tintColor0)) setWhite(t->node.tintColor0, true);
    if (allZero3(t->node.tintColor1)) setWhite(t->node.tintColor1, true);
    // Scales 0..255 to 0..1, so 51 becomes 0.2.
    t->alphaRefScaled = t->alphaRef / 255.0f;
    // Built from zero and assigned as a whole, so a bit from an earlier run does not survive when
    // its setting is gone.
    uint32_t d = 0;
    if (t->objTexBias != 0) d |= kTrickDerivedObjTexBias;
    if (t->alphaRef != 0) d |= kTrickDerivedAlphaRef;
    if (t->shadowDist != 0) d |= kTrickDerivedShadowDist;
    if (t->nightGlow[0] != 0 || t->nightGlow[1] != 0) d |= kTrickDerivedNightGlow;
    if (t->sway[0] != 0 || t->swayPitch[0] != 0 || t->swayRoll[0] != 0) d |= kTrickDerivedSway;
    if (t->scrollST0[0] != 0 || t->scrollST0[1] != 0) d |= kTrickDerivedScrollST0;
    if (t->scrollST1[0] != 0 || t->scrollST1[1] != 0) d |= kTrickDerivedScrollST1;
    for (int i = 0; i < eaSize(&t->stAnims); ++i) {
        // The setup call stands first in the condition so that it runs for every animation; the
        // derived bit depends on the first one alone.
        if (trickSetupStAnim(t->stAnims[i]) && i == 0) d |= kTrickDerivedStAnim;
    }
    t->node.flags2 = d;
    if (t->groupFlags & kGroupVisTray) t->objFlags |= kObjVisTrayBits;
}

// ---- Texture tricks ----

bool isNoMask(const char* mask) {
    return empty(mask) || nocase::equal(mask, "white") || nocase::startsWith(mask, "white.");
}

void clearLayer(TexTrickLayer* layer) { trickSetString(&layer->name, nullptr); }

void spreadVec(float* v, float same) {
    // Lets a file give one number for all three channels: with same = 1, (0.5, 1, 1) becomes (0.5,
    // 0.5, 0.5), but (0.5, 1, 0.7) is left as written.
    if (v[1] == same && v[2] == same) v[1] = v[2] = v[0];
}

// Normalises one texture trick in a fixed order: the name first, then simple values, then clearing
// of placeholder and unneeded layers, and last the choice of blend, which looks at what layers are
// left.
void applyTextureRules(TextureTrick* t) {
    normaliseTexName(t);
    TexTrickLayer* L = t->layers;
    // These bits are derived below, so they are cleared before the record is judged again.
    t->internalFlags &= ~(kTexTrickFade | kTexTrickMultiTex | kTexTrickBlendBits);
    if (t->fade[0] != 0 || t->fade[1] != 0) t->internalFlags |= kTexTrickFade;
    if (t->flags & kTexNoRandomAddGlow) t->minAddGlow = t->maxAddGlow = 255;
    // Comes after the no-random rule, so when both flags are set the base glow is forced to 255 as
    // well.
    if (t->flags & kTexAlwaysAddGlow) t->baseAddGlow = t->minAddGlow = t->maxAddGlow = 255;
    t->color3On = t->color3On && !allZero3(t->color3);
    spreadVec(t->diffuseScaleVec, 1.0f);
    spreadVec(t->ambientScaleVec, 1.0f);
    // The minimum's default is 0, not 1, so "not given" is tested against 0 here.
    spreadVec(t->ambientMinVec, 0.0f);
    spreadVec(t->fallback.diffuseScaleVec, 1.0f);
    spreadVec(t->fallback.ambientScaleVec, 1.0f);
    spreadVec(t->fallback.ambientMinVec, 0.0f);
    if (t->flags & kTexFullBright) t->objFlags |= kObjFullBright;
    for (int i = 0; i < kTexSlotCount; ++i) {
        const char* n = L[i].name;
        if (empty(n)) continue;
        // A swappable slot keeps its name and so counts as filled in the blend choice below;
        // layerNeeded later skips it, because no texture of that name is expected.
        if (nocase::equal(n, "SWAPPABLE")) L[i].swappable = 1;
        // Must be the last use of n in the loop: clearing the layer frees the string it points to.
        if (nocase::startsWith(n, kTextureNamePrefix) || nocase::equal(n, "none")) clearLayer(&L[i]);
    }
    if ((t->flags & kTexOldTint) && !empty(L[kTexSlotDualColor1].name)) {
        ErrorFilenamef(t->fileName, "Trick %s is flagged as \"OldTint\", but has a DualColor texture (%s).",
                       t->name ? t->name : "", L[kTexSlotDualColor1].name);
    }
    // Without a real mask the second set of layers is dropped, so it cannot turn the trick into a
    // multi-texture one below. Fancy water is exempt and keeps its layers.
    if (isNoMask(L[kTexSlotMask].name) && !(t->objFlags & kObjFancyWater)) {
        for (int slot : {kTexSlotMask, kTexSlotBase2, kTexSlotMultiply2, kTexSlotBumpMap2, kTexSlotDualColor2}) {
            clearLayer(&L[slot]);
        }
    }
    // Empty slots go back to scale 1 and scroll 0, or a leftover number on an unused slot would
    // count as multi-texturing in the test that follows.
    for (int i = 0; i < kTexSlotCount; ++i) {
        if (!empty(L[i].name)) continue;
        L[i].scale[0] = L[i].scale[1] = 1.0f;
        L[i].scroll[0] = L[i].scroll[1] = 0.0f;
    }
    const bool bump = !empty(L[kTexSlotBumpMap1].name);
    // With no blend layer given, the trick either becomes multi-textured, or its single dual
    // colour or base layer is rearranged into the simpler two-layer form.
    if (empty(L[kTexSlotBlend].name)) {
        bool multi = false;
        for (int slot : {kTexSlotMultiply1, kTexSlotAddGlow1, kTexSlotMask, kTexSlotBase2, kTexSlotMultiply2,
                         kTexSlotBumpMap2, kTexSlotDualColor2}) {
            multi = multi || !empty(L[slot].name);
        }
        for (int i = 0; i < kTexSlotCount; ++i) {
            // A scale counts from the first base slot on, a scroll in any slot.
            if (i >= kTexSlotBase1 && (L[i].scale[0] != 1.0f || L[i].scale[1] != 1.0f)) multi = true;
            if (L[i].scroll[0] != 0.0f || L[i].scroll[1] != 0.0f) multi = true;
        }
        bool moved = false;
        if (multi) {
            t->internalFlags |= kTexTrickMultiTex | kTexTrickBlendBits;
        } else if (!empty(L[kTexSlotDualColor1].name)) {
            // Copied before the source is cleared, since clearing frees the string being copied.
            trickSetString(&L[kTexSlotBlend].name, L[kTexSlotDualColor1].name);
            clearLayer(&L[kTexSlotDualColor1]);
            moved = true;
        } else if (!empty(L[kTexSlotBase1].name)) {
            // A base alone gets plain "white" as its blend layer, so both layers of the two-layer
            // form are filled.
            trickSetString(&L[kTexSlotBlend].name, "white");
            moved = true;
        }
        if (moved) {
            t->blendType = bump ? kBlendBumpColorBlendDual : kBlendColorBlendDual;
            t->internalFlags |= kTexTrickMultiTex;
            // Without a bump map the light scales are reduced: an ambient scale of 1 becomes 0.25
            // and a diffuse scale of 1 becomes 0.5. This has to follow spreadVec, which recognises
            // a lone value by the untouched defaults of 1.
            if (!bump) {
                for (int i = 0; i < 3; ++i) {
                    t->ambientScaleVec[i] *= 0.25f;
                    t->diffuseScaleVec[i] *= 0.5f;
                }
            }
        }
    } else if (empty(L[kTexSlotBase1].name)) {
        // A blend layer without a base takes the trick's own name as base. trickCreateTextures
        // then skips it, since the trick's name starts with its base.
        trickSetString(&L[kTexSlotBase1].name, t->name);
    }
    t->surfaceBit = 0;
    if (!empty(t->surface)) {
        const TrickServices* s = services();
        // Without the installed service, or for an unknown surface name, this is -1, which ends up
        // as 0 just like a trick with no surface.
        int bit = s && VTR_HOOK_INSTALLED(*s, stateBitFromName) ? s->stateBitFromName(t->surface) : -1;
        if (bit > kSurfaceBitMax) {
            ErrorFilenamef(t->fileName,
                           "Surface bit %s added that's greater than 256.  Have a programmer fix this oddity in seq_states",
                           t->surface);
            bit = 0;
        }
        t->surfaceBit = bit < 0 ? 0 : bit;
    }
    // An unset second specular colour follows the first, as the second exponent does below:
    // exponents 8 and 0 give working values 16 and 16.
    if (allZero3(t->specularColor2)) std::memcpy(t->specularColor2, t->specularColor1, sizeof t->specularColor2);
    t->specularExponentWork[0] = t->specularExponent1 * 2;
    t->specularExponentWork[1] = (t->specularExponent2 != 0 ? t->specularExponent2 : t->specularExponent1) * 2;
    // Stores the flags implied by the name in the record too. It needs the normalised name from
    // the first step.
    t->flags = trickTexFlagsFromName(t->name, t->flags);
}

// One and a half times the list, rounded up: 5 entries give 8 slots, which leaves spare room in
// the hash table.
int tableSize(int listLength) { return (3 * listLength + 1) / 2; }

// A layer texture that must exist for the composite: not empty, no "%", "swappable" or "none".
bool layerNeeded(const char* name) {
    return !empty(name) && name[0] != '%' && !nocase::startsWith(name, "swappable") &&
           !nocase::startsWith(name, "none");
}

// The first layer texture of the trick that does not exist, or none.
const char* missingLayer(const TextureTrick* t, bool (*exists)(const char*)) {
    // The returned name belongs to the trick and is valid only while that layer is unchanged.
    for (int i = kTexSlotBlend; i < kTexSlotCount; ++i) {
        if (layerNeeded(t->layers[i].name) && !exists(t->layers[i].name)) return t->layers[i].name;
    }
    if (t->fallback.useFallback) {
        for (const char* n : {t->fallback.base, t->fallback.blend, t->fallback.bumpMap}) {
            if (layerNeeded(n) && !exists(n)) return n;
        }
    }
    return nullptr;
}

void onTrickFileChanged(const char* path, int) { trickQueueReload(path); }

void onTricksFolderChanged(const char* path, int) {
    // A .txt file is silently left to the other callback, which queues it; backups are ignored.
    // Without this test each edited trick file would also give the message below.
    if (nocase::endsWith(path, ".txt") || nocase::endsWith(path, ".bak")) return;
    consolePrintf("File (\"%s\") in tricks/ does not end with .txt, NOT reloading!\n", path);
    screenMessage("%s", "Tricks NOT reloaded (not a .txt file).");
}

void reloadOneFile(const char* path) {
    const TrickLoader* loader = g_loader.load(std::memory_order_acquire);
    if (loader && loader->reloadFile && loader->reloadFile(path, &g_lists)) {
        // Zeroed before the refresh because trickCountRefresh adds to them while trickReloadAll
        // runs, and the message afterwards shows the sums.
        g_refreshLods = g_refreshTriangles = 0;
        // The rules rebuild the name tables, so they must run before the refresh steps, which may
        // look tricks up again.
        trickApplyRules();
        trickReloadAll();
        char text[128];
        bufPrintf(text, sizeof text, "Tricks reloaded (%d LODs/%.1fK tris)", g_refreshLods,
                  g_refreshTriangles / 1000.0);
        screenMessage("%s", text);
        consolePrintf("Tricks reloaded (%d lods/%.1fK tris).\n", g_refreshLods, g_refreshTriangles / 1000.0);
    } else {
        // On failure, or with no loader installed, neither the rules nor the refresh steps run.
        ErrorFilenamef(path, "Error reloading trick file: %s\n", path);
        screenMessage("Error reloading trick file: %s\n.", path);
    }
}

bool sameStAnim(const StAnim* a, const StAnim* b) {
    // Leaves out btTex, which trickSetupStAnim derives from the name. Null and empty names count
    // as equal.
    return a->speedScale == b->speedScale && a->stScale == b->stScale && a->flags == b->flags &&
           nocase::equal(a->name ? a->name : "", b->name ? b->name : "");
}

bool sameAutoLod(const AutoLOD* a, const AutoLOD* b) {
    auto eq = [](const char* x, const char* y) { return nocase::equal(x ? x : "", y ? y : ""); };
    return a->allowedError == b->allowedError && a->lodNear == b->lodNear && a->lodFar == b->lodFar &&
           a->lodNearFade == b->lodNearFade && a->lodFarFade == b->lodFarFade && a->lodFlags == b->lodFlags &&
           a->flags == b->flags && eq(a->modelName, b->modelName) && eq(a->geoFileName, b->geoFileName);
}

template <size_t N>
bool sameFloats(const float (&a)[N], const float (&b)[N]) {
    return std::equal(a, a + N, b);
}

}  // namespace

// ---- Records ----

void trickSetString(char** field, const char* text) {
    // Frees the old string first, so text must not point into *field. Empty text is stored as
    // null, and the field always owns its copy.
    free(*field);
    *field = empty(text) ? nullptr : strdup(text);
}

// Zeroed memory plus the two defaults that are not zero. Release it with trickInfoDestroy, since
// the strings and arrays inside are owned by the record.
TrickInfo* trickInfoCreate() {
    auto* t = static_cast<TrickInfo*>(calloc(1, sizeof(TrickInfo)));
    t->waterReflectionSkew = 30;
    t->waterReflectionStrength = 60;
    return t;
}

void trickInfoDestroy(TrickInfo* t) {
    if (!t) return;
    // eaDestroy releases just the array, so the elements have to be destroyed first.
    for (int i = 0; i < eaSize(&t->stAnims); ++i) stAnimDestroy(t->stAnims[i]);
    eaDestroy(&t->stAnims);
    for (int i = 0; i < eaSize(&t->autoLods); ++i) autoLodDestroy(t->autoLods[i]);
    eaDestroy(&t->autoLods);
    free(t->fileName);
    free(t->name);
    free(t);
}

TextureTrick* textureTrickCreate() {
    auto* t = static_cast<TextureTrick*>(calloc(1, sizeof(TextureTrick)));
    t->gloss = 1;
    t->specularExponent1 = 8;
    // Here -1 stands for "not given", because 0 would be a usable reflectivity.
    t->reflectivity = t->reflectivityBase = t->reflectivityScale = t->reflectivityPower = -1;
    t->maskWeight = 1;
    t->maxAddGlow = 128;
    // Scale 1 is the neutral value the rules compare with; zeros from calloc would make each trick
    // look multi-textured.
    for (TexTrickLayer& layer : t->layers) layer.scale[0] = layer.scale[1] = 1.0f;
    for (float* v : {t->diffuseScaleVec, t->ambientScaleVec, t->fallback.diffuseScaleVec, t->fallback.ambientScaleVec}) {
        v[0] = v[1] = v[2] = 1.0f;
    }
    // The single-number forms start at a marker value, so code that reads them can tell a number
    // that was given from one that was not.
    for (float* one : {&t->ambientScaleOne, &t->diffuseScaleOne, &t->ambientMinOne, &t->fallback.ambientScaleOne,
                       &t->fallback.diffuseScaleOne, &t->fallback.ambientMinOne})
        *one = kTrickValueNotGiven;
    return t;
}

void textureTrickDestroy(TextureTrick* t) {
    if (!t) return;
    for (TexTrickLayer& layer : t->layers) free(layer.name);
    free(t->fileName);
    free(t->name);
    free(t->internalName);
    free(t->surface);
    free(t->dfObjName);
    free(t->fallback.base);
    free(t->fallback.blend);
    free(t->fallback.bumpMap);
    free(t->fallback.usedFields);
    free(t->usedFields);
    free(t);
}

StAnim* stAnimCreate(const char* name, float speedScale, float stScale, uint32_t flags) {
    auto* a = static_cast<StAnim*>(calloc(1, sizeof(StAnim)));
    trickSetString(&a->name, name);
    a->speedScale = speedScale;
    a->stScale = stScale;
    a->flags = flags;
    return a;
}

void stAnimDestroy(StAnim* a) {
    if (!a) return;
    free(a->name);
    free(a);
}

// ---- Loading ----

void trickSetLoader(const TrickLoader* loader) { g_loader.store(loader, std::memory_order_release); }
// Keeps the pointer and not a copy, so the caller's struct must stay alive while it is installed.
void trickSetServices(const TrickServices* s) { g_services.store(s, std::memory_order_release); }
const TrickServices* trickServices() { return g_services.load(std::memory_order_acquire); }
TrickLists* trickLists() { return &g_lists; }

// Rebuilds both name tables from the lists and applies the rules to every record. It must run
// after any change to the lists, as the lookups see only the tables.
void trickApplyRules() {
    if (g_texTable) stashTableDestroy(g_texTable);
    if (g_objTable) stashTableDestroy(g_objTable);
    g_texTable = stashTableCreateWithStringKeys(tableSize(eaSize(&g_lists.texTricks)), kStashCreateCopyKeys,
                                                __FILE__, __LINE__);
    g_objTable = stashTableCreateWithStringKeys(tableSize(eaSize(&g_lists.tricks)), kStashCreateCopyKeys,
                                                __FILE__, __LINE__);
    // There is no step in the loop header: removing an entry moves the next one to index i, so i
    // advances only when the entry is kept.
    for (int i = 0; i < eaSize(&g_lists.tricks);) {
        TrickInfo* t = g_lists.tricks[i];
        if (empty(t->name)) {
            // A nameless trick cannot be found; it is dropped instead of ending the program.
            ErrorFilenamef(t->fileName, "Trick in %s does not have a name!\n", t->fileName ? t->fileName : "");
            trickInfoDestroy(eaRemove(&g_lists.tricks, i));
            continue;
        }
        applyObjectRules(t);
        TrickInfo* first = nullptr;
        // The first trick of a name wins. A later duplicate is reported and stays in the list, but
        // the name lookup does not reach it.
        if (stashFindPointer(g_objTable, t->name, &first)) {
            const char* status = errorLastAuthorStatus();
            ErrorFilenamef(t->fileName, "duplicate trick: %s\n1st %s (checked in by: %s)\n2nd %s (checked in by: %s)\n\n",
                           t->name, first->fileName ? first->fileName : "", status,
                           t->fileName ? t->fileName : "", status);
        } else {
            stashAddPointer(g_objTable, t->name, t, false);
        }
        ++i;
    }
    for (int i = 0; i < eaSize(&g_lists.texTricks);) {
        TextureTrick* t = g_lists.texTricks[i];
        // Runs before the name check because normalising can empty a name: ".tga" has nothing left
        // once the extension is cut.
        applyTextureRules(t);
        if (empty(t->name)) {
            ErrorFilenamef(t->fileName, "Texture trick in %s does not have a name!\n", t->fileName ? t->fileName : "");
            textureTrickDestroy(eaRemove(&g_lists.texTricks, i));
            continue;
        }
        TextureTrick* first = nullptr;
        if (stashFindPointer(g_texTable, t->name, &first)) {
            ErrorFilenamef(first->fileName, "duplicate texture trick: %s\n1st %s\n2nd %s\n", t->name,
                           first->fileName ? first->fileName : "", t->fileName ? t->fileName : "");
        } else {
            stashAddPointer(g_texTable, t->name, t, false);
        }
        ++i;
    }
}

void trickLoad() {
    loadStartPrintf("loading tricks.. ");
    const TrickLoader* loader = g_loader.load(std::memory_order_acquire);
    // The loader is optional; without one the rules still run and leave valid tables, so lookups
    // simply find nothing new.
    if (loader && loader->loadAll) loader->loadAll(&g_lists);
    trickApplyRules();
    // Registers the callbacks once per process, so a second load does not make every file change
    // arrive twice.
    if (!g_watching) {
        FolderCacheSetCallback(kFolderCacheReasonUpdated, "tricks/*.txt", onTrickFileChanged);
        // This pattern matches the .txt files too; onTricksFolderChanged filters them out.
        FolderCacheSetCallback(kFolderCacheReasonUpdated, "tricks/*", onTricksFolderChanged);
        g_watching = true;
    }
    loadEndPrintf("%d tricks, %d texture tricks", eaSize(&g_lists.tricks), eaSize(&g_lists.texTricks));
}

// ---- Lookups ----

void trickSetReportMissing(bool on) { g_reportMissing = on; }

// The key is what follows the first "__", or the whole name if there is none: "tree__Leaves" looks
// up "Leaves". The returned record belongs to the trick list.
TrickInfo* trickFromObjectName(const char* modelName, const char* fileName) {
    if (empty(modelName)) return nullptr;
    const char* suffix = std::strstr(modelName, "__");
    const char* key = suffix ? suffix + 2 : modelName;
    TrickInfo* trick = nullptr;
    if (g_objTable && stashFindPointer(g_objTable, key, &trick)) return trick;
    // Only a "__" suffix asks for a trick by name; most models have none of their own.
    if (suffix && g_reportMissing && g_objTable) {
        if (!empty(fileName)) ErrorFilenamef(fileName, "Can't find trick for %s/%s", fileName, modelName);
        else Errorf("Can't find trick for %s", modelName);
    }
    return nullptr;
}

void modelInitTrickNodeFromName(const char* modelName, Model* model) {
    if (TrickInfo* trick = trickFromObjectName(modelName, model->fileName)) {
        // The node is allocated once and overwritten on later calls, so the model's trick pointer
        // stays the same through a reload. modelFreeTrickNode releases it.
        if (!model->trick) model->trick = static_cast<TrickNode*>(calloc(1, sizeof(TrickNode)));
        *model->trick = trick->node;
        model->trick->info = trick;
    } else if (model->trick) {
        *model->trick = TrickNode{};
        setWhite(model->trick->tintColor0, false);
        setWhite(model->trick->tintColor1, false);
    }
}

void modelFreeTrickNode(Model* model) {
    free(model->trick);
    model->trick = nullptr;
}

// Adds the flags implied by a texture's path and name to the given ones. The extension is cut
// first, or endings such as "_bump" in "wall_bump.tga" would not be seen.
uint32_t trickTexFlagsFromName(const char* name, uint32_t flags) {
    if (empty(name)) return flags;
    std::string n(name);
    size_t slash = n.find_last_of("/\\");
    size_t dot = n.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) n.erase(dot);
    const char* s = n.c_str();
    if (strstri(s, "PLAYERS/") || strstri(s, "ENEMIES/") || strstri(s, "NPCS/")) flags |= kTexClampS | kTexClampT;
    if (nocase::endsWith(s, "_bump")) flags |= kTexIsBumpMap;
    if (nocase::endsWith(s, "_ns") || nocase::endsWith(s, "_n") || nocase::endsWith(s, "_normal")) {
        flags |= kTexNormalMapBits;
    }
    // The six faces of a cube map end in 0 to 5, so "sky_cubemap3" counts and "sky_cubemap7" does
    // not.
    if (strstri(s, "cubemap") && !n.empty() && n.back() >= '0' && n.back() <= '5') flags |= kTexCubemap;
    // An explicit repeat beats the clamp taken from the folder. With kTexRepeatS given, a texture
    // under PLAYERS/ is clamped in T only.
    if (flags & kTexRepeatS) flags &= ~kTexClampS;
    if (flags & kTexRepeatT) flags &= ~kTexClampT;
    return flags;
}

// Looks for a trick under the bare texture name first and then under each enclosing folder. The
// flags are filled in even when no trick is found, from the name alone.
TextureTrick* trickFromTextureName(const char* name, uint32_t* flags) {
    TextureTrick* found = nullptr;
    if (!empty(name) && g_texTable) {
        std::string path(name);
        for (char& c : path) {
            if (c == '\\') c = '/';
        }
        std::string key = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
        // Cuts a '#' suffix and then the extension, so "world/rock#2.tga" is looked up as "rock".
        if (size_t hash = key.find('#'); hash != std::string::npos) key.erase(hash);
        if (size_t dot = key.rfind('.'); dot != std::string::npos) key.erase(dot);
        if (!stashFindPointer(g_texTable, key.c_str(), &found)) {
            // A trick named after a folder covers every texture under it, innermost first.
            const char* lib = strstri(path.c_str(), kTextureLibrary);
            // Folder keys are relative to the texture library, so everything up to and including
            // its folder name is dropped; sizeof counts the terminator, hence the - 1. Other paths
            // lose just a leading slash.
            std::string rel = lib ? std::string(lib + sizeof kTextureLibrary - 1)
                                  : std::string(path[0] == '/' ? path.c_str() + 1 : path.c_str());
            // For "world/rock/a.tga" this tries "world/rock/" and then "world/". The slash is part
            // of the key, so a folder trick must be named with it.
            for (size_t end = rel.rfind('/'); end != std::string::npos && !found;
                 end = end ? rel.rfind('/', end - 1) : std::string::npos) {
                stashFindPointer(g_texTable, rel.substr(0, end + 1).c_str(), &found);
                if (!end) break;
            }
        }
    }
    if (flags) *flags = trickTexFlagsFromName(name, found ? found->flags : 0);
    return found;
}

bool trickEqual(const TrickInfo* a, const TrickInfo* b) {
    // Two nulls are equal; a null and a record are not.
    if (!a || !b) return a == b;
    const TrickNode& na = a->node;
    const TrickNode& nb = b->node;
    // Compares the node's drawing state but not its info pointer, which differs between any two
    // records. Names and file names are left out as well, so two tricks with different names can
    // be equal.
    if (std::memcmp(na.tintColor0, nb.tintColor0, 4) || std::memcmp(na.tintColor1, nb.tintColor1, 4) ||
        na.flags1 != nb.flags1 || na.flags2 != nb.flags2 || na.drawWords[0] != nb.drawWords[0] ||
        na.drawWords[1] != nb.drawWords[1] || na.drawWord != nb.drawWord) {
        return false;
    }
    if (a->lodFar != b->lodFar || a->lodFarFade != b->lodFarFade || a->lodNear != b->lodNear ||
        a->lodNearFade != b->lodNearFade || a->objFlags != b->objFlags || a->groupFlags != b->groupFlags ||
        !sameFloats(a->sway, b->sway) || !sameFloats(a->swayRandomize, b->swayRandomize) ||
        !sameFloats(a->swayPitch, b->swayPitch) || !sameFloats(a->swayRoll, b->swayRoll) ||
        a->alphaRef != b->alphaRef || a->sortBias != b->sortBias ||
        a->waterReflectionSkew != b->waterReflectionSkew || a->waterReflectionStrength != b->waterReflectionStrength ||
        !sameFloats(a->scrollST0, b->scrollST0) || !sameFloats(a->scrollST1, b->scrollST1) ||
        a->shadowDist != b->shadowDist || !sameFloats(a->nightGlow, b->nightGlow) || a->objTexBias != b->objTexBias ||
        a->cameraFaceTightenUp != b->cameraFaceTightenUp || a->alphaRefScaled != b->alphaRefScaled) {
        return false;
    }
    if (eaSize(&a->stAnims) != eaSize(&b->stAnims) || eaSize(&a->autoLods) != eaSize(&b->autoLods)) return false;
    // Entries are compared by position, so the same animations in another order make the tricks
    // differ.
    for (int i = 0; i < eaSize(&a->stAnims); ++i) {
        if (!sameStAnim(a->stAnims[i], b->stAnims[i])) return false;
    }
    for (int i = 0; i < eaSize(&a->autoLods); ++i) {
        if (!sameAutoLod(a->autoLods[i], b->autoLods[i])) return false;
    }
    return true;
}

bool trickSetupStAnim(StAnim* anim) {
    // Cleared first, so a failed setup does not leave tracks from an earlier one behind.
    anim->btTex[0] = anim->btTex[1] = nullptr;
    if (empty(anim->name)) return false;
    std::string name = std::string(kTScrollFolder) + anim->name;
    SkeletonAnimTrack* skeleton = animGetAnimTrack(name.c_str(), kAnimLoadShared, kTricksFolder);
    if (!skeleton) {
        Errorf("Can't find anim: player_library/animations/tscroll/%s.anim", anim->name);
        return false;
    }
    // Bone 0 of the animation drives texture 0 and bone 1 drives texture 1. One of the two is
    // enough.
    anim->btTex[0] = animFindTrackInSkeleton(skeleton, 0);
    anim->btTex[1] = animFindTrackInSkeleton(skeleton, 1);
    if (!anim->btTex[0] && !anim->btTex[1]) {
        Errorf("Texture anim %s has no animation on bone 0 (texture 0) bone 1 (texture 1)", anim->name);
        return false;
    }
    return true;
}

// ---- Composite textures and the delayed list ----

void trickCreateTextures() {
    const TrickServices* s = services();
    if (!s || !VTR_HOOK_INSTALLED(*s, textureExists) || !VTR_HOOK_INSTALLED(*s, createComposite)) return;
    int delayed = 0, candidates = 0;
    for (int i = 0; i < eaSize(&g_lists.texTricks); ++i) {
        TextureTrick* t = g_lists.texTricks[i];
        const char* base = t->layers[kTexSlotBase1].name;
        // A trick whose name begins with its base texture's name describes that texture itself, so
        // there is no separate composite to create.
        if (empty(base) || !t->name || nocase::startsWith(t->name, base)) continue;
        ++candidates;
        if (const char* missing = missingLayer(t, s->textureExists)) {
            // While data is still arriving in stages a missing layer is expected, so the trick
            // waits in the delayed list; otherwise it is an error in the trick file.
            if (VTR_HOOK_INSTALLED(*s, stagedDataMissing) && s->stagedDataMissing()) {
                if (eaPushUnique(&g_delayed, t) == eaSize(&g_delayed) - 1) ++delayed;
            } else {
                ErrorFilenamef(t->fileName, "Texture Trick \"%s\" references missing texture \"%s\".", t->name, missing);
            }
            continue;
        }
        s->createComposite(t);
    }
    if (verboseGetLevel() > 0) {
        consolePrintf("trickCreateTextures: added %d / %d tricks to delayed load list\n", delayed, candidates);
    }
}

void trickOnLWCAdvanceStage(int stage) {
    const TrickServices* s = services();
    // The headers are refreshed before the delayed tricks are tried, so that textures which came
    // with this stage can be found by textureExists.
    int basic = s && VTR_HOOK_INSTALLED(*s, refreshTextureHeaders) ? s->refreshTextureHeaders(stage) : 0;
    const int before = eaSize(&g_delayed);
    int loaded = 0;
    if (s && VTR_HOOK_INSTALLED(*s, textureExists) && VTR_HOOK_INSTALLED(*s, createComposite)) {
        // A finished trick is removed in place and i stays put, because the next entry moves into
        // its index. Tricks still missing a layer remain for a later stage.
        for (int i = 0; i < eaSize(&g_delayed);) {
            TextureTrick* t = g_delayed[i];
            if (missingLayer(t, s->textureExists)) {
                ++i;
                continue;
            }
            s->createComposite(t);
            eaRemove(&g_delayed, i);
            ++loaded;
        }
    }
    consolePrintf("trickOnLWCAdvanceStage: stage %d contained %d basic textures and %d / %d delayed trick loads.\n",
                  stage, basic, loaded, before);
    if (stage == kStageDropDelayed) {
        if (eaSize(&g_delayed)) {
            consolePrintf("trickOnLWCAdvanceStage: clearing list, should have zero items left, but still has %d\n",
                          eaSize(&g_delayed));
        }
        // Frees the array and leaves the tricks themselves to g_lists. After this stage
        // trickIsDelayed is false for all of them until something is queued again.
        eaDestroy(&g_delayed);
    }
}

bool trickIsDelayed(const TextureTrick* trick) { return eaFind(&g_delayed, trick) >= 0; }
int trickDelayedCount() { return eaSize(&g_delayed); }

// ---- Reloads ----

void trickQueueReload(const char* path) {
    // Only stores the path; the work is done later in trickCheckReloads, outside the file-change
    // callback.
    if (path) g_reloadQueue.emplace_back(path);
}

void trickSetReloadsBlocked(bool blocked) { g_reloadsBlocked = blocked; }

void trickCheckReloads() {
    // While reloads are blocked the queue is kept, not dropped, and is handled by the first call
    // after the block is lifted.
    if (g_reloadsBlocked || g_reloadQueue.empty()) return;
    std::vector<std::string> queue;
    // Takes the queue over first, so paths queued during a reload wait for the next call and do
    // not disturb this loop.
    queue.swap(g_reloadQueue);
    // Goes from the newest path to the oldest. Only neighbouring repeats are merged: A, A, B
    // reloads B and then A once, while A, B, A reloads all three.
    for (size_t i = queue.size(); i-- > 0;) {
        if (i > 0 && nocase::equal(queue[i].c_str(), queue[i - 1].c_str())) continue;
        // Skips any path with a file or folder whose name starts with an underscore, such as
        // "tricks/_old.txt".
        if (queue[i].find("/_") != std::string::npos) continue;
        reloadOneFile(queue[i].c_str());
    }
}

void trickCountRefresh(int lods, int triangles) {
    g_refreshLods += lods;
    g_refreshTriangles += triangles;
}

void trickReloadAll() {
    // The composites and the geometry's tricks are refreshed before the installed steps, which run
    // in the order listed; an empty step is skipped.
    trickCreateTextures();
    geoRefreshTricks();
    const TrickServices* s = services();
    if (!s) return;
    for (void (*step)() : {s->reloadTextures, s->freeModelCaches, s->refreshGfxTreeTricks, s->dropDerivedLodInfos,
                           s->resetWorld, s->refreshEntityTricks, s->refreshWorldDrawTricks}) {
        if (step) step();
    }
}

void trickResetForTests() {
    // The records are freed before the arrays that list them. The loader, the services and the
    // registered file callbacks are kept, so g_watching stays as it is and a later load does not
    // register them again.
    for (int i = 0; i < eaSize(&g_lists.tricks); ++i) trickInfoDestroy(g_lists.tricks[i]);
    for (int i = 0; i < eaSize(&g_lists.texTricks); ++i) textureTrickDestroy(g_lists.texTricks[i]);
    eaDestroy(&g_lists.tricks);
    eaDestroy(&g_lists.texTricks);
    eaDestroy(&g_delayed);
    if (g_texTable) stashTableDestroy(g_texTable);
    if (g_objTable) stashTableDestroy(g_objTable);
    g_texTable = g_objTable = nullptr;
    g_reloadQueue.clear();
    g_reloadsBlocked = false;
    g_reportMissing = true;
    g_refreshLods = g_refreshTriangles = 0;
}
