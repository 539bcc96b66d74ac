// The blend-mode layer. Every switch early-outs when nothing changed, so a run of draws with one
// material costs one compare each.
#include "renderthread/rtblend.h"
#include "renderthread/rtstats.h"
#include "renderthread/rtmodelsettings.h"

#include "platform/media/glapi.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtcombiners.h"
#include "renderthread/rtframe.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtr200.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtshadersets.h"
#include "renderthread/rtshadow.h"
#include "renderthread/rtstate.h"
#include "renderthread/rttexenv.h"
#include "renderthread/wcw.h"
#include "system/hash.h"
#include "system/quat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Indexed by the value of blendModeOf, so the order must follow the mode numbers. rtBlendModeName
// checks the range before it reads here.
const char* const kModeNames[kBlendModeCount] = {
    "Modulate",     "Multiply",       "ColorBlendDual", "AddGlow",      "AlphaDetail",
    "BumpMultiply", "BumpColorBlend", "Water",          "MultiTexture", "SunFlare",
};

struct Suffix {
    uint32_t bit;
    const char* text;
};
// The order here is the order in the printed name: Modulate with the SM and HQ bits reads
// "Modulate SM HQ".
constexpr Suffix kSuffixes[] = {
    {kBlendFlagSM, " SM"}, {kBlendFlagHq, " HQ"}, {kBlendFlagBldg, " Bldg"},
    {kBlendFlagOTM, " OTM"},           {kBlendFlagCube, " CUBE"},   {kBlendFlagPr, " PR"},
    {kBlendFlagShadow, " SHADOW"},
};

// What the switches below last set. They compare against it to skip work, so state changed behind
// its back must be marked by storing a blend mode of all ones or a draw type of 0.
RtDrawState g_draw;
RtLightingBlock g_lighting{};
// Set once rtSetLightingCmd has sent the sun light; until rtDrawStateReset clears it, later
// lighting blocks don't send it from here again.
bool g_sunSet = false;
// What the trick state changed and its reset puts back.
int g_savedFogForcedOff = 0;

const PlatGlApi& gl() {
    return platGl();
}


// Rows of the named parameters: the fixed-function emulation's constant and the glow.
constexpr int kParamFixedFunctionEmulation = 50;
constexpr int kParamGlow = 91;

bool fixedFunctionVp() {
    return (rdr_caps.rdrCapsFlags & kRdrCapsFixedFunctionVp) != 0;
}

bool texEnvOnly() {
    return rdr_caps.chip == kRdrChipTexEnvCombine;
}

// One row of the draw types.
enum : uint8_t { kUnchanged = 0xff };
// kProgramFixedFunction means a vertex program only where the caps ask for fixed-function
// emulation; otherwise such a row runs with vertex programs off.
enum ProgramUse : uint8_t { kProgramFixedFunction, kProgramYes, kProgramOff };
enum Colour : uint8_t { kColourNone, kColourWhite, kColourWhiteCached };
struct DrawType {
    uint8_t units;         // texture units 0..2 with GL_TEXTURE_2D on, or kUnchanged
    uint8_t defaultUnits;  // of those, the ones bound to the default texture
    uint8_t texCoords;     // coordinate arrays of units 0 and 1
    uint16_t arrays;       // other client arrays: bits of the array slots
    Colour colour;
    ProgramUse program;
    bool lighting;
};
constexpr uint16_t kV = 1u << kWcwArrayVertex, kN = 1u << kWcwArrayNormal,
                   kC = 1u << kWcwArrayColor;
constexpr uint16_t kA0 = 1u << 0, kA1 = 1u << 1, kA3 = 1u << 3, kA15 = 1u << 15;
// Indexed by draw type. Row 0 is a filler, since rtSetBlendState lets through just 1 to 17. Row 1,
// for example, turns on units 0 and 1, binds the default texture to unit 1 and feeds coordinates
// to unit 0 alone.
constexpr DrawType kDrawTypes[18] = {
    {},
    {0x3, 0x2, 0x1, kV | kC, kColourNone, kProgramFixedFunction, false},
    {0x3, 0x0, 0x3, kV | kC, kColourNone, kProgramFixedFunction, false},
    {0x3, 0x3, 0x0, kV, kColourWhite, kProgramFixedFunction, false},
    {0x3, 0x0, 0x3, kV | kN, kColourWhite, kProgramFixedFunction, true},
    {0x3, 0x0, 0x3, kV | kN, kColourWhite, kProgramFixedFunction, true},
    {0x1, 0x0, 0x0, kV, kColourWhite, kProgramFixedFunction, false},
    {0x7, 0x0, 0x3, kV | kN | kA0 | kA1 | kA3, kColourWhite, kProgramYes, false},
    {0x3, 0x0, 0x3, kV | kN | kA0 | kA1, kColourWhite, kProgramYes, true},
    {0x7, 0x0, 0x3, kV | kN | kA3, kColourWhite, kProgramYes, false},
    {0x7, 0x0, 0x3, kV | kN | kA3, kColourWhite, kProgramYes, false},
    {0x7, 0x0, 0x3, kV | kN | kA3, kColourWhiteCached, kProgramYes, false},
    {0x7, 0x0, 0x3, kV | kN | kA3 | kA15, kColourWhite, kProgramYes, false},
    {kUnchanged, 0x0, 0x1, kV | kN | kA3, kColourWhite, kProgramYes, false},
    {kUnchanged, 0x0, 0x1, kV | kN | kA3 | kA15, kColourWhite, kProgramYes, false},
    {kUnchanged, 0x0, 0x1, kV | kN | kA0 | kA1 | kA3, kColourWhite, kProgramYes, false},
    {0x0, 0x0, 0x0, kV, kColourNone, kProgramOff, false},
    {0x1, 0x0, 0x1, kV, kColourNone, kProgramOff, false},
};

// Colour material makes the lit material follow the current colour, so the white set at the end
// keeps a colour left by an earlier draw from tinting the lighting.
void lightingOn() {
    WCW_SetLighting(1);
    WCW_EnableColorMaterial();
    gl().Enable(GL_LIGHT0);
    WCW_Color4ub(255, 255, 255, 255);
}

// Sets the whole row without comparing it to the previous one; rtSetBlendState does that test. The
// type must be a valid index into kDrawTypes.
void applyDrawType(int type, int flags) {
    const DrawType& row = kDrawTypes[type];
    // A kUnchanged row leaves the texture targets as the caller set them up. It must be tested
    // first, because 0xff read as a mask would turn on all three units.
    if (row.units != kUnchanged) {
        for (int unit = 0; unit < 3; ++unit) {
            if (row.units & (1 << unit)) {
                WCW_EnableTexTarget(unit, GL_TEXTURE_2D);
                // This goes through rtTexBindUnit, so the bind is counted and g_draw.unitTexture
                // stays in step.
                if (row.defaultUnits & (1 << unit)) rtTexBindDefault(unit);
            } else {
                WCW_DisableTexTarget(unit);
            }
        }
    }
    for (int unit = 0; unit < 2; ++unit)
        rtTexCoordArray(unit, (row.texCoords & (1 << unit)) != 0);
    for (int slot = 0; slot < kWcwArraySlots; ++slot) {
        // The coordinate slots are skipped because the loop above set units 0 and 1 through
        // rtTexCoordArray, which also records them in g_draw. Without the skip they would be
        // turned off again here.
        if (slot >= kWcwArrayTexCoord0 && slot < kWcwArrayVertex) continue;
        if (row.arrays & (1u << slot))
            WCW_EnableArray(slot);
        else
            WCW_DisableArray(slot);
    }
    if (row.colour == kColourWhite)
        WCW_Color4ubForce(255, 255, 255, 255);
    else if (row.colour == kColourWhiteCached)
        WCW_Color4ub(255, 255, 255, 255);
    const RtShaderSlots& slots = rtShaderSlots();
    // Both tables are indexed by draw type; the high-quality flag just picks the other one.
    const uint32_t* programs = (flags & kRtDrawHighQuality) ? slots.vertexHq : slots.vertex;
    const bool program =
        row.program == kProgramYes || (row.program == kProgramFixedFunction && fixedFunctionVp());
    // Types from kShaderVertexSlots up have no entry in the program tables, so they take the
    // disable path and never index past the end.
    if (program && type < kShaderVertexSlots) {
        WCW_EnableVertexProgram();
        WCW_BindVertexProgram(programs[type]);
        if (row.program == kProgramFixedFunction) {
            static const float kEmulation[4] = {0, 0, 1, 1};
            WCW_SetProgramParam(kEmulation, 1, &ShaderParamTable[kParamFixedFunctionEmulation]);
        }
    } else {
        WCW_DisableVertexProgram();
    }
    // Lighting goes off first for each type, so an unlit row can't inherit it from a lit one.
    WCW_SetLighting(0);
    if (row.lighting) lightingOn();
    // Types 4 and 5 are lit by the fixed function and have their normals rescaled to unit length;
    // type 8 is lit as well but goes without.
    g_draw.normalize = type == 4 || type == 5;
    WCW_SetNormalize(g_draw.normalize ? 1 : 0);
}

// Turns the 3x3 part of a 3x4 matrix about its up (Y) axis by the angle.
void rotateAboutUp(float m[12], float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    // The rotation acts on the model's axes: rows 0 and 2 of the basis mix.
    for (int col = 0; col < 3; ++col) {
        // Both old values are read before either is overwritten, since each result needs both. At
        // 90 degrees row 0 becomes minus the old row 2, and row 2 the old row 0. The position in 9
        // to 11 is untouched.
        const float x = m[col], z = m[6 + col];
        m[col] = c * x - s * z;
        m[6 + col] = s * x + c * z;
    }
}

// Replaces the rotation with a fixed, x-mirrored one facing the viewer, then pulls the position
// towards the eye. A zero near distance is written back into the definition as 3, and this has to
// happen before the distance is read, as both pointers may name the same definition.
void faceCamera(float m[12], const RtTrickDef* def, RtTrickDef* writable) {
    if (writable && writable->cameraFaceNear == 0.0f) writable->cameraFaceNear = 3.0f;
    const float nearDistance = def ? def->cameraFaceNear : 3.0f;
    static const float kFlip[9] = {-1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(m, kFlip, sizeof kFlip);
    const float tz = m[11];
    const float depth = -tz;
    // The pull stops 1.2 units in front of the eye. At z = -10 with distance 3, k is 3; at z = -2
    // it is 0.8, which ends at z = -1.2. Anything nearer than 1.2 gives a negative k and stays
    // put.
    const float k = std::min(nearDistance, depth - 1.2f);
    if (k > 0.0f && tz != 0.0f) {
        // Scaling x, y and z together moves the object along the line to the eye, so its centre
        // keeps its place on screen. For z = -10 and k = 3 the factor is 0.7.
        const float scale = (tz + k) / tz;
        for (int i = 9; i < 12; ++i)
            m[i] *= scale;
    }
}

// NV1X cards without fragment programs fog in the final combiner: an additive or subtractive
// pass drops the fog colour there instead of switching fog off.
bool finalCombinerFog() {
    return (rdr_caps.chip & kRdrChipNv1x) && !(rdr_caps.chip & kRdrChipArbFp);
}

}  // namespace

// Must be paired with rtFogRestoreForPass: one path pushes a fog state that has to be popped, the
// other overwrites a combiner input that has to be rebuilt.
void rtFogOffForPass(uint32_t blendMode, bool subtractive) {
    if (!finalCombinerFog()) {
        WCW_PushFog();
        return;
    }
    // The world list of NV1X-only cards adds its fog through variable D.
    const bool world = !subtractive && blendModeOf(blendMode) == kBlendModeColorBlendDual &&
                       (blendMode & kBlendFlagDual) && !(rdr_caps.chip & kRdrChipNv2x);
    // The final combiner computes A*B + (1-A)*C + D, so a zero in C or D removes that term alone
    // and leaves the rest of the mode's setup working.
    gl().FinalCombinerInputNV(world ? GL_VARIABLE_D_NV : GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
}

namespace {

// The glow of an AddGlow material: the night amount, or full with the full-glow flag.
void setGlow(uint32_t r, const RtTrickDraw* draw) {
    const int g = (r & kRtTrickRenderFullGlow) ? 255 : g_lighting.nightByte;
    if (rdr_caps.chip & kRdrChipArbFp) {
        float x = 0;
        // With the on/off flag any night amount above 0 gives full glow. Otherwise it is scaled
        // and capped at half: 64 gives 0.25, while 200 would give 0.78 and is cut to 0.5.
        if (r & kRtTrickRenderGlowOnOff)
            x = g ? 1.0f : 0.0f;
        else
            x = std::min(float(g) / 255.0f, 0.5f);
        // Each object flickers on its own: a hash of its draw parameter.
        const uint32_t param = draw ? draw->drawParam : 0;
        // The low seven bits give 0 to 127, so the second component stays below 1. The same
        // parameter hashes to the same value each time, which keeps an object's phase stable
        // between frames.
        const uint32_t h = hashJenkinsSeeded(0, &param, sizeof param) & 0x7f;
        const float value[4] = {x, float(h) / 128.0f, 0, 0};
        WCW_SetProgramParam(value, 1, &ShaderParamTable[kParamGlow]);
    } else if (rdr_caps.chip & kRdrChipNv1x) {
        // There is no in-between here: from 100 up texture 1 is added in full, below that nothing
        // is.
        gl().FinalCombinerInputNV(GL_VARIABLE_D_NV, g >= 100 ? GLenum(GL_TEXTURE1_ARB) : GLenum(GL_ZERO),
                                  GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    }
}

}  // namespace

void rtFogRestoreForPass() {
    // There is no saved combiner state to pop. Storing an impossible mode makes the next
    // rtSetBlendMode fail its equality test and call the mode's list, which sets the inputs again.
    if (finalCombinerFog())
        g_draw.blendMode = 0xffffffffu;
    else
        WCW_PopFog();
}

namespace {

// Additive and subtractive passes leave the framebuffer's alpha alone when it must be preserved.
// rtTrickStateReset opens all four channels again, whether or not this closed one.
void colourMaskForPass() {
    if (rtState().preserveAlpha) gl().ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
}

}  // namespace

void rtTexAnimApply(const RtTexAnim& anim, const float* nodeTime) {
    if (!anim.sample) return;
    // The node's own clock needs both the flag and a pointer; without either the frame time drives
    // the animation.
    const bool own = (anim.flags & kRtTexAnimOwnTime) && nodeTime;
    const float t = (own ? *nodeTime : float(g_lighting.frameTime)) * anim.speed;
    for (int unit = 0; unit < 2; ++unit) {
        // A unit without a track keeps the matrix it has, so later scrolls still build on that.
        if (!anim.tracks[unit].track) continue;
        float m[12];
        rtTexAnimMatrix(anim, unit, t, m);
        float full[16];
        wcwMatrix34To44(m, full);
        WCW_LoadTextureMatrix(full, unit);
    }
}

void rtTexAnimMatrix(const RtTexAnim& anim, int unit, float t, float out[12]) {
    static const float kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // The identity is written before the early return, so the caller gets a usable matrix even
    // with no track, no sampler or a single key.
    std::memcpy(out, kIdentity, sizeof kIdentity);
    const RtTexAnimTrack& track = anim.tracks[unit & 1];
    const int n = track.keyCount;
    if (!track.track || !anim.sample || n <= 1) return;
    const int span = n - 1;
    // The last key closes the loop, so n keys span n - 1 steps. With 5 keys and t = 9.25, k is 2,
    // f is 1.25, the key is 1 and the fraction passed on is 0.25.
    const int k = int(t) / span;
    const float f = t - float(k * span);
    const int key = int(f);
    float q[4] = {0, 0, 0, 1}, pos[3] = {0, 0, 0};
    anim.sample(track.track, key, f - float(key), !(anim.flags & kRtTexAnimNoInterpolation), q, pos);
    // The animation's y and z swap places in texture space.
    Quat swapped = {q[0], q[2], q[1], q[3]};
    Mat3 rot;
    quatToMat3(swapped, rot);
    // v = R (-0.5, -0.5, 0) as the loaded matrix applies R, so the turn is about the centre.
    Vec3 v;
    for (int row = 0; row < 3; ++row) v[row] = -0.5f * (rot[row][0] + rot[row][1]);
    // The track's y position acts as a zoom. For s = 2 the factor is 1.2, for s = -2 it is 1/1.2
    // or about 0.83, so it can't reach zero or flip the texture.
    const float s = anim.scale * pos[1];
    const float u = 1.0f + 0.1f * std::fabs(s);
    const float grow = s < 0 ? 1.0f / u : u;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) out[row * 3 + col] = rot[row][col] * grow;
    // Without a turn v is (-0.5, -0.5, 0), which cancels the 0.5 and leaves just the track's
    // scroll. It is negated because moving the coordinates one way slides the image the other.
    out[9] = 0.5f + v[0] - pos[0] * anim.scale;
    out[10] = 0.5f + v[1] - pos[2] * anim.scale;
    out[11] = v[2];
}

const char* rtBlendModeName(uint32_t word) {
    const int mode = blendModeOf(word);
    if (mode < 0 || mode >= kBlendModeCount) return "UnknownBlend";
    if ((word >> 16) == 0) return kModeNames[mode];
    // The returned pointer lives in a buffer per thread and holds until that thread next asks for
    // a word with flags. Words without flags return a constant string instead.
    static thread_local std::string name;
    name = kModeNames[mode];
    for (const Suffix& s : kSuffixes)
        if (word & s.bit) name += s.text;
    return name.c_str();
}

// Merges the modes of two layers into one by precedence, so the order of the tests matters:
// Modulate is neutral, then Multiply gives way to whatever is left, and later tests rely on both
// being gone.
uint32_t blendModeCombineWith(uint32_t a, uint32_t b, bool bumpmaps) {
    const int ma = blendModeOf(a), mb = blendModeOf(b);
    if (mb == kBlendModeModulate) return a;
    if (ma == kBlendModeModulate) return b;
    if (a == b || mb == kBlendModeMultiply) return a;
    if (ma == kBlendModeMultiply) return b;
    // MultiTexture wins over the modes still left. Two of them keep just the flags they share: 0x6
    // and 0x3 leave 0x2.
    if (mb == kBlendModeMultiTexture)
        return ma == kBlendModeMultiTexture ? blendModeMake(kBlendModeMultiTexture, (a >> 16) & (b >> 16))
                                        : b;
    if (ma == kBlendModeMultiTexture) return a;
    // From here on the result is a bare mode; the flags of both words are dropped.
    if (ma == kBlendModeBumpColorBlend || mb == kBlendModeBumpColorBlend) return kBlendModeBumpColorBlend;
    auto isBump = [&](int m) {
        return m == kBlendModeBumpMultiply || m == kBlendModeBumpColorBlend || m == kBlendModeWater ||
               (m == kBlendModeMultiTexture && bumpmaps);
    };
    const bool bump = isBump(ma) || isBump(mb);
    // Glow is tested ahead of bump and dual, so a glowing layer stays AddGlow even over a
    // bump-mapped one.
    if (ma == kBlendModeAddGlow || mb == kBlendModeAddGlow) return kBlendModeAddGlow;
    const bool dual = ma == kBlendModeColorBlendDual || mb == kBlendModeColorBlendDual;
    // Water with ColorBlendDual gives BumpColorBlend, Water with SunFlare gives BumpMultiply.
    if (bump) return dual ? kBlendModeBumpColorBlend : kBlendModeBumpMultiply;
    return dual ? uint32_t(kBlendModeColorBlendDual) : uint32_t(blendModeOf(b));
}

// This is the live state, not a copy: what a caller writes here decides whether the next switch is
// skipped.
RtDrawState& rtDrawState() {
    return g_draw;
}

void rtDrawStateReset() {
    g_draw = RtDrawState{};
    rtFrameStatsReset();
    g_lighting = RtLightingBlock{};
    g_sunSet = false;
    g_savedFogForcedOff = 0;
}

// Compares the whole word, so a change of flags alone is a switch too. The call is counted before
// the early return and the change after it, so the two counters show how many switches were
// redundant.
void rtSetBlendMode(uint32_t word, bool force) {
    const int mode = blendModeOf(word);
    RtFrameStats& stats = rtFrameStats();
    const bool counted = mode >= 0 && mode < kBlendModeCount;
    if (counted) ++stats.blendCalls[mode];
    if (!force && word == g_draw.blendMode) return;
    if (counted) {
        ++stats.blendChanges[mode];
        // Once the history is full, further switches are counted but their order is no longer
        // recorded.
        if (stats.blendOrderCount < kRtSwitchHistory) stats.blendOrder[stats.blendOrderCount++] = uint8_t(mode);
    }
    const uint32_t chip = rdr_caps.chip;
    if (chip & (kRdrChipArbFp | kRdrChipGlsl)) {
        // Modulate can run without a fragment program, but just where the caps or shader mode 0
        // choose the fixed function; each other mode binds a program.
        const bool fixedFunction =
            (rdr_caps.rdrCapsFlags & kRdrCapsFixedFunctionFp) || rtShaderMode() == 0;
        if (mode == kBlendModeModulate && fixedFunction) {
            WCW_DisableFragmentProgram();
        } else {
            WCW_EnableFragmentProgram();
            WCW_BindFragmentProgram(shaderFragmentSlot(word));
            // The building-light pattern sits on unit 2 for AddGlow and unit 15 for MultiTexture.
            // It is bound directly, so g_draw.unitTexture does not show it.
            const GLuint pattern = g_lighting.texBuildingLight;
            if (mode == kBlendModeAddGlow)
                WCW_BindTexture(2, pattern, GL_TEXTURE_2D);
            else if (mode == kBlendModeMultiTexture)
                WCW_BindTexture(15, pattern, GL_TEXTURE_2D);
        }
    } else if (texEnvOnly()) {
        texEnvSelectUnits(mode);
        texEnvEmitProgram(mode);
    } else if (chip & kRdrChipR200) {
        if (mode == kBlendModeModulate) {
            WCW_DisableFragmentProgram();
        } else {
            WCW_EnableFog(1);
            WCW_EnableFragmentProgram();
            if (const GLuint program = rtR200Program(mode)) gl().BindFragmentShaderATI(program);
        }
    } else {
        // The combiner lists are picked by the full word, flags included, whereas the two paths
        // above go by the mode alone.
        rtCallCombinerList(word);
    }
    g_draw.blendMode = word;
    g_draw.texEnvDirty = true;
}

// Returns the flags without the force bit, also for a rejected type. Stripping it before storing
// matters: otherwise a forced call would leave flags that no later plain call could match.
int rtSetBlendState(int type, int flags) {
    const int kept = flags & ~kRtDrawForce;
    if (type < 1 || type > 17) return kept;
    RtFrameStats& stats = rtFrameStats();
    ++stats.drawCalls[type];
    if (!(flags & kRtDrawForce) && type == g_draw.drawType && kept == g_draw.drawFlags) return kept;
    ++stats.drawChanges[type];
    if (stats.drawOrderCount < kRtSwitchHistory) stats.drawOrder[stats.drawOrderCount++] = uint8_t(type);
    g_draw.drawType = type;
    g_draw.drawFlags = kept;
    applyDrawType(type, kept);
    g_draw.texEnvDirty = true;
    return kept;
}

// Draw type 3 puts the default texture on units 0 and 1 and reads vertices alone, so under
// Modulate the current colour comes through. Neither call forces, so repeating this costs two
// compares.
void rtPlainColorSetup() {
    rtSetBlendState(3, 0);
    rtSetBlendMode(blendModeMake(kBlendModeModulate, 0), false);
}

void rtTexBindUnit(GLuint texture, int unit) {
    // Texture 0 is ignored, so this can't unbind a unit; the previous texture stays.
    if (!texture || unit < 0 || unit >= 16) return;
    ++rtFrameStats().texBindCalls;
    if (unit < rdr_caps.numTexUnits && !texEnvOnly())
        WCW_BindTexture(unit, texture, GL_TEXTURE_2D);
    else if (texEnvOnly() && unit < rdr_caps.numTexUnits)
        WCW_BindTexture(unit, texture, GL_TEXTURE_2D);
    // Recorded even for a unit beyond the card's count, where no bind was made.
    g_draw.unitTexture[unit] = texture;
    g_draw.texEnvDirty = true;
}

void rtTexBindCube(GLuint texture) {
    // Cube maps have unit 10 to themselves here, apart from the 2D binds, and are not counted in
    // the bind statistics.
    WCW_BindTexture(10, texture, GL_TEXTURE_CUBE_MAP);
    g_draw.unitTexture[10] = texture;
    g_draw.texEnvDirty = true;
}

void rtTexBindDefault(int unit) {
    // The white texture of the current lighting block comes first, then the last one kept in the
    // render state. With neither, the unit keeps what it has.
    const GLuint white = g_lighting.texWhite ? g_lighting.texWhite : rtState().defaultTexture;
    if (white) rtTexBindUnit(white, unit);
}

void rtTexCoordPointer(const void* pointer, int unit, int stride) {
    if (unit < 0 || unit >= 16) return;
    // On texture-environment cards the pointer is just recorded and the dirty flag raised; no
    // array call is made here.
    if (!texEnvOnly()) WCW_TexCoordPointer(pointer, unit, stride);
    g_draw.texCoordPointer[unit] = pointer;
    g_draw.texCoordStride[unit] = stride;
    g_draw.texEnvDirty = true;
}

void rtTexCoordArray(int unit, bool on) {
    if (unit < 0 || unit >= 16) return;
    if (!texEnvOnly()) {
        if (on)
            WCW_EnableArray(kWcwArrayTexCoord0 + unit);
        else
            WCW_DisableArray(kWcwArrayTexCoord0 + unit);
    }
    // Unlike the pointer, re-stating the same on/off value does not raise the dirty flag.
    if (g_draw.texCoordArray[unit] != on) g_draw.texEnvDirty = true;
    g_draw.texCoordArray[unit] = on;
}

// Applies a trick's state ahead of its draw; 0 means skip the draw. What it changes is undone by
// rtTrickStateReset, which needs the same trick, noBlend and blend lock, or the pushes and pops
// won't balance. Changes to draw->matrix are not undone.
int rtTrickStateSet(const RtTrick* trick, RtTrickDraw* draw, uint32_t blendMode, bool noBlend) {
    const uint32_t f = trick ? trick->objectFlags : 0;
    const uint32_t r = trick ? trick->renderFlags : 0;
    // A null trick ends here as well, so the code below may dereference it freely.
    if (!f && !r) return 1;
    RtTrickDef* def = trick->def;
    // Tested before any state is touched, so a 0 leaves nothing behind. It looks at the mode now
    // set rather than the one passed in: AddGlow materials still draw by day.
    if ((f & kRtTrickNightLight) && blendModeOf(g_draw.blendMode) != kBlendModeAddGlow &&
        g_lighting.nightByte == 0)
        return 0;
    // The animation has to come first because it loads a whole matrix and would wipe out the
    // scrolls and the scale, which build on the current one.
    if ((r & kRtTrickRenderTexAnim) && def) rtTexAnimApply(def->texAnim, trick->nodeTime);
    const float t = float(g_lighting.frameTime);
    if ((r & kRtTrickRenderScroll0) && def)
        WCW_TranslateTextureMatrix(def->scroll0[0] * t, def->scroll0[1] * t, 0, 0);
    if ((r & kRtTrickRenderScroll1) && def)
        WCW_TranslateTextureMatrix(def->scroll1[0] * t, def->scroll1[1] * t, 0, 1);
    if (r & kRtTrickRenderTexScale) {
        WCW_ScaleTextureMatrix(1, trick->texScale, 1, 1);
        WCW_ScaleTextureMatrix(1, trick->texScale, 1, 0);
    }
    const bool locked = wcwBlendLocked() != 0;
    if (f & kRtTrickAdditive) {
        if (!locked) {
            // The result is source + destination * source alpha: 0.2 over 0.6 at alpha 0.5 gives
            // 0.5. At alpha 1 it is a plain addition.
            WCW_PushBlendFunc(GL_ONE, GL_SRC_ALPHA);
            WCW_EnableBlend();
        }
        rtFogOffForPass(blendMode, false);
        colourMaskForPass();
    }
    if (f & kRtTrickSubtractive) {
        if (rdr_caps.rdrCapsFlags & kRdrCapsBlendMinMax) {
            // Turns the blend into destination * source alpha - source. The equation is set even
            // under a blend lock, and the reset puts GL_FUNC_ADD back the same way.
            gl().BlendEquation(GL_FUNC_REVERSE_SUBTRACT);
            if (!locked) WCW_PushBlendFunc(GL_ONE, GL_SRC_ALPHA);
        } else if (!locked) {
            WCW_PushBlendFunc(GL_ONE_MINUS_SRC_COLOR, GL_ZERO);
        }
        rtFogOffForPass(blendMode, true);
        colourMaskForPass();
    }
    if (draw) {
        float* m = draw->matrix;
        // Turns by the current yaw minus the yaw towards the eye, which suits a basis with a
        // mirrored x row. With rows (-1,0,0) and (0,0,1) and a position of (-5,0,-5), the angle is
        // -45 degrees and row 2 becomes (0.71,0,0.71), pointing at the eye.
        if (f & kRtTrickFrontFace)
            rotateAboutUp(m, std::atan2(m[6], m[8]) - std::atan2(-m[9], -m[11]));
        if (f & kRtTrickLightFace) {
            // The light direction in view space, through the camera's rotation.
            const float* light = g_lighting.stencilLightDirection;
            const float* cam = g_lighting.cameraMatrix;
            float v[3];
            for (int i = 0; i < 3; ++i)
                v[i] = cam[i] * light[0] + cam[3 + i] * light[1] + cam[6 + i] * light[2];
            rotateAboutUp(m, std::atan2(m[6], m[8]) - std::atan2(v[0], v[2]));
        }
        // Comes last and overwrites the rotation, so it wins over the two turns above.
        if (f & kRtTrickCameraFace) faceCamera(m, def, def);
    }
    if (f & kRtTrickDoubleSided) gl().Disable(GL_CULL_FACE);
    if (f & kRtTrickNoZTest) gl().Disable(GL_DEPTH_TEST);
    if (f & kRtTrickNoZWrite) {
        WCW_DepthMask(GL_FALSE);
        WCW_StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
    if ((r & kRtTrickRenderNightLights) && def) {
        const float hour = g_lighting.timeOfDay;
        // The span crosses midnight, hence the "or": with a start of 20 and an end of 6, both 23
        // and 3 pass and 12 does not.
        if (hour > def->todStart || hour < def->todEnd) {
            static const float kAmbient[4] = {0.25f, 0.25f, 0.25f, 1}, kDiffuse[4] = {0, 0, 0, 1};
            WCW_Lightfv(GL_AMBIENT, kAmbient);
            WCW_Lightfv(GL_DIFFUSE, kDiffuse);
        }
    }
    if ((r & kRtTrickRenderGlow) && blendModeOf(blendMode) == kBlendModeAddGlow) setGlow(r, draw);
    if (f & kRtTrickNoFog) {
        WCW_EnableFog(0);
    } else if (f & kRtTrickNoZTest) {
        // One variable holds the saved value, so tricks of this kind must be reset before the next
        // is set. The no-fog flag wins over this branch, and the reset tests them in the same
        // order.
        WcwFog* fog = wcwCurrentFog();
        g_savedFogForcedOff = fog->forcedOff;
        WCW_SetFogForcedOff(0);
        WCW_EnableFog(1);
    }
    for (int unit = 0; unit < 2; ++unit) {
        if (!(f & (unit == 0 ? kRtTrickReflectTex0 : kRtTrickReflectTex1))) continue;
        // Texture-coordinate generation belongs to the active unit, so the unit must be selected
        // before the calls below.
        WCW_ActiveTexture(unit);
        for (GLenum coord : {GLenum(GL_S), GLenum(GL_T), GLenum(GL_R)})
            gl().TexGeni(coord, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
        for (GLenum gen :
             {GLenum(GL_TEXTURE_GEN_S), GLenum(GL_TEXTURE_GEN_T), GLenum(GL_TEXTURE_GEN_R)})
            gl().Enable(gen);
    }
    if ((r & (kRtTrickRenderStencilGequal | kRtTrickRenderStencilLess)) && draw) {
        WCW_EnableStencil();
        // The second byte of the draw flags holds the value, and 255 there means take the lowest
        // byte: 0xff40 gives 64. For u = 95 the LESS test passes where the stencil is above 9, the
        // GEQUAL test where it is at most 6.
        uint32_t u = (draw->flags >> 8) & 0xff;
        if (u == 255) u = draw->flags & 0xff;
        if (r & kRtTrickRenderStencilLess)
            WCW_StencilFunc(GL_LESS, (254 - int(u)) / 16, 0xffffffffu);
        else
            WCW_StencilFunc(GL_GEQUAL, int(u + 1) / 16, 0xffffffffu);
        WCW_StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
    const float alpha = float(wcwColor()[3]) / 255.0f;
    if (f & kRtTrickAlphaCutout) {
        // An opaque object is cut at 0.6 with blending off. A fading one keeps blending, and its
        // threshold drops with its alpha, so 0.5 gives 0.1 and the cut-out does not vanish early.
        // Both branches push one blend state, matching the single pop in the reset.
        if (wcwColor()[3] == 255) {
            gl().AlphaFunc(GL_GREATER, 0.6f);
            if (!locked) {
                WCW_DupBlendFunc();
                WCW_DisableBlend();
            }
        } else {
            gl().AlphaFunc(GL_GREATER, std::max(alpha - 0.4f, 0.0f));
            if (!locked) WCW_DupBlendFunc();
        }
    }
    // Set after the cut-out, so a trick with both uses its own reference, scaled by the current
    // alpha so that it fades along.
    if ((r & kRtTrickRenderAlphaRef) && def) gl().AlphaFunc(GL_GREATER, def->alphaRef * alpha);
    if ((r & kRtTrickRenderLodBias) && def) WCW_TexLodBias(0, def->lodBias);
    if (noBlend && (r & kRtTrickRenderNoBlend) && !locked) {
        WCW_DupBlendFunc();
        WCW_DisableBlend();
    }
    return 1;
}

void rtTrickStateReset(const RtTrick* trick, bool noBlend) {
    const uint32_t f = trick ? trick->objectFlags : 0;
    const uint32_t r = trick ? trick->renderFlags : 0;
    if (!f && !r) return;
    // Read afresh, so the lock must not change between set and reset.
    const bool locked = wcwBlendLocked() != 0;
    if (r & (kRtTrickRenderScroll0 | kRtTrickRenderScroll1 | kRtTrickRenderTexScale | kRtTrickRenderTexAnim)) {
        WCW_LoadTextureMatrixIdentity(0);
        WCW_LoadTextureMatrixIdentity(1);
    }
    if (f & kRtTrickAdditive) {
        if (!locked) WCW_PopBlendFunc();
        rtFogRestoreForPass();
        gl().ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    if (f & kRtTrickSubtractive) {
        if (!locked) WCW_PopBlendFunc();
        if (rdr_caps.rdrCapsFlags & kRdrCapsBlendMinMax) gl().BlendEquation(GL_FUNC_ADD);
        rtFogRestoreForPass();
        gl().ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    // Culling, depth test and depth writes go back to fixed values, not to what was set before the
    // trick.
    if (f & kRtTrickDoubleSided) gl().Enable(GL_CULL_FACE);
    if (f & kRtTrickNoZTest) gl().Enable(GL_DEPTH_TEST);
    if (f & kRtTrickNoZWrite) {
        WCW_DepthMask(GL_TRUE);
        WCW_StencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    }
    if (f & kRtTrickNoFog)
        WCW_EnableFog(1);
    else if (f & kRtTrickNoZTest)
        WCW_SetFogForcedOff(g_savedFogForcedOff);
    // The next blend-mode switch calls the mode's list again, which rewrites the final combiner.
    if ((r & kRtTrickRenderGlow) && finalCombinerFog()) g_draw.blendMode = 0xffffffffu;
    if ((r & kRtTrickRenderWhite) && texEnvOnly()) WCW_Color4ub(255, 255, 255, 255);
    for (int unit = 0; unit < 2; ++unit) {
        if (!(f & (unit == 0 ? kRtTrickReflectTex0 : kRtTrickReflectTex1))) continue;
        WCW_ActiveTexture(unit);
        for (GLenum gen :
             {GLenum(GL_TEXTURE_GEN_S), GLenum(GL_TEXTURE_GEN_T), GLenum(GL_TEXTURE_GEN_R)})
            gl().Disable(gen);
        WCW_LoadTextureMatrixIdentity(unit);
        WCW_EnableTexTarget(unit, GL_TEXTURE_2D);
    }
    if (f & kRtTrickAlphaCutout) {
        // Greater than 0 is the same resting test that rtSetLightingCmd sets for a view.
        gl().AlphaFunc(GL_GREATER, 0.0f);
        if (!locked) WCW_PopBlendFunc();
    }
    if (r & kRtTrickRenderAlphaRef) gl().AlphaFunc(GL_GREATER, 0.0f);
    if (r & kRtTrickRenderLodBias) WCW_TexLodBias(0, 0.0f);
    if (r & kRtTrickRenderNightLights) {
        // The view's own light colours come back from the current lighting block.
        WCW_Lightfv(GL_AMBIENT, g_lighting.ambient);
        WCW_Lightfv(GL_DIFFUSE, g_lighting.diffuse);
    }
    if (r & (kRtTrickRenderStencilGequal | kRtTrickRenderStencilLess)) WCW_DisableStencil();
    if (noBlend && (r & kRtTrickRenderNoBlend) && !locked) WCW_PopBlendFunc();
}

const RtLightingBlock& rtLighting() {
    return g_lighting;
}

// Starts a view from its lighting block: the cached state is reset, the block is copied and the
// view's matrices, lights, fog and masks are sent. The payload must hold a full RtLightingBlock; a
// null one changes nothing.
void rtSetLightingCmd(void* payload) {
    if (!payload) return;
    rtModelSettingsRefresh();
    WCW_ReadState();
    WCW_ResetState();
    // The reset turned the programs off: the next draw must bind its mode and draw type again.
    g_draw.blendMode = ~0u;
    g_draw.drawType = 0;
    // The render thread's own projection copy (bytes 320..383) survives the new block.
    float projection[16];
    // Saved before the copy and put back after it, so whatever the payload carries in these bytes
    // is discarded.
    std::memcpy(projection, g_lighting.zero2, sizeof projection);
    std::memcpy(&g_lighting, payload, sizeof g_lighting);
    std::memcpy(g_lighting.zero2, projection, sizeof projection);
    const RtLightingBlock& b = g_lighting;

    // A first row of zeros can't belong to a rotation, so it is taken as no matrix given and the
    // model-view is not loaded from it.
    if (b.viewMatrix[0] != 0.0f || b.viewMatrix[1] != 0.0f || b.viewMatrix[2] != 0.0f) {
        WCW_LoadModelView34(b.viewMatrix);
        rtSetDebugViewMatrix(wcwModelView());
    }
    if (rtFeaturesAllowed() & kRtFeatureCubemap) {
        // Reciprocals of the frame size, with 0 for an empty dimension to avoid dividing by zero.
        const float transform[4] = {b.frameWidth ? 1.0f / float(b.frameWidth) : 0.0f,
                                    b.frameHeight ? 1.0f / float(b.frameHeight) : 0.0f, 0, 0};
        WCW_SetProgramParam(transform, 1, wcwFindParam("g_PlanarReflectionTransformFP"));
    }
    lightingOn();
    static const float kBlack[4] = {0, 0, 0, 1};
    WCW_Lightfv(GL_AMBIENT, b.ambient);
    WCW_Lightfv(GL_DIFFUSE, b.diffuse);
    WCW_Lightfv(GL_SPECULAR, kBlack);
    gl().LightModelfv(GL_LIGHT_MODEL_AMBIENT, kBlack);
    WCW_Materialfv(GL_SPECULAR, kBlack);
    static const float kShininess[4] = {128, 0, 0, 0};
    WCW_Materialfv(GL_SHININESS, kShininess);
    WCW_EnableFog(1);
    WCW_BindDefaultTextures();
    WCW_BindBuffer(0, GL_ARRAY_BUFFER_ARB);
    WCW_BindBuffer(0, GL_ELEMENT_ARRAY_BUFFER_ARB);
    if (!g_sunSet) {
        // A light position with w = 0 is a direction to GL, so the light has no location.
        g_lighting.lightDirectionView[3] = 0.0f;
        WCW_SetSunLight(g_lighting.lightDirectionView, nullptr);
        g_sunSet = true;
    }
    WCW_FogColor(b.fogColor);
    WCW_Fogf(GL_FOG_START, b.fogStart);
    WCW_Fogf(GL_FOG_END, b.fogEnd);
    const RtSettings& settings = rtSettings();
    // Alternating LEQUAL and LESS by frame lets a different one of two coplanar surfaces win each
    // time, so overlapping faces flicker visibly in artist mode.
    if (*settings.iamanartist && !*settings.editMode && !*settings.wireframe)
        gl().DepthFunc((rtState().frameNumber & 1) ? GL_LEQUAL : GL_LESS);
    // A shadow-map view needs depth alone, so all four colour channels are closed for it.
    const GLboolean colour = (b.bits & kRtLightShadowMapView) ? GL_FALSE : GL_TRUE;
    gl().ColorMask(colour, colour, colour, colour);
    gl().AlphaFunc(GL_GREATER, 0.0f);
    rtState().lightingFlags = b.bits;
    rtState().passType = b.viewType;
    rtState().maxAnisotropy = b.anisotropy;
    // A block without a white texture keeps the last one, which rtTexBindDefault falls back on.
    if (b.texWhite) rtState().defaultTexture = b.texWhite;
    if ((rdr_caps.chip & kRdrChipArbFp) && b.viewType == kRtViewPlanarReflection) {
        const RtPlanarReflectionSettings& r = rtPlanarReflectionSettings();
        // The settings store the fade as a start and a length, but the program gets its start and
        // end.
        const float distortion[4] = {r.distortMix, r.normalFadeBegin, r.normalFadeBegin + r.normalFadeRange,
                                     r.baseMapStrength};
        WCW_SetProgramParam(distortion, 1, wcwFindParam("g_DistortionParamsFP"));
    }
    // The shadow lookups of the effect layer: the cascades' constants and atlas for a shadowed
    // view, no lookup for the others.
    if (rtFeaturesAllowed() & kRtFeatureShadowmap) rtShadowMapBindForViewCmd(nullptr);
}

// One shared, writable instance; changes reach the program with the next planar-reflection
// lighting block.
RtPlanarReflectionSettings& rtPlanarReflectionSettings() {
    static RtPlanarReflectionSettings settings;
    return settings;
}
