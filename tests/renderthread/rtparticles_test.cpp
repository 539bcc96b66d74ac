// The particle commands on the render thread without a context: each blend mode's factors and
// equation, the model-view a system draws with, the white-texture flag, and an empty system.
#include "renderthread/rdrcmd.h"
#include "renderthread/rtdispatch.h"
#include "renderthread/rtparticles.h"
#include "rtfixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Builds particle-system payloads in memory, sends them through the render thread's dispatcher and
// checks the GL calls that were recorded. SetUp first dispatches the begin command that the draws
// rely on, then clears the recording, so a test sees calls of its own making. system() makes the
// payload, and the helpers below it search or filter the recording. Textures 5 and 6 belong to a
// system and 9 is the default, so a bound name tells them apart.
class ParticleCommands : public rttest::RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        rtState().defaultTexture = 9;
        const RtParticlesBeginCmd begin{coords_};
        rtDispatchCommand(RDRCMD_PARTICLES_BEGIN, const_cast<RtParticlesBeginCmd*>(&begin));
        rec_.clear();
    }
    // One system of n particles: the header, then the positions and colours.
    std::vector<unsigned char> system(int n, uint32_t flags) {
        RtParticleSystemCmd c{};
        c.count = n;
        c.flags = flags;
        c.indices = indices_;
        c.texture1 = 5;
        c.texture2 = 6;
        c.scale1[0] = c.scale1[1] = c.scale2[0] = c.scale2[1] = 1;
        // Indices 0, 4 and 8 become 1, which makes the first three columns of a 3 by 4
        // column-major matrix the identity. Index 9 then starts the translation column. The matrix
        // is filled in whatever the flags say, so a test can show that the flag decides its use.
        for (int i = 0; i < 12; ++i) c.matrix[i] = float(i % 4 == 0);
        c.matrix[9] = 7;  // moved 7 along x
        std::vector<unsigned char> out(rtParticleCmdSize(n));
        std::memcpy(out.data(), &c, sizeof c);
        return out;
    }
    // Matches a factor pair anywhere in the recording, so later blend calls that restore state do
    // not hide it.
    bool blendFuncSeen(GLenum source, GLenum destination) const {
        for (const PlatGlCall& call : rec_.calls)
            if (call.entry == kPlatGl_BlendFunc && call.args[0] == source && call.args[1] == destination) return true;
        return false;
    }
    // Keeps the recorded order, so comparing the list checks the sequence as well as the absence
    // of extra calls.
    std::vector<double> equations() const {
        std::vector<double> out;
        for (const PlatGlCall& call : rec_.calls)
            if (call.entry == kPlatGl_BlendEquation) out.push_back(call.args[0]);
        return out;
    }

    float coords_[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    // Two triangles, 0-1-2 and 0-2-3, share the diagonal of the unit square in coords_.
    uint32_t indices_[6] = {0, 1, 2, 0, 2, 3};
};

TEST_F(ParticleCommands, EachBlendModeHasItsFactorsAndSubtractionItsEquation) {
    struct Case {
        uint32_t mode;
        bool subtractExtension;
        GLenum source, destination;
        bool reverse;
    };
    // Mode 2 appears twice because the capability changes its result. With reverse subtraction, a
    // destination of 0.8 and a source of 0.5 at alpha 0.5 give 0.8 - 0.25 = 0.55; without it the
    // factors give 0.8 * (1 - 0.5) = 0.4.
    const Case cases[] = {
        {1, true, GL_SRC_ALPHA, GL_ONE, false},
        {2, true, GL_SRC_ALPHA, GL_ONE, true},
        {2, false, GL_ZERO, GL_ONE_MINUS_SRC_COLOR, false},  // darkens without the extension
        {5, false, GL_ZERO, GL_ONE_MINUS_SRC_COLOR, false},
        {3, true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, false},
        {4, true, GL_ZERO, GL_SRC_COLOR, false},
        {0, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false},
        {7, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false},
    };
    for (const Case& c : cases) {
        wcwResetAll();
        // The capability word is global and outlives a loop pass, so the bit has to be cleared as
        // well as set.
        if (c.subtractExtension) rdr_caps.rdrCapsFlags |= kRdrCapsBlendMinMax;
        else rdr_caps.rdrCapsFlags &= ~kRdrCapsBlendMinMax;
        std::vector<unsigned char> payload = system(1, c.mode);
        rec_.clear();
        rtDispatchCommand(RDRCMD_DRAW_PARTICLE_SYSTEM, payload.data());
        EXPECT_TRUE(blendFuncSeen(c.source, c.destination)) << "mode " << c.mode;
        // Subtraction must put the additive equation back after its draw, or later blending would
        // subtract too. An empty list means the equation is not touched at all.
        const std::vector<double> want =
            c.reverse ? std::vector<double>{GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_ADD} : std::vector<double>{};
        EXPECT_EQ(equations(), want) << "mode " << c.mode;
        EXPECT_EQ(calls(kPlatGl_DrawElements), 1u);
    }
}

TEST_F(ParticleCommands, ASystemWithoutItsMatrixIsInViewSpaceAndAnEmptyOneDrawsNothing) {
    std::vector<unsigned char> withMatrix = system(2, kRtParticleMatrix);
    rtDispatchCommand(RDRCMD_DRAW_PARTICLE_SYSTEM, withMatrix.data());
    // Element 9 of the 3 by 4 matrix lands at element 12 of the 4 by 4 one, the x translation in
    // column-major order.
    EXPECT_FLOAT_EQ(wcwModelView()[12], 7);
    const PlatGlCall* draw = rec_.last(kPlatGl_DrawElements);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->args[1], 12) << "six indices a particle";

    std::vector<unsigned char> inView = system(2, 0);
    rtDispatchCommand(RDRCMD_DRAW_PARTICLE_SYSTEM, inView.data());
    // Indices 0, 5, 10 and 15 are the diagonal. The previous draw left 7 at index 12, so this also
    // shows that its matrix does not leak into a system without the flag.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(wcwModelView()[i], i % 5 == 0 ? 1.0f : 0.0f) << i;

    rec_.clear();
    std::vector<unsigned char> empty = system(0, 1);
    EXPECT_EQ(empty.size(), sizeof(RtParticleSystemCmd));
    rtDispatchCommand(RDRCMD_DRAW_PARTICLE_SYSTEM, empty.data());
    EXPECT_EQ(calls(kPlatGl_DrawElements), 0u);
}

TEST_F(ParticleCommands, TheWhiteFlagDrawsBothLayersWithTheWhiteTexture) {
    std::vector<unsigned char> payload = system(1, kRtParticleWhite);
    rtDispatchCommand(RDRCMD_DRAW_PARTICLE_SYSTEM, payload.data());
    std::vector<double> bound;
    for (const PlatGlCall& call : rec_.calls)
        if (call.entry == kPlatGl_BindTexture) bound.push_back(call.args[1]);
    // Argument 1 of a texture bind is the texture name; 5 and 6 are the names system() put in the
    // header.
    for (double name : bound) EXPECT_NE(name, 5) << "not the system's first texture";
    for (double name : bound) EXPECT_NE(name, 6) << "nor its second";
    rtDispatchCommand(RDRCMD_PARTICLES_END, nullptr);
    EXPECT_FLOAT_EQ(wcwTextureMatrix(0)[0], 1);
}

}  // namespace
