// The auction catalogue's identifiers and entries, the inventory's escaped text and its caps,
// price histories, the fee arithmetic, and the transaction records' names, text and bits.
#include "recipekit.h"

#include <string>

#include "bases/aucinv.h"
#include "bases/auccatalog.h"
#include "bases/xact.h"
#include "character/defsets.h"
#include "character/powerdefs.h"
#include "core/estring.h"
#include "economy/auctionhouse.h"
#include "net/packet.h"
#include "support/errorcapture.h"
#include "support/packetcopy.h"
#include "core/simplebuf.h"
#include "textparser/parserbin.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

using recipekit::CraftKit;

namespace {

// The catalogue is global and is built by the first lookup that finds none. It is freed after each
// test, or the next one would see the old entries and never build its own.
class AuctionCatalog : public CraftKit {
protected:
    void TearDown() override {
        auctionCatalogFree();
        CraftKit::TearDown();
    }
};

TEST_F(AuctionCatalog, IdentifiersShareOneString) {
    // The pointer is kept across the second call on purpose. Both calls write to the same string,
    // so first changes its text without being assigned; a caller that needs two identifiers at
    // once has to copy the first. The text is the item type, the name and the level, split by
    // spaces.
    const char* first = auctionItemIdString(11, "Veraviri_Gear", 0);
    EXPECT_STREQ(first, "11 Veraviri_Gear 0");
    auctionItemIdString(12, "Widget_40", 40);
    EXPECT_STREQ(first, "12 Widget_40 40");
}

TEST_F(AuctionCatalog, BuiltOnFirstLookupWithoutNoAuctionOrWorkshopItems) {
    ASSERT_TRUE(loadRecipes());
    // The flag has to be set before the first lookup, because that lookup builds the catalogue and
    // decides which items go in. The coil is left out, so looking it up gives -1.
    recipekit::g_coil.flags = kSalvageFlag_NoAuction;
    vtrtest::ErrorCapture errors;
    EXPECT_EQ(auctionItemFind(11, "Veraviri_Coil", 0), -1);  // builds the catalogue
    EXPECT_TRUE(errors.saw("Category name not found: <Inspirations>"));
    AuctionItem* const* list = auctionCatalogGet();
    std::string ids;
    for (int i = 0; i < eaSize(&list); ++i) {
        // An entry's index is its position in the list, which is what auctionItemFind returns:
        // Widget_40, the last of five, is found at 4.
        EXPECT_EQ(list[i]->index, i);
        ids += std::string(list[i]->id) + ";";
    }
    // Salvage and recipes from the last to the first; Widget_25 is NoTrade, Widget_A a workshop recipe.
    EXPECT_EQ(ids, std::string("11 ") + kRecipeCouponSalvage + " 0;11 Salvage_Sprocket 0;11 Veraviri_Gear 0;"
                                                                "12 Gizmo_Sealed 0;12 Widget_40 40;");
    EXPECT_EQ(auctionItemFind(12, "Widget_40", 40), 4);
    EXPECT_TRUE(auctionItemIsAvailable(list[4]));
    EXPECT_TRUE(auctionItemCheckRequires(list[4], c));
    // Without a character the requirements count as not met, even for an item that the character
    // above may have.
    EXPECT_FALSE(auctionItemCheckRequires(list[4], nullptr));
}

TEST_F(AuctionCatalog, EnhancementsTakeFiftyThreeLevelsOrTheirRecipes) {
    ASSERT_TRUE(loadRecipes());
    BasePowerSet crafted{}, plain{};
    crafted.pchName = "Crafted_Veraviri";
    plain.pchName = "Veraviri";
    // The two powers share a name and differ in their set. The one in the plain set gets an entry
    // for each level; the one in the crafted set only for the levels that have a recipe.
    BasePower lens{}, glass{};
    lens.pchName = glass.pchName = "Veraviri_Lens";
    lens.pchFullName = "Boosts.Crafted_Veraviri.Veraviri_Lens";
    glass.pchFullName = "Boosts.Veraviri.Veraviri_Lens";
    lens.psetParent = &crafted;
    glass.psetParent = &plain;
    lens.bBoostTradeable = glass.bBoostTradeable = 1;
    auctionCatalogAdd(&glass, kAucItemEnhancement);
    ASSERT_EQ(eaSize(&g_auctionCatalog), kAucEnhancementLevels);
    // Levels count from 0, so the 53 entries run from 0 to 52 and the last index equals its level.
    EXPECT_STREQ(g_auctionCatalog[52]->id, "5 Boosts.Veraviri.Veraviri_Lens 52");
    auctionCatalogAdd(&lens, kAucItemEnhancement);
    ASSERT_EQ(eaSize(&g_auctionCatalog), kAucEnhancementLevels + 2);  // recipes at 25 and 40
    // Recipe levels count from 1 and catalogue levels from 0: the recipes at 25 and 40 become 24
    // and 39. The new entries follow the 53 of the plain power, at positions 53 and 54.
    EXPECT_EQ(g_auctionCatalog[53]->level, 24);
    EXPECT_EQ(g_auctionCatalog[54]->level, 39);
    // The flags are changed after the powers were added, and the answers change with them:
    // availability is worked out from the power at each call, not stored in the entry.
    glass.bBoostUsePlayerLevel = 1;
    EXPECT_FALSE(auctionItemIsAvailable(g_auctionCatalog[0]));  // no recipe at level 1
    EXPECT_TRUE(auctionItemIsAvailable(g_auctionCatalog[53]));
    lens.bBoostAccountBound = 1;
    EXPECT_FALSE(auctionItemIsAvailable(g_auctionCatalog[53]));
}

// ---- The inventory ----

AuctionInv* sampleInventory() {
    // The first holding has a value in each amount and in its merge count, so a field lost on the
    // way shows up; the second leaves its amounts unset and carries the delete mark instead. The
    // inventory owns both holdings, and the caller destroys it.
    AuctionInv* inv = aucInvCreate();
    inv->InventorySize = 12;
    AuctionInvItem* sold = aucInvItemCreateFor("11 Veraviri_Gear 0");
    sold->ID = 41;
    sold->Status = kAucInvStatusSold;
    sold->StoredCount = 2;
    sold->StoredInf = 5000;
    sold->OtherCount = 3;
    sold->Price = 1000;
    sold->CancelledCount = 1;
    sold->MergedBid = 1;
    eaPush(&inv->Items, sold);
    AuctionInvItem* bid = aucInvItemCreateFor("5 Boosts.Veraviri.Veraviri_Lens 24");
    bid->ID = 42;
    bid->Status = kAucInvStatusBidding;
    bid->DeleteMe = 1;
    eaPush(&inv->Items, bid);
    return inv;
}

TEST(AuctionInventory, TextRoundTripsExactly) {
    AuctionInv* inv = sampleInventory();
    char* text = nullptr;
    estrCreate(&text);
    aucInvToText(inv, &text);
    // The reader makes the inventory itself when it is handed a null pointer.
    AuctionInv* back = nullptr;
    ASSERT_TRUE(aucInvFromText(text, &back));
    ASSERT_EQ(eaSize(&back->Items), 2);
    EXPECT_EQ(back->InventorySize, 12);
    EXPECT_STREQ(back->Items[1]->Item, "5 Boosts.Veraviri.Veraviri_Lens 24");
    // These fields are checked directly because comparing texts alone cannot find a field that the
    // writer leaves out: it would be missing from both texts.
    EXPECT_EQ(back->Items[0]->CancelledCount, 1);
    EXPECT_EQ(back->Items[0]->MergedBid, 1);
    char* again = nullptr;
    estrCreate(&again);
    aucInvToText(back, &again);
    // The text is read and written again and must come out the same, which compares the fields the
    // text carries without naming each one.
    EXPECT_STREQ(again, text);
    // The same through a packet.
    Packet* sent = pktCreate(__FILE__, __LINE__);
    aucInvSend(inv, sent);
    Packet* pkt = vtrtest::receivedCopy(sent);
    pktFree(sent);
    AuctionInv* received = nullptr;
    ASSERT_TRUE(aucInvReceive(&received, pkt));
    char* third = nullptr;
    estrCreate(&third);
    aucInvToText(received, &third);
    EXPECT_STREQ(third, text);
    pktFree(pkt);
    for (char** s : {&text, &again, &third}) estrDestroy(s);
    for (AuctionInv* i : {inv, back, received}) aucInvDestroy(i);
}

TEST(AuctionInventory, BadOrHostileTextLeavesTheHeldInventory) {
    AuctionInv* held = sampleInventory();
    // The frame and the padding together are longer than kAucInvTextMax, though the content itself
    // is harmless.
    std::string huge = "<&InventorySize 1\n" + std::string(size_t(kAucInvTextMax), ' ') + "&>";
    std::string many = "<&";
    // The loop includes its bound, so it writes one holding more than kAucInvItemsMax allows.
    for (int i = 0; i <= kAucInvItemsMax; ++i) many += "Items\nID 1\nEnd\n";
    many += "&>";
    const std::string longId = "<&Items\nItem " + std::string(size_t(kAucItemIdMax) + 1, 'x') + "\nEnd\n&>";
    // In order: a text without its opening mark, one without its closing mark, one that is too
    // long, one with too many holdings and one whose item identifier is a character over the
    // limit.
    for (const std::string& bad : {std::string("InventorySize 3"), std::string("<&InventorySize 3"), huge, many, longId}) {
        vtrtest::ErrorCapture errors;
        AuctionInv* holder = held;
        EXPECT_FALSE(aucInvFromText(bad.c_str(), &holder)) << bad.substr(0, 40);
        // A refused text must leave both the pointer and the two holdings as they were, so the
        // caller can go on with the inventory it had.
        EXPECT_EQ(holder, held);
        EXPECT_EQ(eaSize(&holder->Items), 2);
    }
    // From here on only holder is used and destroyed. A successful read may change what it points
    // to, so held must not be destroyed as well.
    AuctionInv* holder = held;
    EXPECT_TRUE(aucInvFromText("", &holder));  // an empty inventory
    EXPECT_EQ(eaSize(&holder->Items), 0);
    aucInvDestroy(holder);
}

TEST(AuctionInventory, ItemsNamesAndCopies) {
    AuctionInvItem* item = aucInvItemCreateFor("2 Inspirations.Small.Vora 0");
    item->Price = 77;
    char* text = nullptr;
    estrCreate(&text);
    aucInvItemToText(item, &text);
    AuctionInvItem* back = nullptr;
    ASSERT_TRUE(aucInvItemFromText(text, &back));
    EXPECT_EQ(back->Price, 77);
    AuctionInvItem* copy = nullptr;
    // The copy is both returned and stored through the pointer. gtest takes its arguments by
    // reference, so copy is compared after the call has filled it.
    ASSERT_EQ(aucInvItemCopy(&copy, item), copy);
    EXPECT_STREQ(copy->Item, item->Item);
    EXPECT_EQ(aucInvItemCopy(&copy, nullptr), nullptr);
    // Valid states run from 0 to 5; 6 and -1 are the first values outside on either side.
    for (int s : {6, -1}) EXPECT_FALSE(aucInvItemStatusValid(s));
    EXPECT_TRUE(aucInvItemStatusValid(5));
    EXPECT_STREQ(aucInvItemStatusName(2), "ForSale");
    // A state without a name is written as its number, so the text is never empty or null.
    EXPECT_STREQ(aucInvItemStatusName(9), "9");
    EXPECT_TRUE(aucMapSideValid(0));
    EXPECT_FALSE(aucMapSideValid(1));
    estrDestroy(&text);
    aucInvItemDestroy(item);
    aucInvItemDestroy(back);
}

// Follows the free count through one cycle: the release brings it to before + 1, taking b brings
// it back to before, and destroying the history releases its sale and gives before + 1 again.
TEST(AuctionHistory, ReleasedRecordsComeBackWithoutTexts) {
    AucHistoryItem* a = aucHistoryItemGet(100, 5);
    // The text is a heap copy because the record owns it and the release has to free it.
    a->text1 = strdup("left over");
    const int before = aucHistoryFreeCount();
    aucHistoryItemRelease(a);
    EXPECT_EQ(aucHistoryFreeCount(), before + 1);
    AucHistoryItem* b = aucHistoryItemGet(200, 6);
    // The record released last is the first to be handed out again, at the same address. This is
    // why a must not be used after its release, and why the old text has to be gone from b.
    EXPECT_EQ(b, a);
    EXPECT_EQ(b->text1, nullptr);
    EXPECT_EQ(b->date, 200);
    AucHistory* h = aucHistoryCreate("11 Veraviri_Gear 0");
    eaPush(&h->sales, b);
    aucHistoryDestroy(h);
    EXPECT_EQ(aucHistoryFreeCount(), before + 1);
}

TEST(AuctionFees, ListingFeeAndNetAmount) {
    // The configuration is global, so it is saved here and put back at the end; otherwise later
    // tests would count with these numbers.
    const AuctionConfig saved = g_AuctionConfig;
    g_AuctionConfig = {0.05f, 1.0f, 100};
    // Five percent of 1000 is 50, which is raised to the minimum of 100. For 10000 it is 500,
    // above the minimum.
    EXPECT_EQ(auctionFeeForAmount(1000), 100);
    EXPECT_EQ(auctionFeeForAmount(10000), 500);
    // The net amount is the stored influence times the second setting, less the listing fee for
    // each other and cancelled item. With a fee of 100: 5000 - 3 * 100 = 4700, and with two
    // cancelled 5000 - 5 * 100 = 4500. In the fourth row 100 - 300 would be negative, and the
    // result is held at 100.
    struct Case {
        int price, storedInf, other, cancelled;
        int64_t net;
    } cases[] = {
        {1000, 5000, 3, 0, 4700},
        {1000, 5000, 3, 2, 4500},
        {1000, 0, 3, 0, -300},  // no minimum without stored influence
        {1000, 100, 3, 0, 100},
        {2000000000, 2000000000, 0, 0, 2000000000},
    };
    for (const Case& k : cases) EXPECT_EQ(auctionNetAmount(k.price, k.storedInf, k.other, k.cancelled), k.net) << k.net;
    g_AuctionConfig = {0.05f, 2.0f, 100};
    // 2000000000 times 2 is 4000000000, above the signed 32-bit maximum of 2147483647, so the
    // product has to be worked out in 64 bits and not just returned in them.
    EXPECT_EQ(auctionNetAmount(1000, 2000000000, 0, 0), 4000000000LL);  // past 32 bits
    g_AuctionConfig = saved;
}

// ---- Transactions ----

TEST(XactCmds, TypeNames) {
    // Names are matched without regard to case, and an unknown name gives -1, which
    // xactCmdTypeValid refuses.
    struct Case {
        const char* name;
        int value;
    } cases[] = {{"None", 0}, {"ChangeInvAmount", 7}, {"GetInfStored", 9}, {"GetAmtStored", 10},
                 {"FulfillAuction", 8}, {"fulfillauction", 8}, {"FulfillAutoSell", 14}, {"Veraviri", -1}};
    for (const Case& k : cases) EXPECT_EQ(xactCmdTypeFromName(k.name), k.value) << k.name;
    // Gives the number as text, not the name; a null name gives null back.
    EXPECT_STREQ(xactCmdTypeValueText("fulfillauction"), "8");
    EXPECT_EQ(xactCmdTypeValueText(nullptr), nullptr);
    EXPECT_STREQ(xactCmdTypeName(8), "FulfillAuction");
    // A number without a name comes back as its own digits, so the result can be printed for any
    // value.
    EXPECT_STREQ(xactCmdTypeName(20), "20");
    EXPECT_TRUE(xactCmdTypeValid(14));
    for (int v : {15, -1}) EXPECT_FALSE(xactCmdTypeValid(v));
}

TEST(XactCmds, TextAndBitsRoundTrip) {
    XactCmd* cmd = xactCmdCreate();
    cmd->xid = 31;
    cmd->subid = 2;
    cmd->Type = kXactCmd_FulfillAuction;
    cmd->res = kXactRes_Waiting;
    xactCmdSetContext(cmd, "item 11 Veraviri_Gear 0");
    char* text = nullptr;
    estrCreate(&text);
    ASSERT_TRUE(xactCmdToText(cmd, &text));
    XactCmd* back = nullptr;
    ASSERT_TRUE(xactCmdFromText(text, &back));
    char* again = nullptr;
    estrCreate(&again);
    ASSERT_TRUE(xactCmdToText(back, &again));
    EXPECT_STREQ(again, text);
    EXPECT_EQ(back->Type, kXactCmd_FulfillAuction);

    Packet* sent = pktCreate(__FILE__, __LINE__);
    // The same command goes into one packet twice with different contexts. The two must be read
    // back in this order, and nothing but the reader's exact length separates them.
    xactCmdSend(cmd, sent);
    xactCmdSetContext(cmd, "");
    xactCmdSend(cmd, sent);
    Packet* pkt = vtrtest::receivedCopy(sent);
    pktFree(sent);
    // The first receive makes the record and the second fills the same one again, so the context
    // of the first must be replaced rather than kept.
    XactCmd* got = nullptr;
    xactCmdReceive(pkt, &got);
    EXPECT_EQ(got->xid, 31);
    EXPECT_EQ(got->res, kXactRes_Waiting);
    EXPECT_STREQ(got->context, "item 11 Veraviri_Gear 0");
    xactCmdReceive(pkt, &got);
    ASSERT_NE(got->context, nullptr);  // an empty context is kept, not dropped
    EXPECT_STREQ(got->context, "");
    pktFree(pkt);

    // The copy takes its context from the second argument and the other fields from the source.
    XactCmd* copy = xactCmdCopy(back, "other");
    EXPECT_STREQ(copy->context, "other");
    EXPECT_EQ(copy->subid, 2);
    EXPECT_EQ(xactCmdCopy(nullptr, nullptr), nullptr);
    // A command without a transaction id has no text form: the call fails and writes nothing. The
    // string is cleared first so that its length can show this.
    cmd->xid = 0;
    estrClear(&again);
    EXPECT_FALSE(xactCmdToText(cmd, &again));
    EXPECT_EQ(estrLength(&again), 0);

    Xaction* x = XactionCreate();
    EXPECT_EQ(x->state, 1);
    // The transaction now owns the copy and destroys it with itself, which is why copy is missing
    // from the loop below.
    eaPush(&x->commands, copy);
    XactionDestroy(x);
    for (XactCmd* k : {cmd, back, got}) xactCmdDestroy(k);
    estrDestroy(&text);
    estrDestroy(&again);
}

// ---- Seeds ----

std::string binaryImage(const ParseTableRow* table, const void* rec) {
    // Writes the record to a buffer, goes back to the start and reads all of it out. Without the
    // seek the position would still be at the end, with nothing left to read.
    SimpleBuf* buf = SimpleBufOpenWrite(nullptr);
    int bytes = 0;
    EXPECT_TRUE(ParserWriteBinaryTable(buf, table, rec, &bytes, 0, 0));
    SimpleBufSeek(buf, 0, SEEK_SET);
    std::string out(SimpleBufRemaining(buf), '\0');
    SimpleBufRead(buf, out.size(), out.data());
    SimpleBufClose(buf);
    return out;
}

// The fuzz programs' seeds, made by the writers: with VTR_BASE_SEED_DIR set they are written to
// its "recipe_files", "auction_inventory_text" and "xact_commands" folders (the first byte picks
// the form).
TEST_F(AuctionCatalog, SeedsAreTheWritersOwn) {
    std::vector<std::pair<std::string, std::string>> files;
    ASSERT_TRUE(loadRecipes());
    // The form byte is made with the count constructor because a literal holding only a zero byte
    // would be taken as an empty string, and the seed would lose its first byte.
    files.emplace_back("recipe_files/recipes.txt", std::string(1, '\0') + recipekit::kRecipes);
    const std::string image = binaryImage(ParseDetailRecipeSet, &g_DetailRecipeSet);
    files.emplace_back("recipe_files/recipes.bin", std::string(1, '\1') + image);
    // The image is read back before it is accepted as a seed, and must give as many recipes as
    // were written. The buffer is made over image, which stays alive until the buffer is closed.
    DetailRecipeSet back{};
    SimpleBuf* in = SimpleBufSetData(image.data(), image.size());
    int bytes = 0;
    EXPECT_TRUE(ParserReadBinaryTable(in, ParseDetailRecipeSet, &back, &bytes));
    SimpleBufClose(in);
    EXPECT_EQ(eaSize(&back.ppRecipes), eaSize(&g_DetailRecipeSet.ppRecipes));
    // back itself is on the stack, so only what the reader allocated inside it is released.
    StructClearFields(ParseDetailRecipeSet, &back);

    AuctionInv* inv = sampleInventory();
    char* text = nullptr;
    estrCreate(&text);
    aucInvToText(inv, &text);
    files.emplace_back("auction_inventory_text/inventory.txt", std::string(1, '\0') + text);
    // The string is used again for the next seed and has to be emptied first, so that the
    // inventory's text does not end up in front of the single holding.
    estrClear(&text);
    aucInvItemToText(inv->Items[0], &text);
    files.emplace_back("auction_inventory_text/holding.txt", std::string(1, '\1') + text);
    aucInvDestroy(inv);

    XactCmd* cmd = xactCmdCreate();
    cmd->xid = 31;
    cmd->subid = 2;
    cmd->Type = kXactCmd_FulfillAutoBuy;
    cmd->res = kXactRes_Yes;
    xactCmdSetContext(cmd, "buy 12 Widget_40 40");
    estrClear(&text);
    ASSERT_TRUE(xactCmdToText(cmd, &text));
    files.emplace_back("xact_commands/command.txt", std::string(1, '\0') + text);
    Packet* pkt = pktCreate(__FILE__, __LINE__);
    xactCmdSend(cmd, pkt);
    // The packet's bits are rounded up to whole bytes, so 17 bits are stored as 3 and the unused
    // bits of the last byte go along.
    files.emplace_back("xact_commands/command.bin",
                       std::string(1, '\1') + std::string(reinterpret_cast<const char*>(pkt->stream.data),
                                                           (pkt->stream.bitLength + 7) / 8));
    pktFree(pkt);
    xactCmdDestroy(cmd);
    estrDestroy(&text);

    const char* folder = std::getenv("VTR_BASE_SEED_DIR");
    // The seeds are made and checked on each run; only the writing depends on the folder being
    // set.
    if (!folder) return;
    for (const auto& [name, data] : files) {
        // The names contain a folder, and ofstream does not create folders, so the parent path is
        // made first.
        std::filesystem::create_directories(std::filesystem::path(std::string(folder) + "/" + name).parent_path());
        // Binary mode and the string's own length keep zero bytes and line ends as they are; the
        // form byte of some seeds is itself zero.
        std::ofstream(std::string(folder) + "/" + name, std::ios::binary) << data;
    }
}

}  // namespace
