// The swap's sync points and lag, gamma, vertical sync and the context's creation, on a faked
// context layer.
#include "rtfixture.h"

#include "renderthread/rdrcmd.h"
#include "renderthread/rtframe.h"

#include <cstring>

namespace {

using rttest::RecordingGl;

// The tests drive the renderer through its command queue and then read back what the swap, gamma
// and context code recorded. Context installs a fake for the platform calls used here, counts
// context requests and ramp changes in the globals below, and turns threading off so that a result
// can be read as soon as a command is queued. Most tests queue RDRCMD_INIT first. The extension
// list and any replaced fake must be in place before it.
PlatWindow* const kWindow = reinterpret_cast<PlatWindow*>(0x1000);
PlatGlContext* const kContext = reinterpret_cast<PlatGlContext*>(0x2000);
// The fakes are lambdas without captures, so what they count or obey has to live at file scope.
// The values outlast a test, which is why SetUp clears them.
int g_rampsSet = 0;
int g_attributeAsks = 0;
int g_legacyAsks = 0;
bool g_attributeFails = false;

class Context : public RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        g_rampsSet = g_attributeAsks = g_legacyAsks = 0;
        g_attributeFails = false;
        RtHooks hooks;
        hooks.gameWindow = [] { return kWindow; };
        rtSetHooks(hooks);
        RtPlatform& p = rtPlatform();
        // A nonzero major version marks an attribute request and zero a legacy one. The
        // conditional yields one of the two globals itself, so the increment lands on the chosen
        // counter.
        p.createContext = [](PlatWindow*, int major, int) -> PlatGlContext* {
            (major ? g_attributeAsks : g_legacyAsks)++;
            // Reads as (major && g_attributeFails) ? nullptr : kContext, so a legacy request
            // succeeds even while attribute requests are made to fail.
            return major && g_attributeFails ? nullptr : kContext;
        };
        p.destroyContext = [](PlatGlContext*) {};
        p.makeCurrent = [](PlatWindow*, PlatGlContext*) { return true; };
        p.loadApi = [] { return true; };
        p.swap = [](PlatWindow*) {};
        p.getGammaRamp = [](PlatWindow*, uint16_t*, uint16_t*, uint16_t*) { return true; };
        p.setGammaRamp = [](PlatWindow*, const uint16_t*, const uint16_t*, const uint16_t*) {
            ++g_rampsSet;
            return true;
        };
        p.milliseconds = [] { return 0.0; };
        rdrCreateQueue(1024);
        rdrSetThreaded(false);
    }
};

// Runs one frame: the settings are queued ahead of the swap because the swap uses them. The limit
// travels in the upper 16 bits of the second field, so a limit of 2 is sent as 0x20000.
void frame(uint32_t number, uint32_t sliLimit) {
    RtFrameSettingsCmd settings{int32_t(number), sliLimit << 16};
    rdrQueue(RDRCMD_SET_FRAME_SETTINGS, &settings, sizeof settings);
    rdrQueueCmd(RDRCMD_SWAP_BUFFERS);
}

TEST_F(Context, AnAttributeContextFollowsTheLegacyStep) {
    rttest::extensions() = {"GLX_ARB_create_context"};
    rdrQueueCmd(RDRCMD_INIT);
    EXPECT_EQ(g_legacyAsks, 1);
    EXPECT_EQ(g_attributeAsks, 1);
    EXPECT_TRUE(rtHasContext());
}

TEST_F(Context, AFailedAttributeContextFallsBackWithoutAWord) {
    rttest::extensions() = {"GLX_ARB_create_context"};
    g_attributeFails = true;
    testing::internal::CaptureStderr();
    rdrQueueCmd(RDRCMD_INIT);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // One legacy request is the usual first step and the second is the fallback after the
    // attribute request returned null.
    EXPECT_EQ(g_legacyAsks, 2);
    EXPECT_TRUE(rtHasContext());
}

TEST_F(Context, SliLimitTwoWaitsOnTheSyncPointOfTwoFramesBefore) {
    rttest::extensions() = {"GL_ARB_occlusion_query"};
    rdrQueueCmd(RDRCMD_INIT);
    ASSERT_TRUE(rdr_caps.rdrCapsFlags & kRdrCapsOcclusionQuery);
    struct Row {
        uint32_t frame;
        // The expected index is (frame - 2) modulo 6. Frame 0 gives -2, which wraps to 4, and
        // frame 7 gives 5.
        int waited;
    } rows[] = {{0, 4}, {1, 5}, {2, 0}, {7, 5}};
    for (const Row& row : rows) {
        frame(row.frame, 2);
        EXPECT_EQ(rtLastWaitedSyncPoint(), row.waited) << "frame " << row.frame;
    }
}

TEST_F(Context, ASliLimitBeyondTheSyncPointsWaitsOnTheFramesOwn) {
    rttest::extensions() = {"GL_ARB_occlusion_query"};
    rdrQueueCmd(RDRCMD_INIT);
    // Taking the limit modulo 6 would send 9 and 255 to sync point 1. The expected 4 shows that
    // such limits act like 6, a full turn back to the frame's own point.
    for (uint32_t limit : {6u, 9u, 255u}) {
        frame(4, limit);
        EXPECT_EQ(rtLastWaitedSyncPoint(), 4) << "sliLimit " << limit;
    }
}

TEST_F(Context, SliLimitZeroNeverWaitsAndRecordsNoLag) {
    rttest::extensions() = {"GL_ARB_occlusion_query"};
    rdrQueueCmd(RDRCMD_INIT);
    // Drops the calls made during initialisation, so the count below covers this frame alone.
    rec_.clear();
    frame(3, 0);
    EXPECT_EQ(rtLastWaitedSyncPoint(), -1);
    EXPECT_EQ(calls(kPlatGl_GetQueryObjectuivARB), 0u);
    EXPECT_EQ(rtFrameHistory().lag[0], 0.0f);
    // The history still moves on by one entry although no lag was measured.
    EXPECT_EQ(rtFrameHistory().index, 1);
}

TEST_F(Context, LagCountsTheSyncPointsNotYetReached) {
    rttest::extensions() = {"GL_ARB_occlusion_query"};
    rdrQueueCmd(RDRCMD_INIT);
    // Every query answers 0, so no sync point looks reached and a limit of 3 gives a lag of 3.
    rec_.backing.GetQueryObjectuivARB = [](GLuint, GLenum, GLuint* out) { *out = 0; };
    frame(0, 3);
    EXPECT_EQ(rtFrameHistory().lag[0], 3.0f);
}

TEST_F(Context, GammaRampFollowsThePowerCurve) {
    rdrQueueCmd(RDRCMD_INIT);
    auto gamma = [](float g) {
        rdrQueue(RDRCMD_SET_GAMMA, &g, sizeof g);
    };
    gamma(1.0f);
    // At gamma 1.0 the expected values fit (i + 1) * 256: entry 0 is 256, green entry 1 is 512,
    // and entry 255 would be 65536 but is held at 65535.
    EXPECT_EQ(rtAppliedGamma().red[0], 256);
    EXPECT_EQ(rtAppliedGamma().red[255], 65535);
    EXPECT_EQ(rtAppliedGamma().green[1], 512);
    EXPECT_EQ(rtAppliedGamma().red[1], 513);  // the alternator
    EXPECT_EQ(g_rampsSet, 1);
    gamma(1.0f);  // the same value: nothing
    EXPECT_EQ(g_rampsSet, 1);
    gamma(0.05f);  // too small: ignored
    EXPECT_EQ(g_rampsSet, 1);
    gamma(5.0f);
    // A copy, because the next change overwrites the applied ramp it is compared with.
    const RtGamma five = rtAppliedGamma();
    gamma(3.0f);
    EXPECT_EQ(std::memcmp(five.green, rtAppliedGamma().green, sizeof five.green), 0);  // 5.0 as 3.0
    EXPECT_NE(five.red[1], rtAppliedGamma().red[1]);  // two changes differ by the alternator
    rdrQueueCmd(RDRCMD_FORGET_GAMMA);
    // Counted after the forget command, so the extra ramp comes from the repeated 3.0 alone, which
    // would otherwise be skipped as unchanged.
    const int before = g_rampsSet;
    gamma(3.0f);
    EXPECT_EQ(g_rampsSet, before + 1);
}

TEST_F(Context, RestoringGammaNeedsASavedRamp) {
    rtPlatform().getGammaRamp = [](PlatWindow*, uint16_t*, uint16_t*, uint16_t*) { return false; };
    rdrQueueCmd(RDRCMD_INIT);
    rdrQueueCmd(RDRCMD_RESTORE_GAMMA);
    EXPECT_EQ(g_rampsSet, 0);
}

TEST_F(Context, ReleasingAndAttachingAgain) {
    rdrQueueCmd(RDRCMD_INIT);
    rdrQueueCmd(RDRCMD_RELEASE_CONTEXT);
    EXPECT_FALSE(rtHasContext());
    EXPECT_FALSE(rtWindowAttached());
    rdrQueueCmd(RDRCMD_ATTACH_WINDOW);
    EXPECT_TRUE(rtHasContext());
    // Detaching gives up the window but keeps the context, whereas the release above gave up both.
    rdrQueueCmd(RDRCMD_DETACH_WINDOW);
    EXPECT_FALSE(rtWindowAttached());
    EXPECT_TRUE(rtHasContext());
}

}  // namespace
