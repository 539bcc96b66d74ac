// Classes and origins: the post-load step (default minimums, category references with their
// fallbacks, level count and per-level arrays), the named-table index, the look-ups, and the
// sets loaded from their binary caches in a game folder.
#include "character/classes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "character/attribnames.h"
#include "character/character.h"
#include "character/origins.h"
#include "character/powerdefines.h"
#include "charfixtures.h"
#include "chartestdata.h"
#include "core/earray.h"
#include "file/gamefolder.h"
#include "support/testutil.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

using chartest::LivePowers;
using chartest::Reports;

using chartest::dataFile;

// Every value of a record, by position.
std::vector<float> valuesOf(const CharacterAttributes& a) {
    // Reads the record as one run of kAttribCount floats starting at fDamageType[0]. This holds
    // only while that member comes first and the record contains nothing but floats.
    return std::vector<float>(&a.fDamageType[0], &a.fDamageType[0] + kAttribCount);
}

// The attribute names, origins and defines are built once for the suite. The class set is parsed
// again for each test, because the post-load step converts it in place and frees its tables.
class Classes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { chartest::buildDataDefines(); }
    static void TearDownTestSuite() { chartest::destroyDataDefines(); }

    void SetUp() override {
        ASSERT_TRUE(ParserReadText(dataFile("classes.def").c_str(), ParseCharacterClasses, &set));
        ASSERT_EQ(eaSize(&set.ppClasses), 3);
        // The reports of the post-load step are kept for the category test, then cleared so that
        // the indexing step can be checked on its own. That step returns false for the duplicate
        // name but adds no text, so its return value is the only sign.
        Reports reports;
        EXPECT_TRUE(classes_PostLoad(ParseCharacterClasses, &set));
        postLoadReports = reports.texts();
        reports.clear();
        // Sulva_Guard's two tables named "Twice".
        EXPECT_FALSE(classes_IndexNamedTables(ParseCharacterClasses, &set, false));
        EXPECT_EQ(reports.texts(), std::vector<std::string>{});
        // Both pointers lead into set and end with it in TearDown.
        blaster = set.ppClasses[0];
        guard = set.ppClasses[1];
    }
    void TearDown() override { StructClearFields(ParseCharacterClasses, &set); }

    // A member rather than a local of SetUp: it exists before classes_PostLoad resolves the
    // category names against it, and it is still there when the tests compare the pointers.
    LivePowers powers;
    CharacterClasses set{};
    std::vector<std::string> postLoadReports;
    CharacterClass* blaster = nullptr;
    CharacterClass* guard = nullptr;
};

// With a record of 460 bytes and four levels, each array takes 4 * 460 = 1840 bytes. The count of
// four matches the maximum hit points 100, 110, 120 and 130 in the cases below.
TEST_F(Classes, TheLevelCountComesFromTheFirstMaxMaxHitPointsAndEachTableBecomesOneRecordALevel) {
    EXPECT_EQ(blaster->iNumLevels, 4);
    EXPECT_EQ(blaster->iLevelArrayBytes, 4 * 460);
    for (int which = 0; which < kClassLevel_Count; ++which) {
        EXPECT_EQ(blaster->aiLevelBytes[which], 4 * 460) << which;
        EXPECT_EQ(blaster->ppattrTable[which], nullptr) << "the max tables are freed";
    }
    struct Case {
        ClassLevelArray which;
        size_t offset;
        std::vector<float> levels;
    };
    // Each case follows one field through the four level records. Hit points read 5, 6, 6, 6, so
    // the later levels repeat the last value instead of dropping to 0, and a field with no list of
    // its own reads 1.
    const Case cases[] = {
        {kClassLevel_AttrMax, offsetof(CharacterAttributes, fHitPoints), {5, 6, 6, 6}},
        {kClassLevel_AttrMax, offsetof(CharacterAttributes, fEndurance), {50, 60, 70, 80}},
        // Absorb's list lies last in the table but fills its own place in the record.
        {kClassLevel_AttrMax, offsetof(CharacterAttributes, fAbsorb), {2, 4, 4, 4}},
        {kClassLevel_AttrMax, offsetof(CharacterAttributes, fToHit), {1, 1, 1, 1}},
        {kClassLevel_AttrMax, offsetof(CharacterAttributes, fElusivityBase), {1, 1, 1, 1}},
        {kClassLevel_AttrMaxMax, offsetof(CharacterAttributes, fHitPoints), {100, 110, 120, 130}},
        {kClassLevel_StrengthMax, offsetof(CharacterAttributes, fToHit), {3, 3, 3, 3}},
        // No ResistanceMaxTable at all: every value 1.
        {kClassLevel_ResistanceMax, offsetof(CharacterAttributes, fDamageType[5]), {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        std::vector<float> got;
        for (int level = 0; level < 4; ++level) {
            const CharacterAttributes* rec = class_LevelRecord(blaster, c.which, level);
            ASSERT_NE(rec, nullptr);
            // attrib_Ptr takes a byte offset into the record, which is why the cases name their
            // fields by offsetof. The cast is there only because it wants a record that is not
            // const; the value is just read.
            got.push_back(*attrib_Ptr(const_cast<CharacterAttributes*>(rec), int(c.offset)));
        }
        EXPECT_EQ(got, c.levels) << c.which << " at " << c.offset;
    }
    // The level count belongs to each class, not to the set: the three classes have 4, 2 and 1
    // levels.
    EXPECT_EQ(guard->iNumLevels, 2);
    EXPECT_EQ(set.ppClasses[2]->iNumLevels, 1);
}

// When a class gives no minimums, the post-load step adds exactly one record for each kind, with
// every attribute filled: 0 for strength, -100 for resistance.
TEST_F(Classes, MissingMinimumsAreZeroForStrengthAndMinusOneHundredForResistance) {
    ASSERT_EQ(eaSize(&blaster->ppattrStrengthMin), 1);
    ASSERT_EQ(eaSize(&blaster->ppattrResistanceMin), 1);
    EXPECT_EQ(valuesOf(*blaster->ppattrStrengthMin[0]), std::vector<float>(kAttribCount, 0.0f));
    EXPECT_EQ(valuesOf(*blaster->ppattrResistanceMin[0]),
              std::vector<float>(kAttribCount, -100.0f));
    // Given ones stay as the file wrote them.
    ASSERT_EQ(eaSize(&guard->ppattrStrengthMin), 1);
    EXPECT_FLOAT_EQ(guard->ppattrStrengthMin[0]->fToHit, 0.25f);
    EXPECT_FLOAT_EQ(guard->ppattrResistanceMin[0]->fDamageType[3], -50.0f);
    // The default is applied to a missing record, not to missing fields. The guard's record
    // exists, so an attribute it does not set stays 0 and does not become -100.
    EXPECT_FLOAT_EQ(guard->ppattrResistanceMin[0]->fDamageType[4], 0.0f);
}

// Categories are compared by address, so a class must point at the live category itself and not at
// another one with the same name.
TEST_F(Classes, CategoriesResolveByNameWithPoolAndEpicAsFallbacks) {
    struct Case {
        const CharacterClass* cls;
        const char* names[kClassCategory_Count];
    };
    const Case cases[] = {
        {blaster, {"Arcane_Blast", "Arcane_Guard", "Pool", "Epic"}},
        // "Nowhere_Pool" does not resolve: reported, then "Pool".
        {guard, {"Arcane_Guard", "Arcane_Blast", "Pool", "Epic"}},
    };
    for (const Case& c : cases) {
        for (int which = 0; which < kClassCategory_Count; ++which)
            EXPECT_EQ(c.cls->pcat[which], LivePowers::category(c.names[which])) << which;
    }
    // The whole list is compared, so this is also the proof that no other category look-up in the
    // three classes was reported.
    EXPECT_EQ(postLoadReports, std::vector<std::string>{"Category name not found: <Nowhere_Pool>\n"});
}

TEST_F(Classes, KeywordFieldsAliasesAndDefines) {
    EXPECT_STREQ(blaster->pchDisplayName, "CLS_Ravoni");
    EXPECT_STREQ(blaster->pchIcon, "class_ravoni.tga");
    ASSERT_EQ(eaSize(&blaster->piLevelUpRespecs), 2);
    EXPECT_EQ(blaster->piLevelUpRespecs[1], 19);
    // The attribute is stored as the byte offset of its field in CharacterAttributes, not as a
    // position in a list.
    EXPECT_EQ(blaster->iDefiantHitPointsAttrib, int(offsetof(CharacterAttributes, fHitPoints)));
    EXPECT_FLOAT_EQ(blaster->fDefiantScale, 1.0f);
    EXPECT_EQ(blaster->bConnectHPAndStatus, 0);
    EXPECT_EQ(blaster->bReduceAsArchvillain, 0);
    EXPECT_FLOAT_EQ(guard->fDefiantScale, 0.5f);
    EXPECT_EQ(guard->bConnectHPAndStatus, 1);  // by its second keyword
    EXPECT_EQ(guard->bReduceAsArchvillain, 1);
    EXPECT_STREQ(guard->pchReductionClass, "Ravoni_Blaster");
}

// Classes 0 and 2 answer to the same name, and the look-up gives the later one. Code that needs
// the first must take it by index, as the fixture does for blaster.
TEST_F(Classes, ANameInAnyCaseFindsTheLaterClassAndAMissIsReported) {
    const struct {
        const char* name;
        const CharacterClass* found;
    } cases[] = {
        {"Ravoni_Blaster", set.ppClasses[2]},
        {"ravoni_blaster", set.ppClasses[2]},
        {"RAVONI_BLASTER", set.ppClasses[2]},
        {"sulva_GUARD", guard},
    };
    Reports reports;
    for (const auto& c : cases) EXPECT_EQ(classes_GetPtrFromName(&set, c.name), c.found) << c.name;
    EXPECT_EQ(reports.count(), 0u);
    // A miss gives null and one report; a null name is handled the same way and shows as (null) in
    // the text.
    EXPECT_EQ(classes_GetPtrFromName(&set, "Nimbaro"), nullptr);
    EXPECT_EQ(classes_GetPtrFromName(&set, nullptr), nullptr);
    EXPECT_EQ(reports.texts(), (std::vector<std::string>{"Class name not found: <Nimbaro>\n",
                                                         "Class name not found: <(null)>\n"}));
}

// Melee_Damage holds level + 1.5, so level 10 gives 11.5 and level 49 gives 50.5. Levels outside
// the table are held to its ends: 60 reads the value for 49, and -3 the one for 0. The table's
// length is separate from the class's level count, which is only 4 for this class.
TEST_F(Classes, NamedTablesHoldTheirValueAtALevelAndTheFirstOfTwoNamesStays) {
    const struct {
        const CharacterClass* cls;
        const char* table;
        int level;
        float value;
    } cases[] = {
        {blaster, "Melee_Damage", 0, 1.5f},
        {blaster, "melee_damage", 10, 11.5f},
        {blaster, "Melee_Damage", 49, 50.5f},
        {blaster, "Melee_Damage", 60, 50.5f},  // past the end: the last value
        {blaster, "Melee_Damage", -3, 1.5f},
        {blaster, "Ranged_Damage", 5, 0.25f},
        {guard, "Twice", 0, 1.0f},
    };
    Reports reports;
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(class_GetNamedTableValue(c.cls, c.table, c.level), c.value) << c.table;
    EXPECT_EQ(reports.count(), 0u);
    // An unknown table gives 1.0, which is also a possible table value, so only the report tells
    // the two apart.
    EXPECT_FLOAT_EQ(class_GetNamedTableValue(blaster, "Twice", 3), 1.0f);
    EXPECT_EQ(reports.texts(), std::vector<std::string>{"Unable to find table Twice\n"});
}

TEST_F(Classes, OriginsAllowedByNameAndScienceThroughSkillType00) {
    // Only the name is filled and the other four pointers are null, so the answer has to come from
    // the name alone.
    auto origin = [](const char* name) { return CharacterOrigin{name, nullptr, nullptr, nullptr, nullptr}; };
    const struct {
        const CharacterClass* cls;
        const char* origin;
        bool allowed;
    } cases[] = {
        {blaster, "Science", true},  // only SkillType00 listed
        {blaster, "SkillType00", true},
        {blaster, "Vorali", false},
        {guard, "science", true},
        {guard, "VORALI", true},
        {guard, "Quenti", false},
    };
    for (const auto& c : cases) {
        const CharacterOrigin o = origin(c.origin);
        EXPECT_EQ(class_AllowsOrigin(c.cls, &o), c.allowed) << c.origin;
    }
    // A class answers to further names besides its own, in any case. Ruzirare belongs to the guard
    // only, so the blaster must refuse it.
    EXPECT_TRUE(class_MatchesName(guard, "veraviriSOLDIER"));
    EXPECT_TRUE(class_MatchesName(guard, "Ruzirare"));
    EXPECT_FALSE(class_MatchesName(guard, "VeraviriWidow"));
    EXPECT_FALSE(class_MatchesName(blaster, "Ruzirare"));
}

// With four levels the range is 0 to 3: -5 is raised to 0, while 4 and 1000 are lowered to 3.
TEST_F(Classes, ServerLevelsAreHeldToTheTables) {
    const struct {
        int level, held;
    } cases[] = {{-5, 0}, {0, 0}, {3, 3}, {4, 3}, {1000, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(class_ClampLevel(blaster, c.level), c.held) << c.level;
        // class_LevelRecord clamps by itself, so a caller may hand it a raw level. Comparing
        // addresses shows that it gives the record inside the array and not a copy.
        EXPECT_EQ(class_LevelRecord(blaster, kClassLevel_AttrMaxMax, c.level),
                  &blaster->ppattrLevel[kClassLevel_AttrMaxMax][c.held]);
    }
    // Base attributes at a level past the tables read the last level's maximums.
    Character c{};
    c.characterClass = blaster;
    // Only combatLevel is set and level stays 0. Reading the wrong one would give the first
    // record's 5 hit points and 50 endurance instead of 6 and 80.
    c.combatLevel = 50;
    CharacterAttributes base;
    character_BaseAttribs(&c, &base);
    EXPECT_FLOAT_EQ(base.fHitPoints, 6.0f);
    EXPECT_FLOAT_EQ(base.fEndurance, 80.0f);
    EXPECT_FLOAT_EQ(base.fAbsorb, 0.0f);  // 7 in AttribBase
    // The base to-hit stays at 0.75 although the level's maximum is 1, so the maximums are not
    // simply copied over every field.
    EXPECT_FLOAT_EQ(base.fToHit, 0.75f);
}

// The sets read from their binary caches below a game folder, as the client loads them.
class ClassFiles : public vtrtest::GameFolder {
protected:
    static void SetUpTestSuite() { chartest::buildDataDefines(); }
    static void TearDownTestSuite() { chartest::destroyDataDefines(); }

    // Writes a cache where the loader looks for it: defs/classes.def is read from
    // data/bin/classes.bin. The folder is created first because the writer is given only a file
    // path. The ASSERT ends this helper alone; the calling test goes on after a failed write.
    template <class Set>
    void writeBin(const char* name, const ParseTableRow* table, const Set* rec) {
        std::filesystem::create_directories(dir.file("data/bin"));
        const std::string path = "/" + dir.file(std::string("data/bin/") + name);
        ASSERT_TRUE(ParserWriteBinaryFile(nullptr, path.c_str(), table, rec, nullptr, 0));
    }

    LivePowers powers;
};

// One set goes round twice. The parsed text is written before any post-load step, so the first
// cache holds tables; loading it converts them, and the converted set is written as the second
// cache. Both loads must end in equal sets.
TEST_F(ClassFiles, ACacheOfTheTablesAndACacheOfTheConvertedArraysLoadAlike) {
    CharacterClasses parsed{};
    ASSERT_TRUE(ParserReadText(dataFile("classes.def").c_str(), ParseCharacterClasses, &parsed));
    writeBin("classes.bin", ParseCharacterClasses, &parsed);
    start();

    CharacterClasses fromTables{};
    Reports reports;
    // The duplicate table name in Sulva_Guard fails the final step; the set is still loaded.
    EXPECT_FALSE(load_ClassDefs("defs/classes.def", &fromTables));
    ASSERT_EQ(eaSize(&fromTables.ppClasses), 3);
    const CharacterClass* blaster = fromTables.ppClasses[0];
    EXPECT_EQ(blaster->iNumLevels, 4);
    EXPECT_FLOAT_EQ(blaster->ppattrLevel[kClassLevel_AttrMaxMax][3].fHitPoints, 130.0f);
    EXPECT_FLOAT_EQ(class_GetNamedTableValue(blaster, "Melee_Damage", 60), 50.5f);
    EXPECT_EQ(blaster->pcat[kClassCategory_Pool], LivePowers::category("Pool"));

    // What a cache made after the conversion holds: the arrays and their sizes, no tables.
    writeBin("villain_classes.bin", ParseCharacterClasses, &fromTables);
    CharacterClasses fromArrays{};
    // Fails for the same duplicate table name, which travelled along in the second cache.
    EXPECT_FALSE(load_ClassDefs("defs/villain_classes.def", &fromArrays));
    ASSERT_EQ(eaSize(&fromArrays.ppClasses), 3);
    // Everything the table describes is compared, so a field lost in writing or converted a second
    // time would show here.
    EXPECT_EQ(StructCompare(ParseCharacterClasses, &fromTables, &fromArrays), 0);
    EXPECT_EQ(fromArrays.ppClasses[0]->iNumLevels, 4);
    // In the second cache the maximum tables are gone and only arrays and sizes remain. The loader
    // must take the level count from those and not treat the class as empty.
    EXPECT_FALSE(reports.saw("has no levels"));

    // A missing cache: an empty set and a failed load.
    CharacterClasses none{};
    EXPECT_FALSE(load_ClassDefs("defs/nothere.def", &none));
    EXPECT_EQ(eaSize(&none.ppClasses), 0);

    // Each set owns what was read into it and is cleared separately. The one that failed to load
    // is empty, and clearing it is harmless.
    for (CharacterClasses* s : {&parsed, &fromTables, &fromArrays, &none})
        StructClearFields(ParseCharacterClasses, s);
}

// Unlike the class look-up, this one stays silent: an unknown name and a null name both give null
// with no report, so a caller has to check the pointer.
TEST_F(ClassFiles, OriginsLoadFromTheirCacheAndAMissIsNotReported) {
    CharacterOrigins parsed{};
    ASSERT_TRUE(ParserReadText(dataFile("origins.def").c_str(), ParseCharacterOrigins, &parsed));
    writeBin("villain_origins.bin", ParseCharacterOrigins, &parsed);
    start();
    CharacterOrigins origins{};
    EXPECT_TRUE(load_OriginDefs("defs/villain_origins.def", &origins));
    EXPECT_EQ(StructCompare(ParseCharacterOrigins, &parsed, &origins), 0);
    Reports reports;
    const CharacterOrigin* vorali = origins_GetPtrFromName(&origins, "VORALI");
    ASSERT_NE(vorali, nullptr);
    EXPECT_STREQ(vorali->pchDisplayHelp, "ORG_Vorali_Help");
    EXPECT_EQ(origins_GetPtrFromName(&origins, "Nimbaro"), nullptr);
    EXPECT_EQ(origins_GetPtrFromName(&origins, nullptr), nullptr);
    EXPECT_EQ(reports.count(), 0u);
    StructClearFields(ParseCharacterOrigins, &parsed);
    StructClearFields(ParseCharacterOrigins, &origins);
}

}  // namespace
