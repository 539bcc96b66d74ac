// Colour model conversions, packing and byte order.
#include "system/color.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks conversions between RGB, HSV and HWB on float triples, then HSV arithmetic, packing into
// bytes, rounding and operations on packed colours. The conversions return 1 for a colour with a
// usable hue and 0 for a grey or an out-of-range hue; a grey carries hue -1. Most tests walk a
// table of cases, and expectVec compares triples within kTol per component.
constexpr float kTol = 1e-5f;

void expectVec(const float got[3], float a, float b, float c, const char* what) {
    EXPECT_NEAR(got[0], a, kTol) << what;
    EXPECT_NEAR(got[1], b, kTol) << what;
    EXPECT_NEAR(got[2], c, kTol) << what;
}

TEST(Color, RgbToHsv) {
    struct Case {
        float rgb[3];
        float hsv[3];
        int result;
    };
    // Value is the largest component and saturation is the spread divided by it: {0.5, 0.25, 0.5}
    // gives value 0.5 and saturation 0.25 / 0.5 = 0.5. A grey has no spread, hence hue -1 and
    // result 0.
    const Case cases[] = {
        {{1, 0, 0}, {360, 1, 1}, 1},  // pure red lands in sector 5, not at 0
        {{1, 0.5f, 0}, {30, 1, 1}, 1},
        {{0, 1, 0}, {120, 1, 1}, 1},
        {{0, 0, 1}, {240, 1, 1}, 1},
        {{0.5f, 0.25f, 0.5f}, {300, 0.5f, 0.5f}, 1},
        {{0.5f, 0.5f, 0.5f}, {-1, 0, 0.5f}, 0},
        {{0, 0, 0}, {-1, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        float hsv[3];
        EXPECT_EQ(rgbToHsv(c.rgb, hsv), c.result);
        expectVec(hsv, c.hsv[0], c.hsv[1], c.hsv[2], "rgbToHsv");
    }
}

TEST(Color, HsvToRgb) {
    struct Case {
        float hsv[3];
        float rgb[3];
        int result;
    };
    // Hue 30 lies halfway from red at 0 to yellow at 60, so green is 0.5. Hue 420 is not wrapped
    // round to 60 but treated like a negative hue.
    const Case cases[] = {
        {{360, 1, 1}, {1, 0, 0}, 1},  // sector 6 is red again
        {{0, 1, 1}, {1, 0, 0}, 1},
        {{30, 1, 1}, {1, 0.5f, 0}, 1},
        {{60, 1, 1}, {1, 1, 0}, 1},
        {{90, 1, 1}, {0.5f, 1, 0}, 1},
        {{120, 1, 1}, {0, 1, 0}, 1},
        {{300, 0.5f, 0.5f}, {0.5f, 0.25f, 0.5f}, 1},
        {{-1, 0, 0.3f}, {0.3f, 0.3f, 0.3f}, 0},
        {{-30, 1, 0.7f}, {0.7f, 0.7f, 0.7f}, 0},  // out of range: a grey of the value
        {{420, 1, 0.7f}, {0.7f, 0.7f, 0.7f}, 0},
    };
    for (const Case& c : cases) {
        float rgb[3];
        EXPECT_EQ(hsvToRgb(c.hsv, rgb), c.result) << c.hsv[0];
        expectVec(rgb, c.rgb[0], c.rgb[1], c.rgb[2], "hsvToRgb");
    }
}

TEST(Color, RoundTripsThroughEverySector) {
    // The first six colours fall in six different 60-degree sectors, from hue 30 up to 337.5; pure
    // red adds the end of the range at 360.
    const float colors[][3] = {{1, 0.5f, 0},       {0.5f, 1, 0.2f},    {0.2f, 1, 0.6f},
                               {0.2f, 0.6f, 0.9f}, {0.6f, 0.1f, 0.9f}, {0.9f, 0.1f, 0.4f},
                               {1, 0, 0}};
    for (const auto& rgb : colors) {
        float hsv[3], hwb[3], back[3];
        ASSERT_EQ(rgbToHsv(rgb, hsv), 1);
        ASSERT_EQ(hsvToRgb(hsv, back), 1);
        expectVec(back, rgb[0], rgb[1], rgb[2], "hsv round trip");
        ASSERT_EQ(rgbToHwb(rgb, hwb), 1);
        ASSERT_EQ(hwbToRgb(hwb, back), 1);
        expectVec(back, rgb[0], rgb[1], rgb[2], "hwb round trip");
    }
    float grey[3] = {0.4f, 0.4f, 0.4f}, hwb[3], back[3];
    EXPECT_EQ(rgbToHwb(grey, hwb), 0);
    // Whiteness is the smallest component, 0.4, and blackness is 1 minus the largest, 0.6.
    expectVec(hwb, -1, 0.4f, 0.6f, "grey hwb");
    EXPECT_EQ(hwbToRgb(hwb, back), 0);
    expectVec(back, 0.4f, 0.4f, 0.4f, "grey back");
}

TEST(Color, HsvArithmetic) {
    float a[3] = {350, 0.7f, 0.6f}, b[3] = {20, 0.5f, 0.5f}, out[3];
    hsvAdd(out, a, b);
    // The hue is 350 + 20 = 370, wrapped to 10; saturation 1.2 and value 1.1 both stop at 1.
    expectVec(out, 10, 1, 1, "hsvAdd wraps the hue and clamps");
    // The result goes to the second argument here, whereas hsvAdd writes to its first. Hues are
    // still added, while saturation and value are multiplied: 0.7 * 0.5 = 0.35 and 0.6 * 0.5 =
    // 0.3.
    hsvMul(a, out, b);
    expectVec(out, 10, 0.35f, 0.3f, "hsvMul");
    float grey[3] = {-1, 0.5f, 0.5f};
    // A hue of -1 in one operand makes the result hueless; it is not added as a number, which
    // would give 349.
    hsvMul(a, out, grey);
    EXPECT_EQ(out[0], -1);
}

TEST(Color, Packing) {
    struct Case {
        float f;
        uint8_t byte;
    };
    // 0.5 scales to 127.5 and rounds up to 128. Values outside 0 to 1 are clamped, and NaN becomes
    // 0.
    const Case cases[] = {{-0.2f, 0}, {0, 0}, {0.5f, 128}, {1, 255}, {1.5f, 255}, {NAN, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(floatToByte(c.f), c.byte) << c.f;

    const float rgb[3] = {1, 0.5f, 0};
    const float rgba[4] = {0, 0.25f, 1, 0.5f};
    uint8_t out[4];
    vec3ToRGBA(out, rgb);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 128);
    EXPECT_EQ(out[2], 0);
    // Three components carry no alpha, so the fourth byte is filled in as opaque.
    EXPECT_EQ(out[3], 255);
    vec4ToRGBA(out, rgba);
    EXPECT_EQ(out[1], 64);
    EXPECT_EQ(out[3], 128);

    // The top byte is ignored: 0x12 and 0xFF differ here, yet the colours count as equal.
    EXPECT_TRUE(rgbEqual(0x12345678, 0xFF345678));
    EXPECT_FALSE(rgbEqual(0x12345678, 0x12345679));
}

TEST(Color, RoundToIntTiesToEven) {
    struct Case {
        float f;
        int i;
    };
    // Values beyond the int range stop at its nearest end.
    const Case cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2},          {-0.5f, 0},         {-1.5f, -2},
                          {2.4f, 2}, {2.6f, 3}, {1e20f, INT32_MAX}, {-1e20f, INT32_MIN}};
    for (const Case& c : cases)
        EXPECT_EQ(roundToInt(c.f), c.i) << c.f;
}

TEST(Color, ByteOrder) {
    EXPECT_EQ(endianSwapU32(0x11223344u), 0x44332211u);
    uint8_t out[4];
    writeU32BE(0xA1B2C3D4u, out);
    EXPECT_EQ(out[0], 0xA1);
    EXPECT_EQ(out[3], 0xD4);
}

TEST(Color, DarkenAndOffset) {
    const uint32_t color = 0x80201040;
    // The amount is taken from the upper three bytes and the lowest byte is kept: 0x80 - 0x30 =
    // 0x50, 0x20 and 0x10 stop at 0, and 0x40 stays.
    EXPECT_EQ(colorDarken(0x30, color), 0x50000040u);
    EXPECT_EQ(colorOffset(-0x30, color), 0x50000040u);
    // Beyond 255 the bytes stop at 255 rather than wrap into the next byte.
    EXPECT_EQ(colorOffset(0x90, color), 0xFFB0A040u);
    EXPECT_EQ(colorDarken(-0x90, color), 0xFFB0A040u);
    // The extreme amounts must saturate too, although adding 0x80 to INT32_MAX, or negating
    // INT32_MIN, does not fit in an int.
    EXPECT_EQ(colorOffset(INT32_MAX, color), 0xFFFFFF40u);
    EXPECT_EQ(colorDarken(INT32_MIN, color), 0xFFFFFF40u);
}

}  // namespace
