// Graphics settings: presets, clamp, upgrade, shader-detail table and application.
#include "graphics/gfxsettings.h"
#include "core/standin.h"

#include "app/cmddebug.h"
#include "app/cmdgamevars.h"
#include "app/displaymode.h"
#include "app/renderqueue.h"
#include "app/startup.h"
#include "app/window.h"
#include "graphics/gfxframe.h"
#include "graphics/loadscreen.h"
#include "protocol/gamesettings.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rdrpath.h"
#include "renderer/texfile.h"
#include "renderer/texlib.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtqueue.h"
#include "system/error.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace {

// Turns a settings record into the program's running state and back again. Records come from
// presets, defaults, the saved record or the live values; gfxSettingsClampToCaps trims them to
// g_machine, which gfxMachineFromCaps has to fill first. gfxApplySettings then spreads a record
// over the game variables, the screen state, g_live and the renderer's feature masks, and
// gfxGetSettings gathers it up again. Shader detail is a single number in a record but a set of
// feature bits in the renderer, and the table here translates both ways.
struct ShaderDetailRow {
    int level;
    uint32_t features;
};
// The row order is the stepping order, not the order of the level numbers. Each row holds all the
// bits of the row before it (0, 1056, 3361, 3433, 3449), and the lookup from features to level
// relies on this to find the smallest level that is enough.
constexpr ShaderDetailRow kShaderDetail[] = {{4, 0}, {5, 1056}, {0, 3361}, {1, 3433}, {2, 3449}, {3, 3449}};
constexpr int kShaderDetailRows = int(sizeof kShaderDetail / sizeof kShaderDetail[0]);
constexpr int kSkippedLevel = 3;  // same features as 2: stepping never stops on it


GfxMachine g_machine = {};
GfxLiveSettings g_live = {};
GfxSettingsHooks g_hooks = {};
// The last shadow-map shader really applied, or 0 before the first. It stands in when a record's
// shader number is out of range, or is 0 in a preview.
int g_lastShadowShader = 0;

// Answers -1 for an unknown level, so a level from outside must be checked before the result is
// used as an index.
int rowOf(int level) {
    for (int i = 0; i < kShaderDetailRows; ++i)
        if (kShaderDetail[i].level == level) return i;
    return -1;
}

bool allowed(uint32_t feature) {
    return (g_machine.features & feature) != 0;
}

// The answers are 0, 1, 2 and 4. Level 3 is reachable only under the limit of 4, so a machine
// without highWater gets 2 when it asks for 3.
int maxWaterLevel() {
    if (!allowed(kGfxFeatureWater)) return 0;
    if (!allowed(kGfxFeatureWaterDepth)) return 1;
    if (allowed(kGfxFeatureWaterReflections) && g_machine.highWater) return 4;
    return 2;
}

// The machine's recommended values (the table's "recommended" column with the machine rules).
void recommended(GfxSettings* s) {
    s->graphicsQuality = 0.5f;
    s->showAdvanced = 0;
    s->worldDetailLevel = 1.0f;
    s->entityDetailLevel = 1.0f;
    s->mipLevel = 1;
    s->characterMipLevel = 1;
    s->maxParticles = 50000;
    s->maxParticleFill = 10.0f;
    s->physicsQuality = g_machine.physicsHardware ? 4 : 2;
    s->ageiaOn = g_machine.physicsHardware ? 1 : 0;
    s->useVSync = 1;
    s->shadowMode = 1;
    s->cubemapMode = 0;
    s->enableVBOs = (g_noVbos || g_machine.cardClass == kCardWeakest || g_machine.cardClass == kCardWeakMid) ? 0 : 1;
    s->texLodBias = 2;
    s->texAniso = 4;
    s->shaderDetail = 3;
    s->useWater = 2;
    s->buildingPlanarReflections = 0;
    s->useBloom = s->useDOF = 1;
    s->bloomMagnitude = s->dofMagnitude = 1.0f;
    s->useDesaturate = 1;
    s->fancyMouseCursor = g_machine.fancyCursorOs ? 1 : 0;
    // These two go to the game variables and not into the record, so they change as soon as a
    // preset is built from here, even if the record is never applied.
    g_gameVars.suppressCloseFxDist = 3.0f;
    g_gameVars.suppressCloseFx = 0;

    if (g_machine.cardClass != kCardCapable) {
        s->texLodBias = 0;
        s->texAniso = 1;
    }
    if (g_machine.cardClass == kCardWeakMid) {
        s->maxParticles = 10000;
        s->worldDetailLevel = s->entityDetailLevel = 0.595f;
    } else if (g_machine.cardClass == kCardWeakest) {
        s->maxParticles = 5000;
        s->mipLevel = s->characterMipLevel = 2;
        s->worldDetailLevel = s->entityDetailLevel = 0.51f;
    }
    const int64_t mem = g_machine.physicalMemoryMb;
    // Up to 512 MB gives 2 and up to 768 MB gives 1. Above that the default 1 becomes -1, while
    // the 2 set for the weakest card class stays.
    if (mem <= 512) s->mipLevel = 2;
    else if (mem <= 768) s->mipLevel = 1;
    else if (s->mipLevel == 1) s->mipLevel = -1;
    const int video = g_machine.videoMemoryMb;
    // Video memory can only raise the level: 64 MB or less asks for at least 2, 128 MB for at
    // least 1. An unknown size, 0, changes nothing.
    if (video > 0 && video <= 128) s->mipLevel = std::max(s->mipLevel, video > 64 ? 1 : 2);
}

// The hooks run after the clamp, so what they write is not limited here; gfxApplySettings clamps
// the record again before using it.
void finishPreset(GfxSettings* s, int ambientPreset) {
    gfxSettingsClampToCaps(s);
    VTR_CALL_HOOK(g_hooks, ambientPreset, s, ambientPreset);
    VTR_CALL_HOOK(g_hooks, shadowPreset, s);
}

void saveDefaultsOnMain(void*) {
    gfxSaveDefaultSettings();
}

// Sizes other than 1 and 2 mean 512. The result is held to half the largest texture: size 2 on a
// card with a limit of 2048 gives 1024. An unknown limit sets no cap.
int shadowMapTexels(int size) {
    const int texels = size == 2 ? 2048 : size == 1 ? 1024 : 512;
    const int cap = g_machine.maxTextureSize > 0 ? g_machine.maxTextureSize / 2 : texels;
    return std::min(texels, cap);
}

// Starts from the masks of the shader detail, then lets each setting move its own bits. It also
// writes game variables and live values, and corrects the record's shadow shader and cubemap mode
// where they cannot be used.
void applyFeatures(GfxSettings* s, bool previewOnly, uint32_t* disabled, uint32_t* enabled) {
    gfxShaderDetailToFeatures(s->shaderDetail, disabled, enabled);
    // Both helpers move a bit from one mask to the other, so no bit is ever enabled and disabled
    // at once.
    auto on = [&](uint32_t f) { *enabled |= f; *disabled &= ~f; };
    auto off = [&](uint32_t f) { *disabled |= f; *enabled &= ~f; };
    // Without the water bit in the shader detail the water level is 0, whatever the record asks
    // for.
    if (*enabled & kGfxFeatureWater) {
        g_live.waterLevel = s->useWater;
        if (s->useWater >= 3) {
            // reflectionEnable is a set of bits: 1 belongs to water and 2 to cubemaps, so each
            // setting touches only its own bit.
            g_gameVars.reflectionEnable |= 1;
            g_live.reflectionDistance = s->useWater == 4 ? 500.0f : 150.0f;
        } else {
            g_gameVars.reflectionEnable &= ~1;
        }
    } else {
        g_live.waterLevel = 0;
        // Clears both bits; the cubemap setting below may set its own again.
        g_gameVars.reflectionEnable = 0;
    }
    if (s->shadowMode < 2) {
        off(kGfxFeatureShadowmap);
    } else if (previewOnly) {
        // A preview fills in a missing shader but does not record it as the last one used.
        if (s->shadowMapShader == 0) s->shadowMapShader = g_lastShadowShader ? g_lastShadowShader : 1;
        on(kGfxFeatureShadowmap);
    } else {
        int shader = s->shadowMapShader;
        // A shader of 0 turns the shadow maps off, while a number outside 0 to 3, such as 7, is
        // replaced by the last one used, or by 1 if there was none.
        if (shader < 0 || shader > 3) shader = g_lastShadowShader ? g_lastShadowShader : 1;
        if (shader == 0) {
            off(kGfxFeatureShadowmap);
        } else {
            on(kGfxFeatureShadowmap);
            g_lastShadowShader = shader;
        }
        s->shadowMapShader = shader;
    }
    if (s->cubemapMode >= 1 && s->cubemapMode <= 4) {
        on(kGfxFeatureCubemap);
        g_gameVars.reflectionEnable |= 2;
        g_gameVars.separateReflectionViewport = 1;
        g_gameVars.cubemapUpdate3Faces = s->cubemapMode == 2;
        g_gameVars.forceCubeFace = s->cubemapMode == 4 ? -1 : 0;
    } else {
        off(kGfxFeatureCubemap);
        g_gameVars.reflectionEnable &= ~2;
        s->cubemapMode = 0;
        g_gameVars.cubemapUpdate3Faces = 0;
        g_gameVars.forceCubeFace = 0;
    }
    if (s->ambientStrength > 0) on(kGfxFeatureAmbient);
    else off(kGfxFeatureAmbient);
    g_live.ambientStrength = s->ambientStrength;
    g_live.ambientResolution = s->ambientResolution;
    g_live.ambientBlur = s->ambientBlur;
    g_live.ambientShowAdvanced = s->ambientShowAdvanced;
    g_live.ambientOptionScale = s->ambientOptionScale;
    if (s->useBloom) {
        on(kGfxFeatureBloom | kGfxFeatureTonemap);
        // gfxGetSettings tells the two strengths apart by this scale, reading 3 and above as 2.
        g_gameVars.bloomScale = s->useBloom == 2 ? 4.0f : 2.0f;
    } else {
        off(kGfxFeatureBloom | kGfxFeatureTonemap);
    }
    // Stored even when bloom is off, so the chosen strength is not lost.
    g_gameVars.bloomWeight = s->bloomMagnitude;
    if (s->useDOF) on(kGfxFeatureDof);
    else off(kGfxFeatureDof);
    g_gameVars.dofWeight = s->dofMagnitude;
    if (s->useDesaturate) on(kGfxFeatureDesaturate);
    else off(kGfxFeatureDesaturate);
    g_gameVars.compatibleCursors = !s->fancyMouseCursor;
}

// Frees the textures and loads them again, blocking until no load is pending. The login picture
// goes up first, since nothing else is drawn while this waits.
void reloadTextures() {
    loadScreenShowLogin();
    texFreeAll();
    gfxLoadFontTexture();
    const timespec ms = {0, 1000000};
    while (texPendingLoads() > 0) {
        nanosleep(&ms, nullptr);
        // Finished loads are taken in on each round, so they do not pile up until the end.
        texProcessFinishedLoads();
        loadUpdate("Loading textures", 10);
    }
    // Takes in whatever finished last, and also covers the case where the loop did not run at all.
    texProcessFinishedLoads();
}

}  // namespace

GfxMachine& gfxMachine() {
    return g_machine;
}

GfxLiveSettings& gfxLiveSettings() {
    return g_live;
}

void gfxSettingsSetHooks(const GfxSettingsHooks& hooks) {
    g_hooks = hooks;
}

const GfxSettingsHooks& gfxSettingsHooks() {
    return g_hooks;
}

void gfxMachineFromCaps() {
    const RdrCaps& c = rdr_caps;
    GfxMachine& m = g_machine;
    // While this is false gfxSettingsClampToCaps changes nothing, so the card's capabilities must
    // be known before settings are trimmed.
    m.capsKnown = (c.rdrCapsFlags & kRdrCapsInitialised) != 0;
    m.features = rdrFeaturesAllowed;
    // Either kind of shadow is enough: a card without stencil shadows still qualifies if it has
    // the shadow capability.
    m.shadows = !(c.rdrCapsFlags & kRdrCapsNoStencilShadows) || (c.rdrCapsFlags & kRdrCapsShadow);
    m.shadowMaps = (m.features & kGfxFeatureShadowmap) != 0;
    m.cubemaps = (m.features & kGfxFeatureCubemap) != 0;
    m.anisotropy = (c.rdrCapsFlags & kRdrCapsAnisotropy) != 0;
    m.maxAnisotropy = c.maxAnisotropy;
    m.maxMultisample = std::max(c.fboSamples, c.pbufferSamples);
    m.maxTextureSize = c.maxTexSize;
    // The chip word is a set of bits and is tested from the strongest class down, so a card with
    // several bits gets the best class that fits. A card with none of them counts as the weakest.
    m.cardClass = (c.chip & (kRdrChipNv4x | kRdrChipR430 | kRdrChipGlsl | kRdrChipDx10Class)) ? kCardCapable
                  : (c.chip & (kRdrChipNv3x | kRdrChipR300))                                   ? kCardMid
                  : (c.chip & (kRdrChipNv2x | kRdrChipR200))                                   ? kCardWeakMid
                                                                                                : kCardWeakest;
    m.highAmbient = m.highWater = (c.chip & kRdrChipDx10Class) != 0;
}

int gfxQualityPresetIndex(float quality) {
    // Only the slider's range has a preset; anything else (a stored value, NaN) answers none
    // without converting a float no int holds.
    if (!(quality >= -0.125f && quality < 1.125f)) return -1;
    // Each preset covers an eighth on both sides of its slider stop: 0.3 gives 1.7 and so 1, 0.5
    // gives 2.5 and so 2, and 1.0 gives 4.5 and so 4. The range check above keeps the answer
    // within 0 to 4.
    return int(std::trunc((quality + 0.125f) * 4));
}

// ---- Shader-detail table ----

void gfxShaderDetailToFeatures(int level, uint32_t* disabled, uint32_t* enabled) {
    int row = rowOf(level);
    if (row < 0) {
        Errorf("Invalid shader detail specified");
        // Falls back to the first row, level 4, which enables nothing.
        row = 0;
    }
    *enabled = kShaderDetail[row].features;
    *disabled = kShaderDetailMask & ~kShaderDetail[row].features;
}

// Looks for an exact match first, then for the first row that holds all the given bits. With 33
// left after the mask, the row 1056 lacks the bit 1, so 3361 is chosen and the answer is 0. For
// 3449 the row of level 2 comes before that of level 3 and wins.
int gfxFeaturesToShaderDetail(uint32_t features) {
    features &= kShaderDetailMask;
    for (const ShaderDetailRow& r : kShaderDetail)
        if (r.features == features) return r.level;
    for (int i = rowOf(4), n = 0; n < kShaderDetailRows; ++n, i = (i + 1) % kShaderDetailRows) {
        if (kShaderDetail[i].level == kSkippedLevel) continue;
        if ((kShaderDetail[i].features & features) == features) return kShaderDetail[i].level;
    }
    // Reached when some bit is in none of the rows.
    return kSkippedLevel;
}

// Steps through 4, 5, 0, 1, 2 and back to 4, reporting the wrap if the caller passes a pointer. An
// unknown level counts as the first row, so the step after it is 5.
int gfxShaderDetailNext(int level, bool* wrapped) {
    int i = std::max(rowOf(level), 0);
    bool wrap = false;
    do {
        if (++i >= kShaderDetailRows) {
            i = 0;
            wrap = true;
        }
    } while (kShaderDetail[i].level == kSkippedLevel);
    if (wrapped) *wrapped = wrap;
    return kShaderDetail[i].level;
}

// Steps past levels that would look the same on this card. If the card allows only the bits 1056,
// level 4 leads to 5; from 5 the levels 0, 1 and 2 give the same bits, so the answer is 4 again.
int gfxShaderDetailNextUseful(int level) {
    const uint32_t card = g_machine.features;
    const int start = std::max(rowOf(level), 0);
    const uint32_t have = kShaderDetail[start].features & card;
    int next = kShaderDetail[start].level;
    // The skipped level never comes round again: one turn of the table is the longest walk.
    for (int n = 0; n < kShaderDetailRows; ++n) {
        next = gfxShaderDetailNext(next, nullptr);
        if (next == kShaderDetail[start].level || (kShaderDetail[rowOf(next)].features & card) != have) return next;
    }
    return kShaderDetail[start].level;
}

// Walks the useful levels from 4 until the walk comes back to 4, and answers the last one before
// that. On a card with none of these features the first step already returns 4, which is then the
// answer.
int gfxShaderDetailMaxUseful() {
    int last = 4;
    for (int level = gfxShaderDetailNextUseful(4), n = 0; level != 4 && n < kShaderDetailRows; ++n) {
        last = level;
        level = gfxShaderDetailNextUseful(level);
    }
    return last;
}

// ---- Clamp, upgrade, presets ----

void gfxSettingsClampToCaps(GfxSettings* s) {
    // With unknown capabilities the record stays as it is, its version included, rather than being
    // cut down to nothing.
    if (!g_machine.capsKnown) return;
    const GfxMachine& m = g_machine;
    s->version = kGfxSettingsVersion;
    s->antiAliasing = std::min(s->antiAliasing, m.maxMultisample);
    // Shadows fall back by stages: off without any shadow support, and to mode 1 without shadow
    // maps.
    if (!m.shadows) s->shadowMode = 0;
    else if (s->shadowMode > 1 && !m.shadowMaps) s->shadowMode = 1;
    s->useWater = std::min(s->useWater, maxWaterLevel());
    if (m.anisotropy) {
        s->texLodBias = std::min(s->texLodBias, 2);
        s->texAniso = std::min(s->texAniso, m.maxAnisotropy);
    } else {
        s->texLodBias = 0;
        s->texAniso = 1;
    }
    if (!allowed(kGfxFeatureAmbient)) s->ambientStrength = 0;
    if (!m.cubemaps) s->cubemapMode = 0;
    if (!allowed(kGfxFeatureWater)) s->useWater = 0;
    else if (!allowed(kGfxFeatureWaterReflections)) s->useWater = std::min(s->useWater, 2);
    // Cubemaps and shadow maps need the full shader detail and override the chosen level. This
    // must follow the checks above, or a mode the card cannot run would still raise the detail.
    if (s->cubemapMode > 0 || s->shadowMode > 1) s->shaderDetail = 3;
    if (s->cubemapMode > 5) s->cubemapMode = 1;
}

// The steps run from the oldest to the newest, so a record of version 0 passes through all of
// them, each working on the result of the one before. A record of the current version or later is
// left alone.
void gfxSettingsUpgrade(GfxSettings* s) {
    if (s->version >= kGfxSettingsVersion) return;
    if (s->version < 1) {
        const float q = s->graphicsQuality;
        // Moves a free slider value onto a preset stop: 0.3 becomes 0.25, 0.5 stays, and 0.9
        // becomes 0.75.
        s->graphicsQuality = q < 0.166f ? 0.0f : q < 0.5f ? 0.25f : q < 0.833f ? 0.5f : 0.75f;
        s->version = 1;
    }
    if (s->version < 2) s->antiAliasing = 0;
    if (s->version < 3) {
        // The else matters: without it a 2 just turned into 3 would be changed a second time.
        if (s->cubemapMode == 2) s->cubemapMode = 3;
        else if (s->cubemapMode == 3) s->cubemapMode = 5;
    }
    if (s->version < 4) {
        s->shadowMapShowAdvanced = 0;
        // The quality moves from the shader number into the shadow mode: mode 2 with shader 3
        // becomes mode 4, and mode 2 with shader 2 becomes mode 3.
        if (s->shadowMode == 2 && s->shadowMapShader == 3) {
            s->shadowMode = 4;
            s->shadowMapDistance = 2;
        } else if (s->shadowMode == 2 && s->shadowMapShader == 2) {
            s->shadowMode = 3;
            s->shadowMapDistance = 1;
        } else {
            s->shadowMode = 2;
            s->shadowMapShader = 1;
            s->shadowMapDistance = 1;
        }
        s->shadowMapSize = 1;
    }
    // Levels move up by one with an upper limit: a mip level of 0 becomes 1, 2 and above become 3,
    // and -1 stays. A character level of 1 becomes 2, 3 and above become 4, and 0 stays.
    if (s->version < 5) {
        // Clamped before the step: a stored level may be any int.
        if (s->mipLevel >= 0) s->mipLevel = std::min(s->mipLevel, 2) + 1;
        if (s->characterMipLevel >= 1) s->characterMipLevel = std::min(s->characterMipLevel, 3) + 1;
    }
    s->version = kGfxSettingsVersion;
}

// Writes the quality fields only, leaving screen, sound and account name to the caller. A quality
// with no preset leaves the record untouched.
void gfxSettingsForQuality(GfxSettings* s, float quality) {
    const int index = gfxQualityPresetIndex(quality);
    if (index < kPresetMinimum || index > kPresetUltra) return;
    // This preset is written out in full and does not start from the machine's recommended values.
    // It leaves graphicsQuality alone, which is why gfxSettingsSafeMode sets that itself.
    if (index == kPresetMinimum) {
        s->worldDetailLevel = 0.5f;
        s->entityDetailLevel = 0.3f;
        s->mipLevel = s->characterMipLevel = 3;
        s->maxParticles = 100;
        s->maxParticleFill = 10.0f;
        s->physicsQuality = s->ageiaOn = 0;
        s->suppressCloseFx = 1;
        s->useVSync = 0;
        s->shadowMode = s->cubemapMode = 0;
        s->enableVBOs = 1;
        s->texLodBias = 0;
        s->texAniso = 1;
        s->shaderDetail = 4;
        s->useWater = 0;
        s->buildingPlanarReflections = 0;
        s->useBloom = s->useDOF = 0;
        s->bloomMagnitude = s->dofMagnitude = 1.0f;
        s->useDesaturate = 0;
        s->fancyMouseCursor = g_machine.fancyCursorOs ? 1 : 0;
        finishPreset(s, 0);
        return;
    }
    const int suppress = s->suppressCloseFx;
    recommended(s);
    s->suppressCloseFx = suppress;
    int ambient = 0;
    // An index that matches neither branch keeps the recommended values unchanged.
    if (index == kPresetLow) {
        s->graphicsQuality = 0.25f;
        // Scales the machine's own value, so weaker cards go lower still: 1.0 becomes 0.8, and
        // 0.595 becomes 0.476.
        s->worldDetailLevel *= 0.8f;
        s->mipLevel = 2;
        s->physicsQuality = s->ageiaOn = 0;
        s->shaderDetail = 5;
        s->useWater = 0;
        s->useBloom = s->useDOF = 0;
    } else if (index >= kPresetHigh) {
        const bool ultra = index == kPresetUltra;
        s->graphicsQuality = ultra ? 1.0f : 0.75f;
        s->worldDetailLevel = s->entityDetailLevel = 1.0f;
        s->mipLevel = -1;
        s->characterMipLevel = 0;
        s->maxParticles = 50000;
        s->physicsQuality = g_machine.physicsHardware ? 4 : 3;
        s->suppressCloseFx = 0;
        s->shadowMode = ultra ? 4 : 2;
        s->cubemapMode = ultra ? 3 : 1;
        s->enableVBOs = 1;
        s->texLodBias = 2;
        s->texAniso = 4;
        s->useWater = ultra ? 4 : 3;
        s->buildingPlanarReflections = 1;
        s->fancyMouseCursor = 1;
        // Preset 5 needs both the top quality and a machine with highAmbient; otherwise the top
        // quality shares preset 1 with the one below it.
        ambient = ultra && g_machine.highAmbient ? 5 : 1;
    }
    finishPreset(s, ambient);
}

void gfxSettingsSafeMode(GfxSettings* s) {
    gfxSettingsForQuality(s, 0.0f);
    s->screenX = kFallbackWidth;
    s->screenY = kFallbackHeight;
    s->refreshRate = kFallbackRefresh;
    s->screenXPos = s->screenYPos = 0;
    s->maximized = 0;
    s->fullScreen = 1;
    s->showAdvanced = 0;
    s->graphicsQuality = 0.0f;
    s->useRenderScale = 0;
    s->renderScaleX = s->renderScaleY = 1.0f;
    // Has to come after the preset, which writes this field too.
    s->enableVBOs = 0;
}

// ---- Records ----

void gfxGetDefaultSettings(GfxSettings* out) {
    *out = GfxSettings{};
    // Runs first, so the fields set below have the last word over the preset.
    gfxSettingsForQuality(out, 0.5f);
    out->gamma = 1.0f;
    out->graphicsQuality = 0.5f;
    out->screenXPos = out->screenYPos = 0;
    out->maximized = 0;
    out->showAdvanced = 0;
    out->fxSoundVolume = out->musicSoundVolume = 0.6f;
    out->voiceoverSoundVolume = 0.8f;
    out->forceSoftwareAudio = out->enable3DSound = 0;
    out->enableHWLights = 1;
    out->useRenderScale = 0;
    out->renderScaleX = out->renderScaleY = 1.0f;
    out->screenX = 1024;
    out->screenY = 768;
    // The size above is only a starting value, passed by address so that the display's own can
    // replace it.
    winDefaultFullScreenSize(&out->screenX, &out->screenY);
    out->refreshRate = 60;
    out->fullScreen = 1;
    out->valid = 1;
    out->version = kGfxSettingsVersion;
    // Needed again although the preset was clamped, because the preset's hooks ran after that
    // clamp.
    gfxSettingsClampToCaps(out);
}

void gfxGetSavedSettings(GfxSettings* out) {
    const GfxSettings* saved = gameSettingsRecord();
    // The caller may pass the saved record itself; it is then corrected in place.
    if (out != saved) *out = *saved;
    const GameWindowState& w = g_gameWindow;
    out->maximized = g_screen.maximized;
    // In windowed mode the size before maximising is reported, so a maximised window does not
    // replace the size to return to.
    if (!out->fullScreen && !g_screen.fullScreen && w.restoredWidth > 0 && w.restoredHeight > 0) {
        out->screenX = w.restoredWidth;
        out->screenY = w.restoredHeight;
    }
    // A stored size of zero would give no usable window.
    if (out->screenX == 0) out->screenX = 100;
    if (out->screenY == 0) out->screenY = 100;
    out->screenXPos = g_screen.x;
    out->screenYPos = g_screen.y;
}

// Starts from the saved record and replaces each field that has a live counterpart, undoing the
// conversions made by gfxApplySettings. A new setting has to be added in both places, or the live
// value is not reported.
void gfxGetSettings(GfxSettings* out) {
    const GfxSettings saved = *gameSettingsRecord();
    *out = saved;  // the account name and what has no live form
    const auto& v = g_gameVars;
    const GfxLiveSettings& l = g_live;
    out->mipLevel = v.reduceMip;
    out->characterMipLevel = texCharacterReductionLevel();
    out->texLodBias = int(v.texLodBias);
    out->texAniso = v.texAniso;
    out->worldDetailLevel = v.visScale;
    out->entityDetailLevel = v.lodbias;
    out->gamma = l.gamma;
    out->antiAliasing = v.antialiasing;
    out->shadowMode = v.shadowMode;
    out->shadowMapShowAdvanced = l.shadowMapShowAdvanced;
    out->shadowMapShader = l.shadowMapShader;
    // The reverse of the step in gfxApplySettings: 3 cascades are distance 1.
    out->shadowMapDistance = v.numShadowCascades - 2;
    // Works from the texels really in use, so a size 2 that the card's limit cut to 1024 comes
    // back as 1.
    out->shadowMapSize = l.shadowMapSize == 2048 ? 2 : l.shadowMapSize == 1024 ? 1 : 0;
    out->cubemapMode = l.cubemapMode;
    out->ageiaOn = l.ageiaOn;
    out->physicsQuality = l.physicsQuality;
    out->showAdvanced = l.showAdvanced;
    out->graphicsQuality = l.graphicsQuality;
    out->suppressCloseFx = v.suppressCloseFx;
    out->maxParticles = v.maxparticles;
    out->maxParticleFill = float(l.particleFill) * 0.000001f;
    out->screenX = g_screen.width;
    out->screenY = g_screen.height;
    out->refreshRate = g_screen.refresh;
    out->screenXPos = g_screen.x;
    out->screenYPos = g_screen.y;
    out->maximized = g_screen.maximized;
    out->fullScreen = g_screen.fullScreen;
    out->fxSoundVolume = l.volumes[0];
    out->musicSoundVolume = l.volumes[1];
    out->voiceoverSoundVolume = l.volumes[2];
    out->forceSoftwareAudio = l.forceSoftwareAudio;
    out->enable3DSound = l.enable3DSound;
    out->enableHWLights = l.enableHWLights;
    out->enableVBOs = v.enablevbos;
    out->useRenderScale = v.useRenderScale;
    out->renderScaleX = v.renderScaleX;
    out->renderScaleY = v.renderScaleY;
    // The renderer's words with what the last application turned on and off.
    const uint32_t features = (rdrFeaturesEnabled | l.featuresEnabled) & ~l.featuresDisabled;
    // Levels 2 and 3 share the same features, so a set of 3449 comes back as 2; the clamp at the
    // end makes it 3 again when cubemaps or shadow maps are on.
    out->shaderDetail = gfxFeaturesToShaderDetail(features);
    out->useWater = l.waterLevel;
    out->buildingPlanarReflections = (v.reflectionEnable & 2) != 0;
    if (!(features & kGfxFeatureBloom) || v.bloomScale == 0) out->useBloom = 0;
    else out->useBloom = v.bloomScale >= 3 ? 2 : 1;
    out->bloomMagnitude = v.bloomWeight;
    out->useDOF = (features & kGfxFeatureDof) != 0;
    out->useDesaturate = (features & kGfxFeatureDesaturate) != 0;
    out->dofMagnitude = v.dofWeight;
    out->ambientStrength = (features & kGfxFeatureAmbient) ? l.ambientStrength : 0;
    out->ambientResolution = l.ambientResolution;
    out->ambientBlur = l.ambientBlur;
    out->ambientShowAdvanced = l.ambientShowAdvanced;
    out->ambientOptionScale = l.ambientOptionScale;
    out->useVSync = l.useVSync;
    out->fancyMouseCursor = !v.compatibleCursors;
    out->valid = 1;
    out->version = kGfxSettingsVersion;
    gfxSettingsClampToCaps(out);
}

void gfxSaveDefaultSettings() {
    // The render thread only learns that its context failed; the saved record is the main
    // thread's, so the store runs there.
    if (rdrOnRenderThread()) {
        // Posts this same function to the main thread, where it takes the path below.
        rdrPostCall(&saveDefaultsOnMain, nullptr, 0);
        return;
    }
    GfxSettings defaults;
    gfxGetDefaultSettings(&defaults);
    GfxSettings* saved = gameSettingsRecord();
    // A stronger texture reduction already in use stays.
    if (saved->valid) {
        // A higher number is a stronger reduction. Stored values outside -1 to 3 are ignored, so a
        // damaged record cannot spread into the defaults.
        if (saved->mipLevel >= -1 && saved->mipLevel <= 3 && saved->mipLevel > defaults.mipLevel)
            defaults.mipLevel = saved->mipLevel;
        if (saved->characterMipLevel >= 0 && saved->characterMipLevel <= 3 &&
            saved->characterMipLevel > defaults.characterMipLevel)
            defaults.characterMipLevel = saved->characterMipLevel;
        // The whole record is replaced below, so the account name has to be carried over first.
        std::memcpy(defaults.accountName, saved->accountName, sizeof defaults.accountName);
    }
    *saved = defaults;
    gameSettingsSave();
}

namespace {

// The render features' masks: the renderer's and the live settings' copies stay one value.
void setFeatureMasks(uint32_t disabled, uint32_t enabled) {
    rdrFeatureDisableMask = disabled;
    rdrFeatureEnableMask = enabled;
    g_live.featuresDisabled = disabled;
    g_live.featuresEnabled = enabled;
}

// setFeatureMasks only stores the masks; this is what passes them on to take effect in a running
// program.
void applyFeatureMasks(uint32_t disabled, uint32_t enabled) {
    const DevCmdServices& dev = devCmdServices();
    VTR_CALL_HOOK(dev, applyFeatureChanges, disabled, enabled);
}

}  // namespace

// The record is both input and output: the clamp, the feature rules and the physics answer write
// back what is really in use. A live call also pushes the changes into the running renderer, while
// other calls leave them stored. A preview does not touch the saved record's contents, the texture
// reduction or physics.
void gfxApplySettings(GfxSettings* s, bool live, bool previewOnly) {
    // 1.
    gfxSettingsClampToCaps(s);
    // Read before step 3 changes them, so that step 14 can tell whether the textures need
    // reloading.
    const int oldMip = texWorldReductionLevel();
    const int oldCharMip = texCharacterReductionLevel();
    const int oldAniso = g_gameVars.texAniso;
    // 2.
    if (!previewOnly) {
        GfxSettings* saved = gameSettingsRecord();
        *saved = *s;
        saved->valid = 1;
    }
    gameSettingsSave();
    // 3.
    if (!previewOnly) {
        g_gameVars.reduceMip = s->mipLevel;
        // The world level is stored one higher than in the record: -1 becomes 0 and 3 becomes 4.
        // Anything below -1 is held at 0.
        texSetReductionLevels(std::max(s->mipLevel + 1, 0), s->characterMipLevel);
        g_screen.fullScreen = s->fullScreen;
        g_screen.width = s->screenX;
        g_screen.height = s->screenY;
        g_screen.refresh = s->refreshRate;
    }
    // 4.
    g_gameVars.texLodBias = float(s->texLodBias);
    g_gameVars.texAniso = s->texAniso;
    g_gameVars.antialiasing = s->antiAliasing;
    gfxSetVisScale(s->worldDetailLevel, true);
    g_gameVars.lodbias = s->entityDetailLevel;
    g_live.gamma = s->gamma;
    // The first application sends the value even if it looks unchanged, since nothing has been
    // sent until then.
    if (g_live.useVSync != s->useVSync || g_live.applications == 0) {
        const int32_t on = s->useVSync ? 1 : 0;
        if (renderQueueExists()) rdrQueue(RDRCMD_SET_VSYNC, &on, sizeof on);
    }
    g_live.useVSync = s->useVSync;
    // 5.
    if (!previewOnly) {
        const bool wantHardware = s->ageiaOn != 0;
        const bool wantPhysics = s->physicsQuality > 0;
        // Only switching on or off counts: going from quality 2 to 3 needs no restart, going from
        // 2 to 0 does.
        const bool changed = wantHardware != (g_live.ageiaOn != 0) || wantPhysics != (g_live.physicsQuality > 0);
        if (changed && VTR_HOOK_INSTALLED(g_hooks, physicsRestart) && VTR_CALL_HOOK(g_hooks, physicsStarted)) {
            if (live) loadScreenShowLogin();
            g_hooks.physicsRestart();
        }
        g_live.physicsQuality = s->physicsQuality;
        VTR_CALL_HOOK(g_hooks, physicsQuality, s->physicsQuality);
        // The wish is answered with what is really in use.
        s->ageiaOn = VTR_CALL_HOOK(g_hooks, physicsHardware) ? 1 : 0;
        // Stored after the hook's answer, so a wish for hardware that is not there does not look
        // like a change again next time.
        g_live.ageiaOn = s->ageiaOn;
    }
    // 6.
    g_live.showAdvanced = s->showAdvanced;
    g_live.graphicsQuality = s->graphicsQuality;
    // 7.
    g_gameVars.shadowMode = s->shadowMode;
    if (s->shadowMode == 1) {
        g_gameVars.shadowvol = 0;
    } else {
        g_gameVars.shadowvol = 2;
        if (s->shadowMode >= 2) {
            // Distance 1 means 3 cascades. Modes below 2 leave the cascade count and map size as
            // they were.
            g_gameVars.numShadowCascades = s->shadowMapDistance + 2;
            g_live.shadowMapSize = shadowMapTexels(s->shadowMapSize);
        }
    }
    g_live.shadowMapShowAdvanced = s->shadowMapShowAdvanced;
    // 8.
    g_gameVars.suppressCloseFx = s->suppressCloseFx;
    g_gameVars.maxparticles = s->maxParticles;
    // Held as a whole number of millionths: 10.0 is stored as 10000000, and gfxGetSettings scales
    // it back.
    g_live.particleFill = int(s->maxParticleFill * 1000000.0f);
    if (g_noVbos) s->enableVBOs = 0;
    g_gameVars.enablevbos = s->enableVBOs;
    // 9.
    if (!g_screen.fullScreen) {
        // The test above reads g_screen, which step 3 has already updated except in a preview,
        // where the mode still in use decides.
        g_screen.width = s->screenX;
        g_screen.height = s->screenY;
        g_screen.x = s->screenXPos;
        g_screen.y = s->screenYPos;
        g_gameWindow.restoredWidth = s->screenX;
        g_gameWindow.restoredHeight = s->screenY;
    }
    // 10.
    g_gameVars.useRenderScale = s->useRenderScale;
    g_gameVars.renderScaleX = s->renderScaleX;
    g_gameVars.renderScaleY = s->renderScaleY;
    // 11.
    uint32_t disabled = 0, enabled = 0;
    applyFeatures(s, previewOnly, &disabled, &enabled);
    // Copied only after applyFeatures, which may correct both this and the shadow shader.
    g_live.cubemapMode = s->cubemapMode;
    g_live.shadowMapShader = s->shadowMapShader;
    // 12.
    if (!live) g_screen.fullScreen = s->fullScreen;
    g_live.volumes[0] = s->fxSoundVolume;
    g_live.volumes[1] = s->musicSoundVolume;
    g_live.volumes[2] = s->voiceoverSoundVolume;
    g_live.forceSoftwareAudio = s->forceSoftwareAudio;
    g_live.enable3DSound = s->enable3DSound;
    g_live.enableHWLights = s->enableHWLights;
    VTR_CALL_HOOK(g_hooks, soundVolumes, g_live.volumes);
    // 13.
    if (!live) {
        g_screen.fullScreen = s->fullScreen;
        g_screen.refresh = s->refreshRate;
        if (!s->fullScreen && g_gameWindow.window) {
            // Copies are passed because the call takes addresses; the record keeps the size that
            // was asked for.
            int width = s->screenX, height = s->screenY, refresh = s->refreshRate;
            winSetDisplayMode(&width, &height, &refresh, s->screenXPos, s->screenYPos, false);
        }
    }
    g_screen.maximized = s->maximized;
    // Stored for each kind of call, but handed to the running renderer only in the live step
    // below.
    setFeatureMasks(disabled, enabled);
    // 14.
    if (live) {
        applyFeatureMasks(disabled, enabled);
        if (g_gameVars.texAniso != oldAniso) texSetAnisotropy();
        if (!previewOnly && (texWorldReductionLevel() != oldMip || texCharacterReductionLevel() != oldCharMip))
            reloadTextures();
    }
    // 15.
    if (loadScreenLoginShown()) loadScreenEndLogin();
    // A count above zero ends the special case for the first vertical-sync command.
    ++g_live.applications;
}

// Builds both masks from the table alone and replaces the stored ones. The saved record is not
// changed.
void gfxApplyShaderDetail(int level) {
    uint32_t disabled = 0, enabled = 0;
    gfxShaderDetailToFeatures(level, &disabled, &enabled);
    setFeatureMasks(disabled, enabled);
    applyFeatureMasks(disabled, enabled);
}

// Applied as a live, full change, so the values now in use also overwrite the saved record.
void gfxReapplyCurrentSettings() {
    GfxSettings s;
    gfxGetSettings(&s);
    gfxApplySettings(&s, true, false);
}

// The hooks go as well, so they must be installed again, and gfxMachineFromCaps must refill the
// machine before records can be trimmed to it.
void gfxSettingsReset() {
    g_machine = GfxMachine{};
    g_live = GfxLiveSettings{};
    g_hooks = GfxSettingsHooks{};
    g_lastShadowShader = 0;
}
