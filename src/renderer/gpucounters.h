// Hardware performance counters on the developer screen: a provider samples the GPU and driver
// counters each frame and draws them as a list. No provider ships on Linux (the vendor library
// and the extension the two providers use exist only elsewhere), so the table stays empty unless
// something installs one; both providers are kept over an interface table their callers fill.
#pragma once

#include <cstdint>

struct GpuCounterProvider {
    void (*shutdown)() = nullptr;
    int (*start)() = nullptr;  // non-zero: counting started
    int (*stop)() = nullptr;
    void (*perFrame)() = nullptr;
    void (*display)(float x, float y, float lineHeight) = nullptr;
};

void gpuCountersInstall(const GpuCounterProvider& provider);
const GpuCounterProvider& gpuCounterProvider();
bool gpuCountersRunning();
void gpuCountersSetRunning(bool running);

void gpuCountersShutdown();
int gpuCountersStart();
int gpuCountersStop();
void gpuCountersFrame();
void gpuCountersDisplay(float x, float y, float lineHeight);

inline constexpr int kNvpmMaxCounters = 128;

// The vendor library's calls the counter provider makes; every member answers a status code
// (0 success). Filled by whatever installs the provider.
struct NvpmApi {
    int (*description)(int index, char* out, int size) = nullptr;  // at most 200 characters
    int (*attribute)(int index, int which, uint64_t* out) = nullptr;
    int (*addCounter)(int index) = nullptr;
    int (*removeAllCounters)() = nullptr;
    int (*sample)() = nullptr;
    int (*counterValue)(int index, uint64_t* value, uint64_t* cycles) = nullptr;
};
inline constexpr int kNvpmAttributeType = 0;
inline constexpr int kNvpmAttributeDisplayHint = 1;

struct NvpmCounter {
    uint32_t enabled;
    int index;
    uint64_t displayHint;  // 1: a raw value; else a ratio shown as a percentage
    const char* name;      // the library's text
};

// Where the counter list is drawn (the debug overlay's text) and where messages go.
struct NvpmOutput {
    void (*text)(float x, float y, uint32_t colour, const char* text) = nullptr;
    void (*message)(const char* text) = nullptr;
};

void nvpmSetApi(const NvpmApi& api, const NvpmOutput& output);
void nvpmReset();
int nvpmRegisterCounter(int index, const char* name);
int nvpmCounterCount();
NvpmCounter* nvpmCounterAt(int position);
int nvpmStart();
int nvpmStop();
void nvpmSample();
void nvpmDisplay(float x, float y, float lineHeight);
// The provider over that library.
GpuCounterProvider nvpmProvider();

// The provider for the other maker's extension: it only reports its calls.
void amdpmInit();
int amdpmStart();
int amdpmStop();
void amdpmSample();
void amdpmDisplay(float x, float y, float lineHeight);
void amdpmShutdown();
GpuCounterProvider amdpmProvider();
