// Playback on OpenAL Soft's loopback device: CPU per second of audio for 32 and 128 streaming
// voices through our channels, voices and refills, beside OpenAL Soft playing as many static
// buffers of the same decoded sound and SDL_mixer mixing 128 channels of it; one 5 ms pass over
// 128 busy channels; sndPlaySpatial with the sound thread ticking beside a locked deque push;
// first-sample latency beside alSourcePlay; and the ambient walk over 10k placed groups.
#include <AL/al.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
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
    // decoded: the sound is decoded to PCM once, when first played, and the voices mix that (as
    // the peers' voices do); otherwise every voice decodes as it streams.
    explicit MixFixture(bool decoded = false) : root(std::filesystem::temp_directory_path() / ("sndmixdir." + std::to_string(getpid()))) {
        std::filesystem::create_directories(root / "data/sound/ogg");
        ogg = oggkit::sine(kAudioRate * 10, kAudioRate, 1, 440.0f);
        std::ofstream(root / "data/sound/ogg/Tone.ogg", std::ios::binary)
            .write(reinterpret_cast<const char*>(ogg.data()), std::streamsize(ogg.size()));
        saved = std::filesystem::current_path();
        std::filesystem::current_path(root);
        fileDataDirInit();
        sndSettings().maxSoundChannels = kSndMaxChannels;
        sndSettings().maxOggToPcm = decoded ? 1 << 30 : 0;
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
        // As the thread's last update does when the passes were run here: no channel may keep a
        // file of the index freed below.
        sndStopThread();
        sndStopAllChannels();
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

// Arguments: the voices, and whether they mix PCM decoded once (1) or decode as they stream (0).
void BM_StreamingVoices(benchmark::State& state) {
    MixFixture f(state.range(1) != 0);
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
BENCHMARK(BM_StreamingVoices)
    ->ArgNames({"voices", "decoded"})
    ->Args({32, 0})
    ->Args({128, 0})
    ->Args({32, 1})
    ->Args({128, 1})
    ->Unit(benchmark::kMicrosecond);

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

// SDL_mixer's 128 channels looping the same decoded PCM (as stereo, the device's format) on
// SDL's dummy driver, whose audio thread runs the mix at the audio rate. Timed: the CPU time of
// that thread between consecutive post-mix callbacks (one whole mix pass each), per audio second.
struct SdlMixClock {
    std::atomic<bool> armed{false};
    double lastCpu = -1.0;
    double cpu = 0.0;
    long frames = 0;
};
SdlMixClock g_sdlMix;

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void BM_SdlMixerChannels(benchmark::State& state) {
    const int channels = int(state.range(0));
    const oggkit::Bytes mono = oggkit::decodeByFile(oggkit::sine(kAudioRate * 10, kAudioRate, 1, 440.0f));
    std::vector<int16_t> stereo(mono.size());   // two 16-bit samples per mono frame
    const auto* in = reinterpret_cast<const int16_t*>(mono.data());
    for (size_t i = 0; i < mono.size() / 2; ++i) stereo[2 * i] = stereo[2 * i + 1] = in[i];
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(kAudioRate, AUDIO_S16SYS, 2, 1024) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    Mix_AllocateChannels(channels);
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(stereo.data()), Uint32(stereo.size() * 2));
    Mix_SetPostMix(
        [](void*, Uint8*, int len) {
            const double now = threadCpuSeconds();
            if (g_sdlMix.armed.load() && g_sdlMix.lastCpu >= 0.0) {
                g_sdlMix.cpu += now - g_sdlMix.lastCpu;
                g_sdlMix.frames += len / 4;
            }
            g_sdlMix.lastCpu = now;
        },
        nullptr);
    for (int i = 0; i < channels; ++i) {
        Mix_Volume(i, int(MIX_MAX_VOLUME * 0.6));
        Mix_PlayChannel(i, chunk, -1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (auto _ : state) {
        SDL_LockAudio();
        g_sdlMix.cpu = 0.0;
        g_sdlMix.frames = 0;
        g_sdlMix.armed.store(true);
        SDL_UnlockAudio();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        SDL_LockAudio();
        g_sdlMix.armed.store(false);
        const double cpu = g_sdlMix.cpu;
        const long frames = g_sdlMix.frames;
        SDL_UnlockAudio();
        state.SetIterationTime(cpu);
        state.counters["audio_s"] = double(frames) / kAudioRate;
        state.counters["cpu_per_audio_s"] = frames > 0 ? cpu * kAudioRate / double(frames) : 0.0;
    }
    Mix_HaltChannel(-1);
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_FreeChunk(chunk);
    SDL_Quit();
}
BENCHMARK(BM_SdlMixerChannels)->Arg(128)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

// One 5 ms pass of the sound thread with 128 busy channels: the requests and channel update
// alone (0), and with the refill of every fifth pass (1). The device renders outside the timing
// so the voices keep taking data.
void BM_Tick128Channels(benchmark::State& state) {
    MixFixture f;
    const bool refill = state.range(0) != 0;
    for (int i = 0; i < kSndMaxChannels; ++i) sndPlay("Tone", 1 + i);
    std::vector<int16_t> pcm(size_t(kAudioRate / 200) * 2);
    int pass = 0;
    for (auto _ : state) {
        sndThreadTick(0.005f);
        g_now += 0.005;
        if (pass++ % kSndRefillEvery == kSndRefillEvery - 1 && refill) sndStreamRefill();
        state.PauseTiming();
        audioDeviceRender(f.device, pcm.data(), kAudioRate / 200);
        if (pass % 1900 == 0)
            for (int i = 0; i < kSndMaxChannels; ++i) sndPlay("Tone", 1 + i);
        state.ResumeTiming();
    }
    int busy = 0;
    for (int i = 0; i < kSndMaxChannels; ++i) busy += sndChannelIsFree(sndChannelAt(i)) ? 0 : 1;
    state.counters["busy_channels"] = busy;
}
BENCHMARK(BM_Tick128Channels)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Requests are made in batches the thread drains between them, so none is refused by the queue
// bound: the batch is timed, then the bench waits for the queue to empty.
constexpr int kRequestBatch = 200;
const float kNearby[3] = {3.0f, 0.0f, 4.0f};

void BM_PlaySpatialWithThread(benchmark::State& state) {
    MixFixture f;
    sndVoiceSetClock(nullptr);
    sndStartThread();
    int id = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRequestBatch; ++i)
            benchmark::DoNotOptimize(sndPlaySpatial(kNearby, "Tone", 1 + (id++ % 1000), kSndDimensionPositional, 10.0f,
                                                    100.0f, 1.0f, 1.0f, 0, nullptr, 0.0f));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        while (sndQueuedCount() > 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    sndStopThread();
    state.SetItemsProcessed(state.iterations() * kRequestBatch);
    state.counters["ns_per_call"] = benchmark::Counter(double(state.iterations()) * kRequestBatch,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlaySpatialWithThread)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);

// The anchor: the same record pushed on a std::deque under a std::mutex, a consumer taking
// everything every 5 ms as the sound thread does.
void BM_LockedDequePush(benchmark::State& state) {
    std::mutex lock;
    std::deque<SoundPlaySpatialInfo> queue;
    std::atomic<bool> run{true};
    std::atomic<size_t> waiting{0};
    std::thread consumer([&] {
        while (run.load()) {
            std::deque<SoundPlaySpatialInfo> taken;
            {
                std::lock_guard<std::mutex> guard(lock);
                taken.swap(queue);
                waiting.store(0);
            }
            benchmark::DoNotOptimize(taken.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(kSndTickMs));
        }
    });
    int id = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRequestBatch; ++i) {
            SoundPlaySpatialInfo r{};
            r.sound = 0;
            r.id = 1 + (id++ % 1000);
            r.dimension = kSndDimensionPositional;
            r.position[0] = kNearby[0];
            r.position[1] = kNearby[1];
            r.position[2] = kNearby[2];
            r.innerRadius = 10.0f;
            r.outerRadius = 100.0f;
            r.volume = r.maxVolume = 1.0f;
            std::lock_guard<std::mutex> guard(lock);
            queue.push_back(r);
            waiting.fetch_add(1);
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        while (waiting.load() > 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    run.store(false);
    consumer.join();
    state.SetItemsProcessed(state.iterations() * kRequestBatch);
    state.counters["ns_per_call"] = benchmark::Counter(double(state.iterations()) * kRequestBatch,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LockedDequePush)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);

// Renders the loopback device in short blocks until a sample is heard; the wall time since start.
// OpenAL Soft dithers its 16-bit output, so silence is a few steps from 0, far below the tone.
constexpr int kLatencyBlock = 64;
constexpr int kHeardLevel = 64;
bool heardIn(const int16_t* block) {
    for (int i = 0; i < kLatencyBlock * 2; ++i)
        if (std::abs(int(block[i])) > kHeardLevel) return true;
    return false;
}
double renderUntilHeard(AudioDevice* device, std::chrono::steady_clock::time_point start) {
    int16_t block[kLatencyBlock * 2];
    for (int n = 0; n < 100000; ++n) {
        audioDeviceRender(device, block, kLatencyBlock);
        if (heardIn(block)) return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return -1.0;
}

// Drains the device until a full block is silent again.
bool renderUntilSilent(AudioDevice* device) {
    int16_t block[kLatencyBlock * 2];
    int quiet = 0;
    for (int n = 0; quiet < 8 && n < 100000; ++n) {
        audioDeviceRender(device, block, kLatencyBlock);
        quiet = heardIn(block) ? 0 : quiet + 1;
    }
    return quiet >= 8;
}

// A play request on the main thread to its first sample in the loopback output, the sound thread
// ticking every 5 ms (the render here stands in for the device's mixer; its period is not counted).
void BM_FirstSampleLatency(benchmark::State& state) {
    MixFixture f;
    sndVoiceSetClock(nullptr);
    sndStartThread();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        sndPlay("Tone", 7);
        const double heard = renderUntilHeard(f.device, start);
        if (heard < 0.0) {
            state.SkipWithError("the voice was never heard");
            break;
        }
        state.SetIterationTime(heard);
        sndStop(7, 0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * kSndTickMs));
        if (!renderUntilSilent(f.device)) {
            state.SkipWithError("the voice did not stop");
            break;
        }
    }
    sndStopThread();
}
BENCHMARK(BM_FirstSampleLatency)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// The anchor: OpenAL Soft starting a source on a static buffer of the decoded sound.
void BM_OpenAlStaticLatency(benchmark::State& state) {
    MixFixture f;
    const oggkit::Bytes pcmBytes = oggkit::decodeByFile(f.ogg);
    ALuint buffer = 0, source = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, pcmBytes.data(), ALsizei(pcmBytes.size()), kAudioRate);
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, ALint(buffer));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        alSourcePlay(source);
        const double heard = renderUntilHeard(f.device, start);
        if (heard < 0.0) {
            state.SkipWithError("the source was never heard");
            break;
        }
        state.SetIterationTime(heard);
        alSourceStop(source);
        if (!renderUntilSilent(f.device)) {
            state.SkipWithError("the source did not stop");
            break;
        }
    }
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
}
BENCHMARK(BM_OpenAlStaticLatency)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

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
