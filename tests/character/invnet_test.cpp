// Inventory transfer and concepts: item records, the inventories block (emptied first, unknown
// ids kept out), the sizes block, concept definitions with their checks, items and their
// application to an enhancement.
#include "character/invnet.h"

#include <gtest/gtest.h>

#include "character/boost.h"
#include "character/character.h"
#include "character/charnetkit.h"
#include "character/concept.h"
#include "character/genericinv.h"
#include "character/powerdefs.h"
#include "core/earray.h"
#include "net/packet.h"
#include "support/errorcapture.h"
#include "character/itemdict.h"
#include "textparser/parserread.h"
#include "textparser/structnet.h"
#include "textparser/structops.h"

namespace {

using namespace charnettest;
using chartest::HeldCharacter;
using chartest::TestWorld;

// One item record of a salvage slot: type, slot, amount, then the definition's id (77: none).
void genericinvTestItem(Packet* p, int type, int slot, int amount, const void* salvage) {
    // Every field is Packed(5) and in the order in which the receiver reads them; changing one
    // side alone would shift all that follows.
    pktSendBitsPack(p, 5, uint32_t(type));
    pktSendBitsPack(p, 5, uint32_t(slot));
    pktSendBitsPack(p, 5, uint32_t(amount));
    // The pointer must be the address of an ItemDefHeader, since the cast from void cannot check
    // it. Null stands for an id that no salvage has.
    pktSendBitsPack(p, 5, salvage ? uint32_t(static_cast<const ItemDefHeader*>(salvage)->id) : 77u);
}

// Kelo_Focus is built around the edge cases: two groups naming the same variable, and three costs
// without a SlotUsage line. Pemi_Edge has a single group and no costs, and its variable is one
// that the enhancement in the last test lacks.
constexpr char kConcepts[] = R"(
Concept
{
	Name Kelo_Focus
	AttribModGroup
	{
		Name Accuracy
		Min 0.1
		Max 0.5
		uiFlags ShowAttribmod ShowRange
	}
	AttribModGroup
	{
		Name Accuracy
	}
	PowerupSlotCost
	{
		RewardItemType Salvage
		Name Vora_Dust
	}
	PowerupSlotCost
	{
		RewardItemType Salvage
		Name Teli_Sap
	}
	PowerupSlotCost
	{
		RewardItemType Token
		Name Zaro_Mark
	}
	SellBack 40
}
Concept
{
	Name Pemi_Edge
	AttribModGroup
	{
		Name Damage
	}
	SlotUsage 2
}
)";

// Holds the concept definitions for as long as it is in scope. Concept items point into these
// definitions, so an object of this type should be declared before whatever holds such items and
// so be destroyed after it.
class Concepts {
public:
    Concepts() {
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // parse is recorded and the steps go on.
        EXPECT_TRUE(ParserReadText(kConcepts, ParseConceptDictionary, &g_ConceptDefs));
        concept_FinalizeDefs(&g_ConceptDefs, false);
        concept_Install();
    }
    ~Concepts() {
        genericinv_SetServices(GenericInvServices{});
        // The lookup dictionary is emptied and its array released before the definitions
        // themselves are cleared.
        itemDict_Clear(&g_ConceptDict);
        eaDestroy(&g_ConceptDict.ppDefs);
        StructClearFields(ParseConceptDictionary, &g_ConceptDefs);
        g_ConceptDefs = ConceptDictionary{};
    }
};

class InvNet : public ::testing::Test {
protected:
    TestWorld world_;
    SalvageItems salvage_;
};

TEST_F(InvNet, InventoriesBlockEmptiesFirstAndKeepsOutUnknownItems) {
    // Declared ahead of the two characters, so it outlives them and the concept items they hold.
    Concepts concepts;
    Entity* e = world_.add(true);
    HeldCharacter from(e), to(world_.add(true));
    GenericInvItem*** salvage = genericinv_ListOf(&from.c, kInventoryType_Salvage);
    // Slot 2 is used while 0 and 1 stay empty, so that the index check below shows the item keeps
    // its place and is not moved to the front.
    genericinv_SetItem(2, salvage, &from.c, kInventoryType_Salvage, salvage_.item(1), 4, "test");
    const float values[4] = {0.25f, 0.5f, 0, 0};
    character_SetConceptItem(&from.c, 0, concept_GetByName("Pemi_Edge")->id, 3, values);
    character_SetInventoryCapacity(&from.c, kInventoryType_Salvage, -1);
    character_SetInventoryCapacity(&from.c, kInventoryType_Recipe, 30);
    from.c.auctionSlots = 7;

    // What the server no longer lists is gone after the block.
    GenericInvItem*** old = genericinv_ListOf(&to.c, kInventoryType_Salvage);
    // Item 0 is something only the receiver has. Its count must be 0 afterwards, which fails if
    // the block merely adds to the old lists.
    genericinv_SetItem(0, old, &to.c, kInventoryType_Salvage, salvage_.item(0), 9, "test");
    auto out = newPacket();
    character_SendInventories(&from.c, out.get());
    // A marker behind the block: reading it back intact shows that the receiver took exactly the
    // bits the sender wrote.
    pktSendBits(out.get(), 8, kMarker);
    auto in = readable(out);
    character_ReceiveInventories(&to.c, in.get());
    EXPECT_EQ(pktGetBits(in.get(), 8), kMarker);
    EXPECT_EQ(character_InventoryCount(&to.c, kInventoryType_Salvage, salvage_.item(0)), 0);
    EXPECT_EQ(character_InventoryCount(&to.c, kInventoryType_Salvage, salvage_.item(1)), 4);
    EXPECT_EQ(character_InventoryIndex(&to.c, kInventoryType_Salvage, salvage_.item(1)), 2);
    EXPECT_EQ(character_InventoryCapacity(&to.c, kInventoryType_Salvage), -1) << "-1 stays no limit";
    EXPECT_EQ(character_InventoryCapacity(&to.c, kInventoryType_Recipe), 30);
    EXPECT_EQ(to.c.auctionSlots, 7);
    GenericInvItem*** conceptList = genericinv_ListOf(&to.c, kInventoryType_Concept);
    // A fatal check, because the next line reads the first entry of the list.
    ASSERT_GE(eaSize(conceptList), 1);
    const auto* item = static_cast<const ConceptItem*>((*conceptList)[0]->item);
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->def->pchName, "Pemi_Edge");
    // Pemi_Edge has only one group, but the second value arrives too: all the values are carried,
    // whatever the definition uses.
    EXPECT_FLOAT_EQ(item->afVars[1], 0.5f);

    // Single records: an unknown salvage id with amount 5 keeps the slot, amount 0 empties it.
    auto rec = newPacket();
    // Both records name slot 2 and the unknown id 77 and differ only in the amount. They share one
    // packet and are taken by the two receive calls below, in this order.
    for (uint32_t amount : {5u, 0u}) {
        pktSendBitsPack(rec.get(), 5, kInventoryType_Salvage);
        pktSendBitsPack(rec.get(), 5, 2);
        pktSendBitsPack(rec.get(), 5, amount);
        pktSendBitsPack(rec.get(), 5, 77);
    }
    auto r = readable(rec);
    character_inventory_Receive(&to.c, r.get());
    EXPECT_EQ(character_InventoryCount(&to.c, kInventoryType_Salvage, salvage_.item(1)), 4);
    // The slot is emptied although the id is unknown, because an amount of 0 needs no definition
    // to be carried out.
    character_inventory_Receive(&to.c, r.get());
    EXPECT_EQ(character_InventoryCount(&to.c, kInventoryType_Salvage, salvage_.item(1)), 0);
    EXPECT_TRUE(pktEnd(r.get()));

    // Without a character the block is read through.
    auto again = readable(out);
    character_ReceiveInventories(nullptr, again.get());
    EXPECT_EQ(pktGetBits(again.get(), 8), kMarker);
}

TEST_F(InvNet, SizesBlock) {
    Entity* withData = world_.add(true);
    TestWorld::at(withData).hasPlayer = true;
    HeldCharacter from(withData), to(world_.add(true)), critter(world_.add(false));
    character_SetInventoryCapacity(&from.c, kInventoryType_StoredSalvage, 12);
    from.c.boostInventorySize = 40;
    from.c.auctionSlots = 3;
    auto out = newPacket();
    // This character was added without the player setting, so the block shrinks to the one bit
    // that says no sizes follow.
    character_SendInventorySizes(out.get(), &critter.c);
    EXPECT_EQ(bits(out), "0") << "one Packed(1) 0: a single bit";
    auto sizes = newPacket();
    character_SendInventorySizes(sizes.get(), &from.c);
    pktSendBits(sizes.get(), 8, kMarker);
    auto in = readable(sizes);
    character_ReceiveInventorySizes(&to.c, in.get());
    EXPECT_EQ(pktGetBits(in.get(), 8), kMarker);
    EXPECT_EQ(character_InventoryCapacity(&to.c, kInventoryType_StoredSalvage), 12);
    EXPECT_EQ(to.c.boostInventorySize, 40);
    EXPECT_EQ(to.c.auctionSlots, 3);
    // With no character to fill, every field must still be consumed, or the marker behind the
    // block would come out wrong.
    auto dropped = readable(sizes);
    character_ReceiveInventorySizes(nullptr, dropped.get());
    EXPECT_EQ(pktGetBits(dropped.get(), 8), kMarker);
}

// The own player's inventories block of an entity update: item records one by one, then the
// auction inventory, which arrives whole when present and is only flagged absent otherwise.
TEST_F(InvNet, TheUpdateBlockSetsItemsAndReplacesTheAuctionInventory) {
    HeldCharacter to(world_.add(true));
    AuctionInventory sent{};
    sent.inventorySize = 6;
    AucInvItem holding{};
    holding.id = 31;
    holding.status = 2;
    holding.price = 5000;
    // The item lives on the stack and the array only borrows it, so the cleanup further down
    // releases the array and not its elements.
    eaPush(&sent.items, &holding);
    auto out = newPacket();
    // The count comes first, and it includes the record with the unknown id. That record's four
    // fields must be read even though nothing is stored, or the auction flag behind it would be
    // misread.
    pktSendBitsPack(out.get(), 1, 2);
    genericinvTestItem(out.get(), kInventoryType_Salvage, 1, 3, salvage_.item(1));
    genericinvTestItem(out.get(), kInventoryType_Salvage, 2, 5, nullptr);  // an id no salvage has
    pktSendBitsAuto(out.get(), 1);
    ParserSendStruct(out.get(), ParseAuctionInventory, nullptr, &sent, true, false, true);
    // A second update in the same packet: no item records, then a 0 flag in place of the auction
    // inventory.
    pktSendBitsPack(out.get(), 1, 0);
    pktSendBitsAuto(out.get(), 0);
    pktSendBits(out.get(), 8, kMarker);
    eaDestroy(&sent.items);

    auto in = readable(out);
    // Takes the first update only and leaves the cursor at the start of the second, which the
    // later call relies on.
    character_ReceiveInventoryUpdate(&to.c, in.get());
    EXPECT_EQ(character_InventoryCount(&to.c, kInventoryType_Salvage, salvage_.item(1)), 3);
    EXPECT_EQ(character_InventoryIndex(&to.c, kInventoryType_Salvage, salvage_.item(1)), 1);
    ASSERT_NE(to.c.aucInv, nullptr);
    EXPECT_TRUE(to.c.aucInv->present);
    EXPECT_EQ(to.c.aucInv->inventorySize, 6);
    ASSERT_EQ(eaSize(&to.c.aucInv->items), 1);
    EXPECT_EQ(to.c.aucInv->items[0]->price, 5000);
    // The next update carries no auction inventory: the one held is flagged, not freed.
    character_ReceiveInventoryUpdate(&to.c, in.get());
    ASSERT_NE(to.c.aucInv, nullptr);
    EXPECT_FALSE(to.c.aucInv->present);
    EXPECT_EQ(pktGetBits(in.get(), 8), kMarker);
}

TEST(ConceptDefs, ChecksLookupsAndApplication) {
    // Must come before the concepts, because the message about the costs is raised while they are
    // being finalized in the constructor.
    vtrtest::ErrorCapture errors;
    Concepts concepts;
    const ConceptDef* focus = concept_GetByName("Kelo_Focus");
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->iSlotUsage, 3) << "raised to the three powerup costs";
    EXPECT_TRUE(errors.saw("Concept Kelo_Focus has more powerupcost than slots (3>1). illegal."));
    EXPECT_EQ(errors.count(), 1u);
    // The two flag names on one line of the definition are combined into a single value, 3.
    EXPECT_EQ(focus->ppAttribModGroups[0]->uiFlags, 3u);
    // Id 0 is kept for no concept, which lets a record on the wire use it for an absent item. Ids
    // past the count give null as well.
    EXPECT_EQ(concept_GetById(0), nullptr);
    EXPECT_EQ(concept_GetById(focus->id), focus);
    EXPECT_EQ(concept_GetById(concept_Count() + 1), nullptr);
    EXPECT_EQ(concept_Count(), 2);
    // The name is matched without regard to case. Both groups of Kelo_Focus fit, and the answer is
    // 1, the later one, not 0.
    EXPECT_EQ(concept_FindAttribModGroup(focus, "ACCURACY"), 1) << "searched from the last";
    EXPECT_EQ(concept_FindAttribModGroup(focus, "Range"), -1);

    // Accuracy is second in the list but carries index 2. The result is expected in afVars[2], so
    // values are placed by the variable's own index and not by its position in ppVars.
    PowerVar accuracy{"Accuracy", 2, 0, 1}, other{"Recharge", 0, 0, 1};
    BasePower base{};
    eaPush(&base.ppVars, &other);
    eaPush(&base.ppVars, &accuracy);
    // Only the first two values have a group in Kelo_Focus: 0.25 + 0.5 gives the 0.75 expected
    // below. The 9s must not reach the enhancement, though they are still sent with the item.
    const float values[4] = {0.25f, 0.5f, 9, 9};
    ConceptItem* item = conceptItem_Create(focus->id, values);
    ASSERT_NE(item, nullptr);
    // An id without a definition gives null, and so does a missing value array, so callers have to
    // check the result.
    EXPECT_EQ(conceptItem_Create(99, values), nullptr);
    EXPECT_EQ(conceptItem_Create(focus->id, nullptr), nullptr);
    Boost* boost = boost_Create(&base, 0, nullptr, 1, 0, nullptr, 0, nullptr, 0);
    boost_ApplyConcept(boost, &base, item);
    EXPECT_FLOAT_EQ(boost->afVars[2], 0.75f) << "two groups naming one variable both add";
    EXPECT_STREQ(boost->aComponents[0].pchName, "Zaro_Mark") << "costs are added from the last";
    EXPECT_STREQ(boost->aComponents[2].pchName, "Vora_Dust");

    // A concept naming a variable the enhancement lacks changes nothing.
    ConceptItem* edge = conceptItem_Create(concept_GetByName("Pemi_Edge")->id, values);
    Boost* plain = boost_Create(&base, 0, nullptr, 1, 0, nullptr, 0, nullptr, 0);
    boost_ApplyConcept(plain, &base, edge);
    // Pemi_Edge changes Damage, while this enhancement has only Recharge and Accuracy.
    for (float v : plain->afVars) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(plain->aComponents[0].pchName, nullptr);

    auto out = newPacket();
    conceptItem_Send(out.get(), item);
    // A null item still writes a record, so the reader finds one for every item it expects.
    conceptItem_Send(out.get(), nullptr);
    auto in = readable(out);
    ConceptItem copy{};
    // Fills the storage it is given and returns that same pointer; the definition is found again
    // from the id in the record.
    EXPECT_EQ(conceptItem_Receive(&copy, in.get()), &copy);
    EXPECT_EQ(copy.def, focus);
    EXPECT_FLOAT_EQ(copy.afVars[3], 9.0f);
    EXPECT_EQ(conceptItem_Receive(nullptr, in.get()), nullptr) << "id 0 gives none";
    EXPECT_TRUE(pktEnd(in.get()));

    boost_Destroy(boost);
    boost_Destroy(plain);
    // The items are released while concepts is still in scope, since they point at its
    // definitions.
    conceptItem_Destroy(item);
    conceptItem_Destroy(edge);
    // Releases only the array; the two variables in it are locals of this test.
    eaDestroy(&base.ppVars);
}

}  // namespace
