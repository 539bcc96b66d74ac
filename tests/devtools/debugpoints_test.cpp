// Source-file labels and the map server's debug points: the receive (clear bit, packed count,
// points cut short), ids across clears, the pulse and the close-up fade, the tube's triangles,
// labels behind the camera or off the screen, and the beacon item's tracker mark. The seeds of
// fuzz/corpus/debug_location are the packets written here with VTR_DEVTOOLS_SEED_DIR=<fuzz/corpus>.
#include "devtools/debugpoints.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "graphics/camera.h"
#include "graphics/gfxview.h"
#include "net/packet.h"
#include "support/packetcopy.h"
#include "support/world/worldkit.h"
#include "system/color.h"
#include "world/group.h"
#include "world/tracker.h"
#include "world/worldservices.h"

namespace {

// One triangle as the sink received it; c[i] is the colour of corner p[i].
struct Tri {
    float p[3][3];
    uint32_t c[3];
};
// The sinks are lambdas without captures, so what they record needs static storage. The list
// outlives a test, which is why SetUp empties it.
std::vector<Tri>& tris() {
    static std::vector<Tri> t;
    return t;
}
struct Label {
    std::string text;
    float x, y, z;
    int debug;
};
std::vector<Label>& labels() {
    static std::vector<Label> l;
    return l;
}

struct Point {
    float x, y, z;
    uint32_t rgba;
};

// Writes the clear bit, the packed count and four 32-bit fields a point, then returns the same
// bits as a received packet. The caller owns the result and releases it with pktFree.
Packet* locationPacket(bool clear, const std::vector<Point>& points, int cutBits = 0, const char* seed = nullptr) {
    Packet* out = pktCreate(__FILE__, __LINE__);
    pktSendBits(out, 1, clear ? 1 : 0);
    pktSendBitsPack(out, 1, uint32_t(points.size()));
    for (const Point& p : points) {
        pktSendF32(out, p.x);
        pktSendF32(out, p.y);
        pktSendF32(out, p.z);
        pktSendBits(out, 32, p.rgba);
    }
    // A seed is written only when the variable is set and the test names one. The bit length is
    // rounded up to whole bytes, so 9 bits would take 2 bytes. This happens before the cut below,
    // so seeds hold the full packet.
    if (const char* dir = std::getenv("VTR_DEVTOOLS_SEED_DIR"); dir && seed) {
        std::ofstream f(std::string(dir) + "/debug_location/" + seed, std::ios::binary);
        f.write(reinterpret_cast<const char*>(out->stream.data), std::streamsize((out->stream.bitLength + 7) / 8));
    }
    Packet* in = vtrtest::receivedCopy(out);
    pktFree(out);
    // Shortening the received copy leaves the count as it was: the packet still promises points
    // whose last bits are gone.
    in->stream.bitLength -= uint32_t(cutBits);
    return in;
}

// The packet is freed before the test looks at anything, so the assertions read the stored points
// and not packet memory.
void receive(bool clear, const std::vector<Point>& points, int cutBits = 0, const char* seed = nullptr) {
    Packet* p = locationPacket(clear, points, cutBits, seed);
    debugPointsReceive(p);
    pktFree(p);
}

class DebugPointsTest : public ::testing::Test {
protected:
    vtrtest::WorldScope world;
    // Copied while the fixture object is built, before SetUp changes the global values, so
    // TearDown can put them back.
    GfxCullValues keptCull = gfxCullValues();
    Mat4 keptView;
    void SetUp() override {
        debugPointsResetForTests();
        tris().clear();
        labels().clear();
        // The corners arrive as pointers, so their coordinates are copied into the record during
        // the call.
        debugPointsSetTriangleSink([](const float a[3], const float b[3], const float c[3], uint32_t c0, uint32_t c1,
                                      uint32_t c2) {
            Tri t;
            for (int i = 0; i < 3; ++i) t.p[0][i] = a[i], t.p[1][i] = b[i], t.p[2][i] = c[i];
            t.c[0] = c0, t.c[1] = c1, t.c[2] = c2;
            tris().push_back(t);
        });
        sourceLabelSetSink([](const char* text, float x, float y, float z, int debug) {
            labels().push_back({text, x, y, z, debug});
        });
        // At 1000 units the camera is beyond the close-up fade for points near the origin, so a
        // test that draws them gets their own alpha.
        debugPointsSetCamera([](Vec3 out) { setVec3(out, 1000, 0, 0); });
        std::memcpy(keptView, cam_info.viewMat, sizeof(Mat4));
        // With an identity view the camera looks down negative z. Half-angle tangents of 1 mean
        // that a point 10 units ahead is on screen up to 10 units to either side, and 640 x 480
        // puts the centre at (320, 240).
        identityMat4(cam_info.viewMat);
        gfxCullValues().tanHalfH = gfxCullValues().tanHalfV = 1;
        gfxSetCaptureSize(640, 480);
    }
    void TearDown() override {
        debugPointsResetForTests();
        gfxCullValues() = keptCull;
        std::memcpy(cam_info.viewMat, keptView, sizeof(Mat4));
        gfxSetCaptureSize(0, 0);
    }
};

TEST_F(DebugPointsTest, ReceivedPointsKeepTheirColourAndIdsGrowAcrossClears) {
    // Red is the top byte and alpha the lowest: 0xFF804020 splits into 255, 128, 64 and 32.
    receive(false, {{1, 2, 3, 0xFF804020}, {4, 5, 6, 0x10203040}}, 0, "two_points");
    ASSERT_EQ(debugPointsCount(), 2);
    const DebugPoint* p = debugPointAt(0);
    EXPECT_EQ(p->id, 1);
    EXPECT_EQ(p->pos[2], 3);
    EXPECT_EQ(p->red, 255);
    EXPECT_EQ(p->green, 128);
    EXPECT_EQ(p->blue, 64);
    EXPECT_EQ(p->alpha, 32);
    EXPECT_EQ(debugPointAt(1)->id, 2);
    // Clearing comes before the points of the same packet are added, so the two old points go and
    // the new one stays, with id 3.
    receive(true, {{7, 8, 9, 0xFFFFFFFF}}, 0, "clear_then_one");
    ASSERT_EQ(debugPointsCount(), 1);
    EXPECT_EQ(debugPointAt(0)->id, 3) << "the counter is never reset";
    receive(true, {}, 0, "clear_only");
    EXPECT_EQ(debugPointsCount(), 0) << "the clear bit with count 0 removes every point";
}

TEST_F(DebugPointsTest, APointCutShortByThePacketsEndIsNotAdded) {
    // The missing 8 bits belong to the second point's colour, which keeps 24 of its 32. Its
    // position is complete, but the point must still be dropped whole.
    receive(false, {{1, 2, 3, 0xFF0000FF}, {4, 5, 6, 0x00FF00FF}}, 8);
    EXPECT_EQ(debugPointsCount(), 1);
}

TEST_F(DebugPointsTest, DarkColoursPulseBrighterAndBrightOnesDarker) {
    // Value 0.8 (204) pulses down by up to 60/255, value 0.5 (128) up.
    const struct {
        uint32_t rgba;
        int step;
        int frame;
        // In these rows the offset is twice the frame's distance from 30: 60 at frame 0, nothing
        // at frame 30 and 58 at frame 59. The sign of the step decides whether it is added or
        // taken away.
        int expectBlue;
    } cases[] = {
        {0x0000CCFF, -2, 0, 204 - 60}, {0x0000CCFF, -2, 30, 204}, {0x0000CCFF, -2, 59, 204 - 58},
        {0x00007FFF, 2, 0, 127 + 60},  {0x00007FFF, 2, 30, 127},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        // Without the clear the new point would be appended, and index 0 would still be the first
        // case's point.
        debugPointsClear();
        const Vec3 at = {0, 0, 0};
        debugPointsAdd(c.rgba, at);
        const DebugPoint* p = debugPointAt(0);
        EXPECT_EQ(p->pulseStep, c.step);
        const uint32_t colour = debugPointColour(p, c.frame, 255);
        // The result has alpha in the top byte and blue in the lowest, unlike the packet's order
        // with alpha lowest. A difference of 1 is allowed for rounding.
        EXPECT_NEAR(int(colour & 0xFF), c.expectBlue, 1);
        EXPECT_EQ(colour >> 24, 255u);
    }
}

TEST_F(DebugPointsTest, PointsFadeAsTheCameraComesClose) {
    const Vec3 at = {0, 0, 0};
    // The low byte 0xC8 gives the point an alpha of its own of 200.
    debugPointsAdd(0xFFFFFFC8, at);
    const DebugPoint* p = debugPointAt(0);
    const struct {
        // Close up, the alpha follows the distance and not the point's own value: 150 gives 229,
        // which is above 200, and it stops falling at 50. The square of 1e20 overflows a float to
        // infinity, and comparisons with NaN are false, so both must end at the point's own alpha.
        float distance;
        int alpha;
    } cases[] = {{1000, 200}, {159, 200}, {150, 229}, {100, 102}, {10, 50}, {0, 50},
                 {1e20f, 200}, {std::numeric_limits<float>::infinity(), 200},
                 {std::numeric_limits<float>::quiet_NaN(), 200}};  // far or not a number: its own
    for (const auto& c : cases) {
        const Vec3 camera = {c.distance, 0, 0};
        EXPECT_EQ(debugPointAlpha(p, camera), c.alpha) << c.distance;
    }
}

TEST_F(DebugPointsTest, EachPointIsATubeOfTwelveSegments) {
    const Vec3 at = {10, 20, 30};
    debugPointsAdd(0xFF0000FF, at);
    debugPointsDraw();
    // Twelve segments with two triangles each.
    ASSERT_EQ(tris().size(), 24u);
    const Tri& first = tris()[0];
    EXPECT_FLOAT_EQ(first.p[0][0], 10);   // lower-previous at angle 0: (x, z + 2)
    EXPECT_FLOAT_EQ(first.p[0][2], 32);
    EXPECT_FLOAT_EQ(first.p[2][1], 30);   // upper-current, 10 above
    // The foot corner is clear white while the other two share one colour, so the tube fades out
    // towards its lower end.
    EXPECT_EQ(first.c[0], kDebugPointClearWhite);
    EXPECT_EQ(first.c[1], first.c[2]);
    const Tri& second = tris()[1];
    EXPECT_EQ(second.c[2], kDebugPointClearWhite);
    EXPECT_FLOAT_EQ(second.p[0][1], 30);  // upper-previous
}

TEST_F(DebugPointsTest, LabelsTakeTheFileNameAndSkipPointsBehindOrOffTheScreen) {
    // Without a name the label is the part of the path after the last slash, of either kind. The
    // last offset is added to y: 20 + 3 = 23, and 23 - 8 = 15 for debug text.
    clickToSourceMenu(nullptr, "fx/veraviri/glow.fx", 10, 20, 5, 3, kSourceLabel2D);
    clickToSourceMenu(nullptr, "costumes\\alwena.costume", 10, 20, 5, 3, kSourceLabelDebug);
    ASSERT_EQ(labels().size(), 2u);
    EXPECT_EQ(labels()[0].text, "glow.fx");
    EXPECT_EQ(labels()[0].y, 23);
    EXPECT_EQ(labels()[1].text, "alwena.costume");
    EXPECT_EQ(labels()[1].y, 15) << "debug text sits 8 lower";
    labels().clear();
    clickToSourceMenu("Veraviri", nullptr, 0, 0, 10, 0, kSourceLabelWorld2D);
    EXPECT_TRUE(labels().empty()) << "behind the camera";
    // At depth 10 the screen ends 10 units from the centre, so 20 is outside. Negative x lies to
    // the right here.
    clickToSourceMenu("Veraviri", nullptr, -20, 0, -10, 0, kSourceLabelWorld2D);
    EXPECT_TRUE(labels().empty()) << "just off the right edge";
    clickToSourceMenu("Veraviri", nullptr, 0, 0, -10, 0, kSourceLabelWorld2D);
    ASSERT_EQ(labels().size(), 1u);
    // Eight characters of 8 pixels are 64 wide, so the text starts at 320 - 32 = 288.
    EXPECT_EQ(labels()[0].x, 320 - 64 / 2) << "centred on the point (8 pixels a character here)";
    EXPECT_EQ(labels()[0].y, 240);
    EXPECT_EQ(labels()[0].z, 100);
}

TEST_F(DebugPointsTest, TheBeaconItemMarksTheTrackerItMetInsideABeaconGroup) {
    GroupDef* group = vtrtest::kitCube("Veraviri_beacons", 8);
    GroupDef* post = vtrtest::kitCube("Veraviri_post", 1);
    vtrtest::kitPlace(group, post, 0, 0, 0);
    vtrtest::kitFinish(group);
    // The flag is on the enclosing group, while the tracker passed in below is its child, so the
    // mark depends on finding the flag further up.
    group->contentFlags |= kGroupContentBeacon;
    DefTracker* root = vtrtest::kitRoot(group, 0, 0, 0);
    trackerOpen(root);
    static DefTracker* listed = nullptr;
    // The static is initialised once per program, so it is also reset by hand in case the test
    // runs again.
    listed = nullptr;
    WorldEditorServices editor = worldSvcEditor();
    editor.layerList = [](DefTracker* t, int, int, int) { listed = t; };
    worldSvcSetEditor(editor);
    // The highlight takes the lower three bytes as red, green and blue; the top byte 0x12 does not
    // appear in it.
    debugMarkHitTracker(&root->entries[0], 0x12FF8040);
    ASSERT_EQ(listed, &root->entries[0]);
    ASSERT_TRUE(root->editInfo);
    EXPECT_EQ(root->editInfo->highlight[0], 0xFF);
    EXPECT_EQ(root->editInfo->highlight[1], 0x80);
    EXPECT_EQ(root->editInfo->highlight[2], 0x40);
    // Reset so that the pointer left by the first call cannot pass for a second one.
    listed = nullptr;
    group->contentFlags &= ~kGroupContentBeacon;
    debugMarkHitTracker(&root->entries[0], 0xFF);
    EXPECT_EQ(listed, nullptr) << "a group without beacons is left alone";
}

}  // namespace
