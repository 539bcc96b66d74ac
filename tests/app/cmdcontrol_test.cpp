// The control commands: the movement keys and autorun, the camera person, the collision
// switch, the change queues and their pools, the control log and the reset of the state.
#include "app/cmdcontrol.h"

#include "app/mainloop.h"
#include "cmdfixture.h"
#include "core/mempool.h"
#include "system/timing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace cmdtest;

namespace {

// A tick clock the test moves by hand, for the autorun hold.
int64_t& manualNanos() {
    // One counter behind both clock functions below, so the tick count and the file time move
    // together.
    static int64_t n = 0;
    return n;
}
int64_t manualCounter() { return manualNanos(); }
// File times count in units of 100 ns, hence the division: a second by hand adds 10,000,000 here
// and 1,000,000,000 to the tick counter.
int64_t fixedFileTime() { return 132223104000000000LL + manualNanos() / 100; }

// Runs command lines through cmdParse against the global g_controlState, with time standing still
// unless a test calls advanceSeconds. Tests then read the key bytes, the settings and the queues
// directly.
class ControlCommandTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        cmdControlResetForTests();
        cmdControlInstall();
        cmdGameInit();
        // Set anew for each test, since the counter is static and keeps what an earlier test
        // added.
        manualNanos() = 1000000000LL * 100;
        // Static because the timer is given its address and needs it until TearDown passes null.
        static const TimerClock clock = {&manualCounter, 1000000000, nullptr, &fixedFileTime, &fixedFileTime};
        timerSetClock(&clock);
        // Key presses queue only once the link has started the input and allows it.
        g_controlState.started = 1;
        g_controlState.inputAllowed = 1;
    }
    // The always-mobile switch and the clock are global: left as they are, they would let presses
    // through, or hold time still, in later tests.
    void TearDown() override {
        g_alwaysMobile = 0;
        timerSetClock(nullptr);
        cmdControlResetForTests();
        CommandTest::TearDown();
    }
    static void advanceSeconds(double s) { manualNanos() += int64_t(s * 1e9); }
    static int run(const char* line) { return cmdParse(line, 0, 0); }

    // Packs each change into one number, kind times ten plus value, from the oldest on: left is
    // bit 2, so its press reads 21 and its release 20.
    static std::vector<int> keyQueue() {
        std::vector<int> out;
        for (ControlStateChange* c = g_controlState.keyQueue.head; c; c = c->next)
            out.push_back(c->kind * 10 + c->value);
        return out;
    }
    // Forward is bit 0, and either source is enough to move: the bytes of the keys and of autorun
    // are joined before the test.
    static bool forwardMoving() { return ((g_controlState.keyBytes[0] | g_controlState.keyBytes[1]) & 1) != 0; }
};

TEST_F(ControlCommandTest, ForwardMouseTurnsIntoAutorunOnlyAfterTwoSeconds) {
    run("+forward_mouse");
    EXPECT_TRUE(forwardMoving());
    advanceSeconds(1.5);
    run("-forward_mouse");
    EXPECT_FALSE(forwardMoving());
    EXPECT_EQ(g_controlState.settings.autorun, 0);

    run("+forward_mouse");
    advanceSeconds(2.5);
    run("-forward_mouse");
    EXPECT_TRUE(forwardMoving()) << "the autorun byte keeps moving";
    // The release still clears the bit of the key itself. The movement goes on because the autorun
    // byte has taken it over, so a check of the key byte alone would miss it.
    EXPECT_EQ(g_controlState.keyBytes[kControlSourceKeys] & 1, 0);
    EXPECT_EQ(g_controlState.keyBytes[kControlSourceAutorun] & 1, 1);
    EXPECT_EQ(g_controlState.settings.autorun, 1);
}

TEST_F(ControlCommandTest, ForwardAndBackwardEndAutorun) {
    run("autorun 1");
    run("+forward");
    EXPECT_EQ(g_controlState.settings.autorun, 0);
    run("-forward");
    run("autorun 1");
    run("-forward");  // a release of forward leaves it
    EXPECT_EQ(g_controlState.settings.autorun, 1);
    // No press of backward comes before this, so its release ends autorun even with the key's bit
    // already clear.
    run("-backward");  // backward ends it on release too
    EXPECT_EQ(g_controlState.settings.autorun, 0);
}

TEST_F(ControlCommandTest, KeysSetTheirBitsAndQueueTheCombinedState) {
    const struct {
        const char* name;
        int bit;
    } keys[] = {{"forward", 0}, {"backward", 1}, {"left", 2}, {"right", 3}, {"up", 4}, {"down", 5}};
    for (const auto& k : keys) {
        run((std::string("+") + k.name).c_str());
        EXPECT_EQ(g_controlState.keyBytes[0], 1 << k.bit) << k.name;
        run((std::string("-") + k.name).c_str());
        EXPECT_EQ(g_controlState.keyBytes[0], 0) << k.name;
    }
    std::vector<int> expected;
    for (const auto& k : keys) {
        expected.push_back(k.bit * 10 + 1);
        expected.push_back(k.bit * 10);
    }
    EXPECT_EQ(keyQueue(), expected);
    // Only the four horizontal keys count as movement presses, release or not.
    EXPECT_EQ(g_controlState.movementKeyPresses, 8);
}

TEST_F(ControlCommandTest, ASecondPressQueuesNothingButStillCounts) {
    run("+left");
    run("+left");
    // The bit is already set at the second press, so there is no change to send; the count of
    // presses goes up regardless.
    EXPECT_EQ(keyQueue(), std::vector<int>{21});
    EXPECT_EQ(g_controlState.movementKeyPresses, 2);
}

TEST_F(ControlCommandTest, WhenAPressIsQueuedAndWhenTheKeysAreLocked) {
    // Before the link allows input a press changes the bit but is not queued; a release is.
    g_controlState.inputAllowed = 0;
    run("+right");
    EXPECT_EQ(g_controlState.keyBytes[0], 1 << 3);
    run("-right");
    // Only 30, the release of right, is there: had the press been queued, 31 would come first.
    EXPECT_EQ(keyQueue(), std::vector<int>{30});
    // nocoll or alwaysmobile let presses through anyway.
    g_alwaysMobile = 1;
    run("+right");
    EXPECT_EQ(keyQueue(), (std::vector<int>{30, 31}));
    run("-right");
    // The follow lock holds the key byte still (and counts the press).
    g_controlState.keyLock = 1;
    run("+forward");
    EXPECT_EQ(g_controlState.keyBytes[0], 0);
    // The three entries are 30, 31 and 30 from the lines above; the locked press of forward added
    // none.
    EXPECT_EQ(g_controlState.keyQueue.count, 3);
    // The autorun byte is not locked.
    cmdSetBit(kControlSourceAutorun, kControlKeyForward, 1, 123);
    // The time passed to cmdSetBit goes into the queued change as given, which the 123 makes
    // visible.
    EXPECT_EQ(g_controlState.keyBytes[1], 1);
    EXPECT_EQ(g_controlState.keyQueue.tail->time, 123);
}

TEST_F(ControlCommandTest, ThirdInvertsTheArgumentSendsItAndMovesACloseCameraOut) {
    // A distance of 0 counts as too close for third person and is raised to
    // kFirstPersonCamDistance. The 25 further down stays, as going to first person leaves the
    // distance alone.
    g_gameVars.camdist = 0;
    run("third 1");
    EXPECT_EQ(g_controlState.settings.firstPerson, 0);
    ASSERT_FALSE(rec().thirdSent.empty());
    EXPECT_EQ(rec().thirdSent.back(), 0);
    EXPECT_EQ(g_gameVars.camdist, kFirstPersonCamDistance);
    g_gameVars.camdist = 25;
    run("first 1");
    EXPECT_EQ(g_controlState.settings.firstPerson, 1);
    EXPECT_EQ(g_gameVars.camdist, 25);
}

TEST_F(ControlCommandTest, FreeCameraAlignsThePlayerBeforeAMove) {
    g_controlState.pyr[1] = 1.0f;
    g_controlState.cameraYawOffset = 0.5f;
    run("+left");
    EXPECT_FLOAT_EQ(g_controlState.pyr[1], 1.0f) << "only with the free-camera option";
    svcSetOptions({.get = [](int id) { return id == kOptionCamFree ? 1 : 0; }});
    run("+right");
    // The camera's offset moves into the player's yaw, 1.0 + 0.5 = 1.5, and is then cleared; if it
    // stayed, the next move would add it a second time.
    EXPECT_FLOAT_EQ(g_controlState.pyr[1], 1.5f);
    EXPECT_EQ(g_controlState.cameraYawOffset, 0.0f);
    run("+up");  // up and down do not align
    g_controlState.cameraYawOffset = 0.25f;
    run("+down");
    EXPECT_EQ(g_controlState.cameraYawOffset, 0.25f);
}

TEST_F(ControlCommandTest, NoCollQueuesTheLevelInOrderOnceStarted) {
    rec().playerExists = true;
    rec().playerLevel = 1;
    g_controlState.started = 0;
    // Before the start the command queues nothing, and the start does not make up for it: the
    // count of 1 below comes from the second command alone.
    run("nocoll 1");
    EXPECT_EQ(g_controlState.sendQueue.count, 0);
    g_controlState.started = 1;
    g_controlState.timeNow = 5000;
    run("nocoll 5");
    ASSERT_EQ(g_controlState.sendQueue.count, 1);
    EXPECT_EQ(g_controlState.sendQueue.head->kind, kControlChangeCollision);
    // The level goes out as 2, not as the 5 that was typed, and carries timeNow as its time.
    EXPECT_EQ(g_controlState.sendQueue.head->value, 2);
    EXPECT_EQ(g_controlState.sendQueue.head->time, 5000);
}

TEST_F(ControlCommandTest, AnOrderedQueueRaisesEarlyTimes) {
    ControlChangeQueue q{};
    g_controlState.timeNow = 1000;
    const int times[] = {900, 1200, 1100, 1300};
    // 900 is raised to timeNow, 1000; 1200 stands; 1100 would run backwards and takes the 1200
    // before it; 1300 stands.
    const int expected[] = {1000, 1200, 1200, 1300};
    for (int t : times) {
        ControlStateChange* c = cmdControlStateQueue();
        c->time = t;
        cmdQueueAppend(&q, c, true);
    }
    int i = 0;
    for (ControlStateChange* c = q.head; c; c = c->next) EXPECT_EQ(c->time, expected[i++]);
    EXPECT_EQ(q.count, 4);
    // Unordered appends keep their times.
    ControlStateChange* late = cmdControlStateQueue();
    late->time = 1;
    cmdQueueAppend(&q, late, false);
    EXPECT_EQ(q.tail->time, 1);
    while (q.head) cmdQueuePopFree(&q);
    EXPECT_EQ(q.count, 0);
    // The tail has to go with the last entry, or the next append would link onto a change already
    // freed.
    EXPECT_EQ(q.tail, nullptr);
}

TEST_F(ControlCommandTest, FreeingAChangeDetachesItsPushes) {
    ControlStateChange* change = cmdControlStateQueue();
    FuturePush* a = cmdFuturePushAppend(&g_controlState);
    FuturePush* b = cmdFuturePushAppend(&g_controlState);
    EXPECT_EQ(g_controlState.futurePushes, a);
    EXPECT_EQ(a->next, b);
    // Pushes sit in two lists at once: next links all those of the control state, nextAttached
    // those hanging on one change, which starts at change->pushes.
    a->step = b->step = change;
    change->pushes = a;
    a->nextAttached = b;
    cmdControlStateFree(change);
    // Freeing the change clears the step of each attached push, which would otherwise point into
    // freed memory. The pushes themselves live on in the control state's list until
    // cmdFuturePushClear.
    EXPECT_EQ(a->step, nullptr);
    EXPECT_EQ(b->step, nullptr);
    cmdFuturePushClear(&g_controlState);
    EXPECT_EQ(g_controlState.futurePushes, nullptr);
}

namespace movementhooks {
// The hooks are plain function pointers without captures, so their counts have to live outside the
// test.
int freed = 0, resets = 0;
}

TEST_F(ControlCommandTest, MovementHooksFreeStepDataAndFollowAReset) {
    movementhooks::freed = movementhooks::resets = 0;
    cmdControlSetMovementHooks([](ControlStateChange* c) { ++movementhooks::freed; c->stepData = nullptr; },
                               [] { ++movementhooks::resets; });
    // Only the address matters: it makes stepData non-null, and the hook clears the pointer
    // without reading through it.
    static int fakeData;
    ControlStateChange* withData = cmdControlStateQueue();
    withData->stepData = reinterpret_cast<ControlStepData*>(&fakeData);
    cmdQueueAppend(&g_controlState.sendQueue, withData, false);
    cmdQueueAppend(&g_controlState.sendQueue, cmdControlStateQueue(), false);
    cmdControlStateReset();
    EXPECT_EQ(movementhooks::freed, 1);  // only the change that had step data
    EXPECT_EQ(movementhooks::resets, 1);
    EXPECT_EQ(g_controlState.sendQueue.count, 0);
    // The hooks are global, so they come off here and do not outlast the test.
    cmdControlSetMovementHooks(nullptr, nullptr);
}

TEST_F(ControlCommandTest, TheLogKeepsAHundredSamplesAndStopsAfterItsDuration) {
    g_controlState.frameStep = 1.0f;
    g_controlState.rawFrameStep = 1.25f;
    cmdTimeLogEnable(&g_controlState, 10);
    // One sample more than fits: the last is dropped, the count stays at kControlLogSamples, and a
    // full log is still enabled.
    for (int i = 0; i < 101; ++i) cmdTimeLogSample(&g_controlState);
    EXPECT_EQ(g_controlState.log.count, kControlLogSamples);
    EXPECT_EQ(g_controlState.log.samples[99].rawFrameStep, 1.25f);
    EXPECT_TRUE(g_controlState.log.enabled);
    // Makes room again, so that a count of 0 after the next sample shows the duration has ended it
    // and not a full log. The log was given 10 seconds, and 11 have passed.
    g_controlState.log.count = 0;
    advanceSeconds(11);
    cmdTimeLogSample(&g_controlState);
    EXPECT_FALSE(g_controlState.log.enabled);
    EXPECT_EQ(g_controlState.log.count, 0);
}

TEST_F(ControlCommandTest, AResetEmptiesTheStateButKeepsItsPreservedSettings) {
    run("+forward");
    g_controlState.settings.neterrorcorrection = 2;
    g_controlState.settings.notimeout = 1;
    g_controlState.settings.nostrafe = 1;
    g_controlState.settings.lag = 300;
    cmdFuturePushAppend(&g_controlState);
    cmdControlStateReset();
    EXPECT_EQ(g_controlState.keyQueue.count, 0);
    EXPECT_EQ(g_controlState.futurePushes, nullptr);
    EXPECT_EQ(g_controlState.started, 0);
    // Forward is still held from the first line, but the reset clears its bit without a release.
    EXPECT_EQ(g_controlState.keyBytes[0], 0);
    EXPECT_EQ(g_controlState.settings.neterrorcorrection, 2);
    EXPECT_EQ(g_controlState.settings.notimeout, 1);
    EXPECT_EQ(g_controlState.settings.nostrafe, 1);
    // Lag is not among the three kept settings and falls back to 0, while predict and velscale
    // come back as 1, not as zero like the rest of the emptied state.
    EXPECT_EQ(g_controlState.settings.lag, 0);
    EXPECT_EQ(g_controlState.settings.predict, 1);
    EXPECT_EQ(g_controlState.settings.velscale, 1.0f);
}

TEST_F(ControlCommandTest, TheTablesAreInTheGameListAndTheServerValueList) {
    run("neterrorcorrection 1");
    EXPECT_EQ(g_controlState.settings.neterrorcorrection, 1);
    // The time and server values are not commands the player can type.
    run("pvpmap 1");
    // Typing the name leaves the value alone, although the server's list can hold such names: the
    // two lookups that succeed go through that list, and forward, a player command, is not in it.
    EXPECT_EQ(g_serverTimeValues.pvpmap, 0);
    EXPECT_NE(cmdOldLookup(cmdServerValueList(), "svr_fog_color", nullptr, nullptr), nullptr);
    EXPECT_NE(cmdOldLookup(cmdServerValueList(), "notimeout", nullptr, nullptr), nullptr);
    EXPECT_EQ(cmdOldLookup(cmdServerValueList(), "forward", nullptr, nullptr), nullptr);
}

}  // namespace
