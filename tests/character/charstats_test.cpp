// The character statistics tables over struct differences: the changed fields travel, the
// attribute sets nested in the own player's statistics among them, and a field last set by a
// newer packet keeps its value.
#include "character/charstats.h"

#include <gtest/gtest.h>

#include "character/character.h"
#include "net/packet.h"
#include "support/packetcopy.h"
#include "textparser/structnet.h"

namespace {

// Writes the difference from before to after as packet id, and reads it into into.
void sendInto(const ParseTableRow* table, const Character& before, const Character& after, uint32_t id,
              Character* into, ParseRecvSlot** ids) {
    Packet* w = pktCreate(__FILE__, __LINE__);
    ParserSendStruct(w, table, &before, &after, false, false, true);
    pktSendBits(w, 8, 0xA5);
    Packet* r = vtrtest::receivedCopy(w);
    r->id = id;
    ParserRecvStruct(table, r, into, ids);
    EXPECT_EQ(pktGetBits(r, 8), 0xA5u) << "the record ends where it was written to end";
    pktFree(r);
    pktFree(w);
}

TEST(CharacterStats, OnlyWhatChangedTravelsAndANewerFieldStays) {
    static Character before{}, after{}, shown{};
    after.level = 21;
    after.attrCur.fHitPoints = 812.25f;
    after.attrMax.fEndurance = 100.0f;
    after.experience = 777;  // not a field of another entity's statistics
    ParseRecvSlot* ids = nullptr;
    sendInto(ParseCharacterStats, before, after, 9, &shown, &ids);
    EXPECT_EQ(shown.level, 21);
    EXPECT_FLOAT_EQ(shown.attrCur.fHitPoints, 812.25f);
    EXPECT_FLOAT_EQ(shown.attrMax.fEndurance, 100.0f);
    EXPECT_EQ(shown.experience, 0);

    // Packet 7 arrives after packet 9: its level is older than the one shown.
    Character late = after;
    late.level = 3;
    late.attrCur.fEndurance = 40.0f;
    sendInto(ParseCharacterStats, after, late, 7, &shown, &ids);
    EXPECT_EQ(shown.level, 21);
    EXPECT_FLOAT_EQ(shown.attrCur.fEndurance, 40.0f) << "a field packet 9 did not set";
    ParserFreeRecvIds(ParseCharacterStats, &ids);
}

TEST(CharacterStats, TheOwnPlayersStatisticsCarryTheAttributeSets) {
    static Character before{}, after{}, own{};
    after.level = 4;
    after.buildLevels[7] = 30;
    after.influence = 123456;
    after.experienceDebt = 50;
    after.attrCur.fHitPoints = 330.5f;
    after.attrMod.fDamageType[2] = 0.25f;
    after.attrStrength.fMeter = 2.0f;
    after.attrResistance.fDamageType[0] = 0.5f;
    ParseRecvSlot* ids = nullptr;
    sendInto(ParseCharacterFullStats, before, after, 1, &own, &ids);
    EXPECT_EQ(own.level, 4);
    EXPECT_EQ(own.buildLevels[7], 30);
    EXPECT_EQ(own.influence, 123456);
    EXPECT_EQ(own.experienceDebt, 50);
    EXPECT_FLOAT_EQ(own.attrCur.fHitPoints, 330.5f);
    EXPECT_FLOAT_EQ(own.attrMod.fDamageType[2], 0.25f);
    EXPECT_FLOAT_EQ(own.attrStrength.fMeter, 2.0f);
    EXPECT_FLOAT_EQ(own.attrResistance.fDamageType[0], 0.5f);
    ParserFreeRecvIds(ParseCharacterFullStats, &ids);
}

}  // namespace
