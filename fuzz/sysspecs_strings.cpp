// Fuzzes the driver and processor strings that reach the system specs (the display device's
// description and identifier, the processor text) and the line sent to the character server:
// every quoted field stays one field, on one line.
#include "renderer/sysspecs.h"
#include "system/error.h"

#include <cstring>
#include <string>

#include "fuzzutil.h"

namespace {

std::string g_parts[3];

bool device(int index, DisplayDevice* out) {
    if (index != 0) return false;
    *out = DisplayDevice{};
    std::snprintf(out->description, sizeof out->description, "%s", g_parts[0].c_str());
    std::snprintf(out->identifier, sizeof out->identifier, "%s", g_parts[1].c_str());
    out->stateFlags = kDisplayPrimaryDevice;
    return true;
}

const SysSpecsProbe kProbe = {
    .displayDevice = &device,
    .osVersion = [](int* a, int* b, int* c) { *a = *b = *c = 1; },
    .memory = [](uint64_t* t, uint64_t* a) { *t = *a = 1u << 30; },
    .cpuHz = [] { return 1e9; },
    .cpuIdentifier = [](char* out, size_t size) { std::snprintf(out, size, "%s", g_parts[2].c_str()); },
    .cpuLeaf1 = [](uint32_t out[4]) { return out[0] = 0, false; },
    .processors = [] { return 2; },
    .realProcessors = [] { return 1; },
    .driverDate = [](int) { return int64_t(0); },
    .videoMemoryMB = [] { return 64; },
    .now = [] { return int64_t(1); },
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    static bool setUp = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();
        return true;
    }();
    (void)setUp;
    // Three texts separated by NUL bytes.
    std::string all(reinterpret_cast<const char*>(data), size);
    for (std::string& part : g_parts) {
        const size_t end = all.find('\0');
        part = all.substr(0, end);
        all = end == std::string::npos ? std::string() : all.substr(end + 1);
    }
    sysSpecsSetProbeForTest(&kProbe);
    char report[8192];
    sysSpecsToString(sysSpecs(), report, sizeof report);
    const std::string csv = sysSpecsToCsv();
    // No line break, and every double quote that is not escaped opens or closes a field.
    int quotes = 0;
    for (size_t i = 0; i < csv.size(); ++i) {
        fuzz::check(csv[i] != '\n' && csv[i] != '\r' && csv[i] != '\0');
        if (csv[i] == '\\') {
            ++i;
            continue;
        }
        if (csv[i] == '"') ++quotes;
    }
    fuzz::check(quotes % 2 == 0);
    // The options of a command line survive redaction, every other word after the program is
    // a lone "*".
    const char* w[4] = {"vtrclient", g_parts[0].c_str(), g_parts[1].c_str(), g_parts[2].c_str()};
    std::string want = w[0];
    for (int i = 1; i < 4; ++i) want += std::string(" ") + ((w[i][0] == '-' || w[i][0] == '+') ? w[i] : "*");
    char line[16384];
    sysSpecsRedactCommandLine(w, 4, line, sizeof line);
    fuzz::check(want == line);
    return 0;
}
