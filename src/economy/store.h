// The NPC store (window 27): the stores the server opened, what the player can sell with the
// price an open store pays, what the stores sell with their prices, the selection, and the
// sell and buy commands; the contact dialog closed while a store is open and reopened after.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BasePower;
struct Boost;
struct Character;
struct ContextMenu;
struct DetailRecipe;
struct Salvage;
struct StoreItem;

inline constexpr int kStoreWindow = 27;
inline constexpr int kStoreContactWindow = 11;
inline constexpr int kStoreSideMine = 1;
inline constexpr int kStoreSideStore = 2;
inline constexpr int kStoreKindPower = 0;
inline constexpr int kStoreKindEnhancement = 3;
inline constexpr int kStoreKindInspiration = 4;
inline constexpr int kStoreKindItem = 6;  // salvage or a recipe

struct StoreOpen {
    int npcId = 0;  // 0: no store open
    std::vector<std::string> names;
};
StoreOpen& storeOpenState();

struct StoreSelection {
    int selected = 0;
    int side = 0;
    int kind = 0;
    int index = 0;
    int index2 = 0;
    const StoreItem* storeItem = nullptr;
    int64_t price = -1;
    bool affordable = false;
    const DetailRecipe* recipe = nullptr;
    const Salvage* salvage = nullptr;
    const Salvage* pendingSalvage = nullptr;
    int pendingAll = 0;
    bool reopenContact = false;
};
StoreSelection& storeSelection();

// The server's open (names copied) and close; the close also comes with the base interaction.
void storeOpen(int npcId, int count, const char* const* names);
void storeClose();
bool storeIsOpen();
// Start-up: the open record forgotten; the item data loaded (the lists are drawn only then).
void storeClearCache();
void storeSetItemDataLoaded();
bool storeItemDataLoaded();

// ---- Prices (-1: no open store buys it)

int64_t storeEnhancementSellPrice(int slot);
int64_t storeBoostSellPrice(const Boost* boost);
int64_t storeInspirationSellPrice(const BasePower* power);
// Truncated; 0 or less is not listed.
int64_t storeRecipeSellPrice(const DetailRecipe* recipe);
int64_t storeSalvageSellPrice(const Salvage* salvage);
// What a store item costs at its price factor.
int64_t storeItemPrice(const StoreItem* item, float markup);

// One item the open stores sell, with its price factor.
struct StoreOffer {
    const StoreItem* item;
    float markup;
};
std::vector<StoreOffer> storeOffers();

// ---- Selling and buying

// The Buy/Sell action on the selection; all: every item of a salvage or recipe row.
void storeSell(int all);
void storeSellEnhancement(int slot);

int storeWindow();

void storeResetForTests();
