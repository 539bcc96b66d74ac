// Static define lists: lookups by name and by value through markers and embedded lists.
#include "core/staticdefine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr StaticDefine kShapes[] = {
    staticDefineIntRows(), staticDefineInt("Circle", 3), staticDefineInt("Square", 4), staticDefineEnd(),
};
constexpr StaticDefine kMixed[] = {
    staticDefineInt("Hidden", 9),  // before the first marker: never matched
    staticDefineIntRows(),
    staticDefineInt("One", 1),
    staticDefineInt("Minus", -7),
    staticDefineStringRows(),
    staticDefineText("Colour", "red"),
    staticDefineEmbed(kShapes),
    staticDefineText("After", "still text"),
    staticDefineEnd(),
};

TEST(StaticDefine, LookupByNameThroughMarkersAndEmbeddedLists) {
    struct Case {
        const char* name;
        const char* expected;  // null: not found
    } cases[] = {
        {"one", "1"},       {"MINUS", "-7"},  {"Colour", "red"}, {"circle", "3"},
        {"After", "still text"}, {"Hidden", nullptr}, {"Nothing", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* got = StaticDefineLookup(kMixed, c.name);
        if (!c.expected) {
            EXPECT_EQ(got, nullptr);
        } else {
            ASSERT_NE(got, nullptr);
            EXPECT_STREQ(got, c.expected);
        }
    }
    EXPECT_EQ(StaticDefineLookup(nullptr, "One"), nullptr);
    EXPECT_EQ(StaticDefineLookup(kMixed, nullptr), nullptr);
}

TEST(StaticDefine, ReverseLookupGivesTheNameOrTheNumber) {
    EXPECT_STREQ(StaticDefineIntRevLookup(kMixed, 1), "One");
    EXPECT_STREQ(StaticDefineIntRevLookup(kMixed, 4), "Square");
    EXPECT_STREQ(StaticDefineIntRevLookup(kMixed, 9), "9");
    EXPECT_STREQ(StaticDefineIntRevLookup(nullptr, -12), "-12");
}

}  // namespace
