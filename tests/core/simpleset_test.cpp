// Simple sets: one slot per value, collisions refused and reported as present; byte counts
// printed with their unit.
#include "core/simpleset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Gives every test a set of its own, created and then initialised, so the counters start at zero.
class SimpleSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_ = simpleSetCreate();
        simpleSetInit(set_);
    }
    void TearDown() override { simpleSetDestroy(set_); }
    SimpleSet* set_ = nullptr;
};

TEST_F(SimpleSetTest, StartsEmptyWith16384Slots) {
    EXPECT_EQ(set_->size, 16384);
    EXPECT_EQ(set_->stored, 0u);
    EXPECT_EQ(set_->attempts, 0u);
    EXPECT_EQ(simpleSetFind(set_, 1), nullptr);
    // The hash returns the value unchanged, which lets the tests choose colliding values by
    // arithmetic.
    EXPECT_EQ(set_->hash(123456789u), 123456789u);
}

TEST_F(SimpleSetTest, SecondInsertOfAValueIsRefused) {
    EXPECT_EQ(simpleSetInsert(set_, 42), 1);
    EXPECT_EQ(simpleSetInsert(set_, 42), 0);
    EXPECT_EQ(set_->stored, 1u);
    EXPECT_EQ(set_->refused, 1u);
    EXPECT_EQ(set_->attempts, 2u);
    uint32_t* slot = simpleSetFind(set_, 42);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, 42u);
}

TEST_F(SimpleSetTest, ValuesSharingASlotAnswerPresentAndAreRefused) {
    ASSERT_EQ(simpleSetInsert(set_, 5), 1);
    // 16389 is 16384 + 5, so both values land in slot 5. Find tells only that the slot is taken; a
    // caller who needs the exact value must compare what the slot holds.
    EXPECT_EQ(simpleSetFind(set_, 16389), simpleSetFind(set_, 5));
    EXPECT_EQ(simpleSetInsert(set_, 16389), 0);
    EXPECT_EQ(*simpleSetFind(set_, 16389), 5u);   // the slot keeps its first value
    EXPECT_EQ(simpleSetFind(set_, 6), nullptr);
    EXPECT_EQ(simpleSetInsert(set_, 6), 1);
    EXPECT_EQ(set_->stored, 2u);
    EXPECT_EQ(set_->refused, 1u);
    EXPECT_EQ(set_->attempts, 3u);
    simpleSetDestroy(nullptr);
}

TEST(ByteCount, PicksTheUnitByItsThreshold) {
    struct Case { int64_t amount; const char* text; };
    // The unit changes at 1000 of the smaller one, while the division is by 1024: 1000 / 1024
    // prints as 0.98 KB, and 1023999 bytes still print as 1000.00 KB. INT64_MIN has no positive
    // counterpart in 64 bits, so its magnitude needs care.
    const Case cases[] = {
        {0, "0 byte"},
        {999, "999 byte"},
        {1000, "0.98 KB"},
        {2048, "2.00 KB"},
        {-2048, "-2.00 KB"},
        {1023999, "1000.00 KB"},
        {1024000, "0.98 MB"},
        {1048576000, "0.98 GB"},
        {int64_t(5) << 40, "5120.00 GB"},
        {INT64_MIN, "-8589934592.00 GB"},
    };
    for (const Case& c : cases) EXPECT_EQ(std::string(formatByteCount(c.amount)), c.text) << c.amount;
}

TEST(ByteCount, LookupWalksAnyTable) {
    const UnitTableRow table[] = {{"a", 1, 10}, {"b", 10, 100}, {nullptr, 0, 0}};
    EXPECT_STREQ(unitTableLookup(table, 3)->unit, "a");      // below the first threshold
    EXPECT_STREQ(unitTableLookup(table, 10)->unit, "a");
    // The row is chosen by magnitude, so -150 is treated like 150.
    EXPECT_STREQ(unitTableLookup(table, -150)->unit, "b");   // beyond every threshold
    const UnitTableRow empty[] = {{nullptr, 0, 0}};
    // A null unit ends a table. With no rows before it, the result is that end row and not a null
    // pointer.
    EXPECT_EQ(unitTableLookup(empty, 5), empty);
}

}  // namespace
