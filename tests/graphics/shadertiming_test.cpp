// The fragment-program timing test over the recording queue: one reload and one console line
// for every instruction count from 3 to 83, ten seconds of load-only frames each, and the real
// programs back afterwards.
#include "graphics/debugview.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "consolelines.h"
#include "framefixture.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtshader.h"

namespace {

using ShaderTiming = gfxtest::Frame;

TEST_F(ShaderTiming, EveryCountIsTimedAndTheProgramsComeBack) {
    // Each look at the clock is three seconds later.
    gfxClock().ticks = [] { return gfxtest::log().ticks += 3 * int64_t(gfxtest::log().speed); };
    gfxtest::ConsoleLines console;
    gfxShaderInstructionTiming();
    int reloads = 0;
    for (const gfxtest::Command& c : gfxtest::log().commands) {
        if (c.id != RDRCMD_RELOAD_SHADER_FILE) continue;
        ++reloads;
        ASSERT_GE(c.payload.size(), 22u);  // the queue rounds payloads up
        EXPECT_STREQ(reinterpret_cast<const char*>(c.payload.data()), kShaderTimingProgram);
    }
    EXPECT_EQ(reloads, kShaderTimingLast - kShaderTimingFirst + 2);
    const std::string& text = console.text();
    EXPECT_EQ(text.rfind("3, ", 0), 0u) << text.substr(0, 200);
    // The frame reads the clock too: at least one frame, at least ten seconds a count.
    const size_t line = text.find("3 instructions: ");
    ASSERT_NE(line, std::string::npos);
    int frames = 0;
    double seconds = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + line, "3 instructions: %d frames in %lf seconds", &frames, &seconds), 2);
    EXPECT_GE(frames, 1);
    EXPECT_GE(seconds, kShaderTimingSeconds);
    EXPECT_NE(text.find("\n83, "), std::string::npos);
    EXPECT_EQ(text.find("\n84, "), std::string::npos);
    EXPECT_EQ(rtShaderOptions().perfTestInstructions, 0);
}

}  // namespace
