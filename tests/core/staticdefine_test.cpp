// Static define lists and define contexts: lookups by name and by value, context chains.
#include "core/staticdefine.h"

#include <gtest/gtest.h>

#include <string>

#include "core/stashtable.h"
#include "net/crypt.h"

namespace {

// Filled by each test that needs it; the lists read it at every lookup.
DefineContext* g_flagContext = nullptr;

// The context row holds the address of g_flagContext, not its value, so this constexpr table can
// name a context that SetUp creates later. Row order decides the expected results: flagTwo stands
// before the context row and flagAfter behind it, and the context defines both names again with
// other values.
constexpr StaticDefine kFlags[] = {
    staticDefineIntRows(),
    staticDefineInt("flagOne", 1),
    staticDefineInt("flagTwo", 2, "FlagTwoName"),
    staticDefineInt("flagFour", 4),
    staticDefineContext(&g_flagContext),
    staticDefineInt("flagAfter",
                    32),  // shadowed by the context for lookups, hidden for reverse ones
    staticDefineEnd(),
};

// The kind of the rows changes midway: numbers follow staticDefineIntRows, text follows
// staticDefineStringRows. Seven holds the text "7" so that a reverse lookup of the number 7 has a
// text row to hit.
constexpr StaticDefine kMixed[] = {
    staticDefineInt("Hidden", 9),  // before the first kind row: never matched
    staticDefineIntRows(),
    staticDefineInt("One", 1),
    staticDefineInt("Minus", -7),
    staticDefineStringRows(),
    staticDefineText("Colour", "red"),
    staticDefineText("Seven", "7"),
    staticDefineEnd(),
};

// Gives each test a fresh context that kFlags reaches through g_flagContext. Tests that use kFlags
// need this fixture, because the pointer is null outside it.
class ContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_flagContext = defineContextCreate(nullptr);
        // Two names clash with kFlags on purpose: flagAfter is 64 here and 32 there, flagTwo is
        // 222 here and 2 there, so a result shows which side answered. The array ends with SetUp,
        // yet later lookups must still find its entries.
        constexpr StaticDefine defines[] = {staticDefineInt("flagEight", 8),
                                            staticDefineInt("flagAfter", 64),
                                            staticDefineInt("flagTwo", 222), staticDefineEnd()};
        DefineAddIntList(defines, g_flagContext);
    }
    void TearDown() override {
        defineContextDestroy(g_flagContext);
        g_flagContext = nullptr;
    }
};

// flagTwo gives 2 and not 222 because its list row is met first. flagAfter gives 64 and not 32
// because the search enters the context before it gets to the later row.
TEST_F(ContextTest, LookupsWalkTheListAndTheContextInOrder) {
    struct Case {
        const char* name;
        const char* expected;  // null: not found
    } cases[] = {
        {"FLAGTWO", "2"},                              // the list's row comes before the context
        {"flagtwo", "2"},         {"flagEight", "8"},  // from the context
        {"flagAfter", "64"},                           // the context comes before the later row
        {"flagSixteen", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* got = StaticDefineLookup(kFlags, c.name);
        if (!c.expected) {
            EXPECT_EQ(got, nullptr);
        } else {
            ASSERT_NE(got, nullptr);
            EXPECT_STREQ(got, c.expected);
        }
    }
}

// A reverse lookup does not go on past the context row, even when the context has no match. That
// is why 32 gives null although kFlags has a row for it, while 64 is found inside the context
// under the same name.
TEST_F(ContextTest, ReverseLookupsEndAtTheContextRow) {
    EXPECT_STREQ(StaticDefineIntRevLookup(kFlags, 4), "flagFour");
    EXPECT_STREQ(StaticDefineIntRevLookup(kFlags, 8), "flagEight");
    EXPECT_EQ(StaticDefineIntRevLookup(kFlags, 16), nullptr);
    EXPECT_EQ(StaticDefineIntRevLookup(kFlags, 32), nullptr);  // after the context row
    EXPECT_STREQ(StaticDefineRevLookupText(kFlags, "64"), "flagAfter");
    EXPECT_STREQ(StaticDefineIntRevLookupExtra(kFlags, 2), "FlagTwoName");
    EXPECT_EQ(StaticDefineIntRevLookupExtra(kFlags, 1), nullptr);
    // A hit in the context gives the plain name, whereas a list row without extra text, such as
    // flagOne, gives null.
    EXPECT_STREQ(StaticDefineIntRevLookupExtra(kFlags, 8), "flagEight");
}

TEST_F(ContextTest, AddingKeepsTheFirstValueAndChainsSearchInOrder) {
    // Differs from the stored flagEight in case only, so it counts as the same key and the 80 is
    // dropped.
    constexpr StaticDefine again[] = {staticDefineInt("FLAGEIGHT", 80), staticDefineEnd()};
    DefineAddIntList(again, g_flagContext);
    EXPECT_STREQ(defineContextLookup(g_flagContext, "flageight"), "8");

    // The new context is searched first and g_flagContext after it.
    DefineContext* outer = defineContextCreate(g_flagContext);
    constexpr StaticDefine texts[] = {staticDefineText("Shade", "Veraviri"),
                                      staticDefineText("flagEight", "eight"), staticDefineEnd()};
    DefineAddStrList(texts, outer);
    EXPECT_STREQ(defineContextLookup(outer, "shade"), "Veraviri");
    EXPECT_STREQ(defineContextLookup(outer, "flagEight"), "eight");  // the first link wins
    // flagFour is a row of kFlags only; a context knows nothing of the lists that refer to it.
    EXPECT_STREQ(defineContextLookup(outer, "flagFour"), nullptr);
    EXPECT_STREQ(defineContextLookup(outer, "flagAfter"), "64");  // from the next link
    EXPECT_STREQ(defineContextRevLookup(outer, "VERAVIRI"), "Shade");
    EXPECT_EQ(defineContextRevLookup(outer, "nothing"), nullptr);
    // Destroying the outer context must leave its parent alive, since TearDown still destroys
    // g_flagContext.
    defineContextDestroy(outer);
}

TEST(DefineContext, SingleAddsKeepTheFirstValueInATableOfTheAskedSize) {
    DefineContext* context = defineContextCreate(nullptr, 100);
    // The asked 100 is rounded up to 128, the next power of two; without a size the table starts
    // at 16.
    EXPECT_EQ(stashGetMaxSize(context->table), 128u);
    EXPECT_TRUE(defineContextAdd(context, "kRuzirare", "92"));
    EXPECT_FALSE(defineContextAdd(context, "KRUZIRARE", "5"));
    EXPECT_STREQ(defineContextLookup(context, "kruzirare"), "92");
    // An empty name, a null value and a null context are all refused with false, and the count
    // below stays at one entry.
    EXPECT_FALSE(defineContextAdd(context, "", "1"));
    EXPECT_FALSE(defineContextAdd(context, "kNone", nullptr));
    EXPECT_FALSE(defineContextAdd(nullptr, "kNone", "1"));
    EXPECT_EQ(stashGetValidElementCount(context->table), 1u);
    defineContextDestroy(context);
    DefineContext* plain = defineContextCreate(nullptr);
    EXPECT_EQ(stashGetMaxSize(plain->table), 16u);
    defineContextDestroy(plain);
}

TEST_F(ContextTest, ChecksumFeedsNamesThenValues) {
    DefineContext* single = defineContextCreate(nullptr);
    constexpr StaticDefine one[] = {staticDefineInt("Ab", 12), staticDefineEnd()};
    DefineAddIntList(one, single);
    // The checksum runs through shared state, so the order is fixed: init, feed the context, then
    // take the result. A single entry keeps the expected text "Ab12" independent of the order in
    // which a table is visited.
    cryptAdler32Init();
    defineContextChecksum(single);
    uint32_t fed = cryptAdler32Final();
    EXPECT_EQ(fed, cryptAdler32Str("Ab12", 0));
    defineContextDestroy(single);
}

TEST(StaticDefine, KindsDecideWhatRowsHold) {
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"one", "1"}, {"MINUS", "-7"}, {"Colour", "red"}, {"Hidden", nullptr}, {"Nothing", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* got = StaticDefineLookup(kMixed, c.name);
        if (!c.expected)
            EXPECT_EQ(got, nullptr);
        else
            EXPECT_STREQ(got, c.expected);
    }
    EXPECT_STREQ(StaticDefineIntRevLookup(kMixed, -7), "Minus");
    EXPECT_STREQ(StaticDefineIntRevLookup(kMixed, 7), "Seven");  // text rows compare decimal text
    EXPECT_STREQ(StaticDefineRevLookupText(kMixed, "RED"), "Colour");
    EXPECT_STREQ(StaticDefineRevLookupText(kMixed, "1"), "One");
    EXPECT_EQ(StaticDefineIntRevLookup(kMixed, 9), nullptr);
    // With no matching row the number itself comes back as text, and the same holds for a null
    // list.
    EXPECT_STREQ(StaticDefineIntRevLookupOrNumber(kMixed, 9), "9");
    EXPECT_STREQ(StaticDefineIntRevLookupOrNumber(kMixed, -7), "Minus");
    EXPECT_STREQ(StaticDefineIntRevLookupOrNumber(nullptr, -12), "-12");
    EXPECT_EQ(StaticDefineLookup(nullptr, "One"), nullptr);
    EXPECT_EQ(StaticDefineLookup(kMixed, nullptr), nullptr);
    EXPECT_EQ(StaticDefineIntRevLookup(nullptr, 1), nullptr);
}

TEST(StaticDefine, IntegerLookupsShareOneBuffer) {
    const char* first = StaticDefineLookup(kMixed, "One");
    const char* second = StaticDefineLookup(kMixed, "Minus");
    // Compares addresses, not text. The second lookup overwrote the "1" that first pointed to with
    // "-7", so a caller must copy an integer result before the next integer lookup.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "-7");
}

}  // namespace
