// Colour model conversions (RGB, HSV, HWB), float-to-byte colour packing and byte-order swaps.
#pragma once

#include <cstdint>

// Float colours are three floats in [0, 1]: (r, g, b), (hue in degrees 0..360, saturation,
// value) or (hue, whiteness, blackness). A grey has no hue and carries kColorNoHue.
inline constexpr float kColorNoHue = -1.0f;

// Each returns 0 for a grey (and the inverse ones for a hue out of range), 1 otherwise.
int rgbToHsv(const float rgb[3], float hsv[3]);
int hsvToRgb(const float hsv[3], float rgb[3]);
int rgbToHwb(const float rgb[3], float hwb[3]);
int hwbToRgb(const float hwb[3], float rgb[3]);

// Hues add round the circle; saturation and value are clamped to [0, 1].
void hsvAdd(float out[3], const float a[3], const float b[3]);
// A grey in either operand makes a grey.
void hsvMul(const float a[3], float out[3], const float b[3]);

// round(f * 255) clamped to 0..255.
uint8_t floatToByte(float f);
// Packed colours are four bytes red, green, blue, alpha.
void vec3ToRGBA(uint8_t out[4], const float rgb[3]);
void vec4ToRGBA(uint8_t out[4], const float rgba[4]);
// Compares the low three bytes only: alpha (the top byte) does not count.
bool rgbEqual(uint32_t a, uint32_t b);
// Nearest integer, ties to even.
int roundToInt(float f);

uint32_t endianSwapU32(uint32_t v);
void writeU32BE(uint32_t v, uint8_t out[4]);

// For colours held as 0xRRGGBBAA: shift the three colour bytes down by k (darken) or by the
// signed amount k (offset), each clamped to 0..255; alpha is left alone.
uint32_t colorDarken(int k, uint32_t color);
uint32_t colorOffset(int k, uint32_t color);
