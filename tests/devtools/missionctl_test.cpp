// Mission control: the beacon message (positions, links, bad indexes and positions, a message cut
// short, an empty one), routes and spawn volumes collected from tagged groups, the arrows, circles
// and boxes drawn with their fades, and the switch's requests to the map server through the
// tables the frame loop, the world update and the game commands reach it by. The seeds of
// fuzz/corpus/mission_control are the packets written here with VTR_DEVTOOLS_SEED_DIR=<fuzz/corpus>.
#include "devtools/missionctl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "graphics/camera.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapcmds.h"
#include "renderer/debugprim.h"
#include "renderthread/rdrcmd.h"
#include "support/errorcapture.h"
#include "support/packetcopy.h"
#include "support/world/worldkit.h"
#include "ui/cmdrecorder.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/tracker.h"
#include "world/worldreceive.h"

namespace {

// One beacon as a test wants it sent. The links are zero-based indexes of other beacons in the
// same message, and since a 0 ends the list on the wire, beacon 0 can never be named as a target.
struct BeaconOut {
    float x, y, z;
    std::vector<uint32_t> links;
    float filler = 0;  // the transform's unused values
};

// Builds a beacon message in the order the receiver reads it: radius, beacon count, then for each
// beacon sixteen floats and its link list. The caller owns the returned packet and must free it.
// cutBits takes bits off the end, and a seed name also writes the bytes to a file when the
// environment variable is set.
Packet* beaconPacket(uint32_t radius, const std::vector<BeaconOut>& beacons, int cutBits = 0,
                     const char* seed = nullptr) {
    Packet* out = pktCreate(__FILE__, __LINE__);
    pktSendBitsPack(out, 1, radius);
    pktSendBitsPack(out, 1, uint32_t(beacons.size()));
    for (const BeaconOut& b : beacons) {
        // Three rows of four floats come before the position. Each starts with 1 and is otherwise
        // filler, so a reader that took the position from the wrong row would get 1, filler,
        // filler instead of x, y, z.
        for (int i = 0; i < 12; ++i) pktSendF32(out, i % 4 == 0 ? 1.0f : b.filler);
        pktSendF32(out, b.x);
        pktSendF32(out, b.y);
        pktSendF32(out, b.z);
        pktSendF32(out, 1.0f);
        for (uint32_t l : b.links) pktSendBitsPack(out, 1, l);
        // The 0 closes the list, so a beacon without links still sends one value here.
        pktSendBitsPack(out, 1, 0);
    }
    // Without the variable nothing is written, so an ordinary run leaves the corpus alone. The
    // mission_control folder has to exist already, because opening an ofstream creates a file but
    // no folders.
    if (const char* dir = std::getenv("VTR_DEVTOOLS_SEED_DIR"); dir && seed) {
        std::ofstream f(std::string(dir) + "/mission_control/" + seed, std::ios::binary);
        // The length is kept in bits, so it is rounded up to whole bytes: 13 bits become (13 + 7)
        // / 8 = 2 bytes, and the last partial byte is not lost.
        f.write(reinterpret_cast<const char*>(out->stream.data), std::streamsize((out->stream.bitLength + 7) / 8));
    }
    Packet* in = vtrtest::receivedCopy(out);
    pktFree(out);
    // Shortening the length makes the reader run out of bits early while the data stays as it was.
    // The length is unsigned, so cutBits must not be larger than the message or the result would
    // wrap to a huge value.
    in->stream.bitLength -= uint32_t(cutBits);
    return in;
}

void receive(uint32_t radius, const std::vector<BeaconOut>& beacons, int cutBits = 0, const char* seed = nullptr) {
    Packet* p = beaconPacket(radius, beacons, cutBits, seed);
    routeReceivePoints(p);
    pktFree(p);
}

struct Line {
    float a[3], b[3];
    uint32_t ca, cb;
    float width;
};

// Reads back the 3D lines waiting in the debug primitive batch, in the order they were drawn.
// Tests index into the result by that order, for example taking every third line as an arrow's
// shaft. It sees something only while batching is on, which SetUp arranges.
std::vector<Line> lines() {
    std::vector<Line> out;
    int id = 0;
    DebugPrimitive p{};
    for (int i = 0; debugPrimBatchedAt(i, &id, &p); ++i) {
        // Other kinds of primitive share the batch and would upset the counts the tests make.
        if (id != RDRCMD_DRAW_LINE_3D) continue;
        out.push_back({{p.x1, p.y1, p.z1}, {p.x2, p.y2, p.z2}, p.color1, p.color2, p.width});
    }
    return out;
}

// Colours hold the alpha in the top byte and the rgb below it, so 0x7FFF0000 splits into alpha 127
// and rgb 0xFF0000. Tests compare the two apart because fading changes the alpha but not the rgb.
uint32_t rgbOf(uint32_t c) { return c & 0xFFFFFF; }
uint32_t alphaOf(uint32_t c) { return c >> 24; }

// Gives each test a world of its own, captured errors, recorded commands and a camera at the
// origin with visibility scale 1. Distances to the camera are then plain distances from the
// origin, and alphas can be worked out by hand.
class MissionControlTest : public ::testing::Test {
protected:
    vtrtest::WorldScope world;
    vtrtest::ErrorCapture errors;
    uitest::CommandRecorder commands;
    float savedVis = 0;
    int savedSwitch = 0;
    Vec3 savedCamera{};
    bool wasBatching = false;

    void SetUp() override {
        missionControlResetForTests();
        savedVis = g_gameVars.visScale;
        g_gameVars.visScale = 1;
        savedSwitch = g_missionControl;
        // The camera position is the fourth row of its matrix. It has to be saved before the next
        // line zeroes it, or TearDown would put zeros back.
        copyVec3(savedCamera, cam_info.mat[3]);
        zeroVec3(cam_info.mat[3]);
        debugPrimDiscard();
        // With batching on, drawn primitives stay where lines() can read them. The previous mode
        // is kept because it is global and other tests may rely on it.
        wasBatching = debugPrimSetBatching(true);
        commands.start();
    }
    void TearDown() override {
        commands.stop();
        // The batch is emptied before the old mode returns, so lines drawn here do not carry over
        // into whatever runs next.
        debugPrimDiscard();
        debugPrimSetBatching(wasBatching);
        copyVec3(cam_info.mat[3], savedCamera);
        g_missionControl = savedSwitch;
        g_gameVars.visScale = savedVis;
        missionControlResetForTests();
    }
    // Draws one frame. Emptying the batch first means lines() holds this frame alone, and the
    // rebuild also collects routes and volumes if that has not happened since the last reset or
    // beacon message.
    static void draw() {
        debugPrimDiscard();
        routeRebuild();
    }
};

// ---- The beacon message ----

TEST_F(MissionControlTest, BeaconsTakeTheFourthRowAsTheirPositionAndLinksMakeTargetsConnected) {
    // The filler of 7 differs from every coordinate of the first beacon, so a position read from
    // the rotation rows would show up. The links form the chain 0 -> 2 -> 1, which leaves beacon 3
    // neither linking nor linked to.
    receive(40, {{10, 1, 20, {2}, 7}, {10, 1, 45, {}}, {10, 1, 50, {1}}, {90, 0, 90, {}}}, 0, "four_beacons");
    const auto& b = missionBeacons();
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(missionBeaconRadius(), 40);
    EXPECT_FLOAT_EQ(b[0].pos[0], 10);
    EXPECT_FLOAT_EQ(b[0].pos[1], 1);
    EXPECT_FLOAT_EQ(b[0].pos[2], 20);
    EXPECT_EQ(b[0].links, std::vector<int>({2}));
    EXPECT_TRUE(b[0].connected) << "its own links";
    EXPECT_TRUE(b[1].connected) << "the target of beacon 2's link, with an empty list";
    EXPECT_TRUE(b[2].connected);
    EXPECT_FALSE(b[3].connected) << "no list at all";
    EXPECT_FLOAT_EQ(missionLongestLink(), 30) << "0 -> 2 is 30 long; 2 -> 1 is shorter";
}

TEST_F(MissionControlTest, LinksPastTheMessageAndPositionsThatAreNotNumbersAreKeptOutOfTheGraph) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first list mixes three cases: 1 names a beacon that exists but has a bad position, 5
    // names none, and 2 is good. The link to 1 stays in the list and just adds no length, so the
    // longest is 0 -> 2 with sides 3 and 4, which is 5.
    receive(10, {{0, 0, 0, {1, 5, 2}}, {nan, 0, 0, {}}, {3, 0, 4, {}}}, 0, "bad_link_and_nan");
    const auto& b = missionBeacons();
    ASSERT_EQ(b.size(), 3u) << "a bad beacon keeps its place: later indexes still name the right beacon";
    EXPECT_EQ(b[0].links, std::vector<int>({1, 2})) << "index 5 is past the 3 beacons";
    EXPECT_FALSE(b[1].usable);
    EXPECT_TRUE(b[2].usable);
    EXPECT_FLOAT_EQ(missionLongestLink(), 5) << "the link to the bad position has no length";
    EXPECT_TRUE(errors.saw("dropped"));
    // Drawing is checked too, because the link to beacon 1 is still listed and a NaN from its
    // position could otherwise end up in a line.
    draw();
    for (const Line& l : lines())
        for (float v : {l.a[0], l.a[1], l.a[2], l.b[0], l.b[1], l.b[2]}) EXPECT_TRUE(std::isfinite(v));
}

// A message is taken whole or not at all. A good one with two beacons and radius 10 goes in first,
// and after each broken one that state has to be intact. The broken ones carry other radii and
// positions, so even a partial update would be noticed.
TEST_F(MissionControlTest, AMessageCutShortOrPromisingTooManyBeaconsChangesNothing) {
    receive(10, {{1, 2, 3, {1}}, {4, 5, 6, {}}});
    ASSERT_EQ(missionBeacons().size(), 2u);
    // Cutting 1 bit damages the 0 that ends the last list. Cutting 200 bits reaches into the last
    // beacon's transform, as its sixteen floats take 512 bits. The false count claims a million
    // beacons with only 40 floats behind it.
    const struct {
        const char* name;
        int cut;
        uint32_t claimed;
    } cases[] = {{"cut in the last link list", 1, 0}, {"cut in a transform", 200, 0}, {"a count the bits cannot hold", 0, 1000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Packet* p = nullptr;
        if (c.claimed) {
            Packet* out = pktCreate(__FILE__, __LINE__);
            pktSendBitsPack(out, 1, 5);
            pktSendBitsPack(out, 1, c.claimed);
            for (int i = 0; i < 40; ++i) pktSendF32(out, 1);
            p = vtrtest::receivedCopy(out);
            pktFree(out);
        } else {
            p = beaconPacket(99, {{7, 7, 7, {1}}, {8, 8, 8, {2}}, {9, 9, 9, {}}}, c.cut, c.cut == 1 ? "cut_short" : nullptr);
        }
        routeReceivePoints(p);
        // A refused message must still leave the packet at its end, so that nothing after it is
        // read from the middle of the beacon data.
        EXPECT_EQ(pktEnd(p), 1);
        pktFree(p);
        // This has to be an ASSERT, since the next line indexes the second beacon.
        ASSERT_EQ(missionBeacons().size(), 2u);
        EXPECT_FLOAT_EQ(missionBeacons()[1].pos[0], 4);
        EXPECT_EQ(missionBeaconRadius(), 10);
    }
    EXPECT_TRUE(errors.saw("ignored"));
}

// ---- Routes and spawn volumes from the groups ----

GroupDef* cube(const std::string& name) { return vtrtest::kitCube(name, 1); }

// Returns the same def so that tagging can be written inside a kitPlace call.
GroupDef* withProperty(GroupDef* def, const char* name, const char* value) {
    groupDefSetProperty(def, name, value);
    return def;
}

TEST_F(MissionControlTest, ARoutesPointsAreItsEncountersTheStartThenThePatrolPointsInNumberOrder) {
    // The children are placed out of route order on purpose: point 3 before 2 and the encounter
    // before the start. The result can then come only from the properties, with child order
    // deciding between equal numbers.
    GroupDef* group = vtrtest::kitCube("grpVeraviriPatrol", 50);
    vtrtest::kitPlace(group, withProperty(cube("Veraviri_p3a"), "PatrolPoint", "3"), 30, 0, 0);
    vtrtest::kitPlace(group, withProperty(cube("Veraviri_enc"), "EncounterPosition", "1"), -5, 0, 0);
    vtrtest::kitPlace(group, withProperty(cube("Veraviri_start"), "RouteType", "Circle"), 0, 0, 0);
    vtrtest::kitPlace(group, withProperty(cube("Veraviri_p2"), "PatrolPoint", "2"), 10, 0, 0);
    vtrtest::kitPlace(group, withProperty(cube("Veraviri_p3b"), "PatrolPoint", "3"), 20, 0, 0);
    vtrtest::kitPlace(group, withProperty(cube("Veraviri_p9"), "PatrolPoint", "9"), 90, 0, 0);  // past the 7 children
    vtrtest::kitPlace(group, withProperty(cube("Veraviri_noenc"), "EncounterPosition", ""), 70, 0, 0);
    vtrtest::kitFinish(group);
    vtrtest::kitRoot(group, 100, 0, 0);
    routeCollect();
    ASSERT_EQ(missionRoutes().size(), 1u);
    const MissionRoute& r = missionRoutes()[0];
    EXPECT_EQ(r.type, kRouteCircle);
    EXPECT_EQ(r.encounterCount, 1) << "an empty EncounterPosition does not count";
    std::vector<float> xs;
    for (const MissionPos& p : r.points) xs.push_back(p.pos[0]);
    // The root stands at x = 100, so each child's x is offset by it: encounter -5 gives 95, start
    // 0 gives 100, point 2 gives 110, and the two points numbered 3 give 130 and 120. The 190 of
    // point 9 and the 170 of the empty encounter are absent.
    EXPECT_EQ(xs, std::vector<float>({95, 100, 110, 130, 120})) << "both points numbered 3, in child order";
}

TEST_F(MissionControlTest, AnUnknownRouteTypeStopsTheRestOfItsGroup) {
    // This group holds a valid route of its own and is placed after the bad child, so it shows
    // that the stop covers nested groups as well as later siblings.
    GroupDef* inner = vtrtest::kitCube("grpVeraviriInner", 5);
    vtrtest::kitPlace(inner, withProperty(cube("Veraviri_deep"), "RouteType", "OneWay"), 0, 0, 0);
    vtrtest::kitFinish(inner);
    GroupDef* group = vtrtest::kitCube("grpVeraviriRoutes", 50);
    vtrtest::kitPlace(group, withProperty(cube("Veraviri_a"), "RouteType", "PingPong"), 0, 0, 0);
    vtrtest::kitPlace(group, withProperty(cube("Veraviri_b"), "RouteType", "pingpong"), 10, 0, 0);  // exact names only
    vtrtest::kitPlace(group, withProperty(cube("Veraviri_c"), "RouteType", "OneWay"), 20, 0, 0);
    vtrtest::kitPlace(group, inner, 30, 0, 0);
    vtrtest::kitFinish(group);
    vtrtest::kitRoot(group, 0, 0, 0);
    routeCollect();
    // Without the stop there would be three routes: the first child's, the third child's and the
    // nested one. The route found before the bad name is kept.
    ASSERT_EQ(missionRoutes().size(), 1u);
    EXPECT_EQ(missionRoutes()[0].type, kRoutePingPong);
}

TEST_F(MissionControlTest, ASpawnVolumesBoxFollowsItsAxesAndItsNameGivesWidthAndHeight) {
    GroupDef* group = vtrtest::kitCube("grpVeraviriSpawn", 50);
    // The name gives width 64 and height 32, and its capitals differ from the other volume's, so
    // the prefix has to match in any case.
    GroupEnt* vol = vtrtest::kitPlace(group, cube("Vol_Trigger_Spawn_64_32"), 100, 10, 50);
    // Turned a quarter about the vertical: its x axis is the world's -z.
    Mat4& m = *vol->mat;
    // Only the three axis rows are replaced. The fourth row keeps the position that kitPlace gave
    // it.
    setVec3(m[0], 0, 0, -1);
    setVec3(m[1], 0, 1, 0);
    setVec3(m[2], 1, 0, 0);
    vtrtest::kitPlace(group, cube("VeraviriEncounterA"), 110, 0, 50);
    vtrtest::kitPlace(group, cube("Veraviri_rock"), 0, 0, 0);
    vtrtest::kitPlace(group, cube("veraviri_encounterB"), 120, 0, 50);
    vtrtest::kitPlace(group, cube("vol_trigger_spawn_big"), 0, 0, 0);  // no numbers: size 0
    vtrtest::kitFinish(group);
    vtrtest::kitRoot(group, 0, 0, 0);
    routeCollect();
    const auto& v = missionSpawnVolumes();
    ASSERT_EQ(v.size(), 2u);
    // The volume stands on its origin, so the centre is at 10 + 32 / 2 = 26.
    EXPECT_FLOAT_EQ(v[0].centre[1], 26) << "raised by half the height";
    // Corner 4 + 2 + 1: plus along x (world -z), the top, plus along z (world +x).
    EXPECT_FLOAT_EQ(v[0].corners[7][0], 132);
    EXPECT_FLOAT_EQ(v[0].corners[7][1], 42);
    EXPECT_FLOAT_EQ(v[0].corners[7][2], 18);
    // The opposite corner goes half the width, 32, the other way along both turned axes: world x
    // is 100 - 32 = 68 and world z is 50 + 32 = 82, while y stays at the base, 10.
    EXPECT_FLOAT_EQ(v[0].corners[0][0], 68);
    EXPECT_FLOAT_EQ(v[0].corners[0][1], 10);
    EXPECT_FLOAT_EQ(v[0].corners[0][2], 82);
    ASSERT_EQ(v[0].encounters.size(), 2u) << "every sibling named with Encounter, any case";
    EXPECT_FLOAT_EQ(v[0].encounters[1].pos[0], 120);
    for (const auto& c : v[1].corners) EXPECT_FLOAT_EQ(c[0], 0);
    // Both volumes are in the same group, so both get the same two encounters.
    EXPECT_TRUE(v[1].encounters.size() == 2u);
}

// Collecting is guarded by a flag, not by whether any routes were found. This map has a volume and
// no route, so a guard on an empty route list would add the volume again on each draw.
TEST_F(MissionControlTest, RoutesAndVolumesAreCollectedOnceAfterEachBeaconMessage) {
    GroupDef* group = vtrtest::kitCube("grpVeraviriOnlyVolumes", 50);
    vtrtest::kitPlace(group, cube("vol_trigger_spawn_20_20"), 0, 0, 0);
    vtrtest::kitFinish(group);
    vtrtest::kitRoot(group, 0, 0, 0);
    draw();
    draw();
    EXPECT_EQ(missionSpawnVolumes().size(), 1u) << "a map without routes does not add its volumes every frame";
    // A beacon message drops the collected routes and volumes and clears the flag, but does not
    // collect by itself. That is left to the next draw.
    receive(10, {{1, 0, 1, {}}});
    EXPECT_EQ(missionSpawnVolumes().size(), 0u);
    EXPECT_FALSE(missionRoutesCollected());
    receive(10, {}, 0, "no_beacons");
    EXPECT_TRUE(missionBeacons().empty()) << "an empty message removes every beacon";
    draw();
    EXPECT_EQ(missionSpawnVolumes().size(), 1u) << "collected again on the next frame";
}

// ---- Drawing ----

TEST_F(MissionControlTest, ASegmentGetsOneArrowPerTwelveUnitsRounded) {
    // The count is the length divided by 12 and rounded, with halves going up: 30 / 12 = 2.5 gives
    // 3, 17.9 / 12 is just under 1.5 and gives 1, and 18 / 12 = 1.5 gives 2. Under 6 units nothing
    // is drawn.
    const struct {
        float length;
        int arrows;
    } cases[] = {{30, 3}, {5.9f, 0}, {6, 1}, {12, 1}, {17.9f, 1}, {18, 2}, {48, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // Each case needs this reset as well as a new world: the collected flag would otherwise
        // still be set, and the first case's route would be drawn again.
        missionControlResetForTests();
        vtrtest::WorldScope fresh;
        GroupDef* group = vtrtest::kitCube("grpVeraviriSegment", 50);
        vtrtest::kitPlace(group, withProperty(cube("Veraviri_s"), "RouteType", "OneWay"), 0, 0, 0);
        vtrtest::kitPlace(group, withProperty(cube("Veraviri_e"), "PatrolPoint", "2"), c.length, 0, 0);
        vtrtest::kitFinish(group);
        vtrtest::kitRoot(group, 0, 0, 0);
        draw();
        const auto drawn = lines();
        ASSERT_EQ(drawn.size(), size_t(c.arrows) * 3) << "a shaft and two barbs an arrow";
        for (int k = 0; k < c.arrows; ++k) {
            const Line& shaft = drawn[size_t(k) * 3];
            // Tails are length / count apart, so 30 units with 3 arrows start at 0, 10 and 20, and
            // 48 units with 4 start at 0, 12, 24 and 36. The shaft stays 10 long whatever the
            // spacing.
            EXPECT_FLOAT_EQ(shaft.a[0], c.length / float(c.arrows) * float(k)) << "spread evenly";
            EXPECT_FLOAT_EQ(shaft.b[0] - shaft.a[0], 10);
            EXPECT_FLOAT_EQ(shaft.a[1], 0.1f) << "lifted above the points";
            EXPECT_EQ(shaft.width, 2);
            EXPECT_EQ(rgbOf(shaft.ca), kRouteColourOneWay);
            const Line& barb = drawn[size_t(k) * 3 + 1];
            EXPECT_FLOAT_EQ(barb.b[0], shaft.b[0] - 3) << "30 percent back";
            EXPECT_FLOAT_EQ(std::fabs(barb.b[2]), 1) << "one unit to the side";
        }
    }
}

TEST_F(MissionControlTest, CircleRoutesCloseBackToTheStartAndEncountersLeadToIt) {
    GroupDef* group = vtrtest::kitCube("grpVeraviriCircle", 50);
    vtrtest::kitPlace(group, withProperty(cube("Veraviri_c1"), "RouteType", "Circle"), 0, 0, 0);
    vtrtest::kitPlace(group, withProperty(cube("Veraviri_c2"), "PatrolPoint", "2"), 12, 0, 0);
    vtrtest::kitPlace(group, withProperty(cube("Veraviri_c3"), "PatrolPoint", "3"), 12, 0, 12);
    vtrtest::kitPlace(group, withProperty(cube("Veraviri_ce"), "EncounterPosition", "1"), 0, 0, -12);
    vtrtest::kitFinish(group);
    vtrtest::kitRoot(group, 0, 0, 0);
    draw();
    std::vector<std::pair<float, float>> tails;
    const auto drawn = lines();
    // Steps from shaft to shaft, skipping the barbs.
    for (size_t i = 0; i < drawn.size(); i += 3) {
        tails.emplace_back(drawn[i].a[0], drawn[i].a[2]);
        EXPECT_EQ(rgbOf(drawn[i].ca), kRouteColourCircle);
    }
    // encounter -> 1, 1 -> 2, 2 -> 3, then 3 -> 1 (17 long: one arrow).
    const std::vector<std::pair<float, float>> expected = {{0, -12}, {0, 0}, {12, 0}, {12, 12}};
    // The number of tails also shows where the loop closes. From (12, 12) back to the start is
    // about 17 units, one arrow, whereas going to the encounter at (0, -12) would be about 27
    // units and give two.
    EXPECT_EQ(tails, expected);
}

// Both distances are multiplied by the scale, so at scale 2 the range 125 to 200 becomes 250 to
// 400. Halfway, at 162.5 or 325, the alpha is 127.5 and is cut to 127.
TEST_F(MissionControlTest, FadingIsLinearBetweenNearAndFarTimesTheVisibilityScale) {
    const struct {
        float vis, d;
        int alpha;
    } cases[] = {{1, 0, 255}, {1, 125, 255}, {1, 162.5f, 127}, {1, 200, 0}, {1, 500, 0}, {2, 250, 255}, {2, 325, 127}};
    for (const auto& c : cases) {
        g_gameVars.visScale = c.vis;
        EXPECT_EQ(missionControlAlpha(c.d, 125, 200), c.alpha) << c.vis << " " << c.d;
    }
    // A distance that is not a number has to be caught before the conversion, as turning NaN into
    // an int is undefined in C++.
    EXPECT_EQ(missionControlAlpha(std::numeric_limits<float>::quiet_NaN(), 125, 200), 0);
}

TEST_F(MissionControlTest, ArrowsFarFromTheCameraAreSkippedAndNearerOnesFade) {
    GroupDef* group = vtrtest::kitCube("grpVeraviriFar", 50);
    vtrtest::kitPlace(group, withProperty(cube("Veraviri_f1"), "RouteType", "PingPong"), 0, 0, 0);
    vtrtest::kitPlace(group, withProperty(cube("Veraviri_f2"), "PatrolPoint", "2"), 24, 0, 0);
    vtrtest::kitFinish(group);
    vtrtest::kitRoot(group, 0, 0, 0);
    setVec3(cam_info.mat[3], 0, 0, 500);
    draw();
    EXPECT_TRUE(lines().empty());
    // The camera's height matches the 0.1 the arrows are lifted by, so only x and z count. The
    // tails at x = 0 and 12 are 170 and about 170.4 away, inside the fading range.
    setVec3(cam_info.mat[3], 0, 0.1f, 170);  // tails about 170 away, heads a little farther
    draw();
    const auto drawn = lines();
    // 24 units give 2 arrows of 3 lines each.
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_GT(alphaOf(drawn[0].ca), 0u);
    EXPECT_LT(alphaOf(drawn[0].ca), 255u);
    EXPECT_EQ(rgbOf(drawn[0].ca), kRouteColourPingPong);
}

TEST_F(MissionControlTest, BeaconsAreCirclesOfTheRadiusInTheirColourWithTheirLinks) {
    // The first beacon links to the third, so those two are connected. The second stands alone at
    // x = 5, which is why its circle is measured from there.
    receive(20, {{0, 0, 0, {2}}, {5, 0, 0, {}}, {0, 0, 10, {}}});
    draw();
    const auto drawn = lines();
    int red = 0, blue = 0, links = 0;
    for (const Line& l : drawn) {
        if (rgbOf(l.ca) == kBeaconColourConnected) ++red;
        if (rgbOf(l.ca) == kBeaconColourUnconnected) {
            ++blue;
            EXPECT_NEAR(std::hypot(l.a[0] - 5, l.a[2]), 20, 1e-3) << "a circle of the radius";
            EXPECT_EQ(l.a[1], 0);
        }
        if (rgbOf(l.ca) == kBeaconLinkColour) ++links;
    }
    // Up close the alpha is 255: 255 / 10 + 10 segments a circle.
    EXPECT_EQ(red, 2 * 35);
    EXPECT_EQ(blue, 35);
    EXPECT_EQ(links, 1);
    // The nearest beacon is now 995 away, far past 20 + 159 = 179, and the link has to vanish
    // along with the circles.
    setVec3(cam_info.mat[3], 1000, 0, 0);
    draw();
    EXPECT_TRUE(lines().empty()) << "beyond radius + 159";
}

TEST_F(MissionControlTest, SpawnVolumesDrawTwelveWhiteEdgesAndTheirFirstEncountersLine) {
    GroupDef* group = vtrtest::kitCube("grpVeraviriBox", 50);
    vtrtest::kitPlace(group, cube("vol_trigger_spawn_16_8"), 0, 0, 0);
    vtrtest::kitPlace(group, cube("Encounter_Veraviri"), 30, 0, 0);
    vtrtest::kitFinish(group);
    vtrtest::kitRoot(group, 0, 0, 0);
    draw();
    const auto drawn = lines();
    // One line for the encounter, drawn first, and twelve for the box.
    ASSERT_EQ(drawn.size(), 13u);
    EXPECT_EQ(rgbOf(drawn[0].ca), kSpawnEncounterColour);
    EXPECT_FLOAT_EQ(drawn[0].a[0], 30);
    EXPECT_FLOAT_EQ(drawn[0].b[1], 4) << "to the centre";
    for (size_t i = 1; i < drawn.size(); ++i) {
        EXPECT_EQ(rgbOf(drawn[i].ca), kSpawnBoxColour);
        int differ = 0;
        // The box is not turned, so the two ends of an edge share two coordinates exactly and
        // plain != is enough.
        for (int c = 0; c < 3; ++c) differ += drawn[i].a[c] != drawn[i].b[c];
        EXPECT_EQ(differ, 1) << "an edge runs along one axis";
    }
    // The camera is at the height of the centre, 8 / 2 = 4, so its distance is exactly 284. The
    // encounter's line must go together with the box.
    setVec3(cam_info.mat[3], 0, 4, 284);  // 259 + 25 from the centre
    draw();
    EXPECT_TRUE(lines().empty());
}

// ---- The switch and the tables that reach it ----

TEST_F(MissionControlTest, TheSwitchAsksTheServerOrRemembersToAskThroughTheLowerTables) {
    // The three tables are global and missionControlInstall changes them, so copies are taken
    // before it runs and put back at the end.
    const DevToolsServices savedTools = svcDevTools();
    const WorldReceiveServices savedReceive = worldReceiveServices();
    const GameCmdHandler savedHandler = commGameCmdHandler(SERVER_MISSION_CONTROL);
    missionControlInstall();

    g_missionControl = 0;
    // While the switch is off the refresh sends nothing and only marks that a request is due,
    // which the frame loop picks up once the switch is on.
    worldReceiveServices().editorRoutesRefresh();  // a world update while it is off
    EXPECT_TRUE(commands.lines().empty());
    EXPECT_TRUE(svcDevTools().routeServerRequested());

    g_missionControl = 1;  // the frame loop's step
    // Running the request sends two commands, in this order, and clears the mark, so the next
    // frame does not ask again.
    if (svcDevTools().routeServerRequested()) svcDevTools().routeServerRun();
    EXPECT_EQ(commands.lines(), std::vector<std::string>({"beaconprocessnpc", "servermissioncontrol 1"}));
    EXPECT_FALSE(svcDevTools().routeServerRequested());
    worldReceiveServices().editorRoutesRefresh();  // while it is on: asked at once
    // The refresh sends the same pair again, which makes 2 + 2 = 4.
    EXPECT_EQ(commands.lines().size(), 4u);

    // The answer arrives as a game command; the next frame draws it.
    Packet* p = beaconPacket(10, {{0, 0, 0, {}}});
    commGameCmdHandler(SERVER_MISSION_CONTROL)(p, SERVER_MISSION_CONTROL);
    pktFree(p);
    ASSERT_EQ(missionBeacons().size(), 1u);
    debugPrimDiscard();
    svcDevTools().routeRebuild();
    // A single unconnected circle at full alpha: 255 / 10 + 10 = 35 segments. The world has no
    // groups here, so nothing else adds lines.
    EXPECT_EQ(lines().size(), 35u);

    commSetGameCmdHandler(SERVER_MISSION_CONTROL, savedHandler);
    worldSetReceiveServices(savedReceive);
    svcSetDevTools(savedTools);
}

}  // namespace
