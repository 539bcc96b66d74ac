// Field arithmetic: each operation over every numeric type, the global operands, hues, nested
// records and the fields it must leave alone.
#include "textparser/fieldmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/earray.h"
#include "support/errorcapture.h"
#include "textparser/tokenstore.h"

namespace {

// Stats holds this small record in three ways: by value, through a pointer that may be null, and
// as the elements of an array of pointers.
struct Inner {
    int hits;
    float range;
};

// No row count is passed along with a table, so the empty row at the end is what stops the walk.
const ParseTableRow kInner[] = {
    {"Hits", TOK_INT, offsetof(Inner, hits), 0, nullptr, 0},
    {"Range", TOK_F32, offsetof(Inner, range), 0, nullptr, 0},
    {},
};

// Each member stands for one way of storing a value, and kStats reaches it by offset. A new member
// needs a row there, and a value in the StatsRecord constructor if tests are to predict its
// result.
struct Stats {
    uint8_t level;
    uint8_t flying;
    int16_t armour;
    int power;
    int64_t experience;
    float speed;
    float resist[2];
    // Null until the first eaiPush, so a record built with an empty list has no array at all.
    int* scores;  // growing array
    int alias;    // REDUNDANTNAME view of power, stored apart here to see it untouched
    int address;  // FORMAT_IP
    int born;     // FORMAT_DATESS2000
    char name[16];
    Inner inner;
    // Stays null unless a test allocates it. StatsRecord releases it with std::free, so it has to
    // come from calloc or malloc.
    Inner* boost;   // OPTIONALSTRUCT
    Inner** packs;  // STRUCT array
};

// The fourth column depends on the type: the element count for Resist (2), the buffer size for
// Name (16), the record size for the struct rows. Address and Born are plain TOK_INT rows, and
// only the format in the last column sets them apart from Power.
const ParseTableRow kStats[] = {
    {"Level", TOK_U8, offsetof(Stats, level), 0, nullptr, 0},
    {"Flying", TOK_BOOL, offsetof(Stats, flying), 0, nullptr, 0},
    {"Armour", TOK_INT16, offsetof(Stats, armour), 0, nullptr, 0},
    {"Power", TOK_INT, offsetof(Stats, power), 0, nullptr, 0},
    {"Experience", TOK_INT64, offsetof(Stats, experience), 0, nullptr, 0},
    {"Speed", TOK_F32, offsetof(Stats, speed), 0, nullptr, 0},
    {"Resist", TOK_F32 | FIXED_ARRAY, offsetof(Stats, resist), 2, nullptr, 0},
    {"Scores", TOK_INT | EARRAY, offsetof(Stats, scores), 0, nullptr, 0},
    {"Alias", TOK_INT | REDUNDANTNAME, offsetof(Stats, alias), 0, nullptr, 0},
    {"Address", TOK_INT, offsetof(Stats, address), 0, nullptr, FORMAT_IP},
    {"Born", TOK_INT, offsetof(Stats, born), 0, nullptr, FORMAT_DATESS2000},
    {"Name", TOK_FIXEDSTRING, offsetof(Stats, name), 16, nullptr, 0},
    {"Inner", TOK_EMBEDDEDSTRUCT, offsetof(Stats, inner), sizeof(Inner), kInner, 0},
    {"Boost", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(Stats, boost), sizeof(Inner), kInner, 0},
    {"Packs", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Stats, packs), sizeof(Inner),
     kInner, 0},
    {},
};

// Owns the heap parts of a Stats.
struct StatsRecord {
    // The braces zero everything, so scores, boost and packs start as null. The pushes in the
    // constructor and the frees in the destructor both rely on that.
    Stats s{};
    // Every number derives from base, so expected results can be worked out by hand. Base 7 gives
    // level 7, armour 70, experience 7000, speed 3.5 and resist {7, -7}. Flying is fixed at 1.
    StatsRecord(int base, std::initializer_list<int> scores) {
        s.level = uint8_t(base);
        s.flying = 1;
        s.armour = int16_t(base * 10);
        s.power = base;
        s.experience = int64_t(base) * 1000;
        s.speed = float(base) / 2;
        s.resist[0] = float(base);
        s.resist[1] = float(-base);
        for (int v : scores)
            eaiPush(&s.scores, v);
        // These three equal base, so a test can show they were left alone by comparing them with
        // the base it passed in.
        s.alias = s.address = s.born = base;
        std::strcpy(s.name, "Oruvane");
        s.inner = {base, float(base)};
    }
    // The pack records go before the array that holds their pointers, since the loop still reads
    // that array. A null boost is fine for std::free.
    ~StatsRecord() {
        eaiDestroy(&s.scores);
        std::free(s.boost);
        for (int i = 0; i < eaSize(&s.packs); ++i)
            std::free(s.packs[i]);
        eaDestroy(&s.packs);
    }
};

// Reports are kept, not printed; a test that looks at them reads errors.
class FieldMath : public testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the capture starts empty and is in
    // place before the test body runs.
    vtrtest::ErrorCapture errors;
};

// Both records are rebuilt for each case, so no result feeds the next one. The two score lists
// have equal length here; unequal ones are left to NestedRecordsAndGrowingArrays.
TEST_F(FieldMath, EachOperationOverEveryNumericType) {
    struct Case {
        int operation;
        int destBase, operandBase;
        // Matters to SH_OP_BLEND alone: 0 keeps the destination and 1 would give the operand. The
        // other rows pass 0.
        float factor;
        // expected: level, armour, power, experience, speed, resist[1], scores, inner.hits
        int level, armour, power;
        int64_t experience;
        float speed, resist1;
        int score0, score1, hits;
    };
    // The blend row shows that an integer is truncated after the whole sum: 7 + (2 - 7) * 0.25 is
    // 5.75, stored as 5, whereas truncating the step first would give 6. Likewise armour 57.5
    // becomes 57 and the second score, -7 + 9 * 0.25 = -4.75, becomes -4.
    const Case cases[] = {
        {SH_OP_ADD, 7, 2, 0, 9, 90, 9, 9000, 4.5f, -9, 8, -5, 9},
        {SH_OP_MIN, 7, 2, 0, 2, 20, 2, 2000, 1.0f, -7, 2, -7, 2},
        {SH_OP_MAX, 7, 2, 0, 7, 70, 7, 7000, 3.5f, -2, 6, 2, 7},
        // Integers truncate toward zero: 7 / 2 is 3 and -7 / 2 is -3.
        {SH_OP_DIVIDE, 7, 2, 0, 3, 3, 3, 3, 3.5f, 3.5f, 3, -3, 3},
        {SH_OP_MULTIPLY, 7, 2, 0, 14, 1400, 14, 14000000, 3.5f, 14, 12, -14, 14},
        {SH_OP_BLEND, 7, 2, 0.25f, 5, 57, 5, 5750, 2.875f, -5.75f, 5, -4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        StatsRecord dest(c.destBase, {6, -7});
        StatsRecord operand(c.operandBase, {2, 2});
        // The factor is global state and not an argument of shDoOperation, so it has to be set
        // before the call.
        shSetFloatOperand(c.factor);
        shDoOperation(c.operation, kStats, &dest.s, &operand.s);
        EXPECT_EQ(dest.s.level, c.level);
        EXPECT_EQ(dest.s.armour, c.armour);
        EXPECT_EQ(dest.s.power, c.power);
        EXPECT_EQ(dest.s.experience, c.experience);
        EXPECT_FLOAT_EQ(dest.s.speed, c.speed);
        EXPECT_FLOAT_EQ(dest.s.resist[1], c.resist1);
        EXPECT_EQ(dest.s.scores[0], c.score0);
        EXPECT_EQ(dest.s.scores[1], c.score1);
        EXPECT_EQ(dest.s.inner.hits, c.hits);
        // Rows that are not numbers, or whose numbers are names, addresses or dates.
        EXPECT_EQ(dest.s.alias, c.destBase);
        EXPECT_EQ(dest.s.address, c.destBase);
        EXPECT_EQ(dest.s.born, c.destBase);
        EXPECT_STREQ(dest.s.name, "Oruvane");
    }
}

// Sums wrap instead of stopping at the limit of the type: 300 - 256 is 44, and 40000 - 65536 is
// -25536.
TEST_F(FieldMath, ResultsAreNarrowedToTheFieldsWidth) {
    StatsRecord dest(200, {});
    // Overrides the 2000 that base 200 would give, so that the sum passes 32767, the largest
    // 16-bit value.
    dest.s.armour = 30000;
    dest.s.power = -7;
    StatsRecord operand(100, {});
    operand.s.armour = 10000;
    operand.s.power = 2;
    shDoOperation(SH_OP_ADD, kStats, &dest.s, &operand.s);
    EXPECT_EQ(dest.s.level, 44);        // 300 in 8 bits
    EXPECT_EQ(dest.s.flying, 2);        // a BOOL is a byte like U8
    EXPECT_EQ(dest.s.armour, -25536);   // 40000 in 16 bits
    EXPECT_EQ(dest.s.power, -5);
}

// kShIntOperand takes the place of the operand record, so one number is applied to every field the
// operation visits, at any depth.
TEST_F(FieldMath, GlobalMinimumCapsEveryVisitedNumber) {
    StatsRecord dest(9, {3, 8, 12});
    dest.s.boost = static_cast<Inner*>(std::calloc(1, sizeof(Inner)));
    dest.s.boost->hits = 40;
    // Below the cap of 5, to show that a minimum does not raise a smaller value.
    dest.s.experience = 4;
    shSetIntOperand(5);
    shDoOperation(SH_OP_MIN, kStats, &dest.s, kShIntOperand);
    EXPECT_EQ(dest.s.level, 5);
    EXPECT_EQ(dest.s.flying, 1);       // below 5: left
    EXPECT_EQ(dest.s.armour, 5);
    EXPECT_EQ(dest.s.power, 5);
    EXPECT_EQ(dest.s.experience, 4);
    EXPECT_FLOAT_EQ(dest.s.speed, 4.5f);
    EXPECT_FLOAT_EQ(dest.s.resist[0], 5.0f);
    EXPECT_FLOAT_EQ(dest.s.resist[1], -9.0f);
    ASSERT_EQ(eaSize(&dest.s.scores), 3);
    EXPECT_EQ(dest.s.scores[0], 3);
    EXPECT_EQ(dest.s.scores[1], 5);    // every element of a growing array
    EXPECT_EQ(dest.s.scores[2], 5);
    EXPECT_EQ(dest.s.inner.hits, 5);
    EXPECT_EQ(dest.s.boost->hits, 5);  // through the pointer
    EXPECT_EQ(dest.s.address, 9);

    shSetFloatOperand(2.5f);
    // Works on what the minimum left behind: power 5 * 2.5 = 12.5 is stored as 12, and speed 4.5 *
    // 2.5 is 11.25.
    shDoOperation(SH_OP_MULTIPLY, kStats, &dest.s, kShFloatOperand);
    EXPECT_EQ(dest.s.power, 12);
    EXPECT_FLOAT_EQ(dest.s.speed, 11.25f);
}

// Integer fields skip a zero divisor, while floats follow ordinary floating-point division, so
// speed 3.5 / 0 becomes infinity.
TEST_F(FieldMath, DivisionByZero) {
    StatsRecord dest(7, {4});
    StatsRecord zero(0, {0});
    shDoOperation(SH_OP_DIVIDE, kStats, &dest.s, &zero.s);
    EXPECT_EQ(dest.s.power, 7);  // an integer keeps its value
    EXPECT_EQ(dest.s.level, 7);
    EXPECT_EQ(dest.s.experience, 7000);
    EXPECT_EQ(dest.s.scores[0], 4);
    EXPECT_TRUE(std::isinf(dest.s.speed));
}

// The plain float sits beside the colour so one call shows both treatments.
struct Tint {
    float hsv[3];
    float plain;
};

// Hsv has the same type flags as Resist in kStats; FORMAT_HSV alone makes its first element an
// angle.
const ParseTableRow kTint[] = {
    {"Hsv", TOK_F32 | FIXED_ARRAY, offsetof(Tint, hsv), 3, nullptr, FORMAT_HSV},
    {"Plain", TOK_F32, offsetof(Tint, plain), 0, nullptr, 0},
    {},
};

TEST_F(FieldMath, HuesBlendTheShorterWayRound) {
    struct Case {
        float from, to, factor, hue;
    };
    // From 300 to 100 the direct difference is -200, so the short way is +160; half of that is 80,
    // and 380 wraps to 20. From 10 to 350 the short way is -20, and a quarter of it leads to 5. An
    // exact half turn goes downward: 0 - 45 becomes 315.
    const Case cases[] = {
        {350, 10, 0.5f, 0},     // through 360, not through 180
        {10, 350, 0.5f, 0},
        {10, 350, 0.25f, 5},
        {300, 100, 0.5f, 20},
        {20, 100, 0.5f, 60},    // the short way is the direct one
        {0, 180, 0.25f, 315},   // half way round either way: one quarter of 180 degrees
        {90, 90, 0.5f, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        Tint dest{{c.from, 0.2f, 1.0f}, 10};
        Tint operand{{c.to, 0.6f, 0.0f}, 20};
        shSetFloatOperand(c.factor);
        shDoOperation(SH_OP_BLEND, kTint, &dest, &operand);
        // With an expected hue of 0 this also rejects 360, so results must be wrapped below a full
        // turn.
        EXPECT_NEAR(dest.hsv[0], c.hue, 1e-4);
        EXPECT_NEAR(dest.hsv[1], 0.2f + (0.6f - 0.2f) * c.factor, 1e-6);  // plain blends
        EXPECT_NEAR(dest.hsv[2], 1.0f - c.factor, 1e-6);
        EXPECT_NEAR(dest.plain, 10 + 10 * c.factor, 1e-5);
    }
    // Colours take only the blend.
    Tint dest{{350, 0.2f, 1.0f}, 10};
    Tint operand{{10, 0.6f, 0.0f}, 20};
    // The colour row is skipped without ending the walk: plain, which comes after it in the table,
    // still becomes 10 + 20 = 30.
    shDoOperation(SH_OP_ADD, kTint, &dest, &operand);
    EXPECT_FLOAT_EQ(dest.hsv[0], 350);
    EXPECT_FLOAT_EQ(dest.hsv[1], 0.2f);
    EXPECT_FLOAT_EQ(dest.plain, 30);
}

// The destination has three scores, a boost and one pack; the operand has two scores and neither
// of the others. One addition therefore meets each mismatch, and the size and struct-array cases
// are also reported.
TEST_F(FieldMath, NestedRecordsAndGrowingArrays) {
    StatsRecord dest(4, {1, 2, 3});
    StatsRecord operand(3, {10, 20});
    dest.s.boost = static_cast<Inner*>(std::calloc(1, sizeof(Inner)));
    dest.s.boost->hits = 1;
    eaPush(&dest.s.packs, static_cast<Inner*>(std::calloc(1, sizeof(Inner))));
    dest.s.packs[0]->hits = 1;
    shDoOperation(SH_OP_ADD, kStats, &dest.s, &operand.s);
    // The operand has no boost: that field is left; the arrays meet on their common length.
    EXPECT_EQ(dest.s.boost->hits, 1);
    EXPECT_EQ(dest.s.inner.hits, 7);
    EXPECT_FLOAT_EQ(dest.s.inner.range, 7.0f);
    EXPECT_EQ(dest.s.scores[0], 11);
    EXPECT_EQ(dest.s.scores[1], 22);
    EXPECT_EQ(dest.s.scores[2], 3);
    EXPECT_EQ(dest.s.packs[0]->hits, 1);
    EXPECT_TRUE(errors.saw("shDoOperation called with earrays with mismatched sizes"));
    EXPECT_TRUE(errors.saw("shDoOperation is not compatible with earray fields"));

    // Quiet from here on for the whole process: checked last.
    errors.clear();
    shQuietEarrays();
    shSetIntOperand(1);
    // A global operand has no length or null pointer to disagree with, so boost and the third
    // score change this time. The struct array is still skipped, now without a report.
    shDoOperation(SH_OP_ADD, kStats, &dest.s, kShIntOperand);
    EXPECT_EQ(dest.s.boost->hits, 2);
    EXPECT_EQ(dest.s.scores[2], 4);
    EXPECT_EQ(dest.s.packs[0]->hits, 1);
    EXPECT_EQ(errors.count(), 0u);
}

TEST_F(FieldMath, UnknownOperationsAndMissingRecordsChangeNothing) {
    StatsRecord dest(4, {1});
    StatsRecord operand(3, {1});
    // With SH_OP_ADD applied, power would become 7 and the score 2, so the two checks at the end
    // catch any of these five calls that takes effect. The last three each leave out a different
    // argument.
    shDoOperation(6, kStats, &dest.s, &operand.s);
    shDoOperation(-1, kStats, &dest.s, &operand.s);
    shDoOperation(SH_OP_ADD, kStats, &dest.s, nullptr);
    shDoOperation(SH_OP_ADD, kStats, nullptr, &operand.s);
    shDoOperation(SH_OP_ADD, nullptr, &dest.s, &operand.s);
    EXPECT_EQ(dest.s.power, 4);
    EXPECT_EQ(dest.s.scores[0], 1);
}

}  // namespace
