// Map files: the grammar, loading from text and from our cache, placeholders, layers and
// imports, renames and pruning, the writer and its round trip, automatic grouping and the
// crash safety of a save.
#include "world/maploader.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "anim/lodinfo.h"
#include "anim/trick.h"
#include "core/estring.h"
#include "core/nocase.h"
#include "core/stringutil.h"
#include "file/conprint.h"
#include "system/registry.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"
#include "world/autogroup.h"
#include "world/grid.h"
#include "world/grouprename.h"
#include "world/mapfixture.h"
#include "world/mapformat.h"
#include "world/mapwriter.h"

namespace {

using maptest::MapTest;
using maptest::picture;

// A map using every def keyword, with a library child, a nested group and two roots.
const char kFixtureMap[] =
    "Version 2\n"
    "Scenefile scenes/Veraviri.txt\n\n"
    "Loadscreen loading/Veraviri\n\n"
    "Def grpLamp\n"
    "\tGroup Props/crate\n\t\tPos 1 0 0\n\tEnd\n"
    "\tOmni 255 200 100 25.5 Negative\n"
    "\tFlags FadeNode NoColl\n"
    "End\n\n"
    "Def grpStreet\n"
    "\tGroup grpLamp\n\t\tPos 10 0 -4\n\t\tPYR 0 90 0\n\tEnd\n"
    "\tGroup crate\n\tEnd\n"
    "\tTintColor 10 20 30   40 50 60\n"
    "\tReplaceTex 1 brick_wall\n"
    "\tAlpha 0.5\n"
    "\tType Street.fx\n"
    "\tSound bells 3.0 40 5 Exclude\n"
    "\tFog 100 10 90  1 2 3  4 5 6  0\n"
    "\tBeacon harbour 12\n"
    "\tVolume 4 10 6\n"
    "\tTexSwap brick tile 0\n"
    "\tProperty\t\"Layer\"\t\" Street \"\t0\n"
    "\tProperty\t\"Layer\"\t\"Second\"\t1\n"
    "\tSoundScript bells_night\n"
    "End\n\n"
    "Def grpEmpty\n"
    "End\n\n"
    "Ref grpStreet\n\tPos 100 0 200\nEnd\n\n"
    "Ref grpLamp\n\tPYR 0 90 0\n\tPos 5 5 5\nEnd\n\n";

// Parses straight into the text records, without the loader, so the checks see what the file says
// before defs are built: angles still in degrees, and both "Layer" properties still there, though
// a load keeps only the first.
TEST_F(MapTest, TheGrammarReadsEveryKeyword) {
    MapFileText f{};
    ASSERT_TRUE(ParserReadText(kFixtureMap, ParseMapFile, &f));
    EXPECT_EQ(f.version, 2);
    EXPECT_STREQ(f.sceneFile, "scenes/Veraviri.txt");
    ASSERT_EQ(eaSize(&f.defs), 3);
    const MapDefText* street = f.defs[1];
    EXPECT_STREQ(street->name, "grpStreet");
    ASSERT_EQ(eaSize(&street->groups), 2);
    EXPECT_EQ(street->groups[0]->pyr[1], 90);
    // TintColor's two colours lie in one array of six, so index 5 is the last number of "10 20 30
    // 40 50 60".
    EXPECT_EQ(street->tints[0]->rgb[5], 60);
    EXPECT_STREQ(street->sounds[0]->word, "Exclude");
    EXPECT_EQ(street->fogs[0]->rgb2[0], 4);
    EXPECT_EQ(eaSize(&street->properties), 2);
    const MapDefText* lamp = f.defs[0];
    EXPECT_STREQ(lamp->omnis[0]->word, "Negative");
    EXPECT_EQ(lamp->flags, kMapFlagFadeNode | kMapFlagNoColl);
    ASSERT_EQ(eaSize(&f.refs), 2);
    EXPECT_EQ(f.refs[0]->pos[2], 200);
    // The record itself is on the stack; this releases the lists and strings the parser hung on
    // it.
    StructClearFields(ParseMapFile, &f);

    MapFileText d{};
    // Also covers the other spellings: DefEnd closes a def as End does, and RootMod opens one as
    // Def does. Cubemap gives its size only, so its remaining fields must come from the defaults.
    ASSERT_TRUE(
        ParserReadText("Def grpA\n\tCubemap 128\nDefEnd\nRootMod crate\n\tLod\n\t\tFar "
                       "50\n\t\tScale 2\n\tEnd\nEnd\n",
                       ParseMapFile, &d));
    ASSERT_EQ(eaSize(&d.defs), 2) << "RootMod fills the same list, in file order";
    EXPECT_STREQ(d.defs[1]->name, "crate");
    EXPECT_EQ(d.defs[0]->cubemaps[0]->size, 128);
    EXPECT_EQ(d.defs[0]->cubemaps[0]->captureSize, kMapCubemapCaptureSize)
        << "defaults for what is left out";
    EXPECT_EQ(d.defs[0]->cubemaps[0]->time, kMapCubemapTime);
    EXPECT_EQ(d.defs[1]->lods[0]->farDist, 50);
    StructClearFields(ParseMapFile, &d);
}

// Takes the fixture map through the loader and checks what each keyword turned into on the
// finished defs, where several keywords may write the same field.
TEST_F(MapTest, LoadingBuildsDefsWithTheirFeatures) {
    writeLibrary({"crate"});
    dir.write("maps/Veraviri/Veraviri.txt", kFixtureMap);
    GroupFile* file = groupLoadMap("maps/Veraviri/Veraviri.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(groupInfo()->sceneFile, "scenes/Veraviri.txt");
    EXPECT_STREQ(groupInfo()->loadScreen, "loading/Veraviri");

    GroupDef* street = groupDefFind("grpStreet");
    ASSERT_NE(street, nullptr);
    EXPECT_EQ(street->file, file);
    EXPECT_EQ(street->soundVolume, 255) << "a volume of 3.0 stores 255";
    EXPECT_TRUE(street->stateFlags & kGroupStateSoundExclude);
    EXPECT_EQ(street->fogSpeed, 1) << "a fog speed of 0 is read as 1";
    // TintColor and Fog both write def->color. The tint's 10 20 30 / 40 50 60 is replaced by the
    // fog's 1 2 3 / 4 5 6, so [0][0] is 1 and [1][2] is 6, while the tint flag stays set.
    EXPECT_EQ(street->color[0][0], 1) << "fog after tint: the last colour writer wins";
    EXPECT_EQ(street->color[1][2], 6);
    EXPECT_TRUE(street->stateFlags & kGroupStateTint);
    EXPECT_TRUE(street->stateFlags & kGroupStateAlpha);
    EXPECT_TRUE(street->stateFlags & kGroupStateReplaceTex1);
    EXPECT_TRUE(street->stateFlags & kGroupStateFx);
    EXPECT_TRUE(street->contentFlags & kGroupContentVolume);
    EXPECT_EQ(street->visDist, 3000);
    EXPECT_STREQ(groupDefFindPropertyValue(street, "Layer"), "Street")
        << "trimmed, and the first of a name kept";
    EXPECT_EQ(eaSize(&street->texSwaps), 1);
    ASSERT_EQ(street->count, 2);
    GroupDef* crate = groupDefFind("crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(street->entries[1].def, crate);
    EXPECT_TRUE(crate->stateFlags & kGroupStateNotLoaded)
        << "a library child waits as a placeholder";
    // Loading fills the placeholder in place. The pointer must not change, because
    // street->entries[1].def already holds it.
    groupDefEnsureLoaded(crate);
    EXPECT_EQ(groupDefFind("crate"), crate);
    EXPECT_NE(crate->model, nullptr);

    GroupDef* lamp = groupDefFind("grpLamp");
    EXPECT_EQ(lamp->lightRadius, 25.5f);
    // The word Negative on the Omni line ends up as the lowest bit of the first colour's fourth
    // byte.
    EXPECT_EQ(lamp->color[0][3] & 1, 1);
    // The fade node is a small number inside editFlags, not a single bit: FadeNode is stored as 1
    // and FadeNode2 as 2, so it has to be masked and shifted before it is compared.
    EXPECT_EQ((lamp->editFlags & kGroupEditFadeNodeMask) >> kGroupEditFadeNodeShift, 1u);
    EXPECT_TRUE(lamp->contentFlags & kGroupContentNoColl);
    EXPECT_EQ(groupDefFind("grpEmpty"), nullptr)
        << "a def with neither children nor a model is dropped";

    GroupInfo* g = groupInfo();
    ASSERT_EQ(g->refCount, 2);
    EXPECT_EQ(g->refs[0]->def, street);
    // Row 3 of the matrix is the position, so [3][2] is the z of "Pos 100 0 200".
    EXPECT_FLOAT_EQ(g->refs[0]->mat[3][2], 200);
    EXPECT_NE(g->refs[0]->gridIdx, nullptr) << "filed in the world grid";
}

// Loads the text once for reference, then swaps the files underneath so that each later load can
// succeed from one source only: first the cache, then the text.
TEST_F(MapTest, ACachedMapReadsLikeItsText) {
    writeLibrary({"crate"});
    dir.write("maps/Veraviri/Veraviri.txt", kFixtureMap);
    groupLoadMap("maps/Veraviri/Veraviri.txt");
    const std::string fromText = picture();

    // Our cache of the same text, with a stale dependency file beside it.
    MapFileText rec{};
    ASSERT_TRUE(ParserReadText(kFixtureMap, ParseMapFile, &rec));
    // The empty file is there to make the geobin folders, so that the cache writer below has a
    // place for its output.
    dir.write("geobin/maps/Veraviri/Veraviri.bin", "");
    ASSERT_TRUE(ParserWriteBinaryFile(nullptr, "geobin/maps/Veraviri/Veraviri.bin", ParseMapFile,
                                      &rec, nullptr, 0));
    StructClearFields(ParseMapFile, &rec);
    dir.write("maps/Veraviri/Veraviri.txt", "Version 2\n");  // the cache alone must serve
    dir.write("geobin/maps/Veraviri/Veraviri.dep", "Version 1\n");

    // The world must be empty before the second load, or its defs would meet the first load's
    // names and be renamed. The file state is cleared because the files on disk have just been
    // replaced.
    groupResetWorld();
    fileResetForTests();
    groupLoadMap("maps/Veraviri/Veraviri.txt");
    EXPECT_EQ(picture(), fromText);
    EXPECT_TRUE(fileExists("geobin/maps/Veraviri/Veraviri.dep"))
        << "a cache read keeps the dependency file";

    // A cache of another layout is refused: the text is read and the dependency file deleted.
    dir.write("geobin/maps/Veraviri/Veraviri.bin", "QuillanS\x01\x02\x03\x04 stale");
    // The full text comes back here, since it has to serve once the cache is refused; the short
    // version left above has no defs and could not give the same picture.
    dir.write("maps/Veraviri/Veraviri.txt", kFixtureMap);
    groupResetWorld();
    fileResetForTests();
    groupLoadMap("maps/Veraviri/Veraviri.txt");
    EXPECT_EQ(picture(), fromText);
    EXPECT_FALSE(fileExists("geobin/maps/Veraviri/Veraviri.dep"));
}

// Each row gives a map path, its cache path and its root names path. A leading ./data and
// backslashes are normalised away, a path without an extension still gets .bin, only library paths
// have root names, and a path that doesn't start at maps or object_library gives empty strings.
TEST_F(MapTest, CachePaths) {
    struct Case {
        const char* path;
        const char* geobin;
        const char* rootNames;
    } cases[] = {
        {"maps/City/City.txt", "geobin/maps/City/City.bin", ""},
        {"./data\\maps\\City\\City.txt", "geobin/maps/City/City.bin", ""},
        {"object_library/Props/props.txt", "geobin/object_library/Props/props.bin",
         "object_library/Props/props.rootnames"},
        {"BACKUPS/maps/City/City.txt.3", "", ""},
        {"elsewhere/City.txt", "", ""},
        {"maps/City/noext", "geobin/maps/City/noext.bin", ""},
    };
    for (const Case& c : cases) {
        char geobin[260], roots[260], dep[260];
        groupGeobinPath(c.path, geobin, sizeof geobin);
        groupRootNamesPath(c.path, roots, sizeof roots);
        EXPECT_STREQ(geobin, c.geobin) << c.path;
        EXPECT_STREQ(roots, c.rootNames) << c.path;
        groupDependencyPath(c.path, dep, sizeof dep);
        // The dependency path is checked only where there is a cache path for it to go with.
        if (*c.geobin) {
            EXPECT_TRUE(std::strstr(dep, ".dep")) << c.path;
        }
    }
}

// The cache name replaces the file name's extension only: a dot in a folder's name stays (the
// literal rule, everything from the last '.', would cut the folder and the file's own name).
TEST_F(MapTest, ADotInAFolderIsNotTheExtension) {
    // The two paths differ only in having an extension, and both must give the same cache name:
    // with none on the file, the only dot is the one in a.b, which has to survive.
    char geobin[260], dep[260];
    for (const char* path : {"object_library/a.b/c", "object_library/a.b/c.txt"}) {
        groupGeobinPath(path, geobin, sizeof geobin);
        groupDependencyPath(path, dep, sizeof dep);
        EXPECT_STREQ(geobin, "geobin/object_library/a.b/c.bin") << path;
        EXPECT_STREQ(dep, "geobin/object_library/a.b/c.dep") << path;
    }
}

TEST_F(MapTest, PlaceholdersKeepTheirAddressWhenTheirFileLoads) {
    writeLibrary({"crate"}, "Def Veraviri_bench\n\tGroup crate\n\t\tPos 0 2 0\n\tEnd\nEnd\n");
    dir.write("maps/Bench.txt", "Version 2\nRef Veraviri_bench\n\tPos 10 0 0\nEnd\n");
    // The library file is known by the index only: the root's def is a placeholder at first.
    worldSvcSetLoader({});
    // With no loader installed nothing can fill the placeholder during the load, which is why it
    // is still empty in the checks below.
    groupLoadMap("maps/Bench.txt");
    GroupDef* bench = groupDefFind("Veraviri_bench");
    ASSERT_NE(bench, nullptr);
    EXPECT_TRUE(bench->stateFlags & kGroupStateNotLoaded);
    EXPECT_EQ(bench->count, 0);

    // Opening the root's tracker needs the def's children, and with the loader back this reads the
    // library file. The def is filled where it stands, so the root that already points at it gets
    // its one child without being linked again.
    worldSvcSetLoader(groupLoaderServices());
    DefTracker* root = groupInfo()->refs[0];
    trackerOpen(root);
    EXPECT_EQ(groupDefFind("Veraviri_bench"), bench) << "the same def object";
    EXPECT_FALSE(bench->stateFlags & kGroupStateNotLoaded);
    ASSERT_EQ(bench->count, 1);
    EXPECT_STREQ(bench->entries[0].def->name, "crate");
    EXPECT_EQ(root->count, 1);
}

// A imports B twice in different letter case and also itself, and B imports A back. The load ends
// only if files already taken are recognised, whatever their case. One ref from each file makes
// the count of 2.
TEST_F(MapTest, ImportsLoadOnceAndCyclesEnd) {
    dir.write("maps/A.txt",
              "Version 2\nImport maps/B.txt\nImport MAPS/b.TXT\nImport maps/A.txt\n"
              "Def grpA\n\tGroup grpB\n\tEnd\n\tObj Props/crate\nEnd\nRef grpA\nEnd\n");
    dir.write("maps/B.txt",
              "Version 2\nImport maps/A.txt\nDef grpB\n\tObj Props/crate\n\tVolume 2 2 2\nEnd\nRef "
              "grpB\n\tPos 9 0 0\nEnd\n");
    GroupFile* file = groupLoadMap("maps/A.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(groupInfo()->refCount, 2) << "B once, and A not again through B";
    EXPECT_EQ(groupDefFind("grpB")->file, file) << "imports load into the importing file";
}

// The second load adds to the world instead of replacing it, so its names collide with the
// first's. The child is written as some/folder/grpChild to show that the folder part is dropped
// before the name is looked up, and that a reference follows its def to the new name.
TEST_F(MapTest, LoadingTheSameMapTwiceRenamesTheSecondCopy) {
    dir.write("maps/Twice.txt",
              "Version 2\nDef grpChild\n\tObj Props/crate\nEnd\n"
              "Def grpParent\n\tGroup some/folder/grpChild\n\t\tPos 3 0 0\n\tEnd\nEnd\n"
              "Ref grpParent\nEnd\n");
    groupLoadMap("maps/Twice.txt");
    groupLoadMap("maps/Twice.txt");
    GroupInfo* g = groupInfo();
    ASSERT_EQ(g->refCount, 2);
    GroupDef* first = g->refs[0]->def;
    GroupDef* second = g->refs[1]->def;
    ASSERT_NE(first, second);
    EXPECT_STREQ(first->name, "grpParent");
    EXPECT_STRNE(second->name, "grpParent");
    EXPECT_NE(second->entries[0].def, first->entries[0].def)
        << "the copy's child is the renamed child";
    EXPECT_STRNE(second->entries[0].def->name, "grpChild");

    // The context carries what one file's renames share: its folder below object_library, without
    // the file name, and the mapping from old names to new.
    RenameContext* ctx = renameContextCreate("object_library/Props/Walls/walls.txt");
    EXPECT_STREQ(ctx->folder, "Props/Walls");
    char out[256];
    EXPECT_STREQ(groupRenameName("a/b/crate", ctx, out, sizeof out), "crate")
        << "library names stay";
    EXPECT_STREQ(groupRenameName("grpNew", ctx, out, sizeof out), "grpNew") << "no collision";
    // Kept as a string because the next call writes into the same out buffer; comparing the
    // returned pointers would compare the buffer with itself. Both slash kinds end the folder part
    // here.
    const std::string renamed = groupRenameName("x\\grpChild", ctx, out, sizeof out);
    EXPECT_NE(renamed, "grpChild");
    EXPECT_EQ(std::string(groupRenameName("GRPCHILD", ctx, out, sizeof out)), renamed)
        << "one mapping a file";
    renameContextFree(ctx);
}

// Nothing refers to a, only a refers to b, and only b to c. Removing a frees b, and removing b
// frees c, so a single pass would not get them all.
TEST_F(MapTest, PruningRemovesAnUnreferencedChainPassByPass) {
    GroupDef* c = vtrtest::kitCube("grpC&", 1);
    GroupDef* b = vtrtest::kitCube("grpB&", 1);
    GroupDef* a = vtrtest::kitCube("grpA&", 1);
    GroupDef* kept = vtrtest::kitCube("grpKept&", 1);
    GroupDef* holder = vtrtest::kitCube("grpHolder", 1);
    vtrtest::kitPlace(a, b, 0, 0, 0);
    vtrtest::kitPlace(b, c, 0, 0, 0);
    vtrtest::kitPlace(holder, kept, 0, 0, 0);
    // The count covers the whole chain. The holder has no referrer either, but its name lacks the
    // "&" of the others and it stays, which in turn keeps grpKept.
    EXPECT_EQ(groupPruneDefs(false), 3);
    for (GroupDef* d : {a, b, c})
        EXPECT_FALSE(groupDefInUse(d));
    EXPECT_TRUE(groupDefInUse(kept));
}

// Checks that the writer leaves out whatever is at its default: an identity matrix gives no text,
// a pure move only Pos, and a pure turn only PYR.
TEST_F(MapTest, WriterTransforms) {
    struct Case {
        const char* what;
        float yawDegrees;
        Vec3 pos;
        const char* text;
    } cases[] = {
        {"identity", 0, {0, 0, 0}, ""},
        {"position only", 0, {1, 0, 0}, "\t\tPos 1 0 0\n"},
        {"fractions", 0, {1.5f, -0.25f, 100}, "\t\tPos 1.5 -0.25 100\n"},
        {"a quarter turn", 90, {0, 0, 0}, "\t\tPYR 0 90 0\n"},
    };
    for (const Case& c : cases) {
        Mat4 m;
        identityMat4(m);
        // The matrix is built in radians and written in degrees, so 90 becomes about 1.5708 here
        // and must come back as a plain 90. With no turn the identity's rotation is left exact.
        if (c.yawDegrees != 0) {
            const Vec3 pyr = {0, c.yawDegrees * float(M_PI / 180), 0};
            createMat3PYR(m, pyr);
        }
        copyVec3(m[3], c.pos);
        char* text = nullptr;
        estrCreate(&text);
        // The 2 is the indent: the expected lines start with two tabs.
        groupWriteMat(&text, m, 2);
        EXPECT_STREQ(text, c.text) << c.what;
        estrDestroy(&text);
    }
}

// Compares worlds and not texts, because the writer has its own order and number format and drops
// what the load ignored; the saved file is not the fixture's text again.
TEST_F(MapTest, AWrittenWorldReadsBackEqual) {
    writeLibrary({"crate"});
    dir.write("maps/Veraviri/Veraviri.txt", kFixtureMap);
    groupLoadMap("maps/Veraviri/Veraviri.txt");
    // A placeholder has no model and would print "-" in the picture. The crate is therefore loaded
    // before both pictures are taken, so they describe the same state.
    groupDefEnsureLoaded(groupDefFind("crate"));
    const std::string before = picture();

    char* text = nullptr;
    ASSERT_GT(groupSaveAllToString(&text), 0);
    // The fixture's volume of 3.0 was stored as 255, the most it can hold, and 255 / 128 =
    // 1.9921875 is written back. Reading that gives 255 again, so later round trips are stable.
    EXPECT_NE(std::strstr(text, "\tSound bells 1.992188 40.000000 5.000000 Exclude\n"), nullptr)
        << text;
    EXPECT_NE(std::strstr(text, "\tGroup Props/crate\n\t\tPos 1 0 0\n\tEnd\n"), nullptr) << text;
    // The writer puts PYR before Pos, while the fixture has them the other way round.
    EXPECT_NE(std::strstr(text, "\tGroup grpLamp\n\t\tPYR 0 90 0\n\t\tPos 10 0 -4\n\tEnd\n"),
              nullptr)
        << text;
    EXPECT_EQ(std::strstr(text, "Def crate"), nullptr) << "library defs stay in their library";
    // The second "Layer" property was dropped on load, so it can't be in the output.
    EXPECT_EQ(std::strstr(text, "Second"), nullptr);
    dir.write("maps/Again/Again.txt", text);
    estrDestroy(&text);

    groupResetWorld();
    fileResetForTests();
    // The library index is cleared and rebuilt, as the map's "Props/crate" has to be found again
    // in an empty world.
    objectLibraryResetForTests();
    UpdateObjectLibraryBin(true);
    groupLoadMap("maps/Again/Again.txt");
    groupDefEnsureLoaded(groupDefFind("crate"));
    EXPECT_EQ(picture(), before);
}

// A root tagged with the Layer property goes to a file of its own, named from what follows the
// underscore: grp_Street gives City_layer_Street.txt. grpUnnamed has no underscore, so it falls
// back to RenameMe and an error is reported; grpPlain has no tag and stays in the map.
TEST_F(MapTest, LayersSplitIntoTheirFiles) {
    dir.write("maps/City/City.txt",
              "Version 2\n"
              "Def grp_Street\n\tObj Props/crate\n\tProperty\t\"Layer\"\t\"1\"\t0\nEnd\n"
              "Def grpUnnamed\n\tObj Props/crate\n\tProperty\t\"Layer\"\t\"1\"\t0\nEnd\n"
              "Def grpPlain\n\tObj Props/crate\nEnd\n"
              "Ref grp_Street\nEnd\nRef grpUnnamed\nEnd\nRef grpPlain\nEnd\n");
    groupLoadMap("maps/City/City.txt");
    ASSERT_EQ(groupSaveAllToPath("maps/City/City.txt") > 0, true);
    int length = 0;
    // The buffer is the caller's to free. The searches below treat it as a C string, so they rely
    // on its ending in a zero byte.
    char* map = static_cast<char*>(fileAlloc("maps/City/City.txt", &length));
    ASSERT_NE(map, nullptr);
    EXPECT_NE(std::strstr(map, "Import maps/City/City_layer_Street.txt\n"), nullptr) << map;
    EXPECT_NE(std::strstr(map, "Import maps/City/City_layer_RenameMe.txt\n"), nullptr) << map;
    // The layer's def moves out of the map file, which keeps only the Import line for it.
    EXPECT_EQ(std::strstr(map, "Def grp_Street"), nullptr);
    EXPECT_NE(std::strstr(map, "Ref grpPlain"), nullptr);
    std::free(map);
    char* layer = static_cast<char*>(fileAlloc("maps/City/City_layer_Street.txt", &length));
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(std::strstr(layer, "Def grp_Street"), nullptr);
    EXPECT_NE(std::strstr(layer, "Ref grp_Street"), nullptr);
    std::free(layer);
    EXPECT_TRUE(errors.saw("The Group grpUnnamed is tagged as a layer, but you didn't name it."));

    // Loading the map again: its own layer carries no SharedFrom; another map's import does.
    groupResetWorld();
    fileResetForTests();
    groupLoadMap("maps/City/City.txt");
    EXPECT_EQ(groupDefFindPropertyValue(groupDefFind("grp_Street"), "SharedFrom"), nullptr);
    groupResetWorld();
    dir.write("maps/Town/Town.txt", "Version 2\nImport maps/City/City_layer_Street.txt\n");
    groupLoadMap("maps/Town/Town.txt");
    EXPECT_STREQ(groupDefFindPropertyValue(groupDefFind("grp_Street"), "SharedFrom"),
                 "maps/City/City_layer_Street.txt");

    // Saving to a layer path splits nothing; an autosave splits into autosave layers.
    groupResetWorld();
    groupLoadMap("maps/City/City.txt");
    dir.write("maps/City/Flat_layer_Test.txt", "");
    EXPECT_GT(groupSaveAllToPath("maps/City/Flat_layer_Test.txt"), 0);
    int n = 0;
    char* flat = static_cast<char*>(fileAlloc("maps/City/Flat_layer_Test.txt", &n));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(std::strstr(flat, "Import"), nullptr);
    EXPECT_NE(std::strstr(flat, "Ref grp_Street"), nullptr);
    std::free(flat);
    // The autosave mark moves behind the layer's name as well, giving
    // City_layer_Street.autosave.txt, a different file from the real layer.
    EXPECT_GT(groupSaveAllToPath("maps/City/City.autosave.txt"), 0);
    EXPECT_TRUE(fileExists("maps/City/City_layer_Street.autosave.txt"));
}

TEST_F(MapTest, AFailedWriteIsReported) {
    dir.write("maps/Locked/x.txt", "");
    char* text = nullptr;
    estrCopyCString(&text, "Version 2\n");
    // A folder where the file should be: nothing can replace it.
    dir.write("maps/Locked/Blocked.txt/inner", "");
    // The function takes the address of the text because it frees it and sets the pointer to null,
    // whether the write worked or not. The caller must not use or free the text afterwards.
    EXPECT_FALSE(groupWriteTextFile("maps/Locked/Blocked.txt", &text));
    EXPECT_EQ(text, nullptr) << "the text is freed in every case";
    EXPECT_FALSE(errors.texts().empty());
    dir.write("maps/Locked/Root.txt",
              "Version 2\nDef grpA\n\tObj Props/crate\nEnd\nRef grpA\nEnd\n");
    groupLoadMap("maps/Locked/Root.txt");
    // A successful save returns the text's length, so callers test for more than 0; the failure
    // has to come through as -1 even though the text itself was built.
    EXPECT_EQ(groupSaveAllToPath("maps/Locked/Blocked.txt"), -1) << "not the text's length";
}

// A save killed at any moment leaves the old map or the new one, never a part.
TEST_F(MapTest, KilledSavesLeaveTheOldOrTheNewFile) {
    // The old map has 2000 defs and no roots. That makes it long enough for a kill to land inside
    // a save, and easy to tell from the new one, which has a Ref for each def.
    std::string old = "Version 2\n";
    for (int i = 0; i < 2000; ++i)
        old += "Def grpOld" + std::to_string(i) + "\n\tObj Props/crate\nEnd\n\n";
    dir.write("maps/Big/Big.txt", old);
    groupLoadMap("maps/Big/Big.txt");
    // Making each def a root changes the loaded world only; the file on disk still holds the old
    // text until a child saves.
    for (int i = 0; i < 2000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "grpOld%d", i);
        vtrtest::kitRoot(groupDefFind(name), float(i), 0, 0);
    }
    char* text = nullptr;
    ASSERT_GT(groupSaveAllToString(&text), 0);
    // Taken before the first fork, so it is the exact text each child will write from its copy of
    // the same world.
    const std::string fresh = text;
    estrDestroy(&text);
    // The kill comes after 20, 27, 34, 41, 48 and 55 milliseconds, so the rounds hit the save loop
    // at different points.
    for (int round = 0; round < 6; ++round) {
        const pid_t pid = fork();
        if (pid == 0) {
            // The child saves until it is killed and never leaves this loop; otherwise it would go
            // on running the tests as a second process.
            for (;;)
                groupSaveAllToPath("maps/Big/Big.txt");
        }
        usleep(useconds_t(20000 + round * 7000));
        kill(pid, SIGKILL);
        // Waiting for the child's end means no one is writing the map any more when it is read
        // below.
        waitpid(pid, nullptr, 0);
        int length = 0;
        char* now = static_cast<char*>(fileAlloc("maps/Big/Big.txt", &length));
        ASSERT_NE(now, nullptr);
        const std::string got(now, size_t(length));
        std::free(now);
        // The old text stays a valid result, since a child may be killed before its first save is
        // finished.
        EXPECT_TRUE(got == old || got == fresh)
            << "round " << round << ": " << got.size() << " bytes";
    }
}

TEST_F(MapTest, AutoGroupingFlattensAndSplits) {
    // Four small pieces under a flattenable group: one "grpa" group holding all four.
    std::string few =
        "Version 2\nDef grpPiece\n\tObj Props/crate\nEnd\n"
        "Def grpInner\n\tGroup grpPiece\n\t\tPos 1 0 0\n\tEnd\n\tGroup grpPiece\n\t\tPos 2 0 "
        "0\n\tEnd\nEnd\n"
        "Def grp_Geometry\n\tGroup grpInner\n\tEnd\n\tGroup grpPiece\n\t\tPos 3 0 0\n\tEnd\n"
        "\tGroup grpPiece\n\t\tPos 4 0 0\n\tEnd\nEnd\nRef grp_Geometry\nEnd\n";
    dir.write("maps/Few.txt", few);
    groupLoadMap("maps/Few.txt");
    GroupDef* geo = groupDefFind("grp_Geometry");
    ASSERT_NE(geo, nullptr);
    // The geometry group's own children are replaced by one automatic group. The inner group is
    // dissolved on the way: its two pieces and the two direct ones make the four counted below.
    ASSERT_EQ(geo->count, 1);
    GroupDef* top = geo->entries[0].def;
    EXPECT_TRUE(nocase::startsWith(top->name, "grpa"));
    EXPECT_TRUE(top->contentFlags & kGroupContentAutoGrouped);
    EXPECT_EQ(top->count, 4);

    // A hundred pieces over a thousand units: nested groups whose leaves satisfy a stop rule.
    groupResetWorld();
    std::string many = "Version 2\nDef grpPiece\n\tObj Props/crate\nEnd\nDef grp_Geometry\n";
    // Lays the pieces out ten by ten, 100 units apart: piece 37 goes to x = 700, z = 300, and the
    // last one to 900, 900.
    for (int i = 0; i < 100; ++i)
        many += "\tGroup grpPiece\n\t\tPos " + std::to_string((i % 10) * 100) + " 0 " +
                std::to_string((i / 10) * 100) + "\n\tEnd\n";
    many += "End\nRef grp_Geometry\nEnd\n";
    dir.write("maps/Many.txt", many);
    groupLoadMap("maps/Many.txt");
    geo = groupDefFind("grp_Geometry");
    ASSERT_EQ(geo->count, 1);
    int leaves = 0, pieces = 0;
    // A local struct with a static function, because the walk has to call itself. The totals are
    // passed along by pointer through all levels.
    struct Walk {
        static void run(const GroupDef* d, int* leaves, int* pieces) {
            // A leaf is a group without an automatic child, told by the "grpa" name prefix. In a
            // group that has one, the other children are counted as pieces at that level.
            bool leaf = true;
            for (int i = 0; i < d->count; ++i)
                if (d->entries[i].def && nocase::startsWith(d->entries[i].def->name, "grpa"))
                    leaf = false;
            if (!leaf) {
                for (int i = 0; i < d->count; ++i) {
                    const GroupDef* c = d->entries[i].def;
                    if (nocase::startsWith(c->name, "grpa"))
                        run(c, leaves, pieces);
                    else
                        ++*pieces;
                }
                return;
            }
            ++*leaves;
            *pieces += d->count;
            // Half sizes on the ground plane. A leaf may hold fewer than 5 pieces at any size, any
            // number within 8 x 8, or fewer than 20 within 64 x 64. Nine crates in a three by
            // three block are (200 + 2) / 2 = 101 wide each way, which meets none of these, so
            // such a group must have been split.
            const float hx = (d->max[0] - d->min[0]) / 2, hz = (d->max[2] - d->min[2]) / 2;
            const bool ok =
                d->count < 5 || (hx <= 8 && hz <= 8) || (d->count < 20 && hx <= 64 && hz <= 64);
            EXPECT_TRUE(ok) << d->name << " holds " << d->count << " over " << hx << " x " << hz;
        }
    };
    Walk::run(geo->entries[0].def, &leaves, &pieces);
    // Splitting must neither lose a piece nor put one into two groups.
    EXPECT_EQ(pieces, 100);
    EXPECT_GT(leaves, 1);

    // A group with a light is never flattened.
    GroupDef* lamp = vtrtest::kitCube("grpLamp", 1);
    lamp->contentFlags |= kGroupContentOmni;
    EXPECT_FALSE(groupCanFlatten(lamp));
    EXPECT_TRUE(groupCanFlatten(groupDefFind("grpPiece")) == false)
        << "volumes are not groups to flatten";
}

// Text handed over directly loads like a file, with its defs and roots in the world. Empty text
// gives null and not an empty file.
TEST_F(MapTest, MapTextFromMemory) {
    GroupFile* file = groupLoadRawMem(
        "Version 2\nDef grpA\n\tObj Props/crate\nEnd\nRef grpA\n\tPos 1 2 3\nEnd\n");
    ASSERT_NE(file, nullptr);
    ASSERT_NE(groupDefFind("grpA"), nullptr);
    EXPECT_EQ(groupInfo()->refCount, 1);
    EXPECT_EQ(groupLoadRawMem(""), nullptr);
}

TEST_F(MapTest, ResetAllRecomputesAndRefiles) {
    dir.write("maps/R.txt",
              "Version 2\nDef grpA\n\tGroup crate\n\tEnd\n\tVolume 2 2 2\nEnd\nRef grpA\nEnd\n");
    groupLoadMap("maps/R.txt");
    GroupDef* a = groupDefFind("grpA");
    const int generation = worldGrid()->generation;
    // Writing the field directly leaves the def's box as it was, and the box changes only when a
    // reset asks for it. The volume of 8 stands above the crate's top at 1, so it decides max[1].
    a->volumeSize[1] = 8;
    groupResetAll(kGroupResetBounds);
    EXPECT_FLOAT_EQ(a->max[1], 8) << "bit 4 recomputes bounds";
    EXPECT_NE(worldGrid()->generation, generation);
    EXPECT_NE(groupInfo()->refs[0]->gridIdx, nullptr) << "and files the roots again";
    a->volumeSize[1] = 20;
    // The volume is now 20, but no bounds were asked for, so the box keeps the 8 of the reset
    // before.
    groupResetAll(0);
    EXPECT_FLOAT_EQ(a->max[1], 8) << "without bit 4 the box stays";
}

}  // namespace

namespace {

// A model without geometry, for tests that need only its box, name and file. The radius is half
// the diagonal of the 2 x 2 x 2 box, and the file name is what places it in the "Props" library
// when a def is written.
Model boxModel(const char* name) {
    Model m{};
    setVec3(m.min, -1, -1, -1);
    setVec3(m.max, 1, 1, 1);
    m.radius = std::sqrt(3.f);
    m.name = name;
    m.fileName = "object_library/Props/props.geo";
    return m;
}

// The writer appends to an estring, which is copied and released here so that checks can use plain
// strings.
std::string defText(GroupDef* def) {
    char* text = nullptr;
    estrCreate(&text);
    groupWriteDef(&text, def, false);
    std::string s = text;
    estrDestroy(&text);
    return s;
}

TEST_F(MapTest, TrickFlagsAndLodComeFromTheModel) {
    Model model = boxModel("Veraviri_gate");
    TrickInfo info{};
    info.groupFlags = kGroupVisBlocker | kGroupWaterVolume | kGroupKeyLight | kGroupStackableWall;
    info.lodFar = 300;
    TrickNode trick{};
    trick.info = &info;
    model.trick = &trick;
    GroupDef* def = vtrtest::kitCube("grpGate", 1);
    def->model = &model;
    // The trick's flags don't include the occluder, so the state bit checked below can only come
    // from this property.
    groupDefSetProperty(def, "SoundOccluder", "1");
    groupSetTrickFlags(def);
    EXPECT_TRUE(def->stateFlags & kGroupStateVisBlocker);
    EXPECT_TRUE(def->stateFlags & kGroupStateWaterVolume);
    EXPECT_TRUE(def->stateFlags & kGroupStateSpecialVolume)
        << "any material volume is a special volume";
    EXPECT_TRUE(def->stateFlags & kGroupStateSoundOccluder) << "set by the property too";
    EXPECT_TRUE(def->contentFlags & kGroupContentVisTray) << "a vis blocker is a vis tray";
    EXPECT_TRUE(def->editFlags & kGroupEditKeyLight);
    EXPECT_TRUE(def->editFlags & kGroupEditStackableWall);
    EXPECT_TRUE(def->stateFlags & kGroupStateLodFromTrick);
    EXPECT_EQ(def->lodFar, 300);
    EXPECT_EQ(def->lodFarFade, 0) << "no automatic fade for a model's own distances";

    // Without trick distances the far distance is worked out and flagged automatic.
    info = TrickInfo{};
    // The trick still points at info, so clearing that struct took away its flags and distances.
    // The second call must therefore switch bits off as well as on, or the water volume would
    // stay.
    info.shadowDist = 5;
    groupSetTrickFlags(def);
    EXPECT_FALSE(def->stateFlags & (kGroupStateLodFromTrick | kGroupStateWaterVolume));
    EXPECT_TRUE(def->stateFlags & kGroupStateAutoLod);
    // Half the box's diagonal, the shadow distance of 5 and a margin of 10, times 10: (1.732 + 5 +
    // 10) * 10 is about 167.3. The fade is a quarter of that, about 41.8.
    EXPECT_FLOAT_EQ(def->lodFar, (std::sqrt(12.f) / 2 + 5 + 10) * 10);
    EXPECT_FLOAT_EQ(def->lodFarFade, def->lodFar / 4);

    // Automatic levels give near from the first, far from the last, and a model for each; a
    // reduced level draws the full model for now.
    LODInfo* bands = lodinfoCreate();
    // The two levels cover 0 to 100 and 50 to 300. The def takes near = 0 from the first and far =
    // 300 from the last, whatever lies between.
    for (float e : {0.0f, 0.5f}) {
        AutoLOD* level = autoLodCreate();
        level->allowedError = e;
        level->lodNear = e * 100;
        level->lodFar = 100 + e * 400;
        eaPush(&bands->lods, level);
    }
    model.lodInfo = bands;
    groupSetTrickFlags(def);
    EXPECT_EQ(def->lodNear, 0);
    EXPECT_EQ(def->lodFar, 300);
    ASSERT_EQ(eaSize(&def->lodModels), 2);
    EXPECT_EQ(def->lodModels[1], &model);
    // The model only borrows the levels, so it lets go of them before they are destroyed.
    model.lodInfo = nullptr;
    lodinfoDestroy(bands);

    // Without a model only the key light goes.
    def->model = nullptr;
    // Set by hand to show the contrast: without a model the vis blocker bit is left as it is, and
    // only the key light is cleared.
    def->stateFlags |= kGroupStateVisBlocker;
    groupSetTrickFlags(def);
    EXPECT_FALSE(def->editFlags & kGroupEditKeyLight);
    EXPECT_TRUE(def->stateFlags & kGroupStateVisBlocker);
}

// Walks one def through the cases that decide whether a Lod block is written: worked-out distances
// give none, distances set by hand do, and those taken from the model's trick give none again.
TEST_F(MapTest, WriterLodBlocksAndFlags) {
    Model model = boxModel("crate__hi");
    GroupDef* def = vtrtest::kitCube("grpBox", 1);
    def->model = &model;
    def->lodScale = 1;
    groupDefRecalcLod(def);  // as a load leaves it: worked-out distances
    EXPECT_TRUE(def->stateFlags & kGroupStateAutoLod);
    EXPECT_EQ(defText(def).find("Lod"), std::string::npos) << "nothing set by hand: no block";
    // With the automatic mark gone the same fields count as set by hand. The near distances are
    // still zero and so don't appear in the block.
    def->stateFlags &= ~kGroupStateAutoLod;
    def->lodFar = 120;
    def->lodFarFade = 30;
    def->lodScale = 2;
    EXPECT_NE(defText(def).find(
                  "\tLod\n\t\tFar 120.000000\n\t\tFarFade 30.000000\n\t\tScale 2.000000\n\tEnd\n"),
              std::string::npos)
        << defText(def);
    // The name is put together from the model's file folder and its own name up to the double
    // underscore, so crate__hi in object_library/Props is written as Props/crate.
    EXPECT_NE(defText(def).find("\tObj Props/crate\n"), std::string::npos)
        << "the model by its library name";
    def->stateFlags |= kGroupStateLodFromTrick;
    EXPECT_EQ(defText(def).find("Lod"), std::string::npos)
        << "the model's own distances are not written";

    // These bits live in three different flag words but share one Flags line, in the writer's
    // fixed order. The 2 in the fade node field comes out as FadeNode2.
    def->editFlags |= kGroupEditUngroupable | (2u << kGroupEditFadeNodeShift);
    def->contentFlags |= kGroupContentNoFogClip | kGroupContentNoColl;
    def->loadFlags |= kGroupLoadNoOcclusion;
    EXPECT_NE(defText(def).find("\tFlags Ungroupable FadeNode2 NoFogClip NoColl NoOcclusion\n"),
              std::string::npos);
    EXPECT_TRUE(def->stateFlags & kGroupStateUnchanged) << "written";
    // The model is on this function's stack and the def lives until TearDown resets the world, so
    // the def must drop the pointer first.
    def->model = nullptr;
}

TEST_F(MapTest, LibraryFilesSaveChildrenFirst) {
    const char* lib = "object_library/Benches/benches.txt";
    Model model = boxModel("Seat");
    // The parent is made before its child on purpose: a save in order of creation would put it
    // first, and the order check below would fail.
    GroupDef* parent = vtrtest::kitCube("Veraviri_bench", 1, lib);
    GroupDef* child = vtrtest::kitCube("Seat", 1, lib);
    child->model = &model;
    vtrtest::kitPlace(parent, child, 0, 1, 0);
    // Neither this def nor the one below may reach the file: one has a grp name, the other the "&"
    // mark.
    vtrtest::kitCube("grpLocal", 1, lib);
    vtrtest::kitCube("Veraviri_bench_2&", 1, lib);
    GroupFile* file = groupFileFind(lib);
    ASSERT_NE(file, nullptr);
    // Only files marked modified are saved, and the save clears the mark, which is why the second
    // call at the end returns 0.
    file->flags |= kGroupFileModified;
    const int size = groupSaveLibs();
    EXPECT_GT(size, 0);
    EXPECT_FALSE(file->flags & kGroupFileModified);
    int length = 0;
    char* text = static_cast<char*>(fileAlloc(lib, &length));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(length, size);
    const std::string saved = text;
    std::free(text);
    // The first "Seat" in the text must be the child's own def. If the parent came first, the
    // first hit would be its Group line, which stands after "Def Veraviri_bench".
    EXPECT_LT(saved.find("Seat"), saved.find("Def Veraviri_bench")) << saved;
    EXPECT_NE(saved.find("\tGroup Seat\n\t\tPos 0 1 0\n\tEnd\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("grpLocal"), std::string::npos);
    EXPECT_EQ(saved.find("&"), std::string::npos);
    EXPECT_EQ(groupSaveLibs(), 0) << "nothing modified any more";
    child->model = nullptr;
}

TEST_F(MapTest, ResetAllRederivesTrickFlags) {
    dir.write("maps/T.txt",
              "Version 2\nDef grpA\n\tObj Props/crate\n\tGroup crate\n\tEnd\nEnd\nRef grpA\nEnd\n");
    groupLoadMap("maps/T.txt");
    GroupDef* a = groupDefFind("grpA");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->model, nullptr);
    // The crate's model has no such trick flag, so the bit set here has no source and a fresh
    // derivation must remove it. The def needs a model for this, as one without keeps the bit.
    a->stateFlags |= kGroupStateVisBlocker;
    groupResetAll(kGroupResetTrickFlags);
    EXPECT_FALSE(a->stateFlags & kGroupStateVisBlocker)
        << "bit 1 derives the flags from the model again";
}

}  // namespace

namespace {

// At file scope because the callback below captures nothing; the test empties it before use.
std::vector<std::string> g_images;

TEST_F(MapTest, BinningMapImagesSkipsLayersSavesAndUnderscores) {
    for (const char* f :
         {"maps/City/City.txt", "maps/City/City_layer_Street.txt", "maps/_Old/Old.txt",
          "maps/City/_draft.txt", "maps/Town/Town.autosave.txt", "maps/Town/Town.txt",
          "maps/Town/notes.doc", "maps/Town/Town_audio.txt"})
        dir.write(f, "Version 2\n");
    g_images.clear();
    WorldGraphicsServices gfx;
    gfx.mapImage = [](const char* path) { g_images.emplace_back(path); };
    worldSvcSetGraphics(gfx);
    groupBinMapImages(nullptr);
    // Sorted so that the checks don't depend on the order in which the folders are walked.
    std::sort(g_images.begin(), g_images.end());
    ASSERT_EQ(g_images.size(), 2u);
    EXPECT_NE(g_images[0].find("maps/City/City.txt"), std::string::npos);
    EXPECT_NE(g_images[1].find("maps/Town/Town.txt"), std::string::npos);
    // TearDown puts back only the loader, so the callback has to be removed here or later tests
    // would still reach it.
    worldSvcSetGraphics({});
}

TEST_F(MapTest, AnAutoGroupExpandsBackIntoItsPieces) {
    dir.write("maps/Few.txt",
              "Version 2\nDef grpPiece\n\tObj Props/crate\nEnd\n"
              "Def grp_Geometry\n\tGroup grpPiece\n\t\tPos 1 0 0\n\tEnd\n\tGroup grpPiece\n\t\tPos "
              "3 0 0\n\tEnd\n"
              "End\nRef grp_Geometry\n\tPos 0 0 50\nEnd\n");
    groupLoadMap("maps/Few.txt");
    GroupDef* geo = groupDefFind("grp_Geometry");
    ASSERT_EQ(geo->count, 1);
    GroupDef* top = geo->entries[0].def;
    ASSERT_TRUE(top->contentFlags & kGroupContentAutoGrouped);
    Mat4 at;
    DefTracker* probe = groupInfo()->refs[0];
    // Joins the root's place with the group's place inside it, to get where the automatic group
    // stands in the world. Only the position is used for the new root, which is enough because
    // nothing here is turned.
    mulMat4Swapped(probe->mat, *geo->entries[0].mat, at);
    DefTracker* root = vtrtest::kitRoot(top, at[3][0], at[3][1], at[3][2]);
    // Expanding makes each piece a root of its own and leaves the group's root without a def. The
    // pieces must land where they stood before, at x = 1 and 3 and z = 50.
    groupAutoGroupExpand(root);
    EXPECT_EQ(root->def, nullptr);
    std::vector<float> xs;
    for (int i = 0; i < groupInfo()->refCount; ++i) {
        const DefTracker* r = groupInfo()->refs[i];
        // Slots may be empty after the expansion. The map's original root is still in the list
        // too, but it holds grp_Geometry and so isn't counted.
        if (r && r->def == groupDefFind("grpPiece")) {
            xs.push_back(r->mat[3][0]);
            EXPECT_NEAR(r->mat[3][2], 50, 1e-4);
        }
    }
    std::sort(xs.begin(), xs.end());
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[0], 1, 1e-4);
    EXPECT_NEAR(xs[1], 3, 1e-4);
}

}  // namespace

namespace {

TEST_F(MapTest, SavesKeepNumberedBackups) {
    dir.write("maps/K/K.txt", "Version 2\nDef grpA\n\tGroup crate\n\tEnd\nEnd\nRef grpA\nEnd\n");
    groupLoadMap("maps/K/K.txt");
    // The folder follows XDG_DATA_HOME, which SetUp points below the scratch folder.
    EXPECT_EQ(std::string(groupMapBackupFolder()), dir.path() + "/xdgdata/vtr/BACKUPS");
    ASSERT_GT(groupSaveAllToPath("maps/K/K.txt"), 0);
    ASSERT_GT(groupSaveAllToPath("maps/K/K.txt"), 0);
    // A backup keeps the map's path below the folder and adds a number, so two saves leave K.txt.1
    // and K.txt.2.
    const std::string stem = dir.path() + "/xdgdata/vtr/BACKUPS/maps/K/K.txt.";
    EXPECT_TRUE(std::filesystem::exists(stem + "1"));
    EXPECT_TRUE(std::filesystem::exists(stem + "2"));

    // Copies older than 14 days go; the setting names another folder.
    std::filesystem::last_write_time(
        stem + "1", std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 15));
    regSetAppString((dir.path() + "/elsewhere").c_str(), kMapBackupSetting);
    EXPECT_EQ(std::string(groupMapBackupFolder()), dir.path() + "/elsewhere");
    regSetAppString("", kMapBackupSetting);
    // This save removes copy 1, now 15 days old, and adds copy 3: the numbers go on from the
    // highest one and a freed number isn't taken again.
    ASSERT_GT(groupSaveAllToPath("maps/K/K.txt"), 0);
    EXPECT_FALSE(std::filesystem::exists(stem + "1"));
    EXPECT_TRUE(std::filesystem::exists(stem + "3"));
    EXPECT_FALSE(groupMapBackup("../outside.txt")) << "nothing climbs out of the folder";
}

}  // namespace
