// The game's message stores: the menu-message file lists, legal texts by region, the UI skin's
// key prefixes, the typed message parameters (entities, powers, grouped numbers) and the hooks
// through which the entity and character subsystems and the shell's Steam services answer.
#pragma once

struct ArrayOld;
struct MessageStore;
// Owned by the entity and character subsystems; opaque here.
struct Entity;
struct Character;
struct CharacterClass;
struct BasePower;

inline constexpr int kUiSkinHero = 0;
inline constexpr int kUiSkinVillain = 1;
inline constexpr int kUiSkinRoreduzaro = 2;
inline constexpr int kLangHeroBufferSize = 256;
inline constexpr int kLangHeroShortBufferSize = 128;
inline constexpr int kMenuReloadTries = 25;
inline constexpr int kMenuReloadSleepMs = 10;
// The attribute whose enhancements never gain from combining.
inline constexpr int kAttribNoCombineEffectiveness = 468;

// ---- What the entity subsystem answers (Entity records are its own) ----

struct MenuEntityHooks {
    const char* (*name)(const Entity* entity);
    int (*bodyType)(const Entity* entity);  // 0..6 valid; 1 and 3 are female bodies
    // The kept body and name genders, 0 while not yet set.
    void (*getGenders)(const Entity* entity, int* gender, int* nameGender);
    void (*setGenders)(Entity* entity, int gender, int nameGender);
    bool (*hasPlayer)(const Entity* entity);
    int (*playerType)(const Entity* entity);  // 0 hero, 1 villain
    int (*entGetAlignment)(const Entity* entity);  // 0 hero, 1 rogue, 2 villain, 3 vigilante, 5 none
    Character* (*character)(const Entity* entity);
};

// ---- What the character subsystem answers ----

struct MenuPowerInfo {
    const char* name;            // for error texts
    const char* displayNameKey;  // message key of its shown name
    bool isEnhancement;
    bool allowsCombining;
};

struct MenuAttribTemplate {
    const char* tableName;  // the class table it scales by
    float scale;
    int attrib;
};

struct MenuCharacterHooks {
    bool (*powerInfo)(const BasePower* power, MenuPowerInfo* info);
    // The template named without regard to case; false when the power has none.
    bool (*powerFindAttribTemplate)(const BasePower* power, const char* name, MenuAttribTemplate* out);
    int (*character_CalcExperienceLevel)(const Character* character);
    const CharacterClass* (*characterClass)(const Character* character);
    float (*class_GetNamedTableValue)(const CharacterClass* cls, const char* table, int level);
    float (*boost_EffectivenessByLevelDiff)(int level, int characterLevel);
    float (*boostEffectivenessByCombines)(int combines);
};

// ---- What the shell's Steam services answer ----

struct MenuSteamHooks {
    // True when the platform answered, with the achieved flag.
    bool (*steamGetAchievement)(const char* name, bool* achieved);
    void (*VTRSteam_SetAchievement)(const char* name);
};

// Each record must stay valid; null uninstalls. While unset, entities have no name and the
// genders of their body type, powers have no attributes, and achievements are never set.
void menuSetEntityHooks(const MenuEntityHooks* hooks);
const MenuEntityHooks* menuEntityHooks();
void menuSetCharacterHooks(const MenuCharacterHooks* hooks);
const MenuCharacterHooks* menuCharacterHooks();
void menuSetSteamHooks(const MenuSteamHooks* hooks);
const MenuSteamHooks* menuSteamHooks();

// ---- Switches the shell sets before the stores load ----

// 0 hero, 1 villain ("v_" keys), 2 Roreduzaro ("p_" keys); anything else is 0.
void menuMessagesSetUiSkin(int skin);
int menuMessagesGetUiSkin();
void menuMessagesSetCreateBins(bool on);
bool menuMessagesGetCreateBins();
// While the texture-word editor runs, file changes do not reload the stores.
void menuMessagesSetTextureWordEditorActive(bool active);

// ---- Loading ----

// The main store's message files as a flat list of pairs {message file, types file or null}
// ended by a null message file, for the language of the locale. Valid until the next call.
const char* const* menuMessagesFileList(int locale);
const char* const* menuMessagesFolderList(int locale);
// Loads the main, texture-word, loading-tip and command-message stores anew.
void loadMenuMessages(int locale);
// On the main store: the 'C', 'D', 'E', 'I' and 'P' handlers and the entity attribute tables.
void registerMessageTypeHandlers();
// The folder-cache callback for a changed message or types file.
void menuMessagesReload(const char* path, int reason);
MessageStore* menuMessagesTextureWordStore();
// Frees the texture-word store and keeps this one in its place (the layouts' own reload).
void menuMessagesReplaceTextureWordStore(MessageStore* store);
MessageStore* menuMessagesLoadingTipStore();

// The key formatted with one entity parameter named Hero, in a static buffer of 256 (128)
// bytes that the next call overwrites.
const char* langTranslateHero(const char* key, const Entity* entity);
const char* langTranslateHeroShort(const char* key, const Entity* entity);

// Sets the named achievement when the platform says it is not yet achieved; true when set.
bool achievementUnlock(const char* name);
