// The post-processing chain's decisions and tables on the render thread: which effects a frame
// runs, the shrink factor of the bloom targets, the tone-map key and the depth-of-field blur
// table with its change detection.
#pragma once

#include <cstdint>

// The effects the frame asks for: "BLOOM" (bloom or tone mapping), "DOF", "DESATURATE".
struct RtPostEffects {
    bool bloom, dof, desaturate;
};
struct RtDofValues {
    float focusDistance, focusValue, nearDistance, nearValue, farDistance, farValue;
};
RtPostEffects rtPostEffects(uint32_t features, float bloomAmount, float toneMapAmount, const RtDofValues& dof,
                            float desaturation);
// 2, or 4 when the bloom blur size is 3 or more.
int rtPostShrinkFactor(int bloomBlurSize);

// {key, tone-map amount, bloom amount, 1}: the key follows the exposure, within 0.1..0.7.
void rtToneMapParams(float exposure, float toneMapAmount, float bloomAmount, float out[4]);

inline constexpr int kDofTableSize = 256;
struct RtDofTable {
    bool built = false;
    RtDofValues last{};
    float start = 0, end = 0, range = 0;
    uint8_t texels[kDofTableSize] = {};
};
// Rebuilds the table when a value moved past its threshold (or it was never built); answers
// whether it did. Values that moved are remembered; the others keep their old ones.
bool rtDofTableUpdate(RtDofTable& table, const RtDofValues& values);
