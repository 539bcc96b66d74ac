// Sets of invented powers in a character's current build: each set in a category, each power
// owned or only listed, all kept alive (and their lists freed) by the book.
#pragma once

#include <memory>
#include <vector>

#include "character/character.h"
#include "character/classes.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"

namespace hudtest {

struct ListedPower {
    const char* name;
    const char* icon = "white";
    bool owned = true;
};

// The character's class, named, with these primary and secondary categories.
inline void giveClass(Character* c, CharacterClass* cls, const char* name, PowerCategory* primary,
                      PowerCategory* secondary) {
    *cls = CharacterClass{};
    cls->pchName = name;
    cls->pcat[kClassCategory_Primary] = primary;
    cls->pcat[kClassCategory_Secondary] = secondary;
    c->characterClass = cls;
}

class OwnedSets {
public:
    ~OwnedSets() {
        for (auto& s : sets_) eaDestroy(&s->ppPowerList);
        for (auto& d : setDefs_) eaDestroy(&d->ppPowers);
    }
    // The set's definition; with ownSet the character holds the set and its owned powers.
    BasePowerSet* add(Character* c, const char* name, PowerCategory* cat, std::vector<ListedPower> powers,
                      bool ownSet = true, PowerType type = kPowerType_Click) {
        auto def = std::make_unique<BasePowerSet>();
        def->pchName = def->pchDisplayName = name;
        def->pcatParent = cat;
        def->eShowInInventory = kShowPowerSetting_Default;
        PowerSet* ps = nullptr;
        if (ownSet) {
            auto set = std::make_unique<PowerSet>();
            set->pDefinition = def.get();
            set->pOwner = c;
            set->iIndex = eaSize(&c->powerSets);
            eaPush(&c->powerSets, set.get());
            ps = set.get();
            sets_.push_back(std::move(set));
        }
        for (const ListedPower& l : powers) {
            auto d = std::make_unique<BasePower>();
            d->pchName = d->pchFullName = d->pchDisplayName = l.name;
            d->pchDisplayShortHelp = "VeraviriShortHelp";
            d->pchIconName = l.icon;
            d->eType = type;
            d->eShowInInventory = kShowPowerSetting_Default;
            d->psetParent = def.get();
            eaPush(&def->ppPowers, d.get());
            if (ps && l.owned) {
                auto p = std::make_unique<Power>();
                p->pDefinition = d.get();
                p->pOwnerSet = ps;
                p->iIndex = eaSize(&ps->ppPowerList);
                p->bUsable = 1;
                eaPush(&ps->ppPowerList, p.get());
                powers_.push_back(std::move(p));
            }
            defs_.push_back(std::move(d));
        }
        BasePowerSet* out = def.get();
        setDefs_.push_back(std::move(def));
        return out;
    }

private:
    std::vector<std::unique_ptr<BasePowerSet>> setDefs_;
    std::vector<std::unique_ptr<PowerSet>> sets_;
    std::vector<std::unique_ptr<BasePower>> defs_;
    std::vector<std::unique_ptr<Power>> powers_;
};

}  // namespace hudtest
