// Names from the server or other players pasted into dialog texts: the dialogs read their text
// as formatted text, so a name shows exactly as written and can never add tags or entities,
// while what the client keeps and sends back stays the name itself.
#include "protocol/chatclient.h"
#include "protocol/offers.h"

#include "gamecmdtest.h"
#include "mapserver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gctest;
using namespace gcw;
using maptest::rec;

namespace {

// The name holds characters that formatted text reads specially: two tags and a trailing bare
// ampersand. In the shown form each angle bracket and the ampersand turns into its entity, while
// the letters and the slash stay. The ampersands of the new entities are not escaped again, so the
// name must be escaped exactly once on its way to the dialog.
constexpr char kName[] = "<b>Vera</b>&";
constexpr char kShown[] = "&lt;b&gt;Vera&lt;/b&gt;&amp;";
// The percent sign is the extra case here: it comes out as the numeric entity 37, its character
// code, while the space beside it stays.
constexpr char kGroup[] = "100% <i>Ring";
constexpr char kGroupShown[] = "100&#37; &lt;i&gt;Ring";

// Every text is its key and the pasted values, so a row shows which message it came from.
const char* const kTwoNameKeys[] = {"OfferAlliance", "OfferChannelInvite"};
// A key belongs in the list that fits its number of pasted values, because SetUp declares the
// text's parameters from the list the key stands in.
const char* const kOneNameKeys[] = {
    "OfferTeamup",        "OfferLeagueup",         "OfferSuperGroup",     "OfferTrade",
    "OfferArenaEvent",    "TaskforceKick",         "IncarnateTrialKick",  "LeagueTeamKick",
    "LeagueConfirmERKick", "PromoteConfirmStr",    "YouMustLeaveMission", "OfferGlobalFriend",
    "OfferChannelInviteReminder", "JoinChannelAgainDialog", "CreateChannelAgainDialog"};

class DialogNames : public GameCmdTest {
protected:
    void SetUp() override {
        GameCmdTest::SetUp();
        std::string messages, types;
        for (const char* key : kOneNameKeys) {
            // For OfferTrade this gives the text OfferTrade: {Name} and a type line that declares
            // Name as a string.
            messages += std::string("\"") + key + "\", \"" + key + ": {Name}\"\r\n";
            types += std::string("\"") + key + "\" {Name, %s}\n";
        }
        for (const char* key : kTwoNameKeys) {
            messages += std::string("\"") + key + "\", \"" + key + ": {Name} {Other}\"\r\n";
            types += std::string("\"") + key + "\" {Name, %s}{Other, %s}\n";
        }
        messages += "\"LevelingPactInvite\", \"LevelingPactInvite: {Name} {Level}\"\r\n";
        types += "\"LevelingPactInvite\" {Name, %s}{Level, %s}\n";
        useMessages(messages, types);
        // The current table is copied and set back with one member changed, so the base fixture's
        // other map services stay in place.
        MapLinkServices m = commMapServices();
        m.playerName = []() -> const char* { return "Roreduzaro"; };
        commSetMapServices(m);
    }
    static bool receive(const std::vector<std::string>& words) {
        // chatReceiveMessage takes pointers to writable characters, so the words are copied first.
        // The pointers lead into the copies, which must not change size until the call has
        // returned.
        std::vector<std::string> copies = words;
        std::vector<char*> pointers;
        for (std::string& w : copies) pointers.push_back(w.data());
        return chatReceiveMessage(pointers.data(), int(pointers.size()));
    }
};

TEST_F(DialogNames, GameCommandsShowNamesLiterally) {
    const std::string name = kName;
    // A further argument can choose the text: leagueOffer with 0 gives OfferLeagueup and with
    // kOfferKindMustLeaveMission gives YouMustLeaveMission, and the last argument of the two kick
    // commands picks between two texts as well.
    const struct {
        Command command;
        std::string text;
    } cases[] = {
        {teamOffer(1, name, 0), std::string("OfferTeamup: ") + kShown},
        {leagueOffer(2, name, 0), std::string("OfferLeagueup: ") + kShown},
        {leagueOffer(3, name, kOfferKindMustLeaveMission), std::string("YouMustLeaveMission: ") + kShown},
        {supergroupOffer(4, name), std::string("OfferSuperGroup: ") + kShown},
        {allianceOffer(9, 5, name, kGroup), std::string("OfferAlliance: ") + kShown + " " + kGroupShown},
        {tradeOffer(6, name), std::string("OfferTrade: ") + kShown},
        {arenaOffer(7, name, 1, 2), std::string("OfferArenaEvent: ") + kShown},
        {taskforceKick(name, 8, 0), std::string("TaskforceKick: ") + kShown},
        {taskforceKick(name, 8, 1), std::string("IncarnateTrialKick: ") + kShown},
        {leagueTeamKick(name, 9, 1), std::string("LeagueTeamKick: ") + kShown},
        {leagueTeamKick(name, 9, 0), std::string("LeagueConfirmERKick: ") + kShown},
        {confirmSgPromote(name), std::string("PromoteConfirmStr: ") + kShown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        offerPending()->id = 0;  // each offer finds the slot free
        // lastDialog reads the newest entry, so without this a row that opened no dialog would be
        // compared with the one before it.
        rec().dialogs.clear();
        runOk({c.command});
        EXPECT_EQ(lastDialog().text, c.text);
    }
    // The pact's inviter, and the client's own level text beside it, which is left as it is.
    rec().dialogs.clear();
    runOk({pactInvite(3, name)});
    // rfind with start 0 can match at the very beginning alone, which makes this a prefix test;
    // the trailing space marks where the level text begins.
    EXPECT_EQ(lastDialog().text.rfind(std::string("LevelingPactInvite: ") + kShown + " ", 0), 0u)
        << lastDialog().text;
}

TEST_F(DialogNames, TheAnswerStillCarriesTheNameItself) {
    game().dbId = 7;
    runOk({tradeOffer(20, kName)});
    EXPECT_STREQ(offerPending()->inviter, kName);
    runOk({taskforceKick(kName, 8, 0)});
    EXPECT_STREQ(offerExtras()->kickMemberName, kName);
}

TEST_F(DialogNames, ChatNamesAndChannelsShowLiterally) {
    ASSERT_TRUE(receive({"Login", "0", "Roreduzaro", "Ixatrel"}));
    // In an invitation the channel comes before the inviter, but the dialog names the inviter
    // first. For SysMsg the second word chooses the dialog: JoinChannelDoesNotExist leads to
    // JoinChannelAgainDialog.
    const struct {
        std::vector<std::string> words;
        std::string text;
    } cases[] = {
        {{"Invite", kGroup, kName}, std::string("OfferChannelInvite: ") + kShown + " " + kGroupShown},
        {{"InviteReminder", kGroup}, std::string("OfferChannelInviteReminder: ") + kGroupShown},
        {{"FriendReq", kName}, std::string("OfferGlobalFriend: ") + kShown},
        {{"SysMsg", "JoinChannelDoesNotExist", kGroup}, std::string("JoinChannelAgainDialog: ") + kGroupShown},
        {{"SysMsg", "CreateChannelAlreadyExists", kGroup}, std::string("CreateChannelAgainDialog: ") + kGroupShown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        rec().dialogs.clear();
        ASSERT_TRUE(receive(c.words));
        EXPECT_EQ(lastDialog().text, c.text);
    }
    // The channel the invitation answers is the one the server named.
    EXPECT_EQ(chatClientState()->invitations.front(), kGroup);
    // Set by the FriendReq row and still unescaped after the two SysMsg rows that follow it.
    EXPECT_EQ(chatClientState()->friendRequest, kName);
}

}  // namespace
