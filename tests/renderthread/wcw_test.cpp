// The GL state cache: what reaches GL and what it skips.
#include "rtfixture.h"

#include "renderthread/rdrcmd.h"
#include "renderthread/rtdispatch.h"
#include "renderthread/rtframe.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

using rttest::RecordingGl;

class Cache : public RecordingGl {};

TEST_F(Cache, TheOffPairDisablesBlendingWithoutABlendFunction) {
    WCW_BlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    rec_.clear();
    WCW_BlendFunc(GL_ZERO, GL_ONE);
    EXPECT_EQ(calls(kPlatGl_BlendFunc), 0u);
    ASSERT_NE(rec_.last(kPlatGl_Disable), nullptr);
    EXPECT_EQ(rec_.last(kPlatGl_Disable)->args[0], GL_BLEND);
    WCW_BlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);  // same factors: only enabled again
    EXPECT_EQ(calls(kPlatGl_BlendFunc), 0u);
    EXPECT_EQ(calls(kPlatGl_Enable), 1u);
}

TEST_F(Cache, BlendStackPushesPopsAndLocks) {
    WCW_SetBlendBase(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    WCW_PushBlendFunc(GL_ONE, GL_SRC_ALPHA);
    WCW_LockBlendFunc(1);
    WCW_PushBlendFunc(GL_ONE, GL_ONE);  // locked: nothing
    WCW_PopBlendFunc();
    EXPECT_EQ(rec_.last(kPlatGl_BlendFunc)->args[1], GL_ONE);
    WCW_LockBlendFunc(0);
    WCW_PopBlendFunc();
    EXPECT_EQ(rec_.last(kPlatGl_BlendFunc)->args[1], GL_ONE_MINUS_SRC_ALPHA);
    rec_.clear();
    WCW_PopBlendFunc();  // at the base: nothing
    EXPECT_EQ(rec_.total, 0u);
}

TEST_F(Cache, AfterAResetTheFirstValuesReachGl) {
    WCW_DepthMask(GL_TRUE);
    WCW_TexLodBias(0, -0.5f);
    WCW_Color4ub(1, 2, 3, 4);
    WCW_ResetState();
    rec_.clear();
    WCW_DepthMask(GL_TRUE);
    WCW_TexLodBias(0, -0.5f);
    WCW_Color4ub(1, 2, 3, 4);
    EXPECT_EQ(calls(kPlatGl_DepthMask), 1u);
    EXPECT_EQ(calls(kPlatGl_TexEnvf), 1u);
    EXPECT_EQ(calls(kPlatGl_Color4ub), 1u);
    WCW_DepthMask(GL_TRUE);
    WCW_TexLodBias(0, -0.5f);
    WCW_Color4ub(1, 2, 3, 4);
    EXPECT_EQ(rec_.count(kPlatGl_DepthMask) + rec_.count(kPlatGl_TexEnvf) + rec_.count(kPlatGl_Color4ub), 3u);
    // The reset colour is 0,0,0,0 itself: asking for it is skipped.
    WCW_ResetState();
    rec_.clear();
    WCW_Color4ub(0, 0, 0, 0);
    EXPECT_EQ(calls(kPlatGl_Color4ub), 0u);
}

TEST_F(Cache, LodBiasAddsTheSettingAndClampsAtZero) {
    const float setting = 1.0f;
    RtSettings s{};
    s.texLodBias = &setting;
    rtSetSettings(s);
    WCW_TexLodBias(0, -0.5f);
    EXPECT_FLOAT_EQ(float(rec_.last(kPlatGl_TexEnvf)->args[2]), 0.0f);
    WCW_TexLodBias(1, -2.0f);
    EXPECT_FLOAT_EQ(float(rec_.last(kPlatGl_TexEnvf)->args[2]), -1.0f);
    WCW_TexLodBias(2, -9.0f);  // -8 or less is used unchanged
    EXPECT_FLOAT_EQ(float(rec_.last(kPlatGl_TexEnvf)->args[2]), -9.0f);
}

TEST_F(Cache, ARepeatedBufferBindIsOneCallAndANewOneForgetsPointers) {
    rdr_caps.rdrCapsFlags |= kRdrCapsVbo;
    WCW_BindBuffer(7, GL_ARRAY_BUFFER_ARB);
    WCW_BindBuffer(7, GL_ARRAY_BUFFER_ARB);
    EXPECT_EQ(calls(kPlatGl_BindBufferARB), 1u);
    const void* offset = reinterpret_cast<const void*>(16);
    WCW_VertexPointer(offset, 3, 32);
    WCW_VertexPointer(offset, 3, 32);
    EXPECT_EQ(calls(kPlatGl_VertexPointer), 1u);
    WCW_BindBuffer(8, GL_ARRAY_BUFFER_ARB);
    WCW_VertexPointer(offset, 3, 32);
    EXPECT_EQ(calls(kPlatGl_VertexPointer), 2u);
    EXPECT_EQ(calls(kPlatGl_BindBufferARB), 2u);
}

TEST_F(Cache, ClientMemoryPointersAreAlwaysSentAgain) {
    float vertices[6] = {};
    WCW_VertexPointer(vertices, 3, 0);
    WCW_VertexPointer(vertices, 3, 0);
    EXPECT_EQ(calls(kPlatGl_VertexPointer), 2u);
}

TEST_F(Cache, FogInTheProgramRestoresTheExactDistances) {
    rdr_caps.chip = kRdrChipArbVp | kRdrChipArbFp;
    WCW_EnableFog(1);
    WCW_Fogf(GL_FOG_START, 120.0f);
    WCW_Fogf(GL_FOG_END, 900.0f);
    WCW_EnableFog(0);
    EXPECT_FLOAT_EQ(wcwCurrentFog()->start, 1000000.0f);
    WCW_Fogf(GL_FOG_START, 150.0f);  // while off: only remembered
    WCW_EnableFog(1);
    EXPECT_FLOAT_EQ(wcwCurrentFog()->start, 150.0f);
    EXPECT_FLOAT_EQ(wcwCurrentFog()->end, 900.0f);
    EXPECT_EQ(calls(kPlatGl_Enable), 1u);  // GL_FOG on once, never off
    EXPECT_EQ(calls(kPlatGl_Disable), 0u);
}

TEST_F(Cache, FogSettingsKeepFogOff) {
    const int32_t on = 1;
    RtSettings s{};
    s.noFog = &on;
    rtSetSettings(s);
    WCW_EnableFog(1);
    EXPECT_EQ(wcwCurrentFog()->enabled, 0);
    EXPECT_EQ(calls(kPlatGl_Enable), 0u);
}

TEST_F(Cache, TheFifthPushOverflowsAndAPopAtZeroUnderflows) {
    for (int i = 0; i < 4; ++i) WCW_PushFog();
    EXPECT_EQ(wcwFogOverflows(), 0);
    WCW_PushFog();
    EXPECT_EQ(wcwFogOverflows(), 1);
    for (int i = 0; i < 5; ++i) WCW_PopFog();
    EXPECT_EQ(wcwFogUnderflows(), 0);
    WCW_PopFog();
    EXPECT_EQ(wcwFogUnderflows(), 1);
}

TEST_F(Cache, FixedFunctionLightsAreFourTimesBrighter) {
    const float diffuse[4] = {0.1f, 0.2f, 0.25f, 0.5f};
    struct Row {
        uint32_t chip;
        float scale;
    } rows[] = {{0, 4.0f}, {kRdrChipArbVp, 1.0f}};
    for (const Row& row : rows) {
        wcwResetAll();
        rdr_caps.chip = row.chip;
        rec_.clear();
        WCW_Lightfv(GL_DIFFUSE, diffuse);
        ASSERT_EQ(calls(kPlatGl_Lightfv), 1u);
        // Lightfv records the pointer it was handed: what was sent is the cache's copy.
        WCW_Lightfv(GL_DIFFUSE, diffuse);
        EXPECT_EQ(calls(kPlatGl_Lightfv), 1u);
    }
    // The values themselves, through a backing that keeps them.
    static float sent[4];
    rec_.backing.Lightfv = [](GLenum, GLenum, const GLfloat* v) { std::memcpy(sent, v, sizeof sent); };
    wcwResetAll();
    rdr_caps.chip = 0;
    WCW_Lightfv(GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(sent[0], 0.4f);
    EXPECT_FLOAT_EQ(sent[1], 0.8f);
    EXPECT_FLOAT_EQ(sent[2], 1.0f);
    EXPECT_FLOAT_EQ(sent[3], 0.5f);
}

TEST_F(Cache, AttributeArraySlotsReachOnlyAPathThatHasThem) {
    // Slot 0 is generic attribute 1 on the vertex-program path and the NV array elsewhere; a
    // card with neither has no such array, and naming it would raise GL_INVALID_ENUM.
    struct Row {
        const char* what;
        uint32_t chip;
        uint64_t clientStateCalls, attribArrayCalls;
    } rows[] = {
        {"texture environment", kRdrChipTexEnvCombine, 0, 0},
        {"no capability bits", 0, 0, 0},
        {"ARB vertex programs", kRdrChipArbVp, 0, 2},
        {"NV1X", kRdrChipNv1x | kRdrChipArbVp, 2, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        rdr_caps.chip = row.chip;
        rec_.clear();
        WCW_EnableArray(0);
        WCW_DisableArray(0);
        EXPECT_EQ(calls(kPlatGl_EnableClientState) + calls(kPlatGl_DisableClientState), row.clientStateCalls);
        EXPECT_EQ(calls(kPlatGl_EnableVertexAttribArrayARB) + calls(kPlatGl_DisableVertexAttribArrayARB),
                  row.attribArrayCalls);
        // The vertex array is there on every path.
        rec_.clear();
        WCW_EnableArray(kWcwArrayVertex);
        EXPECT_EQ(calls(kPlatGl_EnableClientState), 1u);
    }
}

TEST_F(Cache, FewerClipPlanesDisableTheRest) {
    const float planes[5][4] = {{0, 1, 0, 1}, {1, 0, 0, 2}, {0, 0, 1, 3}, {1, 1, 0, 0}, {0, 1, 1, 0}};
    WCW_SetClipPlanes(5, planes);
    rec_.clear();
    WCW_SetClipPlanes(2, planes);
    std::vector<int> disabled;
    for (const PlatGlCall& c : rec_.calls)
        if (c.entry == kPlatGl_Disable) disabled.push_back(int(c.args[0]) - GL_CLIP_PLANE0);
    EXPECT_EQ(disabled, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(wcwClipPlaneCount(), 2);
}

TEST_F(Cache, ClipPlanesMoveIntoViewSpace) {
    // A view that moves the world 5 down: the plane y = -1 (0, 1, 0, 1) becomes y = -6.
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -5, 0, 1};
    WCW_LoadModelView(view);
    const float plane[1][4] = {{0, 1, 0, 1}};
    WCW_SetClipPlanes(1, plane);
    const double* p = wcwClipPlane(0);
    EXPECT_DOUBLE_EQ(p[1], 1.0);
    EXPECT_DOUBLE_EQ(p[3], 6.0);
}

// The oblique projection puts the near plane on the first clip plane: every point of the plane
// lands at depth -1 after the divide. Both orientations of the plane give the same projection.
TEST_F(Cache, TheObliqueProjectionClipsAtTheFirstPlane) {
    // A frustum of near 1 and far 100 looking down -Z, the view at the origin.
    const float n = 1.0f, f = 100.0f;
    const float frustum[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -(f + n) / (f - n), -1, 0, 0, -2 * f * n / (f - n), 0};
    std::memcpy(rtState().savedProjection, frustum, sizeof frustum);
    WCW_LoadModelViewIdentity();
    rdr_caps.rdrCapsFlags &= ~kRdrCapsNvClipPlanes;
    rtState().passType = 7;
    struct Row {
        float plane[4];
        int mode;
    } rows[] = {{{0, 1, 0, 2}, 2}, {{0, -1, 0, -2}, 2}, {{0, 1, 0, 2}, 1}};  // y = -2 both ways
    for (const Row& row : rows) {
        rtState().projectionClipMode = row.mode;
        rec_.clear();
        const float planes[1][4] = {{row.plane[0], row.plane[1], row.plane[2], row.plane[3]}};
        WCW_SetClipPlanes(1, planes);
        const float* m = wcwObliqueProjection();
        const float onPlane[][3] = {{0, -2, -3}, {4, -2, -50}, {-7, -2, -90}};
        for (const auto& p : onPlane) {
            const double z = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
            const double w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
            EXPECT_NEAR(z / w, -1.0, 1e-5) << "plane w " << row.plane[3];
        }
        // Only the "all" mode loads it; the skinned-model drawing loads it itself otherwise.
        const bool loaded = std::memcmp(wcwProjection(), m, 16 * sizeof(float)) == 0;
        EXPECT_EQ(loaded, row.mode == 2);
        WCW_LoadProjection(frustum);
        WCW_SetClipPlanes(0, planes);
    }
    // A card whose vertex profile clips with the user planes keeps the plain projection.
    rdr_caps.rdrCapsFlags |= kRdrCapsNvClipPlanes;
    rtState().projectionClipMode = 2;
    const float planes[1][4] = {{0, 1, 0, 2}};
    WCW_SetClipPlanes(1, planes);
    EXPECT_EQ(std::memcmp(wcwProjection(), frustum, sizeof frustum), 0);
    WCW_SetClipPlanes(0, planes);
    rdr_caps.rdrCapsFlags &= ~kRdrCapsNvClipPlanes;
    // Outside the reflection pass no oblique projection is built.
    rtState().passType = 0;
    float before[16];
    std::memcpy(before, wcwObliqueProjection(), sizeof before);
    const float other[1][4] = {{1, 0, 0, 3}};
    WCW_SetClipPlanes(1, other);
    EXPECT_EQ(std::memcmp(before, wcwObliqueProjection(), sizeof before), 0);
}

TEST_F(Cache, TexEnvColourGoesWhereThePathKeepsIt) {
    const float c[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    struct Row {
        uint32_t chip;
        int entry;
    } rows[] = {{kRdrChipArbVp | kRdrChipArbFp, kPlatGl_ProgramEnvParameter4fvARB},
                {kRdrChipNv1x, kPlatGl_CombinerParameterfvNV},
                {kRdrChipR200, kPlatGl_SetFragmentShaderConstantATI},
                {kRdrChipTexEnvCombine, kPlatGl_TexEnvfv}};
    for (const Row& row : rows) {
        wcwResetAll();
        rdr_caps.chip = row.chip;
        rec_.clear();
        WCW_TexEnvColor(0, c);
        WCW_TexEnvColor(0, c);
        EXPECT_EQ(calls(row.entry), 1u) << "path " << row.chip;
        EXPECT_TRUE(wcwTakeTexEnvChanged());
    }
    // Fixed function keeps only unit 0's colour.
    rec_.clear();
    WCW_TexEnvColor(1, c);
    EXPECT_EQ(calls(kPlatGl_TexEnvfv), 0u);
    // The programs read unit 0's colour as c3 and unit 1's as c4.
    const float d[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (const Row& row : {rows[0], rows[2]}) {
        wcwResetAll();
        rdr_caps.chip = row.chip;
        for (int unit = 0; unit < 2; ++unit) {
            rec_.clear();
            WCW_TexEnvColor(unit, d);
            const PlatGlCall* call = rec_.last(row.entry);
            ASSERT_NE(call, nullptr) << "path " << row.chip;
            const double want = row.chip == kRdrChipR200 ? double(GL_CON_3_ATI + unit) : double(27 + unit);
            EXPECT_EQ(call->args[row.chip == kRdrChipR200 ? 0 : 1], want) << "path " << row.chip << " unit " << unit;
        }
    }
}

// In a Cg mode the programs read units 0 and 1 as the named material colours (fragment
// environment registers 14 and 15); a material that loaded its own colours there is undone by
// the next draw's colours even when the cache already holds them.
TEST_F(Cache, CgModesLoadTheTexEnvColoursIntoTheMaterialColourRows) {
    static int mode = 1;
    RtHooks hooks = rtHooks();
    hooks.shaderMode = [] { return mode; };
    rtSetHooks(hooks);
    struct EnvWrite {
        int reg;
        std::array<float, 4> value;
    };
    static std::vector<EnvWrite> writes;
    rec_.backing.ProgramEnvParameter4fvARB = [](GLenum target, GLuint reg, const GLfloat* v) {
        if (target == GL_FRAGMENT_PROGRAM_ARB) writes.push_back({int(reg), {v[0], v[1], v[2], v[3]}});
    };
    auto envWrites = [](int reg) {
        std::vector<std::array<float, 4>> out;
        for (const EnvWrite& w : writes)
            if (w.reg == reg) out.push_back(w.value);
        return out;
    };
    const float tint1[4] = {0.75f, 0.25f, 0.5f, 0.5f}, tint2[4] = {0.125f, 0.5f, 1.0f, 1.0f};
    const std::array<float, 4> want1 = {0.75f, 0.25f, 0.5f, 0.5f}, want2 = {0.125f, 0.5f, 1.0f, 1.0f};
    wcwResetAll();
    rdr_caps.chip = kRdrChipArbVp | kRdrChipArbFp;
    writes.clear();
    WCW_TexEnvColor(0, tint1);
    WCW_TexEnvColor(1, tint2);
    WCW_TexEnvColor(2, tint2);  // no row of its own
    EXPECT_EQ(envWrites(14), (std::vector<std::array<float, 4>>{want1}));
    EXPECT_EQ(envWrites(15), (std::vector<std::array<float, 4>>{want2}));
    EXPECT_EQ(envWrites(27).size(), 1u);  // the assembly set's register still follows
    EXPECT_EQ(envWrites(16).size(), 0u);
    // Unchanged: nothing.
    rec_.clear();
    WCW_TexEnvColor(0, tint1);
    EXPECT_EQ(rec_.total, 0u);
    // A material's own colour in the row: the same tint goes back.
    const float own[4] = {1, 0, 0, 1};
    WCW_SetProgramParam(own, 1, wcwFindParam("g_ConstColor0FP"));
    writes.clear();
    WCW_TexEnvColor(0, tint1);
    EXPECT_EQ(envWrites(14), (std::vector<std::array<float, 4>>{want1}));
    EXPECT_EQ(envWrites(27).size(), 0u);
    // The assembly mode and cards without fragment programs keep no such rows.
    for (uint32_t chip : {kRdrChipArbVp | kRdrChipArbFp, kRdrChipNv1x}) {
        mode = chip == kRdrChipNv1x ? 1 : 0;
        wcwResetAll();
        rdr_caps.chip = chip;
        writes.clear();
        WCW_TexEnvColor(0, tint1);
        EXPECT_EQ(envWrites(14).size(), 0u) << chip;
    }
    mode = 1;
}

TEST_F(Cache, LightingLockHoldsTheRequest) {
    WCW_SetLighting(1);
    WCW_LockLighting();
    EXPECT_EQ(rec_.last(kPlatGl_Disable)->args[0], GL_LIGHTING);
    rec_.clear();
    WCW_SetLighting(0);
    WCW_SetLighting(1);
    EXPECT_EQ(rec_.total, 0u);
    WCW_UnlockLighting();
    EXPECT_EQ(rec_.last(kPlatGl_Enable)->args[0], GL_LIGHTING);
}

TEST_F(Cache, TextureBindsCompareNameAndTarget) {
    WCW_BindTexture(1, 5, GL_TEXTURE_2D);
    WCW_BindTexture(1, 5, GL_TEXTURE_2D);
    WCW_BindTexture(1, 5, GL_TEXTURE_CUBE_MAP_ARB);
    EXPECT_EQ(calls(kPlatGl_BindTexture), 2u);
    EXPECT_EQ(calls(kPlatGl_ActiveTextureARB), 1u);
    rec_.clear();
    WCW_BindTextureIfUnit(9, GL_TEXTURE_2D, 3);  // beyond the card's 8 units
    WCW_EnableTexTarget(9, GL_TEXTURE_2D);
    EXPECT_EQ(rec_.total, 0u);
}

TEST_F(Cache, ErrorsAreReportedWithTheirNames) {
    struct Row {
        GLenum code;
        const char* name;
    } rows[] = {{0x500, "GL_INVALID_ENUM"}, {0x505, "GL_OUT_OF_MEMORY"}, {0x8CDD, "GL_FRAMEBUFFER_UNSUPPORTED_EXT"},
                {0x506, "GL_INVALID_FRAMEBUFFER_OPERATION"}, {0x1234, "Unknown"}};
    for (const Row& row : rows) EXPECT_STREQ(wcwErrorName(row.code), row.name);
    static GLenum pending = 0x502;
    rec_.backing.GetError = [] {
        GLenum e = pending;
        pending = 0;
        return e;
    };
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    WCW_CheckErrors("rtmodel.cpp", 42);
    std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("GL! rtmodel.cpp:42 (0x502) GL_INVALID_OPERATION"), std::string::npos) << out;

    // The Cg layer's stored error is reported once, with the layer's text.
    rec_.backing.contextCurrent = [] { return true; };
    wcwSetCgError(0x3, "The program could not load.");
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    WCW_CheckErrors("rtshader.cpp", 7);
    WCW_CheckErrors("rtshader.cpp", 8);
    out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("CG! rtshader.cpp:7 (0x3) The program could not load."), std::string::npos) << out;
    EXPECT_EQ(out.find("rtshader.cpp:8"), std::string::npos) << out;
}

// What GL holds when the cache reads it back is what the cache then skips.
TEST_F(Cache, ReadingTheStateBackTakesGlsBindingsAndBlend) {
    rec_.backing.IsEnabled = [](GLenum cap) -> GLboolean { return cap == GL_TEXTURE_2D || cap == GL_BLEND; };
    rec_.backing.GetIntegerv = [](GLenum name, GLint* out) {
        switch (name) {
        case GL_ACTIVE_TEXTURE_ARB: case GL_CLIENT_ACTIVE_TEXTURE_ARB: *out = GL_TEXTURE0_ARB; break;
        case GL_TEXTURE_BINDING_2D: *out = 7; break;
        case GL_BLEND_SRC: *out = GL_SRC_ALPHA; break;
        case GL_BLEND_DST: *out = GL_ONE_MINUS_SRC_ALPHA; break;
        default: *out = 0; break;
        }
    };
    WCW_ReadState();
    rec_.clear();
    WCW_BindTexture(0, 7, GL_TEXTURE_2D);
    WCW_SetBlendBase(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    EXPECT_EQ(calls(kPlatGl_BindTexture), 0u);
    EXPECT_EQ(calls(kPlatGl_BlendFunc), 0u);
    WCW_BindTexture(0, 8, GL_TEXTURE_2D);
    EXPECT_EQ(calls(kPlatGl_BindTexture), 1u);
}

// The sun is light 0 at the direction and light 1 opposite it, placed through the view's
// rotation; shininess reaches GL as an integer.
TEST_F(Cache, TheSunLightsBothWaysAndShininessIsWhole) {
    static std::vector<std::array<float, 4>> positions;
    positions.clear();
    rec_.backing.Lightfv = [](GLenum light, GLenum parameter, const GLfloat* v) {
        if (parameter == GL_POSITION) positions.push_back({v[0], v[1], v[2], v[3]});
        (void)light;
    };
    const float direction[4] = {0.0f, 0.6f, 0.8f, 0.0f};
    WCW_SetSunLight(direction, nullptr);
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions[0], (std::array<float, 4>{0.0f, 0.6f, 0.8f, 0.0f}));
    EXPECT_EQ(positions[1], (std::array<float, 4>{-0.0f, -0.6f, -0.8f, 0.0f}));
    positions.clear();
    WCW_ResetSunLight();
    WCW_ResetSunLight();  // already the default: nothing sent
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions[0], (std::array<float, 4>{kWcwDefaultSun[0], kWcwDefaultSun[1], kWcwDefaultSun[2], 0.0f}));

    const float shininess[4] = {12.7f, 0, 0, 0};
    WCW_Materialfv(GL_SHININESS, shininess);
    ASSERT_NE(rec_.last(kPlatGl_Materiali), nullptr);
    EXPECT_EQ(rec_.last(kPlatGl_Materiali)->args[2], 12.0);
    EXPECT_EQ(calls(kPlatGl_Materialfv), 0u);
}

TEST_F(Cache, TheParameterTableHasItsTellingRows) {
    int count = 0;
    for (const ShaderParam& row : ShaderParamTable) count += row.name ? 1 : 0;
    EXPECT_EQ(count, kShaderParamCount);
    wcwInitParamStores();
    const ShaderParam* bones = wcwFindParam("g_BoneMatrixArrVP");
    ASSERT_NE(bones, nullptr);
    EXPECT_EQ(bones->bank, 0);
    EXPECT_EQ(bones->source, 16);
    EXPECT_EQ(bones->arrayLength, 48);
    const int env[] = {32, 36, 40, 44};
    for (int i = 0; i < 4; ++i) {
        const ShaderParam* m = wcwFindParam(("g_ShadowMap" + std::to_string(i + 1) + "MatrixFP").c_str());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->bank, 1);
        EXPECT_EQ(m->source, env[i]);
        EXPECT_EQ(m->rows, 4);
    }
    const ShaderParam* fog = wcwFindParam("g_FogParamsFP");
    EXPECT_EQ(fog->bank, 3);
    EXPECT_EQ(fog->source, 500);
    EXPECT_EQ(wcwFindParam("g_TexSampler5")->bank, 6);
    EXPECT_EQ(wcwFindParam("g_TexSampler5")->index, 5);
    // The matrix caches are the rows' storage.
    const float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    WCW_LoadModelView(m);
    EXPECT_EQ(std::memcmp(wcwParamStorage(wcwFindParam("g_ModelViewMatrix")), m, sizeof m), 0);
    // Tracked rows are never uploaded; local rows are.
    rec_.clear();
    WCW_SetProgramParam(m, 4, wcwFindParam("g_ModelViewMatrix"));
    EXPECT_EQ(rec_.total, 0u);
    WCW_SetProgramParam(m, 1, wcwFindParam("g_LightDirVP"));
    EXPECT_EQ(calls(kPlatGl_ProgramLocalParameter4fvARB), 1u);
}

// Render command 53: mode 1 writes the reference where drawn, mode 2 counts; the test always
// passes. Off disables the stencil test.
TEST_F(Cache, TheStencilCommandWritesOrCountsWhereDrawn) {
    struct Row {
        RtStencilCmd cmd;
        GLenum pass;
    } rows[] = {{{1, 1, 5}, GL_REPLACE}, {{1, 2, 0}, GL_INCR}};
    for (const Row& row : rows) {
        rec_.clear();
        RtStencilCmd c = row.cmd;
        rtDispatchCommand(RDRCMD_SET_STENCIL, &c);
        ASSERT_NE(rec_.last(kPlatGl_StencilFunc), nullptr);
        EXPECT_EQ(rec_.last(kPlatGl_StencilFunc)->args[0], GL_ALWAYS);
        EXPECT_EQ(rec_.last(kPlatGl_StencilFunc)->args[1], row.cmd.reference);
        ASSERT_NE(rec_.last(kPlatGl_StencilOp), nullptr);
        EXPECT_EQ(rec_.last(kPlatGl_StencilOp)->args[2], row.pass);
    }
    RtStencilCmd off{0, 0, 0};
    rec_.clear();
    rtDispatchCommand(RDRCMD_SET_STENCIL, &off);
    ASSERT_NE(rec_.last(kPlatGl_Disable), nullptr);
    EXPECT_EQ(rec_.last(kPlatGl_Disable)->args[0], GL_STENCIL_TEST);
}

// Render command 19 deletes the buffer it names and takes its size off the video memory in use.
TEST_F(Cache, TheBufferFreeCommandDeletesTheNamedBuffer) {
    static std::vector<GLuint> deleted;
    deleted.clear();
    rec_.backing.DeleteBuffersARB = [](GLsizei n, const GLuint* names) { deleted.insert(deleted.end(), names, names + n); };
    GLuint name = 9;
    rdrCreateQueue(64);
    rdrSetThreaded(false);
    rdrQueueFreeVbo(&name);
    EXPECT_EQ(deleted, (std::vector<GLuint>{9}));
    EXPECT_EQ(calls(kPlatGl_GetBufferParameterivARB), 1u);
    GLuint none = 0;
    rdrQueueFreeVbo(&none);  // no buffer: nothing to delete
    EXPECT_EQ(deleted.size(), 1u);
}

}  // namespace
