// Power presentation rules: icons, whether an owned power is listed in the power inventory,
// whether an enhancement is crafted or tradeable, the effects and tints an owned power plays
// with the player's chosen theme, the creator's power of a pet, and how far an area power
// reaches.
#pragma once

#include <cstdint>

struct AtlasTex;
struct BasePower;
struct Character;
struct CharacterAttributes;
struct Power;
struct PowerFX;

inline constexpr int kIconCacheSize = 1024;

// A primary and a secondary tint, R, G, B, A each.
struct TintPair {
    uint8_t primary[4];
    uint8_t secondary[4];
};

// The power's icon texture: the default texture for no power; otherwise the cached one unless
// it is the default texture, which is looked up in the atlas again.
AtlasTex* basePower_GetIconTexture(const BasePower* power);
// Empties the icon cache.
void basePower_ClearIconCache();

// Whether Name starts with "crafted_" in any case.
bool boostNameIsCrafted(const BasePower* power);
bool basePower_IsBoostTradeable(const BasePower* power);

// Whether an owned power, or a definition through the character's own power of it, is listed:
// the set's ShowInInventory first, then (for a kDefault set) the power's own.
bool power_ShowInInventory(const Character* c, const Power* power);
bool basePower_ShowInInventory(const Character* c, const BasePower* power);

// The PowerFX of the definition's theme with that token (searched from the last, any case),
// else its own; no token or "none" gives its own.
const PowerFX* basePower_GetFXForToken(const BasePower* power, const char* token);
// The theme token the owner's customisation chose for the power, or null.
const char* power_GetCustomToken(const Power* power);
// The effects an owned power plays: a pet's power takes its creator's token.
const PowerFX* power_GetCustomFX(const Power* power);
// The tints an owned power plays with (a pet's power: its creator's power's, repeatedly).
TintPair power_GetTints(const Power* power);

// For a pet, the power of its creating definition owned by the entity at the top of its owner
// chain; null for a character made by no power, a broken or looping chain, or no such power.
Power* character_FindCreatorPower(const Character* c);

// Radius times the strength of Range for a cone, of Radius otherwise (no strengths: Radius).
float basePower_EffectiveRadius(const BasePower* power, const CharacterAttributes* strength);
// How much more an area power is worth than a single-target one.
float basePower_AreaFactor(const BasePower* power);
