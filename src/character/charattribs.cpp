// The attribute record's parse table, the default modifier record and access by offset.
#include "character/charattribs.h"

#include "textparser/textparser.h"

// Ties names to places in CharacterAttributes, so that text can name an attribute and code can
// reach one by its byte offset. The table pairs each name with an offsetof value, which follows
// the struct when fields move, and the attrib_Ptr overloads turn such an offset back into a float
// pointer within a given record. A row flagged REDUNDANTNAME is a second name for the field of the
// row just above it: "Stun" and "Stunned" both lead to fStunned. Apart from the table, a constant
// record built at compile time supplies the starting values that attrib_InitModBase copies out.
// Nothing here changes after compilation, so the functions need no set-up call.
const ParseTableRow ParseCharacterAttributes[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"DamageType00", TOK_F32, offsetof(CharacterAttributes, fDamageType[0]), 0, nullptr, 0},
    {"DamageType01", TOK_F32, offsetof(CharacterAttributes, fDamageType[1]), 0, nullptr, 0},
    {"DamageType02", TOK_F32, offsetof(CharacterAttributes, fDamageType[2]), 0, nullptr, 0},
    {"DamageType03", TOK_F32, offsetof(CharacterAttributes, fDamageType[3]), 0, nullptr, 0},
    {"DamageType04", TOK_F32, offsetof(CharacterAttributes, fDamageType[4]), 0, nullptr, 0},
    {"DamageType05", TOK_F32, offsetof(CharacterAttributes, fDamageType[5]), 0, nullptr, 0},
    {"DamageType06", TOK_F32, offsetof(CharacterAttributes, fDamageType[6]), 0, nullptr, 0},
    {"DamageType07", TOK_F32, offsetof(CharacterAttributes, fDamageType[7]), 0, nullptr, 0},
    {"DamageType08", TOK_F32, offsetof(CharacterAttributes, fDamageType[8]), 0, nullptr, 0},
    {"DamageType09", TOK_F32, offsetof(CharacterAttributes, fDamageType[9]), 0, nullptr, 0},
    {"DamageType10", TOK_F32, offsetof(CharacterAttributes, fDamageType[10]), 0, nullptr, 0},
    {"DamageType11", TOK_F32, offsetof(CharacterAttributes, fDamageType[11]), 0, nullptr, 0},
    {"DamageType12", TOK_F32, offsetof(CharacterAttributes, fDamageType[12]), 0, nullptr, 0},
    {"DamageType13", TOK_F32, offsetof(CharacterAttributes, fDamageType[13]), 0, nullptr, 0},
    {"DamageType14", TOK_F32, offsetof(CharacterAttributes, fDamageType[14]), 0, nullptr, 0},
    {"DamageType15", TOK_F32, offsetof(CharacterAttributes, fDamageType[15]), 0, nullptr, 0},
    {"DamageType16", TOK_F32, offsetof(CharacterAttributes, fDamageType[16]), 0, nullptr, 0},
    {"DamageType17", TOK_F32, offsetof(CharacterAttributes, fDamageType[17]), 0, nullptr, 0},
    {"DamageType18", TOK_F32, offsetof(CharacterAttributes, fDamageType[18]), 0, nullptr, 0},
    {"DamageType19", TOK_F32, offsetof(CharacterAttributes, fDamageType[19]), 0, nullptr, 0},
    {"HitPoints", TOK_F32, offsetof(CharacterAttributes, fHitPoints), 0, nullptr, 0},
    {"Absorb", TOK_F32, offsetof(CharacterAttributes, fAbsorb), 0, nullptr, 0},
    {"Endurance", TOK_F32, offsetof(CharacterAttributes, fEndurance), 0, nullptr, 0},
    {"Insight", TOK_F32, offsetof(CharacterAttributes, fInsight), 0, nullptr, 0},
    {"Idea", TOK_F32 | REDUNDANTNAME, offsetof(CharacterAttributes, fInsight), 0, nullptr, 0},
    {"Rage", TOK_F32, offsetof(CharacterAttributes, fRage), 0, nullptr, 0},
    {"ToHit", TOK_F32, offsetof(CharacterAttributes, fToHit), 0, nullptr, 0},
    {"DefenseType00", TOK_F32, offsetof(CharacterAttributes, fDefenseType[0]), 0, nullptr, 0},
    {"DefenseType01", TOK_F32, offsetof(CharacterAttributes, fDefenseType[1]), 0, nullptr, 0},
    {"DefenseType02", TOK_F32, offsetof(CharacterAttributes, fDefenseType[2]), 0, nullptr, 0},
    {"DefenseType03", TOK_F32, offsetof(CharacterAttributes, fDefenseType[3]), 0, nullptr, 0},
    {"DefenseType04", TOK_F32, offsetof(CharacterAttributes, fDefenseType[4]), 0, nullptr, 0},
    {"DefenseType05", TOK_F32, offsetof(CharacterAttributes, fDefenseType[5]), 0, nullptr, 0},
    {"DefenseType06", TOK_F32, offsetof(CharacterAttributes, fDefenseType[6]), 0, nullptr, 0},
    {"DefenseType07", TOK_F32, offsetof(CharacterAttributes, fDefenseType[7]), 0, nullptr, 0},
    {"DefenseType08", TOK_F32, offsetof(CharacterAttributes, fDefenseType[8]), 0, nullptr, 0},
    {"DefenseType09", TOK_F32, offsetof(CharacterAttributes, fDefenseType[9]), 0, nullptr, 0},
    {"DefenseType10", TOK_F32, offsetof(CharacterAttributes, fDefenseType[10]), 0, nullptr, 0},
    {"DefenseType11", TOK_F32, offsetof(CharacterAttributes, fDefenseType[11]), 0, nullptr, 0},
    {"DefenseType12", TOK_F32, offsetof(CharacterAttributes, fDefenseType[12]), 0, nullptr, 0},
    {"DefenseType13", TOK_F32, offsetof(CharacterAttributes, fDefenseType[13]), 0, nullptr, 0},
    {"DefenseType14", TOK_F32, offsetof(CharacterAttributes, fDefenseType[14]), 0, nullptr, 0},
    {"DefenseType15", TOK_F32, offsetof(CharacterAttributes, fDefenseType[15]), 0, nullptr, 0},
    {"DefenseType16", TOK_F32, offsetof(CharacterAttributes, fDefenseType[16]), 0, nullptr, 0},
    {"DefenseType17", TOK_F32, offsetof(CharacterAttributes, fDefenseType[17]), 0, nullptr, 0},
    {"DefenseType18", TOK_F32, offsetof(CharacterAttributes, fDefenseType[18]), 0, nullptr, 0},
    {"DefenseType19", TOK_F32, offsetof(CharacterAttributes, fDefenseType[19]), 0, nullptr, 0},
    {"Defense", TOK_F32, offsetof(CharacterAttributes, fDefense), 0, nullptr, 0},
    {"SpeedRunning", TOK_F32, offsetof(CharacterAttributes, fSpeedRunning), 0, nullptr, 0},
    {"RunSpeed", TOK_F32 | REDUNDANTNAME, offsetof(CharacterAttributes, fSpeedRunning), 0, nullptr, 0},
    {"SpeedFlying", TOK_F32, offsetof(CharacterAttributes, fSpeedFlying), 0, nullptr, 0},
    {"FlySpeed", TOK_F32 | REDUNDANTNAME, offsetof(CharacterAttributes, fSpeedFlying), 0, nullptr, 0},
    {"SpeedSwimming", TOK_F32, offsetof(CharacterAttributes, fSpeedSwimming), 0, nullptr, 0},
    {"SpeedJumping", TOK_F32, offsetof(CharacterAttributes, fSpeedJumping), 0, nullptr, 0},
    {"JumpHeight", TOK_F32, offsetof(CharacterAttributes, fJumpHeight), 0, nullptr, 0},
    {"MovementControl", TOK_F32, offsetof(CharacterAttributes, fMovementControl), 0, nullptr, 0},
    {"MovementFriction", TOK_F32, offsetof(CharacterAttributes, fMovementFriction), 0, nullptr, 0},
    {"Stealth", TOK_F32, offsetof(CharacterAttributes, fStealth), 0, nullptr, 0},
    {"StealthRadius", TOK_F32, offsetof(CharacterAttributes, fStealthRadius), 0, nullptr, 0},
    {"StealthRadiusPlayer", TOK_F32, offsetof(CharacterAttributes, fStealthRadiusPlayer), 0, nullptr, 0},
    {"PerceptionRadius", TOK_F32, offsetof(CharacterAttributes, fPerceptionRadius), 0, nullptr, 0},
    {"Regeneration", TOK_F32, offsetof(CharacterAttributes, fRegeneration), 0, nullptr, 0},
    {"Recovery", TOK_F32, offsetof(CharacterAttributes, fRecovery), 0, nullptr, 0},
    {"InsightRecovery", TOK_F32, offsetof(CharacterAttributes, fInsightRecovery), 0, nullptr, 0},
    {"ThreatLevel", TOK_F32, offsetof(CharacterAttributes, fThreatLevel), 0, nullptr, 0},
    {"Taunt", TOK_F32, offsetof(CharacterAttributes, fTaunt), 0, nullptr, 0},
    {"Placate", TOK_F32, offsetof(CharacterAttributes, fPlacate), 0, nullptr, 0},
    {"Confused", TOK_F32, offsetof(CharacterAttributes, fConfused), 0, nullptr, 0},
    {"Confuse", TOK_F32 | REDUNDANTNAME, offsetof(CharacterAttributes, fConfused), 0, nullptr, 0},
    {"Afraid", TOK_F32, offsetof(CharacterAttributes, fAfraid), 0, nullptr, 0},
    {"Terrorized", TOK_F32, offsetof(CharacterAttributes, fTerrorized), 0, nullptr, 0},
    {"Terrorize", TOK_F32 | REDUNDANTNAME, offsetof(CharacterAttributes, fTerrorized), 0, nullptr, 0},
    {"Held", TOK_F32, offsetof(CharacterAttributes, fHeld), 0, nullptr, 0},
    {"Immobilized", TOK_F32, offsetof(CharacterAttributes, fImmobilized), 0, nullptr, 0},
    {"Immobilize", TOK_F32 | REDUNDANTNAME, offsetof(CharacterAttributes, fImmobilized), 0, nullptr, 0},
    {"Stunned", TOK_F32, offsetof(CharacterAttributes, fStunned), 0, nullptr, 0},
    {"Stun", TOK_F32 | REDUNDANTNAME, offsetof(CharacterAttributes, fStunned), 0, nullptr, 0},
    {"Sleep", TOK_F32, offsetof(CharacterAttributes, fSleep), 0, nullptr, 0},
    {"Fly", TOK_F32, offsetof(CharacterAttributes, fFly), 0, nullptr, 0},
    {"Jumppack", TOK_F32, offsetof(CharacterAttributes, fJumppack), 0, nullptr, 0},
    {"Teleport", TOK_F32, offsetof(CharacterAttributes, fTeleport), 0, nullptr, 0},
    {"Untouchable", TOK_F32, offsetof(CharacterAttributes, fUntouchable), 0, nullptr, 0},
    {"Intangible", TOK_F32, offsetof(CharacterAttributes, fIntangible), 0, nullptr, 0},
    {"OnlyAffectsSelf", TOK_F32, offsetof(CharacterAttributes, fOnlyAffectsSelf), 0, nullptr, 0},
    {"ExperienceGain", TOK_F32, offsetof(CharacterAttributes, fExperienceGain), 0, nullptr, 0},
    {"InfluenceGain", TOK_F32, offsetof(CharacterAttributes, fInfluenceGain), 0, nullptr, 0},
    {"PrestigeGain", TOK_F32, offsetof(CharacterAttributes, fPrestigeGain), 0, nullptr, 0},
    {"NullBool", TOK_F32, offsetof(CharacterAttributes, fNullBool), 0, nullptr, 0},
    {"Evade", TOK_F32 | REDUNDANTNAME, offsetof(CharacterAttributes, fNullBool), 0, nullptr, 0},
    {"Knockup", TOK_F32, offsetof(CharacterAttributes, fKnockup), 0, nullptr, 0},
    {"Knockback", TOK_F32, offsetof(CharacterAttributes, fKnockback), 0, nullptr, 0},
    {"Repel", TOK_F32, offsetof(CharacterAttributes, fRepel), 0, nullptr, 0},
    {"Accuracy", TOK_F32, offsetof(CharacterAttributes, fAccuracy), 0, nullptr, 0},
    {"Radius", TOK_F32, offsetof(CharacterAttributes, fRadius), 0, nullptr, 0},
    {"Arc", TOK_F32, offsetof(CharacterAttributes, fArc), 0, nullptr, 0},
    {"Range", TOK_F32, offsetof(CharacterAttributes, fRange), 0, nullptr, 0},
    {"TimeToActivate", TOK_F32, offsetof(CharacterAttributes, fTimeToActivate), 0, nullptr, 0},
    {"RechargeTime", TOK_F32, offsetof(CharacterAttributes, fRechargeTime), 0, nullptr, 0},
    {"InterruptTime", TOK_F32, offsetof(CharacterAttributes, fInterruptTime), 0, nullptr, 0},
    {"EnduranceDiscount", TOK_F32, offsetof(CharacterAttributes, fEnduranceDiscount), 0, nullptr, 0},
    {"InsightDiscount", TOK_F32, offsetof(CharacterAttributes, fInsightDiscount), 0, nullptr, 0},
    {"Meter", TOK_F32, offsetof(CharacterAttributes, fMeter), 0, nullptr, 0},
    {"Elusivity00", TOK_F32, offsetof(CharacterAttributes, fElusivity[0]), 0, nullptr, 0},
    {"Elusivity01", TOK_F32, offsetof(CharacterAttributes, fElusivity[1]), 0, nullptr, 0},
    {"Elusivity02", TOK_F32, offsetof(CharacterAttributes, fElusivity[2]), 0, nullptr, 0},
    {"Elusivity03", TOK_F32, offsetof(CharacterAttributes, fElusivity[3]), 0, nullptr, 0},
    {"Elusivity04", TOK_F32, offsetof(CharacterAttributes, fElusivity[4]), 0, nullptr, 0},
    {"Elusivity05", TOK_F32, offsetof(CharacterAttributes, fElusivity[5]), 0, nullptr, 0},
    {"Elusivity06", TOK_F32, offsetof(CharacterAttributes, fElusivity[6]), 0, nullptr, 0},
    {"Elusivity07", TOK_F32, offsetof(CharacterAttributes, fElusivity[7]), 0, nullptr, 0},
    {"Elusivity08", TOK_F32, offsetof(CharacterAttributes, fElusivity[8]), 0, nullptr, 0},
    {"Elusivity09", TOK_F32, offsetof(CharacterAttributes, fElusivity[9]), 0, nullptr, 0},
    {"Elusivity10", TOK_F32, offsetof(CharacterAttributes, fElusivity[10]), 0, nullptr, 0},
    {"Elusivity11", TOK_F32, offsetof(CharacterAttributes, fElusivity[11]), 0, nullptr, 0},
    {"Elusivity12", TOK_F32, offsetof(CharacterAttributes, fElusivity[12]), 0, nullptr, 0},
    {"Elusivity13", TOK_F32, offsetof(CharacterAttributes, fElusivity[13]), 0, nullptr, 0},
    {"Elusivity14", TOK_F32, offsetof(CharacterAttributes, fElusivity[14]), 0, nullptr, 0},
    {"Elusivity15", TOK_F32, offsetof(CharacterAttributes, fElusivity[15]), 0, nullptr, 0},
    {"Elusivity16", TOK_F32, offsetof(CharacterAttributes, fElusivity[16]), 0, nullptr, 0},
    {"Elusivity17", TOK_F32, offsetof(CharacterAttributes, fElusivity[17]), 0, nullptr, 0},
    {"Elusivity18", TOK_F32, offsetof(CharacterAttributes, fElusivity[18]), 0, nullptr, 0},
    {"Elusivity19", TOK_F32, offsetof(CharacterAttributes, fElusivity[19]), 0, nullptr, 0},
    {"ElusivityBase", TOK_F32, offsetof(CharacterAttributes, fElusivityBase), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

namespace {

// Builds the record in two steps: everything starts at zero, then the fields listed below are
// raised to 1. A field added to CharacterAttributes therefore starts at 0 here until it is named
// in this function. Being constexpr, it can run in the compiler, which is what the constant below
// relies on.
constexpr CharacterAttributes makeModBase() {
    // The empty braces zero every field. They carry the value of all the fields not assigned
    // below, such as fDamageType, fHitPoints, fDefenseType, fStealth and fHeld, so dropping them
    // would leave those fields without a value.
    CharacterAttributes a{};
    // The four speeds start at 1, while the movement modes fFly, fJumppack and fTeleport keep
    // their 0.
    a.fSpeedRunning = a.fSpeedFlying = a.fSpeedSwimming = a.fSpeedJumping = 1.0f;
    a.fJumpHeight = a.fMovementControl = a.fMovementFriction = 1.0f;
    // The rates fRegeneration, fRecovery and fInsightRecovery get 1, but the amounts beside them,
    // fHitPoints, fEndurance and fInsight, stay 0. In the same way fPerceptionRadius gets 1 and
    // the three stealth fields do not.
    a.fPerceptionRadius = a.fRegeneration = a.fRecovery = a.fInsightRecovery = 1.0f;
    // These two differ from their neighbours in the table: fThreatLevel before them and the states
    // after them, from fConfused to fSleep, stay 0.
    a.fTaunt = a.fPlacate = 1.0f;
    // fAccuracy is 1 but fToHit stays 0, so the two cannot be treated alike by code that starts
    // from this record.
    a.fAccuracy = a.fRadius = a.fArc = a.fRange = 1.0f;
    a.fTimeToActivate = a.fRechargeTime = a.fInterruptTime = 1.0f;
    // fMeter, which follows these two in the table, is left at 0.
    a.fEnduranceDiscount = a.fInsightDiscount = 1.0f;
    // The loop variable has to be a reference: with a plain float the loop would set copies and
    // leave the array at zero. Going over the array itself also keeps the loop right if its length
    // changes. The arrays fDamageType and fDefenseType get no such loop and stay 0 in each
    // element.
    for (float& e : a.fElusivity) e = 1.0f;
    // A field of its own outside the array, so the loop above does not reach it. Its counterpart
    // fDefense stays 0.
    a.fElusivityBase = 1.0f;
    return a;
}

// Declared constexpr, so the values are worked out during compilation and no start-up code runs
// for them. Static initialisers in other source files can therefore call attrib_InitModBase at any
// point and still get the finished record.
constexpr CharacterAttributes kModBase = makeModBase();

}  // namespace

// Overwrites the whole record, so it must come before any changes the caller wants to keep; values
// already in it are lost, including those of fields whose default is 0. The caller gets its own
// copy and may change it freely without affecting later calls. A null pointer is ignored.
void attrib_InitModBase(CharacterAttributes* out) {
    if (out) *out = kModBase;
}

// Takes a distance in bytes from the start of the record, as offsetof gives it, not a position in
// the table or a count of floats. The result points into the caller's record, so writing through
// it changes that record, and it must not be used once the record is gone.
float* attrib_Ptr(CharacterAttributes* attribs, int offset) {
    // Null comes back for a missing record as well as for an offset that attrib_IsStoredOffset
    // turns down, so callers must test the result before reading it and cannot tell the two cases
    // apart. The record has to be tested here because a null pointer plus an offset would no
    // longer look null to the caller.
    if (!attribs || !attrib_IsStoredOffset(offset)) return nullptr;
    // The cast to char* makes the addition count bytes. With 4-byte floats, an offset 12 greater
    // than that of fDamageType[0] lands on fDamageType[3]; added to a float* instead, those 12
    // would move 48 bytes and reach the wrong field.
    return reinterpret_cast<float*>(reinterpret_cast<char*>(attribs) + offset);
}

// Read-only form for callers that hold a const record. It applies the same tests and gives null in
// the same cases, and its const result keeps the caller from writing to the record.
const float* attrib_Ptr(const CharacterAttributes* attribs, int offset) {
    // Removing const is what selects the other overload; without the cast this call would resolve
    // to this same function and recurse without end. The record is not written on the way, and
    // const is restored by the return type.
    return attrib_Ptr(const_cast<CharacterAttributes*>(attribs), offset);
}
