// The render path and feature decision, in the order the later steps depend on: the path first,
// then the base features, then what each limit and option takes away.
#include "renderer/rdrpath.h"

#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/startup.h"
#include "app/winmsg.h"
#include "core/language/msgformat.h"
#include "file/foldercache.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rendercaps.h"
#include "renderer/sysspecs.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtqueue.h"
#include "system/osutil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// A bit here cannot bring in a feature the decision did not allow. Allowed features are already on
// except float render targets, so that is the one bit for which this mask changes anything.
uint32_t rdrFeatureEnableMask = 0;
// Applied after the enable mask, so a bit set in both ends up off. It touches the enabled word
// only; the allowed word keeps the feature.
uint32_t rdrFeatureDisableMask = 0;

namespace {

constexpr uint32_t kTexEnv = kRdrChipTexEnvCombine;
constexpr uint32_t kHdrFeatures =
    kGfxFeatureBloom | kGfxFeatureTonemap | kGfxFeatureFpRender | kGfxFeatureDesaturate;
constexpr uint32_t kPostFeatures = kHdrFeatures | kGfxFeatureDof;
// What a word without bump maps cannot keep.
constexpr uint32_t kNeedsBumpmaps = kGfxFeatureWater | kGfxFeatureMultitex | kGfxFeatureWaterDepth |
                                    kGfxFeatureBumpmapsWorld | kGfxFeatureCubemap |
                                    kGfxFeatureShadowmap;
// High-quality bump mapping is not in this set, so it outlives the low-limit cut when useHQ
// granted it.
constexpr uint32_t kStandardFpFeatures =
    kGfxFeatureWater | kGfxFeatureBloom | kGfxFeatureTonemap | kGfxFeatureMultitex |
    kGfxFeatureMultitexDual | kGfxFeatureMultitexHqBump | kGfxFeatureFpRender |
    kGfxFeatureWaterDepth | kGfxFeatureDof | kGfxFeatureDesaturate;

bool on(int32_t value) {
    return value != 0;
}

// One low limit is enough here, while classify gives up the fragment path only when both are low.
// With 16 temporaries and 64 local parameters the path stays, but the standard features go.
bool fpLimitsLow() {
    return rdr_caps.maxFpNativeTemporaries <= 16 || rdr_caps.maxFpLocalParams < 32;
}

// The options are applied in order and later ones build on or replace earlier ones. nochip
// together with useARBassembly gives kRdrChipArbVp | kRdrChipArbFp, not 0, and useTexEnvCombine
// comes last and replaces whatever the others chose. Each forced path also gives up the
// non-power-of-two and float-target bits.
void applyOverrides(uint32_t& path, uint32_t& flags) {
    const GameCmdVars& v = g_gameVars;
    auto force = [&](uint32_t to) {
        path = to;
        flags &= ~(kRdrCapsNonPow2 | kRdrCapsFloatTargets);
    };
    if (on(v.nV1X)) force(kRdrChipArbVp | kRdrChipNv1x);
    if (on(v.nV2X)) force(kRdrChipArbVp | kRdrChipNv1x | kRdrChipNv2x);
    if (on(v.r200)) force(kRdrChipArbVp | kRdrChipR200);
    if (on(v.nochip)) force(0);
    if (on(v.useARBassembly)) path |= kRdrChipArbVp | kRdrChipArbFp;
    if (on(v.noNV)) path &= ~(kRdrChipNv1x | kRdrChipNv2x);
    if (on(v.noATI)) path &= ~kRdrChipR200;
    if (on(v.noARBfp)) path &= ~(kRdrChipArbFp | kRdrChipGlsl);
    if (on(v.useTexEnvCombine)) path = kTexEnv;
}

// False for a card or driver that cannot draw the game.
bool classify(uint32_t& path, uint32_t entryFlags, int vendor) {
    if ((path & kRdrChipArbFp) && rdr_caps.maxFpNativeTemporaries <= 16 &&
        rdr_caps.maxFpLocalParams < 32) {
        std::printf(
            "ARB program capability is being disabled because of hardware/driver implementation "
            "limits: "
            "[%d,%d]\n",
            rdr_caps.maxFpNativeTemporaries, rdr_caps.maxFpLocalParams);
        path = kTexEnv;
    }
    // Folds the combination into plain kTexEnv, because the later tests compare the whole word
    // with ==.
    if (path == (kRdrChipArbVp | kTexEnv)) path = kTexEnv;
    if (path == kRdrChipArbVp || path == 0) return false;
    if (path == kTexEnv && vendor == kVendorS3) return false;
    // Judged on the flags as they were on entry, before the decision began to change them.
    return (entryFlags & kRdrCapsMissingEssential) == 0;
}

constexpr RdrBadCardActions kShellActions = {
    [](const char* text) { winMsgError(text); },
    [] { rdrBadDriverPrompt(sysSpecs()); },
    [] { cmdParseDefault("quit"); },
};
// Never null: the setter puts the shell's actions back when it is given null.
const RdrBadCardActions* g_badCard = &kShellActions;

void refuseCard() {
    std::printf("Bad driver or video card detected\n");
    if (!isNoGuiMode()) g_noPopup = 0;
    RenderCapsFacts facts;
    rdrCapsFacts(&facts);
    // Only a renderer that is exactly the system's software fallback means no driver at all.
    if (std::strcmp(facts.glRenderer, "GDI Generic") == 0)
        g_badCard->noDriver(localizedPrintf("NoICD", sysSpecs()->videoCardName));
    else
        g_badCard->badDriver();
    g_badCard->quit();
}

// Runs only for a path with kRdrChipArbFp. The order counts: the low-limit cut comes before
// ambient occlusion and the ultra features are granted, so it does not remove them, and the
// instruction check comes last because it takes back what the earlier steps gave.
void fragmentProgramFeatures(uint32_t path, uint32_t& flags, uint32_t& allowed) {
    const GameCmdVars& v = g_gameVars;
    allowed |= kGfxFeatureWater | kGfxFeatureWaterDepth;
    // The post effects need something to render into as well as the right path. A path of just
    // kRdrChipArbVp | kRdrChipArbFp gets them only with useARBassembly set.
    if (((path & (kRdrChipNv2x | kRdrChipR200)) || on(v.useARBassembly)) &&
        (flags & (kRdrCapsFbo | kRdrCapsRenderTexture))) {
        allowed |= kGfxFeatureBloom | kGfxFeatureTonemap | kGfxFeatureDof | kGfxFeatureDesaturate;
        if (flags & kRdrCapsFloatTargets) allowed |= kGfxFeatureFpRender;
    }
    allowed |= kGfxFeatureMultitex | kGfxFeatureMultitexDual;
    if (on(v.useHQ)) allowed |= kGfxFeatureHqBump | kGfxFeatureMultitexHqBump;
    if (fpLimitsLow()) {
        std::printf(
            "Some standard features are being disabled because your video card is not capable: "
            "[%d,%d]\n",
            rdr_caps.maxFpNativeTemporaries, rdr_caps.maxFpLocalParams);
        allowed &= ~kStandardFpFeatures;
    }
    if ((flags & kRdrCapsFbo) && (flags & (kRdrCapsNonPow2Targets | kRdrCapsTexRect)))
        allowed |= kGfxFeatureAmbient;
    const int instructions = rdr_caps.maxFpNativeInstructions;
    const int envParams = rdr_caps.maxFpEnvParams;
    // The bounds are inclusive: exactly 128 instructions and 64 parameters pass. A card that
    // passes but lacks shadow support loses shadow maps alone.
    if ((flags & kRdrCapsFbo) && instructions >= 128 && envParams >= 64) {
        allowed |= kGfxFeatureCubemap | kGfxFeatureWaterReflections;
        if (flags & kRdrCapsShadow) allowed |= kGfxFeatureShadowmap;
    } else {
        std::printf("Ultra mode features disabled because your video card is not capable:\n");
        if (!(flags & kRdrCapsFbo)) std::printf("  supports fbos = %d\n", 0);
        if (instructions < 128)
            std::printf("  max_program_native_instructions = %d (%d required)\n", instructions,
                        128);
        if (envParams < 64)
            std::printf("  max_program_env_parameters = %d (%d required)\n", envParams, 64);
        if (!(flags & kRdrCapsShadow)) std::printf("  does not support shadow extensions\n");
    }
    // With 96 instructions, say, the ultra features were not granted above, and here ambient
    // occlusion and the high-quality multi-material go too. The flag records the limit for code
    // that reads the capability bits.
    if (instructions < 128) {
        std::printf(
            "Some graphics features are disabled because your video card is not capable:\n");
        std::printf(" max_program_native_instructions = %d (%d required)\n", instructions, 128);
        std::printf(" Ultra mode Ambient Occlusion is disabled.\n");
        std::printf(" MULTI material degraded.\n");
        allowed &= ~(kGfxFeatureAmbient | kGfxFeatureMultitexHqBump);
        flags |= kRdrCapsLimitFpInstructions;
    }
}

// Applied to the enabled and the allowed word separately, since bump maps may be gone from one and
// still be present in the other.
uint32_t withoutBumpDependents(uint32_t word) {
    return (word & kGfxFeatureBumpmaps) ? word : word & ~kNeedsBumpmaps;
}

}  // namespace

void rdrSetBadCardActionsForTest(const RdrBadCardActions* actions) {
    g_badCard = actions ? actions : &kShellActions;
}

// The bit is set on entry to rdrDecideRenderPath, so this already answers true while the decision
// is still at work, and also after the early return for g_createBins.
bool rdrRendererUp() {
    return (rdr_caps.rdrCapsFlags & kRdrCapsInitialised) != 0;
}

void rdrDecideRenderPath() {
    GameCmdVars& v = g_gameVars;
    // A copy, because flags below is a reference and each change through it lands in rdr_caps at
    // once.
    const uint32_t entryFlags = rdr_caps.rdrCapsFlags;
    uint32_t& flags = rdr_caps.rdrCapsFlags;
    flags |= kRdrCapsInitialised;
    // This exit leaves the path, the feature words and the texture units as they were, and
    // registers no shader callback.
    if (on(g_createBins)) {
        flags &= ~(kRdrCapsVertexPrograms | kRdrCapsVbo);
        v.novertshaders = 1;
        g_noVbos = 1;
        return;
    }
    // The chip word is read only after the queue has drained, so that classification work still
    // queued is finished first.
    rdrQueueFlush();

    uint32_t path = rdr_caps.chip;
    applyOverrides(path, flags);
    const int vendor = sysSpecs()->videoCardVendorID;
    if (!classify(path, entryFlags, vendor)) {
        refuseCard();
        path = 0;
    }

    uint32_t allowed = kGfxFeatureBumpmaps | kGfxFeatureBumpmapsWorld;
    flags |= kRdrCapsVertexPrograms | kRdrCapsVbo;
    // Path 0 is reached only through a refused card; the rest then runs without programs, vertex
    // buffers or bump maps.
    if (path == 0) {
        flags &= ~(kRdrCapsVertexPrograms | kRdrCapsVbo | kRdrCapsPBufferInUse);
        allowed = kGfxFeatureBumpmapsWorld;
    }
    if (on(v.noRTT)) flags &= ~kRdrCapsRenderTexture;
    // Keeps the program bits and bump maps in step. The features that depend on bump maps are not
    // removed here but by withoutBumpDependents near the end.
    const auto dropVertexPrograms = [&] {
        flags &= ~(kRdrCapsVertexPrograms | kRdrCapsVbo);
        allowed &= ~kGfxFeatureBumpmaps;
    };
    if (vendor == kVendorAti && on(g_noVbos)) {
        dropVertexPrograms();
        // Must precede the unit count and the fragment features: an R200 path that loses the bit
        // here gets 4 units instead of 16 and skips fragmentProgramFeatures.
        if (path & kRdrChipR200) path &= ~kRdrChipArbFp;
    }
    if (!(path & (kRdrChipArbFp | kRdrChipNv2x | kRdrChipR200))) dropVertexPrograms();

    // Fills in a count only where none is known yet. The strongest bit is tested first, so a path
    // with both kRdrChipArbFp and kRdrChipNv2x gets 16.
    if (rdr_caps.numTexUnits == 0) {
        const int units = (path & kRdrChipArbFp)                   ? 16
                          : (path & (kRdrChipNv2x | kRdrChipR200)) ? 4
                          : path == kTexEnv                        ? 3
                                                                   : 2;
        rdr_caps.numTexUnits = units;
        rdr_caps.numBlendUnits = std::min(units, kRdrMaxBlendUnits);
    }
    if (path == kTexEnv) {
        if (vendor != kVendorAti) flags &= ~(kRdrCapsPBufferInUse | kRdrCapsPBuffer);
        flags |= kRdrCapsNoStencilShadows;
    }

    // Tests bump maps before nopixshaders can remove them below, so that option does not change
    // the pixel-buffer choice.
    if ((allowed & kGfxFeatureBumpmaps) && vendor != kVendorIntel) {
        flags |= kRdrCapsPBufferInUse;
        v.cursorcache = 1;
    }
    if (!isTransgaming() && (path & kRdrChipNv1x)) flags |= kRdrCapsPBufferInUse;
    // Can restore what the kTexEnv branch cleared; g_noPBuffers, tested later, still wins over it.
    if (on(v.usePBuffers)) flags |= kRdrCapsPBufferInUse | kRdrCapsPBuffer;
    // Has to come before fragmentProgramFeatures, which grants the post, ambient and ultra
    // features by these bits.
    if (!on(v.useFBOs)) flags &= ~(kRdrCapsFbo | kRdrCapsFboMultisample | kRdrCapsFboBlit);

    if (path & kRdrChipArbFp) fragmentProgramFeatures(path, flags, allowed);

    if (!on(v.enablevbos) || on(g_noVbos) || on(v.normals)) flags &= ~kRdrCapsVbo;

    if (on(v.nopixshaders)) allowed &= ~kGfxFeatureBumpmaps;
    if (on(v.nofancywater)) allowed &= ~(kGfxFeatureWater | kGfxFeatureWaterDepth);
    if (on(v.noNP2)) flags &= ~kRdrCapsNonPow2;
    if (on(g_noPBuffers)) {
        flags &= ~(kRdrCapsPBufferInUse | kRdrCapsPBuffer);
        // Without pixel buffers the post effects survive only if frame buffer objects can take
        // their place.
        if (!(flags & kRdrCapsFbo)) allowed &= ~kPostFeatures;
    }
    // Replaces the count rather than capping it, so a path given 4 units can be raised as well as
    // lowered, up to the fixed maximum.
    if (v.maxtexunits) {
        rdr_caps.numTexUnits = std::min(v.maxtexunits, kRdrMaxTexUnits);
        rdr_caps.numBlendUnits = std::min(v.maxtexunits, kRdrMaxBlendUnits);
    }
    if (on(v.noStencilShadows)) flags |= kRdrCapsNoStencilShadows;
    if ((path & kRdrChipNv4x) && !on(v.noNvClip) && !on(g_safeMode) && !isTransgaming())
        flags |= kRdrCapsNvClipPlanes;
    else
        flags &= ~kRdrCapsNvClipPlanes;

    // With float render targets allowed, they stay off if neither mask names them, come on with
    // the enable mask, and go off again if the disable mask names them too.
    uint32_t enabled = ((allowed & ~kGfxFeatureFpRender) | (allowed & rdrFeatureEnableMask)) &
                       ~rdrFeatureDisableMask;
    // Only the enabled word changes, so the HDR features still count as allowed; novertshaders
    // below cuts both words.
    if (on(v.nohdr)) enabled &= ~kHdrFeatures;
    if (on(v.novertshaders)) {
        enabled &= ~kGfxFeatureBumpmaps;
        allowed &= ~kGfxFeatureBumpmaps;
        flags &= ~(kRdrCapsVertexPrograms | kRdrCapsVbo);
    }
    // Must follow each step above that can remove bump maps, or water, cube maps and shadow maps
    // would stay on without them.
    enabled = withoutBumpDependents(enabled);
    allowed = withoutBumpDependents(allowed);
    flags &= ~kRdrCapsFixedFunctionFp;
    // Mirrors the final vertex-program bit, so a later change to that bit must update this one
    // too.
    flags = (flags & ~kRdrCapsFixedFunctionVp) |
            ((flags & kRdrCapsVertexPrograms) ? kRdrCapsFixedFunctionVp : 0);
    // Comes last so that it overrides the whole result above with one fixed path and feature set.
    if (on(v.useChipDebug)) {
        enabled = allowed = kGfxFeatureHqBump | kGfxFeatureBumpmaps | kGfxFeatureBumpmapsWorld;
        flags &= ~(kRdrCapsVbo | kRdrCapsFbo);
        path = kRdrChipArbVp | kRdrChipArbFp;
    }
    // Path and feature words are locals until this point, so readers of these globals do not see a
    // half-made choice; the flags were changed in place.
    rdr_caps.chip = path;
    rdrFeaturesAllowed = allowed;
    rdrFeaturesEnabled = enabled;

    sysSpecsRebuild();
    FolderCacheSetCallback(kFolderCacheReasonUpdated | kFolderCacheReasonDeleted, "shaders/*",
                           &rdrShaderFileChanged);
}

// A null path is sent as an empty name. The size includes the terminating zero, so the payload is
// a complete C string.
void rdrShaderFileChanged(const char* relpath, int) {
    const char* name = relpath ? relpath : "";
    rdrQueue(RDRCMD_RELOAD_SHADER_FILE_2, name, std::strlen(name) + 1);
}
