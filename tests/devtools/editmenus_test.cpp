// The editor's menus: quick rows for one selected piece, the "Load Recent" rows, flags shown as
// "< ON >", the custom rows of "editmenu.txt", the "Command" menu's three kinds of item, the
// recent maps and pieces, and the context menu opened through the widgets.
#include "devtools/editmenus.h"

#include "devtools/editlib.h"
#include "devtools/tkmenu.h"
#include "file/regreader.h"
#include "menufixture.h"
#include "ui/uitoolkit.h"
#include "widgets/install.h"
#include "widgets/uicontextmenu.h"

namespace {

using menutest::MenuTest;
using tooltest::script;

// Looks menu rows up by their label and asks for their state, text or action through separate
// calls that read the editor's current state. In these tests state 0 is a row that is hidden or
// not available and 3 an active one. The selection, the recent lists, the editor's switches and
// the user's file decide what the rows show. The "Command" and "Favorites" menus are trees of
// entries instead, run by a pick or by the entry's own callback. Rows once built are kept, so a
// changed custom file needs a menu reset before the next lookup.
class EditMenus : public MenuTest {};

// A missing row fails the check here and returns -1, which matches no expected state, so the
// caller fails too instead of following a null pointer.
int shown(const char* text) {
    EditMenuRow* r = editMenuFindRow(editMainMenuRows(), text);
    EXPECT_NE(r, nullptr) << text;
    return r ? editMenuItemState(r) : -1;
}

TEST_F(EditMenus, QuickRowsNeedExactlyOneSelectedPieceWithTheFeature) {
    DefTracker* root = edittest::openRoot("grpVeraviri", 2);
    GroupDef* lamp = root->entries[0].def;
    lamp->contentFlags |= kGroupContentAmbient;
    // Both pieces carry the feature, so the case with two selected can only fail on the count.
    root->entries[1].def->contentFlags |= kGroupContentAmbient;
    const struct {
        int selected;
        int state;
    } cases[] = {{0, 0}, {1, 3}, {2, 0}};
    for (const auto& c : cases) {
        // Each case has to start from an empty selection, or the pieces of the case before would
        // be counted in.
        editWaitForServer(1);
        for (int i = 0; i < c.selected; ++i) editSelectTracker(&root->entries[i], 0, kEditSelAdd, 0);
        EXPECT_EQ(shown("Set Ambient"), c.state) << c.selected;
        EXPECT_EQ(shown("Light Size"), c.state) << c.selected;
        EXPECT_EQ(shown("Fog Near Distance"), 0) << "no fog";
        EXPECT_EQ(shown("Select All Instances Of This Object"), 0) << "the cubes carry no model";
        // The open is tried in every case, but its result matters only for 0 and 2 pieces; with
        // one piece the condition is false whatever the call returns.
        EXPECT_FALSE(editMenuOpen(10, 10, true) && c.selected != 1) << "the object menu needs one piece";
    }
    EXPECT_EQ(shown("File"), 3) << "a submenu is active";
}

TEST_F(EditMenus, LoadRecentRowsPastTheListAreHidden) {
    editRecentMapsRefresh("maps\\a\\one.txt");
    editRecentMapsRefresh("maps/b/two.txt");
    editRecentMapsRefresh("maps/b/two.txt");   // present already: kept once
    std::vector<EditMenuRow>& recent = editMenuFindRow(editMainMenuRows(), "Load Recent")->submenu;
    ASSERT_EQ(recent.size(), 5u);
    // The rows count down to the oldest map: row 4 runs "loadRecent 0" and row 3 "loadRecent 1".
    // With two maps stored, rows 0 to 2 ask for indices 4 to 2, past the list. The text is the
    // file name alone, whichever slash the path uses.
    const struct {
        int row;
        int state;
        const char* text;
    } cases[] = {{0, 0, ""}, {1, 0, ""}, {2, 0, ""}, {3, 3, "two.txt"}, {4, 3, "one.txt"}};
    for (const auto& c : cases) {
        EXPECT_EQ(editMenuItemState(&recent[size_t(c.row)]), c.state) << c.row;
        EXPECT_EQ(recent[size_t(c.row)].command, "loadRecent " + std::to_string(4 - c.row));
        if (c.state) {
            EXPECT_EQ(editMenuItemText(&recent[size_t(c.row)]), c.text);
        }
    }
    // Two maps and these four make six for five places, so one.txt falls out and two.txt moves
    // down to index 0.
    for (const char* m : {"maps/3.txt", "maps/4.txt", "maps/5.txt", "maps/6.txt"}) editRecentMapsRefresh(m);
    EXPECT_EQ(editRecentMaps()->count, kEditRecentMaps);
    EXPECT_STREQ(editRecentMap(0), "maps/b/two.txt") << "a full list drops its oldest";
    EXPECT_STREQ(editRecentMap(4), "maps/6.txt");
}

TEST_F(EditMenus, AFlaggedRowShowsOnAfterOnePickAndNotAfterTwo) {
    EditMenuRow* row = editMenuFindRow(editMainMenuRows(), "Toggle No Error Check");
    ASSERT_NE(row, nullptr);
    editMenuItemRun(row);
    EXPECT_EQ(editMenuItemText(row), std::string("Toggle No Error Check") + kEditOnSuffix);
    editMenuItemRun(row);
    EXPECT_EQ(editMenuItemText(row), "Toggle No Error Check");
    // This row has its own wording for each setting instead of the suffix. The text is made at
    // each call, so setting the state directly is enough to change it.
    EditMenuRow* autosave = editMenuFindRow(editMainMenuRows(), "Autosave");
    editState().autosave = 0;
    EXPECT_EQ(editMenuItemText(autosave), "Autosave OFF...");
    editState().autosave = 1;
    EXPECT_EQ(editMenuItemText(autosave), "Autosave ON: 10m");
}

TEST_F(EditMenus, CustomRowsComeFromTheUsersFile) {
    // Quotes let a name hold spaces; a name of one word can go without them.
    EXPECT_EQ(editMenuParseCustom("Entry \"Veraviri gate\" \"setview 1\"\nEntry plain \"group 1\"\n"),
              (std::vector<std::pair<std::string, std::string>>{{"Veraviri gate", "setview 1"}, {"plain", "group 1"}}));
    EXPECT_TRUE(editMenuParseCustom("").empty());
    EXPECT_TRUE(editMenuParseCustom("Nonsense here\n").empty());
    EXPECT_EQ(editMenuFindRow(editMainMenuRows(), "Custom"), nullptr) << "no file: no Custom";
    // The lookup above built the rows while there was no file. Without this reset they would be
    // used again and the new file not seen.
    editMenusResetForTests();
    // The unnamed stream closes at the end of this statement, so the file is complete when the
    // rows are rebuilt.
    std::ofstream(dir.path() + "/editmenu.txt") << "Entry \"Veraviri gate\" \"++noerrcheck\"\n";
    EditMenuRow* custom = editMenuFindRow(editMainMenuRows(), "Custom");
    ASSERT_NE(custom, nullptr);
    ASSERT_EQ(custom->submenu.size(), 1u);
    EXPECT_EQ(&editMainMenuRows().back(), custom) << "at the end of the main menu";
    editMenuItemRun(&custom->submenu[0]);
    EXPECT_EQ(editState().noerrcheck, 1) << "the edit command handler takes it";
}

TEST_F(EditMenus, CommandMenuItemsRunTheirCommandWord) {
    Menu* m = editCommandMenuCreate();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->root->name, "Command");
    // The key hint, with its colour code and padding, is part of the entry's name, so the lookup
    // has to spell it exactly.
    MenuEntry* nosnap = menuFindByName(m->root, "nosnap     ^2f5");
    ASSERT_NE(nosnap, nullptr);
    EXPECT_EQ(nosnap->data, 2);
    // An item of type 2 flips its switch and then renames its own entry to show the result. The
    // entry stays the same object, so the pointer can be picked again.
    editCommandMenuPicked(nosnap, nullptr);
    EXPECT_EQ(editState().nosnap, 1);
    EXPECT_EQ(nosnap->name, "nosnap     ^2f5 ON");
    editCommandMenuPicked(nosnap, nullptr);
    EXPECT_EQ(editState().nosnap, 0);
    EXPECT_EQ(nosnap->name, "nosnap     ^2f5");
    MenuEntry* grid = menuFindByName(m->root, "gridsize   ^2m");
    ASSERT_NE(grid, nullptr);
    const int before = editState().gridIndex;
    editCommandMenuPicked(grid, nullptr);   // type 1: the word alone
    EXPECT_NE(editState().gridIndex, before);
    MenuEntry* hide = menuFindByName(m->root, "hideothers");
    ASSERT_NE(hide, nullptr);
    editCommandMenuPicked(hide, nullptr);   // type 0: "hideothers 1"
    EXPECT_EQ(editState().hideothers, 1);
    EXPECT_NE(menuFindByName(m->root, "autosave ON: 10m"), nullptr);
    EXPECT_NE(menuFindByName(m->root, "loadRecent"), nullptr);

    // The menu already exists, so the refresh has to add the map to it. The entry shows the file
    // name but its callback hands over the full path.
    editRecentMapsRefresh("maps/Veraviri/city.txt");
    MenuEntry* recent = menuFindByName(m->root, "city.txt");
    ASSERT_NE(recent, nullptr);
    // Set beforehand so that the 0 checked below proves the callback clears it.
    editState().load = 1;
    recent->callback(recent, nullptr);
    EXPECT_STREQ(editState().dialogPath, "maps/Veraviri/city.txt");
    EXPECT_EQ(editState().load, 0) << "it takes the path and starts no load";
}

TEST_F(EditMenus, RecentPiecesKeepTheirColourAndPlaceAgain) {
    // Only the bench gets a def, which placing it again needs; the lamp is here just for its list
    // entry and colour.
    vtrtest::kitCube("Veraviri_bench", 1);
    // The flag tells whether the colour counts: with false the 0 is ignored and ff00ff stored.
    // Colours are written in hex without leading zeros, so 0x00ff00 becomes "ff00".
    libraryRecentAdd("Veraviri_bench", 0x00ff00, true);
    libraryRecentAdd("Veraviri_lamp", 0, false);
    RecentList* list = editRecentItems();
    ASSERT_EQ(list->count, 2);
    EXPECT_STREQ(list->entries[0], "Recent/Veraviri_bench/ff00");
    EXPECT_STREQ(list->entries[1], "Recent/Veraviri_lamp/ff00ff");
    Menu* m = menuCreate(0, 0, 100, 100, "Favorites");
    editLibraryRecentFill(m);
    MenuEntry* bench = menuFindByName(m->root, "Veraviri_bench");
    MenuEntry* lamp = menuFindByName(m->root, "Veraviri_lamp");
    MenuEntry* recentLine = menuFindByName(m->root, "Recent");
    ASSERT_TRUE(bench && lamp && recentLine);
    // The list itself is oldest first; the menu turns it round.
    EXPECT_EQ(lamp->nextSibling, bench) << "newest first";
    // The stored colour moves up one byte and gets a full alpha: ff00 becomes 0x00ff00ff.
    EXPECT_EQ(editRecentColour(bench, nullptr), 0x00ff00ffu);
    EXPECT_EQ(editRecentColour(lamp, nullptr), 0xff00ffffu);
    EXPECT_EQ(editRecentColour(recentLine, nullptr), kEditRecentLineColour);
    bench->callback(bench, nullptr);
    EXPECT_EQ(list->count, 2) << "picked again: not added twice";
    ASSERT_NE(editPlacementDef(), nullptr) << "and the piece is carried for placement";
    EXPECT_STREQ(editPlacementDef()->name, "Veraviri_bench");
    menuFree(m);

    editSelectByName("Veraviri_unloaded");
    // Recorded messages add up through the test, so a single "defload" also shows that placing the
    // loaded bench asked for nothing.
    EXPECT_EQ(names(), std::vector<std::string>{"defload"}) << "a def not here is asked for";
}

TEST_F(EditMenus, TheMenusOpenAsWidgetContextMenus) {
    // The toolkit services outlive this test, so they are kept here and put back at the end.
    const UiToolkitServices saved = uiToolkitServices();
    widgetsInstallToolkit();
    contextMenuResetForTests();
    EXPECT_FALSE(editMenuOpen(50, 60, true)) << "Ctrl with nothing selected opens nothing";
    EXPECT_EQ(contextMenu_openMenu(), nullptr);
    EXPECT_TRUE(editMenuOpen(50, 60, false));
    EXPECT_NE(contextMenu_openMenu(), nullptr);
    // Closes the menu just opened, so the object menu below starts with none open.
    contextMenuResetForTests();
    DefTracker* root = edittest::openRoot("grpVeraviri", 1);
    editSelectTracker(root, 0, kEditSelAdd, 0);
    EXPECT_TRUE(editMenuOpen(50, 60, true));
    // Row 1 of the object menu shows the selected piece's name in place of a fixed label.
    EXPECT_EQ(editMenuItemText(&editObjectMenuRows()[1]), "grpVeraviri");
    EXPECT_EQ(editMenuItemState(&editObjectMenuRows()[2]), 0) << "model rows need a model";
    contextMenuResetForTests();
    uiSetToolkitServices(saved);
}

}  // namespace
