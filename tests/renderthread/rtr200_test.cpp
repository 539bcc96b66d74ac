// The ATI fragment programs on the recording GL table, run through a small evaluator of the
// recorded instructions; the blend-mode binds of those cards; the two colour curves.
#include "renderthread/rtblend.h"
#include "renderthread/rtr200.h"
#include "renderthread/rtshadersets.h"
#include "r200reference.h"
#include "rtfixture.h"

#include <algorithm>
#include <array>
#include <map>

namespace {

using Vec = std::array<float, 4>;

// One fragment: what the texture units sample, the interpolated colours and the constants.
struct Fragment {
    // One entry per texture unit. It stands for the texel when a program samples the unit and for
    // the coordinate when the program passes it through.
    Vec tex[6] = {};
    Vec prim{}, sec{};
    Vec con[8] = {};
};

// Replays a recorded program (the calls between Begin and End) for one fragment.
class AtiEvaluator {
public:
    // Only a reference is kept, so the fragment must outlive the evaluator.
    explicit AtiEvaluator(const Fragment& f) : f_(f) {}

    // Executes the calls in the index range in order. The fragment's colour is what is left in
    // register 0, limited to 0..1 as the framebuffer would store it. Registers are not cleared
    // here, so each run needs a new evaluator; an empty range gives all zeros.
    Vec run(const std::vector<PlatGlCall>& calls, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) step(calls[i]);
        Vec out = reg_[0];
        for (float& v : out) v = std::clamp(v, 0.0f, 1.0f);
        return out;
    }

private:
    static GLuint u(const PlatGlCall& c, int i) { return GLuint(c.args[i]); }

    // The range tests rely on the register and constant names being consecutive enum values. A
    // source outside the four kinds fails the test and reads as zero.
    Vec source(GLuint r) const {
        if (r >= GL_REG_0_ATI && r <= GL_REG_5_ATI) return reg_[r - GL_REG_0_ATI];
        if (r >= GL_CON_0_ATI && r <= GL_CON_7_ATI) return f_.con[r - GL_CON_0_ATI];
        if (r == GL_PRIMARY_COLOR_ARB) return f_.prim;
        if (r == GL_SECONDARY_INTERPOLATOR_ATI) return f_.sec;
        ADD_FAILURE() << "unknown source " << std::hex << r;
        return {};
    }

    // Fetches one operand. Replication comes first: a named component fills all four lanes, and
    // otherwise each lane keeps its own value. The modifiers then apply in a fixed order,
    // complement, bias, double, negate. Bias before doubling is what unpacks a normal: 1 gives (1
    // - 0.5) * 2 = 1 and 0.5 gives 0, whereas doubling first would turn 1 into 1.5.
    Vec arg(GLuint r, GLuint rep, GLuint mod) const {
        Vec v = source(r);
        const int lane = rep == GL_RED ? 0 : rep == GL_GREEN ? 1 : rep == GL_BLUE ? 2 : rep == GL_ALPHA ? 3 : -1;
        if (lane >= 0) v.fill(v[lane]);
        for (float& x : v) {
            if (mod & GL_COMP_BIT_ATI) x = 1 - x;
            if (mod & GL_BIAS_BIT_ATI) x -= 0.5f;
            if (mod & GL_2X_BIT_ATI) x *= 2;
            if (mod & GL_NEGATE_BIT_ATI) x = -x;
        }
        return v;
    }

    static float op(GLenum o, float a, float b, float c) {
        switch (o) {
        case GL_MOV_ATI: return a;
        case GL_ADD_ATI: return a + b;
        case GL_MUL_ATI: return a * b;
        case GL_MAD_ATI: return a * b + c;
        // The first operand is the weight of the second: 0.25, 1 and 0 give 0.25.
        case GL_LERP_ATI: return a * b + (1 - a) * c;
        default: ADD_FAILURE() << "unknown op " << std::hex << o; return 0;
        }
    }

    // Scaling comes before saturation: 0.75 doubled is 1.5 and is then cut to 1. The other way
    // round, 1.5 would reach the register.
    static float result(GLuint mod, float x) {
        if (mod & GL_2X_BIT_ATI) x *= 2;
        if (mod & GL_4X_BIT_ATI) x *= 4;
        if (mod & GL_HALF_BIT_ATI) x *= 0.5f;
        if (mod & GL_SATURATE_BIT_ATI) x = std::clamp(x, 0.0f, 1.0f);
        return x;
    }

    // Writes the lanes from lanes0 up to, but not including, lanes1: 0 to 3 for colour, 3 to 4 for
    // alpha. The operands are copies made beforehand, so an instruction may read the register it
    // writes. The dot product uses the three colour lanes whichever lanes it writes, and an
    // operand the instruction lacks counts as 0.
    void alu(GLenum o, GLuint dst, GLuint mod, int lanes0, int lanes1, const Vec* a, int argc) {
        Vec& d = reg_[dst - GL_REG_0_ATI];
        if (o == GL_DOT3_ATI) {
            const float dot = a[0][0] * a[1][0] + a[0][1] * a[1][1] + a[0][2] * a[1][2];
            for (int l = lanes0; l < lanes1; ++l) d[l] = result(mod, dot);
            return;
        }
        for (int l = lanes0; l < lanes1; ++l)
            d[l] = result(mod, op(o, a[0][l], argc > 1 ? a[1][l] : 0, argc > 2 ? a[2][l] : 0));
    }

    // Carries out one recorded call; a call of another kind has no effect on the registers.
    void step(const PlatGlCall& c) {
        if (c.entry == kPlatGl_SampleMapATI) {
            // The fragment supplies the finished sample, so the swizzle is not evaluated, only
            // checked to be the expected one.
            EXPECT_EQ(u(c, 2), GLuint(GL_SWIZZLE_STQ_ATI));
            reg_[u(c, 0) - GL_REG_0_ATI] = f_.tex[u(c, 1) - GL_TEXTURE0_ARB];
        } else if (c.entry == kPlatGl_PassTexCoordATI) {
            // The source may be a register, for a later pass, or a texture unit's coordinate.
            const GLuint from = u(c, 1);
            reg_[u(c, 0) - GL_REG_0_ATI] =
                from >= GL_REG_0_ATI && from <= GL_REG_5_ATI ? reg_[from - GL_REG_0_ATI] : f_.tex[from - GL_TEXTURE0_ARB];
        } else if (c.entry >= kPlatGl_ColorFragmentOp1ATI && c.entry <= kPlatGl_ColorFragmentOp3ATI) {
            // The three entry numbers are consecutive, so the distance from the first gives the
            // operand count. Each operand is a triple of source, replication and modifier,
            // starting at argument 4: the second one is read from 7, 8 and 9.
            const int argc = c.entry - kPlatGl_ColorFragmentOp1ATI + 1;
            EXPECT_EQ(u(c, 2), GLuint(GL_NONE)) << "colour instructions write every component";
            Vec a[3];
            for (int i = 0; i < argc; ++i) a[i] = arg(u(c, 4 + 3 * i), u(c, 5 + 3 * i), u(c, 6 + 3 * i));
            alu(GLenum(c.args[0]), u(c, 1), u(c, 3), 0, 3, a, argc);
        } else if (c.entry >= kPlatGl_AlphaFragmentOp1ATI && c.entry <= kPlatGl_AlphaFragmentOp3ATI) {
            // Alpha instructions have no write mask, so their triples start one argument earlier,
            // at 3, and the result modifier is argument 2.
            const int argc = c.entry - kPlatGl_AlphaFragmentOp1ATI + 1;
            Vec a[3];
            for (int i = 0; i < argc; ++i) a[i] = arg(u(c, 3 + 3 * i), u(c, 4 + 3 * i), u(c, 5 + 3 * i));
            alu(GLenum(c.args[0]), u(c, 1), u(c, 2), 3, 4, a, argc);
        }
    }

    const Fragment& f_;
    Vec reg_[6] = {};
};

class R200 : public rttest::RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        rtR200ProgramsReset();
        rtDrawStateReset();
        // The counter is static and only goes up, so a name is never handed out twice, not even
        // across tests. The rebuild test needs this to tell new programs from old ones.
        rec_.backing.GenFragmentShadersATI = [](GLuint) {
            static GLuint next = 100;
            return next++;
        };
        rdr_caps.chip = kRdrChipArbVp | kRdrChipR200;
    }
    void TearDown() override {
        rtR200ProgramsReset();
        RecordingGl::TearDown();
    }

    // Index range [begin, end) of the instructions of the program bound with this name.
    std::pair<std::size_t, std::size_t> body(GLuint name) const {
        const auto& c = rec_.calls;
        for (std::size_t i = 0; i + 1 < c.size(); ++i) {
            if (c[i].entry != kPlatGl_BindFragmentShaderATI || GLuint(c[i].args[0]) != name) continue;
            if (c[i + 1].entry != kPlatGl_BeginFragmentShaderATI) continue;
            std::size_t end = i + 2;
            while (end < c.size() && c[end].entry != kPlatGl_EndFragmentShaderATI) ++end;
            return {i + 2, end};
        }
        ADD_FAILURE() << "no program " << name;
        return {0, 0};
    }

    Vec evaluate(int mode, const Fragment& f) {
        const auto [begin, end] = body(rtR200Program(mode));
        return AtiEvaluator(f).run(rec_.calls, begin, end);
    }
};

TEST_F(R200, SixProgramsAreBuiltInOrderAndRebuiltWithNewNames) {
    rtBuildR200Programs();
    EXPECT_EQ(calls(kPlatGl_GenFragmentShadersATI), 6u);
    EXPECT_EQ(calls(kPlatGl_BeginFragmentShaderATI), 6u);
    EXPECT_EQ(calls(kPlatGl_EndFragmentShaderATI), 6u);
    EXPECT_EQ(calls(kPlatGl_DeleteFragmentShaderATI), 0u);
    std::vector<int> order;
    std::map<GLuint, int> byName;
    // The names are mapped back to modes so that the order of the binds can be read as modes. A
    // bind of any other name would show up as 0 and break the comparison.
    for (int mode = 1; mode <= 6; ++mode) byName[rtR200Program(mode)] = mode;
    for (const PlatGlCall& c : rec_.calls)
        if (c.entry == kPlatGl_BindFragmentShaderATI) order.push_back(byName[GLuint(c.args[0])]);
    EXPECT_EQ(order, (std::vector<int>{2, 3, 4, 1, 5, 6}));
    EXPECT_EQ(rtR200Program(0), 0u);
    EXPECT_EQ(rtR200Program(7), 0u);

    const GLuint old = rtR200Program(1);
    // Cleared so that the six deletions counted below are the rebuild's own; the first build had
    // nothing to delete.
    rec_.clear();
    rtBuildR200Programs();
    EXPECT_EQ(calls(kPlatGl_DeleteFragmentShaderATI), 6u);
    EXPECT_NE(rtR200Program(1), old);
}

TEST_F(R200, ProgramsComputeTheirBlends) {
    rtBuildR200Programs();
    Fragment f;
    f.tex[0] = {0.5f, 0.25f, 0.75f, 0.5f};
    f.tex[1] = {0.5f, 1.0f, 0.25f, 0.8f};
    f.prim = {0.25f, 0.25f, 0.5f, 1.0f};
    f.sec = {0.1f, 0.0f, 0.2f, 0.0f};
    f.con[3] = {0.2f, 0.4f, 0.6f, 0.5f};
    f.con[4] = {1.0f, 0.0f, 0.5f, 1.0f};
    const rttest::R200Inputs in{f.tex[0], f.tex[1], f.prim, f.sec, f.con[3], f.con[4]};
    // Modes 1 to 4 are compared with the reference function. Mode 5 has its own test below.
    for (int mode = 1; mode <= 4; ++mode) {
        const Vec got = evaluate(mode, f);
        const Vec want = rttest::r200Reference(mode, in);
        for (int l = 0; l < 4; ++l) EXPECT_NEAR(got[l], want[l], 1e-5) << "mode " << mode << " lane " << l;
    }
}

TEST_F(R200, BumpMultiplyLightsTheNormalMap) {
    rtBuildR200Programs();
    // A flat normal (0, 0, 1) packed in the map, facing a light vector along z: full specular.
    Fragment f;
    f.tex[0] = {0.5f, 0.5f, 0.5f, 1.0f};
    f.tex[1] = {0.5f, 0.5f, 0.5f, 0.5f};
    // Unpacked with (v - 0.5) * 2 this is (0, 0, 1). Its dot product with the light vector in unit
    // 3 is 1, or 0 once the light lies along x.
    f.tex[2] = {0.5f, 0.5f, 1.0f, 0.5f};
    f.tex[3] = {0.0f, 0.0f, 1.0f, 0.0f};
    f.prim = {0.25f, 0.25f, 0.25f, 1.0f};
    f.con[3] = {0, 0, 0, 1.0f};
    // diffuse 2 * 0.25 * 0.25 * 4 = 0.5, specular 1^4 * 0.5 = 0.5
    const Vec got = evaluate(5, f);
    EXPECT_NEAR(got[0], 1.0f, 1e-5);
    EXPECT_NEAR(got[3], 0.5f, 1e-5);  // c3.a t1.a, times the base alpha
    // Turned away (light along x): only the diffuse part is left.
    f.tex[3] = {1.0f, 0.0f, 0.0f, 0.0f};
    // The dot product is 0, so the specular part 0^4 * 0.5 disappears and the diffuse 0.5 remains.
    EXPECT_NEAR(evaluate(5, f)[0], 0.5f, 1e-5);
}

TEST_F(R200, BlendModesBindTheirProgramsAndModulateTurnsThemOff) {
    rtBuildR200Programs();
    // The build binds each program too, so its calls are dropped before the binds are counted.
    rec_.clear();
    for (int mode = 1; mode <= 6; ++mode) {
        rtSetBlendMode(blendModeMake(uint32_t(mode), 0), false);
        const PlatGlCall* bind = rec_.last(kPlatGl_BindFragmentShaderATI);
        // last() gives a null pointer when there was no such call, so this has to stop the test
        // before the argument is read.
        ASSERT_NE(bind, nullptr) << "mode " << mode;
        EXPECT_EQ(GLuint(bind->args[0]), rtR200Program(mode));
    }
    ASSERT_NE(rec_.last(kPlatGl_Enable), nullptr);
    // One bind for each mode, and the shader is not turned off between two of them.
    EXPECT_EQ(calls(kPlatGl_BindFragmentShaderATI), 6u);
    EXPECT_EQ(calls(kPlatGl_Disable), 0u);
    rec_.clear();
    rtSetBlendMode(blendModeMake(kBlendModeModulate, 0), false);
    const PlatGlCall* off = rec_.last(kPlatGl_Disable);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(GLenum(off->args[0]), GLenum(GL_FRAGMENT_SHADER_ATI));
    EXPECT_EQ(calls(kPlatGl_BindFragmentShaderATI), 0u);
    // Modes past 6 turn the shader back on without a program of their own.
    rec_.clear();
    rtSetBlendMode(blendModeMake(kBlendModeWater, 0), false);
    EXPECT_EQ(calls(kPlatGl_BindFragmentShaderATI), 0u);
    const PlatGlCall* on = rec_.last(kPlatGl_Enable);
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(GLenum(on->args[0]), GLenum(GL_FRAGMENT_SHADER_ATI));
}

// SetUp sets the ARB vertex program bit as well as the R200 bit. With both present, the step must
// build the six ATI programs and load no ARB program text.
TEST_F(R200, TheFixedFunctionStepBuildsTheProgramsOnTheseCardsOnly) {
    RtHooks hooks = rtHooks();
    rtShaderInstallHooks(&hooks);
    rtSetHooks(hooks);
    rtHooks().shaderInitFixedFunction();
    EXPECT_EQ(calls(kPlatGl_GenFragmentShadersATI), 6u);
    EXPECT_EQ(calls(kPlatGl_ProgramStringARB), 0u);
}

TEST(ColourCurves, ValuesAndCaches) {
    struct Case {
        float x, ambient, light, ambientOut;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},
        {1.0f, 0.0f, 1.002f, 1.1383f},               // C(1)
        {1.0f, 0.3f, 1.002f, 0.4487824f},             // Q(1): both forms meet at 0.3
        {1.0f, 0.9f, 1.002f, 0.4487824f},
        {0.5f, 0.15f, 0.719625f, 0.5f * (0.2625778f + 0.9003333f)},  // half-way between C and Q
    };
    for (const Case& c : cases) {
        float rgb[3] = {c.x, c.x, c.x};
        rtLightCurve(rgb);
        for (float v : rgb) EXPECT_NEAR(v, c.light, 1e-4) << c.x;
        float amb[3] = {c.x, c.x, c.x};
        const float level[3] = {c.ambient, c.ambient, c.ambient};
        rtAmbientLightCurve(amb, level);
        for (float v : amb) EXPECT_NEAR(v, c.ambientOut, 1e-4) << c.x << " at " << c.ambient;
    }

    float first[3] = {0.2f, 0.4f, 0.6f}, again[3] = {0.2f, 0.4f, 0.6f};
    rtLightCurve(first);
    // Read after the first call, so an unchanged count shows that the second call, with equal
    // input, was answered from the cache.
    const uint64_t n = rtLightCurveEvaluations();
    rtLightCurve(again);
    EXPECT_EQ(rtLightCurveEvaluations(), n);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(first[i], again[i]);

    // The second level differs in its first component only, which must be enough to miss the
    // cache.
    const float level[3] = {0.1f, 0.1f, 0.1f}, other[3] = {0.2f, 0.1f, 0.1f};
    float a[3] = {0.5f, 0.5f, 0.5f}, b[3] = {0.5f, 0.5f, 0.5f}, c[3] = {0.5f, 0.5f, 0.5f};
    rtAmbientLightCurve(a, level);
    const uint64_t m = rtAmbientLightCurveEvaluations();
    rtAmbientLightCurve(b, level);
    EXPECT_EQ(rtAmbientLightCurveEvaluations(), m);
    EXPECT_EQ(a[0], b[0]);
    // A different ambient level is a different input.
    rtAmbientLightCurve(c, other);
    // Exactly one more evaluation: the colour is the same as before, so the level alone caused it.
    EXPECT_EQ(rtAmbientLightCurveEvaluations(), m + 1);
    EXPECT_NE(c[0], a[0]);
}

}  // namespace
