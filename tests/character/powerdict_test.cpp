// The power dictionary: indexes sized half again their records, duplicate keys, look-ups by
// name, full name, numeric id, indices and dotted text, each with its exact miss message.
#include "character/powerdict.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "character/boostset.h"
#include "chartestdata.h"
#include "core/earray.h"
#include "core/stashtable.h"

namespace {

using chartest::Texts;
using Messages = std::vector<std::string>;

// An invented dictionary of six categories, nine sets and fifteen powers (one with a slash), linked as loading
// links them: categories in byte order, every set and power knowing its parent and position.
class Dictionary {
public:
    // Positions matter as much as names here: tests reach records by number, so Arcane_Blast must
    // stay category 0, Inherent 2, Pool 4 and Temporary_Powers 5. Adding or moving an entry also
    // changes the totals of 6, 9 and 15 and the table sizes worked out from them.
    Dictionary() {
        addCategory("Arcane_Blast", {{"Flame", {"Scorch", "Sear/Glow", "Veraviri"}},
                                     {"Frost", {"Rime", "Hoarfrost"}}});
        addCategory("Boosts", {{"Quenti_Set", {"Quenti_Acc", "Quenti_Dmg"}}});
        addCategory("Inherent", {{"Inherent", {"Rest", "Sprint"}}, {"Fitness", {"Swift"}}});
        addCategory("Inspirations", {{"Tier1", {"Cala_Luck"}}, {"Tier2", {"Cala_Fortune"}}});
        addCategory("Pool", {{"Leaping", {"Bound", "Combat_Jumping"}}});
        addCategory("Temporary_Powers", {{"Temporary_Powers", {"Ruzo_Jetpack"}}});
    }
    // The live copy shares its arrays and indexes with dict, so it is only blanked, and everything
    // is then released once through dict. The body runs before the members are destroyed, so the
    // categories and sets are still there when their inner arrays are taken from them.
    ~Dictionary() {
        if (live_) g_PowerDictionary = PowerDictionary{};
        powerdict_FreeIndexes(&dict);
        for (auto& category : categories_) eaDestroy(&category->ppPowerSets);
        for (auto& set : sets_) eaDestroy(&set->ppPowers);
        eaDestroy(&dict.ppPowerCategories);
        eaDestroy(&dict.ppPowerSets);
        eaDestroy(&dict.ppPowers);
    }
    // A copy would hold the same raw arrays and destroy them a second time.
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    // The look-ups without a dictionary argument read the live one.
    void makeLive() {
        // The indexes must exist before the copy, which takes the handles as they stand. Records
        // have to be added before this call too: a later push goes through dict alone, so neither
        // the indexes nor the live copy would learn of it.
        EXPECT_TRUE(powerdict_BuildIndexes(&dict, false));
        g_PowerDictionary = dict;
        live_ = true;
    }

    // Compares byte for byte over powers_, without the indexes, so it can serve as the expected
    // value when those are tested. Powers from addLoosePower are not in that list and are never
    // returned. A misspelt name gives null.
    BasePower* power(const std::string& fullName) {
        for (BasePower* p : powers_) {
            if (fullName == p->pchFullName) return p;
        }
        return nullptr;
    }
    BasePowerSet* set(const std::string& fullName) {
        for (auto& s : sets_) {
            if (fullName == s->pchFullName) return s.get();
        }
        return nullptr;
    }
    // Counts in the order of the addCategory calls, 0 to 5; the index is not checked.
    PowerCategory* category(int index) { return categories_[size_t(index)].get(); }

    // A power outside every set, as a file may hold one.
    BasePower* addLoosePower(const std::string& fullName, const std::string& file) {
        // Only the full name and source file are set. Short name, parent set and boost set stay
        // null, and the power enters the flat list alone, so it can be reached by full name but
        // not by walking categories and sets.
        auto& p = ownedPowers_.emplace_back(std::make_unique<BasePower>());
        p->pchFullName = texts_.add(fullName);
        p->pchSourceFile = texts_.add(file);
        eaPush(&dict.ppPowers, p.get());
        return p.get();
    }

    // Public so that a test can push records of its own before building. It starts zeroed, and the
    // first eaPush on each array creates it.
    PowerDictionary dict{};

private:
    struct SetDesc {
        std::string name;
        std::vector<std::string> powers;
    };

    // Fills the tree (category, its sets, their powers) and the flat lists in one pass, so both
    // hold the same pointers. The number eaPush returns is the position of the new entry, which is
    // what the power's indices are made of.
    void addCategory(const std::string& name, const std::vector<SetDesc>& sets) {
        auto& category = categories_.emplace_back(std::make_unique<PowerCategory>());
        category->pchName = texts_.add(name);
        category->pchSourceFile = texts_.add("defs/powers/" + name + ".categories");
        int icat = eaPush(&dict.ppPowerCategories, category.get());
        for (const SetDesc& desc : sets) {
            // This reference into the vector stays valid through the inner loop because that loop
            // grows only ownedPowers_ and powers_. Growing sets_ there would leave it dangling.
            auto& set = sets_.emplace_back(std::make_unique<BasePowerSet>());
            set->pchName = texts_.add(desc.name);
            set->pchFullName = texts_.add(name + "." + desc.name);
            set->pchSourceFile = texts_.add("defs/powers/" + name + ".powersets");
            set->pcatParent = category.get();
            // The set's index is its place within its category, not in the flat list. Fitness, for
            // example, is set 1 of Inherent but entry 4 of dict.ppPowerSets.
            int iset = eaPush(&category->ppPowerSets, set.get());
            eaPush(&dict.ppPowerSets, set.get());
            for (const std::string& powerName : desc.powers) {
                auto& p = ownedPowers_.emplace_back(std::make_unique<BasePower>());
                p->pchName = texts_.add(powerName);
                p->pchFullName = texts_.add(name + "." + desc.name + "." + powerName);
                p->pchSourceFile = texts_.add("defs/powers/" + desc.name + ".powers");
                p->psetParent = set.get();
                int ipow = eaPush(&set->ppPowers, p.get());
                // Combat_Jumping, for example, gets 4, 0, 1: category Pool, its first set, the
                // second power there.
                basePower_SetIndices(p.get(), icat, iset, ipow);
                eaPush(&dict.ppPowers, p.get());
                powers_.push_back(p.get());
            }
        }
    }

    // The records point into these strings. Declared first, they are destroyed last, after every
    // record that uses them.
    Texts texts_;
    // Each record has its own allocation, so the raw pointers kept in the dictionary's arrays stay
    // good when these vectors grow.
    std::vector<std::unique_ptr<PowerCategory>> categories_;
    std::vector<std::unique_ptr<BasePowerSet>> sets_;
    std::vector<std::unique_ptr<BasePower>> ownedPowers_;
    std::vector<BasePower*> powers_;
    // True only if makeLive put this dictionary into the global; a test that fills the global by
    // other means must clear it itself.
    bool live_ = false;
};

TEST(PowerDict, IndexesHoldEveryRecordAndAreSizedHalfAgain) {
    Dictionary d;
    // Fatal on failure, since everything below reads the indexes.
    ASSERT_TRUE(powerdict_BuildIndexes(&d.dict, false));
    // (n x 3 + 1) / 2 slots, rounded up to a power of two: 6 -> 9 -> 16, 9 -> 14 -> 16,
    // 15 -> 23 -> 32.
    EXPECT_EQ(eaSize(&d.dict.ppPowerCategories), 6);
    EXPECT_EQ(stashGetMaxSize(d.dict.haCategoryNames), 16u);
    EXPECT_EQ(eaSize(&d.dict.ppPowerSets), 9);
    EXPECT_EQ(stashGetMaxSize(d.dict.haSetNames), 16u);
    EXPECT_EQ(eaSize(&d.dict.ppPowers), 15);
    EXPECT_EQ(stashGetMaxSize(d.dict.haPowerCRCs), 32u);

    // Collects the messages from here on. The look-ups below all ask for reporting, so a count of
    // zero at the end shows that none of them missed.
    chartest::Reports errors;
    // Pointers are compared, not names: the look-up has to return the very record that was pushed.
    for (PowerCategory* c : std::span(d.dict.ppPowerCategories, 6))
        EXPECT_EQ(powerdict_GetCategoryByName(&d.dict, c->pchName, true), c);
    for (BasePowerSet* s : std::span(d.dict.ppPowerSets, 9))
        EXPECT_EQ(powerdict_GetBasePowerSetByFullName(&d.dict, s->pchFullName, true), s);
    // Fatal this time, because the span below reads exactly 15 entries.
    ASSERT_EQ(eaSize(&d.dict.ppPowers), 15);
    for (BasePower* p : std::span(d.dict.ppPowers, 15)) {
        EXPECT_EQ(powerdict_GetBasePowerByFullName(&d.dict, p->pchFullName, true), p);
        EXPECT_EQ(powerdict_GetBasePowerByCRC(&d.dict, basePower_CRC(p), true), p);
    }
    EXPECT_EQ(errors.count(), 0u);
    // The fixture's destructor frees the same indexes again, so freeing has to leave the
    // dictionary in a state that bears a second call. A look-up afterwards is a plain miss, not an
    // error.
    powerdict_FreeIndexes(&d.dict);
    EXPECT_EQ(d.dict.haPowerCRCs, nullptr);
    EXPECT_EQ(powerdict_GetCategoryByName(&d.dict, "Pool", false), nullptr);
}

TEST(PowerDict, FullNamesMatchInAnyCaseAndWithEitherSlash) {
    Dictionary d;
    ASSERT_TRUE(powerdict_BuildIndexes(&d.dict, false));
    const BasePower* glow = d.power("Arcane_Blast.Flame.Sear/Glow");
    // The record is stored with a forward slash and sought with a backslash, so both spellings
    // have to lead to one key.
    EXPECT_EQ(powerdict_GetBasePowerByFullName(&d.dict, "arcane_blast.FLAME.sear\\glow", false),
              glow);
    EXPECT_EQ(powerdict_GetBasePowerByName(&d.dict, "ARCANE_BLAST", "flame", "Sear\\Glow", false),
              glow);
    // Inherent is both a category and one of its sets, so this also checks that the second name
    // picks the set Fitness and not its neighbour.
    EXPECT_EQ(powerdict_GetBasePowerSetByName(&d.dict, "inherent", "FITNESS", false),
              d.set("Inherent.Fitness"));
    EXPECT_EQ(powerdict_GetCategoryByName(&d.dict, "pOOL", false), d.category(4));

    // The id is CRC-32C from 0, not inverted, of the lower-cased text.
    BasePower abc{};
    // Upper case on purpose: the expected value is that of "abc", so the test fails if the text is
    // hashed without lowering it first.
    abc.pchFullName = "ABC";
    EXPECT_EQ(uint32_t(basePower_CRC(&abc)), 0x562F9CCDu);
    abc.pchFullName = nullptr;
    EXPECT_EQ(basePower_CRC(&abc), 0);
}

TEST(PowerDict, DuplicateKeysAreReportedAndTheFirstRecordStays) {
    Dictionary d;
    // Differs from the fixture's Scorch only in case, which is enough to make it the same key. It
    // is pushed after the fixture's records, and that order is what makes it the duplicate and the
    // other one the first.
    BasePower* again = d.addLoosePower("ARCANE_BLAST.Flame.scorch", "defs/powers/Again.powers");
    d.addLoosePower("", "defs/powers/Nameless.powers");  // no id: kept out, not a duplicate
    PowerCategory extra{};
    extra.pchName = "pool";
    extra.pchSourceFile = "defs/powers/Extra.categories";
    eaPush(&d.dict.ppPowerCategories, &extra);
    BasePowerSet extraSet{};
    extraSet.pchFullName = "Inherent.FITNESS";
    extraSet.pchSourceFile = "defs/powers/Extra.powersets";
    eaPush(&d.dict.ppPowerSets, &extraSet);

    chartest::Reports errors;
    // The result is false, yet the indexes are built and usable: the look-ups further down depend
    // on that.
    EXPECT_FALSE(powerdict_BuildIndexes(&d.dict, false));
    // One category, one set and one power. The nameless power adds no fourth message.
    EXPECT_EQ(errors.count(), 3u);
    EXPECT_TRUE(errors.saw("Duplicate power category name: pool"));
    // The file named is that of the later record, the one that was refused.
    EXPECT_TRUE(errors.saw("defs/powers/Extra.categories"));
    EXPECT_TRUE(errors.saw("Duplicate power set name: Inherent.FITNESS"));
    EXPECT_TRUE(errors.saw("Duplicate power name: ARCANE_BLAST.Flame.scorch"));
    EXPECT_TRUE(errors.saw("defs/powers/Again.powers"));

    EXPECT_EQ(powerdict_GetBasePowerByFullName(&d.dict, "Arcane_Blast.Flame.Scorch", false),
              d.power("Arcane_Blast.Flame.Scorch"));
    EXPECT_NE(powerdict_GetBasePowerByFullName(&d.dict, "Arcane_Blast.Flame.Scorch", false),
              again);
    EXPECT_EQ(powerdict_GetCategoryByName(&d.dict, "POOL", false), d.category(4));
    EXPECT_EQ(powerdict_GetBasePowerSetByFullName(&d.dict, "inherent.fitness", false),
              d.set("Inherent.Fitness"));
    // Done here because extra and extraSet, declared after the fixture, are gone before its
    // destructor runs. The arrays still hold their addresses then, but the destructor frees only
    // the arrays and does not follow the entries.
    powerdict_FreeIndexes(&d.dict);
}

TEST(PowerDict, NameLookupsReportExactlyWhatWasSought) {
    Dictionary d;
    d.makeLive();
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture the fixture and are handed its
        // dictionary instead. The untyped result lets look-ups for categories, sets and powers
        // share one table.
        const void* (*call)(const PowerDictionary*);
        Messages reported;
    };
    const Case cases[] = {
        {"category", [](const PowerDictionary* p) -> const void* {
             return powerdict_GetCategoryByName(p, "Nope", true);
         }, {"Category name not found: <Nope>\n"}},
        {"null category", [](const PowerDictionary* p) -> const void* {
             return powerdict_GetCategoryByName(p, nullptr, true);
         }, {"Category name not found: <(null)>\n"}},
        {"set by full name", [](const PowerDictionary* p) -> const void* {
             return powerdict_GetBasePowerSetByFullName(p, "Pool.Nope", true);
         }, {"Powerset full name not found: <Pool.Nope>\n"}},
        {"power by id", [](const PowerDictionary* p) -> const void* {
             // A miss by id uses the same wording as a miss by full name, with the id printed as a
             // signed decimal in place of the name.
             return powerdict_GetBasePowerByCRC(p, -123456, true);
         }, {"Power full name not found: <-123456>\n"}},
        {"live power by id", [](const PowerDictionary*) -> const void* {
             return powerdict_GetBasePowerByCRC(&g_PowerDictionary, 42, true);
         }, {"Power full name not found: <42>\n"}},
        {"power by full name", [](const PowerDictionary* p) -> const void* {
             return powerdict_GetBasePowerByFullName(p, "Pool.Leaping.Nope", true);
         }, {"Power full name not found: <Pool.Leaping.Nope>\n"}},
        {"set by names", [](const PowerDictionary* p) -> const void* {
             // The two names are joined with a dot for the message, whose wording differs from
             // that of a miss by full set name. For powers both ways give the same text, as the
             // cases below show.
             return powerdict_GetBasePowerSetByName(p, "Pool", "Nope", true);
         }, {"BasePowerSet name not found: <Pool.Nope>\n"}},
        {"set without a category", [](const PowerDictionary* p) -> const void* {
             return powerdict_GetBasePowerSetByName(p, nullptr, "Leaping", true);
         }, {"BasePowerSet name not found: <(null).Leaping>\n"}},
        {"quiet set without a category", [](const PowerDictionary* p) -> const void* {
             return powerdict_GetBasePowerSetByName(p, nullptr, "Leaping", false);
         }, {}},
        {"power by names", [](const PowerDictionary* p) -> const void* {
             return powerdict_GetBasePowerByName(p, "Pool", "Leaping", "Nope", true);
         }, {"Power full name not found: <Pool.Leaping.Nope>\n"}},
        {"power without a set name", [](const PowerDictionary* p) -> const void* {
             return powerdict_GetBasePowerByName(p, "Pool", nullptr, "Bound", true);
         }, {"Power full name not found: <Pool.(null).Bound>\n"}},
        {"set in a category", [](const PowerDictionary*) -> const void* {
             // Two messages from one call: first the set look-up with the joined name, then this
             // function's own with the bare name. It takes no flag to silence them.
             return powerdict_FindBasePowerSet(g_PowerDictionary.ppPowerCategories[4], "Nope");
         }, {"BasePowerSet name not found: <Pool.Nope>\n", "BaseSet name not found: <Nope>\n"}},
        {"power in a set", [](const PowerDictionary*) -> const void* {
             // Set 0 of the flat list is Flame. The names of its category and set are put in front
             // of the sought name, so the message shows the whole path.
             return powerdict_GetPowerInSet(g_PowerDictionary.ppPowerSets[0], "Nope");
         }, {"Power full name not found: <Arcane_Blast.Flame.Nope>\n"}},
    };
    for (const Case& c : cases) {
        chartest::Reports errors;
        EXPECT_EQ(c.call(&d.dict), nullptr) << c.what;
        // Compares the whole list, so an extra message, a changed order or a lost line break fails
        // too.
        EXPECT_EQ(errors.texts(), c.reported) << c.what;
    }
    chartest::Reports errors;
    EXPECT_EQ(powerdict_GetPowerInSet(d.set("Pool.Leaping"), "combat_jumping"),
              d.power("Pool.Leaping.Combat_Jumping"));
    EXPECT_TRUE(powerdict_SetExists(d.category(2), "Fitness"));
    // Leaping does exist, but under Pool: the search must stay within the category it is given.
    EXPECT_FALSE(powerdict_SetExists(d.category(2), "Leaping"));
    EXPECT_EQ(errors.count(), 2u);  // the set look-up's message, then "BaseSet name not found"
}

TEST(PowerDict, ByIndicesWritesNamesAsFarAsTheyReachAndReportsTheNumbersAsGiven) {
    Dictionary d;
    // Makes index 2 an entry that holds null, while 3 lies past the end. The cases below expect
    // the same answer for both.
    eaSet(&d.set("Pool.Leaping")->ppPowers, nullptr, 2);  // an empty entry past the two powers
    const std::string note =
        "\nNOTE: this is likely due to a data mismatch between the client and the server.\n";
    struct Case {
        int icat, iset, ipow;
        const char* power;  // null: none
        const char* categoryName;
        const char* setName;
    };
    // Names are written on the way down, before the next index is checked. With 4, 1, 0 the
    // category resolves and "Pool" is written, then set 1 does not exist, so the set name keeps
    // its old value. With 0, 0, -1 both names are already written when the power index is refused.
    const Case cases[] = {
        {0, 0, 1, "Arcane_Blast.Flame.Sear/Glow", "Arcane_Blast", "Flame"},
        {2, 1, 0, "Inherent.Fitness.Swift", "Inherent", "Fitness"},
        {6, 0, 0, nullptr, "untouched", "untouched"},  // the category count itself
        {-1, 0, 0, nullptr, "untouched", "untouched"},
        {4, 1, 0, nullptr, "Pool", "untouched"},
        {4, 0, 2, nullptr, "Pool", "Leaping"},  // an empty entry
        {4, 0, 3, nullptr, "Pool", "Leaping"},
        {0, 0, -1, nullptr, "Arcane_Blast", "Flame"},
    };
    for (const Case& c : cases) {
        // Set afresh for each case to a text no record has, so an output left alone can be told
        // from one that was written.
        const char* categoryName = "untouched";
        const char* setName = "untouched";
        chartest::Reports errors;
        // No index has been built at this point: the look-up needs only the array of categories
        // and what hangs from it.
        const BasePower* found = powerdict_GetBasePowerByIndices(
            d.dict.ppPowerCategories, c.icat, c.iset, c.ipow, &categoryName, &setName);
        EXPECT_STREQ(categoryName, c.categoryName);
        EXPECT_STREQ(setName, c.setName);
        if (c.power) {
            EXPECT_EQ(found, d.power(c.power));
            EXPECT_EQ(errors.count(), 0u);
        } else {
            EXPECT_EQ(found, nullptr);
            EXPECT_EQ(errors.texts(),
                      Messages{"BasePower not found: <" + std::to_string(c.icat) + "." +
                               std::to_string(c.iset) + "." + std::to_string(c.ipow) + ">" +
                               note});
        }
    }
    // The same through a reference, on the live dictionary; the name outputs may be null.
    d.makeLive();
    BasePowerRef ref{5, 0, 0};
    EXPECT_EQ(powerdict_GetBasePowerByRef(&ref, nullptr, nullptr),
              d.power("Temporary_Powers.Temporary_Powers.Ruzo_Jetpack"));
}

TEST(PowerDict, ByStringTakesThreeNamesAndAnOptionalLevel) {
    Dictionary d;
    d.makeLive();
    struct Case {
        const char* text;
        const char* power;  // null: none
        // The odd start value separates a level that was never written (-7) from one that was read
        // as 0, as with "x".
        int level;          // starts at -7
        Messages reported;
    };
    // The level is read from the text after the third dot up to the next one: "25.3" gives 25. It
    // is written only when the power is found, so "Pool.Nope.Bound.25" leaves -7. On a miss, the
    // messages of the inner look-ups come first and the one with the whole text last.
    const Case cases[] = {
        {"Pool.Leaping.Bound.25", "Pool.Leaping.Bound", 25, {}},
        {"pool.leaping.bound", "Pool.Leaping.Bound", -7, {}},
        {"Pool.Leaping.Bound.25.3", "Pool.Leaping.Bound", 25, {}},
        {"Pool.Leaping.Bound.x", "Pool.Leaping.Bound", 0, {}},
        {"Pool.Leaping", nullptr, -7, {"BasePower name not found: <Pool.Leaping>\n"}},
        {"Nope.Leaping.Bound", nullptr, -7,
         {"Category name not found: <Nope>\n", "BasePower name not found: <Nope.Leaping.Bound>\n"}},
        {"Pool.Nope.Bound.25", nullptr, -7,
         {"BasePowerSet name not found: <Pool.Nope>\n", "BaseSet name not found: <Nope>\n",
          "BasePower name not found: <Pool.Nope.Bound.25>\n"}},
        {"Pool.Leaping.Nope", nullptr, -7,
         {"Power full name not found: <Pool.Leaping.Nope>\n",
          "BasePower name not found: <Pool.Leaping.Nope>\n"}},
        {"", nullptr, -7,
         {"Category name not found: <>\n", "BasePower name not found: <>\n"}},
        {nullptr, nullptr, -7, {"BasePower name not found: <(null)>\n"}},
    };
    for (const Case& c : cases) {
        int level = -7;
        chartest::Reports errors;
        const BasePower* found = powerdict_GetBasePowerByString(c.text, &level);
        EXPECT_EQ(found, c.power ? d.power(c.power) : nullptr) << (c.text ? c.text : "null");
        EXPECT_EQ(level, c.level) << (c.text ? c.text : "null");
        EXPECT_EQ(errors.texts(), c.reported) << (c.text ? c.text : "null");
    }
    // A level in the text is ignored when there is nowhere to put it.
    EXPECT_EQ(powerdict_GetBasePowerByString("Inherent.Inherent.Rest.3", nullptr),
              d.power("Inherent.Inherent.Rest"));
}

TEST(PowerDict, ParseFullNameResolvesAsManyLevelsAsGiven) {
    Dictionary d;
    d.makeLive();
    struct Case {
        const char* text;
        bool ok;
        int resolved;  // 0 none, 1 category, 2 set, 3 power
        int level;
        const char* message;  // with reporting
    };
    // Outputs above the failing level are kept: "Inherent.Nope.Swift" returns false but still
    // yields the category. Unlike the look-up by string, a miss gives a single message, which
    // names the failing level and quotes the whole text.
    const Case cases[] = {
        {"Inherent", true, 1, -7, nullptr},
        {"inherent.fitness", true, 2, -7, nullptr},
        {"Inherent.Fitness.Swift", true, 3, -7, nullptr},
        {"Inherent.Fitness.Swift.12", true, 3, 12, nullptr},
        {"Nope.Fitness.Swift", false, 0, -7, "Category name not found: <Nope.Fitness.Swift>\n"},
        {"Inherent.Nope.Swift", false, 1, -7, "Set name not found: <Inherent.Nope.Swift>\n"},
        {"Inherent.Fitness.Nope.3", false, 2, -7,
         "Power name not found: <Inherent.Fitness.Nope.3>\n"},
    };
    // The second pass expects the same results and outputs with no messages, so the flag may
    // affect reporting only.
    for (bool report : {true, false}) {
        for (const Case& c : cases) {
            const PowerCategory* category = nullptr;
            const BasePowerSet* set = nullptr;
            const BasePower* power = nullptr;
            int level = -7;
            chartest::Reports errors;
            EXPECT_EQ(powerdict_ParseFullName(c.text, report, &category, &set, &power, &level),
                      c.ok)
                << c.text;
            // The cases that resolve anything all lie along Inherent, Fitness, Swift, so one
            // expected record per level is enough.
            EXPECT_EQ(category, c.resolved >= 1 ? d.category(2) : nullptr) << c.text;
            EXPECT_EQ(set, c.resolved >= 2 ? d.set("Inherent.Fitness") : nullptr) << c.text;
            EXPECT_EQ(power, c.resolved >= 3 ? d.power("Inherent.Fitness.Swift") : nullptr)
                << c.text;
            EXPECT_EQ(level, c.level) << c.text;
            Messages expected;
            if (report && c.message) expected.push_back(c.message);
            EXPECT_EQ(errors.texts(), expected) << c.text;
        }
    }
}

// Names longer than the look-ups' stack buffers: joined and cut the same way.
TEST(PowerDict, NamesLongerThanTheLookupBuffersResolve) {
    Dictionary d;
    // Joined with dots and the 8 letters of the power, these make 300 + 1 + 300 + 1 + 8 = 610
    // characters. No category or set record has these names, so a hit shows that the three names
    // are joined and sought as one full name.
    const std::string category(300, 'C'), set(300, 'S');
    BasePower* loose = d.addLoosePower(category + "." + set + ".Veraviri", "defs/powers/long.powers");
    d.makeLive();
    EXPECT_EQ(powerdict_GetBasePowerByName(&d.dict, category.c_str(), set.c_str(), "veraviri", false),
              loose);
    // The level past the third dot, in a text of more than 256 bytes.
    const std::string text = "Inherent.Fitness.Swift.12" + std::string(300, ' ');
    const BasePower* power = nullptr;
    int level = 0;
    // The category and set outputs may be null when the caller wants only the power.
    EXPECT_TRUE(powerdict_ParseFullName(text.c_str(), false, nullptr, nullptr, &power, &level));
    EXPECT_EQ(power, d.power("Inherent.Fitness.Swift"));
    EXPECT_EQ(level, 12);
}

TEST(PowerDict, DescribingAMissingPowerNamesWhatWasFound) {
    Dictionary d;
    d.makeLive();
    chartest::Reports errors;
    EXPECT_STREQ(powerdict_DescribeMissingPower("Pool", "Leaping", "Bound"), "No error.");
    EXPECT_EQ(errors.count(), 0u);
    // Each level is sought together with the names above it, so a miss higher up makes the lower
    // ones miss as well.
    EXPECT_STREQ(powerdict_DescribeMissingPower("Pool", "Leaping", "Hop"),
                 "BasePower name not found: <Pool(found).Leaping(found).Hop(not found)>");
    EXPECT_STREQ(powerdict_DescribeMissingPower("Pool", "Gliding", "Hop"),
                 "BasePower name not found: <Pool(found).Gliding(not found).Hop(not found)>");
    // Leaping and Bound both exist under Pool, but without a category neither can be found.
    EXPECT_STREQ(powerdict_DescribeMissingPower(nullptr, "Leaping", "Bound"),
                 "BasePower name not found: <(null)(not found).Leaping(not found).Bound(not "
                 "found)>");
    // Each look-up reported its own miss: 1 + 2 + 3.
    EXPECT_EQ(errors.count(), 6u);
}

TEST(PowerDict, APowerKnowsItsNamesAndItsEnhancementSetNames) {
    Dictionary d;
    BasePower* acc = d.power("Boosts.Quenti_Set.Quenti_Acc");
    const char *powerName = "x", *setName = "x", *categoryName = "x";
    // The names come from the power's own links, power to set to category, so no index has to be
    // built for this.
    EXPECT_EQ(basePower_GetNames(acc, &powerName, &setName, &categoryName), 0);
    EXPECT_STREQ(powerName, "Quenti_Acc");
    EXPECT_STREQ(setName, "Quenti_Set");
    EXPECT_STREQ(categoryName, "Boosts");
    BasePower loose{};
    loose.pchName = "Loose";
    // Without a parent set the two outputs are overwritten with null; the names left by the call
    // before must not survive.
    basePower_GetNames(&loose, &powerName, &setName, &categoryName);
    EXPECT_STREQ(powerName, "Loose");
    EXPECT_EQ(setName, nullptr);
    EXPECT_EQ(categoryName, nullptr);

    BoostSet quenti{};
    quenti.pchName = "Quenti_Set";
    quenti.pchDisplayName = "QuentiSetName";
    quenti.pchGroupName = "QuentiGroup";
    // Has a display name but no group name. As the checks below show, a power of such a set is
    // entered in neither table, so its display name is not found either.
    BoostSet ungrouped{};
    ungrouped.pchName = "Lone_Set";
    ungrouped.pchDisplayName = "LoneSetName";
    acc->pBoostSetMember = &quenti;
    d.power("Boosts.Quenti_Set.Quenti_Dmg")->pBoostSetMember = &ungrouped;
    // The tables go straight into the global, bypassing makeLive, so the fixture's destructor will
    // not clear them.
    g_PowerDictionary.haBoostSetGroupNameByPower = stashTableCreateWithStringKeys(8, 0, "", 0);
    g_PowerDictionary.haBoostSetDisplayNameByPower = stashTableCreateWithStringKeys(8, 0, "", 0);
    // Runs over all 15 powers though only two belong to a boost set; the other 13 have a null
    // member and must be passed over.
    for (BasePower* p : std::span(d.dict.ppPowers, size_t(eaSize(&d.dict.ppPowers))))
        boostset_IndexPowerNames(g_PowerDictionary.haBoostSetGroupNameByPower,
                                 g_PowerDictionary.haBoostSetDisplayNameByPower, p);
    EXPECT_STREQ(boostset_GroupNameByPower("boosts.quenti_set.quenti_acc"), "QuentiGroup");
    EXPECT_STREQ(boostset_DisplayNameByPower("Boosts.Quenti_Set.Quenti_Acc"), "QuentiSetName");
    EXPECT_EQ(boostset_GroupNameByPower("Boosts.Quenti_Set.Quenti_Dmg"), nullptr);
    EXPECT_EQ(boostset_DisplayNameByPower("Boosts.Quenti_Set.Quenti_Dmg"), nullptr);
    EXPECT_EQ(boostset_GroupNameByPower(nullptr), nullptr);
    // Both tables are destroyed before the global is blanked, which would lose the handles. The
    // checks above go on after a failure, so this is reached either way and the next test starts
    // with an empty global.
    stashTableDestroy(g_PowerDictionary.haBoostSetGroupNameByPower);
    stashTableDestroy(g_PowerDictionary.haBoostSetDisplayNameByPower);
    g_PowerDictionary = PowerDictionary{};
}

}  // namespace
