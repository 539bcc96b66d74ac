// Invented crafting data for the recipe, storage and auction tests: a workshop, a forge of
// kind "empowerment", three bins and an auxiliary item; salvage of both kinds; recipes read from
// text and indexed as the loader does; and a player entity with its own character, salvage
// and supergroup.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/recipe.h"
#include "character/character.h"
#include "character/chareval.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/rewardtoken.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/stringcache.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/supergroup.h"
#include "protocol/groups.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace recipekit {

// CraftKit::SetUp parses this text into g_DetailDict. Storage tests lean on its details:
// SalvageBin_Vorik writes its limit as _MAX=-5, which counts as 5, and BigBin_Vorik puts _MAX
// before its names, so a limit may stand anywhere among the parameters. Bench_Vorik takes one
// Lamp_Vorik.
inline constexpr char kDetails[] = R"(
Detail Bench_Vorik
{
	Category Workshop
	DisplayTabName Benches
	Function Workshop
	FunctionParams Fine
	AuxAllowed Lamp_Vorik
	MaxAuxAllowed 1
}
Detail Forge_Vorik
{
	Category Empowerment
}
Detail Chair_Vorik
{
	Category Furniture
}
Detail SalvageBin_Vorik
{
	Category Storage
	Function StorageSalvage
	AccessPermissions
	FunctionParams Salvage_*
	FunctionParams _MAX=-5
}
Detail BigBin_Vorik
{
	Category Storage
	Function StorageSalvage
	AccessPermissions
	FunctionParams _MAX=10
	FunctionParams Veraviri_Gear
	FunctionParams Veraviri_Coil
}
Detail InspBin_Vorik
{
	Category Storage
	Function StorageInspiration
	AccessPermissions
	FunctionParams *
}
Detail Lamp_Vorik
{
	Category Decor
	Function AuxSpot
}
)";

// Default text for loadRecipes. Its names must match kDetails and the salvage defined in SetUp. In
// Gizmo_Bench the Requires expression is postfix: both operands come before eq.
inline constexpr char kRecipes[] = R"(
DetailRecipe Widget_25
{
	DisplayTabName Gadgets
	Level 25
	Type Drop
	Salvage 2 Veraviri_Gear
	Salvage 1 Veraviri_Coil
	CreationCost 1001
	Enhancement Boosts.Crafted_Veraviri.Veraviri_Lens
	Flags NoTrade
}
DetailRecipe Widget_40
{
	DisplayTabName Gadgets
	Level 40
	Type Drop
	Enhancement Boosts.Crafted_Veraviri.Veraviri_Lens
}
DetailRecipe Widget_A
{
	Level 10
	Workshop Bench_Vorik
	Requires 1
}
DetailRecipe Gizmo_Bench
{
	Workshop Bench_Vorik
	Requires name detail> Bench_Vorik eq
}
DetailRecipe Gizmo_Prestige
{
	AdditionalComponents prestige 500
}
DetailRecipe Gizmo_Sealed
{
	Workshop Bench_Vorik
	Type Drop
}
DetailRecipe Gizmo_Memory
{
	Type Memorized
	Requires 1
}
)";

inline Salvage g_gear{}, g_coil{}, g_sprocket{}, g_coupon{};

// Starts from a blank Salvage, so a flag changed by one test is gone in the next. Only the name
// pointer is kept, so the string must outlive the definition. The dictionary is not indexed here;
// the caller does that after the last push.
inline void defineSalvage(Salvage* s, const char* name, int type, uint32_t flags) {
    *s = Salvage{};
    s->pchName = s->pchDisplayName = name;
    s->type = type;
    s->flags = flags;
    eaPush(&g_SalvageDefs.ppSalvage, s);
    // The cast relies on Salvage beginning with the same fields as ItemDefHeader.
    eaPush(&g_SalvageDict.ppDefs, reinterpret_cast<ItemDefHeader*>(s));
}

// A derived fixture that overrides TearDown must release its own items first and call this one
// last, since the details they point to are cleared here.
class CraftKit : public ::testing::Test {
protected:
    // Runs once for each suite built on this fixture, not once per test, and TearDown does not
    // undo it.
    static void SetUpTestSuite() { chareval_Init(); }

    void SetUp() override {
        stringCacheInit(kStringCacheDefaultSize);
        defineSalvage(&g_gear, "Veraviri_Gear", 1, 0);
        defineSalvage(&g_coil, "Veraviri_Coil", 1, 0);
        defineSalvage(&g_sprocket, "Salvage_Sprocket", 0, kSalvageFlag_NoTrade);
        defineSalvage(&g_coupon, kRecipeCouponSalvage, 0, 0);
        itemDict_BuildIndex(&g_SalvageDict, nullptr, false);
        ASSERT_TRUE(ParserReadText(kDetails, ParseDetailDict, &g_DetailDict));
        me = entCreate();
        entInitPlayerVars(kEntKindPlayer, me);
        c = me->pchar;
        c->entity = me;
        c->salvageCapacity = 50;
        me->dbId = 77;
        // This state outlives a test, so it is reset before each one.
        recipePlayerState() = {};
    }
    void TearDown() override {
        // Must come before entFree, because it writes through me.
        leaveSupergroup();
        entFree(me);
        detailRecipesClear();
        baseDefsClear();
        // Frees the pointer array only; the salvage objects are globals.
        eaDestroy(&g_SalvageDefs.ppSalvage);
        itemDict_Clear(&g_SalvageDict);
        eaDestroy(&g_SalvageDict.ppDefs);
    }

    // The result is that of the indexing alone; a parse failure is reported through EXPECT and
    // indexing still runs.
    bool loadRecipes(const char* text = kRecipes) {
        EXPECT_TRUE(ParserReadText(text, ParseDetailRecipeSet, &g_DetailRecipeSet));
        return detailRecipesIndex(&g_DetailRecipeSet);
    }
    void hold(const Salvage* s, int amount) {
        genericinv_SetItem(genericinv_FindSlot(c->salvageInv, s), &c->salvageInv, c, kInventoryType_Salvage, s,
                           amount, "test");
    }
    // A member of rank 0 whose rank holds every permission or none.
    Supergroup* joinSupergroup(bool permitted, int prestige = 0) {
        // Call leaveSupergroup before joining again: sg is overwritten here, and the previous
        // group could no longer be freed.
        sg = sgroup_Create();
        sg->prestige = prestige;
        sg->type = me->pl->playerType;  // the player's own side
        sg->ranks[0].permissions = permitted ? ~0u : 0u;
        member.dbId = me->dbId;
        member.rank = 0;
        // The roster points at the fixture's own member, so only the array is destroyed on
        // leaving.
        eaPush(&sg->roster, &member);
        me->supergroup = sg;
        me->supergroupId = 9;
        return sg;
    }
    // Does nothing without a group, so TearDown can call it whether or not the test joined or has
    // already left.
    void leaveSupergroup() {
        if (!sg) return;
        eaDestroy(&sg->roster);
        for (int i = 0; i < eaSize(&sg->tokens); ++i) rewardtoken_Destroy(sg->tokens[i]);
        eaDestroy(&sg->tokens);
        sgroup_Free(sg);
        sg = nullptr;
        me->supergroup = nullptr;
        me->supergroupId = 0;
    }
    // The item is zeroed, belongs to no room and must be released by the caller with std::free.
    RoomDetail* newItem(const char* detail) {
        auto* item = static_cast<RoomDetail*>(std::calloc(1, sizeof(RoomDetail)));
        item->info = detailFind(detail);
        return item;
    }

    Entity* me = nullptr;
    Character* c = nullptr;
    Supergroup* sg = nullptr;
    SupergroupMemberInfo member{};
};

}  // namespace recipekit
