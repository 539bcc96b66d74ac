// Icons, the power-inventory listing, theme effects and tints, the creator's power of a pet and
// the area rules.
#include "character/powerdisplay.h"
#include "core/standin.h"

#include <algorithm>
#include <cstring>

#include "character/character.h"
#include "character/charlinks.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/stashtable.h"

namespace {

// Matched without regard to case, so a name such as "Crafted_X" counts too.
constexpr char kCraftedPrefix[] = "crafted_";
constexpr char kNoTheme[] = "none";
// Degrees per radian, and the single-precision weight per missing degree per unit of radius.
constexpr double kDegreesPerRadian = 0.3183098861837907 * 180.0;
// The cone's products with the radius are taken in single precision before they are widened, so
// regrouping them can change the last digits of the result.
constexpr float kConeRadiusWeight = 0.15f;
constexpr float kConeArcWeight = 0.00036666999f;
constexpr float kSphereRadiusWeight = 0.15f;

// Keyed by the definition's address, so an entry says nothing about the definition's content. If
// definitions are freed and others take their addresses, the cache has to be emptied first or old
// textures would be found for them.
StashTable g_icons;

AtlasTex* defaultTexture() {
    return VTR_CALL_HOOK(charServices(), defaultTexture);
}

// The creating definition alone decides this; whether an owner or a creator power can still be
// found is tested by the callers.
bool isPet(const Character* c) {
    return c && c->creatingPower;
}

bool listed(ShowPowerSetting setting, bool owned, bool usable) {
    switch (setting) {
    case kShowPowerSetting_Default:
    case kShowPowerSetting_Always:
        return true;
    case kShowPowerSetting_IfUsable:
        return owned && usable;
    case kShowPowerSetting_IfOwned:
        return owned;
    // A value outside the four known settings hides the power.
    default:
        return false;
    }
}

bool showInInventory(const BasePower* def, bool owned, bool usable) {
    const BasePowerSet* set = def->psetParent;
    // The set's setting outranks the power's. With a set at IfOwned and a power at Never, an owned
    // power is listed, because the power's own setting is not read. A power without a parent set
    // goes straight to its own setting.
    const ShowPowerSetting setSetting = set ? set->eShowInInventory : kShowPowerSetting_Default;
    switch (setSetting) {
    case kShowPowerSetting_Never:
        return false;
    case kShowPowerSetting_Always:
        return true;
    case kShowPowerSetting_IfUsable:
        return owned && usable;
    case kShowPowerSetting_IfOwned:
        return owned;
    default:
        return listed(def->eShowInInventory, owned, usable);
    }
}

bool themeIsNone(const char* token) {
    return !token || !token[0] || nocase::equal(token, kNoTheme);
}

TintPair definitionTints(const BasePower* def) {
    // Zeroed first, so a missing definition gives eight zero bytes and not stack contents.
    TintPair tints{};
    if (!def) return tints;
    std::copy_n(def->fx.rgbaPrimaryTint, 4, tints.primary);
    std::copy_n(def->fx.rgbaSecondaryTint, 4, tints.secondary);
    return tints;
}

}  // namespace

AtlasTex* basePower_GetIconTexture(const BasePower* power) {
    AtlasTex* fallback = defaultTexture();
    if (!power) return fallback;
    // The table is made on the first lookup, and again on the first one after the cache was
    // cleared.
    if (!g_icons) g_icons = stashTableCreateAddress(kIconCacheSize, __FILE__, __LINE__);
    AtlasTex* cached = nullptr;
    if (stashFindPointer(g_icons, power, &cached) && cached && cached != fallback) return cached;
    AtlasTex* texture =
        VTR_HOOK_INSTALLED(charServices(), atlasLoadTexture) ? charServices().atlasLoadTexture(power->pchIconName) : nullptr;
    // A failed load is not stored, so the next call for this power tries the atlas again.
    if (texture) stashAddPointer(g_icons, power, texture, true);
    return texture;
}

void basePower_ClearIconCache() {
    stashTableDestroy(g_icons);
    // The null is what makes the next lookup build a new table instead of using the destroyed one.
    g_icons = nullptr;
}

bool boostNameIsCrafted(const BasePower* power) {
    return power && power->pchName && nocase::startsWith(power->pchName, kCraftedPrefix);
}

bool basePower_IsBoostTradeable(const BasePower* power) {
    return power && power->bBoostTradeable;
}

bool power_ShowInInventory(const Character* c, const Power* power) {
    if (!power || !power->pDefinition) return false;
    // Testing c first keeps a power without an owner from matching a null character and counting
    // as owned.
    const bool owned = c && power_Owner(power) == c;
    return showInInventory(power->pDefinition, owned, owned && power->bUsable);
}

bool basePower_ShowInInventory(const Character* c, const BasePower* power) {
    if (!power) return false;
    // A null character owns nothing, which leaves the Default and Always settings as the ways to
    // be listed.
    const Power* owned = c ? character_OwnsPower(c, power) : nullptr;
    return showInInventory(power, owned != nullptr, owned && owned->bUsable);
}

const PowerFX* basePower_GetFXForToken(const BasePower* power, const char* token) {
    if (!power) return nullptr;
    if (!themeIsNone(token)) {
        // Where two themes carry the same token, the later one in the list wins. The result points
        // into the definition and lives no longer than it does.
        for (int i = eaSize(&power->ppCustomFX) - 1; i >= 0; --i) {
            const PowerCustomFX* custom = power->ppCustomFX[i];
            if (custom && custom->pchToken && nocase::equal(custom->pchToken, token))
                return &custom->fx;
        }
    }
    return &power->fx;
}

const char* power_GetCustomToken(const Power* power) {
    const Character* owner = power_Owner(power);
    const BasePower* from = power ? power->pCreatedFrom : nullptr;
    // Themes are looked for on the definition the power was created from, which can differ from
    // its current one; without any, the customisation is not asked.
    if (!owner || !from || !eaSize(&from->ppCustomFX)) return nullptr;
    const CharEntityLinks& links = charEntityLinks();
    if (!owner->entity || !VTR_HOOK_INSTALLED(links, powerCustomization)) return nullptr;
    const char* token = nullptr;
    // The hook fills in tints as well. They are dropped here; power_GetTints asks for them itself.
    uint8_t primary[4], secondary[4];
    return links.powerCustomization(owner->entity, from, &token, primary, secondary) ? token
                                                                                     : nullptr;
}

const PowerFX* power_GetCustomFX(const Power* power) {
    if (!power) return nullptr;
    // Only the token comes from the creator's power. The effects are then looked up in this
    // power's own definition, so a pet's definition needs a theme with the same token or its plain
    // effects play.
    const Power* themed = power;
    if (isPet(power_Owner(power))) {
        if (const Power* creator = character_FindCreatorPower(power_Owner(power))) themed = creator;
    }
    return basePower_GetFXForToken(power->pDefinition, power_GetCustomToken(themed));
}

TintPair power_GetTints(const Power* power) {
    const Character* owner = power_Owner(power);
    if (!owner) return TintPair{};
    // A pet's power plays its creator's power's tints, up a chain that may loop.
    const Power* seen[kCharChainMaxDepth + 1] = {power};
    // At each depth, seen holds depth + 1 valid entries, and the depth test comes before the write
    // to seen[depth + 1], which keeps that index inside the array. A broken chain ends with the
    // definition tints of the last power reached: if A leads to B and B back to A, the result is
    // B's.
    for (int depth = 0; isPet(owner); ++depth) {
        const Power* creator = character_FindCreatorPower(owner);
        if (!creator || depth == kCharChainMaxDepth ||
            std::find(seen, seen + depth + 1, creator) != seen + depth + 1)
            return definitionTints(power->pDefinition);
        seen[depth + 1] = power = creator;
        owner = power_Owner(power);
        if (!owner) return definitionTints(power->pDefinition);
    }
    const CharEntityLinks& links = charEntityLinks();
    const char* token = nullptr;
    TintPair chosen{};
    // The hook writes straight into chosen, so its colours count only when it succeeds with a real
    // theme token; otherwise they are discarded for the definition's.
    if (owner->entity && VTR_HOOK_INSTALLED(links, powerCustomization) && power->pCreatedFrom &&
        links.powerCustomization(owner->entity, power->pCreatedFrom, &token, chosen.primary,
                                 chosen.secondary) &&
        !themeIsNone(token))
        return chosen;
    return definitionTints(power->pDefinition);
}

Power* character_FindCreatorPower(const Character* c) {
    if (!c || !c->creatingPower || !c->entity) return nullptr;
    const Entity* e = c->entity;
    const Entity* seen[kCharChainMaxDepth + 1] = {e};
    // Climbs until an entity has no owner. A missing owner, a repeated entity or too many steps
    // gives null, so a loop cannot hang the caller.
    for (int depth = 0; charEntHasOwner(e); ++depth) {
        const Entity* owner = charEntOwner(e);
        if (!owner || depth == kCharChainMaxDepth ||
            std::find(seen, seen + depth + 1, owner) != seen + depth + 1)
            return nullptr;
        seen[depth + 1] = e = owner;
    }
    const Character* top = charEntCharacter(const_cast<Entity*>(e));
    // The power is sought on the top entity, not on the direct owner: for a pet made by a player's
    // pet, the player's powers are searched.
    return top ? character_OwnsPower(top, c->creatingPower) : nullptr;
}

float basePower_EffectiveRadius(const BasePower* power, const CharacterAttributes* strength) {
    if (!power) return 0.0f;
    if (!strength) return power->fRadius;
    // The strength is a plain factor: a radius of 20 with a strength of 1.5 gives 30. For a cone
    // the radius is its length, hence Range.
    const float scale = power->eEffectArea == kEffectArea_Cone ? strength->fRange : strength->fRadius;
    return power->fRadius * scale;
}

float basePower_AreaFactor(const BasePower* power) {
    // A power that acts on its main target alone counts as single-target, whatever its area.
    if (!power || power->bProcMainTargetOnly) return 1.0f;
    const float radius = power->fRadius;
    switch (power->eEffectArea) {
    case kEffectArea_Cone: {
        // fArc is in radians. An arc of about 1.571 is 90 degrees, so 270 are missing. With radius
        // 40 the factor is 1 + 6 - 270 * 0.01467, about 3.04. A full circle misses nothing and
        // gives the sphere's value, 7.
        const double missingDegrees = 360.0 - double(power->fArc) * kDegreesPerRadian;
        return float(1.0 + double(radius * kConeRadiusWeight) -
                     missingDegrees * double(radius * kConeArcWeight));
    }
    case kEffectArea_Sphere:
        return radius * kSphereRadiusWeight + 1.0f;
    default:
        return 1.0f;
    }
}
