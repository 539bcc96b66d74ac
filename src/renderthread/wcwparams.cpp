// The named shader parameters: one row per name, the per-(kind, bank) stores their values live
// in, and the uploads. The matrix caches of the state cache are the storage of their rows.
#include "core/standin.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rthooks.h"
#include "renderthread/wcw.h"
#include "renderthread/wcwinternal.h"

#include <cstring>
#include <vector>

namespace {

// Bank numbers in the table run from 0 to 6 and index g_stores directly, with no check. A row with
// a higher bank needs this raised too.
constexpr int kBanks = 7;
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Storage shared by the rows of one (kind, bank) pair, packed end to end in table order. values is
// counted in floats and valid in registers, so the two cannot be indexed with the same number.
struct Store {
    std::vector<float> values;
    std::vector<uint8_t> valid;  // two bytes per register
};

// First index is the row's kind, 1 for vertex and 0 for fragment programs; the second is its bank.
Store g_stores[2][kBanks];
bool g_ready = false;

const PlatGlApi& gl() {
    return platGl();
}

// Floats a row owns in its store: 16 for a 4x4 matrix, 9 for a 3x3, 4 * 48 = 192 for
// g_BoneMatrixArrVP. Sampler rows have 0 rows and so own nothing.
int rowFloats(const ShaderParam& row) {
    return row.rows * row.columns * row.arrayLength;
}

// One register per matrix row and array element. A 3x3 row counts 3 registers but only 9 floats,
// so this is not rowFloats divided by 4.
int rowRegisters(const ShaderParam& row) {
    return (row.rows ? row.rows : 0) * row.arrayLength;
}

void ensureStores() {
    if (!g_ready) wcwInitParamStores();
}

}  // namespace

// The zero before the bank is the offset, which wcwInitParamStores fills in. In bank 0 the number
// after the bank is the first program register, and a row takes one register per matrix row and
// array element: g_WaterReflectionTransformFP holds 18 to 21, so its neighbour starts at 22.
// Resizing a row means moving those behind it. The g_TextureMatrix rows must stay consecutive and
// in order, because wcwMatrixStore steps through them by pointer.
ShaderParam ShaderParamTable[kShaderParamCount] = {
    {1, "g_ModelViewMatrix", 4, 4, 1, 0, 2, 400, 0},
    {1, "g_ModelViewMatrixInvTrans", 4, 4, 1, 0, 2, 401, 0},
    {1, "g_ProjectionMatrix", 4, 4, 1, 0, 2, 402, 0},
    {1, "g_ModelViewProjection", 4, 4, 1, 0, 2, 403, 0},
    {1, "g_TextureMatrix0", 4, 4, 1, 0, 2, 404, 0},
    {1, "g_TextureMatrix1", 4, 4, 1, 0, 2, 404, 1},
    {1, "g_TextureMatrix2", 4, 4, 1, 0, 2, 404, 2},
    {1, "g_TextureMatrix3", 4, 4, 1, 0, 2, 404, 3},
    {1, "g_TextureMatrix4", 4, 4, 1, 0, 2, 404, 4},
    {1, "g_TextureMatrix5", 4, 4, 1, 0, 2, 404, 5},
    {1, "g_TextureMatrix6", 4, 4, 1, 0, 2, 404, 6},
    {1, "g_TextureMatrix7", 4, 4, 1, 0, 2, 404, 7},
    {1, "g_TextureMatrix8", 4, 4, 1, 0, 2, 404, 8},
    {1, "g_TextureMatrix9", 4, 4, 1, 0, 2, 404, 9},
    {1, "g_TextureMatrix10", 4, 4, 1, 0, 2, 404, 10},
    {1, "g_TextureMatrix11", 4, 4, 1, 0, 2, 404, 11},
    {1, "g_TextureMatrix12", 4, 4, 1, 0, 2, 404, 12},
    {1, "g_TextureMatrix13", 4, 4, 1, 0, 2, 404, 13},
    {1, "g_TextureMatrix14", 4, 4, 1, 0, 2, 404, 14},
    {1, "g_TextureMatrix15", 4, 4, 1, 0, 2, 404, 15},
    {1, "g_ColorMatrix", 4, 4, 1, 0, 2, 405, 0},
    {1, "g_LightProd0DiffuseVP", 1, 4, 1, 0, 4, 606, 0},
    {1, "g_LightProd1DiffuseVP", 1, 4, 1, 0, 4, 606, 1},
    {1, "g_LightProd0AmbientVP", 1, 4, 1, 0, 4, 607, 0},
    {1, "g_LightProd1AmbientVP", 1, 4, 1, 0, 4, 607, 1},
    {1, "g_LightProd0SpecularVP", 1, 4, 1, 0, 4, 608, 0},
    {1, "g_LightProd1SpecularVP", 1, 4, 1, 0, 4, 608, 1},
    {1, "g_Light0PositionVP", 1, 4, 1, 0, 4, 600, 0},
    {1, "g_Light1PositionVP", 1, 4, 1, 0, 4, 600, 1},
    {1, "g_Light0HalfVP", 1, 4, 1, 0, 4, 601, 0},
    {1, "g_Light1HalfVP", 1, 4, 1, 0, 4, 601, 1},
    {1, "g_Light0DiffuseVP", 1, 4, 1, 0, 4, 602, 0},
    {1, "g_Light1DiffuseVP", 1, 4, 1, 0, 4, 602, 1},
    {1, "g_Light0AmbientVP", 1, 4, 1, 0, 4, 603, 0},
    {1, "g_Light1AmbientVP", 1, 4, 1, 0, 4, 603, 1},
    {1, "g_Light0SpecularVP", 1, 4, 1, 0, 4, 604, 0},
    {1, "g_Light1SpecularVP", 1, 4, 1, 0, 4, 604, 1},
    {1, "g_MaterialShininessVP", 1, 4, 1, 0, 4, 605, 0},
    {1, "g_clipPlane0VP", 1, 4, 1, 0, 5, 700, 0},
    {1, "g_clipPlane1VP", 1, 4, 1, 0, 5, 700, 1},
    {1, "g_clipPlane2VP", 1, 4, 1, 0, 5, 700, 2},
    {1, "g_clipPlane3VP", 1, 4, 1, 0, 5, 700, 3},
    {1, "g_clipPlane4VP", 1, 4, 1, 0, 5, 700, 4},
    {1, "g_clipPlane5VP", 1, 4, 1, 0, 5, 700, 5},
    {1, "g_LightDirVP", 1, 4, 1, 0, 0, 0, 0},
    {1, "g_ViewerPositionVP", 1, 4, 1, 0, 0, 1, 0},
    {1, "g_AmbientParameterVP", 1, 4, 1, 0, 0, 2, 0},
    {1, "g_DiffuseParameterVP", 1, 4, 1, 0, 0, 3, 0},
    {1, "g_TexScroll0VP", 1, 4, 1, 0, 0, 4, 0},
    {1, "g_TexScroll1VP", 1, 4, 1, 0, 0, 5, 0},
    {1, "g_ReflectionParamVP", 1, 4, 1, 0, 0, 6, 0},
    {1, "g_InverseCubemapViewMatrixVP", 3, 3, 1, 0, 0, 7, 0},
    {1, "g_BoneMatrixArrVP", 1, 4, 48, 0, 0, 16, 0},
    {1, "g_PlanarReflectionPlaneVP", 1, 4, 1, 0, 0, 10, 0},
    {0, "g_FogParamsFP", 1, 4, 1, 0, 3, 500, 0},
    {0, "g_FogColorFP", 1, 4, 1, 0, 3, 501, 0},
    {0, "g_LightProd0DiffuseFP", 1, 4, 1, 0, 4, 606, 0},
    {0, "g_LightProd1DiffuseFP", 1, 4, 1, 0, 4, 606, 1},
    {0, "g_LightProd0AmbientFP", 1, 4, 1, 0, 4, 607, 0},
    {0, "g_LightProd1AmbientFP", 1, 4, 1, 0, 4, 607, 1},
    {0, "g_LightProd0SpecularFP", 1, 4, 1, 0, 4, 608, 0},
    {0, "g_LightProd1SpecularFP", 1, 4, 1, 0, 4, 608, 1},
    {0, "g_TexSampler0", 0, 4, 1, 0, 6, 0, 0},
    {0, "g_TexSampler1", 0, 4, 1, 0, 6, 0, 1},
    {0, "g_TexSampler2", 0, 4, 1, 0, 6, 0, 2},
    {0, "g_TexSampler3", 0, 4, 1, 0, 6, 0, 3},
    {0, "g_TexSampler4", 0, 4, 1, 0, 6, 0, 4},
    {0, "g_TexSampler5", 0, 4, 1, 0, 6, 0, 5},
    {0, "g_TexSampler6", 0, 4, 1, 0, 6, 0, 6},
    {0, "g_TexSampler7", 0, 4, 1, 0, 6, 0, 7},
    {0, "g_TexSampler8", 0, 4, 1, 0, 6, 0, 8},
    {0, "g_TexSampler9", 0, 4, 1, 0, 6, 0, 9},
    {0, "g_TexSampler10", 0, 4, 1, 0, 6, 0, 10},
    {0, "g_TexSampler11", 0, 4, 1, 0, 6, 0, 11},
    {0, "g_TexSampler12", 0, 4, 1, 0, 6, 0, 12},
    {0, "g_TexSampler13", 0, 4, 1, 0, 6, 0, 13},
    {0, "g_TexSampler14", 0, 4, 1, 0, 6, 0, 14},
    {0, "g_TexSampler15", 0, 4, 1, 0, 6, 0, 15},
    {0, "g_Effects_TextTransformFP", 1, 4, 1, 0, 0, 0, 0},
    {0, "g_Effects_ExpectedLumFP", 1, 4, 1, 0, 0, 1, 0},
    {0, "g_BlurAmtAndExposureFP", 1, 4, 1, 0, 0, 2, 0},
    {0, "g_TimeStepFP", 1, 4, 1, 0, 0, 3, 0},
    {0, "g_Effects_DofParam2FP", 1, 4, 1, 0, 0, 4, 0},
    {0, "g_Effects_DofProjectFP", 1, 4, 1, 0, 0, 5, 0},
    {0, "g_Effects_DesaturateParamFP", 1, 4, 1, 0, 0, 6, 0},
    {0, "g_Effects_GfxPerfTestParam0FP", 1, 4, 1, 0, 0, 7, 0},
    {0, "g_Effects_GfxPerfTestParam1FP", 1, 4, 1, 0, 0, 8, 0},
    {0, "g_Effects_GfxPerfTestParam2FP", 1, 4, 1, 0, 0, 9, 0},
    {0, "g_AmbientColorFP", 1, 4, 1, 0, 0, 10, 0},
    {0, "g_DiffuseColorFP", 1, 4, 1, 0, 0, 11, 0},
    {0, "g_GlossParamFP", 1, 4, 1, 0, 0, 12, 0},
    {0, "g_GlowParamFP", 1, 4, 1, 0, 0, 13, 0},
    {0, "g_ConstColor0FP", 1, 4, 1, 0, 0, 14, 0},
    {0, "g_ConstColor1FP", 1, 4, 1, 0, 0, 15, 0},
    {0, "g_Specular1ColorAndExponentFP", 1, 4, 1, 0, 0, 16, 0},
    {0, "g_Specular2ColorAndExponentFP", 1, 4, 1, 0, 0, 17, 0},
    {0, "g_WaterReflectionTransformFP", 4, 4, 1, 0, 0, 18, 0},
    {0, "g_WaterRefractionTransformFP", 4, 4, 1, 0, 0, 22, 0},
    {0, "g_MiscParamFP", 1, 4, 1, 0, 0, 26, 0},
    {0, "g_Env0FP", 1, 4, 1, 0, 0, 27, 0},
    {0, "g_Env1FP", 1, 4, 1, 0, 0, 28, 0},
    {0, "g_BumpMultiFlagsFP", 1, 4, 1, 0, 0, 29, 0},
    {0, "g_LightDirFP", 1, 4, 1, 0, 0, 30, 0},
    {0, "g_ScrollScaleArrFP", 1, 4, 10, 0, 0, 31, 0},
    {0, "g_WaterRefractionParamsFP", 1, 4, 1, 0, 0, 41, 0},
    {0, "g_WaterReflectionParamsFP", 1, 4, 1, 0, 0, 42, 0},
    {0, "g_WaterFresnelParamsFP", 1, 4, 1, 0, 0, 43, 0},
    {0, "g_FresnelParamsFP", 1, 4, 1, 0, 0, 44, 0},
    {0, "g_DistortionParamsFP", 1, 4, 1, 0, 0, 45, 0},
    {0, "g_PlanarReflectionTransformFP", 4, 4, 1, 0, 0, 46, 0},
    {0, "g_InverseCubemapViewMatrixFP", 3, 3, 1, 0, 0, 50, 0},
    {0, "g_ShadowMap1MatrixFP", 4, 4, 1, 0, 1, 32, 0},
    {0, "g_ShadowMap2MatrixFP", 4, 4, 1, 0, 1, 36, 0},
    {0, "g_ShadowMap3MatrixFP", 4, 4, 1, 0, 1, 40, 0},
    {0, "g_ShadowMap4MatrixFP", 4, 4, 1, 0, 1, 44, 0},
    {0, "g_ShadowParamsFP", 1, 4, 1, 0, 0, 53, 0},
    {0, "g_ShadowSplitsFP", 1, 4, 1, 0, 0, 54, 0},
    {0, "g_ShadowParams2FP", 1, 4, 1, 0, 0, 55, 0},
    {0, "g_ShadowParams3FP", 1, 4, 1, 0, 0, 56, 0},
    {0, "g_NewFeatureFP", 1, 4, 1, 0, 0, 57, 0},
    {0, "g_TestFlagsFP", 1, 4, 1, 0, 0, 58, 0},
    {0, "g_DebugEnableFlagSetsFP", 1, 4, 1, 0, 0, 59, 0},
    {0, "g_DebugDisabledColorFP", 1, 4, 1, 0, 0, 60, 0},
};

// Exact, case-sensitive match over the whole table. The result points into the table itself and
// stays valid; an unknown name gives null, which WCW_SetProgramParam ignores but wcwParamStorage
// does not check for.
const ShaderParam* wcwFindParam(const char* name) {
    for (const ShaderParam& row : ShaderParamTable)
        if (std::strcmp(row.name, name) == 0) return &row;
    return nullptr;
}

// Two passes: the first gives each row its offset as a running sum per (kind, bank) and totals the
// sizes, the second allocates. Calling it again puts all stored values back to their start.
void wcwInitParamStores() {
    int floats[2][kBanks] = {};
    int registers[2][kBanks] = {};
    for (ShaderParam& row : ShaderParamTable) {
        // Offsets are in floats and unrelated to register numbers. In the vertex bank 0 seven
        // vectors take 28 floats and the 3x3 matrix 9 more, so g_BoneMatrixArrVP starts at float
        // 37 although its first register is 16.
        row.offset = floats[row.kind][row.bank];
        floats[row.kind][row.bank] += rowFloats(row);
        registers[row.kind][row.bank] += rowRegisters(row);
    }
    for (int kind = 0; kind < 2; ++kind)
        for (int bank = 0; bank < kBanks; ++bank) {
            g_stores[kind][bank].values.assign(std::size_t(floats[kind][bank]), 0.0f);
            g_stores[kind][bank].valid.assign(std::size_t(registers[kind][bank]) * 2, 0);
        }
    // Must be set before the loop below: wcwMatrixStore goes through wcwParamStorage and
    // ensureStores, which would call this function again without end. The derived matrices, such
    // as g_ModelViewProjection, are not in that loop and start as zeros.
    g_ready = true;
    // The matrices start as the identity.
    for (int m = kWcwModelView; m < kWcwTexture0 + kWcwTexUnits; ++m)
        std::memcpy(wcwMatrixStore(m), kIdentity, sizeof kIdentity);
}

float* wcwParamStorage(const ShaderParam* row) {
    // Has to come before row->offset is read, since offsets are zero until the stores are set up.
    ensureStores();
    // Points into the shared store, so writing past the row's own floats changes the next row. A
    // sampler row has no floats behind its pointer.
    return g_stores[row->kind][row->bank].values.data() + row->offset;
}

float* wcwMatrixStore(int which) {
    static const ShaderParam* rows[kWcwTexture0 + kWcwTexUnits] = {};
    // The rows are looked up by name once and kept. kWcwModelView is 0, so an empty first entry
    // means the lookup has not run yet.
    if (!rows[0]) {
        rows[kWcwModelView] = wcwFindParam("g_ModelViewMatrix");
        rows[kWcwProjection] = wcwFindParam("g_ProjectionMatrix");
        rows[kWcwColor] = wcwFindParam("g_ColorMatrix");
        const ShaderParam* tex0 = wcwFindParam("g_TextureMatrix0");
        // The table holds sixteen texture matrix rows followed by g_ColorMatrix, so kWcwTexUnits
        // must not exceed 16.
        for (int unit = 0; unit < kWcwTexUnits; ++unit) rows[kWcwTexture0 + unit] = tex0 + unit;
    }
    // which is not checked; it must be below kWcwTexture0 + kWcwTexUnits.
    return wcwParamStorage(rows[which]);
}

// Zeroes only the valid bytes. The values, the matrices among them, keep what they held;
// wcwInitParamStores is the one that resets those.
void wcwClearParamStores() {
    ensureStores();
    for (auto& kind : g_stores)
        for (Store& store : kind) std::fill(store.valid.begin(), store.valid.end(), uint8_t(0));
}

// count is in registers, so values must hold 4 * count floats. Local parameters belong to the
// program bound to target at the time of the call, so another program needs its own upload.
void WCW_UploadLocalParams(GLenum target, const float* values, int first, int count) {
    if (gl().extensionSupported && gl().extensionSupported("GL_EXT_gpu_program_parameters")) {
        gl().ProgramLocalParameters4fvEXT(target, GLuint(first), count, values);
        return;
    }
    // Without the extension each register takes its own call: first 18 and count 4 fill 18 to 21,
    // the last from values + 12.
    for (int i = 0; i < count; ++i) gl().ProgramLocalParameter4fvARB(target, GLuint(first + i), values + 4 * i);
}

// Same register arithmetic as WCW_UploadLocalParams, but environment parameters are shared by all
// programs of the target and outlive a change of the bound program.
void WCW_UploadEnvParams(GLenum target, const float* values, int first, int count) {
    if (gl().extensionSupported && gl().extensionSupported("GL_EXT_gpu_program_parameters")) {
        gl().ProgramEnvParameters4fvEXT(target, GLuint(first), count, values);
        return;
    }
    for (int i = 0; i < count; ++i) gl().ProgramEnvParameter4fvARB(target, GLuint(first + i), values + 4 * i);
}

// Goes straight to GL and leaves the stores alone, so wcwParamStorage does not show the value.
void WCW_SetEnvParam(int slot, const float values[4]) {
    // The Cg layer, once it exists, takes environment parameters the same way.
    gl().ProgramEnvParameter4fvARB(GL_VERTEX_PROGRAM_ARB, GLuint(slot), values);
}

// Keeps a copy in the row's store, then uploads from the caller's array. count is in registers and
// is not limited for the upload, so it must not exceed the row's own registers.
void WCW_SetProgramParam(const float* values, int count, const ShaderParam* row) {
    if (!row || !values || count <= 0) return;
    const GLenum target = row->kind == 1 ? GLenum(GL_VERTEX_PROGRAM_ARB) : GLenum(GL_FRAGMENT_PROGRAM_ARB);
    // Registers take four floats each; a 3x3 row still fills whole registers.
    float* store = wcwParamStorage(row);
    const int floats = rowFloats(*row);
    // The smaller size wins, so the copy stays inside the row: 3 registers offer 12 floats, but a
    // 3x3 row takes 9. A short count on an array row replaces its beginning and leaves the rest as
    // it was.
    std::memcpy(store, values, sizeof(float) * std::size_t(count * 4 < floats ? count * 4 : floats));
    const bool cg = VTR_HOOK_INSTALLED(rtHooks(), shaderMode) && rtHooks().shaderMode() != 0;
    // A non-zero shader mode is tested before the bank, so it sends the row to environment
    // registers whatever its bank. An uninstalled hook counts as mode zero.
    if (cg) {
        WCW_UploadEnvParams(target, values, row->source, count);
    } else if (row->bank == 0) {
        WCW_UploadLocalParams(target, values, row->source, count);
    }
    // Tracked rows take their values from GL's own state and are never uploaded.
}

// row is the first register here, not a table row. Each three floats are padded with a zero
// because GL reads four per register; passing m + 6 directly would read beyond the nine floats.
void WCW_UploadEnvMatrix3(int row, const float m[9]) {
    for (int i = 0; i < 3; ++i) {
        const float reg[4] = {m[i * 3], m[i * 3 + 1], m[i * 3 + 2], 0.0f};
        gl().ProgramEnvParameter4fvARB(GL_VERTEX_PROGRAM_ARB, GLuint(row + i), reg);
    }
}
