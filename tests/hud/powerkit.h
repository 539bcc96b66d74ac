// Invented power definitions for the power description tests: categories, sets and powers built
// in memory and indexed as the loader indexes them, character classes with named tables, and
// villain definitions (pets and pseudo-pets) in the villain index. Everything goes at teardown.
#pragma once

#include <deque>
#include <initializer_list>
#include <string>

#include "character/classes.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "core/earray.h"
#include "core/stashtable.h"
#include "costume/villaindef.h"
#include "hud/powerrules.h"
#include "program/powerinfowiring.h"

namespace powerkit {

// Builds power, class and villain records in memory and puts them into the program's global tables
// for the length of one test. The constructor saves the global dictionary and class lists and
// starts empty ones, the builder methods link records together by pointer, finish() indexes powers
// and villains, and the destructor frees the arrays and puts the saved globals back. A set needs
// its category first, and a power its set, because full names are built from the parent's. Classes
// are indexed as they are made and do not wait for finish().
inline constexpr int kDmg(int n) { return n * 4; }  // DamageTypeNN's offset
// Offsets step by 4 bytes: kDef(0) is 104 and kDef(2) is 112. kDmg(26) is also 104, so damage
// numbers must stay below 26 to remain distinct.
inline constexpr int kDef(int n) { return 104 + n * 4; }

class PowerKit {
public:
    PowerKit() {
        savedDict_ = g_PowerDictionary;
        // The copies are shallow: the saved struct keeps the old arrays, and the global restarts
        // with none, so nothing the kit adds reaches them.
        g_PowerDictionary = PowerDictionary{};
        savedClasses_ = g_CharacterClasses;
        savedVillainClasses_ = g_VillainClasses;
        g_CharacterClasses = CharacterClasses{};
        g_VillainClasses = CharacterClasses{};
        powerInfoWiringInstall();
    }
    ~PowerKit() {
        // The indexes go first, while the arrays and the records they were built from still exist.
        powerdict_FreeIndexes(&dict_);
        eaDestroy(&dict_.ppPowerCategories);
        eaDestroy(&dict_.ppPowerSets);
        eaDestroy(&dict_.ppPowers);
        // After finish() the global shares its arrays with dict_, which have just been freed, so
        // it must be overwritten here.
        g_PowerDictionary = savedDict_;
        for (CharacterClass& c : classes_) {
            stashTableDestroy(c.haNamedTables);
            // Float arrays share the int arrays' 4-byte slot layout; core has no float destroy.
            for (int i = 0; i < eaSize(&c.ppNamedTables); ++i)
                eaiDestroy(reinterpret_cast<int**>(&c.ppNamedTables[i]->pfValues));
            eaDestroy(&c.ppNamedTables);
        }
        // At this point the lists hold only what the kit pushed. Destroying them after the restore
        // would free the saved arrays instead.
        eaDestroy(&g_CharacterClasses.ppClasses);
        eaDestroy(&g_VillainClasses.ppClasses);
        g_CharacterClasses = savedClasses_;
        g_VillainClasses = savedVillainClasses_;
        for (BasePowerSet& s : sets_) {
            eaDestroy(&s.ppPowers);
            eaiDestroy(&s.piAvailable);
        }
        for (PowerCategory& c : cats_) eaDestroy(&c.ppPowerSets);
        for (BasePower& p : powers_) {
            eaDestroy(&p.ppTemplates);
            eaiDestroy(&p.pAttackTypes);
        }
        for (AttribModTemplate& m : mods_) {
            // No method of the kit fills ppchMagnitude or ppSuppress; freeing them here covers
            // tests that push to them directly.
            eaDestroy(&m.ppchApplicationRequires);
            eaDestroy(&m.ppchMagnitude);
            eaDestroy(&m.ppSuppress);
        }
        for (VillainDef& v : villains_) {
            eaDestroy(&v.powers);
            for (int i = 0; i < eaSize(&v.levels); ++i) eaDestroy(&v.levels[i]->displayNames);
            eaDestroy(&v.levels);
        }
        // The villain list is emptied, not restored, and finished again with no entries before the
        // villains_ records go away.
        eaDestroy(&g_VillainDefList.villainDefs);
        villainDefs_Finish();
        powerRulesSetVillains(PowerRulesVillains{});
    }

    // The pointer to the name is stored, not its text, here and in the other builders. String
    // literals work; a temporary string must go through keep().
    PowerCategory* category(const char* name) {
        PowerCategory& c = cats_.emplace_back();
        c.pchName = name;
        return &c;
    }
    BasePowerSet* set(PowerCategory* cat, const char* name) {
        BasePowerSet& s = sets_.emplace_back();
        s.pchName = name;
        // Full names nest: category "Pets" and set "Wisp_Powers" give "Pets.Wisp_Powers", and a
        // power "Wisp_Pulse" in it becomes "Pets.Wisp_Powers.Wisp_Pulse".
        s.pchFullName = keep(std::string(cat->pchName) + "." + name);
        s.pcatParent = cat;
        s.iForceLevelBought = -1;
        eaPush(&cat->ppPowerSets, &s);
        return &s;
    }
    // A click power with full accuracy; available at level index 0 unless changed.
    BasePower* power(BasePowerSet* set, const char* name, PowerType type = kPowerType_Click) {
        BasePower& p = powers_.emplace_back();
        p.pchName = name;
        p.pchFullName = keep(std::string(set->pchFullName) + "." + name);
        p.pchDisplayName = name;
        p.psetParent = set;
        p.eType = type;
        p.eShowInInventory = kShowPowerSetting_Default;
        p.iForceLevelBought = -1;
        eaPush(&set->ppPowers, &p);
        // piAvailable runs parallel to ppPowers, so each power adds one entry in the same order.
        eaiPush(&set->piAvailable, 0);
        return &p;
    }
    // An attribute modifier read from the class table "Ranged_Damage" (scale 1, chance 1).
    AttribModTemplate* mod(BasePower* p, int attrib, ModAspect aspect = kModAspect_Absolute, float scale = -1.0f) {
        AttribModTemplate& m = mods_.emplace_back();
        m.pchName = "";
        m.eTarget = kModTarget_Affected;
        m.pchTable = "Ranged_Damage";
        // -1 means no power variable; with 0 the rules tests expect Magnitude times Scale in place
        // of the table value.
        m.iVarIndex = -1;
        m.fScale = scale;
        m.offAttrib = attrib;
        m.offAspect = aspect;
        m.eType = kModType_Magnitude;
        m.fChance = 1.0f;
        m.bAllowStrength = 1;
        m.bAllowResistance = 1;
        m.ppowBase = p;
        eaPush(&p->ppTemplates, &m);
        return &m;
    }
    // Adds the tokens in postfix order, operands before their operator. A second call on the same
    // modifier appends to the list.
    static void need(AttribModTemplate* m, std::initializer_list<const char*> tokens) {
        for (const char* t : tokens) eaPush(&m->ppchApplicationRequires, t);
    }
    // A class whose "Ranged_Damage" table holds the values, one a level.
    CharacterClass* playerClass(const char* name, std::initializer_list<float> table, bool villain = false) {
        CharacterClass& c = classes_.emplace_back();
        c.pchName = name;
        c.pchDisplayName = name;
        ClassNamedTable& t = tables_.emplace_back();
        t.pchName = "Ranged_Damage";
        for (float v : table) eafPush(&t.pfValues, v);
        eaPush(&c.ppNamedTables, &t);
        // The flag chooses between the player and villain class lists; a villain's className is
        // meant to match a class made with it set.
        CharacterClasses& list = villain ? g_VillainClasses : g_CharacterClasses;
        eaPush(&list.ppClasses, &c);
        // The list has just grown, so its tables are indexed again after each class.
        classes_IndexNamedTables(nullptr, &list, false);
        return &c;
    }
    VillainDef* villain(const char* name, const char* className, const char* displayName = nullptr) {
        VillainDef& v = villains_.emplace_back();
        v.name = name;
        v.characterClassName = className;
        // Without a display name the villain has no level records at all.
        if (displayName) {
            VillainLevel& l = levels_.emplace_back();
            l.level = 1;
            eaPush(&l.displayNames, displayName);
            eaPush(&v.levels, &l);
        }
        return &v;
    }
    // The power is referred to by three names, not by pointer, so it may be made later or not
    // exist. A power of "*" stands for the whole set.
    void villainPower(VillainDef* v, const char* cat, const char* set, const char* power) {
        VillainPower& vp = vpowers_.emplace_back();
        vp.category = cat;
        vp.powerSet = set;
        vp.power = power;
        eaPush(&v->powers, &vp);
    }
    // Indexes what was made: call once, after every record exists.
    void finish() {
        // dict_ is not cleared first, so a second call would push every record again. Records made
        // later would be missing from the dictionary.
        for (PowerCategory& c : cats_) eaPush(&dict_.ppPowerCategories, &c);
        for (BasePowerSet& s : sets_) eaPush(&dict_.ppPowerSets, &s);
        for (BasePower& p : powers_) eaPush(&dict_.ppPowers, &p);
        powerdict_BuildIndexes(&dict_, false);
        g_PowerDictionary = dict_;
        eaDestroy(&g_VillainDefList.villainDefs);
        for (VillainDef& v : villains_) eaPush(&g_VillainDefList.villainDefs, &v);
        villainDefs_Finish();
    }
    // The returned pointer lasts as long as the kit, since adding to the back of a deque never
    // moves the strings already in it.
    const char* keep(std::string s) { return strings_.emplace_back(std::move(s)).c_str(); }

private:
    PowerDictionary dict_{};
    PowerDictionary savedDict_{};
    CharacterClasses savedClasses_{}, savedVillainClasses_{};
    // Deques, not vectors: the arrays and the callers hold pointers to these records, and growth
    // at the back leaves them in place.
    std::deque<PowerCategory> cats_;
    std::deque<BasePowerSet> sets_;
    std::deque<BasePower> powers_;
    std::deque<AttribModTemplate> mods_;
    std::deque<CharacterClass> classes_;
    std::deque<ClassNamedTable> tables_;
    std::deque<VillainDef> villains_;
    std::deque<VillainLevel> levels_;
    std::deque<VillainPower> vpowers_;
    std::deque<std::string> strings_;
};

}  // namespace powerkit
