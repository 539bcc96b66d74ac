// Channels and voices on OpenAL Soft's loopback device: what plays, how loud, where, and when
// it ends, with the sound thread's passes driven by hand on a fake clock.
#include <cmath>
#include <vector>

#include "platform/media/audiodevice.h"
#include "sound/sndchannel.h"
#include "sound/sndvoice.h"
#include "sound/sndvolume.h"
#include "soundfixture.h"

namespace {

// Seconds. In this fixture only refill() moves it on, so time passes for the sound code exactly
// when a test says so.
double g_now = 0.0;
double fakeClock() { return g_now; }
float g_frameSteps = 1.0f;   // thirtieths of a second per frame
bool g_focused = true;

// Has to cover the same 25 ms as the 0.025 steps in pass(). Otherwise the device would use up more
// or less sound than the clock says has gone by.
constexpr int kPassFrames = kAudioRate / 40;   // one refill pass, 25 ms

// Sums of absolute sample values, not averages. They grow with the number of passes added up, so a
// threshold such as 1e5 belongs to the pass count it is used with.
struct Levels {
    double left = 0.0, right = 0.0;
};

// A test writes its sound files first and then calls begin(), which builds the index from them.
// After that it makes requests and runs passes.
class Channels : public soundtest::SoundFolder {
protected:
    void SetUp() override {
        SoundFolder::SetUp();
        g_now = 100.0;
        g_frameSteps = 1.0f;
        g_focused = true;
        SoundHost host;
        // The callbacks read the globals on each call, so a test can change the frame step or the
        // focus halfway through.
        host.frameTimeStep = [] { return g_frameSteps; };
        host.hasFocus = [] { return g_focused; };
        sndSetHost(host);
        sndVoiceSetClock(&fakeClock);
        sndChannelsReset();
        // A loopback device has no playback clock of its own. Output moves on only when
        // audioDeviceRender asks for frames.
        device_ = audioDeviceOpenLoopback(kAudioRate);
        ASSERT_NE(device_, nullptr) << audioDeviceLastError();
        sndSysUseDevice(device_);
    }
    void TearDown() override {
        // The sound system goes down while its device is still open, then lets go of it, and only
        // then is the device closed.
        sndSysShutdown();
        sndSysUseDevice(nullptr);
        audioDeviceClose(device_);
        sndChannelsReset();
        sndVoiceSetClock(nullptr);
        SoundFolder::TearDown();
    }
    // The index built with the given files, the real playback table and the device open, in mode3D.
    void begin(int mode3D = 0, int channels = 32) {
        start();
        sndSetPlayback(sndChannelPlayback());
        sndSettings().maxSoundChannels = channels;
        sndSetRequested3D(mode3D);
        sndApplyRequestedMode();
        ASSERT_TRUE(sndSysInit());
        listen();
        // Sound starts from silence; bring it in the way a focused window does.
        for (int i = 0; i < 25; ++i) refill(0.1);
        // The 25 refills move the clock by 2.5 s. A fade still running here would colour every
        // level measured later.
        ASSERT_FLOAT_EQ(sndFocusFade(), 1.0f);
    }
    // The axes are the world's own, so +x is the listener's right. The position goes in row 3, and
    // null leaves the listener at the origin.
    void listen(const float position[3] = nullptr) {
        Mat4 m{};
        m[0][0] = m[1][1] = m[2][2] = 1.0f;
        if (position)
            for (int i = 0; i < 3; ++i) m[3][i] = position[i];
        sndUpdateListener(m);
    }
    // The clock moves first, so that the refill already sees the time that has passed.
    void refill(double seconds) {
        g_now += seconds;
        sndStreamRefill();
    }
    // One 25 ms pass: requests and channels, a refill, and the device's output of it.
    Levels pass(std::vector<int16_t>* keep = nullptr) {
        // The tick comes first, so a request made before the pass is taken up before the refill.
        // The tick, the clock and the render all cover 25 ms and stay in step.
        sndThreadTick(0.025f);
        refill(0.025);
        std::vector<int16_t> pcm(size_t(kPassFrames) * 2);
        audioDeviceRender(device_, pcm.data(), kPassFrames);
        Levels l;
        for (int i = 0; i < kPassFrames; ++i) {
            // The samples are interleaved, left then right. They widen to int before abs, so
            // -32768 gives 32768 without overflow.
            l.left += std::abs(pcm[size_t(2 * i)]);
            l.right += std::abs(pcm[size_t(2 * i + 1)]);
        }
        // Appended, not replaced, so several passes give one continuous recording that pitch() can
        // measure.
        if (keep) keep->insert(keep->end(), pcm.begin(), pcm.end());
        return l;
    }
    Levels passes(int n) {
        Levels sum;
        for (int i = 0; i < n; ++i) {
            const Levels l = pass();
            sum.left += l.left;
            sum.right += l.right;
        }
        return sum;
    }
    // Finds the busy channel that has this id among its sources, or -1 if there is none. Channels
    // and voices share their numbering, so the tests also use the result as a voice index.
    int channelOf(int32_t id) {
        for (int ch = 0; ch < kSndMaxChannels; ++ch) {
            const SoundChannel& c = sndChannelAt(ch);
            if (sndChannelIsFree(c)) continue;
            for (int i = 0; i < c.count; ++i)
                if (c.sources[size_t(i)].id == id) return ch;
        }
        return -1;
    }
    // Writes a mono file, with the name given as sndPlay takes it. The tests expect names ending
    // in _loop to sound on past the file's length: one second of Hum_loop is still heard after
    // four.
    void writeSine(const std::string& name, int frames, float hz = 440.0f, int rate = 44100) {
        oggkit::Bytes bytes = oggkit::sine(frames, rate, 1, hz);
        dir_.write("data/sound/ogg/" + name + ".ogg", std::string(bytes.begin(), bytes.end()));
    }

    AudioDevice* device_ = nullptr;
};

TEST(SoundVolumes, HundredthsOfADecibelAndPan) {
    // The value is 2000 * log10(linear): 0.5 gives -602 and 0.1 gives -2000. Gains above 1 are
    // held at 0, while zero, negative values and NaN fall to the floor of -10000.
    const struct {
        float linear;
        int db;
    } toDb[] = {{1.0f, 0}, {2.0f, 0}, {0.5f, -602}, {0.00001f, -10000}, {0.0f, -10000}, {-1.0f, -10000},
                {NAN, -10000}, {0.1f, -2000}};
    for (const auto& c : toDb) EXPECT_EQ(sndLinearToDb(c.linear), c.db) << c.linear;
    // The inverse, 10^(db / 2000), with its input held between -10000 and 0. So -20000 gives the
    // same 0.00001 as the floor does, and 300 gives 1.
    const struct {
        float db, linear;
    } toLinear[] = {{0.0f, 1.0f}, {300.0f, 1.0f}, {-2000.0f, 0.1f}, {-20000.0f, 0.00001f}, {NAN, 0.00001f}};
    for (const auto& c : toLinear) EXPECT_NEAR(sndDbToLinear(c.db), c.linear, 1e-6f) << c.db;
    // The pan times 2000, held within 10000 either way: 0.25 gives 500, while 9 would give 18000
    // and is cut. NaN goes to the centre.
    const struct {
        float pan;
        int hundredths;
    } pans[] = {{-1.0f, -2000}, {1.0f, 2000}, {0.25f, 500}, {9.0f, 10000}, {-9.0f, -10000}, {NAN, 0}};
    for (const auto& c : pans) EXPECT_EQ(sndPanToHundredths(c.pan), c.hundredths) << c.pan;
}

TEST_F(Channels, AShortNonLoopPlaysOnceAndStopsAndItsChannelIsFreed) {
    writeSine("Blip", 4410);   // 0.1 s
    begin();
    ASSERT_TRUE(sndPlay("Blip", 7));
    double early = 0.0, late = 0.0;
    // 40 passes make one second. The first 8 hold the whole 0.1 s sound, and the count of what is
    // left starts only at 0.3 s, after queued buffers have had time to drain.
    for (int i = 0; i < 40; ++i) {
        const Levels l = pass();
            if (i < 8) early += l.left + l.right;
        if (i >= 12) late += l.left + l.right;
    }
    EXPECT_GT(early, 1e5);
    EXPECT_LT(late, early / 100) << "only dither after the end: the end was not told from a refill that came late";
    EXPECT_EQ(channelOf(7), -1);
    EXPECT_FALSE(sndVoiceIsPlaying(0));
    // Both counts must return to zero: the number of channels playing the file and the references
    // to its loaded data.
    EXPECT_EQ(sndFindSoundFile("Blip")->playing, 0);
    EXPECT_EQ(sndFindSoundFile("Blip")->data->refs, 0);
}

TEST_F(Channels, AStarvedVoicePlaysOnWhereARealEndStops) {
    writeSine("Long", 44100 * 3);
    begin();
    ASSERT_TRUE(sndPlay("Long", 7));
    pass();
    // A second of output with no refill: the source runs dry long before the file ends.
    std::vector<int16_t> pcm(size_t(kAudioRate) * 2);
    // About two of the file's three seconds are still to come, so a voice that stops here has
    // taken an empty queue for the end.
    audioDeviceRender(device_, pcm.data(), kAudioRate);
    EXPECT_TRUE(sndVoiceIsPlaying(channelOf(7)));
    const Levels l = passes(8);
    EXPECT_GT(l.left + l.right, 1e5) << "it plays on from the next refill";
}

TEST_F(Channels, ACorruptFileStopsOnlyItsOwnVoice) {
    writeSine("Good_loop", 44100);
    dir_.write("data/sound/ogg/Bad.ogg", std::string("OggS") + std::string(4000, '\x5a'));
    begin();
    ASSERT_TRUE(sndPlay("Good_loop", 7));
    ASSERT_TRUE(sndPlay("Bad", 8));
    passes(4);
    EXPECT_EQ(channelOf(8), -1);
    // Asserted, because the next line uses the result as an index and -1 must not reach it.
    ASSERT_GE(channelOf(7), 0);
    EXPECT_TRUE(sndVoiceIsPlaying(channelOf(7)));
}

TEST_F(Channels, TwoSecondsOutOfFocusAreSilentAndFocusBringsSoundBack) {
    writeSine("Hum_loop", 44100);
    begin();
    const float p[3] = {0.0f, 0.0f, -10.0f};
    // Called once a frame, as a game would. A request under the same id keeps the loop alive;
    // without it the loop would fade by itself and the silence would prove nothing about focus.
    auto keep = [&] {
        listen();
        sndPlaySpatial(p, "Hum_loop", 9, 0, 100.0f, 200.0f, 1.0f, 1.0f, kSndFlagRestart, nullptr, 0);
    };
    keep();
    EXPECT_GT(passes(4).left, 1e5);
    g_focused = false;
    Levels last;
    for (int i = 0; i < 80; ++i) {   // 2 s
        keep();
        last = pass();
    }
    EXPECT_FLOAT_EQ(sndFocusFade(), 0.0f);
    EXPECT_LT(last.left + last.right, 2000.0) << "the last pass is silent";
    g_focused = true;
    for (int i = 0; i < 80; ++i) {
        keep();
        last = pass();
    }
    EXPECT_FLOAT_EQ(sndFocusFade(), 1.0f);
    EXPECT_GT(last.left, 1e5);
}

TEST_F(Channels, ASourceOnTheListenersRightIsLouderRight) {
    for (int mode3D : {0, 1}) {
        SCOPED_TRACE(mode3D);
        writeSine("Drone_loop", 44100);
        begin(mode3D);
        const float right[3] = {40.0f, 0.0f, 0.0f};
        // Twelve passes let the pan and the level settle before anything is measured.
        for (int i = 0; i < 12; ++i) {
            sndPlaySpatial(right, "Drone_loop", 11, 3, 100.0f, 200.0f, 1.0f, 1.0f, kSndFlagRestart, nullptr, 0);
            pass();
        }
        // No new requests here. Eight frames of a thirtieth of a second are 0.27 s, short of the
        // half second after which an unrenewed loop starts to fade.
        const Levels l = passes(8);
        EXPECT_GT(l.right, 2.0 * l.left);
        if (!mode3D) {
            EXPECT_FLOAT_EQ(sndVoiceAt(channelOf(11))->lastPan, 1.0f);
        }
        // Takes everything down in order, since the next turn of the loop calls begin() again and
        // builds a new index.
        sndStopAllChannels();
        sndSysShutdown();
        sndChannelsReset();
        sndFreeAll();
    }
}

// Zero crossings per second of the left channel.
double pitch(const std::vector<int16_t>& pcm) {
    // A sine crosses zero twice per cycle, so half the crossings over the length in seconds is the
    // frequency. One second at 441 Hz has about 882.
    int crossings = 0;
    for (size_t i = 2; i < pcm.size(); i += 2)
        if ((pcm[i - 2] < 0) != (pcm[i] < 0)) ++crossings;
    return crossings / 2.0 / (double(pcm.size() / 2) / kAudioRate);
}

TEST_F(Channels, ANearingSineRisesByTheDopplerFactor) {
    // One second holds 441 whole cycles, so the loop's seam adds no stray crossing.
    writeSine("Tone_loop", 44100, 441.0f);
    writeSine("Other_loop", 44100, 300.0f);
    begin(1);
    constexpr float kSpeed = 50.0f;   // feet per second toward the listener
    auto measure = [&](float speed) {
        std::vector<int16_t> pcm;
        float z = -200.0f;
        // The first 20 passes are left out while speed and pitch settle, and the other 40 record
        // one second. At 50 feet per second z goes from -200 to -125, so the source never passes
        // the listener.
        for (int i = 0; i < 60; ++i) {
            const float p[3] = {0.0f, 0.0f, z};
            sndPlaySpatial(p, "Tone_loop", 21, 3, 1000.0f, 2000.0f, 1.0f, 1.0f, kSndFlagRestart, nullptr, 0);
            // A second voice updated in the same tick must not change the first one's speed.
            const float q[3] = {0.0f, 5.0f, z};
            // At a volume of 0.001 the 300 Hz tone is too faint to disturb the crossings counted
            // for the first.
            sndPlaySpatial(q, "Other_loop", 22, 3, 1000.0f, 2000.0f, 0.001f, 1.0f, kSndFlagRestart, nullptr, 0);
            pass(i >= 20 ? &pcm : nullptr);
            z += speed * 0.025f;
        }
        EXPECT_NEAR(sndVoiceAt(channelOf(21))->velocity[2], speed, 0.01f);
        EXPECT_NEAR(sndVoiceAt(channelOf(22))->velocity[2], speed, 0.01f);
        return pitch(pcm);
    };
    const double still = measure(0.0f);
    // Runs second, because the still measurement leaves both sources at z = -200, where this one
    // starts. There is no jump to be read as speed.
    const double nearing = measure(kSpeed);
    EXPECT_NEAR(still, 441.0, 5.0);
    EXPECT_NEAR(nearing / still, kSndSpeedOfSound / (kSndSpeedOfSound - kSndDopplerFactor * kSpeed), 0.01);
}

TEST_F(Channels, AKeptAliveLoopFadesAfterHalfASecondAndGoesAfterOneAndAHalf) {
    writeSine("Wind_loop", 44100);
    begin();
    g_frameSteps = 3.0f;   // 0.1 game seconds a frame
    pass();
    ASSERT_TRUE(sndPlay("Wind_loop", 5));
    pass();
    // The request is not repeated, so it ages 0.1 s a frame: full for 0.5 s, then a fade of 1 s.
    // Ten frames are 1.0 s, halfway down the fade; 14 leave a tenth.
    const struct {
        int frames;        // frames since the request
        float fade;        // the source's fade multiplier
        bool freed;
    } cases[] = {{5, 1.0f, false}, {10, 0.5f, false}, {14, 0.1f, false}, {15, 0.0f, true}};
    int frames = 0;
    for (const auto& c : cases) {
        // The frame count carries over from row to row, so the rows must stay in rising order.
        while (frames < c.frames) {
            listen();
            pass();
            ++frames;
        }
        SCOPED_TRACE(c.frames);
        const int ch = channelOf(5);
        EXPECT_EQ(ch < 0, c.freed);
        if (ch < 0) continue;
        const SoundSource& s = sndChannelAt(ch).sources[0];
        // A total that is not above the remainder means no fade has begun to run down, which
        // counts as full volume.
        const float m = s.fadeTotal > s.fadeRemaining ? s.fadeRemaining / s.fadeTotal : 1.0f;
        EXPECT_NEAR(m, c.fade, 1e-4f);
    }
}

TEST_F(Channels, EmittersOfOneLoopShareAChannelAtTheirWeightedPan) {
    writeSine("Crowd_loop", 44100);
    begin();
    // Pans are weighted by volume: (0.6 - 0.2) / 0.8 = 0.5, and (0.9 - 0.6) / 1.5 = 0.2. The
    // second sum of 1.5 is capped at 1.
    const struct {
        float rightVolume, leftVolume, pan, volume;
    } cases[] = {
        {0.6f, 0.2f, 0.5f, 0.8f},
        // Loud together: the pan is still their average, the volume is capped.
        {0.9f, 0.6f, 0.2f, 1.0f},
    };
    int32_t id = 30;
    for (const auto& c : cases) {
        const float right[3] = {20.0f, 0.0f, 0.0f}, left[3] = {-20.0f, 0.0f, 0.0f};
        sndPlaySpatial(right, "Crowd_loop", id, 3, 100.0f, 200.0f, c.rightVolume, 1.0f, kSndFlagRestart, nullptr, 0);
        sndPlaySpatial(left, "Crowd_loop", id + 1, 3, 100.0f, 200.0f, c.leftVolume, 1.0f, kSndFlagRestart, nullptr, 0);
        pass();
        const int ch = channelOf(id);
        ASSERT_GE(ch, 0);
        EXPECT_EQ(channelOf(id + 1), ch);
        const SoundChannel& channel = sndChannelAt(ch);
        float pan = 0.0f;
        EXPECT_FLOAT_EQ(sndMixSources(channel.count, channel.sources.data(), &pan), c.volume);
        EXPECT_NEAR(pan, c.pan, 1e-5f);
        sndStop(id, 0.0f);
        sndStop(id + 1, 0.0f);
        passes(2);
        // Each row takes fresh ids, so nothing from the stopped pair can be found in its place.
        id += 2;
    }
}

TEST_F(Channels, ALouderRequestStealsTheQuietestChannelAndAQuieterOneIsDropped) {
    writeSine("Alpha_loop", 44100);
    writeSine("Bravo_loop", 44100);
    writeSine("Charlie_loop", 44100);
    writeSine("Delta_loop", 44100);
    begin(0, 2);
    // The two channels fill at 0.5 and 0.3. A request at 0.2 is below both and is dropped; one at
    // 0.4 beats only 0.3, so Bravo goes and Alpha stays.
    sndPlayEx(1, kSndFlagRestart | kSndFlagNoKeepAlive, "Alpha_loop", 0.5f);
    sndPlayEx(2, kSndFlagRestart | kSndFlagNoKeepAlive, "Bravo_loop", 0.3f);
    pass();
    // True means only that the request was accepted. Whether it gets a channel is settled in the
    // next pass.
    ASSERT_TRUE(sndPlayEx(3, kSndFlagRestart | kSndFlagNoKeepAlive, "Charlie_loop", 0.2f));
    pass();
    EXPECT_EQ(channelOf(3), -1);
    ASSERT_TRUE(sndPlayEx(4, kSndFlagRestart | kSndFlagNoKeepAlive, "Delta_loop", 0.4f));
    pass();
    EXPECT_EQ(channelOf(2), -1);
    EXPECT_GE(channelOf(4), 0);
    EXPECT_GE(channelOf(1), 0);
    EXPECT_EQ(sndFindSoundFile("Bravo_loop")->playing, 0);
}

TEST_F(Channels, VoiceOverDucksMusicAndEffectsUntilItEnds) {
    writeSine("Speech", 4410);
    begin();
    ASSERT_TRUE(sndPlayEx(kSndIdVoiceOver, 1, "Speech", 1.0f));
    pass();
    // The targets are checked, not the current levels, which may still be on their way.
    EXPECT_FLOAT_EQ(sndVolumeClass(kSndClassMusic).target, 0.5f);
    EXPECT_FLOAT_EQ(sndVolumeClass(kSndClassEffects).target, 0.5f);
    passes(30);
    EXPECT_EQ(channelOf(kSndIdVoiceOver), -1);
    EXPECT_FLOAT_EQ(sndVolumeClass(kSndClassMusic).target, 1.0f);
    EXPECT_GT(sndVolumeClass(kSndClassMusic).rate, 0.0f);
}

TEST_F(Channels, AStopForAnIdThatIsNotPlayingChangesNothing) {
    writeSine("Hum_loop", 44100);
    begin();
    sndPlayEx(3, kSndFlagRestart | kSndFlagNoKeepAlive, "Hum_loop", 1.0f);
    pass();
    sndStop(99, 0.5f);
    // One second is twice the fade asked for, so a stop that hit the wrong source would have
    // finished by now.
    passes(40);
    EXPECT_GE(channelOf(3), 0);
    // A negative total is the mark of a source that was never told to fade.
    EXPECT_LT(sndChannelAt(channelOf(3)).sources[0].fadeTotal, 0.0f);
}

}  // namespace

namespace {

// Once a stop-all gave a channel's counts back, the channel no longer holds its file: the
// index may be rebuilt (sound switched off and on) before the channel plays again.
TEST_F(Channels, AChannelFreedByAStopAllForgetsItsFile) {
    writeSine("Hum_loop", 44100);
    begin();
    ASSERT_TRUE(sndPlay("Hum_loop", 3));
    pass();
    sndStopAll();
    // The stop takes effect in a pass, so the counts are read only after one.
    pass();
    EXPECT_EQ(sndFindSoundFile("Hum_loop")->playing, 0);
    sndFreeAll();
    // The channels are not reset here, so whatever a channel still remembered would survive into
    // the new index.
    start();   // the thread's start and stop opened and closed the device
    ASSERT_TRUE(sndSysInit());
    listen();
    for (int i = 0; i < 25; ++i) refill(0.1);
    ASSERT_TRUE(sndPlay("Hum_loop", 3));
    pass();
    // Counted on the new index's entry. A channel that still held its old file would not have
    // raised this count.
    EXPECT_EQ(sndFindSoundFile("Hum_loop")->playing, 1);
    EXPECT_TRUE(sndVoiceIsPlaying(channelOf(3)));
}

}  // namespace
