// The machine's description (processor, memory, system, video card and driver), its report and
// comma-separated line, the old-driver warning and the bad-driver prompt.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kSysSpecsTextSize = 256;
inline constexpr int kSysSpecsReportSize = 8192;  // the longest description line
inline constexpr int kSysSpecsPiggTextSize = 64;
// A driver this much older than now (about 18 months) is old.
inline constexpr double kDriverOldSeconds = 47335622.4;
// Dates before 1989-12-27 are no real driver's.
inline constexpr int64_t kDriverDateEarliest = 630719999;
inline constexpr int64_t kSeconds1970To2000 = 946684800;
inline constexpr int kOldDriverTextMax = 2000;
inline constexpr const char* kOldDriverCaption = "Warning - Old Video Card Driver";
inline constexpr const char* kDriverCheckLastVersionValue = "DriverCheckLastVersion";
inline constexpr const char* kDriverCheckLastDateValue = "DriverCheckLastDate";

inline constexpr int kVendorNvidia = 0x10DE;
inline constexpr int kVendorAti = 0x1002;
inline constexpr int kVendorIntel = 0x8086;
inline constexpr int kVendorS3 = 0x5333;
inline constexpr int kVendorVia = 0x1106;
inline constexpr int kVendorSis = 0x1039;

struct SysSpecs {
    uint64_t totalPhysicalMemory;      // bytes
    uint64_t availablePhysicalMemory;  // bytes
    char videoCardName[kSysSpecsTextSize];
    int videoCardVendorID, videoCardDeviceID;
    float CPUSpeed;  // Hz; 0 unknown
    int numProcessors;
    int numRealProcessors;
    char cpuIdentifier[kSysSpecsTextSize];
    uint32_t cpuInfo[4];     // identification leaf 1: EAX, EBX, ECX, EDX
    int64_t videoDriverDate; // seconds since 1970; 0 unknown
    int osMinorVersion, osMajorVersion, osBuild, servicePackMajor, servicePackMinor;
    char transferRate[kSysSpecsTextSize];
    int videoMemory;         // MB; 0 unknown
    int nvidiaDisplay;       // 2 when the vendor's control panel reports a display
    char lastPiggCorruption[kSysSpecsPiggTextSize];
    bool isFilledIn;
};

// A display device as the system lists them.
inline constexpr uint32_t kDisplayAttachedToDesktop = 0x1;
inline constexpr uint32_t kDisplayPrimaryDevice = 0x4;
struct DisplayDevice {
    char name[32];
    char description[kSysSpecsTextSize];
    uint32_t stateFlags;
    char identifier[128];  // "PCI\VEN_xxxx&DEV_yyyy" when the ids are known
    char key[128];
};

// What the machine is asked. The real probe: the GLX renderer as the one (primary) display
// device, the kernel version, the system's memory and processor figures; no driver dates
// exist here (0).
struct SysSpecsProbe {
    bool (*displayDevice)(int index, DisplayDevice* out);
    void (*osVersion)(int* major, int* minor, int* build);
    void (*memory)(uint64_t* total, uint64_t* available);
    double (*cpuHz)();
    void (*cpuIdentifier)(char* out, std::size_t size);
    bool (*cpuLeaf1)(uint32_t out[4]);
    int (*processors)();
    int (*realProcessors)();
    int64_t (*driverDate)(int vendor);  // seconds since 1970, 0 unknown
    int (*videoMemoryMB)();            // the local video memory query (power-of-two snapped)
    int64_t (*now)();                  // seconds since 1970
};
// Replaces the probe (null: the real one) and forgets the filled record. For tests.
void sysSpecsSetProbeForTest(const SysSpecsProbe* probe);

// The one record of the run, filled on first use.
SysSpecs* sysSpecs();
void sysSpecsGet(SysSpecs* specs);  // fills once; later calls return at once
// Gets, formats, prints and keeps the report for crash reports.
void sysSpecsPrint();
// Gets, formats and keeps the report for crash reports.
void sysSpecsRebuild();
void sysSpecsToString(const SysSpecs* specs, char* buffer, std::size_t size);
const char* sysSpecsToCsv();  // a buffer the next call reuses
void sysSpecsShowOnScreen();

// The full command line with the value of every option left out: words that are not options
// (a "-" or "+" word) after the program become "*".
const char* sysSpecsCommandLine();
void sysSpecsRedactCommandLine(const char* const* words, int count, char* out, std::size_t size);
// Text for a double-quoted field of the comma-separated line: '\', '"' and ',' escaped with '\',
// control characters made blanks.
void sysSpecsCsvEscape(const char* text, char* out, std::size_t size);

// "%m-%d-%Y" of the local date, or "Unknown" for 0.
const char* driverDateText(int64_t date);
int64_t getDriverDate(int vendor);
const char* vendorWebSite(const SysSpecs* specs);
// The vendor's control-panel queries; there is none here, so nothing changes.
void nvcplQuery(SysSpecs* specs);
bool getPrimaryDisplayDevice(DisplayDevice* out);
// Copies the description and reads the ids of "PCI\VEN_xxxx&DEV_yyyy"; zeros and false when
// the device has no identifier.
bool parseDisplayDeviceIds(char* name, std::size_t nameSize, int* vendor, int* device, const DisplayDevice* dev);

// The old-driver rule and warning.
bool rdrIsDriverOldAt(int64_t driverDate, int64_t now);
bool rdrIsDriverOld();
// Sets the outdated flag and shows the warning unless this version and driver date were
// already warned about (the values the finished load stores, rdrDriverCheckDate).
void rdrCheckOldDriver();
bool rdrDriverOutdated();
// The driver date as the stored driver check keeps it: seconds since 2000, 0 when unknown.
uint32_t rdrDriverCheckDate();
void rdrBadDriverPrompt(const SysSpecs* specs);
// Where the two boxes go (null: the desktop's boxes, or their console lines). For tests.
struct DriverPromptPresenter {
    void (*oldDriver)(const char* caption, const char* text);
    void (*badDriver)(const char* text);
};
void rdrSetDriverPromptPresenterForTest(const DriverPromptPresenter* presenter);
void rdrDriverCheckResetForTest();
