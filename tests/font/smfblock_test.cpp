// SMF blocks: when a block parses and lays out again, the convenience setter, copies, the
// selection on destruction and the debug listing.
#include "font/smffixture.h"

namespace {

using smftest::SmfFixture;

// Each test reads the library's running parse and format counters before and after a display, so
// it sees whether the call reused the tree, laid it out again or parsed the text anew.
class SmfBlock : public SmfFixture {
protected:
    struct Counts {
        int parses, formats;
        bool operator==(const Counts&) const = default;
    };
    // The counters are not reset here, so a result covers all the work since the snapshot. Retake
    // it with now() before a step that is to be counted alone.
    Counts since(const Counts& before) const {
        return {smf_ParseCount() - before.parses, smf_FormatCount() - before.formats};
    }
    static Counts now() { return {smf_ParseCount(), smf_FormatCount()}; }
    int show(float width, float height = 100, const SmfTextDefaults* defaults = nullptr) {
        return smf_Display(block_, 0, 0, 1, width, height, false, false, defaults ? defaults : &defaults_, nullptr);
    }
};

TEST_F(SmfBlock, ParsesOnChecksumAndLaysOutOnSizeOrScale) {
    block_->text = "hello there";
    show(200);
    Counts c = now();
    show(200);
    EXPECT_EQ(since(c), (Counts{0, 0})) << "unchanged: nothing redone";
    block_->text = "hello where";
    show(200);
    // The snapshot predates the unchanged display too, but that added nothing, so the one parse
    // and one layout both belong to the new text.
    EXPECT_EQ(since(c), (Counts{1, 1}));
    c = now();
    // The last layout was 200 wide, so 300 and then 200 each differ from the width before them.
    // The text is the same, hence no parse.
    show(300);
    show(200);
    EXPECT_EQ(since(c), (Counts{0, 2})) << "two widths in a frame: laid out twice";
    c = now();
    SmfTextDefaults bigger = defaults_;
    bigger.value[kSmfStackScale] = 150;
    // The first call meets the new scale and lays out; the second finds it unchanged, which leaves
    // one layout for the pair.
    show(200, 100, &bigger);
    show(200, 100, &bigger);
    EXPECT_EQ(since(c), (Counts{0, 1}));
    c = now();
    smf_Display(block_, 0, 0, 1, 200, 100, true, false, &bigger, nullptr);
    EXPECT_EQ(since(c), (Counts{1, 1})) << "forced";
    // A new screen size measures the text again.
    c = now();
    setWindow(2048, 1536);
    show(200, 100, &bigger);
    EXPECT_EQ(since(c), (Counts{1, 1}));
    EXPECT_EQ(smf_Display(nullptr, 0, 0, 0, 100, 0, false, false, nullptr, nullptr), 0);
    EXPECT_EQ(smf_Display(block_, 0, 0, 0, -1, 0, false, false, nullptr, nullptr), 0);
}

TEST_F(SmfBlock, HeightBelowOneKeepsTheTreesHeight) {
    block_->text = "a";
    show(100, 0);
    EXPECT_EQ(block_->layoutHeight, 99999) << "no tree yet";
    // The second display can use the tree built by the first: one line of 20 plus the extra unit
    // of a root gives 21.
    show(100, 0);
    EXPECT_EQ(block_->layoutHeight, 21) << "the tree's height";
    const Counts c = now();
    show(100, 0);
    EXPECT_EQ(since(c), (Counts{0, 0})) << "settled";
}

TEST_F(SmfBlock, NoReparseKeepsTheOldTreeButLaysItOutAgain) {
    block_->text = "old";
    show(100);
    block_->noReparse = true;
    block_->text = "new";
    const Counts c = now();
    // The new width brings the layout, while the changed text is ignored.
    show(150);
    EXPECT_EQ(since(c), (Counts{0, 1}));
    EXPECT_NE(word(block_->root, "old"), nullptr);
}

// A change of case alone replaces the text (a corrected name shows).
TEST_F(SmfBlock, SetTextComparesExactly) {
    smf_SetText(block_, "Veraviri", 0, 0, 0, 200, 0, false, false, &defaults_, nullptr, nullptr, true);
    EXPECT_EQ(block_->interactMode, 2);
    EXPECT_EQ(block_->maxLength, 1023);
    EXPECT_EQ(block_->align, 1);
    const Counts c = now();
    // The last argument also flips from true to false, which moves interactMode from 2 to 1.
    smf_SetText(block_, "VERAVIRI", 0, 0, 0, 200, 0, false, false, &defaults_, nullptr, nullptr, false);
    EXPECT_EQ(since(c).parses, 1);
    EXPECT_NE(word(block_->root, "VERAVIRI"), nullptr);
    EXPECT_EQ(block_->interactMode, 1);
    // The module's own block serves a null one.
    EXPECT_GT(smf_SetText(nullptr, "x", 0, 0, 0, 100, 0, false, false, &defaults_, nullptr, nullptr, false), 0);
}

TEST_F(SmfBlock, CopyDestroyAndSelection) {
    block_->text = "abc";
    block_->groupName = "g";
    // The last two numbers are a width and a height, so the right edge is 1 + 3 = 4.
    smf_SetClipRect(block_, 1, 2, 3, 4);
    show(100);
    SMFBlock* copy = smfblock_Copy(block_);
    EXPECT_EQ(copy->text, "abc");
    EXPECT_EQ(copy->groupName, "g");
    ASSERT_NE(copy->clipRect, nullptr);
    EXPECT_NE(copy->clipRect, block_->clipRect);
    EXPECT_EQ(copy->clipRect->right, 4);
    EXPECT_TRUE(copy->root->children.empty()) << "a copy starts with an empty tree";
    // Both ends point at the copy, so destroying it has to clear them or the selection would keep
    // pointers to a freed block.
    smfSelection()->startBlock = copy;
    smfSelection()->endBlock = copy;
    smfblock_Destroy(copy);
    EXPECT_EQ(smfSelection()->startBlock, nullptr);
    EXPECT_EQ(smfSelection()->endBlock, nullptr);
    smf_SetEditSounds(block_);
    EXPECT_EQ(block_->keySound, "type2");
    EXPECT_EQ(block_->refuseSound, "mouseover");
}

TEST_F(SmfBlock, DumpListsTheTree) {
    std::string out;
    smf_DumpBlocks(parse("<b>x</b>"), 0, &out);
    EXPECT_NE(out.find("block: "), std::string::npos);
    // The two leading spaces are the indent of a node one level below the root.
    EXPECT_NE(out.find("  b     : "), std::string::npos) << out;
    EXPECT_NE(out.find("text  : \"x"), std::string::npos) << out;
    EXPECT_NE(out.find("{\n"), std::string::npos);
}

}  // namespace
