// The character statistics parse tables.
#include "character/charstats.h"

#include <cstddef>

#include "character/charattribs.h"
#include "character/character.h"

namespace {

// Describes one Character in two parse tables, a short one and a full one, whose rows pair a field
// name and token type with the byte offset of the member they cover. The tables hold no character
// data: whoever walks them supplies a Character, and the offsets lead to its fields. The helper
// here adds the offset of an attribute set within Character to the offset of a field within that
// set, so a row can address a single attribute without nesting the whole set. An empty row ends
// both tables.
constexpr size_t attrib(size_t set, size_t field) { return set + field; }

}  // namespace

// HitPoints and MaxHitPoints use the same attribute field, fHitPoints, and differ in the set they
// reach into: attrCur for the present value, attrMax for the maximum. Since updates name a field
// by its row index, HitPoints is 2 here, and a row inserted above it would shift it and its
// successors.
const ParseTableRow ParseCharacterStats[] = {
    {"Level", TOK_INT, offsetof(Character, level), 0, nullptr, 0},
    {"CombatLevel", TOK_INT, offsetof(Character, combatLevel), 0, nullptr, 0},
    {"HitPoints", TOK_F32, attrib(offsetof(Character, attrCur), offsetof(CharacterAttributes, fHitPoints)), 0,
     nullptr, 0},
    {"MaxHitPoints", TOK_F32, attrib(offsetof(Character, attrMax), offsetof(CharacterAttributes, fHitPoints)), 0,
     nullptr, 0},
    {"Absorb", TOK_F32, attrib(offsetof(Character, attrCur), offsetof(CharacterAttributes, fAbsorb)), 0, nullptr,
     0},
    {"Endurance", TOK_F32, attrib(offsetof(Character, attrCur), offsetof(CharacterAttributes, fEndurance)), 0,
     nullptr, 0},
    {"MaxEndurance", TOK_F32, attrib(offsetof(Character, attrMax), offsetof(CharacterAttributes, fEndurance)), 0,
     nullptr, 0},
    {},
};

// The fourth column changes meaning with the token: the element count for the fixed array
// BuildLevels, the byte size of the nested record for the five embedded attribute sets.
const ParseTableRow ParseCharacterFullStats[] = {
    {"Level", TOK_INT, offsetof(Character, level), 0, nullptr, 0},
    {"CombatLevel", TOK_INT, offsetof(Character, combatLevel), 0, nullptr, 0},
    {"BuildLevels", TOK_INT | FIXED_ARRAY, offsetof(Character, buildLevels), kCharacterBuilds, nullptr, 0},
    {"Experience", TOK_INT, offsetof(Character, experience), 0, nullptr, 0},
    {"ExperienceDebt", TOK_INT, offsetof(Character, experienceDebt), 0, nullptr, 0},
    {"ExperienceRest", TOK_INT, offsetof(Character, experienceRest), 0, nullptr, 0},
    {"Influence", TOK_INT, offsetof(Character, influence), 0, nullptr, 0},
    {"PlayerTypeByLocation", TOK_INT, offsetof(Character, playerTypeByLocation), 0, nullptr, 0},
    {"AuctionSlots", TOK_INT, offsetof(Character, auctionSlots), 0, nullptr, 0},
    {"AttrCur", TOK_EMBEDDEDSTRUCT, offsetof(Character, attrCur), sizeof(CharacterAttributes),
     ParseCharacterAttributes, 0},
    {"AttrMod", TOK_EMBEDDEDSTRUCT, offsetof(Character, attrMod), sizeof(CharacterAttributes),
     ParseCharacterAttributes, 0},
    {"AttrMax", TOK_EMBEDDEDSTRUCT, offsetof(Character, attrMax), sizeof(CharacterAttributes),
     ParseCharacterAttributes, 0},
    {"AttrStrength", TOK_EMBEDDEDSTRUCT, offsetof(Character, attrStrength), sizeof(CharacterAttributes),
     ParseCharacterAttributes, 0},
    {"AttrResistance", TOK_EMBEDDEDSTRUCT, offsetof(Character, attrResistance), sizeof(CharacterAttributes),
     ParseCharacterAttributes, 0},
    {},
};
