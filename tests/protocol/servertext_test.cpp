// Chat and console lines, boxes and the server's questions with their answers.
#include "protocol/servertext.h"

#include "gamecmdtest.h"

#include <gtest/gtest.h>

#include <string>

using namespace gctest;
using namespace gcw;

// Sends text and question commands through runOk, then inspects what the fixture recorded: chat
// calls, console lines and dialog boxes. A recorded box keeps its callbacks, and a test runs
// onYes, onNo or timeOut itself where a click or the timer would. The answer is then checked bit
// for bit by comparing sentBits with the same command encoded by bitsOf. Sent bits add up until
// clearSent, so a test with several answers either clears between them or expects them in order.
class ServerText : public GameCmdTest {};

TEST_F(ServerText, LinesGoToChatConsoleAndPopups) {
    testing::internal::CaptureStdout();
    // The chat command carries 812 before 4, while the recorded call has 4 first.
    runOk({chatMsg(812, 4, 1.25f, "Veraviri waves", 3, 4), consoleOutput(std::string(1500, 'x')),
           conPrintfCmd("%d %n stays text"), plaque("<b>plaque</b>")});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(called("chat 4 812 1.250000 3.000000 4.000000 Veraviri waves"));
    // The 1500 characters are cut to kConsoleOutputMax. Comparing the whole output also shows that
    // the other three commands print nothing to stdout.
    EXPECT_EQ(out, std::string(kConsoleOutputMax, 'x'));
    // The text must be passed on as data: used as a format, its percent signs would ask for
    // arguments that nobody supplies.
    EXPECT_TRUE(maptest::saw(rec().console, "%d %n stays text"));
    EXPECT_TRUE(called("plaque <b>plaque</b>"));
}

TEST_F(ServerText, OkBoxesWidthsAndNags) {
    runOk({dialog("one"), sendDialog("two"), dialogWidth("three", 420), dialogNag("four", 9)});
    ASSERT_EQ(rec().dialogs.size(), 4u);
    for (const auto& d : rec().dialogs) EXPECT_EQ(d.kind, kMapDialogOk);
    EXPECT_EQ(rec().dialogs[0].text, "one");
    EXPECT_EQ(rec().dialogs[0].flags, 0);
    EXPECT_EQ(rec().dialogs[1].text, "two");
    EXPECT_EQ(rec().dialogs[2].width, 420);
    // A nag cannot be closed before its time is up.
    EXPECT_EQ(rec().dialogs[3].flags, kMapDialogFlagNag);
    EXPECT_EQ(rec().dialogs[3].timer, 9);
}

TEST_F(ServerText, AnIgnorablePromptCarriesItsCheckBoxUnlessSwitchedOff) {
    runOk({dialogIgnorable("Join the co-op zone?", 0)});
    const auto& d = lastDialog();
    EXPECT_EQ(d.kind, kMapDialogOk);
    ASSERT_EQ(d.checks.size(), 1u);
    EXPECT_EQ(d.checks[0].caption, "HideCoopPrompt");
    EXPECT_EQ(d.checks[0].optionId, kOptionHidePromptCoop);
    EXPECT_EQ(d.checks[0].flag, nullptr);
    clearSent();
    // Ticking the box sends the options to the server straight away, without waiting for the box
    // to close.
    d.checks[0].onChange();
    EXPECT_EQ(sentBits(), bitsOf({optionsCommand()}));

    // Out of the table, switched off, or without a text: nothing, and the next command is read.
    rec().dialogs.clear();
    runOk({dialogIgnorable("x", 1), dialogIgnorable("", 0), dialog("after")});
    game().options[kOptionHidePromptCoop] = 1;
    runOk({dialogIgnorable("x", 0)});
    // The list was cleared before both runs, so this is one box for four commands.
    ASSERT_EQ(rec().dialogs.size(), 1u);
    EXPECT_EQ(rec().dialogs[0].text, "after");
}

TEST_F(ServerText, OnePowerRequestAtATimeAndItsTimerDeclines) {
    // Id 0 is also what serverTextPendingPowreq gives when nothing is waiting, so a request with
    // that id shows no box.
    runOk({dialogPowreq("nothing", 0, 20)});
    EXPECT_TRUE(rec().dialogs.empty());
    // The first request wins: 301 arrives while 300 is unanswered and is dropped.
    runOk({dialogPowreq("Accept the summons?", 300, 20), dialogPowreq("A second one", 301, 20)});
    ASSERT_EQ(rec().dialogs.size(), 1u);
    const auto d = rec().dialogs[0];
    EXPECT_EQ(d.kind, kMapDialogAcceptCancel);
    EXPECT_EQ(d.flags, kMapDialogFlagKeep | kMapDialogFlagRequest);
    EXPECT_EQ(d.timer, 20);
    EXPECT_EQ(serverTextPendingPowreq(), 300u);
    // Unanswered, the box declines itself.
    d.timeOut();
    // The answer is the request's id followed by one bit, 0 for declined and 1 for accepted.
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_ACCEPT_POWREQ, {pack(16, 300), bits(1, 0)}}}));
    // The answer has to clear the pending id, or request 302 below would be refused like 301 was.
    EXPECT_EQ(serverTextPendingPowreq(), 0u);
    // Now a new one is shown, and accepting it clears it too.
    clearSent();
    runOk({dialogPowreq("Again?", 302, 5)});
    lastDialog().onYes();
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_ACCEPT_POWREQ, {pack(16, 302), bits(1, 1)}}}));
    EXPECT_EQ(serverTextPendingPowreq(), 0u);
}

TEST_F(ServerText, ATeamLevelQuestionReplacesTheOldOneAndIsDeclinedWhenUnanswered) {
    useMessages("\"TeamLevelChange\", \"to {Level} from {Other} ({Above}/{Below})\"\r\n",
                "\"TeamLevelChange\" {Level, %d}{Other, %d}{Above, %d}{Below, %d}\n");
    game().options[kOptionAutoAcceptTeamLevelAbove] = 1;
    game().options[kOptionAutoAcceptTeamLevelBelow] = 0;
    // Unlike power requests, the later question wins here. Levels travel counted from 0 and are
    // shown counted from 1: 15 and 20 on the wire read "to 16 from 21".
    runOk({teamLevel(14, 20), teamLevel(15, 20)});
    ASSERT_EQ(rec().dialogs.size(), 1u) << "the older question is taken away";
    const auto d = rec().dialogs[0];
    EXPECT_EQ(d.kind, kMapDialogTwoButtons);
    EXPECT_EQ(d.text, "to 16 from 21 (1/0)");
    EXPECT_EQ(d.button, "QuitTeamString");
    EXPECT_EQ(d.onYes, &serverTextLeaveTeam);
    EXPECT_EQ(d.secondButton, "AcceptNow");
    EXPECT_EQ(d.flags, kMapDialogFlagKeep);
    EXPECT_EQ(d.timer, kTeamLevelTimerSeconds);
    // Left alone for 30 seconds it accepts nothing.
    d.timeOut();
    EXPECT_EQ(sentBits(), "");
    // The callbacks follow the buttons' places, not their meaning: onYes leaves the team, and
    // onNo, behind "AcceptNow", accepts. The reply carries 15 as it came, not the 16 that was
    // shown.
    d.onNo();
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_ACCEPT_TEAMLEVEL, {au(15)}}}));
}

TEST_F(ServerText, TheMoralChoice) {
    runOk({moralChoice("", "Strike", "a.tga", "b.tga", 0)});
    EXPECT_TRUE(called("dialogClear 0"));
    EXPECT_EQ(game().moralLeft, nullptr) << "an empty left text shows nothing";

    // Without confirmation the choice is sent at once.
    runOk({moralChoice("Spare", "Strike", "a.tga", "", 0)});
    EXPECT_TRUE(called("moral Spare|Strike|a.tga|"));
    game().moralRight();
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_MORAL_CHOICE_RESPONSE, {pack(1, kMoralChoiceRight)}}}));

    // With it, a box asks first; cancel shows the choice again, accept sends it.
    clearSent();
    game().calls.clear();
    runOk({moralChoice("Spare", "Strike", "", "", 1)});
    game().moralLeft();
    // A copy, since both of its callbacks are run below and the first one shows the choice again.
    const auto confirm = lastDialog();
    EXPECT_EQ(confirm.text, "Spare");
    EXPECT_EQ(confirm.button, "AcceptString");
    EXPECT_EQ(confirm.secondButton, "CancelString");
    EXPECT_EQ(sentBits(), "");
    game().calls.clear();
    confirm.onNo();
    EXPECT_TRUE(called("moral Spare|Strike||"));
    confirm.onYes();
    // One response in all: choosing and cancelling sent nothing, only the accepted box did.
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_MORAL_CHOICE_RESPONSE, {pack(1, kMoralChoiceLeft)}}}));
}

TEST_F(ServerText, RenameAndPromotionAnswers) {
    runOk({renameBuild()});
    EXPECT_EQ(lastDialog().kind, kMapDialogTextEntry);
    lastDialog().onYes();  // no entry field: an empty name
    game().editText = "Second Build";
    lastDialog().onYes();
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_RENAME_BUILD_RESPONSE, {str("")}},
                                  {CLIENTINP_RENAME_BUILD_RESPONSE, {str("Second Build")}}}));

    clearSent();
    runOk({confirmSgPromote(std::string(80, 'v'))});
    EXPECT_EQ(lastDialog().kind, kMapDialogAcceptCancel);
    // Eighty characters are cut to 63, and the answer below carries the cut name.
    EXPECT_EQ(std::string(serverTextPromotionTarget()), std::string(63, 'v'));
    lastDialog().onYes();
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_DO_PROMOTE, {str(std::string(63, 'v'))}}}));
}

TEST_F(ServerText, PopUpHelpAndSupportArticles) {
    // The first two commands end in the same popHelp call. The number is unsigned: 0xfffffff0 must
    // come out as 4294967280, not as -16.
    runOk({popHelpTag("FirstHit"), popHelpByTag("FirstDoor"), popHelpN(0xfffffff0u), supportKb(123456)});
    EXPECT_TRUE(called("popHelp FirstHit"));
    EXPECT_TRUE(called("popHelp FirstDoor"));
    EXPECT_TRUE(called("popHelpN 4294967280"));
    EXPECT_TRUE(called("support 123456"));
}
