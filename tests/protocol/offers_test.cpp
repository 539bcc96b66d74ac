// Offers and their one pending slot, the answers' exact lines, kick and quit prompts and the
// arena's join prompt.
#include "protocol/offers.h"

#include "gamecmdtest.h"

#include <gtest/gtest.h>

#include <string>

using namespace gctest;
using namespace gcw;

// Runs offers and prompts through the handlers, answers the recorded dialogs by calling onYes,
// onNo or timeOut, and compares the bits sent with the expected commands. An offer that opens a
// question fills the slot behind offerPending(); while its id is not 0 further offers are dropped,
// and an answer sets it back to 0. Ids that do not fit the slot are kept in offerExtras(). A test
// that answers several offers in turn has to clear the sent bits between them to see each answer
// alone.
class Offers : public GameCmdTest {
protected:
    // These values come back in the answers: in team_accept "Veraviri" 11 7 "Roreduzaro" 1 the 7
    // is dbId and the last 1 is offerFlag. They are set after the base setup so that it cannot
    // overwrite them.
    void SetUp() override {
        GameCmdTest::SetUp();
        rec().playerName = "Roreduzaro";
        game().dbId = 7;
        game().offerFlag = 1;
    }
    // Encodes each text as a server line of its own, so the comparison is bit for bit and a
    // misplaced space or quote fails.
    static std::string lines(std::initializer_list<std::string> texts) {
        std::vector<Command> commands;
        for (const std::string& t : texts) commands.push_back(serverLine(t));
        return bitsOf(commands);
    }
};

TEST_F(Offers, ATeamOfferAndItsAnswers) {
    // Starts at a value other than 0 so that the reset done by accepting can be seen.
    game().groups.lfgStatus = 5;
    runOk({teamOffer(11, "Veraviri", 0)});
    const auto d = lastDialog();
    EXPECT_EQ(d.kind, kMapDialogYesNo);
    EXPECT_EQ(d.flags, kMapDialogFlagKeep);
    // An ASSERT, because the lines below index both checks and must not run on a shorter list.
    ASSERT_EQ(d.checks.size(), 2u);
    EXPECT_EQ(d.checks[0].caption, "DeclineTeamGifts");
    EXPECT_EQ(d.checks[0].optionId, kOptionDeclineGiftsFromTeammates);
    EXPECT_EQ(d.checks[1].caption, "PromptTeamTeleport");
    EXPECT_EQ(d.checks[1].optionId, kOptionPromptTeleportFromTeammates);
    EXPECT_EQ(offerPending()->id, 11u);
    d.onYes();
    EXPECT_EQ(sentBits(), lines({"team_accept \"Veraviri\" 11 7 \"Roreduzaro\" 1"}));
    EXPECT_TRUE(called("windowOpen 6"));
    EXPECT_EQ(offerPending()->id, 0u);
    EXPECT_EQ(game().groups.lfgStatus, 0);

    // Without this the accept line sent above would still stand in front of the decline. A decline
    // carries neither dbId nor offerFlag.
    clearSent();
    runOk({teamOffer(12, "Veraviri", 1)});
    lastDialog().onNo();
    EXPECT_EQ(sentBits(), lines({"team_decline \"Veraviri\" 12 \"Roreduzaro\""}));
    EXPECT_EQ(offerPending()->id, 0u);
}

TEST_F(Offers, OneSlotServesEveryKindOfOffer) {
    // All seven commands arrive in one run. The trade takes the slot with id 20, the next five
    // offers find it taken, and the plain dialog is not an offer, so it opens regardless.
    runOk({tradeOffer(20, "Ixatrel"), teamOffer(21, "Veraviri", 0), leagueOffer(22, "Kovumane", 0),
           supergroupOffer(23, "Ruvendi"), allianceOffer(9, 24, "Osquel", "Ring"), arenaOffer(25, "Osquel", 3, 4),
           dialog("read after them")});
    ASSERT_EQ(rec().dialogs.size(), 2u) << "the trade and the box behind the offers";
    EXPECT_EQ(rec().dialogs[1].text, "read after them");
    EXPECT_EQ(offerPending()->id, 20u);
    EXPECT_STREQ(offerPending()->inviter, "Ixatrel");
    // A dropped alliance or arena offer still leaves its ids.
    EXPECT_EQ(offerExtras()->allianceFirstId, 9u);
    EXPECT_EQ(offerExtras()->arenaEventId, 3u);
    EXPECT_EQ(offerExtras()->arenaEventUniqueId, 4u);
    // The trade's box is the first one, as the plain dialog came after it. Answering frees the
    // slot, so offer 26 is accepted and its box is the third.
    rec().dialogs[0].onYes();
    EXPECT_EQ(sentBits(), lines({"trade_accept \"Ixatrel\" 20 7 \"Roreduzaro\""}));
    runOk({teamOffer(26, "Veraviri", 0)});
    EXPECT_EQ(offerPending()->id, 26u);
    EXPECT_EQ(rec().dialogs.size(), 3u);
}

TEST_F(Offers, AnOfferFromInsideAMissionOnlySaysSo) {
    // The first string gives the message its text, the second binds {Name} to a string parameter.
    useMessages("\"YouMustLeaveMission\", \"{Name} asks you to leave\"\r\n", "\"YouMustLeaveMission\" {Name, %s}\n");
    // This kind opens a box with nothing to answer, so the slot must stay empty; a filled one
    // would block later offers with no way to free it from the box.
    runOk({leagueOffer(30, "Kovumane", kOfferKindMustLeaveMission)});
    EXPECT_EQ(lastDialog().kind, kMapDialogOk);
    EXPECT_EQ(lastDialog().text, "Kovumane asks you to leave");
    EXPECT_EQ(offerPending()->id, 0u);
}

TEST_F(Offers, ALongInviterNameIsKeptTo63CharactersInTheBoxAndTheAnswer) {
    useMessages("\"OfferTeamup\", \"{Name} invites you\"\r\n", "\"OfferTeamup\" {Name, %s}\n");
    const std::string cut(63, 'q');
    // 200 characters go in and 63 come out, in the box and in the answer alike, so both use the
    // shortened name.
    runOk({teamOffer(40, std::string(200, 'q'), 0)});
    EXPECT_EQ(lastDialog().text, cut + " invites you");
    lastDialog().onNo();
    EXPECT_EQ(sentBits(), lines({"team_decline \"" + cut + "\" 40 \"Roreduzaro\""}));
}

TEST_F(Offers, ANameCannotRunCommandsOrLeaveItsQuotes) {
    // Sent as the server's line, never parsed here: no "$$" splits it and no quote in a name
    // ends the quoted word.
    rec().playerName = "Roredu\"zaro";
    // The quotes are dropped from both names and the rest stays: Vera" $$ quit $$ "viri is sent as
    // Vera $$ quit $$ viri, inside one pair of quotes.
    runOk({teamOffer(41, "Vera\" $$ quit $$ \"viri", 0)});
    lastDialog().onYes();
    EXPECT_EQ(sentBits(), lines({"team_accept \"Vera $$ quit $$ viri\" 41 7 \"Roreduzaro\" 1"}));
    EXPECT_TRUE(rec().console.empty());
}

TEST_F(Offers, RefusalsWithoutANameOrAPlayerSendNothing) {
    // Either missing name is enough to suppress the decline: first the inviter's is empty, then
    // the player's is null. The slot is released even though nothing is sent.
    runOk({teamOffer(50, "", 0)});
    lastDialog().onNo();
    rec().playerName = nullptr;
    runOk({leagueOffer(51, "Kovumane", 0)});
    lastDialog().onNo();
    EXPECT_EQ(sentBits(), "");
    EXPECT_EQ(offerPending()->id, 0u);
}

TEST_F(Offers, TheAnswersLines) {
    struct Case {
        Command offer;
        bool yes;
        std::string line;
    };
    // The order of ids differs by kind. An alliance accept sends its first id and then the offer
    // id, 5 64, while its decline sends only the first, 6. An arena accept sends the offer id and
    // both event ids, 67 70 71, but its decline just 68.
    const Case cases[] = {
        {leagueOffer(60, "Kovumane", 0), true, "league_accept \"Kovumane\" 60 7 \"Roreduzaro\" 1"},
        {leagueOffer(61, "Kovumane", 0), false, "league_decline \"Kovumane\" 61 \"Roreduzaro\""},
        {supergroupOffer(62, "Ruvendi"), true, "sg_accept \"Ruvendi\" 62 7 \"Roreduzaro\""},
        {supergroupOffer(63, "Ruvendi"), false, "sg_decline \"Ruvendi\" 63 \"Roreduzaro\""},
        {allianceOffer(5, 64, "Osquel", "Ring"), true, "coalition_accept \"Osquel\" 5 64"},
        {allianceOffer(6, 65, "Osquel", "Ring"), false, "coalition_decline \"Osquel\" 6 \"Roreduzaro\""},
        {tradeOffer(66, "Ixatrel"), false, "trade_decline \"Ixatrel\" 66 \"Roreduzaro\""},
        {arenaOffer(67, "Osquel", 70, 71), true, "arena_accept 67 70 71"},
        {arenaOffer(68, "Osquel", 70, 71), false, "arena_decline 68"},
        {pactInvite(900, "Kovumane"), true, "levelingpact_accept 900"},
        // The quotes of the pact's refusal and of the kicks are balanced.
        {pactInvite(901, "Kovumane"), false, "levelingpact_decline 901 \"Roreduzaro\""},
        {taskforceKick("Ruvendi Oss", 33, 0), true, "team_kick_internal 33 \"Ruvendi Oss\""},
        {leagueTeamKick("Osquel Ka", 34, 1), true, "league_kick_internal 34 1 \"Osquel Ka\""},
        {taskforceQuit(), true, "team_quit_internal"},
        {leagueErQuit(), true, "team_quit_internal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        clearSent();
        runOk({c.offer});
        if (c.yes) lastDialog().onYes();
        else lastDialog().onNo();
        EXPECT_EQ(sentBits(), lines({c.line}));
        // Also what lets the loop go on: an id left in the slot would make the next offer drop,
        // and lastDialog() would still be the old box.
        EXPECT_EQ(offerPending()->id, 0u);
        EXPECT_EQ(lastDialog().flags, kMapDialogFlagKeep);
    }
    // The alliance rows set this to 5 and 6, so 0 here shows that it does not outlive the answers.
    EXPECT_EQ(offerExtras()->allianceFirstId, 0u);
    EXPECT_TRUE(called("friendTab LevelingpactTab"));
    EXPECT_TRUE(called("windowOpen 10"));
}

TEST_F(Offers, KickAndQuitPromptsAskWithTheirKeys) {
    // For the kicks the last argument picks the question: with 1 a taskforce kick asks
    // IncarnateTrialKick, with 0 TaskforceKick. No messages are loaded in this test, so the box
    // shows the key itself.
    const std::pair<Command, std::string> cases[] = {
        {taskforceKick("Ruvendi", 1, 1), "IncarnateTrialKick"}, {taskforceKick("Ruvendi", 1, 0), "TaskforceKick"},
        {leagueTeamKick("Osquel", 2, 1), "LeagueTeamKick"},     {leagueTeamKick("Osquel", 2, 0), "LeagueConfirmERKick"},
        {taskforceQuit(), "TaskforceQuit"},                     {leagueErQuit(), "LeagueConfirmERQuit"},
    };
    for (const auto& [command, key] : cases) {
        runOk({command});
        EXPECT_EQ(lastDialog().text, key);
        EXPECT_EQ(lastDialog().kind, kMapDialogYesNo);
        lastDialog().onNo();
    }
    EXPECT_EQ(sentBits(), "") << "no sends nothing";
    // The kicked member's name has its own limit, 127 characters, not the 63 of an inviter.
    runOk({taskforceKick(std::string(150, 'k'), 3, 0)});
    EXPECT_EQ(std::string(offerExtras()->kickMemberName), std::string(127, 'k'));
}

TEST_F(Offers, AnUnansweredArenaOfferDeclinesItself) {
    runOk({arenaOffer(80, "Osquel", 1, 2)});
    EXPECT_EQ(lastDialog().timer, kArenaOfferTimerSeconds);
    // Running out of time sends the same line as pressing no and frees the slot too.
    lastDialog().timeOut();
    EXPECT_EQ(sentBits(), lines({"arena_decline 80"}));
    EXPECT_EQ(offerPending()->id, 0u);
}

TEST_F(Offers, TheArenaJoinPrompt) {
    // Codes 101 and 104 open no box. The event id changes with the code, 109 and then 112, so a
    // value left from the first pass cannot satisfy the second.
    for (uint32_t code : {101u, 104u}) {
        runOk({arenaError(code, 8 + code, 9, "ArenaFull")});
        EXPECT_TRUE(rec().dialogs.empty());
        EXPECT_EQ(offerExtras()->arenaEventId, 8 + code) << "the ids are kept all the same";
    }
    runOk({arenaError(103, 8, 9, "ArenaJoinNow")});
    const auto d = lastDialog();
    EXPECT_EQ(d.kind, kMapDialogAcceptCancel);
    EXPECT_EQ(d.text, "ArenaJoinNow");
    d.onYes();
    // Joining is sent as a command of its own, not as a text line: the two ids, 8 and 9, and then
    // a single set bit.
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_ARENA_REQ_JOIN, {pack(6, 8), pack(6, 9), bits(1, 1)}}}));
    EXPECT_TRUE(called("arenaKiosk"));
}

TEST_F(Offers, AServerKeyNeverTakesArgumentsItWasNotGiven) {
    // The arena prompt's key names a message that wants a parameter: it is formatted with none.
    useMessages("\"ArenaJoinNow\", \"Join {Event}?\"\r\n", "\"ArenaJoinNow\" {Event, %s}\n");
    runOk({arenaError(102, 1, 2, "ArenaJoinNow")});
    // rfind with position 0 tests for a prefix. Only the fixed words are checked; what stands in
    // place of {Event} is left open.
    EXPECT_EQ(lastDialog().text.rfind("Join ", 0), 0u);
}
