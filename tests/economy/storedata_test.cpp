// Store data over invented departments, items and stores: "k" department names, the
// best-markup lookups and iterators, lists of stores, prices rounded up, and buying and selling
// against a character.
#include "economy/storedata.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "character/boost.h"
#include "character/boostinv.h"
#include "character/character.h"
#include "character/charfixtures.h"
#include "character/inspiration.h"
#include "core/sharedmem.h"
#include "core/shmtestutil.h"
#include "file/file.h"
#include "file/gamefolder.h"
#include "support/child.h"
#include "system/error.h"

namespace {

// The three power texts have to agree with one another: a category lists its sets and a set its
// powers. An item finds its power by the three names joined with dots, so Inspirations Small Luck
// becomes Inspirations.Small.Luck. Renaming one piece means renaming it everywhere.
constexpr char kCategories[] = R"(
PowerCategory Inspirations
{
	PowerSets Inspirations.Small
}
PowerCategory Boosts
{
	PowerSets Boosts.Plain
}
PowerCategory Temp
{
	PowerSets Temp.Gadgets
}
)";
constexpr char kSets[] = R"(
PowerSet Inspirations.Small
{
	Name Small
	Powers Inspirations.Small.Luck
}
PowerSet Boosts.Plain
{
	Name Plain
	Powers Boosts.Plain.Plain_Acc
}
PowerSet Temp.Gadgets
{
	Name Gadgets
	Powers Temp.Gadgets.Veraviri_Lamp
}
)";
constexpr char kPowers[] = R"(
Power Inspirations.Small.Luck
{
	Name Luck
	Type kInspiration
}
Power Boosts.Plain.Plain_Acc
{
	Name Plain_Acc
	Type kBoost
}
Power Temp.Gadgets.Veraviri_Lamp
{
	Name Veraviri_Lamp
	Type kClick
}
)";

// Departments are numbered from 0 in text order: Tonics 0, Gear 1, Lamps 2 and the repeated Tonics
// 3. Items and stores refer to them by the name with a k in front.
constexpr char kDepts[] = "Department Tonics\nDepartment Gear\nDepartment Lamps\nDepartment Tonics\n";

// The entries differ on purpose: Phantom names an absent power, Plain_Acc_10 lists a department
// number out of range, and Plain_Acc_10_Again repeats a power and level under another department.
// Sell and Buy are base prices that a store's markup multiplies.
constexpr char kItems[] = R"(
Item Luck_Draught
{
	Power Inspirations Small Luck 0 0 0
	Sell 100
	Buy 10
	Departments kTonics kGear
}
Item Plain_Acc_10
{
	Power Boosts Plain Plain_Acc 9 0 0
	Sell 1
	Buy 40
	Departments kGear 17
}
Item Phantom
{
	Power Boosts Plain No_Such_Power 0 0 0
	Sell 5
	Departments kTonics kGear
}
Item Plain_Acc_10_Again
{
	Power Boosts Plain Plain_Acc 9 0 0
	Sell 2
	Departments kLamps
}
Item Lamp
{
	Power Temp Gadgets Veraviri_Lamp 0 0 0
	Sell 500
	Departments kLamps
}
)";

// The tests lean on details here: the second Arvi_Market would sell lamps at 9 if it replaced or
// joined the first, Tied_Market gives Gear twice, Lamp_Shop has no Recipe line, and the negative
// markup sits in a store of its own so that it disturbs no other lookup.
constexpr char kStores[] = R"(
Store Arvi_Market
{
	Sell kTonics 1.5
	Sell kGear 2.0
	Buy kGear 0.5
	Buy kTonics 0
	Item Luck_Draught
	Item Nothing_Here
	Salvage 0.25
	Recipe 0.75
}
Store Tied_Market
{
	Sell kTonics 1.0
	Sell kGear 1.0
	Sell kGear 1.01
	Buy kLamps 1
}
Store Lamp_Shop
{
	Sell kLamps 1.01
	Buy kTonics 2
	Buy kGear 1
	Salvage 0.5
}
Store Arvi_Market
{
	Sell kLamps 9
}
Store Broken_Market
{
	Sell kLamps -2
}
)";

class StoreData : public ::testing::Test {
protected:
    // The powers are built in the constructor, before SetUp runs, because loading the items
    // resolves their power names.
    StoreData() : powers_(kCategories, kSets, kPowers) {}
    void SetUp() override {
        // The callback goes in before the load, so that the messages about bad entries are caught
        // for the tests to check.
        errorSetCallback([](const char* text) { errors().push_back(text); });
        errors().clear();
        storeLoadFromText(kDepts, kItems, kStores);
        c_ = character_Alloc();
        // A grid of two by two is small enough for the buying test to fill, and the selling test
        // uses row 2 as the first row outside it.
        c_->inspirationCols = 2;
        c_->inspirationRows = 2;
        c_->boostInventorySize = 10;
    }
    // The store data is dropped here while powers_ still exists, since members are destroyed only
    // after TearDown and the items point at those powers.
    void TearDown() override {
        character_Destroy(c_);
        character_Free(c_);
        storeClearAll();
        errorSetCallback(nullptr);
    }
    // The list is static because the error callback is a lambda without captures and cannot reach
    // the fixture. It therefore outlives a single test, which is why SetUp clears it.
    static std::vector<std::string>& errors() {
        static std::vector<std::string> e;
        return e;
    }
    static bool reported(const std::string& part) {
        for (const std::string& e : errors())
            if (e.find(part) != std::string::npos) return true;
        return false;
    }
    // Walks a store from First until null and returns the item names in the order the iterator
    // gives them, with the matching markups if asked. An unknown store name simply gives an empty
    // list, and the iterator is destroyed in either case.
    static std::vector<std::string> sold(const char* store, std::vector<float>* markups = nullptr) {
        std::vector<std::string> out;
        StoreIter* it = storeIter_CreateByName(store);
        float m = 0;
        for (const StoreItem* item = storeIter_First(it, &m); item; item = storeIter_Next(it, &m)) {
            out.push_back(item->name);
            if (markups) markups->push_back(m);
        }
        storeIter_Destroy(it);
        return out;
    }

    chartest::LivePowers powers_;
    Character* c_ = nullptr;
};

TEST_F(StoreData, LoadingResolvesDepartmentsAndDropsBadEntries) {
    ASSERT_TRUE(store_IsLoaded());
    // The repeated Tonics still counts as a department and keeps its number, although its name
    // leads to the first one.
    EXPECT_EQ(storeDepartmentCount(), 4);
    EXPECT_EQ(storeItemCount(), 4) << "the item without a power is gone";
    // The lower-case spelling matters little here, as lookups ignore case; the check on
    // LUCK_DRAUGHT below shows that.
    EXPECT_EQ(item_FindByName("phantom"), nullptr);
    EXPECT_TRUE(reported("Item Phantom: There is no power named \"Boosts.Plain.No_Such_Power\""));
    EXPECT_TRUE(reported("Store Arvi_Market: There is no item named \"Nothing_Here\""));
    EXPECT_TRUE(reported("Duplicate store name \"Arvi_Market\""));
    // The second "Tonics" department gets no key: the first keeps it.
    EXPECT_EQ(storeDepartmentContents(0).size(), 1u);
    // Items that say kTonics all land in department 0, so the duplicate at index 3 stays empty.
    EXPECT_TRUE(storeDepartmentContents(3).empty());
    // Department 17 does not exist and is ignored.
    EXPECT_EQ(storeDepartmentContents(1).size(), 2u);
    for (int d = 0; d < 4; ++d)
        for (const StoreItem* item : storeDepartmentContents(d)) EXPECT_STRNE(item->name, "Phantom");

    EXPECT_EQ(item_FindByName("LUCK_DRAUGHT"), item_FindByName("Luck_Draught"));
    const BasePower* acc = chartest::LivePowers::power("Boosts.Plain.Plain_Acc");
    EXPECT_STREQ(item_FindByPowerLevel(9, acc)->name, "Plain_Acc_10") << "the first in file order";
    // The level has to match exactly: the same power at 8 finds nothing, with no fallback to the
    // nearest level.
    EXPECT_EQ(item_FindByPowerLevel(8, acc), nullptr);
    EXPECT_EQ(item_FindByPowerLevel(9, nullptr), nullptr);
    EXPECT_EQ(store_FindByName("Arvi_Market")->salvage, 0.25f) << "the first store keeps the name";
}

TEST_F(StoreData, EachItemIsSoldOnceUnderItsBestDepartment) {
    std::vector<float> markups;
    // Luck_Draught is in Tonics (1.5) and Gear (2.0): listed once, under Gear.
    EXPECT_EQ(sold("Arvi_Market", &markups), (std::vector<std::string>{"Luck_Draught", "Plain_Acc_10"}));
    EXPECT_EQ(markups, (std::vector<float>{2.0f, 2.0f}));
    // Equal markups: the lower department; the later of two entries for Gear counts (1.01).
    markups.clear();
    EXPECT_EQ(sold("Tied_Market", &markups), (std::vector<std::string>{"Luck_Draught", "Plain_Acc_10"}));
    EXPECT_EQ(markups, (std::vector<float>{1.01f, 1.01f}));
    EXPECT_TRUE(sold("No_Such_Store").empty());

    StoreIter* it = storeIter_CreateByName("Arvi_Market");
    float m = -1;
    EXPECT_EQ(store_GetBuyMarkup(it, &m, item_FindByName("Luck_Draught")), item_FindByName("Luck_Draught"));
    EXPECT_EQ(m, 0.5f);
    // The lamp is only in department Lamps, for which this store has no Buy line. The variable
    // still held 0.5 from the call before, so reading 0 proves that a miss also writes the markup.
    EXPECT_EQ(store_GetBuyMarkup(it, &m, item_FindByName("Lamp")), nullptr) << "markup 0 buys nothing";
    EXPECT_EQ(m, 0.0f);
    // The duplicate Arvi_Market sells lamps at 9, so a null here shows that its lines were not
    // merged into the first. Note that the sell lookup takes the item before the markup pointer,
    // the reverse of the buy lookup.
    EXPECT_EQ(store_GetSellMarkup(it, item_FindByName("Lamp"), &m), nullptr);
    EXPECT_EQ(store_GetSalvageMarkup(it), 0.25f);
    EXPECT_EQ(store_GetRecipeMarkup(it), 0.75f);
    EXPECT_EQ(store_GetSalvageMarkup(nullptr), 0.0f);
    storeIter_Destroy(it);
}

TEST_F(StoreData, ListsWalkEveryStoreAndTakeTheFirstStoresMarkups) {
    const char* names[] = {"Lamp_Shop", "Nowhere", "Arvi_Market"};
    StoreList list{3, names};
    StoreListIter* it = storeListIter_Create(&list);
    std::vector<std::string> all;
    float m = 0;
    for (const StoreItem* item = storeListIter_First(it, &m); item; item = storeListIter_Next(it, &m))
        all.push_back(item->name);
    // The order is store by store as listed, and file order within a store. The unknown name in
    // the middle is passed over without ending the walk.
    EXPECT_EQ(all, (std::vector<std::string>{"Plain_Acc_10_Again", "Lamp", "Luck_Draught", "Plain_Acc_10"}));
    EXPECT_NE(storeListIter_First(it, &m), nullptr) << "rewinds";
    storeListIter_Destroy(it);

    EXPECT_EQ(storeList_GetSalvageMarkup(&list), 0.5f);
    // Lamp_Shop is first and has no Recipe line, so the result is 0; the 0.75 of Arvi_Market
    // further down the list is not used.
    EXPECT_EQ(storeList_GetRecipeMarkup(&list), 0.0f);
    const char* unknownFirst[] = {"Nowhere", "Arvi_Market"};
    StoreList other{2, unknownFirst};
    // An unknown first name gives 0 and does not fall through to the second store, unlike the item
    // lookups below.
    EXPECT_EQ(storeList_GetSalvageMarkup(&other), 0.0f);
    StoreList empty{0, nullptr};
    EXPECT_EQ(storeList_GetRecipeMarkup(&empty), 0.0f);

    // Lamp_Shop buys Tonics at 2 and Gear at 1, and the better one counts. Arvi_Market would have
    // given 0.5.
    EXPECT_NE(storeList_GetBuyMarkup(&list, item_FindByName("Luck_Draught"), &m), nullptr);
    EXPECT_EQ(m, 2.0f) << "the first store that buys it";
    EXPECT_NE(storeList_GetSellMarkup(&other, item_FindByName("Luck_Draught"), &m), nullptr);
    EXPECT_EQ(m, 2.0f);
}

// Any fraction is rounded up: 1 at 1.01 costs 2, and 3 at 0.5 is 1.5 and costs 2. The largest int
// doubled must give 4294967294 exactly, which needs more precision than a float has, as well as a
// 64-bit result. Results are held within plus or minus 2 to the 53rd, and a markup that is not a
// number gives the upper end.
TEST_F(StoreData, PricesRoundUp) {
    struct Case {
        int base;
        float markup;
        int64_t price;
    } cases[] = {{1, 1.01f, 2}, {100, 2.0f, 200}, {100, 1.5f, 150}, {3, 0.5f, 2}, {0, 9.0f, 0},
                 {2147483647, 2.0f, 4294967294LL}, {-5, 2.0f, -10},
                 // A broken markup saturates instead of overflowing.
                 {1000, 1e30f, 9007199254740992LL}, {1000, -1e30f, -9007199254740992LL},
                 {1, std::numeric_limits<float>::quiet_NaN(), 9007199254740992LL}};
    for (const Case& c : cases) EXPECT_EQ(storePrice(c.base, c.markup), c.price) << c.base << " x " << c.markup;
}

// The order of events is what matters: a purchase first has to be affordable, then the grant has
// to succeed, and influence drops only after that. Luck_Draught costs 100 at markup 2.0, so 200.
TEST_F(StoreData, BuyingPaysOnlyForWhatWasGranted) {
    const Store* market = store_FindByName("Arvi_Market");
    c_->influence = 199;
    EXPECT_FALSE(store_BuyItemByName(market, c_, "Luck_Draught")) << "one short of 200";
    EXPECT_EQ(c_->influence, 199);
    c_->influence = 200;
    EXPECT_TRUE(store_BuyItemByName(market, c_, "Luck_Draught"));
    EXPECT_EQ(c_->influence, 0);
    EXPECT_NE(c_->inspirations[0], nullptr);

    // A full grid: the grant fails, nothing is paid and the purchase is refused.
    const BasePower* luck = chartest::LivePowers::power("Inspirations.Small.Luck");
    // Every cell is set, including the one the purchase above already filled, so that no room
    // depends on where that item went.
    for (int i = 0; i < 2; ++i)
        for (int r = 0; r < 2; ++r) character_SetInspiration(i, r, c_, luck);
    c_->influence = 1000;
    EXPECT_FALSE(store_BuyItemByName(market, c_, "Luck_Draught"));
    EXPECT_EQ(c_->influence, 1000);

    // An enhancement at the item's level; Sell 1 at 2.0 costs 2.
    EXPECT_TRUE(store_BuyItemByName(market, c_, "Plain_Acc_10"));
    EXPECT_EQ(c_->influence, 998);
    ASSERT_NE(c_->boosts[0], nullptr);
    EXPECT_EQ(c_->boosts[0]->iLevel, 9);

    EXPECT_FALSE(store_BuyItemByName(market, c_, "Lamp")) << "not sold here";
    const char* names[] = {"Arvi_Market", "Lamp_Shop"};
    StoreList list{2, names};
    // The number limits how many names of the list are tried. With 1 only Arvi_Market is asked,
    // and it has no lamps; with 5, more than the list holds, Lamp_Shop is reached.
    EXPECT_FALSE(storeList_BuyItem("Lamp", &list, 1, c_)) << "only the first store tried";
    EXPECT_TRUE(storeList_BuyItem("Lamp", &list, 5, c_));
    // The lamp costs 500 at markup 1.01, so 505.
    EXPECT_EQ(c_->influence, 998 - 505);

    // A negative markup would pay the buyer: refused, nothing changes.
    const int before = c_->influence;
    // The price would be 500 times -2, or -1000, and subtracting that would raise the buyer's
    // influence.
    EXPECT_FALSE(store_BuyItemByName(store_FindByName("Broken_Market"), c_, "Lamp"));
    EXPECT_EQ(c_->influence, before);
}

TEST_F(StoreData, SellingCreditsAndTakesTheItemWithinTheLimit) {
    const Store* shop = store_FindByName("Lamp_Shop");
    const BasePower* luck = chartest::LivePowers::power("Inspirations.Small.Luck");
    const BasePower* acc = chartest::LivePowers::power("Boosts.Plain.Plain_Acc");
    character_SetInspiration(1, 0, c_, luck);  // column 1, row 0
    c_->influence = 5;
    EXPECT_FALSE(store_SellItem(shop, c_, kStoreSellInspiration, 0, 0)) << "an empty cell";
    // The last two arguments are row and then column for an inspiration, the reverse of
    // character_SetInspiration, so this asks for row 2 of a grid with rows 0 and 1.
    EXPECT_FALSE(store_SellItem(shop, c_, kStoreSellInspiration, 2, 0)) << "outside the grid";
    // A kind of item that is neither inspiration nor enhancement is refused.
    EXPECT_FALSE(store_SellItem(shop, c_, 7, 0, 0));
    EXPECT_TRUE(store_SellItem(shop, c_, kStoreSellInspiration, 0, 1));
    EXPECT_EQ(c_->influence, 5 + 20) << "Buy 10 at markup 2";
    // Cells are stored column by column with four places to a column, whatever number of rows the
    // character has, so column 1, row 0 is index 4.
    EXPECT_EQ(c_->inspirations[1 * 4 + 0], nullptr);

    ASSERT_GE(character_AddBoost(c_, acc, 9), 0);
    // The enhancement matches Plain_Acc_10, whose Buy 40 at the Gear markup of 1 pays 40. From 39
    // below the limit that would end one above it; from 40 below it lands exactly on the limit,
    // which is allowed.
    c_->influence = int32_t(kStoreInfluenceLimit - 39);
    EXPECT_FALSE(store_SellItem(shop, c_, kStoreSellEnhancement, 0, 0)) << "40 would pass the limit";
    EXPECT_NE(c_->boosts[0], nullptr) << "the item stays";
    c_->influence = int32_t(kStoreInfluenceLimit - 40);
    EXPECT_TRUE(store_SellItem(shop, c_, kStoreSellEnhancement, 0, 0));
    EXPECT_EQ(c_->influence, int32_t(kStoreInfluenceLimit));
    EXPECT_EQ(c_->boosts[0], nullptr);
    // The slot lies far outside the character's ten enhancement slots and must be refused before
    // it is used as an index.
    EXPECT_FALSE(store_SellItem(shop, c_, kStoreSellEnhancement, 70, 0));

    const char* names[] = {"Nowhere", "Tied_Market"};
    StoreList list{2, names};
    character_SetInspiration(0, 0, c_, luck);
    c_->influence = 0;
    // Nowhere is skipped and Tied_Market buys only from Lamps, while this inspiration belongs to
    // Tonics and Gear.
    EXPECT_FALSE(storeList_SellItem(&list, 2, c_, kStoreSellInspiration, 0, 0)) << "no listed store buys it";
}

}  // namespace

namespace {

// Departments and items published by the first client and attached by the next, which reads no
// file and still resolves its own powers (the shared copy is read-only).
class StoreDataShared : public vtrtest::GameFolder {
protected:
    StoreDataShared() : powers_(kCategories, kSets, kPowers) {}
    // Writes the binary files from the texts and then clears the loaded data, so that each child
    // has to get its departments and items through load_Stores.
    void SetUp() override {
        GameFolder::SetUp();
        storeLoadFromText(kDepts, kItems, kStores);
        std::filesystem::create_directories(dir.file("data/bin"));
        ASSERT_TRUE(storeWriteBins(("/" + dir.file("data/bin")).c_str()));
        storeClearAll();
    }
    void TearDown() override {
        storeClearAll();
        GameFolder::TearDown();
    }
    // Loads as the start-up does; prints where the first item's name lies.
    static int loadAndCheck() {
        fileDataDirInit();
        load_Stores();
        const StoreItem* luck = item_FindByName("Luck_Draught");
        // The item's own power pointer is followed down to the name, so an item that was attached
        // but whose power was not resolved in this process fails here.
        CHILD_CHECK(luck && luck->basePower && luck->basePower->pchName &&
                    std::strcmp(luck->basePower->pchName, "Luck") == 0);
        // Comparing the text alone could not tell a private copy from the shared one; the address
        // can.
        CHILD_CHECK(sharedMemoryIsAddress(luck->name));
        CHILD_CHECK(storeDepartmentCount() == 4);
        std::printf("name=%zx\n", std::size_t(uintptr_t(luck->name)));
        std::fflush(stdout);
        return 0;
    }
    chartest::LivePowers powers_;
    shmtest::SharedScope scope_;
};

// The first child must stay alive while the second runs, so that the shared copy is still held.
// The message on stderr tells the parent that loading is done, and stdout is left for the address.
TEST_F(StoreDataShared, TheNextClientAttachesToTheFirstClientsDepartmentsAndItems) {
    vtrtest::Child first([] {
        if (int failed = loadAndCheck()) return failed;
        std::fprintf(stderr, "published\n");
        shmtest::waitForParent();
        storeClearAll();
        return 0;
    });
    ASSERT_TRUE(first.waitForErr("published"));
    // With both binary files gone, the second child can only succeed by attaching to what the
    // first one published.
    std::filesystem::remove(dir.file("data/bin/items.bin"));
    std::filesystem::remove(dir.file("data/bin/depts.bin"));
    vtrtest::ProcessResult second = vtrtest::runChild([] {
        const int failed = loadAndCheck();
        storeClearAll();
        return failed;
    });
    // The first child is released only now, after the second has loaded, checked and exited.
    vtrtest::ProcessResult one = first.finish();
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    // Equal addresses show that both processes see the block at the same place, which the pointers
    // stored inside it rely on.
    EXPECT_EQ(shmtest::printedAddress(second.out, "name"), shmtest::printedAddress(one.out, "name"));
}

}  // namespace
