// The entity menus' rows and the team commands: which rows show, grey or hide, the console lines
// they run (always quoted, refused for names that would add commands), and the menu picked for
// each kind of entity.
#include "hud/contextmenus.h"

#include "entity/teamup.h"
#include "entity/supergroup.h"
#include "hud/cmdline.h"
#include "hud/eventqueue.h"
#include "hud/pets.h"
#include "hud/targetwindow.h"
#include "hudfixture.h"
#include "protocol/groups.h"
#include "protocol/socialcmds.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"

namespace {

using hudtest::HudTest;

// The runner installed in SetUp captures nothing, so it reaches the current test's lines through
// this pointer. It is null between tests, and the runner doesn't check it.
std::vector<std::string>* g_lines = nullptr;
// The chatStartTell hook writes the format and the name here, joined by a bar. SetUp empties it so
// that a tell from one test can't satisfy the next.
std::string g_tell;

// Runs rows and actions for the fixture's player and records the console lines instead of running
// them. The menus, their hooks, the dialogs and the line runner outlive a test, so they are reset
// both before and after it.
class EntMenus : public HudTest {
protected:
    // The base goes first because the player, me, is used at the end. g_lines is set before the
    // runner, which writes through it as soon as a row sends a line.
    void SetUp() override {
        HudTest::SetUp();
        entMenusResetForTests();
        dialogResetForTests();
        g_lines = &lines;
        cmdLineSetRunnerForTests([](const char* line) { g_lines->push_back(line); });
        g_tell.clear();
        std::snprintf(me->name, sizeof me->name, "%s", "Veraviri");
    }
    // The runner is taken out before g_lines goes null, and the team and league are released while
    // me still exists. Both pointers are nulled so that the base's teardown finds no freed memory.
    void TearDown() override {
        cmdLineSetRunnerForTests(nullptr);
        dialogResetForTests();
        entMenusResetForTests();
        if (me->teamup) teamup_Free(me->teamup);
        if (me->league) league_Free(me->league);
        me->teamup = nullptr;
        me->league = nullptr;
        g_lines = nullptr;
        HudTest::TearDown();
    }
    // The server id tells placed entities apart, while the database id is the one compared with
    // team and league members. A target made with 900 therefore counts as a member once 900 stands
    // in memberIds.
    Entity* player(int serverId, int dbId, const char* name) {
        Entity* e = place(3, 0, 0, serverId, kEntKindPlayer);
        e->dbId = dbId;
        std::snprintf(e->name, sizeof e->name, "%s", name);
        return e;
    }
    // A team of n (the player and n - 1 others, ids 501...), led by the player or not.
    void team(int n, bool lead) {
        // The team already held is not released here, so a test that calls this twice must free it
        // and null the pointer in between. For example, team(3, false) gives the player, 501 and
        // 502, led by 501.
        me->teamup = teamup_Create();
        me->teamId = 9;
        me->teamup->memberCount = n;
        me->teamup->memberIds[0] = me->dbId;
        for (int i = 1; i < n; ++i) me->teamup->memberIds[i] = 500 + i;
        me->teamup->leaderId = lead ? me->dbId : 501;
    }
    // A member's team is named by a database id kept beside the member's own. league(8, true) puts
    // the player, 701, 702 and 703 in the player's team and 704 to 707 in 704's, so 702 and 705
    // are on different sides in the swap test.
    void league(int n, bool lead) {
        me->league = league_Create();
        me->leagueId = 4;
        me->league->memberCount = n;
        me->league->leaderId = lead ? me->dbId : 701;
        me->league->memberIds[0] = me->dbId;
        me->league->memberTeams[0] = me->dbId;
        for (int i = 1; i < n; ++i) {
            me->league->memberIds[i] = 700 + i;
            me->league->memberTeams[i] = i < 4 ? me->dbId : 704;  // two teams: the player's, 704's
        }
    }
    // Lines gather in the order they were run for the whole test. A test with several stages
    // clears them in between or expects the full list.
    std::vector<std::string> lines;
};

// Spaces, semicolons and single quotes pass because the double quotes around the argument hold
// them. A double quote, a doubled dollar sign, a control character or a null argument refuses the
// line.
TEST(CmdLine, EveryArgumentIsQuotedAndUnsafeOnesAreRefused) {
    struct Case {
        const char* arg;
        const char* line;  // null: refused
    } cases[] = {
        {"Veraviri", "i \"Veraviri\""},
        {"Two Words", "i \"Two Words\""},
        {"Odd;Name'", "i \"Odd;Name'\""},
        {"Sly\" $$ quit", nullptr},
        {"a$$quit", nullptr},
        {"Tab\there", nullptr},
        {"New\nline", nullptr},
        {"Del\x7f", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg ? c.arg : "null");
        // The old text shows that a refusal empties the string: the refused cases expect "" and
        // not "left over", so a caller can't run a stale line by accident.
        std::string out = "left over";
        EXPECT_EQ(cmdLineBuild(&out, "i", {c.arg}), c.line != nullptr);
        EXPECT_EQ(out, c.line ? c.line : "");
    }
    std::string out;
    // The command word stays bare and each argument gets its own pair of quotes, so the space
    // inside the channel name doesn't split it in two.
    ASSERT_TRUE(cmdLineBuild(&out, "chan_invite", {"Veraviri Talk", "Roreduzaro"}));
    EXPECT_EQ(out, "chan_invite \"Veraviri Talk\" \"Roreduzaro\"");
    // One bad argument refuses the whole line, even after a good one.
    EXPECT_FALSE(cmdLineBuild(&out, "chan_invite", {"Fine", "bad\"name"}));
    // The pet window's names share the rule.
    EXPECT_FALSE(petNameSafeForCommand("Ctrl\x01"));
}

// The invite row weighs the leader, the team's size and whether the target is already in the team.
// Hidden means the row makes no sense for this player or target; greyed means it would apply if
// there were room.
TEST_F(EntMenus, TeamInviteFollowsTheTeamsSizeAndLeader) {
    Entity* t = player(30, 900, "Roreduzaro");
    targetSetEntity(t);
    EXPECT_EQ(teamInviteVisible(nullptr), CM_AVAILABLE);  // no team: any player in view

    struct Case {
        int members;
        bool lead;
        int want;
    } cases[] = {{7, true, CM_AVAILABLE}, {8, true, CM_UNAVAILABLE}, {7, false, CM_HIDDEN}, {2, true, CM_AVAILABLE}};
    // A leader of seven can still add an eighth, a leader of eight sees the row greyed, and a
    // member who doesn't lead gets no row even with a place free.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        team(c.members, c.lead);
        EXPECT_EQ(teamInviteVisible(nullptr), c.want);
        // team() makes a new team without looking at the old one, so each round has to release its
        // own.
        teamup_Free(me->teamup);
        me->teamup = nullptr;
    }
    team(3, true);
    // The target's id takes the place of 502. That turns the rows round: the invite goes away, and
    // kick and make leader appear.
    me->teamup->memberIds[2] = 900;  // already a member
    EXPECT_EQ(teamInviteVisible(nullptr), CM_HIDDEN);
    EXPECT_EQ(teamKickVisible(nullptr), CM_AVAILABLE);
    EXPECT_EQ(teamMakeLeaderVisible(nullptr), CM_AVAILABLE);
    // The actions are called directly, without their menu rows, and still send one quoted line
    // each, in the order called.
    teamKickTarget(nullptr);
    teamMakeLeaderTarget(nullptr);
    teamMakeLeagueTarget(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"k \"Roreduzaro\"", "ml \"Roreduzaro\"", "tmtl \"Roreduzaro\""}));

    // A critter is never invited.
    targetSetEntity(foe(4, 31));
    EXPECT_EQ(teamInviteVisible(nullptr), CM_HIDDEN);
}

// An action can be run without its row being looked at first, so it has to apply the row's rule
// and the name check itself.
TEST_F(EntMenus, ActionsRecheckTheirRuleAndRefuseUnsafeNames) {
    Entity* t = player(30, 900, "Sly\" $$ quit");
    targetSetEntity(t);
    // The player has no team and the target is a player, so the invite row would be available. The
    // name alone stops these three actions.
    teamInviteTarget(nullptr);
    entMenuRowRun("CMTradeString");
    entMenuRowRun("CMAddFriendString");
    EXPECT_TRUE(lines.empty());

    // The name is made acceptable before the invite is tried again, so from here only the full
    // team can hold it back.
    team(8, true);
    std::snprintf(t->name, sizeof t->name, "%s", "Roreduzaro");
    teamInviteTarget(nullptr);  // greyed: nothing runs
    EXPECT_TRUE(lines.empty());
    // The trade row doesn't depend on the team. That it runs for the same target shows that the
    // silence above came from the team's size and not from the name.
    entMenuRowRun("CMTradeString");
    EXPECT_EQ(lines, (std::vector<std::string>{"trade \"Roreduzaro\""}));

    // Without a target the row answers with a chat line instead of a command. The check for an
    // empty chat must stop the test, because back() on an empty container is undefined.
    targetClear();
    entMenuRowRun("CMTradeString");
    ASSERT_FALSE(sc.chat.empty());
    EXPECT_EQ(sc.chat.back(), "15 NoTargetError");
}

// The menu's vote kick and the event queue's action build the same quoted line; on other maps
// the row hides and its action sends nothing.
TEST_F(EntMenus, VoteKickRunsOneQuotedLineFromTheMenuAndTheQueue) {
    // Static, so that the hook can read it without a capture and later changes reach the hook
    // already set. It keeps its value between runs, which is why the test sets it again before
    // use.
    static int state = 0;
    EntMenuHooks h;
    h.eventInstanceState = [] { return state; };
    entMenuSetHooks(h);
    Entity* t = player(30, 900, "Roreduzaro Vex");
    targetSetEntity(t);
    // State 0 hides the row, and running the row anyway sends nothing. State 2, set further down,
    // lets the same action through, so the rule is checked when the action runs.
    state = 0;
    EXPECT_EQ(entMenuRowVisible("TUTVoteKickRequest"), CM_HIDDEN);
    entMenuRowRun("TUTVoteKickRequest");
    EXPECT_TRUE(lines.empty());
    state = 2;
    struct Case {
        const char* name;
        const char* line;  // null: nothing runs
    } cases[] = {
        {"Roreduzaro Vex", "tut_votekick \"Roreduzaro Vex\""},
        {"a\\b", "tut_votekick \"a\\b\""},  // the parser keeps a backslash as it stands
        {"x\" ; quit", nullptr},
        {"x$$quit", nullptr},
    };
    // The name is written into the entity that is already the target, so each action has to read
    // it afresh when it runs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::snprintf(t->name, sizeof t->name, "%s", c.name);
        // The first pass goes through the menu row and the second through the event queue's own
        // function. The lines are cleared each time, so a line left by the menu can't pass for the
        // queue's.
        for (int from = 0; from < 2; ++from) {
            lines.clear();
            if (from) turnstileVoteKickTarget();
            else entMenuRowRun("TUTVoteKickRequest");
            EXPECT_EQ(lines, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
        }
    }
    targetClear();
    entMenuRowRun("TUTVoteKickRequest");
    EXPECT_TRUE(lines.empty());
    ASSERT_FALSE(sc.chat.empty());
    EXPECT_EQ(sc.chat.back(), "15 NoTargetError");
}

// The hook receives the format and the name apart, with %s still in the format. An entity is
// addressed by its name, a selection that has only a handle gets @ before it, and the team leader
// row differs only in its command.
TEST_F(EntMenus, ChatPrefillsATellByNameOrByHandle) {
    EntMenuHooks h;
    h.chatStartTell = [](const char* format, const char* name) { g_tell = std::string(format) + "|" + name; };
    entMenuSetHooks(h);
    targetSetEntity(player(30, 900, "Roreduzaro"));
    entMenuRowRun("CMChatString");
    EXPECT_EQ(g_tell, "/t %s, |Roreduzaro");
    // The entity has to go first, so that the selection holds a handle and no character name.
    targetClear();
    targetSetHandle("VeraviriFan");
    entMenuRowRun("CMChatString");
    EXPECT_EQ(g_tell, "/t @%s, |VeraviriFan");
    entMenuRowRun("CMChatToTeamLeaderString");
    EXPECT_EQ(g_tell, "/ttl @%s, |VeraviriFan");
}

// With 47 members one place is left, and at 48 the league is full.
TEST_F(EntMenus, LeagueInviteGreysAtFortyEight) {
    targetSetEntity(player(30, 900, "Roreduzaro"));
    league(47, true);
    EXPECT_EQ(entMenuRowVisible("CMInviteLeagueString"), CM_AVAILABLE);
    // Only the count is raised and no forty-eighth id is filled in, so the row goes by
    // memberCount.
    me->league->memberCount = 48;
    EXPECT_EQ(entMenuRowVisible("CMInviteLeagueString"), CM_UNAVAILABLE);
    // The league is still full here, yet the row hides instead of greying: the leader rule comes
    // before the size rule.
    me->league->leaderId = 701;
    EXPECT_EQ(entMenuRowVisible("CMInviteLeagueString"), CM_HIDDEN);
}

// A swap takes two steps: one row remembers the target as the left side, and a second row, run on
// a target from the other team, sends both ids. The choice is kept between the two calls while the
// target changes.
TEST_F(EntMenus, LeagueSwapWaitsForALeftSideAndForgetsIt) {
    league(8, true);
    Entity* left = player(30, 702, "Roreduzaro");
    Entity* right = player(31, 705, "Umbaresi");
    targetSetEntity(left);
    EXPECT_EQ(entMenuRowVisible("CMLeagueSwap"), CM_HIDDEN);
    EXPECT_EQ(entMenuRowVisible("CMLeagueSetLeftSwap"), CM_AVAILABLE);
    entMenuRowRun("CMLeagueSetLeftSwap");
    EXPECT_EQ(entMenuRowVisible("CMLeagueSetLeftSwap"), CM_HIDDEN);  // already chosen
    targetSetEntity(right);
    EXPECT_EQ(entMenuRowVisible("CMLeagueSwap"), CM_AVAILABLE);
    entMenuRowRun("CMLeagueSwap");
    // The left side's id comes first, then the target's. These are numbers and not names, so they
    // go out without quotes.
    EXPECT_EQ(lines, (std::vector<std::string>{"league_teamswap 702 705"}));
    // The target hasn't changed since the swap was offered, so the row can hide only because the
    // swap forgot its left side.
    EXPECT_EQ(entMenuRowVisible("CMLeagueSwap"), CM_HIDDEN);

    // Moves: to the other team, not to its own; a new team after the last.
    EXPECT_EQ(entMenuRowVisible("CMLeagueMove1"), CM_AVAILABLE);
    // The target, 705, is already in the second team. With two teams the third row stands for a
    // new one, so there is nothing for the fourth to offer.
    EXPECT_EQ(entMenuRowVisible("CMLeagueMove2"), CM_HIDDEN);
    EXPECT_EQ(entMenuRowVisible("CMLeagueMove3"), CM_AVAILABLE);
    EXPECT_EQ(entMenuRowVisible("CMLeagueMove4"), CM_HIDDEN);
    lines.clear();
    // The last number is where the target goes: 100, the id that names the player's team, for the
    // first row, and -1 for a new team.
    entMenuRowRun("CMLeagueMove1");
    entMenuRowRun("CMLeagueMove3");
    EXPECT_EQ(lines, (std::vector<std::string>{"league_teammove 100 705 100", "league_teammove 100 705 -1"}));
}

// The row needs the player's rank to allow invites and the member list to be below 150. The rank
// is set both in the roster and in the member list.
TEST_F(EntMenus, SupergroupInviteNeedsPermissionAndRoom) {
    Entity* t = player(30, 900, "Roreduzaro");
    targetSetEntity(t);
    me->supergroupId = 12;
    me->supergroup = sgroup_Create();
    SupergroupMemberInfo* own = sgroupMemberInfo_Create();
    own->dbId = me->dbId;
    // Ranks count from zero, so this is the highest one.
    own->rank = kSupergroupRanks - 1;  // every permission
    eaPush(&me->supergroup->roster, own);
    // Sized once and never grown, because the member list holds pointers into it. A push_back here
    // could move the entries and leave those pointers dangling.
    std::vector<SupergroupStats> stats(150);
    // These 149 others and the player's own entry below make exactly 150.
    for (int i = 0; i < 149; ++i) {
        stats[size_t(i)].dbId = 1000 + i;
        eaPush(&me->sgMemberList, &stats[size_t(i)]);
    }
    stats[149].dbId = me->dbId;
    stats[149].rank = kSupergroupRanks - 1;
    eaPush(&me->sgMemberList, &stats[149]);
    EXPECT_EQ(entMenuRowVisible("CMInviteSupergroupString"), CM_HIDDEN);  // 150 members
    for (const ActionListEntry& entry : entActionList(kActionsListed)->entries)
        if (!strcmp(entry.label, "InviteSupergroupString")) {
            EXPECT_EQ(entry.visible(entry.visibleData), CM_HIDDEN);
        }
    // The first pop takes the player's own entry and the second takes one of the others. Pushing
    // the player back leaves 150 - 2 + 1 = 149, one place free, with the player's rank still
    // listed.
    eaPop(&me->sgMemberList);
    eaPop(&me->sgMemberList);
    eaPush(&me->sgMemberList, &stats[149]);
    EXPECT_EQ(entMenuRowVisible("CMInviteSupergroupString"), CM_AVAILABLE);
    // The listed player's list follows the menu's rule (it is not greyed for ever).
    const ActionListEntry* listed = nullptr;
    for (const ActionListEntry& entry : entActionList(kActionsListed)->entries)
        if (!strcmp(entry.label, "InviteSupergroupString")) listed = &entry;
    // Stops the test if the label is gone, since the next line follows the pointer.
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->visible(listed->visibleData), CM_AVAILABLE);
    entMenuRowRun("CMInviteSupergroupString");
    EXPECT_EQ(lines, (std::vector<std::string>{"sgi \"Roreduzaro\""}));
    // Only the pointer array is given up here; the entries belong to the stats vector, which frees
    // them when the test ends.
    eaDestroy(&me->sgMemberList);
    sgroup_Free(me->supergroup);
    me->supergroup = nullptr;
    me->supergroupId = 0;
}

// The hooks make the target a global friend, so the remove row shows in place of the add row.
// Running it only opens a question, and the command waits for the answer.
TEST_F(EntMenus, RemovingAGlobalFriendAsksFirst) {
    EntMenuHooks h;
    h.chatLoggedIn = [] { return true; };
    h.isGlobalFriend = [](const char* name, bool) { return !strcmp(name, "Roreduzaro"); };
    entMenuSetHooks(h);
    targetSetEntity(player(30, 900, "Roreduzaro"));
    EXPECT_EQ(entMenuRowVisible("CMAddGlobalFriendString"), CM_HIDDEN);
    ASSERT_EQ(entMenuRowVisible("CMRemoveGlobalFriendString"), CM_AVAILABLE);
    entMenuRowRun("CMRemoveGlobalFriendString");
    EXPECT_TRUE(lines.empty());
    // A no sends nothing and uses up the question, so the row has to be run a second time before a
    // yes can send the line.
    dialogAnswerYesNo(false);
    EXPECT_TRUE(lines.empty());
    entMenuRowRun("CMRemoveGlobalFriendString");
    dialogAnswerYesNo(true);
    EXPECT_EQ(lines, (std::vector<std::string>{"gunfriend \"Roreduzaro\""}));
}

// The kind alone doesn't settle the menu: a flag turns a critter into a talker, and the pet hooks
// override the critter's menu. A kind without a menu gives -1, the same as null.
TEST_F(EntMenus, EachKindOpensItsMenu) {
    Entity* npc = place(1, 0, 0, 40, kEntKindNpc);
    Entity* talker = place(1, 0, 0, 41, kEntKindCritter);
    talker->entFlags |= kEntFlagPseudoNpc;
    Entity* critter = place(1, 0, 0, 42, kEntKindCritter);
    Entity* object = place(1, 0, 0, 43, kEntKindByTypeName);
    Entity* other = place(1, 0, 0, 44, kEntKindCharacter);
    EXPECT_EQ(entContextMenuFor(npc), kMenuNpc);
    EXPECT_EQ(entContextMenuFor(talker), kMenuNpc);
    EXPECT_EQ(entContextMenuFor(critter), kMenuCritter);
    EXPECT_EQ(entContextMenuFor(object), kMenuObject);
    EXPECT_EQ(entContextMenuFor(player(45, 901, "Umbaresi")), kMenuPlayer);
    EXPECT_EQ(entContextMenuFor(other), -1);
    EXPECT_EQ(entContextMenuFor(nullptr), -1);

    EntMenuHooks h;
    // Server id 42 is the critter that opened kMenuCritter a few lines up. Nothing but the hooks
    // has changed, so the pet test comes ahead of the critter's own menu.
    h.isPet = [](Entity* e) { return e->serverId == 42; };
    h.petCommandable = [](Entity*) { return false; };
    entMenuSetHooks(h);
    EXPECT_EQ(entContextMenuFor(critter), kMenuPetDismiss);
    // It opens at the mouse with the pet as its data.
    contextMenuResetForTests();
    // The mouse is put away from the corner so that the checks for a position above zero mean
    // something.
    hudtest::mouseFrame(300, 200);
    entContextMenuOpen(critter);
    ASSERT_EQ(contextMenu_openMenu(), entContextMenu(kMenuPetDismiss));
    // The data must be the very entity clicked, since the pointers are compared.
    EXPECT_EQ(contextMenu_openMenu()->data, critter);
    EXPECT_GT(contextMenu_openMenu()->x, 0);
    EXPECT_GT(contextMenu_openMenu()->y, 0);
    contextMenuResetForTests();
    h.petCommandable = [](Entity*) { return true; };
    entMenuSetHooks(h);
    // A pet that takes commands gives kEntMenuCount, which is neither a menu of the table nor the
    // -1 for no menu, so a caller has to handle it apart.
    EXPECT_EQ(entContextMenuFor(critter), kEntMenuCount);
}

// The counts and places are fixed on purpose: adding, dropping or moving a row means changing the
// numbers here too.
TEST_F(EntMenus, MenusAndListsAreBuiltOnceInOrder) {
    entContextMenusBuild();
    ContextMenu* menu = entContextMenu(kMenuPlayer);
    // Kept for the comparison at the end. A second build that added its rows again would give 76
    // elements instead of 38.
    const size_t rows = menu->elements.size();
    EXPECT_EQ(rows, 38u);  // 37 rows and the channel sub-menu
    EXPECT_EQ(menu->elements.front()->text, "CMTradeString");
    EXPECT_EQ(entActionList(kActionsPlayer)->entries.size(), 37u);
    EXPECT_STREQ(entActionList(kActionsPlayer)->entries[6].label, "AdFriendString");
    EXPECT_EQ(entActionList(kActionsListed)->entries.size(), 22u);
    EXPECT_EQ(entActionList(kActionsOffline)->entries.size(), 4u);
    // The listed list offers both invites as usable, its pact row after the demotion.
    const auto& listed = entActionList(kActionsListed)->entries;
    // This test sets no target, team or league, so the two invites must be usable in this list
    // without any of them.
    for (const ActionListEntry& entry : listed)
        if (!strcmp(entry.label, "InviteTeamString") || !strcmp(entry.label, "InviteLeagueString")) {
            EXPECT_EQ(entry.visible(entry.visibleData), CM_AVAILABLE) << entry.label;
        }
    // Stopping one short of the end keeps the look at the following entry inside the list.
    for (size_t i = 0; i + 1 < listed.size(); ++i)
        if (!strcmp(listed[i].label, "DemoteString")) {
            EXPECT_STREQ(listed[i + 1].label, "InviteLevelingpactString");
        }
    entContextMenusBuild();
    EXPECT_EQ(entContextMenu(kMenuPlayer)->elements.size(), rows);
}

// With an entity the list follows its kind. Without one the selection decides: a friend who is
// offline gets the short list, anyone else the listed player's.
TEST_F(EntMenus, ActionsWindowListByTargetAndOfflineFriends) {
    targetSetEntity(place(1, 0, 0, 40, kEntKindNpc));
    EXPECT_EQ(entActionListFor(targetSelection().target), entActionList(kActionsNpc));
    targetClear();
    // Selected by name and id, with no entity in view. An id that isn't among the friends doesn't
    // count as offline, because nothing is known about it.
    targetSetById("Roreduzaro", 900);
    EXPECT_FALSE(targetIsOffline());
    EXPECT_EQ(entActionListFor(nullptr), entActionList(kActionsListed));
    ASSERT_NE(me->friends, nullptr);
    // The braces zero the entry, so online starts at 0 and adding the friend is enough to make the
    // target offline.
    FriendEntry f{};
    f.dbId = 900;
    me->friends->list.entries.push_back(f);
    EXPECT_TRUE(targetIsOffline());
    EXPECT_EQ(entActionListFor(nullptr), entActionList(kActionsOffline));
    me->friends->list.entries[0].online = 1;
    EXPECT_FALSE(targetIsOffline());
    me->friends->list.entries.clear();
}

}  // namespace
