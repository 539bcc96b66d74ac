// Register-combiner display lists. Each list is compiled once per shader load, so a blend-mode
// change on these cards costs one glCallList.
#include "renderthread/rtcombiners.h"

#include "platform/media/glapi.h"
#include "platform/media/nvparse.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtshader.h"
#include "renderthread/wcw.h"
#include "system/error.h"

#include <string>

namespace {

struct CombinerRow {
    int mode, nv1xMode;
    const char* program;
    const char* nv2xProgram;  // null: the row's program serves NV2X cards too
};
constexpr CombinerRow kRows[] = {
    {2, 6, "shaders/colorBlendDual.rcp", "shaders/colorBlendDualNv20.rcp"},
    {1, 5, "shaders/multiplyReg.rcp", nullptr},
    {3, -1, "shaders/addGlow.rcp", nullptr},
    {4, -1, "shaders/alphaDetail.rcp", nullptr},
    {5, -1, "shaders/bumpmapVertDiffuse.rcp", nullptr},
    {6, -1, "shaders/colorBlendDualBump.rcp", nullptr},
};
constexpr const char* kErrorProgram = "shaders/error.rcp";
constexpr const char* kWorldProgram = "shaders/colorBlendDualNv1xWorld.rcp";

GLuint g_lists[kBlendModeCount] = {};
GLuint g_worldList = 0;
// Lists whose program loads the global constant colours itself (the bump program's ambient
// floor, the error program's colour): calling one changes them behind the state cache.
bool g_listSetsConstants[kBlendModeCount] = {};
bool g_worldSetsConstants = false;

const PlatGlApi& gl() {
    return platGl();
}

bool nv1x() {
    return (rdr_caps.chip & kRdrChipNv1x) != 0;
}
bool nv1xOnly() {
    return nv1x() && !(rdr_caps.chip & kRdrChipNv2x);
}

bool setsConstants(const std::string& text) {
    NvRcProgram program;
    return nvparseParse(text.c_str(), &program, nullptr) && (program.constant[0].given || program.constant[1].given);
}

// Compiles one program file into the open list; the error program stands in for a rejected one.
// True when the compiled program loads the global constants.
bool compileProgram(const char* path) {
    std::string text;
    if (!shaderReadFile(path, &text)) FatalErrorf("Error loading %s", path);
    if (nvparseCompile(text.c_str())) return setsConstants(text);
    std::string fallback;
    if (!shaderReadFile(kErrorProgram, &fallback)) FatalErrorf("Error loading %s", kErrorProgram);
    nvparseCompile(fallback.c_str());
    return setsConstants(fallback);
}

GLuint newList() {
    const GLuint list = gl().GenLists(1);
    gl().NewList(list, GL_COMPILE);
    return list;
}

void buildModeList(int mode) {
    g_lists[mode] = newList();
    if (nv1x()) {
        for (const CombinerRow& row : kRows) {
            // NV1X-only cards also take the rows of their substitute modes (5 and 6 draw without bumps).
            if (row.mode != mode && !(nv1xOnly() && row.nv1xMode == mode)) continue;
            gl().Enable(GL_REGISTER_COMBINERS_NV);
            const bool nv2x = (rdr_caps.chip & kRdrChipNv2x) != 0;
            g_listSetsConstants[mode] = compileProgram(nv2x && row.nv2xProgram ? row.nv2xProgram : row.program);
            if (row.mode == kBlendModeBumpColorBlend) gl().Enable(GL_PER_STAGE_CONSTANTS_NV);
            gl().EndList();
            return;
        }
        gl().Disable(GL_REGISTER_COMBINERS_NV);
    }
    // No program: modulate on units 1 and 0.
    if (rdr_caps.numTexUnits > 1) {
        gl().ActiveTextureARB(GL_TEXTURE1_ARB);
        gl().TexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLfloat(GL_MODULATE));
    }
    gl().ActiveTextureARB(GL_TEXTURE0_ARB);
    gl().TexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLfloat(GL_MODULATE));
    if (rdr_caps.chip == 0) {
        if (mode == kBlendModeColorBlendDual || mode == kBlendModeAddGlow) gl().Disable(GL_BLEND);
        else gl().Enable(GL_BLEND);
    }
    gl().ActiveTextureARB(GL_TEXTURE0_ARB);
    gl().EndList();
}

}  // namespace

void rtCombinerProgramsFree() {
    for (GLuint& list : g_lists) {
        if (list && gl().DeleteLists) gl().DeleteLists(list, 1);
        list = 0;
    }
    for (bool& sets : g_listSetsConstants) sets = false;
    g_worldSetsConstants = false;
    if (g_worldList && gl().DeleteLists) gl().DeleteLists(g_worldList, 1);
    g_worldList = 0;
}

void rtLoadCombinerPrograms() {
    rtCombinerProgramsFree();
    // Without a context the table has no display lists: there is nothing to build them in.
    if (!gl().GenLists) return;
    for (int mode = 0; mode < kBlendModeCount; ++mode) buildModeList(mode);
    if (nv1xOnly()) {
        g_worldList = newList();
        gl().Enable(GL_REGISTER_COMBINERS_NV);
        g_worldSetsConstants = compileProgram(kWorldProgram);
        gl().EndList();
    }
}

GLuint rtCombinerList(int mode) {
    return mode >= 0 && mode < kBlendModeCount ? g_lists[mode] : 0;
}

GLuint rtCombinerWorldList() {
    return g_worldList;
}

void rtCallCombinerList(uint32_t word) {
    const int mode = int(blendModeOf(word));
    const bool world = mode == kBlendModeColorBlendDual && (word & kBlendFlagDual) && nv1xOnly() && g_worldList;
    const GLuint list = world ? g_worldList : rtCombinerList(mode);
    if (!list) return;
    WCW_ActiveTexture(0);
    gl().CallList(list);
    // The programs read the draw's colours (the tints) as the constants: after a list that loaded
    // its own, the next draw's colours must reach GL even when the cache holds them.
    if (world ? g_worldSetsConstants : g_listSetsConstants[mode]) {
        WCW_ForgetTexEnvColor(0);
        WCW_ForgetTexEnvColor(1);
    }
    // The list switched blending behind the state cache on a card without combiners.
    if (rdr_caps.chip == 0) {
        if (mode == kBlendModeColorBlendDual || mode == kBlendModeAddGlow) WCW_DisableBlend();
        else WCW_EnableBlend();
    }
}
