// Generic inventories: the five lists of simple items a character holds (salvage, concepts,
// recipes, base details, stored salvage), one slot form for all of them, and the rules for
// capacity, per-item maximums and amount changes the windows ask before they offer an action.
// The server decides every change; the client applies what it sends.
#pragma once

#include <cstdint>

#include "character/itemdict.h"

struct Character;
struct ConceptItem;
struct DetailRecipe;
struct Entity;
struct MemLog;
struct Salvage;

inline constexpr int kGenericInvPoolChunk = 16;
// Concepts have no capacity of their own, only this fixed room.
inline constexpr int kConceptInventoryRoom = 4080;
// Slot indexes arrive from the server; a list never grows to this index or beyond.
inline constexpr int kGenericInvSlotMax = 4096;
inline constexpr int kConceptVarCount = 4;
// The front end's "ShowSalvage" option, set when salvage is gained.
inline constexpr int kOptionShowSalvage = 17;
// A recipe definition that names no per-item maximum holds at most this many.
inline constexpr int kRecipeDefaultMaxInvAmount = 99;

// From the pool "GenericInvItem". A slot whose amount is 0 holds no definition. The definition
// begins with its id and name (ItemDefHeader), except in the concept list, where the slot owns
// a ConceptItem.
struct GenericInvItem {
    void* item;
    int32_t amount;
};

// Raised when the lists change; the windows that show them read and clear them.
struct GenericInvFlags {
    bool salvageChanged;
    bool storageChanged;
    bool incarnateRebuild;  // the incarnate window rebuilds its item tree
};
GenericInvFlags& genericinv_Flags();

// The inventory memory log: each Invention salvage amount set and each inventory freed.
MemLog* genericinv_MemLog();

// What the inventories need of their neighbours, each installed by its owner; every member
// left null does nothing and answers the neutral value given with it.
struct GenericInvServices {
    // Concepts: an item made (item null) or refilled from a concept id and four values; null
    // for an unknown id. Neutral: null.
    ConceptItem* (*conceptItemInit)(int id, ConceptItem* item, const float* values) = nullptr;
    void (*conceptItemDestroy)(ConceptItem* item) = nullptr;
    // Front end: an option set by number with a flag.
    void (*optionSet)(int option, int value, int flag) = nullptr;
    // Economy: an offer in the open trade cut to the amount now held (removed at 0) and the
    // trade sent again; and the incarnate window's item tree flagged for rebuilding.
    void (*tradeClampSalvage)(Entity* e, int slot) = nullptr;
    void (*tradeClampRecipe)(int recipeId, Entity* e) = nullptr;
    void (*incarnateTreeChanged)() = nullptr;
    // Bases: a recipe's per-item maximum (0: none; neutral kRecipeDefaultMaxInvAmount), its
    // salvage components, and a new EArray of the recipes usable at the player's current
    // workshop, which the caller frees (neutral: none).
    int (*recipeMaxInvAmount)(const DetailRecipe* recipe) = nullptr;
    int (*recipeComponentCount)(const DetailRecipe* recipe) = nullptr;
    const Salvage* (*recipeComponentSalvage)(const DetailRecipe* recipe, int index) = nullptr;
    const DetailRecipe** (*recipesForWorkshop)(Entity* e) = nullptr;
};
void genericinv_SetServices(const GenericInvServices& services);
const GenericInvServices& genericinv_Services();

// ---- Slots ----

// A new slot record holding the definition (amount 0), and its return to the pool.
GenericInvItem* genericinvitem_Create(const void* definition);
void genericinvitem_Destroy(GenericInvItem* item);

// The character's list of a type (the address of its field); null for another type.
GenericInvItem*** genericinv_ListOf(Character* c, int type);
// False for a type outside 0..4 or an index outside 0..kGenericInvSlotMax - 1. Creates the
// list; when index is past its end, grows the capacity to 2 x index + 2 if needed and the size
// to index + 1.
bool genericinv_EnsureSlot(GenericInvItem*** list, int type, int index);
// Sets the slot to the definition and amount (0 or below empties it), keeps the used counts
// and tells the windows. caller names the change in the inventory memory log.
void genericinv_SetItem(int index, GenericInvItem*** list, Character* c, int type,
                        const void* definition, int amount, const char* caller);
// The slot holding the definition; else the lowest empty slot; else the list's size.
int genericinv_FindSlot(GenericInvItem* const* list, const void* definition);
// The character's list of the type and the definition with that id (none outside the id
// array). Either out may be null.
void genericinv_Lookup(int type, int id, GenericInvItem**** list, const void** definition,
                       Character* c);
// The item exists and has a definition and an amount.
bool genericinv_ItemValid(const GenericInvItem* item);
// Only Invention salvage counts toward the salvage capacity.
bool salvage_CountsTowardCapacity(const Salvage* salvage);

// Every slot of the type that holds something set to 0 (concept slots are left alone).
void character_ClearInventory(Character* c, int type);
// Frees every slot and list and the concept items (the used counts drop to 0).
void character_InventoryFree(Character* c);

// ---- Sizes ----

// The used count of a type with a capacity; the list's length for concepts and base details.
int character_InventorySize(const Character* c, int type);
// The capacity of types 0, 2 and 4 (negative: no limit); -1 for the others.
int character_InventoryCapacity(const Character* c, int type);
void character_SetInventoryCapacity(Character* c, int type, int capacity);
void character_SetAuctionSlots(Character* c, int slots);
void character_SetBoostInventorySize(Character* c, int size);

// ---- Room ----

// Whether the inventory of the type can take nothing more; base details never fill.
bool character_InventoryFull(const Character* c, int type);
// How many more items fit: capacity - held (negative after a cut capacity), 4080 - concepts
// held, 0 for base details and other types.
int character_InventoryRoom(int type, const Character* c);
// Salvage and stored salvage: that list's can-add rule for the definition with that id;
// other types: room >= n.
bool character_CanAddInventory(int type, Character* c, int id, int n);

// ---- Items by definition and name (types other than concepts) ----

// The amount held of the definition; 0 when none.
int character_InventoryCount(const Character* c, int type, const void* definition);
// The slot holding the definition, or -1.
int character_InventoryIndex(const Character* c, int type, const void* definition);
// The slot whose definition has that name (case ignored), or null.
GenericInvItem* character_FindInventoryItemByName(const Character* c, int type, const char* name);

// ---- Salvage ----

GenericInvItem* character_FindSalvageItem(const Character* c, const Salvage* salvage);
// Whether n more (or fewer, n below 0) of the salvage may be held.
bool character_CanAddSalvage(const Character* c, const Salvage* salvage, int n);
// How many more fit, never below 0.
int character_SalvageRoom(const Character* c, const Salvage* salvage);
bool character_CanAdjustSalvage(const Character* c, const Salvage* salvage, int n);
bool character_SalvageIsFull(const Character* c, const Salvage* salvage);
// Changes the amount held, cut to the item's maximum and to what is held; the slot, or -1
// without a definition.
int character_AdjustSalvageEx(Character* c, const Salvage* salvage, int change, const char* caller);
// The change moved toward 0 until the can-add rule takes it.
int character_ClampSalvageDelta(const Salvage* salvage, const Character* c, int change);
// The used count from the Invention salvage held.
void character_RecountSalvage(Character* c);

// ---- Stored salvage (the same rules on the stored list) ----

GenericInvItem* character_FindStoredSalvageByName(const Character* c, const char* name);
int character_StoredSalvageCount(const Character* c, const Salvage* salvage);
bool character_CanAddStoredSalvage(const Character* c, const Salvage* salvage, int n);
int character_StoredSalvageRoom(const Character* c, const Salvage* salvage);
int character_AdjustStoredSalvage(Character* c, const Salvage* salvage, int change);
int character_ClampStoredSalvageDelta(const Salvage* salvage, const Character* c, int change);
// The stored used count from every stored item, whatever its type.
void character_RecountStoredSalvage(Character* c);

// ---- Recipes ----

bool character_CanAddRecipe(const Character* c, const DetailRecipe* recipe, int n);
int character_RecipeCount(const Character* c, const DetailRecipe* recipe);
void character_RecountRecipes(Character* c);
// Whether a recipe usable at the player's current workshop uses the salvage; with out, every
// such recipe is appended to it once.
bool character_SalvageUsedByRecipe(Character* c, const Salvage* salvage,
                                   const DetailRecipe*** out);

// ---- Concepts ----

// The slot's concept item made or refreshed from the id and values (amount above 0) and its
// amount set.
void character_SetConceptItem(Character* c, int slot, int conceptId, int amount,
                              const float* values);
// Takes count (all when below 0, never more than held) from the slot; the count taken.
int character_RemoveConcept(Character* c, int slot, int count);

// ---- Base details ----

// One more of the detail of that name (or, name null, that id); the slot, or -1 for an
// unknown detail.
int character_AddBaseDetail(int id, const char* name, Character* c, const char* caller);
int character_CountBaseDetails(const Character* c);
