// Power information text over invented powers: times, tables, sentences, all-types folding,
// mode modifiers, ticks, granted-power sections and pets, and walks that end.
#include "hud/powerinfo.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "character/attribdesc.h"
#include "core/estring.h"
#include "hud/powerrules.h"
#include "hudpackets.h"
#include "powerkit.h"
#include "support/errorcapture.h"

namespace {

using powerkit::kDef;
using powerkit::kDmg;

// Below a minute the time has two decimals. Above that the two largest units are shown and the
// rest is cut, not rounded: 86399 s is 23h 59m 59s and shows as 23h 59m, and 90061 s is 1d 1h 1m
// 1s and shows as 1d 1h.
TEST(PowerInfoTime, FormatsByRange) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {{0.0f, "0.00s"},     {59.5f, "59.50s"},    {60.0f, "1m 0s"},    {3599.0f, "59m 59s"},
                 {3600.0f, "1h 0m"},  {86399.0f, "23h 59m"}, {86400.0f, "1d 0h"}, {90061.0f, "1d 1h"}};
    for (const Case& c : cases) EXPECT_STREQ(powerInfoFormatTime(c.seconds), c.text) << c.seconds;
}

TEST(PowerInfoSections, MarkAcceptsZeroToThirtyTwo) {
    // The mask is shared by the whole process, so the test starts from zero and leaves zero
    // behind.
    powerInfoSetSectionOpenMask(0);
    // Section 32 shares bit 0 with section 0, since the mask has 32 bits. 33 and -1 are ignored,
    // so after section 5 the mask is 0x21.
    powerInfoMarkSection(32, true);
    EXPECT_EQ(powerInfoSectionOpenMask(), 1u);
    powerInfoMarkSection(5, true);
    powerInfoMarkSection(33, true);
    powerInfoMarkSection(-1, true);
    EXPECT_EQ(powerInfoSectionOpenMask(), 0x21u);
    powerInfoMarkSection(0, false);
    EXPECT_EQ(powerInfoSectionOpenMask(), 0x20u);
    powerInfoSetSectionOpenMask(0);
}

// Sentences show their parts so the tests can read them.
constexpr char kMessages[] =
    "\"Value_Type_Target\", \"[{V}|{L}|{T}]\"\r\n"
    "\"Value_Type_ForDuration_Target\", \"[{V}|{L}|{D}|{T}]\"\r\n"
    "\"ChanceForMiss_Value_Type_Target\", \"[{C}|{V}|{L}|{T}]\"\r\n"
    "\"TicksOf_Value_Type_OverTime_Target\", \"[{K}|{V}|{L}|{O}|{T}]\"\r\n"
    "\"ChanceForMiss\", \"{P}% chance\"\r\n"
    "\"TicksOf\", \"{N} ticks\"\r\n"
    "\"OverTime\", \"over {S}\"\r\n"
    "\"ForDuration\", \"for {S}\"\r\n"
    "\"DamageDirect\", \"{A} damage\"\r\n"
    "\"GenericRes\", \"{A} resistance\"\r\n"
    "\"GenericStr\", \"{A} strength\"\r\n"
    "\"GenericCur\", \"{A}\"\r\n"
    "\"PowerGrant\", \"Grants {P}\"\r\n"
    "\"OnTarget\", \"target\"\r\n"
    "\"OnSelf\", \"self\"\r\n";
// Gives the variables of the messages above and their printf formats. A placeholder used in a
// sentence needs its entry here under the same key; messages without placeholders, such as OnSelf,
// have none.
constexpr char kTypes[] =
    "\"Value_Type_Target\" {V, %s}{L, %s}{T, %s}\n"
    "\"Value_Type_ForDuration_Target\" {V, %s}{L, %s}{D, %s}{T, %s}\n"
    "\"ChanceForMiss_Value_Type_Target\" {C, %s}{V, %s}{L, %s}{T, %s}\n"
    "\"TicksOf_Value_Type_OverTime_Target\" {K, %s}{V, %s}{L, %s}{O, %s}{T, %s}\n"
    "\"ChanceForMiss\" {P, %.2f}\n"
    "\"TicksOf\" {N, %d}\n"
    "\"OverTime\" {S, %s}\n"
    "\"ForDuration\" {S, %s}\n"
    "\"DamageDirect\" {A, %s}\n"
    "\"GenericRes\" {A, %s}\n"
    "\"GenericStr\" {A, %s}\n"
    "\"GenericCur\" {A, %s}\n"
    "\"PowerGrant\" {P, %s}\n";

// Counts the places where piece starts. The search goes on one character later, so overlapping
// matches would count too.
int count(const std::string& text, const std::string& piece) {
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// Holds a class whose modifier table starts at 10, the test messages and the text buffer. Two ways
// lead to the text: build() makes the whole page with its header tables, while rows() makes the
// effect sentences alone, for exact comparisons. Both need kit.finish() to have run after the last
// power was added.
class PowerInfoText : public ::testing::Test {
protected:
    void SetUp() override {
        attribdesc_InitNames();
        powerInfoSetSectionOpenMask(0);
        cat = kit.category("Veraviri_Blast");
        set = kit.set(cat, "Spark");
        blaster = kit.playerClass("Veraviri_Blaster", {10.0f, 20.0f});
    }
    void TearDown() override {
        // The text buffer is owned by the fixture and reused by all calls within a test. The open
        // sections are shared state and are closed for the next test.
        estrDestroy(&text);
        powerInfoSetSectionOpenMask(0);
    }
    // Returns a copy, so results of several calls can be compared although they share one buffer.
    // The check for null matters because a std::string cannot be made from a null pointer.
    std::string build(const BasePower* p, int mode = 0, const float* strengths = nullptr, bool pvp = false) {
        PowerInfoRequest r;
        r.power = p;
        r.strengths = strengths;
        r.infoClass = blaster;
        r.mode = mode;
        r.pvp = pvp;
        powerInfoBuild(&text, r, 300.0f);
        return text ? text : "";
    }
    std::string rows(const BasePower* p, bool pvp = false) {
        estrClear(&text);
        // Gives the buffer an empty text first, so a power without any sentence returns an empty
        // string and not null.
        estrAppendCString(&text, "");
        powerInfoEffectRows(p, nullptr, blaster, nullptr, 0, &text, 0, nullptr, 0.0f, pvp);
        return text;
    }
    hudtest::ScopedMessages messages{kMessages, kTypes};
    powerkit::PowerKit kit;
    PowerCategory* cat = nullptr;
    BasePowerSet* set = nullptr;
    CharacterClass* blaster = nullptr;
    char* text = nullptr;
};

TEST_F(PowerInfoText, OneDamageSentenceGolden) {
    BasePower* p = kit.power(set, "Zap");
    p->fRechargeTime = 4.0f;
    p->fTimeToActivate = 1.0f;
    p->fAccuracy = 1.0f;
    kit.mod(p, kDmg(2));
    kit.finish();
    // A modifier without chance, duration or ticks gives the shortest sentence: value, type and
    // target.
    EXPECT_EQ(rows(p),
              "[<color #ff4b4b>10.00<color #aaaaaa> |AttrDamageType[2] damage|target]<br><br>");
    const std::string all = build(p);
    // Compares the first table only, up to the dividing image. Per activation it is 10 / 1 s = 10,
    // per cast 10 / (4 s recharge + 1 s activation) = 2.
    EXPECT_EQ(all.substr(0, all.find("<br><img")),
              "<br><table><tr border=0><td border=0><color #aaaaaa>PowerInfoTotalDamage</td>"
              "<td border=0><color #ff4b4b>10.00</td></tr>"
              "<tr border=0><td border=0><color #aaaaaa>PowerInfoDamagePerAct</td><td border=0><color #ff4b4b>10.00</td></tr>"
              "<tr border=0><td border=0><color #aaaaaa>PowerInfoDamagePerCast</td><td border=0><color #ff4b4b>2.00</td></tr>"
              "<tr border=0><td border=0><color #aaaaaa>PowerInfoActivationTime</td><td border=0><color #ffffff>1.00s</td></tr>"
              "<tr border=0><td border=0><color #aaaaaa>PowerInfoRechargeTime</td><td border=0><color #ffffff>4.00s</td></tr>"
              "<tr border=0><td border=0><color #aaaaaa>PowerInfoAccuracy</td><td border=0><color #ffed61> 1.00X</td></tr>"
              "</table>");
    EXPECT_NE(all.find("<br><img src=white width=300.000000 height=1><br><table><tr border=0><td border=0><color "
                       "#aaaaaa>PowerInfoPowerType</td><td border=0><color #ffffff>ClickString</td></tr>"),
              std::string::npos);
    EXPECT_NE(all.find("PowerInfoEffectArea</td><td border=0><color #ffffff>SingleTarget</td></tr>"), std::string::npos);
}

TEST_F(PowerInfoText, EightEqualDamageTypesFoldIntoOneSentence) {
    BasePower* same = kit.power(set, "Nova");
    // Types 0 to 6 and 9 are the ones that together count as all resistance.
    for (int t : {0, 1, 2, 3, 4, 5, 6, 9}) kit.mod(same, kDmg(t), kModAspect_Resistance, 0.3f);
    BasePower* odd = kit.power(set, "Ragged_Nova");
    // Only type 9 differs, 0.5 against 0.3. One unequal value is enough to stop the folding, so
    // eight sentences remain.
    for (int t : {0, 1, 2, 3, 4, 5, 6, 9}) kit.mod(odd, kDmg(t), kModAspect_Resistance, t == 9 ? 0.5f : 0.3f);
    BasePower* shield = kit.power(set, "Veil");
    // Defence needs all ten types, with an aspect of its own, to fold into its sentence.
    for (int t = 0; t < 10; ++t) kit.mod(shield, kDef(t), kModAspect_Strength, 0.1f);
    kit.finish();
    const std::string folded = rows(same);
    EXPECT_EQ(count(folded, "<br><br>"), 1) << folded;
    EXPECT_EQ(count(folded, "AllResistance resistance"), 1) << folded;
    const std::string eight = rows(odd);
    EXPECT_EQ(count(eight, "<br><br>"), 8) << eight;
    EXPECT_EQ(count(eight, "AllResistance"), 0);
    const std::string def = rows(shield);
    EXPECT_EQ(count(def, "<br><br>"), 1) << def;
    EXPECT_EQ(count(def, "AllDefense strength"), 1) << def;
}

TEST_F(PowerInfoText, ChanceZeroDroppedUnlessModeModifier) {
    BasePower* p = kit.power(set, "Twin_Shot");
    AttribModTemplate* plain = kit.mod(p, kDmg(0));
    // An ordinary modifier that can never happen says nothing to the player and is left out.
    plain->fChance = 0.0f;
    AttribModTemplate* mode = kit.mod(p, kDmg(1));
    mode->fChance = 0.0f;
    // The name is what saves this one from being dropped: it is known as a modifier of a mode. Its
    // sentence names the mode and shows a chance of 80% in place of the zero stored here.
    mode->pchName = "FireDamageDoT";
    kit.finish();
    const std::string out = rows(p);
    EXPECT_EQ(count(out, "<br><br>"), 1);
    EXPECT_NE(out.find("[80.00% chance|"), std::string::npos) << out;
    EXPECT_NE(out.find("DualPistolsFireMode"), std::string::npos);
}

TEST_F(PowerInfoText, RechargeBothModesAndNoStrengths) {
    BasePower* p = kit.power(set, "Zap");
    p->fRechargeTime = 10.0f;
    kit.mod(p, kDmg(0));
    kit.finish();
    float strengths[kAttribCount] = {};
    // Strengths are indexed by attribute, while offsetof counts bytes, so the offset is divided by
    // the four bytes of a float. Index 0 is the first damage type.
    strengths[offsetof(CharacterAttributes, fRechargeTime) / 4] = 1.0f;
    strengths[0] = 0.5f;
    const std::string both = build(p, kPowerInfoMode_Both, strengths);
    // The enhanced value comes first with the base in brackets. Recharge is divided, 10 / (1 + 1)
    // = 5, and damage multiplied, 10 * (1 + 0.5) = 15.
    EXPECT_NE(both.find("<td border=0><color #ffffff>5.00s (10.00s)</td>"), std::string::npos) << both;
    EXPECT_NE(both.find("<td border=0><color #ff4b4b>15.00 (10.00)</td>"), std::string::npos);
    const std::string enhanced = build(p, kPowerInfoMode_Enhanced, strengths);
    EXPECT_NE(enhanced.find("<color #ffffff>5.00s</td>"), std::string::npos);
    // Without strengths there is nothing to enhance, so all three modes must give the same text,
    // with no empty or repeated brackets.
    const std::string base = build(p, kPowerInfoMode_Unenhanced);
    EXPECT_EQ(build(p, kPowerInfoMode_Enhanced), base);
    EXPECT_EQ(build(p, kPowerInfoMode_Both), base);
}

TEST_F(PowerInfoText, TheSentenceKeyFollowsTheSentencesParts) {
    // After a delay every key takes its after-delay form (none of them in the store: shown as is).
    const struct {
        ModAspect aspect;
        // A chance below 1 adds the chance part, and a duration with a period the ticks part. The
        // last two cases differ only in cancelOnMiss, which moves the chance behind the ticks in
        // the key.
        float chance, duration, period;
        bool cancelOnMiss;
        const char* key;
    } cases[] = {
        {kModAspect_Absolute, 1.0f, 0, 0, false, "Value_Type_Target_AfterDelay"},
        {kModAspect_Current, 1.0f, 5, 0, false, "Value_Type_ForDuration_Target_AfterDelay"},
        {kModAspect_Absolute, 0.5f, 0, 0, false, "ChanceForMiss_Value_Type_Target_AfterDelay"},
        {kModAspect_Current, 0.5f, 5, 0, false, "ChanceForMiss_Value_Type_ForDuration_Target_AfterDelay"},
        {kModAspect_Absolute, 1.0f, 4, 1, false, "Ticksof_Value_Type_OverTime_Target_AfterDelay"},
        {kModAspect_Absolute, 0.5f, 4, 1, true, "Ticksof_ChanceForMiss2_Value_Type_OverTime_Target_AfterDelay"},
        {kModAspect_Absolute, 0.5f, 4, 1, false, "ChanceForMiss_Ticksof_Value_Type_OverTime_Target_AfterDelay"},
    };
    const char* const names[] = {"V0", "V1", "V2", "V3", "V4", "V5", "V6"};
    // A case added without a name would otherwise read past the end of names; this stops it when
    // compiling.
    static_assert(std::size(names) == std::size(cases));
    // The powers are kept until all are built, because kit.finish() has to run before the first
    // rows() call.
    std::vector<BasePower*> powers;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        BasePower* p = kit.power(set, names[i]);
        AttribModTemplate* m = kit.mod(p, kDmg(0), c.aspect);
        m->fChance = c.chance;
        m->fDuration = c.duration;
        m->fPeriod = c.period;
        m->bCancelOnMiss = c.cancelOnMiss;
        m->fDelay = 2;
        powers.push_back(p);
    }
    kit.finish();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string text = rows(powers[i]);
        // rfind with position 0 matches only at the start of the text, so this checks that the
        // sentence begins with the key.
        EXPECT_EQ(text.rfind(cases[i].key, 0), 0u) << cases[i].key << ": " << text;
    }
}

TEST_F(PowerInfoText, ZeroTimesGiveNoRateRather) {
    // No activation and no recharge: no per-cast rate; a toggle without a period: its plain cost.
    BasePower* p = kit.power(set, "Snap", kPowerType_Toggle);
    // The power has a cost but no activation, recharge or period, so each rate on the page would
    // divide by zero.
    p->fEnduranceCost = 4.0f;
    kit.mod(p, kDmg(0));
    kit.finish();
    const std::string text = build(p);
    // The two rates are left out as whole rows and not shown as zero.
    EXPECT_EQ(text.find("PowerInfoDamagePerAct"), std::string::npos);
    EXPECT_EQ(text.find("PowerInfoDamagePerCast"), std::string::npos);
    EXPECT_NE(text.find("<td border=0><color #45bdff> 4.00</td>"), std::string::npos) << text;
    // A division by zero would print as inf or nan. The search is case-sensitive, so the Info in
    // the labels does not match.
    EXPECT_EQ(text.find("inf"), std::string::npos);
    EXPECT_EQ(text.find("nan"), std::string::npos);
}

TEST_F(PowerInfoText, TicksOverTimeAndZeroPeriod) {
    BasePower* p = kit.power(set, "Burn");
    AttribModTemplate* m = kit.mod(p, kDmg(0));
    m->fDuration = 10.0f;
    m->fPeriod = 2.0f;
    kit.finish();
    // The first tick falls at the start, so a duration of 10 s with a period of 2 s gives 10 / 2 +
    // 1 = 6 ticks.
    EXPECT_EQ(rows(p), "[6 ticks|<color #ff4b4b>10.00<color #aaaaaa> |AttrDamageType[0] damage|over 10.00s|target]<br><br>");
    // The template is changed after kit.finish(), and the next rows() call has to read the new
    // period. A period of zero must not be divided by.
    m->fPeriod = 0.0f;  // one tick, then a click's duration
    EXPECT_EQ(rows(p), "[<color #ff4b4b>10.00<color #aaaaaa> |AttrDamageType[0] damage|for 10.00s|target]<br><br>");
}

TEST_F(PowerInfoText, StealthRadiusByPvpAndSkippedModifiers) {
    BasePower* p = kit.power(set, "Shroud", kPowerType_Toggle);
    // The power carries one stealth radius against critters and one against players. The pvp
    // argument picks which of the two is shown, so each text has one sentence.
    AttribModTemplate* critters = kit.mod(p, offsetof(CharacterAttributes, fStealthRadius), kModAspect_Current, 1.0f);
    critters->eTarget = kModTarget_Caster;
    AttribModTemplate* players =
        kit.mod(p, offsetof(CharacterAttributes, fStealthRadiusPlayer), kModAspect_Current, 2.0f);
    players->eTarget = kModTarget_Caster;
    // This modifier and the two after it, a skill magnitude and a mode switch, have no sentence in
    // either setting. The counts of one below prove it.
    kit.mod(p, offsetof(CharacterAttributes, fNullBool), kModAspect_Current, 1.0f);
    AttribModTemplate* skill = kit.mod(p, kDmg(0));
    skill->eType = kModType_SkillMagnitude;
    kit.mod(p, kSpecialAttrib_SetMode);
    kit.finish();
    const std::string pve = rows(p, false);
    const std::string pvp = rows(p, true);
    EXPECT_EQ(count(pve, "<br><br>"), 1) << pve;
    EXPECT_NE(pve.find("AttrStealthRadius|self"), std::string::npos) << pve;
    EXPECT_EQ(count(pvp, "<br><br>"), 1) << pvp;
    EXPECT_NE(pvp.find("AttrStealthRadiusPlayer|self"), std::string::npos) << pvp;
}

TEST_F(PowerInfoText, GrantedSectionsOpenCloseAndHidden) {
    BasePower* p = kit.power(set, "Call");
    // Three grants are listed, but only one can be shown: the first power is hidden, and the third
    // does not exist. The visible one must still get section number 0.
    AttribModTemplate* hiddenGrant = kit.mod(p, kSpecialAttrib_GrantPower);
    hiddenGrant->pchReward = "Veraviri_Blast.Spark.Secret";
    AttribModTemplate* grant = kit.mod(p, kSpecialAttrib_GrantPower);
    grant->pchReward = "Veraviri_Blast.Spark.Gift";
    AttribModTemplate* missing = kit.mod(p, kSpecialAttrib_GrantPower);
    missing->pchReward = "Veraviri_Blast.Spark.Nowhere";
    BasePower* secret = kit.power(set, "Secret");
    secret->eShowInInventory = kShowPowerSetting_Never;
    BasePower* gift = kit.power(set, "Gift");
    kit.mod(gift, kDmg(0));
    // The gift grants itself again: the open section must end.
    AttribModTemplate* again = kit.mod(gift, kSpecialAttrib_GrantPower);
    again->pchReward = "Veraviri_Blast.Spark.Gift";
    kit.finish();
    // Has to exist before the first rows() call, since that call reports the power that cannot be
    // found.
    vtrtest::ErrorCapture errors;
    const std::string closed = rows(p);
    // A closed section is only its link, with a plus sign and the command that opens section 0.
    // None of the gift's own effects may appear.
    EXPECT_EQ(closed,
              "<linkhoverbg #55555555><linkhover #a7ff6c><link #52ff7d><a href='cmd:markPowOpen 0'>+Grants Gift</a><br>"
              "</linkhover></linkhoverbg></linkbg></link>");
    EXPECT_TRUE(errors.saw("Power full name not found: <Veraviri_Blast.Spark.Nowhere>"));
    // Does what the link's command stands for; the next build then shows the section with a minus
    // sign and the closing command.
    powerInfoMarkSection(0, true);
    const std::string open = build(p);
    EXPECT_NE(open.find("<a href='cmd:markPowClosed 0'>-Grants Gift</a><br></linkhover></linkhoverbg></linkbg></link>"
                        "<scale .8f><table border=5><tr><td><table>"),
              std::string::npos)
        << open;
    EXPECT_NE(open.find("AttrDamageType[0] damage"), std::string::npos);
    // The gift grants itself, yet only one inner table is opened: the section does not nest in
    // itself.
    EXPECT_EQ(count(open, "</td></tr></table></scale>"), 1);
    powerInfoMarkSection(0, false);
    EXPECT_EQ(build(p).find("markPowClosed"), std::string::npos);
}

TEST_F(PowerInfoText, PetSectionsAndPseudoPets) {
    PowerCategory* pets = kit.category("Pets");
    BasePowerSet* wisp = kit.set(pets, "Wisp_Powers");
    BasePowerSet* guard = kit.set(pets, "Guard_Powers");
    kit.playerClass("Class_Wisp", {4.0f}, true);
    BasePower* summon = kit.power(set, "Summon");
    AttribModTemplate* pseudo = kit.mod(summon, kSpecialAttrib_EntCreate);
    pseudo->pchEntityDef = "Veraviri_Wisp";
    // The lifetime of the summoned entity sets how long its power pulses.
    pseudo->fDuration = 10.0f;
    AttribModTemplate* pet = kit.mod(summon, kSpecialAttrib_EntCreate);
    pet->pchEntityDef = "Veraviri_Guard";
    pet->fDuration = 60.0f;
    BasePower* pulse = kit.power(wisp, "Pulse", kPowerType_Auto);
    // One pulse every 2 s over a life of 10 s, counting the one at the start, makes the six ticks
    // expected below.
    pulse->fActivatePeriod = 2.0f;
    kit.mod(pulse, kDmg(0));
    BasePower* punch = kit.power(guard, "Punch");
    kit.mod(punch, kDmg(1));
    // The guard summons another guard: the walk of sections must end.
    AttribModTemplate* more = kit.mod(punch, kSpecialAttrib_EntCreate);
    more->pchEntityDef = "Veraviri_Guard";
    VillainDef* w = kit.villain("Veraviri_Wisp", "Class_Wisp");
    // The star gives the wisp every power of the set, while the guard below gets one by name. The
    // guard also has a display name, which the pet's heading uses.
    kit.villainPower(w, "Pets", "Wisp_Powers", "*");
    VillainDef* g = kit.villain("Veraviri_Guard", "Class_Wisp", "Stone Guard");
    kit.villainPower(g, "Pets", "Guard_Powers", "Punch");
    kit.finish();
    const std::string out = build(summon);
    // The wisp's pulses count as the caster's: 6 ticks over its 10 s life.
    EXPECT_NE(out.find("[6 ticks|<color #ff4b4b>4.00<color #aaaaaa> |AttrDamageType[0] damage|over 10.00s|target]"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("<br><color #ffffff>CreatesPet Stone Guardfor 1m 0s<br><color #aaaaaa>BaseHitpoints: <color "
                       "#ffffff>0.00<br>"),
              std::string::npos)
        << out;
    // The guard's power is section 0, so the wisp, shown as plain sentences, used up no section
    // number.
    EXPECT_NE(out.find("cmd:markPowOpen 0'>+Punch</a>"), std::string::npos);
    // Opening it must show the punch's damage and still return, in spite of the guard's own
    // summon.
    powerInfoMarkSection(0, true);
    const std::string open = build(summon);
    EXPECT_NE(open.find("cmd:markPowClosed 0'>-Punch</a>"), std::string::npos) << open;
    EXPECT_NE(open.find("AttrDamageType[1] damage"), std::string::npos);
}

}  // namespace
