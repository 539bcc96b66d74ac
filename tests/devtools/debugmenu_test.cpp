// The debug menu: the server's tree (prefix pairs, sizes, "$$" keys, nesting), the "Local"
// group from the menu file, open states, the key profile's commands, search and bind, the
// developer-only rules, and its drawing as golden text.
#include "devtools/devfixture.h"
#include "devtools/devtoolswriter.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/cmdparse.h"
#include "app/input.h"
#include "app/keybind.h"
#include "platform/settingsstore.h"

namespace {

using devtest::DevFixture;
using devtest::MenuNode;
using devtest::world;

// Fixture for the menu tests. gtest builds a new fixture for each test, so folder_ is a fresh
// folder every time and the settings are pointed at it before a menu is loaded.
class DebugMenu : public DevFixture {
protected:
    void SetUp() override {
        DevFixture::SetUp();
        settingsSetFolders(folder_.path().c_str(), nullptr);
    }
    // TearDown runs before the members are destroyed, so the settings let go of the folder while
    // folder_ still exists.
    void TearDown() override {
        DevFixture::TearDown();
        settingsSetFolders(nullptr, nullptr);
    }
    // Sends a menu the way the server would: written to a packet, received, then read by
    // debugMenuLoad. The packet stays owned by this function, which frees it after the load. An
    // open menu is not replaced by this call.
    void load(const MenuNode& root, const std::string& motd = "") {
        Packet* p = received([&](Packet* out) { devtest::writeMenu(out, root, motd); });
        debugMenuLoad(p);
        pktFree(p);
    }
    // Past the opening: a frame after 100 ms.
    void settle() {
        // 200 ms is past the opening time, and the draw lets the menu notice it. The frame reset
        // then discards what was drawn, so later checks see just their own drawing.
        world().now += 200;
        debugMenuDraw();
        frameReset();
    }
    static int run(const char* line) { return cmdParseDefault(line); }
    static DebugMenuState& state() { return debugMenuState(); }
    static std::string shownAt(int row) {
        DebugMenuItem* item = debugMenuItemAtRow(state().root, row);
        return item ? debugMenuShownText(item) : "<none>";
    }
    static std::vector<std::string> visibleRows() {
        std::vector<std::string> out;
        for (int r = 0; r < debugMenuVisibleCount(state().root); ++r) out.push_back(shownAt(r));
        return out;
    }
    // Looks at direct children only and returns the first match, so for two items shown alike it
    // finds the earlier one. A null parent gives null, which lets lookups be chained.
    static DebugMenuItem* childNamed(DebugMenuItem* parent, const char* shown) {
        for (DebugMenuItem* c = parent ? parent->firstChild : nullptr; c; c = c->nextSibling)
            if (std::strcmp(debugMenuShownText(c), shown) == 0) return c;
        return nullptr;
    }
    vtrtest::TempDir folder_;
};

TEST_F(DebugMenu, PrefixPairsApplyToLaterItemsOfTheirListOnly) {
    load(devtest::sampleMenu());
    DebugMenuItem* root = state().root;
    ASSERT_NE(root, nullptr);
    DebugMenuItem* powers = childNamed(root, "Powers");
    ASSERT_NE(powers, nullptr);
    const struct {
        const char* shown;
        // "Before" precedes the prefix pair and stays plain. Later items get both prefixes, as in
        // "Set " with "Veraviri" and "setpower " with "1". The group "Set Nested" takes the
        // display prefix but has no command to extend.
        const char* command;
    } want[] = {{"Before", "plain"}, {"Set Veraviri", "setpower 1"}, {"Set Nested", ""}, {"Set Quillo", "setpower 2"}};
    int i = 0;
    for (DebugMenuItem* c = powers->firstChild; c; c = c->nextSibling, ++i) {
        // An ASSERT, since a fifth child would index past the end of want.
        ASSERT_LT(i, 4);
        EXPECT_STREQ(debugMenuShownText(c), want[i].shown);
        EXPECT_STREQ(c->commandText, want[i].command);
    }
    EXPECT_EQ(i, 4) << "the prefix pair is no item";
    DebugMenuItem* inner = powers->firstChild->nextSibling->nextSibling->firstChild;
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(inner->displayText, "Inner") << "a nested group's list starts with empty prefixes";
    EXPECT_STREQ(inner->commandText, "inner_cmd");
    EXPECT_STREQ(root->rolloverText, "Commands of the map server");
    EXPECT_TRUE(powers->flags & kDebugMenuItemOpen) << "received open";
}

TEST_F(DebugMenu, PacketBitsCountEachItemAndTheRootTheWholeTree) {
    Packet* out = pktCreate(__FILE__, __LINE__);
    devtest::writeMenuNode(out, devtest::sampleMenu());
    // Measured before the message string is added, because the root's size covers the tree and not
    // the text that follows it in the packet.
    const int treeBits = int(out->stream.bitLength);
    pktSendString(out, "hello");
    Packet* in = vtrtest::receivedCopy(out);
    pktFree(out);
    debugMenuLoad(in);
    pktFree(in);
    ASSERT_NE(state().root, nullptr);
    EXPECT_EQ(state().root->packetBits, treeBits);
    EXPECT_EQ(state().motdText, "hello");
    // A command of the sample: 3 flag bits, no rollover bit set, then its two strings.
    Packet* one = pktCreate(__FILE__, __LINE__);
    // Writes the same command alone into its own packet; its length is the size expected for that
    // item inside the tree.
    devtest::writeMenuNode(one, devtest::command("Before", "plain"));
    DebugMenuItem* before = childNamed(state().root, "Powers")->firstChild;
    EXPECT_EQ(before->packetBits, int(one->stream.bitLength));
    pktFree(one);
}

TEST_F(DebugMenu, HiddenKeysKeepOpenStatesApartAndKeepStateRestoresThem) {
    load(devtest::sampleMenu());
    DebugMenuItem* a = state().root->firstChild->nextSibling;
    DebugMenuItem* b = a->nextSibling;
    EXPECT_STREQ(debugMenuShownText(a), "Shared");
    EXPECT_STREQ(debugMenuShownText(b), "Shared");
    // The two items look alike, so the state key is built from the hidden key followed by the
    // parent's name. Without it, opening one would open the other on the next load.
    EXPECT_EQ(debugMenuStateKey(a), "a::Server");
    EXPECT_EQ(debugMenuStateKey(b), "b::Server");
    settle();
    // The root is row 0 and its first child starts at row 1. That child's visible count includes
    // itself and its open contents, so adding it gives the row just after them, which is item a.
    const int rowA = 1 + debugMenuVisibleCount(state().root->firstChild);
    state().selected = rowA;
    state().keyboardMoved = true;
    world().mouseX = 900;
    // Selecting a group toggles it open. The first argument 0 keeps the menu up, where 1 would
    // close it.
    EXPECT_EQ(run("debugmenu_select 0 0"), 1);
    EXPECT_TRUE(a->flags & kDebugMenuItemOpen);
    EXPECT_FALSE(b->flags & kDebugMenuItemOpen) << "the other key keeps its own state";
    // Powers closed by the user, then the menu is received again.
    state().selected = 1;
    run("debugmenu_close");
    // The tree is dropped and received again, so the states checked below must come from storage
    // outside the items.
    debugMenuClose();
    load(devtest::sampleMenu());
    EXPECT_FALSE(childNamed(state().root, "Powers")->flags & kDebugMenuItemOpen) << "stored closed beats received open";
    EXPECT_TRUE(state().root->firstChild->nextSibling->flags & kDebugMenuItemOpen);
    EXPECT_FALSE(state().root->firstChild->nextSibling->nextSibling->flags & kDebugMenuItemOpen);
}

TEST_F(DebugMenu, EnterRunsAndClosesSpaceRunsAndCounts) {
    // The command word is unknown on purpose: running it has no effect, and the test can watch the
    // menu's own bookkeeping.
    load(devtest::group("Server", {devtest::command("Quillo", "nosuch_debug_cmd")}));
    settle();
    world().mouseX = 900;
    state().selected = 1;
    state().keyboardMoved = true;
    EXPECT_EQ(run("debugmenu_select 0 0"), 1);
    DebugMenuItem* item = debugMenuItemAtRow(state().root, 1);
    EXPECT_EQ(item->executeCount, 1);
    EXPECT_EQ(state().closingTime, 0);
    EXPECT_TRUE(item->flags & kDebugMenuItemFlashing);
    EXPECT_EQ(keybindTopProfile(), debugMenuProfile()) << "the profile is back on top";
    // With 1 the menu starts to close and gives up its key profile at once, while the tree stays
    // for the closing animation. The count remains 1, as this way of running doesn't add to it.
    EXPECT_EQ(run("debugmenu_select 1 0"), 1);
    EXPECT_EQ(state().closingTime, 1);
    EXPECT_NE(keybindTopProfile(), debugMenuProfile());
    EXPECT_EQ(item->executeCount, 1);
    // Closing: held for 150 ms, gone after 300.
    world().now += 140;
    debugMenuDraw();
    EXPECT_EQ(debugMenuRect().panelLeft, 0);
    world().now += 100;
    debugMenuDraw();
    EXPECT_LT(debugMenuRect().panelLeft, 0);
    world().now += 100;
    debugMenuDraw();
    EXPECT_EQ(state().root, nullptr);
}

TEST_F(DebugMenu, MovementStopsAtBothEndsAndRepeatsWhileHeld) {
    std::vector<MenuNode> rows;
    for (int i = 0; i < 30; ++i) rows.push_back(devtest::command("Row " + std::to_string(i), "x"));
    load(devtest::group("Server", rows, true));
    settle();
    world().mouseX = 900;
    state().selected = 30;  // rows: the root, 30 commands, "Local"
    // The plus form is the key press, which makes one step, and the minus form the release.
    // Without the release the key would count as held and later repeat.
    run("+debugmenu_down");
    run("-debugmenu_down");
    EXPECT_EQ(state().selected, 31) << "down onto the last row";
    run("+debugmenu_down");
    run("-debugmenu_down");
    EXPECT_EQ(state().selected, 31) << "and no further";
    state().selected = 5;
    // A page is more than the 5 rows left above, so the selection stops at 0 and does not wrap.
    run("+debugmenu_pageup");
    run("-debugmenu_pageup");
    EXPECT_EQ(state().selected, 0);
    // Held down: a step at press, then after 200 ms one more and one for each further 30 ms.
    run("+debugmenu_down");
    EXPECT_EQ(state().selected, 1);
    world().now += 200;
    debugMenuAutoRepeat(world().now);
    EXPECT_EQ(state().selected, 1) << "not before the delay has passed";
    // This makes 261 ms since the press. The delay of 200 gives one step and the 61 ms beyond it
    // two more of 30 ms, so the selection goes from 1 to 4.
    world().now += 61;
    debugMenuAutoRepeat(world().now);
    EXPECT_EQ(state().selected, 4) << "1 + 2 further steps of 30 ms";
    run("-debugmenu_down");
    // Long enough for many repeats, so an unchanged selection proves that the release ended them.
    world().now += 500;
    debugMenuAutoRepeat(world().now);
    EXPECT_EQ(state().selected, 4);
}

TEST_F(DebugMenu, OpenCloseAndCloseParentWalkTheTree) {
    load(devtest::sampleMenu());
    settle();
    world().mouseX = 300;
    world().mouseY = 5;
    state().selected = 1;  // Powers, open
    // On a group that is already open, the command moves into it instead of changing its state.
    run("debugmenu_open");
    EXPECT_EQ(state().selected, 2) << "into its first child";
    run("debugmenu_close");
    EXPECT_EQ(state().selected, 1) << "a command steps to its parent";
    state().selected = 3;  // Set Veraviri
    run("debugmenu_closeparent");
    EXPECT_EQ(state().selected, 1);
    EXPECT_FALSE(childNamed(state().root, "Powers")->flags & kDebugMenuItemOpen);
    // The pointer is not moved at once: the row is noted here, and the next draw moves the pointer
    // and sets warpRow back to -1.
    EXPECT_EQ(state().warpRow, 1);
    debugMenuDraw();
    EXPECT_EQ(state().warpRow, -1);
    EXPECT_EQ(world().warpX, 300);
    // Row 1 has its base line at 768 - 20 - 32 = 716 from the bottom. Counted from the top, as the
    // mouse does, that is 52. The x of 300 is kept.
    EXPECT_EQ(world().warpY, 768 - (768 - 20 - 16 * 2)) << "onto the row's base line";
}

TEST_F(DebugMenu, TypingSearchesFromTheTopAndForgetsAfterTwoSeconds) {
    load(devtest::sampleMenu());
    settle();
    world().mouseX = 900;
    state().selected = 0;
    DebugMenuItem* local = childNamed(state().root, "Local");
    ASSERT_NE(local, nullptr);
    // Opened through the flag, so that the Reload item occupies a visible row and shownAt can name
    // it.
    local->flags |= kDebugMenuItemOpen;
    // The mixed case shows that the search ignores case while the typed text is kept as it was
    // entered.
    for (char c : std::string("rEl")) inpAddText(c, kInpTextChar, 0);
    debugMenuSearchAndBind(world().now);
    // Clears the typed characters, or the second call would read them again and the search would
    // not be seen to expire.
    inpClear();
    // A test for the start of the text, because the item's name goes on with the path of the menu
    // file.
    EXPECT_EQ(shownAt(state().selected).rfind("Reload", 0), 0u) << shownAt(state().selected);
    EXPECT_STREQ(state().search, "rEl");
    world().now += 2001;
    debugMenuSearchAndBind(world().now);
    EXPECT_STREQ(state().search, "");
}

TEST_F(DebugMenu, BindingNeedsDeveloperAccess) {
    load(devtest::group("Server", {devtest::command("Quillo", "say hello")}));
    settle();
    world().mouseX = 900;
    state().selected = 1;
    // Level 4 is refused and 9 accepted; a refusal leaves bindMode off without any other sign
    // checked here.
    world().access = 4;
    run("debugmenu_bind");
    EXPECT_FALSE(state().bindMode);
    world().access = 9;
    run("debugmenu_bind");
    EXPECT_TRUE(state().bindMode);
    // The first key in bind mode, with its modifier, becomes the binding instead of a search
    // letter. It ends the mode, and the menu keeps its key profile.
    inpAddText('k', kInpTextChar, kInpModCtrl);
    debugMenuSearchAndBind(world().now);
    inpClear();
    EXPECT_FALSE(state().bindMode);
    EXPECT_EQ(keybindTopProfile(), debugMenuProfile());
}

TEST_F(DebugMenu, ServerMenusBelowDeveloperAccessAreReadAndDropped) {
    world().access = 1;
    load(devtest::sampleMenu(), "motd");
    // The packet is still read at low access, but no tree is kept. The same menu loads below at
    // level 9, so access alone makes the difference.
    EXPECT_EQ(state().root, nullptr);
    EXPECT_NE(keybindTopProfile(), debugMenuProfile()) << "no keys are taken";
    world().access = 9;
    load(devtest::sampleMenu(), "motd");
    EXPECT_NE(state().root, nullptr);
}

TEST_F(DebugMenu, DamagedTreesAreRefusedWhole) {
    MenuNode deep = devtest::command("Leaf", "x");
    // One group more than the limit around the leaf is refused, and exactly the limit is accepted
    // further down, which pins the boundary from both sides.
    for (int i = 0; i < kDebugMenuDepthMax + 1; ++i) deep = devtest::group("G" + std::to_string(i), {deep});
    load(deep);
    EXPECT_EQ(state().root, nullptr) << "nesting deeper than 32";
    MenuNode fine = devtest::command("Leaf", "x");
    for (int i = 0; i < kDebugMenuDepthMax; ++i) fine = devtest::group("G" + std::to_string(i), {fine});
    load(fine);
    EXPECT_NE(state().root, nullptr);
    // Needed before the next load: an open menu stays in place when another arrives, so the root
    // would not be null at the end even if the damaged packet was refused.
    debugMenuClose();
    // Cut in the middle of a string.
    Packet* out = pktCreate(__FILE__, __LINE__);
    devtest::writeMenu(out, devtest::sampleMenu(), "");
    Packet* in = vtrtest::receivedCopy(out);
    // Shortens the received copy to half its bits. The items read before the cut must be dropped
    // too, so the root stays null.
    in->stream.bitLength = out->stream.bitLength / 2;
    pktFree(out);
    debugMenuLoad(in);
    pktFree(in);
    EXPECT_EQ(state().root, nullptr);
}

TEST_F(DebugMenu, TheLocalGroupHoldsTheReloadAndTheFileEntries) {
    // Written before the load, because the "Local" group is built from the file at that time.
    // AddCommand joins its text to the Command before it with a newline, and after End the entries
    // belong to "Local" itself again.
    std::ofstream(debugMenuFilePath()) << "Menu Veraviri\n"
                                          "  Open: 1\n"
                                          "  Command: \"Say\" \"say one\"\n"
                                          "  AddCommand: \"say two\"\n"
                                          "End\n"
                                          "Command: Top \"nosuch_top\"\n";
    load(devtest::group("Server", {devtest::command("Quillo", "x")}));
    DebugMenuItem* local = childNamed(state().root, "Local");
    ASSERT_NE(local, nullptr);
    EXPECT_FALSE(local->flags & kDebugMenuItemOpen);
    ASSERT_NE(local->firstChild, nullptr);
    EXPECT_STREQ(local->firstChild->commandText, "reloadentdebugfilemenus");
    EXPECT_EQ(std::string(local->firstChild->displayText), "Reload ^2" + debugMenuFilePath());
    DebugMenuItem* group = childNamed(local, "Veraviri");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->flags & kDebugMenuItemOpen);
    ASSERT_NE(group->firstChild, nullptr);
    EXPECT_STREQ(group->firstChild->commandText, "say one\nsay two");
    DebugMenuItem* top = childNamed(local, "Top");
    ASSERT_NE(top, nullptr);
    EXPECT_STREQ(top->commandText, "nosuch_top");
}

TEST_F(DebugMenu, WithoutTheFileLocalHoldsTheReloadOnly) {
    load(devtest::group("Server", {devtest::command("Quillo", "x")}));
    DebugMenuItem* local = childNamed(state().root, "Local");
    ASSERT_NE(local, nullptr);
    ASSERT_NE(local->firstChild, nullptr);
    // A missing file is no error: the reload entry is there with no sibling after it.
    EXPECT_EQ(local->firstChild->nextSibling, nullptr);
}

TEST_F(DebugMenu, ANewMenuWaitsUntilTheOpenOneCloses) {
    load(devtest::group("First", {devtest::command("A", "a")}));
    load(devtest::group("Second", {devtest::command("B", "b")}));
    // The second menu does not disturb the open one, so pointers into the first tree stay good
    // across such a load.
    EXPECT_STREQ(state().root->displayText, "First");
    settle();
    world().mouseX = 900;
    // Exit just starts the closing. The next load replaces the tree at once, without waiting for
    // the animation to end.
    run("debugmenu_exit");
    load(devtest::group("Second", {devtest::command("B", "b")}));
    EXPECT_STREQ(state().root->displayText, "Second") << "a closing menu gives way";
}

TEST_F(DebugMenu, CommandsRestWhileTheConsoleIsOpenOrTheMenuMoves) {
    load(devtest::sampleMenu());
    // No settle beforehand, so the menu is still opening. The result 1 means the command was
    // taken, though the selection stays at 0, and the caller has nothing left to handle.
    EXPECT_EQ(debugMenuHandleCommand("debugmenu_down 1", 0, 0), 1) << "swallowed while opening";
    EXPECT_EQ(state().selected, 0);
    settle();
    EXPECT_EQ(debugMenuHandleCommand("nosuch_menu_word", 0, 0), 0) << "unknown words fall through";
}

TEST_F(DebugMenu, TheSizeLineReadsBytesAndBits) {
    load(devtest::sampleMenu());
    settle();
    world().mouseX = 900;
    const struct {
        int bits;
        std::vector<std::string> runs;
    } cases[] = {{1000, {"125 ", "bytes"}}, {1003, {"125 ", "bytes, ", "3 ", "bits"}}};
    for (const auto& c : cases) {
        state().root->packetBits = c.bits;
        state().selected = 0;
        state().keyboardMoved = true;
        // With the last position equal to the current one the mouse counts as unmoved, so the
        // selection set above stays in force.
        state().lastMouseX = world().mouseX;
        state().lastMouseY = world().mouseY;
        frameReset();
        debugMenuDraw();
        std::vector<std::string> got;
        bool after = false;
        for (int i = 0; i < entDebugRunCount(); ++i) {
            const EntDebugRunRecord* r = entDebugRunAt(i);
            // The size line is found by its y, 755. Collecting stops at the first run on another
            // line after it, so text drawn later at the same height is not mixed in.
            if (r->y == 768 - 13) {
                after = true;
                got.push_back(r->text);
            } else if (after) {
                break;
            }
        }
        EXPECT_EQ(got, c.runs) << c.bits;
    }
}

TEST_F(DebugMenu, AnOpenMenuFrame) {
    load(devtest::sampleMenu(), "Veraviri is up");
    settle();
    // Frame, mouse and selection are fixed so that the drawing comes out the same on every run and
    // can be compared as text.
    world().frame = 4;
    world().mouseX = 900;
    state().selected = 2;
    state().keyboardMoved = true;
    state().lastMouseX = world().mouseX;
    state().lastMouseY = world().mouseY;
    debugMenuDraw();
    EXPECT_EQ(debugMenuRect().freeTop, 768 - 201);
    uitest::matchGolden(devtest::dumpFrame(), "devtools/debugmenu_open.txt");
}

TEST_F(DebugMenu, ScrollingKeepsMarginsInASmallWindow) {
    windowSetForcedSize(800, 500);
    std::vector<MenuNode> rows;
    for (int i = 0; i < 60; ++i) rows.push_back(devtest::command("Row " + std::to_string(i), "x"));
    load(devtest::group("Server", rows, true));
    settle();
    world().mouseX = 700;
    state().keyboardMoved = true;
    state().lastMouseX = world().mouseX;
    state().lastMouseY = world().mouseY;
    state().selected = 40;
    debugMenuDraw();
    // 480 usable pixels at 16 per row give 30 rows, fewer than the 62 in the list, so the menu has
    // to scroll.
    const int visible = (500 - 20) / 16;
    EXPECT_EQ(visible, 30);
    // 40 - 30 + 5 puts row 15 at the top.
    EXPECT_EQ(state().firstVisible, 40 - visible + 5) << "5 rows of margin below";
    // Row 17 is already in view with row 15 on top, but too close to the edge, so the list scrolls
    // back to 17 - 4 = 13. This depends on the draw before it.
    state().selected = 17;
    debugMenuDraw();
    EXPECT_EQ(state().firstVisible, 13) << "4 above";
}

}  // namespace
