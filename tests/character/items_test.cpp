// Item ids: id maps and dictionary indexes, proficiencies, salvage with its checks and tabs,
// reward slots over the wire and reward tokens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "character/itemdict.h"
#include "character/proficiency.h"
#include "character/rewardtoken.h"
#include "character/salvage.h"
#include "charfixtures.h"
#include "chartestdata.h"
#include "core/earray.h"
#include "file/gamefolder.h"
#include "net/packet.h"
#include "support/packetcopy.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

using chartest::Reports;

// The struct comes back by value and the caller owns what it holds, so each map made here has to
// end in dbidmap_Clear. The read is checked with EXPECT_TRUE because gtest's ASSERT macros return
// without a value and can't be used in a function that returns a map.
DbIdMap mapOf(const char* text) {
    DbIdMap map{};
    EXPECT_TRUE(ParserReadText(text, ParseDbIdMap, &map));
    dbidmap_BuildHashes(&map, false);
    return map;
}

TEST(ItemIds, MappedNamesKeepTheirIdsAndNewOnesFollowTheHighest) {
    DbIdMap map = mapOf("AttribFileItem 5 Vora_Dust\nAttribFileItem 9 Quen_Ore\n"
                        "AttribFileItem 0 Zero_Id\nAttribFileItem -3 Below\n");
    // Entries of 0 and -3 don't take part in the maximum. A name mapped to 0 is also treated as
    // unmapped when the index is built, and gets a new number there.
    EXPECT_EQ(map.highestId, 9);
    EXPECT_EQ(dbidmap_IdOf(&map, "quen_ore"), 9);
    EXPECT_EQ(dbidmap_IdOf(&map, "Zero_Id"), 0);  // ignored

    ItemDefHeader defs[] = {{0, "Quen_Ore"}, {0, "Teli_Sap"}, {0, "Vora_Dust"},
                            {0, "Mero_Wax"}, {0, "QUEN_ORE"}, {0, "Zero_Id"}};
    ItemDict dict{};
    for (ItemDefHeader& d : defs) eaPush(&dict.ppDefs, &d);
    EXPECT_TRUE(itemDict_BuildIndex(&dict, &map, false));
    // New numbers run in list order from highestId + 1: Quen_Ore keeps 9, Teli_Sap gets 10,
    // Vora_Dust keeps 5, Mero_Wax gets 11, the repeated QUEN_ORE uses up no number, and Zero_Id
    // gets 12.
    const struct {
        int def, id;
    } cases[] = {{0, 9}, {1, 10}, {2, 5}, {3, 11}, {5, 12}};
    for (const auto& c : cases) {
        EXPECT_EQ(defs[c.def].id, c.id) << defs[c.def].name;
        EXPECT_EQ(dict.ppById[c.id], &defs[c.def]);
    }
    EXPECT_EQ(defs[4].id, 0);  // the second of one name: no id, no slot
    EXPECT_EQ(itemDict_Find(&dict, "quen_ore"), &defs[0]);
    EXPECT_EQ(dict.ppById[0], nullptr);
    // The table is indexed by the id itself, so a highest id of 12 needs 13 slots, slot 0 staying
    // null.
    EXPECT_EQ(eaSize(&dict.ppById), 13);
    itemDict_Clear(&dict);

    // A map of zeros: new ids from 1.
    DbIdMap zeros = mapOf("AttribFileItem 0 Vora_Dust\n");
    EXPECT_EQ(zeros.highestId, 0);
    // The first build wrote its ids into these same headers, so they are zeroed to give the second
    // build the same start: Quen_Ore becomes 1, Teli_Sap 2, Vora_Dust 3. The second build also
    // relies on itemDict_Clear leaving ppDefs filled, which is why that array is destroyed
    // separately. The headers themselves are locals.
    for (ItemDefHeader& d : defs) d.id = 0;
    EXPECT_TRUE(itemDict_BuildIndex(&dict, &zeros, false));
    EXPECT_EQ(defs[2].id, 3);
    itemDict_Clear(&dict);
    eaDestroy(&dict.ppDefs);
    dbidmap_Clear(&map);
    dbidmap_Clear(&zeros);

    EXPECT_STREQ(inventoryType_ShortName(kInventoryType_StoredSalvage), "InvStoredSalvage");
    EXPECT_STREQ(inventoryType_EnumName(kInventoryType_Recipe), "kInventoryType_Recipe");
    // The type numbers have a gap: 5 has no name and isn't valid, so a loop over them has to be
    // ready for null.
    EXPECT_EQ(inventoryType_ShortName(5), nullptr);
    EXPECT_FALSE(inventoryType_IsValid(5));
    EXPECT_FALSE(inventoryType_IsValid(-1));
}

// The loads write into the global g_DbIdMaps, and the developer root is global too. Both are reset
// after each test, before the base class does its own teardown.
class ItemFiles : public vtrtest::GameFolder {
protected:
    void TearDown() override {
        for (DbIdMap& map : g_DbIdMaps) dbidmap_Clear(&map);
        dbidmaps_SetDeveloperRoot(nullptr);
        GameFolder::TearDown();
    }
};

TEST_F(ItemFiles, MapsLoadFromTheDefinitionsOrTheDeveloperRootAndAMissingOneIsReportedOnce) {
    put("defs/dbidmaps/InvSalvage.dbidmap", "AttribFileItem 300 Vora_Dust\nAttribFileItem 12 Teli_Sap\n");
    put("devdata/dbidmaps/InvConcept.dbidmap", "AttribFileItem 7 Nemo_Idea\n");
    dbidmaps_SetDeveloperRoot("devdata");  // a path below the game folder, as data paths are
    Reports reports;
    // A false result doesn't mean that nothing was loaded: the two maps that were found are
    // usable. A type whose file is missing still answers dbidmap_Get with an empty map of
    // highestId 0, while a number that is no inventory type, such as 9, gives null.
    EXPECT_FALSE(dbidmaps_LoadAll(false));  // three maps are missing
    EXPECT_EQ(dbidmap_Get(kInventoryType_Salvage)->highestId, 300);
    EXPECT_EQ(dbidmap_IdOf(dbidmap_Get(kInventoryType_Concept), "Nemo_Idea"), 7);
    EXPECT_EQ(dbidmap_Get(kInventoryType_Recipe)->highestId, 0);
    EXPECT_EQ(dbidmap_Get(9), nullptr);
    EXPECT_EQ(reports.count(), 3u);
    EXPECT_TRUE(reports.saw("InvRecipe.dbidmap is missing"));
    dbidmaps_LoadAll(false);
    EXPECT_EQ(reports.count(), 3u) << "once per map";
}

TEST(Proficiencies, OriginWordsLookUpsAndIds) {
    ProficiencyDict& dict = g_ProficiencyDict;
    ASSERT_TRUE(ParserReadText(R"(
Proficiency
{
	Name Vora_Craft
	DisplayName "PRF_Vora"
	Origin Mutant
	Rarity Rare
}
Proficiency
{
	Name Teli_Craft
	Origin Mutation
	Rarity Common
}
Proficiency
{
	Name Zunu_Craft
	Origin Technology
}
)",
                               proficiency_GetParseTable(), &dict));
    ASSERT_EQ(eaSize(&dict.ppProficiencies), 3);
    Reports reports;
    EXPECT_TRUE(proficiency_AfterLoad(&dict, false));  // no id map here: ids from 1
    EXPECT_TRUE(reports.saw("defs/ProficiencyIds.dbidmap is missing"));
    // Mutant and Mutation are two words for one origin and both become 2, so origins are to be
    // compared by iOrigin and not by the word in the text.
    EXPECT_EQ(proficiency_Get(0)->iOrigin, 2);
    EXPECT_EQ(proficiency_Get(1)->iOrigin, 2);
    EXPECT_EQ(proficiency_Get(2)->iOrigin, 0);
    EXPECT_EQ(proficiency_Get(0)->iRarity, 3);
    EXPECT_EQ(proficiency_Get(3), nullptr);
    EXPECT_EQ(proficiency_Get(-1), nullptr);
    EXPECT_FALSE(proficiency_IsValidIndex(3));
    EXPECT_EQ(proficiency_FindByName("teli_craft"), proficiency_Get(1));
    // Index and id differ by one here, because the ids start at 1 in list order. The reward slot
    // calls below work with ids: Zunu_Craft at index 2 has id 3, and id 1 leads back to Vora_Craft
    // at index 0.
    EXPECT_EQ(proficiency_Get(1)->id, 2);
    EXPECT_STREQ(proficiency_IdMapFileName(), "defs/ProficiencyIds.dbidmap");
    EXPECT_EQ(rewardslot_GetItemId("Zunu_Craft", kRewardItemType_Proficiency), 3);
    EXPECT_STREQ(rewardslot_GetItemName(kRewardItemType_Proficiency, 1), "Vora_Craft");
    proficiency_Clear(&dict);
}

// The id map is put in place before any test body runs, because salvage_FinalizeDefs takes the
// known ids from it. The items are left as read; the test makes the finalizing call itself so that
// it can watch the reports.
class SalvageDefs : public ::testing::Test {
protected:
    void SetUp() override {
        g_DbIdMaps[kInventoryType_Salvage] = mapOf("AttribFileItem 300 Vora_Dust\nAttribFileItem 12 Teli_Sap\n");
        ASSERT_TRUE(ParserReadText(R"(
Salvage
{
	Name Teli_Sap
	DisplayTabName Common
	Rarity Common
	Flags NoTrade NoAuction
	OpenRequires $level 10 >=
}
Salvage
{
	Name Vora-Dust
	DisplayTabName Rare
}
Salvage
{
	Name Vora_Dust
	DisplayTabName Rare
	Type Invention
	Rarity VeryRare
}
Salvage
{
	Name Mero_Wax
	DisplayTabName Common
}
Salvage
{
	Name Mero_Wax
}
)",
                                   salvage_ParseTable(), &g_SalvageDefs));
    }
    void TearDown() override {
        salvage_Clear(&g_SalvageDefs);
        dbidmap_Clear(&g_DbIdMaps[kInventoryType_Salvage]);
    }
    // The index is the position in the text above, counted from 0, and not the salvage id.
    Salvage* item(int i) { return g_SalvageDefs.ppSalvage[i]; }
};

TEST_F(SalvageDefs, BadAndRepeatedNamesAreReportedButEveryItemIsNumberedAndIndexed) {
    Reports reports;
    EXPECT_FALSE(salvage_FinalizeDefs(&g_SalvageDefs, false));
    EXPECT_EQ(reports.texts(),
              (std::vector<std::string>{
                  "bad salvage name \"Vora-Dust\", only alphanumerics and underscore are allowed",
                  "duplicate salvage name Mero_Wax"}));
    // The highest mapped id is 300, so the unmapped items take 301, 302 and 303 in list order.
    // Unlike in the plain dictionary, where a repeated name stays at id 0, the second Mero_Wax
    // gets an id of its own and can be reached by it.
    const struct {
        int item, id;
    } cases[] = {{0, 12}, {1, 301}, {2, 300}, {3, 302}, {4, 303}};
    for (const auto& c : cases) EXPECT_EQ(item(c.item)->id, c.id) << c.item;
    EXPECT_EQ(salvage_IsEnhancementBooster("vora-dust"), item(1));  // still indexed
    EXPECT_EQ(salvage_IsEnhancementBooster("Mero_Wax"), item(3));   // the first of the two
    EXPECT_EQ(salvage_GetById(300), item(2));
    EXPECT_EQ(salvage_GetById(303), item(4));
    EXPECT_EQ(salvage_GetById(304), nullptr);
    EXPECT_EQ(salvage_GetById(-1), nullptr);
    EXPECT_EQ(salvage_GetById(0), nullptr);
    // The words after Flags are combined by OR, and OpenRequires is kept word by word, so "$level
    // 10 >=" makes three strings.
    EXPECT_EQ(item(0)->flags, uint32_t(kSalvageFlag_NoTrade | kSalvageFlag_NoAuction));
    EXPECT_EQ(eaSize(&item(0)->ppchOpenRequires), 3);
    EXPECT_EQ(item(2)->type, kSalvageType_Invention);
    EXPECT_EQ(item(2)->rarity, 4);

    const SalvageTab* common = salvage_GetTab("common");
    ASSERT_NE(common, nullptr);
    ASSERT_EQ(eaSize(&common->items), 2);
    EXPECT_EQ(common->items[1], item(3));
    EXPECT_EQ(eaSize(&salvage_GetTab("Rare")->items), 2);
    EXPECT_EQ(eaSize(&salvage_GetTab("")->items), 1);

    // The ids travel in reward slots: salvage 300 comes back as its name.
    RewardSlot sent{kRewardItemType_Salvage, "Vora_Dust"};
    Packet* out = pktCreate(__FILE__, __LINE__);
    rewardslot_Send(&sent, out);
    // A null slot still writes its two numbers, so the reader stays in step with the sender.
    rewardslot_Send(nullptr, out);
    Packet* in = vtrtest::receivedCopy(out);
    RewardSlot got{};
    EXPECT_EQ(rewardslot_Receive(&got, in), &got);
    EXPECT_EQ(got.type, kRewardItemType_Salvage);
    EXPECT_STREQ(got.name, "Vora_Dust");
    RewardSlot* none = rewardslot_Receive(nullptr, in);  // type 0, id 0
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->name, nullptr);
    EXPECT_FALSE(rewardslot_IsValid(none));
    rewardslot_Destroy(none);
    pktFree(in);
    pktFree(out);
}

TEST(RewardSlots, UnlistedTypesLeaveTheSlotAndValidSlotsAreCountedUpToTheFirstBadOne) {
    Packet* out = pktCreate(__FILE__, __LINE__);
    // Type and id are written by hand to get a type that isn't listed. The receive then returns
    // the given slot with its old contents, so the pointer alone doesn't tell a caller that
    // nothing was taken over.
    pktSendBitsPack(out, kRewardSlotPackWidth, 12);
    pktSendBitsPack(out, kRewardSlotPackWidth, 5);
    Packet* in = vtrtest::receivedCopy(out);
    RewardSlot kept{kRewardItemType_Token, "Ruzo_Mark"};
    EXPECT_EQ(rewardslot_Receive(&kept, in), &kept);
    EXPECT_EQ(kept.type, kRewardItemType_Token);
    EXPECT_STREQ(kept.name, "Ruzo_Mark");
    EXPECT_EQ(rewardslot_Receive(nullptr, in), nullptr);  // past the end: no listed type
    pktFree(in);
    pktFree(out);

    const RewardSlot slots[] = {{1, "a"}, {6, "b"}, {10, "c"}, {2, "d"}};
    // Types 1 and 6 count and 10 ends the count, so the valid slot of type 2 behind it is left
    // out. The second argument bounds the walk.
    EXPECT_EQ(rewardslot_CountValid(slots, 4), 2);
    EXPECT_EQ(rewardslot_CountValid(slots, 1), 1);
    EXPECT_STREQ(rewardslot_TypeName(9), "kRewardItemType_IncarnatePoints");
    EXPECT_STREQ(rewardslot_TypeName(10), "<invalid rewarditemtype>");
    EXPECT_STREQ(rewardslot_TypeName(-1), "<invalid rewarditemtype>");
    EXPECT_EQ(rewardslot_Init(nullptr, 11, "x"), nullptr);
    RewardSlot* made = rewardslot_Init(nullptr, kRewardItemType_Concept, "Nemo_Idea");
    EXPECT_TRUE(rewardslot_IsValid(made));
    rewardslot_Destroy(made);

    // Rarity 6 is within the accepted range but has a null name, while 7 and -1 give a printable
    // text. Code that prints a rarity has to allow for both.
    const struct {
        int rarity;
        const char* name;
    } rarities[] = {{0, "Ubiquitous"}, {4, "VeryRare"}, {5, "Unique"}, {6, nullptr},
                    {7, "<invalid rarity>"}, {-1, "<invalid rarity>"}};
    for (const auto& r : rarities) {
        const char* got = salvage_RarityName(r.rarity);
        if (r.name) EXPECT_STREQ(got, r.name) << r.rarity;
        else EXPECT_EQ(got, nullptr);
    }
    EXPECT_STREQ(sgBaseEntryPermissionName(2), "SgBaseEntryPermissionLeaderTeammates");
    EXPECT_EQ(sgBaseEntryPermissionName(3), nullptr);
}

TEST(RewardTokens, AwardsRemovalsAndTheListsAnEntityIsSearchedIn) {
    RewardToken** list = nullptr;
    // The award creates the list from null and returns the index of the token.
    EXPECT_EQ(rewardtoken_Award(&list, "Ruzo_Mark", 4), 0);
    list[0]->timer = 5;
    EXPECT_EQ(rewardtoken_AwardTo(9, "RUZO_MARK", &list), 0);
    EXPECT_EQ(list[0]->val, 4);  // the value stays
    EXPECT_GT(list[0]->timer, 5);  // the time is now
    EXPECT_EQ(rewardtoken_Award(&list, "Vell_Sigil", 2), 1);
    EXPECT_EQ(rewardtoken_Award(nullptr, "x", 1), -1);
    EXPECT_EQ(rewardtoken_Award(&list, nullptr, 1), -1);

    // Two of one name in different case (a copy appended by hand): the lower index.
    RewardToken* copy = rewardtoken_Copy(list[0]);
    EXPECT_EQ(copy->reward, list[0]->reward);  // one cached name
    eaPush(&list, copy);
    EXPECT_EQ(rewardtoken_FindIndex(list, "ruzo_mark"), 0);
    // The list is now Ruzo_Mark, Vell_Sigil, copy. The removal takes out the first match and keeps
    // the order of the rest, which moves the copy from index 2 to 1 and Vell_Sigil to 0.
    EXPECT_TRUE(rewardtoken_Remove("Ruzo_Mark", &list));
    EXPECT_EQ(rewardtoken_FindIndex(list, "Ruzo_Mark"), 1);
    EXPECT_FALSE(rewardtoken_Remove("Nimbaro", &list));

    chartest::TestWorld world;
    Entity* e = world.add(true);
    RewardToken sgToken{"Guild_Seal", 1, 0};
    RewardToken** sgList = nullptr;
    eaPush(&sgList, &sgToken);
    world.at(e).facts.supergroupTokens = sgList;
    world.at(e).hasPlayer = true;
    world.at(e).playerData.tokenLists[1] = list;
    EXPECT_EQ(rewardtoken_Find(e, "vell_sigil"), list[0]);
    EXPECT_EQ(rewardtoken_Find(e, "Guild_Seal"), &sgToken);
    EXPECT_EQ(rewardtoken_Find(e, "Nimbaro"), nullptr);
    EXPECT_EQ(rewardtoken_Find(nullptr, "Guild_Seal"), nullptr);
    eaDestroy(&sgList);
    // The two remaining tokens were allocated and are destroyed one by one before their array. The
    // supergroup token is a local, so for its list just the array is freed.
    for (RewardToken* t : {list[0], list[1]}) rewardtoken_Destroy(t);
    eaDestroy(&list);
}

}  // namespace
