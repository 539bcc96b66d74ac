// Video memory estimate: megabytes rounded to a power of two only when less than a quarter away.
#include "anim/videomem.h"

#include <gtest/gtest.h>

namespace {

uint32_t g_bytes = 0;

TEST(VideoMemory, RoundsToNearPowersOfTwoOnly) {
    struct Case {
        uint32_t bytes;
        int mb;
    } cases[] = {
        {0, 0},          {(1u << 20) - 1, 0}, {1u << 20, 1},     {5u << 20, 5},       {7u << 20, 8},
        {12u << 20, 12}, {13u << 20, 16},     {96u << 20, 96},   {97u << 20, 128},    {159u << 20, 128},
        {160u << 20, 160}, {250u << 20, 256}, {768u << 20, 768}, {769u << 20, 1024},  {1279u << 20, 1024},
        {1280u << 20, 1280}, {2000u << 20, 2000}, {0xFFFFFFFFu, 4095},
    };
    rdrSetLocalVideoMemoryQuery([] { return g_bytes; });
    for (const Case& c : cases) {
        g_bytes = c.bytes;
        EXPECT_EQ(rdrVideoMemoryMB(), c.mb) << c.bytes;
    }
    // Every call asks again.
    g_bytes = 7u << 20;
    EXPECT_EQ(rdrVideoMemoryMB(), 8);
    rdrSetLocalVideoMemoryQuery(nullptr);
    EXPECT_EQ(rdrVideoMemoryMB(), 0);
}

}  // namespace
