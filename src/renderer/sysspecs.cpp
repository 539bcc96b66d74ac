// System specs: the record filled once from the probe, its report and comma-separated line,
// and the driver checks.
#include "renderer/sysspecs.h"

#include "app/clienterror.h"
#include "app/gfxsettings.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/verify.h"
#include "app/window.h"
#include "app/winmsg.h"
#include "core/language/locale.h"
#include "core/language/msgformat.h"
#include "platform/cpuid.h"
#include "platform/media/sysfacts.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rendercaps.h"
#include "anim/videomem.h"
#include "system/cpuinfo.h"
#include "system/crash.h"
#include "system/osutil.h"
#include "system/registry.h"
#include "system/strprintf.h"
#include "system/sysinfo.h"
#include "system/version.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kBytesPerMb = uint64_t(1) << 20;
constexpr double kHzPerMhz = 1e6;

constexpr int kCommandLineShown = 4096;
constexpr uint32_t kOnScreenColour = 0xFFFFFFFF;
constexpr int kOnScreenColumn = 10;
constexpr int kOnScreenFirstRow = 10;

// ---- The real probe ----

// The GLX query opens a display connection: asked once a run.
const PlatGpuInfo& gpu() {
    static const PlatGpuInfo info = [] {
        // Zeroed first, so a query that fills nothing in leaves device[0] at 0, which
        // realDisplayDevice takes as no device at all.
        PlatGpuInfo g{};
        platGpuQuery(&g);
        return g;
    }();
    return info;
}

// Offers the GPU as the single device at index 0. Any other index, or a GPU without a name, gives
// false and a zeroed *out; that false is what ends the loops that count upward through the
// devices.
bool realDisplayDevice(int index, DisplayDevice* out) {
    *out = DisplayDevice{};
    const PlatGpuInfo& g = gpu();
    if (index != 0 || !g.device[0]) return false;
    const char* display = std::getenv("DISPLAY");
    bufPrintf(out->name, sizeof out->name, "%s", display ? display : "");
    bufPrintf(out->description, sizeof out->description, "%s", g.device);
    out->stateFlags = kDisplayAttachedToDesktop | kDisplayPrimaryDevice;
    // With both ids 0 the identifier stays empty, and parseDisplayDeviceIds then reports zeros.
    // Otherwise vendor 0x10DE and device 0x0A20 give "PCI\VEN_10DE&DEV_0A20"; the padding to four
    // digits keeps the ids at the offsets the parser reads.
    if (g.vendorId || g.deviceId) bufPrintf(out->identifier, sizeof out->identifier, "PCI\\VEN_%04X&DEV_%04X", g.vendorId, g.deviceId);
    return true;
}

void realCpuIdentifier(char* out, std::size_t size) {
    // The system's own processor text wins where it is set, as the launcher's environment may.
    if (const char* env = std::getenv("PROCESSOR_IDENTIFIER")) bufPrintf(out, int(size), "%s", env);
    else platCpuModelName(out, size);
}

// Leaves out untouched when the leaf cannot be read; sysSpecsGet zeroes the four words in that
// case.
bool realLeaf1(uint32_t out[4]) {
    CpuidRegs r;
    if (!cpuidRead(1, &r)) return false;
    out[0] = r.eax, out[1] = r.ebx, out[2] = r.ecx, out[3] = r.edx;
    return true;
}

// 0 is the unknown date, so with the real probe rdrIsDriverOld answers false and the reports print
// "Unknown".
int64_t noDriverDate(int) { return 0; }

int realVideoMemory() { return rdrVideoMemoryMB(); }

const SysSpecsProbe kRealProbe = {
    .displayDevice = &realDisplayDevice,
    .osVersion = &platOsVersion,
    .memory = &getPhysicalMemory,
    .cpuHz = [] { return double(cpuSpeedHz()); },
    .cpuIdentifier = &realCpuIdentifier,
    .cpuLeaf1 = &realLeaf1,
    .processors = &getNumUsableProcessors,
    .realProcessors = &getNumRealProcessors,
    .driverDate = &noDriverDate,
    .videoMemoryMB = &realVideoMemory,
    .now = [] { return int64_t(std::time(nullptr)); },
};

// Loaded anew by each probe() call, so a replacement counts from the next question on. It is held
// by pointer: a replacement must stay alive while it is set.
std::atomic<const SysSpecsProbe*> g_probe{&kRealProbe};
const SysSpecsProbe& probe() { return *g_probe.load(std::memory_order_acquire); }

// Filled under g_specsLock, but read without it through the pointer sysSpecs returns. That relies
// on the record staying unchanged once it is filled.
SysSpecs g_specs{};
std::mutex g_specsLock;
// Raised by rdrCheckOldDriver and lowered only by the test reset; both the report and the
// comma-separated line print it.
bool g_outdated = false;

std::string g_csv;

void defaultOldDriverBox(const char* caption, const char* text) { winMsgCrashPrompt(caption, text, false); }
const DriverPromptPresenter kDesktopPresenter = {&defaultOldDriverBox, &winMsgError};
std::atomic<const DriverPromptPresenter*> g_presenter{&kDesktopPresenter};

void append(std::string& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Adds one formatted piece. vsnprintf cuts a piece at 1023 characters, so text that may be longer,
// such as the command line of up to 4095, is added with += instead.
void append(std::string& s, const char* format, ...) {
    char piece[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(piece, sizeof piece, format, args);
    va_end(args);
    s += piece;
}

// A field of the comma-separated line in double quotes.
void appendQuoted(std::string& s, const char* key, const char* text) {
    // Sized for an escape before every character plus the terminator: three quote characters
    // become six and fill the 7 bytes exactly. strlen runs before the escaping, so text must not
    // be null here.
    std::vector<char> escaped(std::strlen(text) * 2 + 1);
    sysSpecsCsvEscape(text, escaped.data(), escaped.size());
    s += key;
    s += ",\"";
    s += escaped.data();
    s += "\", ";
}

// Rounds down: 1,073,741,823 bytes, one short of 1024 MB, give 1023.
unsigned megabytes(uint64_t bytes) { return unsigned(bytes / kBytesPerMb); }

// The local date of a time as numbers; false when it cannot be converted.
bool localDate(int64_t date, std::tm* out) {
    const std::time_t t = std::time_t(date);
    return localtime_r(&t, out) != nullptr;
}

// The text lies in a per-thread buffer that the next call on that thread overwrites, so a caller
// that needs it for longer copies it, as the two driver prompts do. A date that cannot be
// converted reads "Unknown", just as 0 does.
const char* dateTextFor(int64_t date, bool dayFirst) {
    thread_local char text[16];
    std::tm tm{};
    if (date == 0 || !localDate(date, &tm)) return "Unknown";
    std::strftime(text, sizeof text, dayFirst ? "%d-%m-%Y" : "%m-%d-%Y", &tm);
    return text;
}

// Stops at the first character that is no hex digit and returns the value so far: "10DE" gives
// 4318, "1G00" gives 1 with *ok false. *ok is not set to true here, so the caller starts it off as
// true.
int hexDigits(const char* text, int count, bool* ok) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[i];
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            *ok = false;
            return value;
        }
        value = value * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10));
    }
    return value;
}

}  // namespace

// Emptying the record makes the next sysSpecs call ask the new probe. Pointers handed out earlier
// still point at this same record. The outdated flag is separate and is cleared by
// rdrDriverCheckResetForTest.
void sysSpecsSetProbeForTest(const SysSpecsProbe* p) {
    g_probe.store(p ? p : &kRealProbe, std::memory_order_release);
    std::lock_guard<std::mutex> lock(g_specsLock);
    g_specs = SysSpecs{};
}

SysSpecs* sysSpecs() {
    sysSpecsGet(&g_specs);
    return &g_specs;
}

// Walks the indexes from 0 until a primary device turns up or the probe has no more. In the second
// case *out is zeroed, because it may still hold the last device that was not primary.
bool getPrimaryDisplayDevice(DisplayDevice* out) {
    for (int i = 0;; ++i) {
        if (!probe().displayDevice(i, out)) break;
        if (out->stateFlags & kDisplayPrimaryDevice) return true;
    }
    *out = DisplayDevice{};
    return false;
}

bool parseDisplayDeviceIds(char* name, std::size_t nameSize, int* vendor, int* device, const DisplayDevice* dev) {
    *vendor = *device = 0;
    if (name && nameSize) bufPrintf(name, int(nameSize), "%s", dev ? dev->description : "");
    if (!dev || !dev->identifier[0]) return false;
    // "PCI\VEN_xxxx&DEV_yyyy": the ids stand at fixed places after their tags.
    const std::size_t length = strnlen(dev->identifier, sizeof dev->identifier);
    bool ok = true;
    // "PCI\VEN_" is 8 characters long, so the vendor stands at 8 to 11 and needs a length of 12;
    // "&DEV_" adds 5, so the device stands at 17 to 20 and needs 21. An id that does not fit stays
    // 0, and the result is still true.
    if (length >= 12) *vendor = hexDigits(dev->identifier + 8, 4, &ok);
    if (length >= 21) *device = hexDigits(dev->identifier + 17, 4, &ok);
    return true;
}

// The record's own isFilledIn decides whether anything happens, so a caller's record must be
// initialised before it comes here. The lock is held to the end and is not recursive: a probe
// function that called sysSpecs would deadlock.
void sysSpecsGet(SysSpecs* specs) {
    std::lock_guard<std::mutex> lock(g_specsLock);
    if (specs->isFilledIn) return;
    *specs = SysSpecs{};
    const SysSpecsProbe& p = probe();
    p.osVersion(&specs->osMajorVersion, &specs->osMinorVersion, &specs->osBuild);
    bufPrintf(specs->transferRate, sizeof specs->transferRate, "%s", regGetTransferRate());
    char pigg[kRegAppStringSize];
    bufPrintf(specs->lastPiggCorruption, sizeof specs->lastPiggCorruption, "%s",
              regGetAppString(pigg, "LastPiggCorruption"));
    DisplayDevice primary;
    // This must come before the driver date and the video memory below, since both depend on the
    // vendor id it reads. Without a primary device the name stays empty and the ids stay 0.
    if (getPrimaryDisplayDevice(&primary)) {
        parseDisplayDeviceIds(specs->videoCardName, sizeof specs->videoCardName, &specs->videoCardVendorID,
                              &specs->videoCardDeviceID, &primary);
    }
    p.memory(&specs->totalPhysicalMemory, &specs->availablePhysicalMemory);
    // Near 3.4 GHz a float steps by 256 Hz, far finer than the whole MHz the reports print.
    specs->CPUSpeed = float(p.cpuHz());
    specs->numProcessors = p.processors();
    specs->numRealProcessors = p.realProcessors();
    p.cpuIdentifier(specs->cpuIdentifier, sizeof specs->cpuIdentifier);
    if (!p.cpuLeaf1(specs->cpuInfo)) std::memset(specs->cpuInfo, 0, sizeof specs->cpuInfo);
    specs->videoDriverDate = getDriverDate(specs->videoCardVendorID);
    // nvcplQuery changes nothing, so videoMemory is asked for kVendorAti alone and stays 0, the
    // unknown value, for the other vendors.
    if (specs->videoCardVendorID == kVendorNvidia) nvcplQuery(specs);
    else if (specs->videoCardVendorID == kVendorAti) specs->videoMemory = p.videoMemoryMB();
    // Set last, still under the lock, so another thread entering sysSpecsGet finds either an
    // unfilled record or a complete one.
    specs->isFilledIn = true;
}

// The limit itself counts as unknown: 630,719,999 becomes 0 and 630,720,000 is kept. Negative
// dates become 0 as well.
int64_t getDriverDate(int vendor) {
    const int64_t date = probe().driverDate(vendor);
    return date > kDriverDateEarliest ? date : 0;
}

void nvcplQuery(SysSpecs*) {}

const char* driverDateText(int64_t date) { return dateTextFor(date, false); }

const char* vendorWebSite(const SysSpecs* specs) {
    switch (specs->videoCardVendorID) {
        case kVendorAti: return "www.amd.com";
        case kVendorSis: return "www.sis.com";
        case kVendorNvidia: return "www.nvidia.com";
        case kVendorVia: return "www.viatech.com";
        case kVendorS3: return "www.s3graphics.com";
        case kVendorIntel: return "www.intel.com";
        default: return "UNKNOWN";
    }
}

// A word's first character alone decides: "game -user bob +map city" becomes "game -user * +map
// *". The word at index 0 is kept whatever it is, and a null or empty word after it also becomes
// "*".
void sysSpecsRedactCommandLine(const char* const* words, int count, char* out, std::size_t size) {
    std::string line;
    for (int i = 0; i < count; ++i) {
        const char* w = words[i] ? words[i] : "";
        if (i) line += ' ';
        // Option values may be account names, passwords or tokens: only the options stay.
        line += (i == 0 || w[0] == '-' || w[0] == '+') ? w : "*";
    }
    bufPrintf(out, int(size), "%s", line.c_str());
}

const char* sysSpecsCommandLine() {
    static char text[kCommandLineShown];
    static std::once_flag once;
    std::call_once(once, [] {
        std::vector<char> bytes;
        if (FILE* f = std::fopen("/proc/self/cmdline", "rb")) {
            char piece[4096];
            for (std::size_t n; (n = std::fread(piece, 1, sizeof piece, f)) > 0;) bytes.insert(bytes.end(), piece, piece + n);
            std::fclose(f);
        }
        // The kernel ends each word with a NUL. The extra one makes strlen stop inside the buffer
        // even when the file could not be read, and the loop does not take it for a word: "a\0b\0"
        // becomes 5 bytes, with words at 0 and 2 and the end at 4.
        bytes.push_back('\0');
        std::vector<const char*> words;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += std::strlen(&bytes[i]) + 1) words.push_back(&bytes[i]);
        sysSpecsRedactCommandLine(words.data(), int(words.size()), text, sizeof text);
    });
    return text;
}

// A null text gives an empty result; a size of 0 writes nothing, not even the terminator.
void sysSpecsCsvEscape(const char* text, char* out, std::size_t size) {
    if (!size) return;
    std::size_t n = 0;
    for (const char* p = text ? text : ""; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const bool escape = c == '\\' || c == '"' || c == ',';
        // Keeps a byte for the terminator and does not split an escape pair: for the text "a," a
        // size of 4 holds a\, while a size of 3 ends after the a.
        if (n + (escape ? 2 : 1) >= size) break;
        if (escape) out[n++] = '\\';
        out[n++] = c < 0x20 || c == 0x7F ? ' ' : char(c);
    }
    out[n] = '\0';
}

// Figures of 0 print as "Unknown". The whole report is gathered in a string first, so the caller's
// buffer is written once, at the end.
void sysSpecsToString(const SysSpecs* specs, char* buffer, std::size_t size) {
    std::string s;
    if (specs->CPUSpeed > 0) append(s, "CPU: %0.0f Mhz / ", double(specs->CPUSpeed) / kHzPerMhz);
    else s += "CPU: Unknown / ";
    if (specs->totalPhysicalMemory) append(s, "Memory: %u MBs / ", megabytes(specs->totalPhysicalMemory));
    else s += "Memory: Unknown / ";
    if (specs->availablePhysicalMemory) append(s, "Available Memory: %u MBs / ", megabytes(specs->availablePhysicalMemory));
    else s += "Available Memory: Unknown / ";
    append(s, "OS Version: %d.%d.%d / ", specs->osMajorVersion, specs->osMinorVersion, specs->osBuild);
    s += "\n";
    s += "Command Line Arguments: ";
    s += sysSpecsCommandLine();
    s += "\n";
    DisplayDevice dev;
    // Asks the probe again instead of using the record, which keeps only the primary device; here
    // every device is listed.
    for (int i = 0; probe().displayDevice(i, &dev); ++i) {
        append(s, " / Video Device %d: %s, ID: %s, Flags: 0x%08x", i, dev.description, dev.identifier, dev.stateFlags);
        if (dev.stateFlags & kDisplayPrimaryDevice) s += " (PRIMARY)";
    }
    append(s, "Driver Date: %s / ", driverDateText(specs->videoDriverDate));
    if (specs->videoMemory) append(s, "Video Memory: %u MBs", unsigned(specs->videoMemory));
    else s += "Video Memory: Unknown";
    append(s, " / VideoCardVendorID: 0x%X", unsigned(specs->videoCardVendorID));
    append(s, " / VideoCardDeviceID: 0x%X", unsigned(specs->videoCardDeviceID));
    s += "\n";
    RenderCapsFacts caps;
    rdrCapsFacts(&caps);
    if (caps.flags & kCapsFlagInitialised) {
        auto known = [](const char* t) { return t && t[0] ? t : "Unknown"; };
        append(s, "OpenGL vendor: %s\n", known(caps.glVendor));
        append(s, "OpenGL renderer: %s\n", known(caps.glRenderer));
        append(s, "OpenGL version: %s\n", known(caps.glVersion));
        append(s, "Render settings: VBOS %d\n", (caps.flags & kCapsFlagVbos) ? 1 : 0);
        s += "Render path: ";
        s += rdrPathToString(caps.chip);
        s += "\n";
        s += "Render features: ";
        s += rdrFeaturesToString(false);
        s += "\n";
        s += g_outdated ? "OUTDATED VIDEO CARD DRIVER\n" : "Acceptable video card driver\n";
    } else {
        s += "OpenGL has not been initialized yet  OUTDATED VIDEO CARD DRIVER";
    }
    bufPrintf(buffer, int(size), "%s", s.c_str());
}

// Each entry is a name followed by its values. Numbers and fixed words go in bare, while free text
// goes through appendQuoted, so that a comma or quote inside a card name cannot be taken for the
// end of a field.
const char* sysSpecsToCsv() {
    const SysSpecs* specs = sysSpecs();
    RenderCapsFacts caps;
    rdrCapsFacts(&caps);
    GfxSettings screen{};
    svcGraphics().getSettings(&screen);
    std::string& s = g_csv;
    s.clear();
    append(s, "CPU,%0.0f, ", double(specs->CPUSpeed) / kHzPerMhz);
    append(s, "NumCPUs,%d, ", specs->numProcessors);
    append(s, "Memory,%u, ", megabytes(specs->totalPhysicalMemory));
    appendQuoted(s, "VideoCard", specs->videoCardName);
    appendQuoted(s, "DriverDate", driverDateText(specs->videoDriverDate));
    append(s, "AvailableMemory,%u, ", megabytes(specs->availablePhysicalMemory));
    append(s, "RenderSettings,VBOS,%d,Bumpmaps,%d,VertShaders,%d, ", (caps.flags & kCapsFlagVbos) ? 1 : 0,
           int(rdrFeaturesEnabled & kGfxFeatureBumpmaps), (caps.flags & kCapsFlagVertexShaders) ? 1 : 0);
    appendQuoted(s, "RenderPath", rdrPathToString(caps.chip));
    s += g_outdated ? "OutdatedVideoCardDriver, " : "AcceptableVideoCardDriver, ";
    appendQuoted(s, "CPUIdentifier", specs->cpuIdentifier);
    append(s, "CPUInfo,%u %u %u %u,", specs->cpuInfo[0], specs->cpuInfo[1], specs->cpuInfo[2], specs->cpuInfo[3]);
    append(s, "OSVersion,%d,%d,%d, ", specs->osMajorVersion, specs->osMinorVersion, specs->osBuild);
    appendQuoted(s, "Bandwidth", specs->transferRate);
    append(s, "ScreenX,%d, ", screen.screenX);
    append(s, "ScreenY,%d, ", screen.screenY);
    append(s, "RefreshRate,%d, ", screen.refreshRate);
    append(s, "Fullscreen,%d, ", screen.fullScreen);
    append(s, "ServicePack,%d,%d, ", specs->servicePackMajor, specs->servicePackMinor);
    appendQuoted(s, "Features", rdrFeaturesToString(false));
    append(s, "Skin,%d, ", winProductVariant());
    append(s, "NumRealCPUs,%d, ", specs->numRealProcessors);
    appendQuoted(s, "GL_VENDOR", caps.glVendor);
    appendQuoted(s, "GL_RENDERER", caps.glRenderer);
    appendQuoted(s, "GL_VERSION", caps.glVersion);
    append(s, "VideoMemory,%u, ", unsigned(specs->videoMemory));
    append(s, "VideoCardVendorID,0x%X, ", unsigned(specs->videoCardVendorID));
    append(s, "VideoCardDeviceID,0x%X, ", unsigned(specs->videoCardDeviceID));
    appendQuoted(s, "LastPiggCorruption", specs->lastPiggCorruption);
    append(s, "Launcher,%d, ", g_verifySwitches.launcher ? 1 : 0);
    return s.c_str();
}

void sysSpecsRebuild() {
    std::vector<char> text(kSysSpecsReportSize);
    sysSpecsToString(sysSpecs(), text.data(), text.size());
    crashSetExtraInfo(text.data());
}

void sysSpecsPrint() {
    std::vector<char> text(kSysSpecsReportSize);
    sysSpecsToString(sysSpecs(), text.data(), text.size());
    // The report goes in as an argument, not as the format, since a percent sign in a device name
    // or command line would otherwise be read as a conversion.
    consolePrintf("%s", text.data());
    crashSetExtraInfo(text.data());
}

void sysSpecsShowOnScreen() {
    const SysSpecs* specs = sysSpecs();
    // The longest line is the card's: a 13-character label, 255 of name, a blank, the line end and
    // the terminator make 271 of the 288 bytes.
    char line[kSysSpecsTextSize + 32];
    if (specs->CPUSpeed > 0) bufPrintf(line, sizeof line, "CPU Speed  : %0.0f Mhz\n", double(specs->CPUSpeed) / kHzPerMhz);
    else bufPrintf(line, sizeof line, "CPU Speed  : Unable to determine\n");
    svcGraphics().xyprint(kOnScreenColumn, kOnScreenFirstRow, kOnScreenColour, line);
    if (specs->videoCardName[0]) bufPrintf(line, sizeof line, "Video Card : %s \n", specs->videoCardName);
    else bufPrintf(line, sizeof line, "Video Card : Unable to identify your video card.\n");
    svcGraphics().xyprint(kOnScreenColumn, kOnScreenFirstRow + 1, kOnScreenColour, line);
    if (specs->totalPhysicalMemory) bufPrintf(line, sizeof line, "Memory     : %u MBs\n", megabytes(specs->totalPhysicalMemory));
    else bufPrintf(line, sizeof line, "Memory     : Unable to determine\n");
    svcGraphics().xyprint(kOnScreenColumn, kOnScreenFirstRow + 2, kOnScreenColour, line);
}

// ---- Driver checks ----

bool rdrIsDriverOldAt(int64_t driverDate, int64_t now) {
    // An unknown date or an unset clock is not old, nor is a date later than now. The limit is
    // exclusive: a driver from 1,000,000,000 is not yet old at 1,047,335,622 but is at
    // 1,047,335,623.
    return driverDate != 0 && now > 0 && !isTransgaming() && double(now - driverDate) > kDriverOldSeconds;
}

bool rdrIsDriverOld() { return rdrIsDriverOldAt(sysSpecs()->videoDriverDate, probe().now()); }

// Dates up to the start of 2000 give 0 just like an unknown one; 946,684,900 gives 100.
uint32_t rdrDriverCheckDate() {
    const int64_t date = sysSpecs()->videoDriverDate;
    return date > kSeconds1970To2000 ? uint32_t(date - kSeconds1970To2000) : 0;
}

// Does not test the age itself: the call is what marks the driver as outdated, so the caller
// decides first, for example with rdrIsDriverOld.
void rdrCheckOldDriver() {
    const SysSpecs* specs = sysSpecs();
    // Set before the early return below, so that an earlier warning suppresses only the box and
    // not the flag the reports print.
    g_outdated = true;
    const bool dayFirst = locGetRegistryLocale() == 1 || locGetRegion() != 0;
    char date[16];
    bufPrintf(date, sizeof date, "%s", dateTextFor(specs->videoDriverDate, dayFirst));
    std::string first = localizedPrintf("OldDriver1", specs->videoCardName, date);
    std::string second = localizedPrintf("OldDriver2", vendorWebSite(specs));
    std::string third = localizedPrintf("OldDriver3");
    const char* version = getClientVersionDefault();
    char stored[kRegAppStringSize];
    int storedDate = 0;
    // The warning is skipped only when the stored version matches, a stored date exists and it
    // equals the current one. A new client version or another driver date brings the box back.
    const bool warned = !std::strcmp(regGetAppString(stored, kDriverCheckLastVersionValue), version) &&
                        regFindAppInt(kDriverCheckLastDateValue, &storedDate) &&
                        uint32_t(storedDate) == rdrDriverCheckDate();
    if (warned) return;
    char text[kOldDriverTextMax + 1];
    bufPrintf(text, sizeof text, "%s\n\n%s\n\n%s", first.c_str(), second.c_str(), third.c_str());
    g_presenter.load()->oldDriver(kOldDriverCaption, text);
}

bool rdrDriverOutdated() { return g_outdated; }

void rdrBadDriverPrompt(const SysSpecs* specs) {
    const bool dayFirst = locGetRegistryLocale() == 1 || locGetRegion() != 0;
    char date[16];
    bufPrintf(date, sizeof date, "%s", dateTextFor(specs->videoDriverDate, dayFirst));
    // Done before the presenter runs, so the presenter meets the cleared value; in no-GUI mode the
    // flag keeps what it had.
    if (!isNoGuiMode()) g_noPopup = 0;
    g_presenter.load()->badDriver(localizedPrintf("BadDriver", specs->videoCardName, date, vendorWebSite(specs)));
}

// Only the pointer is stored, so the presenter must outlive its use.
void rdrSetDriverPromptPresenterForTest(const DriverPromptPresenter* presenter) {
    g_presenter.store(presenter ? presenter : &kDesktopPresenter);
}

void rdrDriverCheckResetForTest() { g_outdated = false; }
