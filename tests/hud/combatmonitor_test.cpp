// The combat monitor's list: adding, the eleventh attribute, removing, moving, the orders that
// travel in 4 bits, the client command's bits, the console commands' lookup, the window and the
// sentences of its names.
#include "hud/combatmonitor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "character/attribdesc.h"
#include "entity/entplayerfull.h"
#include "hudfixture.h"
#include "hudpackets.h"
#include "../ui/glyphtexts.h"
#include "movement/player.h"
#include "ui/uiwindows.h"

namespace {

using hudtest::cmdId;
using hudtest::field;
using hudtest::HudTest;
using hudtest::packed;
using hudtest::ReferenceScreen;
using hudtest::ScopedMessages;
using hudtest::takeSent;

// Eleven descriptions stand against a list of ten entries, so one toggle beyond a full list can be
// tested. The descriptions and their category are members, and the global attribute list points
// straight at them for the length of a test.
class CombatMonitorTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // The list outlives a single test, so it is emptied both here and in TearDown.
        combatMonitorResetForTests();
        playerSetEnt(me);
        static const char* const kNames[] = {"Veraviri_Speed", "Veraviri_Guard", "Veraviri_Reach"};
        for (int i = 0; i < 11; ++i) {
            descs[size_t(i)].pchName = i < 3 ? kNames[i] : "Veraviri_Other";
            descs[size_t(i)].pchDisplayName = i < 3 ? kNames[i] : "Veraviri_Other";
            descs[size_t(i)].eType = kAttribDescType_Cur;
            // Offsets run 4, 8, 12 up to 44. For these current-value attributes the tests see the
            // offset itself as the key, and a key of 0 means an empty entry, so no description may
            // sit at offset 0.
            descs[size_t(i)].iOffset = 4 * (i + 1);
            eaPush(&category.ppAttrib, &descs[size_t(i)]);
        }
        eaPush(&g_AttribCategoryList.ppCategories, &category);
        attribdesc_Clear(&g_AttribCategoryList);
        attribdesc_BuildIndex(&g_AttribCategoryList);
        // Drops whatever the setup sent, so that a test's first takeSent() holds its own command
        // alone.
        takeSent();
    }
    void TearDown() override {
        // The index goes first, then the arrays it was built from; left in place, the global list
        // would point into a destroyed fixture.
        attribdesc_Clear(&g_AttribCategoryList);
        eaDestroy(&g_AttribCategoryList.ppCategories);
        eaDestroy(&category.ppAttrib);
        combatMonitorResetForTests();
        playerSetEnt(nullptr);
        HudTest::TearDown();
    }
    static CombatMonitorStat* list() { return entPlayerCombatMonitor(); }
    // The client command 70 for the list as it stands.
    static std::string command() {
        std::string s = cmdId(70);
        for (int i = 0; i < kCombatMonitorCount; ++i) {
            const CombatMonitorStat& e = list()[i];
            // Key and order each have a presence bit. A watched key 4 with order 1 gives 1, the
            // packed key, 1, then four bits of order; an empty entry with order 0 gives just two
            // zero bits.
            s += e.iKey ? "1" + packed(uint32_t(e.iKey), 8) : "0";
            s += e.iOrder & 15 ? "1" + field(uint32_t(e.iOrder & 15), 4) : "0";
        }
        return s;
    }
    AttribDescription descs[11]{};
    AttribCategory category{};
};

TEST_F(CombatMonitorTest, AddingTogglesAndTheCommandCarriesTheWholeList) {
    combatMonitorToggle(&descs[0]);
    EXPECT_EQ(list()[9].iKey, 4) << "the last empty entry takes it";
    EXPECT_EQ(list()[9].iOrder, 1);
    EXPECT_EQ(takeSent(), command());
    combatMonitorToggle(&descs[0]);  // already watched: removed, and the shorter list sent
    EXPECT_EQ(list()[9].iKey, 0);
    EXPECT_EQ(takeSent(), command());
}

TEST_F(CombatMonitorTest, AnEleventhAttributeReplacesTheFirstShownWithTheNextOrder) {
    // Entries fill from the end of the array, so the first attribute lies at index 9 until the
    // sort puts order 1 at index 0.
    for (int i = 0; i < 10; ++i) combatMonitorToggle(&descs[size_t(i)]);
    combatMonitorSort();
    EXPECT_EQ(list()[0].iKey, combatMonitorKey(&descs[0]));
    // The list is full: the first attribute leaves, the other nine move down one order and the
    // newcomer takes order 10.
    combatMonitorToggle(&descs[10]);
    combatMonitorSort();
    EXPECT_EQ(list()[9].iKey, combatMonitorKey(&descs[10]));
    EXPECT_EQ(list()[0].iKey, combatMonitorKey(&descs[1])) << "the first shown went";
    for (int i = 0; i < 10; ++i) EXPECT_EQ(list()[i].iOrder, i + 1) << "orders stay 1..10";
}

TEST_F(CombatMonitorTest, OrdersAreRenumberedBeforeTheyTravelInFourBits) {
    // The server's list: orders 3, 16 and 20 would arrive as 3, 0 and 4 and reorder the list.
    const int keys[10] = {4, 8, 12, 0, 0, 0, 0, 0, 0, 0};
    const int orders[10] = {3, 16, 20, 0, 0, 0, 0, 0, 0, 0};
    combatMonitorSet(keys, orders);
    combatMonitorMoveUp(&descs[0]);  // first row: no change, still sent
    EXPECT_EQ(list()[0].iOrder, 1);
    EXPECT_EQ(list()[1].iOrder, 2);
    EXPECT_EQ(list()[2].iOrder, 3);
    EXPECT_EQ(takeSent(), command());
    // The move exchanges the orders of keys 4 and 8; the sort then makes array positions follow
    // the orders.
    combatMonitorMoveDown(&descs[0]);
    combatMonitorSort();
    EXPECT_EQ(list()[0].iKey, 8);
    EXPECT_EQ(list()[1].iKey, 4);
    takeSent();
    // The rows are now 8, 4, 12, so key 12 has nowhere to go.
    combatMonitorMoveDown(&descs[2]);  // the last row: no change, still sent
    EXPECT_EQ(takeSent(), command());
}

TEST_F(CombatMonitorTest, ConsoleNamesMatchDisplayNamesThenNamesFromTheEnd) {
    // The match ignores case and accepts part of a name: "GUARD" finds "Veraviri_Guard".
    EXPECT_EQ(combatMonitorFindAttrib("GUARD"), &descs[1]);
    // Descriptions 3 to 10 share one name, so getting number 10 shows the direction of the search.
    EXPECT_EQ(combatMonitorFindAttrib("other"), &descs[10]) << "the last description that matches";
    EXPECT_EQ(combatMonitorFindAttrib("Nokarel"), nullptr);
}

TEST_F(CombatMonitorTest, TheWindowOpensWithAnAttributeAndClosesAfterStopAll) {
    windowSetMode(kWdwCombatMonitor, kWdwClosed);
    combatMonitorToggle(&descs[2]);
    combatMonitorWindow();
    // One draw only starts the opening, hence growing and not open.
    EXPECT_EQ(windowGetMode(kWdwCombatMonitor), kWdwGrowing);
    combatMonitorClearAll();
    combatMonitorWindow();
    EXPECT_EQ(windowGetMode(kWdwCombatMonitor), kWdwShrinking);
}

TEST_F(CombatMonitorTest, NamesDrawTheirSentencesAndTheLongestSetsTheValueColumn) {
    ScopedMessages words{"\"Veraviri_Speed\", \"Speed of foot\"\r\n\"Veraviri_Guard\", \"Guard\"\r\n", ""};
    ReferenceScreen screen;
    combatMonitorToggle(&descs[0]);
    combatMonitorToggle(&descs[1]);
    hudtest::openWindowAt(kWdwCombatMonitor, 100, 100, 200, 40);
    // The capture starts after the toggles and the window's placing, so it holds the texts of one
    // draw.
    uitest::GlyphTexts glyphs;
    combatMonitorWindow();
    const std::vector<uitest::DrawnText> drawn = glyphs.takePlaced();
    // Each row: its name at the left, then its value in one column right of the longest name.
    ASSERT_EQ(drawn.size(), 4u);
    // Names are at the even places, values at the odd ones. Sorting keeps the check independent of
    // the row order.
    std::vector<std::string> names = {drawn[0].text, drawn[2].text};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Guard", "Speed of foot"}));
    EXPECT_FLOAT_EQ(drawn[1].left, drawn[3].left);
    EXPECT_GT(drawn[1].left, std::max(drawn[0].right, drawn[2].right));
}

}  // namespace
