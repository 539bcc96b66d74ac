// The small tables the client reads at every start, as the sample folder ships them: the
// attribute names (with the heal attribute and the modes the powers need), the reward and
// diminishing-return tables, the sound groups, base upkeep, the arena's maps, the supergroup
// emblems and colours, the tailor's costs and the first pop-up help. Invented, and only as much as the loaders check.
#pragma once

namespace startup {

inline const char* attribNamesText() {
    return "Damage Ember\nDamage Frost\nDamage Heal\n"
           "Defense Ember\nDefense Frost\n"
           "Mode Raid_Attacker_Mode\nMode Raid_Defender_Mode\nMode CoOpTeam\n";
}

inline const char* critterRewardModsText() {
    return "DifficultyMod 0.8 1 1.2\nMissingRankPenalty 0.9 0.8 0.7\nArchitectAmbushScaling 0.5\n";
}

inline const char* dimReturnsText() { return "ReturnSet\n{\n\tDefault 1\n}\n"; }

inline const char* soundGroupsText() {
    return "Group Veraviri_Ambient\n{\n\tmaxInstances 4\n}\n";
}

inline const char* baseUpkeepText() {
    return "RentPeriodSeconds 604800\nRentRange 100 1\nRentRange 1000 2\nRentDueDateResetPeriod 604800\n";
}

inline const char* arenaMapsText() { return "map \"Veraviri Court\" maps/Veraviri/Court/Court.txt 2 8\n"; }

inline const char* emblemsText() {
    return "GeoSet\n\tDisplayName \"Emblem\"\n\tBodyPart \"Emblem\"\nEndGeoSet\n";
}

inline const char* supergroupColorsText() {
    return "Color 40 60 120\nColor 200 200 210\nColor 150 30 30\nName \"Supergroup\"\nEndPalette\n";
}

inline const char* tailorCostText() {
    return "TailorCostSet\n\tMinLevel 1\n\tMaxLevel 50\n\tEntryFee 100\n\tHeadCost 50\n\tUpperCost 50\n"
           "\tLowerCost 50\n\tNumCostumes 1\nEnd\n";
}

// The pop-up help a character gets on entering a map for the first time.
inline const char* popHelpText() {
    return "PopHelp\n{\n\tDisplayTitle \"PopHelpWelcomeTitle\"\n\tDisplayText \"PopHelpWelcomeText\"\n"
           "\tTag \"CODEPH_POP_HELP\"\n}\n";
}

inline const char* emptyIdMapText() { return "// No items of this kind.\n"; }

}  // namespace startup
