// The smaller definition sets of the start-up load: the custom critter reward modifiers, the
// power-set conversions, the auction fees and the costume weapon stances, with the loaders of
// the diminishing returns, salvage and proficiencies whose records live elsewhere.
#pragma once

#include "file/parsetable.h"

typedef struct StashTableImp* StashTable;

// ---- Custom critter reward modifiers ----

inline constexpr char kCustomCritterRewardModsPath[] = "defs/CustomCritterRewardMods.def";
inline constexpr int kCustomCritterDifficultyMods = 3;
inline constexpr int kCustomCritterRankMods = 3;
inline constexpr int kCustomCritterPowerModsMax = 48;

struct CustomCritterRewardMods {
    float* pfDifficultyMod;       // exactly 3
    float* pfCustomPowerNumberMod;  // at most 48
    float* pfMissingRankPenalty;  // exactly 3
    float fArchitectAmbushScaling;  // 0..1, default 1
};
extern const ParseTableRow ParseCustomCritterRewardMods[];
extern CustomCritterRewardMods g_CustomCritterRewardMods;

bool load_CustomCritterRewardMods();
// Reports each value count or scaling out of its bounds against the file; changes nothing.
// True when none was.
bool customCritterRewardMods_Check(const CustomCritterRewardMods* mods);

// ---- Power-set conversions ----

inline constexpr char kPowerSetConversionPath[] = "defs/PowersetConversion.def";

// One line: "PowerSet <name> <names...>".
struct PowerSetConversion {
    const char* pchName;
    const char** ppchConversions;
};
struct PowerSetConversions {
    PowerSetConversion** ppConversions;
    StashTable haByName;  // name -> record
};
extern const ParseTableRow ParsePowerSetConversion[];
extern const ParseTableRow ParsePowerSetConversions[];
extern PowerSetConversions g_PowerSetConversions;

// Builds the name index; a repeated name is reported and keeps its first record. False then.
bool powerSetConversions_BuildIndex(PowerSetConversions* set);
const PowerSetConversion* powerSetConversion_Find(const char* name);
// From its cache under "server/bin/"; the index is built at the end.
bool load_PowersetConversion();
void powerSetConversions_Clear(PowerSetConversions* set);

// ---- Auction fees ----

inline constexpr char kAuctionConfigPath[] = "defs/auctionconfig.def";

struct AuctionConfig {
    float fSellFeePercent;
    float fBuyFeePercent;
    int iMinFee;
};
extern const ParseTableRow ParseAuctionConfig[];
extern AuctionConfig g_AuctionConfig;
bool load_AuctionConfig();

// ---- Costume weapon stances ----

inline constexpr char kCostumeWeaponStancesPath[] = "defs/costumeWeaponStances.def";
inline constexpr char kCostumeWeaponStancesBin[] = "costumeWeaponStances.bin";

// One line: "Weapon <name> <stance>".
struct CostumeWeaponStance {
    const char* pchName;
    int iStance;  // None 0, LeftHand 128, RightHand 32, DualHand 512, Katana 1152, ...
};
struct CostumeWeaponStances {
    CostumeWeaponStance** ppStances;
};
extern const ParseTableRow ParseCostumeWeaponStance[];
extern const ParseTableRow ParseCostumeWeaponStances[];
extern CostumeWeaponStances g_CostumeWeaponStances;
// Loaded privately, through its cache.
bool load_CostumeWeaponStances();

// ---- Loaders of sets held elsewhere ----

inline constexpr char kDimReturnsPath[] = "defs/dim_returns.def";
inline constexpr char kSalvagePath[] = "defs/Invention/Salvage.salvage";
inline constexpr char kProficienciesPath[] = "defs/Invention/Proficiencies.proficiency";

// The diminishing-returns curves, their bases computed at the end.
bool load_DimReturns();
// The salvage definitions, finished (ids, names, tabs) at the end.
bool load_Salvage();
// The proficiency id map and then the proficiencies, each only when its cache or its file
// exists (silently skipped otherwise).
void load_Proficiencies();
