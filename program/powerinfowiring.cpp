// Start-up wiring of the power information to the villain definitions: the summoning and
// pseudo-pet rules read a villain's class, first rank's name and power list.
#include "program/powerinfowiring.h"

#include "core/earray.h"
#include "costume/villaindef.h"
#include "hud/powerrules.h"

void powerInfoWiringInstall() {
    PowerRulesVillains v;
    v.find = [](const char* name) { return villainFindByName(name); };
    v.className = [](const VillainDef* def) { return def->characterClassName; };
    v.firstDisplayName = [](const VillainDef* def) { return villainDefFirstDisplayName(def); };
    v.powerCount = [](const VillainDef* def) { return eaSize(&def->powers); };
    v.power = [](const VillainDef* def, int i, const char** category, const char** set, const char** power) {
        if (i < 0 || i >= eaSize(&def->powers) || !def->powers[i]) return false;
        *category = def->powers[i]->category;
        *set = def->powers[i]->powerSet;
        *power = def->powers[i]->power;
        return true;
    };
    powerRulesSetVillains(v);
}
