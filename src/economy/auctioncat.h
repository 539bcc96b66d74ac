// The auction catalogue's client layer: the category tree and word index built over the catalogue
// at start-up, the completion the search field uses, the browsing tree, and the server's item
// counts and price histories (game commands 162-165).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

struct Character;
struct DetailRecipe;
struct Packet;

enum AuctionKind : int {
    kAuctionKindFixedPrice = 1,
    kAuctionKindInspiration = 2,
    kAuctionKindEnhancement = 5,
    kAuctionKindSalvage = 11,
    kAuctionKindRecipe = 12,
};

struct AuctionCatalogItem {
    int index = 0;
    std::string id;  // "%i %s %i": kind, definition name, level
    std::string displayName;
    std::string foldedName;  // the display name in lower case (ASCII), for the substring search
    std::string nameKey;
    int kind = 0;
    const void* definition = nullptr;
    int level = 0;
    int forSale = 0;
    int bidding = 0;
    int fixedPrice = 0;
    int side = 0;
};

struct AuctionNoCase {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

// One level of the category tree: each key holds a sub-table, or (at a path's end) its items.
struct AuctionCategory {
    std::map<std::string, std::unique_ptr<AuctionCategory>, AuctionNoCase> children;
    std::vector<const AuctionCatalogItem*> items;
    bool leaf = false;
};

struct AuctionWordEntry {
    std::string text;
    std::vector<const AuctionCatalogItem*> items;
    std::vector<const AuctionCategory*> categories;
};

struct AuctionBrowseNode {
    std::string text;
    int kind = 0;
    bool hidden = false;
    bool expanded = false;
    const AuctionCategory* category = nullptr;
    std::vector<std::unique_ptr<AuctionBrowseNode>> children;
};

struct AuctionHistoryEntry {
    uint32_t date;  // seconds since 2000
    int price;
};
struct AuctionHistory {
    std::string id;
    std::vector<AuctionHistoryEntry> entries;
};
inline constexpr int kAuctionHistoryKept = 11;
inline constexpr uint32_t kAuctionMaxHistoryEntries = 4096;  // entries kept of one reply

// An enhancement's origin list entry: an origin name, or a translated category name.
struct AuctionOriginEntry {
    bool origin;
    std::string name;
};
// What the category paths of an enhancement depend on.
struct AuctionEnhancementInfo {
    std::string setName;  // its power set's name
    bool usePlayerLevel = false;
    bool recipeAtNextLevel = false;  // a recipe of its full name exists at level + 1
    std::string groupName;           // its enhancement set's group, when in one
    std::string setDisplayName;      // that set's display name
    std::vector<AuctionOriginEntry> allowed;
};

// What the catalogue needs of the shared auction data and the definitions (the bases' share).
// Each member does nothing until installed.
struct AuctionHooks {
    // Fills the catalogue in its order, the index and id of each item set. Neutral: none.
    void (*buildCatalog)(std::vector<AuctionCatalogItem>* out) = nullptr;
    bool (*auctionable)(const AuctionCatalogItem* item) = nullptr;                    // neutral: true
    bool (*available)(const AuctionCatalogItem* item, const Character* c) = nullptr;  // neutral: true
    // The category path elements (after the kind's top element, before the item name) of an
    // inspiration (power-set display name), salvage (tab name) or recipe (group, set).
    std::vector<std::string> (*pathParts)(const AuctionCatalogItem* item) = nullptr;
    bool (*enhancementInfo)(const AuctionCatalogItem* item, AuctionEnhancementInfo* out) = nullptr;
    const Character* (*playerCharacter)() = nullptr;
    // The recipe of an enhancement's full name at a one-based level. Neutral: none.
    const DetailRecipe* (*enhancementRecipe)(const char* fullName, int level) = nullptr;
    // The influence a sale brings after fees. Neutral: the stored influence.
    int64_t (*saleProceeds)(int price, int storedInf, int soldCount, int cancelledCount) = nullptr;
};
void auctionSetHooks(const AuctionHooks& hooks);
const AuctionHooks& auctionHooks();

void auctionInitCatalog();
void auctionCatalogClear();
const std::vector<AuctionCatalogItem>& auctionCatalog();
std::string auctionFoldCase(const std::string& text);  // ASCII letters in lower case
AuctionCatalogItem* auctionItemById(const char* id);
const AuctionCategory& auctionCategoryRoot();

// The category paths of an item (each ending with the item's display name).
std::vector<std::vector<std::string>> auctionItemPaths(const AuctionCatalogItem& item);
std::vector<std::vector<std::string>> auctionEnhancementPaths(const AuctionEnhancementInfo& info,
                                                              const std::string& itemName);

void auctionIndexAddWords(const char* text, const AuctionCatalogItem* item, const AuctionCategory* category);
const AuctionWordEntry* auctionWord(const char* text);
void auctionSortWords();
const char* auctionCompleteWord(const char* prefix, int direction);

void auctionBuildBrowseTree(AuctionBrowseNode* node, const AuctionCategory* table, int kind);
void auctionSortBrowseTree(AuctionBrowseNode* node);

const std::vector<AuctionHistory>& auctionHistoryCache();
const AuctionHistory* auctionHistoryFind(const char* id);

// The four server commands.
void auctionReceiveHistory(Packet* packet, int id);
void auctionReceiveItemStatus(Packet* packet, int id);
void auctionReceiveBatchItemStatus(Packet* packet, int id);
void auctionReceiveListItemStatus(Packet* packet, int id);
