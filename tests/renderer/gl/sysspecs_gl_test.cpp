// The system specs of the machine the tests run on: the display's GLX renderer is the video card,
// and the GL strings of the render thread's context reach the report.
#include "renderer/sysspecs.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtwin.h"
#include "support/gl/glharness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SysSpecsGl : public vtrtest::GlFixture {};

TEST_F(SysSpecsGl, TheCardIsTheDisplaysRenderer) {
    VTR_SKIP_WITHOUT_GL();
    sysSpecsSetProbeForTest(nullptr);
    const SysSpecs* s = sysSpecs();
    // Mesa's software rasteriser names itself and has no PCI ids.
    EXPECT_NE(std::string(s->videoCardName).find("llvmpipe"), std::string::npos) << s->videoCardName;
    EXPECT_EQ(s->videoCardVendorID, 0);
    EXPECT_GT(s->totalPhysicalMemory, 0u);
    EXPECT_GT(s->numProcessors, 0);

    rdr_caps.rdrCapsFlags |= 0x1;  // the renderer's start has finished
    char text[8192];
    sysSpecsToString(s, text, sizeof text);
    const std::string report = text;
    EXPECT_NE(report.find(std::string("OpenGL renderer: ") + rtGlStrings().renderer + "\n"), std::string::npos);
    EXPECT_NE(report.find("(PRIMARY)Driver Date: Unknown / Video Memory: Unknown"), std::string::npos);
    const std::string csv = sysSpecsToCsv();
    EXPECT_NE(csv.find(std::string("GL_VERSION,\"") + rtGlStrings().version + "\", "), std::string::npos);
    rdr_caps.rdrCapsFlags &= ~0x1u;
}

}  // namespace
