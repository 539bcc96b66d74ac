/*
 * Forwards the frame's start, stop, sample and display calls to one installed provider table, and
 * implements two such providers. The first keeps its library calls, output hooks and counter table
 * in a single static: nvpmSetApi fills the calls, nvpmRegisterCounter the table, nvpmStart hands
 * the enabled entries to the library, and nvpmDisplay draws their values. The dispatcher and both
 * providers share g_running, which the providers' own start and stop functions change and the
 * dispatcher only tests.
 */
#include "renderer/gpucounters.h"
#include "core/standin.h"

#include "core/tokenize.h"
#include "system/osutil.h"

#include <cstdarg>
#include <cstdio>

namespace {

GpuCounterProvider g_provider;
// gpuCountersStart does not set this itself: a provider's start must, or gpuCountersFrame will
// never sample.
bool g_running = false;

struct Nvpm {
    NvpmApi api;
    NvpmOutput output;
    NvpmCounter counters[kNvpmMaxCounters];
    int count = 0;
};

Nvpm& nvpm() {
    static Nvpm n;
    return n;
}

void message(const char* format, ...) __attribute__((format(printf, 1, 2)));
void message(const char* format, ...) {
    // Longer messages are cut to 1023 characters.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (nvpm().output.message) {
        nvpm().output.message(text);
    } else {
        // Passed as an argument, not as the format, because the finished text can contain percent
        // signs, such as the "%" unit.
        OutputDebugStringf("%s", text);
    }
}

void drawText(float x, float y, uint32_t colour, const char* text) {
    if (nvpm().output.text) nvpm().output.text(x, y, colour, text);
}

}  // namespace

void gpuCountersInstall(const GpuCounterProvider& provider) {
    g_provider = provider;
}

const GpuCounterProvider& gpuCounterProvider() {
    return g_provider;
}

bool gpuCountersRunning() {
    return g_running;
}

void gpuCountersSetRunning(bool running) {
    g_running = running;
}

void gpuCountersShutdown() {
    // The hook has to run before the table that holds it is emptied.
    VTR_CALL_HOOK(g_provider, shutdown);
    g_provider = GpuCounterProvider{};
}

// The result 0 covers a provider that refused, one that is missing and one already running.
int gpuCountersStart() {
    if (!g_running && g_provider.start) return g_provider.start();
    return 0;
}

int gpuCountersStop() {
    if (g_running && g_provider.stop) return g_provider.stop();
    return 0;
}

void gpuCountersFrame() {
    if (g_running && g_provider.perFrame) g_provider.perFrame();
}

void gpuCountersDisplay(float x, float y, float lineHeight) {
    VTR_CALL_HOOK(g_provider, display, x, y, lineHeight);
}

void nvpmSetApi(const NvpmApi& api, const NvpmOutput& output) {
    nvpm().api = api;
    nvpm().output = output;
}

// Clears the library calls and output hooks along with the counters, so nvpmSetApi is needed again
// before the next use.
void nvpmReset() {
    nvpm() = Nvpm{};
    g_running = false;
}

// Returns -1 only when the table is full; a skipped counter also returns 0, so nvpmCounterCount
// tells whether it was kept.
int nvpmRegisterCounter(int index, const char* name) {
    Nvpm& n = nvpm();
    if (n.count >= kNvpmMaxCounters) return -1;
    NvpmCounter& entry = n.counters[n.count];
    // The slot is filled before the counter is accepted, but count moves only for types 0 and 1,
    // so a rejected entry is overwritten by the next one. Entries start disabled, and the name
    // pointer is stored without copying, so its text must outlive the table.
    entry = NvpmCounter{0, index, 1, name};
    char description[201] = "";
    uint64_t type = 0, hint = 0;
    // A missing library call counts as success. The 200 passed leaves the last of the 201 zeroed
    // bytes as the terminator.
    const bool described = !n.api.description || n.api.description(index, description, 200) == 0;
    const bool typed = !n.api.attribute || n.api.attribute(index, kNvpmAttributeType, &type) == 0;
    if (!described || !typed) message("Error retrieving type attribute for counter [%d] <%s>", index, name);
    if (n.api.attribute && n.api.attribute(index, kNvpmAttributeDisplayHint, &hint) != 0)
        message("Error retrieving counter attribute for counter [%d] <%s>", index, name);
    if (type >> 32) return 0;
    const char* unit = hint == 1 ? "RAW" : "%";
    switch (type) {
        case 0:
        case 1:
            message(type == 0 ? "GPU Counter %d [%s] : %s [%s]\n" : "OGL Counter %d [%s] : %s [%s]\n", index, name,
                    description, unit);
            // Replaces the 1 set above: without an attribute call the hint stays 0 and the counter
            // shows as a percentage.
            entry.displayHint = hint;
            ++n.count;
            break;
        case 2: message("skipping D3D Counter %d [%s] : %s\n", index, name, description); break;
        case 3: message("skipping SIMEXP Counter %d [%s] : %s\n", index, name, description); break;
        default: break;
    }
    return 0;
}

int nvpmCounterCount() {
    return nvpm().count;
}

NvpmCounter* nvpmCounterAt(int position) {
    return position >= 0 && position < nvpm().count ? &nvpm().counters[position] : nullptr;
}

int nvpmStart() {
    Nvpm& n = nvpm();
    // Only entries enabled at this moment are added; one enabled later waits for the next start.
    for (int i = 0; i < n.count; ++i)
        if (n.counters[i].enabled && n.api.addCounter) n.api.addCounter(n.counters[i].index);
    g_running = true;
    return 1;
}

int nvpmStop() {
    const int code = nvpm().api.removeAllCounters ? nvpm().api.removeAllCounters() : 0;
    // A failed removal is only reported; the running flag drops and 1 is returned all the same.
    if (code != 0) message("error removing all performance counters, code = %d \n", code);
    g_running = false;
    return 1;
}

void nvpmSample() {
    const int code = nvpm().api.sample ? nvpm().api.sample() : 0;
    if (code != 0) message("NVPMSample returned error code %d\n", code);
}

void nvpmDisplay(float x, float y, float lineHeight) {
    if (!g_running && g_provider.start) {
        // Counting starts now; values follow from the next frame.
        if (g_provider.start()) return;
    }
    Nvpm& n = nvpm();
    static constexpr uint32_t kLineColours[2] = {0xFFFFFFFFu, 0xFFC0C0C0u};
    int drawn = 0;
    for (int i = 0; i < n.count; ++i) {
        // Table positions 2, 5, 8 and so on are not drawn, even when enabled.
        if (i % 3 == 2) continue;
        const NvpmCounter& c = n.counters[i];
        if (!c.enabled) continue;
        // Stay 0 if the library call is absent, and the row is still drawn.
        uint64_t value = 0, cycles = 0;
        const int code = n.api.counterValue ? n.api.counterValue(c.index, &value, &cycles) : 0;
        if (code != 0) message("error getting performance counter #%d[idx=%d], code = %d \n", i, c.index, code);
        // Counts drawn rows, not positions, so the two colours alternate across skipped entries.
        const uint32_t colour = kLineColours[drawn & 1];
        char text[64];
        if (c.displayHint != 1) {
            // A value of 25 over 200 cycles gives "12.50%"; zero cycles give 0 instead of a
            // division by zero.
            const double percent = cycles ? double(value) * 100.0 / double(cycles) : 0.0;
            std::snprintf(text, sizeof text, "%5.2f%%", percent);
            drawText(x, y, colour, text);
        }
        // Reuses the buffer that held the percentage, so the text hook must be done with its
        // string when it returns.
        drawText(x + 60, y, colour, int64ToStrWithCommas(int64_t(value), text));
        drawText(x + 140, y, colour, c.name ? c.name : "");
        ++drawn;
        y += lineHeight;
    }
}

GpuCounterProvider nvpmProvider() {
    GpuCounterProvider p;
    p.shutdown = [] { nvpmReset(); };
    p.start = &nvpmStart;
    p.stop = &nvpmStop;
    p.perFrame = &nvpmSample;
    p.display = &nvpmDisplay;
    return p;
}

void amdpmInit() {
    message("AMD performance counters work out if extension GL_AMD_performance_monitor exists\n");
}

int amdpmStart() {
    message("AMD performance monitor start\n");
    g_running = true;
    return 1;
}

int amdpmStop() {
    message("AMD performance monitor stop\n");
    g_running = false;
    return 1;
}

void amdpmSample() {
    message("sample AMD performance counters through GL_AMD_performance_monitor extension\n");
}

void amdpmDisplay(float, float, float) {
    message("display AMD performance counters through GL_AMD_performance_monitor extension\n");
}

void amdpmShutdown() {
    // Leaves g_running alone; amdpmStop is what clears it.
    message("shutdown AMD performance counters through GL_AMD_performance_monitor extension\n");
}

GpuCounterProvider amdpmProvider() {
    GpuCounterProvider p;
    p.shutdown = &amdpmShutdown;
    p.start = &amdpmStart;
    p.stop = &amdpmStop;
    p.perFrame = &amdpmSample;
    p.display = &amdpmDisplay;
    return p;
}
