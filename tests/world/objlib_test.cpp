// The object-library index: scanning, lookups, the stored index and its rebuilds, duplicates,
// and the bounds caches.
#include "world/objlib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/child.h"
#include "textparser/parserbin.h"
#include "world/mapfixture.h"

namespace {

using maptest::MapTest;

// A scan must take in good names, skip the ones that may not be indexed, and then be able to serve
// the same answers from the stored index.
TEST_F(MapTest, TheIndexFollowsTheLibraryLines) {
    // The last three pieces carry a NUL inside, so they are built with an explicit length; a plain
    // literal would end at the NUL and lose the rest of the line.
    dir.write("object_library/Walls/walls.txt",
              "Def Veraviri_wall\nEnd\n"
              "Def   Roreduzaro_arch  \nEnd\n"
              "Def Too many_words\nEnd\n"
              "def lower_case_def\nEnd\n"
              "Def Copy_3&\nEnd\n"
              + std::string("Def \0Nulname\nEnd\n", 17) + std::string("Def Tarn_5&\0\nEnd\n", 17)
              + std::string("Def Kesh\0tail\nEnd\n", 18));
    // A leading underscore keeps a folder or a single file out of the scan, as this and the next
    // write show.
    dir.write("object_library/_Old/old.txt", "Def Stale_piece\nEnd\n");
    dir.write("object_library/Walls/_draft.txt", "Def Draft_piece\nEnd\n");
    std::remove("bin/defnames.bin");
    // Both resets are needed for a true restart: one for what is remembered about files, the other
    // for the index in memory.
    fileResetForTests();
    objectLibraryResetForTests();
    EXPECT_FALSE(UpdateObjectLibraryBin(true)) << "no stored index: rebuilt";
    // A lookup ignores case, drops leading folders and cuts "__lod2" and editor-copy endings such
    // as "_7&". "Veraviri_wall_7&" is therefore found as "Veraviri_wall", although a def line with
    // such an ending is itself never indexed. The answer names the .geo file beside the scanned
    // .txt.
    struct Case {
        const char* name;
        const char* file;  // none: not indexed
    } cases[] = {
        {"Veraviri_wall", "object_library/Walls/walls.geo"},
        {"roreduzaro_ARCH", "object_library/Walls/walls.geo"},
        {"Some/Folder/Veraviri_wall__lod2", "object_library/Walls/walls.geo"},
        {"lower_case_def", "object_library/Walls/walls.geo"},
        {"Veraviri_wall_7&", "object_library/Walls/walls.geo"},
        {"Too", nullptr},
        {"Copy_3&", nullptr},
        {"", nullptr},
        {"Nulname", nullptr},
        {"Stale_piece", nullptr},
        {"Draft_piece", nullptr},
        {"crate", "object_library/Props/props.geo"},
        {"Tarn_5&", nullptr},  // an editor copy, however it ends
        {"Kesh", "object_library/Walls/walls.geo"},  // the name ends at its NUL
    };
    for (const Case& c : cases) {
        const char* got = objectLibraryPathOf(c.name);
        if (c.file)
            EXPECT_STREQ(got, c.file) << c.name;
        else
            EXPECT_EQ(got, nullptr) << c.name;
    }
    // Every name the index holds is found by that name.
    for (int i = 0; i < objectLibraryNameCount(); ++i)
        EXPECT_NE(objectLibraryPathOf(objectLibraryNameAt(i)), nullptr) << objectLibraryNameAt(i);
    // Sorted by file, then by name.
    EXPECT_STREQ(objectLibraryNameAt(0), "crate");
    EXPECT_STREQ(objectLibraryNamePathAt(objectLibraryNameCount() - 1),
                 "object_library/Walls/walls.geo");

    // The stored index serves the next start, unless the library changed.
    objectLibraryResetForTests();
    // True means the stored index was used as it is; false means it had to be rebuilt.
    EXPECT_TRUE(UpdateObjectLibraryBin(true));
    EXPECT_STREQ(objectLibraryPathOf("Veraviri_wall"), "object_library/Walls/walls.geo");
    objectLibraryResetForTests();
    // Damage is not fatal: the broken file is replaced by a new scan, after which the names are
    // found again.
    dir.write("bin/defnames.bin", "QuillanS broken");
    fileResetForTests();
    EXPECT_FALSE(UpdateObjectLibraryBin(true)) << "a damaged index is rebuilt";
    EXPECT_STREQ(objectLibraryPathOf("Veraviri_wall"), "object_library/Walls/walls.geo");
}

// A def name in two library files ends the program, after deleting the stored index.
TEST_F(MapTest, ADuplicateInAnotherFileStops) {
    dir.write("object_library/Walls/walls.txt", "Def Veraviri_wall\nEnd\n");
    // The two names differ only in case, which still makes them duplicates because lookups ignore
    // case.
    dir.write("object_library/Other/other.txt", "Def VERAVIRI_WALL\nEnd\n");
    const std::string bin = dir.file("bin/defnames.bin");
    // The duplicate ends the whole program, so it is provoked in a child process. Coming through
    // without stopping would return 0, which the exit code check below would catch.
    vtrtest::ProcessResult r = vtrtest::runChild([] {
        std::remove("bin/defnames.bin");
        fileResetForTests();
        objectLibraryResetForTests();
        UpdateObjectLibraryBin(true);
        return 0;
    });
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE((r.out + r.err).find("dup name: "), std::string::npos) << r.out << r.err;
    EXPECT_FALSE(fileExists("bin/defnames.bin")) << "the next start rebuilds it";
}

TEST_F(MapTest, BoundsCachesCountOnlyWhenTheirChecksumMatches) {
    uint8_t block[kGroupBoundsBytes];
    for (int i = 0; i < kGroupBoundsBytes; ++i)
        block[i] = uint8_t(i * 3);
    // The entry and its name live on the stack and the list only points at them, so destroying the
    // list after the write must not free the entry.
    ObjectLibraryBoundsEntry entry{};
    char name[] = "crate";
    entry.name = name;
    std::memcpy(entry.bounds, block, sizeof block);
    ObjectLibraryBoundsEntry* list[] = {&entry};
    ObjectLibraryBoundsFile file{};
    file.entries = nullptr;
    eaPush(&file.entries, list[0]);
    char path[260];
    objectLibraryBoundsPath("object_library/Props/props.txt", path, sizeof path);
    EXPECT_STREQ(path, "geobin/object_library/Props/props.bounds");
    dir.write(path, "");
    ASSERT_TRUE(ParserWriteBinaryFile(nullptr, path, ParseObjectLibraryBounds, &file, nullptr, 0));
    eaDestroy(&file.entries);

    const void* blocks[] = {block};
    const char* names[] = {"crate"};
    const uint32_t good = objectLibraryBoundsChecksum(blocks, names, 1);
    uint8_t out[kGroupBoundsBytes] = {};
    // A wrong checksum refuses the file, yet the name is still known, so the next call succeeds
    // with bounds that were never filled. Byte 5 of the block is 15, so reading 0 proves that
    // nothing was loaded.
    EXPECT_FALSE(objectLibraryLoadBounds("object_library/Props/props.txt", good + 1));
    EXPECT_TRUE(objectLibraryGetBounds("crate", out));
    EXPECT_EQ(out[5], 0) << "a checksum that differs leaves the cached bounds untouched";
    EXPECT_TRUE(objectLibraryLoadBounds("object_library/Props/props.txt", good));
    EXPECT_TRUE(objectLibraryGetBounds("crate", out));
    EXPECT_EQ(std::memcmp(out, block, sizeof block), 0);
    // A name that is not in the index has no bounds at all, not even empty ones.
    EXPECT_FALSE(objectLibraryGetBounds("Nowhere_piece", out));

    // A placeholder of the name carries the cached bounds.
    dir.write("maps/P.txt", "Version 2\nRef crate\n\tPos 5 0 0\nEnd\n");
    // With an empty loader the library piece is not read, so the map's reference to it remains a
    // placeholder.
    worldSvcSetLoader({});
    groupLoadMap("maps/P.txt");
    GroupDef* crate = groupDefFind("crate");
    ASSERT_NE(crate, nullptr);
    // The comparison starts at the def's own address, so it relies on the bounds being the first
    // kGroupBoundsBytes bytes of a GroupDef.
    EXPECT_EQ(std::memcmp(crate, block, sizeof block), 0);
}

TEST_F(MapTest, EditorChangesToTheIndex) {
    // The argument is the folder followed by the def name, with no file name in it.
    objectLibraryAddDef("object_library/Props/Veraviri_stool");
    // Its folder's file, found without regard to case.
    EXPECT_STREQ(objectLibraryPathOf("Veraviri_stool"), "object_library/Props/props.geo");
    // The copy's name is cut to the plain one in a lookup, yet removing the plain name once leaves
    // nothing to find.
    objectLibraryAddDef("object_library/Props/Veraviri_stool_2&");
    objectLibraryRemoveDef("object_library/Props/Veraviri_stool");
    EXPECT_EQ(objectLibraryPathOf("Veraviri_stool"), nullptr);

    char root1[] = "crate", root2[] = "barrel";
    char* roots[] = {root2};
    (void)root1;
    // The list stands for all the roots the file now has: names missing from it leave the index,
    // and those in it lead to this file.
    objectLibraryUpdateFile("object_library/Props/props.geo", roots, 1);
    EXPECT_EQ(objectLibraryPathOf("crate"), nullptr) << "a root gone from the file";
    EXPECT_STREQ(objectLibraryPathOf("barrel"), "object_library/Props/props.geo");
}

}  // namespace
