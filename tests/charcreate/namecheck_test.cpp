// The name field's availability check: the request a click sends, the timer's renewals and
// give-ups, the server's answer, the base title taken out of the typed text, and the cut of the
// checked name on whole characters.
#include "creationfixture.h"

#include "core/stringutil.h"
#include "font/smf.h"
#include "ui/sprite.h"
#include "ui/uihooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using creationtest::CreationFixture;

// The clock in seconds that the name check reads. It and g_sent live at namespace scope because
// the hooks are lambdas without captures.
uint32_t g_now = 1000;
std::vector<std::string> g_sent;

// The position in this table is what titlePending reports: "Dr" is 1 and "Mme" is 2. Entry 0 has
// an empty text and must not match, or a name with a leading space would lose it.
const BaseTitle kTitles[] = {{"", "NoTitle", 0, 0}, {"Dr", "Doctor", 1, 0}, {"Mme", "Madame", 3, 1}};

class NameCheck : public CreationFixture {
protected:
    // The name check gets the test's clock and sender, so time moves only when a test moves g_now,
    // and each request is recorded instead of leaving the process.
    void SetUp() override {
        CreationFixture::SetUp();
        menu(MENU_ORIGIN);
        g_now = 1000;
        g_sent.clear();
        nameCheckSetClockForTests([] { return g_now; });
        nameCheckSetSenderForTests([](const char* name) { g_sent.emplace_back(name); });
        NameTitleHooks titles;
        titles.baseTitle = [](int i, BaseTitle* out) {
            // Returning false for an index outside the table tells the caller where the titles
            // end.
            if (i < 0 || i >= int(std::size(kTitles))) return false;
            *out = kTitles[i];
            return true;
        };
        nameSetTitleHooks(titles);
        art("icon_namecheck_0", 20, 20);
        art("checkname_circletip", 10, 30);
    }
    // The field drawn once so it has its block, then its text.
    static void type(const char* text) {
        // The field creates its block when it is drawn. Without this frame the block would still
        // be null when the text is assigned.
        pointer(0, 0);
        drawNameField(0);
        nameField().block->text = text;
    }
    // A frame with the pointer on the check button of the bottom bar, clicked.
    static void clickCheck() {
        pointer(512 + 190, 718, true);
        drawNameField(0);
    }
};

// The first click, at 1000, is sent. Clicks at 1000 and 1001 are refused and the one at 1002 goes
// out, so the clock has to move on by two before a repeat.
TEST_F(NameCheck, AClickSendsTheNameOnceASecond) {
    type("Veraviri");
    clickCheck();
    EXPECT_EQ(g_sent, std::vector<std::string>{"Veraviri"});
    EXPECT_EQ(nameCheckState(), kNameWaiting);
    EXPECT_STREQ(nameField().checkedName, "Veraviri");
    EXPECT_TRUE(played("N_SelectSmall"));
    clickCheck();  // the same second
    EXPECT_EQ(g_sent.size(), 1u);
    g_now += 1;  // not yet past the second that was set
    clickCheck();
    EXPECT_EQ(g_sent.size(), 1u);
    g_now += 1;
    clickCheck();
    EXPECT_EQ(g_sent.size(), 2u);
}

// The boundaries are tested on both sides. A held name is still held at 600 seconds and renewed at
// 601, while an unanswered request is dropped at 5 seconds: a first check falls back to idle, a
// renewal to reserved. A refused name has no timer.
TEST_F(NameCheck, TheTimerRenewsAHeldNameAndGivesUpOnASilentServer) {
    struct Case {
        int state;
        int elapsed;
        int after;
        bool resent;
        bool timeMoved;
    };
    const Case cases[] = {
        {kNameReserved, 600, kNameReserved, false, false},  {kNameReserved, 601, kNameRenewing, true, false},
        {kNameWaiting, 4, kNameWaiting, false, false},      {kNameWaiting, 5, kNameIdle, false, false},
        {kNameRenewing, 4, kNameRenewing, false, false},    {kNameRenewing, 5, kNameReserved, false, true},
        {kNameUnavailable, 9999, kNameUnavailable, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " after " << c.elapsed << " s");
        g_sent.clear();
        // No click happens in this test, so the name a renewal sends is filled in by hand.
        std::strcpy(nameField().checkedName, "Veraviri");
        nameCheckSet(c.state, 5000);
        g_now = 5000 + uint32_t(c.elapsed);
        nameCheckTick();
        EXPECT_EQ(nameCheckState(), c.after);
        EXPECT_EQ(g_sent.size(), c.resent ? 1u : 0u);
        // Only a renewal that ran out moves the time: started at 5000 it ends at 5005, and the
        // name counts as held from then on.
        EXPECT_EQ(nameField().checkTime, c.timeMoved ? g_now : 5000u);
    }
}

// While waiting, a zero for available means refused, whatever the state says. Otherwise the
// server's state is taken, so idle with (0, 1) becomes reserved. The values 3, 7 and -1 leave the
// state unchanged.
TEST_F(NameCheck, TheAnswerGivesTheServersStateAndRefusalOnlyWhileWaiting) {
    struct Case {
        int before, available, state, after;
    };
    const Case cases[] = {
        {kNameWaiting, 1, 1, kNameReserved},  {kNameWaiting, 0, 1, kNameUnavailable},
        {kNameWaiting, 0, 0, kNameUnavailable}, {kNameIdle, 0, 1, kNameReserved},  // after the timeout
        {kNameRenewing, 1, 3, kNameRenewing}, {kNameReserved, 0, 7, kNameReserved},  // not a state: ignored
        {kNameWaiting, 1, -1, kNameWaiting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " + (" << c.available << ", " << c.state << ")");
        nameCheckSet(c.before, 1);
        g_now = 2000;
        nameCheckReply(c.available, c.state);
        EXPECT_EQ(nameCheckState(), c.after);
    }
}

TEST_F(NameCheck, TypingAfterASuccessReturnsTheButtonToIdleAtOnce) {
    type("Veraviri");
    clickCheck();
    nameCheckReply(1, kNameReserved);
    pointer(0, 0);
    // A frame with the same text keeps the reserved state, which proves that the edit below, and
    // not the drawing, returns the button to idle.
    drawNameField(0);
    EXPECT_EQ(nameCheckState(), kNameReserved);
    nameField().block->text = "Veravir";
    drawNameField(0);
    EXPECT_EQ(nameCheckState(), kNameIdle);
}

TEST_F(NameCheck, ATitleTypedBeforeTheNameGoesToTheChoiceAndOnlyTheNameIsSent) {
    type("dr Foo");  // case does not matter
    pointer(0, 0);
    drawNameField(0);
    EXPECT_EQ(nameField().block->text, "Foo");
    EXPECT_EQ(nameField().titlePending, 1);
    clickCheck();
    EXPECT_EQ(g_sent, std::vector<std::string>{"Foo"});
    // A title without its space is part of the name; the empty title never matches.
    EXPECT_EQ(nameFieldTitleLength("Drake"), 0);
    EXPECT_EQ(nameFieldTitleLength(" Foo"), 0);
    // Three letters and the space. The call also records the title it matched, which is why
    // titlePending changes from 1 to 2 on the next line.
    EXPECT_EQ(nameFieldTitleLength("Mme Foo"), 4);
    EXPECT_EQ(nameField().titlePending, 2);
}

TEST_F(NameCheck, TheCheckedNameIsCutOnAWholeCharacter) {
    // Eleven Hangul syllables of three bytes each: 33 bytes for a 32-byte field.
    std::string hangul;
    // One syllable, three bytes in UTF-8.
    for (int i = 0; i < 11; ++i) hangul += "\xEA\xB0\x80";
    type(hangul.c_str());
    clickCheck();
    // With a byte kept for the terminator there is room for 31. Ten syllables take 30, and the
    // last free byte could hold just the start of the eleventh, so it stays unused.
    EXPECT_EQ(std::strlen(nameField().checkedName), 30u);
    EXPECT_TRUE(utf8IsValid(nameField().checkedName));
    ASSERT_EQ(g_sent.size(), 1u);
    // The request carries the cut name, the same one the field remembers as checked.
    EXPECT_EQ(g_sent[0], hangul.substr(0, 30));
    // Long plain text keeps 31 bytes.
    char out[kNameCheckedBytes];
    utf8CopyWhole(out, sizeof out, "Veraviri Veraviri Veraviri Veraviri");
    EXPECT_EQ(std::strlen(out), 31u);
    // Three bytes hold one two-byte character and the terminator; the second character is dropped
    // whole.
    utf8CopyWhole(out, 3, "\xC3\xA9\xC3\xA9");  // room for one two-byte character
    EXPECT_STREQ(out, "\xC3\xA9");
}

TEST_F(NameCheck, ThePlaceholderGoesOnceThePlayerClickedIntoTheField) {
    pointer(0, 0);
    drawNameField(0);
    auto placeholderShown = [] {
        for (const auto& p : uitest::artBook().printed)
            if (p.text == "EnterNameHereText") return true;
        return false;
    };
    EXPECT_TRUE(placeholderShown());
    // A click inside the field itself, to the left of the check button that clickCheck uses at x
    // 702.
    pointer(512, 718, true);
    drawNameField(0);
    EXPECT_TRUE(nameField().touched);
    pointer(0, 0);
    drawNameField(0);
    EXPECT_FALSE(placeholderShown()) << "even with the field empty";
}

TEST_F(NameCheck, TheResetReturnsTheFirstValuesAndFreesTheBlock) {
    type("Veraviri");
    clickCheck();
    // Set by hand to something other than -1, so that the value after the reset is the reset's own
    // work. The click before it does the same for the state and the checked name.
    nameField().titleLast = 2;
    nameFieldReset();
    EXPECT_EQ(nameField().block, nullptr);
    EXPECT_EQ(nameCheckState(), kNameIdle);
    EXPECT_STREQ(nameField().checkedName, "");
    EXPECT_TRUE(nameField().cycleDone);
    EXPECT_EQ(nameField().titleLast, -1);
}

TEST_F(NameCheck, TheStageWidgetShowsOnlyAPendingStage) {
    stageInfoSetSource([](int* stage, float* progress) {
        *stage = 2;
        *progress = 0.456f;
        return true;
    });
    pointer(0, 0);
    drawStageInfo(300, 700, 5, 1);
    std::vector<std::string> texts;
    for (const auto& p : uitest::artBook().printed) texts.push_back(p.text);
    // 0.456 is shown as 45% and not 46%: the fraction is cut off, not rounded.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "45%"), texts.end());
    stageInfoSetSource([](int*, float*) { return false; });
    pointer(0, 0);
    drawStageInfo(300, 700, 5, 1);
    EXPECT_TRUE(uitest::artBook().printed.empty());
}

// Both cases reply with the reserved state, so the available flag alone decides between green with
// the success sound and red with the error sound.
TEST_F(NameCheck, TheAnswerShowsGreenWhenHeldAndRedWhenRefusedOnceTheWaitEnds) {
    struct Case {
        int available, state;
        const char* icon;
        uint32_t colour;
        const char* sound;
    };
    const Case cases[] = {{1, kNameReserved, "icon_namecheck_2", 0x00FF00FFu, "N_Success"},
                          {0, kNameReserved, "icon_namecheck_fail_0", 0xF37961FFu, "N_Error"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        nameFieldReset();
        type("Veraviri");
        // Moves well past the limit on repeated requests, so the second case's click is sent even
        // though the first case clicked before it.
        g_now += 5;
        clickCheck();
        ASSERT_EQ(nameCheckState(), kNameWaiting);
        nameCheckReply(c.available, c.state);
        // The waiting animation finishes its cycle before the answer shows.
        static std::vector<std::string> onChannel;
        onChannel.clear();
        // The recorder replaces just the play hook and is installed after the click, so the sounds
        // found below come from the answer.
        UiSoundHooks sound = uiSoundHooks();
        sound.play = [](const char* name, int) { onChannel.emplace_back(name); };
        uiSetSoundHooks(sound);
        const uitest::Drawn* shown = nullptr;
        // Declared outside the loop because shown points into it and is read after the loop. The
        // loop stops as soon as something is found, so the vector is not refilled under that
        // pointer.
        std::vector<uitest::Drawn> sprites;
        for (int frame = 0; frame < 30 && !shown; ++frame) {
            // Each frame starts with no sprites, so an icon that is found was drawn in that frame.
            // Thirty frames is the limit, after which the assertion fails instead of looping on.
            spriteListReset();
            pointer(0, 0);
            drawNameField(0);
            sprites = uitest::drawn();
            shown = uitest::findDrawn(sprites, c.icon);
        }
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->rgba[0], c.colour);
        EXPECT_NE(std::find(onChannel.begin(), onChannel.end(), c.sound), onChannel.end());
    }
}

}  // namespace
