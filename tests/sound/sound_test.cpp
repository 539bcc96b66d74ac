// Play and stop requests, their bounded queue, the listener hand-off and the sound thread.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/thread.h"
#include "sound/sndvolume.h"
#include "soundfixture.h"

namespace {

using soundtest::recorded;

// Checks sound requests from the call that queues them to the playback that receives them. Without
// the thread, a test reads the queue with take() or calls sndThreadTick() itself, so each step is
// exact. With the thread running, the playback's calls are recorded and waitFor() polls that
// record. The thread writes the record while the test reads it, so both go through its lock.
class SoundRequests : public soundtest::SoundFolder {
protected:
    void SetUp() override {
        SoundFolder::SetUp();
        writeOgg("sound/ogg/Click.ogg", 1000);
        writeOgg("sound/ogg/Music/Theme_loop.ogg", 1000);
    }
    // The requests waiting, taken off the queue.
    static std::vector<SoundPlaySpatialInfo> take() {
        std::vector<SoundPlaySpatialInfo> out;
        for (SoundPlaySpatialInfo* r = sndTakeRequests(); r;) {
            SoundPlaySpatialInfo* next = r->next;
            out.push_back(*r);
            destroySoundPlaySpatialInfo(r);
            r = next;
        }
        return out;
    }
    // Places Click on the x axis with a fixed innerRadius of 10, so a case varies only distance,
    // outerRadius and flags.
    static bool playAt(float x, float outer, uint16_t flags = 0) {
        const float at[3] = {x, 0.0f, 0.0f};
        return sndPlaySpatial(at, "Click", 7, kSndDimensionPositional, 10.0f, outer, 1.0f, 1.0f, flags, nullptr, 0.0f);
    }
    static void listenAt(float x, float y, float z) {
        // No rotation; the fourth row holds the listener's position.
        Mat4 m = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {x, y, z}};
        sndUpdateListener(m);
    }
    template <typename Pred>
    static bool waitFor(Pred pred) {
        // Gives the sound thread at least two seconds, then returns false so the caller's
        // ASSERT_TRUE ends the test instead of hanging it.
        for (int i = 0; i < 2000; ++i) {
            {
                // Held for the check alone and released before the sleep, or the sound thread
                // could not record what is being waited for.
                std::lock_guard<std::mutex> g(recorded().lock);
                if (pred(recorded())) return true;
            }
            threadSleepMs(1);
        }
        return false;
    }
};

TEST_F(SoundRequests, TheQueueTakesPlaysUpTo257AndStopsAlways) {
    start();
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(sndPlay("Click", i));
    // The bound is checked against the count before adding: 256 waiting still lets one in, 257
    // does not.
    EXPECT_TRUE(sndPlay("Click", 256)) << "256 queued takes one more";
    EXPECT_EQ(sndQueuedCount(), 257);
    EXPECT_FALSE(sndPlay("Click", 257));
    EXPECT_EQ(linesWith("sndPlaySpatial ignoring request to play sound \"Click\" because queue size = 257"), 1);
    // Stops are not held to the plays' bound, so a full queue cannot keep a sound from being
    // stopped.
    sndStop(3, 0.5f);
    EXPECT_EQ(sndQueuedCount(), 258);
    const std::vector<SoundPlaySpatialInfo> queued = take();
    ASSERT_EQ(queued.size(), 258u);
    for (int i = 0; i < 257; ++i) ASSERT_EQ(queued[size_t(i)].id, i) << "queue order";
    EXPECT_EQ(queued.back().sound, -1);
    EXPECT_EQ(queued.back().id, 3);
    EXPECT_FLOAT_EQ(queued.back().innerRadius, 0.5f);
    EXPECT_EQ(sndQueuedCount(), 0);
    EXPECT_TRUE(sndPlay("Click", 1)) << "free again once the thread took them";
    take();
}

TEST_F(SoundRequests, PlaysAreRefusedByNameVolumeDistanceAndHearing) {
    start();
    // With the listener at x = 100, a sound at x = 150 is 50 away, exactly its outerRadius.
    listenAt(100.0f, 0.0f, 0.0f);
    // Static, so the lambdas below can read them without a capture while each case changes their
    // values.
    static bool audible = true;
    static float fade = 1.0f;
    SoundHost host;
    host.canHear = [](const float*, const float*) { return audible; };
    host.loadScreenFade = [](bool) { return fade; };
    sndSetHost(host);
    struct Case {
        float x, outer;
        uint16_t flags;
        bool hear;
        float fade;
        bool queued;
    };
    const Case cases[] = {
        {150.0f, 50.0f, 0, true, 1.0f, true},             // exactly on outerRadius
        {150.01f, 50.0f, 0, true, 1.0f, false},           // just beyond it
        {120.0f, 50.0f, 0, false, 1.0f, false},           // unhearable
        {120.0f, 50.0f, kSndFlagFlat, false, 1.0f, true},  // flat skips the hearing test
        {120.0f, 50.0f, 0, true, 0.0f, false},            // faded out by a loading screen
    };
    for (const Case& c : cases) {
        audible = c.hear;
        fade = c.fade;
        EXPECT_EQ(playAt(c.x, c.outer, c.flags), c.queued) << c.x << " " << c.outer << " flags " << c.flags;
        EXPECT_EQ(sndQueuedCount(), c.queued ? 1 : 0);
        // Empties the queue, so the count of 0 or 1 is each case's own.
        take();
    }
    // The last case left the fade at 0, which would refuse every play below for the wrong reason.
    fade = 1.0f;
    EXPECT_FALSE(sndPlay("Unheard", 1));
    // Theme_loop belongs to this class because it lies under Music; Click does not, and still
    // plays.
    sndVolumeClass(kSndClassMusic).user = 0.0f;
    EXPECT_FALSE(sndPlay("Theme_loop", 5)) << "its class is silenced";
    EXPECT_TRUE(sndPlay("Click", 5));
    sndVolumeClass(kSndClassMusic).user = 0.6f;
    take();

    sndSettings().noaudio = 1;
    EXPECT_FALSE(sndPlay("Click", 1));
    EXPECT_FALSE(sndIsLooping("Theme_loop"));
    sndStop(1, 0.0f);
    EXPECT_EQ(sndQueuedCount(), 0) << "nothing queued without audio";
}

TEST_F(SoundRequests, ThePlayFormsFillTheirRequests) {
    start();
    // Away from the origin, so the zero position checked below cannot be the listener's.
    listenAt(5.0f, 5.0f, 5.0f);
    EXPECT_TRUE(sndPlay("Click", 42));
    EXPECT_TRUE(sndPlayNoRestart("Click", kSndIdInterface));
    EXPECT_TRUE(sndPlayEx(kSndIdVoiceOver, kSndFlagNoKeepAlive, "Theme_loop", 0.25f));
    const float at[3] = {1.0f, 2.0f, 3.0f};
    // Only its address matters: the request has to carry this very pointer.
    int owner = 0;
    // The dimension is cut to one byte on its way into the request: 0x103 is 259, and 259 - 256 =
    // 3.
    EXPECT_TRUE(sndPlaySpatial(at, "Click", 9, 0x103, 4.0f, 40.0f, 0.5f, 0.75f, 0, &owner, 12.0f));
    const std::vector<SoundPlaySpatialInfo> q = take();
    ASSERT_EQ(q.size(), 4u);
    struct Case {
        int32_t id;
        uint16_t flags;
        float volume;
    };
    // The interface and voice-over ids gain kSndFlagFlat, which the plain id 42 does not. Of the
    // three forms, only sndPlay() asks for a restart.
    const Case cases[] = {{42, kSndFlagRestart, 1.0f},
                          {kSndIdInterface, kSndFlagFlat, 1.0f},
                          {kSndIdVoiceOver, kSndFlagNoKeepAlive | kSndFlagFlat, 0.25f}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(q[i].id, cases[i].id);
        EXPECT_EQ(q[i].flags, cases[i].flags) << q[i].id;
        EXPECT_FLOAT_EQ(q[i].volume, cases[i].volume);
        EXPECT_FLOAT_EQ(q[i].innerRadius, 100.0f);
        EXPECT_FLOAT_EQ(q[i].outerRadius, 100000.0f);
        EXPECT_FLOAT_EQ(q[i].maxVolume, 1.0f);
        EXPECT_EQ(q[i].dimension, kSndDimensionById);
        EXPECT_EQ(q[i].position[0], 0.0f);
    }
    EXPECT_EQ(q[0].sound, sndFindSound("Click"));
    EXPECT_EQ(q[2].sound, sndFindSound("Theme_loop"));
    EXPECT_EQ(q[3].dimension, 3) << "the low byte";
    EXPECT_EQ(std::memcmp(q[3].position, at, sizeof at), 0);
    EXPECT_EQ(q[3].owner, &owner);
    EXPECT_FLOAT_EQ(q[3].panSpread, 12.0f);
    EXPECT_FLOAT_EQ(q[3].maxVolume, 0.75f);
}

TEST_F(SoundRequests, TheThreadPlaysWhatWasQueuedAndStopsEverythingOnItsWayOut) {
    start();
    // Drops what start() may have caused, so the counts below belong to this thread alone.
    clearRecorded();
    ASSERT_EQ(sndThreadState(), kSndThreadIdle);
    EXPECT_TRUE(sndStopThread()) << "no thread: at once";
    // Queued while no thread runs: the next thread's first tick plays them.
    sndPlay("Click", 1);
    sndStop(1, 0.0f);
    sndStartThread();
    EXPECT_EQ(sndThreadState(), kSndThreadRunning);
    // Two entries, because the recorder notes the stop as well as the play.
    ASSERT_TRUE(waitFor([](const soundtest::Recorded& r) { return r.started.size() == 2; }));
    sndPlay("Click", 2);
    // Refills come after 4, 9 and 14 updates, so waiting for three gives the check of the pattern
    // below something to work on.
    ASSERT_TRUE(waitFor([](const soundtest::Recorded& r) { return r.refills >= 3; }));
    sndStopAll();
    // Waits until the stop-all has been carried out, so it is counted apart from the one made when
    // the thread ends.
    ASSERT_TRUE(waitFor([](const soundtest::Recorded& r) { return r.stopAlls == 1; }));
    ASSERT_TRUE(sndStopThread());
    EXPECT_EQ(sndThreadState(), kSndThreadIdle);
    std::lock_guard<std::mutex> g(recorded().lock);
    const soundtest::Recorded& r = recorded();
    // A stop is recorded as -1 - id, so stopping 1 gives -2, and even a stop of id 0 differs from
    // a play.
    EXPECT_EQ(r.started, (std::vector<int32_t>{1, -2, 2}));
    EXPECT_EQ(r.deviceInits, 1);
    EXPECT_EQ(r.deviceShutdowns, 1);
    // Every fifth pass refills before its tick: four ticks, then a refill, ...
    for (size_t i = 0; i < r.refillAtUpdate.size(); ++i)
        EXPECT_EQ(r.refillAtUpdate[i] % 5, 4) << "refill " << i << " after " << r.refillAtUpdate[i] << " updates";
    // The latch, then the way out (a tick may see the stop requests before the thread ends).
    EXPECT_GE(r.stopAlls, 2);
    EXPECT_LE(r.stopAlls, 3);
    // The loop over the refills would pass on an empty list, so this makes sure there were some.
    EXPECT_FALSE(r.refillAtUpdate.empty());
    EXPECT_GE(r.unloadAlls, 1);
}

TEST_F(SoundRequests, AnUnloadAllFreesEveryLoadedFileAtTheNextTick) {
    start();
    SoundFile* click = sndFindSoundFile("Click");
    // Loaded by hand, as no voice runs here to load it.
    click->data = sndLoadSoundData(click);
    ASSERT_EQ(sndLoadedCount(), 1);
    sndUnloadAll();
    // sndUnloadAll() leaves the work to the next tick; called from the test, the tick takes the
    // thread's place.
    sndThreadTick(0.005f);
    EXPECT_EQ(sndLoadedCount(), 0);
    // The pointer is cleared along with the data, so the next play loads the file again rather
    // than using freed memory.
    EXPECT_EQ(click->data, nullptr);
    std::lock_guard<std::mutex> g(recorded().lock);
    EXPECT_EQ(recorded().released, std::vector<int>{sndFindSound("Click")});
}

TEST_F(SoundRequests, TheListenerReachesTheThreadOncePerHandOff) {
    start();
    SoundHost host;
    host.listenerVelocity = [](float out[3]) {
        out[0] = 3.0f;
        out[1] = -1.0f;
        out[2] = 0.5f;
        return true;
    };
    // The step is in thirtieths of a second: 1.5 / 30 = 0.05 seconds for each listener update.
    host.frameTimeStep = [] { return 1.5f; };
    sndSetHost(host);
    listenAt(1.0f, 2.0f, 3.0f);
    // A second update before any tick replaces the first one's position, but its seconds are
    // added: 0.05 + 0.05 = 0.1.
    listenAt(4.0f, 5.0f, 6.0f);
    sndThreadTick(0.005f);
    const SoundListenerState& l = sndThreadListener();
    EXPECT_FLOAT_EQ(l.matrix[3][0], 4.0f);
    EXPECT_FLOAT_EQ(l.matrix[3][2], 6.0f);
    EXPECT_FLOAT_EQ(l.velocity[0], 3.0f);
    EXPECT_FLOAT_EQ(l.velocity[1], -1.0f);
    EXPECT_FLOAT_EQ(l.elapsed, 0.1f) << "two frames of 1.5 thirtieths";
    sndThreadTick(0.005f);
    EXPECT_FLOAT_EQ(sndThreadListener().elapsed, 0.1f) << "no new hand-off: the last one stays";
    listenAt(0, 0, 0);
    sndThreadTick(0.005f);
    EXPECT_FLOAT_EQ(sndThreadListener().elapsed, 0.05f) << "taken seconds start again from 0";
}

TEST_F(SoundRequests, AThreeDChangeRestartsTheThreadInTheNewMode) {
    // Both limits are set above their maximum before start(), which cuts them to 128 channels and
    // 64 spheres.
    sndSettings().maxSoundChannels = 500;
    sndSettings().maxSoundSpheres = 90;
    start(true);
    EXPECT_EQ(sndChannelCount(), 128);
    EXPECT_EQ(sndSettings().maxSoundChannels, 128) << "the variable is set back";
    EXPECT_EQ(sndSphereCount(), 64);
    // The first thread must have opened its device before the mode changes, so that the counts of
    // 2 and 3 below come from restarts.
    ASSERT_TRUE(waitFor([](const soundtest::Recorded& r) { return r.deviceInits == 1; }));
    listenAt(0, 0, 0);
    EXPECT_EQ(sndMode3D(), 0);

    sndSetRequested3D(1);
    listenAt(0, 0, 0);
    EXPECT_EQ(sndMode3D(), 1);
    // The setting follows the requested mode; otherwise the next comparison would see a difference
    // and switch back.
    EXPECT_EQ(sndSettings().surroundSound, 1);
    EXPECT_EQ(sndThreadState(), kSndThreadRunning);
    sndPlay("Click", 11);  // queued in the meantime: played by the new thread
    ASSERT_TRUE(waitFor([](const soundtest::Recorded& r) { return r.deviceInits == 2 && !r.started.empty(); }));

    // Writing the variable is enough: the next listener update notices the difference and restarts
    // the thread.
    sndSettings().surroundSound = 0;  // the console's switch
    listenAt(0, 0, 0);
    EXPECT_EQ(sndMode3D(), 0);
    ASSERT_TRUE(waitFor([](const soundtest::Recorded& r) { return r.deviceInits == 3; }));
    listenAt(0, 0, 0);
    std::lock_guard<std::mutex> g(recorded().lock);
    EXPECT_EQ(recorded().deviceInits, 3) << "no change, no restart";
    // Id 11 was played by the second thread and is not played again by the third.
    EXPECT_EQ(recorded().started, std::vector<int32_t>{11});
}

}  // namespace
