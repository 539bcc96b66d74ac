// Teams, leagues, looking for group and the friends window over an own player entity: the league
// rules as the window applies them (swap, move, focus, team lists), the pact leave dialog, the
// search fields read back field by field, results and their sort orders, the hide dialog, the
// team window's panel lines and frame numbers, and the friends window's tabs and lists.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "chatfixture.h"
#include "app/keybind.h"
#include "entity/grouprecords.h"
#include "net/packet.h"
#include "protocol/chatclient.h"
#include "protocol/groups.h"
#include "protocol/mapcmds.h"
#include "protocol/socialcmds.h"
#include "social/chatsettings.h"
#include "social/friendwindow.h"
#include "social/groupwindow.h"
#include "social/league.h"
#include "social/lfg.h"
#include "social/socialhooks.h"
#include "widgets/uidialog.h"
#include "widgets/uitabcontrol.h"

namespace {

// Name and id pairs in call order. Both target hooks append the same shape here, so a case can
// check who was targeted but not which of the two hooks did it.
std::vector<std::pair<std::string, int>> g_targets;

// Console lines as the command parser hands them on, recorded.
KeyBindProfile* recorder() {
    // One profile for the whole process, never freed. TearDown pops by this same pointer, so a
    // fresh profile per call would not match the one pushed.
    static KeyBindProfile* profile = [] {
        auto* p = new KeyBindProfile{};
        // The comma expression stores the line and then returns 1 as the handler's result.
        p->handler = [](const char* line, int, int) { return chattest::serverLines().push_back(line), 1; };
        return p;
    }();
    return profile;
}

// Owns at most one league and one team per case and hangs them on the player. The builders
// overwrite their pointer without freeing, so a case that builds a second group must destroy the
// first itself.
class Groups : public chattest::ChatFixture {
protected:
    League* league = nullptr;
    Teamup* team = nullptr;

    void SetUp() override {
        ChatFixture::SetUp();
        keybind_pushProfile(recorder());
        // Ties league changes to the group tabs. The focus case counts tabs after changing the
        // league or the focus and never rebuilds them itself.
        leagueSetChangedCallback(&groupTabsRebuild);
        dialogResetForTests();
        leagueReset();
        lfgReset();
        groupWindowReset();
        friendWindowReset();
        hideSetFlags(0);
        g_targets.clear();
        // Cases use id 100 as the player: leading the league or team, or losing the lead to show
        // what others may do. The name set below is what the pact dialog's text is compared with.
        self->dbId = 100;
        std::strcpy(self->name, "Veraviri");
        SocialTargetHooks t;
        t.setEntity = [](Entity* e) { g_targets.push_back({e->name, e->dbId}); };
        t.setById = [](const char* name, int id) { g_targets.push_back({name, id}); };
        t.targetableFriend = [](Entity*) { return true; };
        socialSetTargetHooks(t);
        SocialCharacterHooks c;
        // Three classes and two origins make 0 to 2 and 0 to 1 the valid indices. The results case
        // relies on this when it offers class 3 and origin -1.
        c.classCount = [] { return 3; };
        c.originCount = [] { return 2; };
        socialSetCharacterHooks(c);
    }
    // Runs even when an ASSERT ends a case early, so groups are freed here and not at the end of
    // each case. The player is detached first, so that no later reset can reach a destroyed league
    // or team through it.
    void TearDown() override {
        self->leagueId = 0;
        self->league = nullptr;
        self->teamId = 0;
        self->teamup = nullptr;
        if (league) leagueDestroy(league);
        if (team) teamupDestroy(team);
        socialSetCharacterHooks(SocialCharacterHooks{});
        socialSetTargetHooks(SocialTargetHooks{});
        groupWindowReset();
        friendWindowReset();  // the friends window's tabs, built by a case, are not a later test's
        leagueReset();
        dialogResetForTests();
        keybind_popProfile(recorder());
        ChatFixture::TearDown();
    }
    // Members as {id, team leader id, locked}; the player leads the league when leader is 100.
    void makeLeague(int leader, std::initializer_list<std::array<int, 3>> members) {
        // The member's second number is the id of its team's leader, not a team index. Teams exist
        // purely through members sharing that id.
        league = leagueCreate();
        league->leaderId = leader;
        for (const auto& m : members) {
            const int i = league->memberCount++;
            league->memberIds[i] = m[0];
            league->memberTeams[i] = m[1];
            league->memberFlagB[i] = m[2];
        }
        self->league = league;
        self->leagueId = 1;
        // Brings the window's team lists up to date. A case that edits the league's members
        // afterwards has to refresh again before reading the lists.
        leagueWindowRefresh();
    }
    // The first id leads, so the list must not be empty. Names follow from the ids, such as
    // "Member555", which is how a case recognises its target.
    void makeTeam(std::initializer_list<int> ids) {
        team = teamupCreate();
        for (int id : ids) {
            const int i = team->memberCount++;
            team->memberIds[i] = id;
            std::snprintf(team->memberNames[i], kGroupMemberNameSize, "Member%d", id);
        }
        team->leaderId = *ids.begin();
        self->teamup = team;
        self->teamId = 7;
    }
};

TEST_F(Groups, TeamListsFollowFirstMembersAndPutLeadersFirst) {
    // Team 200's leader arrives after one of its members.
    makeLeague(100, {{{100, 100, 0}}, {{201, 200, 0}}, {{101, 100, 0}}, {{200, 200, 0}}, {{300, 300, 0}}});
    // The lists hold positions in the member arrays, not ids. Team 200 is second because 201, at
    // position 1, appears before 300; inside it position 3, the leader 200, moves ahead of
    // position 1, giving {3, 1}.
    const auto& teams = leagueTeamLists();
    ASSERT_EQ(teams.size(), 3u);
    EXPECT_EQ(teams[0], (std::vector<int>{0, 2}));
    EXPECT_EQ(teams[1], (std::vector<int>{3, 1}));
    EXPECT_EQ(teams[2], (std::vector<int>{4}));
}

TEST_F(Groups, SwapAndMoveRulesForTheLeagueLeaderAndOthers) {
    // Three teams; team 3 (led by 300) is locked.
    makeLeague(100, {{{100, 100, 0}}, {{101, 100, 0}}, {{200, 200, 0}}, {{201, 200, 0}}, {{300, 300, 1}}, {{301, 300, 1}}});
    // The wanted value is 0 for hidden, 1 for shown but disabled and 3 for usable. The target t is
    // a team index from 0; with three teams, 3 means a new team and 4 is out of range.
    struct Case { int selected, t, want; const char* why; };
    const Case moves[] = {
        {201, 0, 3, "into another team"},
        {201, 1, 0, "its own team is hidden"},
        {200, 1, 0, "a team leader: hidden only for its own team"},
        {200, 0, 3, "a team leader may move elsewhere"},
        {201, 2, 1, "a locked team is disabled"},
        {201, 3, 3, "a new team"},
        {201, 4, 0, "past a new team"},
        {301, 0, 0, "a member of a locked team"},
        {999, 0, 0, "not in the league"},
    };
    for (const Case& c : moves) EXPECT_EQ(leagueMoveRule(self, c.selected, c.t), c.want) << c.why;
    EXPECT_EQ(leagueSwapRule(self, 101, 201), 3);
    EXPECT_EQ(leagueSwapRule(self, 101, 200), 1) << "a team leader is not swapped";
    EXPECT_EQ(leagueSwapRule(self, 101, 301), 1) << "a locked team";
    EXPECT_EQ(leagueSwapRule(self, 201, 201), 0) << "the first side itself";
    // The player, 100, no longer leads, so the same pair that gave 3 above now gives 0.
    league->leaderId = 200;
    EXPECT_EQ(leagueSwapRule(self, 101, 201), 0) << "only the league leader swaps";
    EXPECT_EQ(leagueMoveRule(self, 201, 0), 0);
}

TEST_F(Groups, DropsSendMovesAndSwapsAndAnEmptiedTeamIsRefused) {
    makeLeague(100, {{{100, 100, 0}}, {{101, 100, 0}}, {{200, 200, 0}}, {{201, 200, 0}}});
    // The command names the target team by its leader's id, so team 0 becomes the last 100, while
    // a new team stays -1. The first 100 is both the player and the league leader here.
    EXPECT_TRUE(leagueDropOnTeam(201, 0));
    EXPECT_TRUE(leagueDropOnTeam(201, -1));  // outside the teams: a new team
    EXPECT_TRUE(leagueDropOnMember(201, 101));
    EXPECT_FALSE(leagueDropOnMember(201, 100));  // the other side leads its team
    // Comparing the whole list also shows that the refused drop sent nothing.
    EXPECT_EQ(chattest::serverLines(), (std::vector<std::string>{"league_teammove 100 201 100",
                                                                 "league_teammove 100 201 -1",
                                                                 "league_teamswap 201 101"}));
}

TEST_F(Groups, TheFocusGroupTakesEachMemberOnceAndForgetsThoseWhoLeft) {
    makeLeague(100, {{{100, 100, 0}}, {{101, 100, 0}}, {{200, 200, 0}}});
    leagueFocusSet(200, true);
    leagueFocusSet(200, true);
    leagueFocusSet(101, true);
    leagueFocusSet(555, true);  // not in the league
    EXPECT_EQ(leagueFocusIds(), (std::vector<int>{200, 101}));
    EXPECT_TRUE(leagueFocusHas(200));
    // The tabs show the focus group while it is not empty.
    UITabControl* tabs = groupTabControl();
    ASSERT_EQ(tabs->tabs.size(), 4u);  // All, Focus, 1, 2
    // 200 leaves the league: the next rebuild drops it.
    league->memberCount = 2;
    // With the count cut to 2, positions 0 and 1 (100 and 101) remain and 200 at position 2 falls
    // outside. The focus keeps ids, so 101 survives and is then found at position 1.
    leagueWindowRefresh();
    EXPECT_EQ(leagueFocusIds(), (std::vector<int>{101}));
    EXPECT_EQ(leagueFocusIndices(), (std::vector<int>{1}));
    leagueFocusSet(101, false);
    EXPECT_TRUE(leagueFocusIds().empty());
    EXPECT_EQ(groupTabControl()->tabs.size(), 2u);  // All, 1
}

TEST_F(Groups, LeavingThePactNeedsTheExactName) {
    levelingPactLeaveConfirm();
    // Differs from the player's name in the first letter's case alone, which is enough for a
    // refusal.
    dialogSetEditText("veraviri");
    dialogAnswerByText("OkString");
    EXPECT_TRUE(chattest::serverLines().empty());
    // The failure asks again; yes shows the warning once more.
    ASSERT_EQ(dialogQueueList().size(), 1u);
    dialogAnswerYesNo(true);
    dialogSetEditText("Veraviri");
    dialogAnswerByText("OkString");
    EXPECT_EQ(chattest::serverLines(), (std::vector<std::string>{"unlevelingpact_real"}));
}

// Reads a sent packet field by field without owning it. The strings are taken from the same packet
// with pktGetString, so all calls share one cursor and must follow the wire order exactly.
struct Read {
    Packet* p;
    uint32_t bit() { return pktGetBits(p, 1); }
    uint32_t packed() { return pktGetBitsPack(p, 1); }
    // True once the cursor stands at the last bit, which proves that no unexpected field follows.
    bool done() const { return bsGetCursorBitPosition(&p->stream) == p->stream.bitLength; }
};

TEST_F(Groups, SearchFieldsInWireOrder) {
    LfgSearch all;
    lfgSendSearch(all);
    Packet* p = sent();
    Read r{p};
    EXPECT_EQ(r.packed(), uint32_t(CLIENTINP_SEARCH));
    EXPECT_EQ(r.bit(), 0u);
    // An all-ones value ends the class list and the next one ends the origin list. An unrestricted
    // search therefore sends just the two end marks, then a 0 bit for maps, a 0 bit for levels and
    // a status mask of 0.
    EXPECT_EQ(r.packed(), 0xffffffffu);
    EXPECT_EQ(r.packed(), 0xffffffffu);
    EXPECT_EQ(r.bit(), 0u);
    EXPECT_EQ(r.bit(), 0u);
    EXPECT_EQ(r.packed(), 0u);
    EXPECT_TRUE(r.done());
    pktFree(p);
    // Starts a new packet, so the second search is read from its own beginning.
    commNewInputPacket();

    LfgSearch s;
    s.name = "Veraviri";
    s.allClasses = false;
    s.classes = {0, 2};
    s.allMaps = false;
    s.maps = {"Atlas", "Brume"};
    s.allLevels = false;
    s.levelLower = {21, 6};  // ranges 21-30 and 6-15
    s.allStatuses = false;
    s.statuses = {2, 8};
    lfgSendSearch(s);
    p = sent();
    Read q{p};
    EXPECT_EQ(q.packed(), uint32_t(CLIENTINP_SEARCH));
    EXPECT_EQ(q.bit(), 1u);
    EXPECT_STREQ(pktGetString(p), "Veraviri");
    EXPECT_EQ(q.packed(), 2u);  // last selected first
    EXPECT_EQ(q.packed(), 0u);
    EXPECT_EQ(q.packed(), 0xffffffffu);
    EXPECT_EQ(q.packed(), 0xffffffffu);  // origins: all
    // The first bit says that maps are restricted; after it, a 1 bit precedes each map name and a
    // 0 bit ends the list. Like the classes, the maps go out last first.
    EXPECT_EQ(q.bit(), 1u);
    EXPECT_EQ(q.bit(), 1u);
    EXPECT_STREQ(pktGetString(p), "Brume");
    EXPECT_EQ(q.bit(), 1u);
    EXPECT_STREQ(pktGetString(p), "Atlas");
    EXPECT_EQ(q.bit(), 0u);
    EXPECT_EQ(q.bit(), 1u);
    // Several level ranges collapse into one span: the lowest start, 6, and the highest end, 30.
    // Levels 16 to 20 are thus covered although neither range holds them.
    EXPECT_EQ(q.packed(), 6u);
    EXPECT_EQ(q.packed(), 30u);
    // The statuses are combined into one mask: 2 | 8 = 10.
    EXPECT_EQ(q.packed(), 10u);
    EXPECT_TRUE(q.done());
    pktFree(p);
}

// The default class and origin of 0 are valid indices, so a case passes them just when it tests
// those checks or needs others.
LfgResult result(const char* name, int level, int status, int cls = 0, int origin = 0) {
    LfgResult r{};
    std::snprintf(r.name, sizeof r.name, "%s", name);
    r.level = level;
    r.lfgStatus = status;
    r.classIndex = cls;
    r.originIndex = origin;
    return r;
}

TEST_F(Groups, ResultsDropUnknownIndicesCountAndSort) {
    EXPECT_STREQ(lfgCountKey(), "NoLfgString");
    EXPECT_TRUE(lfgAddResult(result("bravo", 5, 1)));
    EXPECT_FALSE(lfgAddResult(result("bad", 5, 1, 3)));     // class past the list
    EXPECT_FALSE(lfgAddResult(result("bad", 5, 1, 0, -1)));  // origin before it
    // The match count is set apart from the rows; the second argument marks a truncated answer and
    // selects the other text.
    lfgSetMatchCount(1, false);
    EXPECT_STREQ(lfgCountKey(), "OneMatchFound");
    lfgAddResult(result("Alpha", 5, 4));
    lfgAddResult(result("charlie", 9, 1));
    lfgSetMatchCount(40, true);
    EXPECT_STREQ(lfgCountKey(), "MatchesFoundTrunc");
    auto names = [] {
        std::string out;
        for (const LfgResult& r : lfgResults()) out += std::string(r.name) + " ";
        return out;
    };
    lfgSortResults(kLfgColName);
    EXPECT_EQ(names(), "Alpha bravo charlie ");
    lfgSortResults(kLfgColLevel);
    // Levels run from high to low: 9, then the two at 5.
    EXPECT_EQ(names(), "charlie Alpha bravo ");
    lfgSortResults(kLfgColStatus);
    // Status 4 comes before the two at 1. Those had been left as charlie, bravo by the level sort
    // and come out as bravo, charlie, so ties go by name and not by the earlier order.
    EXPECT_EQ(names(), "Alpha bravo charlie ");
}

TEST_F(Groups, TellAndInviteNeedASelectedResult) {
    lfgAddResult(result("Ostrava", 3, 1));
    EXPECT_FALSE(lfgInviteSelected());
    EXPECT_FALSE(lfgTellSelected());
    lfgSelect(0);
    EXPECT_TRUE(lfgInviteSelected());
    EXPECT_EQ(chattest::serverLines(), (std::vector<std::string>{"i \"Ostrava\""}));
    lfgClearResults();
    // Clearing the results also drops the selection, so an old index cannot point into a new list.
    EXPECT_EQ(lfgSelected(), -1);
}

TEST_F(Groups, InvitesQuoteTheNameInEitherMode) {
    lfgSetMode(kWindowLeagueId);
    // The quote inside the name is removed, since it would end the quoted argument early. The "$$"
    // stays, as it is inside the quotes.
    lfgInvite("Vera\"viri$$quit");
    // Besides sending the search, this switches the mode to team, so the next invite goes out as
    // "i" and not "li".
    groupFindMember(kWindowTeamId);
    lfgInvite("Veraviri");
    EXPECT_EQ(chattest::serverLines(),
              (std::vector<std::string>{"li \"Veraviri$$quit\"", "sea +lfg", "i \"Veraviri\""}));
}

TEST_F(Groups, TheHideDialogStoresAndSendsItsBoxes) {
    hideSetFlags(1 | 64);
    hideOptionsOpen();
    ASSERT_EQ(dialogQueueList().size(), 1u);
    // The boxes start from the stored flags, 1 | 64 = 65, so accepting them untouched gives the
    // same value back.
    dialogAnswerYesNo(true);
    EXPECT_EQ(hideFlags(), 65);
    EXPECT_EQ(chattest::serverLines(), (std::vector<std::string>{"hideset 65"}));
}

TEST_F(Groups, ThePanelSendsStatusCommentAndDetails) {
    // Choice 7 is sent as a bit, 1 << 7 = 128, not as its index.
    groupLfgChoose(7);  // "NoGroup"
    EXPECT_EQ(self->pl->lfgStatus, kLfgNoGroup);
    // The stored comment keeps its quotes and the sent one loses them, as the command puts its own
    // around the text. The line break becomes a blank in both.
    groupCommentCommit("two\nlines $$ and \"quotes\"");
    EXPECT_STREQ(self->pl->comment, "two lines $$ and \"quotes\"");
    // Clears the stored comment without sending a line: the list below goes straight from the
    // first comment to "buffs 1".
    groupCommentCommit("");
    EXPECT_STREQ(self->pl->comment, "");
    groupSetDetails(true);
    EXPECT_EQ(chattest::serverLines(),
              (std::vector<std::string>{"lfgset 128", "comment \"two lines $$ and quotes\"", "buffs 1"}));
}

TEST_F(Groups, FramesNamesAndSizes) {
    EXPECT_EQ(groupFraction(50, 0), 0);  // a maximum the server sent as 0
    EXPECT_EQ(groupFraction(50, -3), 0);
    EXPECT_FLOAT_EQ(groupFraction(25, 100), 0.25f);
    EXPECT_EQ(groupFraction(200, 100), 1);
    // Long names keep 14 characters plus the star, or 11 plus the star when the flag is set. The
    // 13-character name below fits and stays whole.
    EXPECT_EQ(groupLeagueShownName("VeraviriVeraviriVera", false), "VeraviriVeravi*");
    EXPECT_EQ(groupLeagueShownName("VeraviriVeraviri", true), "VeraviriVer*");
    EXPECT_EQ(groupLeagueShownName("VeraviriVerav", false), "VeraviriVerav");
    EXPECT_FLOAT_EQ(groupWindowWidth(kWindowTeamId, 1, 1, false), 165);
    EXPECT_FLOAT_EQ(groupWindowWidth(kWindowLeagueId, 2, 2, false), 500);
    EXPECT_FLOAT_EQ(groupWindowWidth(kWindowLeagueId, 1, 1, true), 220);
}

TEST_F(Groups, TeamSelectTargetsMembersButNotThePlayer) {
    makeTeam({100});
    EXPECT_EQ(groupWindowMemberCount(kWindowTeamId, self), 0);  // a team of one is no team
    EXPECT_FALSE(teamSelectMember(1, 0));
    // Takes the first team off the player and destroys it before makeTeam overwrites the fixture's
    // pointer, the sole one TearDown would free.
    team->memberCount = 0;
    self->teamup = nullptr;
    teamupDestroy(team);
    team = nullptr;
    makeTeam({100, 555});
    // Positions count from 1, so with two members 0 and 3 are both out of range and 2 is the
    // second member, 555.
    EXPECT_FALSE(teamSelectMember(0, 0));
    EXPECT_FALSE(teamSelectMember(3, 0));
    EXPECT_TRUE(teamSelectMember(2, 0));  // on another map: by name and id
    EXPECT_EQ(g_targets, (std::vector<std::pair<std::string, int>>{{"Member555", 555}}));
}

TEST_F(Groups, FriendsTabsKeepTheCurrentOneByName) {
    friendWindowUpdateTabs();
    ASSERT_EQ(friendWindowTabs().size(), 1u);
    EXPECT_TRUE(friendWindowLocalOnly());
    ChatSettings& settings = chatSettings();
    std::snprintf(settings.channels[0].name, sizeof settings.channels[0].name, "Plaza");
    // Announces the changed channel list before the update; the same pair of calls follows when
    // the channel is removed below.
    friendWindowTabsChanged();
    friendWindowUpdateTabs();
    ASSERT_EQ(friendWindowTabs().size(), 2u);
    friendWindowPickTab(1);
    // Joining a pact puts its tab before the channels; "Plaza" stays current by name.
    self->levelingPactId = 9;
    pactWindowRefresh();
    friendWindowUpdateTabs();
    ASSERT_EQ(friendWindowTabs().size(), 3u);
    EXPECT_EQ(friendWindowTabs()[1].kind, kFriendTabPact);
    EXPECT_EQ(friendWindowTabs()[size_t(friendWindowCurrentTab())].caption, "Plaza");
    // Leaving the channel leaves the position's tab current, or the first past the end.
    settings.channels[0].name[0] = 0;
    // "Plaza" was at position 2 and two tabs remain, so that position is past the end and the
    // first tab becomes current.
    friendWindowTabsChanged();
    friendWindowUpdateTabs();
    EXPECT_EQ(friendWindowCurrentTab(), 0);
    // The fixture does not reset the pact id, so it is cleared here for later cases.
    self->levelingPactId = 0;
}

TEST_F(Groups, FriendRowsSortSelectAndRemove) {
    self->friends = new Friend{};
    auto add = [&](int id, const char* name, int online) {
        FriendEntry f{};
        f.dbId = id;
        f.online = online;
        std::snprintf(f.name, sizeof f.name, "%s", name);
        std::snprintf(f.mapName, sizeof f.mapName, "Brume");
        self->friends->list.entries.push_back(f);
    };
    add(7, "zed", 0);
    add(8, "Amba", 1);
    std::vector<FriendRow> rows = friendLocalRows(self);
    ASSERT_EQ(rows.size(), 2u);
    // "zed" was added first, yet "Amba" leads. It is both online and earlier by name, so this does
    // not tell the two sort keys apart.
    EXPECT_EQ(rows[0].name, "Amba");
    EXPECT_EQ(rows[0].colour, 0x63e1fcffu);
    EXPECT_EQ(rows[1].colour, 0x787878ffu);
    EXPECT_FALSE(friendRemoveSelected(self));
    friendSelectRow(rows[1]);  // offline: by name and id
    EXPECT_EQ(g_targets, (std::vector<std::pair<std::string, int>>{{"zed", 7}}));
    // The rows are built again because the colour is set when a row is made; the older copies keep
    // the offline grey. White marks the selected friend, overriding the online and offline
    // colours.
    EXPECT_EQ(friendLocalRows(self)[1].colour, 0xffffffffu);
    EXPECT_TRUE(friendRemoveSelected(self));
    EXPECT_EQ(chattest::serverLines(), (std::vector<std::string>{"unfriend \"zed\""}));
    friendFollowTarget(rows);  // no target: the selection clears
    EXPECT_EQ(friendSelectedId(), 0);
    delete self->friends;
    self->friends = nullptr;
}

}  // namespace

namespace {

TEST_F(Groups, CountsFromTheServerStayInsideTheRecords) {
    makeLeague(100, {{{100, 100, 0}}, {{200, 200, 0}}});
    league->memberCount = 1000;  // past the 48 the record holds
    leagueWindowRefresh();
    size_t listed = 0;
    // Adds up all lists, because the slots past the two filled ones are also counted once the
    // total is raised.
    for (const auto& t : leagueTeamLists()) listed += t.size();
    EXPECT_EQ(listed, size_t(kLeagueMembersMax));
    EXPECT_EQ(groupWindowMemberCount(kWindowLeagueId, self), kLeagueMembersMax);
    // A negative count is treated as an empty league.
    league->memberCount = -5;
    leagueWindowRefresh();
    EXPECT_TRUE(leagueTeamLists().empty());
    makeTeam({100, 200});
    // No refresh follows, so the limit has to be applied by the count function itself when it
    // reads the record.
    team->memberCount = 99;
    EXPECT_EQ(groupWindowMemberCount(kWindowTeamId, self), kTeamMembersMax);
    LevelingPact* pact = levelingPact_Create();
    pact->header.memberCount = 50;
    self->levelingPact = pact;
    EXPECT_EQ(friendPactRows(self).size(), size_t(kGroupHeaderMembers));
    // Detached before it is freed; the fixture does not manage pacts, so the case does both.
    self->levelingPact = nullptr;
    levelingPact_Free(pact);
}

}  // namespace
