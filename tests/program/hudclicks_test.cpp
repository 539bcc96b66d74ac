// What the HUD answers the interface through the program's installs: a button dragged out of a
// custom window rides the trays' drag as a macro (the drag the world clicks, and so the custom
// windows' own drop, see), and the world click's foe test.
#include <gtest/gtest.h>

#include <cstring>

#include "character/character.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/tray.h"
#include "hud/traywindow.h"
#include "program.h"
#include "ui/uicustomwindow.h"
#include "widgets/uiworldclick.h"

namespace {

TEST(CustomMacroDrag, AButtonLiftedFromACustomWindowIsTheTraysDraggedMacro) {
    clienttest::installProgram();
    ASSERT_NE(customWindowHooks().macroDragStart, nullptr);
    trayObjClearDrag();

    TrayObj macro{};
    macro.type = kTrayItemType_Macro;
    macro.scale = 1.0f;
    std::snprintf(macro.command, sizeof macro.command, "%s", "emote wave");
    std::snprintf(macro.shortName, sizeof macro.shortName, "%s", "Veraviri");
    customWindowHooks().macroDragStart(&macro);

    ASSERT_TRUE(trayDrag().dragging);
    EXPECT_EQ(trayDrag().obj.type, kTrayItemType_Macro);
    EXPECT_STREQ(trayDrag().obj.command, "emote wave");
    EXPECT_STREQ(trayDrag().obj.shortName, "Veraviri");
    EXPECT_NE(trayDrag().icon, nullptr) << "the macro's own picture rides the cursor";

    TrayDrag seen{};
    ASSERT_NE(worldClickHooks().dragging, nullptr);
    ASSERT_TRUE(worldClickHooks().dragging(&seen));
    EXPECT_EQ(seen.type, kTrayMacro) << "the custom windows take the drop by this type";
    trayObjClearDrag();
    EXPECT_FALSE(trayDrag().dragging);
}

}  // namespace

namespace {

class WorldClickFoe : public clienttest::Program {
protected:
    void TearDown() override {
        leave();
        Program::TearDown();
    }
    maptest::MapServer server;
};

}  // namespace

// The world click asks the HUD whether a critter is a foe of the player (in the game, from the
// map server's update): by allegiance here.
TEST_F(WorldClickFoe, ACritterIsAFoeOnlyOfAnotherAllegiance) {
    ASSERT_NE(worldClickHooks().isFoe, nullptr);
    Entity* me = enterGame(server);
    ASSERT_NE(me, nullptr);
    ASSERT_NE(me->pchar, nullptr);
    Entity* critter = entCreate();
    critter->pchar = character_Alloc();
    critter->pchar->entity = critter;
    struct Case { int mine, theirs; bool foe; } cases[] = {{1, 2, true}, {1, 1, false}};
    for (const Case& c : cases) {
        me->pchar->allegiance = c.mine;
        critter->pchar->allegiance = c.theirs;
        EXPECT_EQ(worldClickHooks().isFoe(critter), c.foe) << c.mine << " vs " << c.theirs;
    }
    Entity* bare = entCreate();  // no character: never a foe
    EXPECT_FALSE(worldClickHooks().isFoe(bare));
    EXPECT_FALSE(worldClickHooks().isFoe(nullptr));
    character_Free(critter->pchar);
    critter->pchar = nullptr;
}
