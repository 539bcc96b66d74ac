// SMF layout with the monospaced face: 10 units a character, lines 20 high.
#include "font/smffixture.h"

namespace {

using smftest::SmfFixture;

struct Box {
    float x, y, w, h;
    bool operator==(const Box&) const = default;
};
Box box(const SMBlock* n) { return {n->x, n->y, n->width, n->height}; }

class SmfLayout : public SmfFixture {};

std::ostream& operator<<(std::ostream& o, const Box& b) {
    return o << "{" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << "}";
}

TEST_F(SmfLayout, WordsMeasureWithTheFaceAndBreakIntoLines) {
    SMBlock* root = layout("ab cd efgh", 60);
    EXPECT_EQ(box(word(root, "ab")), (Box{0, 0, 20, 20}));
    EXPECT_EQ(box(word(root, "cd")), (Box{30, 0, 20, 20}));
    // The blank ending the first line collapses; the next line starts flush left.
    EXPECT_EQ(box(word(root, "efgh")), (Box{0, 20, 40, 20}));
    EXPECT_EQ(root->height, 41) << "a root is one more than its lines";
    // A word longer than the width takes a line of its own and sticks out.
    root = layout("a abcdefghij b", 50);
    EXPECT_EQ(box(word(root, "abcdefghij")), (Box{0, 20, 100, 20}));
    EXPECT_EQ(box(word(root, "b")), (Box{0, 40, 10, 20}));
    // Empty content: one unit high.
    EXPECT_EQ(layout("", 100)->height, 1);
    EXPECT_EQ(layout("<b></b>", 100)->height, 1);
}

TEST_F(SmfLayout, ScaleBlanksAndBreaks) {
    SMBlock* root = layout("<scale 2>ab</scale> c", 400);
    EXPECT_EQ(box(word(root, "ab")), (Box{0, 0, 40, 40}));
    EXPECT_EQ(word(root, "c")->x, 40 + 10);
    // A blank is at least 3 wide; br has no width; <br><br> leaves an empty line.
    root = layout("a<br><br>b", 400);
    EXPECT_EQ(word(root, "b")->y, 40);
    EXPECT_EQ(byRow(root, kSmfRowBr)->width, 0);
    // One-line mode: br does not break and leading blanks stay.
    root = layout(" a<br>b", 400, 1);
    EXPECT_EQ(word(root, "b")->y, 0);
    EXPECT_EQ(byRow(root, kSmfRowWs)->width, 10);
    // Indenting mode: lines after a break start 20 further in.
    root = layout("aaaa bbbb", 50, 3);
    EXPECT_EQ(box(word(root, "bbbb")), (Box{20, 20, 40, 20}));
    // Block scale multiplies the tag's.
    block_->scale = 0.5f;
    root = layout("<scale 2>ab", 400);
    EXPECT_EQ(box(word(root, "ab")), (Box{0, 0, 20, 20}));
}

TEST_F(SmfLayout, AlignmentOfLines) {
    block_->align = 2;
    SMBlock* root = layout("ab", 100);
    EXPECT_EQ(word(root, "ab")->x, 80);
    block_->align = 3;
    root = layout("ab", 100);
    EXPECT_EQ(word(root, "ab")->x, 40);
    // Justified: the gap is spread over the line's nodes; the last line is not justified.
    block_->align = 6;
    // "aa bb " fills 60 of 65: 5 units over four nodes, the trailing blank included.
    root = layout("aa bb cccccc", 65);
    EXPECT_EQ(box(word(root, "aa")), (Box{0, 0, 22, 20}));
    EXPECT_EQ(box(word(root, "bb")), (Box{33, 0, 21, 20}));
    EXPECT_EQ(box(word(root, "cccccc")), (Box{0, 20, 60, 20}));
}

TEST_F(SmfLayout, TableColumns) {
    // Two columns of 50 in 200 units, no borders: 100 each.
    SMBlock* root = layout("<table><tr border=0><td width=50 border=0>a</td><td width=50 border=0>b</td></tr></table>", 200);
    SMBlock* td0 = byRow(root, kSmfRowTd, 0);
    SMBlock* td1 = byRow(root, kSmfRowTd, 1);
    EXPECT_EQ(box(td0), (Box{0, 0, 100, 20}));
    EXPECT_EQ(box(td1), (Box{100, 0, 100, 20}));
    // Automatic columns share the rest; a percentage column shrinks, never grows.
    root = layout("<table><tr border=0><td width=25 border=0>a</td><td border=0>b</td></tr></table>", 200);
    EXPECT_EQ(byRow(root, kSmfRowTd, 0)->width, 50);
    EXPECT_EQ(byRow(root, kSmfRowTd, 1)->width, 150);
    // Minimums beyond the width: the table is wider than the block.
    root = layout("<table><tr border=0><td border=0>aaaaaaaaaa</td><td border=0>bbbbbbbbbb</td></tr></table>", 100);
    EXPECT_EQ(byRow(root, kSmfRowTable)->width, 202);
    // Cells of a row share the tallest cell's height; text in cells sits inside their border.
    root = layout("<table><tr border=0><td>a</td><td>b<br>c</td></tr></table>x", 200);
    EXPECT_EQ(byRow(root, kSmfRowTd, 0)->height, 44);
    EXPECT_EQ(byRow(root, kSmfRowTd, 1)->height, 44);
    EXPECT_EQ(box(word(root, "c")), (Box{byRow(root, kSmfRowTd, 1)->x + 2, 22, 10, 20}));
    EXPECT_EQ(word(root, "x")->y, 44);
}

TEST_F(SmfLayout, CellsPastTheTenthGetNoWidth) {
    std::string row = "<table><tr border=0>";
    for (int i = 0; i < 12; ++i) row += "<td border=0>" + std::string(1, char('a' + i)) + "</td>";
    SMBlock* root = layout(row + "</tr></table>", 400);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(byRow(root, kSmfRowTd, i)->width, 40) << i;
    EXPECT_EQ(byRow(root, kSmfRowTd, 10)->width, 0);
    EXPECT_EQ(byRow(root, kSmfRowTd, 11)->width, 0);
}

TEST_F(SmfLayout, FloatsAndImages) {
    art("pic", 30, 20);
    // A right float 20 high: text wraps left of it on its rows, then takes the full width.
    SMBlock* root = layout("<img src=pic align=right border=0>aaaa bbbb cccc dddd", 100);
    SMBlock* img = byRow(root, kSmfRowImg);
    EXPECT_EQ(box(img), (Box{70, 0, 30, 20}));
    EXPECT_EQ(box(word(root, "aaaa")), (Box{0, 0, 40, 20}));
    EXPECT_EQ(word(root, "bbbb")->y, 20) << "70 units left beside the float";
    EXPECT_EQ(box(word(root, "cccc")), (Box{50, 20, 40, 20}));
    // A left float moves the text right.
    root = layout("<img src=pic align=left border=2>x", 100);
    EXPECT_EQ(box(byRow(root, kSmfRowImg)), (Box{0, 0, 34, 24}));
    EXPECT_EQ(word(root, "x")->x, 34);
    EXPECT_EQ(root->height, 25) << "the float's bottom extends the block";
    // Sizes: given, the atlas's, "empty:", the default pow: size, all clamped.
    struct Case {
        const char* text;
        float w, h;
    } cases[] = {{"<img src=pic border=0>", 30, 20},           {"<img src=pic width=5 height=6 border=1>", 7, 8},
                 {"<img src=empty:12_34 border=0>", 12, 34},    {"<img src=empty:99999_7 border=0>", 2048, 7},
                 {"<img src=pow:No.Such.Power border=0>", 32, 32}, {"<img src=rec:x border=0>", 96, 64},
                 {"<img src=mmmap:x border=0>", 256, 256},     {"<img src=../etc/pic border=0>", 0, 0},
                 {"<img src=npc:-1 border=0>", 0, 0}};
    for (const Case& c : cases) {
        const SMBlock* n = byRow(layout(c.text, 400), kSmfRowImg);
        EXPECT_EQ(n->minWidth, c.w) << c.text;
        EXPECT_EQ(n->minHeight, c.h) << c.text;
    }
    EXPECT_FALSE(asked("../etc/pic")) << "markup names no paths";
}

TEST_F(SmfLayout, VerticalAlignmentAndPositionsAreBlockRelative) {
    SMBlock* root = layout("<table><tr border=0><td border=0 valign=bottom>a</td><td border=0>b<br>c</td></tr></table>", 200);
    EXPECT_EQ(word(root, "a")->y, 20);
    root = layout("<table><tr border=0><td border=0 valign=middle>a</td><td border=0>b<br>c<br>d</td></tr></table>", 200);
    EXPECT_EQ(word(root, "a")->y, 20);
    // Text in the second cell is placed from the cell's own position.
    EXPECT_EQ(word(root, "b")->x, byRow(root, kSmfRowTd, 1)->x);
}

}  // namespace
