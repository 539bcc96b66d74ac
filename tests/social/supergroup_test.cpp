// The supergroup windows over an invented supergroup ("Veraviri Wardens"): the permission
// editor's rules, the roster's sorts and texts, the window's requests and target actions, the
// registration's working copy and submission, the coalition menu, the raid windows and the
// supergroup list, with what each sends to the map server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <cstring>
#include <string>
#include <tuple>

#include "../protocol/gamecmdwriter.h"
#include "app/cmdparse.h"
#include "core/earray.h"
#include "core/language/msgstore.h"
#include "entity/supergroup.h"
#include "gamecmdrun.h"
#include "protocol/clientcmds.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "social/sgcoalition.h"
#include "social/sglist.h"
#include "social/sgperms.h"
#include "social/sgraid.h"
#include "social/sgregister.h"
#include "social/sgroster.h"
#include "social/sgwindow.h"
#include "social/socialinstall.h"
#include "sgtestkit.h"
#include "socialfixture.h"
#include "support/packetcopy.h"
#include "system/timing.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"
#include "widgets/uilistview.h"

namespace {

using socialtest::FakeTarget;
using socialtest::target;
using socialtest::targetOf;

// The two values the whole suite leans on: the id given to the player's entity, and a fixed clock,
// so ages in days come out the same on every run. kNow is 800 seconds past a whole hour, which
// matters where a test rounds it down.
constexpr int kOwnId = 100;
constexpr uint32_t kNow = 800000000;  // seconds since 2000

// Fixture for the supergroup windows. SetUp installs the supergroup services over a fresh social
// fixture and gives the player an id, a name and a fixed time. TearDown undoes this, because the
// windows, the registration state and the game command services live outside the fixture and would
// otherwise carry over into the next test.
class Supergroups : public socialtest::SocialFixture {
protected:
    GameCmdServices savedGame{};

    void SetUp() override {
        SocialFixture::SetUp();
        // Taken before socialInstallSupergroups runs, so that TearDown puts back the services as
        // they stood before this suite touched them.
        savedGame = commGameCmdServices();
        // The expectations below that show a bare key, such as "TodayString", rely on that key
        // having no text here. The three messages loaded are the ones whose filled-in parameters
        // the tests read back.
        msLoadFromMemory(store,
                         "\"ReallySGKick\", \"Kick {Name}?\"\r\n\"DaysString\", \"{Days} days\"\r\n"
                         "\"ReallyBreakAlliance\", \"Break with {Name}?\"\r\n");
        msReadTypesFromMemory(store, "\"ReallySGKick\" {Name, %s}\n\"DaysString\" {Days, %s}\n"
                                     "\"ReallyBreakAlliance\" {Name, %s}\n");
        socialInstallSupergroups();
        self->dbId = kOwnId;
        std::snprintf(self->name, sizeof self->name, "%s", "Veravira");
        timerSetServerTime(kNow);
    }
    void TearDown() override {
        // The windows go first: the roster list's items are pointers to member records, and those
        // belong to the supergroup that leaveWardens then takes away.
        sgtest::resetSupergroupWindows();
        sgtest::leaveWardens(self);
        sgRegistrationSetState(0);
        commSetGameCmdServices(savedGame);
        SocialFixture::TearDown();
    }

    // The player in a supergroup at that rank, of that side.
    Supergroup* join(int ownRank, int type = 0) { return sgtest::joinWardens(self, ownRank, type, kNow); }
    // Adds a member record to the player's supergroup, so join must come first. The defaults make
    // a member of side 0 last seen at kNow; the returned pointer lets a test change the record
    // afterwards.
    SupergroupStats* member(int id, const char* name, int rank, bool online, uint32_t lastOnline = kNow, int side = 0) {
        return sgtest::addMember(self, id, name, rank, online, lastOnline, side);
    }
    // Requests are checked by comparing the input packet's bits with the same commands written by
    // the test's own writer. A wrong field width, order or an extra command therefore shows as a
    // difference. A test calls commNewInputPacket first so that earlier commands are not in the
    // comparison.
    static std::string sentBits() { return socialtest::inputBits(); }
    static std::string bitsOf(const std::vector<gcw::Command>& commands) { return socialtest::commandBits(commands); }
    // Counts the sent server lines equal to the whole text. The count runs over the whole test, so
    // callers compare running totals or take a "before" value.
    static int lines(const std::string& line) {
        int n = 0;
        for (const std::string& l : chattest::serverLines()) n += l == line;
        return n;
    }
    // Gives an empty string when no dialog is open, which lets a test compare the text without
    // checking the pointer first.
    static std::string frontText() {
        Dialog* d = dialogFront();
        return d ? d->text : "";
    }
};

// ---- Permissions and their editor

TEST_F(Supergroups, EditorBoxesFollowRankAndRight) {
    // Both conditions must hold: the edited rank is below the player's own, and the server's
    // answer is not 0. With own rank 4 and right 1, ranks 0 to 3 give "1111" and ranks 4 and 5
    // give "00".
    const struct {
        int ownRank, right;
        const char* changeable;  // ranks 0..5
    } cases[] = {
        {4, 1, "111100"},   // an officer edits ranks 0-3 only
        {5, 1, "111110"},   // a leader (and a founder) edits ranks 0-4
        {5, -1, "111110"},  // the server's answer is pending: still editable
        {5, 0, "000000"},   // an answer of 0 freezes them
        {1, 1, "100000"},
    };
    for (const auto& c : cases) {
        std::string got;
        for (int rank = 0; rank <= 5; ++rank) got += sgPermCanToggle(rank, c.ownRank, c.right) ? '1' : '0';
        EXPECT_EQ(got, c.changeable) << "own rank " << c.ownRank << " right " << c.right;
    }
}

// The editor has boxes for 18 permission bits, and bits 7, 15, 19 and 20 have none. A permission
// word read from the server must come back with those four untouched, or saving the form would
// silently change rights the player never saw.
TEST_F(Supergroups, HiddenPermissionsTravelUnchanged) {
    Supergroup copy{};
    copy.ranks[2].permissions = 0x180080u;  // Tithing, the two storage bits
    EXPECT_EQ(sgPermShownCount(), 18);
    for (int row = 0; row < sgPermShownCount(); ++row) EXPECT_TRUE(sgPermToggle(&copy, 2, sgPermShownBit(row), 5, 1));
    // 0x277f7f holds bits 0-6, 8-14, 16-18 and 21, which is 7 + 7 + 3 + 1 = 18. It shares no bit
    // with 0x180080, so the exclusive-or sets the shown bits and leaves the hidden ones set:
    // 0x3f7fff.
    EXPECT_EQ(copy.ranks[2].permissions, 0x180080u ^ 0x277f7fu) << "every shown bit flipped, the hidden ones kept";
    EXPECT_FALSE(sgPermToggle(&copy, 2, 7, 5, 1)) << "TithingStr has no box";
    EXPECT_FALSE(sgPermToggle(&copy, 2, 15, 5, 1)) << "SGMissionStr has no box";
    EXPECT_FALSE(sgPermToggle(&copy, 4, 0, 4, 1)) << "an officer's own column is fixed";
}

TEST_F(Supergroups, DefaultsOnlyForTheLeaderAndBaseEntryKept) {
    Supergroup copy{};
    copy.baseEntryPermissions = 4;
    // A refused reset must leave the copy as it was, hence the look at rank 0 before the leader's
    // attempt.
    EXPECT_FALSE(sgPermResetDefaults(&copy, 4));
    EXPECT_EQ(copy.ranks[0].permissions, 0u);
    EXPECT_TRUE(sgPermResetDefaults(&copy, 5));
    // Seven entries, because the hidden rank 6 gets defaults too. Ranks 3 and 4 share 0x24037f:
    // bits 0-6, 8, 9, 18 and 21. Ranks 5 and 6 get all bits.
    const uint32_t expected[kSupergroupRanks] = {0x1, 0x7, 0x7f, 0x24037f, 0x24037f, 0xffffffffu, 0xffffffffu};
    for (int r = 0; r < kSupergroupRanks; ++r) EXPECT_EQ(copy.ranks[r].permissions, expected[r]) << "rank " << r;
    EXPECT_EQ(copy.baseEntryPermissions, 4);
    // Rank 4 lacks bit 16: the base entry texts are plain; the leader's are buttons.
    EXPECT_FALSE(sgBaseEntryToggle(&copy, 1, 4));
    EXPECT_TRUE(sgBaseEntryToggle(&copy, 1, 5));
    EXPECT_FALSE(sgBaseEntryToggle(&copy, 0, 5)) << "index 0 has no bit";
    // Index 1 flips bit 1 of the kept value: 4 with 2 added is 6. The two refused toggles left no
    // trace.
    EXPECT_EQ(copy.baseEntryPermissions, 6);
}

TEST_F(Supergroups, ColumnTitlesFitTheirColumns) {
    Supergroup copy{};
    std::snprintf(copy.ranks[5].title, 64, "%s", "Supreme Veraviri Warden Overseer");  // 32 characters
    std::snprintf(copy.ranks[0].title, 64, "%s", "Quillan");
    // Eight units a character at scale 1.
    const SgEditorTitles t = sgPermFitTitles(&copy, [](const char* s, float scale) {
        return float(std::strlen(s)) * 8 * scale;
    });
    // The title is first cut to 19 characters, 152 units at scale 1. At 0.85 it still takes 19 *
    // 6.8 = 129.2 units, over the 100 of a column, so shrinking alone is not enough and the text
    // is shortened as well.
    EXPECT_FLOAT_EQ(t.scale, 0.85f) << "lowered six steps, then no further";
    EXPECT_EQ(t.text[5], "Quillan") << "the rightmost column is rank 0";
    EXPECT_LE(std::strlen(t.text[0].c_str()) * 8 * t.scale, 100.0f);
    EXPECT_EQ(t.text[0].substr(t.text[0].size() - 3), "...");
    // Fourteen characters including the dots is the longest that fits: a fifteenth would make 15 *
    // 6.8 = 102.
    EXPECT_EQ(t.text[0], "Supreme Ver...") << "14 characters at 6.8 units: 95.2";
    // A short title that needs no shortening stays, cut to 19 characters first.
    const SgEditorTitles wide = sgPermFitTitles(&copy, [](const char*, float) { return 10.0f; });
    EXPECT_EQ(wide.text[0], "Supreme Veraviri Wa");
    EXPECT_FLOAT_EQ(wide.scale, 1.0f);
}

// ---- Roster

TEST_F(Supergroups, RosterListsAllButRankSixAndSortsLastOnline) {
    join(5);
    member(1, "Tavuro", 6, true);  // hidden rank
    member(2, "Kelvathi", 1, false, kNow - 3600);
    member(3, "Ardelle", 2, false, kNow - 3 * 86400);
    member(4, "Bexamir", 1, false, kNow - 10 * 86400);
    member(5, "Coramund", 0, false, kNow - 600);
    member(6, "Quillan", 3, true);
    // The list is built and filled by the window's own frame, so the window has to be open and
    // drawn once before sgRosterList has anything to show.
    windowState(kWdwSupergroup)->base.mode = kWdwOpen;
    supergroupWindow();
    UIListView* list = sgRosterList();
    ASSERT_NE(list, nullptr);
    auto names = [&] {
        std::string out;
        // The list holds untyped pointers; in this window they are the member records themselves,
        // not copies, so the cast must match what the roster puts in.
        for (void* item : list->items) out += std::string(static_cast<SupergroupStats*>(item)->name) + ",";
        return out;
    };
    EXPECT_EQ(list->items.size(), 6u) << "rank 6 is never listed";
    // Online members lead, here in name order. The offline ones follow from the most recent: 600
    // seconds, one hour, three days, ten days.
    sgRosterSortBy(kSgColLastOnline, false);
    EXPECT_EQ(names(), "Quillan,Veravira,Coramund,Kelvathi,Ardelle,Bexamir,");
    sgRosterSortBy(kSgColLevel, false);
    EXPECT_EQ(names(), "Ardelle,Bexamir,Coramund,Kelvathi,Quillan,Veravira,") << "equal levels fall back to names";
    // The title column orders by rank, not by the title's letters: 5, 3, 2, 1, 1, 0. Ardelle is
    // rank 2, and the two members of rank 1 fall back to name order.
    sgRosterSortBy(kSgColTitle, false);
    EXPECT_EQ(names(), "Veravira,Quillan,Ardelle,Bexamir,Kelvathi,Coramund,");
}

TEST_F(Supergroups, LastOnlineAndJoinedTexts) {
    join(5);
    // The age is counted in whole days, and below two days the text is "today". 49 hours gives
    // 176400 / 86400 = 2 days. The day count is looked at before the online flag, which is why an
    // online member with a ten-day-old time shows "10 days" while one with a recent time shows as
    // online.
    const struct {
        int64_t ago;
        bool online;
        const char* text;
    } cases[] = {
        {3600, false, "TodayString"},
        {25 * 3600, false, "TodayString"},  // 24-48 h: not "1 days"
        {47 * 3600, false, "TodayString"},
        {49 * 3600, false, "2 days"},
        {10 * 86400, true, "10 days"},
        {-86400 * 3, false, "TodayString"},  // in the future
        {3600, true, "OnlineString"},
    };
    for (const auto& c : cases) {
        SupergroupStats s{};
        s.online = c.online;
        // Computed in signed 64 bits and narrowed afterwards, so the row with a negative age lands
        // three days after kNow. Code that subtracts the two unsigned times directly would turn
        // that into a huge age.
        s.lastOnline = uint32_t(int64_t(kNow) - c.ago);
        EXPECT_EQ(sgRosterCellText(kSgColLastOnline, &s, kNow), c.text) << c.ago;
    }
    SupergroupStats s{};
    // A join time of zero reads as today, not as a date at the start of the epoch.
    EXPECT_EQ(sgRosterCellText(kSgColDateJoined, &s, kNow), "TodayString");
    s.joined = 86400 * 31 + 3600;
    // The time is 31 days and an hour after the epoch. Asserting just the length of ten keeps the
    // check free of the date's digits.
    EXPECT_EQ(sgRosterCellText(kSgColDateJoined, &s, kNow).size(), 10u);
    EXPECT_EQ(sgRosterCellText(kSgColZone, &s, kNow), "FriendOffline");
    // Levels are stored from zero and shown from one.
    s.level = 49;
    EXPECT_EQ(sgRosterCellText(kSgColLevel, &s, kNow), "50");
    // The icon number runs against the rank, as 5 minus rank: rank 5 gives 00 and rank 1 gives 04.
    // Rank 0 and the hidden rank 6 have no icon, so callers must be ready for a null name.
    EXPECT_EQ(sgRankIcon(5), std::string("SGroup_icon_Rank00.tga"));
    EXPECT_EQ(sgRankIcon(1), std::string("SGroup_icon_Rank04.tga"));
    EXPECT_EQ(sgRankIcon(0), nullptr);
    EXPECT_EQ(sgRankIcon(6), nullptr);
    SupergroupStats other{};
    other.online = 1;
    other.side = 1;
    // Four distinct cases: an online member of the other side, one of the player's side, a
    // selected row, and an offline member.
    EXPECT_EQ(sgRosterRowColour(&other, false), 0xff3cb4ffu);
    other.side = 0;
    EXPECT_EQ(sgRosterRowColour(&other, false), 0x63e1fcffu);
    EXPECT_EQ(sgRosterRowColour(&other, true), 0xffffffffu);
    other.online = 0;
    EXPECT_EQ(sgRosterRowColour(&other, false), 0x787878ffu);
}

TEST_F(Supergroups, SelectionFollowsTheTarget) {
    join(5);
    member(2, "Kelvathi", 1, true);
    windowState(kWdwSupergroup)->base.mode = kWdwOpen;
    supergroupWindow();
    UIListView* list = sgRosterList();
    // Clicking a member not loaded targets it by id and name.
    listViewSelectIndex(0, list);
    const auto* clicked = static_cast<SupergroupStats*>(list->selected);
    // The flag is what tells a click from a selection that merely stands. With it set,
    // sgRosterSelection pushes the row out as the new target; without it, the row follows whatever
    // is targeted, as the steps below show.
    list->flags |= kListRowClicked;
    sgRosterSelection();
    ASSERT_FALSE(target().calls.empty());
    EXPECT_EQ(target().calls.back(), "id Kelvathi 2");
    EXPECT_EQ(clicked->dbId, 2);
    // Targeting a member's entity elsewhere selects its row.
    Entity* kelvathi = entCreate();
    kelvathi->dbId = 2;
    // Assigning a new fake target also drops its recorded calls. The id is left 0 here, so the
    // match has to come from the entity's dbId.
    target() = targetOf(kelvathi, 0, "", "");
    sgRosterSelection();
    ASSERT_NE(sgRosterSelected(), nullptr);
    EXPECT_EQ(sgRosterSelected()->dbId, 2);
    // A non-member clears it; the player's own row is never selected.
    target() = targetOf(nullptr, 999, "Ovarendi", "");
    sgRosterSelection();
    EXPECT_EQ(sgRosterSelected(), nullptr);
    // The player is in the roster, so a plain id match would find a row. This case needs its own
    // exclusion.
    target() = targetOf(self, 0, "", "");
    sgRosterSelection();
    EXPECT_EQ(sgRosterSelected(), nullptr);
}

TEST_F(Supergroups, RosterLetsGoOfAReplacedList) {
    join(5);
    member(2, "Kelvathi", 1, true);
    windowState(kWdwSupergroup)->base.mode = kWdwOpen;
    supergroupWindow();
    listViewSelectIndex(0, sgRosterList());
    // Remembered as an id because the record it comes from is freed below.
    const int selected = static_cast<SupergroupStats*>(sgRosterList()->selected)->dbId;
    // The map link replaces the roster: the list drops its items first and keeps the selection.
    commGameCmdServices().sgRosterReset();
    EXPECT_TRUE(sgRosterList()->items.empty());
    // The old records are freed at this point. Rows still holding them would be dangling pointers,
    // which is why sgRosterReset has to run before this and not after.
    sgStatsListFree(&self->sgMemberList);
    eaSetSize(&self->supergroup->roster, 0);
    // New records for the same people, in freshly made storage. The selection can be found again
    // by dbId but not by comparing pointers.
    member(kOwnId, "Veravira", 5, true);
    member(2, "Kelvathi", 1, true);
    sgRosterRebuild();
    ASSERT_EQ(sgRosterList()->items.size(), 2u);
    ASSERT_NE(sgRosterSelected(), nullptr);
    EXPECT_EQ(sgRosterSelected()->dbId, selected);
}

// ---- The window and its actions

TEST_F(Supergroups, OpeningRequestsStatsThatFrameThenEverySixtySeconds) {
    join(5);
    EXPECT_EQ(lines("sgstats"), 0);
    // Growing is the state of a window that has just been told to open, and the tick recognises
    // the opening by it.
    windowState(kWdwSupergroup)->base.mode = kWdwGrowing;
    sgStatsRefreshTick(1.0f / 30);
    EXPECT_EQ(lines("sgstats"), 1) << "the opening frame asks";
    windowState(kWdwSupergroup)->base.mode = kWdwOpen;
    // The tick adds up the seconds it is given. After 59 of them nothing new is sent; the two
    // further ticks pass the sixty-second mark and must bring exactly one request, not one per
    // tick.
    for (int i = 0; i < 59; ++i) sgStatsRefreshTick(1.0f);
    EXPECT_EQ(lines("sgstats"), 1);
    sgStatsRefreshTick(1.0f);
    sgStatsRefreshTick(1.0f);
    EXPECT_EQ(lines("sgstats"), 2) << "sixty seconds later";
    // Closed: a promotion asks on the next frame anyway.
    windowState(kWdwSupergroup)->base.mode = kWdwClosed;
    // Quotes inside a name would end the argument early on the command line, so they are dropped
    // when the line is built. The player is known by id and name only, with no entity loaded.
    target() = targetOf(nullptr, 2, "Kel \"the\" Vathi", "");
    sgPromoteTarget();
    EXPECT_TRUE(lineSent("promote \"Kel the Vathi\"")) << "the name is one quoted argument";
    // The window is closed, so neither the opening nor the interval can be the cause: this request
    // comes from the promotion alone.
    sgStatsRefreshTick(1.0f / 30);
    EXPECT_EQ(lines("sgstats"), 3);
    // Reopening asks at once.
    sgStatsRefreshTick(1.0f / 30);
    windowState(kWdwSupergroup)->base.mode = kWdwGrowing;
    sgStatsRefreshTick(1.0f / 30);
    EXPECT_EQ(lines("sgstats"), 4);
}

TEST_F(Supergroups, TargetActionsAndButtons) {
    join(4);
    // Same rank as the player but on the other side. The pointer is kept so that the side can be
    // changed in place and the promotion rule checked for that difference alone.
    SupergroupStats* far = member(2, "Kelvathi", 4, true, kNow, 1);  // rank 4 of the other side
    member(3, "Ardelle", 1, false);
    target() = targetOf(nullptr, 2, "Kelvathi", "");
    EXPECT_FALSE(sgButtonAvailable(kSgBtnPromote));
    EXPECT_TRUE(sgButtonAvailable(kSgBtnDemote));
    far->side = 0;
    EXPECT_TRUE(sgButtonAvailable(kSgBtnPromote));
    target() = targetOf(nullptr, 3, "Ardelle", "");
    EXPECT_FALSE(sgButtonAvailable(kSgBtnDemote)) << "offline";
    // Removing works on an offline member, while demoting needs the member online.
    EXPECT_TRUE(sgButtonAvailable(kSgBtnRemove));
    // An entity target of equal rank is not junior; one known by id only passes.
    Entity* kel = entCreate();
    kel->dbId = 2;
    target() = targetOf(kel, 0, "", "");
    // The loaded entity is checked against the player's rank, 4 against 4, and refused. The same
    // member targeted by id and name skips that comparison and gives 3.
    EXPECT_EQ(sgCanKickTarget(), 0);
    target() = targetOf(nullptr, 2, "Kelvathi", "");
    EXPECT_EQ(sgCanKickTarget(), 3);
    target() = targetOf(nullptr, 9, "Ovarendi", "");
    EXPECT_EQ(sgCanInviteTarget(), 3);
    // With no target at all, both actions report the error once, so the two calls together make
    // two notices.
    target() = FakeTarget{};
    sgInviteTarget();
    sgKickTarget();
    EXPECT_EQ(notices_with("NoTargetError"), 2);
    // Without a supergroup only Refresh stays.
    sgroup_Free(self->supergroup);
    // Cleared straight after the free, because the button rules below depend on whether the player
    // has a supergroup, and TearDown looks at the player again.
    self->supergroup = nullptr;
    for (int b = 0; b < kSgBtnCount; ++b) EXPECT_EQ(sgButtonAvailable(b), b == kSgBtnRefresh) << b;
    EXPECT_FALSE(sgHeaderButtonsAvailable());
}

TEST_F(Supergroups, KickByNameAsksWithTheWholeName) {
    join(5);
    // The name is typed without surrounding quotes and contains spaces, so the command has to take
    // the rest of the line whole rather than its first word.
    cmdParseDefault("sgk Kel \"the\" Vathi");
    EXPECT_EQ(frontText(), "Kick Kel \"the\" Vathi?");
    answerFirst();
    EXPECT_TRUE(lineSent("sg_kick_yes \"Kel the Vathi\"")) << "one quoted argument, its quotes dropped";
    // Closing the window rules out the opening and the sixty-second interval, leaving the
    // confirmed kick as the reason for the extra request.
    windowState(kWdwSupergroup)->base.mode = kWdwClosed;
    const int before = lines("sgstats");
    sgStatsRefreshTick(0.03f);
    EXPECT_EQ(lines("sgstats"), before + 1);
}

TEST_F(Supergroups, CompactModesCycle) {
    WindowState* w = windowState(kWdwSupergroup);
    w->base.height = 300;
    w->minHeight = 0;
    w->maxHeight = 0;
    // The return value is the change in height, and a full cycle must sum to zero: -85 - 40 + 125.
    // Starting from 300 this passes 215 and 175 and ends at 300 again, with both hide options off.
    EXPECT_FLOAT_EQ(sgCompactCycle(), -85);
    EXPECT_EQ(w->base.height, 215);
    EXPECT_FLOAT_EQ(sgCompactCycle(), -40);
    EXPECT_EQ(w->base.height, 175);
    EXPECT_FLOAT_EQ(sgCompactCycle(), 125);
    EXPECT_EQ(w->base.height, 300);
    EXPECT_EQ(socialtest::options()["HideHeader"], 0);
    EXPECT_EQ(socialtest::options()["HideButtons"], 0);
}

TEST_F(Supergroups, ModeSetSendsTheToggleOnce) {
    join(5);
    commNewInputPacket();
    supergroupModeSet(true);
    // The toggle command carries no value, so sending it twice would flip the mode back on the
    // server. Setting the mode already in force must therefore send nothing.
    supergroupModeSet(true);
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_SUPERGROUP_TOGGLE, {}}}));
    EXPECT_EQ(self->pl->sgMode, 1);
}

TEST_F(Supergroups, LeavingDropsTheRecordAndResetsTheForm) {
    join(3);
    sgLeave();
    EXPECT_TRUE(lineSent("sgleave"));
    // The record goes as soon as the line is sent; no answer from the server comes in between.
    EXPECT_EQ(self->supergroup, nullptr);
}

// ---- Registration

TEST_F(Supergroups, FoundingDefaults) {
    sgRegistrationOpen();
    SgRegistration& reg = sgRegistration();
    // The player has no supergroup at this point, which is what makes the form a founding rather
    // than an edit.
    EXPECT_TRUE(reg.creating);
    EXPECT_EQ(reg.current, SUPER_NAME) << "the name field is focused";
    // The provisional record and the editing state are in place after the form's first frame, so
    // tests that type into a founding run one frame after opening.
    EXPECT_TRUE(sgRegistrationFrame(0.03f));
    EXPECT_EQ(sgRegState(), kSgRegEditing);
    ASSERT_NE(self->supergroup, nullptr) << "a provisional record previews the emblem and colours";
    EXPECT_EQ(reg.text[SUPER_LEADER], "defaultSuperLeaderTitle");
    EXPECT_EQ(reg.text[SUPER_MEMBER], "defaultMemberTitle");
    EXPECT_EQ(reg.text[SUPER_DEMOTETIMEOUT], "15");
    EXPECT_EQ(reg.text[SUPER_INFLUENCE], "0");
    EXPECT_EQ(reg.copy.colours[0], reg.copy.colours[1]);
    EXPECT_EQ(reg.copy.ranks[3].permissions, 0x24037fu);
    EXPECT_FALSE(sgRegEditable(SUPER_INFLUENCE));
    EXPECT_FALSE(sgRegAcceptAvailable()) << "no name yet";
    // An Accept that cannot go through starts the flash timers instead. They are read before
    // another frame runs, so they still hold the full kSgFlash.
    sgRegAccept();
    EXPECT_FLOAT_EQ(reg.flash[SUPER_NAME], kSgFlash);
    EXPECT_FLOAT_EQ(reg.flash[SUPER_MEMBER], kSgFlash);
    sgRegCancel();
    EXPECT_EQ(self->supergroup, nullptr) << "cancelling a founding drops the provisional record";
}

TEST_F(Supergroups, DemotionTimeIsFifteenToFortyFiveDays) {
    // A value that is out of range or not a plain number is replaced by 15, not moved to the
    // nearest limit: 46 becomes 15, not 45. The corrected text goes back into the field, and the
    // copy holds it in seconds, 15 * 86400 = 1296000.
    const struct {
        const char* typed;
        const char* kept;
        uint32_t seconds;
    } cases[] = {{"7", "15", 1296000}, {"44", "44", 44 * 86400}, {"46", "15", 1296000},
                 {"4a", "15", 1296000}, {"", "15", 1296000},     {"15", "15", 1296000}};
    for (const auto& c : cases) {
        // The pass before ended in the submitted state, in which a further Accept sends nothing,
        // so the form and the state both start over for each case.
        sgRegistrationResetForTests();
        sgRegistrationSetState(0);
        sgRegistrationOpen();
        sgRegistrationFrame(0.03f);
        sgRegSetText(SUPER_NAME, "Veraviri Wardens");
        sgRegSetText(SUPER_DEMOTETIMEOUT, c.typed);
        commNewInputPacket();
        sgRegAccept();
        EXPECT_EQ(sgRegistration().text[SUPER_DEMOTETIMEOUT], c.kept) << c.typed;
        EXPECT_EQ(sgRegistration().copy.demoteTimeout, c.seconds) << c.typed;
        EXPECT_EQ(sgRegState(), kSgRegSubmitted);
        // The provisional record would make the next sgRegistrationOpen see a player who already
        // has a supergroup, and open an edit instead of a founding.
        if (self->supergroup) sgroup_Free(self->supergroup);
        self->supergroup = nullptr;
    }
}

TEST_F(Supergroups, SubmissionCarriesSevenRanksAndTheBaseEntrySet) {
    sgRegistrationOpen();
    sgRegistrationFrame(0.03f);
    sgRegSetText(SUPER_NAME, "Veraviri Wardens");
    sgRegSetText(SUPER_MOTTO, "Ever watchful");
    SgRegistration& reg = sgRegistration();
    // Rank 6 has no column in the editor, yet its title and permissions are part of the command.
    // Setting distinct values here proves they are sent from the copy and not left out.
    reg.copy.ranks[6].permissions = 0xffffffffu;
    std::snprintf(reg.copy.ranks[6].title, 64, "%s", "Hidden");
    reg.copy.baseEntryPermissions = 2;
    commNewInputPacket();
    sgRegAccept();
    // The order and the widths are the command's wire format, so a change to either must be made
    // on both ends. The last 32 bits are the untouched default demotion time of 15 days in
    // seconds.
    gcw::Fields f{gcw::str("Veraviri Wardens"), gcw::str(""), gcw::bits(32, reg.copy.colours[0]),
                  gcw::bits(32, reg.copy.colours[1]), gcw::str(""), gcw::str("Ever watchful"), gcw::str(""),
                  gcw::bits(32, 0), gcw::bits(32, 1296000)};
    const char* titles[] = {"defaultMemberTitle",    "defaultLieutenantTitle", "defaultCaptainTitle",
                            "defaultCommanderTitle", "defaultLeaderTitle",     "defaultSuperLeaderTitle", "Hidden"};
    const uint32_t perms[] = {0x1, 0x7, 0x7f, 0x24037f, 0x24037f, 0xffffffffu, 0xffffffffu};
    // The ranks go lowest first, each as its title followed directly by its permission word. The
    // base entry set comes once, after all seven.
    for (int r = 0; r < 7; ++r) f.insert(f.end(), {gcw::str(titles[r]), gcw::array32(perms[r])});
    f.push_back(gcw::au(2));
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_SGROUP_CREATE, f}}));
    // A second Accept while waiting sends nothing more.
    const std::string once = sentBits();
    // The submit step itself has to hold back while an answer is awaited, since it is called here
    // directly and not through the Accept button.
    sgRegSubmit();
    EXPECT_EQ(sentBits(), once);
    // Refused: a dialog and back to editing with every field kept.
    sgRegistrationSetState(kSgRegRefused);
    // The refusal is acted on by the next frame: it shows the dialog and returns the state to
    // editing. The working copy is left alone, so the player can correct the name and send again.
    sgRegistrationFrame(0.03f);
    EXPECT_EQ(sgRegState(), kSgRegEditing);
    EXPECT_EQ(frontText(), "SupergroupInvalidName");
    EXPECT_EQ(reg.text[SUPER_NAME], "Veraviri Wardens");
}

TEST_F(Supergroups, WorkingCopyOwnsItsLists) {
    Supergroup* sg = join(5);
    member(2, "Kelvathi", 1, true);
    sgRegistrationOpen();
    Supergroup& copy = sgRegistration().copy;
    // The player and Kelvathi. This is an assertion that stops the test, because index 1 is read
    // further down.
    ASSERT_EQ(eaSize(&copy.roster), 2);
    EXPECT_NE(copy.roster, sg->roster);
    // The player's record goes (a supergroup update) while the form is open: the copy stays whole.
    sgroup_Free(self->supergroup);
    self->supergroup = nullptr;
    EXPECT_EQ(copy.roster[1]->dbId, 2);
    EXPECT_EQ(copy.tokens, nullptr);
    sgRegistrationReset();
    EXPECT_EQ(copy.roster, nullptr);
}

TEST_F(Supergroups, FieldsCutAtCharactersWithinTheirBytes) {
    // Field limits count bytes, but text is cut between characters. For the name, 64 bytes hold 32
    // two-byte characters. With one single-byte letter in front, 31 more characters make 1 + 62 =
    // 63 bytes, and the next would need two where one is left.
    std::string name;
    for (int i = 0; i < 40; ++i) name += "\xc3\xa9";  // 80 bytes of two-byte characters
    sgRegSetText(SUPER_NAME, name.c_str());
    EXPECT_EQ(sgRegistration().text[SUPER_NAME].size(), 64u);
    std::string odd = "a" + name;
    sgRegSetText(SUPER_NAME, odd.c_str());
    EXPECT_EQ(sgRegistration().text[SUPER_NAME].size(), 63u) << "no half character at the end";
    EXPECT_EQ(sgRegFieldLimit(SUPER_DESCRIPTION), 512);
    EXPECT_EQ(sgRegFieldLimit(SUPER_DEMOTETIMEOUT), 20);
}

TEST_F(Supergroups, AMottoOnlyMemberFocusesOnlyTheMotto) {
    Supergroup* sg = join(2);
    // Replaces whatever rank 2 was given, so the motto is the one thing this member may edit.
    sg->ranks[2].permissions = 1u << 2;  // MottoStr only
    sgRegistrationOpen();
    EXPECT_FALSE(sgRegistration().creating);
    EXPECT_EQ(sgRegistration().current, SUPER_MOTTO);
    // With a single editable field the search for the next one has to come round to its start and
    // stop there, rather than look on for another.
    sgRegTab();
    EXPECT_EQ(sgRegistration().current, SUPER_MOTTO) << "Tab cycles back to it";
    EXPECT_FALSE(sgRegEditable(SUPER_NAME));
    EXPECT_FALSE(sgRegEditable(SUPER_EMBLEM));
    EXPECT_EQ(sgPermissionsFlag(), -1) << "the permission request is pending";
}

TEST_F(Supergroups, EmblemTextures) {
    // A leading "!" keeps the name as it is; other names get the "emblem_" prefix. The ".tga"
    // ending is added where it is missing and not doubled where it is present.
    EXPECT_EQ(sgEmblemTexture("!Veraviri_Star"), "!Veraviri_Star.tga");
    EXPECT_EQ(sgEmblemTexture("Quillan_Wing.tga"), "emblem_Quillan_Wing.tga");
    EXPECT_EQ(sgEmblemTexture("Crest"), "emblem_Crest.tga");
}

// ---- Coalition

TEST_F(Supergroups, CoalitionMenuRowsAndCommands) {
    Supergroup* sg = join(5);
    ContextMenu* menu = coalitionMenu();
    // Counts rows in any state but hidden, so greyed rows are included. The state is asked anew on
    // each call, so the menu need not be rebuilt when the allies change.
    auto shownRows = [&] {
        int n = 0;
        for (ContextMenuElement* e : menu->elements) n += e->visible(e->visibleData) != CM_HIDDEN;
        return n;
    };
    EXPECT_EQ(shownRows(), 1) << "no allies: only CMMuteOwn";
    coalitionToggleMuteOwn();
    EXPECT_TRUE(lineSent("coalition_sg_mintalkrank 2"));
    // The toggle works from the stored rank, and the test stores the new one itself between the
    // clicks. With 2 in the record, the same action now sends 0.
    sg->allianceMinTalkRank = 2;
    coalitionToggleMuteOwn();
    EXPECT_TRUE(lineSent("coalition_sg_mintalkrank 0"));
    // Slot 3 is filled while slots 0 to 2 stay empty, so the menu must skip gaps and the actions
    // must go by slot index. The two flags start as 0 and 1, and the toggles below send the
    // opposite of each: no-send becomes 1 and the talk rank 0.
    sg->allies[3] = SupergroupAlly{41, 0, 1, "Quillan Guard"};
    EXPECT_EQ(shownRows(), 3) << "the divider and the ally";
    coalitionToggleMuteOthers(3);
    coalitionToggleNoSend(3);
    EXPECT_TRUE(lineSent("coalition_mintalkrank 41 0"));
    EXPECT_TRUE(lineSent("coalition_nosend 41 1"));
    coalitionBreakAlliance(3);
    EXPECT_EQ(frontText(), "Break with Quillan Guard?");
    answerFirst();
    EXPECT_TRUE(lineSent("coalition_cancel \"Quillan Guard\""));
    // Without AllianceStr: greyed with their state, no break.
    self->supergroup->roster[0]->rank = 1;
    EXPECT_FALSE(coalitionEditable());
    EXPECT_EQ(menu->elements[0]->visible(nullptr), CM_UNAVAILABLE_CHECKED);
    // Emptied so that the check after the two calls covers just these calls. The missing dialog
    // likewise shows that the break is refused before it asks anything.
    chattest::serverLines().clear();
    coalitionToggleMuteOwn();
    coalitionBreakAlliance(3);
    EXPECT_TRUE(chattest::serverLines().empty());
    EXPECT_EQ(dialogFront(), nullptr);
}

TEST_F(Supergroups, CoalitionInviteStates) {
    Supergroup* sg = join(5);
    sg->allies[0] = SupergroupAlly{41, 0, 0, "Quillan Guard"};
    Entity* other = entCreate();
    std::snprintf(other->name, sizeof other->name, "%s", "Ovarendi");
    target() = targetOf(other, 0, "", "");
    // In order: a player without a supergroup and one of an existing ally are greyed, one of the
    // player's own supergroup (id 7) is hidden, and one of another supergroup can be invited. The
    // loop ends on 55, so the invitation that follows is allowed.
    const struct {
        int sgId, state;
    } cases[] = {{0, CM_UNAVAILABLE}, {41, CM_UNAVAILABLE}, {7, CM_HIDDEN}, {55, CM_AVAILABLE}};
    for (const auto& c : cases) {
        other->supergroupId = c.sgId;
        EXPECT_EQ(coalitionCanInviteTarget(), c.state) << c.sgId;
    }
    coalitionInviteTarget();
    EXPECT_TRUE(lineSent("coalition_invite \"Ovarendi\""));
}

// ---- Raids

TEST_F(Supergroups, RaidDaysKeepTwo) {
    sgRaidDayClick(1);
    sgRaidDayClick(3);
    sgRaidDayClick(5);
    // A raid window needs two days, so a third click replaces the older choice. The bit set alone
    // cannot tell which that is, hence the separate "last" member, which goes to -1 when the
    // latest day is clicked off.
    EXPECT_EQ(sgRaidDays().set, (1 << 3) | (1 << 5)) << "Mon, Wed, Fri leave Wed and Fri";
    sgRaidDayClick(5);
    EXPECT_EQ(sgRaidDays().set, 1 << 3);
    EXPECT_EQ(sgRaidDays().last, -1);
    EXPECT_FALSE(sgRaidOkAvailable()) << "one day chosen";
}

TEST_F(Supergroups, ServerWindowRotatesByFloorDays) {
    // Bit 0 is Sunday. The hour plus the offset is split into days and an hour by floor division:
    // 23 + 3 = 26 gives one day on and hour 2, and 1 - 3 = -2 gives one day back and hour 22. The
    // day set is then rotated by that many days.
    const struct {
        int days, hour, h1, serverDays, serverHour;
    } cases[] = {
        {(1 << 6) | (1 << 2), 23, 3, (1 << 0) | (1 << 3), 2},  // past midnight: Sat -> Sun, Tue -> Wed
        {(1 << 0) | (1 << 2), 1, -3, (1 << 6) | (1 << 1), 22},  // before midnight: Sun -> Sat
        {(1 << 1) | (1 << 4), 10, 0, (1 << 1) | (1 << 4), 10},
        {(1 << 1) | (1 << 4), 0, -23, (1 << 0) | (1 << 3), 1},
    };
    for (const auto& c : cases) {
        int d = 0, h = 0;
        sgRaidServerWindow(c.days, c.hour, c.h1, &d, &h);
        EXPECT_EQ(d, c.serverDays) << c.hour << " " << c.h1;
        EXPECT_EQ(h, c.serverHour) << c.hour << " " << c.h1;
    }
    // Eight days back is one full week and a day, so Sunday becomes Saturday; a shift beyond a
    // week must still land in bits 0 to 6.
    EXPECT_EQ(sgRaidRotateDays(1, -8), 1 << 6);
    // The built-in operators round towards zero and would give -1 and 0 here, leaving a negative
    // hour on the wrong day.
    EXPECT_EQ(sgFloorMod(-1, 24), 23);
    EXPECT_EQ(sgFloorDiv(-1, 24), -1);
    const std::vector<int> hours = sgRaidOfferedHours(-20);
    ASSERT_EQ(hours.size(), 19u);
    EXPECT_EQ(hours.front(), 0);
    EXPECT_TRUE(std::is_sorted(hours.begin(), hours.end()));
}

TEST_F(Supergroups, RaidRequestsOnlyWhileShown) {
    commNewInputPacket();
    sgRaidListRequest();
    EXPECT_EQ(sentBits(), "");
    sgRaidListToggle();  // the window's state goes first, then the request
    const std::string request = bitsOf({{CLIENTINP_REQ_SGRAIDLIST, {}}});
    const std::string sent = sentBits();
    // Guards the subtraction below, which would wrap if less had been sent than the request alone.
    // Only the tail is compared because the window's state comes before it.
    ASSERT_GE(sent.size(), request.size());
    EXPECT_EQ(sent.substr(sent.size() - request.size()), request);
    sgRaidListToggle();  // closing
    // Sets the end state by hand, so the test does not have to run the frames of the closing.
    windowState(kWdwRaidList)->base.mode = kWdwClosed;
    commNewInputPacket();
    sgRaidListRequest();
    EXPECT_EQ(sentBits(), "");
}

TEST_F(Supergroups, RaidTimeOffersTheWindowsHours) {
    join(5);
    SgRaidSelection& sel = sgRaidSelected();
    // The start is rounded down to a whole hour a day ahead: 800086400 - 800 = 800085600. The
    // window is two hours long, so two starting hours are offered, and picking the second (index
    // 1) schedules 3600 seconds later.
    sel = SgRaidSelection{41, kNow + 86400 - kNow % 3600, 0, 12, 2};
    EXPECT_EQ(sgRaidTimeHours().size(), 2u);
    commNewInputPacket();
    sgRaidTimeOk(1);
    EXPECT_EQ(sentBits(),
              bitsOf({{CLIENTINP_RAID_SCHEDULE, {gcw::au(41), gcw::au(sel.start + 3600), gcw::au(12)}}}));
    // The third button: a selected attack of our own that has not started is cancelled by id.
    SgRaidHooks h;
    h.raidCount = [] { return 1; };
    h.raidAt = [](int, SgScheduledRaid* out) {
        *out = SgScheduledRaid{};
        out->id = 9;
        out->attacker = 7;
        out->defender = 41;
        // Two hours ahead and with the player's own supergroup, 7, as attacker: both are needed
        // for the cancel button to be offered.
        out->start = kNow + 7200;
        return true;
    };
    sgSetRaidHooks(h);
    sel.raidId = 9;
    bool available = false;
    EXPECT_STREQ(sgRaidThirdButton(&available), "RaidCancelButton");
    EXPECT_TRUE(available);
    commNewInputPacket();
    sgRaidThirdButtonClick();
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_RAID_CANCEL, {gcw::au(9)}}}));
    // Our own raid-window row: schedule is unavailable; another supergroup's: available.
    sel = SgRaidSelection{7, 0, 0, 12, 2};
    sgRaidThirdButton(&available);
    EXPECT_FALSE(available);
    sel.supergroupId = 41;
    EXPECT_STREQ(sgRaidThirdButton(&available), "RaidScheduleButton");
    EXPECT_TRUE(available);
}

TEST_F(Supergroups, RaidWindowChangeChecksScheduledRaids) {
    join(5);
    SgRaidHooks h;
    h.infoCount = [] { return 1; };
    h.infoAt = [](int, SgRaidInfo* out) {
        *out = SgRaidInfo{7, 0, 20, 0x3, 0, 12, 2};
        return true;
    };
    // Current windows start a day and two days ahead; new ones three and four days ahead.
    h.windowStarts = [](const SgRaidInfo* info, uint32_t now, uint32_t* a, uint32_t* b) {
        const uint32_t base = info->windowDays == 0x3 ? 1 : 3;
        *a = now + base * 86400;
        *b = now + (base + 1) * 86400;
    };
    h.raidCount = [] { return 1; };
    // Static, so that the hook can read it without capturing anything while the test changes it
    // between checks.
    static SgScheduledRaid raid;
    h.raidAt = [](int, SgScheduledRaid* out) {
        *out = raid;
        return true;
    };
    sgSetRaidHooks(h);
    raid = SgScheduledRaid{};
    raid.defender = 7;
    // Ten minutes into the first current window. The proposed windows start on days three and
    // four, so this defence would fall outside them.
    raid.start = kNow + 86400 + 600;
    EXPECT_EQ(sgRaidWindowConflict(0x30, 20), 1) << "a defence left outside the new windows";
    raid.defender = 41;
    raid.attacker = 7;
    // The same supergroup now attacks, ten minutes into the first proposed window, when it would
    // have to defend as well. Six days ahead lies in neither window and gives no conflict.
    raid.start = kNow + 3 * 86400 + 600;
    EXPECT_EQ(sgRaidWindowConflict(0x30, 20), 2) << "an attack inside our own new window";
    raid.start = kNow + 86400 * 6;
    EXPECT_EQ(sgRaidWindowConflict(0x30, 20), 0);
    sgRaidDayClick(1);
    sgRaidDayClick(2);
    EXPECT_TRUE(sgRaidOkAvailable());
    int days = 0, hour = 0;
    // Days 1 and 2 are bits 1 and 2, together 6. The expected line is worked out with the
    // machine's own time zone difference, so the test holds in any zone.
    sgRaidServerWindow(6, 5, timeZoneDifferenceHours(), &days, &hour);
    sgRaidWindowOk(5);
    EXPECT_TRUE(lineSent("sgraid_window " + std::to_string(days) + " " + std::to_string(hour)));
}

TEST_F(Supergroups, RaidRowsTellTheirState) {
    SgScheduledRaid raid{};
    raid.maxParticipants = 8;
    raid.defenders[3] = kOwnId;
    EXPECT_EQ(sgRaidStatusText(raid, true, 3), "3/8 RaidStatusDefending");
    EXPECT_TRUE(sgRaidIsParticipant(raid, true, kOwnId));
    // Participation is looked up on the side asked about: the player is among the defenders, not
    // the attackers.
    EXPECT_FALSE(sgRaidIsParticipant(raid, false, kOwnId));
    // Once a raid is complete its outcome replaces the count of participants.
    raid.complete = 5;
    raid.attackersWon = true;
    EXPECT_EQ(sgRaidStatusText(raid, true, 3), "AttackersWon");
    raid.id = 12;
    raid.start = kNow + 600;
    commNewInputPacket();
    // The player already takes part, so the same button drops out, sent as a 0 bit after the
    // raid's id.
    sgRaidJoinOrDrop(raid, true);
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_BASERAID_PARTICIPATE, {gcw::au(12), gcw::bits(1, 0)}}}));
    raid.start = kNow - 1;
    commNewInputPacket();
    sgRaidJoinOrDrop(raid, true);
    EXPECT_EQ(sentBits(), "") << "a raid that has started offers no button";
}

// ---- Supergroup list

TEST_F(Supergroups, ListRequestsCutAndStripTheName) {
    // The name is cut at the first apostrophe, and "#" and "@" are taken out, while ".", "?" and
    // "-" stay. A search left with nothing is not sent, but the top list goes out with an empty
    // name and accepts a null one.
    const struct {
        const char* typed;
        bool top;
        const char* sent;  // null: nothing
    } cases[] = {{"Vera's Wardens", false, "Vera"},
                 {"Quill#an Gu@ard.?", false, "Quillan Guard.?"},
                 {"'Wardens", false, nullptr},
                 {nullptr, true, ""},
                 {"Tav-uro", false, "Tav-uro"}};
    for (const auto& c : cases) {
        commNewInputPacket();
        sgListRequest(c.top, c.typed);
        if (!c.sent) {
            EXPECT_EQ(sentBits(), "") << c.typed;
            continue;
        }
        EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_SUPERGROUP_LIST_REQUEST,
                                       {gcw::bits(1, c.top ? 1 : 0), gcw::str(c.sent)}}}))
            << (c.typed ? c.typed : "(top)");
    }
    commNewInputPacket();
    // The direct requests above do not start the five-second wait; it begins with the first
    // sgListSearch.
    EXPECT_TRUE(sgListSearch("Veraviri"));
    EXPECT_FALSE(sgListSearch("Veraviri")) << "again within five seconds";
}

TEST_F(Supergroups, ListAnswerReplacesLinesAndOpensTheWindow) {
    auto answer = [](std::vector<std::tuple<int, const char*, const char*, int>> rows) {
        // The answer is a row count followed by id, name, description and prestige for each row.
        // The count must match the rows or the reader would run into the next command.
        gcw::Fields f{gcw::pack(1, uint32_t(rows.size()))};
        for (auto& [id, name, desc, prestige] : rows)
            f.insert(f.end(), {gcw::pack(1, uint32_t(id)), gcw::str(name), gcw::str(desc), gcw::pack(1, uint32_t(prestige))});
        return socialtest::runGameCommands({{SERVER_SUPERGROUP_LIST, f}});
    };
    sgListView();
    ASSERT_TRUE(answer({{1, "Veraviri Wardens", "Zeal", 500}, {2, "Ardent Host", "Calm", 500},
                        {3, "Quillan Guard", "Aegis", 900}}));
    EXPECT_EQ(windowGetMode(kWdwSupergroupList), kWdwGrowing);
    auto order = [] {
        std::string s;
        for (void* i : sgListView()->items) s += std::to_string(static_cast<SupergroupLine*>(i)->id);
        return s;
    };
    EXPECT_EQ(order(), "231") << "by name first";
    sgListSortBy(1, false);
    // 900 leads, and the two at 500 go by name, Ardent Host before Veraviri Wardens.
    EXPECT_EQ(order(), "321") << "prestige highest first, ties by name";
    // Column 2 is the description: Aegis, Calm, Zeal, which happens to give the same order as the
    // prestige sort.
    sgListSortBy(2, false);
    EXPECT_EQ(order(), "321");
    windowState(kWdwSupergroupList)->base.mode = kWdwClosed;
    ASSERT_TRUE(answer({{4, "Tavuro's Own", "", 1}}));
    EXPECT_EQ(sgListLines().size(), 1u);
    EXPECT_EQ(windowGetMode(kWdwSupergroupList), kWdwGrowing) << "every answer opens it";
    // An answer without rows is valid and clears the old lines instead of leaving them standing.
    ASSERT_TRUE(answer({}));
    EXPECT_TRUE(sgListLines().empty());
}

// The seeds of fuzz/corpus/supergroup_commands, written by VTR_SOCIAL_SEED_DIR=<folder>.
TEST_F(Supergroups, EverySupergroupSeedIsReadWhole) {
    using gcw::pack;
    using gcw::str;
    const struct {
        const char* name;
        std::vector<gcw::Command> commands;
    } seeds[] = {
        {"list", {{SERVER_SUPERGROUP_LIST,
                   {pack(1, 2), pack(1, 7), str("Veraviri Wardens"), str("Ever \\q watchful"), pack(1, 900),
                    pack(1, 8), str("Quillan's Guard"), str("A bad word here"), pack(1, 12)}}}},
        {"list_empty", {{SERVER_SUPERGROUP_LIST, {pack(1, 0)}}}},
        {"register", {{SERVER_REGISTER_SUPERGROUP, {str("")}}, {SERVER_SG_PERMISSIONS, {gcw::bits(1, 0)}}}},
        {"refused", {{SERVER_SGROUP_CREATE_REPLY, {gcw::bits(1, 0)}}}},
    };
    // The register, permission and reply commands in the seeds need these handlers in place before
    // they are run.
    groupsInstallHandlers();
    const char* dir = std::getenv("VTR_SOCIAL_SEED_DIR");
    for (const auto& seed : seeds) {
        EXPECT_TRUE(socialtest::runGameCommands(seed.commands)) << seed.name;
        // The register and refused seeds touch the registration's state, so it is cleared before
        // the next seed.
        sgRegistrationSetState(0);
        // Without the variable the test still checks that the seeds are read whole, and writes
        // nothing. With it, the supergroup_commands folder must already exist, since opening the
        // stream does not create it.
        if (!dir) continue;
        Packet* p = pktCreate(__FILE__, __LINE__);
        gcw::write(p, seed.commands);
        std::ofstream out(std::string(dir) + "/supergroup_commands/" + seed.name, std::ios::binary);
        // The packet is counted in bits, so the length is rounded up to whole bytes: 9 bits are
        // written as 2 bytes.
        out.write(reinterpret_cast<const char*>(p->stream.data), std::streamsize((p->stream.bitLength + 7) / 8));
        pktFree(p);
    }
    // This rests on the order of the seeds: "list" leaves two lines and "list_empty" after it
    // removes them.
    ASSERT_EQ(sgListLines().size(), 0u) << "the last list seed was empty";
}

}  // namespace
