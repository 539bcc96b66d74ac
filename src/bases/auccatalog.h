// The auction catalogue: every tradeable thing the definitions know (salvage, Drop recipes,
// inspirations, enhancements at each of 53 levels, four transporter powers), each named by its
// item identifier "%i %s %i" (type, name, level), built once and found by identifier; and the
// checks of whether an entry may be offered and whether a character meets its requirement.
#pragma once

#include <cstdint>

struct BasePower;
struct Character;
typedef struct StashTableImp* StashTable;

enum AuctionItemType : int {
    kAucItemTempPower = 1,
    kAucItemInspiration = 2,
    kAucItemEnhancement = 5,
    kAucItemSalvage = 11,
    kAucItemRecipe = 12,
};
inline constexpr int kAucEnhancementLevels = 53;
inline constexpr int kAucCatalogIndexSize = 4000;
inline constexpr int kAucTempPowerStackLimit = 10000;

struct AuctionItem {
    int32_t index;
    char* id;                    // owned
    char* displayName;           // owned
    const char* displayNameKey;  // borrowed from the definition
    int32_t type;
    const void* def;             // a power, a salvage item or a recipe
    int32_t level;
    int32_t stackLimit;
    int32_t category;
    int32_t spare[4];
};

extern AuctionItem** g_auctionCatalog;
extern StashTable g_auctionCatalogIndex;

// The identifier in one shared string that the next call overwrites.
const char* auctionItemIdString(int type, const char* name, int level);
// The entry's index, -1 when none; builds the catalogue when it is empty.
int auctionItemFind(int type, const char* name, int level);
AuctionItem* const* auctionCatalogGet();
void auctionCatalogBuild();
void auctionCatalogAdd(const void* def, int type);
// Frees every entry and the index (tests rebuild from other definitions).
void auctionCatalogFree();

bool auctionItemIsAvailable(const AuctionItem* entry);
bool auctionBoostHasRecipe(const BasePower* power, int levelIndex);
bool auctionItemCheckRequires(const AuctionItem* entry, const Character* c);
