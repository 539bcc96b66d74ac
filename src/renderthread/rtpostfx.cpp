/*
 * Decides which post effects a frame runs and computes their inputs: the tone-map parameters and a
 * 256-entry blur table over distance. The functions keep no state of their own; the caller owns
 * the RtDofTable, whose remembered values are compared with the new ones so that the table is
 * rebuilt after a noticeable change. The build reads the remembered values, so they have to be
 * updated first.
 */
#include "renderthread/rtpostfx.h"

#include "renderthread/rtshader.h"

#include <algorithm>
#include <cmath>

namespace {

// A near distance at or below 0 would put the table's first texel at depth 0, where 1 / z is
// infinite and the whole near side becomes NaN.
constexpr float kDofNearest = 0.01f;

// On a small change the old value stays, so slow drift adds up until it counts: with a threshold
// of 20, 100 to 115 is ignored, and a later 121 is taken.
bool moved(float& remembered, float now, float threshold) {
    if (std::fabs(now - remembered) <= threshold) return false;
    remembered = now;
    return true;
}

uint8_t texel(float y) {
    float x;
    if (y <= 0.007f) x = 0;
    else if (y <= 0.5f) x = 0.5f * std::clamp((y - 0.007f) * 2.0283976f, 0.0f, 1.0f);
    else x = 0.5f * (1 + std::clamp(2 * (y - 0.5f), 0.0f, 1.0f));
    if (!std::isfinite(x)) return 0;
    return uint8_t(std::clamp(std::lround(255 * x), 0L, 255L));
}

// Blur is linear in 1 / z between the focus value at the focus distance, where s is 0, and the
// near or far value at the table's ends, where s equals that value.
void build(RtDofTable& t) {
    const RtDofValues& v = t.last;
    const float a = v.focusDistance, b = v.focusValue;
    const float c = std::clamp(v.nearValue, 0.0f, 1.0f), e = std::clamp(v.farValue, 0.0f, 1.0f);
    float g = v.farDistance == 0 ? 4 * a : v.farDistance;
    g = std::max(g, a + 1);
    const float d = std::max(std::min(v.nearDistance, a - 1), kDofNearest);
    t.start = d;
    t.end = g;
    t.range = g - d;
    const float farDen = a / g - 1, nearDen = a / d - 1;
    const float kFar = farDen != 0 ? e / farDen : 0, kNear = nearDen != 0 ? c / nearDen : 0;
    for (int i = 0; i < kDofTableSize; ++i) {
        const float z = d + float(i) * t.range * 0.003921569f;
        const bool far = a <= z;
        const float value = far ? e : c;
        if (value == 0) {
            t.texels[i] = 0;
            continue;
        }
        const float s = (a / z - 1) * (far ? kFar : kNear);
        t.texels[i] = texel(std::fabs(s + b * (1 - s / value)));
    }
}

}  // namespace

RtPostEffects rtPostEffects(uint32_t features, float bloomAmount, float toneMapAmount, const RtDofValues& dof,
                            float desaturation) {
    RtPostEffects e{};
    e.bloom = (features & kRtFeatureBloom) && (bloomAmount > 0 || toneMapAmount > 0);
    e.dof = (features & kRtFeatureDof) && (dof.farValue > 0 || dof.nearValue > 0 || dof.focusValue > 0);
    e.desaturate = (features & kRtFeatureDesaturate) && std::fabs(desaturation) >= 0.001f;
    return e;
}

int rtPostShrinkFactor(int bloomBlurSize) { return bloomBlurSize < 3 ? 2 : 4; }

void rtToneMapParams(float exposure, float toneMapAmount, float bloomAmount, float out[4]) {
    float key = float((double(exposure) * 0.25 - 0.22) * 1.3333333333333333 + 0.18);
    // The negated tests also catch NaN, which becomes 0.1; an exposure of 1 gives 0.22.
    if (!(key > 0.1f)) key = 0.1f;
    if (!(key < 0.7f)) key = 0.7f;
    out[0] = key;
    out[1] = toneMapAmount;
    out[2] = bloomAmount;
    out[3] = 1.0f;
}

bool rtDofTableUpdate(RtDofTable& t, const RtDofValues& v) {
    RtDofValues& l = t.last;
    bool changed = !t.built;
    // Every value is compared, so each one that moved is remembered.
    changed |= moved(l.farDistance, v.farDistance, 20.0f);
    changed |= moved(l.farValue, v.farValue, 0.01f);
    changed |= moved(l.focusDistance, v.focusDistance, 5.0f);
    changed |= moved(l.focusValue, v.focusValue, 0.01f);
    changed |= moved(l.nearDistance, v.nearDistance, 0.5f);
    changed |= moved(l.nearValue, v.nearValue, 0.01f);
    if (!changed) return false;
    // The first build takes the small values too, which moved() left at their old contents.
    if (!t.built) l = v;
    build(t);
    t.built = true;
    return true;
}
