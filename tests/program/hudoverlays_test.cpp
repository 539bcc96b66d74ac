// The entity menus and the overlays through the program's installs: the world's right click
// opens the menu of the clicked entity's kind, the graphics frame's entity step ages the chat
// bubbles (a third one drops the oldest), the chat entry starts a tell in chat's input line, and
// the frame loop's neighbourhood step runs.
#include <gtest/gtest.h>

#include "core/earray.h"
#include "costume/npcdef.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "graphics/gfxframe.h"
#include "hud/contextmenus.h"
#include "hud/plates.h"
#include "hud/targeting.h"
#include "hud/waypoints.h"
#include "entity/teamup.h"
#include "protocol/groups.h"
#include "movement/floaters.h"
#include "program.h"
#include "social/chatinput.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uiworldclick.h"
#include "world/worldreceive.h"

namespace {

class HudOverlays : public clienttest::Program {
protected:
    void SetUp() override {
        Program::SetUp();
        entResetForTests();
        floatersResetForTests();
        contextMenuResetForTests();
        me = enterGame(server);
        ASSERT_NE(me, nullptr);
    }
    void TearDown() override {
        contextMenuResetForTests();
        floatersResetForTests();
        leave();
        Program::TearDown();
    }
    Entity* make(int serverId, int kind) {
        Entity* e = entCreate();
        entTypes[e->slot].kind = kind;
        e->serverId = serverId;
        entFromServerId[serverId] = e;
        return e;
    }
    maptest::MapServer server;
    Entity* me = nullptr;
};

TEST_F(HudOverlays, TheWorldsRightClickOpensTheMenuOfTheEntitysKind) {
    ASSERT_NE(worldClickHooks().contextMenuOpen, nullptr);
    Entity* npc = make(20, 1);
    Entity* critter = make(21, kEntKindCritter);
    Entity* talker = make(22, kEntKindCritter);
    talker->entFlags |= kEntFlagPseudoNpc;
    struct Case {
        Entity* e;
        int menu;
    } cases[] = {{npc, kMenuNpc}, {critter, kMenuCritter}, {talker, kMenuNpc}, {me, kMenuPlayer}};
    for (const Case& c : cases) {
        contextMenuResetForTests();
        worldClickHooks().contextMenuOpen(c.e);
        EXPECT_EQ(contextMenu_openMenu(), entContextMenu(c.menu)) << c.menu;
    }
    contextMenuResetForTests();
    worldClickHooks().contextMenuOpen(make(23, kEntKindCharacter));
    EXPECT_FALSE(contextMenu_isOpen());
    // A player whose state mode empties the bars opens only players' menus.
    me->stateMode = 2;
    worldClickHooks().contextMenuOpen(npc);
    EXPECT_FALSE(contextMenu_isOpen());
    worldClickHooks().contextMenuOpen(me);
    EXPECT_EQ(contextMenu_openMenu(), entContextMenu(kMenuPlayer));
    me->stateMode = 0;
}

// The chat entry of a player's menu opens the chat input on a tell to that player, by name, or
// by handle when only the handle is known.
TEST_F(HudOverlays, TheChatEntryStartsATellInTheChatInput) {
    Entity* other = make(24, kEntKindPlayer);
    std::snprintf(other->name, sizeof other->name, "%s", "Roreduzaro");
    targetSetEntity(other);
    entMenuRowRun("CMChatString");
    EXPECT_EQ(chatInputText(), "/t Roreduzaro, ");
    targetClear();
    targetSetHandle("Umbaresi");
    entMenuRowRun("CMChatString");
    EXPECT_EQ(chatInputText(), "/t @Umbaresi, ");
    targetClear();
    chatInputSetText("");
}

// The event queue tells the menus whether the map is an event instance (an end-game raid map):
// only there is the vote kick offered.
TEST_F(HudOverlays, TheVoteKickShowsOnlyOnAnEventInstanceMap) {
    const int kept = worldMapState().mapType;
    for (const auto& [type, state] : {std::pair{2, CM_AVAILABLE}, std::pair{0, CM_HIDDEN}, std::pair{1, CM_HIDDEN}}) {
        worldMapState().mapType = type;
        EXPECT_EQ(entMenuRowVisible("TUTVoteKickRequest"), state) << type;
    }
    worldMapState().mapType = kept;
}

// A team-mate on this map gets the compass's waypoint from the menu's row.
TEST_F(HudOverlays, TheWaypointEntrySetsTheCompassOnATeamMate) {
    Entity* mate = make(25, kEntKindPlayer);
    mate->dbId = 77;
    entTrackDbId(mate);
    me->teamId = 3;
    me->teamup = teamup_Create();
    me->teamup->leaderId = kOwnDbId;
    me->teamup->memberCount = 2;
    me->teamup->memberIds[0] = kOwnDbId;
    me->teamup->memberIds[1] = 77;
    me->teamup->memberOnMap[1] = 1;
    std::snprintf(me->teamup->memberNames[1], sizeof me->teamup->memberNames[1], "%s", "Umbaresi");
    targetSetEntity(mate);
    compassClearDestination(&compassDestination());
    ASSERT_EQ(entMenuRowVisible("CMSetWayPoint"), CM_AVAILABLE);
    entMenuRowRun("CMSetWayPoint");
    EXPECT_TRUE(compassDestination().active);
    EXPECT_STREQ(compassDestination().name, "Umbaresi");
    compassClearDestination(&compassDestination());
    targetClear();
    teamup_Free(me->teamup);
    me->teamup = nullptr;
}

// A nameless NPC shows its definition's display name.
TEST_F(HudOverlays, ANamelessNpcIsNamedByItsDefinition) {
    NPCDef guard{};
    guard.name = "Veraviri_Guard";
    guard.displayName = "VeraviriGuardName";
    NPCDef** kept = g_NPCDefList.npcDefs;
    g_NPCDefList.npcDefs = nullptr;
    eaPush(&g_NPCDefList.npcDefs, &guard);
    eaPush(&g_NPCDefList.npcDefs, &guard);
    Entity* npc = make(26, 1);  // an NPC
    npc->npcIndex = 1;
    EXPECT_STREQ(entShownName(npc), "VeraviriGuardName");
    eaDestroy(&g_NPCDefList.npcDefs);
    g_NPCDefList.npcDefs = kept;
}

TEST_F(HudOverlays, TheFramesEntityStepKeepsTheTwoNewestBubbles) {
    ASSERT_NE(gfxUpperHooks().drawStuffOnEntities, nullptr);
    Entity* talker = make(30, kEntKindPlayer);
    const uint32_t c[3] = {0x000000FFu, 0xFFFFFFFFu, 0x000000FFu};
    for (const char* text : {"one", "two", "three"}) entAddFloater(30, text, c, 1, 300, 0, 1, nullptr);
    gfxUpperHooks().drawStuffOnEntities();
    const EntFloaters* f = entFloaters(talker);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->count, 2);
    EXPECT_STREQ(f->list[0].text, "two");
    EXPECT_STREQ(f->list[1].text, "three");
}

TEST_F(HudOverlays, TheFrameLoopsNeighbourhoodStepIsTheBanners) {
    svcHud().showNeighborhoodName();  // no neighbourhood volume here: nothing shows
    EXPECT_EQ(neighborhoodBannerTimer(), 0);
    // The sound of a neighbourhood reaches the sound system.
    EXPECT_NE(plateHooks().playSound, nullptr);
}

}  // namespace
