// The title select window over a small title list: what it preselects from the player's title,
// the columns by the article's gender, the preview, and what each button sends.
#include "social/titleselect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../ui/artfixture.h"
#include "chatfixture.h"
#include "character/character.h"
#include "character/origins.h"
#include "entity/entplayer.h"
#include "net/packet.h"
#include "program/socialwiring.h"
#include "protocol/mapcmds.h"
#include "social/socialhooks.h"
#include "social/titles.h"
#include "widgets/uimouse.h"

namespace {

// Articles: none, "The" (male), "La" (female, attached). Common: blocks of 3 for male and
// female. Veteran: blocks of 2. Origin "Mutant": blocks of 2.
const char* const kBase = R"T(
Origin Base
{
    Titles "" "The" "La"
    ChooseList "(none)" "The" "La"
    Gender undefined male female
    AttachArticle No No Yes
}
Origin Common
{
    Titles "" "Brave" "Swift" "" "Brava" "Swifta"
    ChooseList "-" "Brave" "Swift" "-" "Brava" "Swifta"
    ListGenders male female
}
Origin Mutant
{
    Titles "" "Changeling" "" "Changelina"
    ChooseList "-" "Changeling" "-" "Changelina"
    ListGenders male female
}
)T";
// Kept apart from the base text so that a test can load the titles without a "Veteran" section, a
// state in which the window must not draw its columns.
const char* const kVeteran = R"T(
Origin Veteran
{
    Titles "" "Elder" "" "Eldra"
    ChooseList "-" "Elder" "-" "Eldra"
    ListGenders male female
}
)T";

// Extends the chat fixture, whose player is self and whose sent() gives the packet to be examined.
// The base SetUp has to run first and the base TearDown last, because both overrides here work on
// self.
class TitleSelect : public chattest::ChatFixture {
protected:
    CharacterOrigin origin{};
    void SetUp() override {
        ChatFixture::SetUp();
        titlesResetForTests();
        // The window keeps its own choice state outside the title lists, so it needs a reset of
        // its own.
        titleSelectResetForTests();
        origin.pchName = "Mutant";
        self->pchar->origin = &origin;
        socialSetCharacterHooks(socialWiringCharacterHooks());
    }
    void TearDown() override {
        self->pchar->origin = nullptr;
        socialSetCharacterHooks(SocialCharacterHooks{});
        titlesResetForTests();
        titleSelectResetForTests();
        ChatFixture::TearDown();
    }
    // Reads one or two texts into the same hero list; the second read adds its section to those
    // already there. Without the Veteran text the list is valid but the window has nothing to
    // draw.
    void load(bool veteran = true) {
        ASSERT_TRUE(titlesReadText(titleList(kTitlesHero), kBase, "titles.def"));
        if (veteran) {
            ASSERT_TRUE(titlesReadText(titleList(kTitlesHero), kVeteran, "titles.def"));
        }
    }
    static std::vector<std::string> texts(const std::vector<TitleSelectLine>& lines) {
        std::vector<std::string> out;
        // Puts the index in front of the text because the index is not the row number: the first
        // veteran line is row 3 but has index 6.
        for (const TitleSelectLine& l : lines) out.push_back(std::to_string(l.index) + ":" + l.text);
        return out;
    }
};

TEST_F(TitleSelect, VeteranAdjectiveIsPreselectedAfterTheCommonEntries) {
    load();
    // Written in lower case to show that the stored article is matched to "The" without regard to
    // case.
    std::strcpy(self->pl->titlePrefix, "the");
    std::strcpy(self->pl->commonTitle, "Elder");
    std::strcpy(self->pl->originTitle, "Changeling");
    self->pl->titleColor1 = 0x11223344;
    self->pl->titleColor2 = 0x55667788;
    // The first argument allows origin words, the second adds veteran adjectives. The other tests
    // pass 0 for one of them and lose just that part.
    titleSelectOpen(1, 1);
    const TitleSelectState* s = titleSelectState();
    EXPECT_EQ(s->article, 1);
    // Veteran entries are numbered after all 6 Common titles, not after the 3 of one gender, so
    // "Elder", entry 1 of its block, becomes 7. The column below therefore jumps from 2 to 6.
    EXPECT_EQ(s->adjective, 6 + 1);
    EXPECT_EQ(s->originWord, 1);
    EXPECT_EQ(s->colour1, 0x11223344u);
    EXPECT_EQ(s->colour2, 0x55667788u);
    EXPECT_EQ(windowGetMode(kTitleSelectWindow), kWdwOpen);
    EXPECT_EQ(texts(titleSelectAdjectiveLines()),
              (std::vector<std::string>{"0:-", "1:Brave", "2:Swift", "6:-", "7:Elder"}));
    EXPECT_EQ(titleSelectPreviewTitle(), "The Elder Changeling");
    // An article that is not attached stays in the title line and leaves the name alone.
    EXPECT_EQ(titleSelectPreviewName("Veraviri"), "Veraviri");

    // Without veteran words the veteran adjective is not found; one colour alone keeps the default.
    self->pl->titleColor2 = 0;
    // The player still holds "Elder" and "Changeling", so the lost preselection comes from the
    // arguments and not from a changed title.
    titleSelectOpen(0, 0);
    EXPECT_EQ(titleSelectState()->adjective, 0);
    EXPECT_EQ(titleSelectState()->colour1, kTitleSelectDefaultColour);
    EXPECT_TRUE(titleSelectOriginLines().empty());
    EXPECT_EQ(titleSelectPreviewTitle(), "The");
}

TEST_F(TitleSelect, ColumnsFollowTheArticlesGenderAndAttachedArticleJoinsTheName) {
    load();
    titleSelectOpen(1, 0);
    // Written straight into the state instead of through a click; the line functions read it when
    // called, so the columns below already use the female blocks.
    titleSelectState()->article = 2;  // "La": female, attached
    const auto adjectives = titleSelectAdjectiveLines();
    EXPECT_EQ(texts(adjectives), (std::vector<std::string>{"0:-", "1:Brava", "2:Swifta"}));
    // An attached article joins whatever word follows it. With no adjective that is the name, so
    // the title line stays empty; once "Brava" is chosen, the article moves to the title and the
    // name is bare again.
    EXPECT_EQ(titleSelectPreviewTitle(), "");
    EXPECT_EQ(titleSelectPreviewName("Veraviri"), "LaVeraviri");
    titleSelectChooseAdjective(adjectives[1]);
    EXPECT_EQ(titleSelectPreviewTitle(), "LaBrava");
    // Row 1 of the female Mutant block, "Changelina". The column has lines here because the window
    // was opened with origin words allowed.
    titleSelectChooseOrigin(titleSelectOriginLines()[1]);
    EXPECT_EQ(titleSelectPreviewTitle(), "LaBrava Changelina");
    EXPECT_EQ(titleSelectPreviewName("Veraviri"), "Veraviri");
}

TEST_F(TitleSelect, WithoutVeteranSectionNothingDraws) {
    load(false);
    titleSelectOpen(1, 1);
    // The window does open; only its contents are held back, which is why mode and drawability are
    // checked separately.
    EXPECT_EQ(windowGetMode(kTitleSelectWindow), kWdwOpen);
    EXPECT_FALSE(titleSelectDrawable());
    EXPECT_TRUE(titleSelectAdjectiveLines().empty());
    EXPECT_TRUE(titleSelectOriginLines().empty());
}

TEST_F(TitleSelect, ButtonsSendTheChoiceAndAnswerTheContact) {
    load();
    titleSelectOpen(1, 1);
    titleSelectChooseLater();
    {
        // The fields must be read in the order and with the widths used for writing, since a
        // packed value does not carry its own width.
        Packet* p = sent();
        EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_CONTACT_DIALOG_RESPONSE));
        EXPECT_EQ(pktGetBitsPack(p, 1), 1u);
        // Nothing follows the contact answer: choosing later sends no title.
        EXPECT_TRUE(pktEnd(p));
        pktFree(p);
    }
    EXPECT_EQ(windowGetMode(kTitleSelectWindow), kWdwShrinking);
    // Starts a fresh input packet, so that the second half reads only what the set button writes.
    commNewInputPacket();

    titleSelectOpen(1, 1);
    titleSelectState()->article = 1;
    titleSelectChooseAdjective(titleSelectAdjectiveLines()[2]);
    // The level has to be high enough for an adjective, or the local title checked at the end
    // would have no "Swift".
    self->pchar->level = 30;
    titleSelectSetTitle(self);
    Packet* p = sent();
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_TITLES));
    // Article 1, adjective 2 and origin word 0, followed by the two colours. The player has no
    // title colours here, so both are the default.
    EXPECT_EQ(pktGetBitsPack(p, 5), 1u);
    EXPECT_EQ(pktGetBitsPack(p, 6), 2u);
    EXPECT_EQ(pktGetBitsPack(p, 5), 0u);
    EXPECT_EQ(pktGetBitsAuto(p), kTitleSelectDefaultColour);
    EXPECT_EQ(pktGetBitsAuto(p), kTitleSelectDefaultColour);
    // The title and the contact answer travel in one packet, the title first.
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_CONTACT_DIALOG_RESPONSE));
    EXPECT_EQ(pktGetBitsPack(p, 1), 1u);
    pktFree(p);
    // The choice is also applied to the local player at once, without waiting for a reply.
    EXPECT_STREQ(self->pl->titlePrefix, "The");
    EXPECT_STREQ(self->pl->commonTitle, "Swift");
}

// Drawn over the art book and the recording text seam: the columns' lines (none without a
// "Veteran" section), a click on a line choosing it, and the preview following the choice.
TEST_F(TitleSelect, TheWindowDrawsItsColumnsAndALineClickChoosesIt) {
    uitest::artBook() = uitest::ArtBook{};
    windowSetForcedSize(1024, 768);
    setSpriteScaleModes(kScaleModeStretch, kPosModeScaled);
    clipperResetForTests();
    mouseResetForTests();
    uiArtSetLookup(&uitest::fakeArt);
    uiTextSetSeam(uitest::fakeText());
    // Draws one frame with the given mouse events. Printed texts are cleared first, so printed()
    // answers for the latest frame only, and the mouse capture flags are cleared so that an
    // earlier frame cannot swallow a click.
    const auto frame = [](std::vector<MouseEvent> events = {}, int x = 0, int y = 0) {
        uitest::artBook().printed.clear();
        mouseSetFrameForTests(events.data(), int(events.size()), x, y);
        uiMouseCaptured = uiMouseBlock = 0;
        spriteListReset();
        titleSelectWindow();
    };
    const auto printed = [](const std::string& text) {
        for (const uitest::PrintedText& t : uitest::artBook().printed)
            if (t.text == text) return true;
        return false;
    };
    load(false);
    titleSelectOpen(0, 0);
    // Scale and position are fixed by hand because the click points below are worked out from
    // them.
    windowState(kTitleSelectWindow)->base.scale = 1;
    windowSetDims(kTitleSelectWindow, 100, 50, 415, 530);
    frame();
    EXPECT_FALSE(printed("The"));  // no "Veteran": no columns
    // load() adds to the list, so the sections from the first part must go first or Base, Common
    // and Mutant would be there twice.
    titlesResetForTests();
    load();
    titleSelectOpen(0, 1);
    windowState(kTitleSelectWindow)->base.scale = 1;
    windowSetDims(kTitleSelectWindow, 100, 50, 415, 530);
    frame();
    EXPECT_TRUE(printed("The"));
    EXPECT_FALSE(printed("Brave"));  // article 0's gender has no block
    // The article column's second line (y 40 + 18 in), then the adjective column's "Brave".
    float article = 0, adjective = 0, origin = 0;
    // The offsets are relative to the window's left edge for a width of 415, hence the 100 added
    // to them below.
    titleSelectColumnsX(415, &article, &adjective, &origin);
    EXPECT_LT(origin, 0);  // origin words not allowed: two columns
    // The y value is the window top 50, plus 40 to the first line, plus one line of 18, plus half
    // a line: 117, the middle of the second line, which runs from 108 to 126.
    const int ax = int(100 + article + 10), ay = 50 + 40 + 18 + 9;
    frame({{ax, ay, 0, kMouseClick, 0, 0}}, ax, ay);
    EXPECT_EQ(titleSelectState()->article, 1);
    // Another frame without events, because the check needs the columns drawn with the article
    // already chosen.
    frame();
    EXPECT_TRUE(printed("Brave"));
    const int jx = int(100 + adjective + 10), jy = 50 + 40 + 18 + 9;
    frame({{jx, jy, 0, kMouseClick, 0, 0}}, jx, jy);
    EXPECT_EQ(titleSelectPreviewTitle(), "The Brave");
    frame();
    EXPECT_TRUE(printed("The Brave"));
    // The art lookup and text seam are global and not covered by TearDown, so they are put back
    // here.
    uiArtSetLookup(nullptr);
    uiTextSetSeam({});
}

}  // namespace
