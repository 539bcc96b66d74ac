// The auction catalogue's layer over an invented catalogue: category paths of every kind, the
// word index and completion, the browsing tree and its order, and the four server commands with
// the history cache.
#include "economy/auctioncat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/packet.h"
#include "support/packetcopy.h"

namespace {

using Paths = std::vector<std::vector<std::string>>;

// Builds the id as kind, name and level joined by spaces, so a salvage of kind 11 becomes "11
// Veraviri Shard 0", the string the status and history packets below send. The index is left unset
// here.
AuctionCatalogItem item(int kind, const char* name, int level = 0) {
    AuctionCatalogItem i;
    i.kind = kind;
    i.displayName = i.nameKey = name;
    i.level = level;
    i.id = std::to_string(kind) + " " + name + " " + std::to_string(level);
    return i;
}

// The catalogue, word index and hooks are global, so each test builds them afresh in SetUp and
// drops them in TearDown.
class AuctionCatalog : public ::testing::Test {
protected:
    void SetUp() override {
        AuctionHooks h;
        // The order of these pushes fixes the positions the tests use: 0 shard, 1 Quillan Plan, 2
        // Loose Plan, 3 Arvi Luck, 4 Plain Acc, 5 transporter, 6 Hidden Dust. Inserting an entry
        // in the middle shifts every later index.
        h.buildCatalog = [](std::vector<AuctionCatalogItem>* out) {
            out->push_back(item(kAuctionKindSalvage, "Veraviri Shard"));
            out->push_back(item(kAuctionKindRecipe, "Quillan Plan", 24));
            out->push_back(item(kAuctionKindRecipe, "Loose Plan", 10));
            out->push_back(item(kAuctionKindInspiration, "Arvi Luck"));
            out->push_back(item(kAuctionKindEnhancement, "Plain Acc", 9));
            out->push_back(item(kAuctionKindFixedPrice, "Veraviri Transporter"));
            out->push_back(item(kAuctionKindSalvage, "Hidden Dust"));
        };
        // Hidden Dust keeps its place in the catalogue, so the size stays 7, but it gets no
        // category leaf.
        h.auctionable = [](const AuctionCatalogItem* i) { return i->displayName != "Hidden Dust"; };
        // Unlike an item that is not auctionable, Arvi Luck is still filed in the category tree;
        // it is only held back from completion and from the browsing tree.
        h.available = [](const AuctionCatalogItem* i, const Character*) { return i->displayName != "Arvi Luck"; };
        // Loose Plan falls through to the empty list, which is what files it under "OtherString".
        h.pathParts = [](const AuctionCatalogItem* i) -> std::vector<std::string> {
            if (i->kind == kAuctionKindSalvage) return {"Components"};
            if (i->kind == kAuctionKindInspiration) return {"Small"};
            if (i->displayName == "Quillan Plan") return {"Accurate", "Quillan Set"};
            return {};
        };
        // Two origins and one category give Plain Acc two paths, one under Science and one under
        // Magic, each ending in Accuracy.
        h.enhancementInfo = [](const AuctionCatalogItem*, AuctionEnhancementInfo* out) {
            out->setName = "Plain";
            out->allowed = {{true, "Science"}, {true, "Magic"}, {false, "Accuracy"}};
            return true;
        };
        // The hooks must be in place before the catalogue is initialised, because its entries come
        // from buildCatalog.
        auctionSetHooks(h);
        auctionInitCatalog();
    }
    void TearDown() override {
        auctionCatalogClear();
        auctionSetHooks(AuctionHooks{});
    }
    // Walks down from the root one key at a time and gives null at the first key that is missing;
    // an empty path gives the root. The result belongs to the tree, so it must not be used after
    // the catalogue is cleared.
    static const AuctionCategory* at(std::vector<std::string> path) {
        const AuctionCategory* c = &auctionCategoryRoot();
        for (const std::string& key : path) {
            auto it = c->children.find(key);
            if (it == c->children.end()) return nullptr;
            c = it->second.get();
        }
        return c;
    }
    // Takes a plain function pointer, so the lambdas passed in cannot capture anything. The
    // written packet is freed here, while the copy that is returned must be freed by the caller.
    static Packet* packet(void (*write)(Packet*)) {
        Packet* sent = pktCreate(__FILE__, __LINE__);
        write(sent);
        Packet* p = vtrtest::receivedCopy(sent);
        pktFree(sent);
        return p;
    }
};

TEST_F(AuctionCatalog, ItemsAreFiledUnderTheirKindsPaths) {
    // Asserted rather than expected, because the indexing below would run past the end of a
    // shorter catalogue.
    ASSERT_EQ(auctionCatalog().size(), 7u);
    EXPECT_EQ(auctionCatalog()[4].index, 4);
    ASSERT_NE(at({"UiInventoryTypeSalvage", "components", "Veraviri Shard"}), nullptr) << "keys ignore case";
    EXPECT_EQ(at({"UiInventoryTypeSalvage", "Components", "Hidden Dust"}), nullptr) << "not auctionable";
    EXPECT_NE(at({"UiInventoryTypeRecipe", "Accurate", "Quillan Set", "Quillan Plan"}), nullptr);
    EXPECT_NE(at({"UiInventoryTypeRecipe", "OtherString", "Loose Plan"}), nullptr);
    EXPECT_NE(at({"UiInventoryTypeInspiration", "Small", "Arvi Luck"}), nullptr);
    EXPECT_NE(at({"FixedPriceString", "Veraviri Transporter"}), nullptr);
    EXPECT_NE(at({"UiInventoryTypeEnhancement", "NormalEnhancementsString", "Science", "Accuracy", "Plain Acc"}), nullptr);
    EXPECT_NE(at({"UiInventoryTypeEnhancement", "NormalEnhancementsString", "Magic", "Accuracy", "Plain Acc"}), nullptr);
    // Compares addresses: a leaf refers to the catalogue's own entry, not to a copy of it.
    EXPECT_EQ(at({"FixedPriceString", "Veraviri Transporter"})->items.at(0), &auctionCatalog()[5]);
}

TEST_F(AuctionCatalog, EnhancementPathsFollowSetAndOrigins) {
    const std::string t = "UiInventoryTypeEnhancement";
    // Leaves the level flags, group name and display name at their defaults, so the table's cases
    // differ only in set name and allowed entries.
    auto info = [](std::string set, std::vector<AuctionOriginEntry> allowed) {
        AuctionEnhancementInfo i;
        i.setName = std::move(set);
        i.allowed = std::move(allowed);
        return i;
    };
    // In the allowed entries, true marks an origin and false a category. Every expected path ends
    // in the item name "X", and several categories give several paths. The crafted case expects
    // "OtherString" where the others have their category.
    struct Case {
        AuctionEnhancementInfo info;
        Paths expected;
    } cases[] = {
        // A generic set lists only under "Generic".
        {info("Generic_Boosts", {{true, "Science"}, {true, "Natural"}, {false, "Damage"}}),
         {{t, "NormalEnhancementsString", "Generic", "Damage", "X"}}},
        // A special set never gets an origin level.
        {info("Titan_Weapons", {{true, "Science"}, {false, "Damage"}, {false, "Range"}}),
         {{t, "SpecialEnhancementsString", "Damage", "X"}, {t, "SpecialEnhancementsString", "Range", "X"}}},
        // Unknown origins do not count; without origins, categories alone.
        {info("Plain", {{true, "Vorali"}, {false, "Damage"}}), {{t, "NormalEnhancementsString", "Damage", "X"}}},
        {info("crafted_Veraviri", {{false, "Damage"}}), {{t, "CraftedEnhancementsString", "OtherString", "X"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(auctionEnhancementPaths(c.info, "X"), c.expected) << c.info.setName;

    // The same record is changed step by step: without a display name the set level reads
    // "OtherString", and with one it shows that name.
    AuctionEnhancementInfo attuned = info("Veraviri_Set", {});
    attuned.usePlayerLevel = attuned.recipeAtNextLevel = true;
    attuned.groupName = "Melee";
    EXPECT_EQ(auctionEnhancementPaths(attuned, "X"), (Paths{{t, "AttunedEnhancementsString", "Melee", "OtherString", "X"}}));
    attuned.setDisplayName = "Veraviri Edge";
    EXPECT_EQ(auctionEnhancementPaths(attuned, "X"), (Paths{{t, "AttunedEnhancementsString", "Melee", "Veraviri Edge", "X"}}));
    // The group and display names are still set here, yet neither may appear once the path falls
    // back to the normal branch.
    attuned.recipeAtNextLevel = false;
    attuned.allowed = {{false, "Damage"}};
    EXPECT_EQ(auctionEnhancementPaths(attuned, "X"), (Paths{{t, "NormalEnhancementsString", "Damage", "X"}}))
        << "attuned only with a recipe at the next level";
}

TEST_F(AuctionCatalog, WordsCompleteBothWaysAndSkipUnavailableItems) {
    // The null item adds text alone. The whole phrase is kept with its comma, while its single
    // words are stored without punctuation, so "Shard" meets the entry the catalogue had already
    // made.
    auctionIndexAddWords("Veraviri   Shard,  Prime", nullptr, nullptr);
    ASSERT_NE(auctionWord("Veraviri Shard, Prime"), nullptr) << "runs of spaces collapse";
    EXPECT_NE(auctionWord("prime"), nullptr);
    const AuctionWordEntry* shard = auctionWord("Shard");
    ASSERT_NE(shard, nullptr);
    EXPECT_EQ(shard->items.size(), 1u) << "the item once, the text without one adds none";
    // Completion steps through neighbouring entries by offset, so the words must be in order
    // before the calls below.
    auctionSortWords();
    // A prefix in the wrong case still finds its entry, and the answer has the stored spelling.
    EXPECT_STREQ(auctionCompleteWord("quill", 0), "Quillan");
    EXPECT_EQ(auctionCompleteWord("zz", 0), nullptr) << "past the end";
    EXPECT_EQ(auctionCompleteWord("Acc", -1), nullptr) << "before the first entry";
    EXPECT_EQ(auctionCompleteWord("Acc", 1), nullptr) << "the next entry's only item is unavailable";
    // Offset 1 moves to the next entry in sorted order, which need not share the prefix. "Dust"
    // and "Hidden" would sort in between, so this also shows that the item that is not auctionable
    // has no words in the index.
    EXPECT_STREQ(auctionCompleteWord("Arvi Luck", 1), "Loose");
    EXPECT_EQ(auctionCompleteWord("Arvi", 0), nullptr) << "only an unavailable item";
    EXPECT_EQ(auctionCompleteWord("Arvi", 7), nullptr);
}

TEST_F(AuctionCatalog, TheBrowseTreeHidesUnavailableLeavesAndListsOtherFirst) {
    AuctionBrowseNode root;
    root.text = "AllString";
    root.expanded = true;
    auctionBuildBrowseTree(&root, &auctionCategoryRoot(), 0);
    auctionSortBrowseTree(&root);
    std::vector<std::string> top;
    for (const auto& c : root.children) top.push_back(c->text);
    EXPECT_EQ(top, (std::vector<std::string>{"FixedPriceString", "UiInventoryTypeEnhancement",
                                             "UiInventoryTypeInspiration", "UiInventoryTypeRecipe",
                                             "UiInventoryTypeSalvage"}));
    // Position 3 holds only because the tree was sorted and the order checked just above.
    const AuctionBrowseNode* recipes = root.children[3].get();
    EXPECT_EQ(recipes->kind, kAuctionKindRecipe);
    ASSERT_EQ(recipes->children.size(), 2u);
    // Plain alphabetical order would put "Accurate" first.
    EXPECT_EQ(recipes->children[0]->text, "OtherString");
    EXPECT_EQ(recipes->children[1]->kind, kAuctionKindRecipe) << "inherited";
    const AuctionBrowseNode* insp = root.children[2].get();
    EXPECT_TRUE(insp->children.at(0)->children.empty()) << "the unavailable item's leaf is skipped";
    // Hiding climbs the tree: Small has no leaf left, so it is hidden, and then so is the
    // inspiration node, its parent. Both nodes stay in the tree, which is why the top level still
    // lists five.
    EXPECT_TRUE(insp->children.at(0)->hidden);
    EXPECT_TRUE(insp->hidden);
    EXPECT_NE(auctionWord("Components"), nullptr) << "category names join the word index";
}

TEST_F(AuctionCatalog, StatusCommandsSetCountsInsideTheCatalogue) {
    // Command 163 carries the item's id, then the number for sale, then the number of bids.
    Packet* p = packet([](Packet* s) {
        pktSendString(s, "11 Veraviri Shard 0");
        pktSendBitsAuto(s, 4);
        pktSendBitsAuto(s, 2);
    });
    auctionReceiveItemStatus(p, 163);
    pktFree(p);
    EXPECT_EQ(auctionCatalog()[0].forSale, 4);
    EXPECT_EQ(auctionCatalog()[0].bidding, 2);

    // All the for-sale counts come first, then all the bid counts. The value for index 7 must
    // still be read though it has no entry: if 70 were left in the stream, the bids would start
    // there and entry 6 would get 51 instead of 61.
    p = packet([](Packet* s) {
        pktSendBitsAuto(s, 5);  // count larger than n: n wins
        pktSendBitsAuto(s, 5);
        pktSendBitsAuto(s, 3);  // indices 5, 6 and 7 (outside)
        for (int v : {50, 60, 70}) pktSendBitsPack(s, 1, uint32_t(v));
        for (int v : {51, 61, 71}) pktSendBitsPack(s, 1, uint32_t(v));
    });
    auctionReceiveBatchItemStatus(p, 164);
    // Shows that the handler did not read beyond the three pairs that were sent.
    EXPECT_FALSE(p->stream.errorFlags);
    pktFree(p);
    EXPECT_EQ(auctionCatalog()[5].forSale, 50);
    EXPECT_EQ(auctionCatalog()[6].bidding, 61);

    // Two triples of index, for sale and bids: 1, 8, 9 and 700, 1, 1. Index 700 lies outside the
    // seven entries and must be passed over.
    p = packet([](Packet* s) {
        pktSendBitsAuto(s, 2);
        for (uint32_t v : {1u, 8u, 9u, 700u, 1u, 1u}) pktSendBitsAuto(s, v);
    });
    auctionReceiveListItemStatus(p, 165);
    pktFree(p);
    EXPECT_EQ(auctionCatalog()[1].forSale, 8);
    EXPECT_EQ(auctionCatalog()[1].bidding, 9);
}

TEST_F(AuctionCatalog, TheHistoryCacheKeepsElevenAndReplacesAKnownItem) {
    // Sends a complete history with a single entry, whose second value is the price, and hands it
    // to the handler as command 162.
    auto history = [](const std::string& id, int bidding, int forSale, int price) {
        Packet* sent = pktCreate(__FILE__, __LINE__);
        pktSendString(sent, id.c_str());
        pktSendBitsAuto(sent, uint32_t(bidding));
        pktSendBitsAuto(sent, uint32_t(forSale));
        pktSendBitsAuto(sent, 1);
        pktSendBitsAuto(sent, 1000);
        pktSendBitsAuto(sent, uint32_t(price));
        Packet* p = vtrtest::receivedCopy(sent);
        pktFree(sent);
        auctionReceiveHistory(p, 162);
        pktFree(p);
    };
    // These ids match nothing in the catalogue, so the histories fill the cache without touching
    // any item's counts.
    for (int i = 0; i < 11; ++i) history("unknown " + std::to_string(i), 0, 0, i);
    EXPECT_EQ(auctionHistoryCache().size(), 11u);
    EXPECT_EQ(auctionHistoryCache().front().id, "unknown 0");
    history("unknown 11", 0, 0, 11);
    ASSERT_EQ(auctionHistoryCache().size(), 11u);
    EXPECT_EQ(auctionHistoryCache().front().id, "unknown 1") << "the oldest left";

    history("11 Veraviri Shard 0", 3, 7, 500);
    history("11 veraviri shard 0", 1, 2, 600);
    // Accepts either spelling, since the test does not fix which one the replaced record keeps;
    // two records would make the sum 2.
    int records = 0;
    for (const AuctionHistory& h : auctionHistoryCache()) records += h.id == "11 Veraviri Shard 0" || h.id == "11 veraviri shard 0";
    EXPECT_EQ(records, 1) << "a known item's record is replaced";
    // A third spelling finds the record, and 600 shows that the later history's entries took the
    // place of the earlier 500.
    EXPECT_EQ(auctionHistoryFind("11 VERAVIRI SHARD 0")->entries.at(0).price, 600);
    EXPECT_EQ(auctionCatalog()[0].bidding, 1);
    EXPECT_EQ(auctionCatalog()[0].forSale, 2) << "counts in the opposite order to 163";
}

}  // namespace
