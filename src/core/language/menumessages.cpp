// The game's message stores and typed message parameters: which files fill which store, the
// key prefix of the UI skin, and the handlers that print entities, powers and numbers.
#include "core/language/menumessages.h"

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/arrayold.h"
#include "core/language/locale.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "core/language/msinternal.h"
#include "core/language/scriptvars.h"
#include "core/nocase.h"
#include "core/sharedmem.h"
#include "core/standin.h"
#include "core/staticdefine.h"
#include "core/tokenize.h"
#include "platform/thread.h"
#include "system/error.h"
#include "system/osutil.h"
#include "system/strprintf.h"

namespace {

// Base name of the bin that loadMenuMessages gives the main store; the loading tips get one of
// their own below, so the two stores do not share a file.
constexpr char kMainBinName[] = "clientmessages";
constexpr char kLoadingTipBinName[] = "loadingtipmessages";
constexpr char kLanguagePathFormat[] = "texts\\%s\\%s";

// One pair for the main store's file list. A null types entry is kept as an empty text by
// menuMessagesFileList and turned back into a null pointer there, so that each message file still
// fills two slots.
struct MenuFile {
    const char* message;
    const char* types;
};

// Message names are relative to the language folder and go through languagePath. The types paths
// are complete as written and shared by the languages.
constexpr MenuFile kMainFiles[] = {
    {"menuMessages.ms", "texts\\menuMessages.types"},
    {"v_menuMessages.ms", "texts\\v_menuMessages.types"},
    {"Inventions\\Salvage.xls.ms", nullptr},
    {"Inventions\\Salvage_rewards.xls.ms", nullptr},
    {"powerThemes.ms", nullptr},
};

constexpr const char* kLegalMacEu[] = {"eula-uk-mac.ms", "nda-uk-mac.ms"};
constexpr const char* kLegalMac[] = {"eula-mac.ms", "nda-mac.ms"};
// One bin serves both regions, so a rebuild lists both sets.
constexpr const char* kLegalRebuildEnglish[] = {"eula-uk.ms", "nda-uk.ms", "eula.ms", "nda.ms"};
constexpr const char* kLegalEu[] = {"eula-uk.ms", "nda-uk.ms"};
constexpr const char* kLegalDefault[] = {"eula.ms", "nda.ms"};

constexpr const char* kMainFolders[] = {"powers",  "badges", "PopHelp", "classes", "origins",
                                        "boostset", "attribs", "costume", "bases",  "defs",
                                        "cards",   "villains", "Player_Created"};

// Attribute tables of the main store: the entity handler fills the scratch record's ints.
constexpr int kAttribGender = 1;
// These numbers are one index into kAttribNames, kAttribValues, kAttribOffsets and the values
// array of entityHandler. A new attribute needs a row in each of them, in the same position.
constexpr int kAttribNameGender = 2;
constexpr int kAttribType = 3;
constexpr int kAttribAlignment = 4;
constexpr int kGenderMale = 2;
constexpr int kGenderFemale = 3;
constexpr int kMaxValidBodyType = 6;

// ParseAttrCond looks the word after the dot up here and reads the number back with atoi: "Gender"
// gives 1, which selects kGenderNames and offset 0 in the tables below.
constexpr StaticDefine kAttribNames[] = {
    staticDefineIntRows(),
    staticDefineInt("Gender", kAttribGender),
    staticDefineInt("NameGender", kAttribNameGender),
    staticDefineInt("Type", kAttribType),
    staticDefineInt("Alignment", kAttribAlignment),
    staticDefineEnd(),
};
constexpr StaticDefine kGenderNames[] = {
    staticDefineIntRows(),        staticDefineInt("undefined", 0), staticDefineInt("neuter", 1),
    staticDefineInt("male", 2),   staticDefineInt("female", 3),    staticDefineEnd(),
};
constexpr StaticDefine kTypeNames[] = {
    staticDefineIntRows(),
    staticDefineInt("hero", 0),
    staticDefineInt("villain", 1),
    staticDefineEnd(),
};
constexpr StaticDefine kAlignmentNames[] = {
    staticDefineIntRows(),        staticDefineInt("hero", 0),      staticDefineInt("rogue", 1),
    staticDefineInt("villain", 2), staticDefineInt("vigilante", 3), staticDefineEnd(),
};
// Indexed by attribute number. Slot 0 is a filler because the numbers start at 1; the two genders
// share one table of words.
constexpr const StaticDefine* kAttribValues[] = {nullptr, kGenderNames, kGenderNames, kTypeNames, kAlignmentNames};
// Byte offsets of four ints laid one after another in the context's scratch record. entityHandler
// writes at these offsets and ParseAttrCond reads at them, so both sides must use this table.
constexpr int kAttribOffsets[] = {0, 0, 4, 8, 12};

// Null while nothing is installed. The setters store with release and the readers load with
// acquire, so a thread that sees the pointer also sees the record as it was filled in before the
// call.
std::atomic<const MenuEntityHooks*> g_entityHooks{nullptr};
std::atomic<const MenuCharacterHooks*> g_characterHooks{nullptr};
std::atomic<const MenuSteamHooks*> g_steamHooks{nullptr};

// Read through skinPrefix when the stores load, so setting another skin changes the lookups from
// the next loadMenuMessages on.
int g_uiSkin = kUiSkinHero;
// Has two effects that belong together: it adds MSLOAD_REBUILD to the load flags and makes the
// English file list name the legal texts of both regions.
bool g_createBins = false;
bool g_textureWordEditorActive = false;
// Set once the watches are installed. Each reload runs loadMenuMessages again, and without this
// flag each of them would register the callbacks once more.
bool g_reloadCallbacksSet = false;

MessageStore* g_mainStore = nullptr;
MessageStore* g_textureWordStore = nullptr;
MessageStore* g_loadingTipStore = nullptr;

// The texts own the characters and the two pointer lists point into them. Clearing or growing a
// text vector invalidates its list, which is why the list is built after the last push.
std::vector<std::string> g_fileTexts;
std::vector<const char*> g_fileList;
std::vector<std::string> g_folderTexts;
std::vector<const char*> g_folderList;

std::string languagePath(int locale, const char* name) {
    char path[kLocalizePathSize];
    bufPrintf(path, sizeof path, kLanguagePathFormat, locGetName(locale), name);
    return path;
}

// Null for the hero skin: findWithPrefixes tries prefixed keys just when the store has a prefix,
// so that skin looks up the bare key.
const char* skinPrefix() {
    switch (g_uiSkin) {
        case kUiSkinVillain: return "v_";
        case kUiSkinRoreduzaro: return "p_";
        default: return nullptr;
    }
}

template <size_t N>
void addLegal(std::vector<std::string>* texts, const char* const (&files)[N], int locale) {
    // The array length is deduced from the argument, so legal lists of two and four files go
    // through the same loop.
    for (const char* file : files) {
        texts->push_back(languagePath(locale, file));
        // The empty text stands for "no types file" and keeps the list in pairs.
        texts->emplace_back();
    }
}

// Stores in shared memory are read-only for the run: file changes cannot reload them.
bool sharedMemoryOn() { return sharedMemoryGetMode() == kSharedMemoryOn; }

// Printing through "%s" keeps a percent sign in an entity's name from being taken for a directive.
void copyTo(AttrCondContext* c, const char* text) {
    if (!c->output || c->outputSize <= 0) return;
    bufPrintf(c->output, c->outputSize, "%s", text ? text : "");
}

// ---- Parameter handlers ----

void contactHandler(AttrCondContext* c) {
    // ParseAttrCond calls handlers without an output while a message file loads. The clause can
    // then be reported with its file, key and line, and there is nothing to print.
    if (!c->output) {
        ErrorFilenamef(c->fileName, "Client trying to read contact %s, file %s, message %s, line %i", c->clause,
                       c->fileName, c->key, c->line);
        return;
    }
    Errorf("Client trying to read contact %s", c->clause);
    c->output[0] = 0;
    // Marking the clause handled makes ParseAttrCond return at once, so an attribute or a
    // condition in it is not evaluated against the empty text.
    c->handled = true;
}

// Works like contactHandler, with the number added to both reports.
void dbIdHandler(AttrCondContext* c) {
    if (!c->output) {
        ErrorFilenamef(c->fileName, "Client trying to read db_id %i in %s, file %s, message %s, line %i",
                       int(c->value.integer), c->clause, c->fileName, c->key, c->line);
        return;
    }
    Errorf("Client trying to read db_id %i in %s", int(c->value.integer), c->clause);
    c->output[0] = 0;
    c->handled = true;
}

// Bodies 1 and 3 are tested first, so the range test that follows covers 0, 2, 4, 5 and 6 as male.
// Anything outside 0 to 6 is reported and counts as male too.
int genderOfBody(const Entity* entity, int bodyType) {
    if (bodyType == 1 || bodyType == 3) return kGenderFemale;
    if (bodyType >= 0 && bodyType <= kMaxValidBodyType) return kGenderMale;
    Errorf("Entity at %p doesn't appear to have a valid bodytype, or this function needs updating",
           static_cast<const void*>(entity));
    return kGenderMale;
}

// Without an attribute it prints the entity's name. With one it prints nothing itself: it fills
// the scratch ints, and ParseAttrCond picks one by the attribute's offset and turns it into a
// word. For "Hero.Gender=female her|his" and gender 3 that word is "female", so "her" is printed.
// It leaves handled false so that those steps run.
void entityHandler(AttrCondContext* c) {
    if (!c->output) return;
    // The const is dropped because setGenders may store the derived genders in the entity.
    auto* entity = static_cast<Entity*>(const_cast<void*>(c->value.pointer));
    const MenuEntityHooks* hooks = g_entityHooks.load(std::memory_order_acquire);
    if (!c->attribName) {
        if (!entity) {
            Errorf("NULL entity in ParseAttrCond while parsing %s", c->clause);
            c->output[0] = 0;
            return;
        }
        copyTo(c, hooks && VTR_HOOK_INSTALLED(*hooks, name) ? hooks->name(entity) : "");
        return;
    }
    // Defaults for a null entity with an attribute: both genders male, type and alignment hero.
    // Element 0 is unused so that the attribute numbers index the array directly.
    int values[5] = {0, kGenderMale, kGenderMale, 0, 0};
    if (entity) {
        int gender = 0, nameGender = 0;
        if (hooks && VTR_HOOK_INSTALLED(*hooks, getGenders)) hooks->getGenders(entity, &gender, &nameGender);
        // If either gender is still 0, both are taken from the body type and handed to setGenders,
        // so that a later call can find them set. Without a bodyType hook the body counts as 0,
        // which is male.
        if (!gender || !nameGender) {
            gender = nameGender = genderOfBody(entity, hooks && VTR_HOOK_INSTALLED(*hooks, bodyType) ? hooks->bodyType(entity) : 0);
            if (hooks && VTR_HOOK_INSTALLED(*hooks, setGenders)) hooks->setGenders(entity, gender, nameGender);
        }
        // Type and alignment are asked for just when the entity has a player; other entities keep
        // 0, hero for both.
        bool player = hooks && VTR_HOOK_INSTALLED(*hooks, hasPlayer) && hooks->hasPlayer(entity);
        values[kAttribGender] = gender;
        values[kAttribNameGender] = nameGender;
        values[kAttribType] = player && VTR_HOOK_INSTALLED(*hooks, playerType) ? hooks->playerType(entity) : 0;
        values[kAttribAlignment] = player && VTR_HOOK_INSTALLED(*hooks, entGetAlignment) ? hooks->entGetAlignment(entity) : 0;
    }
    for (int i = kAttribGender; i <= kAttribAlignment; ++i) {
        std::memcpy(c->scratch + kAttribOffsets[i], &values[i], sizeof(int));
    }
}

void groupedIntHandler(AttrCondContext* c) {
    if (!c->output) return;
    // Roomy enough for the longest int with separators: "-2,147,483,648" takes 14 characters and a
    // terminator.
    char text[32];
    copyTo(c, intToStrWithCommas(int(c->value.integer), text));
}

// Formats the key against the main store into the clause's own output. No arguments follow the
// key, so it suits messages that declare no parameters.
void translateInto(AttrCondContext* c, const char* key) {
    msPrintf(localizedGetMainStore(), c->output, c->outputSize, key ? key : "");
}

// A return before handled is set leaves the output empty and lets ParseAttrCond go on. An
// attribute that has no row in kAttribNames is then reported there as unsupported.
void powerHandler(AttrCondContext* c) {
    if (!c->output) return;
    const auto* power = static_cast<const BasePower*>(c->value.pointer);
    const MenuCharacterHooks* hooks = g_characterHooks.load(std::memory_order_acquire);
    MenuPowerInfo info{"", "", false, false};
    if (!hooks || !VTR_HOOK_INSTALLED(*hooks, powerInfo) || !power || !hooks->powerInfo(power, &info)) return;
    if (!c->attribName) {
        translateInto(c, info.displayNameKey);
        c->handled = true;
        return;
    }
    // "attrib.<name>" or "attrib.<name>.<word>"
    std::string attrib(c->attribName);
    // For "attrib.Foo.scale" the first dot is at 6, the rest is "Foo.scale", the name "Foo" and
    // the word "scale". With no second dot the name is the whole rest and the word stays empty.
    // The leading "attrib" must match in case; the word need not.
    size_t dot = attrib.find('.');
    if (dot == std::string::npos || attrib.compare(0, dot, "attrib") != 0) return;
    std::string rest = attrib.substr(dot + 1);
    size_t wordDot = rest.find('.');
    std::string name = rest.substr(0, wordDot);
    std::string word = wordDot == std::string::npos ? std::string() : rest.substr(wordDot + 1);
    if (name.empty()) return;
    MenuAttribTemplate tmpl{"", 0.0f, 0};
    if (!VTR_HOOK_INSTALLED(*hooks, powerFindAttribTemplate) || !hooks->powerFindAttribTemplate(power, name.c_str(), &tmpl)) {
        Errorf("Couldn't find attrib (%s) in power (%s)", name.c_str(), info.name ? info.name : "");
        return;
    }
    c->handled = true;
    // Any word but "scale", or none, prints the attribute's name translated as a message key.
    if (!nocase::equal(word.c_str(), "scale")) {
        translateInto(c, name.c_str());
        return;
    }
    char heroType = 0;
    // The type must be set and differ from 's' before the value is cast. A text variable, or the
    // name that the lookup hands back when it finds nothing, is no entity.
    const char* heroValue = scriptVarsLookup(c->vars, "Hero", &heroType);
    const Entity* hero = heroValue && heroType && heroType != 's' ? reinterpret_cast<const Entity*>(heroValue)
                                                                   : nullptr;
    const char* levelText = scriptVarsGetString(c->vars, "Level");
    const char* combinesText = scriptVarsGetString(c->vars, "Combines");
    int level = levelText ? std::atoi(levelText) : 0;
    int combines = combinesText ? std::atoi(combinesText) : 0;
    // Without a hero there is no class table to read, so the attribute's name is shown in place of
    // a number. A missing Level counts as 0 and passes.
    if (!hero || level < 0) {
        translateInto(c, name.c_str());
        return;
    }
    const MenuEntityHooks* entities = g_entityHooks.load(std::memory_order_acquire);
    const Character* character = entities && VTR_HOOK_INSTALLED(*entities, character) ? entities->character(hero) : nullptr;
    const CharacterClass* cls = character && VTR_HOOK_INSTALLED(*hooks, characterClass) ? hooks->characterClass(character) : nullptr;
    // Each step from hero to character to class may yield null. The table value is then 0 and the
    // clause prints "0.0".
    float tableValue = cls && VTR_HOOK_INSTALLED(*hooks, class_GetNamedTableValue)
                           ? hooks->class_GetNamedTableValue(cls, tmpl.tableName, level)
                           : 0.0f;
    // Stays 1 when the hook that would supply a factor is not installed, which leaves the value
    // unchanged.
    float effectiveness = 1.0f;
    if (!info.isEnhancement) {
        int heroLevel = character && VTR_HOOK_INSTALLED(*hooks, character_CalcExperienceLevel)
                            ? hooks->character_CalcExperienceLevel(character)
                            : 0;
        if (VTR_HOOK_INSTALLED(*hooks, boost_EffectivenessByLevelDiff)) effectiveness = hooks->boost_EffectivenessByLevelDiff(level, heroLevel);
    } else if (info.allowsCombining && combines > 0 && tmpl.attrib != kAttribNoCombineEffectiveness &&
               VTR_HOOK_INSTALLED(*hooks, boostEffectivenessByCombines)) {
        effectiveness = hooks->boostEffectivenessByCombines(combines);
    }
    // Prints a percentage with one decimal: table value 0.25, scale 0.5 and effectiveness 1 give
    // "12.5".
    bufPrintf(c->output, c->outputSize, "%3.1f", double(tableValue * tmpl.scale * effectiveness * 100.0f));
}

void reloadCallback(const char* path, int reason) { menuMessagesReload(path, reason); }

// The entity comes twice: the named parameter anchors va_start, and the copy after it is the
// argument that the "{Hero, %E}" description reads. Callers must pass both.
const char* translateHero(ArrayOld** params, const char* description, char* buffer, int size, const char* key,
                          const Entity* entity, ...) {
    // Parsed on the first call and kept in the caller's static for later ones.
    if (!*params) *params = msParseParamTypes(description);
    va_list args;
    va_start(args, entity);
    msVPrintfWithTypes(localizedGetMainStore(), buffer, size, key, *params, args);
    va_end(args);
    return buffer;
}

}  // namespace

void menuSetEntityHooks(const MenuEntityHooks* hooks) { g_entityHooks.store(hooks, std::memory_order_release); }
const MenuEntityHooks* menuEntityHooks() { return g_entityHooks.load(std::memory_order_acquire); }
void menuSetCharacterHooks(const MenuCharacterHooks* hooks) { g_characterHooks.store(hooks, std::memory_order_release); }
const MenuCharacterHooks* menuCharacterHooks() { return g_characterHooks.load(std::memory_order_acquire); }
void menuSetSteamHooks(const MenuSteamHooks* hooks) { g_steamHooks.store(hooks, std::memory_order_release); }
const MenuSteamHooks* menuSteamHooks() { return g_steamHooks.load(std::memory_order_acquire); }

void menuMessagesSetUiSkin(int skin) { g_uiSkin = skin >= kUiSkinHero && skin <= kUiSkinRoreduzaro ? skin : kUiSkinHero; }
int menuMessagesGetUiSkin() { return g_uiSkin; }
void menuMessagesSetCreateBins(bool on) { g_createBins = on; }
bool menuMessagesGetCreateBins() { return g_createBins; }
void menuMessagesSetTextureWordEditorActive(bool active) { g_textureWordEditorActive = active; }

// Builds all texts first, then the pointers. The Mac build's legal texts take precedence over a
// bin rebuild, and a rebuild over the region; the European set applies to the English locale
// alone.
const char* const* menuMessagesFileList(int locale) {
    g_fileTexts.clear();
    for (const MenuFile& file : kMainFiles) {
        g_fileTexts.push_back(languagePath(locale, file.message));
        g_fileTexts.emplace_back(file.types ? file.types : "");
    }
    bool european = locale == LOCALE_ENGLISH && locIsEuropean(locale);
    if (isTransgaming()) {
        if (european) {
            addLegal(&g_fileTexts, kLegalMacEu, locale);
        } else {
            addLegal(&g_fileTexts, kLegalMac, locale);
        }
    } else if (g_createBins) {
        if (locale == LOCALE_ENGLISH) {
            addLegal(&g_fileTexts, kLegalRebuildEnglish, locale);
        } else {
            addLegal(&g_fileTexts, kLegalDefault, locale);
        }
    } else if (european) {
        addLegal(&g_fileTexts, kLegalEu, locale);
    } else {
        addLegal(&g_fileTexts, kLegalDefault, locale);
    }
    g_fileList.clear();
    // Safe to take pointers now that no more texts are added: a growing vector moves its strings
    // and would leave earlier pointers dangling.
    for (const std::string& text : g_fileTexts) g_fileList.push_back(text.empty() ? nullptr : text.c_str());
    // Two nulls make a complete last pair. Five message files and two legal texts give 14 entries
    // and these 2.
    g_fileList.push_back(nullptr);
    g_fileList.push_back(nullptr);
    return g_fileList.data();
}

const char* const* menuMessagesFolderList(int locale) {
    g_folderTexts.clear();
    for (const char* folder : kMainFolders) g_folderTexts.push_back(languagePath(locale, folder));
    g_folderList.clear();
    for (const std::string& text : g_folderTexts) g_folderList.push_back(text.c_str());
    g_folderList.push_back(nullptr);
    return g_folderList.data();
}

// Runs at the start and again on each watched change. The texture-word store is destroyed and
// created anew, so pointers obtained from menuMessagesTextureWordStore must be fetched again
// afterwards.
void loadMenuMessages(int locale) {
    int flags = g_createBins ? MSLOAD_REBUILD : 0;
    const char* prefix = skinPrefix();
    loadMessageStore(&g_mainStore, menuMessagesFileList(locale), menuMessagesFolderList(locale), locale, prefix,
                     kMainBinName, nullptr, flags);
    // The load may put another store behind g_mainStore, so the shared pointer is set again.
    // Handlers and attribute tables live in the store itself and are registered again for the same
    // reason.
    localizedSetMainStore(g_mainStore);
    registerMessageTypeHandlers();

    destroyMessageStore(g_textureWordStore);
    g_textureWordStore = msCreate(true);
    initMessageStore(g_textureWordStore, locale, prefix);
    msLoadFiles(languagePath(locale, "textureWords.ms").c_str(), g_textureWordStore, flags | MSLOAD_EDIT, nullptr);
    msLoadFiles(languagePath(locale, "v_textureWords.ms").c_str(), g_textureWordStore, flags | MSLOAD_EDIT, nullptr);

    std::string tips = languagePath(locale, "loadingTips.ms");
    // One pair without a types file, then the null pair that ends the list. The string tips must
    // live until the load returns, since the array points into it.
    const char* tipFiles[] = {tips.c_str(), nullptr, nullptr, nullptr};
    loadMessageStore(&g_loadingTipStore, tipFiles, nullptr, locale, prefix, kLoadingTipBinName, nullptr, flags);

    cmdMsgLoad(languagePath(locale, "cmdMessagesClient.ms").c_str(), locale);

    // The flag is set inside the branch, so a load skipped because the editor runs or shared
    // memory is on leaves a later load free to install the watches.
    if (!g_reloadCallbacksSet && !g_textureWordEditorActive && !sharedMemoryOn()) {
        g_reloadCallbacksSet = true;
        char pattern[kLocalizePathSize];
        bufPrintf(pattern, sizeof pattern, "texts/%s/*.ms", locGetName(locale));
        msWatchFiles(pattern, reloadCallback);
        msWatchFiles("texts/*.types", reloadCallback);
    }
}

// Each kind decides how an argument is taken from the variable argument list, so it must match
// what callers pass: an int for 'C', 'D' and 'I', a pointer for 'E' and 'P'. Does nothing before
// the main store exists.
void registerMessageTypeHandlers() {
    MessageStore* store = g_mainStore;
    if (!store) return;
    msSetTypeHandler(store, 'C', contactHandler, kMsgArgInt);
    msSetTypeHandler(store, 'D', dbIdHandler, kMsgArgInt);
    msSetTypeHandler(store, 'E', entityHandler, kMsgArgPointer);
    msSetTypeHandler(store, 'I', groupedIntHandler, kMsgArgInt);
    msSetTypeHandler(store, 'P', powerHandler, kMsgArgPointer);
    msSetAttribTables(store, kAttribNames, kAttribValues, kAttribOffsets);
}

void menuMessagesReload(const char* path, int) {
    // A file that is being saved can be absent for a moment. The loop sleeps at most 25 times 10
    // ms, 250 ms in all, and the stores are loaded even if the file has not come back.
    for (int i = 0; i < kMenuReloadTries; ++i) {
        msWaitForExclusiveAccess(path);
        errorLogFileReload(path);
        if (msFileExists(path)) break;
        threadSleepMs(kMenuReloadSleepMs);
    }
    loadMenuMessages(LOCALE_ENGLISH);
}

MessageStore* menuMessagesTextureWordStore() { return g_textureWordStore; }
void menuMessagesReplaceTextureWordStore(MessageStore* store) {
    // Without this test, handing back the current store would free it and then keep the freed
    // pointer.
    if (store == g_textureWordStore) return;
    destroyMessageStore(g_textureWordStore);
    g_textureWordStore = store;
}
MessageStore* menuMessagesLoadingTipStore() { return g_loadingTipStore; }

// This function and the short form each have their own static buffer, so a result of one survives
// a call of the other.
const char* langTranslateHero(const char* key, const Entity* entity) {
    static ArrayOld* params = nullptr;
    static char buffer[kLangHeroBufferSize];
    return translateHero(&params, "{Hero, %E}", buffer, sizeof buffer, key, entity, entity);
}

const char* langTranslateHeroShort(const char* key, const Entity* entity) {
    static ArrayOld* params = nullptr;
    static char buffer[kLangHeroShortBufferSize];
    return translateHero(&params, "{Hero, %E}", buffer, sizeof buffer, key, entity, entity);
}

bool achievementUnlock(const char* name) {
    const MenuSteamHooks* hooks = g_steamHooks.load(std::memory_order_acquire);
    // Both hooks are required before the first is called, so the question is not asked when the
    // answer could not be acted on.
    if (!name || !hooks || !VTR_HOOK_INSTALLED(*hooks, steamGetAchievement) || !VTR_HOOK_INSTALLED(*hooks, VTRSteam_SetAchievement)) return false;
    bool achieved = false;
    // No answer from the platform counts like an achievement already held: nothing is set and the
    // result is false.
    if (!hooks->steamGetAchievement(name, &achieved) || achieved) return false;
    hooks->VTRSteam_SetAchievement(name);
    return true;
}
