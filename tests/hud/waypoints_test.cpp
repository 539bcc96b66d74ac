// Waypoints: the request round trip and its ids, the server's waypoint, mission and key-door
// commands, the nearest mission waypoint, task click targets, the upkeep of member
// destinations, and the marker's alpha and distance text.
#include "hud/waypoints.h"

#include <cstring>
#include <string>

#include "graphics/atlas.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "hud/contextmenus.h"
#include "hud/plates.h"
#include "hudfixture.h"
#include "hudpackets.h"
#include "movement/control.h"
#include "movement/player.h"
#include "protocol/groups.h"
#include "protocol/scenecmds.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "world/worldreceive.h"

namespace {

using hudtest::cmdId;
using hudtest::f32;
using hudtest::HudTest;
using hudtest::packed;
using hudtest::runCommands;
using hudtest::takeSent;
using namespace gcw;

// The map the player stands on, written into the world state by SetUp. One test spells it with
// backslashes and a doubled slash, another in other letter case, and both must still count as this
// map.
constexpr char kMap[] = "maps/City_Zones/Veraviri_Plaza.txt";

// The exact bytes one waypoint request puts in the input: command id, three coordinates, packed
// request id. Two requests in one packet are these strings joined.
std::string request(const float pos[3], uint32_t id) {
    return cmdId(10) + f32(pos[0]) + f32(pos[1]) + f32(pos[2]) + packed(id, 1);
}

// SERVER_SET_WAYPOINT with the fields a test names; the others absent.
struct ServerWaypoint {
    int id = 1;
    bool set = true, makeCurrent = false;
    const char* icon = nullptr;
    const char* name = nullptr;
    const char* map = nullptr;
    float pos[3] = {10, 0, 20};
};
// Writes the fields in the order the client reads them. Id 0 or a cleared set bit ends the command
// after two fields; the rest follows only when a waypoint is being set. A null string goes out as
// a cleared presence bit, and the fixed zero bits mark optional fields no test here uses.
Command setWaypoint(const ServerWaypoint& w) {
    Fields f = {bits(1, w.set), pack(1, uint32_t(w.id))};
    if (w.id <= 0) return {SERVER_SET_WAYPOINT, f};
    if (!w.set) return {SERVER_SET_WAYPOINT, f};
    f.push_back(bits(1, w.makeCurrent));
    f.push_back(bits(1, 0));
    f.push_back(bits(1, w.icon != nullptr));
    if (w.icon) f.push_back(str(w.icon));
    f.push_back(bits(1, 0));
    f.push_back(bits(1, w.name != nullptr));
    if (w.name) f.push_back(str(w.name));
    f.push_back(bits(1, w.map != nullptr));
    if (w.map) f.push_back(str(w.map));
    f.push_back(bits(1, 0));
    // Qualified because plain f32 is the hudtest one brought in by name, which builds request
    // bytes and not a command field.
    for (float v : w.pos) f.push_back(gcw::f32(v));
    return {SERVER_SET_WAYPOINT, f};
}

struct MissionEntry {
    uint32_t id;
    uint32_t group;
    float x, z;
};
// A 1 bit announces each entry and a 0 bit ends the list, so no count is sent. A removal carries
// just the ids: the group and position given in an entry are then ignored.
Command missionCmd(bool add, std::initializer_list<MissionEntry> entries) {
    Fields f = {bits(1, add)};
    for (const MissionEntry& e : entries) {
        f.push_back(bits(1, 1));
        f.push_back(pack(1, e.id));
        if (!add) continue;
        f.push_back(au(e.group));
        f.push_back(gcw::f32(e.x));
        f.push_back(gcw::f32(0));
        f.push_back(gcw::f32(e.z));
    }
    f.push_back(bits(1, 0));
    return {SERVER_MISSION_WAYPOINT, f};
}

class WaypointTest : public HudTest {
protected:
    // The base set-up comes first, since the player entity handed on below belongs to it. The
    // input is drained last, so that a test starts with nothing sent.
    void SetUp() override {
        HudTest::SetUp();
        waypointsResetForTests();
        sceneCmdsInstallHandlers();
        waypointsInstall();
        playerSetEnt(me);
        std::snprintf(worldMapState().mapFile, sizeof worldMapState().mapFile, "%s", kMap);
        worldMapState().mapType = 0;
        takeSent();
    }
    void TearDown() override {
        waypointsResetForTests();
        entMenusResetForTests();
        // Clears just the forced-move hook on a copy and sets that copy, so the other movement
        // hooks stay as they are.
        MovementHooks move = movementHooks();
        move.forcedMove = nullptr;
        movementSetHooks(move);
        worldMapState().mapFile[0] = 0;
        playerSetEnt(nullptr);
        HudTest::TearDown();
    }
    // A zeroed record with kind, id, name, map and position filled in. It is neither active nor
    // confirmed, so a test that assigns it directly has to set those itself.
    static Waypoint contact(float x, float z) {
        Waypoint w{};
        w.kind = kWaypointContact;
        w.id = 7;
        std::snprintf(w.name, sizeof w.name, "%s", "Veraviri_Contact");
        std::snprintf(w.mapName, sizeof w.mapName, "%s", kMap);
        w.location[3][0] = x;
        w.location[3][2] = z;
        return w;
    }
};

TEST_F(WaypointTest, RequestIdsRunToTheLastIdThenStartAgainAtOne) {
    Waypoint w = contact(1, 2);
    compassSetDestination(&compassDestination(), w);
    const float pos[3] = {1, 0, 2};
    EXPECT_EQ(takeSent(), request(pos, 1));
    EXPECT_FALSE(compassDestination().flags & kWaypointFlagConfirmed) << "drawn once the server answers";

    // The counter holds the last id given out: the next request gets the maximum, and the one
    // after it gets 1, not 0.
    waypointSetRequestCounterForTests(kWaypointRequestIdMax - 1);
    compassSendWaypoint(&compassDestination(), true);
    EXPECT_EQ(takeSent(), request(pos, kWaypointRequestIdMax));
    compassSendWaypoint(&compassDestination(), true);
    EXPECT_EQ(takeSent(), request(pos, 1));

    // Members and picked entities are never sent, and are drawn at once.
    for (int kind : {kWaypointTeamMember, kWaypointPicked, kWaypointLeagueMember}) {
        w.kind = kind;
        compassSetDestination(&compassDestination(), w);
        EXPECT_EQ(takeSent(), "") << kind;
        EXPECT_TRUE(compassDestination().flags & kWaypointFlagConfirmed) << kind;
    }
}

TEST_F(WaypointTest, AnAnswerMovesTheRecordItIsForAndAStaleAnswerNothing) {
    compassSetDestination(&compassDestination(), contact(1, 2));  // request 1
    compassSetDestination(&compassDestination(), contact(5, 5));  // request 2: the first is stale
    // The destination now carries request 2, so the answer to request 1 is dropped and (90, 0, 90)
    // reaches no record.
    ASSERT_TRUE(runCommands({{SERVER_UPDATE_WAYPOINT, {pack(1, 1), gcw::f32(90), gcw::f32(0), gcw::f32(90)}}}));
    EXPECT_EQ(compassDestination().location[3][0], 5);
    EXPECT_FALSE(compassDestination().flags & kWaypointFlagConfirmed);
    ASSERT_TRUE(runCommands({{SERVER_UPDATE_WAYPOINT, {pack(1, 2), gcw::f32(6), gcw::f32(1), gcw::f32(7)}}}));
    EXPECT_EQ(compassDestination().location[3][0], 6);
    EXPECT_EQ(compassDestination().location[3][2], 7);
    EXPECT_TRUE(compassDestination().flags & kWaypointFlagConfirmed);
    takeSent();

    // The server asks again: both destinations go out with new ids, still shown meanwhile.
    taskDestination() = contact(3, 3);
    taskDestination().requestId = 9;
    ASSERT_TRUE(runCommands({{SERVER_RESEND_WAYPOINT_REQUEST, {}}}));
    // A resend carries the position first asked for, not the answered one: (5, 0, 5), though the
    // record has moved to (6, 1, 7). The task destination was assigned without
    // compassSetDestination, so the position it asks for is still zero.
    const float a[3] = {5, 0, 5}, b[3] = {0, 0, 0};
    EXPECT_EQ(takeSent(), request(a, 3) + request(b, 4));
    EXPECT_TRUE(compassDestination().flags & kWaypointFlagConfirmed);

    // A forced move of the player (the movement code's placement) sends them again, to be shown
    // once the server answers.
    movementState().placement.pending = true;
    serverPlacementApply(me);
    EXPECT_EQ(takeSent(), request(a, 5) + request(b, 6));
    EXPECT_FALSE(compassDestination().flags & kWaypointFlagConfirmed);
}

TEST_F(WaypointTest, ServerWaypointsKeepOmittedFieldsAndFollowTheDestination) {
    ServerWaypoint first;
    first.id = 5;
    first.name = "Veraviri_Beacon";
    first.map = "maps\\City_Zones\\\\Veraviri_Plaza.txt";
    first.makeCurrent = true;
    ASSERT_TRUE(runCommands({setWaypoint(first)}));
    Waypoint* w = serverWaypointFind(5);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->kind, kWaypointServer);
    // Server waypoints are stored under the negated id, which keeps them apart from positive ids
    // such as a mission's 401.
    EXPECT_EQ(w->id, -5);
    EXPECT_STREQ(w->mapName, kMap) << "slashes turned and collapsed";
    EXPECT_STREQ(compassDestination().name, "Veraviri_Beacon");

    // An update without name or map keeps them, and moves the destination that is this waypoint.
    ServerWaypoint moved;
    // makeCurrent is off here, so the destination moves only because it already is waypoint 5.
    moved.id = 5;
    moved.pos[0] = 44;
    ASSERT_TRUE(runCommands({setWaypoint(moved)}));
    EXPECT_STREQ(w->name, "Veraviri_Beacon");
    EXPECT_STREQ(w->mapName, kMap);
    EXPECT_EQ(compassDestination().location[3][0], 44);

    // Another waypoint without make-current leaves the destination alone.
    ServerWaypoint other;
    other.id = 6;
    other.name = "Veraviri_Other";
    ASSERT_TRUE(runCommands({setWaypoint(other)}));
    EXPECT_STREQ(compassDestination().name, "Veraviri_Beacon");

    // Clearing one by id, an unknown id doing nothing, then id 0 removing every one.
    ServerWaypoint gone;
    gone.id = 6;
    gone.set = false;
    // Two clears in one packet: the first removes waypoint 6, the second finds nothing, and
    // waypoint 5 is left.
    ASSERT_TRUE(runCommands({setWaypoint(gone), setWaypoint(gone)}));
    EXPECT_EQ(serverWaypointCount(), 1);
    ServerWaypoint all;
    all.id = 0;
    ASSERT_TRUE(runCommands({setWaypoint(all)}));
    EXPECT_EQ(serverWaypointCount(), 0);
    EXPECT_FALSE(compassDestination().active) << "the destination was one of them";
}

// Hands the packet straight to the receiver, to show that a waypoint is stored only once its whole
// command has been read; a half-filled record must not stay in the list.
TEST_F(WaypointTest, ACutShortServerWaypointChangesNothing) {
    Packet* sent = pktCreate(__FILE__, __LINE__);
    gcw::write(sent, {setWaypoint(ServerWaypoint{})}, false);
    sent->stream.bitLength -= 40;  // the position cut off
    Packet* p = vtrtest::receivedCopy(sent);
    pktFree(sent);
    // The receiver expects the cursor behind the command id, so the test reads past it first.
    pktGetBitsPack(p, 1);  // the command id
    compassReceiveWaypoint(p, SERVER_SET_WAYPOINT);
    pktFree(p);
    EXPECT_EQ(serverWaypointCount(), 0);
}

TEST_F(WaypointTest, MissionWaypointsPickTheNearestInTheGroupWindow) {
    // Groups 0, 1 and 2 see only group 0: the unsigned window wraps.
    ASSERT_TRUE(runCommands({missionCmd(true, {{1, 1, 5, 0}})}));
    // Mission waypoint n is stored as 400 + n, so 401 is mission 1.
    EXPECT_EQ(compassDestination().id, 401) << "no group-0 waypoint: itself";
    ASSERT_TRUE(runCommands({missionCmd(true, {{2, 0, 90, 0}, {3, 1, 6, 0}})}));
    EXPECT_EQ(compassDestination().id, 402) << "a group-0 waypoint exists: the window holds only group 0";

    // Group 2 wraps and sees only group 0, so 402 at x 90 wins although others are nearer. Group 4
    // reaches group 1, where 401 at x 5 beats 403 at x 6. Group 8 is too far above group 1, which
    // leaves group 0 and 402.
    struct Case {
        int group;
        int64_t want;  // 0: none
    } cases[] = {{0, 402}, {2, 402}, {4, 401}, {8, 402}};
    for (const Case& c : cases) {
        const Waypoint* n = compassNearestMissionWaypoint(c.group);
        ASSERT_NE(n, nullptr) << c.group;
        EXPECT_EQ(n->id, c.want) << c.group;
    }
    int count = 0;
    Waypoint* const* list = missionWaypoints(&count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(list[0]->overlayColor, kWaypointRed);
    EXPECT_FALSE(list[0]->flags & kWaypointFlagConfirmed) << "sent to be shown once the server answers";

    // Removal, then the nearest group-0 waypoint becomes the destination.
    ASSERT_TRUE(runCommands({missionCmd(false, {{1, 0, 0, 0}, {3, 0, 0, 0}})}));
    missionWaypoints(&count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(compassDestination().id, 402);
}

TEST_F(WaypointTest, ThreeKeyDoorsLeaveOnlyTheThirdShown) {
    // The command is a count, then for each door its id, a presence bit and, when that bit is set,
    // three floats. Here each door's coordinates equal its id.
    Fields f = {pack(1, 3)};
    for (uint32_t id : {1u, 2u, 3u}) {
        f.push_back(pack(1, id));
        f.push_back(bits(1, 1));
        for (int i = 0; i < 3; ++i) f.push_back(gcw::f32(float(id)));
    }
    ASSERT_TRUE(runCommands({{SERVER_MISSION_KEYDOOR, f}}));
    int count = 0;
    Waypoint* const* doors = keydoorWaypoints(&count);
    ASSERT_EQ(count, 3);
    for (int i = 0; i < 3; ++i) {
        // The last entry wins: doors 1 and 2 stay in the list with their colour, but inactive and
        // unconfirmed.
        EXPECT_EQ(doors[i]->active, i == 2) << i;
        EXPECT_EQ(bool(doors[i]->flags & kWaypointFlagConfirmed), i == 2) << i;
        EXPECT_EQ(doors[i]->overlayColor, kWaypointYellow);
    }
    // An absent entry hides its door but keeps the record.
    ASSERT_TRUE(runCommands({{SERVER_MISSION_KEYDOOR, {pack(1, 1), pack(1, 3), bits(1, 0)}}}));
    keydoorWaypoints(&count);
    EXPECT_EQ(count, 3);
    // This reads through the list fetched before the second command, so it relies on a hidden
    // door's record being changed in place.
    EXPECT_FALSE(doors[2]->active);
}

TEST_F(WaypointTest, MissionAndKeyDoorIdsNeverMeet) {
    // Mission 200 and key door 0 both came to 600 with the offsets alone.
    ASSERT_TRUE(runCommands({{SERVER_MISSION_KEYDOOR, {pack(1, 1), pack(1, 0), bits(1, 1), gcw::f32(1),
                                                       gcw::f32(0), gcw::f32(1)}}}));
    int count = 0;
    Waypoint* door = keydoorWaypoints(&count)[0];
    compassSetDestination(&compassDestination(), *door);
    ASSERT_TRUE(runCommands({missionCmd(true, {{200, 0, 3, 3}})}));
    // Adding a mission waypoint can make it the destination, so the key door is set again; the
    // removal below then has to tell the two apart.
    compassSetDestination(&compassDestination(), *door);
    ASSERT_TRUE(runCommands({missionCmd(false, {{200, 0, 0, 0}})}));
    EXPECT_EQ(compassDestination().kind, kWaypointKeydoor) << "removing the mission waypoint keeps the key door";
    EXPECT_TRUE(compassDestination().active);
}

TEST_F(WaypointTest, ServerIdsPastAMillionNeverMeetClickTargets) {
    // Server waypoint 1,000,001 and the first click target both hold -1,000,001.
    WaypointTask task{};
    task.flags = kTaskFlagClickTargets;
    task.mapName = kMap;
    // -1 marks an unused click-target slot, so only slot 0 yields a marker.
    for (int& slot : task.clickTargets) slot = -1;
    task.clickTargets[0] = 1;
    zowieSetupForTask(nullptr, &task);
    const Waypoint* marker = zowieMarkerFind(kClickTargetFirstNumber + 1);
    ASSERT_NE(marker, nullptr);
    ServerWaypoint far;
    far.id = kClickTargetFirstNumber + 1;
    far.name = "Veraviri_Far";
    far.makeCurrent = true;
    ASSERT_TRUE(runCommands({setWaypoint(far)}));
    // Both records now hold the same id, so only the kind tells them apart; a removal that
    // compared ids alone would clear the destination along with the markers.
    ASSERT_EQ(compassDestination().id, marker->id);
    zowieSetupForTask(nullptr, nullptr);  // the markers go
    EXPECT_EQ(zowieMarkerCount(), 0);
    EXPECT_EQ(compassDestination().kind, kWaypointServer) << "the server's waypoint stays the destination";

    // The other way round: the destination is the marker, and the server clears its own.
    zowieSetupForTask(nullptr, &task);
    // The running number goes on after the first marker was removed, so this one is first + 2, and
    // the server waypoint below takes the same number to meet it.
    compassSetDestination(&compassDestination(), *zowieMarkerFind(kClickTargetFirstNumber + 2));
    taskDestination() = compassDestination();
    ServerWaypoint near;
    near.id = kClickTargetFirstNumber + 2;
    ASSERT_TRUE(runCommands({setWaypoint(near)}));
    ASSERT_EQ(serverWaypointFind(near.id)->id, compassDestination().id);
    ServerWaypoint all;
    all.id = 0;
    ASSERT_TRUE(runCommands({setWaypoint(all)}));
    EXPECT_EQ(compassDestination().kind, kWaypointClickTarget);
    EXPECT_TRUE(compassDestination().active);
    EXPECT_TRUE(taskDestination().active);
}

TEST_F(WaypointTest, ClickTargetsBecomeMarkersAndTheTaskDestination) {
    WaypointTask task{};
    task.flags = kTaskFlagClickTargets;
    task.mapName = kMap;
    task.id[0] = 3, task.id[1] = 4, task.id[2] = 5;
    task.clickTargetName = "Veraviri_Crate";
    task.location.id = 77;
    // Only slots 4 and 9 get a target, so mixing up a slot's index with a target's place in the
    // order would show.
    for (int& slot : task.clickTargets) slot = -1;
    task.clickTargets[4] = 1;
    task.clickTargets[9] = 2;
    // Static so that the hook's lambda can count without a capture; set to 0 again in case the
    // test runs more than once in the process.
    static int loads = 0;
    loads = 0;
    WaypointHooks hooks;
    hooks.loadClickTargets = [](WaypointTask* t) {
        ++loads;
        t->clickTargetPos[4][0] = 12;
        t->clickTargetPos[9][0] = 30;
    };
    waypointSetHooks(hooks);
    zowieSetupForTask(&taskDestination(), &task);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(zowieMarkerCount(), 2);
    const Waypoint* first = zowieMarkerFind(kClickTargetFirstNumber + 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, -(kClickTargetFirstNumber + 1));
    EXPECT_EQ(first->markerStyle, 4u);
    EXPECT_STREQ(first->name, "Veraviri_Crate");
    EXPECT_EQ(task.location.id, 77) << "the task's record keeps its id";
    // The task is placed at its first click target, slot 4 with x 12, not at slot 9 with x 30.
    EXPECT_EQ(task.location.location[3][0], 12);
    EXPECT_TRUE(task.flags & kTaskFlagHasLocation);
    EXPECT_EQ(taskDestination().kind, kWaypointTask);
    EXPECT_EQ(taskDestination().taskId[2], 5u);
    EXPECT_TRUE(taskDestination().flags & kWaypointFlagOverlay);

    // The task completes: the markers are made again and the destination cleared.
    task.flags |= kTaskFlagComplete;
    zowieSetupForTask(&taskDestination(), &task);
    EXPECT_NE(zowieMarkerFind(kClickTargetFirstNumber + 3), nullptr) << "the running number goes on";
    EXPECT_FALSE(taskDestination().active);
    zowieSetupForTask(&taskDestination(), nullptr);
    EXPECT_EQ(zowieMarkerCount(), 0);
}

TEST_F(WaypointTest, MemberDestinationsFollowTheMemberAndGoWithHim) {
    Entity* mate = place(40, 0, 50, 2, kEntKindPlayer);
    mate->dbId = 200;
    // Makes the mate findable by dbId 200, the id the team lists second and the destination is
    // stored under.
    entTrackDbId(mate);
    Teamup team{};
    team.memberCount = 2;
    team.memberIds[0] = 100;
    team.memberIds[1] = 200;
    team.memberOnMap[0] = team.memberOnMap[1] = 1;
    me->teamup = &team;
    me->teamId = 9;
    targetSetEntity(mate);
    // The target menu's row, which the waypoints filled.
    ASSERT_EQ(entMenuRowVisible("CMSetWayPoint"), 3);
    entMenuRowRun("CMSetWayPoint");
    EXPECT_EQ(compassDestination().kind, kWaypointTeamMember);
    EXPECT_EQ(compassDestination().id, 200);
    EXPECT_STREQ(compassDestination().name, team.memberNames[1]);
    EXPECT_EQ(compassDestination().location[3][0], 40);
    EXPECT_TRUE(compassDestination().flags & kWaypointFlagConfirmed);
    EXPECT_EQ(takeSent(), "") << "members are never sent";

    const Vec3 there = {41, 0, 60};
    entSetPos(mate, there);
    // The upkeep copies the member's new place into the destination: z goes from 50 to 60.
    compassUpdateDestinations();
    EXPECT_EQ(compassDestination().location[3][2], 60);
    team.memberOnMap[1] = 0;
    compassUpdateDestinations();
    EXPECT_FALSE(compassDestination().active) << "no longer on this map";
    // The team lives on this test's stack, so the player's pointer to it has to go before the test
    // returns.
    me->teamup = nullptr;
    me->teamId = 0;

    // A gate to the map the player is on is reached; a task marker hides on instanced maps.
    Waypoint gate{};
    gate.kind = kWaypointGate;
    // A gate's name is the map it leads to. This one differs from the player's map only in letter
    // case, so the gate counts as reached.
    std::snprintf(gate.name, sizeof gate.name, "%s", "MAPS/City_Zones/veraviri_plaza.txt");
    compassSetDestination(&compassDestination(), gate);
    taskDestination().kind = kWaypointTask;
    taskDestination().active = 1;
    // SetUp chose 0; 1 makes this an instanced map. The single update below then applies both
    // rules, one to each destination.
    worldMapState().mapType = 1;
    compassUpdateDestinations();
    EXPECT_FALSE(compassDestination().active);
    EXPECT_FALSE(taskDestination().active);
}

TEST_F(WaypointTest, MarkerAlphaAndDistanceTexts) {
    // Invisible up to 5, full from 25 and linear between: at 15 it is 10 / 20 * 255 = 127.5, cut
    // to 127.
    struct AlphaCase {
        float d;
        int alpha;
    } alphas[] = {{4, 0}, {5, 0}, {15, 127}, {25, 255}, {26, 255}};
    for (const AlphaCase& c : alphas) EXPECT_EQ(waypointMarkerAlpha(c.d), c.alpha) << c.d;

    // The first text gives each key its wording, the second the format of the variable in it.
    // DestinationNotOnMap has no variable and so no entry there.
    hudtest::ScopedMessages messages(
        "\"FeetString\", \"{Feet} ft\"\r\n\"YardsString\", \"{Yards} yd\"\r\n\"MilesString\", \"{Miles} mi\"\r\n"
        "\"GoToMapName\", \"Go to {Map}\"\r\n\"DestinationNotOnMap\", \"Not on this map\"\r\n",
        "\"FeetString\" {Feet, %d}\n\"YardsString\" {Yards, %d}\n\"MilesString\" {Miles, %.1f}\n"
        "\"GoToMapName\" {Map, %s}\n");
    // Feet below 100, yards from 100, miles from 2640. Yards are cut, not rounded: 2639 / 3 =
    // 879.67 gives 879, while 2640 / 5280 gives 0.5. On another map its name replaces the
    // distance, and an empty map name gives the not-on-map text.
    struct TextCase {
        const char* map;
        float d;
        const char* text;
    } texts[] = {
        {kMap, 99, "99 ft"},          {kMap, 100, "33 yd"},        {kMap, 2639, "879 yd"},
        {kMap, 2640, "0.5 mi"},       {"maps/Other.txt", 5, "Go to maps/Other.txt"},
        {"", 5, "Not on this map"},
    };
    for (const TextCase& c : texts) {
        char out[128];
        const Vec3 offset = {0, 0, c.d};
        waypointDistanceText(out, sizeof out, c.map, offset);
        EXPECT_STREQ(out, c.text) << c.d;
    }
}

// The frame's entity step draws the 3-D sign of a confirmed destination on this map in front of
// the camera; one on another map or still waiting for the server draws nothing.
TEST_F(WaypointTest, TheFramesEntityStepDrawsTheDestinationSign) {
    // Static so that the lambdas below can use it without a capture. The count relies on its
    // address, which the lookup hands to the drawing code.
    static AtlasTex marker{};
    marker.width = 16;
    marker.height = 32;
    uiArtSetLookup([](const char* name) -> AtlasTex* {
        return std::strcmp(name, "waypoint_marker.tga") == 0 ? &marker : nullptr;
    });
    const GfxCullValues keptCull = gfxCullValues();
    // Half-angle tangents of 1 give a view 90 degrees wide and high. With the identity camera at
    // the origin, a point at z -60 lies in the middle of it.
    gfxCullValues().tanHalfH = gfxCullValues().tanHalfV = 1;
    gfxSetCaptureSize(640, 480);
    identityMat4(cam_info.mat);
    identityMat4(cam_info.viewMat);
    const GfxUpperHooks keptUpper = gfxUpperHooks();
    platesResetForTests();
    platesInstall();
    ASSERT_EQ(gfxUpperHooks().drawStuffOnEntities, &entOverlaysDraw);
    // Runs the entity step through the installed hook and counts just the sprites with the
    // marker's texture, so other signs don't disturb the result. The list is emptied before and
    // after, so no check sees another's sprites.
    auto markersQueued = [] {
        spriteListReset();
        gfxUpperHooks().drawStuffOnEntities();
        int n = 0;
        for (int i = 0; i < spriteListCount(); ++i) n += spriteListGet(i)->atlasTexture == &marker;
        spriteListReset();
        return n;
    };
    // Written straight into the destination, past compassSetDestination, so no request is sent and
    // the test alone decides when the record is active and confirmed.
    Waypoint& w = compassDestination();
    w = contact(0, -60);  // the camera looks down -z
    w.active = 1;
    EXPECT_EQ(markersQueued(), 0) << "not confirmed yet";
    w.flags |= kWaypointFlagConfirmed;
    EXPECT_EQ(markersQueued(), 1);
    w.location[3][2] = 60;
    EXPECT_EQ(markersQueued(), 0) << "behind the camera";
    // Back in front of the camera first, so that the map name is the only reason left for drawing
    // nothing.
    w.location[3][2] = -60;
    std::snprintf(w.mapName, sizeof w.mapName, "%s", "maps/City_Zones/Elsewhere.txt");
    EXPECT_EQ(markersQueued(), 0) << "another map";

    gfxUpperHooks() = keptUpper;
    platesResetForTests();
    gfxSetCaptureSize(0, 0);
    gfxCullValues() = keptCull;
    uiArtSetLookup(nullptr);
}

}  // namespace
