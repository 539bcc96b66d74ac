// Behaviours: the ".bhvr" parse tables, the load with its cache, the lookup table, the
// first-use derivations and the override copy; and the colour-path helpers.
#include "fx/fxbhvr.h"
#include "fx/fxdefload.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "anim/trick.h"
#include "app/cmdgamevars.h"
#include "core/earray.h"
#include "core/staticdefine.h"
#include "core/stashtable.h"
#include "file/conprint.h"
#include "file/file.h"
#include "graphics/warnlog.h"
#include "system/error.h"
#include "system/osutil.h"
#include "system/textutil.h"
#include "textparser/parserbin.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace {

constexpr char kBhvrFolder[] = "fx";
constexpr char kBhvrEnding[] = ".bhvr";
constexpr char kBhvrBin[] = "behaviors.bin";
constexpr char kNullBhvrFile[] = "fx/behaviors/null.bhvr";
constexpr int kNameLookupMax = 300;
constexpr int kTableSlots = 4096;
constexpr float kDegToRad = kPi / 180.f;

constexpr uint32_t kText = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kVec = TOK_F32 | FIXED_ARRAY;

constexpr StaticDefine kSplatFlagNames[] = {
    staticDefineIntRows(),
    staticDefineInt("ADDITIVE", kFxSplatAdditive),
    staticDefineInt("ADDBASE", kFxSplatAddBase),
    staticDefineInt("ROUNDTEXTURE", kFxSplatRoundTexture),
    staticDefineInt("SUBTRACTIVE", kFxSplatSubtractive),
    staticDefineEnd(),
};
// "BOTH" is written with the value of "UP"; the two-layer splat is "UP DOWN" together (3).
constexpr StaticDefine kFalloffNames[] = {
    staticDefineIntRows(),
    staticDefineInt("NONE", 0),
    staticDefineInt("UP", 1),
    staticDefineInt("DOWN", 2),
    staticDefineInt("BOTH", 1),
    staticDefineInt("SHADOW", 4),
    staticDefineEnd(),
};
constexpr StaticDefine kDebrisNames[] = {
    staticDefineIntRows(),
    staticDefineInt("None", kFxPhysDebrisNone),
    staticDefineInt("Small", kFxPhysDebrisSmall),
    staticDefineInt("Large", kFxPhysDebrisLarge),
    staticDefineInt("LargeIfHardware", kFxPhysDebrisLargeIfHardware),
    staticDefineEnd(),
};
// Plain values, not bits: the field is parsed as TOK_INT, so a behaviour has one force type at a
// time.
constexpr StaticDefine kForceNames[] = {
    staticDefineIntRows(),
    staticDefineInt("None", 0),
    staticDefineInt("Out", 1),
    staticDefineInt("In", 2),
    staticDefineInt("Up", 3),
    staticDefineInt("Forward", 4),
    staticDefineInt("Side", 5),
    staticDefineInt("CWSwirl", 6),
    staticDefineInt("CCWSwirl", 7),
    staticDefineInt("Drag", 8),
    staticDefineEnd(),
};
// One bit per axis, to be combined: "RotateX TranslateY" gives 1 + 16 = 17.
constexpr StaticDefine kDofNames[] = {
    staticDefineIntRows(),
    staticDefineInt("RotateX", 1),
    staticDefineInt("RotateY", 2),
    staticDefineInt("RotateZ", 4),
    staticDefineInt("TranslateX", 8),
    staticDefineInt("TranslateY", 16),
    staticDefineInt("TranslateZ", 32),
    staticDefineEnd(),
};
constexpr StaticDefine kStAnimFlagNames[] = {
    staticDefineIntRows(),
    staticDefineInt("FRAMESNAP", 1),
    staticDefineInt("LOCAL_TIMER", 4),
    staticDefineInt("GLOBAL_TIMER", 8),
    staticDefineEnd(),
};

// The rows are positional parameters on the StAnim line itself, so the line break is the end token
// and the order of the rows is the order in the file.
const ParseTableRow kStAnimRows[] = {
    {"SpeedScale", TOK_F32 | STRUCTPARAM, offsetof(StAnim, speedScale), 0, nullptr, 0},
    {"StScale", TOK_F32 | STRUCTPARAM, offsetof(StAnim, stScale), 0, nullptr, 0},
    {"Name", kText | STRUCTPARAM, offsetof(StAnim, name), 0, nullptr, 0},
    {"Flags", TOK_FLAGS | STRUCTPARAM, offsetof(StAnim, flags), 0, kStAnimFlagNames, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Serves lookups by name and does not own the records; g_owned does. Both are filled in fxBhvrAdd
// and emptied in fxBhvrFreeAll, and must stay in step.
StashTable g_table = nullptr;
std::vector<Behavior*> g_owned;     // what the table holds, for freeing
std::vector<Behavior*> g_reloaded;  // fxBhvrReloadFile's records

// Copies before it frees, so text may point into the string being replaced. A null text, or a
// failed malloc, leaves the field null.
void setString(char** field, const char* text) {
    char* copy = text ? static_cast<char*>(std::malloc(std::strlen(text) + 1)) : nullptr;
    if (copy) std::strcpy(copy, text);
    std::free(*field);
    *field = copy;
}

// Out-of-range and not-a-number channels (from weights a file can set) become bytes safely.
uint8_t toByte(float v) { return v >= 255.f ? 255 : v > 0.f ? uint8_t(v) : 0; }

const char* nameOf(const Behavior* b) { return b->name ? b->name : ""; }

// fxGetBhvr cuts its key with the same function and buffer size, so a stored name and a requested
// path below "fx" come out in the same form.
void normaliseName(Behavior* b) {
    char name[kNameLookupMax];
    stripPathBeforeFx(nameOf(b), name, int(sizeof name));
    setString(&b->name, name);
}

// Created on first use, and again after fxBhvrFreeAll has reset it to null. The table copies its
// keys, so it does not depend on the name strings inside the records.
StashTable table() {
    if (!g_table) g_table = stashTableCreateWithStringKeys(kTableSlots, kStashCreateCopyKeys, __FILE__, __LINE__);
    return g_table;
}

}  // namespace

#define BH(field) offsetof(Behavior, field)
// Drives parsing, copying and destroying alike. ParamBitfield records which fields the text really
// set, which is what lets an override tell a written value from a missing one. Members worked out
// later (path, fadeInRate, fadeOutRate, initialised) have no row, so code that builds a record
// from another must carry them over itself.
const ParseTableRow ParseBehavior[] = {
    {"Behavior", TOK_IGNORE, 0, 0, nullptr, 0},
    {"ParamBitfield", TOK_USEDFIELD_X | INDIRECT, BH(usedFields), BH(usedFieldsSize), nullptr, 0},
    {"Name", TOK_CURRENTFILE_X | INDIRECT, BH(name), 0, nullptr, 0},
    {"FileAge", TOK_TIMESTAMP, BH(fileAge), 0, nullptr, 0},
    {"StartJitter", kVec, BH(startJitter), 3, nullptr, 0},
    {"PositionOffset", kVec, BH(positionOffset), 3, nullptr, 0},
    {"UseShieldOffset", TOK_BOOLFLAG, BH(useShieldOffset), 0, nullptr, 0},
    {"InitialVelocity", kVec, BH(initialVelocity), 3, nullptr, 0},
    {"InitialVelocityJitter", kVec, BH(initialVelocityJitter), 3, nullptr, 0},
    {"InitialVelocityAngle", TOK_F32, BH(initialVelocityAngle), 0, nullptr, 0},
    {"Gravity", TOK_F32, BH(gravity), 0, nullptr, 0},
    {"Drag", TOK_F32, BH(drag), 0, nullptr, 0},
    {"TrackRate", TOK_F32, BH(trackRate), 0, nullptr, 0},
    {"TrackMethod", TOK_U8, BH(trackMethod), 0, nullptr, 0},
    {"Collides", TOK_U8, BH(collides), 0, nullptr, 0},
    {"Stretch", TOK_U8, BH(stretch), 0, nullptr, 0},
    {"LifeSpan", TOK_INT, BH(lifeSpan), 0, nullptr, 0},
    {"AnimScale", TOK_F32, BH(animScale), 1, nullptr, 0},
    {"Spin", kVec, BH(spin), 3, nullptr, 0},
    {"SpinJitter", kVec, BH(spinJitter), 3, nullptr, 0},
    {"PyrRotate", kVec, BH(pyrRotate), 3, nullptr, 0},
    {"PyrRotateJitter", kVec, BH(pyrRotateJitter), 3, nullptr, 0},
    {"Alpha", TOK_U8, BH(alpha), 255, nullptr, 0},
    {"FadeInLength", TOK_F32, BH(fadeInLength), 0, nullptr, 0},
    {"FadeOutLength", TOK_F32, BH(fadeOutLength), 0, nullptr, 0},
    {"Scale", kVec, BH(scale), 3, nullptr, 0},
    {"EndScale", kVec, BH(endScale), 3, nullptr, 0},
    {"ScaleTime", kVec, BH(scaleTime), 3, nullptr, 0},
    {"ScaleRate", kVec, BH(scaleRate), 3, nullptr, 0},
    {"Shake", TOK_F32, BH(shake), 0, nullptr, 0},
    {"ShakeFallOff", TOK_F32, BH(shakeFallOff), 0, nullptr, 0},
    {"ShakeRadius", TOK_F32, BH(shakeRadius), 0, nullptr, 0},
    {"Blur", TOK_F32, BH(blur), 0, nullptr, 0},
    {"BlurFallOff", TOK_F32, BH(blurFallOff), 0, nullptr, 0},
    {"BlurRadius", TOK_F32, BH(blurRadius), 0, nullptr, 0},
    {"PulsePeakTime", TOK_F32, BH(pulsePeakTime), 0, nullptr, 0},
    {"PulseBrightness", TOK_F32, BH(pulseBrightness), 0, nullptr, 0},
    {"PulseClamp", TOK_F32, BH(pulseClamp), 0, nullptr, 0},
    FX_COLOR_PATH_ROWS(BH(colors)),
    {"InheritGroupTint", TOK_BOOLFLAG, BH(inheritGroupTint), 0, nullptr, 0},
    {"TintGeom", TOK_BOOL, BH(tintGeom), 0, nullptr, 0},
    {"HueShift", TOK_F32, BH(hueShift), 0, nullptr, 0},
    {"HueShiftJitter", TOK_F32, BH(hueShiftJitter), 0, nullptr, 0},
    {"SplatFlags", TOK_FLAGS, BH(splatFlags), 0, kSplatFlagNames, 0},
    {"SplatFalloffType", TOK_FLAGS, BH(splatFalloffType), 0, kFalloffNames, 0},
    {"SplatNormalFade", TOK_F32, BH(splatNormalFade), 0, nullptr, 0},
    {"SplatFadeCenter", TOK_F32, BH(splatFadeCenter), 0, nullptr, 0},
    {"SplatSetBack", TOK_F32, BH(splatSetBack), 0, nullptr, 0},
    {"StAnim", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, BH(stAnims), sizeof(StAnim), kStAnimRows, 0},
    {"Physics", TOK_U8, BH(physics), 0, nullptr, 0},
    {"PhysRadius", TOK_F32, BH(physRadius), 0, nullptr, 0},
    {"PhysGravity", TOK_F32, BH(physGravity), 1, nullptr, 0},
    {"PhysRestitution", TOK_F32, BH(physRestitution), 0, nullptr, 0},
    {"PhysSFriction", TOK_F32, BH(physSFriction), 0, nullptr, 0},
    {"PhysDFriction", TOK_F32, BH(physDFriction), 0, nullptr, 0},
    {"PhysKillBelowSpeed", TOK_F32, BH(physKillBelowSpeed), 0, nullptr, 0},
    {"PhysDensity", TOK_F32, BH(physDensity), 1, nullptr, 0},
    {"PhysScale", kVec, BH(physScale), 3, nullptr, 0},
    {"PhysDebris", TOK_INT, BH(physDebris), 0, kDebrisNames, 0},
    {"PhysForceType", TOK_INT, BH(physForceType), 0, kForceNames, 0},
    {"PhysForceRadius", TOK_F32, BH(physForceRadius), 0, nullptr, 0},
    {"PhysForcePower", TOK_F32, BH(physForcePower), 0, nullptr, 0},
    {"PhysForcePowerJitter", TOK_F32, BH(physForcePowerJitter), 0, nullptr, 0},
    {"PhysForceCentripetal", TOK_F32, BH(physForceCentripetal), 2, nullptr, 0},
    {"PhysForceSpeedScaleMax", TOK_F32, BH(physForceSpeedScaleMax), 0, nullptr, 0},
    {"PhysJointDOFs", TOK_FLAGS, BH(physJointDofs), 0, kDofNames, 0},
    {"PhysJointAnchor", kVec, BH(physJointAnchor), 3, nullptr, 0},
    {"PhysJointAngLimit", TOK_F32, BH(physJointAngLimit), 0, nullptr, 0},
    {"PhysJointLinLimit", TOK_F32, BH(physJointLinLimit), 0, nullptr, 0},
    {"PhysJointBreakTorque", TOK_F32, BH(physJointBreakTorque), 0, nullptr, 0},
    {"PhysJointBreakForce", TOK_F32, BH(physJointBreakForce), 0, nullptr, 0},
    {"PhysJointLinSpring", TOK_F32, BH(physJointLinSpring), 0, nullptr, 0},
    {"PhysJointLinSpringDamp", TOK_F32, BH(physJointLinSpringDamp), 0, nullptr, 0},
    {"PhysJointAngSpring", TOK_F32, BH(physJointAngSpring), 0, nullptr, 0},
    {"PhysJointAngSpringDamp", TOK_F32, BH(physJointAngSpringDamp), 0, nullptr, 0},
    {"PhysJointDrag", TOK_F32, BH(physJointDrag), 0, nullptr, 0},
    {"PhysJointCollidesWorld", TOK_BOOLFLAG, BH(physJointCollidesWorld), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
#undef BH

const ParseTableRow ParseBehaviorList[] = {
    {"Behavior", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(BehaviorList, behaviors), sizeof(Behavior),
     ParseBehavior, 0},
    {},
};

// ---- Colour paths ----

int fxColorPathStopsInUse(const FxColorPath* path) {
    // The first stop always counts; after it, a stop counts while its time is strictly later than
    // the one before. Times 0, 10, 20, 0 give 3, and two equal times end the path. The result is
    // therefore at least 1, which callers rely on when they index n - 1.
    int n = 1;
    while (n < kFxColorStops && path->stops[n].time > path->stops[n - 1].time) ++n;
    return n;
}

void fxColorStopWithTints(const uint8_t (*tints)[3], const FxColorStop* stop, float out[3]) {
    // Without tints, or with both percentages at zero, the stop's own colour is used unchanged.
    if (!tints || (stop->primaryTint == 0 && stop->secondaryTint == 0)) {
        for (int c = 0; c < 3; ++c) out[c] = stop->rgb[c];
        return;
    }
    const float p0 = stop->primaryTint * 0.01f, s0 = stop->secondaryTint * 0.01f;
    float p = std::clamp(p0, 0.f, 1.f), s = std::clamp(s0, 0.f, 1.f);
    // The stop's own colour gets whatever share the two tints leave over. Percentages 50 and 25
    // leave 0.25 for it; 80 and 60 leave nothing.
    float base = std::clamp(1.f - p0 - s0, 0.f, 1.f);
    const float sum = p + s + base;
    // Scales the shares to add up to 1, so that tints above 100 percent in total do not brighten
    // the result: 0.8 and 0.6 become about 0.57 and 0.43.
    if (sum > 0) {
        p /= sum;
        s /= sum;
        base /= sum;
    } else {
        base = 1;
    }
    for (int c = 0; c < 3; ++c) out[c] = p * tints[0][c] + s * tints[1][c] + base * stop->rgb[c];
}

// Samples the path at one moment. Tints are applied to the stops before blending, not to the
// blended colour. Alpha is always 255, and a negative t is treated as 0.
void fxColorPathAt(const FxColorPath* path, const uint8_t (*tints)[3], float t, uint8_t out[4]) {
    if (t < 0) t = 0;
    const int n = fxColorPathStopsInUse(path);
    out[3] = 255;
    float a[3], b[3];
    // From the last stop on, its colour holds. This also answers a path with a single stop once t
    // reaches that stop's time.
    if (t >= float(path->stops[n - 1].time)) {
        fxColorStopWithTints(tints, &path->stops[n - 1], a);
        for (int c = 0; c < 3; ++c) out[c] = toByte(a[c]);
        return;
    }
    // Stops at n - 2 at the latest, so i + 1 is still a stop in use. The exception is a single
    // stop whose time lies after t: stops[1] is read then, but f is 0 and it adds nothing.
    int i = 0;
    while (i + 1 < n - 1 && t >= float(path->stops[i + 1].time)) ++i;
    fxColorStopWithTints(tints, &path->stops[i], a);
    fxColorStopWithTints(tints, &path->stops[i + 1], b);
    const float t0 = float(path->stops[i].time), t1 = float(path->stops[i + 1].time);
    // Before the first stop's time the start colour holds.
    const float f = t <= t0 ? 0.f : float((double(t) - t0) / (double(t1) - t0));
    // With stops at 0 and 20 going from 255 to 0, t = 15 gives f = 0.75 and 63.75, which toByte
    // cuts to 63.
    for (int c = 0; c < 3; ++c) out[c] = toByte(a[c] + f * (b[c] - a[c]));
}

// Bakes the path into RGB triples, one per time unit from 0 to the last stop's time, so that users
// can index by time instead of searching the stops. The result always holds at least one triple,
// even when the last time is zero or negative.
std::vector<uint8_t> fxColorPathTable(const FxColorPath* path, const uint8_t (*tints)[3], bool invert) {
    const int n = fxColorPathStopsInUse(path);
    const int last = std::max(0, path->stops[n - 1].time);
    std::vector<uint8_t> table(size_t(last + 1) * 3);
    float from[3], to[3];
    int at = 0;
    for (int j = 1; j < n; ++j) {
        fxColorStopWithTints(tints, &path->stops[j - 1], from);
        fxColorStopWithTints(tints, &path->stops[j], to);
        const double len = double(path->stops[j].time) - double(path->stops[j - 1].time);
        // The colour advances by a fixed step per entry instead of being worked out anew. Stops at
        // 0 and 4 going from 0 to 200 step by 50 and write 0, 50, 100, 150, 200.
        float cur[3] = {from[0], from[1], from[2]};
        for (; at <= path->stops[j].time && at <= last; ++at) {
            if (at < 0) continue;
            for (int c = 0; c < 3; ++c) table[size_t(at) * 3 + size_t(c)] = toByte(cur[c]);
            for (int c = 0; c < 3; ++c) cur[c] += float((to[c] - from[c]) / len);
        }
        at = std::max(at, path->stops[j].time);
    }
    // Fills what no segment has written. For a path with one stop the loop above does not run, so
    // this writes the whole table in that stop's colour.
    fxColorStopWithTints(tints, &path->stops[n - 1], to);
    for (; at <= last; ++at) {
        if (at < 0) continue;
        for (int c = 0; c < 3; ++c) table[size_t(at) * 3 + size_t(c)] = toByte(to[c]);
    }
    // Inverts the finished bytes, after tinting and blending, so 255 becomes 0 and 200 becomes 55.
    if (invert) {
        for (uint8_t& v : table) v = uint8_t(255 - v);
    }
    return table;
}

// ---- Behaviours ----

bool fxInitBhvr(Behavior* b) {
    // A null record is the one case that fails. The rest must run once per record, because the
    // angle conversion below changes the parsed values in place; fxGetBhvr guards this through
    // initialised.
    if (!b) return false;
    for (int i = 0; i < 3; ++i) {
        // Zero means "not given". The start scale is settled first because the end scale falls
        // back to it: 0 and 0 become 1 and 1, while 2 and 0 become 2 and 2, which is no growth.
        if (b->scale[i] == 0) b->scale[i] = 1;
        if (b->endScale[i] == 0) b->endScale[i] = b->scale[i];
    }
    if (b->scaleTime[0] == 0 && b->scaleTime[1] == 0 && b->scaleTime[2] == 0)
        b->scaleTime[0] = b->scaleTime[1] = b->scaleTime[2] = 1;
    for (int i = 0; i < 3; ++i) {
        // The change in size is spread over scaleTime - 1 steps: from 1 to 3 with a time of 5
        // gives 2 / 4 = 0.5 per step. A time of exactly 1 would divide by zero, so it keeps the
        // parsed rate.
        if (b->scaleTime[i] != 1) b->scaleRate[i] = std::fabs(b->endScale[i] - b->scale[i]) / (b->scaleTime[i] - 1);
    }
    if (b->animScale == 0) b->animScale = 1;
    // A length of at least 1 keeps the fade rates below finite and no steeper than the full alpha
    // in one time unit.
    if (b->fadeInLength < 1) b->fadeInLength = 1;
    if (b->fadeOutLength < 1) b->fadeOutLength = 1;
    if (b->alpha == 0) b->alpha = 255;
    // The radius and fall-off defaults are filled in just for behaviours that shake; the blur
    // block below works the same way.
    if (b->shake != 0) {
        if (b->shakeRadius == 0) b->shakeRadius = 50;
        if (b->shakeFallOff == 0) b->shakeFallOff = 0.01f;
    }
    if (b->blur != 0) {
        if (b->blurRadius == 0) b->blurRadius = 50;
        if (b->blurFallOff == 0) b->blurFallOff = 0.03f;
    }
    // Files give degrees, the rest of the code gets radians: 90 becomes about 1.571.
    for (int i = 0; i < 3; ++i) {
        b->pyrRotate[i] *= kDegToRad;
        b->pyrRotateJitter[i] *= kDegToRad;
    }
    FxColorStop* start = &b->colors.stops[0];
    const auto black = [](const uint8_t* c) { return c[0] == 0 && c[1] == 0 && c[2] == 0; };
    // A black start usually means that no colour was given, so it turns white. It stays black when
    // the second stop has time 0 but a colour of its own, as that shows the colours were written
    // on purpose.
    if (black(start->rgb) && (b->colors.stops[1].time != 0 || black(b->colors.stops[1].rgb)))
        start->rgb[0] = start->rgb[1] = start->rgb[2] = 255;
    // Taken after the start colour is settled, so the working path includes that change.
    b->path = b->colors;
    // Needs the alpha and length defaults from above. Alpha 255 with a length of 10 gives 25.5 per
    // time unit.
    b->fadeInRate = b->alpha / b->fadeInLength;
    b->fadeOutRate = b->alpha / b->fadeOutLength;
    // Keeps an animation if its setup succeeds and yields at least one texture; others are
    // reported, unlinked and destroyed. Going from the end means a removal does not shift entries
    // still to be visited.
    for (int i = eaSize(&b->stAnims) - 1; i >= 0; --i) {
        StAnim* anim = b->stAnims[i];
        if (trickSetupStAnim(anim) && (anim->btTex[0] || anim->btTex[1])) continue;
        gfxWarningf(1, "Bad stanim in fxbhvr %s", nameOf(b));
        eaRemove(reinterpret_cast<void***>(&b->stAnims), i);
        StructDestroy(kStAnimRows, anim);
    }
    b->initialised = 1;
    return true;
}

void fxBhvrForEachName(void (*fn)(const char* name, void* context), void* context) {
    if (!fn) return;
    // Walks a copy of the pointer list, so fn may add behaviours without upsetting the loop; those
    // are not visited this time. The records are not copied, so fn must not free them.
    const std::vector<Behavior*> all = g_owned;
    for (const Behavior* b : all) fn(nameOf(b), context);
}

// Takes ownership of b. The name is normalised first because it becomes the lookup key. Nothing is
// derived here, which keeps loading cheap and leaves that work to the first fxGetBhvr.
void fxBhvrAdd(Behavior* b) {
    if (!b) return;
    normaliseName(b);
    g_owned.push_back(b);
    stashAddPointer(table(), nameOf(b), b, true);
}

int fxBhvrCount() { return g_table ? int(g_owned.size()) : 0; }

// Ends the life of every pointer fxGetBhvr and fxBhvrReloadFile have returned. Override copies are
// not in these lists and stay with their holder.
void fxBhvrFreeAll() {
    if (g_table) stashTableDestroy(g_table);
    g_table = nullptr;
    for (Behavior* b : g_owned) StructDestroy(ParseBehavior, b);
    g_owned.clear();
    for (Behavior* b : g_reloaded) StructDestroy(ParseBehavior, b);
    g_reloaded.clear();
}

bool fxLoadBehaviors() {
    fxBhvrFreeAll();
    BehaviorList list{};
    const bool ok = fxLoadDefinitionFiles(kBhvrFolder, kBhvrEnding, kBhvrBin, kNullBhvrFile, ParseBehaviorList,
                                          sizeof list, &list,
                                          [](void* l) { return eaSize(&static_cast<BehaviorList*>(l)->behaviors) > 0; });
    // The table takes the records; the list itself goes.
    for (int i = 0; i < eaSize(&list.behaviors); ++i) fxBhvrAdd(list.behaviors[i]);
    eaDestroy(reinterpret_cast<void***>(&list.behaviors));
    return ok;
}

// The initialised member has three states: 0 is not derived yet, 1 is ready, and -1 is failed. A
// failed record reports its error once, and later lookups return null quietly. A null name returns
// null without a warning.
Behavior* fxGetBhvr(const char* name) {
    if (!name) return nullptr;
    char key[kNameLookupMax];
    stripPathBeforeFx(name, key, int(sizeof key));
    void* found = nullptr;
    if (!g_table || !stashFindPointer(g_table, key, &found) || !found) {
        gfxWarningf(1, "INFO: Failed to get bhvr %s", key);
        // A miss also destroys reloaded records with exactly this name, so a pointer from
        // fxBhvrReloadFile must not be kept across such a lookup. The index counts down so that
        // erasing does not skip an entry.
        for (size_t i = g_reloaded.size(); i-- > 0;) {
            if (std::strcmp(nameOf(g_reloaded[i]), key) == 0) {
                StructDestroy(ParseBehavior, g_reloaded[i]);
                g_reloaded.erase(g_reloaded.begin() + std::ptrdiff_t(i));
            }
        }
        return nullptr;
    }
    auto* b = static_cast<Behavior*>(found);
    if (b->initialised == 0 && !fxInitBhvr(b)) {
        b->initialised = -1;
        Errorf("Error in file %s", nameOf(b));
        return nullptr;
    }
    return b->initialised > 0 ? b : nullptr;
}

// Parses one file and keeps its first behaviour in g_reloaded, which owns the returned record. The
// record is not entered in the lookup table and not derived, so fxGetBhvr goes on returning the
// loaded one.
Behavior* fxBhvrReloadFile(const char* path) {
    if (!path) return nullptr;
    conPrintf("ERRORLOG FILERELOAD: %s\n", path);
    BehaviorList list{};
    StructInitFields(sizeof list, &list, ParseBehaviorList);
    ParserLoadFiles(nullptr, path, nullptr, PARSER_NOVARIANTS, ParseBehaviorList, &list, nullptr, nullptr, nullptr);
    Behavior* b = eaSize(&list.behaviors) > 0 ? list.behaviors[0] : nullptr;
    if (b) {
        // Unlinked before StructClearFields below, which would otherwise destroy the record along
        // with the list.
        eaRemove(reinterpret_cast<void***>(&list.behaviors), 0);
        normaliseName(b);
        g_reloaded.push_back(b);
    }
    StructClearFields(ParseBehaviorList, &list);
    return b;
}

// Builds a separate record from a file behaviour and the fields an override sets. The inputs are
// left unchanged, and the caller releases the result with fxBhvrFreeCopy.
Behavior* fxBhvrMakeOverride(const Behavior* file, Behavior* override) {
    if (!file) return nullptr;
    if (!override) return static_cast<Behavior*>(StructAllocInit(nullptr, sizeof(Behavior), ParseBehavior, file, nullptr, nullptr));
    auto* copy = static_cast<Behavior*>(StructAllocInit(nullptr, sizeof(Behavior), ParseBehavior, override, nullptr, nullptr));
    if (!copy) return nullptr;
    // Every field the override's text left out takes the file behaviour's value.
    StructApplyDefaultsFrom(ParseBehavior, copy, file);
    setString(&copy->name, file->name);
    // These members have no parse row, so the call above does not fill them. The copy therefore
    // uses the file behaviour's colour path and fade rates.
    copy->path = file->path;
    copy->fadeInRate = file->fadeInRate;
    copy->fadeOutRate = file->fadeOutRate;
    // Marks the copy as ready. Running fxInitBhvr on it would convert angles taken from an already
    // derived file behaviour to radians a second time.
    copy->initialised = 1;
    return copy;
}

void fxBhvrFreeCopy(Behavior* copy) {
    if (copy) StructDestroy(ParseBehavior, copy);
}
