// Supergroup rules: rank permissions and the other side's mask, storage permission, the
// default ranks, owned recipes, and the sg. and TFChallenge. words in the evaluator.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "character/charlinks.h"
#include "character/rewardtoken.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entinstall.h"
#include "entity/entity.h"
#include "entity/entlooksvc.h"
#include "entity/entplayer.h"
#include "entity/grouprecords.h"
#include "entity/supergroup.h"
#include "support/entity/entkit.h"
#include "support/entity/lookkit.h"
#include "textparser/eval.h"

using namespace enttest;

namespace {

// Checks the supergroup rules against one player built by the fixture: id 4100, in group 17, whose
// roster holds that player alone at rank 4. Tests change the rank, the sides, the access level or
// the group record in place, then ask the rule functions again. The tests of evaluator words go
// through eval, which binds the same entity, so both routes read one shared state. The entity
// state is reset before and after each test, because the entity and its services outlive a single
// test.
class SupergroupRules : public ::testing::Test {
protected:
    void SetUp() override {
        entResetForTests();
        e = entCreate();
        ASSERT_NE(e, nullptr);
        entInitPlayerVars(kEntKindPlayer, e);
        e->dbId = 4100;
        e->supergroupId = 17;
        e->supergroup = sgroup_Create();
        // The roster entry carries the entity's own dbId, which is how its rank is found. It must
        // be pushed first, since setRank rewrites entry 0.
        member(4100, 4);
        entLookInstall();
    }
    void TearDown() override { entResetForTests(); }

    void member(int dbId, int rank) {
        SupergroupMemberInfo* m = sgroupMemberInfo_Create();
        m->dbId = dbId;
        m->rank = rank;
        eaPush(&e->supergroup->roster, m);
    }
    void setRank(int rank) { e->supergroup->roster[0]->rank = rank; }
    // Runs the words with "Entity" bound to e: the one value left, a word as itself and a
    // number as its decimal text.
    std::string eval(const std::vector<const char*>& words, bool word = false) {
        // A new context for each call keeps values left by one expression out of the next.
        EvalContext* context = evalCreate();
        sgeval_RegisterOperators(context);
        tfeval_RegisterOperators(context);
        evalSetPointerVar(context, "Entity", e);
        evalExecute(context, words.data(), int(words.size()));
        std::string out;
        if (word) {
            const char* text = evalPopString(context);
            // A null text becomes an empty string, and the copy is made before the context is
            // destroyed.
            out = text ? text : "";
        } else {
            out = std::to_string(evalPopInt(context));
        }
        // A word that leaves its operand behind or pushes twice fails here, even when the value
        // popped was right.
        EXPECT_TRUE(evalStackEmpty(context));
        evalDestroy(context);
        return out;
    }

    Doubles doubles;
    LookDoubles look;
    Entity* e = nullptr;
};

TEST_F(SupergroupRules, RankPermissions) {
    Supergroup* sg = e->supergroup;
    // Bits 0 and 14 are the two the other side keeps, 1 and 5 are two it loses, and bit 2 stays
    // clear for the refusal.
    sg->ranks[4].permissions = (1u << 0) | (1u << 1) | (1u << 14) | (1u << 5);
    struct Case {
        int rank;
        int accessLevel;
        int sgType, playerType;
        int bit;
        bool expected;
    };
    // Unequal sgType and playerType put the member on the other side. In the last row rank 0
    // grants nothing and the sides differ, yet access level 3 still gives bit 2.
    const Case cases[] = {
        {4, 0, 0, 0, 1, true},    // granted
        {4, 0, 0, 0, 2, false},   // not granted
        {4, 0, 0, 0, -1, true},   // any
        {4, 0, 0, 0, 40, false},  // no such bit
        {5, 0, 0, 0, 2, true},    // ranks 5 and 6 hold everything
        {6, 0, 1, 0, 9, true},
        {4, 0, 1, 0, 0, true},    // the other side keeps alliance chat...
        {4, 0, 1, 0, 14, true},   // ...and paying rent
        {4, 0, 1, 0, 1, false},   // but nothing else
        {4, 0, 1, 0, 5, false},
        {0, 0, 1, 0, 14, false},  // and only what the rank grants
        {0, 3, 1, 0, 2, true},    // an access level overrides
    };
    // All four inputs are written for each row, so no row depends on the one before it.
    for (const Case& c : cases) {
        setRank(c.rank);
        e->accessLevel = c.accessLevel;
        sg->type = c.sgType;
        e->pl->playerType = c.playerType;
        EXPECT_EQ(sgroup_HasPermission(e, c.bit), c.expected) << c.rank << " bit " << c.bit;
    }
    // The last row left rank 0 and access level 3, which would grant any name, so the plain state
    // is restored first. The names then show that case is ignored, that an ungranted bit is
    // refused and that an unknown name gives false.
    setRank(4);
    e->accessLevel = 0;
    sg->type = 0;
    EXPECT_TRUE(sgroup_HasPermissionByName(e, "descriptstr"));
    EXPECT_FALSE(sgroup_HasPermissionByName(e, "MottoStr"));
    EXPECT_FALSE(sgroup_HasPermissionByName(e, "Flyzorvit"));
    // Not on the roster: nothing, unless an access level says otherwise.
    e->dbId = 9999;
    EXPECT_FALSE(sgroup_HasPermission(e, 0));
    e->accessLevel = 1;
    EXPECT_TRUE(sgroup_HasPermission(e, 0));
    // Not in a supergroup at all.
    e->supergroupId = 0;
    // The access level is still 1 and -1 is the loosest question, yet the answer is no: a zero
    // supergroupId is decided before either counts.
    EXPECT_FALSE(sgroup_HasPermission(e, -1));
    // Entry 21 carries number 22, so a position in the table is not a bit number; the number field
    // has to be read.
    EXPECT_EQ(kSgPermissions[21].number, 22);
}

TEST_F(SupergroupRules, StoragePermissionShiftsByRank) {
    // Adding tests bit rank and taking tests bit 16 + rank, so rank 2 uses bits 2 and 18.
    const uint32_t bits = (1u << 2) | (1u << 18);  // rank 2 may add and take
    struct Case {
        int rank;
        int amount;
        bool expected;
    };
    // Rank 1 adding looks at bit 1 and rank 3 taking at bit 19, both clear. Rank 5 passes although
    // its bit 21 is clear as well, and rank -1 is refused.
    const Case cases[] = {{2, 1, true}, {2, -1, true}, {1, 1, false}, {3, -1, false}, {5, -1, true}, {-1, 1, false}};
    for (const Case& c : cases) {
        setRank(c.rank);
        EXPECT_EQ(sgroup_HasStoragePermission(bits, e, c.amount), c.expected) << c.rank << " " << c.amount;
    }
    // An absent member reads the bits unshifted.
    e->dbId = 1;
    // With no shift, an amount of 1 tests bit 0, which is the one bit set here.
    EXPECT_TRUE(sgroup_HasStoragePermission(1u, e, 1));
}

TEST_F(SupergroupRules, DefaultRankPermissions) {
    Supergroup* sg = e->supergroup;
    sgroup_SetDefaultRankPermissions(sg);
    // The sets grow with rank: bit 0, then bits 0 to 2, then 0 to 6. Rank 3 adds 8, 9, 18 and 21,
    // and rank 4 starts out equal to it.
    EXPECT_EQ(sg->ranks[0].permissions, 0x1u);
    EXPECT_EQ(sg->ranks[1].permissions, 0x7u);
    EXPECT_EQ(sg->ranks[2].permissions, 0x7fu);
    EXPECT_EQ(sg->ranks[3].permissions, 0x7fu | (1u << 8) | (1u << 9) | (1u << 18) | (1u << 21));
    EXPECT_EQ(sg->ranks[4].permissions, sg->ranks[3].permissions);
    EXPECT_EQ(sg->ranks[5].permissions, 0xFFFFFFFFu);
    // -1 asks whether the rank holds any bit at all; rank 0 passes on bit 0 alone.
    EXPECT_TRUE(sgroup_RankHasPermission(sg, 0, -1));
    EXPECT_FALSE(sgroup_RankHasPermission(sg, 0, 1));
}

TEST_F(SupergroupRules, OwnedRecipes) {
    Supergroup* sg = e->supergroup;
    const auto* ruzo = static_cast<const DetailRecipe*>(LookDoubles::recipe("Ruzorecipe"));
    const auto* ovali = static_cast<const DetailRecipe*>(LookDoubles::recipe("Ovalirecipe"));
    sgroup_SetRecipeCount(0, ruzo, sg, false);
    EXPECT_EQ(sgroup_FindRecipe(sg, ruzo), nullptr);  // 0 adds nothing
    sgroup_SetRecipeCount(3, ruzo, sg, false);
    // The last argument marks the recipe unlimited, which is stored as a count of -1. At the end
    // of the test, adding 4 with the flag set also gives -1, so the flag wins over the number.
    sgroup_SetRecipeCount(-1, ovali, sg, true);
    ASSERT_NE(sgroup_FindRecipe(sg, ovali), nullptr);
    EXPECT_EQ(sgroup_FindRecipe(sg, ovali)->count, -1);
    sgroup_AddRecipeCount(ovali, -5, sg, false);  // unlimited ignores deltas
    EXPECT_EQ(sgroup_FindRecipe(sg, ovali)->count, -1);
    sgroup_AddRecipeCount(ruzo, -3, sg, false);  // 3 + (-3)
    EXPECT_EQ(sgroup_FindRecipe(sg, ruzo), nullptr);
    // The emptied entry becomes null instead of being removed, so the other recipe keeps index 1.
    // Code that walks recipeItems must expect null entries.
    ASSERT_EQ(eaSize(&sg->recipeItems), 2);
    EXPECT_EQ(sg->recipeItems[0], nullptr);  // the slot stays for the next one
    sgroup_AddRecipeCount(ruzo, 2, sg, false);
    EXPECT_EQ(sg->recipeItems[0]->count, 2);
    EXPECT_EQ(eaSize(&sg->recipeItems), 2);
    sgroup_SetRecipeCount(0, ruzo, sg, false);
    EXPECT_EQ(sgroup_FindRecipe(sg, ruzo), nullptr);
    sgroup_AddRecipeCount(ruzo, 0, sg, false);  // below 1 adds nothing
    EXPECT_EQ(sgroup_FindRecipe(sg, ruzo), nullptr);
    sgroup_AddRecipeCount(ruzo, 4, sg, true);
    EXPECT_EQ(sgroup_FindRecipe(sg, ruzo)->count, -1);
}

TEST_F(SupergroupRules, TheSupergroupWords) {
    Supergroup* sg = e->supergroup;
    sg->influence = 1200;
    sg->prestige = 34;
    // The sides must match: otherwise the mask would refuse bit 1, and with it the DescriptStr
    // case below.
    sg->type = 1;
    e->pl->playerType = 1;  // the same side
    // Three mounts with two items held are expected to leave 2 empty, so just one of the items
    // takes a mount.
    sg->itemOfPowerMounts = 3;
    sg->ranks[4].permissions = 1u << 1;
    const EntLookRuleServices& rules = entLookRules();
    rules.rewardTokenAward(&sg->tokens, "Vosatoken", 8);
    sgroup_SetRecipeCount(5, static_cast<const DetailRecipe*>(LookDoubles::recipe("Ruzorecipe")), sg, false);
    for (const char* name : {"Kelvaroitem", "Tanivoitem"}) {
        // Zero-filled memory leaves the fields other than item cleared.
        auto* item = static_cast<SgSpecialItem*>(std::calloc(1, sizeof(SgSpecialItem)));
        item->item = rules.itemFind(name);
        eaPush(&sg->specialItems, static_cast<void*>(item));
    }
    // Badge states are indexed by position, so 7 entries are needed before index 6 can be written.
    eaiSetSize(&sg->badges, 7);
    sg->badges[2] = int(kSgBadgeOwned);
    sg->badges[5] = int(kSgBadgeOwned);  // hidden: owned but not counted
    sg->badges[6] = 1;                   // a state without the owned bit

    struct Case {
        std::vector<const char*> words;
        std::string result;
    };
    // Operands come before their word. The changed case in vorabadge, VOSATOKEN and kelvaroitem
    // shows that these lookups ignore it.
    const std::vector<Case> cases = {
        {{"type", "sgrp>"}, "villain"},
        {{"influence", "sgrp>"}, "1200"},
        {{"prestige", "sgrp>"}, "34"},
        {{"motto", "sgrp>"}, "0"},
        {{"Vorabadge", "sg.Owns?"}, "1"},
        {{"vorabadge", "sg.BadgeOwned?"}, "1"},
        {{"Minabadge", "sg.Owned?"}, "0"},
        {{"Nobadge", "sg.Owns?"}, "0"},
        {{"sg.BadgeCount"}, "1"},
        {{"VOSATOKEN", "sg.TokenOwned?"}, "1"},
        {{"Vosatoken", "sg.TokenVal"}, "8"},
        {{"Other", "sg.TokenVal"}, "0"},
        {{"Ruzorecipe", "sg.RecipeOwned?"}, "5"},
        {{"Ovalirecipe", "sg.RecipeOwned?"}, "0"},
        {{"DescriptStr", "sg.HasPermission?"}, "1"},
        {{"MottoStr", "sg.HasPermission?"}, "0"},
        {{"sg.EmptyIoPMounts"}, "2"},
        {{"kelvaroitem", "sg.HasIoP?"}, "1"},
        {{"Nothing", "sg.HasIoP?"}, "0"},
        {{"10", "TFChallenge.maxDefeats"}, "0"},
        {{"TFChallenge.noInspirations"}, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.words, c.result == "villain"), c.result) << c.words.front() << " " << c.words.back();
    // Without a supergroup every word answers 0.
    e->supergroup = nullptr;
    // Read as a number here, because without a record the word pushes 0 and no side name. The
    // supergroupId is still 17, so the null record alone causes this.
    EXPECT_EQ(eval({"type", "sgrp>"}), "0");
    EXPECT_EQ(eval({"sg.EmptyIoPMounts"}), "0");
    // Put back so that TearDown meets the entity as SetUp built it.
    e->supergroup = sg;
}

}  // namespace

namespace {

TEST_F(SupergroupRules, TheFieldWordsReadTheSupergroupsIdRankAndTokens) {
    // The award comes first so that the pointer comparison below has a real list to compare.
    rewardtoken_Award(&e->supergroup->tokens, "Vosatoken", 3);
    CharEntityFacts facts{};
    ASSERT_TRUE(charEntityLinks().entityFacts);
    ASSERT_TRUE(charEntityLinks().entityFacts(e, &facts));
    EXPECT_EQ(facts.supergroupId, 17);
    EXPECT_EQ(facts.supergroupRank, 4);
    // The same pointer is expected: the facts refer to the group's own list and hold no copy of
    // it.
    EXPECT_EQ(facts.supergroupTokens, e->supergroup->tokens);
    e->dbId = 1;
    ASSERT_TRUE(charEntityLinks().entityFacts(e, &facts));
    // Id 1 is not on the roster, and -1 keeps that apart from rank 0, which is a real rank.
    EXPECT_EQ(facts.supergroupRank, -1);
    // The requires vocabulary gets the group words through the links.
    EvalContext* context = evalCreate();
    ASSERT_TRUE(charEntityLinks().registerGroupOperators);
    // Nothing else registers words in this context, so the two found below came through the link.
    charEntityLinks().registerGroupOperators(context);
    EXPECT_NE(evalFindFunction(context, "sg.TokenVal"), nullptr);
    EXPECT_NE(evalFindFunction(context, "TFChallenge.timeLimit"), nullptr);
    evalDestroy(context);
}

}  // namespace
