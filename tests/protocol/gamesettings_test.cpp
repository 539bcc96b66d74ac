// The settings record through the settings store: what loads, what the clamps and the safe
// mode make of it, and what a save writes.
#include "protocol/gamesettings.h"

#include "app/cmdgamevars.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/verify.h"
#include "file/conprint.h"
#include "file/regreader.h"
#include "protocol/loginfields.h"
#include "support/settingsfolder.h"
#include "system/registry.h"
#include "textparser/textparser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how the settings record moves between the settings store and the running game. The
// fixture puts recording lambdas in place of some graphics, sound and option services, and clears
// the global state before and after a test. A typical test writes texts into the store, calls
// load() and compares two results: the caller's copy, which clamps and safe mode may change, and
// the record behind gameSettingsRecord(). Save tests go the other way, editing that record or the
// login fields and reading the store back. What the lambdas see collects in the struct below,
// which SetUp empties.
struct Seen {
    std::vector<int> upgradeVersions;
    int safeModeCalls = 0;
    std::vector<std::pair<int, int>> soundSwitches;
    std::vector<std::pair<int, int>> unsavedOptions;
};
// Shared at file level because the service lambdas capture nothing and so have no other way to
// hand their calls to a test.
Seen g_seen;

// The registry call takes the text first and the name second, the reverse of this helper's order.
void store(const char* name, const char* text) {
    regSetAppString(text, name);
}

// Reads through a reader of its own, so the answer comes from the store and not from the loaded
// record. If the key can't be opened, the lookup is skipped and the text comes back empty, which
// is why a test has to look at the result as well as the text.
bool stored(const char* name, std::string* text = nullptr) {
    RegReader* reader = createRegReader();
    char buffer[kRegValueTextSize] = "";
    const bool found = regReaderOpen(reader, regGetAppKeyPath()) && regReaderGetString(reader, name, buffer, sizeof buffer);
    regReaderClose(reader);
    if (text) *text = buffer;
    return found;
}

// A missing value gives -999, which no test expects, so the comparison fails. A text that is not a
// number makes std::stof throw instead.
float storedFloat(const char* name) {
    std::string text;
    return stored(name, &text) ? std::stof(text) : -999.0f;
}

// Fields not set here are zero, so render scaling starts turned off. Several tests depend on these
// numbers: 1024 by 768 is the base of the render sizes, 0.8 is the quality that NaN falls back to,
// and version 7 differs from the 0 that a first start must report.
GfxSettings machineDefaults() {
    GfxSettings d{};
    d.screenX = 1024;
    d.screenY = 768;
    d.worldDetailLevel = 1.0f;
    d.entityDetailLevel = 1.0f;
    d.gamma = 1.0f;
    d.graphicsQuality = 0.8f;
    d.showAdvanced = 0;
    d.bloomMagnitude = 1.5f;
    d.dofMagnitude = 1.5f;
    d.renderScaleX = d.renderScaleY = 1.0f;
    d.version = 7;
    return d;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        parserInstallHooks();
        g_seen = Seen{};
        // The current table is copied, changed and put back, so entries that are not replaced here
        // keep what they had.
        GraphicsServices gfx = svcGraphics();
        gfx.getSavedSettings = [](GfxSettings*) {};  // the record stays as loaded
        // Notes the version at the moment of the call, since later steps of the load could still
        // change the record.
        gfx.settingsUpgrade = [](GfxSettings* s) { g_seen.upgradeVersions.push_back(s->version); };
        gfx.safeModeSettings = [](GfxSettings* s) {
            ++g_seen.safeModeCalls;
            // A visible mark: a test that stores 3 and loads 0 knows that this function was given
            // the caller's copy.
            s->shaderDetail = 0;
        };
        svcSetGraphics(gfx);
        SoundServices sound = svcSound();
        sound.applySwitches = [](int software, int threeD) { g_seen.soundSwitches.push_back({software, threeD}); };
        svcSetSound(sound);
        OptionServices options = svcOptions();
        options.setUnsaved = [](int id, int value) { g_seen.unsavedOptions.push_back({id, value}); };
        svcSetOptions(options);
        reset();
    }
    void TearDown() override {
        reset();
        svcResetAll();
    }
    // Runs on both sides of a test because these are globals of the program, which would otherwise
    // carry a safe mode or a server name into the next test.
    static void reset() {
        gameSettingsResetForTests();
        g_safeMode = 0;
        g_verifySwitches.launcher = false;
        g_gameVars.auth[0] = g_gameVars.db[0] = '\0';
        g_gameVars.enableHardwareLights = 0;
        g_gameVars.suppressCloseFxDist = 3;
        *loginFields() = LoginFields{};
    }
    // The defaults come in by value and the load overwrites them in place, so what is returned is
    // the clamped copy. The unclamped values have to be read from gameSettingsRecord().
    GfxSettings load(GfxSettings defaults = machineDefaults()) {
        EXPECT_EQ(gameSettingsLoad(&defaults), 1);
        return defaults;
    }
    // As a member it is built before SetUp and destroyed after TearDown, so it exists during both
    // resets.
    vtrtest::ScopedSettingsFolder folder;
};

// With nothing stored, the values come from the caller's defaults, but the upgrade step sees
// version 0 and not the defaults' 7.
TEST_F(SettingsTest, AFirstStartIsTheMachinesDefaultsAtVersionZero) {
    const GfxSettings loaded = load();
    ASSERT_EQ(g_seen.upgradeVersions.size(), 1u);
    EXPECT_EQ(g_seen.upgradeVersions[0], 0);
    EXPECT_EQ(loaded.screenX, 1024);
    EXPECT_FLOAT_EQ(loaded.graphicsQuality, 0.8f);
    EXPECT_EQ(loaded.showAdvanced, 0);
    EXPECT_EQ(loaded.valid, 1);
    EXPECT_EQ(gameSettingsRecord()->valid, 1);
}

TEST_F(SettingsTest, AStoreFromBeforeTheQualitySliderGetsItsFirstValue) {
    // One stored value is enough to make this an existing store and not a first start. Without a
    // stored quality, the load then ignores the default 0.8 and turns the advanced view on.
    store("screenX", "1280");
    const GfxSettings old = load();
    EXPECT_FLOAT_EQ(old.graphicsQuality, kFirstGraphicsQuality);
    EXPECT_EQ(old.showAdvanced, 1);
    EXPECT_EQ(old.screenX, 1280);

    // Once a quality is stored it is used as it is, and showAdvanced falls back to the default 0.
    store("graphicsQuality", "0.300000");
    const GfxSettings current = load();
    EXPECT_FLOAT_EQ(current.graphicsQuality, 0.3f);
    EXPECT_EQ(current.showAdvanced, 0);
}

// The clamps change the caller's copy; the saved record keeps what was read.
TEST_F(SettingsTest, TheClampsOfTheLoadedValues) {
    struct Case {
        const char* name;
        const char* text;
        float GfxSettings::*field;
        float expected;
    };
    // The replacement is not always the nearest limit. An entity detail of 0.2 becomes 0.6
    // although 0.3 is accepted, and a bloom of 0.05 or 5.0 becomes 1.0, which is neither a limit
    // nor the default 1.5. The ends 0.1 and 4.0 themselves are kept.
    const Case cases[] = {
        {"entityDetailLevel", "0.2", &GfxSettings::entityDetailLevel, 0.6f},
        {"entityDetailLevel", "2.5", &GfxSettings::entityDetailLevel, 2.0f},
        {"entityDetailLevel", "0.3", &GfxSettings::entityDetailLevel, 0.3f},
        {"worldDetailLevel", "0.2", &GfxSettings::worldDetailLevel, 0.5f},
        {"worldDetailLevel", "3", &GfxSettings::worldDetailLevel, 2.0f},
        {"bloomMagnitude", "0.05", &GfxSettings::bloomMagnitude, 1.0f},
        {"bloomMagnitude", "5.0", &GfxSettings::bloomMagnitude, 1.0f},
        {"bloomMagnitude", "0.1", &GfxSettings::bloomMagnitude, 0.1f},
        {"bloomMagnitude", "4.0", &GfxSettings::bloomMagnitude, 4.0f},
        {"dofMagnitude", "0.05", &GfxSettings::dofMagnitude, 1.0f},
        {"dofMagnitude", "4.0", &GfxSettings::dofMagnitude, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        store(c.name, c.text);
        const GfxSettings loaded = load();
        EXPECT_FLOAT_EQ(loaded.*(c.field), c.expected);
        EXPECT_FLOAT_EQ(gameSettingsRecord()->*(c.field), std::stof(c.text));
        // Leaves the next case with only its own value in the store.
        regDeleteAppValue(c.name);
    }
}

// A stored quality outside the slider is clamped onto it (NaN: the caller's default), with a
// console line; the saved record keeps what was read.
TEST_F(SettingsTest, AStoredQualityOutsideTheSliderIsClampedWithAMessage) {
    // Static, because the printer lambda has no captures and can reach only variables of static
    // storage.
    static std::vector<std::string> console;
    conSetLinePrinter([](const char* line) { console.emplace_back(line); });
    // The end value 1 counts as inside and stays silent. Infinity is clamped like a large number,
    // while NaN has no nearest end and takes the 0.8 of machineDefaults().
    const struct {
        const char* text;
        float expected;
        bool told;
    } cases[] = {
        {"0.75", 0.75f, false}, {"1", 1.0f, false},  {"1e30", 1.0f, true},  {"-1e30", 0.0f, true},
        {"-0.5", 0.0f, true},   {"inf", 1.0f, true}, {"nan", 0.8f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        console.clear();
        store("version", "5");
        store("graphicsQuality", c.text);
        const GfxSettings loaded = load();
        EXPECT_FLOAT_EQ(loaded.graphicsQuality, c.expected);
        bool told = false;
        // Looks only for the value's name, so the message can be reworded without breaking the
        // test.
        for (const std::string& line : console) told = told || line.find("graphicsQuality") != std::string::npos;
        EXPECT_EQ(told, c.told);
    }
    // The console vector outlives the test, so without this later output would go on filling it.
    conSetLinePrinter(nullptr);
}

// Mode 1 multiplies the screen size and drops the fraction: 0.01 of 1024 is 10.24, so 10 pixels.
// Mode 2 takes the numbers as pixels. A refused size sets the mode to 0 but still leaves the
// computed size in the record.
TEST_F(SettingsTest, ARenderScaleOutsideTheScreenIsTurnedOff) {
    struct Case {
        const char* mode;
        const char* x;
        const char* y;
        int expectedMode;
        int width, height;
    };
    const Case cases[] = {
        {"1", "0.01", "1.0", 0, 10, 768},    // 10 pixels wide
        {"1", "0.5", "0.5", 1, 512, 384},
        {"1", "1.5", "1.0", 0, 1536, 768},   // wider than the screen
        {"2", "800", "600", 2, 800, 600},
        {"2", "800", "15", 0, 800, 15},
        {"3", "0.5", "0.5", 0, 0, 0},        // no such mode
        {"1", "1e30", "nan", 0, 0, 0},       // no size an int holds
        {"2", "-1e30", "inf", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.x + " " + c.y);
        store("useRenderScale", c.mode);
        store("renderScaleX", c.x);
        store("renderScaleY", c.y);
        const GfxSettings loaded = load();
        EXPECT_EQ(loaded.useRenderScale, c.expectedMode);
        // A width of 0 in the table means that only the mode is checked.
        if (c.width) {
            EXPECT_EQ(loaded.renderSizeX, c.width);
            EXPECT_EQ(loaded.renderSizeY, c.height);
        }
    }
}

TEST_F(SettingsTest, TheLoadSetsTheSwitchesThatReadIt) {
    // Longer than the login field: 31 characters arrive there, while the record keeps all 40.
    store("accountName", std::string(40, 'v').c_str());
    store("dontSaveName", "1");
    store("forceSoftwareAudio", "1");
    store("enable3DSound", "1");
    store("enableHWLights", "1");
    store("suppressCloseFxDist", "12.5");
    store("ShowLoginDialog", "1");
    store("razerMouseTray", "1");
    store("Auth", "192.0.2.10");
    store("DbServer", "192.0.2.11");
    load();
    EXPECT_STREQ(loginFields()->accountName, std::string(31, 'v').c_str());
    EXPECT_EQ(gameSettingsRecord()->accountName, std::string(40, 'v'));
    EXPECT_EQ(loginFields()->dontSaveName, 1);
    EXPECT_EQ(loginFields()->showLoginDialog, 1);
    // One load applies the sound switches exactly once, with software audio first and 3D sound
    // second.
    ASSERT_EQ(g_seen.soundSwitches.size(), 1u);
    EXPECT_EQ(g_seen.soundSwitches[0], std::make_pair(1, 1));
    EXPECT_EQ(g_gameVars.enableHardwareLights, 1);
    EXPECT_FLOAT_EQ(g_gameVars.suppressCloseFxDist, 12.5f);
    EXPECT_EQ(gameSettingsTrayLayout(), 1);
    EXPECT_STREQ(g_gameVars.auth, "192.0.2.10");
    EXPECT_STREQ(g_gameVars.db, "192.0.2.11");
}

TEST_F(SettingsTest, TheLauncherDoesNotTakeTheServerNames) {
    store("Auth", "192.0.2.10");
    g_verifySwitches.launcher = true;
    // The preset differs from the stored address, so a copy made by the load would show.
    std::snprintf(g_gameVars.auth, sizeof g_gameVars.auth, "%s", "198.51.100.1");
    load();
    EXPECT_STREQ(g_gameVars.auth, "198.51.100.1");
}

TEST_F(SettingsTest, SafeModeTakesTheMostCompatibleSettings) {
    // These stored values are the opposite of what safe mode must produce, so none of the results
    // can come from the store.
    store("forceSoftwareAudio", "0");
    store("enable3DSound", "1");
    store("enableHWLights", "1");
    store("shaderDetail", "3");
    g_safeMode = 1;
    const GfxSettings loaded = load();
    EXPECT_EQ(loaded.forceSoftwareAudio, 1);
    EXPECT_EQ(loaded.enable3DSound, 0);
    EXPECT_EQ(loaded.enableHWLights, 0);
    EXPECT_EQ(loaded.shaderDetail, 0);
    EXPECT_EQ(g_seen.safeModeCalls, 1);
    EXPECT_EQ(g_seen.soundSwitches.back(), std::make_pair(1, 0));
    EXPECT_EQ(g_gameVars.enableHardwareLights, 0);
    ASSERT_EQ(g_seen.unsavedOptions.size(), 1u);
    // The joystick is switched off through the unsaved route, so the player's own choice is not
    // what changes.
    EXPECT_EQ(g_seen.unsavedOptions[0], std::make_pair(kOptionEnableJoystick, 0));
    EXPECT_EQ(gameSettingsRecord()->shaderDetail, 3);  // the stored value is kept
}

// A save before any load must refuse, or a record that was never filled would overwrite the
// player's values.
TEST_F(SettingsTest, NothingIsSavedBeforeTheFirstLoad) {
    EXPECT_EQ(gameSettingsSave(), 0);
    EXPECT_FALSE(stored("gamma"));
    EXPECT_FALSE(stored("screenX"));
}

TEST_F(SettingsTest, ASaveWritesEveryValueAndTheLoginScreensName) {
    load();
    GfxSettings* record = gameSettingsRecord();
    record->worldDetailLevel = 4.5f;
    record->screenX = 1600;
    record->bloomMagnitude = 2.25f;
    // The name, the effect distance and the tray layout are set outside the record, so the save
    // has to collect them from their own places.
    loginFieldsSetAccountName("Veraviri");
    g_gameVars.suppressCloseFxDist = 7;
    gameSettingsSetTrayLayout(1);
    EXPECT_EQ(gameSettingsSave(), 1);
    std::string text;
    ASSERT_TRUE(stored("accountName", &text));
    EXPECT_EQ(text, "Veraviri");
    // The 4.5 set above is written as 1.0, not as the 2.0 that a load makes of a stored 3. The
    // bloom of 2.25 goes out unchanged.
    EXPECT_FLOAT_EQ(storedFloat("worldDetailLevel"), 1.0f);
    EXPECT_FLOAT_EQ(storedFloat("bloomMagnitude"), 2.25f);
    EXPECT_FLOAT_EQ(storedFloat("suppressCloseFxDist"), 7.0f);
    ASSERT_TRUE(stored("screenX", &text));
    EXPECT_EQ(text, "1600");
    ASSERT_TRUE(stored("razerMouseTray", &text));
    EXPECT_EQ(text, "1");
    EXPECT_FALSE(stored("Auth"));  // the server names are only read

    // The values come back as they were written.
    const GfxSettings again = load();
    EXPECT_EQ(again.screenX, 1600);
    EXPECT_FLOAT_EQ(again.bloomMagnitude, 2.25f);
}

TEST_F(SettingsTest, ANameNotToBeKeptIsSavedEmpty) {
    store("accountName", "Veraviri");
    load();
    // Set on the login fields after the load, so the save must read the live flag. The name is
    // then overwritten with an empty text and not deleted, which is why it is still found.
    loginFields()->dontSaveName = 1;
    gameSettingsSave();
    std::string text;
    ASSERT_TRUE(stored("accountName", &text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(stored("dontSaveName", &text));
    EXPECT_EQ(text, "1");
}

TEST_F(SettingsTest, ASafeModeRunKeepsTheStoredGraphicsUnlessThePlayerChangedThem) {
    store("screenX", "1280");
    g_safeMode = 1;
    load();
    gameSettingsRecord()->screenX = 640;
    gameSettingsRecord()->gamma = 1.25f;
    gameSettingsSave();
    std::string text;
    ASSERT_TRUE(stored("screenX", &text));
    EXPECT_EQ(text, "1280");
    EXPECT_FLOAT_EQ(storedFloat("gamma"), 1.25f);  // account and sound values are written

    // Safe mode is still on and the record still holds 640; this flag alone lets the graphics
    // values through, replacing the stored 1280.
    gameSettingsSetOptionsApplied(true);
    gameSettingsSave();
    ASSERT_TRUE(stored("screenX", &text));
    EXPECT_EQ(text, "640");
}

}  // namespace
