/*
 * Tests secondary views from their defaults through the ordered list and its frame intervals to
 * their render targets and filter command. Most views carry a render callback that only notes
 * their name, so the order and number of draws can be read from one shared list, while commands
 * for the render thread are read from the fixture's log. The view list keeps addresses, not
 * copies, so a view must outlive its use there and tests empty the list before they list new
 * views. Several tests also steer globals such as the game variables, the frame count and the
 * card's capability flags, which must be set before the call that reads them.
 */
#include "framefixture.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtfilter.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using gfxtest::Frame;

// A render callback is handed only its view, so what it notes goes into this one list, in call
// order.
std::vector<std::string>& drawn() {
    static std::vector<std::string> names;
    return names;
}

// Reads the player bits while the view is being drawn, so the suffix tells what held during that
// view and not after the walk.
void recordRender(Viewport* v) {
    drawn().push_back(std::string(v->name) + (gfxPlayerViewDrawBits() ? "-noplayer" : ""));
}

// Runs on top of the common frame set-up: the base is set up first and taken down last, with the
// view list emptied on both sides.
class Viewports : public Frame {
protected:
    void SetUp() override {
        Frame::SetUp();
        viewportListReset();
        drawn().clear();
        // The services are read, changed in one entry and stored again, so the other entries stay
        // as the base set-up left them.
        EntityServices e = svcEntities();
        e.playerExists = [] { return true; };
        svcSetEntities(e);
    }
    void TearDown() override {
        viewportListReset();
        Frame::TearDown();
    }
    // Name, kind and callback are set after the defaults, so the defaults cannot overwrite them.
    // The view comes back by value, and it is the caller's variable that gets listed.
    static Viewport make(const char* name, int kind) {
        Viewport v{};
        viewportInitToDefault(&v);
        v.name = name;
        v.kind = kind;
        v.render = &recordRender;
        return v;
    }
};

TEST_F(Viewports, DefaultsAreThoseOfASecondaryView) {
    Viewport v{};
    // These two are set before the defaults are applied, so the last checks can show that they
    // survive. The near plane variable must also be set first, since the default is taken from it.
    v.userData = &v;
    v.left = 3;
    g_gameVars.nearz = 2.5f;
    viewportInitToDefault(&v);
    EXPECT_EQ(v.renderInterval, 1);
    EXPECT_EQ(v.phase, 0);
    EXPECT_EQ(v.width, 128);
    EXPECT_EQ(v.height, 128);
    // With -1 here the whole view counts as drawn: the filter test below gets a width of 128 from
    // such a view.
    EXPECT_EQ(v.subWidth, -1);
    EXPECT_FLOAT_EQ(v.fov, 90.0f);
    EXPECT_FLOAT_EQ(v.nearPlane, 2.5f);
    EXPECT_EQ(v.clearMask, 14);
    EXPECT_TRUE(v.drawSky && v.drawWorld && v.drawEntities && v.drawPlayer && v.drawOpaque && v.drawAlpha);
    EXPECT_FALSE(v.drawWater || v.drawStencilShadows || v.drawParticles || v.drawPre3DText);
    // Not set by the defaults: the owner's values stay.
    EXPECT_EQ(v.userData, &v);
    EXPECT_FLOAT_EQ(v.left, 3);
}

// Adds the same two views in both orders, so the result can depend only on their kinds. The shadow
// view sits at index 0, and the walk from the end therefore draws the cube first.
TEST_F(Viewports, ListIsOrderedByKindAndWalkedFromTheEnd) {
    for (bool cubeFirst : {true, false}) {
        // Drops the addresses of the previous round's views, which no longer exist.
        viewportListReset();
        drawn().clear();
        Viewport cube = make("cube", kViewportKindCubemap), shadow = make("shadow", kViewportKindShadowFirst);
        if (cubeFirst) {
            ASSERT_TRUE(viewportAdd(&cube));
            ASSERT_TRUE(viewportAdd(&shadow));
        } else {
            ASSERT_TRUE(viewportAdd(&shadow));
            ASSERT_TRUE(viewportAdd(&cube));
        }
        EXPECT_EQ(viewportAt(0), &shadow);
        viewportRenderAll();
        EXPECT_EQ(drawn(), (std::vector<std::string>{"cube", "shadow"})) << cubeFirst;
    }
    // A new one goes before those of its kind.
    viewportListReset();
    // Both have kind 6, so b, added last, takes index 0 and a moves up to 1.
    Viewport a = make("a", 6), b = make("b", 6);
    viewportAdd(&a);
    viewportAdd(&b);
    EXPECT_EQ(viewportAt(0), &b);
}

TEST_F(Viewports, TheListHoldsThirtyTwo) {
    // Sized once and never grown, because the list points into this array.
    std::vector<Viewport> views(33);
    for (int i = 0; i < 32; ++i) ASSERT_TRUE(viewportAdd(&views[size_t(i)]));
    EXPECT_FALSE(viewportAdd(&views[32]));
    // Removing a view that was never listed fails and leaves the count at 32.
    EXPECT_FALSE(viewportRemove(&views[32]));
    EXPECT_EQ(viewportCount(), 32);
    Viewport* last = viewportAt(31);
    EXPECT_TRUE(viewportRemove(last));
    EXPECT_EQ(viewportCount(), 31);
    // The index just past the last view gives null.
    EXPECT_EQ(viewportAt(31), nullptr);
}

TEST_F(Viewports, IntervalAdvancesOnceEveryCopyCountFrames) {
    struct Case {
        int copies, interval;
        std::vector<int> frames;  // of frames 2..25 that draw
    };
    // The phase holds between advances, so with two buffer copies each copy draws the view once:
    // interval 6 at two copies comes round every 12th frame.
    for (const Case& c : {Case{1, 6, {7, 13, 19, 25}}, Case{2, 6, {12, 13, 24, 25}}, Case{2, 1, {}}}) {
        viewportListReset();
        drawn().clear();
        // The number of buffer copies decides how many frames one phase lasts.
        g_gameVars.sliFBOs = c.copies;
        Viewport v = make("face", kViewportKindCubemap);
        v.renderInterval = c.interval;
        viewportAdd(&v);
        std::vector<int> frames;
        // The phase starts at 0 and has already advanced once by frame 2. With one copy, frames 2
        // to 7 make six advances, so the first draw falls on 7. With two copies only the even
        // frames 2 to 12 advance it, so the draw falls on 12 and repeats on 13 while the phase
        // holds.
        for (int f = 2; f <= 25; ++f) {
            g_frame.frameCount = f;
            const size_t before = drawn().size();
            viewportRenderAll();
            if (drawn().size() > before) frames.push_back(f);
        }
        if (c.interval == 1) {
            // Interval 1 draws on each of the frames 2 to 25, which is 24 frames, so its row
            // carries no list.
            EXPECT_EQ(frames.size(), 24u);
        } else {
            EXPECT_EQ(frames, c.frames) << c.copies << " " << c.interval;
        }
    }
}

TEST_F(Viewports, PlayerHiddenOnlyInTheViewThatAsks) {
    Viewport mirror = make("mirror", kViewportKindPlanarReflection), cube = make("cube", kViewportKindCubemap);
    mirror.drawPlayer = false;
    viewportAdd(&mirror);
    viewportAdd(&cube);
    viewportRenderAll();
    // The cube is drawn after the mirror and has no suffix, so the hiding ended with the mirror's
    // own draw.
    EXPECT_EQ(drawn(), (std::vector<std::string>{"mirror-noplayer", "cube"}));
    EXPECT_EQ(gfxPlayerViewDrawBits(), 0);  // the main view shows the player
}

TEST_F(Viewports, CallbacksStateAndRestore) {
    Viewport skipped = make("skipped", 3), kept = make("kept", 4);
    // A false answer here drops the view from the walk: its name must not turn up in the list.
    skipped.preRender = [](Viewport*) { return false; };
    kept.postRender = [](Viewport* v) { drawn().push_back(std::string(v->name) + "-post"); };
    kept.forcedEntityLod = 2;
    // Notes whether the forced detail level was in force during the draw, then leaves lodScale at
    // 9 and the camera at 77. The checks for 1.5 and 5 pass only if the walk puts the old values
    // back.
    kept.render = [](Viewport* v) {
        drawn().push_back(v->name + std::string(g_gameVars.forcelod == 2 ? "-lod2" : ""));
        g_gameVars.lodScale = 9;
        gfxFrameCamera().cameraMatrix[3][0] = 77;
    };
    g_gameVars.lodScale = 1.5f;
    g_gameVars.forcelod = 0;
    gfxFrameCamera().cameraMatrix[3][0] = 5;
    viewportAdd(&skipped);
    viewportAdd(&kept);
    viewportRenderAll();
    EXPECT_EQ(drawn(), (std::vector<std::string>{"kept-lod2", "kept-post"}));
    EXPECT_FLOAT_EQ(g_gameVars.lodScale, 1.5f);
    EXPECT_EQ(g_gameVars.forcelod, 0);
    EXPECT_FLOAT_EQ(gfxFrameCamera().cameraMatrix[3][0], 5);
    EXPECT_EQ(ids().back() == RDRCMD_WINDOW_MAKE_CURRENT || count(RDRCMD_WINDOW_MAKE_CURRENT) == 1, true);

    // One view at once, whatever its phase.
    drawn().clear();
    // In the list walk this view would have to wait for its turn; a direct render ignores interval
    // and phase but still obeys preRender, as the skipped view shows.
    kept.renderInterval = 100;
    kept.phase = 7;
    EXPECT_TRUE(viewportRender(&kept));
    EXPECT_FALSE(viewportRender(&skipped));
    // One entry from the render callback and one from postRender.
    EXPECT_EQ(drawn().size(), 2u);
}

TEST_F(Viewports, RenderTargetDefaultsAndTheKeptTarget) {
    Viewport v{};
    v.ownTarget.colorTextures[0] = 7;  // a target made before the defaults
    PBuffer shared{};
    v.sharedTarget = &shared;
    viewportInitToDefault(&v);
    EXPECT_TRUE(v.renderToTexture);
    EXPECT_TRUE(v.targetColorTexture);
    EXPECT_FALSE(v.targetDepthTexture || v.targetSecondColor || v.targetAlpha || v.targetMipmap || v.floatTarget);
    EXPECT_EQ(v.targetParamA, 1);
    EXPECT_EQ(v.targetParamB, 1);
    EXPECT_EQ(v.targetParamC, 0);
    EXPECT_EQ(v.targetParamD, 24);
    EXPECT_EQ(v.targetParamE, 0u);
    EXPECT_EQ(v.targetParamF, 0u);
    EXPECT_EQ(v.textureTarget, 0x0DE1u);
    EXPECT_EQ(v.sharedTarget, nullptr);
    // Its GL objects go only with viewportDeleteRenderTarget.
    EXPECT_EQ(v.ownTarget.colorTextures[0], 7u);
}

// Each row starts from a default view, applies one change under the given capabilities and
// compares the whole flag word, so a surplus flag fails as well as a lacking one. A float target
// needs its own capability: with only kRdrCapsFbo the wish is dropped. Of the texture targets,
// 0x8515 and 0x851A add the cube map flag, while 0x851B, one past them, does not.
TEST_F(Viewports, TargetFlagsFollowTheOptionsAndTheCard) {
    const uint32_t saved = rdr_caps.rdrCapsFlags;
    struct Case {
        uint32_t caps;
        void (*set)(Viewport*);
        uint32_t flags;
    };
    const uint32_t both = kRdrCapsFbo | kRdrCapsFloatTargets;
    const Case cases[] = {
        {both, [](Viewport*) {}, kPbRenderTexture | kPbFbo | kPbColorTexture},
        {0, [](Viewport*) {}, kPbRenderTexture | kPbPreferBackBuffer | kPbColorTexture},
        {both, [](Viewport* v) { v->floatTarget = true; }, kPbRenderTexture | kPbFloat | kPbFbo | kPbColorTexture},
        {kRdrCapsFbo, [](Viewport* v) { v->floatTarget = true; }, kPbRenderTexture | kPbFbo | kPbColorTexture},
        {kRdrCapsFbo,
         [](Viewport* v) {
             v->targetColorTexture = false;
             // Four options turned on add one flag each, and the colour texture turned off takes
             // its flag away.
             v->targetDepthTexture = v->targetAlpha = v->targetMipmap = v->targetSecondColor = true;
         },
         kPbRenderTexture | kPbFbo | kPbDepthTexture | kPbAlpha | kPbMipmap | kPbSecondColor},
        {kRdrCapsFbo, [](Viewport* v) { v->textureTarget = 0x8515; }, kPbRenderTexture | kPbFbo | kPbColorTexture | kPbCubeMap},
        {kRdrCapsFbo, [](Viewport* v) { v->textureTarget = 0x851A; }, kPbRenderTexture | kPbFbo | kPbColorTexture | kPbCubeMap},
        {kRdrCapsFbo, [](Viewport* v) { v->textureTarget = 0x851B; }, kPbRenderTexture | kPbFbo | kPbColorTexture},
    };
    int row = 0;
    for (const Case& c : cases) {
        rdr_caps.rdrCapsFlags = c.caps;
        Viewport v{};
        viewportInitToDefault(&v);
        c.set(&v);
        EXPECT_EQ(viewportTargetFlags(&v), c.flags) << "row " << row++;
    }
    rdr_caps.rdrCapsFlags = saved;
}

TEST_F(Viewports, SharedAndUnchangedTargetsQueueNothing) {
    // A view sharing a target draws into it, takes its stencil, and never deletes it.
    PBuffer shared{};
    shared.state = kPbStateStencil;
    shared.colorTextures[0] = 5;
    Viewport face = make("face", kViewportKindCubemap);
    face.sharedTarget = &shared;
    // With a shared target set, the view's target pointer simply aims at it, and targetHasStencil
    // follows the target's state bits.
    EXPECT_TRUE(viewportInitRenderToTexture(&face));
    EXPECT_EQ(face.target, &shared);
    EXPECT_TRUE(face.targetHasStencil);
    viewportDeleteRenderTarget(&face);
    EXPECT_EQ(shared.colorTextures[0], 5u);

    // Its own target already made with these parameters is kept.
    const uint32_t saved = rdr_caps.rdrCapsFlags;
    // Must come before the flags are worked out below, as they depend on the capabilities and have
    // to match those found at init.
    rdr_caps.rdrCapsFlags = kRdrCapsFbo;
    Viewport mirror = make("mirror", kViewportKindPlanarReflection);
    // Size, sample count and flags are filled in as if a target had been made for this 128 x 128
    // view, so init finds nothing to change.
    mirror.ownTarget.width = mirror.ownTarget.height = 128;
    mirror.ownTarget.requestedSamples = 1;
    mirror.ownTarget.flags = viewportTargetFlags(&mirror);
    EXPECT_TRUE(viewportInitRenderToTexture(&mirror));
    EXPECT_EQ(mirror.target, &mirror.ownTarget);
    EXPECT_FALSE(mirror.targetHasStencil);
    rdr_caps.rdrCapsFlags = saved;
    // Covers both halves of the test: neither the shared target nor the matching own one led to a
    // create or delete command.
    EXPECT_EQ(count(RDRCMD_PBUFFER_INIT) + count(RDRCMD_PBUFFER_DELETE), 0);
}

TEST_F(Viewports, FilterCallbackSendsTheTargetAndTheDrawnRectangle) {
    PBuffer target{};
    // All three start alike; only the target and the sub-rectangle are then changed.
    Viewport full = make("full", kViewportKindPlanarReflection), part = full, none = full;
    full.target = part.target = &target;
    part.subX = 4, part.subY = 2, part.subWidth = 16, part.subHeight = 8;
    none.target = nullptr;
    for (Viewport* v : {&full, &part, &none}) viewportFilterTargetCallback(v);
    std::vector<RtFilterTargetCmd> sent;
    for (const gfxtest::Command& c : gfxtest::log().commands) {
        if (c.id != RDRCMD_FILTER_TARGET) continue;
        // The log keeps payloads as raw data, so the command is copied into a typed struct before
        // its fields are read.
        RtFilterTargetCmd f{};
        std::memcpy(&f, c.payload.data(), sizeof f);
        sent.push_back(f);
    }
    ASSERT_EQ(sent.size(), 2u);  // a view without a target sends nothing
    // The command carries the target's address, and commands arrive in the order of the callbacks:
    // full first, then part.
    EXPECT_EQ(sent[0].target, &target);
    EXPECT_EQ(sent[0].x, 0);
    EXPECT_EQ(sent[0].width, 128);
    EXPECT_EQ(sent[0].height, 128);
    EXPECT_EQ(sent[1].x, 4);
    EXPECT_EQ(sent[1].y, 2);
    EXPECT_EQ(sent[1].width, 16);
    EXPECT_EQ(sent[1].height, 8);
}

}  // namespace
