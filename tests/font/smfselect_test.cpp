// The module-wide selection: keyboard moves and shift-extend, tab groups, the caret's blink, a
// block that is not drawn losing the selection, the selected text and its copy, and "cmd:" links.
#include "font/smffixture.h"

#include "app/input.h"
#include "app/services.h"
#include "font/smfselect.h"
#include "system/sysinfo.h"

#include <string>
#include <vector>

namespace {

using smftest::SmfFixture;

// One list is shared by the whole file, so a test that counts commands clears it first.
std::vector<std::string>& g_ran = smftest::ranCommands();
// Filled by the fake copy hook in place of the system clipboard.
std::string g_clipboard;

// The tests play frames by hand: show draws a block, and frame types keys and runs one selection
// update. A move usually needs a second draw and update before its result can be read, which is
// why show and frame calls alternate. The update also notices which blocks were drawn since the
// last one.
class SmfSelect : public SmfFixture {
protected:
    void SetUp() override {
        SmfFixture::SetUp();
        // The selection and the input queue are module-wide and outlive a test, so both are
        // emptied before and after each one.
        smfSelectResetForTests();
        inpClear();
        g_clipboard.clear();
        // The hooks are handed over by address and stay in use until TearDown, so they must be
        // static and not local to SetUp.
        static const ClipboardHooks fake = {[](const char* t) {
                                                g_clipboard = t;
                                                return true;
                                            },
                                            [] { return static_cast<char*>(nullptr); }, [](char*) {}};
        // The current hooks are saved before the fakes go in, so that TearDown can put them back.
        savedClipboard_ = clipboardHooks();
        setClipboardHooks(&fake);
    }
    void TearDown() override {
        setClipboardHooks(savedClipboard_);
        inpClear();
        // The selection may still point at block_, so it is cleared before the base fixture tears
        // down.
        smfSelectResetForTests();
        SmfFixture::TearDown();
    }
    void show(SMFBlock* b, const char* text, float y = 0, float width = 400) {
        b->text = text;
        smf_Display(b, 0, y, 1, width, 100, false, false, &defaults_, nullptr);
    }
    // One frame: the keys typed, the selection's update, the block drawn.
    void frame(std::initializer_list<std::pair<int, int>> keys = {}) {
        // Keys of the previous frame are dropped first, so each key press lasts for exactly one
        // update.
        inpClear();
        for (auto [code, modifiers] : keys) inpAddText(code, kInpTextKey, modifiers);
        smf_Update(1.0f / 30);
    }
    smftest::RecordedCommands commands_;
    const ClipboardHooks* savedClipboard_ = nullptr;
};

TEST_F(SmfSelect, ShiftLeftExtendsAndPlainLeftCollapses) {
    block_->interactMode = 2;
    show(block_, "abcdefgh");
    smf_SetSelection(block_, 5);
    for (int i = 0; i < 3; ++i) {
        frame({{INP_LEFT, kInpModShift}});
        show(block_, "abcdefgh");
    }
    frame();  // the last move takes effect
    const SmfSelection* s = smfSelection();
    // Three steps move the end from 5 to 2 while the start stays put. The end may thus lie before
    // the start, and the selected text is still given in reading order.
    EXPECT_EQ(s->startIndex, 5);
    EXPECT_EQ(s->endIndex, 2);
    EXPECT_EQ(smf_SelectedText(), "cde");
    EXPECT_EQ(smf_PreviousKeyState(), kSmfKeyMoved);
    show(block_, "abcdefgh");
    frame({{INP_LEFT, 0}});
    show(block_, "abcdefgh");
    frame();
    // Without Shift the caret moves on from the end at 2 to 1 and takes the start with it, leaving
    // an empty selection.
    EXPECT_EQ(s->startIndex, 1);
    EXPECT_EQ(s->endIndex, 1);
    // At either end the move is a search for the next line instead.
    smf_SetSelection(block_, 0);
    frame({{INP_LEFT, 0}});
    EXPECT_EQ(smf_KeyState(), kSmfKeyLeftAtStart);
    // Index 8 is the position after the last of the eight characters, the furthest the caret can
    // stand.
    smf_SetSelection(block_, 8);
    frame({{INP_RIGHT, 0}});
    EXPECT_EQ(smf_KeyState(), kSmfKeyRightAtEnd);
}

TEST_F(SmfSelect, KeypadNavigatesOnlyWithNumLockOff) {
    block_->interactMode = 2;
    show(block_, "abcdefgh");
    smf_SetSelection(block_, 3);
    frame({{INP_NUMPAD4, 0}});
    show(block_, "abcdefgh");
    frame();
    // The expected value depends on the machine running the test: with Num Lock on, the key is no
    // arrow and the caret stays at 3.
    EXPECT_EQ(smf_CaretIndex(), inpNumLock() ? 3 : 2);
}

TEST_F(SmfSelect, AnUndrawnBlockLosesTheSelection) {
    SMFBlock* other = smfblock_Create();
    block_->interactMode = 2;
    show(block_, "kept");
    smf_SetSelection(block_, 2);
    frame();
    show(block_, "kept");
    frame();
    EXPECT_EQ(smf_FocusedBlock(), block_) << "drawn every frame: kept";
    show(other, "another block");  // something is drawn, but not the focused block
    frame();
    EXPECT_EQ(smf_FocusedBlock(), nullptr);
    // An index of -1 means that there is no caret at all, as opposed to 0, the start of a block.
    EXPECT_EQ(smf_CaretIndex(), -1);
    smfblock_Destroy(other);
}

TEST_F(SmfSelect, TabWalksTheGroupInDisplayOrder) {
    SMFBlock* a = block_;
    SMFBlock* b = smfblock_Create();
    SMFBlock* c = smfblock_Create();
    for (SMFBlock* x : {a, b, c}) {
        x->interactMode = 3;
        x->tabGroup = "Veraviri";
    }
    auto drawAll = [&] {
        // The vertical positions 0, 20 and 40 give the blocks their order in the group.
        show(a, "one", 0);
        show(b, "two", 20);
        show(c, "three", 40);
    };
    drawAll();
    smf_SetSelection(c, 1);
    frame({{INP_TAB, 0}});
    drawAll();
    frame();
    EXPECT_EQ(smf_FocusedBlock(), a) << "wraps to the first of the group";
    EXPECT_EQ(smf_CaretIndex(), 0);
    drawAll();
    // Shift walks backwards, so from the first block the focus wraps to the last.
    frame({{INP_TAB, kInpModShift}});
    drawAll();
    frame();
    EXPECT_EQ(smf_FocusedBlock(), c);
    EXPECT_TRUE(smf_IsBlockSelected(b)) << "a block of the focused block's group counts as selected";
    // Without a group name Tab does nothing.
    c->tabGroup.clear();
    drawAll();
    frame({{INP_TAB, 0}});
    EXPECT_EQ(smf_KeyState(), kSmfKeyNone);
    smfblock_Destroy(b);
    smfblock_Destroy(c);
}

TEST_F(SmfSelect, CaretBlinksEveryPointSixSeconds) {
    block_->interactMode = 2;
    show(block_, "x");
    smf_SetSelection(block_, 0);
    const bool first = smfSelection()->caretOn;
    for (int i = 0; i < 17; ++i) {
        // The block is drawn before every update, or it would lose the selection and the caret
        // with it.
        show(block_, "x");
        smf_Update(1.0f / 30);
    }
    EXPECT_EQ(smfSelection()->caretOn, first) << "0.567 s: not yet";
    show(block_, "x");
    // This is the eighteenth step, which brings the total to 0.6 s. The added millisecond carries
    // it over the limit whatever the rounding of the sum.
    smf_Update(1.0f / 30 + 0.001f);
    EXPECT_NE(smfSelection()->caretOn, first);
}

TEST_F(SmfSelect, SelectedTextAndCopy) {
    SMFBlock* b = smfblock_Create();
    block_->interactMode = b->interactMode = 2;
    show(block_, "first line<br>second", 0);
    show(b, "other block", 40);
    smf_SelectBlock(block_);
    EXPECT_EQ(smf_SelectedText(), "first line second") << "pieces on two lines joined by a space";
    frame();
    show(block_, "first line<br>second", 0);
    show(b, "other block", 40);
    SmfSelection* s = smfSelection();
    s->startBlock = block_;
    // Index 6 is the l of "line", after the five letters of "first" and a blank; an end of 5 in
    // the other block takes in just "other".
    s->startIndex = 6;
    s->endBlock = b;
    s->endIndex = 5;
    EXPECT_EQ(smf_SelectedText(), "line second\r\nother") << "blocks joined by a line break";
    EXPECT_TRUE(smf_CopyStringToClipboard());
    EXPECT_EQ(g_clipboard, "line second\r\nother");
    smfblock_Destroy(b);

    // Non-ASCII text goes to the clipboard as UTF-8, byte for byte.
    show(block_, "caf\xc3\xa9 \xe2\x82\xac");
    smf_SelectBlock(block_);
    ASSERT_TRUE(smf_CopyStringToClipboard());
    // The é takes two bytes and the euro sign three, and all of them have to arrive unchanged.
    EXPECT_EQ(g_clipboard, "caf\xc3\xa9 \xe2\x82\xac");
}

// The cmd: prefix is matched without regard to case. A command containing $$ is refused even in a
// trusted block, and so is an href with another scheme.
TEST_F(SmfSelect, CommandLinksRunOnlyInTrustedBlocks) {
    struct Case {
        bool trusted;
        const char* href;
        bool runs;
    };
    const Case cases[] = {
        {true, "cmd:window_show chat", true},
        {true, "CMD:nop", true},
        {true, "cmd:say hi$$quit", false},
        {true, "http://example.invalid", false},
        {false, "cmd:window_show chat", false},
    };
    for (const Case& c : cases) {
        g_ran.clear();
        smf_SetTrustedCommands(block_, c.trusted);
        EXPECT_EQ(smf_RunCmdLink(block_, c.href), c.runs) << c.href;
        // The recorded list is checked as well as the return value, so a refused link is known to
        // have run nothing.
        EXPECT_EQ(g_ran.size(), c.runs ? 1u : 0u) << c.href;
    }
    // A block with its own handler gets every href, trusted or not.
    static std::string handled;
    smf_SetTrustedCommands(block_, false);
    // The handler gets the href whole, with its cmd: prefix. The last case of the loop left the
    // list of commands empty, so finding it empty below shows that the handler took the place of
    // the built-in command run.
    smf_ActivateLink(block_, [](const char* href) {
        handled = href;
        return 1;
    }, "cmd:quit");
    EXPECT_EQ(handled, "cmd:quit");
    EXPECT_TRUE(g_ran.empty());
}

}  // namespace
