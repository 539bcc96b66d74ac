// The interface's font set over stand-in faces: each of the set's file names is given a free face
// (two of the fallbacks are left out to show how a missing face drops out of its chains).
#include "support/testutil.h"
#include "ui/uifixture.h"

#include "app/services.h"
#include "app/subsystems.h"
#include "core/language/msgformat.h"
#include "entity/dooranim.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "file/file.h"
#include "font/fontfixture.h"
#include "font/ttdebug.h"
#include "font/ttsize.h"
#include "ui/uifont.h"
#include "font/ttformat.h"
#include "widgets/uiballoon.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// Without extern, a const at namespace scope would be private to this file instead of naming the
// program's own. The tests that go through appInstallProgram assert it before anything else.
extern "C" const bool vtrSubsystemInterface;

namespace {

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// file name -> stand-in face ("" leaves the file out).
const struct {
    const char* file;
    const char* standIn;
} kStandIns[] = {
    {"mont_hvbold.ttf", "DejaVuSans-Bold.ttf"}, {"redcircl.ttf", "DejaVuSerif.ttf"},
    {"mont_demibold.ttf", "DejaVuSans.ttf"},    {"tahoma.ttf", "DejaVuSans.ttf"},
    {"tahomabd.ttf", "DejaVuSans-Bold.ttf"},    {"verdana.ttf", "DejaVuSans.ttf"},
    {"verdanab.ttf", "DejaVuSans-Bold.ttf"},    {"gulim.ttc", ""},
    {"AsiaPFB.ttf", ""},                        {"YGO230.ttf", "DejaVuSansMono.ttf"},
    {"msgothic.ttc", "DejaVuSerif-Bold.ttf"},   {"cour.ttf", "DejaVuSansMono.ttf"},
    {"digitalb.ttf", "DejaVuSansMono.ttf"},     {"slkscr.ttf", "DejaVuSansMono-Bold.ttf"},
    {"GOTHIC.TTF", "DejaVuSans.ttf"},           {"GOTHICB.TTF", "DejaVuSans-Bold.ttf"},
};

void ensureStandIns() {
    static bool done = false;
    if (done) return;
    done = true;
    // Removed when the test program ends.
    static vtrtest::TempDir root;
    std::filesystem::create_directories(root.file("fonts"));
    for (const auto& s : kStandIns)
        if (*s.standIn)
            fonttest::writeFile(root.file(std::string("fonts/") + s.file),
                                fonttest::readFile(std::string(kDejaVu) + s.standIn));
    fileAddDataDir(root.path().c_str());
}

// Builds the messages the tests count glyphs by. The three VariantKey texts have different
// lengths, 5, 9 and 12 characters, so a glyph count alone tells which variant was printed. The
// types read at the end say how {Name} and {Seconds} are formatted from the arguments. The caller
// owns the store.
MessageStore* makeStore() {
    MessageStore* store = msCreate(false);
    initMessageStore(store, 0, "H_");  // variants are looked up only in a store with a prefix
    msLoadFromMemory(store,
                     "\"enemyCommandParameter\", \"foe\"\r\n"
                     "\"GreetKey\", \"Hello {Name}\"\r\n"
                     "\"LeavingMissionTime\", \"Leaving in {Seconds}\"\r\n"
                     "\"VariantKey\", \"Plain\"\r\n"
                     "\"P_VariantKey\", \"Hero text\"\r\n"
                     "\"L_VariantKey\", \"Villain text\"\r\n");
    msReadTypesFromMemory(store, "\"GreetKey\" {Name, %s}\n\"LeavingMissionTime\" {Seconds, %d}\n");
    return store;
}

class UiFonts : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The game view places raw pixels, so the widths measured in these tests are not
        // multiplied by a screen scale.
        menu(MENU_GAME);
        ensureStandIns();
        testing::internal::CaptureStdout();
        fontsLoad();
        console_ = testing::internal::GetCapturedStdout();
        store_ = makeStore();
        localizedSetMainStore(store_);
        ttFontFlushDimensions();
    }
    void TearDown() override {
        // The store is detached before it is destroyed, so that no lookup can reach freed
        // messages. The base TearDown comes last, undoing what the base SetUp did first.
        localizedSetMainStore(nullptr);
        destroyMessageStore(store_);
        fontsUnloadForTests();
        ttFontCacheResetForTests();
        ttFontFlushDimensions();
        UiFixture::TearDown();
    }
    // Printing files one sprite per character, spaces included, so the length of the list is the
    // length of the text shown. Tests reset the list between prints to keep the counts apart.
    int glyphsDrawn() { return spriteListCount(); }
    float rightmost() {
        float x = 0;
        for (int i = 0; i < spriteListCount(); ++i) x = std::max(x, spriteListGet(spriteListNext(i))->x1);
        return x;
    }

    std::string console_;
    MessageStore* store_ = nullptr;
};

TEST_F(UiFonts, SetLoadsFilesChainsAndRecords) {
    EXPECT_NE(console_.find("Unable to load Gulim font.\n"), std::string::npos) << console_;
    EXPECT_NE(console_.find("Unable to load AsiaPFB font.\n"), std::string::npos);
    EXPECT_EQ(console_.find("YGO230"), std::string::npos) << "a face that loaded says nothing";
    EXPECT_EQ(console_.find("lacks faces"), std::string::npos) << "every chain kept a face of the game's";

    // Missing faces drop out of every chain.
    struct ChainCase {
        const char* name;
        size_t fonts;
    } chains[] = {{"chainTitle", 3}, {"chainDemi", 3}, {"chainDemiYgo", 4}, {"chainNarrow", 1}, {"chainGothicBold", 2}};
    // The counts are what remains of the chains without the two faces left out; a chain keeps no
    // empty slot for them.
    for (const ChainCase& c : chains) {
        TTFontChain* chain = uiFontChain(c.name);
        ASSERT_NE(chain, nullptr) << c.name;
        EXPECT_EQ(chain->fonts.size(), c.fonts) << c.name;
        EXPECT_EQ(chain->manager, uiFontManager()) << c.name;
    }
    EXPECT_EQ(uiFontFile(0)->hinting, 3u);
    EXPECT_EQ(uiFontFile(11)->hinting, 1u);
    // The title face never supplies its excluded characters: they come from the next font.
    TTFontChain* title = uiFontChain("chainTitle");
    EXPECT_EQ(ttFontChainFindFont(title, 'A'), uiFontFile(1));
    for (char c : std::string("_()@|'\\")) EXPECT_EQ(ttFontChainFindFont(title, uint8_t(c)), uiFontFile(0)) << c;

    struct RecordCase {
        TTDrawContext* record;
        const char* chain;
        // Two rows render at 64 while their point size is 18 or 12, so mixing up the two fields
        // would show.
        int render, point;
        uint32_t flags;
        int outline, scaled;
    } records[] = {
        {&defaultFont, "chainDemi", 12, 12, kTTOutline, 1, 0},
        {&titleFont, "chainTitle", 12, 12, kTTItalic | kTTOutline, 1, 0},
        {&fontTitle18Thick, "chainTitle", 64, 18, kTTItalic | kTTOutline, 2, 1},
        {&fontHeavy12Scaled, "chainHeavy", 64, 12, kTTOutline, 1, 1},
        {&fontDemi15Plain, "chainDemi", 15, 15, 0, 0, 0},
        {&fontNarrow10, "chainNarrow", 10, 10, 0, 0, 0},
        {&fontGothic9Scaled, "chainGothic", 9, 9, 0, 1, 1},
        {&computerFont, "chainDigital", 11, 11, kTTOutline, 1, 0},
    };
    for (const RecordCase& r : records) {
        EXPECT_EQ(r.record->chain, uiFontChain(r.chain)) << r.chain;
        EXPECT_EQ(r.record->renderSize, r.render);
        EXPECT_EQ(r.record->pointSize, r.point);
        EXPECT_EQ(r.record->flags, r.flags);
        EXPECT_EQ(r.record->outlineWidth, r.outline);
        EXPECT_EQ(r.record->scaledAdvance, r.scaled);
    }
    for (const UiFontRecordDef& r : kUiFontRecords) EXPECT_NE(r.record->chain, nullptr) << r.name;

    TTFontChain* before = uiFontChain("chainTitle");
    // The records hold pointers to the chains, so a second load has to keep the chains rather than
    // build new ones.
    fontsLoad();
    EXPECT_EQ(uiFontChain("chainTitle"), before) << "built once";
}

TEST_F(UiFonts, CurrentFontAndDefaultColours) {
    EXPECT_EQ(fontGet(), &defaultFont) << "no font chosen yet: the everyday font";
    fontSet(&titleFont);
    // Style calls change the current record itself: titleFont was italic and outlined and ends up
    // bold and outlined, with the outline flag untouched.
    fontBold(1);
    fontItalic(0);
    EXPECT_EQ(titleFont.flags, kTTBold | kTTOutline);
    // The first colour goes to the top corners, 0 and 1, and the second to the bottom ones.
    fontColor(0x11111111u, 0x22222222u);
    uint32_t c[4];
    fontGetColors(c);
    EXPECT_EQ(c[0], 0x11111111u);
    EXPECT_EQ(c[1], 0x11111111u);
    EXPECT_EQ(c[2], 0x22222222u);
    EXPECT_EQ(fontColorBottom(), 0x22222222u);

    // Flags the everyday font does not start with, so the check below shows that
    // fontSetDefaultColors replaces the flags rather than adding to them.
    defaultFont.flags = kTTBold | kTTItalic;
    fontSetDefaultColors(0xff0000ffu, 0x0000ffffu);
    EXPECT_EQ(fontGet(), &defaultFont);
    EXPECT_EQ(defaultFont.flags, kTTOutline | kTTDropShadow);
    EXPECT_EQ(fontColorTop(), 0xff0000ffu);
}

TEST_F(UiFonts, PrintingTranslatesFitsAndDrawsRawTextAsItIs) {
    fontSetDefaultColors(0xffffffffu, 0xffffffffu);
    printText(100, 100, 10, 1, 1, "GreetKey", "Veraviri");
    const int greeting = glyphsDrawn();
    EXPECT_EQ(greeting, 14) << "\"Hello Veraviri\": outlined, the space too";
    spriteListReset();

    printText(100, 100, 10, 1, 1, "NotAKey");
    EXPECT_EQ(glyphsDrawn(), 7) << "a format that is no key is shown as itself";
    spriteListReset();

    // Player text with format directives is never formatted.
    printTextRaw(100, 100, 10, 1, 1, 0, "%s%n%d");
    EXPECT_EQ(glyphsDrawn(), 6);
    spriteListReset();

    printText(100, 100, 10, 1, 1, nullptr);
    printText(100, 100, 10, 1, 1, "");
    printTextFit(100, 100, 10, 1, 1, 0, 0, "GreetKey", "Veraviri");
    EXPECT_EQ(glyphsDrawn(), 0) << "nothing for no format, an empty one or no width";

    // The text starts at x 0 in this and the next two prints, so rightmost is directly its width.
    printTextFit(0, 100, 10, 1, 1, 1000, 0, "GreetKey", "Veraviri");
    const float wide = rightmost();
    spriteListReset();
    printText(0, 100, 10, 1, 1, "GreetKey", "Veraviri");
    EXPECT_FLOAT_EQ(rightmost(), wide) << "narrower than the width: drawn at the scale given";
    spriteListReset();
    // Shrunk to about the width: the glyphs are rasterised at the next whole pixel size up.
    printTextFit(0, 100, 10, 1, 1, 60, 0, "GreetKey", "Veraviri");
    EXPECT_LT(rightmost(), wide);
    // Rounding to whole pixel sizes keeps the width from landing exactly on 60, so a result
    // between 48 and 72 is accepted.
    EXPECT_LE(rightmost(), 60 * 1.2f);
    EXPECT_GT(rightmost(), 60 * 0.8f);
}

// Raw formats are formatted into a buffer kept from print to print: a text longer than any
// before grows it, a shorter one after is not left with the longer one's tail, and a zero
// character ends the text.
TEST_F(UiFonts, RawFormatsOfAnyLengthDrawWhatTheyFormat) {
    fontSetDefaultColors(0xffffffffu, 0xffffffffu);
    const std::string longText(700, 'W');
    struct Case {
        const char* name;
        const char* format;
        const char* arg;
        int want;
    } cases[] = {
        {"short", "%s", "Veraviri", 8},
        {"longer than the buffer", "%s", longText.c_str(), 700},
        {"short after long", "<%s>", "Vera", 6},
        {"a zero character ends it", "ab%cde%s", nullptr, 2},
    };
    // The order of the rows matters, because the buffer survives from one to the next: <Vera> has
    // to follow the 700 characters to show a leftover tail. In the last row %c puts a zero after
    // ab, so 2 glyphs are drawn although de and fg are formatted behind it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spriteListReset();
        if (c.arg) printTextEx(0, 100, 10, 0.1f, 0.1f, kPrintRaw, c.format, c.arg);
        else printTextEx(0, 100, 10, 0.1f, 0.1f, kPrintRaw, c.format, 0, "fg");
        EXPECT_EQ(glyphsDrawn(), c.want);
    }
    spriteListReset();
}

// The controlled player's type and progress choose the message variant, unless flag 8 says not.
TEST_F(UiFonts, PlayerVariantPicksTheMessage) {
    // Static, so that the lambda below can reach player without capturing it; a lambda with
    // captures does not convert to a plain function pointer.
    static EntPlayer pl;
    static Entity player;
    player.pl = &pl;
    const EntMovementServices saved = entSvcMovement();
    EntMovementServices movement = saved;
    movement.playerPtr = [] { return &player; };
    entSvcSetMovement(movement);
    struct Case {
        int type, progress, flags;
        int glyphs;
    } cases[] = {
        {0, 0, 0, 5}, {0, 1, 0, 9}, {0, 2, 0, 9}, {1, 1, 0, 12}, {1, 3, 0, 5}, {1, 2, kPrintNoVariant, 5},
    };
    // Type 0 gets the hero text at progress 1 and 2, type 1 the villain text at progress 1.
    // Progress 0 and 3 fall back to the plain text, and kPrintNoVariant gives the plain text too.
    for (const Case& c : cases) {
        pl.playerType = c.type;
        pl.roreduzaroProgress = c.progress;
        printTextEx(10, 10, 1, 1, 1, c.flags, "VariantKey");
        EXPECT_EQ(glyphsDrawn(), c.glyphs) << c.type << " " << c.progress;
        spriteListReset();
    }
    // The type is still 1 from the last row, so a variant would give 12 glyphs here instead of 5.
    pl.roreduzaroProgress = 1;
    printTextWithFlags(0, 10, 10, 1, 1, 1, "VariantKey");
    EXPECT_EQ(glyphsDrawn(), 5) << "printTextWithFlags adds no variant";
    entSvcSetMovement(saved);
}

TEST_F(UiFonts, TextSizes) {
    const int w = textWidth(&defaultFont, 1, 1, "GreetKey", "Veraviri");
    EXPECT_GT(w, 40);
    // Measuring a key and measuring its finished text have to agree, which shows that translation
    // comes before sizing.
    EXPECT_EQ(textWidthNoTranslate("Hello Veraviri", &defaultFont, 1, 1), w);
    EXPECT_EQ(textWidth(&defaultFont, 1, 1, nullptr), 0);

    const float grow = textScaleToFit(&defaultFont, 400, "foe");
    EXPECT_GT(grow, 1.0f) << "a short text grows";
    EXPECT_LE(textWidthNoTranslate("foe", &defaultFont, grow, grow), 400);
    const float shrink = textScaleToFit(&defaultFont, 60, "GreetKey", "Veraviri");
    EXPECT_LT(shrink, 1.0f);
    EXPECT_LE(textWidthNoTranslate("Hello Veraviri", &defaultFont, shrink, shrink), 60);
    EXPECT_EQ(textScaleToFit(&defaultFont, 0.5f, "foe"), 0.0f);
    EXPECT_EQ(textScaleToFit(&defaultFont, 100, ""), 0.0f) << "a text of no width has no scale";

    // The box goes in holding the print position and comes back holding the bounds. With y 100 as
    // the baseline the text rises above it, so hy stays 100 and ly is smaller by the height.
    CBox box{10, 100, 0, 0};
    textBounds(0, &defaultFont, &box, 1, 1, "GreetKey", "Veraviri");
    EXPECT_EQ(box.lx, 10);
    EXPECT_EQ(box.hy, 100) << "y is the baseline";
    EXPECT_GT(box.hy - box.ly, 8);
    CBox centred{10, 100, 0, 0};
    textBoundsRaw(kPrintCenterX, &defaultFont, &centred, 1, 1, "Hello Veraviri");
    EXPECT_FLOAT_EQ(centred.lx, 10 - (box.hx - box.lx) / 2);
    EXPECT_FLOAT_EQ(textHeight(&defaultFont, 1, 1, "GreetKey", "Veraviri"), box.hy - box.ly);
    EXPECT_EQ(textHeight(nullptr, 1, 1, "foe"), 0.0f);
}

TEST_F(UiFonts, MessageKeyMatching) {
    struct Case {
        const char* key;
        const char* text;
        int matches, contains;
    } cases[] = {
        {"enemyCommandParameter", "FOE", 1, 1},    {"enemyCommandParameter", "Enemy", 1, 1},
        {"enemyCommandParameter", "friend", 0, 0}, {"enemyCommandParameter", "ne", 0, 1},
        {"enemyCommandParameter", "o", 0, 1},      {"MissingKey", "missingkey", 1, 1},
    };
    // Case is ignored. A match needs the full word, either the translation foe or the enemy at the
    // front of the key, while ne and o are merely contained. A key with no message stands for
    // itself.
    for (const Case& c : cases) {
        EXPECT_EQ(msgKeyMatches(c.key, c.text), c.matches) << c.key << " " << c.text;
        EXPECT_EQ(msgKeyContains(c.key, c.text), c.contains) << c.key << " " << c.text;
    }
}

// The program's install sequence gives the doors and the shell their text calls.
TEST_F(UiFonts, LowerSubsystemsPrintThroughTheInstalledCalls) {
    ASSERT_TRUE(vtrSubsystemInterface);
    appInstallProgram();
    // The bytes run red, green, blue, alpha; packed they read 0x00ff00ff, with red in the highest
    // byte.
    const uint8_t green[4] = {0, 255, 0, 255};
    entSvcFont().setTextColors(green, green);
    entSvcFont().printTextFlags(300, 200, 0, 1, 1, "LeavingMissionTime", 12);
    ASSERT_EQ(glyphsDrawn(), 13) << "\"Leaving in 12\"";
    EXPECT_EQ(spriteListGet(spriteListNext(0))->rgba[0], 0x00ff00ffu);
    spriteListReset();

    svcUi().setup2DText();
    EXPECT_EQ(fontGet(), &defaultFont);
    svcUi().printText(300, 200, 90, 1, 1, 0x5050ffffu, "50% %s");
    ASSERT_EQ(glyphsDrawn(), 6) << "drawn as it is";
    EXPECT_EQ(spriteListGet(spriteListNext(0))->rgba[2], 0x5050ffffu);
    svcUi().fontsLoad();
    EXPECT_NE(uiFontManager(), nullptr);
}

// The comparison adds 1 or 0 to the count. The tests before it guard against sprites drawn from a
// library texture, which have no atlas texture, and against atlas images without a name.
int spritesNamed(const char* name) {
    int n = 0;
    for (int i = 0; i < spriteListCount(); ++i) {
        const SpriteRecord* s = spriteListGet(spriteListNext(i));
        n += s->atlasTexture && s->atlasTexture->name && std::string(s->atlasTexture->name) == name;
    }
    return n;
}

// The developer commands reach the font code through the shell's table: "cttc" empties the
// interface's glyphs, "ttdebug" puts the font test screen in place of the frame's 2-D layer.
TEST_F(UiFonts, FontCommandsFlushGlyphsAndShowTheTestScreen) {
    ASSERT_TRUE(vtrSubsystemInterface);
    appInstallProgram();
    // Printing is what fills the glyph store, so the flush has something to remove. The cached
    // text sizes have to be emptied along with the glyphs.
    printTextRaw(10, 10, 1, 1, 1, 0, "Veraviri");
    EXPECT_GT(uiFontManager()->glyphs.size(), 0u);
    svcFonts().clearSizeCache();
    EXPECT_EQ(uiFontManager()->glyphs.size(), 0u);
    EXPECT_EQ(ttFontDimensionCount(), 0);

    // This text plays the part of the frame's windows. Its 11 glyphs would push the ttChar count
    // past 6 if the test screen did not replace them, and with test mode 0 a count of 11 is
    // expected again.
    menuSetHandler(MENU_GAME, [] { printTextRaw(10, 10, 1, 1, 1, 0, "window text"); });
    svcFonts().setTestMode(1);
    svcUi().serveMenus();
    EXPECT_EQ(spritesNamed("ttChar"), 3 * 2) << "\"Na\" and \"v\" on two rows, and no window text";
    EXPECT_EQ(spritesNamed("white"), 4 + 3 * 2) << "the frame's four sides and a box per glyph";
    spriteListReset();
    svcFonts().setTestMode(2);
    svcUi().serveMenus();
    EXPECT_GT(spritesNamed("ttChar"), 6) << "the scale lines";
    spriteListReset();
    svcFonts().setTestMode(0);
    menu(MENU_LOGIN);  // the window pass runs first, without the game view's status lines
    svcUi().serveMenus();
    EXPECT_EQ(spritesNamed("white"), 0);
    EXPECT_EQ(spritesNamed("ttChar"), 11);
    EXPECT_LT(ttDebugMouseScale(768, 0), ttDebugMouseScale(768, 700));
}

// The floaters' paragraphs: only the last lines that fit the budget show, each paragraph in its
// own colour on every glyph.
TEST_F(UiFonts, ParagraphListDrawsItsLastLinesInTheirColours) {
    TTDrawContext* font = fontGet();
    // Wide enough that no line wraps, so the line breaks in the texts alone make the lines, two
    // per paragraph.
    const int width = 1000;
    FormattedText* a = formattedTextBuild(nullptr, "Ruvelo\nTasmiri", font, 1, 1, &width, 1, nullptr);
    FormattedText* b = formattedTextBuild(nullptr, "Okandra\nPelluvi", font, 1, 1, &width, 1, nullptr);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->lineCount + b->lineCount, 4);
    FormattedText* paragraphs[] = {a, b};
    const uint32_t colours[] = {0x112233FFu, 0x445566FFu};
    spriteListReset();
    // A height of 35 at 10 a line holds three whole lines, counted from the end: Pelluvi, Okandra
    // and Tasmiri stay and Ruvelo goes. That leaves 7 glyphs in the first colour and 14 in the
    // second.
    formattedTextListDraw(10, 100, 5, 1, 1, 35, 10, paragraphs, 2, colours);  // room for three lines
    int first = 0, second = 0;
    for (int i = 0; i < spriteListCount(); ++i) {
        const SpriteRecord* s = spriteListGet(spriteListNext(i));
        first += s->rgba[0] == colours[0] && s->rgba[2] == colours[0];
        second += s->rgba[0] == colours[1] && s->rgba[2] == colours[1];
    }
    EXPECT_EQ(first, 7) << "only the first paragraph's second line: Tasmiri";
    EXPECT_EQ(second, 14);
    // Since the two counts add up to the full list, no glyph was drawn in another colour.
    EXPECT_EQ(first + second, spriteListCount());
    formattedTextDestroy(a);
    formattedTextDestroy(b);
}

}  // namespace
