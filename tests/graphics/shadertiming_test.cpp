// The fragment-program timing test over the recording queue: one reload and one console line
// for every instruction count from 3 to 83, ten seconds of load-only frames each, and the real
// programs back afterwards.
#include "graphics/debugview.h"

#include <cstring>
#include <string>

#include "consolelines.h"
#include "framefixture.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtshader.h"

namespace {

using ShaderTiming = gfxtest::Frame;

TEST_F(ShaderTiming, EveryCountIsTimedAndTheProgramsComeBack) {
    // Each look at the clock is three seconds later: four frames a count.
    gfxClock().ticks = [] { return gfxtest::log().ticks += 3 * int64_t(gfxtest::log().speed); };
    gfxtest::ConsoleLines console;
    gfxShaderInstructionTiming();
    int reloads = 0;
    for (const gfxtest::Command& c : gfxtest::log().commands) {
        if (c.id != RDRCMD_RELOAD_SHADER_FILE) continue;
        ++reloads;
        ASSERT_EQ(c.payload.size(), 22u);
        EXPECT_STREQ(reinterpret_cast<const char*>(c.payload.data()), kShaderTimingProgram);
    }
    EXPECT_EQ(reloads, kShaderTimingLast - kShaderTimingFirst + 2);
    const std::string& text = console.text();
    EXPECT_EQ(text.rfind("3, ", 0), 0u) << text.substr(0, 200);
    EXPECT_NE(text.find("3 instructions: 4 frames in 12.000000 seconds"), std::string::npos);
    EXPECT_NE(text.find("\n83, "), std::string::npos);
    EXPECT_EQ(text.find("\n84, "), std::string::npos);
    EXPECT_EQ(rtShaderOptions().perfTestInstructions, 0);
}

}  // namespace
