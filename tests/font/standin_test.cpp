// The interface's font set with none of the game data's font files: every row is served by its
// free stand-in, installed into a temporary game folder by scripts/install-fonts.sh.
#include "font/fontfixture.h"

#include "ui/uifont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <strings.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

namespace {

TEST(FontStandIns, EveryRowHasItsOwnNeutralName) {
    std::set<std::string> names;
    for (int i = 0; i < kUiFontFileCount; ++i) {
        const UiFontStandIn& s = kUiFontStandIns[i];
        ASSERT_NE(s.file, nullptr) << i;
        EXPECT_EQ(std::strncmp(s.file, "vtr_", 4), 0) << s.file;
        for (const UiFontFileDef& data : kUiFontFiles) EXPECT_NE(strcasecmp(s.file, data.file), 0) << s.file;
        std::string lower(s.file);
        for (char& c : lower) c = char(std::tolower(uint8_t(c)));
        EXPECT_TRUE(names.insert(lower).second) << "two rows share " << s.file;
    }
}

class StandInSet : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        char templ[] = "/tmp/vtrstandinXXXXXX";
        root_ = mkdtemp(templ);
        const std::string log = root_ + "/install.log";
        const std::string cmd = std::string(VTR_SOURCE_DIR) + "/scripts/install-fonts.sh " + root_ + "/fonts 2>" + log;
        installed_ = std::system(cmd.c_str()) == 0;
        const std::vector<uint8_t> said = fonttest::readFile(log);
        installLog_.assign(said.begin(), said.end());
        fileAddDataDir(root_.c_str());
    }
    void TearDown() override {
        fontsUnloadForTests();
        ttFontCacheResetForTests();
        ttFontFlushDimensions();
        std::filesystem::remove_all(root_);
        UiFixture::TearDown();
    }
    void load() {
        testing::internal::CaptureStdout();
        fontsLoad();
        console_ = testing::internal::GetCapturedStdout();
    }

    std::string root_, installLog_, console_;
    bool installed_ = false;
};

TEST_F(StandInSet, OnlyStandInsGiveEveryChainAllItsFaces) {
    if (!installed_) GTEST_SKIP() << "a font package is missing: " << installLog_;
    load();
    EXPECT_EQ(console_.find("Unable to load"), std::string::npos) << console_;
    EXPECT_EQ(console_.find("lacks faces"), std::string::npos) << "the game's faces serve: " << console_;
    for (int i = 0; i < kUiFontFileCount; ++i) {
        ASSERT_NE(uiFontFile(i), nullptr) << kUiFontFiles[i].file;
        EXPECT_EQ(std::string(uiFontFile(i)->name), std::string("fonts/") + kUiFontStandIns[i].file);
    }
    EXPECT_EQ(uiFontFile(7)->hinting, 1u) << "the row's settings hold for its stand-in";
    const struct {
        const char* name;
        size_t fonts;
    } chains[] = {
        {"chainTitle", 5}, {"chainHeavy", 4},      {"chainDemi", 5},      {"chainDemiAlt", 4},
        {"chainDemiYgo", 4}, {"chainDemiLight", 4}, {"chainDemiLightAsia", 5}, {"chainSans", 3},
        {"chainSansBold", 4}, {"chainNarrowBold", 3}, {"chainNarrow", 1},  {"chainMono", 3},
        {"chainDigital", 3}, {"chainPixel", 3},    {"chainGothic", 2},    {"chainGothicBold", 2},
    };
    static_assert(std::size(chains) == kUiFontChainCount);
    for (const auto& c : chains) {
        TTFontChain* chain = uiFontChain(c.name);
        ASSERT_NE(chain, nullptr) << c.name;
        EXPECT_EQ(chain->fonts.size(), c.fonts) << c.name;
    }
    // The collection faces are picked by family; kana comes from the Japanese fallback.
    EXPECT_STREQ(uiFontFile(9)->face->family_name, "Noto Sans CJK TC");
    EXPECT_EQ(ttFontChainFindFont(uiFontChain("chainTitle"), 0x3042), uiFontFile(11));
    EXPECT_EQ(ttFontChainFindFont(uiFontChain("chainDigital"), '7'), uiFontFile(13));
    EXPECT_EQ(ttFontChainFindFont(uiFontChain("chainMono"), 'W'), uiFontFile(12));

    // The bold variant of a regular stand-in is the bold row's file, one cache entry for both.
    TTFont* sans = uiFontFile(5);
    ttFontLoadVariant(sans, "bd", &sans->boldState, &sans->bold);
    EXPECT_EQ(sans->bold, uiFontFile(6));
    bool known = false;
    EXPECT_EQ(ttFontCacheRefs("VTR_SANSBD.TTF", &known), 2);
    EXPECT_TRUE(known);
}

TEST_F(StandInSet, TheDataFileComesBeforeItsStandIn) {
    fonttest::writeFile(root_ + "/fonts/verdana.ttf", fonttest::readFile(std::string(fonttest::kDejaVu) + "DejaVuSerif.ttf"));
    load();
    ASSERT_NE(uiFontFile(5), nullptr);
    EXPECT_STREQ(uiFontFile(5)->name, "fonts/verdana.ttf");
    EXPECT_STREQ(uiFontFile(5)->face->family_name, "DejaVu Serif");
    if (installed_) {
        EXPECT_STREQ(uiFontFile(6)->name, "fonts/vtr_sansbd.ttf");
    }
}

// A small label keeps the spacing its stand-in face was designed with: forced auto-hinting
// rounded the bold faces' advances up while it narrowed their glyphs ("A c c o u n t"), and no
// hinting truncated them. Rows of the Latin proportional faces, at the label size on an
// 800 x 600 screen (11) and at 1024 x 768 (14).
TEST_F(StandInSet, LabelAdvancesFollowTheStandInsDesign) {
    if (!installed_) GTEST_SKIP() << "a font package is missing: " << installLog_;
    load();
    const std::u16string text = u"Account name";
    for (int row = 0; row <= 6; ++row) {
        TTFont* font = uiFontFile(row);
        ASSERT_NE(font, nullptr) << row;
        TTFontManager* manager = ttCacheCreate();
        TTFontChain* chain = ttFontChainCreate();
        ttFontChainAppend(chain, font);
        ttCacheRegisterChain(manager, chain);
        for (int size : {11, 14}) {
            SCOPED_TRACE(std::string(kUiFontStandIns[row].file) + " at " + std::to_string(size));
            TTDrawContext c{};
            c.chain = chain;
            c.pointSize = c.renderSize = uint16_t(size);
            ttFontFlushDimensions();
            int advance = 0;
            ttFontGetStringDimensions(&c, 1, 1, text.c_str(), int(text.size()), nullptr, nullptr, &advance, 0);
            double design = 0;
            ASSERT_EQ(FT_Set_Pixel_Sizes(font->face, FT_UInt(size), FT_UInt(size)), 0);
            for (char16_t ch : text) {
                ASSERT_EQ(FT_Load_Glyph(font->face, FT_Get_Char_Index(font->face, ch), FT_LOAD_NO_HINTING), 0);
                design += double(font->face->glyph->linearHoriAdvance) / 65536.0;
            }
            EXPECT_NEAR(double(advance), design, design * 0.04 + 1.0);
        }
        ttCacheDestroy(manager);
        ttFontChainDestroy(chain);
    }
}

}  // namespace
