// The petition window: the opening command's text as the summary, the categories of both modes,
// the texts flattened onto one line with no tag or "$$" of their own, and the switch to a bug
// report that keeps what was typed.
#include "social/petition.h"

#include <gtest/gtest.h>

#include <string>

#include "app/input.h"
#include "socialfixture.h"
#include "widgets/uiedit.h"

namespace {

using chattest::serverLines;

class Petition : public socialtest::SocialFixture {
protected:
    void SetUp() override {
        SocialFixture::SetUp();
        petitionResetForTests();
    }
    void TearDown() override {
        petitionResetForTests();
        windowState(kPetitionWindow)->base.mode = kWdwModeNone;
        SocialFixture::TearDown();
    }
    static std::string text(UIEdit* e) {
        std::string out;
        uiEditGetUTF8Text(e, &out);
        return out;
    }
};

TEST_F(Petition, APetitionCarriesItsTextAndCategorySix) {
    petitionOpen(false, "I am stuck");
    EXPECT_EQ(windowGetMode(kPetitionWindow), kWdwGrowing);
    petitionWindow();  // the first frame fills the fields
    EXPECT_EQ(text(petitionSummaryField()), "I am stuck");
    EXPECT_EQ(petitionGroupChoice(0), -1);
    EXPECT_EQ(petitionGroupChoice(1), 2);
    uiEditSetUTF8Text(petitionDescriptionField(), "behind the fountain");
    petitionSend();
    EXPECT_EQ(serverLines().back(),
              "petition_internal <cat=6> <summary=I am stuck> <desc=Linux: behind the fountain>");
    EXPECT_EQ(windowGetMode(kPetitionWindow), kWdwShrinking);
}

TEST_F(Petition, CategoriesOfBothModes) {
    const struct {
        int mode, group, index, category;
    } cases[] = {
        {kPetitionPetition, 0, 0, 1}, {kPetitionPetition, 0, 2, 3}, {kPetitionPetition, 1, 0, 4},
        {kPetitionBug, 0, 0, 0},      {kPetitionBug, 0, 4, 4},      {kPetitionBug, 1, 2, 6},
    };
    for (const auto& c : cases) {
        petitionSetMode(c.mode);
        petitionChoose(c.group, c.index);
        EXPECT_EQ(petitionCategory(), c.category) << c.mode << " " << c.group << " " << c.index;
        EXPECT_EQ(petitionGroupChoice(1 - c.group), -1) << "choosing in one group clears the other";
    }
    petitionSetMode(kPetitionBug);
    EXPECT_EQ(petitionGroupSize(0), 5);
    EXPECT_STREQ(petitionGroupOption(1, 2), "OtherString");
}

// Line breaks and angle brackets become blanks, and a "$$" is broken, so the request stays one
// line and one command with its tags intact.
TEST_F(Petition, TextsStayOnOneLineAndOneCommand) {
    petitionOpen(true, "crash <b>now</b>");
    petitionWindow();
    EXPECT_EQ(petitionCommandLine("a\nb\rc<d>", "x$$quit"),
              "bug_internal 1 <cat=6> <summary=a b c d > <desc=Linux: x$ $quit>");
}

TEST_F(Petition, FileBugReportKeepsTheTexts) {
    petitionOpen(false, "Summary kept");
    petitionWindow();
    uiEditSetUTF8Text(petitionDescriptionField(), "Description kept");
    petitionSetMode(kPetitionBug);
    petitionWindow();  // not a first frame: nothing is emptied
    EXPECT_EQ(text(petitionSummaryField()), "Summary kept");
    EXPECT_EQ(text(petitionDescriptionField()), "Description kept");
    EXPECT_STREQ(petitionGroupOption(0, 0), "ArtGraphics");
    petitionCancel();
    petitionWindow();  // closing: the mode goes back to none
    windowState(kPetitionWindow)->base.mode = kWdwClosed;
    petitionWindow();
    EXPECT_EQ(petitionMode(), kPetitionClosed);
}

// A focused field takes each typed character once a frame, however its caller places it.
TEST_F(Petition, AFocusedFieldTakesATypedCharacterOnce) {
    UIEdit* field = uiEditCreateSimple();
    petitionTextField(field, 10, 10, 5, 300, 24, 1);
    uiEditTakeFocus(field);
    inpAddText('W', kInpTextChar, 0);
    inpAddText('e', kInpTextChar, 0);
    petitionTextField(field, 10, 10, 5, 300, 24, 1);
    inpClear();
    EXPECT_EQ(text(field), "We");
    uiEditDestroy(field);
}

}  // namespace
