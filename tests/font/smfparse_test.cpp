// The SMF language: tokenizer, text handler, entities, masked mode, colours, the tag table and
// the attribute stacks.
#include "font/smffixture.h"

#include "ui/uifont.h"

#include <set>
#include <strings.h>

namespace {

using smftest::SmfFixture;
using Nodes = std::vector<std::string>;

// Empty on purpose: it gives these tests their own suite name, while block_, defaults_ and helpers
// such as parse and nodes come in through the shared fixture.
class SmfParse : public SmfFixture {};

// Positions matter as much as contents here, because parsed nodes refer to their tag by row
// number. StacksTakeEffectInTreeOrder, for one, expects tagIndex 9 for a font tag, so a row
// inserted in the middle shifts every later index.
TEST_F(SmfParse, TagTableHasItsRowsInOrder) {
    int rows = 0;
    while (smfTagTable[rows].name) ++rows;
    EXPECT_EQ(rows, 58);
    struct Row {
        int row;
        const char* name;
        int kind;
    } cases[] = {{0, "b", 19},       {9, "font", 28},   {10, "a", 18},      {18, "shadow", 30},
                 {28, "/font", 31},  {29, "/a", 32},    {37, "/shadow", 31}, {38, "text", 17},
                 {39, "ws", 1},      {41, "br", 3},     {46, "td", 9},       {52, "img", 4},
                 {55, "bgcolor", 0}, {57, "duration", 0}};
    for (const Row& c : cases) {
        EXPECT_STREQ(smfTagTable[c.row].name, c.name) << c.row;
        EXPECT_EQ(smfTagTable[c.row].tagKind, c.kind) << c.name;
    }
    // The third argument is the length of the name, 13 here. Case is ignored, and -1 means no
    // match. Unlike attribute names, tag names may not be shortened.
    EXPECT_EQ(smf_FindTag(smfTagTable, "COLORSELECTBG", 13), 6);
    EXPECT_EQ(smf_FindTag(smfTagTable, "colo", 4), -1) << "whole names only";
}

// The nodes helper flattens the tree into a list: words stand in single quotes, a run of blanks is
// ws, and a tag shows by its name. So "a  b" becomes 'a', ws, 'b', and an empty word shows as ''.
TEST_F(SmfParse, TokenizerCases) {
    struct Case {
        const char* text;
        Nodes nodes;
    } cases[] = {
        // The last of several "<" opens the tag; the earlier ones are text.
        {"a<<b>x", {"'a<'", "b", "'x'"}},
        // Unknown tags and a name reaching the end show as text.
        {"<zz>hi", {"'<'", "'zz>hi'"}},
        {"x<b", {"'x'", "'<'", "'b'"}},
        {"<>", {"'<'", "'>'"}},
        // Blank runs are one node; words are cut at entities.
        {"a  b", {"'a'", "ws", "'b'"}},
        {"a&nbsp;&nbsp;b", {"'a'", "ws", "''", "ws", "'b'"}},
        {"1&lt;2&GT;3&amp;&#37;", {"'1'", "'<'", "'2'", "'>'", "'3'", "'&'", "''", "'%'"}},
        {"&copy;", {"'&copy;'"}},
        // Dropped tags; an empty word is added at the end when the last node is no word.
        {"<bgcolor>x<duration>", {"'x'"}},
        {"x<b>", {"'x'", "b", "''"}},
        {"", {"''"}},
        {"<b></b></b>y", {"b", "/b", "/b", "'y'"}},
        // Containers nest and a close tag pops one level whatever is open.
        {"<table><tr><td>q</td></tr></table>z", {"table", "tr", "td", "'q'", "/td", "/tr", "/table", "'z'"}},
        {"</td>r", {"/td", "'r'"}},
    };
    // Comparing whole lists catches extra and missing nodes as well as wrong ones. The markup is
    // printed with a failure, since the cases share one line.
    for (const Case& c : cases) EXPECT_EQ(nodes(c.text), c.nodes) << c.text;
}

// An attribute may be named by a prefix: wid sets the width and s sets the source. In the first
// image the bare 50 replaces the src given just before it, so the width keeps its default of -1. A
// width of 99999 is held at 2048.
TEST_F(SmfParse, AttributesPrefixBareValueQuotesAndLength) {
    struct Case {
        const char* text;
        const char* src;
        int width;
    } images[] = {
        {"<img src=pic.tga 50>", "50", -1},  // a bare word goes to the first attribute
        {"<img wid=30 s=\"a b.tga\">", "a b.tga", 30},
        {"<img src='it's.tga'>", "it's.tga", -1},
        {"<img src='open.tga>", "white.tga", -1},  // no closing single quote: the default stays
        {"<img>", "white.tga", -1},
        {"<img zzz=1 src=no.tga>", "white.tga", -1},  // an unknown name ends the tag
        {"<img width=99999>", "white.tga", 2048},
    };
    for (const auto& c : images) {
        SMBlock* img = byRow(parse(c.text), kSmfRowImg);
        // The assertion has to stop the test here, because the next lines read through the node's
        // data pointer.
        ASSERT_NE(img, nullptr) << c.text;
        // What data points at depends on the tag: SmfImageData for img, SmfCellData for td,
        // LinkData for a. The cast is unchecked, so it has to match the row that was asked for.
        const auto* image = static_cast<const SmfImageData*>(img->data);
        EXPECT_STREQ(image->src, c.src) << c.text;
        EXPECT_EQ(image->width, c.width) << c.text;
    }
    // None of the table, tr and td tags is closed, yet the cell is found with its attributes set.
    // Alignment 2 is right, and red is stored as 0xFF0000FF, with the alpha in the lowest byte.
    SMBlock* td = byRow(parse("<table><tr><td wid=30 al=right cellbg=red>x"), kSmfRowTd);
    ASSERT_NE(td, nullptr);
    EXPECT_EQ(static_cast<const SmfCellData*>(td->data)->width, 30);
    EXPECT_EQ(td->align, 2);
    EXPECT_EQ(td->cellBackground, 0xFF0000FFu);
    // After a closing quote, other characters end the tag; the rest up to "<" is text.
    EXPECT_EQ(nodes("<img src=\"a.tga\"x rest>q"), (Nodes{"img", "'rest>q'"}));

    const std::string longHref(200, 'h');
    SMBlock* a = byRow(parse("<a href=" + longHref + ">x</a>"), kSmfRowA);
    ASSERT_NE(a, nullptr);
    // A link target is cut to its first 127 characters; the rest of the 200 is dropped and the tag
    // itself still counts.
    EXPECT_EQ(static_cast<const LinkData*>(a->data)->href, longHref.substr(0, 127));
}

// Colours are RGBA with alpha in the low byte. Six hex digits gain an opaque alpha, while eight
// are taken whole. Three digits are not doubled as in CSS: #fff is read as the number 0xFFF,
// giving 0x000FFFFF. A tag with no value gives white, but a lone blank or an unknown name gives
// opaque black.
TEST_F(SmfParse, ColourValues) {
    struct Case {
        const char* text;
        uint32_t color;
    } cases[] = {
        {"<color>x", 0xFFFFFFFFu},   {"<color >x", 0x000000FFu},  {"<color #fff>x", 0x000FFFFFu},
        {"<color #FF8000>x", 0xFF8000FFu}, {"<color #11223344>x", 0x11223344u}, {"<color red>x", 0xFF0000FFu},
        {"<color mediumPURPLE>x", 0x9370D8FFu}, {"<color Vestral>x", 0x00DEFFFFu},
        {"<color nosuch>x", 0x000000FFu}, {"<color color=\"LawnGreen\">x", 0x7CFC00FFu},
        {"<linkselect>x", 0xFF0000FFu}, {"<colorselectbg>x", 0x000000FFu},
    };
    for (const Case& c : cases) {
        // The colour sits on the tag's own node, the first child of the root. at() throws if the
        // parse produced no child, which fails the test instead of reading past the end.
        const SMBlock* n = parse(c.text)->children.at(0);
        // The value field also carries font addresses in other tests, so the cast keeps just the
        // 32 bits of the colour.
        EXPECT_EQ(uint32_t(n->value), c.color) << c.text;
    }
    // Names go into the set in lower case, so its size counts names that differ by more than case.
    // Adding a colour under a new name changes the expected 151.
    std::set<std::string> names;
    for (const SmfNamedValue& c : smfColorTable) {
        std::string lower(c.name);
        // tolower is undefined for negative values other than EOF, and plain char may be signed,
        // hence the cast to unsigned char.
        for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        names.insert(lower);
        // Each named colour in the table is fully opaque.
        EXPECT_EQ(c.value & 0xFF, 0xFFu) << c.name;
    }
    EXPECT_EQ(names.size(), 151u);
    EXPECT_EQ(smf_ColorByName("ArchitectErrorLit"), 0xFFFF88FFu);
    EXPECT_EQ(smf_ColorByName("PaleVioletRed"), 0xD87093FFu);
    EXPECT_EQ(smf_AlignByName("MIDDLE"), 3);
    // An unknown alignment name gives 0 and is no error.
    EXPECT_EQ(smf_AlignByName("sideways"), 0);
}

// Scales are stored as percentages, so 0.8 becomes 80, and are held between 10 and 400: 1000 gives
// 400 and 0.01 gives 10. Values that are not finite fall back to 100, the unscaled size. An
// outline stops at 8, and a negative shadow becomes 0.
TEST_F(SmfParse, NumericValuesAreKeptInRange) {
    struct Case {
        const char* text;
        intptr_t value;
    } cases[] = {
        {"<scale 1.255>x", 125}, {"<scale 0.8>x", 80},   {"<scale 1000>x", 400}, {"<scale 0.01>x", 10},
        {"<scale nan>x", 100},   {"<scale inf>x", 100},  {"<outline 255>x", 8},  {"<shadow -3>x", 0},
        {"<outline 2>x", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.text)->children.at(0)->value, c.value) << c.text;
}

TEST_F(SmfParse, MaskedModeShowsStarsAndKeepsThePlainText) {
    block_->maskMode = 2;
    // Each character shows as one star, including the blank, which is no longer a ws node, and the
    // entity, which counts as the single character it stands for.
    EXPECT_EQ(nodes("ab c&lt;"), (Nodes{"'**'", "'*'", "'*'", "'*'"}));
    // The plain text keeps the source spelling, entity included, so it is 8 characters long while
    // the character count is 5: a, b, the blank, c and the less-than sign.
    EXPECT_EQ(block_->plainText, "ab c&lt;");
    EXPECT_EQ(block_->charCount, 5);
}

// In these cases mode 1 drops tags and decodes entities, mode 2 drops tags but keeps entities as
// written, mode 3 keeps tags and decodes entities, mode 4 drops the link tags but keeps the b tag,
// and mode 5 keeps the source unchanged.
TEST_F(SmfParse, PlainCopyModesAndCharacterIndices) {
    struct Case {
        int mode;
        const char* text;
        const char* plain;
    } cases[] = {
        {1, "<b>a&nbsp;&lt;&#37;</b>", "a <%"},      {2, "<b>a&nbsp;&lt;&#37;</b>", "a&nbsp;&lt;&#37;"},
        {3, "<b>a&nbsp;&#37;</b>", "<b>a &#37;</b>"}, {4, "<a href=x>b</a><b>c", "b<b>c"},
        {5, "<a href=x>b</a>", "<a href=x>b</a>"},
    };
    for (const Case& c : cases) {
        // One block is parsed again for each mode, so the comparison also shows that a parse
        // replaces the plain text of the one before.
        block_->plainCopyMode = c.mode;
        parse(c.text);
        EXPECT_EQ(block_->plainText, c.plain) << c.mode << " " << c.text;
    }
    block_->plainCopyMode = 2;
    // Indices count characters, not bytes: h is 0, the two-byte é is 1, the blank 2, x 3, the br 4
    // and y 5, which makes six in all.
    SMBlock* root = parse("h\xc3\xa9 x<br>y");
    EXPECT_EQ(word(root, "x")->charIndex, 3);
    EXPECT_EQ(word(root, "y")->charIndex, 5) << "a br counts one";
    EXPECT_EQ(block_->charCount, 6);
}

TEST_F(SmfParse, LinksInsideNolinkAndClosingTags) {
    // An `a` inside nolink adds nothing and makes the root current again.
    SMBlock* root = parse("<table><tr><nolink><a href=x>y</nolink>");
    EXPECT_EQ(byRow(root, kSmfRowA), nullptr);
    ASSERT_NE(word(root, "y"), nullptr);
    // The table, row and nolink were all still open when the link came, yet the word hangs
    // directly under the root.
    EXPECT_EQ(word(root, "y")->parent, root);
}

// The nodes are applied one at a time and the stack tops are recorded after each, so entry i of
// every vector is the state just after child i. The vectors and root->children therefore share
// their indices.
TEST_F(SmfParse, StacksTakeEffectInTreeOrder) {
    TextAttribs a;
    // The defaults become the bottom entry of each stack, the value left once every tag is closed.
    smf_InitTextAttribs(&a, &defaults_);
    SMBlock* root = parse("<b></b></b><font color=red scale=2 outline=3 i=1>x</font><a href=h>l</a>");
    std::vector<intptr_t> bold, color, scale, outline;
    for (const SMBlock* n : root->children) {
        smf_ApplyAttribNode(&a, n);
        bold.push_back(smf_Top(&a, kSmfStackB));
        color.push_back(smf_Top(&a, kSmfStackColor));
        scale.push_back(smf_Top(&a, kSmfStackScale));
        outline.push_back(smf_Top(&a, kSmfStackOutline));
    }
    // b, /b, /b: the base is never popped.
    EXPECT_EQ(bold[0], 1);
    // The second close finds nothing but the base entry and leaves it there, so bold reads 0
    // instead of an empty stack.
    EXPECT_EQ(bold[2], 0);
    // font, then its scale, color, outline and i nodes; /font pops all but the i outline.
    EXPECT_EQ(root->children[3]->tagIndex, 9);
    // The value is a set of flags, with four bits set for the four attributes given in the markup.
    EXPECT_EQ(root->children[3]->value, 0x8 | 0x1 | 0x10 | 0x40);
    // The font node is child 3 and its four attribute nodes are 4 to 7, so the word x is child 8
    // and the close tag is child 9. afterFont - 1 is thus the state once the last attribute has
    // been applied.
    const size_t afterFont = 3 + 5, closeFont = afterFont + 1;
    EXPECT_EQ(uint32_t(color[afterFont - 1]), 0xFF0000FFu);
    EXPECT_EQ(scale[afterFont - 1], 200);
    // Two outlines are pushed, 3 by the outline attribute and then 1 by the i attribute, so 1 is
    // on top. The close tag pops one of them, which brings 3 back.
    EXPECT_EQ(outline[afterFont - 1], 1);
    EXPECT_EQ(uint32_t(color[closeFont]), 0xFFFFFFFFu);
    EXPECT_EQ(scale[closeFont], 100);
    EXPECT_EQ(outline[closeFont], 3) << "the i attribute's outline is not popped";
    // Inside a link the link colour is on top; /a swaps back.
    EXPECT_EQ(uint32_t(color[closeFont + 1]), 0x80E080FFu);
    EXPECT_EQ(uint32_t(color[closeFont + 3]), 0xFFFFFFFFu);
    // With the link closed, nothing but the base entry is left on its stack.
    EXPECT_EQ(a.stack[kSmfStackA].size(), 1u);
}

TEST_F(SmfParse, HostileMarkupIsBounded) {
    std::string deep;
    // The cells are never closed, so each would nest one level deeper than the last if no limit
    // held.
    for (int i = 0; i < 100; ++i) deep += "<td>";
    SMBlock* root = parse(deep + "x");
    int depth = 0;
    for (const SMBlock* n = word(root, "x"); n && n->parent; n = n->parent) ++depth;
    // The extra one is the step from the word itself up to the deepest container.
    EXPECT_LE(depth, kSmfMaxDepth + 1);
    std::string many;
    for (int i = 0; i < 30000; ++i) many += "<b>";
    parse(many);
    EXPECT_LE(block_->nodeCount, kSmfMaxNodes);
    // The root takes one of the allowed nodes, which leaves one less for its children. The exact
    // count shows that the parser fills the tree up to the limit and drops only what comes after
    // it.
    EXPECT_EQ(int(block_->root->children.size()), kSmfMaxNodes - 1);
}

// The value of a face node is the address of the chosen font. Several names share a role, case is
// ignored, and an unknown or absent name falls back to the body font.
TEST_F(SmfParse, FaceNamesChooseTheFontSetsRoles) {
    struct Case {
        const char* name;
        TTDrawContext* font;
    } cases[] = {{"TITLE", &titleFont},  {"redcircle", &titleFont}, {"heading", &headingFont}, {"mono", &monoFont},
                 {"courier", &monoFont}, {"small", &smallFont},     {"computer", &computerFont}, {"arial", &bodyFont},
                 {"nosuch", &bodyFont}};
    for (const Case& c : cases)
        EXPECT_EQ(parse(std::string("<face ") + c.name + ">x")->children.at(0)->value, intptr_t(c.font)) << c.name;
    EXPECT_EQ(parse("<face>x")->children.at(0)->value, intptr_t(&bodyFont));
    // The value array of a preset is indexed by the stack constants. Scale is a percentage here
    // too, so 110 means 1.1 times the normal size.
    EXPECT_EQ(smfPresetAttribs(6)->value[kSmfStackScale], 110);
    EXPECT_EQ(uint32_t(smfPresetAttribs(1)->value[kSmfStackColor]), 0x666666FFu);
    EXPECT_EQ(smfPresetAttribs(12)->value[kSmfStackI], 1);
    EXPECT_EQ(smfPresetAttribs(8)->value[kSmfStackLink], 0);
}

}  // namespace

namespace {

// The fuzz target's seeds (fuzz/corpus/smf_parse): the markup of these tests behind a mode
// byte and two widths; rewritten with VTR_UPDATE_GOLDENS=1, checked otherwise.
TEST(SmfSeeds, FuzzSeedsHoldTheTestsMarkup) {
    // The name is the seed's file name and the mode becomes the first byte of that file.
    struct Seed {
        const char* name;
        uint8_t mode;
        const char* text;
    } seeds[] = {
        {"angles", 1, "a<<b>x<zz>y<b"},
        {"attributes", 1, "<img src=pic.tga 50><img wid=30 s=\"a b.tga\"><img src='it's.tga'><img width=99999>"},
        {"colours", 1, "<color>a<color >b<color #fff>c<font color=red scale=2 outline=3 i=1>d</font>"},
        {"entities", 5, "a&nbsp;&nbsp;b  c&lt;&gt;&amp;&#37;&copy;"},
        {"table", 1, "<table border=1><tr border=0><td width=50>a</td><td width=50 valign=bottom>b<br>c</td></tr></table>"},
        {"floats", 2, "<img src=pic align=right width=30 height=20>aaaa bbbb <img src=empty:10_40 align=left>cccc dddd"},
        {"links", 1, "<nolink><a href=x>y</a></nolink><a href=one>x<a href=two>y</a></a><linkbg blue><table><tr><td>z"},
        {"justify", 3, "<span align=both>aa bb cccccc dd</span><p>p</p><scale 1.255>s</scale><scale nan>n"},
    };
    const std::string folder = std::string(VTR_SOURCE_DIR) + "/fuzz/corpus/smf_parse/";
    // The variable is checked for null before its first character is read. That character must be
    // 1, so setting the variable to 0 or to nothing leaves the test checking.
    const bool update = std::getenv("VTR_UPDATE_GOLDENS") && std::getenv("VTR_UPDATE_GOLDENS")[0] == '1';
    for (const Seed& s : seeds) {
        std::string bytes(1, char(s.mode));
        // The explicit length keeps the zero bytes, which would otherwise end the string after the
        // first byte. Each width is two bytes with the low one first: c8 00 is 200 and 25 00 is
        // 37.
        bytes += std::string("\xc8\x00\x25\x00", 4);  // widths 200 and 37
        bytes += s.text;
        const std::string path = folder + s.name;
        if (update) {
            // The stream is a temporary, so the file is written and closed by the end of this
            // statement. Binary mode keeps the bytes from being translated on any platform.
            std::ofstream(path, std::ios::binary) << bytes;
            // An update run compares nothing; a second run without the variable is what checks the
            // files.
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        // A file that can't be opened ends the test at once, while a difference in content lets
        // the remaining seeds be checked too.
        ASSERT_TRUE(in) << path;
        const std::string got((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(got, bytes) << path;
    }
}

}  // namespace
