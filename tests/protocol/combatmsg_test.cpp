// Combat lines: the forms, the roll thresholds, the pet's wrapping and unknown powers.
#include "protocol/combatmsg.h"

#include "gamecmdtest.h"

#include <gtest/gtest.h>

#include <string>

using namespace gctest;
using namespace gcw;

class Combat : public GameCmdTest {
protected:
    void SetUp() override {
        GameCmdTest::SetUp();
        rec().playerName = "Roreduzaro";
        // The first text gives each message its wording and the second declares the type of each
        // placeholder. The "%.0f" entries are why chances and rolls appear as whole numbers.
        useMessages(
            "\"Zap\", \"Zap\"\r\n"
            "\"ZapHitsYou\", \"{PlayerSource} zaps {PlayerDest} with {PowerName} for {Damage}\"\r\n"
            "\"YouZap\", \"{PlayerSource} zaps {PlayerDest} with {PowerName} for {Damage}\"\r\n"
            "\"PlayerPowerHit\", \"HIT {Target} {Power} {Chance} {Roll}\"\r\n"
            "\"PlayerPowerMiss\", \"MISS {Target} {Power} {Chance} {Roll}\"\r\n"
            "\"EnemyPowerHit\", \"ENEMY HIT {Target} {Power} {Chance} {Roll}\"\r\n"
            "\"PlayerAutoHit\", \"AUTO {Target} {Power}\"\r\n"
            "\"PlayerForceHit\", \"FORCE {Target} {Power}\"\r\n"
            "\"PetCombatMsg\", \"[{Pet}]\"\r\n",
            "\"PlayerPowerHit\" {Target, %s}{Power, %r}{Chance, %.0f}{Roll, %.0f}\n"
            "\"PlayerPowerMiss\" {Target, %s}{Power, %r}{Chance, %.0f}{Roll, %.0f}\n"
            "\"EnemyPowerHit\" {Target, %s}{Power, %r}{Chance, %.0f}{Roll, %.0f}\n"
            "\"PlayerAutoHit\" {Target, %s}{Power, %r}\n"
            "\"PlayerForceHit\" {Target, %s}{Power, %r}\n"
            "\"PetCombatMsg\" {Pet, %s}{Line, %s}\n");
        // Power 42 has texts of its own, and its templates are keyed by power and index. Template
        // 1 has usable lines, while template 2 exists with empty ones, which is a different case
        // from an index that is not there at all.
        game().powers[42] = PowerCombatTexts{"Zap", "YouZap", "ZapHitsYou"};
        game().templates[{42, 1}] = PowerCombatTexts{nullptr, "YouZap", "ZapHitsYou"};
        game().templates[{42, 2}] = PowerCombatTexts{nullptr, "", ""};
    }
    // Calling back() on an empty list is undefined, so no chat yields an empty string, which
    // simply fails the comparison.
    static std::string line() { return rec().chat.empty() ? "" : rec().chat.back(); }
};

TEST_F(Combat, EffectsAndPowersNameBothSides) {
    // The third argument says whether the player is the victim. With 1 the gnarl is the source and
    // the player the target; with 0 they change places. The leading 3 is the channel.
    runOk({combat(3, kCombatFormEffect, 1, 42, 1, "a gnarl", 12.5f, 0)});
    EXPECT_EQ(line(), "3:a gnarl zaps Roreduzaro with Zap for 12.5");
    runOk({combat(4, kCombatFormEffect, 0, 42, 1, "a gnarl", 7, 0)});
    EXPECT_EQ(line(), "4:Roreduzaro zaps a gnarl with Zap for 7");
    // The power's own line carries no damage.
    runOk({combat(3, kCombatFormPower, 0, 42, 9, "a gnarl", 7, 0)});
    EXPECT_EQ(line(), "3:Roreduzaro zaps a gnarl with Zap for 0");
}

TEST_F(Combat, TheRollPicksTheLine) {
    struct Case {
        float chance, roll;
        int victim;
        std::string line;
    };
    // Chance and roll are fractions shown as percentages, so 0.75 and 0.5 print as 75 and 50. Up
    // to and including 1.5 a roll hits only when it is below the chance. Above that, up to and
    // including 2.5, it is automatic, and 3.0 is forced; in both, the chance no longer matters, as
    // the rows with 0.1 and 0.0 show.
    const Case cases[] = {
        {0.75f, 0.5f, 0, "HIT a gnarl Zap 75 50"},
        {0.75f, 0.75f, 0, "MISS a gnarl Zap 75 75"},  // a roll equal to the chance misses
        {0.75f, 1.5f, 0, "MISS a gnarl Zap 75 150"},  // exactly 1.5 is tested against the chance
        {0.1f, 1.6f, 0, "AUTO a gnarl Zap"},
        {0.1f, 2.5f, 0, "AUTO a gnarl Zap"},          // exactly 2.5 is an automatic hit
        {0.0f, 3.0f, 0, "FORCE a gnarl Zap"},
        {0.75f, 0.5f, 1, "ENEMY HIT a gnarl Zap 75 50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        runOk({combat(3, kCombatFormToHit, uint32_t(c.victim), 42, 0, "a gnarl", c.chance, c.roll)});
        EXPECT_EQ(line(), "3:" + c.line);
    }
}

TEST_F(Combat, APetsLineIsWrapped) {
    const std::string pet = "Tobbelin";
    // The pet's name does two jobs: it takes the player's place as the target and it fills the
    // bracketed prefix.
    runOk({combat(3, kCombatFormEffect, 1, 42, 1, "a gnarl", 2, 0, &pet)});
    EXPECT_EQ(line(), "3:[Tobbelin] a gnarl zaps Tobbelin with Zap for 2");
}

TEST_F(Combat, NothingIsShownWithoutATextOrADefinition) {
    // A template without a text, an unknown power, an index past the templates, an unknown
    // form: each message is read whole and shows nothing.
    runOk({combat(3, kCombatFormEffect, 0, 42, 2, "a gnarl", 2, 0), combat(3, kCombatFormPower, 0, 77, 0, "x", 0, 0),
           combat(3, kCombatFormEffect, 0, 42, 30, "x", 0, 0), combat(3, 7, 0, 42, 0, "x", 0, 0)});
    // The four messages travel in one run, so one that was dropped before all its fields were read
    // would throw off those behind it.
    EXPECT_TRUE(rec().chat.empty());
    EXPECT_TRUE(maptest::saw(rec().logs, "Combat message of unknown power 77 (template 0) dropped"));
    // Power 42 itself is known; a missing template is logged in the same words, and the index
    // tells the two cases apart.
    EXPECT_TRUE(maptest::saw(rec().logs, "Combat message of unknown power 42 (template 30) dropped"));
}

TEST_F(Combat, FormattingLeavesTheBufferForAnEmptyKey) {
    char buffer[32] = "untouched";
    // Nothing is written for an empty or null key, not even a terminator, so a caller has to give
    // the buffer valid contents beforehand.
    combatMessageFormat(buffer, sizeof buffer, "", "a", "Zap", 1, "b");
    combatMessageFormat(buffer, sizeof buffer, nullptr, "a", "Zap", 1, "b");
    EXPECT_STREQ(buffer, "untouched");
}
