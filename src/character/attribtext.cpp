/*
 * Formats attribute sets as coloured, tab-aligned text in a buffer the caller supplies. The full
 * view walks a fixed table of rows, reads each attribute by its byte offset from the character's
 * sets and drops rows that show nothing unusual; the strength view walks the offsets of a single
 * set directly. All output goes through one bounded append helper, and each step must hand on the
 * position it got back, since that is the only record of how much was written. The class's level
 * records supply reference values and may be absent. The neutral modifiers are built once and
 * shared.
 */
#include "character/attribtext.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "character/attribnames.h"
#include "character/character.h"
#include "character/charattribs.h"
#include "character/classes.h"
#include "system/strprintf.h"
#include "textparser/textparser.h"

namespace {

// The tab stops 110, 160, 210 and 260 are repeated in writeRow and character_StrengthsText; change
// them together or the columns no longer line up under their titles.
constexpr char kHeader[] = "Attrib:^t110t\tCur^t160t\tMax^t210t\tStr^t260t\tRes^0\n";
constexpr char kDash[] = "   -^0";

// WhenChanged rows appear only if the modifier, strength or resistance differs from its neutral
// value; a differing maximum alone does not bring them up.
enum class Shown { Always, WhenChanged };
// Current and Modifier are meant for the first column and Max for the second; writeRow draws a
// dash for anything else it finds there.
enum class Cell { Dash, Current, Modifier, Max };

struct Row {
    int offset;
    Shown shown;
    Cell cur, max;
};

#define AT(field) int(offsetof(CharacterAttributes, field))

// In display order.
constexpr Row kRows[] = {
#define DMG(n) {AT(fDamageType[n]), Shown::WhenChanged, Cell::Dash, Cell::Max}
    DMG(0), DMG(1), DMG(2), DMG(3), DMG(4), DMG(5), DMG(6), DMG(7), DMG(8), DMG(9),
    DMG(10), DMG(11), DMG(12), DMG(13), DMG(14), DMG(15), DMG(16), DMG(17), DMG(18), DMG(19),
#undef DMG
    {AT(fHitPoints), Shown::Always, Cell::Current, Cell::Max},
    {AT(fAbsorb), Shown::Always, Cell::Current, Cell::Max},
    {AT(fEndurance), Shown::Always, Cell::Current, Cell::Max},
    {AT(fInsight), Shown::Always, Cell::Current, Cell::Max},
    {AT(fRage), Shown::Always, Cell::Current, Cell::Max},
    {AT(fToHit), Shown::WhenChanged, Cell::Current, Cell::Max},
#define DEF(n) {AT(fDefenseType[n]), Shown::WhenChanged, Cell::Current, Cell::Max}
    DEF(0), DEF(1), DEF(2), DEF(3), DEF(4), DEF(5), DEF(6), DEF(7), DEF(8), DEF(9),
    DEF(10), DEF(11), DEF(12), DEF(13), DEF(14), DEF(15), DEF(16), DEF(17), DEF(18), DEF(19),
#undef DEF
#define CUR(f) {AT(f), Shown::WhenChanged, Cell::Current, Cell::Max}
#define MOD(f) {AT(f), Shown::WhenChanged, Cell::Modifier, Cell::Max}
#define NONE(f) {AT(f), Shown::WhenChanged, Cell::Dash, Cell::Dash}
    CUR(fDefense), CUR(fSpeedRunning), CUR(fSpeedFlying), CUR(fSpeedSwimming),
    CUR(fSpeedJumping), CUR(fJumpHeight), CUR(fMovementControl), CUR(fMovementFriction),
    CUR(fStealth), CUR(fStealthRadius), CUR(fStealthRadiusPlayer), CUR(fPerceptionRadius),
    CUR(fRegeneration), CUR(fRecovery), CUR(fInsightRecovery), CUR(fThreatLevel),
    MOD(fTaunt), MOD(fPlacate), MOD(fConfused), MOD(fAfraid), MOD(fTerrorized), MOD(fHeld),
    MOD(fImmobilized), MOD(fStunned), MOD(fSleep), MOD(fTeleport), MOD(fKnockup),
    MOD(fKnockback), MOD(fRepel),
    CUR(fJumppack), CUR(fUntouchable), CUR(fIntangible), CUR(fFly), CUR(fOnlyAffectsSelf),
    CUR(fExperienceGain), CUR(fInfluenceGain), CUR(fPrestigeGain), CUR(fNullBool),
    NONE(fAccuracy), NONE(fRadius), NONE(fArc), NONE(fRange), NONE(fTimeToActivate),
    NONE(fRechargeTime), NONE(fInterruptTime), NONE(fEnduranceDiscount),
    CUR(fMeter),
#undef CUR
#undef MOD
#undef NONE
};

// The start of the defense block, used both to recognise its 20 offsets and to number them from 0.
constexpr int kFirstDefense = AT(fDefenseType[0]);
constexpr int kLastEnduranceDiscount = AT(fEnduranceDiscount);
constexpr int kMeter = AT(fMeter);
constexpr int kInsightDiscount = AT(fInsightDiscount);

#undef AT

char* append(char* at, char* end, const char* format, ...) __attribute__((format(printf, 3, 4)));
char* append(char* at, char* end, const char* format, ...) {
    // A full buffer makes this a no-op, so callers can chain appends without testing for space
    // after each one.
    if (!at || at >= end) return at;
    va_list args;
    va_start(args, format);
    bufPrintfArgs(at, int(end - at), format, args);
    va_end(args);
    return at + std::strlen(at);  // the engine always terminates, cut or not
}

// An offset without a stored value reads as 0, so callers need no null test.
float valueAt(const CharacterAttributes* record, int offset) {
    const float* v = attrib_Ptr(record, offset);
    return v ? *v : 0.0f;
}

// The attribute's keyword: the first row of the record's table at that offset.
const char* keywordAt(int offset) {
    // The type test keeps rows that hold no float, such as block markers, from matching by their
    // offset.
    for (const ParseTableRow* row = ParseCharacterAttributes; row->name; ++row)
        if (tokenTypeOf(row->type) == TOK_F32 && int(row->offset) == offset) return row->name;
    return "";
}

// The result may point into scratch, so scratch must live until the name has been used. Offset 12
// gives "DamageType[3]" unless the name list has an entry for it.
const char* rowName(int offset, char* scratch, size_t size) {
    if (offset <= 76) {
        std::snprintf(scratch, size, "DamageType[%d]", offset / 4);
        return attribnames_NameFromOffset(offset, scratch);
    }
    if (offset >= kFirstDefense && offset <= kFirstDefense + 76) {
        std::snprintf(scratch, size, "DefenseType[%d]", (offset - kFirstDefense) / 4);
        return attribnames_NameFromOffset(offset, scratch);
    }
    return attribnames_NameFromOffset(offset, keywordAt(offset));
}

char* rowStart(char* at, char* end, int offset) {
    char scratch[32];
    return append(at, end, "%s:", rowName(offset, scratch, sizeof scratch));
}

// Built on the first call and then reused; these are the values a modifier has when nothing
// changes it.
const CharacterAttributes& defaultMods() {
    static const CharacterAttributes mods = [] {
        CharacterAttributes d{};
        attrib_InitModBase(&d);
        return d;
    }();
    return mods;
}

char* writeRow(char* at, char* end, const Row& row, const Character* c,
               const CharacterAttributes* classMax) {
    const CharacterAttributes& d = defaultMods();
    const int off = row.offset;
    const float mod = valueAt(&c->attrMod, off);
    const float str = valueAt(&c->attrStrength, off);
    const float res = valueAt(&c->attrResistance, off);
    // The comparisons are exact, so even a difference that rounds away in the two printed decimals
    // makes the row appear.
    const bool changed = mod != valueAt(&d, off) || str != 1.0f || res != 0.0f;
    if (row.shown == Shown::WhenChanged && !changed) return at;

    at = rowStart(at, end, off);
    at = append(at, end, "^t110t\t");
    switch (row.cur) {
        case Cell::Current:
            // Prints the current value but colours it by the modifier, so the colour tells whether
            // something raises or lowers the attribute and not how full it is.
            at = attribText_Cell(at, end, valueAt(&c->attrCur, off), mod, valueAt(&d, off));
            break;
        case Cell::Modifier: at = attribText_Cell(at, end, mod, mod, valueAt(&d, off)); break;
        default: at = append(at, end, "%s", kDash); break;
    }
    at = append(at, end, "^t160t\t");
    if (row.max == Cell::Max) {
        const float max = valueAt(&c->attrMax, off);
        // Without class tables the maximum is its own reference.
        at = attribText_Cell(at, end, max, max, classMax ? valueAt(classMax, off) : max);
    } else {
        at = append(at, end, "%s", kDash);
    }
    at = append(at, end, "^t210t\t");
    // Strength is a multiplier with 1 as neutral, while resistance below is neutral at 0.
    at = attribText_Cell(at, end, str, str, 1.0f);
    at = append(at, end, "^t260t\t");
    at = attribText_Cell(at, end, res, res, 0.0f);
    return append(at, end, "\n");
}

}  // namespace

// Only a is printed; b and c only choose the colour. With a = 1.5, b = 2 and c = 1 the text is "^2
// 1.50^0".
char* attribText_Cell(char* at, char* end, float a, float b, float c) {
    const char* colour = b < c ? "^7" : b > c ? "^2" : "^4";
    return append(at, end, "%s%6.2f^0", colour, double(a));
}

char* character_AttribsText(char* at, char* end, const Character* c) {
    at = append(at, end, "%s", kHeader);
    // A null character still gets the header, so the output is never empty when there is room.
    if (!c) return at;
    const CharacterAttributes* classMax =
        class_LevelRecord(c->characterClass, kClassLevel_AttrMax, c->level);
    for (const Row& row : kRows) at = writeRow(at, end, row, c, classMax);
    return at;
}

char* character_StrengthsText(char* at, char* end, const CharacterAttributes* strengths,
                              const Character* c) {
    at = append(at, end, "%s", kHeader);
    if (!strengths) return at;
    const CharacterAttributes* strMax =
        c ? class_LevelRecord(c->characterClass, kClassLevel_StrengthMax, c->combatLevel) : nullptr;
    // The lambda moves the outer position forward by reference and skips strengths of exactly 1.
    auto row = [&](int off) {
        const float s = valueAt(strengths, off);
        if (s == 1.0f) return;
        const float x = strMax ? valueAt(strMax, off) : 0.0f;
        at = rowStart(at, end, off);
        at = append(at, end, "^t110t\t%s^t160t\t", kDash);
        // Passing the same number three times forces the equal colour, as the maximum has nothing
        // to be compared with here. Without a class record it shows 0.
        at = attribText_Cell(at, end, x, x, x);
        at = append(at, end, "^t210t\t");
        at = attribText_Cell(at, end, s, s, 1.0f);
        at = append(at, end, "^t260t\t%s\n", kDash);
    };
    // Steps through the set one float at a time in record order, so Absorb follows HitPoints, and
    // ends at the endurance discount. Meter lies beyond that and is added separately.
    for (int off = 0; off <= kLastEnduranceDiscount; off += 4) row(off);
    row(kMeter);
    static_assert(kInsightDiscount > kLastEnduranceDiscount, "insight discount has no row");
    return at;
}
