// Giving and the economy's installs through the program: an inspiration dropped on another
// player reaches the map server as command 92 and leaves the tray at once, an untradeable one
// stays, and an enhancement's display record goes with its Boost through the characters' hook.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "character/boost.h"
#include "character/character.h"
#include "character/inspiration.h"
#include "character/powerdefs.h"
#include "economy/uienhancement.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/tray.h"
#include "hud/hudhooks.h"
#include "program.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"
#include "ui/uimenu.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uiworldclick.h"

namespace {

using namespace clienttest;

class GiftWiring : public Program {
protected:
    maptest::MapServer server;

    void TearDown() override {
        if (me && me->pchar) {
            character_Destroy(me->pchar);
            character_Free(me->pchar);
            me->pchar = nullptr;
        }
        leave();
        Program::TearDown();
    }
    void enter() {
        me = enterGame(server);
        ASSERT_NE(me, nullptr);
        menuSetGame();
        me->pchar = character_Alloc();
        me->pchar->entity = me;
        me->pchar->inspirationCols = 2;
        me->pchar->inspirationRows = 2;
        received();
    }
    std::vector<maptest::ClientCommand> received() {
        for (int i = 0; i < 8; ++i) Program::frame(server);
        std::vector<maptest::ClientCommand> out;
        for (size_t i = seen; i < server.inputs.size(); ++i)
            for (const auto& c : server.inputs[i].commands)
                if (c.id == CLIENTINP_GIFTSEND) out.push_back(c);
        seen = server.inputs.size();
        return out;
    }
    // The world click's gift of a dragged inspiration at (column, row) to the entity.
    static void drop(int column, int row, int serverId) {
        TrayObj obj{};
        obj.type = kTrayInspiration;
        obj.iset = column;
        obj.ipow = row;
        TrayDrag drag{};
        drag.type = kTrayInspiration;
        drag.object = &obj;
        ASSERT_NE(worldClickHooks().gift, nullptr);
        worldClickHooks().gift(&drag, serverId);
    }

    Entity* me = nullptr;
    size_t seen = 0;
};

TEST_F(GiftWiring, ADroppedInspirationLeavesAtOnceAndReachesTheServer) {
    enter();
    BasePower sunrise{};
    sunrise.pchName = sunrise.pchDisplayName = "Veraviri_Sunrise";
    sunrise.eType = kPowerType_Inspiration;
    sunrise.bBoostTradeable = 1;
    BasePower bound = sunrise;
    bound.bBoostTradeable = 0;
    const int cell = character_FindInspiration(me->pchar, &sunrise);  // column 0, row 0
    ASSERT_EQ(cell, 0);
    me->pchar->inspirations[1] = &bound;  // column 0, row 1

    drop(0, 0, 77);
    EXPECT_EQ(me->pchar->inspirations[0], nullptr);  // before the server answers
    drop(0, 1, 77);
    EXPECT_EQ(me->pchar->inspirations[1], &bound);  // untradeable: it stays
    const auto sent = received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].values, (std::vector<uint32_t>{77, 2, 0, 0}));
}

TEST_F(GiftWiring, ThePetWindowsDropAndThePowersWindowsMenuGiveThroughTheGiftCode) {
    enter();
    BasePower sunrise{};
    sunrise.pchName = sunrise.pchDisplayName = "Veraviri_Sunrise";
    sunrise.eType = kPowerType_Inspiration;
    sunrise.bBoostTradeable = 1;
    ASSERT_EQ(character_FindInspiration(me->pchar, &sunrise), 0);
    TrayObj insp{};
    trayobj_InitInspiration(&insp, 0, 0);
    ASSERT_NE(hudHooks().giftGive, nullptr);
    hudHooks().giftGive(81, &insp);
    const auto sent = received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].values, (std::vector<uint32_t>{81, 2, 0, 0}));
    // The give-to entries: to the target and the team sub-menu, reading the object set last.
    static ContextMenu* menu = contextMenu_Create(nullptr);  // menus live for the run
    ASSERT_NE(hudHooks().giveToMenuAdd, nullptr);
    hudHooks().giveToMenuAdd(menu);
    EXPECT_EQ(menu->elements.size(), 2u);
    EXPECT_EQ(menu->elements[1]->text, "CMGiveTo");
    hudHooks().giveToObjectSet(&insp);
}

TEST_F(GiftWiring, AnEnhancementsDisplayRecordGoesWithItsBoost) {
    BasePower acc{};
    acc.pchName = acc.pchFullName = "Boosts.Veravi.Acc";
    acc.eType = kPowerType_Boost;
    Boost* b = boost_Create(&acc, 0, nullptr, 9, 0, nullptr, 0, nullptr, 0);
    ASSERT_NE(uiEnhancementCreateFromBoost(b), nullptr);
    ASSERT_NE(b->pDisplay, nullptr);
    boost_Destroy(b);  // the record is freed through the economy's install (ASan: no leak)
}

}  // namespace
