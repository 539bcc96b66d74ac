// The library browser: menu paths and colours, palette entries, the favourites built from the
// palette folder, placing a piece with the "defload" retry, finding a piece in the menu, and
// the open-group rows with their 1,000-row bound.
#include "devtools/editlib.h"

#include <fstream>
#include <set>

#include "devtools/tklist.h"
#include "devtools/tkmenu.h"
#include "platform/fs.h"
#include "toolfixture.h"
#include "world/objlib.h"

namespace {

using tooltest::ToolTest;

// Tests the library code in three ways: text parsing and colour rules called directly, open-group
// rows made from trackers, and whole menus built from the object index. The palette parser learns
// what a piece is through a predicate, here a fixed set of three names, so parsing needs no loaded
// library. Menu tests register their pieces first and then update twice, since the first pass only
// notes them. Row tests must begin and fill the rows before a click, because a click works from
// the stored rows.
const std::set<std::string>& pieces() {
    static const std::set<std::string> s = {"brick1", "brick2", "bench"};
    return s;
}
bool isPiece(const char* name) { return pieces().count(name) > 0; }

class Library : public ToolTest {};

TEST_F(Library, PalettesListTheirPiecesUnderTheirFolders) {
    // Backslashes become slashes, the folder's trailing one adds no empty level, and tab, space
    // and line ends all separate words. "notapiece" fails the predicate and is dropped.
    const char* walls = "folder city\\walls\\\r\nbrick1\tbrick2 notapiece\n";
    const std::vector<std::string> want = {"Palettes/walls/city/walls/brick1", "Palettes/walls/city/walls/brick2"};
    EXPECT_EQ(editPaletteEntries("walls", walls, &isPiece), want);
    // The keyword ignores case, and a folder holds until the next one, with or without a trailing
    // slash. A piece before any folder has an empty folder part, hence the double slash; a keyword
    // with no name after it adds nothing.
    const struct {
        const char* text;
        std::vector<std::string> entries;
    } cases[] = {
        {"", {}},
        {"FOLDER a/ bench FoLdEr b bench", {"Palettes/p/a/bench", "Palettes/p/b/bench"}},
        {"bench", {"Palettes/p//bench"}},
        {"folder", {}},
        {"   \n\n  ", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(editPaletteEntries("p", c.text, &isPiece), c.entries) << c.text;
    // Repeats are kept as separate entries, so the same name three times reaches the limit of 2.
    EXPECT_EQ(editPaletteEntries("p", "bench bench bench", &isPiece, 2).size(), 2u) << "bounded";
}

TEST_F(Library, MenuPathsAndColoursComeFromTheLibraryFile) {
    // The leading "object_library" and the file name are dropped and only the folders between them
    // stay. With no folder between, the piece lies at the top level.
    EXPECT_EQ(editLibraryMenuPath("object_library/city/props/props.txt", "bench"), "city/props/bench");
    EXPECT_EQ(editLibraryMenuPath("object_library/props.txt", "pot"), "pot");
    MenuEntry parent, leaf, lonely;
    parent.name = "ab";   // 0 x 'a' + 1 x 'b' = 98: colour 98 % 12 = 2
    leaf.parent = &parent;
    parent.firstChild = &leaf;
    EXPECT_EQ(editLibraryColour(&leaf, nullptr), kEditLibraryColourTable[2]);
    EXPECT_EQ(editLibraryColour(&parent, nullptr), 0u) << "an entry with children keeps the default";
    EXPECT_EQ(editLibraryColour(&lonely, nullptr), 0u) << "no parent: the default";
    MenuEntry empty;
    // An empty parent name sums to 0 and so takes table entry 0. Having a parent is what leaves
    // the default colour, not the parent's name.
    leaf.parent = &empty;
    EXPECT_EQ(editLibraryColour(&leaf, nullptr), kEditLibraryColourTable[0]);
}

TEST_F(Library, PlacingAPieceNotLoadedAsksTheServerAndRetriesUntilItArrives) {
    editPlaceLibraryPiece("Veraviri_arch");
    EXPECT_TRUE(editLibraryLoading());
    EXPECT_EQ(names(), std::vector<std::string>{"defload"});
    editPlaceLibraryPiece("Veraviri_other");
    EXPECT_EQ(names().size(), 1u) << "another piece while one loads is ignored";
    // A retry before the def exists makes no gizmo and keeps the request, so the later retry can
    // still place the piece.
    editLibraryRetry();
    EXPECT_FALSE(editGizmoExists());
    vtrtest::kitCube("Veraviri_arch", 2);   // the server's answer brought the def
    editLibraryRetry();
    EXPECT_FALSE(editLibraryLoading());
    ASSERT_TRUE(editGizmoExists());
    EXPECT_EQ(editGhostCount(), 1);
    ASSERT_NE(editPlacementDef(), nullptr);
    EXPECT_STREQ(editPlacementDef()->name, "Veraviri_arch");
}

TEST_F(Library, OpenGroupRowsCarryTheirMarksAndStopAtAThousand) {
    DefTracker* root = edittest::openRoot("grp_yard", 2);
    root->flags |= kTrackerEditorOpened;
    editSelectTracker(&root->entries[1], 0, kEditSelAdd, 0);
    root->entries[0].def->contentFlags |= kGroupContentNoColl;
    editOpenGroupRowsBegin(0);
    editOpenGroupRows(0, root, 0);
    const auto& rows = editOpenRowsStored();
    ASSERT_EQ(rows.size(), 3u);
    // A leading '-' marks the open group, a trailing '*' a selected piece, and the two spaces set
    // the children one level in.
    EXPECT_EQ(rows[0].text, "-grp_yard");
    EXPECT_EQ(rows[1].text, "  grp_yard_0-NOCOLL");
    EXPECT_EQ(rows[2].text, "  grp_yard_1*");
    // A plain click adds the row's piece; a shift-click from row 0 to row 2 adds row 1 and
    // row 2 but not row 0 (an open group) or a row already selected.
    editOpenGroupRowClicked(1);
    EXPECT_EQ(editSel().count, 2);
    // Removing from the end keeps the remaining indices valid while the selection shrinks.
    for (int i = editSel().count - 1; i >= 0; --i) editSelRemoveAt(i);
    editSelectTracker(&root->entries[1], 0, kEditSelAdd, 0);
    editOpenGroupRowsBegin(0);
    editOpenGroupRows(0, root, 0);
    editState().quickplacement = 0;
    // This plain click makes row 0 the start of the range that the shift-click below extends.
    editOpenGroupRowClicked(0);
    // Empties the selection so that only the range's additions are counted. The rows are not made
    // again, so row 2 keeps its '*' and the range skips it although its piece is no longer
    // selected.
    for (int i = editSel().count - 1; i >= 0; --i) editSelRemoveAt(i);
    editState().quickplacement = 1;
    editOpenGroupRowClicked(2);
    ASSERT_EQ(editSel().count, 1) << "row 1 joins; row 2 ended in '*' when the rows were made";
    EXPECT_EQ(editSel().entries[0].tracker, &root->entries[0]);
    // The clicked row is remembered even though its piece was not added.
    EXPECT_EQ(editOpenRowLastClickedTracker(), &root->entries[1]);
    // Rows past the first visible row and past 1,000 are counted, not kept.
    GroupDef* big = vtrtest::kitCube("grp_big", 1);
    GroupDef* leafDef = vtrtest::kitCube("Veraviri_leaf", 1);
    for (int i = 0; i < 1200; ++i) vtrtest::kitPlace(big, leafDef, float(i), 0, 0);
    vtrtest::kitFinish(big);
    DefTracker* many = vtrtest::kitRoot(big, 0, 0, 0);
    trackerOpen(many);
    many->flags |= kTrackerEditorOpened;
    // The root and its 1,200 children make 1,201 rows. Starting at row 5 still leaves 1,196 to
    // keep, more than the bound, so the stored list comes out full.
    editOpenGroupRowsBegin(5);
    editOpenGroupRows(0, many, 0);
    EXPECT_EQ(editOpenRowsCounted(), 1201);
    EXPECT_EQ(int(editOpenRowsStored().size()), kEditOpenRowsMax);
}

TEST_F(Library, FindLibPieceOpensItsFoldersAndCentresIt) {
    // The library menu built from the index the world knows.
    GroupDef* bench = vtrtest::kitCube("bench", 1, "object_library/city/props/props.txt");
    DefTracker* t = vtrtest::kitRoot(bench, 0, 0, 0);
    objectLibraryAddDef("object_library/city/walls/brick1");
    objectLibraryAddDef("object_library/city/props/bench");
    objectLibraryAddDef("object_library/park/tree");
    editLibraryUpdate();   // notes the pieces
    editLibraryUpdate();   // builds the menus
    ASSERT_NE(editLibraryMenu(), nullptr);
    EXPECT_TRUE(editLibraryIsPiece("bench"));
    EditTextList* list = editLibraryMenu()->list;
    ASSERT_NE(list, nullptr);
    editSelectTracker(t, 0, kEditSelAdd, 0);
    // With no name given, the piece to find comes from the selection.
    editFindLibPiece(nullptr);
    MenuEntry* entry = menuFindByName(editLibraryMenu()->root, "bench");
    ASSERT_NE(entry, nullptr);
    // The walk starts at the piece itself, so the leaf is expected to be open as well as its
    // folders.
    for (MenuEntry* e = entry; e; e = e->parent) EXPECT_TRUE(e->isOpen) << e->name;
    EXPECT_FALSE(menuFindByName(editLibraryMenu()->root, "walls")->isOpen);
    // Rows above "bench": Library, city, walls (closed), props.
    const int want = int(4.5f * float(list->rowHeight) - float(list->height / 2));
    EXPECT_EQ(list->scroll, want);
    EXPECT_EQ(list->height, 450);
}

TEST_F(Library, TheFavouritesReadThePaletteFolder) {
    const std::string folder = ::testing::TempDir() + "vtr_palettes_b9/";
    fsMakeDir(folder.c_str());
    {
        // The block closes the stream, so the text is on disk before the library reads the folder.
        std::ofstream out(folder + "walls.txt");
        out << "folder city/walls/ brick1 brick2\n";
    }
    editSetPaletteFolder(folder.c_str());
    objectLibraryAddDef("object_library/city/walls/brick1");
    objectLibraryAddDef("object_library/city/walls/brick2");
    editLibraryUpdate();
    editLibraryUpdate();
    ASSERT_NE(editFavoritesMenu(), nullptr);
    MenuEntry* palettes = menuFindByName(editFavoritesMenu()->root, "Palettes");
    ASSERT_NE(palettes, nullptr);
    // This level is named after walls.txt. The file's own folder line adds city/walls below it, so
    // the bricks lie deeper and are found by searching downward.
    MenuEntry* walls = menuFindByName(palettes, "walls");
    ASSERT_NE(walls, nullptr);
    EXPECT_NE(menuFindByName(walls, "brick1"), nullptr);
    EXPECT_NE(menuFindByName(walls, "brick2"), nullptr);
    // The file goes first, because the folder must be empty to be removed.
    std::remove((folder + "walls.txt").c_str());
    fsRemoveEmptyDir(folder.c_str());
}

}  // namespace
