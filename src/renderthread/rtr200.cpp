// The six ATI fragment programs are tables of instructions replayed through the GL call table, so
// one emitter serves them all and a test can read back exactly what reached the driver.
#include "renderthread/rtr200.h"

#include "platform/media/glapi.h"

#include <cstring>

namespace {

// Sample and Pass load registers at the start of a pass; Color and Alpha are arithmetic on the RGB
// and alpha parts, which the extension issues through separate calls.
enum class Kind : uint8_t { Sample, Pass, Color, Alpha };

struct Arg {
    GLuint reg = GL_NONE;
    GLuint rep = GL_NONE;
    GLuint mod = GL_NONE;
};

struct Instr {
    Kind kind;
    GLenum op;      // the ALU operation, or the swizzle of a routing instruction
    GLuint dst;
    GLuint dstMod;  // the result modifier, or the source of a routing instruction
    int argc;
    Arg args[3];
};

constexpr GLuint reg(int n) {
    return GLuint(GL_REG_0_ATI + n);
}
constexpr GLuint con(int n) {
    return GLuint(GL_CON_0_ATI + n);
}
constexpr GLuint unit(int n) {
    return GLuint(GL_TEXTURE0_ARB + n);
}
constexpr GLuint kPrim = GL_PRIMARY_COLOR_ARB;
constexpr GLuint kSec = GL_SECONDARY_INTERPOLATOR_ATI;

// Argument forms: x, x.a / x.r / x.b, and the modifiers 2x, bx2 and comp.
constexpr Arg a(GLuint r) {
    return {r, GL_NONE, GL_NONE};
}
constexpr Arg alpha(GLuint r) {
    return {r, GL_ALPHA, GL_NONE};
}
constexpr Arg red(GLuint r) {
    return {r, GL_RED, GL_NONE};
}
constexpr Arg blue(GLuint r) {
    return {r, GL_BLUE, GL_NONE};
}
constexpr Arg x2(GLuint r) {
    return {r, GL_NONE, GL_2X_BIT_ATI};
}
// Subtracts one half, then doubles, which maps a stored 0..1 value to -1..1: 0.75 becomes 0.5.
// Used on r2 where it holds a sampled normal.
constexpr Arg bx2(GLuint r) {
    return {r, GL_NONE, GL_2X_BIT_ATI | GL_BIAS_BIT_ATI};
}
// Reads the argument as 1 - x.
constexpr Arg comp(GLuint r) {
    return {r, GL_NONE, GL_COMP_BIT_ATI};
}

constexpr GLuint kX2 = GL_2X_BIT_ATI, kX4 = GL_4X_BIT_ATI, kHalf = GL_HALF_BIT_ATI,
                 kSat = GL_SATURATE_BIT_ATI;

// In this extension the destination register also selects the texture unit that is sampled, while
// u only selects the coordinate set. So tex(2, 0) samples the texture on unit 2 with the
// coordinates of set 0.
constexpr Instr tex(int dst, int u) {
    return {Kind::Sample, GL_SWIZZLE_STQ_ATI, reg(dst), unit(u), 0, {}};
}
constexpr Instr coord(int dst, int u) {
    return {Kind::Pass, GL_SWIZZLE_STR_ATI, reg(dst), unit(u), 0, {}};
}
// Carries a register into the second pass. A value computed in the first pass has to be routed
// like this to be used there.
constexpr Instr pass(int dst, int from) {
    return {Kind::Pass, GL_SWIZZLE_STR_ATI, reg(dst), reg(from), 0, {}};
}
// The first empty argument ends the list: with x and y given, z.reg is GL_NONE and the count is 2.
// The count later selects the GL entry point in emit.
constexpr Instr rgb(GLenum op, int dst, GLuint mod, Arg x, Arg y = {}, Arg z = {}) {
    return {Kind::Color, op, reg(dst), mod, y.reg == GL_NONE ? 1 : z.reg == GL_NONE ? 2 : 3, {x, y, z}};
}
constexpr Instr alp(GLenum op, int dst, GLuint mod, Arg x, Arg y = {}, Arg z = {}) {
    return {Kind::Alpha, op, reg(dst), mod, y.reg == GL_NONE ? 1 : z.reg == GL_NONE ? 2 : 3, {x, y, z}};
}

// LERP x, y, z yields x * y + (1 - x) * z, and MAD yields x * y + z. The programs leave their
// result in r0, which the extension takes as the fragment's colour.
constexpr GLenum MUL = GL_MUL_ATI, ADD = GL_ADD_ATI, LERP = GL_LERP_ATI, MAD = GL_MAD_ATI,
                 DOT3 = GL_DOT3_ATI, MOV = GL_MOV_ATI;
constexpr GLuint r0 = reg(0), r1 = reg(1), r2 = reg(2), r3 = reg(3), r4 = reg(4), r5 = reg(5);
constexpr GLuint c0 = con(0), c1 = con(1), c2 = con(2), c3 = con(3), c4 = con(4);

// Texture 1 mixes the constants c3 and c4 into a tint. Where texture 0's alpha is 1 the lit
// texture shows untinted, and where it is 0 it is multiplied by the tint.
const Instr kColorBlendDual[] = {
    tex(0, 0), tex(1, 1),
    rgb(LERP, 3, 0, a(r1), a(c3), a(c4)),
    rgb(MUL, 2, kX4, a(kPrim), a(r0)),
    rgb(MUL, 3, kX4, a(kPrim), a(r3)),
    rgb(MUL, 4, 0, a(r2), a(r3)),
    rgb(LERP, 0, 0, alpha(r0), a(r2), a(r4)),
    alp(MUL, 0, 0, a(c3), a(r1)),
};

// Texture 0's alpha chooses between its own colour and c3. Texture 1 is added last, after the lit
// sum has been saturated, so lighting does not scale it.
const Instr kAddGlow[] = {
    tex(0, 0), tex(1, 1),
    rgb(LERP, 2, 0, alpha(r0), a(r0), a(c3)),
    rgb(MUL, 2, kX4, a(kPrim), a(r2)),
    rgb(ADD, 0, kSat, a(r2), a(kSec)),
    rgb(ADD, 0, 0, a(r0), a(r1)),
    alp(MOV, 0, 0, a(c3)),
};

// Texture 0 covers texture 1 according to its own alpha, and the mix is then lit. The output alpha
// ignores texture 0's alpha.
const Instr kAlphaDetail[] = {
    tex(0, 0), tex(1, 1),
    rgb(LERP, 2, 0, alpha(r0), a(r0), a(r1)),
    rgb(MUL, 0, kX4, a(kPrim), a(r2)),
    alp(MUL, 0, 0, a(c3), a(r1)),
};

// The result modifiers give a total scale of 2 * 4 = 8. Two texels of 0.5 give 0.5 * 0.5 * 2 =
// 0.5, and a primary colour of 0.25 scales that by 0.25 * 4 = 1.
const Instr kMultiply[] = {
    tex(0, 0), tex(1, 1),
    rgb(MUL, 2, kX2, a(r0), a(r1)),
    alp(MUL, 2, 0, a(c3), a(r1)),
    rgb(MUL, 0, kX4, a(r2), a(kPrim)),
    alp(MUL, 0, 0, a(r2), a(r0)),
};

// The renormalising step computes r5 * (3 - d) / 2, with d the squared length: a vector of length
// 0.9 has d = 0.81 and comes out at about 0.986. The highlight, scaled by r2's alpha, waits in r3
// while the second pass repeats the kMultiply arithmetic, and is added with saturation. A routing
// instruction after arithmetic is what opens the second pass.
const Instr kBumpMultiply[] = {
    tex(2, 2), coord(5, 3),
    rgb(DOT3, 0, kSat, a(r5), a(r5)),
    rgb(MAD, 0, kHalf, a(r5), comp(r0), x2(r5)),  // renormalises r5
    rgb(DOT3, 0, 0, a(r0), bx2(r2)),
    rgb(MUL, 0, 0, red(r0), red(r0)),
    rgb(MUL, 0, 0, red(r0), red(r0)),  // the fourth power
    rgb(MUL, 3, 0, red(r0), alpha(r2)),
    // Second pass.
    tex(0, 0), tex(1, 1), pass(3, 3),
    rgb(MUL, 2, kX2, a(r0), a(r1)),
    alp(MUL, 2, 0, a(c3), a(r1)),
    rgb(MUL, 0, kX4, a(r2), a(kPrim)),
    rgb(ADD, 0, kSat, a(r0), a(r3)),
    alp(MUL, 0, 0, a(r2), a(r0)),
};

// The first pass leaves the diffuse light, scaled by c2 and offset by c1, in r3 and the highlight
// in r4. With s the saturated dot product of r1 and the normal, r3's alpha is s squared, r0's
// colour is its fourth power and r0's alpha brings another square, so r4 follows the sixth power
// of s. The second pass uses r3 in place of the primary colour and adds r4 at the end.
const Instr kBumpColorBlend[] = {
    tex(2, 0), coord(5, 3), coord(4, 4),
    rgb(DOT3, 0, kSat, a(r5), a(r5)),
    alp(MUL, 0, kX4 | kSat, blue(r4), blue(r4)),
    rgb(MAD, 1, kHalf, a(r5), comp(r0), x2(r5)),
    alp(MUL, 1, 0, a(r0), a(c0)),
    rgb(DOT3, 0, kSat, a(r4), bx2(r2)),
    rgb(DOT3, 1, kSat, a(r1), bx2(r2)),
    alp(MUL, 1, 0, a(r1), a(r2)),
    rgb(MAD, 3, 0, a(r0), a(c2), a(c1)),
    alp(MUL, 3, 0, blue(r1), blue(r1)),
    rgb(MUL, 0, 0, alpha(r3), alpha(r3)),
    alp(MUL, 0, 0, a(r1), a(r3)),
    rgb(MUL, 4, 0, a(r0), alpha(r0)),
    // Second pass.
    tex(0, 0), tex(1, 1), pass(3, 3), pass(4, 4),
    rgb(LERP, 2, 0, a(r1), a(c3), a(c4)),
    rgb(MUL, 2, 0, a(r3), a(r2)),
    rgb(MUL, 3, 0, a(r3), a(r0)),
    rgb(MUL, 2, kSat, a(r2), a(r3)),
    rgb(LERP, 0, 0, alpha(r0), a(r3), a(r2)),
    rgb(ADD, 0, 0, a(r0), a(r4)),
    alp(MUL, 0, 0, a(c3), a(r1)),
};

struct Program {
    int mode;
    const Instr* code;
    int count;
};
template <std::size_t N>
constexpr Program program(int mode, const Instr (&code)[N]) {
    return {mode, code, int(N)};
}
// In build order.
const Program kPrograms[] = {
    program(2, kColorBlendDual), program(3, kAddGlow),       program(4, kAlphaDetail),
    program(1, kMultiply),       program(5, kBumpMultiply),  program(6, kBumpColorBlend),
};

GLuint g_names[7] = {};  // by blend mode; 0 unused

// The GL_NONE before the result modifier is the write mask, meaning that all three colour channels
// are written. Alpha operations take no mask.
void emit(const PlatGlApi& gl, const Instr& i) {
    const Arg* x = i.args;
    switch (i.kind) {
    case Kind::Sample: gl.SampleMapATI(i.dst, i.dstMod, i.op); return;
    case Kind::Pass: gl.PassTexCoordATI(i.dst, i.dstMod, i.op); return;
    case Kind::Color:
        if (i.argc == 1)
            gl.ColorFragmentOp1ATI(i.op, i.dst, GL_NONE, i.dstMod, x[0].reg, x[0].rep, x[0].mod);
        else if (i.argc == 2)
            gl.ColorFragmentOp2ATI(i.op, i.dst, GL_NONE, i.dstMod, x[0].reg, x[0].rep, x[0].mod, x[1].reg,
                                   x[1].rep, x[1].mod);
        else
            gl.ColorFragmentOp3ATI(i.op, i.dst, GL_NONE, i.dstMod, x[0].reg, x[0].rep, x[0].mod, x[1].reg,
                                   x[1].rep, x[1].mod, x[2].reg, x[2].rep, x[2].mod);
        return;
    case Kind::Alpha:
        if (i.argc == 1)
            gl.AlphaFragmentOp1ATI(i.op, i.dst, i.dstMod, x[0].reg, x[0].rep, x[0].mod);
        else if (i.argc == 2)
            gl.AlphaFragmentOp2ATI(i.op, i.dst, i.dstMod, x[0].reg, x[0].rep, x[0].mod, x[1].reg, x[1].rep,
                                   x[1].mod);
        else
            gl.AlphaFragmentOp3ATI(i.op, i.dst, i.dstMod, x[0].reg, x[0].rep, x[0].mod, x[1].reg, x[1].rep,
                                   x[1].mod, x[2].reg, x[2].rep, x[2].mod);
        return;
    }
}

// One-entry caches: the model drawing asks for the same light colour draw after draw.
struct CurveCache {
    bool valid = false;
    float in[6] = {};
    float out[3] = {};
    uint64_t evaluations = 0;
};
CurveCache g_light, g_ambient;

// Compares bit patterns, not values, so 0 and -0 count as different inputs. On a miss rgb is left
// untouched and the caller computes.
bool cached(CurveCache& c, const float* in, int n, float rgb[3]) {
    if (c.valid && std::memcmp(c.in, in, sizeof(float) * std::size_t(n)) == 0) {
        std::memcpy(rgb, c.out, sizeof c.out);
        return true;
    }
    return false;
}

// Counts only real computations; answers from the cache never get here.
void store(CurveCache& c, const float* in, int n, const float rgb[3]) {
    std::memcpy(c.in, in, sizeof(float) * std::size_t(n));
    std::memcpy(c.out, rgb, sizeof c.out);
    c.valid = true;
    ++c.evaluations;
}

}  // namespace

// Each shader must be bound before Begin, since the instructions are recorded into the bound one.
// The last program built stays bound on return.
void rtBuildR200Programs() {
    const PlatGlApi& gl = platGl();
    for (const Program& p : kPrograms) {
        if (g_names[p.mode]) gl.DeleteFragmentShaderATI(g_names[p.mode]);
        const GLuint name = gl.GenFragmentShadersATI(1);
        g_names[p.mode] = name;
        gl.BindFragmentShaderATI(name);
        gl.BeginFragmentShaderATI();
        for (int i = 0; i < p.count; ++i) emit(gl, p.code[i]);
        gl.EndFragmentShaderATI();
    }
}

GLuint rtR200Program(int mode) {
    return mode >= 1 && mode <= 6 ? g_names[mode] : 0;
}

void rtR200ProgramsReset() {
    for (GLuint& n : g_names) n = 0;
}

void rtLightCurve(float rgb[3]) {
    float in[3];
    // The curve overwrites rgb, so the input is copied first to serve as the cache key. An input
    // of 0.5 gives about 0.72 and 1 gives 1.002; nothing clamps the result.
    std::memcpy(in, rgb, sizeof in);
    if (cached(g_light, in, 3, rgb)) return;
    for (int i = 0; i < 3; ++i) {
        const double x = in[i];
        rgb[i] = float(2.459 * x - 2.622 * x * x + 1.165 * x * x * x);
    }
    store(g_light, in, 3, rgb);
}

void rtAmbientLightCurve(float rgb[3], const float ambient[3]) {
    float in[6];
    std::memcpy(in, rgb, sizeof(float) * 3);
    std::memcpy(in + 3, ambient, sizeof(float) * 3);
    // The key covers the light and the ambient colour together, so a change in either computes
    // again.
    if (cached(g_ambient, in, 6, rgb)) return;
    for (int i = 0; i < 3; ++i) {
        const double x = in[i], b = in[3 + i];
        const double q = 0.6015287615976362 * x - 0.152746354901567 * x * x;
        const double c = 3.9220582890909936 * x - 5.701895280934311 * x * x + 2.9182240979874607 * x * x * x;
        // Blends from the cubic c at ambient 0 to the quadratic q at 0.3, where the factor b *
        // 3.33 reaches 1 and the two branches meet. For x = 0.5, c is about 0.90 and q about 0.26,
        // so an ambient level of 0.15 gives about 0.58.
        rgb[i] = float(b >= 0.3 ? q : c + (q - c) * b * 3.3333333333333335);
    }
    store(g_ambient, in, 6, rgb);
}

uint64_t rtLightCurveEvaluations() {
    return g_light.evaluations;
}

uint64_t rtAmbientLightCurveEvaluations() {
    return g_ambient.evaluations;
}
