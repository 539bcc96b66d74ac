// The shader trees on the driver: every assembly program of the game builds, and a program the
// driver refuses is reported with the driver's line and column and replaced.
#include "platform/media/glapi.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtshadersets.h"
#include "support/gl/glharness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

class ShaderGl : public vtrtest::GlFixture {
protected:
    ShaderGl() { threaded_ = false; }  // this thread owns the context and loads programs itself
    void SetUp() override {
        GlFixture::SetUp();
        if (!window_) return;
        settings_.rendererState = &ready_;
        rtSetSettings(settings_);
        RtHooks hooks = rtHooks();
        rtShaderInstallHooks(&hooks);
        rtSetHooks(hooks);
        rdr_caps.rdrCapsFlags |= kRdrCapsVertexPrograms;
        rtFeaturesAllowed() = rtFeaturesEnabled() = 0x1ffff;
    }
    void TearDown() override {
        rtShaderSetsReset();
        rtShaderReset();
        GlFixture::TearDown();
    }
    RtSettings settings_{};
    uint32_t ready_ = 1;
};

TEST_F(ShaderGl, EveryAssemblyProgramOfTheGameBuilds) {
    VTR_SKIP_WITHOUT_GL();
    rtSetShaderPath(VTR_SOURCE_DIR "/data/");
    testing::internal::CaptureStdout();
    rdrQueue4(RDRCMD_SET_SHADER_MODE, 0);
    rdrQueueFlush();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Shader Compilation failure"), std::string::npos) << out;
    EXPECT_EQ(rtFeaturesAllowed(), 0x1ffffu);
    EXPECT_TRUE(rtShaderSlots().fragmentMade);
    EXPECT_NE(rtShaderSlots().vertex[8], 0u);
}

TEST_F(ShaderGl, TheDriversRefusalIsShownAtItsLineAndColumn) {
    VTR_SKIP_WITHOUT_GL();
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("vtr-shader-gl-" + std::to_string(getpid()));
    fs::create_directories(root / "shaders/arb");
    std::ofstream(root / "shaders/arb/bad.fp") << "!!ARBfp1.0\nTEMP a;\nMOV a, nothing;\nEND\n";
    fs::copy_file(VTR_SOURCE_DIR "/data/shaders/arb/error.fp", root / "shaders/arb/error.fp");
    rtSetShaderPath((root.string() + "/").c_str());
    uint32_t name = 0;
    rtGenProgramName(0, &name);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(loadProgramARB(kShaderKindFragment, "shaders/arb/bad.fp", GL_FRAGMENT_PROGRAM_ARB, name));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Shader Compilation failure in shaders/arb/bad.fp"), std::string::npos) << out;
    EXPECT_NE(out.find("line 3, column "), std::string::npos) << out;
    EXPECT_NE(out.find("MOV a, nothing;\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" ^\r\n"), std::string::npos) << out;
    fs::remove_all(root);
}

}  // namespace
