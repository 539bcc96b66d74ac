// What chat and social need of the subsystems it may not reach: the characters' powers, classes,
// salvage and the player's level and origin (filled by the program's wiring), the recipe list of
// the bases and auction data, and the info window of the economy windows. Each member answers
// nothing (no items, level 0, nothing shown) until its owner installs it.
#pragma once

#include <cstdint>

struct BasePower;
struct CharacterClass;
struct ComboBox;
struct DetailRecipe;
struct Entity;
struct Salvage;
struct TrayObj;

// A power's names as the text links use them; the display names are message keys.
struct SocialPowerNames {
    const char* displayName = nullptr;
    const char* name = nullptr;
    const char* setDisplayName = nullptr;
    const char* setName = nullptr;
    const char* categoryDisplayName = nullptr;
    const char* categoryName = nullptr;
    bool inSet = false;        // its set and the set's category are known
    bool enhancement = false;  // a power of type "kBoost"
};

struct SocialVitals {
    float hitPoints, maxHitPoints, absorb, endurance, maxEndurance;
};

using SocialPowerVisitFn = void (*)(const BasePower* power, const CharacterClass* characterClass);

struct SocialCharacterHooks {
    int (*powerCount)() = nullptr;  // every power definition
    const BasePower* (*powerAt)(int index) = nullptr;
    bool (*powerNames)(const BasePower* power, SocialPowerNames* out) = nullptr;
    // Whether the power's activate or buy requirements mention the word (without case).
    bool (*powerRequiresMention)(const BasePower* power, const char* word) = nullptr;
    // Every character class, hero and villain.
    int (*classCount)() = nullptr;
    const CharacterClass* (*classAt)(int index) = nullptr;
    const char* (*classDisplayName)(const CharacterClass* characterClass) = nullptr;  // a message key
    // Calls visit for every power of every set of the class's categories that exist, in order.
    void (*classPowers)(const CharacterClass* characterClass, SocialPowerVisitFn visit) = nullptr;
    int (*salvageCount)() = nullptr;
    const Salvage* (*salvageAt)(int index) = nullptr;
    const char* (*salvageName)(const Salvage* salvage) = nullptr;
    const char* (*salvageDisplayName)(const Salvage* salvage) = nullptr;  // a message key
    const CharacterClass* (*playerClass)() = nullptr;
    const char* (*className)(const CharacterClass* characterClass) = nullptr;  // the internal name
    int (*level)(const Entity* e) = nullptr;  // counted from 0
    const char* (*originName)(const Entity* e) = nullptr;
    // The hero origins by index, as search results number them.
    int (*originCount)() = nullptr;
    const char* (*originDisplayName)(int index) = nullptr;  // a message key
    const char* (*originInternalName)(int index) = nullptr;  // as the roster names origins
    // The icon art names of a class and of an origin by index (null: none).
    const char* (*classIcon)(const CharacterClass* characterClass) = nullptr;
    const char* (*originIcon)(int index) = nullptr;
    // Current and maximum hit points, absorb, endurance; false without a character.
    bool (*vitals)(const Entity* e, SocialVitals* out) = nullptr;
    const CharacterClass* (*entityClass)(const Entity* e) = nullptr;  // null without a character
};
void socialSetCharacterHooks(const SocialCharacterHooks& hooks);
const SocialCharacterHooks& socialCharacterHooks();

struct SocialRecipeHooks {
    int (*recipeCount)() = nullptr;
    const DetailRecipe* (*recipeAt)(int index) = nullptr;
    const char* (*recipeName)(const DetailRecipe* recipe) = nullptr;
    const char* (*recipeDisplayName)(const DetailRecipe* recipe) = nullptr;  // a message key
    int (*recipeLevel)(const DetailRecipe* recipe) = nullptr;
};
void socialSetRecipeHooks(const SocialRecipeHooks& hooks);
const SocialRecipeHooks& socialRecipeHooks();

struct SocialInfoHooks {
    void (*showPower)(const BasePower* power) = nullptr;
    void (*showEnhancement)(const BasePower* power, int levelIndex) = nullptr;
    void (*showRecipe)(const DetailRecipe* recipe) = nullptr;
    void (*showSalvage)(const Salvage* salvage) = nullptr;
};
void socialSetInfoHooks(const SocialInfoHooks& hooks);
const SocialInfoHooks& socialInfoHooks();

// What the supergroup windows read of the character and the costume data (filled by the
// program's wiring): whether the character holds a base item, the supergroup emblem list and
// the supergroup colour palette, and the creation screens' colour ring and Accept and Cancel
// buttons. Unset: no base items, no emblems, no colours, no ring and no buttons.
struct SocialSupergroupHooks {
    bool (*holdsBaseItem)() = nullptr;  // a base-detail entry with an amount
    int (*emblemCount)() = nullptr;
    const char* (*emblemName)(int index) = nullptr;  // a texture name
    int (*paletteCount)() = nullptr;
    // The entry's red, green and blue (0..255); false past the end.
    bool (*paletteColour)(int index, float rgb[3]) = nullptr;
    // The creation screens' colour ring centred on (x, y) (flags: 1 selected, 2 clickable, 4
    // hover ring; 1 when clicked) and their Accept and Cancel pair (flags: 1 Accept disabled, 2
    // Cancel disabled; result bits 1 Accept, 2 Cancel, 4 Accept clicked while disabled).
    int (*drawColourRing)(float x, float y, float z, int flags, uint32_t swatch, float scale) = nullptr;
    int (*drawAcceptCancel)(int flags, float xScale, float yScale) = nullptr;
};
void socialSetSupergroupHooks(const SocialSupergroupHooks& hooks);
const SocialSupergroupHooks& socialSupergroupHooks();

// The player's current target as the HUD keeps it, and its menus (filled by the program's
// wiring): an entity, else a player given by database id and name, else a global handle
// (possibly with an id). Unset: no target, nothing set, no menu.
struct SocialTarget {
    Entity* entity = nullptr;
    int givenId = 0;                // the target given by id (no entity)
    const char* givenName = nullptr;  // its name ("" none)
    const char* handle = nullptr;     // "" none
};
struct SocialTargetHooks {
    void (*get)(SocialTarget* out) = nullptr;
    void (*setEntity)(Entity* e) = nullptr;
    void (*setById)(const char* name, int dbId) = nullptr;
    void (*setHandle)(const char* handle) = nullptr;  // the current target's handle
    void (*setByHandle)(const char* handle, int id) = nullptr;
    void (*clear)() = nullptr;
    void (*openEntityMenu)(Entity* e) = nullptr;
    void (*openPlayerMenu)() = nullptr;  // the menu of the player the target names by id
    // The player's character may target the entity as a friend.
    bool (*targetableFriend)(Entity* e) = nullptr;
    // A row of the target's menus by its menu key: its state (0 hidden, 1 disabled, 3
    // available) and its action on the current target.
    int (*menuRowState)(const char* menuKey) = nullptr;
    void (*menuRowRun)(const char* menuKey) = nullptr;
};
void socialSetTargetHooks(const SocialTargetHooks& hooks);
const SocialTargetHooks& socialTargetHooks();

// The target as the social menus read it: the name (the entity's, else the id-given one while
// its id is not 0), the id (the entity's database id, else the given one) and the handle (null
// when empty).
struct SocialTargetView {
    Entity* entity = nullptr;
    const char* name = nullptr;
    int id = 0;
    const char* handle = nullptr;
};
SocialTargetView socialTargetView();
// A player entity the target may be set to: not the player, and a friend of the player's
// character.
bool socialTargetableFriend(Entity* e);

// The HUD's pieces the member frames and the search window draw with (filled by the program's
// wiring): the health colour of a fraction, an entity's buff row, the tray object being dragged
// (null when none) and the end of its drag, and the search window's zone entries. Unset: a
// plain red, no buffs, no drag, no zones.
struct SocialHudHooks {
    uint32_t (*healthColour)(float fraction) = nullptr;
    // The buff row beside a team or league member (the HUD's buff window 1).
    void (*drawBuffs)(Entity* e, float x, float y, float z, float width, float scale) = nullptr;
    const TrayObj* (*draggedTrayObj)() = nullptr;
    void (*dragEnd)() = nullptr;
    void (*fillZoneCombo)(ComboBox* combo) = nullptr;
};
void socialSetHudHooks(const SocialHudHooks& hooks);
const SocialHudHooks& socialHudHooks();

// The folder of the logged-in account's own files (the front end's), filled by the program's
// wiring; false (or unset) when there is none.
struct SocialAccountHooks {
    bool (*folder)(char* out, int size) = nullptr;
};
void socialSetAccountHooks(const SocialAccountHooks& hooks);
const SocialAccountHooks& socialAccountHooks();
