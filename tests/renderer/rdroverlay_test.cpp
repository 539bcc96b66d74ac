// The frame's overlay requests as they reach the render queue: the sun-flare query, the 2-D
// stage around the sprite batches with its busy flag, and the post-processing requests.
#include "anim/model.h"
#include "graphics/queuerecorder.h"
#include "renderer/rdroverlay.h"
#include "renderer/rdrsprite.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtpbuffer.h"
#include "renderthread/rtsunflare.h"
#include "renderthread/rtvbo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// One recorded command with its own copy of the payload, so that it can be examined after the
// recorder's callback has returned.
struct Sent {
    int id;
    std::vector<unsigned char> payload;
};

// Takes the commands out of the recorder, so a second call returns only what was sent since the
// first. A command without a payload gets an empty vector.
std::vector<Sent> sent() {
    std::vector<Sent> out;
    gfxtest::queueRecorderTake([&](int id, const unsigned char* payload, std::size_t size) {
        out.push_back({id, payload ? std::vector<unsigned char>(payload, payload + size) : std::vector<unsigned char>{}});
    });
    return out;
}

std::vector<int> ids(const std::vector<Sent>& commands) {
    std::vector<int> out;
    for (const Sent& s : commands) out.push_back(s.id);
    return out;
}

// Records the queue for the length of one test. The sprite source is global and is emptied again,
// so that no later test draws from this one's callbacks.
class Overlay : public ::testing::Test {
protected:
    void SetUp() override { gfxtest::queueRecorderStart(); }
    void TearDown() override {
        rdrSetSpriteSource(RdrSpriteSource{});
        gfxtest::queueRecorderStop();
    }
};

TEST_F(Overlay, TheSunQueryCarriesTheModelItsViewMatrixAndTheResult) {
    VBO vbo{};
    Model model{};
    model.vbo = &vbo;
    // The node one unit up; the view moves everything five units back.
    const float node[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0};
    const float view[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -5};
    float visible = 0.5f;
    rdrSunFlareUpdateDirect(&model, node, view, &visible);
    const std::vector<Sent> s = sent();
    ASSERT_EQ(ids(s), std::vector<int>{RDRCMD_SUN_FLARE_QUERY});
    RtSunFlareQuery q;
    // Checked before the copy, so a short payload fails here and is not read past its end. The
    // copy also gives the struct its proper alignment.
    ASSERT_GE(s[0].payload.size(), sizeof q);
    std::memcpy(&q, s[0].payload.data(), sizeof q);
    // The command carries the model's vertex buffer, not the model, and the address of the
    // caller's float. That float has to live until the render thread has written to it.
    EXPECT_EQ(q.model, &vbo);
    EXPECT_EQ(q.result, &visible);
    // Neither matrix rotates, so the translations add up: (0, 1, 0) and (0, 0, -5) give (0, 1,
    // -5), and elements 10 and 11 are its y and z.
    EXPECT_FLOAT_EQ(q.matrix[10], 1);
    EXPECT_FLOAT_EQ(q.matrix[11], -5);
    EXPECT_FLOAT_EQ(visible, 0.5f) << "the render thread writes it later";

    // A sun without a model sees nothing and asks nothing.
    Model bare{};
    // A null model and one without a vertex buffer end the same way: the result is set to 0 at
    // once, in the calling thread, and no command is queued.
    for (const Model* m : {static_cast<const Model*>(nullptr), static_cast<const Model*>(&bare)}) {
        visible = 0.5f;
        rdrSunFlareUpdateDirect(m, node, view, &visible);
        EXPECT_FLOAT_EQ(visible, 0.0f);
    }
    EXPECT_TRUE(sent().empty());
}

// A function static, because the source's callbacks are lambdas without captures.
std::vector<bool>& busySeen() {
    static std::vector<bool> seen;
    return seen;
}

TEST_F(Overlay, TheScreenTextIsBracketedAndBusyOnlyWhileItsSpritesAreSent) {
    busySeen().clear();
    RdrSpriteSource source;
    // Hands out sprites 0 and 1 and then ends the walk with -1.
    source.next = [](int i) { return i < 2 ? i : -1; };
    source.get = [](int index, RdrSprite* out) {
        // The flag is sampled inside the callback, the one place where the test can see it during
        // the drawing. The checks around the draw call show that it is clear before and after.
        busySeen().push_back(rdrScreenTextBusy());
        *out = RdrSprite{};
        out->x0 = float(10 * index);
        out->x1 = out->x0 + 8;
        out->y0 = 0;
        out->y1 = 8;
        out->atlasTexture = 3;
        for (uint32_t& c : out->rgba) c = 0xffffffffu;
        return true;
    };
    rdrSetSpriteSource(source);
    EXPECT_FALSE(rdrScreenTextBusy());
    rdrDrawScreenText(0, 0);
    EXPECT_FALSE(rdrScreenTextBusy());
    EXPECT_EQ(busySeen(), (std::vector<bool>{true, true}));
    const std::vector<int> order = ids(sent());
    // Begin, at least one sprite batch, and end; how the sprites are split into batches is left
    // open.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order.front(), RDRCMD_BEGIN_2D);
    EXPECT_EQ(order.back(), RDRCMD_END_2D);
}

TEST_F(Overlay, PostProcessingRequestsCarryTheSceneTarget) {
    PBuffer scene{};
    rdrMainViewOpaqueDone();
    rdrPostprocessing(&scene);
    rdrRenderScaled(&scene);
    rdrHDRThumbnailDebug();
    rdrPostprocessing(nullptr);  // no scene target yet: nothing to post-process
    rdrRenderScaled(nullptr);
    const std::vector<Sent> s = sent();
    ASSERT_EQ(ids(s), (std::vector<int>{RDRCMD_AMBIENT_OCCLUSION_DRAW, RDRCMD_POSTPROCESS, RDRCMD_RENDER_SCALED,
                                        RDRCMD_HDR_THUMBNAILS}));
    // Entries 1 and 2 are the post-processing and scaled-render commands. Both payloads start with
    // the address of the scene target, so the buffer itself has to outlive the queue.
    for (int i : {1, 2}) {
        PBuffer* p = nullptr;
        ASSERT_GE(s[std::size_t(i)].payload.size(), sizeof p);
        std::memcpy(&p, s[std::size_t(i)].payload.data(), sizeof p);
        EXPECT_EQ(p, &scene);
    }
}

}  // namespace
