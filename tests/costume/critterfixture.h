// The player-made critter and group tests' world: scratch critter and group folders, the
// mission maker's three power categories as the character code would answer them, name and
// text rules that refuse "Zorgbad" and "<bad>", and every list freed afterwards. No message store
// is loaded, so every localised text is its key.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "character/powerdefs.h"
#include "core/earray.h"
#include "costume/customvillaingroup.h"
#include "costume/cvgload.h"
#include "costume/pcccritter.h"
#include "costume/pccload.h"
#include "costume/pccservices.h"
#include "entity/entservices.h"
#include "support/errorcapture.h"
#include "support/testutil.h"

namespace crittertest {

// One power set of a category, with its power count.
struct FakeSet {
    // Its address is the identity of the set: the categories point at it and powerCounts() is
    // keyed by it.
    BasePowerSet set{};
    int powers = 0;
};

// A static inside an inline function is one map for the whole program, built on first use, so each
// test file that includes this header sees the same counts.
inline std::map<const BasePowerSet*, int>& powerCounts() {
    static std::map<const BasePowerSet*, int> counts;
    return counts;
}

// Index 0 holds the attacks, 1 the secondary sets and 2 the movement sets, matching the first
// column of the rows in makeCategories().
inline PowerCategory g_categories[3];
// One entry for each row in makeCategories(); a new row needs a larger array and a higher loop
// bound there.
inline FakeSet g_sets[5];
inline bool g_conflict;  // the secondary set is refused next to the primary

// Can be called again for each test: the old arrays are freed and the counts cleared before
// anything is pushed. The row {1, "Dark_Shield", 3}, for example, becomes the second set of
// category 1 with a power count of 3.
inline void makeCategories() {
    const struct {
        int category;
        const char* name;
        int powers;
    } rows[] = {{0, "Fire_Blast", 9}, {0, "Ice_Blast", 5}, {1, "Force_Field", 9}, {1, "Dark_Shield", 3}, {2, "Flight", 4}};
    for (PowerCategory& c : g_categories) eaDestroy(&c.ppPowerSets);
    powerCounts().clear();
    for (int i = 0; i < 5; ++i) {
        g_sets[i].set = BasePowerSet{};
        g_sets[i].set.pchName = rows[i].name;
        g_sets[i].set.pchDisplayName = rows[i].name;
        powerCounts()[&g_sets[i].set] = rows[i].powers;
        eaPush(&g_categories[rows[i].category].ppPowerSets, &g_sets[i].set);
    }
    g_categories[0].pchName = "Mission_Maker_Attacks";
    g_categories[1].pchName = "Mission_Maker_Secondary";
    g_categories[2].pchName = "Mission_Maker_Movement";
}

// The lambdas capture nothing and reach their data through the globals above. makeCategories()
// must have run before a category is looked up, because the names are compared with strcmp and
// start out null.
inline EntCharacterServices characterDoubles() {
    EntCharacterServices t;
    t.powerCategory = [](const char* name) -> const PowerCategory* {
        for (const PowerCategory& c : g_categories)
            if (!std::strcmp(c.pchName, name)) return &c;
        return nullptr;
    };
    t.categorySetCount = [](const PowerCategory* c) { return eaSize(&c->ppPowerSets); };
    t.categorySetAt = [](const PowerCategory* c, int i) -> const BasePowerSet* { return c->ppPowerSets[i]; };
    t.powerSetName = [](const BasePowerSet* s) { return s->pchName; };
    t.powerSetDisplayName = [](const BasePowerSet* s) { return s->pchDisplayName; };
    t.powerSetPowerCount = [](const BasePowerSet* s) { return powerCounts()[s]; };
    // The two sets are ignored: g_conflict refuses or admits each pairing alike.
    t.powerSetAvailableWith = [](Entity*, const BasePowerSet*, const BasePowerSet*) { return !g_conflict; };
    return t;
}

inline PccServices ruleDoubles() {
    PccServices s;
    // Null text passes the name rule; a nonzero result means refused.
    s.nameValidate = [](const char* text, bool) { return text && std::strstr(text, "Zorgbad") ? 2 : 0; };
    s.profanityFirstBadWord = [](const char* text) -> const char* {
        return std::strstr(text, "Zorgbad") ? "Zorgbad" : nullptr;
    };
    // Returns 1 for refused text. Null passes, and so does text exactly as long as the limit: with
    // a limit of 5, five characters pass and six do not.
    s.playerArcValidateSmfText = [](const char* text, int limit) {
        return text && (std::strstr(text, "<bad>") || int(std::strlen(text)) > limit) ? 1 : 0;
    };
    return s;
}

// A valid minion of the group "Roreduzaro Pack" as a ".critter" file's text.
inline std::string critterText(const std::string& name, const std::string& group = "Roreduzaro Pack",
                               const std::string& extra = "") {
    // The extra text lands between the Ranged line and the costume block, so it must be whole
    // lines, each with its newline.
    return "Name \"" + name + "\"\nVillainGroup \"" + group +
           "\"\nPrimaryPower Fire_Blast\nSecondaryPower Force_Field\nTravelPower None\nDesignation Minion\n"
           "Ranged 1\n" +
           extra + "Costume\n\tBodyType 0\nEnd\n";
}

// Base fixture for tests that need groups and critters on disk. Services, categories and folders
// are all global, so SetUp installs them afresh and TearDown puts default services back, which
// keeps one test's rules from reaching the next.
class CritterWorld : public ::testing::Test {
protected:
    void SetUp() override {
        cvg_FreeAll();
        makeCategories();
        // Called whenever the categories are rebuilt or about to be freed, so that no earlier
        // lookup outlives the arrays behind it.
        pcc_ResetPowerCategories();
        entSvcSetCharacter(characterDoubles());
        pccSetServices(ruleDoubles());
        g_conflict = false;
        critters.write(".keep", "");
        groups.write(".keep", "");
        pcc_SetDirForTests(critters.path().c_str());
        cvg_SetDirForTests(groups.path().c_str());
    }
    void TearDown() override {
        cvg_FreeAll();
        pcc_ResetPowerCategories();
        entSvcSetCharacter(EntCharacterServices{});
        pccSetServices(PccServices{});
        for (PowerCategory& c : g_categories) eaDestroy(&c.ppPowerSets);
    }

    // Gives the record in the global list, still owned by the list. Look it up again after a load
    // or a delete, since the record may have been replaced or freed.
    CustomVillainGroup* group(const char* name) {
        const int i = cvg_FindIndex(name);
        return i < 0 ? nullptr : g_CustomVillainGroups[i];
    }
    // -1 means there is no such group, 0 a group without critters.
    int members(const char* name) {
        CustomVillainGroup* g = group(name);
        return g ? eaSize(&g->customVillains) : -1;
    }
    // The critter's name must match in case, although the group's need not. Null when either is
    // missing.
    PCC_Critter* member(const char* groupName, const char* critterName) {
        CustomVillainGroup* g = group(groupName);
        for (int i = 0; g && i < eaSize(&g->customVillains); ++i)
            if (g->customVillains[i]->name && !std::strcmp(g->customVillains[i]->name, critterName))
                return g->customVillains[i];
        return nullptr;
    }

    vtrtest::TempDir critters, groups;
    vtrtest::ErrorCapture quiet;
};

// Owns the critter read from the text and destroys it at the end of the scope.
struct CritterPtr {
    PCC_Critter* p;
    explicit CritterPtr(const std::string& text) : p(pcc_ReadText(text.c_str())) {}
    ~CritterPtr() { pcc_Destroy(p); }
};

// The field must be null or hold malloc memory, as the old value is freed first. For the same
// reason the new text must not point into the old one. Null text empties the field.
inline void setText(char*& field, const char* text) {
    std::free(field);
    field = text ? strdup(text) : nullptr;
}

}  // namespace crittertest
