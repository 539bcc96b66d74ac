// NPC store data: departments, the items stores trade with their base prices, and the stores
// that sell from some departments and buy into others at a markup; the lookups the store window
// prices goods with, and the buy and sell rules that move influence and items.
//
// Departments and items are parsed once per machine where shared memory is available (later
// clients attach to the first one's read-only copies); each process resolves the items' powers
// into copies of its own, since the power dictionary is its own, and builds the department
// contents, the stores and the indexes from them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct BasePower;
struct Character;

inline constexpr char kStoreDeptsFile[] = "defs/stores/depts.def";
inline constexpr char kStoreItemsFile[] = "defs/stores/items.def";
inline constexpr char kStoreStoresFile[] = "defs/stores/stores.def";
inline constexpr char kStoreDeptsShared[] = "SM_Depts_CLIENT";
inline constexpr char kStoreItemsShared[] = "SM_Items_CLIENT";
// The largest influence a character may hold: a sale that would pass it is refused.
inline constexpr int64_t kStoreInfluenceLimit = 2147483647;

struct StoreDepartment {
    const char* name;
};

struct StorePowerNameRef {
    const char* category;
    const char* set;
    const char* power;
    int32_t level;
    int32_t remove;         // kept, not used here
    int32_t dontSetStance;  // kept, not used here
};

struct StoreItem {
    const char* name;
    StorePowerNameRef power;
    int32_t sell;  // the base price a store sells it to a player at
    int32_t buy;   // the base price a store buys it from a player at
    int32_t countPerStore;
    int32_t* departments;  // earray of department indices
    const BasePower* basePower;  // resolved at load
    int32_t index;               // its place in the loaded list, set at load
};

struct StoreDeptEntry {
    int32_t department;
    float markup;
};

struct Store {
    std::string name;
    int index = 0;
    // One slot per department; an empty slot's department is -1.
    std::vector<StoreDeptEntry> sell;
    std::vector<StoreDeptEntry> buy;
    std::vector<const StoreItem*> items;
    float salvage = 0;
    float recipe = 0;
};

// Per store, the department that prices each item: the store's department of highest markup
// whose contents hold it (the lower index on a tie). Indexed by the item's index; -1 for an item
// the store does not trade that way.
struct StoreLookup {
    std::vector<int32_t> buy;
    std::vector<int32_t> sell;
};

struct StoreIter {
    const Store* store;
    const StoreLookup* lookup;
    int department;
    int item;
};

struct StoreList {
    int count;
    const char** names;
};

struct StoreListIter {
    const StoreList* list;
    int store;
    std::vector<StoreIter*> iters;  // one per listed store, made on first visit
};

// Loads the three files (and their bin caches) and builds the indexes; reports every data problem
// against its file and goes on.
void load_Stores();
// The same from texts: for tests and the fuzz target.
void storeLoadFromText(const char* departments, const char* items, const char* stores);
void storeClearAll();
// The loaded departments and items as the bin files the start-up load reads, into the folder
// (tests).
bool storeWriteBins(const char* folder);
bool store_IsLoaded();

int storeDepartmentCount();
const std::vector<const StoreItem*>& storeDepartmentContents(int department);
int storeItemCount();

const Store* store_FindByName(const char* name);
const StoreItem* item_FindByName(const char* name);
const StoreItem* item_FindByPowerLevel(int level, const BasePower* power);

StoreIter* storeIter_Create(const Store* store);
StoreIter* storeIter_CreateByName(const char* name);
void storeIter_Destroy(StoreIter* iter);
const StoreItem* storeIter_First(StoreIter* iter, float* markup);
const StoreItem* storeIter_Next(StoreIter* iter, float* markup);
const StoreItem* store_GetSellMarkup(const StoreIter* iter, const StoreItem* item, float* markup);
const StoreItem* store_GetBuyMarkup(const StoreIter* iter, float* markup, const StoreItem* item);
const StoreItem* store_GetSellMarkupByPower(const StoreIter* iter, int level, const BasePower* power, float* markup);
const StoreItem* store_GetBuyMarkupByPower(const StoreIter* iter, float* markup, int level, const BasePower* power);
float store_GetSalvageMarkup(const StoreIter* iter);
float store_GetRecipeMarkup(const StoreIter* iter);

StoreListIter* storeListIter_Create(const StoreList* list);
void storeListIter_Destroy(StoreListIter* iter);
const StoreItem* storeListIter_First(StoreListIter* iter, float* markup);
const StoreItem* storeListIter_Next(StoreListIter* iter, float* markup);
const StoreItem* storeList_GetBuyMarkup(const StoreList* list, const StoreItem* item, float* markup);
const StoreItem* storeList_GetSellMarkup(const StoreList* list, const StoreItem* item, float* markup);
const StoreItem* storeList_GetBuyMarkupByPower(const StoreList* list, int level, const BasePower* power, float* markup);
const StoreItem* storeList_GetSellMarkupByPower(const StoreList* list, int level, const BasePower* power, float* markup);
float storeList_GetSalvageMarkup(const StoreList* list);
float storeList_GetRecipeMarkup(const StoreList* list);

// ceil(base x markup) in double precision, saturated at +-2^53 (no number: the most).
inline constexpr double kStorePriceMax = 9007199254740992.0;
int64_t storePrice(int base, float markup);

// Buying: true only when the item was granted and paid for.
bool store_BuyItem(const Store* store, Character* c, const StoreItem* item);
bool store_BuyItemByName(const Store* store, Character* c, const char* itemName);
bool storeList_BuyItem(const char* itemName, const StoreList* list, int count, Character* c);
// Selling: kind 3 the enhancement in inventory slot a, kind 4 the inspiration at row a, column b.
inline constexpr int kStoreSellEnhancement = 3;
inline constexpr int kStoreSellInspiration = 4;
bool store_SellItem(const Store* store, Character* c, int kind, int a, int b);
bool storeList_SellItem(const StoreList* list, int count, Character* c, int kind, int a, int b);
