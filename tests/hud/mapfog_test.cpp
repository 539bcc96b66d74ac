// The fog of war: grid sizes, reveals and their reach, the server's cells (commands 29 and 30),
// the visited-map records and their ".vm" files (round trip, the playing character's "DbId" 0,
// foreign files, replacement on save, at most one write a second), mission-map cell reports.
#include "hud/mapfog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "hudfixture.h"
#include "hudpackets.h"
#include "support/killedwrites.h"
#include "hud/zonemap.h"
#include "protocol/scenecmds.h"
#include "world/worldreceive.h"

namespace {

using hudtest::cmdId;
using hudtest::HudTest;
using hudtest::packed;
using hudtest::runCommands;
using hudtest::takeSent;
using namespace gcw;

// Checks the fog of war from three sides: what a position or a server command reveals in the grid,
// which block bits that sets in the visited-map record, and how records travel to and from their
// files. Outdoors a cell is 64 units wide and the record keeps one bit for a block of 4 x 4 cells;
// on a mission map a cell is 16 units wide and new cells are reported to the server. Columns count
// from the high x side, so a small x lies in a high column, while rows grow with z. Saves follow a
// clock that the tests move by hand.
double g_now = 100;
// Reads the variable at each call, so a test passes time just by adding to g_now.
double now() { return g_now; }

// Gives each test an 8 x 8 outdoor grid, a stopped clock and a data folder of its own, so that
// saved maps of the user running the tests are neither read nor overwritten.
class FogTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        zoneMapResetForTests();
        mapFogResetForTests();
        sceneCmdsResetForTests();
        sceneCmdsInstallHandlers();
        zoneMapNavigationInstall();
        // The clock variable outlives a test, so it goes back to its start before the fog code
        // gets to read it.
        g_now = 100;
        mapFogSetClockForTests(&now);
        // The process id keeps test processes running side by side out of each other's folder; the
        // removal below clears what an earlier run with the same id left.
        home = std::filesystem::temp_directory_path() / ("vtr_fog_" + std::to_string(::getpid()));
        std::filesystem::remove_all(home);
        const char* old = std::getenv("XDG_DATA_HOME");
        savedXdg = old ? old : "";
        // Kept apart from the text because an unset variable and an empty one both save as "", yet
        // must be restored differently.
        hadXdg = old != nullptr;
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
        std::snprintf(worldMapState().mapFile, sizeof worldMapState().mapFile, "%s", "maps/Veraviri_Plaza.txt");
        worldMapState().mapType = 0;
        outdoor(512, 512);
        // Drops whatever the set-up wrote into the input packet, so a test reads only its own
        // reports.
        takeSent();
    }
    void TearDown() override {
        // The fog state is reset while XDG_DATA_HOME still points at the temporary folder; only
        // then is the variable restored and the folder removed.
        mapFogResetForTests();
        zoneMapResetForTests();
        sceneCmdsResetForTests();
        if (hadXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
        // With an error code the removal cannot throw, so the base tear-down below is still
        // reached.
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
        worldMapState().mapType = 0;
        HudTest::TearDown();
    }
    // Lays out a map from 0 to w in x and 0 to d in z and rebuilds the grid. It serves mission
    // maps too: the cell size follows worldMapState().mapType, which must therefore be set before
    // the call.
    static void outdoor(float w, float d) {
        AutomapView& v = automapView();
        v = AutomapView{};
        setVec3(v.boundsMin, 0, 0, 0);
        setVec3(v.boundsMax, w, 50, d);
        v.worldWidth = int(w);
        v.worldDepth = int(d);
        v.mapKind = kMapKindOutdoor;
        automapSetupForMap();
    }
    std::filesystem::path folder() const { return home / "vtr" / "VisitedMaps"; }
    std::filesystem::path fileOf(int player, int map) const {
        return folder() / ("Player" + std::to_string(player) + "Map" + std::to_string(map) + ".vm");
    }
    // Counts over the current grid only; a grid of 0 x 0 gives 0.
    int revealedCount() const {
        int n = 0;
        for (int r = 0; r < automapFogGrid().height; ++r)
            for (int c = 0; c < automapFogGrid().width; ++c) n += automapFogCellRevealed(r, c);
        return n;
    }
    std::filesystem::path home;
    std::string savedXdg;
    bool hadXdg = false;
};

// The grid is the extent divided by the cell size: 512 / 64 = 8 outdoors, 512 / 16 = 32 on a
// mission map. The texture width is the next power of two, so 33 columns need 64. 1000 columns are
// still accepted, 1001 give no grid at all, and so does an extent of 0.
TEST_F(FogTest, GridSizesByMapKindAndExtent) {
    struct Case {
        float w, d;
        int mission;
        int width, height, texWidth;
    } cases[] = {
        {512, 512, 0, 8, 8, 8},
        {33 * 64, 64, 0, 33, 1, 64},
        {1000 * 64, 640, 0, 1000, 10, 1024},
        {1001 * 64, 640, 0, 0, 0, 0},
        {512, 512, 1, 32, 32, 32},
        {0, 512, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        worldMapState().mapType = c.mission;
        outdoor(c.w, c.d);
        EXPECT_EQ(automapFogGrid().width, c.width) << c.w;
        EXPECT_EQ(automapFogGrid().height, c.height) << c.w;
        EXPECT_EQ(automapFogGrid().texWidth, c.texWidth) << c.w;
    }
}

TEST_F(FogTest, WalkingRevealsCellsWithin128UnitsOutdoors) {
    const Vec3 at = {256, 0, 256};
    automapFogReveal(at, false);
    // Cell centres 32 + 64k: the reach of 128 takes the 4 x 4 around the middle minus the corners'
    // far side: centres at offsets 32 and 96 on each axis, distance below 128.
    EXPECT_EQ(revealedCount(), 12);
    EXPECT_TRUE(automapFogIsRevealed(at));
    const Vec3 far = {20, 0, 20};
    EXPECT_FALSE(automapFogIsRevealed(far));
}

// The position lies 32 units from the centre of cell (0, 0) on both axes. Cells (0, 1) and (1, 0)
// are about 101 units away and are revealed; column 7, at the opposite edge, shows that nothing
// wraps round.
TEST_F(FogTest, APositionAtTheEdgeRevealsOnlyCellsInsideTheGrid) {
    const Vec3 edge = {512, 0, 0};  // maxX: column 0, the left edge
    automapFogReveal(edge, false);
    EXPECT_TRUE(automapFogCellRevealed(0, 0));
    EXPECT_TRUE(automapFogCellRevealed(0, 1));
    EXPECT_FALSE(automapFogCellRevealed(0, 7));
    EXPECT_FALSE(automapFogCellRevealed(1, 1)) << "135 units away";
    EXPECT_EQ(revealedCount(), 3);
}

TEST_F(FogTest, OutdoorRevealsSetTheRecordsBlockBitsAndSaveOnceASecond) {
    // Makes the record for map 42 that the reveals below write into; without one there would be
    // nothing to find or save.
    ASSERT_TRUE(runCommands({visitedCells(42, 0, 0)}));
    ASSERT_NE(visitedMapFind(me->dbId, 42), nullptr);
    // The flush at time 100 creates the file and starts the second in which no further write may
    // happen.
    automapFogFlush();
    ASSERT_TRUE(std::filesystem::exists(fileOf(me->dbId, 42)));
    EXPECT_EQ(std::filesystem::status(folder()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    const Vec3 a = {32, 0, 32};
    automapFogReveal(a, true);
    const VisitedMap* record = visitedMapFind(me->dbId, 42);
    EXPECT_EQ(record->bits[0], 2u) << "x near its minimum is the right edge: block column 1";
    const auto before = std::filesystem::last_write_time(fileOf(me->dbId, 42));
    g_now += 0.5;
    automapFogUpdate();  // the player at 0, 0: nothing new, and under a second since the save
    const Vec3 b = {480, 0, 480};
    automapFogReveal(b, true);
    // The 8 x 8 cells make 2 x 2 blocks, and a block's bit is row * 2 + column: row 1, column 0
    // gives bit 2, value 4, beside the 2 set before.
    EXPECT_EQ(record->bits[0], 2u | 4u) << "block row 1, column 0 is bit 2";
    // The clock stands at 100.5, so the new bit has to wait and the file keeps its time.
    automapFogUpdate();
    EXPECT_EQ(std::filesystem::last_write_time(fileOf(me->dbId, 42)), before);
    // At 101.5 the second is over and the next update writes the waiting bits.
    g_now += 1;
    automapFogUpdate();
    // Empties the records in memory, so the 6 found below can only have come from the file.
    sceneCmdsResetForTests();
    ASSERT_TRUE(automapFogLoadFile(fileOf(me->dbId, 42).c_str()));
    ASSERT_NE(visitedMapFind(me->dbId, 42), nullptr);
    EXPECT_EQ(visitedMapFind(me->dbId, 42)->bits[0], 6u);
}

TEST_F(FogTest, RecordsRoundTripAndDbIdZeroIsThePlayingCharacter) {
    // The subfolder and the upper-case ending check that the folder is searched in depth and that
    // ".VM" counts as ".vm".
    std::filesystem::create_directories(folder() / "old");
    VisitedMap record{};
    record.playerDbId = 0;
    record.mapId = 7;
    record.flag = 1;
    record.bits[0] = 0x80000001u;
    // Words 0 and 255 are the first and last of the record, so a shifted or shortened block of
    // bits would show.
    record.bits[255] = 0xdeadbeefu;
    ASSERT_TRUE(automapFogWriteFile(record, (folder() / "old" / "Player0Map7.VM").c_str()));
    std::ofstream(folder() / "short.vm") << "VTR";
    std::ofstream(folder() / "notes.txt") << "Veraviri";
    VisitedMap other = record;
    other.playerDbId = 555;
    other.mapId = 8;
    ASSERT_TRUE(automapFogWriteFile(other, (folder() / "Player555Map8.vm").c_str()));
    EXPECT_FALSE(automapFogLoadFile((folder() / "short.vm").c_str()));
    EXPECT_FALSE(automapFogLoadFile((folder() / "notes.txt").c_str()));

    automapFogLoadFolder();
    // The file was written with player 0, yet the record is found under the playing character's
    // id; player 555 below keeps its own.
    const VisitedMap* mine = visitedMapFind(me->dbId, 7);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->flag, 1);
    EXPECT_EQ(mine->bits[0], 0x80000001u);
    EXPECT_EQ(mine->bits[255], 0xdeadbeefu);
    ASSERT_NE(visitedMapFind(555, 8), nullptr);
    // Just the two good files count: the three-byte "short.vm" and the text file add no record.
    EXPECT_EQ(visitedMapCount(), 2);
}

TEST_F(FogTest, ASaveReplacesTheFileWhole) {
    VisitedMap record{};
    record.playerDbId = 3;
    record.mapId = 4;
    const std::string path = (folder() / "Player3Map4.vm").string();
    std::filesystem::create_directories(folder());
    ASSERT_TRUE(automapFogWriteFile(record, path.c_str()));
    const auto size = std::filesystem::file_size(path);
    record.bits[10] = 5;
    ASSERT_TRUE(automapFogWriteFile(record, path.c_str()));
    // The size does not depend on the bits set, and no longer or appended file may result from a
    // second save.
    EXPECT_EQ(std::filesystem::file_size(path), size);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    // A folder in the file's place: the write fails and leaves nothing behind.
    std::filesystem::create_directories(folder() / "Player3Map5.vm");
    EXPECT_FALSE(automapFogWriteFile(record, (folder() / "Player3Map5.vm").c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder() / "Player3Map5.vm.tmp"));
}

// A save killed at any moment leaves the old file or the new one, never a part of one.
TEST_F(FogTest, ASaveKilledMidwayLeavesAWholeFile) {
    std::filesystem::create_directories(folder());
    const std::string path = (folder() / "Player3Map4.vm").string();
    // Reads the file afresh at each call, in binary so that the bytes compare exactly.
    auto fileBytes = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    VisitedMap record{};
    record.playerDbId = 3;
    record.mapId = 4;
    ASSERT_TRUE(automapFogWriteFile(record, path.c_str()));
    const std::string first = fileBytes();
    record.bits[10] = 0x5a5a5a5au;
    ASSERT_TRUE(automapFogWriteFile(record, path.c_str()));
    const std::string second = fileBytes();
    ASSERT_NE(first, second);
    const std::vector<std::string> left = vtrtest::contentsAfterKilledWrites(path, [&](int i) {
        // Alternates between the two known contents, so successive writes differ and whatever a
        // kill leaves can be compared with first and second.
        record.bits[10] = i % 2 ? 0x5a5a5a5au : 0;
        automapFogWriteFile(record, path.c_str());
    });
    ASSERT_EQ(left.size(), 3u);
    for (const std::string& after : left) EXPECT_TRUE(after == first || after == second) << after.size();
}

// A 1000 x 1000 outdoor grid has 62,500 blocks; the record keeps 8,192 bits and the rest of the
// map is revealed on screen but not remembered.
TEST_F(FogTest, BlocksPastTheRecordsBitsAreNotStored) {
    ASSERT_TRUE(runCommands({visitedCells(43, 0, 0)}));
    outdoor(64000, 64000);
    ASSERT_EQ(automapFogGrid().width, 1000);
    VisitedMap* record = visitedMapFind(me->dbId, 43);
    ASSERT_NE(record, nullptr);
    const VisitedMap before = *record;
    // Row 998 and column 998 fall in block row 249 and block column 249, and 249 * 250 + 249 =
    // 62,499, far beyond the last stored bit, 8,191.
    const Vec3 far = {100, 0, 63900};  // block row 249: block 62,499
    automapFogReveal(far, true);
    EXPECT_TRUE(automapFogIsRevealed(far));
    EXPECT_EQ(std::memcmp(record->bits, before.bits, sizeof before.bits), 0);
    // Row 1 and column 1 fall in block 0, which shows that the same record still takes bits that
    // fit.
    const Vec3 near = {63900, 0, 100};  // block row 0, column 0
    automapFogReveal(near, true);
    EXPECT_EQ(record->bits[0] & 1u, 1u);
}

// However many maps a server lists, one flush writes at most 1,024 files.
TEST_F(FogTest, OneFlushWritesABoundedNumberOfFiles) {
    for (int map = 1; map <= 1100; ++map) {
        VisitedMap r{};
        // Each pass makes a record with its own map id, hence its own file name; 76 of the 1,100
        // stay unwritten after the flush.
        r.playerDbId = 7;
        r.mapId = map;
        automapFogSave(visitedMapAdd(r));
    }
    automapFogFlush();
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder())) files += e.is_regular_file();
    EXPECT_EQ(files, 1024);
}

TEST_F(FogTest, ServerCellsForMapZeroAreOpaqueAndBitsPastTheGridAreIgnored) {
    worldMapState().mapType = 1;
    outdoor(128, 64);  // 8 x 4 cells of 16
    // The grid has 32 cells in rows of 8, so bit 0 is cell (0, 0) and bit 8 is cell (1, 0). The
    // second word holds bits 32 to 63, all past the grid, and must change nothing.
    ASSERT_TRUE(runCommands({{SERVER_VISITED_MAP_CELLS, {pack(1, 0), pack(1, 64), bits(32, 0x1u | 0x100u), bits(32, ~0u)}}}));
    EXPECT_TRUE(automapFogGrid().opaque);
    EXPECT_TRUE(automapFogCellRevealed(0, 0));
    EXPECT_TRUE(automapFogCellRevealed(1, 0));
    EXPECT_EQ(revealedCount(), 2);
}

TEST_F(FogTest, AllVisitedRevealsEveryBlockAndPartialColumnsShareBits) {
    outdoor(6 * 64, 8 * 64);  // 6 x 8 cells: one whole block column and a partial one
    ASSERT_TRUE(runCommands({visitedCells(9, 0, 1)}));
    // Only whole blocks: one block column, two block rows.
    EXPECT_EQ(revealedCount(), 32);
    EXPECT_FALSE(automapFogCellRevealed(0, 4));
    EXPECT_TRUE(automapFogCellRevealed(7, 3));
}

// From x = 60 the centres of columns 0 and 1 are 4 and 20 units away and get revealed; column 2,
// at 36, does not. Each report is the command id 1, "100" in packed bits, and the cell number in 8
// bits, so 22 bits are sent in all.
TEST_F(FogTest, MissionRevealsAreReportedCellByCell) {
    worldMapState().mapType = 1;
    outdoor(64, 16);  // 4 x 1 cells
    const Vec3 at = {60, 0, 8};
    automapFogReveal(at, true);
    EXPECT_EQ(takeSent(), cmdId(1) + packed(0, 8) + cmdId(1) + packed(1, 8));
}

// The seed corpus of the visited-map fuzz program, made by the writer; with VTR_HUD_SEED_DIR set
// the seeds are also written to its "visited_map_file" folder.
TEST_F(FogTest, WriterMadeSeedsReadBack) {
    std::filesystem::create_directories(folder());
    VisitedMap plain{};
    plain.playerDbId = 100;
    plain.mapId = 2;
    VisitedMap full = plain;
    // Player 0 is loaded as the playing character, whose id is 100, so both seeds are looked up
    // under the same id and map.
    full.playerDbId = 0;
    full.flag = 1;
    for (uint32_t& w : full.bits) w = 0xa5a5a5a5u;
    const char* seedDir = std::getenv("VTR_HUD_SEED_DIR");
    for (const auto& [name, record] : {std::pair{"plain", plain}, std::pair{"full_dbid0", full}}) {
        const std::filesystem::path path = folder() / (std::string(name) + ".vm");
        ASSERT_TRUE(automapFogWriteFile(record, path.c_str()));
        // Drops the record of the previous round, which has the same owner and map and could
        // otherwise hide a failed load.
        sceneCmdsResetForTests();
        ASSERT_TRUE(automapFogLoadFile(path.c_str())) << name;
        EXPECT_EQ(visitedMapFind(me->dbId, 2)->bits[7], record.bits[7]);
        if (seedDir) {
            std::filesystem::create_directories(std::filesystem::path(seedDir) / "visited_map_file");
            // Overwriting lets the seeds be made again into a folder that already holds them;
            // without it the copy would throw.
            std::filesystem::copy_file(path, std::filesystem::path(seedDir) / "visited_map_file" / name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
}

}  // namespace
