// The zone map's model: the world-to-map transform, zone definitions from ".map" files, icon
// kinds, landmark icons from world definitions, the per-frame icon list and its 256 limit, and
// the item and critter markers of commands 198 and 199.
#include "hud/zonemap.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/cmdgamevars.h"
#include "file/file.h"
#include "hud/mapfog.h"
#include "hudfixture.h"
#include "hudpackets.h"
#include "support/scopedcwd.h"
#include "support/textparser/databin.h"
#include "widgets/uistdbutton.h"
#include "entity/entservices.h"
#include "support/world/worldkit.h"
#include "widgets/uicombobox.h"
#include "widgets/uiscrollbar.h"
#include "world/groupprops.h"
#include "world/worldreceive.h"

#include <unistd.h>

namespace {

using hudtest::HudTest;
using hudtest::runCommands;
using namespace gcw;

// Both folder and file name matter: the zone definition tests match Veraviri_Plaza and City_Zones
// against this path. Landmark icons carry it as their map name.
constexpr char kMap[] = "maps/City_Zones/Veraviri_Plaza.txt";

// Gives each test an outdoor map centred on the origin and 512 units wide and deep. Drawn at 512
// by 512, one world unit is one pixel, which keeps the expected numbers easy to check.
class ZoneMapTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        zoneMapResetForTests();
        mapFogResetForTests();
        waypointsResetForTests();
        // Installed after the resets, so that they cannot undo it, and before any test runs marker
        // commands.
        zoneMapInstall();
        std::snprintf(worldMapState().mapFile, sizeof worldMapState().mapFile, "%s", kMap);
        worldMapState().mapType = 0;
        AutomapView& v = automapView();
        setVec3(v.boundsMin, -256, 0, -256);
        setVec3(v.boundsMax, 256, 100, 256);
        // The view keeps its size apart from its bounds, so the two must agree: 256 - (-256) =
        // 512.
        v.worldWidth = v.worldDepth = 512;
        v.mapKind = kMapKindOutdoor;
    }
    void TearDown() override {
        zoneMapResetForTests();
        mapFogResetForTests();
        waypointsResetForTests();
        // The map state is shared by the whole program. An empty file name and type 0 keep this
        // map, or a test's mission flag, from reaching other tests.
        worldMapState().mapFile[0] = 0;
        worldMapState().mapType = 0;
        HudTest::TearDown();
    }
};

// The left edge is the largest x, so screen x is 100 + (256 - x) and screen y is 50 + (z + 256).
// The origin therefore lands on 356, 306.
TEST_F(ZoneMapTest, WorldXRunsRightToLeftAndZTopToBottom) {
    AutomapView& v = automapView();
    v.offsetX = 100;
    v.offsetY = 50;
    struct Case {
        float x, z, sx, sy;
    } cases[] = {
        {256, -256, 100, 50},    // maxX: the left edge
        {-256, -256, 612, 50},   // minX: the right edge
        {0, 0, 356, 306},        // the middle
        {-256, 256, 612, 562},   // maxZ: the bottom edge
    };
    for (const Case& c : cases) {
        const Vec3 pos = {c.x, 70, c.z};
        float fx = 0, fz = 0, sx = 0, sy = 0;
        // The position first becomes a fraction of the map, which is then scaled to the drawn size
        // and moved by the offsets. A failure here would leave nothing valid to convert.
        ASSERT_TRUE(automapNormalise(v, pos, &fx, &fz));
        automapMapToScreen(v, 512, 512, fx, fz, &sx, &sy);
        EXPECT_FLOAT_EQ(sx, c.sx) << c.x;
        EXPECT_FLOAT_EQ(sy, c.sy) << c.z;
        float wx = 0, wz = 0;
        // The way back takes a point relative to the map's corner, so the offsets of 100 and 50
        // come off first. The round trip must return the same world position.
        automapScreenToWorld(v, 512, 512, sx - 100, sy - 50, &wx, &wz);
        EXPECT_NEAR(wx, c.x, 1e-3);
        EXPECT_NEAR(wz, c.z, 1e-3);
    }
    v.zoom = 0.5f;
    float sx = 0, sy = 0;
    // This corner is at fraction 0 on both axes, so zoom cannot move it and it stays on the
    // offsets.
    automapWorldUnitsToScreen(v, 256, -256, &sx, &sy);
    EXPECT_FLOAT_EQ(sx, 100);
    EXPECT_FLOAT_EQ(sy, 50);
}

TEST_F(ZoneMapTest, ZeroBoundsPlaceNothing) {
    AutomapView& v = automapView();
    // Equal bounds leave a width of 0 to divide by.
    v.boundsMax[0] = v.boundsMin[0];
    const Vec3 pos = {0, 0, 0};
    float fx = 7, fz = 7;
    EXPECT_FALSE(automapNormalise(v, pos, &fx, &fz));
    // On failure the outputs stay as the caller set them, so callers must check the result before
    // they use the fractions.
    EXPECT_EQ(fx, 7);
}

TEST_F(ZoneMapTest, CategoriesAndSpecialIconsMatchWithoutCase) {
    // Mixed case is deliberate in these names. The last one is no known category and falls back to
    // kind 1, the same as a gate.
    const std::map<std::string, int> kinds = {{"gate", 1},        {"CONTACT", 0},  {"Neighborhood", 2},
                                              {"hospital", 5},    {"Vurevadov", 18}, {"Mission", 6},
                                              {"store", 9},       {"Thumbtack", 7}, {"TrainStation", 4},
                                              {"Veraviri", 1}};
    for (const auto& [name, kind] : kinds) EXPECT_EQ(mapIconKindFromCategory(name.c_str()), kind) << name;
    const int row = specialMapIconFind("trainstation");
    // The search returns -1 for an unknown name, which must not be used as a row, so the test
    // stops here if the lookup fails.
    ASSERT_GE(row, 0);
    EXPECT_EQ(specialMapIconRow(row).kind, 4);
    EXPECT_EQ(specialMapIconFind("Veraviri"), -1);
    EXPECT_STREQ(mapIconLegendKey(20), "Sewer01");
    // Some kinds have no legend entry and give null, so the legend has to test the key before
    // using it.
    EXPECT_EQ(mapIconLegendKey(11), nullptr);
}

// Properties of one placed definition for the landmark walk.
struct Props {
    std::map<std::string, std::string> values;
    // The walk reads properties through a plain function and a context pointer, so a map can stand
    // in for a placed definition. A missing property is null, which differs from one that is
    // present and empty.
    static const char* get(const void* context, const char* name) {
        const auto& v = static_cast<const Props*>(context)->values;
        auto it = v.find(name);
        return it == v.end() ? nullptr : it->second.c_str();
    }
    // The result points back to this object, so the Props must live as long as the definition is
    // in use.
    AutomapDefProps def() const { return {true, true, &Props::get, this, "maps/veraviri.txt"}; }
};

TEST_F(ZoneMapTest, LandmarksFromWorldDefinitions) {
    Mat4 m;
    identityMat4(m);
    // Row 3 of the matrix is the position, which is why the icon's x is later read from
    // location[3][0].
    setVec3(m[3], 10, 0, 20);
    struct Case {
        Props props;
        int added;  // 0: no icon
        int kind;
        // The expected return value: true lets the walk go on into the children. A landmark that
        // is recognised ends the descent even when it adds no icon, as with the hidden gate.
        // Unrelated properties and a LinkTo spawn leave the descent open.
        bool entersChildren;
    } cases[] = {
        {{{{"GotoMap", "Veraviri_Gate"}}}, 1, 1, false},
        {{{{"miniMapLocation", "Hospital"}}}, 1, 5, false},
        {{{{"miniMapLocation", "TrainStation"}}}, 0, 0, false},
        {{{{"miniMapLocation", "Rail"}, {"specialMapIcon", "TrainStation"}}}, 1, 4, false},
        {{{{"GotoSpawn", "LinkTo_Somewhere"}}}, 0, 0, true},
        {{{{"GotoSpawn", "LinkFrom_Monorail_3"}}}, 1, 1, false},
        {{{{"GotoMap", "Hidden"}, {"specialMapIcon", "DontDrawOnMiniMap"}}}, 0, 0, false},
        {{{{"GotoMap", "Shop"}, {"iconCategory", "Store"}}}, 1, 9, false},
        {{{{"Unrelated", "1"}}}, 0, 0, true},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that the count covers this definition alone.
        automapClearStaticIcons();
        EXPECT_EQ(automapIconFromWorldDef(c.props.def(), m), c.entersChildren);
        int count = 0;
        Waypoint* icons = automapStaticIcons(&count);
        ASSERT_EQ(count, c.added) << c.props.values.begin()->second;
        if (!count) continue;
        EXPECT_EQ(icons[0].kind, c.kind);
        EXPECT_STREQ(icons[0].mapName, kMap);
        EXPECT_EQ(icons[0].location[3][0], 10);
    }
}

// 300 landmarks are offered and the list stops at 256. Later ones are dropped and do not overwrite
// earlier ones.
TEST_F(ZoneMapTest, TheStaticListHoldsTheFirst256Landmarks) {
    Mat4 m;
    identityMat4(m);
    Props p{{{"GotoMap", "Veraviri_Gate"}, {"Requires", "level > 3"}}};
    for (int i = 0; i < 300; ++i) automapIconFromWorldDef(p.def(), m);
    int count = 0;
    Waypoint* icons = automapStaticIcons(&count);
    EXPECT_EQ(count, kAutomapIconsMax);
    EXPECT_STREQ(icons[255].requiresText, "level > 3");
    // The id is the icon's place in the list, so the last one has 255.
    EXPECT_EQ(icons[255].id, 255);
}

TEST_F(ZoneMapTest, MarkersReplaceTheirKindAndAnEmptyListClearsTheDestination) {
    // In both commands the second number is the count, followed by x, y and z for each marker. Two
    // items and one critter make three markers in one shared list, in the order they arrived.
    ASSERT_TRUE(runCommands({{SERVER_SEND_ITEMLOCATIONS, {au(9), au(2), f32(1), f32(2), f32(3), f32(4), f32(5), f32(6)}},
                             {SERVER_SEND_CRITTERLOCATIONS, {au(0), au(1), f32(7), f32(8), f32(9)}}}));
    int count = 0;
    LocationMarker* const* markers = locationMarkers(&count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(markers[0]->kind, kMapIconItem);
    EXPECT_EQ(markers[1]->location[3][2], 6);
    EXPECT_EQ(markers[2]->kind, kMapIconCritter);

    // The player is given an item as destination, so that emptying the item list has something to
    // clear.
    compassDestination().kind = kMapIconItem;
    compassDestination().active = 1;
    // A new list replaces only the markers of its own kind: both items go and the critter stays.
    // The destination was an item, so it is switched off too.
    ASSERT_TRUE(runCommands({{SERVER_SEND_ITEMLOCATIONS, {au(0), au(0)}}}));
    markers = locationMarkers(&count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(markers[0]->kind, kMapIconCritter);
    EXPECT_EQ(compassDestination().active, 0);
}

TEST_F(ZoneMapTest, ATruncatedMarkerListKeepsWhatArrived) {
    // The count promises four billion markers but only three floats follow. Reading must end with
    // the data, not with the count, and the one complete marker stays although the command fails.
    EXPECT_FALSE(runCommands({{SERVER_SEND_CRITTERLOCATIONS, {au(0), au(4000000000u), f32(1), f32(2), f32(3)}}}));
    int count = 0;
    locationMarkers(&count);
    EXPECT_EQ(count, 1);
}

TEST_F(ZoneMapTest, ThePlayerComesFirstAndThe257thIconIsDropped) {
    // On a mission map the item markers join the frame icons, which this test needs to fill the
    // list.
    worldMapState().mapType = 1;  // a mission map
    Fields f = {au(0), au(300)};
    for (int i = 0; i < 300; ++i) {
        f.push_back(f32(float(i)));
        f.push_back(f32(0));
        f.push_back(f32(200));
    }
    ASSERT_TRUE(runCommands({{SERVER_SEND_ITEMLOCATIONS, f}}));
    automapBuildDynamicIcons();
    int count = 0;
    Waypoint* icons = automapDynamicIcons(&count);
    EXPECT_EQ(count, kAutomapIconsMax);
    EXPECT_EQ(icons[0].kind, kWaypointPicked);
    EXPECT_EQ(icons[0].entity, me);
    EXPECT_EQ(icons[1].kind, kMapIconItem);
    // The player takes place 0, so item i stands at i + 1. The last place, 255, holds item 254,
    // and the other 45 do not fit.
    EXPECT_EQ(icons[255].location[3][0], 254);
}

TEST_F(ZoneMapTest, AnItemHidesTheMarkerItStandsOnAndItsNeighbours) {
    worldMapState().mapType = 1;
    // The crate is about 1.4 units from the first marker, 70 from the second and 212 from the
    // third. Only the third is far enough away to keep its own icon.
    Entity* crate = place(50, 0, 50, 20, kEntKindByTypeName);
    ASSERT_TRUE(runCommands({{SERVER_SEND_ITEMLOCATIONS,
                              {au(0), au(3), f32(51), f32(0), f32(51), f32(120), f32(0), f32(50), f32(200), f32(0),
                               f32(200)}}}));
    automapBuildDynamicIcons();
    int count = 0;
    Waypoint* icons = automapDynamicIcons(&count);
    ASSERT_EQ(count, 3) << "the player, the crate and the far marker";
    EXPECT_EQ(icons[1].entity, crate);
    EXPECT_EQ(icons[1].kind, kMapIconItem);
    // An icon made from a marker has no entity, which tells it from the crate's.
    EXPECT_EQ(icons[2].entity, nullptr);
    EXPECT_EQ(icons[2].location[3][0], 200);
}

TEST_F(ZoneMapTest, ViewKindsFollowTheTabsAndTheMissionFlag) {
    // Not zero, so that the check below can see the view change reset it.
    automapView().zoom = 1.5f;
    automapSetViewKind(0);
    EXPECT_EQ(automapViewKind(), kViewKindCity);
    EXPECT_EQ(automapView().zoom, 0);
    automapSetViewKind(1);
    EXPECT_EQ(automapViewKind(), kViewKindZone);
    worldMapState().mapType = 1;
    automapView().mapKind = kMapKindMission;
    // The same tab gives the mission view once the map is a mission, so the tab number alone does
    // not decide the kind.
    automapSetViewKind(1);
    EXPECT_EQ(automapViewKind(), kMapKindMission);
}

TEST_F(ZoneMapTest, SetupSavesTheZoneViewAndRaisesTheWindowFlag) {
    automapView().offsetX = 33;
    automapSetupForMap();
    // Setup stores the view as it was before the call, so a player who looked elsewhere can get
    // the zone's view back.
    EXPECT_EQ(automapSavedZoneView().offsetX, 33);
    EXPECT_TRUE(automapTakeSetupFlag());
    // Taking the flag also clears it, so the window reacts once to each setup.
    EXPECT_FALSE(automapTakeSetupFlag());
    EXPECT_EQ(automapFogGrid().width, 8);
    // The outdoor setup above left a grid 8 cells wide. A width of 0 now shows that setup drops
    // the old grid and does not merely skip making one.
    automapView().mapKind = kMapKindBase;
    automapSetupForMap();
    EXPECT_EQ(automapFogGrid().width, 0) << "bases have no fog";
}

// Adds a temporary game folder to the map fixture. The process id in its name keeps test processes
// that run side by side out of each other's files.
class ZoneDefsTest : public ZoneMapTest {
protected:
    void SetUp() override {
        ZoneMapTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("vtr_zonedefs_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "data" / "menu");
        std::filesystem::create_directories(dir / "piggs");
    }
    void TearDown() override {
        // The file layer lets go of the folder before it is deleted. The error code overload keeps
        // a failed removal from throwing out of the teardown.
        fileResetForTests();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        ZoneMapTest::TearDown();
    }
    std::filesystem::path dir;
};

TEST_F(ZoneDefsTest, ZonesLoadWithDefaultsAndDecideTheCity) {
    // The first zone sets each field that is checked. The second leaves out Duda and TeamArea, so
    // those must come back as their None values.
    std::ofstream(dir / "data" / "menu" / "cities.map") << "Zone\n Name Veraviri_Plaza\n Duda Skarrow\n"
                                                           " Location 10 20\n TeamArea Everybody\nEnd\n"
                                                           "Zone\n Name City_Zones\n Icon zone_icon\nEnd\n";
    // The bin writer is given "menu" without the temporary path, so the working directory has to
    // be switched first.
    vtrtest::ScopedCwd cwd(dir.string());
    // The text is packed into map.bin before the load. A failure stops the test here, since the
    // checks below need both zones.
    ASSERT_TRUE(vtrtest::writeDataBin<ZoneMapDefList>(ParseZoneMapDefList, "menu", ".map",
                                                      (dir / "data" / "bin" / "map.bin").string()));
    automap_loadMapDefs();
    int count = 0;
    ZoneMapDef* const* defs = zoneMapDefs(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(defs[0]->duda, kDudaSkarrow);
    EXPECT_EQ(defs[0]->teamArea, kTeamAreaEverybody);
    EXPECT_FLOAT_EQ(defs[0]->location[1], 20);
    EXPECT_EQ(defs[1]->duda, kDudaNone);
    EXPECT_EQ(defs[1]->teamArea, kTeamAreaNone);
    // The last zone matches the path too, but a city of "None" never decides.
    EXPECT_EQ(automapCityOfMap(me), kDudaSkarrow);
    std::snprintf(worldMapState().mapFile, sizeof worldMapState().mapFile, "%s", "maps/Elsewhere.txt");
    // This path contains neither zone name, so the answer falls back to the player's own UI skin.
    EXPECT_EQ(automapCityOfMap(me), entGetUISkin(me));
}

// Six zones cover one team area each and are written out of order, so both the filter and the
// sorting are visible in the result.
TEST_F(ZoneDefsTest, TheZoneListOffersThePlayersZonesInNameOrder) {
    std::ofstream(dir / "data" / "menu" / "zones.map")
        << "Zone\n Name Veraviri_Docks\n TeamArea Heroes\nEnd\n"
           "Zone\n Name Arvi_Fields\n TeamArea Everybody\nEnd\n"
           "Zone\n Name 'Brel_Heights\n TeamArea PrimalCommon\nEnd\n"
           "Zone\n Name Corsa_Yards\n TeamArea Villains\nEnd\n"
           "Zone\n Name Dumo_Vault\n TeamArea Roreduzaros\nEnd\n"
           "Zone\n Name Eska_Nowhere\n TeamArea None\nEnd\n";
    vtrtest::ScopedCwd cwd(dir.string());
    ASSERT_TRUE(vtrtest::writeDataBin<ZoneMapDefList>(ParseZoneMapDefList, "menu", ".map",
                                                      (dir / "data" / "bin" / "map.bin").string()));
    // Each call fills a new box, so names from an earlier player state cannot remain in the
    // result.
    auto offered = [](const Entity* player) {
        (void)player;
        ComboBox box;
        comboboxInitMulti(&box, 0, 0, 0, 100, 20, 100, 0);
        zoneListFillCombo(&box);
        std::vector<std::string> names;
        for (const auto& e : box.elements) names.push_back(e->text);
        return names;
    };
    me->pl->playerType = 0;
    me->pl->roreduzaroProgress = 0;
    // The leading apostrophe does not count; a zone open to nobody is never offered.
    EXPECT_EQ(offered(me), (std::vector<std::string>{"Arvi_Fields", "'Brel_Heights", "Veraviri_Docks"}));
    me->pl->playerType = 1;
    EXPECT_EQ(offered(me), (std::vector<std::string>{"Arvi_Fields", "'Brel_Heights", "Corsa_Yards"}));
    // Progress takes precedence over the player type. Corsa_Yards disappears although the type is
    // still 1, and PrimalCommon is closed as well.
    me->pl->roreduzaroProgress = 2;
    EXPECT_EQ(offered(me), (std::vector<std::string>{"Arvi_Fields", "Dumo_Vault"}));
}

// ---- Landmarks walked from the world, and what the missions add to the per-frame icons

class ZoneMapWorld : public ZoneMapTest {
protected:
    vtrtest::WorldScope world;
};

TEST_F(ZoneMapWorld, TheWalkStopsAtAFullListAndContactsKeepTheirNpc) {
    // Four more gates than the list holds, each with its own definition name, so that they count
    // as separate landmarks.
    for (int i = 0; i < kAutomapIconsMax + 4; ++i) {
        GroupDef* def = vtrtest::kitCube("grpGate" + std::to_string(i), 1);
        groupDefSetProperty(def, "GotoMap", "Veraviri_Gate");
        vtrtest::kitRoot(def, float(i), 0, 0);
    }
    automapRebuildStaticIcons();
    int count = 0;
    automapStaticIcons(&count);
    EXPECT_EQ(count, kAutomapIconsMax);

    // A new world for the second half. The gates must be gone, or they would fill the list before
    // the contact is reached.
    vtrtest::WorldScope fresh;
    // Only its address matters: it stands for the NPC definition. It is static so that a lambda
    // without captures can return it.
    static int npcDef = 0;
    EntMissionServices missions;
    // The property reads scripts.loc\Contacts\Arvi.txt, but the lookup must receive
    // CONTACTS/ARVI.TXT: the leading folder dropped, slashes turned and letters in upper case.
    // Other spellings find nothing.
    missions.pnpcFindByName = [](const char* name) -> const void* {
        return std::string(name) == "CONTACTS/ARVI.TXT" ? &npcDef : nullptr;
    };
    entSvcSetMission(missions);
    AutomapHooks hooks;
    // The player's entity plays the NPC, so the icon's entity can be compared with me.
    hooks.pnpcFindEntity = [](const void*) { return entOwnPlayer(); };
    automapSetHooks(hooks);
    GroupDef* contact = vtrtest::kitCube("grpContact", 1);
    groupDefSetProperty(contact, "miniMapLocation", "Veraviri_Contact");
    groupDefSetProperty(contact, "specialMapIcon", "Contact_Contact");
    groupDefSetProperty(contact, "PersistentNPC", "scripts.loc\\Contacts\\Arvi.txt");
    vtrtest::kitRoot(contact, 10, 0, 10);
    automapRebuildStaticIcons();
    Waypoint* icons = automapStaticIcons(&count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(icons[0].kind, 0);
    EXPECT_EQ(icons[0].phaseSource, &npcDef);
    EXPECT_EQ(icons[0].entity, me);
    // The services are global and hold a lambda tied to this test's definition, so an empty set
    // replaces them.
    entSvcSetMission(EntMissionServices{});
}

TEST_F(ZoneMapTest, ContactsAndOpenTasksJoinTheFrameIcons) {
    static Waypoint contact{};
    contact.kind = 0;
    contact.id = 5;
    std::snprintf(contact.name, sizeof contact.name, "%s", "Veraviri_Contact");
    std::snprintf(contact.mapName, sizeof contact.mapName, "%s", kMap);
    // The hooks hand out pointers to these tasks and the contact, so both are static and outlive
    // the calls.
    static WaypointTask tasks[4]{};
    for (int i = 0; i < 4; ++i) {
        tasks[i] = WaypointTask{};
        tasks[i].flags = kTaskFlagHasLocation;
        // The task id and the location id differ on purpose, 1 to 4 against 10 to 13, to show
        // which of them decides that a task is a repeat.
        tasks[i].id[0] = uint32_t(i + 1);
        tasks[i].location = contact;
        tasks[i].location.kind = kWaypointTask;
        tasks[i].location.id = 10 + i;
    }
    tasks[1].flags |= kTaskFlagComplete;  // done: not shown
    tasks[2].flags = 0;                   // no location
    // Its location id is still 13, so it is dropped for the repeated task id and not for its
    // place.
    tasks[3].id[0] = 1;                   // the first task again
    AutomapHooks hooks;
    // Two contacts are announced but the second has no location. The null is skipped and adds no
    // empty icon.
    hooks.contactCount = [] { return 2; };
    hooks.contactLocation = [](int i) -> const Waypoint* { return i == 0 ? &contact : nullptr; };
    hooks.taskCount = [] { return 4; };
    hooks.task = [](int i) { return static_cast<const WaypointTask*>(&tasks[i]); };
    automapSetHooks(hooks);
    automapBuildDynamicIcons();
    int count = 0;
    Waypoint* icons = automapDynamicIcons(&count);
    ASSERT_EQ(count, 3) << "the player, the contact and the first task";
    EXPECT_EQ(icons[1].id, 5);
    EXPECT_EQ(icons[2].id, 10);
}

}  // namespace
