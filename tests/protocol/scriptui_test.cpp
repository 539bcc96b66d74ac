// Script widgets, their waiting updates by packet id, and the karma statistics.
#include "protocol/scriptui.h"

#include "gamecmdtest.h"
#include "mapserver.h"
#include "system/timing.h"

#include <gtest/gtest.h>

#include <string>

using namespace gctest;
using namespace gcw;

// Runs encoded server commands through runOk and then reads the widget store back with
// scriptUiFind, scriptUiWidgets and scriptUiPendingCount. The number after the command list is the
// packet id, and the store compares these ids to decide which of two texts is newer. Updates whose
// widget has not come yet wait in a separate list until the widget is added, removed or everything
// is cleared. The two helpers turn widgets into plain strings, so that a failed comparison prints
// readable text.
class ScriptUi : public GameCmdTest {
protected:
    static std::string param(int id, int index) {
        const ScriptUiWidget* w = scriptUiFind(id);
        return w && index < w->paramCount ? w->params[index] : "<none>";
    }
    static std::vector<std::string> karmaRows() {
        int n = 0;
        // Each row is type/id followed by the strings, for example "11/2 TeamObjComplete 12".
        ScriptUiWidget* const* list = scriptUiKarmaWidgets(&n);
        std::vector<std::string> rows;
        for (int i = 0; i < n; ++i) {
            std::string row = std::to_string(list[i]->type) + "/" + std::to_string(list[i]->id);
            for (int p = 0; p < list[i]->paramCount; ++p) row += " " + std::string(list[i]->params[p]);
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(ScriptUi, WidgetsComeAndGoInArrivalOrder) {
    runOk({scriptUiAdd(4, 1, 0, {"Defend the gate"}), scriptUiAdd(5, 3, 1, {"a", "b"}), scriptUiAdd(6, 7, 0, {})});
    int n = 0;
    ScriptUiWidget* const* list = scriptUiWidgets(&n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(list[0]->id, 4);
    EXPECT_EQ(list[1]->flags, kScriptUiFlagHidden);
    EXPECT_EQ(list[2]->type, 7);
    EXPECT_TRUE(scriptUiChanged());
    // Cleared here so that the mark seen after the removal can only come from the removal.
    scriptUiSetChanged(false);
    runOk({scriptUiRemove(5)});
    scriptUiWidgets(&n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(scriptUiFind(5), nullptr);
    EXPECT_TRUE(scriptUiChanged());
}

TEST_F(ScriptUi, UpdatesChangeTextsUnlessOlder) {
    runOk({scriptUiAdd(4, 1, 0, {"first", "second"})}, 10);
    // On the wire an index is unsigned: 0xffffffff is -1 as a 32-bit int. It and index 5 lie
    // outside the widget's two strings and are skipped; an update does not lengthen the list.
    runOk({scriptUiUpdate({{4, 1, {{1, "newer"}, {5, "past the end"}, {0xffffffffu, "negative"}}}})}, 12);
    EXPECT_EQ(param(4, 1), "newer");
    EXPECT_EQ(scriptUiFind(4)->flags, kScriptUiFlagHidden);
    EXPECT_EQ(scriptUiFind(4)->paramCount, 2);
    // Ages are kept per string. Index 1 was set by packet 12, so packet 10 is refused there; index
    // 0 still dates from packet 10, and an equal id is accepted. The hidden flag follows another
    // rule: packet 10 clears what packet 12 set.
    runOk({scriptUiUpdate({{4, 0, {{1, "older"}, {0, "same packet as the widget"}}}})}, 10);
    EXPECT_EQ(param(4, 1), "newer");
    EXPECT_EQ(param(4, 0), "same packet as the widget");
    EXPECT_EQ(scriptUiFind(4)->flags, 0);
}

TEST_F(ScriptUi, AnUpdateBeforeItsWidgetIsAppliedWhenItComesUnlessOlder) {
    runOk({scriptUiUpdate({{7, 1, {{0, "from packet 20"}, {1, "from packet 20 too"}}}})}, 20);
    runOk({scriptUiUpdate({{7, 0, {{0, "from packet 22"}}}})}, 22);
    // The hidden flag waits as an entry of its own: two texts and a flag from packet 20, one text
    // and a flag from packet 22, so 3 + 2 = 5.
    EXPECT_EQ(scriptUiPendingCount(), 5);
    // The widget came in packet 21: what packets 20 and 22 said of index 0, only 22's is newer;
    // index 1 from packet 20 is older than the widget's own text.
    runOk({scriptUiAdd(7, 1, 0, {"own 0", "own 1"})}, 21);
    EXPECT_EQ(param(7, 0), "from packet 22");
    EXPECT_EQ(param(7, 1), "own 1");
    // The newest hidden flag wins.
    EXPECT_EQ(scriptUiFind(7)->flags, 0);
    // Entries that were too old to apply leave the waiting list as well.
    EXPECT_EQ(scriptUiPendingCount(), 0);
}

TEST_F(ScriptUi, RemovingAWidgetDiscardsItsWaitingUpdates) {
    runOk({scriptUiUpdate({{8, 1, {{0, "parked"}}}, {9, 0, {{0, "kept"}}}})});
    runOk({scriptUiRemove(8)});
    // What is left belongs to widget 9: its text and its hidden flag.
    EXPECT_EQ(scriptUiPendingCount(), 2);
    runOk({scriptUiAdd(8, 1, 0, {"own"})});
    EXPECT_EQ(param(8, 0), "own");
    // The parked update said hidden; 0 shows that the flag was dropped along with the text.
    EXPECT_EQ(scriptUiFind(8)->flags, 0);
}

TEST_F(ScriptUi, ATimerWithMoreThanAnHourLeftShowsHours) {
    maptest::TestClock clock;  // no second passes between the test's reading and the handler's
    const uint32_t now = timerServerSecondsSince2000();
    struct Case {
        uint32_t end;
        bool longTimer;
    };
    // The limit itself counts as long: 3600 seconds left sets the flag, 3599 does not. The time
    // left is taken as unsigned, so an end 5 seconds in the past wraps to 4294967291 and counts as
    // long too.
    const Case cases[] = {{now + 3600, true}, {now + 3599, false}, {now - 5, true}, {now + 10, false}};
    uint32_t id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end - now);
        runOk({scriptUiAdd(id, kScriptUiTypeTimer, 0, {std::to_string(c.end), "Time left"})});
        EXPECT_EQ((scriptUiFind(int(id))->flags & kScriptUiFlagLongTimer) != 0, c.longTimer);
        ++id;
    }
    // Only timers take the flag.
    runOk({scriptUiAdd(30, 1, 0, {std::to_string(now + 9000)})});
    EXPECT_EQ(scriptUiFind(30)->flags, 0);
}

TEST_F(ScriptUi, KarmaStatisticsBuildTheirListOnceAndUpdateInPlace) {
    std::vector<uint32_t> three = {4, 0, 12};
    runOk({karma(&three)});
    EXPECT_EQ(karmaRows(), (std::vector<std::string>{"4/-1 Karma Karma", "5/-2 KarmaList KarmaList",
                                                     "11/0 PowerClick 4", "11/1 BuffPowerClick 0",
                                                     "11/2 TeamObjComplete 12"}));
    std::vector<uint32_t> again = {5, 1, 13};
    runOk({karma(&again)});
    // Two heading rows and three statistics, as before: the second message changes the values and
    // adds no rows.
    EXPECT_EQ(karmaRows().size(), 5u);
    EXPECT_EQ(karmaRows()[4], "11/2 TeamObjComplete 13");
    // Beyond the nine known statistics the values are read and nothing is shown.
    std::vector<uint32_t> eleven(11, 1);
    runOk({karma(&eleven)});
    // These eleven rows are the two headings plus the nine known statistics, ids 0 to 8, not the
    // eleven values sent.
    EXPECT_EQ(karmaRows().size(), 11u);
    EXPECT_EQ(karmaRows().back(), "11/8 NumBubbles 1");
    EXPECT_TRUE(maptest::saw(rec().logs, "Karma statistics beyond the 9 known dropped (11 sent)"));
    runOk({karma(nullptr)});
    EXPECT_TRUE(karmaRows().empty());
}

TEST_F(ScriptUi, ClearingFreesEverythingWithItsTooltips) {
    runOk({scriptUiAdd(4, 1, 0, {"a"}), scriptUiUpdate({{9, 0, {{0, "parked"}}}})});
    scriptUiFind(4)->tooltip = &game();
    scriptUiSetChanged(false);
    scriptUiClearAll();
    // Starts at -1, so a 0 afterwards must have been written by the call.
    int n = -1;
    scriptUiWidgets(&n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(scriptUiPendingCount(), 0);
    EXPECT_TRUE(scriptUiChanged());
    EXPECT_TRUE(called("tooltipFree"));
}

TEST_F(ScriptUi, AWidgetKeepsAtMostItsCapOfStringsAndTheMessageIsStillReadWhole) {
    // Five strings over the cap. They have to be read off the stream too, or the reader would be
    // left in the middle of the message.
    std::vector<std::string> many(size_t(kScriptUiStringsMax) + 5, "x");
    runOk({scriptUiAdd(9, 5, 0, many)});
    ASSERT_NE(scriptUiFind(9), nullptr);
    EXPECT_EQ(scriptUiFind(9)->paramCount, kScriptUiStringsMax);
}
