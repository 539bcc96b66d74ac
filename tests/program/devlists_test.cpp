// The developers' inventory lists through the console commands and the program's installs:
// the definitions, the player's salvage and recipes, an enhancement of the inventory with its
// power-up slots, and the invention in progress.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cmdparse.h"
#include "bases/recipe.h"
#include "character/boost.h"
#include "character/character.h"
#include "character/genericinv.h"
#include "character/invention.h"
#include "character/powerdefs.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "file/conprint.h"
#include "program.h"
#include "consolelines.h"

namespace {

using namespace clienttest;

// Plants definitions, items and enhancements directly in the global lists and on the player's
// character, then runs a listing command and compares the printed lines. The fixture enters the
// game with access level 9 and captures the console; each run clears the capture first, so a
// result holds one command's output. Most planted objects are locals of the test, so every test
// takes its pointers out again before TearDown leaves the game.
class DevLists : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        me_ = enterGame(server, {.accessLevel = 9});  // developers' commands
        ASSERT_NE(me_, nullptr);
        ASSERT_NE(me_->pchar, nullptr);
        captureConsole();
    }
    void TearDown() override {
        releaseConsole();
        leave();
        Program::TearDown();
    }
    // Returns a copy of the captured lines, so a result kept by a test survives later runs; the
    // enhancement test compares its first listing with one printed four commands later.
    static std::vector<std::string> run(const char* command) {
        console().clear();
        cmdParse(command, 0, 0);
        return console();
    }
    maptest::MapServer server;
    Entity* me_ = nullptr;
};

TEST_F(DevLists, DefinitionsAndThePlayersInventoriesArePrinted) {
    Salvage veraviri{};
    veraviri.id = 4;
    veraviri.pchName = "S_Veraviri";
    veraviri.pchDisplayName = "VeraviriName";
    veraviri.challengePoints = 12;
    Salvage kesuno{};
    kesuno.id = 9;
    kesuno.pchName = "S_Kesuno";
    eaPush(&g_SalvageDefs.ppSalvage, &veraviri);
    eaPush(&g_SalvageDefs.ppSalvage, &kesuno);
    DetailRecipe recipe{};
    recipe.id = 31;
    recipe.pchName = "R_Zuvari";
    eaPush(&g_DetailRecipeSet.ppRecipes, &recipe);

    // The inventory gets two salvage entries, but the one with a null item and amount 0 is not
    // listed: ls_salvage prints "num items: 1" and a single line.
    GenericInvItem held{&veraviri, 3}, empty{nullptr, 0}, known{&recipe, 2};
    Character* c = me_->pchar;
    eaPush(&c->salvageInv, &held);
    eaPush(&c->salvageInv, &empty);
    eaPush(&c->recipeInv, &known);

    EXPECT_EQ(run("ls_salvagedefs"), (std::vector<std::string>{"4:S_Veraviri;", "9:S_Kesuno;"}));
    EXPECT_EQ(run("ls_recipedefs"), (std::vector<std::string>{"31:R_Zuvari;"}));
    EXPECT_EQ(run("ls_salvage"), (std::vector<std::string>{
                                     "num items: 1", "    4;S_Veraviri;amount=3;chal_pts=12;disp_name=VeraviriName"}));
    const std::vector<std::string> recipes = run("ls_recipe");
    ASSERT_EQ(recipes.size(), 3u);
    EXPECT_EQ(recipes[0], "Inventory Items: ----------------------------------------");
    EXPECT_EQ(recipes[1], "  R_Zuvari: 2");
    EXPECT_EQ(run("ls_detail").size(), 2u) << "only the frame without base details";

    // These arrays hold the addresses of the locals above, so they have to go while those objects
    // still exist.
    eaDestroy(&c->salvageInv);
    eaDestroy(&c->recipeInv);
    eaDestroy(&g_SalvageDefs.ppSalvage);
    eaDestroy(&g_DetailRecipeSet.ppRecipes);
}

TEST_F(DevLists, AnEnhancementShowsItsValuesAndPowerUpSlots) {
    BasePower base{};
    base.pchName = "Veraviri_Accuracy";
    const float vars[4] = {1, 2, 0.5f, 0};
    // The last value of each part decides its mark in the listing: 1 prints as <*> and 0 as < >.
    BoostComponent parts[2] = {{1, "S_Veraviri", 1}, {1, "S_Kesuno", 0}};
    Character* c = me_->pchar;
    // The slot has to be empty, because the next line overwrites the pointer and the end of the
    // test sets it to null.
    ASSERT_EQ(c->boosts[5], nullptr);
    c->boosts[5] = boost_Create(&base, 5, nullptr, 9, 0, vars, 4, parts, 2);

    const std::vector<std::string> lines = run("ls_boost 5");
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "5: Veraviri_Accuracy 1.000000,2.000000,0.500000,0.000000");
    EXPECT_EQ(lines[1], "powerup slots:");
    EXPECT_EQ(lines[2], "0: <*> kRewardItemType_Salvage S_Veraviri");
    EXPECT_EQ(lines[3], "1: < > kRewardItemType_Salvage S_Kesuno");
    // Slot 6 exists but holds nothing, while 70 is outside the accepted range, so the two get
    // different messages.
    EXPECT_EQ(run("ls_boost 6"), (std::vector<std::string>{"NULL boost at 6"}));
    EXPECT_EQ(run("ls_boost 70"), (std::vector<std::string>{"invalid id 70"}));

    // Without an invention, and with the same enhancement being invented.
    EXPECT_EQ(run("ls_invent"), (std::vector<std::string>{"no invention."}));
    c->invention = invention_Create();
    c->invention->state = kInventionState_Invent;
    c->invention->inventorySlot = 5;
    const std::vector<std::string> invent = run("ls_invent");
    // One line for the state, the same twelve lines that "ls_boost 5" printed, because
    // inventorySlot is 5, and then one for each invention slot.
    ASSERT_EQ(invent.size(), 1u + 12u + kInventionSlots);
    EXPECT_EQ(invent[0], std::string("invention state is '") + invention_StateName(kInventionState_Invent) + "'");
    EXPECT_EQ(invent[1], lines[0]);
    // Both objects are destroyed and their pointers nulled here, so the character carries no stale
    // pointer when TearDown leaves the game.
    invention_Destroy(c->invention);
    c->invention = nullptr;
    boost_Destroy(c->boosts[5]);
    c->boosts[5] = nullptr;
}

}  // namespace
