// System specs on a fake machine: the record, the report and the comma-separated line field by
// field, the redacted command line, feature names, the old-driver rule and its warning once per
// version and driver, and the shell's members through the real install.
#include "renderer/sysspecs.h"

#include "anim/videomem.h"
#include "app/services.h"
#include "app/subsystems.h"
#include "renderer/rdrfeatures.h"
#include "renderer/specsinstall.h"
#include "renderer/videomemory.h"
#include "renderthread/rtcaps.h"
#include "platform/media/sysfacts.h"
#include "support/settingsfolder.h"
#include "support/testutil.h"
#include "system/registry.h"
#include "system/version.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Both constants count seconds. The fake clock returns kNow, so a driver's age in these tests does
// not depend on the day they run.
constexpr int64_t kDay = 86400;
constexpr int64_t kNow = 1700000000;

// The state behind the fake probe, read at the moment of each query. sysSpecs() keeps the first
// record it makes, so a test that changes the machine after that has to call
// sysSpecsSetProbeForTest again before the change shows.
struct Machine {
    std::vector<DisplayDevice> devices;
    int64_t driverDate = 0;
    int videoMemory = 512;
    std::string cpu = "Veraviri Octa 3.2";
};
// The probe's lambdas capture nothing, so they reach the machine through this function static. One
// object serves the whole run; SetUp puts the defaults back.
Machine& machine() {
    static Machine m;
    return m;
}

// The record starts zeroed and snprintf cuts a long text to the array and terminates it, so each
// device is a complete record whatever the strings.
DisplayDevice device(const char* description, const char* identifier, uint32_t flags) {
    DisplayDevice d{};
    std::snprintf(d.description, sizeof d.description, "%s", description);
    std::snprintf(d.identifier, sizeof d.identifier, "%s", identifier);
    d.stateFlags = flags;
    return d;
}

// The answers convert to round figures in the expected texts: 3.2e9 Hz prints as 3200 Mhz, 24 <<
// 30 bytes as 24576 MBs and 3 << 29 bytes as 1536 MBs. Processors (8) and real processors (4)
// differ so that a swap of the two shows.
const SysSpecsProbe kFake = {
    .displayDevice =
        [](int index, DisplayDevice* out) {
            // False for an index past the last device is the only sign of where the list ends; out
            // stays untouched then.
            if (index < 0 || index >= int(machine().devices.size())) return false;
            *out = machine().devices[size_t(index)];
            return true;
        },
    .osVersion = [](int* major, int* minor, int* build) { *major = 6, *minor = 1, *build = 55; },
    .memory = [](uint64_t* total, uint64_t* available) { *total = uint64_t(24) << 30, *available = uint64_t(3) << 29; },
    .cpuHz = [] { return 3.2e9; },
    .cpuIdentifier = [](char* out, size_t size) { std::snprintf(out, size, "%s", machine().cpu.c_str()); },
    .cpuLeaf1 = [](uint32_t out[4]) {
        // Four different values, so that a word stored or printed out of order fails a test.
        out[0] = 1, out[1] = 2, out[2] = 3, out[3] = 4;
        return true;
    },
    .processors = [] { return 8; },
    .realProcessors = [] { return 4; },
    .driverDate = [](int) { return machine().driverDate; },
    .videoMemoryMB = [] { return machine().videoMemory; },
    .now = [] { return kNow; },
};

// What the two prompts were last given and how often each came. Both write the same text member,
// so a test reads it right after the call it checks.
struct Shown {
    int oldDriver = 0, badDriver = 0;
    std::string caption, text;
};
Shown& shown() {
    static Shown s;
    return s;
}
// The initialisers are positional: the old-driver prompt with caption and text comes first, the
// bad-driver prompt with text alone second. Recording replaces any real dialog.
const DriverPromptPresenter kRecorder = {
    [](const char* caption, const char* text) {
        ++shown().oldDriver;
        shown().caption = caption;
        shown().text = text;
    },
    [](const char* text) {
        ++shown().badDriver;
        shown().text = text;
    },
};

// Each test starts with the fake machine, recorded prompts and empty renderer state. All of these
// are process-wide, so whatever a test sets has to be undone in TearDown or it reaches the next
// suite.
class SysSpecsTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine() = Machine{};
        // The primary device is deliberately the second one: code that simply took index 0 would
        // report the basic display and fail.
        machine().devices = {device("Veraviri Basic Display", "", kDisplayAttachedToDesktop),
                              device("Veraviri Radiant 9", "PCI\\VEN_1002&DEV_9A4F", kDisplayAttachedToDesktop | kDisplayPrimaryDevice)};
        // Setting the probe also makes sysSpecs() build a new record at its next call, so no
        // record from an earlier test survives.
        sysSpecsSetProbeForTest(&kFake);
        rdrSetDriverPromptPresenterForTest(&kRecorder);
        rdrDriverCheckResetForTest();
        shown() = Shown{};
        // With zeroed caps the report takes its "not initialized yet" form; tests that want the
        // OpenGL section set the flags themselves.
        rdr_caps = RdrCaps{};
        rdrFeaturesAllowed = rdrFeaturesEnabled = 0;
        svcResetAll();
    }
    void TearDown() override {
        sysSpecsSetProbeForTest(nullptr);
        rdrSetDriverPromptPresenterForTest(nullptr);
        rdrDriverCheckResetForTest();
        rdr_caps = RdrCaps{};
        // Only one test sets a version override, but it is dropped here so that a failed ASSERT in
        // that test cannot leave it behind.
        setVersionOverride(nullptr);
        svcResetAll();
    }
    // The machine part comes from the kept record, while the caps and feature flags are read anew,
    // so two calls in one test can give different texts without setting the probe again.
    std::string report() {
        char text[8192];
        sysSpecsToString(sysSpecs(), text, sizeof text);
        return text;
    }
    // As a member it is constructed before SetUp and destroyed after TearDown, so it covers every
    // call the fixture makes.
    vtrtest::ScopedSettingsFolder settings_;
};

TEST_F(SysSpecsTest, TheRecordComesFromThePrimaryDevice) {
    const SysSpecs* s = sysSpecs();
    EXPECT_TRUE(s->isFilledIn);
    EXPECT_STREQ(s->videoCardName, "Veraviri Radiant 9");
    EXPECT_EQ(s->videoCardVendorID, kVendorAti);
    EXPECT_EQ(s->videoCardDeviceID, 0x9A4F);
    EXPECT_EQ(s->videoMemory, 512);  // asked for cards of that vendor
    EXPECT_EQ(s->totalPhysicalMemory, uint64_t(24) << 30);  // no 32-bit cap
    EXPECT_EQ(s->numProcessors, 8);
    EXPECT_EQ(s->numRealProcessors, 4);
    EXPECT_EQ(s->osMajorVersion, 6);
    EXPECT_EQ(s->cpuInfo[3], 4u);
    EXPECT_EQ(s->videoDriverDate, 0);

    // Filled once: a changed machine is not asked again.
    machine().cpu = "changed";
    EXPECT_STREQ(sysSpecs()->cpuIdentifier, "Veraviri Octa 3.2");

    // The fake would still answer 512 MB for this card. The 0 expected below shows that its answer
    // is used for the first vendor and not for this one.
    machine().devices = {device("Other", "PCI\\VEN_10DE&DEV_0A20", kDisplayPrimaryDevice)};
    sysSpecsSetProbeForTest(&kFake);
    EXPECT_EQ(sysSpecs()->videoCardVendorID, kVendorNvidia);
    EXPECT_EQ(sysSpecs()->videoMemory, 0);  // the vendor's control panel has no counterpart here
    EXPECT_STREQ(vendorWebSite(sysSpecs()), "www.nvidia.com");

    // Attached to the desktop but not primary: no device qualifies, so the name stays empty, the
    // vendor is 0 and the web site falls back to "UNKNOWN".
    machine().devices = {device("Lone", "PCI\\VEN_8086&DEV_1234", kDisplayAttachedToDesktop)};
    sysSpecsSetProbeForTest(&kFake);
    EXPECT_STREQ(sysSpecs()->videoCardName, "");
    EXPECT_EQ(sysSpecs()->videoCardVendorID, 0);
    EXPECT_STREQ(vendorWebSite(sysSpecs()), "UNKNOWN");
}

TEST_F(SysSpecsTest, DeviceIdentifiersParseAtTheirPlaces) {
    struct Case {
        const char* identifier;
        bool ok;
        int vendor, device;
    };
    // The digits are read at fixed places in the identifier. A text too short for them, such as
    // "VEN_10", gives 0 rather than 0x10; a vendor that is not hexadecimal gives 0 without
    // spoiling the device id after it. Only the empty identifier returns false.
    const Case cases[] = {
        {"PCI\\VEN_10DE&DEV_0A20&SUBSYS_1", true, 0x10DE, 0x0A20},
        {"PCI\\VEN_1002&DEV_9a4f", true, 0x1002, 0x9A4F},
        {"PCI\\VEN_10", true, 0, 0},
        {"PCI\\VEN_ZZZZ&DEV_1234", true, 0, 0x1234},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        const DisplayDevice d = device("card", c.identifier, kDisplayPrimaryDevice);
        char name[32];
        // Starting at -1 tells a written 0 from an output that was never touched; the failing case
        // must write both zeros as well. The name is filled in even then.
        int vendor = -1, dev = -1;
        EXPECT_EQ(parseDisplayDeviceIds(name, sizeof name, &vendor, &dev, &d), c.ok) << c.identifier;
        EXPECT_EQ(vendor, c.vendor) << c.identifier;
        EXPECT_EQ(dev, c.device) << c.identifier;
        EXPECT_STREQ(name, "card");
    }
}

TEST_F(SysSpecsTest, TheReportNamesEachFieldAndHidesOptionValues) {
    const std::string before = report();
    EXPECT_EQ(before.substr(0, before.find('\n') + 1),
              "CPU: 3200 Mhz / Memory: 24576 MBs / Available Memory: 1536 MBs / OS Version: 6.1.55 / \n");
    EXPECT_NE(before.find("\nCommand Line Arguments: "), std::string::npos);
    // Both devices are listed, not just the chosen one. The flags 0x00000005 are the attached bit
    // 0x1 together with the primary bit 0x4, and the latter adds "(PRIMARY)".
    EXPECT_NE(before.find(" / Video Device 0: Veraviri Basic Display, ID: , Flags: 0x00000001 / Video Device 1: "
                          "Veraviri Radiant 9, ID: PCI\\VEN_1002&DEV_9A4F, Flags: 0x00000005 (PRIMARY)"
                          "Driver Date: Unknown / Video Memory: 512 MBs / VideoCardVendorID: 0x1002 / "
                          "VideoCardDeviceID: 0x9A4F\n"),
              std::string::npos);
    // Without OpenGL the report ends with no newline, so the text after the last one is its whole
    // closing section.
    EXPECT_EQ(before.substr(before.rfind('\n') + 1), "OpenGL has not been initialized yet  OUTDATED VIDEO CARD DRIVER");

    // Nonzero caps flags switch the next report to the OpenGL section. The path names come out in
    // the function's own order: TEX_ENV_COMBINE is first although its bit is given last here.
    rdr_caps.rdrCapsFlags = 0x1 | kRdrCapsVbo;
    rdr_caps.chip = kRdrChipArbVp | kRdrChipArbFp | kRdrChipTexEnvCombine;
    rdrFeaturesAllowed = kGfxFeatureWater | kGfxFeatureBloom;
    rdrFeaturesEnabled = kGfxFeatureWater;
    const std::string after = report();
    EXPECT_NE(after.find("OpenGL vendor: Unknown\nOpenGL renderer: Unknown\nOpenGL version: Unknown\n"
                         "Render settings: VBOS 1\nRender path: TEX_ENV_COMBINE ARBVP ARBFP \n"
                         "Render features: WATER* BLOOM \nAcceptable video card driver\n"),
              std::string::npos);

    struct Case {
        std::vector<const char*> words;
        const char* shown;
    };
    // The program's name stays, words that begin with "-" or "+" stay, and each other word becomes
    // one "*". So "+cmd say hello" keeps its word count but shows neither argument.
    const Case cases[] = {
        {{"./vtrclient", "-auth", "Veraviri", "-pass", "hunter2", "-quillan"}, "./vtrclient -auth * -pass * -quillan"},
        {{"vtrclient", "+cmd", "say", "hello"}, "vtrclient +cmd * *"},
        {{"vtrclient", "demo.vtrdemo"}, "vtrclient *"},
        {{"vtrclient"}, "vtrclient"},
    };
    for (const Case& c : cases) {
        char out[256];
        sysSpecsRedactCommandLine(c.words.data(), int(c.words.size()), out, sizeof out);
        EXPECT_STREQ(out, c.shown);
    }
}

TEST_F(SysSpecsTest, TheLineEscapesTheStringsItQuotes) {
    // Quotes, commas and backslashes in names must get a backslash, or a reader that splits the
    // line at commas would lose its place. The line break in the processor name turns into a
    // space, which keeps the record on one line.
    machine().devices = {device("Veraviri \"Pro\", 2GB", "PCI\\VEN_1002&DEV_0001", kDisplayPrimaryDevice)};
    machine().cpu = "Octa\\Core,\nfast";
    sysSpecsSetProbeForTest(&kFake);
    rdr_caps.rdrCapsFlags = 0x1 | 0x2 | kRdrCapsVbo;
    rdr_caps.chip = kRdrChipArbVp;
    rdrFeaturesAllowed = kGfxFeatureBumpmaps | kGfxFeatureWater;
    rdrFeaturesEnabled = kGfxFeatureBumpmaps;
    const std::string csv = sysSpecsToCsv();
    // The whole line is compared, so a field that is added, dropped or moved fails here. The
    // device id prints as 0x1, without leading zeros.
    EXPECT_EQ(csv,
              "CPU,3200, NumCPUs,8, Memory,24576, VideoCard,\"Veraviri \\\"Pro\\\"\\, 2GB\", DriverDate,\"Unknown\", "
              "AvailableMemory,1536, RenderSettings,VBOS,1,Bumpmaps,1024,VertShaders,1, RenderPath,\"ARBVP \", "
              "AcceptableVideoCardDriver, CPUIdentifier,\"Octa\\\\Core\\, fast\", CPUInfo,1 2 3 4,OSVersion,6,1,55, "
              "Bandwidth,\"\", ScreenX,800, ScreenY,600, RefreshRate,60, Fullscreen,0, ServicePack,0,0, "
              "Features,\"WATER BUMPMAPS* \", Skin,0, NumRealCPUs,4, GL_VENDOR,\"\", GL_RENDERER,\"\", "
              "GL_VERSION,\"\", VideoMemory,512, VideoCardVendorID,0x1002, VideoCardDeviceID,0x1, "
              "LastPiggCorruption,\"\", Launcher,0, ");
}

TEST_F(SysSpecsTest, FeatureNamesListAllowedAndMarkEnabled) {
    // The arguments are the allowed bits, the enabled bits and whether to list enabled features
    // only. In the full list "*" marks the enabled ones; in the short list the mark would say
    // nothing and is left out.
    EXPECT_STREQ(rdrFeaturesToStringOf(kGfxFeatureWater | kGfxFeatureBloom, kGfxFeatureWater, false), "WATER* BLOOM ");
    EXPECT_STREQ(rdrFeaturesToStringOf(kGfxFeatureWater | kGfxFeatureBloom, kGfxFeatureWater, true), "WATER ");
    // Names that contain one another belong to separate bits: WATER_REFLECTIONS must not bring
    // WATER with it, nor MULTITEX_HQBUMP a second HQBUMP.
    EXPECT_STREQ(rdrFeaturesToStringOf(kGfxFeatureHqBump | kGfxFeatureMultitexHqBump | kGfxFeatureWaterReflections, 0, false),
                 "HQBUMP MULTITEX_HQBUMP WATER_REFLECTIONS ");
    // Enabled bits count only where they are also allowed, so all bits enabled with none allowed
    // gives an empty text.
    EXPECT_STREQ(rdrFeaturesToStringOf(0, ~0u, true), "");
    // The order is again the function's own, and the bit 0x800 leaves no trace in the text.
    EXPECT_STREQ(rdrPathToString(kRdrChipR200 | kRdrChipNv4x | 0x800), "NV4X R200 ");
}

TEST_F(SysSpecsTest, DriversOlderThanEighteenMonthsAreOld) {
    // Eighteen months are about 548 days, so 547 and 549 stand one day to either side of the
    // limit.
    EXPECT_FALSE(rdrIsDriverOldAt(kNow - 547 * kDay, kNow));
    EXPECT_TRUE(rdrIsDriverOldAt(kNow - 549 * kDay, kNow));
    // A zero on either side means the date or the clock is unknown, and an unknown age does not
    // count as old. Without that rule a date of 0 would look more than fifty years old.
    EXPECT_FALSE(rdrIsDriverOldAt(0, kNow));
    EXPECT_FALSE(rdrIsDriverOldAt(kNow - 549 * kDay, 0));
    // Dates before the earliest plausible one are unknown.
    machine().driverDate = 315532800;  // 1980-01-01
    sysSpecsSetProbeForTest(&kFake);
    EXPECT_EQ(sysSpecs()->videoDriverDate, 0);
    EXPECT_FALSE(rdrIsDriverOld());
    EXPECT_STREQ(driverDateText(0), "Unknown");
    std::tm local{};
    // tm counts years from 1900 and months from 0, so this is 4 March 2009. mktime reads it as
    // local time; at noon an hour's shift for summer time cannot move the day.
    local.tm_year = 109, local.tm_mon = 2, local.tm_mday = 4, local.tm_hour = 12;
    EXPECT_STREQ(driverDateText(int64_t(std::mktime(&local))), "03-04-2009");
}

TEST_F(SysSpecsTest, TheWarningComesOncePerVersionAndDriver) {
    // 600 days is past the limit of about 548. The probe is set again because the date is part of
    // the kept record.
    machine().driverDate = kNow - 600 * kDay;
    sysSpecsSetProbeForTest(&kFake);
    setVersionOverride("1.4.2");
    ASSERT_TRUE(rdrIsDriverOld());
    rdrCheckOldDriver();
    EXPECT_EQ(shown().oldDriver, 1);
    EXPECT_EQ(shown().caption, kOldDriverCaption);
    EXPECT_EQ(shown().text, "OldDriver1\n\nOldDriver2\n\nOldDriver3");
    EXPECT_TRUE(rdrDriverOutdated());
    // With the caps flags set, the verdict is followed by a newline, which tells this text from
    // the one printed before OpenGL starts.
    rdr_caps.rdrCapsFlags = 0x1;
    EXPECT_NE(report().find("OUTDATED VIDEO CARD DRIVER\n"), std::string::npos);

    // What the finished load stores: the same version and driver are not warned about again.
    regSetAppString(getClientVersionDefault(), kDriverCheckLastVersionValue);
    // Version and date are stored together because both have to match before the warning is held
    // back.
    regSetAppInt(int(rdrDriverCheckDate()), kDriverCheckLastDateValue);
    rdrCheckOldDriver();
    EXPECT_EQ(shown().oldDriver, 1);
    // The driver is unchanged and the version is new: that alone brings the warning back.
    setVersionOverride("1.4.3");
    rdrCheckOldDriver();
    EXPECT_EQ(shown().oldDriver, 2);
    regSetAppString("1.4.3", kDriverCheckLastVersionValue);
    // Now the version matches and the date is one second off. The stored date is the later one and
    // the warning still comes, so the test is for a different driver date, not for an older one.
    regSetAppInt(int(rdrDriverCheckDate()) + 1, kDriverCheckLastDateValue);
    rdrCheckOldDriver();
    EXPECT_EQ(shown().oldDriver, 3);

    rdrBadDriverPrompt(sysSpecs());
    EXPECT_EQ(shown().badDriver, 1);
    EXPECT_EQ(shown().text, "BadDriver");
}

TEST_F(SysSpecsTest, TheShellReachesTheSpecsThroughTheInstall) {
    bool registered = false;
    // The name must be in the subsystem list, since that is how the application comes to the
    // install. The test then calls the install directly to fill the services.
    for (int i = 0; i < appSubsystemCount(); ++i) registered |= std::string(appSubsystemName(i)) == "renderer specs";
    EXPECT_TRUE(registered);
    rendererSpecsInstall();
    const TextureServices& t = svcTextures();
    EXPECT_EQ(std::string(t.sysSpecsCsv()).substr(0, 25), "CPU,3200, NumCPUs,8, Memo");
    EXPECT_EQ(t.driverDate(), 0u);  // no driver date exists here
    EXPECT_STREQ(t.driverVersion(), getClientVersionDefault());
    rdrFeaturesAllowed = kGfxFeatureBloom;
    EXPECT_EQ(t.featureFlags(), kGfxFeatureBloom);
    // DOF is not among the allowed features set above, yet it is named: the text follows the mask
    // that is passed in and marks nothing.
    EXPECT_STREQ(t.featuresText(kGfxFeatureBloom | kGfxFeatureDof), "BLOOM DOF ");
    // The driver date is 0 here, which is never old, so the call goes through the service without
    // a prompt.
    t.checkOldDriver();
    EXPECT_EQ(shown().oldDriver, 0);

    DemoSystemFacts facts{};
    svcDemo().systemFacts(&facts);
    // The demo facts take the real processors (4), not the logical ones (8).
    EXPECT_EQ(facts.cpuCount, 4);
    EXPECT_DOUBLE_EQ(facts.cpuMhz, 3200.0);
    EXPECT_STREQ(facts.videoCard, "Veraviri Radiant 9");
    EXPECT_EQ(facts.memoryMb, 24576u);

    // The texture budget's video-memory query, without a display to ask.
    const char* display = std::getenv("DISPLAY");
    // The text is copied because the pointer from getenv need not stay valid after unsetenv.
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    testing::internal::CaptureStdout();
    EXPECT_EQ(rdrVideoMemoryMB(), 0);
    EXPECT_EQ(getVideoMemoryMB(), 0);
    // Two lines for two calls: each query tries the display again, and a failure gives 0 rather
    // than a remembered size.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed to open a display for the video-memory query!\nFailed to open a display for the video-memory query!\n");
    // Restored only if it was set before; an empty DISPLAY is not the same as none for later tests
    // that check whether the variable exists.
    if (display) setenv("DISPLAY", saved.c_str(), 1);
}

TEST_F(SysSpecsTest, TheScreenShowsThreeLines) {
    // Static so that the lambda can use it without a capture, and cleared at once because the
    // vector outlives the test when the suite is repeated in one process.
    static std::vector<std::string> lines;
    lines.clear();
    // A copy of the current services with one function replaced. The other entries keep working,
    // and svcResetAll in TearDown takes the replacement out.
    GraphicsServices g = svcGraphics();
    g.xyprint = [](int column, int row, uint32_t, const char* text) {
        lines.push_back(std::to_string(column) + "," + std::to_string(row) + " " + text);
    };
    svcSetGraphics(g);
    sysSpecsShowOnScreen();
    EXPECT_EQ(lines, (std::vector<std::string>{"10,10 CPU Speed  : 3200 Mhz\n", "10,11 Video Card : Veraviri Radiant 9 \n",
                                               "10,12 Memory     : 24576 MBs\n"}));
}

// No fixture and no probe: the platform functions run against files written here and against the
// system itself.
TEST(SysFacts, TheProcessorAndSystemDescribeThemselves) {
    vtrtest::TempDir dir;
    // Only the first "model name" counts, so the second processor's name must not appear, and the
    // carriage return before the line end has to go.
    dir.write("cpuinfo", "processor\t: 0\nvendor_id\t: Veraviri\nmodel name\t: Veraviri Octa 3.2 GHz\r\n"
                         "processor\t: 1\nmodel name\t: second\n");
    char name[64];
    platCpuModelName(name, sizeof name, dir.file("cpuinfo").c_str());
    EXPECT_STREQ(name, "Veraviri Octa 3.2 GHz");
    // A file without the line and a file that does not exist both have to write an empty name over
    // the one from the call before.
    dir.write("bare", "processor\t: 0\n");
    platCpuModelName(name, sizeof name, dir.file("bare").c_str());
    EXPECT_STREQ(name, "");
    platCpuModelName(name, sizeof name, dir.file("missing").c_str());
    EXPECT_STREQ(name, "");
    int major = -1, minor = -1, build = -1;
    platOsVersion(&major, &minor, &build);
    // The running system's version is not known here, so only its range is checked; the -1 start
    // values show that all three were written.
    EXPECT_GT(major, 0);
    EXPECT_GE(minor, 0);
    EXPECT_GE(build, 0);
    // Without a display the renderer cannot be asked.
    PlatGpuInfo gpu;
    // With a display the answer depends on the machine, so the query is checked only without one.
    // A failed query must still leave an empty device name, not an unset one.
    if (!std::getenv("DISPLAY")) {
        EXPECT_FALSE(platGpuQuery(&gpu));
        EXPECT_STREQ(gpu.device, "");
    }
}

}  // namespace
