// The program sets, their variant filter and feature defines, and render commands 81 and 82.
#include "renderthread/rtshadersets.h"

#include "platform/media/cglayer.h"
#include "platform/media/glapi.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtcgfx.h"
#include "renderthread/rtcombiners.h"
#include "renderthread/rtfilter.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtr200.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtssao.h"
#include "renderthread/rttexenv.h"
#include "renderthread/wcw.h"

#include <cstdio>
#include <cstring>

namespace {

// The index is the blend mode number, and the code below tests modes 0, 7 (water) and 8 (multi9)
// by number, so the order must stay in step with those tests.
constexpr const char* kBlendPrograms[kShaderBlendModes] = {
    "modulate", "multiplyReg", "colorBlendDual", "addGlow", "alphaDetail",
    "bumpmapMultiply", "bumpmapColorblendDual", "water", "multi9", "sunflare"};

// Entry i is the define for bit i of a variant number. Variant 5 (bits 0 and 2) therefore gets
// BIT_HIGH_QUALITY and BIT_CUBEMAP.
constexpr const char* kVariantDefines[6] = {"BIT_HIGH_QUALITY", "BIT_SHADOWMAP", "BIT_CUBEMAP",
                                            "BIT_PLANAR_REFLECTION", "BIT_SINGLE_MATERIAL", "BIT_BUILDING"};

constexpr float kWhichShaderColors[kShaderBlendModes][3] = {
    {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, 0.5f},
    {0.5f, 0, 0.5f}, {0, 0.5f, 0.5f}, {1, 0.5f, 0}, {0.25f, 0, 0.5f}, {0.93f, 0.86f, 0.5f}};

// The assembly path has one file per effect, while the Cg path may build several effects from one
// source, told apart only by their defines.
struct EffectRow {
    const char* arbName;
    const char* cgName;
    const char* cgDefines;
};

// The row index is the effect slot, so row e is loaded into effect[e]. Moving a row changes which
// program a slot holds. Rows 1 and 2 show the sharing: hblur.fp and vblur.fp in assembly, but
// blurfp.cg twice in Cg, with BLUR_HOR and then BLUR_VER.
constexpr EffectRow kEffects[kShaderEffectSlots] = {
    {"shrink", "shrink", "HIGH_RANGE"},
    {"hblur", "blur", "BLUR_HOR"},
    {"vblur", "blur", "BLUR_VER"},
    {"tonemap", "tonemap", nullptr},
    {"shrink2x", "shrink", nullptr},
    {"shrink2xDof", "shrink", "DOF_INTO_BLURRED_TEXTURE"},
    {"shrink4x", "shrink4x", nullptr},
    {"shrink4xLum", "shrink4x", "USE_LUMINANCE"},
    {"shrink4xExp", "shrink4x", "USE_EXP"},
    {"lightAdaptation", "lightAdaptation", nullptr},
    {"log", "log", nullptr},
    {"brightpass", "brightpass", nullptr},
    {"tonemap2", "tonemap2", nullptr},
    {"sunflareAdaptation", "sunflareAdaptation", nullptr},
    {"performanceTest", "performanceTest", nullptr},
    {"dofFinal", "dofFinal", nullptr},
    {"dofBloomFinal", "dofBloomFinal", nullptr},
    {"tonemap2_desaturate", "tonemap2", "DESATURATE"},
    {"dofFinal_desaturate", "dofFinal", "DESATURATE"},
    {"dofBloomFinal_desaturate", "dofBloomFinal", "DESATURATE"},
    {"simple_desaturate", "simple_desaturate", "DESATURATE"},
};

// A row loads only if the chip has every bit of caps, but a single allowed bit of features is
// enough; zero in either sets no condition. The flags are passed on to the load, and a slot of -1
// ends a table.
struct VertexRow {
    int slot;
    uint32_t caps;
    int profile;
    int flags;
    const char* name;
    uint32_t features;
    const char* defines;
};

#define VP_UNLIT "SKIN=0 LIGHT_SPACE=VIEW   VERTEX_LIT=FF_UNLIT_GL TC_XFORM=TC_MATRIX  PIXEL_LIT=NONE      REFLECT=FAUX_0_1"
#define VP_LIT "SKIN=0 LIGHT_SPACE=VIEW   VERTEX_LIT=FF_LIT_GL   TC_XFORM=TC_MATRIX  PIXEL_LIT=NONE      REFLECT=FAUX_0_1"
#define VP_5 "SKIN=0 LIGHT_SPACE=VIEW   VERTEX_LIT=VERT_COLOR  TC_XFORM=TC_MATRIX  PIXEL_LIT=LIT       REFLECT=FAUX_0_1"
#define VP_8 "SKIN=1 LIGHT_SPACE=VIEW   VERTEX_LIT=DIFFUSE     TC_XFORM=NONE       PIXEL_LIT=NONE      REFLECT=NONE"
#define VP_9 "SKIN=0 LIGHT_SPACE=MODEL  VERTEX_LIT=DIFFUSE     TC_XFORM=TC_OFFSET  PIXEL_LIT=BUMP_SPEC REFLECT=NONE"
#define VP_10 "SKIN=0 LIGHT_SPACE=VIEW   VERTEX_LIT=VERT_COLOR  TC_XFORM=TC_OFFSET  PIXEL_LIT=BUMP_ALL  REFLECT=NONE"
#define VP_7 "SKIN=1 LIGHT_SPACE=VIEW   VERTEX_LIT=NONE        TC_XFORM=NONE       PIXEL_LIT=BUMP_ALL  REFLECT=NONE"
#define VP_12 "SKIN=0 LIGHT_SPACE=MODEL  VERTEX_LIT=PRELIT      TC_XFORM=TC_OFFSET  PIXEL_LIT=BUMP_SPEC REFLECT=NONE"
#define VP_11 "SKIN=0 LIGHT_SPACE=VIEW   VERTEX_LIT=NONE        TC_XFORM=NONE       PIXEL_LIT=BUMP_ALL  REFLECT=NONE"
#define VP_13 "SKIN=0 LIGHT_SPACE=VIEW   VERTEX_LIT=PRELIT_WHITE TC_XFORM=NONE       PIXEL_LIT=BUMP_ALL  REFLECT=FAUX_MULTI"
#define VP_14 "SKIN=0 LIGHT_SPACE=VIEW   VERTEX_LIT=PRELIT       TC_XFORM=NONE       PIXEL_LIT=BUMP_ALL  REFLECT=FAUX_MULTI"
#define VP_15 "SKIN=1 LIGHT_SPACE=VIEW   VERTEX_LIT=PRELIT_WHITE TC_XFORM=NONE       PIXEL_LIT=BUMP_ALL  REFLECT=FAUX_MULTI"
// The leading blanks matter: the literal is pasted straight onto a VP_ text, and without them the
// name would run into the last value, as in REFLECT=NONEUSE_NV_CLIP_PLANES.
#define CLIP "     USE_NV_CLIP_PLANES"

// Slots 5, 10 and 18 have no row here, so on the assembly path they own a program name but get no
// load. Slot 13's features 0x9 mean water or multitexture, so either one keeps it.
constexpr VertexRow kAssemblyVertex[] = {
    {1, 0, 0, 0, "fixed_function", 0, "NOLIGHT"}, {2, 0, 0, 0, "fixed_function", 0, "NOLIGHT"},
    {4, 0, 0, 0, "fixed_function", 0, nullptr},   {3, 0, 0, 0, "fixed_function", 0, "NOLIGHT"},
    {6, 0, 0, 0, "fixed_function", 0, "NOLIGHT"}, {8, 0, 0, 0x2, "skin", 0, nullptr},
    {9, 0, 0, 0, "bump", 0, nullptr},             {7, 0, 0, 0x2, "skin_bump", 0, nullptr},
    {12, 0, 0, 0, "bump_rgb", 0, nullptr},        {11, 0, 0, 0, "bump_dual", 0, nullptr},
    {13, 0, 0, 0, "bump_dual_multi", 0x9, nullptr}, {14, 0, 0, 0, "bump_dual_multi", 0x8, "RGBS"},
    {15, 0, 0, 0x2, "skin_bump", 0x8, "MULTI"},   {-1, 0, 0, 0, nullptr, 0, nullptr},
};

// The names end in an underscore because the path adds "vp.cg", giving
// shaders/cgfx/vp_master_vp.cg. One source thus serves nearly all slots and the defines make the
// difference. Only the rows for slots 7, 8 and 15 carry the clip-plane define.
constexpr VertexRow kMasterVertex[] = {
    {1, 0, 0, 0, "vp_master_", 0, VP_UNLIT},   {2, 0, 0, 0, "vp_master_", 0, VP_UNLIT},
    {4, 0, 0, 0, "vp_master_", 0, VP_LIT},     {5, 0, 0, 0, "vp_master_", 0, VP_5},
    {3, 0, 0, 0, "vp_master_", 0, VP_UNLIT},   {6, 0, 0, 0, "vp_master_", 0, VP_UNLIT},
    {8, 0, 0, 0x2, "vp_master_", 0, VP_8 CLIP}, {9, 0, 0, 0, "vp_master_", 0, VP_9},
    {10, 0, 0, 0, "vp_master_", 0, VP_10},     {7, 0, 0, 0x2, "vp_master_", 0, VP_7 CLIP},
    {12, 0, 0, 0, "vp_master_", 0, VP_12},     {11, 0, 0, 0, "vp_master_", 0, VP_11},
    {13, 0, 0, 0, "vp_master_", 0x9, VP_13},   {14, 0, 0, 0, "vp_master_", 0x8, VP_14},
    {15, 0, 0, 0x2, "vp_master_", 0x8, VP_15 CLIP}, {18, 0, 0, 0x2, "shadowmap_skin_", 0, nullptr},
    {-1, 0, 0, 0, nullptr, 0, nullptr},
};

// This table has no feature-bound rows and no clip define, and the high-quality pass skips it. A
// failing row here can therefore not take away any feature.
constexpr VertexRow kLegacyVertex[] = {
    {1, 0, 0, 0, "vp_master_legacy_", 0, VP_UNLIT}, {2, 0, 0, 0, "vp_master_legacy_", 0, VP_UNLIT},
    {4, 0, 0, 0, "vp_master_legacy_", 0, VP_LIT},   {3, 0, 0, 0, "vp_master_legacy_", 0, VP_UNLIT},
    {6, 0, 0, 0, "vp_master_legacy_", 0, VP_UNLIT}, {8, 0, 0, 0x2, "vp_master_legacy_", 0, VP_8},
    {9, 0, 0, 0, "vp_master_legacy_", 0, VP_9},     {7, 0, 0, 0x2, "vp_master_legacy_", 0, VP_7},
    {12, 0, 0, 0, "vp_master_legacy_", 0, VP_12},   {11, 0, 0, 0, "vp_master_legacy_", 0, VP_11},
    {-1, 0, 0, 0, nullptr, 0, nullptr},
};

// Index 0 the assembly path, 1 the Cg path.
struct SetState {
    // Both paths keep their own slots, so a slot number is only meaningful together with the path
    // that made it: a Cg table index in one, a GL program name in the other.
    RtShaderSlots slots[2] = {};
    // The two first-build flags are shared by both paths and survive shaderSetsDelete. Failures
    // narrow the features only in the first build after a start or reset, not in later reloads or
    // after a mode change.
    bool fragmentFirstDone = false;
    bool vertexFirstDone = false;
    int normalMapTest = 0;
};

SetState& ss() {
    static SetState s;
    return s;
}

int pathIndex() {
    return rtShaderMode() != 0 ? 1 : 0;
}

// The mode is read at each call, so a mode change at once switches which set lookups and builds
// see.
RtShaderSlots& current() {
    return ss().slots[pathIndex()];
}

// The name starts at 0, the value the lookups and loads treat as "no program", so a name that is
// not filled in reads as absent.
uint32_t newSlot(int kind) {
    if (pathIndex()) return uint32_t(cgSlotsAllocate(kind, 1));
    uint32_t name = 0;
    rtGenProgramName(kind, &name);
    return name;
}

// Only the allowed word is cleared here; the enabled word follows at the end of a first build.
// shaderVariantNeeded reads the allowed word, so a removal takes effect on the very next variant.
void removeFeatures(uint32_t bits) {
    rtFeaturesAllowed() &= ~bits;
}

// Mode 7 gives shaders/cgfx/waterfp.cg or shaders/arb/water.fp. The mode is used as an index
// unchecked, so the caller must keep it below kShaderBlendModes.
const char* fragmentPath(int mode, char* out, std::size_t size) {
    if (pathIndex()) std::snprintf(out, size, "shaders/cgfx/%s%sfp.cg", "", kBlendPrograms[mode]);
    else std::snprintf(out, size, "shaders/arb/%s%s.fp", "", kBlendPrograms[mode]);
    return out;
}

// The variant's own defines must already be queued by shaderVariantDefines, since the path names
// only the blend mode and is the same for each of its variants.
bool loadVariant(int mode, uint32_t slot) {
    // Debug view 7 bakes the mode's tint into the program as text. Mode 7, for example, gets
    // WHICH_SHADER_R=1.00, WHICH_SHADER_G=0.50 and WHICH_SHADER_B=0.00.
    if (pathIndex() && *rtShaderOptions().shaderTest == 7) {
        const char* channel[3] = {"R", "G", "B"};
        for (int c = 0; c < 3; ++c) {
            char define[64];
            std::snprintf(define, sizeof define, "WHICH_SHADER_%s=%4.2f", channel[c], double(kWhichShaderColors[mode][c]));
            shaderAddDefine(define);
        }
    }
    char path[128];
    fragmentPath(mode, path, sizeof path);
    int profile = pathIndex() ? 0 : int(GL_FRAGMENT_PROGRAM_ARB);
    return loadProgram(int(slot), profile, kShaderKindFragment, path, pathIndex() ? kShaderLoadCg : 0);
}

}  // namespace

const RtShaderSlots& rtShaderSlots() {
    return current();
}

// The low 16 bits are the blend mode and bits 16 to 21 the variant; higher bits are ignored. The
// word 0x50008 is mode 8, variant 5, so entry 5 + 64 * 8 = 517. An unknown mode gives 0, as does a
// variant that was filtered out when the slots were made.
uint32_t shaderFragmentSlot(uint32_t word) {
    uint32_t mode = word & 0xffff;
    if (mode >= uint32_t(kShaderBlendModes)) return 0;
    return current().fragment[((word >> 16) & 0x3f) + 64 * mode];
}

// The answer depends on the allowed features at the time of the call, so it can turn from true to
// false during a build as failures remove features.
bool shaderVariantNeeded(int mode, int v) {
    uint32_t a = rtFeaturesAllowed();
    if (mode == 0 && rtShaderMode() == 0) return false;
    if (mode == 8) {
        if (!(a & kRtFeatureMultitex)) return false;
        // Variants without the single-material bit blend two materials and need the dual feature
        // too. With multitexture alone, only variants 16 and up remain.
        if (!((v & 0x10) || (a & kRtFeatureMultitexDual))) return false;
        if ((v & 0x1) && !(a & kRtFeatureMultitexHqBump)) return false;
    } else {
        // Outside mode 8 the single-material and building bits have no meaning, so variants 16 to
        // 63 drop out. Water also refuses bits 0 and 2, which leaves variants 0, 2, 8 and 10.
        if (v & 0x30) return false;
        if (mode == 7 && (!(a & kRtFeatureWater) || (v & 0x5))) return false;
    }
    if ((v & 0x1) && !(a & kRtFeatureHqBump)) return false;
    if ((v & 0x2) && !(a & kRtFeatureShadowmap)) return false;
    // Cube maps and planar reflections hang on the same feature, so losing it drops both.
    if ((v & 0xc) && !(a & kRtFeatureCubemap)) return false;
    return true;
}

// The names go into the shared define set that the next load reads, so this must run directly
// before the load of the same variant.
void shaderVariantDefines(int mode, int v) {
    for (int bit = 0; bit < 6; ++bit)
        if (v & (1 << bit)) shaderAddDefine(kVariantDefines[bit]);
    if (v & 0x2) {
        // The filtering define is added only for shadow-map variants; a setting outside 2 to 4
        // adds none and leaves the choice to the shader source.
        switch (*rtShaderOptions().shadowMapFiltering) {
            case 2: shaderAddDefine("SHADOWMAP_RUNTIME_PCF_2x2"); break;
            case 3: shaderAddDefine("SHADOWMAP_RUNTIME_PCF_4x4"); break;
            case 4: shaderAddDefine("SHADOWMAP_RUNTIME_DEBUG"); break;
            default: break;
        }
    }
    if ((rdr_caps.rdrCapsFlags & kRdrCapsLimitFpInstructions) && mode == 8)
        shaderAddDefine("LIMIT_FRAGMENT_INSTRUCTIONS");
}

void shaderInitFragmentPrograms() {
    std::printf("Initializing fragment shaders...\n");
    WCW_DisableFragmentProgram();
    RtShaderSlots& s = current();
    // Slots are made once and reused by later builds until shaderSetsDelete clears the flag. The
    // features allowed at this moment decide which variants own a slot.
    if (!s.fragmentMade) {
        for (int mode = 0; mode < kShaderBlendModes; ++mode)
            for (int v = 0; v < kShaderVariants; ++v)
                s.fragment[mode * 64 + v] = shaderVariantNeeded(mode, v) ? newSlot(kShaderKindFragment) : 0;
        for (uint32_t& e : s.effect) e = newSlot(kShaderKindFragment);
        s.fragmentMade = true;
    }
    bool first = !ss().fragmentFirstDone;
    for (int mode = 0; mode < kShaderBlendModes; ++mode) {
        // This holds the last variant tried in this mode, so that a failure can be blamed on the
        // bits that are new since then. Skipped variants do not count, failed ones do.
        int previous = 0;
        for (int v = 0; v < kShaderVariants; ++v) {
            if (!shaderVariantNeeded(mode, v)) continue;
            uint32_t slot = s.fragment[mode * 64 + v];
            if (!slot) continue;  // the filter let it in only after the slots were made
            shaderVariantDefines(mode, v);
            bool ok = loadVariant(mode, slot);
            if (!ok && first) {
                // Suppose variant 1 of mode 1 fails: n is 1 and bump quality goes. Variant 2 then
                // has n = 2 & ~1 = 2, so its failure removes shadow maps, and variant 3 is skipped
                // by the filter.
                int n = v & ~previous;
                if (mode == 8) {
                    // The tests run from the greatest loss to the least. A failure on gaining the
                    // single-material bit leaves no simpler form, so multitexturing goes
                    // altogether; a new high-quality bit costs only that quality; otherwise the
                    // dual form is given up and the single-material variants may still load.
                    if (n & 0x10) removeFeatures(kRtFeatureMultitex | kRtFeatureMultitexDual | kRtFeatureMultitexHqBump);
                    else if (n & 0x1) removeFeatures(kRtFeatureMultitexHqBump);
                    else removeFeatures(kRtFeatureMultitexDual | kRtFeatureMultitexHqBump);
                } else {
                    // Variants are tried in rising order, so n is 0 only for variant 0. Without
                    // its plain program water cannot be drawn, while a failing plain variant of
                    // the other modes in this branch removes nothing.
                    if (n == 0 && mode == 7) removeFeatures(kRtFeatureWater);
                    if (n & 0x1) removeFeatures(kRtFeatureHqBump);
                    if (n & 0x2) removeFeatures(kRtFeatureShadowmap);
                    if (n & 0xc) removeFeatures(kRtFeatureCubemap);
                }
            }
            previous = v;
        }
    }
    // The results are not looked at: a failing effect program narrows no feature.
    for (int e = 0; e < kShaderEffectSlots; ++e) {
        char path[160];
        if (pathIndex()) {
            shaderAddDefines(kEffects[e].cgDefines);
            std::snprintf(path, sizeof path, "shaders/cgfx/effects/%sfp.cg", kEffects[e].cgName);
            loadProgram(int(s.effect[e]), 0, kShaderKindFragment, path, kShaderLoadCg);
        } else {
            std::snprintf(path, sizeof path, "shaders/arb/effects/%s.fp", kEffects[e].arbName);
            loadProgram(int(s.effect[e]), int(GL_FRAGMENT_PROGRAM_ARB), kShaderKindFragment, path, 0);
        }
    }
    if (first) {
        ss().fragmentFirstDone = true;
        // This comes after all loads, so that every removal made above reaches the enabled word.
        rtFeaturesEnabled() &= rtFeaturesAllowed();
    }
}

void shaderInitVertexPrograms() {
    std::printf("Initializing vertex shaders...\n");
    WCW_DisableVertexProgram();
    RtShaderSlots& s = current();
    if (!s.vertexMade) {
        // The slots are made before the capability test below, so they have numbers even on a card
        // where no vertex program is loaded.
        for (int i = 0; i < kShaderVertexSlots; ++i) {
            s.vertex[i] = newSlot(kShaderKindVertex);
            s.vertexHq[i] = newSlot(kShaderKindVertex);
        }
        s.vertexMade = true;
    }
    if (!(rdr_caps.rdrCapsFlags & kRdrCapsVertexPrograms)) return;
    bool cg = pathIndex() != 0;
    const VertexRow* table = !cg ? kAssemblyVertex : (rdr_caps.chip & kRdrChipArbFp) ? kMasterVertex : kLegacyVertex;
    bool legacy = table == kLegacyVertex;
    bool first = !ss().vertexFirstDone;
    // Failures are only noted during the walks and applied after both, so one failing row does not
    // change which later rows are tried.
    bool multi = true, water = true, hqMulti = true, hq = true;

    auto walk = [&](uint32_t* slots, bool highQuality) {
        int lastSlot = -1;
        for (const VertexRow* row = table; row->slot >= 0; ++row) {
            // After a load has been tried for a slot, directly following rows for the same slot
            // are passed over, so alternatives must stand together with the preferred one first. A
            // row dropped for its features does not count as tried.
            if (row->slot == lastSlot || (row->caps & rdr_caps.chip) != row->caps) continue;
            shaderAddDefines(row->defines);
            if (row->features & 0x8) shaderAddDefine("MULTI");
            if (highQuality) shaderAddDefine("BIT_HIGH_QUALITY");
            // Only cards that may draw shadow maps pass the eye position on for them: others
            // may have too few texture coordinate sets.
            if (rtFeaturesAllowed() & kRtFeatureShadowmap) shaderAddDefine("SHADOW_MAPS");
            int profile = row->profile;
            // The question is put to the queued define set, so it must come after the row's
            // defines are added and before the load.
            bool clip = shaderHasDefine("USE_NV_CLIP_PLANES");
            if (table == kMasterVertex && clip) {
                // The two passes go by different tests for the special profile: the plain pass by
                // a capability flag, the high-quality pass by the chip.
                if (!highQuality && (rdr_caps.rdrCapsFlags & kRdrCapsNvClipPlanes)) profile = 7001;
                if (highQuality && (rdr_caps.chip & kRdrChipNv4x) && cg) profile = 7001;
            }
            if (row->features && !(row->features & rtFeaturesAllowed())) {
                // The row's defines are already queued at this point; without emptying the set
                // they would leak into the next row's program.
                resetPreprocess();
                continue;
            }
            char path[128];
            if (cg) std::snprintf(path, sizeof path, "shaders/cgfx/%svp.cg", row->name);
            else std::snprintf(path, sizeof path, "shaders/arb/%s.vp", row->name);
            if (!cg && profile == 0) profile = int(GL_VERTEX_PROGRAM_ARB);
            bool ok = loadProgram(int(slots[row->slot]), profile, kShaderKindVertex, path,
                                  (cg ? kShaderLoadCg : 0) | row->flags);
            lastSlot = row->slot;
            if (ok) continue;
            if (!highQuality) {
                // Slot 13 has both bits, so its failure in the plain pass costs multitexture and
                // water together. In the high-quality pass the same row costs only high-quality
                // multitexture.
                if (row->features & 0x8) multi = false;
                if (row->features & 0x1) water = false;
            } else if (row->features & 0x8) {
                hqMulti = false;
            } else {
                hq = false;
            }
        }
    };
    walk(s.vertex, false);
    // When this pass is skipped, the vertexHq slots exist but receive no program.
    if ((rtFeaturesAllowed() & kRtFeatureHqBump) && !legacy) walk(s.vertexHq, true);
    if (first) {
        ss().vertexFirstDone = true;
        if (!multi) removeFeatures(kRtFeatureMultitex | kRtFeatureMultitexDual | kRtFeatureMultitexHqBump);
        if (!hqMulti) removeFeatures(kRtFeatureMultitexHqBump);
        if (!hq) removeFeatures(kRtFeatureHqBump);
        if (!water) removeFeatures(kRtFeatureWater);
        rtFeaturesEnabled() &= rtFeaturesAllowed();
    }
}

// Both paths are emptied whatever the current mode is, because a mode change has already switched
// the current path by the time the sets are rebuilt.
void shaderSetsDelete() {
    // Every rebuild reads the include files anew.
    cgResetCompilerIncludes(rtCgContext());
    RtShaderSlots& cg = ss().slots[1];
    if (cg.fragmentMade || cg.vertexMade) {
        // The table and the whole slot record are cleared together. A made flag left standing
        // would let the next build load into numbers from the old table.
        cgSlotsReset();
        cg = RtShaderSlots{};
    }
    RtShaderSlots& arb = ss().slots[0];
    const PlatGlApi& gl = platGl();
    // Without the GL's delete call, the names and the made flag stay, and the next build loads
    // into the same programs. Zero entries of filtered variants may be passed along, as the GL
    // ignores them.
    if (arb.fragmentMade && gl.DeleteProgramsARB) {
        gl.DeleteProgramsARB(kShaderFragmentSlots, arb.fragment);
        gl.DeleteProgramsARB(kShaderEffectSlots, arb.effect);
        std::memset(arb.fragment, 0, sizeof arb.fragment);
        std::memset(arb.effect, 0, sizeof arb.effect);
        arb.fragmentMade = false;
    }
    if (arb.vertexMade && gl.DeleteProgramsARB) {
        gl.DeleteProgramsARB(kShaderVertexSlots, arb.vertex);
        gl.DeleteProgramsARB(kShaderVertexSlots, arb.vertexHq);
        std::memset(arb.vertex, 0, sizeof arb.vertex);
        std::memset(arb.vertexHq, 0, sizeof arb.vertexHq);
        arb.vertexMade = false;
    }
    WCW_ResetState();
}

void rtShaderInstallHooks(RtHooks* hooks) {
    // The Cg start, then the cache checked against the headers it was built with.
    hooks->cgfxStartup = [] {
        rt_cgfxStartup();
        shaderCacheCheckHeaders();
    };
    hooks->cgfxShutdown = &rt_cgfxShutdown;
    hooks->shaderCacheRebuild = &shaderCacheRebuild;
    hooks->shaderSetsDelete = &shaderSetsDelete;
    // Cards with fragment programs build the fragment sets in this step; texture-environment
    // cards read their ".tec" programs, ATI fragment-shader cards build their six and
    // register-combiner cards their display lists.
    hooks->shaderInitFixedFunction = [] {
        // The order decides for chips with several bits: R200 wins over fragment programs.
        // Texture-environment combining is tested for equality, so a chip with any further bit
        // falls through to the register combiners.
        if (rdr_caps.chip & kRdrChipR200) rtBuildR200Programs();
        else if (rdr_caps.chip & (kRdrChipArbFp | kRdrChipGlsl)) shaderInitFragmentPrograms();
        else if (rdr_caps.chip == kRdrChipTexEnvCombine) rtLoadTexEnvPrograms();
        else rtLoadCombinerPrograms();
        // The next blend mode applies in full with the new programs.
        rtDrawState().blendMode = 0xffffffffu;
    };
    hooks->shaderInitVertexPrograms = &shaderInitVertexPrograms;
    hooks->shaderMode = &rtShaderMode;
    hooks->cgfxReloadEffect = &cgfxReloadEffect;
    cgfxSetReloadListener("ssao", &rtSsaoEffectReloaded);
    cgfxSetReloadListener("filter", &rtFilterEffectReloaded);
}

void rtSetShaderModeCmd(void* payload) {
    int32_t mode = 0;
    std::memcpy(&mode, payload, sizeof mode);
    // Programs are switched off before the mode value changes, while the mode still names the path
    // they belong to.
    WCW_DisableVertexProgram();
    WCW_DisableFragmentProgram();
    rtSetShaderModeValue(mode);
    // The mode is stored even when this bit is clear, and a later build picks it up; only the
    // reload is left out.
    if (!(*rtSettings().rendererState & 1)) return;
    shaderClearReloaded();
    rtReloadShaderSets();
}

void rtSetNormalMapTestCmd(void* payload) {
    // Unlike the mode command, this one drops the value altogether when the bit is clear.
    if (!(*rtSettings().rendererState & 1)) return;
    int32_t value = 0;
    std::memcpy(&value, payload, sizeof value);
    bool was = ss().normalMapTest > 0;
    bool now = value != 0;
    ss().normalMapTest = value;
    // Only switching between off and on rebuilds the sets. Going from 1 to 2 just stores the new
    // value, while 0 to 1 reloads.
    if (was == now) return;
    shaderClearReloaded();
    rtReloadShaderSets();
}

int rtNormalMapTestValue() {
    return ss().normalMapTest;
}

// This forgets the slot numbers without deleting any program, and clears the first-build flags, so
// the next build narrows the features again.
void rtShaderSetsReset() {
    ss() = SetState{};
}
