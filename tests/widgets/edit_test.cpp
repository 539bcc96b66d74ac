// Edit boxes: the lines and counters after setting text in every limit mode, the keys, the
// number field and pairs kept whole, the paragraph re-break and the drawing of caret and lines.
#include "widgets/editfixture.h"

#include "ui/uiart.h"

#include "../../fuzz/editscript.h"

#include <filesystem>
#include <fstream>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace edittest;

struct SetCase {
    const char* text;
    int mode, limit;
    bool singleLine;
    std::vector<std::pair<std::string, bool>> lines;
    int chars, bytes;
    const char* readBack;
};

TEST_F(EditBox, SettingTextGivesLinesAndExactCounters) {
    const SetCase cases[] = {
        {"a\nb", 0, 0, false, {{"a", true}, {"b", false}}, 3, 3, "a\nb"},
        {"a\nb", 0, 0, true, {{"a b", false}}, 3, 3, "a b"},
        {"a\xc3\xa9\xe2\x82\xac", 2, 4, false, {{"a?", false}}, 2, 3, "a\xc3\xa9"},
        {"a%b", 3, 3, false, {{"a%", false}}, 2, 3, "a%"},
        {"ab%", 3, 3, false, {{"ab", false}}, 2, 2, "ab"},
        {"a\nb", 3, 10, false, {{"a", true}, {"b", false}}, 3, 4, "a\nb"},  // an escaped line feed is two
        {"ab\n", 0, 0, false, {{"ab", true}}, 3, 3, "ab\n"},
        {"a\xf0\x9f\x98\x80", 1, 2, false, {{"a", false}}, 1, 1, "a"},         // a pair fits whole or not at all
        {"a\xf0\x9f\x98\x80", 2, 5, false, {{"a??", false}}, 3, 5, "a\xf0\x9f\x98\x80"},
        {"a\xe4\xb8\xad" "b", 0, 0, false, {{"ab", false}}, 2, 2, "ab"},   // no glyph in the face: dropped
        {"ab\ncd", 1, 3, false, {{"ab", true}}, 3, 3, "ab\n"},              // the rest after the cut is dropped
        {"a\tb\r\n", 0, 0, false, {{"ab", true}}, 3, 3, "ab\n"},
    };
    for (const SetCase& c : cases) {
        const std::string where = c.text + std::string(" mode ") + std::to_string(c.mode);
        uiEditSetSingleLine(box, c.singleLine);
        uiEditSetLimit(box, c.mode, c.limit);
        uiEditSetUTF8Text(box, c.text);
        EXPECT_EQ(lines(box), c.lines) << where;
        EXPECT_EQ(box->charsUsed, c.chars) << where;
        EXPECT_EQ(box->bytesUsed, c.bytes) << where;
        EXPECT_EQ(utf8(box), c.readBack) << where;
        expectSound(box, where);
    }
    // A text ending with a line feed leaves the caret at the end of its last line.
    uiEditSetSingleLine(box, false);
    uiEditSetLimit(box, 0, 0);
    uiEditSetUTF8Text(box, "ab\n");
    EXPECT_EQ(box->cursorLine, 0);
    EXPECT_EQ(box->cursorColumn, 2);
}

TEST_F(EditBox, ClearAndLoweredLimit) {
    uiEditSetLimit(box, kEditLimitChars, 10);
    uiEditSetUTF8Text(box, "abcd\nef");
    uiEditSetLimit(box, kEditLimitChars, 2);
    type("x");
    key(28);
    EXPECT_EQ(utf8(box), "abcd\nef") << "an exceeded limit admits nothing and removes nothing";
    EXPECT_EQ(box->charsUsed, 7);
    ASSERT_FALSE(g_heard.empty());
    EXPECT_EQ(g_heard[0].name, kEditRefusalSound);
    EXPECT_EQ(g_heard[0].owner, kEditSoundOwner);
    uiEditClear(box);
    EXPECT_EQ(box->lines.size(), 1u);
    EXPECT_EQ(box->cursorLine, 0);
    EXPECT_EQ(box->cursorColumn, 0);
    EXPECT_EQ(box->charsUsed, 0);
    EXPECT_EQ(box->bytesUsed, 0);
    EXPECT_EQ(uiEditGetUTF8TextTemp(box), nullptr);
}

TEST_F(EditBox, KeysAndTheirSounds) {
    uiEditSetUTF8Text(box, "ab\ncd\nef");
    // Backspace at the very start changes nothing but still sounds.
    box->cursorLine = 0, box->cursorColumn = 0;
    g_heard.clear();
    key(14);
    EXPECT_EQ(utf8(box), "ab\ncd\nef");
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].name, kEditTypingSound);
    EXPECT_FALSE(g_heard[0].spatial);
    // Home and End twice: the line's ends, then the text's.
    box->cursorLine = 1, box->cursorColumn = 1;
    key(199);
    EXPECT_EQ(box->cursorColumn, 0);
    EXPECT_EQ(box->cursorLine, 1);
    key(71);
    EXPECT_EQ(box->cursorLine, 0);
    key(207);
    EXPECT_EQ(box->cursorColumn, 2);
    EXPECT_EQ(box->cursorLine, 0);
    key(79);
    EXPECT_EQ(box->cursorLine, 2);
    EXPECT_EQ(box->cursorColumn, 2);
    // Delete at the end of a hard-broken line takes the break, silently.
    box->cursorLine = 0, box->cursorColumn = 2;
    g_heard.clear();
    key(211);
    EXPECT_EQ(utf8(box), "abcd\nef");
    EXPECT_TRUE(g_heard.empty());
    expectSound(box);
    // Enter splits at the caret, keypad Enter too; Ctrl+Right goes to the next word.
    uiEditSetUTF8Text(box, "one two");
    box->cursorColumn = 0;
    key(205, kInpModCtrl);
    EXPECT_EQ(box->cursorColumn, 4);
    key(156);
    EXPECT_EQ(utf8(box), "one \ntwo");
    key(203, kInpModCtrl);
    EXPECT_EQ(box->cursorLine, 0) << "at a line start the word move steps one character";
    expectSound(box);
    // Enter is refused without room for a line feed, and in a single-line box.
    uiEditSetLimit(box, kEditLimitChars, box->charsUsed);
    key(28);
    EXPECT_EQ(utf8(box), "one \ntwo");
    uiEditSetLimit(box, kEditLimitNone, 0);
    uiEditSetSingleLine(box, true);
    key(28);
    EXPECT_EQ(utf8(box), "one \ntwo");
    // An unknown key is silent.
    g_heard.clear();
    key(59);
    EXPECT_TRUE(g_heard.empty());
}

TEST_F(EditBox, FullBoxRefusesEveryCharacterWithSound) {
    uiEditSetLimit(box, kEditLimitBytes, 3);
    type("abc");
    g_heard.clear();
    type("de");
    typeWide({0x00E9});
    EXPECT_EQ(utf8(box), "abc");
    ASSERT_EQ(g_heard.size(), 3u);
    for (const Heard& h : g_heard) {
        EXPECT_EQ(h.name, kEditRefusalSound);
        EXPECT_TRUE(h.spatial);
        EXPECT_EQ(h.owner, kEditSoundOwner);
    }
    // The backquote and DEL are never typed.
    uiEditSetLimit(box, kEditLimitNone, 0);
    type("`\x7f");
    EXPECT_EQ(utf8(box), "abc");
}

TEST_F(EditBox, PairsAreOneCharacter) {
    type("a");
    typeWide({0xD83D, 0xDE00});  // one emoji typed as two records
    type("b");
    EXPECT_EQ(utf8(box), "a\xf0\x9f\x98\x80" "b");
    typeWide({0xDE00});  // a lone low half
    typeWide({0xD83D});  // a high half that never gets its low one
    type("c");
    EXPECT_EQ(utf8(box), "a\xf0\x9f\x98\x80" "bc");
    expectSound(box);
    box->cursorColumn = 1;
    key(205);
    EXPECT_EQ(box->cursorColumn, 3) << "Right steps over the pair";
    key(203);
    EXPECT_EQ(box->cursorColumn, 1);
    key(211);
    EXPECT_EQ(utf8(box), "abc");
    typeWide({0xD83D, 0xDE00});
    key(14);
    EXPECT_EQ(utf8(box), "abc");
    expectSound(box);
    uiEditSetCursor(box, 2);
    uiEditSetUTF8Text(box, "\xf0\x9f\x98\x80");
    uiEditSetCursor(box, 1);
    EXPECT_EQ(box->cursorColumn, 0) << "never between the halves";
}

TEST_F(EditBox, NumberFieldGroupsDigitsAsText) {
    box->inputHandler = &uiEditNumberInput;
    uiEditSetSingleLine(box, true);
    ASSERT_EQ(uiEditTakeFocus(box), 1);
    auto feed = [&](std::initializer_list<InpTextRecord> records) {
        inpClear();
        for (const InpTextRecord& r : records) inpAddText(r.code, r.type, r.modifiers);
        uiEditProcess(box);
    };
    feed({{kInpTextChar, '1', 0}, {kInpTextChar, '2', 0}, {kInpTextChar, '3', 0}, {kInpTextChar, '4', 0}});
    EXPECT_EQ(utf8(box), "1,234");
    EXPECT_EQ(box->cursorColumn, 5);
    feed({{kInpTextKey, 14, 0}});
    EXPECT_EQ(utf8(box), "123");
    feed({{kInpTextChar, 'x', 0}});
    EXPECT_EQ(utf8(box), "123");
    uiEditClear(box);
    feed({{kInpTextChar, '0', 0}});
    EXPECT_EQ(utf8(box), "0");
    feed({{kInpTextChar, '5', 0}});
    EXPECT_EQ(utf8(box), "5");
    // Left over a comma steps over it too, and the caret never rests after a comma.
    uiEditSetUTF8Text(box, "1234");
    uiEditNumberFormat(box);
    feed({{kInpTextKey, 203, 0}, {kInpTextKey, 203, 0}, {kInpTextKey, 203, 0}});
    EXPECT_EQ(box->cursorColumn, 1);
    // 255 digits with leading zeros: stripped as text, never read as a number.
    std::string many = "000" + std::string(252, '9');
    uiEditSetUTF8Text(box, many.c_str());
    uiEditNumberFormat(box);
    std::string shown = utf8(box), digits;
    for (char c : shown)
        if (c != ',') digits.push_back(c);
    EXPECT_EQ(digits, std::string(252, '9'));
    EXPECT_EQ(shown.substr(0, 4), "999,");
    uiEditReturnFocus(box);
}

TEST_F(EditBox, KeyboardOnlyWithFocus) {
    box->flags |= kEditTakesInput;
    inpAddText('z', kInpTextChar, 0);
    frame();
    EXPECT_EQ(uiEditGetUTF8TextTemp(box), nullptr);
    ASSERT_EQ(uiEditTakeFocus(box), 1);
    EXPECT_TRUE(box->flags & kEditFocus);
    frame();
    EXPECT_EQ(utf8(box), "z");
    // Escape gives focus back.
    inpClear();
    inpAddText(1, kInpTextKey, 0);
    frame();
    EXPECT_FALSE(uiHasFocus(box));
    EXPECT_FALSE(box->flags & kEditFocus);
    EXPECT_EQ(uiEditTakeFocus(nullptr), 0);
}

TEST_F(EditBox, PasteInsertsWhatFits) {
    uiEditSetClipboardReader([](std::u16string* out) {
        *out = u"one\r\ntwo three";
        return true;
    });
    uiEditSetLimit(box, kEditLimitChars, 9);
    key(47, kInpModCtrl);
    EXPECT_EQ(utf8(box), "one\ntwo t");
    expectSound(box);
    key(47);  // V without Ctrl is no key of the box
    EXPECT_EQ(utf8(box), "one\ntwo t");
}

TEST_F(EditBox, RandomOperationsKeepCountersExact) {
    const char16_t pieces[][6] = {u"a", u"\u00e9", u"\u20ac", u"%", u"\\", u" ", u"\n", u"\U0001F600", u"ab c"};
    std::mt19937 rng(7);
    for (int mode = 0; mode < 4; ++mode) {
        uiEditSetLimit(box, mode, 40);
        uiEditClear(box);
        for (int step = 0; step < 400; ++step) {
            const int op = int(rng() % 9);
            const char16_t* p = pieces[rng() % (sizeof pieces / sizeof pieces[0])];
            switch (op) {
                case 0: uiEditInsertText(box, p); break;
                case 1: typeWide({p[0]}); break;
                case 2: key(14); break;
                case 3: key(211); break;
                case 4: key(int(std::vector<int>{203, 205, 200, 208, 199, 207}[rng() % 6])); break;
                case 5: key(28); break;
                case 6: uiEditSetLimit(box, mode, int(rng() % 50)); break;
                case 7: box->cursorColumn = int(rng() % 8) - 2; uiEditNormalizeCursor(box); break;
                default: frame(); break;
            }
            expectSound(box, "mode " + std::to_string(mode) + " step " + std::to_string(step));
            if (HasFatalFailure()) return;
        }
    }
}

// Layout: the mono face, so that widths are whole multiples of one advance.
TEST_F(EditBox, LastWordMovesWholeAndComesBackWithRoomToSpare) {
    const float a = monoAdvance();
    ASSERT_GT(a, 4.0f);
    const float W = 10 * a + 3;
    uiEditSetOuterBox(box, 10, 10, W, 200);
    uiEditSetUTF8Text(box, "aaaa bbbbb");
    frame();
    EXPECT_EQ(lines(box), (std::vector<std::pair<std::string, bool>>{{"aaaa bbbbb", false}}));
    box->cursorColumn = 10;
    type("c");
    frame();
    EXPECT_EQ(lines(box), (std::vector<std::pair<std::string, bool>>{{"aaaa ", false}, {"bbbbbc", false}}));
    EXPECT_EQ(box->cursorLine, 1);
    EXPECT_EQ(box->cursorColumn, 6) << "the caret follows its character";
    // The room on line 0 is 5 advances; a word comes back only with 15 pixels of it to spare.
    const int room = int(W - 5 * a - kEditPullBackSpare);
    int fitsWithSpare = 0;
    while (float(fitsWithSpare + 1) * a < float(room)) ++fitsWithSpare;
    ASSERT_GE(fitsWithSpare, 1);
    while (int(box->lines[1]->text.size()) > fitsWithSpare + 1) key(14);
    frame();
    ASSERT_EQ(box->lines.size(), 2u) << "a word that fits only without the spare stays down";
    key(14);
    frame();
    ASSERT_EQ(box->lines.size(), 1u);
    EXPECT_EQ(lines(box)[0].first, "aaaa " + std::string(size_t(fitsWithSpare), 'b'));
    EXPECT_EQ(box->cursorColumn, int(box->lines[0]->text.size()));
    expectSound(box);
}

TEST_F(EditBox, SoftWrapBackspaceMovesFirstAndHardLinesKeepTheirPlaces) {
    const float a = monoAdvance();
    uiEditSetOuterBox(box, 10, 10, 10 * a + 3, 200);
    uiEditSetUTF8Text(box, "aaaa bbbbbb\nzz");
    frame();
    EXPECT_EQ(lines(box), (std::vector<std::pair<std::string, bool>>{{"aaaa ", false}, {"bbbbbb", true}, {"zz", false}}));
    box->cursorLine = 1, box->cursorColumn = 0;
    key(14);
    EXPECT_EQ(utf8(box), "aaaa bbbbbb\nzz") << "the first Backspace only moves";
    EXPECT_EQ(box->cursorLine, 0);
    EXPECT_EQ(box->cursorColumn, 5);
    key(14);
    EXPECT_EQ(utf8(box), "aaaabbbbbb\nzz");
    // Overflowing a hard-broken line opens a line: the next paragraph stays where it was.
    uiEditSetUTF8Text(box, "aaaa bbb\nzz");
    frame();
    box->cursorLine = 0, box->cursorColumn = 8;
    type("bbb");
    frame();
    EXPECT_EQ(lines(box), (std::vector<std::pair<std::string, bool>>{{"aaaa ", false}, {"bbbbbb", true}, {"zz", false}}));
    expectSound(box);
}

TEST_F(EditBox, ScrollAndHorizontalShift) {
    const float a = monoAdvance();
    const float L = float(box->lineHeight);
    // One line tall: only the caret's line shows, scrolled by whole lines.
    uiEditSetOuterBox(box, 10, 10, 10 * a + 3, L + 2);
    uiEditSetUTF8Text(box, "one\ntwo\nthree");
    frame();
    EXPECT_EQ(box->cursorLine, 2);
    EXPECT_FLOAT_EQ(std::ceil(box->scroll / L) * L, 2 * L);
    // A long line without wrapping keeps the caret at the right edge.
    uiEditSetNoWrap(box);
    uiEditSetUTF8Text(box, "abcdefghijklmnopqrstuvwxyz");
    frame();
    frame();
    EXPECT_EQ(box->lines.size(), 1u);
    EXPECT_NEAR(float(box->cursorX), box->textBox[0] + box->textBox[2], 1.0f);
    // Up on the first line goes to its start; a click puts the caret at the nearest boundary.
    key(200);
    EXPECT_EQ(box->cursorColumn, 0);
    frame();
    uiEditCursorFromPoint(box, 2.6f * a, 0);
    EXPECT_EQ(box->cursorColumn, 3);
    uiEditCursorFromPoint(box, 2.4f * a, 0);
    EXPECT_EQ(box->cursorColumn, 2);
}

TEST_F(EditBox, CaretBlinksOnlyWithFocus) {
    uitest::FlatArt arrow(kEditCursorArt, 8, 8);
    static uitest::FlatArt* s_arrow = &arrow;
    uiArtSetLookup([](const char* name) { return std::string(name) == kEditCursorArt ? &s_arrow->tex : nullptr; });
    auto arrows = [] {
        int n = 0;
        for (int i = 0; i < spriteListCount(); ++i)
            if (spriteListGet(spriteListNext(i))->atlasTexture == &s_arrow->tex) ++n;
        spriteListReset();
        return n;
    };
    uiEditSetUTF8Text(box, "abc");
    frameTimeStep = 0.3f * 30;  // 0.3 s a frame
    frame();
    EXPECT_EQ(arrows(), 0) << "no caret without focus";
    ASSERT_EQ(uiEditTakeFocus(box), 1);
    std::vector<int> shown;
    for (int i = 0; i < 6; ++i) {
        frame();
        shown.push_back(arrows());
    }
    // Visible for 0.55 s, hidden for 0.55 s: frames at 0.3, 0.6 (off), 0.9, 1.2 (on), 1.5, 1.8 (off).
    EXPECT_EQ(shown, (std::vector<int>{1, 0, 0, 1, 1, 0}));
    type("d");  // any key restarts it visible
    frame();
    EXPECT_EQ(arrows(), 1);
    uiEditReturnFocus(box);
    uiArtSetLookup(nullptr);
}

}  // namespace

namespace {

using namespace edittest;

// The fuzz program's seeds: scripts of each kind of operation in every limit mode. They are run
// here against the invariants and written to fuzz/corpus/edit_box with VTR_UPDATE_GOLDENS=1.
TEST_F(EditBox, FuzzSeedsKeepTheInvariants) {
    using namespace editscript;
    auto bytes = [](std::initializer_list<int> v) {
        std::string s;
        for (int b : v) s.push_back(char(b));
        return s;
    };
    auto str = [](uint8_t op, const std::string& s) { return std::string(1, char(op)) + char(s.size()) + s; };
    const std::string common = str(kInsert, "ab\xc3\xa9 \xe2\x82\xac%\\\ncd") + bytes({kWide, 0x3D, 0xD8, kWide, 0x00, 0xDE}) +
                               bytes({kKey, 14, 0, kKey, 203, 0, kKey, 211, 0, kKey, 28, 0, kFrame, kCursor, 0xFE}) +
                               str(kCompose, "\xe3\x81\x8b\xe3\x81\x8b") + bytes({kLimit, 4}) +
                               str(kCompose, "\xe4\xb8\xad\xe6\x96\x87") + str(kCommit, "\xe5\x8a\xa0") +
                               bytes({kFrame, kDeleteRange, 1, 3, kType, '7', kNumber, kKey, 199, 0, kKey, 207, 0});
    struct Seed {
        const char* name;
        std::string script;
    };
    std::vector<Seed> seeds;
    for (int mode = 0; mode < 4; ++mode)
        seeds.push_back({nullptr, std::string(1, char(mode)) + char(12) + char(8) + common});
    seeds.push_back({"lone_halves", bytes({1, 5, 0, kWide, 0x00, 0xDC, kWide, 0x3D, 0xD8, kType, 'a', kWide, 0x00, 0xDE})});
    seeds.push_back({"single_line_paste", bytes({0, 0, 3}) + str(kSetText, "one\ntwo\nthree") + bytes({kFrame})});
    seeds.push_back({"narrow_wrap", bytes({0, 0, 2}) + str(kInsert, "aaaa bbbb cccc dddd") +
                                        bytes({kFrame, kKey, 200, 0, kKey, 14, 0, kFrame, kKey, 208, 0, kFrame})});
    const char* names[] = {"mode0", "mode1", "mode2", "mode3"};
    for (size_t i = 0; i < 4; ++i) seeds[i].name = names[i];
    const char* update = std::getenv("VTR_UPDATE_GOLDENS");
    const std::string folder = std::string(VTR_SOURCE_DIR) + "/fuzz/corpus/edit_box/";
    for (const Seed& s : seeds) {
        EXPECT_TRUE(run(&context, reinterpret_cast<const uint8_t*>(s.script.data()), s.script.size())) << s.name;
        if (update && update[0] == '1') {
            std::filesystem::create_directories(folder);
            std::ofstream(folder + s.name, std::ios::binary) << s.script;
        }
    }
}

}  // namespace
