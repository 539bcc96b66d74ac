// Storage bins' accepted names and capacity, the adjustment rule and its records, the deposit
// checks, automatic auxiliary attachment and the edit and entry rights.
#include "recipekit.h"

#include "bases/storage.h"

using recipekit::CraftKit;

namespace {

// Keeps each item made by bin() and frees it at the end, so tests must not free one themselves.
class Storage : public CraftKit {
protected:
    void TearDown() override {
        // Stored records go first, then their array, then the item, all before the base fixture
        // clears the details.
        for (RoomDetail* d : made) {
            while (eaSize(&d->storedSalvage)) storedSalvageDestroy(eaPop(&d->storedSalvage));
            eaDestroy(&d->storedSalvage);
            std::free(d);
        }
        CraftKit::TearDown();
    }
    // Attachment tests must pass distinct ids above 0, because an auxAttachedId of 0 means
    // unattached.
    RoomDetail* bin(const char* detail, int id = 0) {
        RoomDetail* d = newItem(detail);
        d->id = id;
        made.push_back(d);
        return d;
    }
    std::vector<RoomDetail*> made;
};

TEST_F(Storage, PatternsAndCapacityFromTheParameters) {
    RoomDetail* small = bin("SalvageBin_Vorik");
    EXPECT_TRUE(storageAccepts(small, "Salvage_Gear"));
    EXPECT_FALSE(storageAccepts(small, "Veraviri_Gear"));
    EXPECT_EQ(storageCapacity(small), 5);  // _MAX=-5
    RoomDetail* big = bin("BigBin_Vorik");
    // Names are matched without regard to case.
    EXPECT_TRUE(storageAccepts(big, "veraviri_coil"));
    EXPECT_EQ(storageCapacity(big), 10);
    const char* none[] = {"Salvage_*"};
    const char** list = nullptr;
    eaPush(&list, none[0]);
    // A parameter list with no _MAX entry gives capacity 0.
    EXPECT_EQ(storageCapacityFromParams(list), 0);
    eaDestroy(&list);
}

TEST_F(Storage, CapacityTenWithEightStored) {
    RoomDetail* big = bin("BigBin_Vorik");
    storageAdjustSalvage(big, "Veraviri_Gear", 8);
    EXPECT_EQ(storageCount(big), 8);
    // With 8 of 10 used, adding 2 just fits and adding 3 would make 11. Coils share that total
    // with gears, so 2 of them fit as well. Taking 8 empties the record, taking 9 would leave -1,
    // and the sprocket is not on the bin's list. The check changes nothing, so the cases do not
    // affect each other.
    struct Case {
        const char* name;
        int amount;
        bool ok;
    } cases[] = {
        {"Veraviri_Gear", 2, true},  {"Veraviri_Gear", 3, false}, {"Veraviri_Coil", 2, true},
        {"Veraviri_Gear", -8, true}, {"Veraviri_Gear", -9, false}, {"Salvage_Sprocket", 1, false},
    };
    for (const Case& k : cases) EXPECT_EQ(storageCanAdjustSalvage(big, k.name, k.amount), k.ok) << k.name << k.amount;
    EXPECT_FALSE(storageCanAdjustInsp(big, "Inspirations.Small.Luck", 1));  // a salvage bin
}

TEST_F(Storage, ReducingARecordToNothingRemovesIt) {
    // Taking 3 of 3 leaves exactly 0 and taking 5 would leave -2; in both cases the record must go
    // rather than stay at zero or below.
    for (int take : {3, 5}) {
        RoomDetail* big = bin("BigBin_Vorik");
        storageAdjustSalvage(big, "Veraviri_Coil", 3);
        ASSERT_NE(storedSalvageFind(big, "Veraviri_Coil", nullptr), nullptr);
        storageAdjustSalvage(big, "Veraviri_Coil", -take);
        EXPECT_EQ(storedSalvageFind(big, "Veraviri_Coil", nullptr), nullptr);
        EXPECT_TRUE(storageEmpty(big));
    }
    RoomDetail* big = bin("BigBin_Vorik");
    storageSetSalvage(big, "Veraviri_Gear", 4);
    // Setting replaces the amount, so the result is 6 and not 10.
    storageSetSalvage(big, "Veraviri_Gear", 6);
    EXPECT_EQ(storedSalvageFind(big, "Veraviri_Gear", nullptr)->amount, 6);
    storageAdjustSalvage(big, "Veraviri_Unknown", 2);  // no such salvage: nothing stored
    EXPECT_EQ(eaSize(&big->storedSalvage), 1);
}

TEST_F(Storage, DepositChecksNeedThePermissionAndATradeableItem) {
    RoomDetail* small = bin("SalvageBin_Vorik");
    // Stocks one sprocket so that the later withdrawal of 1 has something to take.
    storageAdjustSalvage(small, "Salvage_Sprocket", 1);
    EXPECT_FALSE(baseStorageCanAddSalvage(small, &recipekit::g_sprocket, me, 1));  // no supergroup
    joinSupergroup(true);
    small->permissions = 1;  // rank 0 may deposit, not withdraw
    EXPECT_FALSE(baseStorageCanAddSalvage(small, &recipekit::g_sprocket, me, 1));  // no-trade salvage
    // Changes the shared global; the next SetUp defines it afresh.
    recipekit::g_sprocket.flags = 0;
    EXPECT_TRUE(baseStorageCanAddSalvage(small, &recipekit::g_sprocket, me, 1));
    EXPECT_FALSE(baseStorageCanAddSalvage(small, &recipekit::g_sprocket, me, -1));
    // Bit 0 lets rank 0 deposit and bit 16 lets it withdraw, so the -1 refused above now passes.
    small->permissions = 1 | (1 << 16);
    EXPECT_TRUE(baseStorageCanAddSalvage(small, &recipekit::g_sprocket, me, -1));
    EXPECT_FALSE(baseStorageCanAddSalvage(small, nullptr, me, 1));
}

TEST_F(Storage, TheNearerAuxiliaryAndThenTheLowerIdIsAttached) {
    RoomDetail* bench = bin("Bench_Vorik", 1);
    RoomDetail* lampA = bin("Lamp_Vorik", 5);
    RoomDetail* lampB = bin("Lamp_Vorik", 3);
    RoomDetail* far = bin("Lamp_Vorik", 2);
    // Both lamps lie 4 units from the bench at the origin, so the tie falls to the lower id, 3
    // over 5. The far lamp has id 2, lower than either, but at 40 units distance decides first. It
    // also starts out attached, which shows that an existing link does not hold the place.
    lampA->mat[3][0] = 4;
    lampB->mat[3][0] = -4;
    far->mat[3][0] = 40;
    far->auxAttachedId = 1;
    RoomDetail** items = nullptr;
    for (RoomDetail* d : {bench, lampA, lampB, far}) eaPush(&items, d);
    BaseRoom room{};
    // The room borrows this array, so it is destroyed once, through items.
    room.details = items;
    baseAutoAttachAux(&room, items);
    EXPECT_EQ(lampB->auxAttachedId, 1);
    EXPECT_EQ(lampA->auxAttachedId, 0);
    EXPECT_EQ(far->auxAttachedId, 0);  // detached: the bench takes one
    // The returned array belongs to the caller, while its entries are the room's own items.
    RoomDetail** attached = auxItemsOf(bench, &room);
    ASSERT_EQ(eaSize(&attached), 1);
    EXPECT_EQ(attached[0], lampB);
    eaDestroy(&attached);
    auxDetachAll(&room, bench);
    EXPECT_EQ(lampB->auxAttachedId, 0);
    EXPECT_FALSE(auxAllowed(lampA, bench));
    eaDestroy(&items);
}

TEST_F(Storage, EditAndEntryRights) {
    Base base{};
    base.supergroupId = 9;
    BaseRoom* room = static_cast<BaseRoom*>(std::calloc(1, sizeof(BaseRoom)));
    eaPush(&base.rooms, room);
    EXPECT_FALSE(baseCanEnter(me, &base));
    // Membership alone is enough to enter; editing also needs the rank's permission.
    joinSupergroup(false);
    EXPECT_TRUE(baseCanEnter(me, &base));
    EXPECT_FALSE(baseCanEdit(me, &base));
    leaveSupergroup();
    joinSupergroup(true);
    EXPECT_TRUE(baseCanEdit(me, &base));
    // A raid state of 1 blocks editing even for a rank with every permission. The state is global,
    // so it is reset below.
    baseRaidState().raidState = 1;
    EXPECT_FALSE(baseCanEdit(me, &base));
    baseRaidState() = {};
    // With the supergroup left, the right to edit now comes from the base's user id matching the
    // player's dbId.
    base.userId = me->dbId;
    leaveSupergroup();
    EXPECT_TRUE(baseCanEdit(me, &base));
    EXPECT_FALSE(baseCanEdit(nullptr, &base));
    eaDestroy(&base.rooms);
    std::free(room);
}

}  // namespace
