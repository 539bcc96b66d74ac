// The NPC store over invented stores and goods: prices from the first open store that buys
// (rounded up, so 12.2 shows 13), the goods of every open store, the sell and buy commands
// (87-90) with the selection walking on, the enhancement window's sell row, the useful-salvage
// question, the section counts, and the contact dialog closed while a store is open and
// reopened after.
#include "economy/store.h"

#include "tradefixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/charfixtures.h"
#include "character/powerdict.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "economy/enhwindow.h"
#include "economy/storedata.h"
#include "protocol/clientcmds.h"
#include "support/packetcopy.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"

namespace {

// These three texts refer to each other by full name: the category lists its sets, a set lists its
// powers, and the power carries the type that makes it an inspiration or an enhancement. A name
// changed in one has to change in the others and in the look-ups in SetUp.
constexpr char kCategories[] = "PowerCategory Inspirations\n{\n\tPowerSets Inspirations.Small\n}\n"
                               "PowerCategory Boosts\n{\n\tPowerSets Boosts.Plain\n}\n";
constexpr char kSets[] = "PowerSet Inspirations.Small\n{\n\tName Small\n\tPowers Inspirations.Small.Luck\n}\n"
                         "PowerSet Boosts.Plain\n{\n\tName Plain\n\tPowers Boosts.Plain.Plain_Acc\n}\n";
constexpr char kPowers[] = "Power Inspirations.Small.Luck\n{\n\tName Luck\n\tType kInspiration\n}\n"
                           "Power Boosts.Plain.Plain_Acc\n{\n\tName Plain_Acc\n\tType kBoost\n}\n";
constexpr char kDepts[] = "Department Tonics\nDepartment Gear\n";
// Sell is the base of what the player pays, and Buy the base of what a store pays the player. Each
// is multiplied by the factor that a store gives for the item's department. The 19 in the
// enhancement's power line is the same 19 that accAt passes to boost_Create.
constexpr char kItems[] = R"(
Item Luck_Draught
{
	Power Inspirations Small Luck 0 0 0
	Sell 100
	Buy 10
	Departments kTonics
}
Item Plain_Acc_20
{
	Power Boosts Plain Plain_Acc 19 0 0
	Sell 300
	Buy 61
	Departments kGear
}
)";
// The factors make the two stores easy to tell apart. For gear the first pays 61 x 0.2 and the
// second 61 x 5, so a price shows which store it came from. Only the second buys tonics, and only
// the first has a recipe factor.
constexpr char kStores[] = R"(
Store Veraviri_Tonics
{
	Sell kTonics 1.5
	Buy kGear 0.2
	Salvage 0.5
	Recipe 0.75
}
Store Veraviri_Gear
{
	Sell kGear 1
	Buy kGear 5
	Buy kTonics 3
	Salvage 2
}
)";

class Store : public tradetest::TradeFixture {
protected:
    // A member, so the powers are there before SetUp runs and looks them up by name.
    chartest::LivePowers powers{kCategories, kSets, kPowers};
    const BasePower* luck = nullptr;
    const BasePower* acc = nullptr;

    // The store data is loaded after the base fixture is up and any earlier store state is reset.
    // The asserts stop here if a power was not found, as the tests use both pointers without
    // checking.
    void SetUp() override {
        TradeFixture::SetUp();
        storeResetForTests();
        storeLoadFromText(kDepts, kItems, kStores);
        luck = powerdict_GetBasePowerByFullName(&g_PowerDictionary, "Inspirations.Small.Luck", false);
        acc = powerdict_GetBasePowerByFullName(&g_PowerDictionary, "Boosts.Plain.Plain_Acc", false);
        ASSERT_NE(luck, nullptr);
        ASSERT_NE(acc, nullptr);
        // The same id that openBoth passes to storeOpen. It comes back as the first field of the
        // store commands.
        clientCmdsSetStoreEntity(300);
        gear.sellAmount = 100;
        coil.sellAmount = 1;  // 0.5 in the first store: not listed
        // 41 x 0.75 is 30.75, picked so that rounding up (31) and truncating (30) give different
        // prices.
        blueprint.sellToVendor = 41;
    }
    // Clears the store entity, the services that a test may have set and the store data before the
    // base fixture takes down what they refer to.
    void TearDown() override {
        clientCmdsSetStoreEntity(0);
        genericinv_SetServices(GenericInvServices{});
        storeClearAll();
        storeResetForTests();
        TradeFixture::TearDown();
    }
    void openBoth() {
        // The order is part of the tests: prices come from the first store in this list that buys
        // the goods.
        const char* names[] = {"Veraviri_Tonics", "Veraviri_Gear"};
        storeOpen(300, 2, names);
        commNewInputPacket();  // the window's state
    }
    // The command ids written since the last read, with each one's fields after the NPC id.
    struct Sent {
        uint32_t id;
        std::vector<uint32_t> fields;
        std::string name;
    };
    // Reads the pending packet back into commands and then starts a new packet, so each call
    // returns only what was written since the last one. The loop stops at the end, on a read
    // error, or at an id outside the four store commands, since the length of an unknown command's
    // fields cannot be told.
    static std::vector<Sent> sent() {
        Packet* p = sentCopy();
        std::vector<Sent> out;
        while (!pktEnd(p) && p->stream.errorFlags == 0) {
            Sent s{pktGetBitsPack(p, 1), {}, {}};
            if (s.id < CLIENTINP_STORE_SELL_ITEM || s.id > CLIENTINP_STORE_BUY_RECIPE) break;
            s.fields.push_back(pktGetBitsPack(p, 12));
            if (s.id == CLIENTINP_STORE_SELL_ITEM) s.name = pktGetString(p);
            else if (s.id == CLIENTINP_STORE_BUY_ITEM) {
                // One bit says whether an enhancement follows. If so there is one slot number; if
                // not, two small numbers give the inspiration's row and column. The packed widths
                // have to match the writer's, or each later field is read from the wrong bit.
                const uint32_t enhancement = pktGetBits(p, 1);
                s.fields.push_back(enhancement);
                if (enhancement) s.fields.push_back(pktGetBitsPack(p, 4));
                else s.fields.push_back(pktGetBitsPack(p, 3)), s.fields.push_back(pktGetBitsPack(p, 3));
            } else {
                // Salvage and recipes share one form: first the amount, then the id.
                s.fields.push_back(pktGetBitsPack(p, 8));
                s.fields.push_back(pktGetBitsPack(p, 12));
            }
            out.push_back(s);
        }
        pktFree(p);
        commNewInputPacket();
        return out;
    }
    // Writes the shared selection that storeSell reads, so a sale can be tested without drawing
    // the window or clicking. It marks the row as affordable too.
    void selectMine(int kind, int index, int index2 = 0, const Salvage* s = nullptr, const DetailRecipe* r = nullptr) {
        StoreSelection& sel = storeSelection();
        sel.selected = 1;
        sel.side = kStoreSideMine;
        sel.kind = kind;
        sel.index = index;
        sel.index2 = index2;
        sel.salvage = s;
        sel.recipe = r;
        sel.affordable = true;
    }
    // Destroys what the slot held before it is overwritten, so a slot can be filled twice in a
    // test without losing the old boost.
    Boost* accAt(int slot) {
        boost_Destroy(c.boosts[slot]);
        c.boosts[slot] = boost_Create(acc, slot, nullptr, 19, 0, nullptr, 0, nullptr, 0);
        return c.boosts[slot];
    }
    // Looks for an exact match among the recorded texts and can hand back the first match's top
    // colour.
    bool printed(const std::string& text, uint32_t* colour = nullptr) {
        for (const uitest::PrintedText& t : uitest::artBook().printed)
            if (t.text == text) {
                if (colour) *colour = t.top;
                return true;
            }
        return false;
    }
};

TEST_F(Store, PricesComeFromTheFirstOpenStoreThatBuysRoundedUp) {
    // With no store open the answer is -1, which differs from the 0 of a price that truncates to
    // nothing.
    EXPECT_EQ(storeEnhancementSellPrice(0), -1) << "no store open";
    openBoth();
    accAt(2);
    // 61 x 0.2 is 12.2: the first store that buys it pays 13, not the second's 305.
    EXPECT_EQ(storeEnhancementSellPrice(2), 13);
    // The first store buys no tonics; the second pays 10 x 3.
    EXPECT_EQ(storeInspirationSellPrice(luck), 30);
    // 100 x 0.5. Salvage and recipe prices drop the fraction, unlike the enhancement price above,
    // which is rounded up: the coil's 0.5 becomes 0.
    EXPECT_EQ(storeSalvageSellPrice(&gear), 50);
    EXPECT_EQ(storeSalvageSellPrice(&coil), 0) << "truncated";
    EXPECT_EQ(storeRecipeSellPrice(&blueprint), 30) << "41 x 0.75 truncated";
    // Both stores' goods are listed, each at its own price factor.
    std::vector<std::pair<std::string, int64_t>> goods;
    for (const StoreOffer& o : storeOffers()) goods.push_back({o.item->name, storeItemPrice(o.item, o.markup)});
    // 100 x 1.5 from the first store and 300 x 1 from the second, in the order the stores were
    // opened.
    EXPECT_EQ(goods, (std::vector<std::pair<std::string, int64_t>>{{"Luck_Draught", 150}, {"Plain_Acc_20", 300}}));
}

// storeSell acts on the selection, writes one command and moves the selection on. It does not take
// the goods from the character, so a slot that was sold still counts as filled here. All seven
// commands stay in one packet, read at the end.
TEST_F(Store, SellingAndBuyingWriteTheirCommandsAndTheSelectionWalksOn) {
    openBoth();
    accAt(2);
    accAt(6);
    inspiration(1, 0, luck);
    inspiration(1, 1, luck);
    selectMine(kStoreKindEnhancement, 2, 2);
    storeSell(0);
    EXPECT_EQ(storeSelection().index, 6) << "to the next filled slot";
    // Slot 6 is the last filled one, so the walk turns back. Slot 2 can be found again because the
    // first sale left its boost in place.
    storeSell(0);
    EXPECT_EQ(storeSelection().index, 2) << "none after it: the nearest before";
    selectMine(kStoreKindInspiration, 1, 1);
    storeSell(0);
    EXPECT_EQ(storeSelection().index2, 0) << "the next cell in list order, the highest row first";
    hold(0, &gear, 3);
    hold(1, &crate, 2);
    // At the first store's factor this gives 10 x 0.5 = 5, so the crate is worth something and can
    // be the next entry.
    crate.sellAmount = 10;
    selectMine(kStoreKindItem, 0, 0, &gear);
    storeSell(0);
    EXPECT_EQ(storeSelection().salvage, &gear) << "more than one remains: the row stays";
    // Lowered by hand, because the sale before it left the held amount unchanged. With one unit
    // left, selling one uses up the row.
    c.salvageInv[0]->amount = 1;
    storeSell(0);
    EXPECT_EQ(storeSelection().salvage, &crate) << "the last one sold: the next salvage entry";
    holdRecipe(0, &blueprint, 4);
    selectMine(kStoreKindItem, 0, 0, nullptr, &blueprint);
    // An argument of 1 sells the whole stack and 0 sells a single one, hence the amount of 4 in
    // the recipe command.
    storeSell(1);
    StoreSelection& s = storeSelection();
    s.selected = 1;
    // Turning the selection to the store's side makes the same storeSell call a purchase, which
    // names the item instead of a slot.
    s.side = kStoreSideStore;
    s.kind = kStoreKindInspiration;
    s.storeItem = item_FindByName("Luck_Draught");
    storeSell(0);
    const std::vector<Sent> out = sent();
    ASSERT_EQ(out.size(), 7u);
    // The command names take the store's view: the player selling is the store buying, and the
    // player's purchase further down is the store's sell command.
    EXPECT_EQ(out[0].id, uint32_t(CLIENTINP_STORE_BUY_ITEM));
    EXPECT_EQ(out[0].fields, (std::vector<uint32_t>{300, 1, 2}));
    EXPECT_EQ(out[2].fields, (std::vector<uint32_t>{300, 0, 1, 1})) << "row, then column";
    EXPECT_EQ(out[3].id, uint32_t(CLIENTINP_STORE_BUY_SALVAGE));
    // One unit of the gear, whose id is 1.
    EXPECT_EQ(out[3].fields, (std::vector<uint32_t>{300, 1, 1}));
    EXPECT_EQ(out[5].id, uint32_t(CLIENTINP_STORE_BUY_RECIPE));
    EXPECT_EQ(out[5].fields, (std::vector<uint32_t>{300, 4, 1})) << "every one held";
    EXPECT_EQ(out[6].id, uint32_t(CLIENTINP_STORE_SELL_ITEM));
    EXPECT_EQ(out[6].name, "Luck_Draught");
}

TEST_F(Store, TheEnhancementMenuSellsForTheFirstBuyersPriceWhileTheStoreWindowIsOpen) {
    MessageStore* saved = localizedGetMainStore();
    MessageStore* texts = msCreate(false);
    initMessageStore(texts, 0, nullptr);
    // The row's text is built from a message with a price in it, so the test swaps in a store of
    // its own that has the text and the type of {Price}. Without these the price could not be read
    // from the row.
    msLoadFromMemory(texts, "\"CMSellFor\", \"Sell for {Price}\"\r\n");
    msReadTypesFromMemory(texts, "\"CMSellFor\" {Price, %d}\n");
    localizedSetMainStore(texts);
    accAt(2);
    enhancement(5);  // an enhancement no store buys
    struct Case {
        const char* what;
        bool open;
        int slot;
        const char* text;
        int state;
    } cases[] = {
        {"no store window", false, 2, nullptr, CM_HIDDEN},
        {"bought by the first store", true, 2, "Sell for 13", CM_AVAILABLE},
        {"bought by no open store", true, 5, "Sell for 0", CM_UNAVAILABLE},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Opened by the second case and left open for the third. The first case has to run before
        // it, with no store open.
        if (k.open && !storeIsOpen()) openBoth();
        enhOpenContextMenu(k.slot, 200, 200);
        ContextMenu* m = contextMenu_openMenu();
        ASSERT_NE(m, nullptr);
        ContextMenuElement* row = nullptr;
        // Found by how its text begins, since the price behind it differs from case to case. The
        // row must exist in each case, even when its state is hidden.
        for (ContextMenuElement* e : m->elements)
            if (e->textCallback && std::string(e->textCallback(e->textData)).rfind("Sell for", 0) == 0) row = e;
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->visible(row->visibleData), k.state);
        if (k.text) {
            EXPECT_STREQ(row->textCallback(row->textData), k.text);
        }
        // Only the case that can be sold runs its code, which is why exactly one command is
        // expected after the loop.
        if (k.state == CM_AVAILABLE) row->code(row->codeData);
        contextMenuResetForTests();
    }
    const std::vector<Sent> out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].id, uint32_t(CLIENTINP_STORE_BUY_ITEM));
    EXPECT_EQ(out[0].fields, (std::vector<uint32_t>{300, 1, 2})) << "the slot sold";
    // The saved store goes back before the test's own is destroyed, so the main store does not
    // point at freed texts.
    localizedSetMainStore(saved);
    destroyMessageStore(texts);
}

TEST_F(Store, SalvageAWorkshopRecipeUsesAsksFirstUnlessThePromptIsHidden) {
    openBoth();
    hold(0, &gear, 2);
    GenericInvServices inv;
    // These lambdas capture nothing, so they reach the recipe and the salvage through the global
    // dictionaries.
    inv.recipesForWorkshop = [](Entity*) {
        const DetailRecipe** list = nullptr;
        eaPush(&list, static_cast<const DetailRecipe*>(
                          reinterpret_cast<const void*>(g_RecipeDict.ppById[1])));
        return list;
    };
    inv.recipeComponentCount = [](const DetailRecipe*) { return 1; };
    inv.recipeComponentSalvage = [](const DetailRecipe*, int) {
        return static_cast<const Salvage*>(g_SalvageDefs.ppSalvage[0]);
    };
    genericinv_SetServices(inv);
    selectMine(kStoreKindItem, 0, 0, &gear);
    storeSell(1);
    EXPECT_TRUE(sent().empty()) << "asked, not sold";
    ASSERT_EQ(dialogQueueList().size(), 1u);
    // Asking again while the first question is still queued replaces it, so the player is not left
    // with two questions for one sale.
    storeSell(1);
    EXPECT_EQ(dialogQueueList().size(), 1u) << "an earlier question of this kind goes first";
    Dialog* d = dialogQueueList().front();
    // Answered with the first button, which sells. The command carries the amount 2 and the gear's
    // id 1.
    dialogAnswer(d, d->onButton1);
    std::vector<Sent> out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].fields, (std::vector<uint32_t>{300, 2, 1})) << "everything held";
    salvagetest::rec().options[96] = 1;
    selectMine(kStoreKindItem, 0, 0, &gear);
    // Both units are still held, as the sale above did not lower the count. With option 96 set the
    // command is written without a dialog.
    storeSell(0);
    EXPECT_EQ(sent().size(), 1u) << "hidden: sold at once";
}

TEST_F(Store, TheWindowCountsEachSectionAndAnEmptySalvageListStillShowsItsCapacity) {
    storeSetItemDataLoaded();
    openBoth();
    // One enhancement, so that its section has a count other than zero.
    accAt(0);
    c.salvageCapacity = 20;
    open(kStoreWindow, 100, 100, 600, 500);
    widgettest::mouseFrame(0, 0);
    storeWindow();
    // Nothing was held, yet the title and its count are still drawn: an empty section must not be
    // skipped together with its capacity.
    EXPECT_TRUE(printed("(0/20)")) << "SalvageTitle with nothing held";
    EXPECT_TRUE(printed("(1/10)"));
    EXPECT_FALSE(printed("TempPowerTitle")) << "no other powers sold";
}

TEST_F(Store, OpeningAStoreClosesTheContactDialogAndClosingItOpensItAgain) {
    // The dialog must be open before the store is, because opening the store is what closes it and
    // remembers to bring it back.
    windowSetMode(kStoreContactWindow, kWdwOpen);
    openBoth();
    EXPECT_EQ(windowGetMode(kStoreContactWindow), kWdwShrinking);
    EXPECT_TRUE(storeIsOpen());
    windowSetMode(kStoreWindow, kWdwOpen);
    storeClose();
    EXPECT_FALSE(storeIsOpen());
    EXPECT_EQ(windowGetMode(kStoreWindow), kWdwShrinking);
    // Set by hand to stand for the end of the closing animation, which does not run here. The
    // contact dialog comes back when storeWindow is called with its window closed, not in
    // storeClose itself.
    windowSetMode(kStoreWindow, kWdwClosed);
    storeWindow();
    EXPECT_EQ(windowGetMode(kStoreContactWindow), kWdwGrowing);
    // Without the dialog open nothing is reopened.
    windowSetMode(kStoreContactWindow, kWdwClosed);
    // The dialog was closed before this opening, so there is nothing to bring back and the same
    // steps leave it closed.
    openBoth();
    windowSetMode(kStoreWindow, kWdwClosed);
    storeWindow();
    EXPECT_EQ(windowGetMode(kStoreContactWindow), kWdwClosed);
}

}  // namespace
