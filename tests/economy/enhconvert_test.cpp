// The enhancement converter's state over a character with two enhancements: taking an input,
// the convert button's rule, the request line, and the server's result matched by CRC.
#include "economy/enhconvert.h"

#include <gtest/gtest.h>

#include "character/boost.h"
#include "character/character.h"
#include "character/powerdefs.h"

namespace {

class EnhConverter : public ::testing::Test {
protected:
    Character c{};
    BasePower from{}, to{};
    Boost a{}, b{};
    bool savedInSet = false;
    void SetUp() override {
        savedInSet = enhConverterState()->inSet;
        enhConverterReset();
        enhConverterSetMode(true);
        from.crcFullName = 1111;
        to.crcFullName = 2222;
        a.ppowBase = &from;
        b.ppowBase = &to;
        c.boosts[3] = &a;
    }
    void TearDown() override {
        enhConverterReset();
        enhConverterSetMode(savedInSet);  // the window's mode outlives a reset
    }
};

TEST_F(EnhConverter, TakesAnInputAndEnablesConvertAtTheCost) {
    EXPECT_FALSE(enhConverterTake(&c, 4));  // empty slot
    ASSERT_TRUE(enhConverterTake(&c, 3));
    const EnhConverterState* s = enhConverterState();
    EXPECT_EQ(s->slot, 3);
    ASSERT_NE(s->input, nullptr);
    EXPECT_NE(s->input, &a);  // a copy
    EXPECT_TRUE(enhConverterCanConvert(2, 2));
    EXPECT_FALSE(enhConverterCanConvert(1, 2));
    enhConverterPrepare("Veraviri_Group");
    EXPECT_EQ(s->pendingGroup, "In");
    EXPECT_TRUE(s->waiting);
    EXPECT_FALSE(enhConverterCanConvert(5, 2));
    EXPECT_FALSE(enhConverterTake(&c, 3));  // nothing new while waiting
    enhConverterDeclined();
    EXPECT_FALSE(s->waiting);
    enhConverterSetMode(false);
    enhConverterPrepare("Veraviri_Group");
    EXPECT_EQ(s->pendingGroup, "Veraviri_Group");
}

TEST_F(EnhConverter, MovingTheInputAwayClearsTheWindow) {
    ASSERT_TRUE(enhConverterTake(&c, 3));
    c.boosts[3] = nullptr;
    c.boosts[5] = &a;
    enhConverterCheckInput(&c);
    EXPECT_EQ(enhConverterState()->input, nullptr);
    EXPECT_EQ(enhConverterState()->slot, -1);
}

TEST_F(EnhConverter, ResultsAreMatchedByCrc) {
    struct Case {
        bool waiting;
        int fromCrc, toCrc;
        bool result, input;
    } cases[] = {
        {true, 1111, 2222, true, true},
        {true, 0, 2222, false, false},     // refused: reset
        {false, 1111, 2222, false, true},  // not waiting: ignored
        {true, 9999, 2222, false, true},   // another enhancement: ignored
        {true, 1111, 3333, false, false},  // nothing of the new kind held: reset
    };
    for (const Case& k : cases) {
        enhConverterReset();
        c.boosts[3] = &a;
        c.boosts[7] = &b;
        ASSERT_TRUE(enhConverterTake(&c, 3));
        if (k.waiting) enhConverterPrepare(nullptr);
        enhConverterResult(&c, k.fromCrc, k.toCrc);
        const EnhConverterState* s = enhConverterState();
        EXPECT_EQ(s->result != nullptr, k.result) << k.fromCrc << " " << k.toCrc;
        EXPECT_EQ(s->input != nullptr, k.input) << k.fromCrc << " " << k.toCrc;
        if (k.result) {
            EXPECT_EQ(s->result->ppowBase, &to);
            EXPECT_FALSE(s->waiting);
        }
    }
}

}  // namespace
