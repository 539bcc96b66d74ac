// Colour model conversions (RGB, HSV, HWB), float-to-byte colour packing and byte-order swaps.
#include "system/color.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegreesPerSector = 60.0f;
constexpr float kHueCircle = 360.0f;
// Added before the modulo so that hue sums slightly below zero still land in 0..360.
constexpr float kHueWrapBias = 3600.0f;

float clamp01(float f) {
    return std::clamp(f, 0.0f, 1.0f);
}

void set3(float out[3], float a, float b, float c) {
    out[0] = a;
    out[1] = b;
    out[2] = c;
}

// The hue of a non-grey colour: the sector of the smallest channel, stepped back by the
// position between the other two.
float hueOf(const float rgb[3], float lo, float d) {
    float f, sector;
    if (rgb[0] == lo) {
        f = rgb[1] - rgb[2];
        sector = 3;
    } else if (rgb[1] == lo) {
        f = rgb[2] - rgb[0];
        sector = 5;
    } else {
        f = rgb[0] - rgb[1];
        sector = 1;
    }
    return (sector - f / d) * kDegreesPerSector;
}

// Splits a hue into its 60-degree sector i and the fraction f of the way through it. False for
// a grey's hue of -1, any other hue outside the seven sectors 0..6, and NaN (before it reaches
// the integer cast).
bool hueSector(float hue, int* i, float* f) {
    float h = hue / kDegreesPerSector;
    float sector = std::floor(h);
    if (!(sector >= 0 && sector <= 6)) return false;
    *i = int(sector);
    *f = h - sector;
    return true;
}

// Which of the brightest (0), middle (1) and darkest (2) channel values becomes red, green and
// blue in each hue sector; sector 6 is sector 0 again.
constexpr int kSectorChannels[7][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0},
                                       {1, 2, 0}, {0, 2, 1}, {0, 1, 2}};

void sectorToRgb(int sector, float hi, float mid, float lo, float rgb[3]) {
    const float values[3] = {hi, mid, lo};
    for (int c = 0; c < 3; c++)
        rgb[c] = values[kSectorChannels[sector][c]];
}

uint8_t clampByte(int v) {
    return uint8_t(std::clamp(v, 0, 255));
}

// k has been clamped to -256..256, so byte + k cannot overflow.
uint32_t mapColorBytes(uint32_t color, int k) {
    uint32_t out = color & 0xFFu;
    for (int shift = 8; shift <= 24; shift += 8) {
        int byte = int((color >> shift) & 0xFFu);
        out |= uint32_t(clampByte(byte + k)) << shift;
    }
    return out;
}

}  // namespace

int rgbToHsv(const float rgb[3], float hsv[3]) {
    float hi = std::max({rgb[0], rgb[1], rgb[2]});
    float lo = std::min({rgb[0], rgb[1], rgb[2]});
    if (hi == lo) {
        set3(hsv, kColorNoHue, 0, hi);
        return 0;
    }
    float d = hi - lo;
    set3(hsv, hueOf(rgb, lo, d), d / hi, hi);
    return 1;
}

int hsvToRgb(const float hsv[3], float rgb[3]) {
    float h = hsv[0], s = hsv[1], v = hsv[2];
    int i;
    float f;
    if (!hueSector(h, &i, &f)) {
        set3(rgb, v, v, v);
        return 0;
    }
    // The middle channel v(1 - s f) falls as f grows, so it is mirrored in the even sectors,
    // where that channel has to rise (red at 0 turning to yellow at 60).
    if (!(i & 1)) f = 1 - f;
    sectorToRgb(i, v, v * (1 - s * f), v * (1 - s), rgb);
    return 1;
}

int rgbToHwb(const float rgb[3], float hwb[3]) {
    float hi = std::max({rgb[0], rgb[1], rgb[2]});
    float lo = std::min({rgb[0], rgb[1], rgb[2]});
    if (hi == lo) {
        set3(hwb, kColorNoHue, lo, 1 - hi);
        return 0;
    }
    set3(hwb, hueOf(rgb, lo, hi - lo), lo, 1 - hi);
    return 1;
}

int hwbToRgb(const float hwb[3], float rgb[3]) {
    float h = hwb[0], w = hwb[1], v = 1 - hwb[2];
    int i;
    float f;
    if (!hueSector(h, &i, &f)) {
        set3(rgb, v, v, v);
        return 0;
    }
    // Here the middle channel w + f(v - w) rises with f, so the odd sectors are mirrored.
    if (i & 1) f = 1 - f;
    sectorToRgb(i, v, w + f * (v - w), w, rgb);
    return 1;
}

void hsvAdd(float out[3], const float a[3], const float b[3]) {
    set3(out, std::fmod(a[0] + b[0] + kHueWrapBias, kHueCircle), clamp01(a[1] + b[1]),
         clamp01(a[2] + b[2]));
}

void hsvMul(const float a[3], float out[3], const float b[3]) {
    float hue = (a[0] == kColorNoHue || b[0] == kColorNoHue)
                    ? kColorNoHue
                    : std::fmod(a[0] + b[0] + kHueWrapBias, kHueCircle);
    set3(out, hue, clamp01(a[1] * b[1]), clamp01(a[2] * b[2]));
}

uint8_t floatToByte(float f) {
    float r = std::round(f * 255.0f);
    if (!(r > 0)) return 0;  // NaN packs as 0
    if (r > 255) return 255;
    return uint8_t(r);
}

void vec3ToRGBA(uint8_t out[4], const float rgb[3]) {
    for (int i = 0; i < 3; i++)
        out[i] = floatToByte(rgb[i]);
    out[3] = 255;
}

void vec4ToRGBA(uint8_t out[4], const float rgba[4]) {
    for (int i = 0; i < 4; i++)
        out[i] = floatToByte(rgba[i]);
}

bool rgbEqual(uint32_t a, uint32_t b) {
    return ((a ^ b) & 0x00FFFFFFu) == 0;
}

int roundToInt(float f) {
    if (std::isnan(f)) return 0;
    // Out-of-range values saturate instead of taking whatever the conversion leaves.
    if (f >= 2147483648.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    // lrint rounds in the current mode, which is to nearest with ties to even.
    return int(std::lrint(f));
}

uint32_t endianSwapU32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

void writeU32BE(uint32_t v, uint8_t out[4]) {
    out[0] = uint8_t(v >> 24);
    out[1] = uint8_t(v >> 16);
    out[2] = uint8_t(v >> 8);
    out[3] = uint8_t(v);
}

uint32_t colorDarken(int k, uint32_t color) {
    // A negative amount brightens; bytes then stop at 255 instead of wrapping.
    return mapColorBytes(color, -std::clamp(k, -256, 256));
}

uint32_t colorOffset(int k, uint32_t color) {
    return mapColorBytes(color, std::clamp(k, -256, 256));
}
