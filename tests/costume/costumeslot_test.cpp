// Costume slot changes: blocked changes, the slot range, the 30-second wait and its message.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "app/services.h"
#include "core/language/msgstore.h"
#include "costume/costume.h"
#include "costume/costumeslot.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "system/timing.h"

namespace {

// Drives slot changes with a hand-moved clock and records the chat messages they cause. The
// fixture installs the clock, the chat hook and a small message store, then creates a player with
// three slots. Tests move time with advance() and compare return values, the current slot and the
// recorded texts. The clock value and the message list are globals because the plain functions
// that use them cannot capture the fixture.
std::atomic<int64_t> g_ms{0};
int64_t testCounter() {
    return g_ms.load();
}
std::vector<std::string> g_messages;

class CostumeSlots : public ::testing::Test {
protected:
    void SetUp() override {
        timerSetClock(&clock);
        // Set back for each test, since the global keeps whatever time the previous test advanced
        // to.
        g_ms = 100000;
        g_messages.clear();
        ChatServices chat = svcChat();
        // Only this entry of the current chat services is replaced. Type and text are joined, so
        // one string such as "15 Wait 1 s" checks both.
        chat.systemMessage = [](const char* text, int type) {
            g_messages.push_back(std::to_string(type) + " " + text);
        };
        svcSetChat(chat);
        store = msCreate(false);
        initMessageStore(store, 0, nullptr);
        msLoadFromMemory(store,
                         "\"CostumeWait\", \"Wait {Seconds} s\"\r\n"
                         "\"CostumeCannotChange\", \"Not now\"\r\n");
        // Declares Seconds as an integer, so the wait text can print the number in place of
        // {Seconds}.
        msReadTypesFromMemory(store, "\"CostumeWait\" {Seconds, %d}\n");
        localizedSetMainStore(store);
        entResetForTests();
        e = entCreate();
        entInitPlayerVars(kEntKindPlayer, e);
        e->pl->numCostumes = 3;
        e->pl->costumes[2] = costume_Create(1);
        // Body type 3 makes the player female, while slot 1 keeps its default and gives male, so
        // the gender shows which costume was applied.
        e->pl->costumes[2]->bodyType = 3;
        e->pl->costumes[1] = costume_Create(1);
    }
    void TearDown() override {
        costume_Destroy(e->pl->costumes[1]);
        costume_Destroy(e->pl->costumes[2]);
        e->pl->costumes[1] = e->pl->costumes[2] = nullptr;
        entResetForTests();
        localizedSetMainStore(nullptr);
        destroyMessageStore(store);
        svcResetAll();
        timerSetClock(nullptr);
    }
    void advance(int seconds) { g_ms += int64_t(seconds) * 1000; }

    TimerClock clock{testCounter, 1000, nullptr, nullptr, nullptr};
    MessageStore* store = nullptr;
    Entity* e = nullptr;
};

TEST_F(CostumeSlots, ASwitchWaitsThirtySecondsAfterTheLastOne) {
    ASSERT_EQ(costume_ChangeSlot(e, 2), 1);  // no change before: no wait
    EXPECT_EQ(e->pl->curCostume, 2);
    EXPECT_EQ(e->pl->curCostumeShown, 2);
    EXPECT_EQ(e->gender, kGenderFemale);  // body type 3
    EXPECT_EQ(e->nameGender, kGenderFemale);
    advance(29);
    EXPECT_EQ(costume_ChangeSlot(e, 2), 1);  // already current: no new wait
    // 29 of the 30 seconds have passed, so the message says 1. Had choosing the current slot again
    // restarted the wait, it would say 30.
    EXPECT_EQ(costume_ChangeSlot(e, 1), 0);
    EXPECT_EQ(g_messages, std::vector<std::string>{"15 Wait 1 s"});
    EXPECT_EQ(costume_CheckSlotChange(e, 1), 0);
    advance(1);
    EXPECT_EQ(costume_CheckSlotChange(e, 1), 1);  // exactly 30 seconds: allowed
    EXPECT_EQ(e->pl->curCostume, 2);              // the emote form leaves the switch to the server
    EXPECT_EQ(costume_ChangeSlot(e, 1), 0);       // but it restarted the wait
    advance(30);
    EXPECT_EQ(costume_ChangeSlot(e, 1), 1);
    EXPECT_EQ(e->gender, kGenderMale);
}

TEST_F(CostumeSlots, BlockedChangesBadSlotsAndDevelopers) {
    struct Case {
        int slot;
        int accessLevel;
        bool blocked;
        bool recent;
        int result;
        const char* message;
    };
    // The rows fix the order of the tests: a block comes first, then the current slot succeeds
    // even during the wait. A bad slot fails silently, even at access level 9, which only lifts
    // the wait; level 8 still waits.
    const Case cases[] = {
        {1, 0, true, false, 0, "15 Not now"},
        {0, 0, true, false, 0, "15 Not now"},  // blocked before the current-slot test
        {0, 0, false, true, 1, nullptr},
        {10, 9, false, false, 0, nullptr},
        {3, 9, false, false, 0, nullptr},  // only 3 slots
        {-1, 0, false, false, 0, nullptr},
        {2, 9, false, true, 1, nullptr},  // a developer does not wait
        {2, 8, false, true, 0, "15 Wait 30 s"},
    };
    for (const Case& c : cases) {
        g_messages.clear();
        // Reset for each row, because a successful row moves the player to another slot.
        e->pl->curCostume = 0;
        e->pl->costumeChangeBlocked = c.blocked;
        // A change made just now leaves the full 30 seconds to wait; 0 means no earlier change.
        e->pl->lastCostumeChange = c.recent ? timerCpuSeconds() : 0;
        e->accessLevel = c.accessLevel;
        EXPECT_EQ(costume_ChangeSlot(e, c.slot), c.result) << c.slot;
        EXPECT_EQ(g_messages,
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.slot;
    }
    EXPECT_EQ(costume_ChangeSlot(nullptr, 0), 0);
}

}  // namespace
