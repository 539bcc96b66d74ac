// Contact dialogs, prompts and their answers, level-up, builds, visitor transfers and the
// contact finder.
#include "protocol/contactcmds.h"

#include "app/cmdgamevars.h"
#include "app/services.h"
#include "gamecmdtest.h"

#include <gtest/gtest.h>

#include <string>

using namespace gctest;
using namespace gcw;

// Feeds contact-related server commands to the client through runOk and checks both ends of the
// exchange: the calls and dialogs that result, kept in game().calls and rec(), and the bits of the
// answers sent back. User actions are played by calling the callbacks a recorded dialog holds.
// sentBits() is compared with a complete expected string, so an extra, missing or reordered
// command fails a test as surely as a wrong field. The records grow during a test, which is why
// tests clear them before reusing them for the next case.
class Contacts : public GameCmdTest {};

TEST_F(Contacts, TheContactDialogHoldsItsResponsesUntilItCloses) {
    // The first caption is 120 characters long, and 99 are expected back: a caption that is too
    // long is cut, not refused, and stays terminated.
    runOk({contactOpen(2, "Greetings", {{1, 5, std::string(120, 'c'), "more"}, {2, 0, "Leave", ""}})});
    EXPECT_TRUE(called("contactOpen"));
    const ContactDialog* d = contactDialogCurrent();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->kind, 2);
    EXPECT_STREQ(d->text, "Greetings");
    ASSERT_EQ(d->responseCount, 2);
    EXPECT_EQ(std::string(d->responses[0].caption), std::string(99, 'c'));
    EXPECT_EQ(d->responses[0].value, 5);
    EXPECT_STREQ(d->responses[0].secondText, "more");
    EXPECT_EQ(d->responses[1].link, 2);
    // No close comes between the two opens, so the new dialog has to replace the old one, and its
    // count of 0 shows that the two earlier responses are gone. A dialog without responses is
    // still a dialog, not null.
    runOk({contactOpen(0, "Nothing to say", {})});
    ASSERT_NE(contactDialogCurrent(), nullptr);
    EXPECT_EQ(contactDialogCurrent()->responseCount, 0);

    // Closing: the costume window the contact opened shrinks; its state goes to the server only
    // in the game view (or a cutscene) outside base editing.
    runOk({contactClose()});
    EXPECT_EQ(contactDialogCurrent(), nullptr);
    EXPECT_TRUE(called("contactClose"));
    EXPECT_TRUE(called("costumeShrink 0"));
    // Only gameViewActive changes between the two closes, so the argument's move from 0 to 1 comes
    // from it. The second close also shows that the window shrinks when no dialog is open.
    svcSetUi({.gameViewActive = [] { return true; }});
    runOk({contactClose()});
    EXPECT_TRUE(called("costumeShrink 1"));
}

TEST_F(Contacts, OkAndYesNoBoxesAnswerTheContact) {
    runOk({contactOk("Done", 3), contactYesNo("Ready?", 9)});
    ASSERT_EQ(rec().dialogs.size(), 2u);
    EXPECT_EQ(rec().dialogs[0].kind, kMapDialogOk);
    EXPECT_EQ(rec().dialogs[1].kind, kMapDialogYesNo);
    // The single button of the OK box and Yes both send 1 in the first field and No sends 0; the
    // second field is 0 in all three answers.
    rec().dialogs[0].onYes();
    rec().dialogs[1].onYes();
    rec().dialogs[1].onNo();
    const Command ok{CLIENTINP_CONTACT_DIALOG_RESPONSE, {pack(1, 1), pack(1, 0)}};
    const Command no{CLIENTINP_CONTACT_DIALOG_RESPONSE, {pack(1, 0), pack(1, 0)}};
    EXPECT_EQ(sentBits(), bitsOf({ok, ok, no}));

    rec().dialogs.clear();
    runOk({missionEntry("Enter"), missionExit("Exit"), brokerContact("Broker")});
    ASSERT_EQ(rec().dialogs.size(), 3u);
    EXPECT_EQ(rec().dialogs[2].text, "Broker");
    // Without an onYes callback the box has nothing that could send an answer.
    EXPECT_EQ(rec().dialogs[2].onYes, nullptr);
}

TEST_F(Contacts, TheTeamCompletePromptAndItsNeverAskBox) {
    *teamCompleteNeverAsk() = 1;
    // The flag was set to 1 beforehand, so the 0 below can only come from the prompt itself.
    runOk({teamCompletePrompt()});
    EXPECT_EQ(*teamCompleteNeverAsk(), 0) << "each prompt starts unticked";
    // The dialog is copied because onYes opens another one; d stays the prompt while lastDialog()
    // moves on to the follow-up.
    const auto d = lastDialog();
    EXPECT_EQ(d.kind, kMapDialogTwoButtons);
    EXPECT_EQ(d.button, "YesString");
    EXPECT_EQ(d.secondButton, "NoString");
    ASSERT_EQ(d.checks.size(), 1u);
    EXPECT_EQ(d.checks[0].caption, "NeverAsk");
    // The check box holds the address of the flag, not a copy, so ticking it through the dialog is
    // what onYes sees.
    EXPECT_EQ(d.checks[0].flag, teamCompleteNeverAsk());
    d.onNo();
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_TEAMCOMPLETE_RESPONSE, {bits(1, 0), bits(1, 0)}}}));

    clearSent();
    *d.checks[0].flag = 1;
    d.onYes();
    EXPECT_TRUE(called("setOption 35 1"));
    // The answer, then the options with the new answer in them.
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_TEAMCOMPLETE_RESPONSE, {bits(1, 1), bits(1, 1)}}, optionsCommand()}));
    EXPECT_EQ(lastDialog().text, "TeamCompleteCanChange");
}

TEST_F(Contacts, DeathWithoutAHospital) {
    runOk({deadNoGurney()});
    EXPECT_EQ(lastDialog().text, "YouAreDead");
    lastDialog().onYes();
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_DEAD_NOGURNEY_RESPONSE, {}}}));
}

TEST_F(Contacts, LevelUpOpensTheScreenTheLevelNeeds) {
    struct Case {
        std::set<int> powers, boosts;
        const char* outcome;
    };
    // A choice due at the level reached (9) or at the next one (10) opens a screen: 9 for powers,
    // 11 for boosts.
    const Case cases[] = {
        {{9}, {}, "startMenu 9"},   {{}, {9}, "startMenu 11"}, {{10}, {}, "startMenu 9"},
        {{}, {10}, "startMenu 11"}, {{}, {}, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        // Calls left from an earlier case would satisfy this one: the first and third cases both
        // look for "startMenu 9".
        game().calls.clear();
        clearSent();
        game().level = 9;
        game().powerLevels = c.powers;
        game().boostLevels = c.boosts;
        runOk({levelUp(1, 9)});
        if (std::string(c.outcome) == "none") {
            // Nothing to choose: the server gets its answer at once and no screen opens.
            EXPECT_TRUE(game().calls.empty());
            EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_LEVEL, {bits(1, 1)}},
                                          {CLIENTINP_CONTACT_DIALOG_RESPONSE, {pack(1, 1)}}}));
        } else {
            EXPECT_TRUE(called(c.outcome));
            // Checked in both directions: powers are prepared for screen 9 and must not be for
            // screen 11.
            EXPECT_EQ(called("preparePowers"), std::string(c.outcome) == "startMenu 9");
            EXPECT_EQ(sentBits(), "");
        }
    }
    game().calls.clear();
    runOk({levelUp(0, 12)});
    // The whole list is compared, so this also shows that no screen opened.
    EXPECT_EQ(game().calls, std::vector<std::string>{"badLocalCharacter"});
}

TEST_F(Contacts, RespecificationTitlesAndBuilds) {
    game().level = 20;
    // The refused respecification in second place does not stop the commands behind it in the same
    // message.
    runOk({levelUpRespec(1, 20), levelUpRespec(0, 21), newTitle(1, 0), selectBuild(3, 40)});
    EXPECT_EQ(game().calls, (std::vector<std::string>{"startMenu 16", "badLocalCharacter", "title 1 0",
                                                      "selectBuild 3 40"}));
}

TEST_F(Contacts, VisitorTransfersNeedCompleteData) {
    runOk({visitorJump()});
    EXPECT_EQ(rec().quitToLogin, 0) << "a jump without data does nothing";
    runOk({visitorData("Ostrava", 1, 2, 3, 4, 5)});
    VisitorTransfer t{};
    ASSERT_TRUE(visitorTransferData(&t));
    EXPECT_STREQ(t.name, "Ostrava");
    EXPECT_EQ(t.cookie, 3);
    EXPECT_EQ(t.d, 5);
    // Incomplete data leaves the earlier data as it was.
    runOk({visitorData("", 9, 9, 9, 9, 9), visitorData("Kelm", 0, 9, 9, 9, 9), visitorData("Kelm", 9, 9, 0, 9, 9)});
    // Each of the three messages lacked one thing: the name, the first number or the third, which
    // is the cookie. The values from the first message must survive them all.
    ASSERT_TRUE(visitorTransferData(&t));
    EXPECT_STREQ(t.name, "Ostrava");
    runOk({visitorJump()});
    EXPECT_EQ(rec().quitToLogin, 1);
}

TEST_F(Contacts, TheContactFinderAndBugReports) {
    const std::string texts[4] = {"Ixatrel", "Kovumane", "Ruvendi", "Osquel"};
    runOk({contactFinder(17, texts, 1, 2, 3)});
    EXPECT_TRUE(called("contactFinder 17 Ixatrel|Kovumane|Ruvendi|Osquel 1 2 3"));
    runOk({bugReport("quiet report")});
    EXPECT_FALSE(maptest::saw(rec().console, "quiet report"));
    g_gameVars.verbose = 2;
    runOk({bugReport("loud report")});
    // g_gameVars is global, so the level goes back to 0 before anything else reads it.
    g_gameVars.verbose = 0;
    EXPECT_TRUE(maptest::saw(rec().console, "loud report"));
}

TEST_F(Contacts, TheContactWindowsClientCommands) {
    const int selections[3] = {1, 2, 7};
    const int switches[4] = {1, 0, 1, 0};
    uiNet_sendContactDialogResponse(4);
    uiNet_sendContactCellCall(12);
    uiNet_sendFlashbackListRequest();
    uiNet_sendFlashbackDetailRequest("Arc One");
    uiNet_sendFlashbackCheckEligibility("Arc Two");
    uiNet_sendFlashbackAccept("Arc Three", selections, switches);
    uiNet_sendTaskforceAccept(selections, switches);
    // Three selections packed from width 3, then four switches from width 1, each in array order.
    // Both accept commands carry this run; the flashback one puts the arc's name in front.
    const Fields challenge = {pack(3, 1), pack(3, 2), pack(3, 7), pack(1, 1), pack(1, 0), pack(1, 1), pack(1, 0)};
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_CONTACT_DIALOG_RESPONSE, {pack(1, 4)}},
                                  {CLIENTINP_CONTACT_CELL_CALL, {pack(1, 12)}},
                                  {CLIENTINP_CONTACT_FLASHBACK_LIST_REQUEST, {}},
                                  {CLIENTINP_CONTACT_FLASHBACK_DETAIL_REQUEST, {str("Arc One")}},
                                  {CLIENTINP_CONTACT_FLASHBACK_CHECK_ELIGIBILITY_REQUEST, {str("Arc Two")}},
                                  {CLIENTINP_CONTACT_FLASHBACK_ACCEPT_REQUEST, join({{str("Arc Three")}, challenge})},
                                  {CLIENTINP_CONTACT_TASKFORCE_ACCEPT_REQUEST, challenge}}));
}
