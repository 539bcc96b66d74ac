// Menu text files: nested menus in file order, the last menu of a name, context menus built
// once, and option locks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/earray.h"
#include "costume/costumehooks.h"
#include "costume/costumekeys.h"
#include "costume/menufile.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "textparser/parserread.h"

namespace {

// Two top-level menus whose names differ only in case, for the name lookup. The tests rely on
// positions: "Secret" is child 3 of the first menu, and the second of its options in build order,
// before "Bye" in the submenu.
const char* kMenus =
    "Menu \"QuickChat\"\n"
    "{\n"
    "\tTitle \"Greetings\"\n"
    "\tOption \"Hello\" \"say Hello\"\n"
    "\tDivider\n"
    "\tLockedOption \"Secret\" \"say Zamorek\"\n"
    "\t{\n"
    "\t\tCostumeKey Zamorek Pelidune\n"
    "\t\tBadge Roreduzaro\n"
    "\t}\n"
    "\tMenu \"More\"\n"
    "\t{\n"
    "\t\tOption \"Bye\" \"say Bye\"\n"
    "\t}\n"
    "}\n"
    "Menu \"quickchat\"\n"
    "{\n"
    "\tOption \"Later\" \"say Later\"\n"
    "}\n";

// What the widget hooks recorded, in call order. The hook lambdas capture nothing, so their
// records live here, and SetUp empties them for each test.
std::vector<std::string> g_calls;
int g_created = 0;
// The state callback and its data as given to addOption, kept so that a test can ask for an
// option's state again after the menu is built.
struct Recorded {
    int (*state)(void*);
    void* data;
};
std::vector<Recorded> g_options;

// Parses kMenus afresh for each test and replaces the widgets with recorders, so a built menu can
// be checked as a list of strings. The hooks, keys and entities are global, so TearDown puts them
// all back.
class MenuFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared before parsing, so the list holds just the two menus of kMenus.
        menuFiles_Clear();
        ASSERT_TRUE(ParserReadText(kMenus, ParseMenuFileList, &g_MenuFiles));
        g_calls.clear();
        g_options.clear();
        g_created = 0;
        MenuFileWidgetHooks hooks;
        hooks.create = [] {
            ++g_created;
            // The handle is just the running count, never a real object. It starts at 1 so that no
            // menu is null, and it shows in the records: "menu More 2" is the second menu created.
            return reinterpret_cast<ContextMenu*>(uintptr_t(g_created));
        };
        // The second callback is left unnamed and is not recorded; these tests check states and
        // never choose an option.
        hooks.addOption = [](ContextMenu*, const char* text, int (*state)(void*), void (*)(void*),
                             void* data) {
            g_calls.push_back(std::string("option ") + text);
            g_options.push_back({state, data});
        };
        hooks.addDivider = [](ContextMenu*) { g_calls.push_back("divider"); };
        hooks.addTitle = [](ContextMenu*, const char* text) {
            g_calls.push_back(std::string("title ") + text);
        };
        hooks.addSubmenu = [](ContextMenu*, const char* text, ContextMenu* sub) {
            g_calls.push_back(std::string("menu ") + text + " " + std::to_string(uintptr_t(sub)));
        };
        hooks.popup = [](ContextMenu* menu, int x, int y) {
            g_calls.push_back("popup " + std::to_string(uintptr_t(menu)) + " " + std::to_string(x) +
                              "," + std::to_string(y));
        };
        menuFilesSetWidgetHooks(hooks);
    }
    void TearDown() override {
        menuFilesSetWidgetHooks(MenuFileWidgetHooks{});
        costumeSetCharacterHooks(CostumeCharacterHooks{});
        costume_ResetKeysForTests();
        menuFiles_Clear();
        entResetForTests();
    }
};

TEST_F(MenuFiles, ItemsKeepTheirKindsAndTheirFileOrder) {
    ASSERT_EQ(eaSize(&g_MenuFiles.items), 2);
    const MenuFileItem* menu = g_MenuFiles.items[0];
    EXPECT_EQ(menu->type, kMenuItemMenu);
    // A LockedOption has the same kind as a plain Option; what sets it apart is its requirements,
    // such as the two costume keys checked below.
    const int kinds[] = {kMenuItemTitle, kMenuItemOption, kMenuItemDivider, kMenuItemOption,
                         kMenuItemMenu};
    ASSERT_EQ(eaSize(&menu->children), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(menu->children[i]->type, kinds[i]) << i;
    EXPECT_STREQ(menu->children[3]->command, "say Zamorek");
    EXPECT_EQ(eaSize(&menu->children[3]->costumeKeys), 2);
    // The later of two menus of one name is found.
    EXPECT_EQ(menuFiles_Find("QUICKCHAT"), g_MenuFiles.items[1]);
    EXPECT_EQ(menuFiles_Find("Nothing"), nullptr);
}

TEST_F(MenuFiles, AContextMenuIsBuiltOnceAndLocksShowThroughItsStates) {
    MenuFileItem* menu = g_MenuFiles.items[0];
    ContextMenu* built = menuFiles_BuildContextMenu(menu);
    // The submenu is filled before it is attached, so "option Bye" comes ahead of "menu More 2".
    // Its parent was created first and has handle 1.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"title Greetings", "option Hello", "divider",
                                                 "option Secret", "option Bye", "menu More 2"}));
    // The second call returns the same handle and creates nothing, so the count stays at 2: the
    // menu and its submenu.
    EXPECT_EQ(menuFiles_BuildContextMenu(menu), built);
    EXPECT_EQ(g_created, 2);
    ASSERT_EQ(g_options.size(), 3u);
    // Options are recorded in build order: 0 is "Hello", 1 "Secret", 2 "Bye".
    const Recorded secret = g_options[1];
    EXPECT_EQ(secret.state(secret.data), kMenuOptionLocked);
    costume_AddKey("Pelidune", 0);  // one of the keys is enough
    EXPECT_EQ(secret.state(secret.data), kMenuOptionEnabled);
    // The state is worked out at each call, so taking the key away locks the option again without
    // a rebuild.
    costume_ClearKeys(0);
    EXPECT_EQ(secret.state(secret.data), kMenuOptionLocked);
    // The keys are cleared by now, so the badge alone has to open the option: keys and badges are
    // alternatives, not both required. The own player is set first, as the badge hook is asked
    // about an entity.
    entSetOwnPlayer(entCreate());
    CostumeCharacterHooks hooks;
    hooks.ownsBadge = [](const Entity*, const char* badge) {
        return std::string(badge) == "Roreduzaro";
    };
    costumeSetCharacterHooks(hooks);
    EXPECT_EQ(secret.state(secret.data), kMenuOptionEnabled);
    EXPECT_EQ(g_options[0].state(g_options[0].data), kMenuOptionEnabled);  // no requirements
}

// An unknown name returns false before any widget call. For a known one the popup comes after the
// calls that build the menu, so only the last record is compared; handle 1 is the first menu
// created in this test.
TEST_F(MenuFiles, APopupOfAnUnknownMenuShowsNothing) {
    EXPECT_FALSE(menuFiles_Popup("Nothing", 5, 6));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(menuFiles_Popup("QuickChat", 5, 6));
    EXPECT_EQ(g_calls.back(), "popup 1 5,6");
}

}  // namespace
