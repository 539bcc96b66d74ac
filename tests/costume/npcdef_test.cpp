// NPC definitions: the sorted list with its debug entry, costume lookups and their fallbacks,
// the name index, completion of the costumes, and the refresh of the entities wearing them.
#include <gtest/gtest.h>

#include <string>

#include "core/earray.h"
#include "core/staticdefine.h"
#include "costume/costume.h"
#include "costume/npcdef.h"
#include "costumefixture.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entservices.h"
#include "support/errorcapture.h"
#include "textparser/parserread.h"

namespace {

Costume* g_custom;

class NpcDefs : public ::testing::Test {
protected:
    void SetUp() override { npc_Clear(); }
    void TearDown() override {
        npcSetHooks(NpcHooks());
        npc_Clear();
    }
    void load(const std::string& text) {
        ASSERT_TRUE(ParserReadText(text.c_str(), ParseNPCDefList, &g_NPCDefList));
        npc_FinishLoad();
    }
    vtrtest::ErrorCapture errors;
};

TEST_F(NpcDefs, DebugEntryInFrontIsACopyOfTheFirstByName) {
    load(costumetest::dataFile("npcs.nd"));
    ASSERT_EQ(npcDefCount(), 4);
    EXPECT_STRCASEEQ(npcDefFromIndex(0)->name, "debug");
    EXPECT_STRCASEEQ(npcDefFromIndex(1)->name, "Aquelon");
    EXPECT_STRCASEEQ(npcDefFromIndex(2)->name, "debug");
    EXPECT_STRCASEEQ(npcDefFromIndex(3)->name, "Zorvath_Brute");
    EXPECT_EQ(npcDefFromIndex(4), nullptr);
    EXPECT_EQ(npcDefFromIndex(-1), nullptr);

    // Index 0 copies the first by name, even with a file's own "debug" further on: its own
    // record and costumes, the same looks, completed like the others.
    const NPCDef* front = npcDefFromIndex(0);
    const NPCDef* first = npcDefFromIndex(1);
    EXPECT_NE(front, first);
    EXPECT_NE(front, npcDefFromIndex(2));
    const NPCDef* def = nullptr;
    const Costume* c = npcGetDef(0, 0, &def);
    EXPECT_EQ(def, front);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, first->costumes[0]);
    EXPECT_STRCASEEQ(c->entTypeFile, "enemy2");
    EXPECT_EQ(c->bodyType, first->costumes[0]->bodyType);
    // Unknown indexes wear the first definition.
    EXPECT_EQ(npcGetDef(99, 0, &def), c);
    EXPECT_EQ(def, front);

    // A reload of the list keeps one copy in front.
    npc_FinishLoad();
    ASSERT_EQ(npcDefCount(), 4);
    EXPECT_STRCASEEQ(npcDefFromIndex(0)->name, "debug");
    EXPECT_STRCASEEQ(npcDefFromIndex(1)->name, "Aquelon");
}

TEST_F(NpcDefs, CostumeIndexFallsBackToTheFirst) {
    load(costumetest::dataFile("npcs.nd"));
    const NPCDef* brute = npcDefFromIndex(3);
    ASSERT_EQ(eaSize(&brute->costumes), 3);
    EXPECT_EQ(npcGetDef(3, 1, nullptr), brute->costumes[1]);
    EXPECT_EQ(npcGetDef(3, 5, nullptr), brute->costumes[0]);
    EXPECT_EQ(npcGetDef(3, -1, nullptr), brute->costumes[0]);

    // Completed: body type from the type file, opaque colours 1 and 2, the part count.
    const Costume* c = brute->costumes[0];
    EXPECT_EQ(c->bodyType, 4);
    EXPECT_EQ(c->numParts, 2);
    EXPECT_EQ(c->parts[0]->color[0], costumeColor(10, 20, 30));
    EXPECT_EQ(c->parts[0]->color[1], costumeColor(40, 50, 60));
    EXPECT_EQ(c->parts[0]->color[2] >> 24, 0u);
    EXPECT_EQ(npcDefFromIndex(1)->costumes[0]->bodyType, 7);

    // The arc's custom contact takes precedence.
    NpcHooks hooks;
    g_custom = costume_Create(1);
    Costume* custom = g_custom;
    hooks.customContactCostume = [](int index) -> const Costume* { return index == 3 ? g_custom : nullptr; };
    npcSetHooks(hooks);
    EXPECT_EQ(npcGetDef(3, 1, nullptr), custom);
    EXPECT_EQ(npcGetDef(1, 0, nullptr), npcDefFromIndex(1)->costumes[0]);
    costume_Destroy(custom);
    g_custom = nullptr;
}

TEST_F(NpcDefs, NameIndexSkipsTheDebugSlotAndTakesTheLaterDuplicate) {
    load(costumetest::dataFile("npcs.nd") + "NPC aquelon\n{\n\tDisplayName Second\n}\n");
    int index = -1;
    const NPCDef* brute = npcFindByName("zorvath_brute", &index);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(brute, npcDefFromIndex(4));
    const NPCDef* dup = npcFindByName("AQUELON", &index);
    ASSERT_NE(dup, nullptr);
    EXPECT_STRCASEEQ(dup->displayName, "Second");
    EXPECT_TRUE(errors.saw("Duplicate NPC named 'Aquelon' found in"));
    // The debug definition's own sorted slot is indexed, index 0 is not.
    EXPECT_EQ(npcFindByName("debug", &index), npcDefFromIndex(3));
    EXPECT_EQ(npcFindByName("Veraviri", &index), nullptr);
    EXPECT_EQ(index, 0);
}

TEST_F(NpcDefs, WithoutDebugTheFirstIsCopiedAndEmptyHasNoCostume) {
    load("NPC Quarn\n{\n\tCostume\n\t{\n\t\tEntTypeFile fem\n\t}\n}\nNPC Bellomir\n{\n}\n");
    ASSERT_EQ(npcDefCount(), 3);
    EXPECT_STRCASEEQ(npcDefFromIndex(0)->name, "debug");
    EXPECT_STRCASEEQ(npcDefFromIndex(1)->name, "Bellomir");
    const NPCDef* def = nullptr;
    EXPECT_EQ(npcGetDef(0, 0, &def), nullptr);  // no costumes
    EXPECT_EQ(def, npcDefFromIndex(0));
    int index = 7;
    EXPECT_EQ(npcFindByName("debug", &index), nullptr);
    EXPECT_EQ(index, 0);
    npc_Clear();
    EXPECT_EQ(npcDefCount(), 0);
    EXPECT_EQ(npcGetDef(0, 0, &def), nullptr);
    EXPECT_EQ(def, nullptr);
    index = 7;
    EXPECT_EQ(npcFindByName("Quarn", &index), nullptr);
    EXPECT_EQ(index, 0);
    // Files without a definition still give the map server's index 0, a blank one.
    npc_FinishLoad();
    ASSERT_EQ(npcDefCount(), 1);
    EXPECT_STRCASEEQ(npcDefFromIndex(0)->name, "debug");
    EXPECT_EQ(npcGetDef(0, 0, &def), nullptr);
}

TEST_F(NpcDefs, RefreshGivesNpcEntitiesTheirCostumeAgain) {
    load(costumetest::dataFile("npcs.nd"));
    entResetForTests();
    Entity* npc = entCreate();
    Entity* other = entCreate();
    npc->npcIndex = 3;
    npc->npcVariant = 2;
    EntCostumeServices services;
    services.destroy = &costume_Destroy;
    entSvcSetCostume(services);
    Costume* own = costume_Create(1);
    entSetCostume(npc, own);  // an owned copy is dropped
    npc->ownedCostume = own;
    npcRefreshEntityCostumes();
    EXPECT_EQ(npc->ownedCostume, nullptr);
    EXPECT_EQ(npc->costume, npcDefFromIndex(3)->costumes[2]);
    EXPECT_EQ(other->costume, nullptr);
    entDropCostume(npc);
    entResetForTests();
    entSvcResetAll();
}

TEST_F(NpcDefs, RankWordsAreDefined) {
    DefineContext* defines = npc_CreateRankDefines();
    EXPECT_STRCASEEQ(defineContextLookup(defines, "minion"), "2");
    EXPECT_STRCASEEQ(defineContextLookup(defines, "LIEUTENAENT"), "3");
    EXPECT_STRCASEEQ(defineContextLookup(defines, "BOSS"), "5");
    defineContextDestroy(defines);
}

}  // namespace
