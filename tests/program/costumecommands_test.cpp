// The costume and recipe console commands through the program's installs: "cc" switches the
// player's costume slot and forwards the line, refusing a second switch inside thirty seconds and
// a slot the player does not have; "cc_e" forwards after the same checks without switching; and
// the developers' "base_recipe_craft" of an unknown recipe says it cannot invent it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cmdparse.h"
#include "app/startup.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "file/conprint.h"
#include "program.h"
#include "consolelines.h"
#include "system/timing.h"

namespace {

using clienttest::captureConsole;
using clienttest::console;
using clienttest::releaseConsole;

class CostumeCommands : public clienttest::Program {
protected:
    maptest::MapServer server;
    size_t seen = 0;
    Entity* self = nullptr;

    void SetUp() override {
        Program::SetUp();
        self = enterGame(server);
        ASSERT_NE(self, nullptr);
        ASSERT_NE(self->pl, nullptr);
        linesSince(server, seen);  // what entering the game sent
        captureConsole();
    }
    void TearDown() override {
        releaseConsole();
        leave();
        Program::TearDown();
    }
    // The command lines the map server received since the last look.
    std::vector<std::string> sent() {
        frame(server);
        return linesSince(server, seen);
    }
};

TEST_F(CostumeCommands, TheSlotCommandSwitchesForwardsAndThenWaitsThirtySeconds) {
    // The waits below are set back from the process clock's seconds, which wrap now and then.
    if (timerCpuSeconds() <= 60) GTEST_SKIP() << "the process clock has just wrapped";
    EntPlayer* pl = self->pl;
    pl->numCostumes = 3;
    pl->curCostume = pl->curCostumeShown = 0;
    pl->lastCostumeChange = 0;
    pl->costumeChangeBlocked = 0;
    self->accessLevel = 0;

    cmdParse("cc 1", 0, 0);
    EXPECT_EQ(pl->curCostume, 1);
    EXPECT_EQ(sent(), std::vector<std::string>{"cc 1"});

    const struct {
        const char* line;
        uint32_t changedAgo;  // seconds since the last switch
        int slotAfter;
        bool forwarded;
    } cases[] = {
        {"cc 2", 29, 1, false},         // one second left of the wait
        {"cc 2", 30, 2, true},          // the wait is over
        {"cc 3", 60, 2, false},         // the player has three slots
        {"cc 2", 1, 2, true},           // the current slot: nothing to wait for
        {"cc_e 0 flex", 29, 2, false},  // the emote form waits as well
        {"cc_e 0 flex", 31, 2, true},   // and then only forwards
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " after " + std::to_string(c.changedAgo) + "s");
        pl->lastCostumeChange = timerCpuSeconds() - c.changedAgo;
        cmdParse(c.line, 0, 0);
        EXPECT_EQ(pl->curCostume, c.slotAfter);
        const std::vector<std::string> lines = sent();
        EXPECT_EQ(lines, c.forwarded ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    }

    // A developer switches without waiting; a blocked change is refused for everyone.
    self->accessLevel = 9;
    pl->lastCostumeChange = timerCpuSeconds();
    cmdParse("cc 0", 0, 0);
    EXPECT_EQ(pl->curCostume, 0);
    EXPECT_EQ(sent(), std::vector<std::string>{"cc 0"});
    pl->costumeChangeBlocked = 1;
    cmdParse("cc 1", 0, 0);
    EXPECT_EQ(pl->curCostume, 0);
    EXPECT_TRUE(sent().empty());
    pl->costumeChangeBlocked = 0;
    self->accessLevel = 0;
}

TEST_F(CostumeCommands, CraftingAnUnknownRecipeSaysItCannotInventIt) {
    const int level = g_startupAccessLevel;
    const int playerLevel = self->accessLevel;
    g_startupAccessLevel = self->accessLevel = 9;
    cmdParse("base_recipe_craft Zelvon_Forge", 0, 0);
    g_startupAccessLevel = level;
    self->accessLevel = playerLevel;
    bool said = false;
    for (const std::string& line : console()) said = said || line == "can't invent 'Zelvon_Forge'";
    EXPECT_TRUE(said);
    EXPECT_TRUE(sent().empty()) << "nothing was asked of the map server";
}

}  // namespace
