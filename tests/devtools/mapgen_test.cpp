// The mission-map generator: sets from library paths, the def, rules and pieces files, piece
// measuring one a frame, placement (snapping, elevator codes, overlaps, doors, limits) and the
// map file (labels, extents, names, determinism, loading it back).
//
// The seeds of fuzz/corpus/mapgen_files are the files written here with
// VTR_DEVTOOLS_SEED_DIR=<fuzz/corpus>.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "anim/model.h"
#include "anim/modelcoll.h"
#include "devtools/editstate.h"
#include "devtools/mapgen.h"
#include "file/file.h"
#include "support/killedwrites.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "system/rand.h"
#include "toolfixture.h"
#include "world/maploader.h"

namespace {

// What the generator has printed, kept in a static because the print hook is a lambda without
// captures. SetUp empties it, so a test sees its own lines.
std::vector<std::string>& consoleLines() {
    static std::vector<std::string> lines;
    return lines;
}

// Matches a part of a line, so a test can check a message without knowing the seed or number that
// follows it.
bool printed(const std::string& part) {
    for (const std::string& l : consoleLines())
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// Counts where part starts, moving on by one character, so overlapping finds count too: "aa" is
// found twice in "aaa".
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Does nothing unless the environment variable is set. The mapgen_files folder must already exist,
// since an ofstream creates the file but not its folder.
void writeSeed(const char* name, const std::string& bytes) {
    if (const char* dir = std::getenv("VTR_DEVTOOLS_SEED_DIR")) {
        std::ofstream seed(std::string(dir) + "/mapgen_files/" + name, std::ios::binary);
        seed.write(bytes.data(), std::streamsize(bytes.size()));
    }
}

// A hand-made model: vertices and portals already there (no file behind it).
struct KitModel {
    // The model holds raw pointers to verts and portals beside it. A KitModel must therefore stay
    // at one address, which is why the fixture keeps them behind unique_ptr.
    Model model{};
    std::unique_ptr<Vec3[]> verts;
    ModelPortals portals{};

    KitModel(const std::vector<std::array<float, 3>>& points,
             const std::vector<std::array<float, 6>>& portalRows) {
        verts = std::make_unique<Vec3[]>(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            for (int k = 0; k < 3; ++k) verts[i][k] = points[i][size_t(k)];
        model.name = "kitpiece";
        model.vertexCount = int(points.size());
        model.unpack.verts = verts.get();
        portals.count = int(portalRows.size());
        for (size_t i = 0; i < portalRows.size(); ++i)
            for (int k = 0; k < 3; ++k) {
                // A row is six numbers: the opening's position in the first three, its outward
                // direction in the last three.
                portals.portals[i].pos[k] = portalRows[i][size_t(k)];
                portals.portals[i].normal[k] = portalRows[i][size_t(3 + k)];
            }
        // With no rows the model keeps a null portals pointer, as opposed to a list with a count
        // of 0.
        if (!portalRows.empty()) model.portals = &portals;
    }
};

// One piece line of the pieces file: a square of half side h around the origin (counter-
// clockwise) with the given portals and spots.
std::string squareLines(const std::string& set, const std::string& name, float h,
                        const std::vector<std::array<float, 6>>& portals, bool encounter = false,
                        bool objective = false) {
    char buf[256];
    // The order is fixed: set and piece name, the number of points and the points, the area and
    // the number of portals, the portals, the encounter flag, and last the objective flag.
    std::string out = set + " " + name + "\n\t4\n";
    const float pts[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (const auto& p : pts) {
        std::snprintf(buf, sizeof buf, "\t\t%f %f\n", double(p[0]), double(p[1]));
        out += buf;
    }
    // The file holds twice the area, as mapGenFootprintArea gives it. The side is 2h, so that is 8
    // * h * h: 2048 for h = 16.
    std::snprintf(buf, sizeof buf, " %f \t%d\n", double(8 * h * h), int(portals.size()));
    out += buf;
    for (const auto& r : portals) {
        std::snprintf(buf, sizeof buf, "\t\t%f %f %f    %f %f %f\n", double(r[0]), double(r[1]), double(r[2]),
                      double(r[3]), double(r[4]), double(r[5]));
        out += buf;
    }
    // A position follows the encounter flag only when the flag is 1; the objective flag has none.
    out += encounter ? "\t1\n\t0 0 0\n" : "\t0\n";
    out += objective ? "\t1\n" : "\t0\n";
    return out;
}

// Portals of a 32 x 32 tile: south (-z) and north (+z), west and east.
constexpr std::array<float, 6> kSouth = {0, 0, -16, 0, 0, -1};
// Position first, then the outward direction. The door frame of half side 2 uses the same rows, so
// its openings lie 14 units outside its footprint.
constexpr std::array<float, 6> kNorth = {0, 0, 16, 0, 0, 1};
constexpr std::array<float, 6> kWest = {-16, 0, 0, -1, 0, 0};
constexpr std::array<float, 6> kEast = {16, 0, 0, 1, 0, 0};

// Each test runs in its own temp folder, which serves both as the data folder for the def, rules
// and pieces files and as the working folder for written maps. Sets come either from library paths
// or from corridorSet, rules from a file written by rules(), and placed() reads the resulting tree
// back.
class MapGen : public tooltest::ToolTest {
protected:
    vtrtest::TempDir dir;
    // Defs that were given a kit model. TearDown clears those pointers before the models are
    // destroyed with the fixture.
    std::vector<GroupDef*> modelled;
    std::vector<std::unique_ptr<KitModel>> models;
    // The def text of the last corridorSet call, kept so that a fuzz seed can carry the defs that
    // its pieces text refers to.
    std::string defsText;

    void SetUp() override {
        ToolTest::SetUp();
        mapGenResetForTests();
        consoleLines().clear();
        mapGenSetDataFolder(dir.path().c_str());
        // Printed text goes into consoleLines(), where printed() looks for it.
        mapGenEnvironment().print = [](const char* text) { consoleLines().emplace_back(text); };
        mapGenState().workingDir = dir.path();
        randCrt();   // its first call seeds from the clock: past it, crtSrand decides
    }
    void TearDown() override {
        for (GroupDef* d : modelled) d->model = nullptr;   // the kit models are the test's
        mapGenResetForTests();
        ToolTest::TearDown();
    }
    // The box from -1 to 1 is just the def's bounds. Footprints and portals are measured from the
    // points and rows given to the kit model.
    GroupDef* pieceDef(const std::string& name, const std::vector<std::array<float, 3>>& points,
                       const std::vector<std::array<float, 6>>& portals = {}) {
        const Vec3 lo = {-1, -1, -1}, hi = {1, 1, 1};
        GroupDef* def = vtrtest::kitDef(name, lo, hi);
        models.push_back(std::make_unique<KitModel>(points, portals));
        def->model = &models.back()->model;
        modelled.push_back(def);
        return def;
    }
    // Sets and pieces from the def file and the pieces file, as a developer keeps them.
    void corridorSet(bool doors = false, bool elevators = false) {
        std::string defs =
            "begin Tech\n"
            " piece object_library/_Lairs/Tech/trays/Tech_start_01 1 start small\n"
            " piece object_library/_Lairs/Tech/trays/Tech_hall_a 2 hall small\n"
            " piece object_library/_Lairs/Tech/trays/Tech_hall_b 2 hall small\n"
            " piece object_library/_Lairs/Tech/trays/Tech_hall_end 1 end small\n";
        // Tech_hall_a runs south to north and Tech_hall_b west to east, so joining one to the
        // other needs a quarter turn. That makes corridors exercise rotation as well as movement.
        std::string pieces = "\n" + squareLines("Tech", "Tech_start_01", 16, {kNorth}) +
                             squareLines("Tech", "Tech_hall_a", 16, {kSouth, kNorth}) +
                             squareLines("Tech", "Tech_hall_b", 16, {kWest, kEast}) +
                             squareLines("Tech", "Tech_hall_end", 16, {kSouth});
        if (doors) {
            defs += " piece object_library/_Lairs/Tech/trays/doors/Tech_door_frame 2 door small\n";
            pieces += squareLines("Tech", "Tech_door_frame", 2, {kSouth, kNorth});
        }
        if (elevators) {
            defs += " piece object_library/_Lairs/Tech/trays/Tech_elv_1A 2 elevator small\n"
                    " piece object_library/_Lairs/Tech/trays/Tech_elv_1B 2 elevator small\n";
            // Both portals of an elevator are the same south opening: a shaft is entered and left
            // on the same side, and its other slot joins it to the piece on the other floor.
            pieces += squareLines("Tech", "Tech_elv_1A", 16, {kSouth, kSouth}) +
                      squareLines("Tech", "Tech_elv_1B", 16, {kSouth, kSouth});
        }
        defsText = defs + "end\n";
        // The defs go first, because the pieces text only fills in pieces that a set already has;
        // names it does not find are read past.
        mapGenParseDefs(defsText.c_str());
        mapGenParsePieces((pieces + "eof eof").c_str());
    }
    // Only writes the file. mapGenMakeMap reads the rules itself, so a test calls mapGenLoadRules
    // when it wants to look at the rules directly.
    void rules(const std::string& text) {
        std::ofstream(dir.file(kMapGenRulesFile), std::ios::binary) << text;
    }
    std::vector<MapGenPlacedPiece*> placed() {
        std::vector<MapGenPlacedPiece*> out;
        for (int i = 0;; ++i) {
            // mapGenNthPiece gets the index by pointer, so it is handed a copy and the loop's own
            // counter stays intact. The first null marks the end of the tree.
            int n = i;
            MapGenPlacedPiece* p = mapGenNthPiece(mapGenState().root, &n);
            if (!p) return out;
            out.push_back(p);
        }
    }
};

// ---- Sets from library paths

TEST_F(MapGen, LibraryPathsGiveSetTypeAndPortals) {
    struct Case {
        const char* path;
        bool kept;
        const char* set;
        int type, portals;
    };
    // Many rows differ from a neighbour in one respect. "end" wins over "elevator", a door counts
    // only as a frame, and "_lairs" in lower case is not a lair folder. "4wy" gives four openings
    // under trays but leaves the default of two in the cave set, and the Veraviri folder takes
    // Verav_hall but not Vr_hall.
    const Case cases[] = {
        {"object_library/_Lairs/trays/Veraviri_4wy_hall_01", true, "trays", kMapGenHall, 4},
        {"object_library/Omni/_Lairs/Tech/trays/Tech_hall_end_01", true, "Tech", kMapGenEnd, 1},
        {"object_library/Omni/_Lairs/Tech/trays/Tech_elevator_end", true, "Tech", kMapGenEnd, 1},
        {"object_library/Omni/_Lairs/Tech/trays/Tech_elv_3wy_02", true, "Tech", kMapGenRoom, 0},
        {"object_library/Omni/_Lairs/Tech/trays/Tech_h_Tsection", true, "Tech", kMapGenHall, 3},
        {"object_library/Omni/_Lairs/Tech/trays/Tech_elevator_1A", true, "Tech", kMapGenElevator, 2},
        {"object_library/Omni/_Lairs/Tech/trays/Tech_start_01", true, "Tech", kMapGenStart, 1},
        {"object_library/Omni/_Lairs/Tech/trays/doors/Tech_door_frame", true, "Tech", kMapGenDoor, 2},
        {"object_library/Omni/_Lairs/Tech/trays/doors/Tech_door_01", false, "", 0, 0},
        {"object_library/Omni/_Lairs/Tech/trays/rooms/Tech_rm_3wy_a", true, "Tech", kMapGenRoom, 3},
        {"object_library/Omni/_Lairs/Tech/trays/rms/Tech_90_a", true, "Tech", kMapGenRoom, 2},
        {"object_library/Omni/_Lairs/Tech/trays/rms/Tech_deadend", true, "Tech", kMapGenEnd, 1},
        {"object_library/Omni/_Lairs/Tech/trays/rooms/Tech_big", true, "Tech", kMapGenRoom, 0},
        {"object_library/Omni/_Lairs/weaver_lrg_caves/cave_4wy_jct", true, "weavercaves", kMapGenHall, 2},
        {"object_library/Omni/_Lairs/verav_lrg_caves/cave_strt_01", true, "veravcaves", kMapGenStart, 1},
        {"object_library/Omni/_Lairs/Tech/trays/Tech_unique_hall", false, "", 0, 0},
        {"object_library/Omni/_Lairs/Tech/trays/Tech_hall_TYRANT_", false, "", 0, 0},
        {"object_library/Omni/_Lairs/Tech/trays/_hidden_hall", false, "", 0, 0},
        {"object_library/Omni/_lairs/Tech/trays/Tech_hall", false, "", 0, 0},
        {"object_library/Omni/_Lairs/Tech/walls/Tech_hall", false, "", 0, 0},
        {"object_library/Omni/_Lairs/Veraviri/trays/Vr_hall", false, "", 0, 0},
        {"object_library/Omni/_Lairs/Veraviri/trays/Verav_hall", true, "Veraviri", kMapGenHall, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        MapGenPathInfo info;
        ASSERT_EQ(mapGenClassifyPath(c.path, &info), c.kept);
        // For a path that is not kept only the return value is checked, not what info holds.
        if (!c.kept) continue;
        EXPECT_EQ(info.set, c.set);
        EXPECT_EQ(info.type, c.type);
        EXPECT_EQ(info.portals, c.portals);
    }
}

TEST_F(MapGen, TheLibraryIndexBuildsSetsAndDropsPiecesWithoutPortals) {
    objectLibraryAddDef("object_library/Omni/_Lairs/Tech/trays/Tech_4wy_hall_01");
    objectLibraryAddDef("object_library/Omni/_Lairs/Tech/trays/Tech_start_01");
    // Classified as a room, but its name gives no number of openings, so it is the piece that is
    // reported and dropped.
    objectLibraryAddDef("object_library/Omni/_Lairs/Tech/trays/rooms/Tech_big");
    objectLibraryAddDef("object_library/Omni/_Lairs/Cave/trays/Cave_start");
    // The semicolon is what gets this name refused; the start beside it keeps the Cave set in
    // existence.
    objectLibraryAddDef("object_library/Omni/_Lairs/Cave/trays/Cave_hall;x");
    mapGenBuildSetsFromLibrary();
    // Sets are found in any letter case, while a rule's mapset link, tested further down, needs
    // the exact name.
    MapGenSet* tech = mapGenFindSet("tech");
    ASSERT_NE(tech, nullptr);
    ASSERT_EQ(tech->pieces.size(), 2u);
    EXPECT_STREQ(tech->pieces[0]->name, "Tech_4wy_hall_01");
    // The map line names the library file's folder and the object.
    EXPECT_STREQ(tech->pieces[0]->path, "object_library/Omni/_Lairs/Tech/trays/Tech_4wy_hall_01");
    EXPECT_EQ(tech->pieces[0]->portals, 4);
    EXPECT_TRUE(printed("object_library/Omni/_Lairs/Tech/trays/rooms/Tech_big has no portals.\n"));
    ASSERT_NE(mapGenFindSet("Cave"), nullptr);
    EXPECT_EQ(mapGenFindSet("Cave")->pieces.size(), 1u) << "a name that could change a map line is refused";
    EXPECT_TRUE(printed("is refused"));
}

// ---- The def and rules files

TEST_F(MapGen, TheDefFileGivesSetsWithTheirPieces) {
    const std::string longPath = "object_library/" + std::string(600, 'a');
    // Words are separated by any white space, so the Caves set fits on one line. "notbegin" must
    // not count as "begin", which is why no set Lost may appear.
    const std::string text = "begin Tech\n piece object_library/_Lairs/Tech/x/Tech_hall 2 hall medium\n"
                             " piece object_library/_Lairs/Tech/x/Tech_big 20 room large\n"
                             " piece " + longPath + " 1 end small\n"
                             "end\nbegin Caves piece caves/Cave_start 1 start small end\nnotbegin Lost";
    std::ofstream(dir.file(kMapGenDefFile), std::ios::binary) << text;
    writeSeed("defs", text);
    ASSERT_TRUE(mapGenLoadDefs());
    ASSERT_EQ(mapGenState().sets.size(), 2u);
    MapGenSet* tech = mapGenFindSet("Tech");
    ASSERT_EQ(tech->pieces.size(), 3u);
    EXPECT_STREQ(tech->pieces[0]->name, "Tech_hall");
    EXPECT_EQ(tech->pieces[0]->type, kMapGenHall);
    EXPECT_EQ(tech->pieces[0]->size, kMapGenMedium);
    EXPECT_EQ(tech->pieces[1]->portals, kMapGenPortalsMax) << "no piece has more than 8 openings";
    EXPECT_EQ(std::string(tech->pieces[2]->path).size(), size_t(kMapGenPathSize - 1)) << "the path is cut to its field";
    EXPECT_EQ(mapGenFindSet("Caves")->pieces[0]->type, kMapGenStart);
    EXPECT_EQ(mapGenFindSet("Lost"), nullptr);
}

TEST_F(MapGen, RulesReadTheirKeywordsInAnyCaseAndLinkTheirSetByExactName) {
    corridorSet();
    // Mixes keywords in several cases, numbers beyond their limits, an unknown keyword and a path
    // with a semicolon. Reading must go on past each of them, as the values that follow show.
    const std::string text = "begin Corridor\n MINAREA 10.5 mapset Tech MaxDepth 500 branch 2147483647 bogus rooms 4\n"
                             " scenefile maps/scenes/tech.txt scenefilevillains maps/x;y.txt ambientsound Hum_01 end\n"
                             "begin Loose mapset tech end\n"
                             "begin Bad$Name mapset Tech end\n";
    rules(text);
    // A seed is the def, rules and pieces texts with a zero byte between them. The leading zero
    // byte stands for an empty def text.
    writeSeed("rules", std::string(1, '\0') + text);
    ASSERT_TRUE(mapGenLoadRules());
    // Three rules are in the file; the one with a $ in its name is refused and reported, which
    // leaves two.
    ASSERT_EQ(mapGenState().rules.size(), 2u);
    const MapGenRule* r = mapGenFindRule("corridor");
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r->minarea, 10.5f);
    EXPECT_FLOAT_EQ(r->maxarea, 1000) << "unset maxarea";
    EXPECT_EQ(r->maxhalls, 100) << "unset maxhalls";
    // The 500 in the file is held at the cap instead of the rule being refused.
    EXPECT_EQ(r->maxDepth, kMapGenMaxDepthCap);
    EXPECT_EQ(r->branch, kMapGenRuleIntLimit) << "held where the budget's sums stay ints";
    EXPECT_EQ(r->rooms, 4);
    EXPECT_STREQ(r->scenefile, "maps/scenes/tech.txt");
    EXPECT_STREQ(r->scenefileVillains, "") << "refused: it would go into the map";
    EXPECT_STREQ(r->ambientSound, "Hum_01");
    EXPECT_EQ(r->set, mapGenFindSet("Tech"));
    EXPECT_EQ(mapGenFindRule("Loose")->set, nullptr) << "the link is by exact name";
    EXPECT_TRUE(printed("Bad$Name"));
    rules("begin Other end");
    mapGenLoadRules();
    EXPECT_EQ(mapGenFindRule("Corridor"), nullptr) << "rules are replaced whole";
}

// ---- The pieces file

TEST_F(MapGen, ThePiecesFileReadsBackWhatItWrote) {
    corridorSet(false, true);
    mapGenState().excluded = {"Tech_broken"};
    const std::string first = mapGenPiecesText();
    writeSeed("all", defsText + std::string(1, '\0') + "begin Corridor mapset Tech maxDepth 4 end" + std::string(1, '\0') + first);
    // rfind with position 0 finds a match only at the very start, so this checks how the file
    // begins. The exclude lines come first, followed by a blank line.
    EXPECT_EQ(first.rfind("exclude Tech_broken\n\nTech Tech_start_01\n\t4\n\t\t-16.000000 -16.000000\n", 0), 0u);
    EXPECT_NE(first.find("\t\t0.000000 0.000000 16.000000    0.000000 0.000000 1.000000\n"), std::string::npos);
    EXPECT_EQ(first.substr(first.size() - 7), "eof eof");
    // An elevator's first portal also stands in its second slot.
    const MapGenPiece* up = mapGenFindPiece(mapGenFindSet("Tech"), "tech_ELV_1a");
    ASSERT_NE(up, nullptr);
    // The second slot repeats the first portal, whose z is -16.
    EXPECT_FLOAT_EQ(up->portalPos[1][2], -16);

    mapGenResetForTests();
    // This time the set holds just two of the pieces in the text, so the elevators and the other
    // tiles are names without a piece.
    mapGenParseDefs("begin Tech piece a/Tech_start_01 1 start small piece a/Tech_hall_a 2 hall small end");
    mapGenParsePieces(first.c_str());
    const MapGenPiece* hall = mapGenFindPiece(mapGenFindSet("Tech"), "Tech_hall_a");
    ASSERT_EQ(hall->footprint.size(), 4u);
    // Twice the area of a 32 by 32 tile: 2 * 1024.
    EXPECT_DOUBLE_EQ(hall->area, 2048);
    EXPECT_EQ(hall->portals, 2);
    ASSERT_EQ(mapGenState().excluded.size(), 1u);
    // Pieces named in the file but not in the sets are read past and left out of the next save.
    const std::string second = mapGenPiecesText();
    EXPECT_EQ(second.find("Tech_elv_1A"), std::string::npos);
    EXPECT_NE(second.find("exclude Tech_broken"), std::string::npos);
}

// Each text breaks the format in its own way: a huge point count, values that are not finite, a
// negative count, and exclude lines with no name or an unusable one. Whatever gets through must
// keep to the limits that the rest of the generator relies on.
TEST_F(MapGen, DamagedPiecesFilesReadWithoutHarm) {
    corridorSet();
    const char* damaged[] = {
        "Tech Tech_hall_a 2000000000 1 2",
        "Tech Tech_hall_a 4 nan inf 1 2 3 4 5 6 7 99",
        "Tech Tech_hall_a -3 1.5 -40",
        "exclude",
        "exclude bad;name Tech Tech_hall_b 1 0 0 5 1 1 1 1 1 1",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        // The pieces are not reset in between, so each text is read on top of what the ones before
        // it left behind.
        mapGenParsePieces(text);
        for (const MapGenSet* set : mapGenState().sets)
            for (const MapGenPiece* p : set->pieces) {
                EXPECT_LE(p->portals, kMapGenPortalsMax);
                for (const MapGenPoint& pt : p->footprint) EXPECT_TRUE(std::isfinite(pt.x) && std::isfinite(pt.z));
            }
        for (const std::string& e : mapGenState().excluded) EXPECT_TRUE(mapGenNameIsSafe(e.c_str()));
        // What was read writes out as a file that reads back to itself.
        const std::string written = mapGenPiecesText();
        // Reading the written text and writing it again must change nothing, which shows that no
        // half-read value remained in a piece.
        mapGenParsePieces(written.c_str());
        EXPECT_EQ(mapGenPiecesText(), written);
    }
    // Two zero bytes in a row leave the rules text empty between the defs and the pieces.
    writeSeed("damaged", defsText + std::string(2, '\0') + damaged[1]);
}

// A save killed at any moment leaves the old cache or the new one, with its exclude lines.
TEST_F(MapGen, APiecesWriteKilledMidwayLeavesAWholeFile) {
    corridorSet();
    mapGenState().excluded = {"Tech_broken", "Tech_old"};
    MapGenPiece* hall = mapGenFindPiece(mapGenFindSet("Tech"), "Tech_hall_a");
    // The extra points make the file long, so that a kill has a better chance of landing in the
    // middle of a write.
    for (int i = 0; i < 400; ++i) hall->footprint.push_back({float(i), float(i)});
    const std::string path = dir.file(kMapGenPiecesFile);
    std::string texts[2];
    // Records the two texts a whole file can have, with an area of 200 for index 0 and 100 for
    // index 1. Each is also written once, so a complete file is on disk before the first killed
    // write.
    for (int k = 0; k < 2; ++k) {
        hall->area = k ? 100 : 200;
        texts[k] = mapGenPiecesText();
        ASSERT_TRUE(mapGenWritePieces());
    }
    // The writes alternate between the same two areas, so whatever a kill leaves behind can be
    // compared with the two recorded texts.
    const auto left = vtrtest::contentsAfterKilledWrites(path, [&](int i) {
        hall->area = i % 2 ? 100 : 200;
        mapGenWritePieces();
    });
    for (const std::string& text : left) {
        EXPECT_TRUE(text == texts[0] || text == texts[1]);
        EXPECT_EQ(text.rfind("exclude Tech_broken\nexclude Tech_old\n", 0), 0u);
    }
}

// ---- Geometry

TEST_F(MapGen, FootprintAreaAndHull) {
    const std::vector<MapGenPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_DOUBLE_EQ(mapGenFootprintArea(square), 200) << "twice the area, counter-clockwise";
    // Inner points, a repeated corner and points on the bottom edge leave the four corners.
    const std::vector<MapGenPoint> cloud = {{5, 5}, {10, 10}, {0, 0}, {5, 0}, {10, 0}, {0, 10}, {2, 3}, {10, 10.0001f}};
    const std::vector<MapGenPoint> hull = mapGenConvexHull(cloud);
    ASSERT_EQ(hull.size(), 4u);
    EXPECT_NEAR(mapGenFootprintArea(hull), 200, 0.01);
    // The hull starts at its lowest corner, (0, 0), and runs counter-clockwise, so (10, 0) is
    // next.
    EXPECT_FLOAT_EQ(hull[0].x, 0);
    EXPECT_FLOAT_EQ(hull[1].x, 10);
    // Three points in a line from the pivot: only the farthest stays.
    const std::vector<MapGenPoint> line = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {-4, 1}};
    const std::vector<MapGenPoint> tri = mapGenConvexHull(line);
    ASSERT_EQ(tri.size(), 3u);
    // The hull is (0, 0), (3, 3), (-4, 1); the points (1, 1) and (2, 2) lie on its first edge and
    // are dropped.
    EXPECT_FLOAT_EQ(tri[1].x, 3);
    const std::vector<MapGenPoint> box = mapGenBoundingBox(cloud);
    ASSERT_EQ(box.size(), 4u);
    // The box also runs counter-clockwise from its low corner, so corner 2 has the largest x and
    // z.
    EXPECT_FLOAT_EQ(box[2].z, 10.0001f);
}

// Three library pieces cover the ways a piece can go: measured by its hull, measured by its box,
// and excluded by the pieces file. The results are read from the set, from the printed lines and
// from the file saved at the end.
TEST_F(MapGen, PiecesAreMeasuredOneAFrameAndSaved) {
    objectLibraryAddDef("object_library/Omni/_Lairs/Tech/trays/Tech_start_01");
    objectLibraryAddDef("object_library/Omni/_Lairs/Tech/trays/Tech_ofc_hall_01");
    objectLibraryAddDef("object_library/Omni/_Lairs/Tech/trays/Tech_broken_hall");
    mapGenBuildSetsFromLibrary();
    std::ofstream(dir.file(kMapGenPiecesFile), std::ios::binary) << "exclude Tech_broken_hall\n\neof eof";

    // The start: a diamond with a child spot group and a second model's portal.
    GroupDef* start = pieceDef("Tech_start_01", {{0, 0, -10}, {10, 0, 0}, {0, 5, 10}, {-10, 0, 0}, {1, 0, 1}},
                               {{0, 0, 10, 0, 0, 1}});
    GroupDef* spot = pieceDef("Tech_encounter_03", {{100, 0, 100}});
    // Without the flag, the spot's point at (100, 0, 100) would be added to the start's footprint
    // and stretch the diamond.
    vtrtest::kitPlace(start, spot, 4, 1, 3)->flags = kMapGenSkipEntry;   // its point stays out
    GroupDef* obj = vtrtest::kitCube("objctv_spwn_1", 1);
    vtrtest::kitPlace(start, obj, 0, 0, 0);
    // The office hall: its box, not its hull; two portals where one is defined.
    pieceDef("Tech_ofc_hall_01", {{0, 0, 0}, {20, 0, 5}, {0, 0, 10}},
             {{0, 0, 0, 0, 0, -1}, {0, 0, 10, 0, 0, 1}, {20, 0, 5, 1, 0, 0}});
    vtrtest::kitCube("Tech_broken_hall", 4);

    std::vector<int> steps;
    // Ten calls stand for ten frames. The return value is 1 while work remains and then stays 0,
    // so running on past the end is harmless.
    for (int frame = 0; frame < 10; ++frame) steps.push_back(mapGenProcessPieces());
    EXPECT_EQ(steps, (std::vector<int>{1, 1, 1, 1, 1, 1, 0, 0, 0, 0}));

    MapGenSet* tech = mapGenFindSet("Tech");
    ASSERT_EQ(tech->pieces.size(), 2u) << "the excluded piece left its set when its turn came";
    const MapGenPiece* s = tech->pieces[0];
    ASSERT_EQ(s->footprint.size(), 4u) << "the inner point is not on the hull";
    // The diamond's diagonals are both 20, so its area is 200 and the stored value is 400. The
    // height of 5 on one corner plays no part.
    EXPECT_DOUBLE_EQ(s->area, 400);
    EXPECT_EQ(s->hasEncounter, 1);
    // The spot was placed at (4, 1, 3), so x is taken as it stands and y becomes 3.
    EXPECT_FLOAT_EQ(s->encounterPos[0], 4);
    EXPECT_FLOAT_EQ(s->encounterPos[1], 3) << "raised by 2";
    EXPECT_EQ(s->hasObjectiveSpawn, 1);
    EXPECT_FLOAT_EQ(s->portalPos[0][2], 10);
    const MapGenPiece* ofc = tech->pieces[1];
    ASSERT_EQ(ofc->footprint.size(), 4u);
    EXPECT_DOUBLE_EQ(ofc->area, 400) << "the box of 20 x 10";
    EXPECT_TRUE(printed("Tech_ofc_hall_01: 2 portals defined, but 3 on the geometry!\n"));

    const std::string saved = vtrtest::readFile(dir.file(kMapGenPiecesFile));
    EXPECT_EQ(saved.rfind("exclude Tech_broken_hall\n\nTech Tech_start_01\n", 0), 0u);
    EXPECT_EQ(saved.find("Tech Tech_broken_hall"), std::string::npos) << "written back only as an exclude line";
    EXPECT_EQ(saved, mapGenPiecesText());
}

// The piece is in the library index but has no def yet. One request goes out, later frames wait
// for it without asking again, and measuring goes on once the def is there.
TEST_F(MapGen, APieceNotOnTheClientIsAskedOfTheServerFirst) {
    objectLibraryAddDef("object_library/Omni/_Lairs/Tech/trays/Tech_start_01");
    mapGenBuildSetsFromLibrary();
    EXPECT_EQ(mapGenProcessPieces(), 1);
    EXPECT_EQ(names(), std::vector<std::string>{"defload"});
    EXPECT_EQ(mapGenProcessPieces(), 1) << "the definition is awaited";
    // Still the single "defload" from the first frame.
    EXPECT_EQ(names().size(), 1u);
    pieceDef("Tech_start_01", {{0, 0, 0}, {8, 0, 0}, {8, 0, 8}, {0, 0, 8}}, {{4, 0, 8, 0, 0, 1}});
    editLibraryRetry();   // the editor's frame once the answer is in
    EXPECT_EQ(mapGenProcessPieces(), 1);
    EXPECT_EQ(mapGenProcessPieces(), 0);
    // An 8 by 8 square has an area of 64, stored doubled.
    EXPECT_DOUBLE_EQ(mapGenFindSet("Tech")->pieces[0]->area, 128);
}

// A piece that cannot be measured must not hold up the ones behind it: the start stays without a
// footprint, the hall after it is measured, and the work ends.
TEST_F(MapGen, APieceWhoseDefinitionHasNoPointsIsPassedOver) {
    objectLibraryAddDef("object_library/Omni/_Lairs/Tech/trays/Tech_start_01");
    objectLibraryAddDef("object_library/Omni/_Lairs/Tech/trays/Tech_hall_01");
    mapGenBuildSetsFromLibrary();
    vtrtest::kitCube("Tech_start_01", 4);   // no model: nothing to measure
    pieceDef("Tech_hall_01", {{0, 0, 0}, {8, 0, 0}, {8, 0, 8}}, {{4, 0, 0, 0, 0, -1}, {4, 0, 8, 0, 0, 1}});
    std::vector<int> steps;
    for (int frame = 0; frame < 6; ++frame) steps.push_back(mapGenProcessPieces());
    EXPECT_EQ(steps, (std::vector<int>{1, 1, 1, 1, 0, 0})) << "measuring ends instead of retrying it every frame";
    EXPECT_TRUE(mapGenFindSet("Tech")->pieces[0]->footprint.empty());
    EXPECT_EQ(mapGenFindSet("Tech")->pieces[1]->footprint.size(), 3u);
}

// ---- Placement

TEST_F(MapGen, ChildrenSnapToSixteen) {
    // The change comes about 7.5 past a grid line, not at 8: 7.4 goes to 0 but 7.6 to 16, and
    // 23.6, which is 7.6 past 16, goes to 32. Negative values mirror this, so -7.5 goes to -16.
    const float cases[][2] = {{23.6f, 32}, {-8.0f, -16}, {7.4f, 0}, {7.6f, 16}, {-23.6f, -32}, {0.5f, 0},
                              {15.5f, 16}, {4096, 4096}, {-7.5f, -16}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(mapGenSnapCoord(c[0]), c[1]) << c[0];
}

// The comparison ignores case but needs the code to be the end of the name. A name that also has
// the code earlier fails, as 1A_elv_1A does, and so do the three-character codes.
TEST_F(MapGen, ElevatorCodesMatchOnlyAtTheNamesEnd) {
    struct Case {
        const char* name;
        const char* code;
        bool match;
    };
    const Case cases[] = {{"Tech_elv_1A", "1A", true},   {"tech_ELV_1a", "1A", true},
                          {"Tech_elv_1A_b", "1A", false}, {"1A_elv_1A", "1A", false},
                          {"Tech_elv_10A", "10A", false}, {"Tech_elv_10B", "10B", false},
                          {"A", "1A", false}};
    for (const Case& c : cases) EXPECT_EQ(mapGenElevatorCodeMatches(c.name, c.code), c.match) << c.name;
    corridorSet(false, true);
    // Going up from floor 0 takes the piece ending in 1A, and going down from floor 1 the one
    // ending in 1B, so the two ends of a shaft share a number.
    EXPECT_STREQ(mapGenRandomElevator(true, 0, mapGenFindSet("Tech"))->name, "Tech_elv_1A");
    EXPECT_STREQ(mapGenRandomElevator(false, 1, mapGenFindSet("Tech"))->name, "Tech_elv_1B");
    // No piece in the set has a code for that floor, and the answer is null rather than some other
    // elevator.
    EXPECT_EQ(mapGenRandomElevator(true, 9, mapGenFindSet("Tech")), nullptr);
}

TEST_F(MapGen, RandomPiecesAreUniformAmongThoseThatQualify) {
    corridorSet(true);
    MapGenSet* tech = mapGenFindSet("Tech");
    crtSrand(5);
    int halls[2] = {0, 0};
    for (int i = 0; i < 3000; ++i) {
        MapGenPiece* p = mapGenRandomPiece(tech, 2, 2, kMapGenHall);
        ASSERT_NE(p, nullptr);
        // pieces[1] is Tech_hall_a, so halls[0] counts it and halls[1] counts Tech_hall_b.
        ++halls[p == tech->pieces[1] ? 0 : 1];
        // A -1 leaves that condition open. Even then starts and doors are not handed out; they
        // have to be asked for by type.
        MapGenPiece* any = mapGenRandomPiece(tech, -1, -1, -1);
        EXPECT_TRUE(any->type != kMapGenDoor && any->type != kMapGenStart);
    }
    // With even odds the spread over 3000 draws is about 27, so a margin of 150 leaves room for
    // chance but would catch a favoured piece.
    EXPECT_NEAR(halls[0], 1500, 150);
    EXPECT_EQ(mapGenRandomPiece(tech, 3, -1, -1), nullptr);
}

// The links between the two pieces have to be set before mapGenConnect, because it is given only
// the pieces and has to find out from the links which openings meet.
TEST_F(MapGen, ConnectingPutsPortalsOnEachOther) {
    corridorSet(false, true);
    MapGenSet* tech = mapGenFindSet("Tech");
    MapGenPlacedPiece parent, child;
    parent.piece = mapGenFindPiece(tech, "Tech_hall_a");   // south, north
    parent.mat[3][0] = 32;
    child.piece = mapGenFindPiece(tech, "Tech_hall_b");    // west, east
    // The child hangs on the parent's opening 1, the north one, and meets it with its own opening
    // 0, the west one.
    parent.neighbours[1] = &child;
    child.parentPortal = 0;
    child.neighbours[0] = &parent;
    mapGenConnect(&child, &parent);
    // The child's west opening sits on the parent's north one, facing it.
    Vec3 portal, dir;
    mulVecMat4(child.mat, child.piece->portalPos[0], portal);
    mulVecMat3(child.mat, child.piece->portalDir[0], dir);
    // The parent stands at x = 32 and its north opening is 16 along z, so the meeting point is
    // (32, 16). The child's centre lies another 16 beyond that, at z = 32.
    EXPECT_NEAR(portal[0], 32, 1e-4);
    EXPECT_NEAR(portal[2], 16, 1e-4);
    EXPECT_NEAR(dir[2], -1, 1e-5);
    EXPECT_NEAR(child.mat[3][0], 32, 1e-4);
    EXPECT_NEAR(child.mat[3][2], 32, 1e-4);

    // The two ends of a shaft: the other floor's area, 4096 along x and z.
    MapGenPlacedPiece up, down;
    up.piece = mapGenFindPiece(tech, "Tech_elv_1A");
    down.piece = mapGenFindPiece(tech, "Tech_elv_1B");
    up.mat[3][0] = 48;
    // Slot 1 of the upper end and slot 0 of the lower one make up the shaft. Two elevators joined
    // like this are moved apart instead of being set opening to opening.
    up.neighbours[1] = &down;
    down.neighbours[0] = &up;
    down.parentPortal = 0;
    mapGenConnect(&down, &up);
    EXPECT_FLOAT_EQ(down.mat[3][0], 48 + 4096);
    EXPECT_FLOAT_EQ(down.mat[3][2], 4096);
}

TEST_F(MapGen, FootprintsOverlap) {
    MapGenPiece square;
    square.footprint = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    MapGenPiece small;
    small.footprint = {{4, 4}, {6, 4}, {6, 6}, {4, 6}};
    struct Case {
        const char* what;
        MapGenPiece* b;
        float x, z;
        bool overlap;
    };
    const Case cases[] = {{"apart", &square, 30, 0, false},
                          {"sharing an edge: the crossing test decides", &square, 10, 0, true},
                          {"crossing", &square, 5, 5, true},
                          {"one inside the other", &small, 0, 0, true},
                          {"corner to corner", &square, 10, 10, true},
                          {"near", &square, 10.5f, 0, false}};
    // Each pair is tested both ways round: with one footprint inside the other, the answer must
    // not depend on which piece is given first.
    for (const Case& c : cases) {
        MapGenPlacedPiece a, b;
        a.piece = &square;
        b.piece = c.b;
        // Only b is moved. At x = 10 the squares share an edge and count as overlapping, while at
        // 10.5 they are clear of each other.
        b.mat[3][0] = c.x;
        b.mat[3][2] = c.z;
        EXPECT_EQ(mapGenPiecesOverlap(&a, &b), c.overlap) << c.what;
        EXPECT_EQ(mapGenPiecesOverlap(&b, &a), c.overlap) << c.what;
    }
}

// With maxDepth 1 there is no level left for a hall, so the start at depth 0 is closed by an end
// at depth 1. The printed area adds up the doubled values: 2 * 2048 = 4096.
TEST_F(MapGen, AShallowRuleGivesAStartAndEnds) {
    corridorSet();
    rules("begin Short mapset Tech maxDepth 1 maxarea 100000 end");
    mapGenLoadRules();
    crtSrand(11);
    ASSERT_NE(mapGenMakeMap("Short"), nullptr);
    const auto pieces = placed();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->piece->type, kMapGenStart);
    EXPECT_EQ(pieces[1]->piece->type, kMapGenEnd);
    EXPECT_TRUE(printed("Making a Short map with seed "));
    EXPECT_TRUE(printed("Map has area of 4096.000000\n"));
}

// Start, three halls and an end stand at depths 0 to 4. With two openings at most in a piece the
// tree is one line, so the index in placed() equals the depth.
TEST_F(MapGen, ACorridorGrowsToItsDepthWithDoorsEveryOtherLevel) {
    corridorSet(true);
    rules("begin Corridor mapset Tech minhalls 3 minDepth 3 maxDepth 4 maxarea 100000 end");
    crtSrand(3);
    ASSERT_NE(mapGenMakeMap("Corridor"), nullptr);
    const auto pieces = placed();
    ASSERT_EQ(pieces.size(), 5u);
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i]->depth, int(i));
        EXPECT_EQ(pieces[i]->doorsFlag, i % 2 == 1);
        if (i) {
            EXPECT_NE(pieces[i]->piece, pieces[i - 1]->piece) << "no piece twice in a row";
        }
        for (int k = 0; k < pieces[i]->piece->portals; ++k) EXPECT_EQ(pieces[i]->doors[k] != nullptr, i % 2 == 1);
        // Every placed piece stands on the 16 grid.
        EXPECT_FLOAT_EQ(std::fmod(pieces[i]->mat[3][0], 16.0f), 0);
        // fmod keeps the sign of its first value, so a negative multiple of 16 gives -0, which
        // still compares equal to 0.
        EXPECT_FLOAT_EQ(std::fmod(pieces[i]->mat[3][2], 16.0f), 0);
    }
    EXPECT_EQ(pieces[4]->piece->type, kMapGenEnd);
    EXPECT_TRUE(mapGenCheckOverlaps());
    // Doors of the odd levels follow their pieces in the file.
    const std::string text = vtrtest::readFile(mapGenState().lastWrittenPath);
    // The pieces at depths 1 and 3 have two openings each, which makes four door frames.
    EXPECT_EQ(count(text, "\tGroup object_library/_Lairs/Tech/trays/doors/Tech_door_frame\n"), 4u);
}

// Same rule and seed as the corridor test above, but the set has no door piece. The flag must then
// be off on odd levels too, so that nothing later expects doors there.
TEST_F(MapGen, ASetWithoutDoorsClearsTheDoorsFlag) {
    corridorSet();
    rules("begin Corridor mapset Tech minhalls 3 minDepth 3 maxDepth 4 maxarea 100000 end");
    crtSrand(3);
    ASSERT_NE(mapGenMakeMap("Corridor"), nullptr);
    for (MapGenPlacedPiece* p : placed()) {
        EXPECT_FALSE(p->doorsFlag);
        for (MapGenPlacedPiece* d : p->doors) EXPECT_EQ(d, nullptr);
    }
}

TEST_F(MapGen, ElevatorPairsJoinFloorsApart) {
    corridorSet(false, true);
    rules("begin Tower mapset Tech minhalls 2 minDepth 3 maxDepth 6 maxarea 100000 end");
    bool sawPair = false;
    // Whether a map gets an elevator depends on the seed, so seeds are tried until one does. Seeds
    // that give no map are skipped, and the test fails if none of the 59 produces a pair.
    for (uint32_t seed = 1; seed < 60 && !sawPair; ++seed) {
        crtSrand(seed);
        if (!mapGenMakeMap("Tower")) continue;
        for (MapGenPlacedPiece* p : placed()) {
            // An elevator with extentsFloor 2 is the arriving end of a pair; the checks below
            // start from the departing end.
            if (p->piece->type != kMapGenElevator || p->extentsFloor == 2) continue;
            MapGenPlacedPiece* below = p->neighbours[p->parentPortal];
            ASSERT_NE(below->piece->type, kMapGenElevator);
            // An elevator has two slots. The one at parentPortal leads back to the piece it was
            // entered from, so the other one leads to the far end of the shaft.
            MapGenPlacedPiece* arrival = p->neighbours[1 - p->parentPortal];
            ASSERT_NE(arrival, nullptr);
            EXPECT_STREQ(p->piece->name, "Tech_elv_1A");
            EXPECT_STREQ(arrival->piece->name, "Tech_elv_1B");
            EXPECT_FLOAT_EQ(arrival->mat[3][0], p->mat[3][0] + 4096);
            EXPECT_FLOAT_EQ(arrival->mat[3][2], p->mat[3][2] + 4096);
            EXPECT_EQ(arrival->floor, p->floor + 1);
            EXPECT_EQ(arrival->extentsFloor, 2);
            const std::string text = vtrtest::readFile(mapGenState().lastWrittenPath);
            // Two floors, each with a pair of markers at its corners, and a different marker name
            // for each floor.
            EXPECT_EQ(count(text, "\tGroup Omni/Extents_Marker.txt\n"), 2u);
            EXPECT_EQ(count(text, "\tGroup Omni/extents_marker_01\n"), 2u);
            sawPair = true;
        }
    }
    EXPECT_TRUE(sawPair);
}

TEST_F(MapGen, AnElevatorWithoutPortalsIsRefused) {
    // The elevator up is chosen by its name alone: one without openings cannot be joined.
    mapGenParseDefs("begin Lift piece a/Lift_start 1 start small piece a/Lift_elv_x 2 elevator small"
                    " piece a/Lift_elv_1A 0 elevator small end");
    // Tech's usual room for growth is missing here: after the start the set offers only elevators,
    // and the pair cannot be made, so the whole request ends without a map.
    rules("begin Lift mapset Lift maxDepth 3 maxarea 100 end");
    crtSrand(2);
    EXPECT_EQ(mapGenMakeMap("Lift"), nullptr);
    EXPECT_TRUE(printed("No map generated!\n"));
}

// The rule and seed are those of the corridor test above, which does produce a map, so here the
// clock alone makes the request fail.
TEST_F(MapGen, ARequestEndsAtTheTimeLimit) {
    corridorSet();
    rules("begin Corridor mapset Tech minhalls 3 minDepth 3 maxDepth 4 maxarea 100000 end");
    // Every look at the clock is two seconds later: the third piece finds the time up.
    mapGenEnvironment().nowMs = [] {
        static uint32_t now = 0;
        // Every look adds 2001 ms, so the limit is reached after a fixed number of looks, whatever
        // the speed of the machine.
        return now += 2001;
    };
    crtSrand(3);
    EXPECT_EQ(mapGenMakeMap("Corridor"), nullptr);
    EXPECT_TRUE(printed("No map generated!\n"));
}

TEST_F(MapGen, BranchesThatNeverDeepenStillEnd) {
    // Unmeasured three-way rooms (no area, no footprint) with branch 0 and no end piece: only
    // the clock and the tree's depth hold the search.
    mapGenParseDefs("begin Flat piece a/Flat_start 1 start small piece a/Flat_t 3 room small"
                    " piece a/Flat_u 3 room small end");
    rules("begin Flat mapset Flat maxDepth 64 maxarea 1 end");
    mapGenEnvironment().nowMs = [] {
        static uint32_t now = 0;
        // The time limit counts looks at the clock, one millisecond each, so the test ends after
        // the same amount of searching on a fast or a slow machine.
        return now += 1;
    };
    crtSrand(1);
    EXPECT_EQ(mapGenMakeMap("Flat"), nullptr);
}

// ---- Making and writing maps

TEST_F(MapGen, TheSameSeedWritesTheSameFileWhichLoads) {
    corridorSet(true);
    rules("begin Corridor mapset Tech minhalls 3 minDepth 3 maxDepth 4 maxarea 100000 scenefile maps/scenes/tech.txt"
          " scenefilevillains maps/scenes/tech_v.txt ambientsound Hum_01 end");
    crtSrand(21);
    ASSERT_NE(mapGenMakeMap("Corridor"), nullptr);
    const std::string path = mapGenState().lastWrittenPath;
    // The name holds the rule and the seed drawn for this map, not the 21 given to crtSrand. The
    // same crtSrand value draws the same seed and so leads to the same path.
    EXPECT_EQ(path, dir.path() + "/_R_Corridor_" + std::to_string(mapGenState().lastSeed) + ".txt");
    EXPECT_TRUE(mapGenState().mapWritten);
    const std::string first = vtrtest::readFile(path);
    EXPECT_EQ(first.rfind("Version 2\nScenefile maps/scenes/tech.txt\nDef grp1\n"
                          "\tGroup object_library/_Lairs/Tech/trays/Tech_start_01\n\t\tpos 0.000000 0.000000 0.000000\n",
                          0),
              0u);
    EXPECT_NE(first.find("\tSound Hum_01 .4 1000000000 30\n"), std::string::npos);
    const std::string tail = "Flags Ungroupable\nEnd\n\nRef grp1\nEnd\nRef grpsnd2\nEnd";
    EXPECT_EQ(first.substr(first.size() - tail.size()), tail);
    // Removed so that the second read cannot find the first map if the second write fails.
    std::remove(path.c_str());
    crtSrand(21);
    ASSERT_NE(mapGenMakeMap("Corridor"), nullptr);
    EXPECT_EQ(vtrtest::readFile(path), first);

    // The villains flag changes which scene file is named but not the seed or the path, so this
    // map replaces the earlier one.
    mapGenState().villains = true;
    crtSrand(21);
    mapGenMakeMap("Corridor");
    EXPECT_NE(vtrtest::readFile(path).find("Scenefile maps/scenes/tech_v.txt\n"), std::string::npos);

    // The map server's loader reads it from the data folder.
    vtrtest::ScopedCwd cwd{dir.path()};
    // The file layer is reset after the working folder changes, so it looks in the temp folder,
    // and again after loading, so that nothing of it carries over.
    fileResetForTests();
    std::filesystem::create_directories(dir.path() + "/maps/gen");
    std::filesystem::copy_file(path, dir.path() + "/maps/gen/generated.txt");
    GroupFile* file = groupLoadMap("maps/gen/generated.txt");
    fileResetForTests();
    ASSERT_NE(file, nullptr);
    GroupDef* grp = groupDefFind("grp1");
    ASSERT_NE(grp, nullptr);
    // The loaded file is the villains map, while the count comes from the first text. Both come
    // from the same seed, so they have the same groups.
    EXPECT_EQ(grp->count, int(count(first, "\tGroup ")) - 1) << "every piece, door and label (the sound is its own def)";
}

TEST_F(MapGen, NothingIsWrittenForAnUnknownRuleOrAPendingCheck) {
    corridorSet();
    rules("begin Corridor mapset Tech maxDepth 1 maxarea 100000 end begin Lost mapset Nowhere end");
    EXPECT_EQ(mapGenMakeMap("Unknown"), nullptr);
    EXPECT_EQ(mapGenMakeMap("Lost"), nullptr);
    // A map waiting for its manual check blocks a new one, even for a rule that is otherwise
    // usable.
    mapGenState().manualCheckPending = true;
    EXPECT_EQ(mapGenMakeMap("Corridor"), nullptr);
    EXPECT_FALSE(printed("Making a Corridor"));
    mapGenState().manualCheckPending = false;
    // A failed write does not undo the map: the root is still returned, and mapWritten and the
    // printed line tell of the failure.
    mapGenState().workingDir = dir.path() + "/no/such/folder";
    EXPECT_NE(mapGenMakeMap("Corridor"), nullptr);
    EXPECT_FALSE(mapGenState().mapWritten);
    EXPECT_TRUE(printed("Couldn't write"));
    mapGenState().lastValidation = true;
    mapGenState().workingDir = dir.path();
    // Looked up after the last mapGenMakeMap call, because loading the rules replaces them and an
    // older pointer might no longer be good.
    const MapGenRule* rule = mapGenFindRule("Corridor");
    EXPECT_EQ(mapGenMapPath(rule, 123), dir.path() + "/Valid_R_Corridor_123.txt");
}

// A hand-made tree for the labels: a start, a four-way hall, and three one-way pieces.
class MapGenLabels : public MapGen {
protected:
    // Owns the pieces that the tree's nodes point to. They are destroyed with the fixture, after
    // TearDown has reset the generator.
    std::vector<std::unique_ptr<MapGenPiece>> pieces;
    MapGenRule rule;

    // Makes a piece with no set behind it. The running number, from 1, goes into both its path and
    // the x of its encounter spot, so each piece can be told apart in the map text.
    MapGenPiece* piece(int type, int portals, double area, bool objective, bool encounter) {
        pieces.push_back(std::make_unique<MapGenPiece>());
        MapGenPiece* p = pieces.back().get();
        std::snprintf(p->path, sizeof p->path, "object_library/kit/p%zu", pieces.size());
        p->type = type;
        p->portals = portals;
        p->area = area;
        p->hasObjectiveSpawn = objective;
        p->hasEncounter = encounter;
        setVec3(p->encounterPos, float(pieces.size()), 0, 0);
        return p;
    }
    // Adds a node to the tree, or starts the tree when parent is null, in which case portal is not
    // used. A child hangs by its own slot 0, so its children take slots from 1 up; the root has
    // slot 0 free.
    MapGenPlacedPiece* attach(MapGenPlacedPiece* parent, int portal, MapGenPiece* p) {
        auto* c = new MapGenPlacedPiece;
        c->piece = p;
        c->root = parent ? parent->root : c;
        c->depth = parent ? parent->depth + 1 : 0;
        // Just the piece's own area: the areas of children attached later are not added to the
        // nodes above.
        c->subtreeArea = float(p->area);
        if (parent) {
            c->parentPortal = 0;
            c->neighbours[0] = parent;
            parent->neighbours[portal] = c;
        } else {
            mapGenState().root = c;
        }
        return c;
    }
    // The labels in file order.
    std::vector<std::string> labels() {
        // Builds the map text afresh from the present tree and rule, so a test can change the rule
        // and ask again.
        const std::string text = mapGenMapText(&rule);
        std::vector<std::string> out;
        const std::string key = "Group Omni/MissionLabels/";
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
            out.push_back(text.substr(at + key.size(), text.find('\n', at) - at - key.size()));
        return out;
    }
};

TEST_F(MapGenLabels, ThreeObjectivesAndTheRooms) {
    MapGenPlacedPiece* s = attach(nullptr, -1, piece(kMapGenStart, 1, 100, false, false));
    MapGenPlacedPiece* h = attach(s, 0, piece(kMapGenHall, 5, 100, false, true));
    attach(h, 1, piece(kMapGenRoom, 1, 160, true, true));
    attach(h, 2, piece(kMapGenRoom, 1, 200, true, true));
    attach(h, 3, piece(kMapGenEnd, 1, 150, true, true));   // smallest, but an end counts twice
    // The one dead end without an objective spawn: it can get a room label but no objective.
    attach(h, 4, piece(kMapGenRoom, 1, 170, false, true));
    rule.objectives = 3;
    rule.rooms = 5;
    // The room of the hall is taken second (the room beside it halved its claim) and, coming
    // first in the file while no room, is skipped.
    EXPECT_EQ(labels(), (std::vector<std::string>{"Mission_Objective_01", "Mission_End", "Mission_Objective_03",
                                                  "Mission_Objective_02", "Mission_Room_01", "Mission_Start",
                                                  "Mission_Room_02", "Mission_Room_03", "Mission_Room_04"}));
    // Room_04 drops out compared with the list above, and the other labels keep their order and
    // numbers.
    rule.rooms = 3;
    EXPECT_EQ(labels(), (std::vector<std::string>{"Mission_Objective_01", "Mission_End", "Mission_Objective_03",
                                                  "Mission_Objective_02", "Mission_Room_01", "Mission_Start",
                                                  "Mission_Room_02", "Mission_Room_03"}))
        << "rooms equal to objectives: only the objective pieces get rooms";
    // With both counts at 0 not even Mission_Start or Mission_End is written.
    rule.objectives = 0;
    rule.rooms = 0;
    EXPECT_TRUE(labels().empty());
}

TEST_F(MapGenLabels, RoomNumbersTakeTwoDigits) {
    MapGenPlacedPiece* s = attach(nullptr, -1, piece(kMapGenStart, 1, 100, false, false));
    // Slot 0 leads back to the start, slots 1 to 6 hold rooms and slot 7 the second hall. With
    // seven more rooms there, 13 places are ready for 13 room labels.
    MapGenPlacedPiece* h1 = attach(s, 0, piece(kMapGenHall, 8, 100, false, false));
    for (int k = 1; k < 7; ++k) attach(h1, k, piece(kMapGenRoom, 1, 100, false, true));
    MapGenPlacedPiece* h2 = attach(h1, 7, piece(kMapGenHall, 8, 900, false, false));
    for (int k = 1; k < 8; ++k) attach(h2, k, piece(kMapGenRoom, 1, 100, false, true));
    rule.rooms = 13;
    const auto got = labels();
    // Thirteen rooms and Mission_Start. The start label sits at index 1, so from index 2 on a
    // room's number equals its index.
    ASSERT_EQ(got.size(), 14u);
    EXPECT_EQ(got[0], "Mission_Room_01");
    EXPECT_EQ(got[1], "Mission_Start");
    EXPECT_EQ(got[9], "Mission_Room_09");
    EXPECT_EQ(got[10], "Mission_Room_10");
    EXPECT_EQ(got[13], "Mission_Room_13");
}

TEST_F(MapGenLabels, FloorsGetExtentsMarkers) {
    // The start and both elevators have the same 20 by 20 footprint, so the extents follow from
    // the positions alone.
    MapGenPiece* tile = piece(kMapGenStart, 1, 400, false, false);
    tile->footprint = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
    MapGenPiece* elevator = piece(kMapGenElevator, 2, 400, false, false);
    elevator->footprint = tile->footprint;
    MapGenPlacedPiece* s = attach(nullptr, -1, tile);
    MapGenPlacedPiece* up = attach(s, 0, elevator);
    up->mat[3][2] = 32;
    MapGenPlacedPiece* down = attach(up, 1, elevator);
    down->mat[3][0] = 4096;
    down->mat[3][2] = 4096 + 32;
    mapGenComputeExtents();
    EXPECT_EQ(s->extentsFloor, 1);
    EXPECT_EQ(up->extentsFloor, 0);
    EXPECT_EQ(down->extentsFloor, 2);
    // The first floor includes the departing elevator at z = 32, whose far edge is at 32 + 10 =
    // 42. On the second floor the low x is 4096 - 10 = 4086.
    EXPECT_FLOAT_EQ(s->extents[3], 42);
    EXPECT_FLOAT_EQ(down->extents[0], 4086);
    const std::string text = mapGenMapText(&rule);
    // Markers stand 25 outside the extents: -10 - 25 = -35 at the low corner, and 10 + 25 = 35 and
    // 42 + 25 = 67 at the high one. Only the low marker is turned.
    EXPECT_NE(text.find("\tGroup Omni/Extents_Marker.txt\n\t\tpos -35.000000 0 -35.000000\n"
                        "\t\trot 0 3.1415926 0\n\tEnd\n\tGroup Omni/Extents_Marker.txt\n\t\tpos 35.000000 0 67.000000\n\tEnd\n"),
              std::string::npos);
    // The same margin on the second floor: 4086 - 25 = 4061 in x, and 4128 - 10 - 25 = 4093 in z.
    EXPECT_NE(text.find("\tGroup Omni/extents_marker_01\n\t\tpos 4061.000000 0 4093.000000\n"), std::string::npos);
}

}  // namespace
