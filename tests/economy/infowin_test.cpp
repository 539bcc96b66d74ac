// The info window's subjects: page replacement and selection, the time-left rule, an owned
// power's lifetimes, the preferred alignment and its table, recipes and salvage, and a critter's
// drops sorted and split into useful and useless.
#include "economy/infowin.h"

#include <gtest/gtest.h>

#include <string>

#include "character/character.h"
#include "character/itemdict.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "economy/recipedef.h"
#include "net/packet.h"
#include "support/packetcopy.h"

namespace {

// Checks what the info window stores for its subjects, without drawing anything. A test fills a
// small definition by hand, passes it to an info_ call or a packet reader, and compares the header
// fields, pages and lists in infoState. The fixture installs a message store with just the time
// and use messages; other keys come back as their own text, so expected strings contain keys such
// as "Veraviri_Beacon_Help". State, hooks and the main store are global and are put back after
// each test.
class InfoWindow : public ::testing::Test {
protected:
    void SetUp() override {
        store_ = msCreate(false);
        initMessageStore(store_, 0, nullptr);
        msLoadFromMemory(store_, "\"PowerTimeDays\", \"{Days} days\"\r\n"
                                 "\"PowerExpireLeft\", \"Expires in {Left}\"\r\n"
                                 "\"PowerExpireInGameLeft\", \"Played out in {Left}\"\r\n"
                                 "\"PowerUsesLeft\", \"{Uses} uses\"\r\n");
        // Each placeholder needs its type: a number for Days and Uses, and text for Left, which
        // receives an already formatted time.
        msReadTypesFromMemory(store_, "\"PowerTimeDays\" {Days, %d}\n\"PowerExpireLeft\" {Left, %s}\n"
                                      "\"PowerExpireInGameLeft\" {Left, %s}\n\"PowerUsesLeft\" {Uses, %d}\n");
        localizedSetMainStore(store_);
        info_Clear();
        infoSetHooks(InfoHooks{});
    }
    void TearDown() override {
        info_Clear();
        infoSetHooks(InfoHooks{});
        // The main store is unset before it is destroyed, so no lookup can reach a freed store.
        localizedSetMainStore(nullptr);
        destroyMessageStore(store_);
    }
    MessageStore* store_ = nullptr;
};

std::vector<std::string> pageNames() {
    std::vector<std::string> out;
    for (const InfoPage& p : infoState().pages) out.push_back(p.name);
    return out;
}

// A replacement removes the old page and adds the new one at the end, so "Stats" goes from place 0
// to 1 and "Badges" from 1 to 0. The selection must follow the page, not the number.
TEST_F(InfoWindow, StatsTextReplacesItsPageAndKeepsTheSelectionOnRequest) {
    struct Case {
        int selectBefore;  // page selected before the replacement
        int select;        // the replacement's select value
        int expected;      // the selected page after it
    } cases[] = {
        {0, -1, 1},   // "Stats" was selected: the new one is
        {1, -1, 0},   // another page was selected: it stays, moved up by the removal
        {1, 0, 0},    // 0 never selects
        {1, 1, 1},    // 1 always does
        {-1, -1, -1},
    };
    for (const Case& c : cases) {
        info_Clear();
        // The third argument selects the page on adding. When selectBefore is -1 neither is
        // selected, and a replacement with select -1 must leave it so.
        info_AddPage("Stats", "old", c.selectBefore == 0);
        info_AddPage("Badges", "badge", c.selectBefore == 1);
        info_SetStatsText(c.select, "Stats", "new");
        EXPECT_EQ(pageNames(), (std::vector<std::string>{"Badges", "Stats"}));
        EXPECT_EQ(infoState().pages[1].text, "new");
        EXPECT_EQ(infoState().selectedPage, c.expected) << c.selectBefore << " " << c.select;
    }
}

// The whole text must match apart from case: "badges" is one letter longer than "BADGE" and gives
// 0, the kind of ordinary text.
TEST_F(InfoWindow, PageKindsIgnoreCase) {
    EXPECT_EQ(infoPageKind("Power_Info"), 4);
    EXPECT_EQ(infoPageKind("power_info"), 4);
    EXPECT_EQ(infoPageKind("BADGE"), 1);
    EXPECT_EQ(infoPageKind("Alignment"), 2);
    EXPECT_EQ(infoPageKind("Salvage_Drops"), 3);
    EXPECT_EQ(infoPageKind("badges"), 0);
}

// The limit itself, 48 x 3600 = 172800 seconds, still shows as a duration. One second more gives
// days, rounded down: 172801 / 86400 is 2. Hours are left out when there are none.
TEST_F(InfoWindow, TimesAboveTwoDaysShowInWholeDays) {
    EXPECT_EQ(infoTimeLeftText(172800), "48:00:00");
    EXPECT_EQ(infoTimeLeftText(172801), "2 days");
    EXPECT_EQ(infoTimeLeftText(90), "1:30");
}

// An owned power with a real-time and an in-game lifetime and charges.
TEST_F(InfoWindow, AnOwnedPowerShowsUsesAndLifetimesLeft) {
    BasePower def{};
    def.pchName = def.pchDisplayName = "Veraviri_Beacon";
    def.pchDisplayHelp = "Veraviri_Beacon_Help";
    def.iNumCharges = 3;
    def.fLifetime = 172900;
    def.fLifetimeInGame = 200;
    Power power{};
    power.pDefinition = &def;
    power.iChargesLeft = 2;
    power.iCreatedAt = 1000;
    power.fInGameAge = 50;
    PowerSet set{};
    eaPush(&set.ppPowerList, &power);
    Character c{};
    eaPush(&c.powerSets, &set);

    // The arguments are the set, the power and the current time. An index below 0 or past the end
    // fails and leaves the subject empty.
    EXPECT_FALSE(powerInfoText(&c, 0, 1, 0));
    EXPECT_FALSE(powerInfoText(&c, -1, 0, 0));
    EXPECT_FALSE(powerInfoText(&c, 1, 0, 0));
    EXPECT_TRUE(infoState().name.empty());

    // 172,900 - 100 = 172,800 seconds left: still a duration.
    ASSERT_TRUE(powerInfoText(&c, 0, 0, 1100));
    EXPECT_EQ(infoState().pages.at(0).text,
              "Veraviri_Beacon_Help<br><br>2 uses<br>Expires in 48:00:00<br>Played out in 2:30");
    // One second earlier leaves 1000 + 172900 - 1099 = 172801 seconds, just over the limit, so the
    // text changes to days. The in-game part uses the power's age instead of the clock: 200 - 50 =
    // 150 seconds, or 2:30.
    ASSERT_TRUE(powerInfoText(&c, 0, 0, 1099));
    EXPECT_NE(infoState().pages.at(0).text.find("Expires in 2 days"), std::string::npos);
    EXPECT_EQ(infoState().powerSet, 0);
    EXPECT_EQ(infoState().power, 0);
    eaDestroy(&c.powerSets);
    eaDestroy(&set.ppPowerList);
}

// The villain flag decides only when no score is above zero. In the third case the flag is set,
// yet the hero score of 2 beats the 1 at index 16.
TEST_F(InfoWindow, PreferredAlignmentIsTheFirstUnbeatenScore) {
    struct Case {
        std::vector<std::pair<int, int>> values;  // index, value
        bool villain;
        const char* expected;
    } cases[] = {
        {{}, true, "VillainAlignment"},
        {{}, false, "HeroAlignment"},
        {{{9, 2}, {16, 1}}, true, "HeroAlignment"},
        {{{9, 2}, {12, 2}}, false, "HeroAlignment"},  // a tie goes to the first
        {{{9, 2}, {25, 3}}, false, "VillainAlignment"},
        {{{8, 1}, {26, 1}}, false, "VestralAlignment"},
        {{{20, 4}}, false, "TyrantAlignment"},
    };
    for (const Case& c : cases) {
        int a[kInfoAlignmentValues] = {};
        for (auto [i, v] : c.values) a[i] = v;
        EXPECT_STREQ(infoPreferredAlignment(a, c.villain), c.expected);
    }
}

TEST_F(InfoWindow, TheAlignmentTableCountsDaysAndSums) {
    int a[kInfoAlignmentValues] = {};
    a[4] = 1000;
    // With a[4] equal to the current time nothing is added to a[5], so 90061 seconds show as 1 day
    // and 1:01:01.
    a[5] = 86400 + 3661;  // a day, an hour, a minute and a second before the switch
    // Twelve entries of 1 make each sum in the table equal to the number of entries it adds: 12
    // for the total and 2 for the hero missions.
    for (int i = 15; i <= 26; ++i) a[i] = 1;
    const std::string t = infoAlignmentTable(a, 1000, false);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(t.rfind("<table><tr><td>TimePlayedAsCurrentAlignment</td><td>1 DaySingular, 1:01:01</td></tr>", 0),
              0u);
    EXPECT_NE(t.find("<tr><td>DateOfLastAlignmentChange</td><td>N/A</td></tr>"), std::string::npos);
    EXPECT_NE(t.find("<tr><td>TotalMoralityMissionsCompleted</td><td>12</td></tr>"), std::string::npos);
    EXPECT_NE(t.find("<tr><td>HeroMoralityMissionsCompleted</td><td>2</td></tr>"), std::string::npos);
    EXPECT_EQ(t.substr(t.size() - 8), "</table>");
    a[5] = 3 * 86400;
    EXPECT_NE(infoAlignmentTable(a, 1000, false).find("3 DaysPlural, 0:00:00"), std::string::npos);
}

TEST_F(InfoWindow, RecipesAndSalvageFillHeaderAndBody) {
    DetailRecipe r{};
    r.pchName = r.pchDisplayName = "Veraviri_Plan";
    r.pchDisplayHelp = "Veraviri_Plan_Help";
    r.flags = kRecipeFlag_NoTrade;
    info_Recipe(&r);
    EXPECT_EQ(infoState().name, "Veraviri_Plan");
    EXPECT_EQ(infoState().title, "");
    EXPECT_EQ(infoState().second, "RecipeIsNoTrade");
    EXPECT_EQ(infoState().description, "Veraviri_Plan_Help");
    EXPECT_EQ(infoState().recipe, &r);

    // Useless-for list: distinct names, last first.
    static DetailRecipe a{}, b{};
    a.pchDisplayName = "Plan_A";
    b.pchDisplayName = "Plan_B";
    InfoHooks h;
    // Read from the end, a, b, a gives Plan_A, then Plan_B, and the second Plan_A is dropped.
    // Plan_B is also the workshop recipe and appears under both headings, as the lists are not
    // compared with each other.
    h.recipesForSalvage = [](const char*, const DetailRecipe** out, int) {
        out[0] = &a;
        out[1] = &b;
        out[2] = &a;
        return 3;
    };
    h.workshopRecipesUsing = [](const Salvage*, const DetailRecipe** out, int) {
        out[0] = &b;
        return 1;
    };
    infoSetHooks(h);
    Salvage s{};
    s.pchName = s.pchDisplayName = "Veraviri_Shard";
    s.pchDisplayHelp = "Shard_Help";
    s.type = kSalvageType_Invention;
    info_Salvage(&s);
    EXPECT_EQ(infoState().second, "");
    EXPECT_EQ(infoState().description, "Shard_Help<br><br>SalvageDropUseful<br>&nbsp;&nbsp;&nbsp;Plan_B"
                                       "<br><br>SalvageDropUseless<br>&nbsp;&nbsp;&nbsp;Plan_A<br>&nbsp;&nbsp;&nbsp;Plan_B");
}

TEST_F(InfoWindow, DropsSortByRarityThenNameAndSplitByUse) {
    static Salvage s[4];
    const char* names[] = {"Zeta", "Alpha", "Mid", "Beta"};
    const int rarity[] = {1, 2, 1, 1};
    ItemDefHeader** byId = nullptr;
    // Place 0 stays empty so that a salvage's id is its index in the table. Id 9 lies past the end
    // and has to be skipped.
    eaPush(&byId, nullptr);
    for (int i = 0; i < 4; ++i) {
        s[i] = Salvage{};
        s[i].id = i + 1;
        s[i].pchName = s[i].pchDisplayName = names[i];
        s[i].rarity = rarity[i];
        eaPush(&byId, reinterpret_cast<ItemDefHeader*>(&s[i]));
    }
    ItemDefHeader** saved = g_SalvageDefs.index.ppById;
    g_SalvageDefs.index.ppById = byId;
    static DetailRecipe plan{};
    InfoHooks h;
    // Zeta has two recipes, Alpha one, the rest none. After sorting they stand at 2 and 3, so
    // their shares of the flat recipe list start at 0 and 2 and three entries are held in all; the
    // same recipe given twice is kept twice.
    h.workshopRecipesUsing = [](const Salvage* x, const DetailRecipe** out, int) {
        if (x != &s[0] && x != &s[1]) return 0;
        out[0] = &plan;
        out[1] = &plan;
        return x == &s[0] ? 2 : 1;
    };
    infoSetHooks(h);

    Packet* sent = pktCreate(__FILE__, __LINE__);
    // The count is packed with 5 bits and each id with 9, and the reader must use the same widths.
    // An unknown id is no error: the call still returns true.
    pktSendBitsPack(sent, 5, 5);
    for (int id : {1, 2, 3, 9, 4}) pktSendBitsPack(sent, 9, uint32_t(id));
    Packet* p = vtrtest::receivedCopy(sent);
    pktFree(sent);
    EXPECT_TRUE(infoReceiveSalvageDrops(p));
    pktFree(p);
    std::vector<std::string> order;
    for (const Salvage* d : infoState().drops) order.push_back(d->pchName);
    EXPECT_EQ(order, (std::vector<std::string>{"Beta", "Mid", "Zeta", "Alpha"})) << "id 9 skipped";
    EXPECT_EQ(infoState().useful, (std::vector<int>{2, 3}));
    EXPECT_EQ(infoState().useless, (std::vector<int>{0, 1}));
    EXPECT_EQ(infoState().dropRecipeStart, (std::vector<int>{0, 2}));
    EXPECT_EQ(infoState().dropRecipes.size(), 3u);

    // A count larger than the packet holds stops at its end.
    sent = pktCreate(__FILE__, __LINE__);
    // The count comes from the packet, so the loop must end with the data and not run a million
    // times. The call then returns false and keeps at most the one drop that was really sent.
    pktSendBitsPack(sent, 5, 1000000);
    pktSendBitsPack(sent, 9, 1);
    p = vtrtest::receivedCopy(sent);
    pktFree(sent);
    EXPECT_FALSE(infoReceiveSalvageDrops(p));
    EXPECT_LE(infoState().drops.size(), 1u);
    pktFree(p);
    // Put back before byId is destroyed, so the global index never points to a freed array.
    g_SalvageDefs.index.ppById = saved;
    eaDestroy(&byId);
}

}  // namespace
