// The team, league, search and friends windows drawn headless over the art fixture, driven by
// scripted mouse frames: frames that target and open menus, the button sets and their menu
// rules, the details arrow with buffs or maps beside the frames, class icons and their
// fallbacks, the dead pulse, the league's columns, the numbers drawn, member drags, the resize
// rule, the status box and the comment box, the search window's filter boxes, headers and
// result clicks, and the friends window's right-click.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../ui/glyphtexts.h"
#include "../widgets/widgetfixture.h"

#include "app/keybind.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/tray.h"
#include "protocol/clientcomm.h"
#include "protocol/groups.h"
#include "social/friendwindow.h"
#include "social/gifts.h"
#include "social/groupwindow.h"
#include "social/league.h"
#include "social/lfg.h"
#include "social/socialhooks.h"
#include "ui/uiwindows.h"
#include "widgets/uicombobox.h"
#include "widgets/uicursor.h"
#include "widgets/uiedit.h"

namespace {

using widgettest::leftEvent;
using widgettest::mouseFrame;
using widgettest::rightEvent;

// Shared by the hooks and the tests. The hook lambdas capture nothing, so whatever a test scripts
// for them and whatever they log passes through this one object. A test fills in the vitals,
// classes, art or menu rows, draws a frame, then compares calls and lines.
struct Record {
    std::vector<std::string> lines;    // console lines
    std::vector<std::string> calls;    // hooks called, with their arguments
    std::map<std::string, int> rows;   // menu row states by key (unlisted: hidden)
    std::map<const Entity*, SocialVitals> vitals;
    std::map<const Entity*, std::string> classes;
    std::set<std::string> art;         // art the atlas has (others answer white)
    TrayObj dragged{};
    bool dragging = false;
    Entity* target = nullptr;
    int targetId = 0;
};
// The record lives as long as the program, and SetUp assigns a fresh Record into it instead of
// replacing the object. The address of rec().lines given to the console recorder therefore stays
// valid from test to test.
Record& rec() {
    static Record r;
    return r;
}

// Art the test names, else the atlas's white stand-in (the name still counts as asked for).
AtlasTex* knownArt(const char* name) {
    const std::string n = name ? name : "";
    if (rec().art.count(n) || n == "white") return uitest::fakeArt(name);
    // Only "white" reaches fakeArt on this path, so the name really wanted is entered by hand.
    // Tests can then check that a piece was asked for without listing it in rec().art. A null name
    // is entered as an empty string.
    uitest::artBook().asked.push_back(n);
    return uitest::fakeArt("white");
}

// Distinct class records by address; only their names are read.
std::map<std::string, int>& classRecords() {
    // A std::map never moves its nodes, so the address of each int stays good while further names
    // are added. Those addresses serve as class identities; a container that relocates its
    // elements would break the pointers already handed out.
    static std::map<std::string, int> records;
    return records;
}
// Indexing inserts the name the first time, so the same name yields the same pointer on every
// call. The pointer really leads to an int and may only be compared or passed back to the hooks,
// never read as a CharacterClass.
const CharacterClass* classRecord(const std::string& name) {
    return reinterpret_cast<const CharacterClass*>(&classRecords()[name]);
}
// The reverse of classRecord, a linear search by address. A pointer that classRecord did not hand
// out, null included, gives an empty name.
std::string classNameOf(const CharacterClass* c) {
    for (auto& [name, record] : classRecords())
        if (reinterpret_cast<const CharacterClass*>(&record) == c) return name;
    return "";
}

// Where open() puts the window's top left corner. Click positions are built from it, so moving the
// window here moves the clicks along with it.
constexpr int kX = 100, kY = 100;

// Sets up the player (100) and a second player (200) on this map, a small message store, and hooks
// that answer from rec() or log to it. A test adds a team or a league if it needs one, opens a
// window, and then calls draw() once for each frame of input.
class GroupDraw : public widgettest::GameWindowsFixture {
protected:
    MessageStore* store = nullptr;
    Entity* me = nullptr;
    Entity* mate = nullptr;
    // Null until makeTeam or makeLeague runs. TearDown destroys whichever was made, so a test
    // should call each helper at most once; a second call would overwrite the pointer to the first
    // group.
    Teamup* team = nullptr;
    League* league = nullptr;

    void SetUp() override {
        GameWindowsFixture::SetUp();
        rec() = Record{};
        keybind_pushProfile(widgettest::consoleRecorder(&rec().lines));
        store = msCreate(false);
        initMessageStore(store, 0, nullptr);
        msLoadFromMemory(store,
                         "\"teamHealthTip\", \"H{Health} E{End}\"\r\n"
                         "\"teamHealthAndAbsorbTip\", \"H{Health} A{Absorb} E{End}\"\r\n"
                         "\"teamUnknownHealthTip\", \"unknown\"\r\n\"ThisIsActivePlayer\", \"you\"\r\n"
                         "\"VeraviriSpider\", \"Spinner\"\r\n\"ClassZapper\", \"Zapper\"\r\n"
                         "\"OriginRune\", \"Runic\"\r\n");
        // Declares the placeholders of the two templated texts loaded above as integers. The names
        // must match those inside the braces; the other texts have no placeholders and need no
        // entry.
        msReadTypesFromMemory(store, "\"teamHealthTip\" {Health, %d}{End, %d}\n"
                                     "\"teamHealthAndAbsorbTip\" {Health, %d}{Absorb, %d}{End, %d}\n");
        localizedSetMainStore(store);
        uiArtSetLookup(&knownArt);
        // Entities left from an earlier test go first, because the two players created next must
        // survive until TearDown.
        entResetForTests();
        me = player(100, "Veraviri");
        entSetOwnPlayer(me);
        mate = player(200, "Ostrava");
        leagueReset();
        lfgReset();
        groupWindowReset();
        friendWindowReset();

        SocialTargetHooks t;
        t.get = [](SocialTarget* out) {
            // An entity target takes precedence over a target given by id: while the entity is set
            // the id reads as 0, so a window never sees both. setEntity can therefore leave an old
            // targetId in place, whereas setById has to clear the entity.
            out->entity = rec().target;
            out->givenId = rec().target ? 0 : rec().targetId;
        };
        t.setEntity = [](Entity* e) {
            rec().target = e;
            rec().calls.push_back("target " + std::string(e->name));
        };
        t.setById = [](const char* name, int id) {
            rec().target = nullptr;
            rec().targetId = id;
            rec().calls.push_back("target " + std::string(name) + " " + std::to_string(id));
        };
        t.openEntityMenu = [](Entity* e) { rec().calls.push_back("menu " + std::string(e->name)); };
        t.openPlayerMenu = [] { rec().calls.push_back("player menu"); };
        t.menuRowState = [](const char* key) {
            auto it = rec().rows.find(key);
            // A key the test did not list answers 0, so its row counts as hidden.
            // ButtonSetsFollowTheMenuRules shows that 0 and 1 both leave a button disabled and
            // that 3 enables it.
            return it == rec().rows.end() ? 0 : it->second;
        };
        t.menuRowRun = [](const char* key) { rec().calls.push_back("run " + std::string(key)); };
        t.targetableFriend = [](Entity*) { return true; };
        socialSetTargetHooks(t);
        SocialCharacterHooks c;
        c.vitals = [](const Entity* e, SocialVitals* out) {
            auto it = rec().vitals.find(e);
            // Returning false says that nothing is known about this entity, which differs from
            // known vitals of zero.
            if (it == rec().vitals.end()) return false;
            *out = it->second;
            return true;
        };
        c.entityClass = [](const Entity* e) -> const CharacterClass* {
            auto it = rec().classes.find(e);
            return it == rec().classes.end() ? nullptr : classRecord(it->second);
        };
        c.className = [](const CharacterClass* cc) {
            // The hook returns a bare char pointer, so the text must outlive the call. The next
            // call overwrites it, and a caller that needs two names at once has to copy the first.
            static std::string name;
            name = classNameOf(cc);
            return name.c_str();
        };
        socialSetCharacterHooks(c);
        SocialHudHooks h;
        h.drawBuffs = [](Entity* e, float, float, float, float, float) {
            rec().calls.push_back("buffs " + std::string(e->name));
        };
        h.draggedTrayObj = []() -> const TrayObj* { return rec().dragging ? &rec().dragged : nullptr; };
        h.dragEnd = [] {
            // Clearing the flag makes draggedTrayObj answer null from here on, so a drag that has
            // been accepted is not offered to the window again.
            rec().dragging = false;
            rec().calls.push_back("drag end");
        };
        socialSetHudHooks(h);
        rec().vitals[me] = {100, 100, 0, 100, 100};
        // The second and fifth values are the maxima, so this member stands at half health (50 of
        // 100) and a quarter endurance (25 of 100), while the player above is full in both.
        rec().vitals[mate] = {50, 100, 0, 25, 100};
    }
    void TearDown() override {
        // The player's pointers are cleared before the groups are destroyed, so the resets further
        // down cannot reach a freed team or league through the entity.
        me->teamup = nullptr;
        me->teamId = 0;
        me->league = nullptr;
        me->leagueId = 0;
        if (team) teamupDestroy(team);
        if (league) leagueDestroy(league);
        // Empty hooks replace the test's lambdas, so a later test that installs none of its own
        // does not log into rec() or read entities that are gone.
        socialSetTargetHooks({});
        socialSetCharacterHooks({});
        socialSetHudHooks({});
        giftSetHooks({});
        groupWindowReset();
        leagueReset();
        lfgReset();
        friendWindowReset();
        entSetOwnPlayer(nullptr);
        entResetForTests();
        // The store is detached before it is destroyed; otherwise a text lookup after this point
        // would go through a freed store.
        localizedSetMainStore(nullptr);
        destroyMessageStore(store);
        keybind_popProfile(widgettest::consoleRecorder(nullptr));
        GameWindowsFixture::TearDown();
    }
    static Entity* player(int dbId, const char* name) {
        Entity* e = entCreate();
        entInitPlayerVars(kEntKindPlayer, e);
        e->dbId = dbId;
        std::snprintf(e->name, sizeof e->name, "%s", name);
        // Registers the entity under its database id, so dbId has to be set first. This is how a
        // team that holds only ids finds Ostrava for 200, while 300, which is never registered,
        // counts as being on another map.
        entTrackDbId(e);
        return e;
    }
    // The player leads a team of 100, 200 and 300 (300 on another map).
    void makeTeam(int leader = 100) {
        team = teamupCreate();
        team->leaderId = leader;
        for (int id : {100, 200, 300}) {
            const int i = team->memberCount++;
            team->memberIds[i] = id;
            // The names differ from the entities' own on purpose: member 200 is "Member200" here
            // but "Ostrava" as an entity. The logged name thus tells whether a click went through
            // the entity or through the team's list.
            std::snprintf(team->memberNames[i], kGroupMemberNameSize, "Member%d", id);
        }
        me->teamup = team;
        me->teamId = 7;
    }
    // Members {id, team leader}; the player leads the league.
    void makeLeague(std::initializer_list<std::pair<int, int>> members) {
        league = leagueCreate();
        league->leaderId = 100;
        for (const auto& [id, leader] : members) {
            const int i = league->memberCount++;
            league->memberIds[i] = id;
            // A team is identified by its leader's id, and members with the same value belong
            // together. {101, 100} puts member 101 in the team led by 100, and {100, 100} is that
            // leader.
            league->memberTeams[i] = leader;
            std::snprintf(league->memberNames[i], kGroupMemberNameSize, "Member%d", id);
        }
        me->league = league;
        me->leagueId = 1;
        leagueWindowRefresh();
    }
    static void open(int window, float width, float height) {
        windowSetMode(window, kWdwOpen);
        // At scale 1 a window unit is one pixel, so the click positions in the tests can use the
        // layout's own offsets. The GL test of the team window doubles its offsets because it
        // opens at scale 2.
        windowState(window)->base.scale = 1;
        windowSetDims(window, kX, kY, width, height);
    }
    // One frame of the window with these events, the pointer at (x, y).
    static void draw(int window, std::vector<MouseEvent> events = {}, int x = 0, int y = 0, bool held = false) {
        // The mouse state has to be in place before the window function runs, because the window
        // reads its input while drawing. Input and drawing are therefore one step, and a gesture
        // such as a drag takes several calls.
        mouseFrame(x, y, events, held);
        // groupWindow draws both the team and the league window and is called without arguments,
        // so the current window decides which one this frame shows.
        windowSetCurrent(window);
        if (window == kWindowFriendsId) friendWindow();
        else if (window == kWdwSearch) lfgWindow();
        else groupWindow();
    }
    static void click(int window, int x, int y) { draw(window, {leftEvent(x, y, kMouseClick)}, x, y); }
    static void rightClick(int window, int x, int y) { draw(window, {rightEvent(x, y, kMouseClick)}, x, y); }
    // The team window's frame row r (header 20, rows 24, frames 4 in).
    static int rowY(int r) { return kY + 20 + 24 * r + 10; }
    // Index 0 to 4 stands for x, y, z, width and height; the tests ask for 3 and 4.
    static float dims(int window, int which) {
        float v[5] = {};
        windowGetDims(window, &v[0], &v[1], &v[2], &v[3], &v[4], nullptr, nullptr, nullptr);
        return v[which];
    }
};

// Row 1 is member 200 at y 100 + 20 + 24 + 10 = 154, and row 2 is member 300 at y 178. A right
// click targets first and opens the menu after that, so each right click leaves two entries in the
// expected list.
TEST_F(GroupDraw, FrameClicksTargetAndRightClicksOpenTheMenus) {
    makeTeam();
    open(kWindowTeamId, 165, 200);
    click(kWindowTeamId, kX + 50, rowY(1));       // on this map: the entity
    click(kWindowTeamId, kX + 50, rowY(2));       // elsewhere: by name and id
    rightClick(kWindowTeamId, kX + 50, rowY(1));  // the entity's menu
    rightClick(kWindowTeamId, kX + 50, rowY(2));  // the menu of the player given by id
    EXPECT_EQ(rec().calls, (std::vector<std::string>{"target Ostrava", "target Member300 300", "target Ostrava",
                                                     "menu Ostrava", "target Member300 300", "player menu"}));
}

TEST_F(GroupDraw, ButtonSetsFollowTheMenuRules) {
    makeTeam();
    EXPECT_TRUE(groupShowsButtons(kWindowTeamId, me, kGroupTeamButtons));
    const GroupButton* set = groupButtons(kGroupTeamButtons);
    struct Case {
        int state;  // of "CMKickFromTeam"
        bool enabled;
    } cases[] = {{0, false}, {1, false}, {3, true}};
    for (const Case& c : cases) {
        rec().rows["CMKickFromTeam"] = c.state;
        EXPECT_EQ(groupButtonEnabled(set[0]), c.enabled) << c.state;
        // The second button, which runs CMMakeLeader, is enabled by the state of CMKickFromTeam as
        // well, so one menu row governs both buttons.
        EXPECT_EQ(groupButtonEnabled(set[1]), c.enabled) << c.state;
        EXPECT_TRUE(groupButtonEnabled(set[2]));  // find: no check
    }
    // Pressing checks the state again, so a press on a disabled button leaves no entry. The
    // expected calls below hold only what was pressed while the state was 3.
    rec().rows["CMKickFromTeam"] = 1;
    groupButtonPress(set[0]);  // disabled: nothing
    rec().rows["CMKickFromTeam"] = 3;
    groupButtonPress(set[0]);
    groupButtonPress(set[1]);
    groupButtonPress(set[2]);
    EXPECT_EQ(rec().calls, (std::vector<std::string>{"run CMKickFromTeam", "run CMMakeLeader"}));
    // The find button runs no menu row; it sends a console line, which is why it shows up in lines
    // and not in calls.
    EXPECT_EQ(rec().lines, (std::vector<std::string>{"sea"}));
    // Drawn: the set's icons, the exit; a member who does not lead sees no set.
    open(kWindowTeamId, 165, 200);
    draw(kWindowTeamId);
    for (const char* icon : {"League_Icon_Boot", "League_Icon_Team_Leader", "League_Icon_Mag_Glass",
                             "League_Icon_Withdrawal_Exit", "League_Icon_Team_Leader_Icon"})
        EXPECT_TRUE(asked(icon)) << icon;
    team->leaderId = 200;
    EXPECT_FALSE(groupShowsButtons(kWindowTeamId, me, kGroupTeamButtons));

    // The league: the team leader of a team of two gets the league-team set, the league leader
    // the league set; a lone team leader neither.
    makeLeague({{100, 100}, {101, 100}, {200, 200}});
    EXPECT_TRUE(groupShowsButtons(kWindowLeagueId, me, kGroupLeagueTeamButtons));
    EXPECT_TRUE(groupShowsButtons(kWindowLeagueId, me, kGroupLeagueButtons));
    league->leaderId = 200;
    // Moves member 101 to the team led by 200. The player still leads a team but is alone in it,
    // and a team of one gets no league-team buttons.
    league->memberTeams[1] = 200;
    EXPECT_FALSE(groupShowsButtons(kWindowLeagueId, me, kGroupLeagueTeamButtons));
    EXPECT_FALSE(groupShowsButtons(kWindowLeagueId, me, kGroupLeagueButtons));
    rec().rows["CMKickFromLeague"] = 3;
    // Neither set is shown to the player at this point, yet both presses act: groupButtonPress
    // goes by the menu row's state and not by whether the set is visible. The lock button sends a
    // console line instead of running a row.
    groupButtonPress(groupButtons(kGroupLeagueButtons)[0]);
    groupButtonPress(groupButtons(kGroupLeagueTeamButtons)[1]);
    EXPECT_EQ(rec().calls.back(), "run CMKickFromLeague");
    EXPECT_EQ(rec().lines.back(), "leagueToggleTeamLock");
}

TEST_F(GroupDraw, TheDetailsArrowSendsBuffsAndShowsBuffsOrTheMap) {
    makeTeam();
    open(kWindowTeamId, 165, 200);
    draw(kWindowTeamId);
    EXPECT_TRUE(asked("teamup_arrow_expand.tga"));
    // The arrow sits at the right end of the header. The click lands at x 100 + 165 - 16 + 4 =
    // 253, y 108, above the first member row.
    click(kWindowTeamId, kX + 165 - 16 + 4, kY + 8);
    EXPECT_EQ(rec().lines, (std::vector<std::string>{"buffs 1"}));
    EXPECT_TRUE(groupDetails());
    // The frames drawn so far have already logged calls and art, so both lists are emptied to
    // leave only what the next frame does with the details open.
    rec().calls.clear();
    uitest::artBook().asked.clear();
    draw(kWindowTeamId);
    EXPECT_TRUE(asked("teamup_arrow_contract.tga"));
    // Buffs for the members on this map; member 300 is elsewhere (its map is printed instead).
    EXPECT_EQ(rec().calls, (std::vector<std::string>{"buffs Veraviri", "buffs Ostrava"}));
}

TEST_F(GroupDraw, ClassIconsFallBackAndAreKeptPerMember) {
    // The cases follow the order of fallbacks: the "v" icon, the plain one, and for the dead the
    // "_dead" icon and then the skull. Art that is not listed comes back from knownArt as "white",
    // which groupMemberIcon treats as missing.
    struct Case {
        const char* className;
        std::vector<std::string> art;
        bool dead;
        const char* want;  // null: no icon
    } cases[] = {
        {"Class_Veraviri_Soldier", {"League_icon_v_Veraviri_Soldier"}, false, "League_icon_v_Veraviri_Soldier"},
        {"Class_Veraviri_Soldier", {"League_icon_Veraviri_Soldier"}, false, "League_icon_Veraviri_Soldier"},
        {"Class_Veraviri_Soldier", {"League_icon_v_Veraviri_Soldier_dead"}, true,
         "League_icon_v_Veraviri_Soldier_dead"},
        {"Class_Veraviri_Soldier", {}, true, "teamup_skull.tga"},
        {"Class_Veraviri_Soldier", {}, false, nullptr},
        {"Zapper", {"League_icon_v_Zapper"}, false, "League_icon_v_Zapper"},  // no "_": the whole name
    };
    for (const Case& c : cases) {
        // Icons are remembered by member id, and every case uses the same member. Without this
        // reset the first case's icon would answer for all the later ones.
        groupWindowReset();
        rec().art = {c.art.begin(), c.art.end()};
        // The skull exists in every case, so the living member without art proves that it is used
        // for the dead only.
        rec().art.insert("teamup_skull.tga");
        rec().classes[mate] = c.className;
        AtlasTex* icon = groupMemberIcon(mate, c.dead);
        if (!c.want) {
            EXPECT_EQ(icon, nullptr) << c.className;
            continue;
        }
        ASSERT_NE(icon, nullptr) << c.want;
        EXPECT_STREQ(icon->name, c.want);
        rec().classes[mate] = "Class_Other";  // kept by id: the first answer stays
        EXPECT_EQ(groupMemberIcon(mate, c.dead), icon);
    }
    EXPECT_EQ(groupMemberIcon(me, false), nullptr);  // no class
}

// The arguments after the entity are its health fraction, its index and the time in frames. For a
// dead member the red climbs from 0x99 at frame 0 to 0xff at frame 45 and is back at 0x99 at frame
// 90; index 5 shifts this by half a cycle.
TEST_F(GroupDraw, BordersPulseForTheDeadAndTakeTheHudsHealthColour) {
    rec().vitals[mate] = {0, 100, 0, 0, 100};
    EXPECT_EQ(groupMemberBorder(mate, 0, 0, 0), 0x990000ffu);
    EXPECT_EQ(groupMemberBorder(mate, 0, 0, 45), 0xff0000ffu);
    EXPECT_EQ(groupMemberBorder(mate, 0, 5, 0), 0xff0000ffu);   // offset by its index
    EXPECT_EQ(groupMemberBorder(mate, 0, 0, 90), 0x990000ffu);  // a 90-frame cycle
    EXPECT_EQ(groupMemberBorder(me, 1, 0, 0), 0xff6666ffu);     // no HUD colour installed
    // The installed hooks are copied and one field is added, so the hooks from SetUp stay in
    // place. Setting a fresh SocialHudHooks would drop them.
    SocialHudHooks h = socialHudHooks();
    h.healthColour = [](float f) { return f > 0.6f ? 0x50eb34ffu : 0xf72200ffu; };
    socialSetHudHooks(h);
    EXPECT_EQ(groupMemberBorder(me, 1, 0, 0), 0x50eb34ffu);
    EXPECT_EQ(groupMemberBorder(me, 0.1f, 0, 0), 0xf72200ffu);
}

TEST_F(GroupDraw, HealthTooltipsByWhatIsKnown) {
    GroupMemberFrame f{};
    f.healthUnknown = true;
    EXPECT_EQ(groupHealthTip(f), "unknown");
    f.healthUnknown = false;
    f.health = 0.5f;
    f.endurance = 0.25f;
    EXPECT_EQ(groupHealthTip(f), "H50 E25");
    // The frame holds fractions and the tip prints percent, so 0.1 reads as A10. With an absorb of
    // 0 the shorter text without that part is used, as in the check above.
    f.absorb = 0.1f;
    EXPECT_EQ(groupHealthTip(f), "H50 A10 E25");
    f.activePlayer = true;
    EXPECT_EQ(groupHealthTip(f), "H50 A10 E25\nyou");
}

TEST_F(GroupDraw, LeagueColumnsSpreadTheTeamsAndCompactDropsTheDetails) {
    struct Case {
        int teams, columns;
        std::vector<int> want;
    } cases[] = {{2, 2, {0, 1}}, {2, 1, {0, 0}}, {5, 2, {0, 0, 0, 1, 1}}, {3, 6, {0, 1, 2}}, {1, 0, {0}}};
    // Each column takes the number of teams divided by the number of columns, rounded up: 5 teams
    // over 2 give 3 and then 2. With more columns than teams each team gets its own, and 0 columns
    // work like 1.
    for (const Case& c : cases) {
        std::vector<int> got;
        for (int t = 0; t < c.teams; ++t) got.push_back(groupLeagueColumnOf(t, c.teams, c.columns));
        EXPECT_EQ(got, c.want) << c.teams << " teams over " << c.columns;
    }
    makeLeague({{100, 100}, {101, 100}, {200, 200}, {201, 200}});
    open(kWindowLeagueId, 125, 300);
    draw(kWindowLeagueId);
    EXPECT_FLOAT_EQ(dims(kWindowLeagueId, 3), 125);
    const float stacked = dims(kWindowLeagueId, 4);
    groupLeagueToggle(kLeagueSeveralColumns);
    groupLeagueStepColumns(1);
    groupLeagueStepColumns(5);  // held to the two teams
    EXPECT_EQ(groupLeagueColumns(), 2);
    draw(kWindowLeagueId);
    EXPECT_FLOAT_EQ(dims(kWindowLeagueId, 3), 250);  // side by side
    // Stacked, the two teams take 16 places. Side by side they share the height of one team, so
    // the window loses 8 places of 24 units, 192 in all.
    EXPECT_FLOAT_EQ(dims(kWindowLeagueId, 4), stacked - 24 * 8);
    groupLeagueStepColumns(-1);
    draw(kWindowLeagueId);
    EXPECT_FLOAT_EQ(dims(kWindowLeagueId, 3), 125);  // stacked again
    for (const char* piece : {"League_Team_Indicator_Shadow", "League_Team_Indicator_Meat",
                              "League_Team_Indicator_Highlight", "League_Icon_League_Leader_Star",
                              "League_HealthBar_Tintable_Fill", "League_EnergyBar_Fill"})
        EXPECT_TRUE(asked(piece)) << piece;
    // The details flag shows buffs beside league frames unless they are compact.
    groupDetailsFromServer(true);
    rec().calls.clear();
    draw(kWindowLeagueId);
    EXPECT_FALSE(rec().calls.empty());
    groupLeagueToggle(kLeagueCompact);
    rec().calls.clear();
    draw(kWindowLeagueId);
    EXPECT_TRUE(rec().calls.empty());
}

TEST_F(GroupDraw, TeamNumbersAndResultLevelsAreDrawnAsNumbers) {
    using testing::Contains;
    using testing::Not;
    uitest::GlyphTexts glyphs;
    makeLeague({{100, 100}, {101, 100}, {200, 200}, {201, 200}});
    open(kWindowLeagueId, 125, 500);
    draw(kWindowLeagueId);
    const std::vector<std::string> league = glyphs.take();
    EXPECT_THAT(league, Contains(std::string("1")));  // the teams' badges
    EXPECT_THAT(league, Contains(std::string("2")));
    // Finding "%i" among the drawn texts would mean that a format string was drawn as it stands,
    // without its number filled in.
    EXPECT_THAT(league, Not(Contains(std::string("%i"))));

    SocialCharacterHooks c = socialCharacterHooks();
    c.classCount = [] { return 1; };
    c.classAt = [](int) { return classRecord("Class_Zapper"); };
    c.classDisplayName = [](const CharacterClass*) { return "ClassZapper"; };
    c.originCount = [] { return 1; };
    c.originDisplayName = [](int) { return "OriginRune"; };
    socialSetCharacterHooks(c);
    LfgResult found{};
    std::snprintf(found.name, sizeof found.name, "Ostrava");
    // Levels are stored from 0, so 11 has to appear as 12 in the result row.
    found.level = 11;  // shown from 1
    ASSERT_TRUE(lfgAddResult(found));
    lfgSetMatchCount(1, false);
    open(kWdwSearch, 500, 300);
    draw(kWdwSearch);
    const std::vector<std::string> search = glyphs.take();
    EXPECT_THAT(search, Contains(std::string("12")));
    EXPECT_THAT(search, Not(Contains(std::string("%d"))));
}

TEST_F(GroupDraw, DraggedMembersMoveToATeamOrSwap) {
    makeLeague({{100, 100}, {101, 100}, {200, 200}, {201, 200}});
    open(kWindowLeagueId, 125, 500);
    // Stacked "All" view: team 1 on places 0-7, team 2 on places 8-15, under the header and the
    // league-team set (20 + 26).
    auto placeY = [](int place) { return kY + 46 + 24 * place + 10; };
    const int x = kX + 60;
    // Place 9 is the second place of the second team, at y 100 + 46 + 24 * 9 + 10 = 372. The
    // button is held in this frame, so the drag lasts until the release in the next one.
    draw(kWindowLeagueId, {leftEvent(x, placeY(9), kMouseDrag)}, x, placeY(9), true);  // member 201
    EXPECT_EQ(groupDraggedMember(), 201);
    draw(kWindowLeagueId, {leftEvent(x, placeY(5), kMouseUp)}, x, placeY(5));  // an empty place of team 1
    EXPECT_EQ(groupDraggedMember(), 0);
    // The drop only sent a console command and left the league as it was, so member 201 is still
    // found on place 9. Released on an occupied place, the same drag asks for a swap instead of a
    // move.
    draw(kWindowLeagueId, {leftEvent(x, placeY(9), kMouseDrag)}, x, placeY(9), true);
    draw(kWindowLeagueId, {leftEvent(x, placeY(1), kMouseUp)}, x, placeY(1));  // on member 101
    // Starts the drag directly, without a mouse frame. A release outside the window must still end
    // it, or the member would stay on the pointer, but it sends no command.
    groupDragStart(201);
    draw(kWindowLeagueId, {leftEvent(kX + 600, kY + 10, kMouseUp)}, kX + 600, kY + 10);  // outside: nothing
    EXPECT_EQ(groupDraggedMember(), 0);
    EXPECT_EQ(rec().lines, (std::vector<std::string>{"league_teammove 100 201 100", "league_teamswap 201 101"}));
}

TEST_F(GroupDraw, TheResizeHandleHoldsTheScale) {
    struct Case {
        float scale, height, dy, want;
    } cases[] = {{1, 100, 50, 1.5f}, {1, 100, -90, 0.5f}, {4, 100, 100, 5}, {2, 0, 10, 2}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(groupResizeScale(c.scale, c.height, c.dy, 0.5f), c.want);
    makeTeam();
    // Without this entry knownArt would return "white", and the check of the cursor's name at the
    // end would fail.
    rec().art.insert("cursor_win_diagresize_foreward.tga");
    open(kWindowTeamId, 165, 200);
    draw(kWindowTeamId);
    // The window sets its own height while drawing, so the handle's position has to be measured
    // after a frame and not taken from the 200 passed to open().
    const float height = dims(kWindowTeamId, 4);
    const int hx = kX + 165 - 6, hy = kY + int(height) - 6;
    draw(kWindowTeamId, {leftEvent(hx, hy, kMouseDown)}, hx, hy, true);
    draw(kWindowTeamId, {}, hx, hy + int(height / 2), true);
    // Dragged down by half the height: 1.5, as far as the window manager lets the screen have it.
    EXPECT_FLOAT_EQ(windowState(kWindowTeamId)->base.scale, std::min(1.5f, windowMaxScale()));
    // If the largest allowed scale were 1, the comparison above would hold without any growth.
    // This line makes sure that the drag did enlarge the window.
    EXPECT_GT(windowState(kWindowTeamId)->base.scale, 1.0f);
    ASSERT_NE(cursorState().image, nullptr);
    EXPECT_STREQ(cursorState().image->name, "cursor_win_diagresize_foreward.tga");
}

TEST_F(GroupDraw, AloneTheStatusBoxSendsLfgsetAndTheCommentBoxCommitsOnLeaving) {
    open(kWindowTeamId, 300, 192);
    art("chat_separator_arrow_down.tga", 10, 8);
    // Open the status box (at 10, 10 in the window) and release on its eighth row, "NoGroup".
    draw(kWindowTeamId, {leftEvent(kX + 15, kY + 15, kMouseDown)}, kX + 15, kY + 15);
    for (int i = 0; i < 4; ++i) draw(kWindowTeamId);
    // The eighth row has index 7: y 100 + 10 + 24 + 15 * 7 + 7 = 246. The frames before this give
    // the box time to open.
    const int row7 = kY + 10 + 24 + 15 * 7 + 7;
    draw(kWindowTeamId, {leftEvent(kX + 40, row7, kMouseUp)}, kX + 40, row7);
    EXPECT_EQ(rec().lines, (std::vector<std::string>{"lfgset 128"}));
    // The stored status is the row's value, 128, and not its index 7. The next frame has to turn
    // it back into the index to show the right row.
    EXPECT_EQ(me->pl->lfgStatus, 128);
    draw(kWindowTeamId);
    EXPECT_EQ(groupStatusCombo()->current, 7);  // shows the stored status

    rec().lines.clear();
    uiEditSetUTF8Text(groupCommentBox(), "Veraviri\nhunts");
    // The comment is sent only on the step from focused to not focused. Reporting "not focused"
    // without a focus before it must send nothing, or the text would go out on each idle frame.
    groupCommentFocusStep(false);  // never focused: nothing
    groupCommentFocusStep(true);
    groupCommentFocusStep(false);
    // The line break in the box becomes a space, so the comment fits on a single console line. The
    // stored comment is changed in the same way.
    EXPECT_EQ(rec().lines, (std::vector<std::string>{"comment \"Veraviri hunts\""}));
    EXPECT_STREQ(me->pl->comment, "Veraviri hunts");
    groupEditReset();  // back at the login screen: a fresh box with the stored comment
    std::string text;
    uiEditGetUTF8Text(groupCommentBox(), &text);
    EXPECT_EQ(text, "Veraviri hunts");
}

TEST_F(GroupDraw, GiftsDroppedOnAFrameGoToThatMember) {
    makeTeam();
    GiftHooks g;
    // Only member 200 has a server id here. Member 300 answers kGiftNoReceiver, which makes the
    // drop on row 2 a refusal.
    g.serverIdOfDbId = [](int dbId) { return dbId == 200 ? 42 : kGiftNoReceiver; };
    g.inspiration = [](int, int, GiftInspiration* out) {
        out->present = true;
        out->tradeable = true;
    };
    g.removeInspiration = [](int iset, int ipow) {
        rec().calls.push_back("removed " + std::to_string(iset) + " " + std::to_string(ipow));
    };
    giftSetHooks(g);
    commNewInputPacket();
    open(kWindowTeamId, 165, 200);
    rec().dragged.type = kTrayItemType_Macro;  // not a gift
    rec().dragging = true;
    draw(kWindowTeamId, {leftEvent(kX + 50, rowY(1), kMouseUp)}, kX + 50, rowY(1));
    EXPECT_TRUE(rec().calls.empty());
    rec().dragged.type = kTrayItemType_Inspiration;
    // A refused drop does not call dragEnd, so the inspiration is still being dragged and the next
    // frame can drop it on row 1.
    draw(kWindowTeamId, {leftEvent(kX + 50, rowY(2), kMouseUp)}, kX + 50, rowY(2));  // elsewhere: kept
    EXPECT_TRUE(rec().calls.empty());
    draw(kWindowTeamId, {leftEvent(kX + 50, rowY(1), kMouseUp)}, kX + 50, rowY(1));
    // Stops the test here unless there are exactly two calls, since the next lines index into the
    // list. An accepted gift ends the drag first and removes the inspiration after that.
    ASSERT_EQ(rec().calls.size(), 2u);
    EXPECT_EQ(rec().calls[0], "drag end");
    EXPECT_EQ(rec().calls[1].rfind("removed", 0), 0u);
    commNewInputPacket();
}

TEST_F(GroupDraw, SearchBoxesMakeTheSearchAndHeadersSort) {
    SocialCharacterHooks c = socialCharacterHooks();
    c.classCount = [] { return 2; };
    c.classAt = [](int i) { return classRecord(i == 0 ? "Class_Veraviri_Soldier" : "Class_Zapper"); };
    c.classDisplayName = [](const CharacterClass*) { return "ClassZapper"; };
    c.originCount = [] { return 1; };
    c.originDisplayName = [](int) { return "OriginRune"; };
    c.classIcon = [](const CharacterClass* cc) { return classNameOf(cc) == "Class_Zapper" ? "zapper.tga" : nullptr; };
    socialSetCharacterHooks(c);
    rec().art.insert("zapper.tga");
    SocialHudHooks h = socialHudHooks();
    h.fillZoneCombo = [](ComboBox* cb) {
        for (const char* zone : {"Brume", "Ostrava"}) comboboxAddElement(cb, 0, nullptr, zone, nullptr, 0, 0, 0);
    };
    socialSetHudHooks(h);
    // Labels are the first three letters of the translated name. Class 0 gives "Spi" from
    // "Spinner" although the hook returns "ClassZapper" for both classes, so this class takes its
    // text from a key of its own.
    EXPECT_EQ(lfgClassLabel(0), "Spi");  // the Veraviri soldier's own key
    EXPECT_EQ(lfgClassLabel(1), "Zap");
    EXPECT_EQ(lfgOriginLabel(0), "Run");
    EXPECT_EQ(lfgClassIcon(0), nullptr);
    ASSERT_NE(lfgClassIcon(1), nullptr);
    EXPECT_EQ(lfgFilter(kLfgFilterClass)->elements[2]->icon, lfgClassIcon(1));  // entry 0 is "all"

    // All entries: the all-entries search.
    LfgSearch all = lfgSearchFromFilters();
    EXPECT_TRUE(all.allClasses && all.allOrigins && all.allMaps && all.allLevels && all.allStatuses);
    auto pick = [](int filter, std::initializer_list<size_t> rows) {
        ComboBox* cb = lfgFilter(filter);
        // Entry 0 is "all" and starts out selected, so it has to be switched off before single
        // rows can narrow the search.
        cb->elements[0]->selected = 0;
        for (size_t r : rows) cb->elements[r]->selected = 1;
    };
    // The rows are picked as 2 and 1, but the search lists classes in row order and counts from 0
    // because "all" takes row 0, which gives {0, 1}.
    pick(kLfgFilterClass, {2, 1});
    pick(kLfgFilterMap, {2});
    // Level bands are ten wide and start five apart, so row r begins at 5 * (r - 1) + 1: row 2 at
    // 6, row 5 at 21, row 9 at 41. Neighbouring bands overlap.
    pick(kLfgFilterLevel, {2, 5});  // 6-15 and 21-30
    // Row 8 here is the same "NoGroup" as index 7 in the team window's status box, moved down by
    // one by the "all" entry; both give 128.
    pick(kLfgFilterStatus, {8});     // "NoGroup"
    const LfgSearch s = lfgSearchFromFilters();
    EXPECT_FALSE(s.allClasses);
    EXPECT_EQ(s.classes, (std::vector<int>{0, 1}));
    EXPECT_TRUE(s.allOrigins);
    EXPECT_EQ(s.maps, (std::vector<std::string>{"Ostrava"}));
    EXPECT_EQ(s.levelLower, (std::vector<int>{6, 21}));
    EXPECT_EQ(s.statuses, (std::vector<int>{128}));

    open(kWdwSearch, 500, 300);
    draw(kWdwSearch);
    const char* titles[kLfgFilterCount] = {"Archetype...", "Origin...", "Map...", "Level...", "LF..."};
    for (int f = 0; f < kLfgFilterCount; ++f) EXPECT_EQ(lfgFilter(f)->title, titles[f]);
    EXPECT_EQ(lfgFilter(kLfgFilterLevel)->elements[9]->text, "41-50");
    // The "Level" header (26 in from the list's left at 10, under the filters and the count).
    click(kWdwSearch, kX + 10 + 26 + 4, kY + 64 + 20 + 8);
    EXPECT_EQ(lfgSortColumn(), kLfgColLevel);
    click(kWdwSearch, kX + 10 + 256 + 4, kY + 64 + 20 + 8);
    EXPECT_EQ(lfgSortColumn(), kLfgColMap);

    // Results: a click targets the player here (by name), a right click opens its menu; one
    // elsewhere is only selected. Rows start 28 under the headers.
    LfgResult here{}, away{};
    std::snprintf(here.name, sizeof here.name, "Ostrava");
    std::snprintf(away.name, sizeof away.name, "Pessik");
    away.classIndex = 1;
    ASSERT_TRUE(lfgAddResult(here));
    ASSERT_TRUE(lfgAddResult(away));
    lfgSetMatchCount(2, false);
    // The first row is hit at y 100 + 64 + 20 + 28 - 4 = 208 and the second, 16 further down, at
    // 224. Only "Ostrava" matches an entity, so a click on "Pessik" selects the row without
    // calling a target hook.
    const int row0 = kY + 64 + 20 + 28 - 4, row1 = row0 + 16;
    click(kWdwSearch, kX + 150, row1);
    EXPECT_EQ(lfgSelected(), 1);
    EXPECT_TRUE(rec().calls.empty());
    click(kWdwSearch, kX + 150, row0);
    rightClick(kWdwSearch, kX + 150, row0);
    EXPECT_EQ(rec().calls, (std::vector<std::string>{"target Ostrava", "target Ostrava", "menu Ostrava"}));
    // The earlier clicks left Ostrava as the target. Selecting the other row by hand does not
    // change that, so the next frame moves the selection back to the target's row.
    lfgSelect(1);
    draw(kWdwSearch);  // the target is a listed player: its row is selected again
    EXPECT_EQ(lfgSelected(), 0);
}

TEST_F(GroupDraw, TheFriendsWindowsSelectedRowOpensTheMenu) {
    me->friends = new Friend{};
    FriendEntry f{};
    // The id matches the tracked entity 200, so the calls name that entity.
    f.dbId = 200;
    f.online = 1;
    std::snprintf(f.name, sizeof f.name, "Ostrava");
    me->friends->list.entries.push_back(f);
    open(kWindowFriendsId, 300, 300);
    // A right click on a row that is not selected opens no menu and does not target either. The
    // left click below selects the friend first, and then the same right click works.
    rightClick(kWindowFriendsId, kX + 20, kY + 10);  // not selected yet: no menu
    EXPECT_TRUE(rec().calls.empty());
    click(kWindowFriendsId, kX + 20, kY + 10);
    rightClick(kWindowFriendsId, kX + 20, kY + 10);
    EXPECT_EQ(rec().calls, (std::vector<std::string>{"target Ostrava", "target Ostrava", "menu Ostrava"}));
    // The test made this list itself, so it frees it and clears the pointer before TearDown resets
    // the entities. The checks above are all EXPECTs, which do not leave the test early, so a
    // failed one still reaches this line.
    delete me->friends;
    me->friends = nullptr;
}

}  // namespace
