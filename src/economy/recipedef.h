// Invention recipes as the economy windows read them: the record the recipe definitions load
// into (the bases' recipe loader fills the dictionary), with the rarity, type and flag values
// the definition files use.
#pragma once

#include <cstdint>

struct BasePower;
struct Detail;  // a base item definition (the bases' own record)
struct Salvage;

enum RecipeType : int { kRecipeType_Workshop = 0, kRecipeType_Drop = 1, kRecipeType_Memorized = 2 };
enum RecipeRarity : int {
    kRecipeRarity_Common = 1,
    kRecipeRarity_Uncommon = 2,
    kRecipeRarity_Rare = 3,
    kRecipeRarity_VeryRare = 4,
};
inline constexpr uint32_t kRecipeFlag_NoGenericBadgeCredit = 1u << 0;
inline constexpr uint32_t kRecipeFlag_NoLevelDisplayed = 1u << 1;
inline constexpr uint32_t kRecipeFlag_NoTrade = 1u << 2;
inline constexpr uint32_t kRecipeFlag_Certification = 1u << 3;
inline constexpr uint32_t kRecipeFlag_Voucher = 1u << 4;
inline constexpr uint32_t kRecipeFlag_NoRefund = 1u << 6;
inline constexpr uint32_t kRecipeFlag_FixedLevel = 1u << 7;
inline constexpr uint32_t kRecipeFlag_ForceClaimDelay = 1u << 8;

struct RecipeSalvageComponent {
    const Salvage* salvage;
    int32_t amount;
};
struct RecipePowerComponent {
    const BasePower* power;
    int32_t amount;
};

// Begins with its id and name, as every inventory item definition does (ItemDefHeader).
struct DetailRecipe {
    int32_t id;
    const char* pchName;
    const char* pchDisplayName;  // message keys
    const char* pchDisplayHelp;
    const char* pchDisplayShortHelp;
    const char* pchDisplayTabName;
    const char* pchIcon;
    const char* pchSourceFile;
    int32_t type;    // RecipeType
    int32_t rarity;  // RecipeRarity
    int32_t level;
    int32_t levelMin;
    int32_t levelMax;
    int32_t buyFromVendor;  // influence
    int32_t maxInvAmount;
    uint32_t flags;
    const char** ppchCreationCost;  // an expression: the influence crafting costs
    RecipeSalvageComponent** ppSalvagesRequired;
    RecipePowerComponent** ppPowersRequired;
    const char** ppchAdditionalComponents;  // pairs: currency name, amount as decimal text
    int32_t createsEnhancement;
    int32_t createsInspiration;
    int32_t createsSalvage;
    int32_t createsRecipe;
    const char** ppchCreatesRequires;
    const char* pchDisplayCreatesRequiresFail;
    const char* pchEnhancementReward;  // full name of the enhancement made
    const char* pchRecipeReward;       // the levelled recipe family ("%s_%d") it rewards
    const char* pchPowerReward;        // full name of a power
    const char* pchIncarnateReward;    // full name of the incarnate ability made
    const char** ppchReward;           // reward table names
    int32_t sellToVendor;              // influence a store's recipe multiplier applies to
    // What the bases' crafting rules read besides.
    const Detail* pDetailIcon;
    const Detail** ppWorkshops;   // the workshop items it is made at
    const Detail* pDetailReward;
    const char** ppchRequires;
    int32_t numUses;
    const char** ppchReceiveRequires;
    const char** ppchNeverReceiveRequires;
    const char** ppchAuctionRequires;
    const char* pchDisplayReceiveRequiresFail;
    const char* pchDisplayReceive;
    const char* pchDisplayClaimConfirmation;
};
