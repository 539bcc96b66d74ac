// Playback on OpenAL Soft's loopback device: CPU per second of audio for 32 and 128 streaming
// voices through our channels, voices and refills, beside OpenAL Soft playing as many static
// buffers of the same decoded sound; and the ambient walk over 10k placed groups with 64 spheres.
#include <AL/al.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../tests/sound/oggkit.h"
#include "file/file.h"
#include "platform/media/audiodevice.h"
#include "sound/sndambient.h"
#include "sound/sndchannel.h"
#include "sound/sndfiles.h"
#include "sound/sndhost.h"
#include "sound/sndsettings.h"
#include "sound/sndvoice.h"
#include "sound/sound.h"

namespace {

constexpr int kPassFrames = kAudioRate / 40;   // one refill pass, 25 ms of audio
constexpr double kPassSeconds = 0.025;

double g_now = 0.0;

// A scratch game folder with a 10 s sine and the real playback table on a loopback device.
struct MixFixture {
    MixFixture() : root(std::filesystem::temp_directory_path() / ("sndmixdir." + std::to_string(getpid()))) {
        std::filesystem::create_directories(root / "data/sound/ogg");
        ogg = oggkit::sine(kAudioRate * 10, kAudioRate, 1, 440.0f);
        std::ofstream(root / "data/sound/ogg/Tone.ogg", std::ios::binary)
            .write(reinterpret_cast<const char*>(ogg.data()), std::streamsize(ogg.size()));
        saved = std::filesystem::current_path();
        std::filesystem::current_path(root);
        fileDataDirInit();
        sndSettings().maxSoundChannels = kSndMaxChannels;
        sndSettings().maxOggToPcm = 0;   // every voice decodes as it streams
        sndApplyRequestedMode();
        sndInit();
        sndStopThread();   // the passes are run here, one per iteration
        device = audioDeviceOpenLoopback(kAudioRate);
        sndSysUseDevice(device);
        sndSetPlayback(sndChannelPlayback());
        sndVoiceSetClock([] { return g_now; });
        sndSysInit();
        Mat4 m{};
        m[0][0] = m[1][1] = m[2][2] = 1.0f;
        sndUpdateListener(m);
        for (int i = 0; i < 25; ++i) {   // the focus fade in
            g_now += 0.1;
            sndStreamRefill();
        }
    }
    ~MixFixture() {
        sndSysShutdown();
        sndSetPlayback(SoundPlaybackOps{});
        sndSysUseDevice(nullptr);
        sndVoiceSetClock(nullptr);
        audioDeviceClose(device);
        sndFreeAll();
        sndSettingsReset();
        std::filesystem::current_path(saved);
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root, saved;
    oggkit::Bytes ogg;
    AudioDevice* device = nullptr;
};

void BM_StreamingVoices(benchmark::State& state) {
    MixFixture f;
    const int voices = int(state.range(0));
    for (int i = 0; i < voices; ++i) sndPlay("Tone", 1 + i);
    std::vector<int16_t> pcm(size_t(kPassFrames) * 2);
    int passes = 0;
    for (auto _ : state) {
        // Every 10 s of audio the sound ends: start it again outside the timing.
        if (++passes % 380 == 0) {
            state.PauseTiming();
            for (int i = 0; i < voices; ++i) sndPlay("Tone", 1 + i);
            state.ResumeTiming();
        }
        sndThreadTick(float(kPassSeconds));
        g_now += kPassSeconds;
        sndStreamRefill();
        audioDeviceRender(f.device, pcm.data(), kPassFrames);
        benchmark::DoNotOptimize(pcm.data());
    }
    state.counters["cpu_per_audio_s"] = benchmark::Counter(double(state.iterations()) * kPassSeconds,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StreamingVoices)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

void BM_OpenAlStaticBuffers(benchmark::State& state) {
    MixFixture f;
    const int voices = int(state.range(0));
    const oggkit::Bytes pcmBytes = oggkit::decodeByFile(f.ogg);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, pcmBytes.data(), ALsizei(pcmBytes.size()), kAudioRate);
    std::vector<ALuint> sources(static_cast<size_t>(voices));
    alGenSources(voices, sources.data());
    for (ALuint s : sources) {
        alSourcei(s, AL_BUFFER, ALint(buffer));
        alSourcei(s, AL_LOOPING, AL_TRUE);
        alSourcef(s, AL_GAIN, 0.6f);
        alSourcePlay(s);
    }
    std::vector<int16_t> pcm(size_t(kPassFrames) * 2);
    for (auto _ : state) {
        audioDeviceRender(f.device, pcm.data(), kPassFrames);
        benchmark::DoNotOptimize(pcm.data());
    }
    state.counters["cpu_per_audio_s"] = benchmark::Counter(double(state.iterations()) * kPassSeconds,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    alDeleteSources(voices, sources.data());
    alDeleteBuffers(1, &buffer);
}
BENCHMARK(BM_OpenAlStaticBuffers)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

// 10k placed spheres on a grid around the listener, 64 kept.
std::vector<SoundGroupView> g_spheres;

void BM_AmbientWalk(benchmark::State& state) {
    const auto root = std::filesystem::temp_directory_path() / ("sndambdir." + std::to_string(getpid()));
    std::filesystem::create_directories(root / "data/sound/ogg");
    static const char* names[] = {"Rain_loop", "Wind_loop", "Birds_loop", "Hum_loop", "Drip_loop", "Crowd_loop",
                                  "Sea_loop",  "Fire_loop", "Bell_loop",  "Owl_loop"};
    for (const char* n : names) std::ofstream(root / "data/sound/ogg" / (std::string(n) + ".ogg")) << "x";
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(root);
    fileDataDirInit();
    sndSettings().maxSoundSpheres = kSndMaxSpheres;
    sndApplyRequestedMode();
    sndInit();
    sndStopThread();
    g_spheres.assign(10000, SoundGroupView{});
    for (int i = 0; i < 10000; ++i) {
        SoundGroupView& v = g_spheres[size_t(i)];
        v.def = &g_spheres[size_t(i % 50)];
        v.hasSound = true;
        v.soundName = names[i % 10];
        v.volumeByte = 128;
        v.radius = 150.0f;
        v.position[0] = v.centre[0] = float(i % 100) * 20.0f - 1000.0f;
        v.position[2] = v.centre[2] = float(i / 100) * 20.0f - 1000.0f;
    }
    SoundHost host;
    host.worldRoots = [](void (*visit)(const void*, void*), void* context) {
        for (const SoundGroupView& v : g_spheres) visit(&v, context);
    };
    host.groupView = [](const void* tracker, SoundGroupView* out) {
        *out = *static_cast<const SoundGroupView*>(tracker);
        return true;
    };
    sndSetHost(host);
    const float listener[3] = {0.0f, 0.0f, 0.0f};
    for (auto _ : state) {
        sndAmbientUpdate(listener);
        state.PauseTiming();
        for (SoundPlaySpatialInfo* r = sndTakeRequests(); r;) {
            SoundPlaySpatialInfo* next = r->next;
            destroySoundPlaySpatialInfo(r);
            r = next;
        }
        state.ResumeTiming();
    }
    sndSetHost(SoundHost{});
    sndAmbientResetForTests();
    sndFreeAll();
    sndSettingsReset();
    std::filesystem::current_path(saved);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_AmbientWalk)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
