// What the machine says of itself for the system report: its graphics device as the display's
// GL driver describes it before any context exists, the kernel's version and the processor's
// model name.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kPlatGpuTextSize = 256;

struct PlatGpuInfo {
    char vendor[kPlatGpuTextSize];  // the driver's vendor text ("" when unknown)
    char device[kPlatGpuTextSize];  // the renderer's name ("" when unknown)
    uint32_t vendorId, deviceId;    // PCI ids; 0 when the driver gives none
    uint32_t videoMemoryMB;         // 0 when unknown
    bool accelerated;
};
// Asks the display's GLX driver (GLX_MESA_query_renderer) about its first renderer. False, with
// everything 0 and empty, without a display or without that query.
bool platGpuQuery(PlatGpuInfo* out);

// The kernel's release as three numbers ("6.1.55-1" gives 6, 1, 55); 0 for what it lacks.
void platOsVersion(int* major, int* minor, int* build);

// The "model name" of the first processor in /proc/cpuinfo (or of cpuinfoPath); "" when the
// system reports none.
void platCpuModelName(char* out, std::size_t size, const char* cpuinfoPath = nullptr);
