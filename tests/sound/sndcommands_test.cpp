// The sound commands' effects in the sound system: the mute mask, user volumes, and the map
// server's plays and fades with whatever numbers arrive.
#include <cmath>

#include "app/cmddebug.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/subsystems.h"

#include "sound/sndcommands.h"
#include "sound/sndvolume.h"
#include "soundfixture.h"

// Links the program's sound wiring into this binary.
extern "C" const bool vtrSubsystemSound;

namespace {

// Drives the sound commands and reads back what they left in the sound system: queued requests,
// user volumes and the mute mask. The fixture puts one sound in the index, a test makes its calls,
// and take() empties the queue so the results can be compared in order. Mask, volumes and options
// are global to the process, so what one test leaves can reach the next.
class SoundCommands : public soundtest::SoundFolder {
protected:
    void SetUp() override {
        SoundFolder::SetUp();
        // One byte is enough, since the tests need the name in the index but never decode the
        // file. It must be there before start() builds that index.
        writeText("sound/ogg/Veraviri.ogg", "x");
        start();
    }
    void TearDown() override {
        sndSetMuteMask(0);
        SoundFolder::TearDown();
    }
    std::vector<SoundPlaySpatialInfo> take() {
        std::vector<SoundPlaySpatialInfo> out;
        for (SoundPlaySpatialInfo* r = sndTakeRequests(); r;) {
            // Read before the request is destroyed. The copy in out keeps its old next pointer,
            // which must not be followed.
            SoundPlaySpatialInfo* next = r->next;
            out.push_back(*r);
            destroySoundPlaySpatialInfo(r);
            r = next;
        }
        return out;
    }
};

TEST(SoundMute, TheMaskFollowsMuteAndUnmute) {
    // The mask's bits don't follow these numbers: kScript is 4 but its bit is 16, and kSphere with
    // kOther gives 12. Unmuting kNone changes nothing, while muting kNone clears the mask.
    enum { kNone, kFx, kMusic, kSphere, kScript, kVo, kOther, kAll };
    const struct {
        std::vector<std::pair<int, bool>> steps;
        int mask;
    } cases[] = {
        {{{kAll, true}, {kFx, false}}, 62},
        {{{kAll, true}, {kAll, false}}, 0},
        {{{kSphere, true}, {kOther, true}}, 12},
        {{{kMusic, true}, {kNone, false}}, 2},
        {{{kMusic, true}, {kNone, true}}, 0},
        {{{kVo, true}, {kScript, true}, {kVo, false}}, 16},
    };
    for (const auto& c : cases) {
        sndSetMuteMask(0);
        for (const auto& [type, mute] : c.steps) sndMuteType(type, mute);
        EXPECT_EQ(sndMuteMask(), c.mask);
    }
    // This test has no fixture, so no TearDown() clears the mask for it.
    sndSetMuteMask(0);
}

TEST_F(SoundCommands, ServerVolumesAndFadesArriveWithinTheirBounds) {
    const struct {
        float sent, queued;
    } volumes[] = {{0.4f, 0.4f}, {NAN, 0.0f}, {INFINITY, 1.0f}, {-INFINITY, 0.0f}, {-2.0f, 0.0f}, {7.0f, 1.0f}};
    for (const auto& v : volumes) sndServerPlay("Veraviri", 40, v.sent);
    const struct {
        float sent, queued;
    } fades[] = {{2.0f, 2.0f}, {NAN, 0.0f}, {INFINITY, kSndMaxFadeSeconds}, {-1.0f, 0.0f}};
    for (const auto& f : fades) sndServerFade(41, f.sent);
    // One read takes all ten requests in the order sent: volumes at 0 to 5, fades at 6 to 9.
    const std::vector<SoundPlaySpatialInfo> queued = take();
    ASSERT_EQ(queued.size(), std::size(volumes) + std::size(fades));
    for (size_t i = 0; i < std::size(volumes); ++i) {
        EXPECT_FLOAT_EQ(queued[i].volume, volumes[i].queued) << volumes[i].sent;
        EXPECT_EQ(queued[i].flags, kSndFlagRestart | kSndFlagNoKeepAlive);
    }
    for (size_t i = 0; i < std::size(fades); ++i) {
        const SoundPlaySpatialInfo& r = queued[std::size(volumes) + i];
        // A fade travels as a stop request: the sound is -1 and innerRadius carries the seconds.
        EXPECT_EQ(r.sound, -1);
        EXPECT_FLOAT_EQ(r.innerRadius, fades[i].queued) << fades[i].sent;
    }
}

TEST_F(SoundCommands, AFloodOfStopsEndsAtItsBoundAndIsSaidOnce) {
    // Sends 500 more than the limit; the surplus is dropped with one message, not 500.
    for (int i = 0; i < kSndStopQueueLimit + 500; ++i) sndServerFade(i, 1.0f);
    EXPECT_EQ(sndQueuedCount(), kSndStopQueueLimit);
    EXPECT_EQ(linesWith("sndStop ignoring stop requests"), 1);
    take();
    sndServerFade(1, 1.0f);
    EXPECT_EQ(sndQueuedCount(), 1) << "stops queue again once the queue is read";
    take();
}

TEST_F(SoundCommands, UserVolumesStayWithinZeroAndOne) {
    const struct {
        int volumeClass;
        float set, user;
    } cases[] = {{kSndClassEffects, 0.3f, 0.3f}, {kSndClassMusic, NAN, 0.0f}, {kSndClassVoiceOver, 3.0f, 1.0f},
                 {kSndClassEffects, -1.0f, 0.0f}};
    for (const auto& c : cases) {
        sndSetUserVolume(c.volumeClass, c.set);
        EXPECT_FLOAT_EQ(sndVolumeClass(c.volumeClass).user.load(), c.user);
    }
    sndSetUserVolume(9, 0.5f);   // no such class: nothing changes
    // Still 0 from the last case, where -1 was raised to 0.
    EXPECT_FLOAT_EQ(sndVolumeClass(kSndClassEffects).user.load(), 0.0f);
    // The volumes outlive the test, and a class left at 0 would have its later plays refused.
    sndSetUserVolume(kSndClassEffects, 0.6f);
    sndSetUserVolume(kSndClassMusic, 0.6f);
    sndSetUserVolume(kSndClassVoiceOver, 0.8f);
}

TEST_F(SoundCommands, DisablingSoundRefusesPlaysAndEnablingRebuildsTheIndex) {
    sndDisable(true);
    EXPECT_FALSE(sndPlay("Veraviri", 5));
    EXPECT_EQ(sndFileCount(), 0);
    sndDisable(false);
    // With no sound thread to take requests, the play below stays queued until take().
    sndStopThread();
    EXPECT_GE(sndFindSound("Veraviri"), 0);
    EXPECT_TRUE(sndPlay("Veraviri", 5));
    take();
}

// The start-up option reaches the sound system through the program's load of the sound data,
// and the console command moves the option with it, so a later reload keeps the command's choice.
TEST_F(SoundCommands, TheNoAudioOptionTurnsTheLoadOffAndTheCommandMovesIt) {
    ASSERT_TRUE(vtrSubsystemSound);
    appInstallProgram();
    sndSetPlayback(soundtest::recordingPlayback());
    sndFreeAll();
    // Has to be set before init(), which carries the option into the sound settings.
    g_noAudio = 1;
    svcSound().init();
    EXPECT_EQ(sndSettings().noaudio.load(), 1);
    EXPECT_EQ(sndThreadState(), kSndThreadIdle);
    EXPECT_EQ(sndFindSound("Veraviri"), -1);
    EXPECT_FALSE(sndPlay("Veraviri", 5));

    devCmdServices().soundDisable(false);
    EXPECT_EQ(g_noAudio, 0);
    // Freeing and loading again is a reload: init() reads g_noAudio once more, so noaudio stays 0
    // only because the command cleared the option too.
    svcSound().freeAll();
    svcSound().init();
    sndStopThread();
    EXPECT_EQ(sndSettings().noaudio.load(), 0);
    EXPECT_GE(sndFindSound("Veraviri"), 0);

    devCmdServices().soundDisable(true);
    EXPECT_EQ(g_noAudio, 1);
    g_noAudio = 0;
}

}  // namespace
