// The mouse on formatted text, through the real layout and the widgets' mouse: presses and drags
// that select, presses in empty space and outside the text, clicked links under the trusted
// "cmd:" rule, hover marks, the right-click text menu, and the keyboard's line and word moves.
#include "font/smffixture.h"

#include "app/input.h"
#include "app/services.h"
#include "font/smfedit.h"
#include "font/smfselect.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uifocus.h"
#include "widgets/uimouse.h"
#include "widgets/widgetfixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using smftest::SmfFixture;
using widgettest::leftEvent;
using widgettest::mouseFrame;
using widgettest::rightEvent;

std::vector<std::string>& g_ran = smftest::ranCommands();
// Link handlers are plain functions that receive just the href, so what they saw has to come back
// through a global.
std::string g_handled;

// Runs whole frames against blocks that are really laid out. Drawing compares the mouse with the
// nodes and records what it found, and smf_Update of the following frame may be what acts on it.
// Some tests therefore need an extra frame before the result shows, and coordinates come from the
// laid-out nodes where they can.
class SmfInteract : public SmfFixture {
protected:
    void SetUp() override {
        SmfFixture::SetUp();
        smfSelectResetForTests();
        mouseResetForTests();
        contextMenuResetForTests();
        inpClear();
        g_handled.clear();
    }
    // The menu, the mouse and the selection may still refer to block_, so they are reset before
    // the base destroys it.
    void TearDown() override {
        contextMenuResetForTests();
        mouseResetForTests();
        inpClear();
        smfSelectResetForTests();
        SmfFixture::TearDown();
    }
    // One frame: the mouse as given, the selection's update, then the blocks drawn.
    void frame(int x, int y, std::vector<MouseEvent> events, bool held,
               std::initializer_list<std::pair<int, int>> keys = {}) {
        // Clearing first makes a key last for one frame. Keys and mouse events must be in place
        // before the update and the drawing, which read them.
        inpClear();
        for (auto [code, modifiers] : keys) inpAddText(code, kInpTextKey, modifiers);
        mouseFrame(x, y, std::move(events), held);
        smf_Update(1.0f / 30);
        drawAll();
    }
    // Uses the same position, size and handler as show(), so a redraw leaves the tree alone and
    // node pointers held by a test stay usable while the text is unchanged.
    void drawAll() {
        for (const Shown& s : shown_)
            smf_Display(s.block, 0, s.y, 1, 400, s.height, false, false, &defaults_, s.link);
    }
    // The block is not owned. A test that destroys a shown block has to clear shown_ before it
    // runs another frame.
    struct Shown {
        SMFBlock* block;
        float y, height;
        SmfLinkHandler link;
    };
    // Draws at once, so the tree exists and words can be looked up before the first frame. A
    // second call for the same block adds a second entry, hence the shown_.clear() in tests that
    // show it again.
    void show(SMFBlock* b, const char* text, float y = 0, float height = 100, SmfLinkHandler link = nullptr) {
        b->text = text;
        shown_.push_back({b, y, height, link});
        smf_Display(b, 0, y, 1, 400, height, false, false, &defaults_, link);
    }
    // The middle of a word node's line on screen.
    float lineY(const char* text, const Shown& s) const {
        const SMBlock* n = word(s.block->root, text);
        // Node positions are relative to their block, so the block's own y is added to get the
        // screen position.
        return s.y + n->y + n->height / 2;
    }
    std::vector<Shown> shown_;
    // Replaces the shell's command runner for the length of a test, so a clicked link is recorded
    // and not executed, and puts the old one back when destroyed.
    smftest::RecordedCommands commands_;
};

TEST_F(SmfInteract, PressPutsTheCaretAtTheNearestBoundaryAndDragExtendsIt) {
    block_->interactMode = 2;
    show(block_, "abcdef<br>ghijkl");
    const float y1 = lineY("abcdef", shown_[0]), y2 = lineY("ghijkl", shown_[0]);
    const SMBlock* second = word(block_->root, "ghijkl");
    // Boundaries of the 10-unit characters at 0, 10, 20...: 22 is nearest 20.
    frame(22, int(y1), {leftEvent(22, int(y1), kMouseDown)}, true);
    const SmfSelection* s = smfSelection();
    EXPECT_EQ(s->startBlock, block_);
    // Both ends at 2 make a caret without a range.
    EXPECT_EQ(s->startIndex, 2);
    EXPECT_EQ(s->endIndex, 2);
    EXPECT_TRUE(smf_isCurrentlyDragging());
    // Dragging over a word of the other line moves the end there; the start stays.
    frame(int(second->x) + 38, int(y2), {}, true);
    EXPECT_EQ(s->startIndex, 2);
    // The mouse is 38 units into the word; the nearest boundary is 40, four characters in.
    EXPECT_EQ(s->endIndex, second->charIndex + 4);
    EXPECT_EQ(smf_SelectedText(), "cdef ghij") << "two lines of one block joined by a space";
    EXPECT_TRUE(word(block_->root, "abcdef")->selected);
    // The button released: the drag ends and the selection stays.
    frame(int(second->x) + 58, int(y2), {leftEvent(int(second->x) + 58, int(y2), kMouseUp)}, false);
    // One more frame lets the release take effect before the state is checked.
    frame(int(second->x) + 58, int(y2), {}, false);
    EXPECT_FALSE(smf_isCurrentlyDragging());
    // The button came up 58 units into the word, nearest to index 6, but the end keeps the 4 from
    // the last frame of the drag.
    EXPECT_EQ(s->endIndex, second->charIndex + 4);
}

TEST_F(SmfInteract, DisplayOnlyTextIsNotSelected) {
    block_->interactMode = 1;
    show(block_, "abcdef");
    // The same press places a caret at 2 when interactMode is 2.
    frame(22, 10, {leftEvent(22, 10, kMouseDown)}, true);
    EXPECT_EQ(smf_FocusedBlock(), nullptr);
    EXPECT_FALSE(smf_isCurrentlyDragging());
}

TEST_F(SmfInteract, PressInEmptySpaceGoesToTheNearestNodesStartOrEnd) {
    block_->interactMode = 2;
    show(block_, "abc", 0, 100);
    const float y1 = lineY("abc", shown_[0]);
    frame(200, int(y1), {leftEvent(200, int(y1), kMouseDown)}, true);  // right of the word
    EXPECT_EQ(smf_FocusedBlock(), block_);
    // The word ends at 30 units, so a press at 200 on its line goes to the end, index 3.
    EXPECT_EQ(smf_CaretIndex(), 3);
    EXPECT_TRUE(smf_isCurrentlyDragging());
    // The first drag has to be over before the next press, otherwise that press could count as
    // part of it.
    frame(200, int(y1), {leftEvent(200, int(y1), kMouseUp)}, false);
    frame(200, int(y1), {}, false);
    // Below the only line and level with its start: the start.
    frame(1, 90, {leftEvent(1, 90, kMouseDown)}, true);
    EXPECT_EQ(smf_CaretIndex(), 0);
}

TEST_F(SmfInteract, PressOutsideAnyTextClearsTheSelection) {
    block_->interactMode = 2;
    show(block_, "abcdef");
    smf_SelectBlock(block_);
    frame(0, 0, {}, false);
    ASSERT_EQ(smf_FocusedBlock(), block_);
    // The block is 100 high, so 600 is well below it and the press belongs to no text.
    frame(300, 600, {leftEvent(300, 600, kMouseDown)}, true);
    EXPECT_EQ(smf_FocusedBlock(), nullptr);
    EXPECT_EQ(smf_SelectedText(), "");
}

TEST_F(SmfInteract, BlockedInputDuringADragClearsTheSelection) {
    block_->interactMode = 2;
    show(block_, "abcdef");
    frame(22, 10, {leftEvent(22, 10, kMouseDown)}, true);
    ASSERT_TRUE(smf_isCurrentlyDragging());
    // The steps of frame() are written out because the block has to begin between the update and
    // the drawing.
    inpClear();
    mouseFrame(40, 10, {}, true);
    smf_Update(1.0f / 30);
    uiMouseBlock = 1;  // a window is dragged over the text
    drawAll();
    // The flag is global and is lowered again before the checks, so it cannot reach later tests.
    uiMouseBlock = 0;
    EXPECT_EQ(smf_FocusedBlock(), nullptr);
    EXPECT_FALSE(smf_isCurrentlyDragging());
}

TEST_F(SmfInteract, DragAboveTheTextPutsTheCaretAtTheBlocksStart) {
    block_->interactMode = 2;
    // The block starts at 100 to leave room above it for the mouse at 20.
    show(block_, "abcdef", 100, 40);
    const float y1 = lineY("abcdef", shown_[0]);
    frame(42, int(y1), {leftEvent(42, int(y1), kMouseDown)}, true);
    ASSERT_EQ(smf_CaretIndex(), 4);
    frame(42, 20, {}, true);  // above the block: this frame's search
    frame(42, 20, {}, true);  // and the next update takes it
    EXPECT_EQ(smf_CaretIndex(), 0);
    EXPECT_EQ(smfSelection()->startIndex, 4) << "a drag extends";
    // The end now lies before the start, at 0 against 4, and the text still comes out in reading
    // order.
    EXPECT_EQ(smf_SelectedText(), "abcd");
}

TEST_F(SmfInteract, ClickedLinksFollowTheTrustedCommandRule) {
    struct Case {
        const char* name;
        int interactMode;
        bool trusted;
        SmfLinkHandler handler;
        const char* href;
        bool runs;
        const char* handled;
    };
    // Returning 1 tells the caller that the link was dealt with.
    const SmfLinkHandler own = [](const char* href) {
        g_handled = href;
        return 1;
    };
    // Without a handler, a link runs when the block is trusted, the href begins with "cmd:" and it
    // holds a single command; $$ would chain a second one. An owner's handler comes before all
    // that: it receives the whole href, prefix included, and nothing is run, even for text that is
    // not trusted.
    const Case cases[] = {
        {"trusted client text", 1, true, nullptr, "cmd:window_show help", true, ""},
        {"text from a server or player", 2, false, nullptr, "cmd:window_show help", false, ""},
        {"several commands", 1, true, nullptr, "cmd:nop$$quit", false, ""},
        {"no command prefix", 1, true, nullptr, "veraviri", false, ""},
        {"the owner's handler", 2, false, own, "cmd:quit", false, "cmd:quit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ran.clear();
        g_handled.clear();
        // The same block is shown once per case. A leftover entry would draw it again with the
        // previous case's handler.
        shown_.clear();
        smfSelectResetForTests();
        block_->interactMode = c.interactMode;
        smf_SetTrustedCommands(block_, c.trusted);
        const std::string text = std::string("see <a href='") + c.href + "'>the map</a> now";
        show(block_, text.c_str(), 0, 100, c.handler);
        const SMBlock* map = word(block_->root, "map");
        const int x = int(map->x) + 5, y = int(map->y + map->height / 2);
        frame(x, y, {leftEvent(x, y, kMouseClick)}, false);
        EXPECT_EQ(g_ran.size(), c.runs ? 1u : 0u);
        if (c.runs && !g_ran.empty()) {
            // Skips the four characters of "cmd:", as the runner gets the bare command.
            EXPECT_EQ(g_ran[0], std::string(c.href + 4));
        }
        EXPECT_EQ(g_handled, c.handled);
        // The mouse is captured in the refused cases as well, so a click on a link does not fall
        // through to whatever lies beneath it.
        EXPECT_EQ(uiMouseCaptured, 1) << "the click is the link's";
    }
    // A click beside the link runs nothing.
    g_ran.clear();
    // With trust on and a runnable command, the position of the click is the one thing left that
    // can stop it.
    smf_SetTrustedCommands(block_, true);
    shown_.clear();
    show(block_, "see <a href='cmd:nop'>the map</a> now", 0, 100);
    const SMBlock* see = word(block_->root, "see");
    frame(int(see->x) + 5, int(see->y) + 5, {leftEvent(int(see->x) + 5, int(see->y) + 5, kMouseClick)}, false);
    EXPECT_TRUE(g_ran.empty());
    EXPECT_EQ(uiMouseCaptured, 0);
}

TEST_F(SmfInteract, HoveringOneWordHoversTheWholeLink) {
    block_->interactMode = 2;
    show(block_, "see <a href='x'>the map</a> now");
    const SMBlock* the = word(block_->root, "the");
    frame(int(the->x) + 5, int(the->y) + 5, {}, false);
    // The link's hover mark lives in the data of its <a> node, apart from the marks on the words.
    // The cast relies on byRow having picked a node of that kind.
    const auto* link = static_cast<const LinkData*>(byRow(block_->root, kSmfRowA)->data);
    EXPECT_EQ(link->hovered, 1);
    EXPECT_EQ(the->hovered, 1);
    // Word marks stay individual: the mouse is on "the", so "map" has none although the link
    // around both is hovered.
    EXPECT_EQ(word(block_->root, "map")->hovered, 0);
    // This point is still inside the 400 by 100 block but away from its words, so the mark must go
    // without the mouse leaving the block.
    frame(390, 90, {}, false);
    EXPECT_EQ(link->hovered, 0);
}

TEST_F(SmfInteract, RightClickOpensTheTextMenuOnlyWithItems) {
    block_->interactMode = 3;
    show(block_, "abc");
    frame(5, 5, {rightEvent(5, 5, kMouseClick)}, false);
    EXPECT_EQ(contextMenu_openMenu(), nullptr) << "no menu items";
    // The same click now opens the menu, because the block offers something to put in it.
    block_->menuItems = 2;
    frame(5, 5, {rightEvent(5, 5, kMouseClick)}, false);
    ASSERT_EQ(contextMenu_openMenu(), smf_InitContextMenuColors());
    EXPECT_EQ(contextMenu_openMenu()->data, block_) << "the clicked block is the menu's data";
}

TEST_F(SmfInteract, LeftClickOnEditableTextPutsTheCaretAtItsEnd) {
    block_->interactMode = 3;
    show(block_, "abcdef");
    frame(12, 5, {leftEvent(12, 5, kMouseClick)}, false);
    EXPECT_EQ(smf_FocusedBlock(), block_);
    // The nearest boundary to 12 would be index 1. A completed click on editable text goes to the
    // end instead, unlike a press, which goes to the nearest boundary.
    EXPECT_EQ(smf_CaretIndex(), 6);
}

TEST_F(SmfInteract, KeyboardMovesFindTheNextPlaceAmongTheNodes) {
    SMFBlock* below = smfblock_Create();
    block_->interactMode = below->interactMode = 2;
    // The two blocks share a group and lie one above the other, at 0 and 80, so a move off the end
    // of one can land in the other.
    block_->tabGroup = below->tabGroup = "Veraviri";
    show(block_, "abc defg<br>hijklm", 0, 60);
    show(below, "nop qr", 80, 40);
    const SMBlock* second = word(block_->root, "hijklm");
    const SMBlock* defg = word(block_->root, "defg");
    struct Case {
        const char* name;
        SMFBlock* from;
        int index;
        int key, modifiers;
        SMFBlock* to;
        int expected;
    };
    // "defg" starts at 4, after three letters and a blank, and ends at 8. End from 1 therefore
    // gives 8, and Ctrl+Left from 6 goes back to 4. Down from 2 keeps the caret 20 units in, which
    // is two characters into the next line.
    const Case cases[] = {
        {"Down keeps the column", block_, 2, INP_DOWN, 0, block_, second->charIndex + 2},
        {"Up keeps the column", block_, second->charIndex + 3, INP_UP, 0, block_, 3},
        {"Home", block_, 6, INP_HOME, 0, block_, 0},
        {"End", block_, 1, INP_END, 0, block_, defg->charIndex + 4},
        {"Ctrl+Right", block_, 1, INP_RIGHT, kInpModCtrl, block_, defg->charIndex},
        {"Ctrl+Left", block_, defg->charIndex + 2, INP_LEFT, kInpModCtrl, block_, defg->charIndex},
        {"Right at the end goes to the block below", block_, block_->charCount, INP_RIGHT, 0, below, 0},
        {"Left at the start goes to the line above", below, 0, INP_LEFT, 0, block_,
         second->charIndex + 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        smf_SetSelection(c.from, c.index);
        // The mouse stays at 900, 900, clear of both blocks, so it has no part in where the caret
        // goes.
        frame(900, 900, {}, false);  // the caret is measured
        frame(900, 900, {}, false, {{c.key, c.modifiers}});
        frame(900, 900, {}, false);  // the search's target taken over
        EXPECT_EQ(smf_FocusedBlock(), c.to);
        EXPECT_EQ(smf_CaretIndex(), c.expected);
    }
    // The fixture destroys block_ alone; a block made by a test is the test's to destroy.
    smfblock_Destroy(below);
}

TEST_F(SmfInteract, TheCaretIsKeptInViewAndAKeyAsksTheOwnerToScroll) {
    block_->interactMode = 2;
    block_->scrollMode = 2;
    block_->formatMode = 1;  // one line, 200 units in a 100-unit box
    block_->text = "abcdefghijklmnopqrst";
    // Draws the block directly because it is not in shown_, so frame() does not draw it in this
    // test.
    auto draw = [&] { smf_Display(block_, 0, 0, 1, 100, 30, false, false, &defaults_, nullptr); };
    draw();
    smf_SetSelection(block_, 15);
    draw();
    // The caret is 150 units in and the box is 100 wide. Shifting by -75 puts it at 75, which is
    // 25 from the right edge.
    EXPECT_EQ(block_->scrollX, 100 - 25 - 150) << "past the right edge: the caret a quarter in from it";
    smf_SetSelection(block_, 0);
    draw();
    // With the caret at the start, keeping it a quarter in would push the text to the right and
    // leave a gap, so the scroll stops at 0.
    EXPECT_EQ(block_->scrollX, 0) << "never above 0";

    // A key that takes the caret below the clip rectangle asks the owner for the distance.
    block_->scrollMode = 1;
    block_->formatMode = 2;
    block_->text = "abc<br>def<br>ghi";
    // The clip is 20 high, room for the first of the three lines.
    smf_SetClipRect(block_, 0, 0, 400, 20);
    draw();
    const SMBlock* ghi = word(block_->root, "ghi");
    smf_SetSelection(block_, ghi->charIndex + 1);  // flags this frame's keys as handled
    draw();
    // The third line ends at 40 + 20 = 60, so 40 units are hidden below the clip. The distance is
    // rounded up because a request cut short would leave part of the line out of view.
    EXPECT_EQ(block_->scrollRequest, int(std::ceil(ghi->y + ghi->height - 20)));
    // Starts a frame without keys, which clears the handled mark left by smf_SetSelection.
    frame(900, 900, {}, false);
    draw();
    EXPECT_EQ(block_->scrollRequest, 0) << "no key this frame: the owner's own scrolling stands";
}

TEST_F(SmfInteract, ADragCrossesBlocksAndAnotherControlTakingTheFocusEndsIt) {
    SMFBlock* other = smfblock_Create();
    block_->interactMode = other->interactMode = 2;
    show(block_, "abcdef", 0, 30);
    show(other, "ghijkl", 40, 30);
    const float y1 = lineY("abcdef", shown_[0]), y2 = lineY("ghijkl", shown_[1]);
    frame(22, int(y1), {leftEvent(22, int(y1), kMouseDown)}, true);
    frame(32, int(y2), {}, true);
    const SmfSelection* s = smfSelection();
    EXPECT_EQ(s->startBlock, block_);
    EXPECT_EQ(s->startIndex, 2);
    EXPECT_EQ(s->endBlock, other);
    EXPECT_EQ(s->endIndex, 3);
    // Separate blocks are joined by a line break, where two lines of one block get a space.
    EXPECT_EQ(smf_SelectedText(), "cdef\r\nghi");
    EXPECT_TRUE(uiHasFocus(other)) << "the caret's block holds the keyboard";
    // An edit box (any other control) takes the keyboard: the selection goes.
    int box = 0;
    // The address of the int stands for the other control. The block gives way to it, so the call
    // returns 1.
    ASSERT_EQ(UI_TAKE_FOCUS(&box, 0, nullptr), 1);
    EXPECT_EQ(smf_FocusedBlock(), nullptr);
    EXPECT_EQ(smf_SelectedText(), "");
    uiReleaseFocus();
    // A holder that refuses to let go (the console) keeps the keyboard: no selection starts.
    int console = 0;
    // This holder passes uiFocusRefuse, so the press below cannot take the keyboard and no caret
    // may appear.
    ASSERT_EQ(UI_TAKE_FOCUS(&console, 1, &uiFocusRefuse), 1);
    frame(22, int(y1), {leftEvent(22, int(y1), kMouseDown)}, true);
    EXPECT_EQ(smf_FocusedBlock(), nullptr);
    EXPECT_FALSE(smf_isCurrentlyDragging());
    EXPECT_TRUE(uiHasFocus(&console));
    // Focus is shared by all tests and must not stay with a local variable that is about to go.
    uiReleaseFocus();
    smfblock_Destroy(other);
}

TEST_F(SmfInteract, DestroyingTheFocusedBlockBetweenFramesForgetsIt) {
    // A block of the test's own, as the fixture would destroy block_ a second time in its
    // teardown.
    SMFBlock* other = smfblock_Create();
    other->interactMode = 2;
    show(other, "abcdef", 0, 30);
    frame(22, 10, {leftEvent(22, 10, kMouseDown)}, true);
    ASSERT_EQ(smf_FocusedBlock(), other);
    // The next frame draws what is in shown_, and by then this block is gone.
    shown_.clear();
    smfblock_Destroy(other);  // drawn this frame, gone before the next update
    EXPECT_EQ(smf_FocusedBlock(), nullptr);
    EXPECT_FALSE(uiHasFocus(other));
    // The button is still reported as held, yet no drag may carry on with the destroyed block.
    frame(40, 10, {}, true);
    EXPECT_FALSE(smf_isCurrentlyDragging());
}

}  // namespace
