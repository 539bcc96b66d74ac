// The live power dictionary a fuzz target's definitions link to: categories, sets and powers read
// from texts, indexed, and the sets tied to their categories and powers, as loading does.
#pragma once

#include <string>

#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "core/earray.h"
#include "textparser/parserread.h"

namespace fuzz {

inline void buildPowerDictionary(const char* categories, const char* sets, const char* powers) {
    PowerDictionary dict{};
    ParserReadText(categories, ParsePowerCategoryList, &dict);
    ParserReadText(sets, ParseBasePowerSetList, &dict);
    ParserReadText(powers, ParseBasePowerList, &dict);
    powerdict_BuildIndexes(&dict, false);
    for (int i = 0; i < eaSize(&dict.ppPowerSets); ++i) {
        BasePowerSet* set = dict.ppPowerSets[i];
        const std::string full = set->pchFullName;
        auto* category = const_cast<PowerCategory*>(
            powerdict_GetCategoryByName(&dict, full.substr(0, full.find('.')).c_str(), false));
        set->pcatParent = category;
        if (category) eaPush(&category->ppPowerSets, set);
        for (int p = 0; p < eaSize(&set->ppPowerNames); ++p) {
            auto* power = const_cast<BasePower*>(
                powerdict_GetBasePowerByFullName(&dict, set->ppPowerNames[p], false));
            if (!power) continue;
            eaPush(&set->ppPowers, power);
            if (!power->psetParent) power->psetParent = set;
        }
    }
    g_PowerDictionary = dict;
}

}  // namespace fuzz
