// The attribute record: its parse table's keywords and pairs, the default modifier record and
// access by offset.
#include "character/charattribs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "textparser/structops.h"
#include "textparser/textparser.h"

namespace {

TEST(Attribs, PairedKeywordsFillTheFieldOfTheirPair) {
    struct Case {
        const char* keyword;
        int offset;
    };
    const Case cases[] = {
        {"Idea", 92},      {"Insight", 92},       {"RunSpeed", 188},   {"SpeedRunning", 188},
        {"FlySpeed", 192}, {"Confuse", 256},      {"Terrorize", 264},  {"Immobilize", 272},
        {"Stun", 276},     {"Evade", 320},        {"NullBool", 320},   {"DamageType00", 0},
        {"HitPoints", 80}, {"ElusivityBase", 456}, {"DefenseType19", 180},
    };
    for (const Case& c : cases) {
        CharacterAttributes a{};
        ParserSetFieldByName(ParseCharacterAttributes, c.keyword, "5", &a, nullptr);
        const float* value = attrib_Ptr(&a, c.offset);
        ASSERT_NE(value, nullptr) << c.keyword;
        EXPECT_EQ(*value, 5.0f) << c.keyword;
        // Nothing else changed.
        CharacterAttributes expected{};
        *attrib_Ptr(&expected, c.offset) = 5.0f;
        // Compares every byte with a record in which only the expected field is 5, so a keyword
        // that also wrote to another field would fail.
        EXPECT_EQ(std::memcmp(&a, &expected, sizeof a), 0) << c.keyword;
    }
}

TEST(Attribs, KeywordsLieInRecordOrderFourBytesApart) {
    int primaries = 0, seconds = 0;
    // -4 makes the first keyword land on offset 0 by the same step of 4 as all the others.
    int lastOffset = -4;
    for (const ParseTableRow* row = ParseCharacterAttributes; !parseRowIsEnd(*row); ++row) {
        if (tokenTypeOf(row->type) != TOK_F32) continue;
        if (row->type & REDUNDANTNAME) {
            // A second keyword shares the field of the keyword right before it.
            EXPECT_EQ(int(row->offset), lastOffset) << row->name;
            ++seconds;
            continue;
        }
        EXPECT_EQ(int(row->offset), lastOffset + 4) << row->name;
        lastOffset = int(row->offset);
        ++primaries;
    }
    // Steps of 4 from 0 to 456 make 456 / 4 + 1 = 115 keywords with a field of their own; a second
    // keyword adds a name but no field.
    EXPECT_EQ(primaries, kAttribCount);
    EXPECT_EQ(seconds, 8);
    EXPECT_EQ(lastOffset, kAttribLastOffset);
    // A block with braces: the class files list records of this table.
    EXPECT_EQ(tokenTypeOf(ParseCharacterAttributes[0].type), TOK_START);
}

TEST(Attribs, ARecordNamingNothingIsAllZeros) {
    CharacterAttributes a;
    // Filled with a nonzero pattern first, so a field the initialiser skipped would show up
    // instead of passing as zero.
    std::memset(&a, 0x5A, sizeof a);
    StructInitFields(sizeof a, &a, ParseCharacterAttributes);
    for (int offset = 0; offset <= kAttribLastOffset; offset += 4)
        EXPECT_EQ(*attrib_Ptr(&a, offset), 0.0f) << offset;
}

TEST(Attribs, TheDefaultModifierRecordFollowsTheTableNotTheAccrualKind) {
    // 1 at offsets 188-212, 228-240, 248, 252, 336-368 and 376-456; 0 everywhere else.
    auto one = [](int offset) {
        // Both ends of a range count, in steps of 4: 188-212 is 7 fields, 228-240 is 4, 248 and
        // 252 are 2, 336-368 is 9 and 376-456 is 21, so 43 of the 115 fields start at 1.
        return (offset >= 188 && offset <= 212) || (offset >= 228 && offset <= 240) ||
               offset == 248 || offset == 252 || (offset >= 336 && offset <= 368) ||
               (offset >= 376 && offset <= 456);
    };
    CharacterAttributes base;
    std::memset(&base, 0x5A, sizeof base);
    attrib_InitModBase(&base);
    for (int offset = 0; offset <= kAttribLastOffset; offset += 4)
        EXPECT_EQ(*attrib_Ptr(&base, offset), one(offset) ? 1.0f : 0.0f) << offset;
    // Taunt and Placate add, yet start at 1; Knockup, Knockback and Repel multiply, yet start at 0.
    EXPECT_EQ(base.fTaunt, 1.0f);
    EXPECT_EQ(base.fPlacate, 1.0f);
    EXPECT_EQ(base.fKnockup, 0.0f);
    EXPECT_EQ(base.fKnockback, 0.0f);
    EXPECT_EQ(base.fRepel, 0.0f);
}

TEST(Attribs, OnlyStoredOffsetsAddressTheRecord) {
    CharacterAttributes a{};
    a.fElusivityBase = 7.0f;
    EXPECT_EQ(*attrib_Ptr(&a, 456), 7.0f);
    // 460 is the first offset past the last field and -4 lies before the first; 2 and 458 fall
    // inside the record but not on a multiple of 4. All give null rather than a pointer, so a
    // caller with an offset from data has to test the result.
    for (int offset : {460, 461, 503, -4, 2, 458, 10000})
        EXPECT_EQ(attrib_Ptr(&a, offset), nullptr) << offset;
    EXPECT_EQ(attrib_Ptr(static_cast<CharacterAttributes*>(nullptr), 0), nullptr);
}

}  // namespace
