// The developer's attribute text: cells and their colours, which rows a character shows, the
// class references of the Max column and the strength text, names from the attribute-name
// lists, and a buffer too small for the text.
#include "character/attribtext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "character/attribnames.h"
#include "character/character.h"
#include "character/charattribs.h"
#include "character/classes.h"
#include "core/earray.h"

namespace {

constexpr char kHeader[] = "Attrib:^t110t\tCur^t160t\tMax^t210t\tStr^t260t\tRes^0\n";

std::string cell(float a, float b, float c) {
    char buf[64] = {};
    attribText_Cell(buf, buf + sizeof buf, a, b, c);
    return buf;
}

// A character whose modifiers are the defaults, strengths 1 and resistances 0; a class with
// three levels of maximum and strength-maximum tables.
class AttribText : public ::testing::Test {
protected:
    void SetUp() override {
        attrib_InitModBase(&c.attrMod);
        for (int off = 0; off <= kAttribLastOffset; off += 4) *attrib_Ptr(&c.attrStrength, off) = 1.0f;
        cls.iNumLevels = 3;
        for (int l = 0; l < 3; ++l) {
            maxes[l].fHitPoints = 100.0f * float(l + 1);
            strMax[l].fDamageType[2] = 2.0f + float(l);
        }
        cls.ppattrLevel[kClassLevel_AttrMax] = maxes;
        cls.ppattrLevel[kClassLevel_StrengthMax] = strMax;
        c.characterClass = &cls;
    }
    std::string text() {
        std::string buf(8192, '\0');
        char* end = character_AttribsText(buf.data(), buf.data() + buf.size(), &c);
        buf.resize(size_t(end - buf.data()));
        return buf;
    }
    static int rows(const std::string& t) { return int(std::count(t.begin(), t.end(), '\n')) - 1; }

    Character c{};
    CharacterClass cls{};
    CharacterAttributes maxes[3]{}, strMax[3]{};
};

TEST(AttribTextCells, ColourByComparisonAndTheNumberInSixCharacters) {
    EXPECT_EQ(cell(12.5f, 12.5f, 10.0f), "^2 12.50^0");
    EXPECT_EQ(cell(12.5f, 12.5f, 12.5f), "^4 12.50^0");
    EXPECT_EQ(cell(-3.0f, -3.0f, 0.0f), "^7 -3.00^0");
    EXPECT_EQ(cell(7.0f, 1.0f, 2.0f), "^7  7.00^0") << "a is shown, b is compared";
}

TEST_F(AttribText, AFreshCharacterShowsTheHeaderAndTheFiveAlwaysRows) {
    c.attrCur.fHitPoints = 80.0f;
    c.attrMax.fHitPoints = 100.0f;  // the class maximum at level 0
    const std::string t = text();
    ASSERT_EQ(t.rfind(kHeader, 0), 0u);
    EXPECT_EQ(rows(t), 5);
    for (const char* name : {"HitPoints:", "Absorb:", "Endurance:", "Insight:", "Rage:"})
        EXPECT_NE(t.find(std::string("\n") + name), std::string::npos) << name;
    EXPECT_NE(t.find("HitPoints:^t110t\t^4 80.00^0^t160t\t^4100.00^0^t210t\t^4  1.00^0^t260t\t^4  0.00^0\n"),
              std::string::npos)
        << t;
}

TEST_F(AttribText, ChangedRowsTheirCurColumnAndTheClassMaximumAtTheLevel) {
    c.level = 1;
    c.attrMax.fHitPoints = 150.0f;  // below the class's 200 at level 1
    c.attrCur.fHeld = 9.0f;
    c.attrMod.fHeld = 3.0f;  // modifier total shown in Cur
    c.attrResistance.fDamageType[0] = 0.25f;
    const std::string t = text();
    EXPECT_EQ(rows(t), 7) << t;
    EXPECT_NE(t.find("HitPoints:^t110t\t^4  0.00^0^t160t\t^7150.00^0"), std::string::npos) << t;
    EXPECT_NE(t.find("Held:^t110t\t^2  3.00^0"), std::string::npos) << t;
    // Damage rows have no Cur value; without loaded names they are named by number.
    EXPECT_NE(t.find("DamageType[0]:^t110t\t   -^0^t160t\t"), std::string::npos) << t;
    EXPECT_NE(t.find("^t260t\t^2  0.25^0\n"), std::string::npos);

    // Loaded names name the damage rows.
    AttribName name{"Kilnfire", "Kilnfire", nullptr};
    eaPush(&g_AttribNames.ppDamage, &name);
    EXPECT_NE(text().find("\nKilnfire:^t110t"), std::string::npos);
    EXPECT_STREQ(attribnames_NameFromOffset(2, "x"), "Kilnfire") << "rounded down";
    EXPECT_STREQ(attribnames_NameFromOffset(4, "x"), "x") << "beyond the list";
    EXPECT_STREQ(attribnames_NameFromOffset(80, "x"), "x") << "not a named group";
    eaDestroy(&g_AttribNames.ppDamage);
}

TEST_F(AttribText, TheStrengthTextComparesWithTheStrengthMaximumAtTheCombatLevel) {
    CharacterAttributes s{};
    for (int off = 0; off <= kAttribLastOffset; off += 4) *attrib_Ptr(&s, off) = 1.0f;
    s.fDamageType[2] = 1.5f;
    s.fMeter = 0.5f;
    s.fInsightDiscount = 4.0f;  // has no row
    c.level = 0;
    c.combatLevel = 2;
    std::string buf(4096, '\0');
    char* end = character_StrengthsText(buf.data(), buf.data() + buf.size(), &s, &c);
    buf.resize(size_t(end - buf.data()));
    EXPECT_EQ(buf, std::string(kHeader) +
                       "DamageType[2]:^t110t\t   -^0^t160t\t^4  4.00^0^t210t\t^2  1.50^0^t260t\t   -^0\n"
                       "Meter:^t110t\t   -^0^t160t\t^4  0.00^0^t210t\t^7  0.50^0^t260t\t   -^0\n");
}

TEST_F(AttribText, ASmallBufferIsCutAndStaysTerminated) {
    char small[24];
    std::memset(small, 'y', sizeof small);
    char* end = character_AttribsText(small, small + sizeof small, &c);
    EXPECT_LT(end, small + sizeof small);
    EXPECT_EQ(*end, '\0');
    EXPECT_EQ(std::string(small), std::string(kHeader).substr(0, sizeof small - 1));
}

}  // namespace
