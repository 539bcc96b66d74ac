// The badge window over a few invented badges: the lists of each selection, the rows' looks by
// state word and display mode, the progress tool tip and which clicks choose a badge title.
#include "economy/badgewin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "movement/badges.h"

namespace {

BadgeDef mk(int index, const char* name, int collection, int category) {
    BadgeDef d{};
    d.index = index;
    d.name = name;
    d.collection = collection;
    d.category = category;
    d.displayText = "BadgeShownName";
    return d;
}

class BadgeWindow : public ::testing::Test {
protected:
    BadgeDef defs[5] = {mk(9, "Zerovi", kBadge, 1), mk(3, "arvelo", kBadge, 1), mk(4, "Bastir", kBadge, 6),
                        mk(6, "Kessaro", kBadge, 1), mk(12, "Dunemir", kMarket, 17)};
    BadgeDef sgDef = mk(2, "Velmoru", kSupergroup, 2);
    BadgeDef** list = nullptr;
    BadgeDef** sgList = nullptr;

    void SetUp() override {
        badgeResetForTests();
        badgeWindowResetForTests();
        for (BadgeDef& d : defs) eaPush(&list, &d);
        eaPush(&sgList, &sgDef);
        badgeDefSetBuild(&badgeDefs(), list, kBadgeMax);
        badgeDefSetBuild(&badgeSgDefs(), sgList, kSgBadgeMax);
    }
    void TearDown() override {
        badgeResetForTests();
        badgeWindowResetForTests();
        eaDestroy(&list);
        eaDestroy(&sgList);
    }
    static uint32_t& word(int id) { return badgeState().words[id]; }
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const BadgeListEntry& e : badgeWindowList()) out.push_back(e.def->name);
        return out;
    }
};

TEST_F(BadgeWindow, SelectionsListTheirBadges) {
    word(9) |= kBadgeOwned;
    word(3) |= 250000;
    word(6) |= 250000;
    word(4) |= kBadgeOwned;
    // A category: id order; a word of 0 is not listed in display mode 0.
    badgeSelectCategory(badgeCategoryValue(kBadge, 1));
    EXPECT_EQ(badgeWindowState()->category, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"arvelo", "Kessaro", "Zerovi"}));
    word(6) &= ~kBadgeProgress;
    EXPECT_EQ(names(), (std::vector<std::string>{"arvelo", "Zerovi"}));
    badgeState().windowValue = 1;
    EXPECT_EQ(names(), (std::vector<std::string>{"arvelo", "Kessaro", "Zerovi"}));
    badgeState().windowValue = 0;

    // Near completion: progress descending, then name without case.
    word(6) |= 250000;
    word(12) |= 600000;
    badgeSelectCategory(badgeCategoryValue(kBadge, kBadgeCategoryNearCompletion));
    EXPECT_EQ(badgeWindowState()->category, kBadgeCategoryNearCompletion);
    EXPECT_EQ(names(), (std::vector<std::string>{"Dunemir", "arvelo", "Kessaro"}));

    // Recent: stops at an id below 1 and skips ids with no definition.
    badgeState().recent[0] = {9, 100};
    badgeState().recent[1] = {77, 200};
    badgeState().recent[2] = {4, 300};
    badgeState().recent[3] = {0, 0};
    badgeState().recent[4] = {3, 400};
    badgeSelectCategory(badgeCategoryValue(kBadge, kBadgeCategoryRecent));
    const auto recent = badgeWindowList();
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[1].timeEarned, 300u);

    // Supergroup badges come from the supergroup's words, and fall back when it has none.
    badgeState().sgWords[2] = kBadgeOwned;
    badgeSelectCategory(badgeCategoryValue(kSupergroup, 2));
    EXPECT_EQ(names(), (std::vector<std::string>{"Velmoru"}));
    badgeWindowCheckSupergroup(false);
    EXPECT_EQ(badgeWindowState()->collection, kBadge);
}

TEST_F(BadgeWindow, RowLooksAndToolTips) {
    struct Case {
        uint32_t word;
        int mode;
        BadgeIconLook look;
        const char* name;
    } cases[] = {
        {kBadgeOwned, 0, kBadgeIconOwn, "BadgeShownName"},
        {0, 1, kBadgeIconDarkUnderQuestion, "arvelo"},
        {kBadgeVisible, 0, kBadgeIconQuestion, "UnknownBadge"},
        {kBadgeVisible | kBadgeHinted, 0, kBadgeIconDarkUnderQuestion, "UnknownBadge"},
        {0, 2, kBadgeIconQuestion, "arvelo"},
        {250000, 0, kBadgeIconOwn, "UnknownBadge"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(badgeIconLook(c.word, c.mode), c.look) << c.word << " " << c.mode;
        EXPECT_STREQ(badgeRowNameKey(&defs[1], c.word, c.mode, false), c.name) << c.word << " " << c.mode;
    }
    EXPECT_STREQ(badgeRowNameKey(&defs[4], 0, 0, false), "BadgeShownName");  // a market badge is always named

    BadgeToolTip t = badgeToolTip(500000, 30);
    EXPECT_STREQ(t.key, "BadgeToolTipRange");
    EXPECT_EQ(t.count, 15);
    EXPECT_EQ(t.percent, 50);
    EXPECT_EQ(t.maximum, 30);
    t = badgeToolTip(250000, 0);
    EXPECT_STREQ(t.key, "BadgeToolTip");
    EXPECT_EQ(t.percent, 25);
    t = badgeToolTip(999999, 100000);  // the product passes 32 bits
    EXPECT_EQ(t.count, 100000);
    EXPECT_EQ(badgeToolTip(kBadgeOwned | 500000, 30).key, nullptr);
}

TEST_F(BadgeWindow, OnlyPlainOwnedBadgesBecomeTitles) {
    EXPECT_TRUE(badgeTitleClickable(&defs[1], kBadgeOwned, false));
    EXPECT_FALSE(badgeTitleClickable(&defs[2], kBadgeOwned, false));  // gladiator
    EXPECT_FALSE(badgeTitleClickable(&defs[1], kBadgeOwned, true));   // has a button
    EXPECT_FALSE(badgeTitleClickable(&defs[1], 500000, false));
    EXPECT_FALSE(badgeTitleClickable(&defs[4], kBadgeOwned, false));  // market collection

    entResetForTests();
    Entity* e = entCreate();
    entInitPlayerVars(kEntKindPlayer, e);
    word(3) |= kBadgeOwned;
    badgeSetTitle(e, 3);
    EXPECT_EQ(e->pl->badgeTitle, 3u);
    badgeSetTitle(e, 6);  // not owned
    EXPECT_EQ(e->pl->badgeTitle, 0u);
    badgeSetTitle(e, 3);
    badgeSetTitle(e, -1);
    EXPECT_EQ(e->pl->badgeTitle, 0u);
    entResetForTests();
}

}  // namespace
