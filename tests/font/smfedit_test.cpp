// Editing editable blocks: the input modes and limits, specials typed as entities, deletes that
// take whole entities and line breaks, digit grouping, wrapping and deleting the selection,
// broken UTF-8 and paste.
#include "font/smffixture.h"

#include "font/smfedit.h"
#include "font/smfselect.h"
#include "system/sysinfo.h"
#include "widgets/uicontextmenu.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using smftest::SmfFixture;

// Every test starts with an empty editable block that has the caret at 0. Typing changes the
// stored markup directly, so a test that assigns text by hand also sets charCount and the caret,
// since no parse has run to bring them into step.
class SmfEdit : public SmfFixture {
protected:
    void SetUp() override {
        // The base comes first because it creates block_, which the lines below fill in and
        // select.
        SmfFixture::SetUp();
        smfSelectResetForTests();
        smfEditResetForTests();
        block_->interactMode = 3;
        block_->inputMode = 1;
        block_->plainCopyMode = 1;
        block_->text.clear();
        block_->charCount = 0;
        smf_SetSelection(block_, 0);
    }
    void TearDown() override {
        // The selection is dropped while block_ still exists, as the base teardown destroys the
        // block.
        smfSelectResetForTests();
        SmfFixture::TearDown();
    }
    // Feeds the text one byte at a time, as a keyboard would, and returns how many bytes were
    // accepted. The cast keeps bytes above 127 from turning negative.
    int type(const char* text) {
        int taken = 0;
        for (const char* p = text; *p; ++p) taken += smf_EditTypeByte(block_, static_cast<unsigned char>(*p)) ? 1 : 0;
        return taken;
    }
    // Parsing the stored markup is what refreshes plainText and the parser's own charCount.
    void redisplay() { smf_Display(block_, 0, 0, 1, 400, 100, false, false, &defaults_, nullptr); }
    // Indexes count characters as shown, not bytes of markup: an entity is one step and a
    // formatting tag is none.
    void select(int from, int to) {
        SmfSelection* s = smfSelection();
        s->startBlock = s->endBlock = block_;
        s->startIndex = from;
        s->endIndex = to;
    }
};

TEST_F(SmfEdit, SpecialsAreTypedAsEntities) {
    type("<b>");
    // Three typed characters become nine bytes of markup, yet the caret moves to 3.
    EXPECT_EQ(block_->text, "&lt;b&gt;");
    redisplay();
    EXPECT_EQ(block_->plainText, "<b>") << "the field shows what was typed";
    EXPECT_EQ(block_->charCount, 3);
    EXPECT_EQ(smf_CaretIndex(), 3);
    type("  5%&");
    EXPECT_EQ(block_->text, "&lt;b&gt; &nbsp;5&#37;&amp;") << "a second space stays visible";
    redisplay();
    // Editing counts characters from the markup without a full parse. If the two counts drifted
    // apart, carets would land on the wrong character after a redisplay.
    EXPECT_EQ(smfEditCharCount(block_->text), block_->charCount) << "the parser counts the same characters";
}

TEST_F(SmfEdit, InputModesTable) {
    struct Case {
        int mode;
        const char* typed;
        const char* stored;
    };
    // Mode 1 drops tabs and line ends, mode 2 keeps digits, mode 3 letters and digits, and mode 4
    // keeps the punctuation shown but merges the double space. In mode 5 an @ is accepted as the
    // first character alone, so "@me@x" loses its second one and "a@" its last.
    const Case cases[] = {
        {1, "a\tb\nc\rd", "abcd"},
        {2, "1a2", "12"},
        {3, "a-b 9!", "ab9"},
        {4, "it's  ok?", "it's ok?"},
        {5, "@me@x", "@mex"},
        {5, "a@", "a"},
    };
    for (const Case& c : cases) {
        // Text, count and caret go back together so that no case inherits the one before it, which
        // matters for rules that depend on position.
        block_->text.clear();
        block_->charCount = 0;
        block_->inputMode = c.mode;
        smf_SetSelection(block_, 0);
        type(c.typed);
        EXPECT_EQ(block_->text, c.stored) << "mode " << c.mode << " " << c.typed;
    }
}

TEST_F(SmfEdit, NumberLimitTakes499AndRefuses501) {
    block_->inputMode = 2;
    // In the digits mode maxLength is the largest value allowed, not a number of characters.
    block_->maxLength = 500;
    EXPECT_EQ(type("499"), 3);
    EXPECT_EQ(type("9"), 0) << "no fourth digit";
    EXPECT_EQ(block_->text, "499");
    block_->text.clear();
    block_->charCount = 0;
    smf_SetSelection(block_, 0);
    // 5 and 50 are within 500, but adding the 1 would make 501, so two of the three digits are
    // taken. The 0 that follows makes exactly 500, and the limit itself is allowed.
    EXPECT_EQ(type("501"), 2);
    EXPECT_EQ(block_->text, "50");
    EXPECT_EQ(type("0"), 1);
    EXPECT_EQ(block_->text, "500");
    block_->text = "0";
    block_->charCount = 1;
    smf_SetSelection(block_, 1);
    EXPECT_EQ(type("0"), 0) << "no second zero on a zero value";
}

TEST_F(SmfEdit, LengthLimitInTextModes) {
    // Here the same field limits the number of characters, so the fourth is refused.
    block_->maxLength = 3;
    EXPECT_EQ(type("abcd"), 3);
    EXPECT_EQ(block_->text, "abc");
}

TEST_F(SmfEdit, MaskThreeGroupsDigits) {
    block_->inputMode = 2;
    block_->maskMode = 3;
    type("1234567");
    EXPECT_EQ(block_->text, "1,234,567");
    // Seven digits and two separators put the end at 9.
    EXPECT_EQ(smf_CaretIndex(), 9) << "the caret stays after the last digit";
    // Removing the 7 leaves six digits, which are grouped afresh, so the separators move as well.
    EXPECT_TRUE(smf_EditBackspace(block_));
    EXPECT_EQ(block_->text, "123,456");
    smf_SetSelection(block_, 4);  // right after the ","
    // The 3 before the separator is what goes: 123456 becomes 12456 and is regrouped. Deleting
    // just the comma would change nothing, because grouping would put it back.
    EXPECT_TRUE(smf_EditBackspace(block_)) << "the separator is stepped over";
    EXPECT_EQ(block_->text, "12,456");
}

TEST_F(SmfEdit, DeletesTakeWholeEntitiesAndLineBreaks) {
    block_->formatMode = 2;
    type("a<");
    ASSERT_TRUE(smf_EditEnter(block_));
    type("b");
    EXPECT_EQ(block_->text, "a&lt;<br>b");
    // The a, the entity and the line break count one each, so 3 is the place right after the
    // break.
    smf_SetSelection(block_, 3);
    EXPECT_TRUE(smf_EditBackspace(block_));
    EXPECT_EQ(block_->text, "a&lt;b") << "the line break goes in one step";
    EXPECT_TRUE(smf_EditBackspace(block_));
    EXPECT_EQ(block_->text, "ab");
    EXPECT_EQ(smf_CaretIndex(), 1);
    // Delete takes the b ahead of the caret, which stays at 1.
    EXPECT_TRUE(smf_EditDelete(block_));
    EXPECT_EQ(block_->text, "a");
    EXPECT_FALSE(smf_EditDelete(block_)) << "at the end: refused";
    smf_SetSelection(block_, 0);
    EXPECT_FALSE(smf_EditBackspace(block_)) << "at the start: refused";
    // Spaces brought together are mended so both show.
    block_->text = "a b c";
    block_->charCount = 5;
    smf_SetSelection(block_, 3);
    // Removing the b leaves two blanks side by side. Plain blanks would show as one, so one of
    // them is stored as &nbsp;.
    smf_EditBackspace(block_);
    EXPECT_EQ(block_->text, "a &nbsp;c");
}

TEST_F(SmfEdit, SelectionDeleteAndWrapByRuns) {
    block_->text = "ab<i>cd";
    block_->charCount = smfEditCharCount(block_->text);
    ASSERT_EQ(block_->charCount, 4);
    select(0, 4);
    // The selection crosses a tag, so each stretch of text beside it gets its own pair. One pair
    // around everything would enclose the <i>.
    smf_EditWrapSelection(block_, "&lt;b&gt;", "&lt;/b&gt;");
    EXPECT_EQ(block_->text, "&lt;b&gt;ab&lt;/b&gt;<i>&lt;b&gt;cd&lt;/b&gt;") << "both sides of the tag, the tag kept";
    block_->text = "x   yz";
    block_->charCount = smfEditCharCount(block_->text);
    select(0, 2);
    // The rest of the run of blanks after the x goes too, since it would otherwise open the text.
    smf_EditDeleteSelection(block_);
    EXPECT_EQ(block_->text, "yz") << "no leading blank left";
    EXPECT_EQ(smf_CaretIndex(), 0);
}

TEST_F(SmfEdit, BrokenUtf8IsDroppedAndWholeCharactersKept) {
    EXPECT_TRUE(smf_EditTypeByte(block_, 0xC3));
    // The lead byte was already reported as taken, and this one completes the character: two bytes
    // in the text, one step for the caret.
    EXPECT_TRUE(smf_EditTypeByte(block_, 0xA9));
    EXPECT_EQ(block_->text, "\xc3\xa9");
    EXPECT_EQ(smf_CaretIndex(), 1) << "one step for the whole character";
    smf_EditTypeByte(block_, 0xE2);  // a three-byte lead cut short by a plain byte
    // The x is kept although it interrupts a character; the unfinished lead byte is what gets
    // lost.
    smf_EditTypeByte(block_, 'x');
    smf_EditTypeByte(block_, 0x80);  // a stray continuation
    smf_EditTypeByte(block_, 0xFF);
    EXPECT_EQ(block_->text, "\xc3\xa9x");
}

TEST_F(SmfEdit, PasteTypesTheClipboardThroughTheFilters) {
    static const ClipboardHooks fake = {[](const char*) { return true; },
                                        [] {
                                            // The buffer comes from malloc because the last hook
                                            // gives it back with free.
                                            char* t = static_cast<char*>(std::malloc(16));
                                            std::strcpy(t, "a\tb<c>");
                                            return t;
                                        },
                                        [](char* t) { std::free(t); }};
    // The hooks are shared by the whole program, so the earlier ones are put back before the test
    // ends.
    const ClipboardHooks* saved = clipboardHooks();
    setClipboardHooks(&fake);
    smf_PasteFromClipboard(block_);
    setClipboardHooks(saved);
    EXPECT_EQ(block_->text, "ab&lt;c&gt;") << "the tab is dropped";
}

TEST_F(SmfEdit, OffsetsOutsideTheTextAreClamped) {
    block_->text = "abc";
    block_->charCount = 3;
    EXPECT_EQ(smfEditSourceOffset(block_->text, 99), 3);
    EXPECT_EQ(smfEditSourceOffset(block_->text, -4), 0);
    SmfSelection* s = smfSelection();
    s->endIndex = 77;  // a stale caret
    // The index 77 is pulled back to the end of the three characters, so the d is appended there.
    type("d");
    EXPECT_EQ(block_->text, "abcd");
}

}  // namespace

namespace {

int rowState(ContextMenu* menu, int row) {
    ContextMenuElement* e = menu->elements[size_t(row)];
    // A row's own data takes precedence, and without it the callback gets the menu's data. That is
    // why the test stores block_ in menu->data before asking.
    return e->visible(e->visibleData ? e->visibleData : menu->data);
}

TEST_F(SmfEdit, TextContextMenuStatesAndWraps) {
    ContextMenu* menu = smf_InitContextMenuColors();
    ASSERT_EQ(menu, smf_InitContextMenuColors()) << "built once";
    ASSERT_EQ(menu->elements.size(), 8u);
    block_->text = "ab<i>cd";
    block_->charCount = smfEditCharCount(block_->text);
    // Clearing 0x10 from 0x3f leaves 0x2f. The colour row is then hidden, while rows that merely
    // lack a selection stay visible as unavailable.
    block_->menuItems = 0x3f & ~0x10;  // no colour row
    menu->data = block_;
    // Cut, Copy, Paste, Bold, Italic, Scale, Color, TextSub without a selection.
    const int none[8] = {CM_UNAVAILABLE, CM_UNAVAILABLE, CM_AVAILABLE, CM_UNAVAILABLE,
                         CM_UNAVAILABLE, CM_UNAVAILABLE, CM_HIDDEN, CM_AVAILABLE};
    for (int r = 0; r < 8; ++r) EXPECT_EQ(rowState(menu, r), none[r]) << r;
    select(0, 4);
    for (int r : {0, 1, 3, 4, 5}) EXPECT_EQ(rowState(menu, r), CM_AVAILABLE) << r;
    block_->interactMode = 2;
    EXPECT_EQ(rowState(menu, 0), CM_UNAVAILABLE) << "cut needs an editable block";
    EXPECT_EQ(rowState(menu, 1), CM_AVAILABLE) << "copy does not";
    // Back to editable, because the Bold row has to change the text.
    block_->interactMode = 3;

    // Bold by its row: the tags are entities, so they reach the field as literal text.
    smf_OpenTextContextMenu(block_);
    ASSERT_EQ(contextMenu_openMenu(), menu);
    // No frames run between opening the menu and choosing a row, so the grace count is zeroed by
    // hand.
    menu->graceFrames = 0;
    contextMenu_activateSlot(3);
    EXPECT_EQ(block_->text, "&lt;b&gt;ab&lt;/b&gt;<i>&lt;b&gt;cd&lt;/b&gt;");
    // The menu outlives the test but block_ does not, so its state is reset before the teardown.
    contextMenuResetForTests();
}

}  // namespace
