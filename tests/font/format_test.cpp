/*
 * Checks how text is broken into lines, with widths given in cells of a monospaced face so that
 * the expected lines can be worked out by hand. Two breakers are compared: formattedTextBuild lays
 * out a whole block at once, while ttWrappedTextNextLine hands out one line per call for the edit
 * box. Both measure through the fixture's shared context, so a test that changes its font size
 * affects the later calls in that test. The remaining tests cover the cached and kept blocks, the
 * temporary chat style and the sprites that drawing produces.
 */
#include "font/fontfixture.h"

#include "font/ttformat.h"
#include "ui/uifont.h"

#include <string>
#include <vector>

namespace {

// A monospaced face: every character advances one cell, so widths are counted in cells.
class Wrapping : public fonttest::FontFixture {
protected:
    // The mono chain has to be registered and put into the context before the cell is measured, or
    // the advance would come from the base fixture's proportional face.
    void SetUp() override {
        FontFixture::SetUp();
        mono = ttFontChainCreate();
        ttFontChainAppend(mono, ttFontLoadCached("solomon.ttf", 1, nullptr));
        ttCacheRegisterChain(manager, mono);
        context.chain = mono;
        cell = advanceOf(u"a");
        // With at least 5 pixels to a cell, a half cell survives the cut to whole pixels: 3.5
        // cells of 5 give 17, still between 15 and 20.
        ASSERT_GT(cell, 4);
        ASSERT_EQ(advanceOf(u"ab c"), 4 * cell) << "the face must be monospaced";
        fontSet(&context);
        fontColor(0xffffffffu, 0x808080ffu);
    }
    // The order matters: the kept block goes while its fonts still exist, and the manager goes
    // before the chain registered with it. A new manager is then made because the base TearDown
    // destroys one as well.
    void TearDown() override {
        formattedTextCurrentFont(nullptr, 0, 1);  // destroys the kept result
        ttCacheDestroy(manager);
        manager = ttCacheCreate();
        ttFontChainDestroy(mono);
        fontSet(nullptr);
        FontFixture::TearDown();
    }
    // A null block gives no lines, and a null line shows as a marker so that it differs from an
    // empty one. The cast to char is enough for the ASCII texts used here.
    std::vector<std::string> linesOf(const FormattedText* b) {
        std::vector<std::string> out;
        for (int i = 0; b && i < b->lineCount; ++i) {
            const FormattedLine* l = b->lines[i];
            if (!l) {
                out.push_back("<null>");
                continue;
            }
            out.emplace_back();
            for (int c = 0; c < l->count; ++c) out.back() += char(l->start[c]);
        }
        return out;
    }
    std::vector<std::string> wrapLines(const std::u16string& text, int first, int other) {
        TTWrappedText* w = ttWrappedTextCreate();
        ttWrappedTextSetFont(w, &context);
        ttWrappedTextReset(w, text.c_str(), int(text.size()));
        std::vector<std::string> out;
        // The first call uses the first width and later calls the other one, or the first again
        // when other is 0. The limit of 64 lines keeps a breaker that never ends from hanging the
        // test.
        for (int guard = 0; guard < 64; ++guard) {
            TTWrapCursor* c = ttWrappedTextNextLine(w, guard == 0 ? first : (other ? other : first), other, 1);
            if (!c) break;
            out.emplace_back();
            for (int i = 0; i < c->count; ++i) out.back() += char(c->start[i]);
        }
        ttWrappedTextDestroy(w);
        return out;
    }

    TTFontChain* mono = nullptr;
    int cell = 0;
};

using Lines = std::vector<std::string>;

// A space at a break stays on its line even when it passes the width: in "ab  cd" at 2.5 cells the
// first space ends line one. The second space plus "cd" would need 3 cells, so that space gets a
// line to itself.
TEST_F(Wrapping, BuilderBreaksAtSpacesInsideLongWordsAndAfterFinalLineFeed) {
    struct Case {
        const char* text;
        float cells;  // the width, in cells
        Lines lines;
    } cases[] = {
        {"ab cd", 3.5f, {"ab ", "cd"}},
        {"abcdefgh", 3.5f, {"abc", "def", "gh"}},        // a word wider than the box
        {"ab\n", 10, {"ab\n", ""}},                       // the final line feed adds a line
        {"ab\ncd", 10, {"ab\n", "cd"}},
        {"ab\n\n", 10, {"ab\n", "\n", ""}},
        {"ab  cd", 2.5f, {"ab ", " ", "cd"}},             // the second space starts the next line
        {"hello", 10, {"hello"}},
    };
    for (const Case& c : cases) {
        // With a cell of 10 pixels, 3.5 cells are 35: "ab c" would need 40, so "ab cd" breaks
        // after its space.
        const int widths[] = {int(c.cells * float(cell))};
        FormattedText* b = formattedTextBuild(nullptr, c.text, &context, 1, 1, widths, 1, nullptr);
        ASSERT_NE(b, nullptr) << c.text;
        EXPECT_EQ(linesOf(b), c.lines) << c.text;
        formattedTextDestroy(b);
    }

    const int width = int(3.5f * float(cell));
    FormattedText* b = formattedTextBuild(nullptr, "ab cd", &context, 1, 1, &width, 1, nullptr);
    // The line's characters include the space but its width does not: with a cell of 10, the width
    // is 20 and 35 - 20 = 15 is left.
    EXPECT_EQ(b->lines[0]->width, 2 * cell) << "the width before the space";
    EXPECT_EQ(b->lines[0]->spaceLeft, width - 2 * cell);
    EXPECT_EQ(b->lines[1]->width, 2 * cell);
    EXPECT_EQ(b->pointSize, 16);
    formattedTextDestroy(b);

    const int zero = 0;
    // A zero width or a count of no widths gives no block at all, whereas empty text gives a real
    // block with no lines, which still has to be destroyed.
    EXPECT_EQ(formattedTextBuild(nullptr, "ab", &context, 1, 1, &zero, 1, nullptr), nullptr);
    EXPECT_EQ(formattedTextBuild(nullptr, "ab", &context, 1, 1, &width, 0, nullptr), nullptr);
    FormattedText* empty = formattedTextBuild(nullptr, "", &context, 1, 1, &width, 1, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->lineCount, 0);
    formattedTextDestroy(empty);
}

TEST_F(Wrapping, LaterWidthsAndANullLineForAWordThatFitsTheNext) {
    const int widths[] = {2 * cell, 6 * cell};
    FormattedText* b = formattedTextBuild(nullptr, "abcd\nefgh ij", &context, 1, 1, widths, 2, nullptr);
    EXPECT_EQ(linesOf(b), (Lines{"<null>", "abcd\n", "efgh ", "ij"}));
    // The font height is cut to whole pixels before it is multiplied, so the total is four times a
    // whole number.
    const float h = float(int(ttFontGetHeight(&context, 1, 1)));
    EXPECT_EQ(formattedTextHeight(b, 1), 4 * int(h)) << "null lines count";
    // A character that exactly fills the line is pushed to the next one.
    FormattedText* full = formattedTextBuild(nullptr, "abcd", &context, 1, 1, widths, 1, nullptr);
    // Only the first width, 2 cells, is passed here. The second character would end exactly at
    // that width, so every line holds one.
    EXPECT_EQ(linesOf(full), (Lines{"a", "b", "c", "d"}));
    formattedTextDestroy(full);
    // Rebuilt in place: the old lines go back, the block stays.
    FormattedText* again = formattedTextBuild(b, "x", &context, 1, 1, widths, 2, nullptr);
    // Both names now refer to one block, which is why it is destroyed only once.
    EXPECT_EQ(again, b);
    EXPECT_EQ(linesOf(b), (Lines{"x"}));
    formattedTextDestroy(b);
}

// One space stays at the end of the broken line and the others vanish, so no line starts with
// them. Where the builder leaves a null line for a word that fits the next width, this breaker
// returns a line of zero characters.
TEST_F(Wrapping, EditBoxBreakerSkipsSpacesAtABreak) {
    struct Case {
        const char* text;
        float first, other;
        Lines lines;
    } cases[] = {
        {"ab   cd", 2.5f, 0, {"ab ", "cd"}},     // every space at the break is skipped
        {"ab cd", 3.5f, 0, {"ab ", "cd"}},
        {"abcdefgh", 3.5f, 0, {"abc", "def", "gh"}},
        {"ab\ncd", 10, 0, {"ab\n", "cd"}},
        {"a", 0.5f, 0, {}},                        // a character wider than the line: nothing
        {"\tab", 0, 0, {}},                        // a line of no width holds nothing, not even a tab
        {"abcd", 2, 6, {"", "abcd"}},              // the word fits the next width: an empty line first
    };
    for (const Case& c : cases) {
        std::u16string text;
        for (const char* p = c.text; *p; ++p) text += char16_t(*p);
        EXPECT_EQ(wrapLines(text, int(c.first * float(cell)), int(c.other * float(cell))), c.lines) << c.text;
    }
    TTWrappedText* w = ttWrappedTextCreate();
    ttWrappedTextSetFont(w, &context);
    // Setting the font alone fills in the line height; no text has been given yet.
    EXPECT_EQ(w->cursor.lineHeight, int(ttFontGetHeight(&context, 1, 1)));
    EXPECT_EQ(ttWrappedTextNextLine(w, 100, 0, 1), nullptr) << "no text";
    ttWrappedTextReset(w, u"\tab", 3);
    EXPECT_EQ(ttWrappedTextNextLine(w, 0, 0, 1), nullptr);
    EXPECT_EQ(w->position, 0) << "a line of no width never moves back";
    ttWrappedTextDestroy(w);
}

// Two spaces at a break: the builder's next line starts with the second space, the edit box's
// with the next word.
TEST_F(Wrapping, TwoSpacesAtABreakDifferBetweenBreakers) {
    // The second width is wide enough for " cd", so the builder's leftover space shows up in front
    // of the word instead of on a line of its own.
    const int widths[] = {int(2.5f * float(cell)), 10 * cell};
    FormattedText* b = formattedTextBuild(nullptr, "ab  cd", &context, 1, 1, widths, 2, nullptr);
    EXPECT_EQ(linesOf(b), (Lines{"ab ", " cd"}));
    formattedTextDestroy(b);
    EXPECT_EQ(wrapLines(u"ab  cd", widths[0], widths[1]), (Lines{"ab ", "cd"}));
}

TEST_F(Wrapping, CachedAndCurrentFontForms) {
    FormattedTextCache cache;
    const int width = 3 * cell + cell / 2;
    formattedTextCached(&cache, 1, 1, width, nullptr, "ab cd");
    FormattedText* first = cache.block;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(linesOf(first), (Lines{"ab ", "cd"}));
    // Width and font size are the same as before, so the old block stays. A caller whose text
    // changes has to clear the cache to get new lines.
    formattedTextCached(&cache, 1, 1, width, nullptr, "other text");
    EXPECT_EQ(linesOf(cache.block), (Lines{"ab ", "cd"})) << "the text itself is not compared";
    formattedTextCached(&cache, 1, 1, 20 * cell, nullptr, "ab cd");
    EXPECT_EQ(linesOf(cache.block), (Lines{"ab cd"}));
    context.pointSize = 20;
    context.renderSize = 20;
    formattedTextCached(&cache, 1, 1, 20 * cell, nullptr, "ab cd");
    EXPECT_EQ(cache.block->pointSize, 20) << "a new font size rebuilds";
    formattedTextCacheClear(&cache);
    EXPECT_EQ(cache.block, nullptr);

    // The function keeps one result for all callers, so the first block is not read again after
    // the second call. Nothing is destroyed here because TearDown does that.
    FormattedText* a = formattedTextCurrentFont("one two", 4 * cell, 1);
    ASSERT_NE(a, nullptr);
    FormattedText* b = formattedTextCurrentFont("three", 10 * cell, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(linesOf(b), (Lines{"three"}));
}

// Chat settings are applied while measuring and taken back afterwards.
TEST_F(Wrapping, ChatStyleAppliesOnlyWhileMeasuring) {
    // The callback gets the last argument of formattedTextBuild as its settings and writes
    // straight into the caller's context, so the size must be back at 16 once the build returns.
    formattedTextSetChatStyle([](TTDrawContext* f, const void* settings) {
        f->pointSize = uint16_t(*static_cast<const int*>(settings));
        f->renderSize = f->pointSize;
    });
    const int big = 32;
    const int width = 4 * cell;
    FormattedText* b = formattedTextBuild(nullptr, "ab cd", &context, 1, 1, &width, 1, &big);
    EXPECT_EQ(linesOf(b), (Lines{"ab ", "cd"})) << "double-size cells: two to a line";
    EXPECT_EQ(context.pointSize, 16);
    formattedTextDestroy(b);
    // The callback is global and would otherwise stay set for later tests.
    formattedTextSetChatStyle(nullptr);
}

// Wrapped lines as the 2-D pass receives them (golden regenerated only with VTR_UPDATE_GOLDENS=1).
TEST_F(Wrapping, DrawnLinesMatchGolden) {
    // Nine cells break the text into "Veraviri ", "ran  far" with its line feed, and "and home";
    // the double space falls inside a line and is kept.
    const int width = 9 * cell;
    FormattedText* b = formattedTextBuild(nullptr, "Veraviri ran  far\nand home", &context, 1, 1, &width, 1, nullptr);
    // Emptied first, so the dump holds nothing but the sprites of this block.
    spriteListReset();
    formattedTextDraw(50, b, 1, 100, 200, float(width));
    const std::string got = uitest::dumpSprites();
    spriteListReset();
    formattedTextDestroy(b);
    // Checked before the comparison, so that an empty dump recorded as the golden file still fails
    // the test.
    EXPECT_FALSE(got.empty());
    // A run that has just written the file has compared nothing, so it counts as skipped rather
    // than passed.
    if (uitest::matchGolden(got, "font/formatted_text.txt")) GTEST_SKIP() << "golden written";
}

}  // namespace
