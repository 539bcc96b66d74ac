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
        EXPECT_EQ(std::memcmp(&a, &expected, sizeof a), 0) << c.keyword;
    }
}

}  // namespace
