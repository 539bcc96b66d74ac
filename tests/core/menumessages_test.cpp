// Menu messages: the file lists by region and "-createbins", the skin prefixes, loading and
// reloading the game's stores, and the entity, power, contact and number parameters through
// stand-ins of the entity and character subsystems and of the Steam services.
#include "core/language/menumessages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/language/locale.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "core/language/scriptvars.h"
#include "core/nocase.h"
#include "file/file.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"

namespace {

// The list holds pairs, a text file and then its types file, and ends at a null in a text file's
// place. The loop tests the even slots only, because a null in an odd slot just means that the
// text has no types file, as slot 5 shows below.
std::vector<std::string> listed(const char* const* files) {
    std::vector<std::string> out;
    for (int i = 0; files[i]; i += 2) out.emplace_back(files[i]);
    return out;
}

// Keeps the legal texts in list order, so a test can compare both which files are chosen and their
// sequence.
std::vector<std::string> legalFiles(const char* const* files) {
    std::vector<std::string> out;
    for (const std::string& f : listed(files)) {
        if (f.find("eula") != std::string::npos || f.find("nda") != std::string::npos) out.push_back(f);
    }
    return out;
}

// Region and rebuild flag are process-wide. The default region lists the plain files and the EU
// region the -uk ones; with the rebuild flag set the list has both, the region's own first. Both
// settings are put back before the rest of the list is checked.
TEST(MenuMessageFiles, LegalTextsByRegionAndRebuild) {
    using V = std::vector<std::string>;
    EXPECT_EQ(legalFiles(menuMessagesFileList(0)), (V{"texts\\English\\eula.ms", "texts\\English\\nda.ms"}));
    locSetRegion(LOCREGION_EU);
    EXPECT_EQ(legalFiles(menuMessagesFileList(0)), (V{"texts\\English\\eula-uk.ms", "texts\\English\\nda-uk.ms"}));
    menuMessagesSetCreateBins(true);
    EXPECT_EQ(legalFiles(menuMessagesFileList(0)), (V{"texts\\English\\eula-uk.ms", "texts\\English\\nda-uk.ms",
                                                      "texts\\English\\eula.ms", "texts\\English\\nda.ms"}));
    menuMessagesSetCreateBins(false);
    locSetRegion(LOCREGION_DEFAULT);

    const char* const* files = menuMessagesFileList(0);
    EXPECT_STREQ(files[0], "texts\\English\\menuMessages.ms");
    EXPECT_STREQ(files[1], "texts\\menuMessages.types");
    EXPECT_STREQ(files[4], "texts\\English\\Inventions\\Salvage.xls.ms");
    // The types slot of the entry before it, not the end of the list.
    EXPECT_EQ(files[5], nullptr);
    const char* const* folders = menuMessagesFolderList(0);
    EXPECT_STREQ(folders[0], "texts\\English\\powers");
    EXPECT_STREQ(folders[12], "texts\\English\\Player_Created");
    // The folder list is not paired: 13 folders in a row, then a null.
    EXPECT_EQ(folders[13], nullptr);
}

// ---- Stand-ins of the entity and character subsystems ----

struct FakeEntity {
    const char* name;
    // 0 is read as male and 1 as female; other values, such as the 9 used below, are reported and
    // treated as male.
    int bodyType;
    // 0 means not yet decided: the gender is then worked out from the body type and written back
    // through the hook. 3 stands for female.
    int gender;
    int nameGender;
    bool player;
    int playerType;
    int alignment;
    int level;
};

// Entity is only an opaque handle here, so the tests pass their own struct under that type. The
// cast is valid only for pointers that began as a FakeEntity.
const FakeEntity* fake(const Entity* e) { return reinterpret_cast<const FakeEntity*>(e); }

// The functions are matched to the struct's fields by position, so their order must follow its
// declaration. None captures anything, as the fields are plain function pointers.
const MenuEntityHooks kEntityHooks = {
    [](const Entity* e) { return fake(e)->name; },
    [](const Entity* e) { return fake(e)->bodyType; },
    [](const Entity* e, int* g, int* n) {
        *g = fake(e)->gender;
        *n = fake(e)->nameGender;
    },
    [](Entity* e, int g, int n) {
        auto* f = reinterpret_cast<FakeEntity*>(e);
        f->gender = g;
        f->nameGender = n;
    },
    [](const Entity* e) { return fake(e)->player; },
    [](const Entity* e) { return fake(e)->playerType; },
    [](const Entity* e) { return fake(e)->alignment; },
    // The character record is the entity itself here.
    [](const Entity* e) { return reinterpret_cast<Character*>(const_cast<Entity*>(e)); },
};

// Stands behind BasePower pointers. name appears in error messages, while displayKey is looked up
// in the message store for the text shown.
struct FakePower {
    const char* name;
    const char* displayKey;
    bool enhancement;
    bool combines;
};

// Gives each factor of an attribute's value a simple figure, so that the results can be worked out
// by hand: the table value equals the level, the scale is 2.0 for Damage and 0.5 for Resist, a
// level below the character's halves the value, and each combine adds a tenth.
const MenuCharacterHooks kCharacterHooks = {
    [](const BasePower* p, MenuPowerInfo* info) {
        const auto* power = reinterpret_cast<const FakePower*>(p);
        *info = MenuPowerInfo{power->name, power->displayKey, power->enhancement, power->combines};
        return true;
    },
    [](const BasePower*, const char* name, MenuAttribTemplate* out) {
        // Other names are refused, which leads to the "Couldn't find attrib" error checked below.
        if (!nocase::equal(name, "Damage") && !nocase::equal(name, "Resist")) return false;
        *out = MenuAttribTemplate{"Melee_Damage", nocase::equal(name, "Resist") ? 0.5f : 2.0f,
                                  nocase::equal(name, "Resist") ? kAttribNoCombineEffectiveness : 1};
        return true;
    },
    [](const Character* c) { return reinterpret_cast<const FakeEntity*>(c)->level; },
    [](const Character* c) { return reinterpret_cast<const CharacterClass*>(c); },
    [](const CharacterClass*, const char* table, int level) {
        return std::string(table) == "Melee_Damage" ? float(level) : 0.0f;
    },
    [](int level, int characterLevel) { return level >= characterLevel ? 1.0f : 0.5f; },
    [](int combines) { return 1.0f + 0.1f * float(combines); },
};

// Script variables: Hero (an entity), Level and Combines (texts).
struct Vars {
    // With these defaults no variable has a value: a null hero is not offered as an entity, and
    // "Level" and "Combines" are returned as the names they are, not as numbers.
    const Entity* hero = nullptr;
    const char* level = "Level";
    const char* combines = "Combines";
};
// Writes the type 'E' only when it returns an entity. Otherwise the name comes back and the type
// is left as the caller set it. The entity travels as a char pointer because the hook's signature
// has a single return type.
const char* varLookup(ScriptVarsTable* t, const char* name, char* type) {
    auto* v = reinterpret_cast<Vars*>(t);
    if (nocase::equal(name, "Hero") && v->hero) {
        *type = 'E';
        return reinterpret_cast<const char*>(v->hero);
    }
    return name;
}
const char* varString(ScriptVarsTable* t, const char* name) {
    auto* v = reinterpret_cast<Vars*>(t);
    if (nocase::equal(name, "Level")) return v->level;
    if (nocase::equal(name, "Combines")) return v->combines;
    return name;
}
const ScriptVarsHooks kVarHooks = {varLookup, varString};

class MenuMessagesTest : public ::testing::Test {
protected:
    MenuMessagesTest() : cwd(dir.path()) {
        fileResetForTests();
        dir.write("texts/English/menuMessages.ms",
                  "\"Gendered\", \"{Hero.Gender=female her|his}\"\r\n"
                  "\"Align\", \"{Hero.Alignment}/{Hero.Type}/{Hero.NameGender}\"\r\n"
                  "\"Shoes\", \"[{Hero.Shoes}]\"\r\n"
                  "\"Name\", \"Hello {Hero}\"\r\n"
                  "\"HeroOnly\", \"Welcome, {Hero}!\"\r\n"
                  "\"v_HeroOnly\", \"Kneel, {Hero}!\"\r\n"
                  "\"Contact\", \"[{Who}][{Id}]\"\r\n"
                  "\"Money\", \"{Amount} inf\"\r\n"
                  "\"PowerName\", \"{Power}|{Power.attrib.Damage}|{Power.attrib.Damage.scale}\"\r\n"
                  "\"PowerBad\", \"[{Power.attrib.Speed}][{Power.bogus}]\"\r\n"
                  "\"PowerResist\", \"{Power.attrib.Resist.scale}\"\r\n"
                  "\"P_FireBall\", \"Fire Ball\"\r\n"
                  "\"Damage\", \"Damage\"\r\n");
        dir.write("texts/menuMessages.types",
                  "\"Gendered\" {Hero, %E}\n\"Align\" {Hero, %E}\n\"Shoes\" {Hero, %E}\n\"Name\" {Hero, %E}\n"
                  "\"Contact\" {Who, %C}{Id, %D}\n\"Money\" {Amount, %I}\n"
                  "\"PowerName\" {Power, %P}\n\"PowerBad\" {Power, %P}\n\"PowerResist\" {Power, %P}\n");
        dir.write("texts/English/powers/extra.ms", "\"FromFolder\", \"found\"\r\n");
        // Starts with the UTF-8 byte order mark, which must not become part of the first key.
        dir.write("texts/English/textureWords.ms", "\xEF\xBB\xBF\"Sign\", \"Shop\"\r\n");
        dir.write("texts/English/loadingTips.ms", "\"Tip1\", \"Drink water\"\r\n");
        dir.write("texts/English/cmdMessagesClient.ms", "\"CmdQuit\", \"quit\", \"Quits\"\r\n");
        menuSetEntityHooks(&kEntityHooks);
        menuSetCharacterHooks(&kCharacterHooks);
        scriptVarsSetHooks(&kVarHooks);
        loadMenuMessages(0);
    }
    ~MenuMessagesTest() override {
        menuSetEntityHooks(nullptr);
        menuSetCharacterHooks(nullptr);
        scriptVarsSetHooks(nullptr);
        menuMessagesSetUiSkin(kUiSkinHero);
    }
    // The arguments go on unchecked as C varargs, so their types must match the kinds in the types
    // file. A null entity needs its cast to be passed as a pointer.
    template <class... Args>
    std::string fmt(const char* key, Args... args) {
        char buffer[256];
        msPrintf(localizedGetMainStore(), buffer, sizeof buffer, key, args...);
        return buffer;
    }
    // Passes the variables as the script table that varLookup and varString cast back; the power
    // is the one argument after the flags.
    std::string fmtVars(const char* key, Vars* vars, const FakePower* power) {
        char buffer[256];
        msPrintfEx(localizedGetMainStore(), buffer, sizeof buffer, key, reinterpret_cast<ScriptVarsTable*>(vars), 0,
                   power);
        return buffer;
    }
    // Members are built in declaration order and cwd takes dir's path, so dir has to come first.
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd;
    vtrtest::ErrorCapture errors;
};

// Each store is checked through one text of its own, the folder list through FromFolder. The two
// bins must exist under the working directory after loading.
TEST_F(MenuMessagesTest, LoadsEveryStoreAndWritesTheBins) {
    EXPECT_STREQ(localizedFindMessage("FromFolder"), "found");
    EXPECT_STREQ(msFindMessage(menuMessagesTextureWordStore(), "Sign"), "Shop");
    EXPECT_TRUE(menuMessagesTextureWordStore()->editMode);
    EXPECT_STREQ(msFindMessage(menuMessagesLoadingTipStore(), "Tip1"), "Drink water");
    EXPECT_STREQ(cmdMsgHelp("CmdQuit"), "Quits");
    EXPECT_FALSE(vtrtest::readFile(dir.file("bin/clientmessages-en.bin")).empty());
    EXPECT_FALSE(vtrtest::readFile(dir.file("bin/loadingtipmessages-en.bin")).empty());
}

// The file is replaced by one with a single sentence. The reload must take its new wording and
// also drop the keys that are gone, so Gendered is no longer found.
TEST_F(MenuMessagesTest, ReloadAfterAChangeTakesTheNewTexts) {
    dir.write("texts/English/menuMessages.ms", "\"Name\", \"Hi {Hero}\"\r\n");
    menuMessagesReload("texts/English/menuMessages.ms", 1);
    FakeEntity bob{"Bob", 0, 2, 2, false, 0, 0, 1};
    EXPECT_EQ(fmt("Name", &bob), "Hi Bob");
    EXPECT_FALSE(msHasMessage(localizedGetMainStore(), "Gendered"));
}

// Covers gender taken from the body type, alignment and type names, and the fallbacks. A null
// entity reads as "hero/hero/male" in attributes and as an empty name, and an unknown attribute
// gives an empty text with an error.
TEST_F(MenuMessagesTest, EntityParameters) {
    FakeEntity female{"Ann", 1, 0, 0, false, 0, 0, 1};
    FakeEntity male{"Bob", 0, 0, 0, true, 1, 3, 1};
    FakeEntity odd{"Odd", 9, 0, 0, false, 0, 0, 1};
    EXPECT_EQ(fmt("Gendered", &female), "her");
    EXPECT_EQ(female.gender, 3);  // kept on the entity from now on
    EXPECT_EQ(fmt("Gendered", &male), "his");
    EXPECT_EQ(fmt("Align", &female), "hero/hero/female");
    // Alignment 3 reads as vigilante and player type 1 as villain; the two are separate fields and
    // need not agree.
    EXPECT_EQ(fmt("Align", &male), "vigilante/villain/male");
    EXPECT_EQ(fmt("Gendered", &odd), "his");
    EXPECT_TRUE(errors.saw("doesn't appear to have a valid bodytype"));
    EXPECT_EQ(fmt("Align", static_cast<const FakeEntity*>(nullptr)), "hero/hero/male");
    EXPECT_EQ(fmt("Name", &male), "Hello Bob");
    EXPECT_EQ(fmt("Name", static_cast<const FakeEntity*>(nullptr)), "Hello ");
    EXPECT_TRUE(errors.saw("NULL entity in ParseAttrCond while parsing Hero"));
    EXPECT_EQ(fmt("Shoes", &male), "[]");
    EXPECT_TRUE(errors.saw("Unsupported attribute value Shoes"));
}

// The client cannot resolve contacts or database ids, so both become empty texts with an error
// each. Numbers are grouped in threes, and the minus sign is not counted as a digit.
TEST_F(MenuMessagesTest, ContactsAndDatabaseIdsAreEmptyAndNumbersGetCommas) {
    EXPECT_EQ(fmt("Contact", 17, 4242), "[][]");
    EXPECT_TRUE(errors.saw("Client trying to read contact Who"));
    EXPECT_TRUE(errors.saw("Client trying to read db_id 4242 in Id"));
    EXPECT_EQ(fmt("Money", 1234567), "1,234,567 inf");
    EXPECT_EQ(fmt("Money", -1000), "-1,000 inf");
}

TEST_F(MenuMessagesTest, PowerParameters) {
    FakePower fireBall{"Fire.Ball", "P_FireBall", false, false};
    FakeEntity hero{"Ann", 1, 3, 3, true, 0, 0, 20};
    Vars vars;
    // Without a hero there is no level to compute from, so the scale falls back to the attribute's
    // name.
    EXPECT_EQ(fmtVars("PowerName", &vars, &fireBall), "Fire Ball|Damage|Damage");
    vars.hero = reinterpret_cast<const Entity*>(&hero);
    vars.level = "25";
    // 25 (table value at level 25) x 2.0 (scale) x 1.0 (level above the hero's) x 100
    EXPECT_EQ(fmtVars("PowerName", &vars, &fireBall), "Fire Ball|Damage|5000.0");
    // Level 10 is below the hero's 20, so the value is halved: 10 x 2.0 x 0.5 x 100 = 1000.
    vars.level = "10";
    EXPECT_EQ(fmtVars("PowerName", &vars, &fireBall), "Fire Ball|Damage|1000.0");
    // A negative level gives no value, and the name is shown as it is without a hero.
    vars.level = "-1";
    EXPECT_EQ(fmtVars("PowerName", &vars, &fireBall), "Fire Ball|Damage|Damage");

    // An enhancement uses the combine factor and not the level factor: 10 x 2.0 x 1.2 x 100 =
    // 2400. For Resist the combines are left out: 10 x 0.5 x 100 = 500, where 1.2 would give 600.
    FakePower enhancement{"Boost.Dmg", "P_FireBall", true, true};
    vars.level = "10";
    vars.combines = "2";
    EXPECT_EQ(fmtVars("PowerName", &vars, &enhancement), "Fire Ball|Damage|2400.0");
    // The one attribute whose enhancements never gain from combining.
    EXPECT_EQ(fmtVars("PowerResist", &vars, &enhancement), "500.0");

    EXPECT_EQ(fmtVars("PowerBad", &vars, &fireBall), "[][]");
    EXPECT_TRUE(errors.saw("Couldn't find attrib (Speed) in power (Fire.Ball)"));
    EXPECT_TRUE(errors.saw("Unsupported attribute value attrib.Speed"));
    EXPECT_TRUE(errors.saw("Unsupported attribute value bogus"));
}

// The same key gives another sentence under another skin: with the prefix "v_" the lookup of
// HeroOnly finds v_HeroOnly. The stores are loaded again after the skin is set and before the
// prefix is checked.
TEST_F(MenuMessagesTest, TranslateHeroUsesTheSkinPrefix) {
    FakeEntity bob{"Bob", 0, 2, 2, false, 0, 0, 1};
    EXPECT_STREQ(langTranslateHero("HeroOnly", reinterpret_cast<const Entity*>(&bob)), "Welcome, Bob!");
    menuMessagesSetUiSkin(kUiSkinVillain);
    loadMenuMessages(0);
    EXPECT_STREQ(localizedGetMainStore()->prefix, "v_");
    EXPECT_STREQ(langTranslateHero("HeroOnly", reinterpret_cast<const Entity*>(&bob)), "Kneel, Bob!");
    EXPECT_STREQ(langTranslateHeroShort("HeroOnly", reinterpret_cast<const Entity*>(&bob)), "Kneel, Bob!");
    // A value that is no known skin falls back to the hero skin.
    menuMessagesSetUiSkin(7);
    EXPECT_EQ(menuMessagesGetUiSkin(), kUiSkinHero);
}

// ---- Achievements through a stand-in of the Steam services ----

struct SteamFake {
    // Static, because the hooks are plain functions without a context argument.
    static bool answers, achieved;
    static std::vector<std::string> set;
};
bool SteamFake::answers = true;
bool SteamFake::achieved = false;
std::vector<std::string> SteamFake::set;

// The first function has two results: its return value tells whether the platform answered, and
// the pointer receives whether the achievement is already held.
const MenuSteamHooks kSteamHooks = {
    [](const char*, bool* achieved) {
        *achieved = SteamFake::achieved;
        return SteamFake::answers;
    },
    [](const char* name) { SteamFake::set.emplace_back(name); },
};

// An unlock goes through only when the platform answers and says not yet achieved. The third case
// has achieved false but no answer, and must not set anything.
TEST(Achievements, SetOnlyWhenThePlatformAnswersNotYetAchieved) {
    SteamFake::set.clear();
    // Has to run before the hooks are installed, to show that a missing platform gives false.
    EXPECT_FALSE(achievementUnlock("Badge"));  // nothing installed
    menuSetSteamHooks(&kSteamHooks);
    struct Case {
        bool answers, achieved, expectSet;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        SteamFake::set.clear();
        SteamFake::answers = c.answers;
        SteamFake::achieved = c.achieved;
        EXPECT_EQ(achievementUnlock("Badge"), c.expectSet);
        EXPECT_EQ(SteamFake::set.size(), c.expectSet ? 1u : 0u);
    }
    menuSetSteamHooks(nullptr);
}

// The sample folder's own stores: a sentence with words to fill names them as "{Word}" clauses
// whose kinds its ".types" file gives; a printf directive in a store's text is shown as it is.
TEST(SampleFolderMessages, EverySentenceWithWordsFillsThem) {
    // Loading writes bins under the working directory, so the sample texts are copied to a
    // temporary folder and the source tree stays unchanged.
    vtrtest::TempDir dir;
    const std::filesystem::path texts = std::filesystem::path(VTR_SOURCE_DIR) / "run/data/texts";
    std::filesystem::copy(texts, std::filesystem::path(dir.path()) / "texts", std::filesystem::copy_options::recursive);
    vtrtest::ScopedCwd cwd(dir.path());
    fileResetForTests();
    loadMenuMessages(0);
    struct Row {
        const char* key;
        int number;
        // When this is null the row's number is passed instead, so each row fills its sentence
        // with the type its kind expects.
        const char* text;  // or a number's
    };
    const Row rows[] = {
        {"DisconnectTime", 12, nullptr},           {"LoginTimedOutTextSeconds", 30, nullptr},
        {"KeybindSaved", 0, "keys.txt"},           {"KeybindLoaded", 0, "keys.txt"},
        {"CantReadKeybind", 0, "keys.txt"},        {"WdwSaved", 0, "wdw.txt"},
        {"WdwLoaded", 0, "wdw.txt"},               {"CantReadWdw", 0, "wdw.txt"},
        {"OptionsSaved", 0, "options.txt"},        {"OptionsLoaded", 0, "options.txt"},
        {"PopHelpReceived", 0, "Welcome"},         {"LevelLevel", 7, nullptr},
        {"NetStatusLost", 12, nullptr},            {"NetStatusWaiting", 4, nullptr},
    };
    for (const Row& row : rows) {
        char buffer[512];
        if (row.text) msPrintf(localizedGetMainStore(), buffer, sizeof buffer, row.key, row.text);
        else msPrintf(localizedGetMainStore(), buffer, sizeof buffer, row.key, row.number);
        const std::string shown = buffer;
        // The key itself as the result would mean that the store has no such sentence.
        EXPECT_NE(shown, row.key) << "the sample folder has a sentence for it";
        EXPECT_NE(shown.find(row.text ? row.text : std::to_string(row.number)), std::string::npos) << row.key << ": " << shown;
        // A leftover brace or percent sign would be a word that was not filled or a directive
        // shown raw.
        EXPECT_EQ(shown.find_first_of("%{}"), std::string::npos) << row.key << ": " << shown;
    }
    std::ifstream store(texts / "English/menuMessages.ms");
    int line = 0;
    for (std::string text; std::getline(store, text);) {
        ++line;
        EXPECT_EQ(text.find('%'), std::string::npos) << "line " << line << ": " << text;
    }
    fileResetForTests();
}

}  // namespace
