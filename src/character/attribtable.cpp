// The per-level attribute table's parse table and its conversion into level records.
#include "character/attribtable.h"

#include <algorithm>
#include <cstdlib>

#include "core/earray.h"
#include "textparser/textparser.h"

namespace {

// Every attribute keyword takes a list of floats, one per level, so the parser needs an EArray
// field and not a single float for each.
constexpr uint32_t kList = TOK_F32 | EARRAY;
// Turns a table position into the byte offset of its list pointer inside CharacterAttribTable. The
// step is the size of a pointer, not of a float: with 8-byte pointers kAt(3) lies 24 bytes after
// the start of ppValues. Positions must stay below kAttribCount.
constexpr uint32_t kAt(int position) {
    return uint32_t(offsetof(CharacterAttribTable, ppValues) + size_t(position) * sizeof(float*));
}

}  // namespace

// The number in kAt is the table position, which attribTable_PositionOf must agree with: Endurance
// is position 21 here but record index 22, because Absorb sits at record index 21 and at position
// 114 here. Rows marked REDUNDANTNAME are second keywords for the list of an earlier row, so
// Insight and Idea both feed position 22. A new row with a position of its own needs a matching
// change in the mapping, or its values land in another attribute.
const ParseTableRow ParseCharacterAttribTable[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"DamageType00", kList, kAt(0), 0, nullptr, 0},
    {"DamageType01", kList, kAt(1), 0, nullptr, 0},
    {"DamageType02", kList, kAt(2), 0, nullptr, 0},
    {"DamageType03", kList, kAt(3), 0, nullptr, 0},
    {"DamageType04", kList, kAt(4), 0, nullptr, 0},
    {"DamageType05", kList, kAt(5), 0, nullptr, 0},
    {"DamageType06", kList, kAt(6), 0, nullptr, 0},
    {"DamageType07", kList, kAt(7), 0, nullptr, 0},
    {"DamageType08", kList, kAt(8), 0, nullptr, 0},
    {"DamageType09", kList, kAt(9), 0, nullptr, 0},
    {"DamageType10", kList, kAt(10), 0, nullptr, 0},
    {"DamageType11", kList, kAt(11), 0, nullptr, 0},
    {"DamageType12", kList, kAt(12), 0, nullptr, 0},
    {"DamageType13", kList, kAt(13), 0, nullptr, 0},
    {"DamageType14", kList, kAt(14), 0, nullptr, 0},
    {"DamageType15", kList, kAt(15), 0, nullptr, 0},
    {"DamageType16", kList, kAt(16), 0, nullptr, 0},
    {"DamageType17", kList, kAt(17), 0, nullptr, 0},
    {"DamageType18", kList, kAt(18), 0, nullptr, 0},
    {"DamageType19", kList, kAt(19), 0, nullptr, 0},
    {"HitPoints", kList, kAt(20), 0, nullptr, 0},
    {"Endurance", kList, kAt(21), 0, nullptr, 0},
    {"Insight", kList, kAt(22), 0, nullptr, 0},
    {"Idea", kList | REDUNDANTNAME, kAt(22), 0, nullptr, 0},
    {"Rage", kList, kAt(23), 0, nullptr, 0},
    {"ToHit", kList, kAt(24), 0, nullptr, 0},
    {"DefenseType00", kList, kAt(25), 0, nullptr, 0},
    {"DefenseType01", kList, kAt(26), 0, nullptr, 0},
    {"DefenseType02", kList, kAt(27), 0, nullptr, 0},
    {"DefenseType03", kList, kAt(28), 0, nullptr, 0},
    {"DefenseType04", kList, kAt(29), 0, nullptr, 0},
    {"DefenseType05", kList, kAt(30), 0, nullptr, 0},
    {"DefenseType06", kList, kAt(31), 0, nullptr, 0},
    {"DefenseType07", kList, kAt(32), 0, nullptr, 0},
    {"DefenseType08", kList, kAt(33), 0, nullptr, 0},
    {"DefenseType09", kList, kAt(34), 0, nullptr, 0},
    {"DefenseType10", kList, kAt(35), 0, nullptr, 0},
    {"DefenseType11", kList, kAt(36), 0, nullptr, 0},
    {"DefenseType12", kList, kAt(37), 0, nullptr, 0},
    {"DefenseType13", kList, kAt(38), 0, nullptr, 0},
    {"DefenseType14", kList, kAt(39), 0, nullptr, 0},
    {"DefenseType15", kList, kAt(40), 0, nullptr, 0},
    {"DefenseType16", kList, kAt(41), 0, nullptr, 0},
    {"DefenseType17", kList, kAt(42), 0, nullptr, 0},
    {"DefenseType18", kList, kAt(43), 0, nullptr, 0},
    {"DefenseType19", kList, kAt(44), 0, nullptr, 0},
    {"Defense", kList, kAt(45), 0, nullptr, 0},
    {"Defense", kList | REDUNDANTNAME, kAt(45), 0, nullptr, 0},
    {"SpeedRunning", kList, kAt(46), 0, nullptr, 0},
    {"RunSpeed", kList | REDUNDANTNAME, kAt(46), 0, nullptr, 0},
    {"SpeedFlying", kList, kAt(47), 0, nullptr, 0},
    {"FlySpeed", kList | REDUNDANTNAME, kAt(47), 0, nullptr, 0},
    {"SpeedSwimming", kList, kAt(48), 0, nullptr, 0},
    {"SpeedJumping", kList, kAt(49), 0, nullptr, 0},
    {"JumpHeight", kList, kAt(50), 0, nullptr, 0},
    {"MovementControl", kList, kAt(51), 0, nullptr, 0},
    {"MovementFriction", kList, kAt(52), 0, nullptr, 0},
    {"Stealth", kList, kAt(53), 0, nullptr, 0},
    {"StealthRadius", kList, kAt(54), 0, nullptr, 0},
    {"StealthRadiusPlayer", kList, kAt(55), 0, nullptr, 0},
    {"PerceptionRadius", kList, kAt(56), 0, nullptr, 0},
    {"Regeneration", kList, kAt(57), 0, nullptr, 0},
    {"Recovery", kList, kAt(58), 0, nullptr, 0},
    {"InsightRecovery", kList, kAt(59), 0, nullptr, 0},
    {"ThreatLevel", kList, kAt(60), 0, nullptr, 0},
    {"Taunt", kList, kAt(61), 0, nullptr, 0},
    {"Placate", kList, kAt(62), 0, nullptr, 0},
    {"Confused", kList, kAt(63), 0, nullptr, 0},
    {"Confuse", kList | REDUNDANTNAME, kAt(63), 0, nullptr, 0},
    {"Afraid", kList, kAt(64), 0, nullptr, 0},
    {"Terrorized", kList, kAt(65), 0, nullptr, 0},
    {"Terrorize", kList | REDUNDANTNAME, kAt(65), 0, nullptr, 0},
    {"Held", kList, kAt(66), 0, nullptr, 0},
    {"Immobilized", kList, kAt(67), 0, nullptr, 0},
    {"Immobilize", kList | REDUNDANTNAME, kAt(67), 0, nullptr, 0},
    {"Stunned", kList, kAt(68), 0, nullptr, 0},
    {"Stun", kList | REDUNDANTNAME, kAt(68), 0, nullptr, 0},
    {"Sleep", kList, kAt(69), 0, nullptr, 0},
    {"Fly", kList, kAt(70), 0, nullptr, 0},
    {"Jumppack", kList, kAt(71), 0, nullptr, 0},
    {"Teleport", kList, kAt(72), 0, nullptr, 0},
    {"Untouchable", kList, kAt(73), 0, nullptr, 0},
    {"Intangible", kList, kAt(74), 0, nullptr, 0},
    {"OnlyAffectsSelf", kList, kAt(75), 0, nullptr, 0},
    {"ExperienceGain", kList, kAt(76), 0, nullptr, 0},
    {"InfluenceGain", kList, kAt(77), 0, nullptr, 0},
    {"PrestigeGain", kList, kAt(78), 0, nullptr, 0},
    {"NullBool", kList, kAt(79), 0, nullptr, 0},
    {"Evade", kList | REDUNDANTNAME, kAt(79), 0, nullptr, 0},
    {"Knockup", kList, kAt(80), 0, nullptr, 0},
    {"Knockback", kList, kAt(81), 0, nullptr, 0},
    {"Repel", kList, kAt(82), 0, nullptr, 0},
    {"Accuracy", kList, kAt(83), 0, nullptr, 0},
    {"Radius", kList, kAt(84), 0, nullptr, 0},
    {"Arc", kList, kAt(85), 0, nullptr, 0},
    {"Range", kList, kAt(86), 0, nullptr, 0},
    {"TimeToActivate", kList, kAt(87), 0, nullptr, 0},
    {"RechargeTime", kList, kAt(88), 0, nullptr, 0},
    {"InterruptTime", kList, kAt(89), 0, nullptr, 0},
    {"EnduranceDiscount", kList, kAt(90), 0, nullptr, 0},
    {"InsightDiscount", kList, kAt(91), 0, nullptr, 0},
    {"Meter", kList, kAt(92), 0, nullptr, 0},
    {"Elusivity00", kList, kAt(93), 0, nullptr, 0},
    {"Elusivity01", kList, kAt(94), 0, nullptr, 0},
    {"Elusivity02", kList, kAt(95), 0, nullptr, 0},
    {"Elusivity03", kList, kAt(96), 0, nullptr, 0},
    {"Elusivity04", kList, kAt(97), 0, nullptr, 0},
    {"Elusivity05", kList, kAt(98), 0, nullptr, 0},
    {"Elusivity06", kList, kAt(99), 0, nullptr, 0},
    {"Elusivity07", kList, kAt(100), 0, nullptr, 0},
    {"Elusivity08", kList, kAt(101), 0, nullptr, 0},
    {"Elusivity09", kList, kAt(102), 0, nullptr, 0},
    {"Elusivity10", kList, kAt(103), 0, nullptr, 0},
    {"Elusivity11", kList, kAt(104), 0, nullptr, 0},
    {"Elusivity12", kList, kAt(105), 0, nullptr, 0},
    {"Elusivity13", kList, kAt(106), 0, nullptr, 0},
    {"Elusivity14", kList, kAt(107), 0, nullptr, 0},
    {"Elusivity15", kList, kAt(108), 0, nullptr, 0},
    {"Elusivity16", kList, kAt(109), 0, nullptr, 0},
    {"Elusivity17", kList, kAt(110), 0, nullptr, 0},
    {"Elusivity18", kList, kAt(111), 0, nullptr, 0},
    {"Elusivity19", kList, kAt(112), 0, nullptr, 0},
    {"Absorb", kList, kAt(114), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Fills one attribute, a column across all the level records, and leaves the other fields of each
// record alone, so the caller runs it once per attribute. With the values 10 and 12 and four
// levels, the records receive 10, 12, 12, 12.
void attribTable_FillLevels(const float* values, CharacterAttributes* records, int offset,
                            int levelCount) {
    // An offset that attrib_IsStoredOffset rejects is skipped, so attrib_Ptr below is dereferenced
    // only for offsets that passed this test.
    if (!records || !attrib_IsStoredOffset(offset)) return;
    // Values beyond levelCount are ignored, since records has room for levelCount entries only. A
    // null list counts as empty and gives 0.
    const int given = std::min(eaSize(&values), levelCount);
    // This start value is what each level gets when the list is empty; with at least one value it
    // is replaced at level 0 before it is written.
    float last = 1.0f;
    for (int level = 0; level < levelCount; ++level) {
        // Past the given values the variable is simply left alone, which repeats the last value up
        // to the highest level.
        if (level < given) last = values[level];
        *attrib_Ptr(&records[level], offset) = last;
    }
}

// Works attribute by attribute: for each record index it looks up the list at the matching table
// position and lets attribTable_FillLevels write it across all levels.
CharacterAttributes* attribTable_ToLevelArray(int levelCount,
                                              CharacterAttribTable* const* tables) {
    // The check comes before the cast to size_t, where a negative count would turn into a huge
    // allocation.
    if (levelCount < 1) return nullptr;
    // The records are zeroed first, so a field that attribTable_FillLevels declines to write reads
    // as 0 and not as leftover memory.
    auto* records =
        static_cast<CharacterAttributes*>(std::calloc(size_t(levelCount), sizeof(CharacterAttributes)));
    // A failed allocation gives the same null as a count below 1, so a caller cannot tell the two
    // apart by the result.
    if (!records) return nullptr;
    // Only the first table counts, and further ones are ignored. An empty list and a null first
    // entry both leave table null, which the loop turns into the value 1 everywhere.
    const CharacterAttribTable* table = eaSize(&tables) ? tables[0] : nullptr;
    // The loop runs in record order, not in table order, so each record field is visited exactly
    // once, Absorb and ElusivityBase included.
    for (int index = 0; index < kAttribCount; ++index) {
        // Record index 22 reads position 21 and record index 21 reads position 114. The last
        // index, 114, reads position 113, which no keyword fills.
        const float* values = table ? table->ppValues[attribTable_PositionOf(index)] : nullptr;
        // The byte offset comes from the record index and not from the table position; mixing up
        // the two would shift the attributes after HitPoints by one place.
        attribTable_FillLevels(values, records, index * int(sizeof(float)), levelCount);
    }
    // Ownership passes to the caller here; the records hold copied numbers, so they do not depend
    // on the table afterwards.
    return records;
}
