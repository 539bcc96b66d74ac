// The Mac OS Roman code page the font code uses for faces with only an Apple Roman map.
#include "graphics/macroman.h"

#include <gtest/gtest.h>

namespace {

TEST(MacRoman, CodePointsMapAsThePublishedTableGivesThem) {
    const struct {
        uint32_t unicode, roman;
    } cases[] = {
        {'A', 0x41},     {' ', 0x20},     {'~', 0x7E},    {0x00C4, 0x80}, {0x00A0, 0xCA},
        {0x20AC, 0xDB},  {0xFB01, 0xDE},  {0xFB02, 0xDF}, {0xF8FF, 0xF0}, {0x02C7, 0xFF},
        {0x0000, 0},     {0x001F, 0},     {0x007F, 0},    {0x0100, 0},    {0x3042, 0},
        {0x10041, 0x41},  // only the low 16 bits count
    };
    for (const auto& c : cases) EXPECT_EQ(macRomanFromUnicode(c.unicode), c.roman) << std::hex << c.unicode;
}

TEST(MacRoman, EveryCodeFrom32To255But127HasExactlyOneCodePoint) {
    int found[256] = {};
    for (uint32_t u = 0; u <= 0xFFFF; ++u)
        if (const uint32_t r = macRomanFromUnicode(u)) ++found[r];
    for (int r = 0; r < 256; ++r) EXPECT_EQ(found[r], (r >= 32 && r != 127) ? 1 : 0) << r;
}

}  // namespace
