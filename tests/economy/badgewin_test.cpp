// The badge window over a few invented badges: the lists of each selection, the rows' looks by
// state word and display mode, the progress tool tip and which clicks choose a badge title.
#include "economy/badgewin.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"

namespace {

// The badges as the program's wiring would hand them over.
struct FakeBadges {
    std::vector<BadgeView> player, supergroup;
    // Indexed by badge id, so ids must stay below 64; the word hook answers 0 for an id outside
    // that range.
    uint32_t words[64] = {};
    uint32_t sgWords[64] = {};
    int mode = 0;
    std::vector<std::pair<int, uint32_t>> recent;
};
// The hook lambdas capture nothing and reach the running test's data through this pointer, so it
// must be set before the window calls a hook.
FakeBadges* g_fake = nullptr;

// Every badge gets the same displayText, so an expected row name shows whether the code took that
// text or the badge's own name.
BadgeView mk(int id, const char* name, int collection, int category) {
    BadgeView d;
    d.id = id;
    d.name = name;
    d.collection = collection;
    d.category = category;
    d.displayText = "BadgeShownName";
    return d;
}

class BadgeWindow : public ::testing::Test {
protected:
    FakeBadges fake;
    // The ids are out of order and one name starts in lower case, so sorting by id, by name and by
    // name without case give different lists.
    BadgeView defs[5] = {mk(9, "Zerovi", 0, 1), mk(3, "arvelo", 0, 1), mk(4, "Bastir", 0, 6),
                         mk(6, "Kessaro", 0, 1), mk(12, "Dunemir", kBadgeCollectionMarket, 17)};

    void SetUp() override {
        badgeWindowResetForTests();
        fake.player.assign(std::begin(defs), std::end(defs));
        fake.supergroup = {mk(2, "Velmoru", kBadgeCollectionSupergroup, 2)};
        g_fake = &fake;
        BadgeWindowHooks h;
        h.definitions = [](bool sg, std::vector<BadgeView>* out) { *out = sg ? g_fake->supergroup : g_fake->player; };
        h.word = [](int id, bool sg) -> uint32_t { return id >= 0 && id < 64 ? (sg ? g_fake->sgWords : g_fake->words)[id] : 0; };
        h.displayMode = [] { return g_fake->mode; };
        // False past the end of the list, with both outputs left untouched.
        h.recent = [](int i, int* id, uint32_t* time) {
            if (i >= int(g_fake->recent.size())) return false;
            *id = g_fake->recent[size_t(i)].first;
            *time = g_fake->recent[size_t(i)].second;
            return true;
        };
        badgeWindowSetHooks(h);
    }
    // The hooks go before the pointer is cleared, because they dereference g_fake without a null
    // test.
    void TearDown() override {
        badgeWindowSetHooks(BadgeWindowHooks{});
        badgeWindowResetForTests();
        g_fake = nullptr;
    }
    // A reference into the player's words with no range check; supergroup words are set directly
    // in fake.sgWords.
    uint32_t& word(int id) { return fake.words[id]; }
    // Asks for the list again on each call, so a changed word or mode shows up without selecting
    // the category anew.
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const BadgeListEntry& e : badgeWindowList()) out.push_back(e.def.name);
        return out;
    }
};

TEST_F(BadgeWindow, SelectionsListTheirBadges) {
    word(9) |= kBadgeWordIsOwned;
    // Progress is counted in millionths: 250000 is 25 percent.
    word(3) |= 250000;
    word(6) |= 250000;
    word(4) |= kBadgeWordIsOwned;
    // A category: id order; a word of 0 is not listed in display mode 0.
    badgeSelectCategory(badgeCategoryValue(0, 1));
    EXPECT_EQ(badgeWindowState()->category, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"arvelo", "Kessaro", "Zerovi"}));
    // Badge 6 had progress and nothing else, so its word is now 0.
    word(6) &= ~kBadgeWordProgress;
    EXPECT_EQ(names(), (std::vector<std::string>{"arvelo", "Zerovi"}));
    fake.mode = 1;
    EXPECT_EQ(names(), (std::vector<std::string>{"arvelo", "Kessaro", "Zerovi"}));
    fake.mode = 0;

    // Near completion: progress descending, then name without case.
    word(6) |= 250000;
    // Badge 12 belongs to the market collection, yet it leads this list with 600000. Badges 3 and
    // 6 tie at 250000, where plain byte order would put "Kessaro" before "arvelo". Owned badges 9
    // and 4 carry no progress and stay out.
    word(12) |= 600000;
    badgeSelectCategory(badgeCategoryValue(0, kBadgeCategoryNearCompletion));
    EXPECT_EQ(badgeWindowState()->category, kBadgeCategoryNearCompletion);
    EXPECT_EQ(names(), (std::vector<std::string>{"Dunemir", "arvelo", "Kessaro"}));

    // Recent: stops at an id below 1 and skips ids with no definition.
    fake.recent = {{9, 100}, {77, 200}, {4, 300}, {0, 0}, {3, 400}};
    // Id 77 is skipped and id 0 ends the walk before badge 3 is reached, which leaves 9 and 4.
    badgeSelectCategory(badgeCategoryValue(0, kBadgeCategoryRecent));
    const auto recent = badgeWindowList();
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[1].timeEarned, 300u);

    // Supergroup badges come from the supergroup's words, and fall back when it has none.
    fake.sgWords[2] = kBadgeWordIsOwned;
    badgeSelectCategory(badgeCategoryValue(kBadgeCollectionSupergroup, 2));
    EXPECT_EQ(names(), (std::vector<std::string>{"Velmoru"}));
    badgeWindowCheckSupergroup(false);
    EXPECT_EQ(badgeWindowState()->collection, 0);
}

TEST_F(BadgeWindow, RowLooksAndToolTips) {
    struct Case {
        uint32_t word;
        int mode;
        BadgeIconLook look;
        const char* name;
    } cases[] = {
        {kBadgeWordIsOwned, 0, kBadgeIconOwn, "BadgeShownName"},
        {0, 1, kBadgeIconDarkUnderQuestion, "arvelo"},
        {kBadgeWordQuestion, 0, kBadgeIconQuestion, "UnknownBadge"},
        {kBadgeWordQuestion | kBadgeWordDark, 0, kBadgeIconDarkUnderQuestion, "UnknownBadge"},
        {0, 2, kBadgeIconQuestion, "arvelo"},
        {250000, 0, kBadgeIconOwn, "UnknownBadge"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(badgeIconLook(c.word, c.mode), c.look) << c.word << " " << c.mode;
        // defs[1] is "arvelo": seeing that name means the row fell back to the badge's own name
        // instead of its display text.
        EXPECT_STREQ(badgeRowNameKey(defs[1], c.word, c.mode, false), c.name) << c.word << " " << c.mode;
    }
    EXPECT_STREQ(badgeRowNameKey(defs[4], 0, 0, false), "BadgeShownName");  // a market badge is always named

    // 500000 millionths of 30 is 15, and 500000 / 10000 gives 50 percent.
    BadgeToolTip t = badgeToolTip(500000, 30);
    EXPECT_STREQ(t.key, "BadgeToolTipRange");
    EXPECT_EQ(t.count, 15);
    EXPECT_EQ(t.percent, 50);
    EXPECT_EQ(t.maximum, 30);
    // A maximum of 0 selects the key without a range, leaving just the percentage.
    t = badgeToolTip(250000, 0);
    EXPECT_STREQ(t.key, "BadgeToolTip");
    EXPECT_EQ(t.percent, 25);
    // 999999 x 100000 is 99999900000, and a millionth of that is 99999.9, so the expected count is
    // rounded, not cut off.
    t = badgeToolTip(999999, 100000);  // the product passes 32 bits
    EXPECT_EQ(t.count, 100000);
    // An owned badge has no progress tip, even with progress bits still in its word.
    EXPECT_EQ(badgeToolTip(kBadgeWordIsOwned | 500000, 30).key, nullptr);
}

TEST_F(BadgeWindow, OnlyPlainOwnedBadgesBecomeTitles) {
    EXPECT_TRUE(badgeTitleClickable(defs[1], kBadgeWordIsOwned, false));
    EXPECT_FALSE(badgeTitleClickable(defs[2], kBadgeWordIsOwned, false));  // gladiator
    EXPECT_FALSE(badgeTitleClickable(defs[1], kBadgeWordIsOwned, true));   // has a button
    // Half the progress without the owned bit is not enough.
    EXPECT_FALSE(badgeTitleClickable(defs[1], 500000, false));
    EXPECT_FALSE(badgeTitleClickable(defs[4], kBadgeWordIsOwned, false));  // market collection

    entResetForTests();
    Entity* e = entCreate();
    entInitPlayerVars(kEntKindPlayer, e);
    word(3) |= kBadgeWordIsOwned;
    badgeSetTitle(e, 3);
    EXPECT_EQ(e->pl->badgeTitle, 3u);
    // Choosing a badge that is not owned clears the present title instead of keeping it.
    badgeSetTitle(e, 6);  // not owned
    EXPECT_EQ(e->pl->badgeTitle, 0u);
    // Sets a title again, so that the 0 after -1 comes from that call and not from the one before.
    badgeSetTitle(e, 3);
    badgeSetTitle(e, -1);
    EXPECT_EQ(e->pl->badgeTitle, 0u);
    entResetForTests();
}

}  // namespace
