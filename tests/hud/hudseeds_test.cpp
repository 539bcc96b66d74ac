// The seed corpus of the HUD's command fuzz program, written with the field forms the servers
// write: each seed is read to its last bit by the HUD's handlers. With VTR_HUD_SEED_DIR set the
// seeds are also written to its "hud_commands" folder.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "hud/eventqueue.h"
#include "hud/mapfog.h"
#include "hud/mapselect.h"
#include "hud/zonemap.h"
#include "hud/waypoints.h"
#include "hudfixture.h"
#include "hudpackets.h"
#include "movement/player.h"
#include "protocol/scenecmds.h"
#include "protocol/scriptui.h"

namespace {

using namespace gcw;

// Builds lists of server commands by hand and runs each list through the client's dispatcher,
// expecting the handlers to consume exactly the bits written. A seed is a name and the commands
// that share one packet, so a later command meets the state the earlier ones left. One list covers
// waypoints, script widgets and events, the other the zone map; the same checker runs both and can
// store their bits in files named after the seeds. The fixture has to install the handlers and the
// player first, and state carries over from seed to seed within a test.
struct Seed {
    std::string name;
    std::vector<Command> commands;
};

Fields xyz(float x, float y, float z) { return {gcw::f32(x), gcw::f32(y), gcw::f32(z)}; }

// The field lists must follow the handlers' reading order and widths exactly: one field too many
// or too few leaves the cursor away from the packet's end and fails the seed.
std::vector<Seed> seeds() {
    // This is the long form. With the first bit 0, or with the packed number 0, the command ends
    // after its second field, as "clear_waypoints" writes it.
    Fields setFull = {bits(1, 1), pack(1, 5), bits(1, 1), bits(1, 0), bits(1, 1), str("Veraviri_Icon.tga"),
                      bits(1, 1), str("Veraviri_Over.tga"), bits(1, 1), str("Veraviri_Beacon"), bits(1, 1),
                      str("maps\\Veraviri.txt"), bits(1, 1), gcw::f32(0.5f)};
    for (const Field& f : xyz(1, 2, 3)) setFull.push_back(f);
    // The long form has au(4) and a position after the number 200. The second command of
    // "mission_waypoints", whose first bit is 0, goes from 200 straight to the closing bit.
    Fields mission = {bits(1, 1), bits(1, 1), pack(1, 200), au(4)};
    for (const Field& f : xyz(5, 0, 5)) mission.push_back(f);
    mission.push_back(bits(1, 0));
    // Two entries follow the count 2: number 0 with a set bit and a position, then number 1 with a
    // clear bit and no position.
    Fields doors = {pack(1, 2), pack(1, 0), bits(1, 1)};
    for (const Field& f : xyz(1, 1, 1)) doors.push_back(f);
    doors.push_back(pack(1, 1));
    doors.push_back(bits(1, 0));
    // After 90 and the count 3 come three entries: Arvi with four fields after its name, a lone 0
    // bit with nothing behind it, and Brel in the same form as Arvi.
    Fields list = {gcw::f32(90), au(3), bits(1, 1), str("Arvi"), au(0), gcw::f32(30), bits(1, 1), bits(1, 0),
                   bits(1, 0), bits(1, 1), str("Brel"), au(3), gcw::f32(4000), bits(1, 0), bits(1, 1)};
    // The packed count before a script widget's strings must equal their number, and an empty
    // string counts too: 7 stands before the strings from "Bar" to "4".
    return {
        {"set_waypoint", {{SERVER_SET_WAYPOINT, setFull}, {SERVER_UPDATE_WAYPOINT, {pack(1, 1), gcw::f32(4),
                                                                                    gcw::f32(0), gcw::f32(4)}}}},
        {"clear_waypoints", {{SERVER_SET_WAYPOINT, {bits(1, 0), pack(1, 5)}},
                             {SERVER_SET_WAYPOINT, {bits(1, 1), pack(1, 0)}},
                             {SERVER_RESEND_WAYPOINT_REQUEST, {}}}},
        {"mission_waypoints", {{SERVER_MISSION_WAYPOINT, mission},
                               {SERVER_MISSION_WAYPOINT, {bits(1, 0), bits(1, 1), pack(1, 200), bits(1, 0)}}}},
        {"keydoors", {{SERVER_MISSION_KEYDOOR, doors}}},
        {"script_widgets",
         {{SERVER_SCRIPT_UI, {pack(1, 1), bits(1, 1), pack(1, 3), bits(1, 0), pack(1, 6), str("1"), str("Crate"),
                              str("crate.tga"), str("0"), str("Box"), str("box.tga")}},
          {SERVER_SCRIPT_UI, {pack(1, 2), bits(1, 1), pack(1, 7), bits(1, 0), pack(1, 7), str("Bar"), str("b"),
                              str("3"), str("0"), str("red"), str(""), str("4")}},
          {SERVER_SCRIPT_UI, {pack(1, 2), bits(1, 0)}}}},
        {"widget_updates",
         {{SERVER_SCRIPT_UI_UPDATE, {bits(1, 1), pack(1, 9), bits(1, 1), bits(1, 1), pack(1, 0), str("7"), bits(1, 0),
                                     bits(1, 1), pack(1, 1), bits(1, 0), bits(1, 1), pack(1, 1), str("Crate"),
                                     bits(1, 0), bits(1, 0)}},
          {SERVER_SCRIPT_UI, {pack(1, 9), bits(1, 1), pack(1, 2), bits(1, 0), pack(1, 3), str("500"), str("Left"),
                              str("")}},
          {SERVER_SEND_KARMA_STATS, {bits(1, 1), au(3), au(4), au(0), au(17)}},
          {SERVER_SEND_KARMA_STATS, {bits(1, 0)}}}},
        {"event_list", {{SERVER_EVENT_LIST, list},
                        {SERVER_QUEUE_STATUS, {bits(1, 1), gcw::f32(10), au(1), au(2)}},
                        {SERVER_EVENT_STATUS, {au(1), bits(32, 2), bits(32, 3), bits(32, 4), bits(32, 5)}}}},
        {"event_ready", {{SERVER_EVENT_READY, {str("Arvi"), bits(1, 1), au(3), bits(32, 77)}},
                         {SERVER_EVENT_READY_ACCEPT, {au(2), au(1), au(4)}},
                         {SERVER_EVENT_START_STATUS, {bits(1, 0), bits(1, 1)}}}},
        {"event_misc", {{SERVER_EVENT_JOIN_LEADER, {str("Roreduzaro"), str("Arvi"), au(3), au(9)}},
                        {SERVER_UPDATE_TURNSTILE_STATUS, {au(1), au(42), au(7)}},
                        {SERVER_ENDGAMERAID_VOTE_KICK, {au(100)}},
                        {SERVER_FORCE_QUEUE_FOR_EVENT, {str("Brel")}}}},
    };
}

// The zone map's commands: visited cells (map 0 and a record, all visited), a character's maps,
// a door's destination lists and the item and critter locations.
std::vector<Seed> mapSeeds() {
    // A length of 40 bits takes two 32-bit words; the second carries the last 8 bits, 0xff.
    Fields words = {pack(1, 0), pack(1, 40), bits(32, 0xf0f0f0f0u), bits(32, 0xffu)};
    Fields record = {pack(1, 7), bits(1, 1), bits(1, 0)};
    Fields all = {pack(1, 8), bits(1, 0), bits(1, 1)};
    // The owner 100 is the fixture player's dbId; two maps follow, the first being map 7 with its
    // bit and a full set of words.
    Fields maps = {au(100), au(2), au(7), bits(1, 1)};
    // The odd multiplier gives every word a different value, starting with 0 for word 0.
    for (int i = 0; i < kVisitedMapWords; ++i) maps.push_back(bits(32, uint32_t(i) * 2654435761u));
    // The second map is only its id: after a 0 neither the bit nor the words are written.
    maps.push_back(au(0));
    // Both the plain list and the init command start with these fields and then add one string of
    // their own.
    Fields header = {bits(1, 1), gcw::f32(512), gcw::f32(0), gcw::f32(512), bits(1, 1), bits(1, 1),
                     str("Veraviri_Door.tga"), bits(1, 0)};
    Fields list = header;
    list.push_back(str("<a href='cmd:enterdoor 1 2 3 Veraviri_Hall'>Hall</a><a href='cmd:quit'>Quit</a>"));
    Fields init = header;
    init.push_back(str("Veraviri_Train"));
    Fields append = {bits(1, 0), bits(1, 0), bits(1, 0), au(5), str("Veraviri_Train"),
                     str("<a href='cmd:enterdoorvolume Veraviri_Docks'>Docks</a>")};
    // The second number counts the positions, so 2 is followed by six floats. The critter command
    // in "locations" has a count of 0 and ends there.
    Fields items = {au(0), au(2), gcw::f32(10), gcw::f32(0), gcw::f32(20), gcw::f32(30), gcw::f32(0), gcw::f32(40)};
    return {
        {"visited_cells", {{SERVER_VISITED_MAP_CELLS, words}, {SERVER_VISITED_MAP_CELLS, record},
                           {SERVER_VISITED_MAP_CELLS, all}}},
        {"static_cells", {{SERVER_ALL_STATIC_MAP_CELLS, maps}}},
        {"select_list", {{SERVER_MAP_XFER_LIST, list}, {SERVER_MAP_XFER_LIST_CLOSE, {}}}},
        {"select_rows", {{SERVER_MAP_XFER_LIST_INIT, init}, {SERVER_MAP_XFER_LIST_APPEND, append},
                         {SERVER_MAP_XFER_LIST_APPEND, append}}},
        {"locations", {{SERVER_SEND_ITEMLOCATIONS, items}, {SERVER_SEND_CRITTERLOCATIONS, {au(0), au(0)}}}},
    };
}

class HudSeeds : public hudtest::HudTest {
protected:
    // The base set-up comes first because it creates the player that playerSetEnt takes. The
    // dispatcher reaches the HUD's code only through the handlers installed here.
    void SetUp() override {
        HudTest::SetUp();
        sceneCmdsInstallHandlers();
        scriptUiInstallHandlers();
        waypointsInstall();
        eventQueueInstall();
        playerSetEnt(me);
        zoneMapInstall();
        mapSelectInstall();
    }
    // The modules are reset and the player pointer is cleared before the base tear-down, which
    // empties the entity table and would leave that pointer dangling.
    void TearDown() override {
        zoneMapResetForTests();
        mapSelectResetForTests();
        mapFogResetForTests();
        waypointsResetForTests();
        eventQueueResetForTests();
        scriptUiClearAll();
        playerSetEnt(nullptr);
        HudTest::TearDown();
    }
};

void checkSeeds(const std::vector<Seed>& list, const char* folder) {
    const char* dir = std::getenv("VTR_HUD_SEED_DIR");
    for (const Seed& s : list) {
        // An expectation rather than an assertion, so one bad seed is named and the rest still
        // run.
        EXPECT_TRUE(hudtest::runCommands(s.commands)) << s.name;
        if (!dir) continue;
        // runCommands frees its packets, so the commands are written a second time to get the bits
        // for the file.
        Packet* p = pktCreate(__FILE__, __LINE__);
        gcw::write(p, s.commands);
        // The stream creates no directories: the folder has to exist beforehand.
        std::ofstream out(std::string(dir) + "/" + folder + "/" + s.name, std::ios::binary);
        // Rounds up to whole bytes, so 17 bits give 3 bytes and the last bits are not cut off.
        out.write(reinterpret_cast<const char*>(p->stream.data), std::streamsize((p->stream.bitLength + 7) / 8));
        pktFree(p);
    }
}

TEST_F(HudSeeds, EverySeedIsReadWhole) { checkSeeds(seeds(), "hud_commands"); }

// Relies on the order of the list: "visited_cells" adds maps 7 and 8 before "static_cells"
// replaces them, and nothing is reset in between.
TEST_F(HudSeeds, EveryMapSeedIsReadWhole) {
    checkSeeds(mapSeeds(), "map_commands");
    // The character's list replaced its maps 7 and 8; its map of id 0 came alone.
    EXPECT_EQ(visitedMapCount(), 1);
    EXPECT_NE(visitedMapFind(100, 7), nullptr);
}

}  // namespace
