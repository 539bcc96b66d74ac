// Floaters: the per-entity list and its order, the waiting list with its ageing and delivery,
// and the numbers with their colours.
#include <gtest/gtest.h>

#include <cstring>

#include "entity/entclient.h"
#include "entity/entity.h"
#include "movement/floaters.h"
#include "movement/player.h"

namespace {

constexpr uint32_t kColors[3] = {1, 2, 3};

// Every test starts from cleared floater, entity and player state with one entity, me, set as the
// player's own. That choice matters to the number test, where the expected colour depends on
// whether the player or the player's pet is involved.
class Floaters : public ::testing::Test {
protected:
    Entity* me = nullptr;
    void SetUp() override {
        floatersResetForTests();
        entResetForTests();
        playerResetForTests();
        me = withServerId(1);
        playerSetEnt(me);
    }
    void TearDown() override {
        floatersResetForTests();
        playerResetForTests();
        entResetForTests();
    }
    // entAddFloater takes a server id, not a pointer, so the entity must also be entered in
    // entFromServerId. Text for an id with no entity goes to the waiting list instead.
    static Entity* withServerId(int id) {
        Entity* e = entCreate();
        e->serverId = id;
        entFromServerId[id] = e;
        return e;
    }
};

TEST_F(Floaters, AListHoldsTenOrderedByDelay) {
    Entity* e = withServerId(20);
    const float delays[] = {0, 5, 2, 0, 9};
    // A floater's time starts at minus its delay, but the insertion compares stored times with the
    // positive delay. The list grows as 0; -5 0; -2 -5 0; -2 -5 0 0; -9 -2 -5 0 0. So -2 stands
    // before -5: the result is not a plain sort.
    for (float d : delays) entAddFloater(20, "x", kColors, 1, 30, d, 0, nullptr);
    EntFloaters* l = entFloaters(e);
    ASSERT_EQ(l->count, 5);
    // Each new one goes before the trailing floaters whose time is below its delay.
    const float want[] = {-9, -2, -5, 0, 0};
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(l->list[i].time, want[i]) << i;
    // Five are already in, so the first five of these fill the list. With no delay they go to the
    // end, which makes entry 9 a special one.
    for (int i = 0; i < 10; ++i) entAddFloater(20, "y", kColors, 1, 30, 0, kFloaterTypeSpecial, nullptr);
    EXPECT_EQ(l->count, kFloaterMax);  // the eleventh and later are dropped
    EXPECT_EQ(l->list[9].isSpecial, 1);
    EXPECT_EQ(l->list[9].savedPoint[0], -1);
    EXPECT_FLOAT_EQ(l->list[9].alpha, 1.0f);
}

TEST_F(Floaters, AWaitingFloaterIsDeliveredWithoutTheNameOrLostAfterFourPackets) {
    entAddFloater(30, "Roreduzaro : 42", kColors, 1, 30, 0, 0, nullptr);
    entAddFloater(31, "lost", kColors, 1, 30, 0, 0, nullptr);
    EXPECT_EQ(floaterWaitingCount(), 2);
    for (int i = 0; i < 4; ++i) floaterQueueAge();
    Entity* e = withServerId(30);
    // The name must be set before delivery, because the leading "Roreduzaro : " is removed by
    // matching the entity's name, leaving "42".
    std::strcpy(e->name, "Roreduzaro");
    floaterQueueDeliver(e);
    ASSERT_NE(entFloaters(e), nullptr);
    EXPECT_STREQ(entFloaters(e)->list[0].text, "42");
    EXPECT_EQ(floaterWaitingCount(), 1);
    floaterQueueAge();  // the fifth packet
    EXPECT_EQ(floaterWaitingCount(), 0);
    for (int i = 0; i < kFloaterWaitingMax + 5; ++i) entAddFloater(40, "w", kColors, 1, 30, 0, 0, nullptr);
    EXPECT_EQ(floaterWaitingCount(), kFloaterWaitingMax);
}

TEST_F(Floaters, NumbersTakeTheirSignAndColour) {
    Entity* other = withServerId(50);
    Entity* pet = withServerId(51);
    // This owner reference is what ties the pet's number to the player and gives it its own colour
    // below.
    pet->erOwner = erGetRef(me);
    entFloatNumber(other, nullptr, 25, nullptr, nullptr, false);
    entFloatNumber(other, nullptr, 25, nullptr, nullptr, true);
    // The first entity is the one whose list receives the number, the second the one it came from.
    // This one therefore lands on me, and other ends with four entries.
    entFloatNumber(me, other, -7, nullptr, nullptr, false);
    entFloatNumber(other, pet, -3, nullptr, nullptr, false);
    entFloatNumber(other, nullptr, 0, "Resisted", nullptr, false);
    entFloatNumber(other, nullptr, 0, "", nullptr, false);  // shows nothing
    const EntFloaters* o = entFloaters(other);
    ASSERT_EQ(o->count, 4);
    EXPECT_STREQ(o->list[0].text, "+25");
    EXPECT_EQ(o->list[0].colors[0], 0x00ff0000u);
    EXPECT_EQ(o->list[1].colors[2], 0xffffffffu);
    EXPECT_EQ(o->list[2].colors[0], 0xff800000u);  // from the player's pet
    EXPECT_STREQ(o->list[3].text, "Resisted");
    EXPECT_FLOAT_EQ(o->list[3].scale, 2.2f);
    EXPECT_FLOAT_EQ(o->list[3].duration, kFloaterNumberTicks);
    EXPECT_EQ(o->list[3].colors[0], 0xa0a0a000u);
    EXPECT_STREQ(entFloaters(me)->list[0].text, "-7");
    EXPECT_EQ(entFloaters(me)->list[0].colors[0], 0xff000000u);
}

}  // namespace
