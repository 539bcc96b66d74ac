// The client settings record and its registry tables.
#include "protocol/gamesettings.h"

#include "app/cmdgamevars.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/verify.h"
#include "file/conprint.h"
#include "file/parsetable.h"
#include "file/regreader.h"
#include "protocol/loginfields.h"
#include "system/registry.h"
#include "system/strprintf.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

constexpr float kMinWorldDetail = 0.5f;
constexpr float kMinEntityDetail = 0.3f;
constexpr float kRaisedEntityDetail = 0.6f;  // what an entity detail below the minimum becomes
constexpr float kMaxDetail = 2.0f;
constexpr float kMinMagnitude = 0.1f;
constexpr float kMaxMagnitude = 4.0f;

// The record and the three values the graphics table holds for others: the rows of one table
// address one structure.
struct SettingsImage {
    // The record is the first member, but the tables still need the address of the whole
    // SettingsImage, since three of their rows lie behind it.
    GfxSettings gfx;
    float suppressCloseFxDist;  // the console variable of that name
    int showLoginDialog;        // the login screen's switch
    int razerMouseTray;         // the tray layout switch
};

struct ServerNames {
    char auth[kServerNameSettingSize];
    char db[kServerNameSettingSize];
};

// A row stores a byte offset into SettingsImage, not into GfxSettings. The param column carries
// the buffer size of a fixed string and is 0 for numbers.
#define VTR_ROW(name, type, field, param) {name, type, uint32_t(offsetof(SettingsImage, field)), param, nullptr, 0}
#define VTR_INT(name, field) VTR_ROW(name, TOK_INT, field, 0)
#define VTR_F32(name, field) VTR_ROW(name, TOK_F32, field, 0)
// The tables are passed without a length, so each one must end with this row, whose name is null.
constexpr ParseTableRow kEndRow = {nullptr, 0, 0, 0, nullptr, 0};

// Kept apart from the graphics table because gameSettingsSave writes this one in every run, also
// in safe mode.
const ParseTableRow kAccountTable[] = {
    VTR_ROW("accountName", TOK_FIXEDSTRING, gfx.accountName, kGfxAccountNameSize),
    VTR_F32("gamma", gfx.gamma),
    VTR_F32("fxSoundVolume", gfx.fxSoundVolume),
    VTR_F32("musicSoundVolume", gfx.musicSoundVolume),
    VTR_F32("voiceoverSoundVolume", gfx.voiceoverSoundVolume),
    VTR_INT("dontSaveName", gfx.dontSaveName),
    kEndRow,
};

const ParseTableRow kGraphicsTable[] = {
    VTR_INT("version", gfx.version),
    VTR_INT("screenX", gfx.screenX),
    VTR_INT("screenY", gfx.screenY),
    VTR_INT("refreshRate", gfx.refreshRate),
    VTR_INT("screenX_pos", gfx.screenXPos),
    VTR_INT("screenY_pos", gfx.screenYPos),
    VTR_INT("maximized", gfx.maximized),
    VTR_INT("fullScreen", gfx.fullScreen),
    VTR_INT("mipLevel", gfx.mipLevel),
    VTR_INT("characterMipLevel", gfx.characterMipLevel),
    VTR_INT("texLodBias", gfx.texLodBias),
    VTR_INT("texAniso", gfx.texAniso),
    VTR_F32("worldDetailLevel", gfx.worldDetailLevel),
    VTR_F32("entityDetailLevel", gfx.entityDetailLevel),
    VTR_INT("shadowMode", gfx.shadowMode),
    VTR_INT("shadowMapShowAdvanced", gfx.shadowMapShowAdvanced),
    VTR_INT("shadowMapShader", gfx.shadowMapShader),
    VTR_INT("shadowMapSize", gfx.shadowMapSize),
    VTR_INT("shadowMapDistance", gfx.shadowMapDistance),
    VTR_INT("cubemapMode", gfx.cubemapMode),
    VTR_INT("buildingPlanarReflections", gfx.buildingPlanarReflections),
    VTR_INT("ageiaOn", gfx.ageiaOn),
    VTR_INT("physicsQuality", gfx.physicsQuality),
    VTR_INT("showAdvanced", gfx.showAdvanced),
    VTR_F32("graphicsQuality", gfx.graphicsQuality),
    VTR_INT("maxParticles", gfx.maxParticles),
    VTR_F32("maxParticleFill", gfx.maxParticleFill),
    VTR_INT("suppressCloseFx", gfx.suppressCloseFx),
    VTR_F32("suppressCloseFxDist", suppressCloseFxDist),
    VTR_INT("forceSoftwareAudio", gfx.forceSoftwareAudio),
    VTR_INT("enableVBOs", gfx.enableVBOs),
    VTR_INT("enable3DSound", gfx.enable3DSound),
    VTR_F32("renderScaleX", gfx.renderScaleX),
    VTR_F32("renderScaleY", gfx.renderScaleY),
    VTR_INT("useRenderScale", gfx.useRenderScale),
    VTR_INT("shaderDetail", gfx.shaderDetail),
    VTR_INT("useWater", gfx.useWater),
    VTR_INT("useBloom", gfx.useBloom),
    VTR_INT("useDesaturate", gfx.useDesaturate),
    VTR_F32("bloomMagnitude", gfx.bloomMagnitude),
    VTR_INT("useDOF", gfx.useDOF),
    VTR_F32("dofMagnitude", gfx.dofMagnitude),
    VTR_INT("ambientShowAdvanced", gfx.ambientShowAdvanced),
    VTR_F32("ambientOptionScale", gfx.ambientOptionScale),
    VTR_INT("ambientStrength", gfx.ambientStrength),
    VTR_INT("ambientResolution", gfx.ambientResolution),
    VTR_INT("ambientBlur", gfx.ambientBlur),
    VTR_INT("antiAliasing", gfx.antiAliasing),
    VTR_INT("useVSync", gfx.useVSync),
    VTR_INT("fancyMouseCursor", gfx.fancyMouseCursor),
    VTR_INT("ShowLoginDialog", showLoginDialog),
    VTR_INT("enableHWLights", gfx.enableHWLights),
    VTR_INT("razerMouseTray", razerMouseTray),
    kEndRow,
};
#undef VTR_F32
#undef VTR_INT
#undef VTR_ROW

// These offsets count from ServerNames, so this table must not be used with the settings image.
const ParseTableRow kServerNameTable[] = {
    {"Auth", TOK_FIXEDSTRING, uint32_t(offsetof(ServerNames, auth)), kServerNameSettingSize, nullptr, 0},
    {"DbServer", TOK_FIXEDSTRING, uint32_t(offsetof(ServerNames, db)), kServerNameSettingSize, nullptr, 0},
    kEndRow,
};

// Overwritten in place by loading and saving. Pointers from gameSettingsRecord stay good for the
// whole run, but the values behind them change.
SettingsImage g_image;
// Matters only in a safe-mode run, where it decides whether gameSettingsSave writes the graphics
// table.
bool g_optionsApplied = false;
int g_trayLayout = 0;

// The values the image holds for others, as they are now.
void gatherOthers(SettingsImage* image) {
    // These three values live elsewhere and can change at run time, so the image must be refreshed
    // before it is written, and before a read that may find no stored value for them.
    image->suppressCloseFxDist = g_gameVars.suppressCloseFxDist;
    image->showLoginDialog = loginFields()->showLoginDialog;
    image->razerMouseTray = g_trayLayout;
}

void readTable(const ParseTableRow* table, void* structure) {
    ParserReadRegistry(regGetAppKeyPath(), table, structure);
}

// The registry's names of the servers, where it has them; a value that is missing keeps the
// console variable as it is.
void readServerNames() {
    ServerNames names{};
    // The buffers start with the current names, so a value the registry lacks compares equal to
    // the copy taken below and its console variable is not written.
    bufPrintf(names.auth, sizeof names.auth, "%s", g_gameVars.auth);
    bufPrintf(names.db, sizeof names.db, "%s", g_gameVars.db);
    const ServerNames before = names;
    readTable(kServerNameTable, &names);
    if (std::strcmp(names.auth, before.auth) != 0) bufPrintf(g_gameVars.auth, sizeof g_gameVars.auth, "%s", names.auth);
    if (std::strcmp(names.db, before.db) != 0) bufPrintf(g_gameVars.db, sizeof g_gameVars.db, "%s", names.db);
}

// The lower bounds act differently: a world detail of 0.2 becomes 0.5, the nearest limit, while an
// entity detail of 0.2 jumps to 0.6 and one of exactly 0.3 stays. Above 2 both become 2.
void clampDetail(GfxSettings* s) {
    if (s->worldDetailLevel < kMinWorldDetail) s->worldDetailLevel = kMinWorldDetail;
    if (s->worldDetailLevel > kMaxDetail) s->worldDetailLevel = kMaxDetail;
    if (s->entityDetailLevel < kMinEntityDetail) s->entityDetailLevel = kRaisedEntityDetail;
    if (s->entityDetailLevel > kMaxDetail) s->entityDetailLevel = kMaxDetail;
}

// A stored scale may be any float: a size that no int holds is no size (0), and the scale is
// then turned off below.
int renderSizeOf(float size) {
    // The range is tested before the cast because converting a float that int cannot hold is
    // undefined. 2147483648 is 2 to the power of 31, the first value too large. A NaN fails both
    // comparisons and gives 0 as well.
    return size > -1.0f && size < 2147483648.0f ? int(size) : 0;
}

// In mode 2 the two scale values are the size in pixels; in mode 1 they are factors of the screen
// size. A screen of 1920 by 1080 with factors of 0.5 gives 960 by 540, which is kept; a factor of
// 1.5 gives a width of 2880, more than the screen, and the mode becomes 0.
void checkRenderScale(GfxSettings* s) {
    int width = 0, height = 0;
    if (s->useRenderScale == 2) {
        width = renderSizeOf(s->renderScaleX);
        height = renderSizeOf(s->renderScaleY);
    } else if (s->useRenderScale == 1) {
        width = renderSizeOf(float(s->screenX) * s->renderScaleX);
        height = renderSizeOf(float(s->screenY) * s->renderScaleY);
    } else {
        // Any other mode has no size to check: off.
        s->useRenderScale = 0;
        // The render size fields keep their former values on this path.
        return;
    }
    s->renderSizeX = width;
    s->renderSizeY = height;
    // One side out of range turns the scaling off for both. The size stored above remains in the
    // record all the same, so useRenderScale has to be read before it.
    if (width < kMinRenderSize || width > s->screenX || height < kMinRenderSize || height > s->screenY)
        s->useRenderScale = 0;
}

void checkMagnitude(float* value) {
    // A value out of range goes back to the neutral 1, not to the nearest limit: 5 becomes 1, not
    // 4.
    if (*value < kMinMagnitude || *value > kMaxMagnitude) *value = 1.0f;
}

// The quality slider runs from 0 to 1; the presets and the options window read it as a step.
void checkQuality(GfxSettings* s, float fallback) {
    const float stored = s->graphicsQuality;
    // A NaN fails both comparisons and so gets past this return.
    if (stored >= 0.0f && stored <= 1.0f) return;
    // Clamping cannot repair a NaN, hence the fallback. Other values go to the nearer end: 1.7
    // becomes 1 and -0.5 becomes 0.
    s->graphicsQuality = std::isnan(stored) ? fallback : std::clamp(stored, 0.0f, 1.0f);
    conPrintf("Stored graphicsQuality %g is outside 0..1: using %g\n", double(stored), double(s->graphicsQuality));
}

// The switches that read the loaded settings.
void applySwitches(const GfxSettings* s) {
    svcSound().applySwitches(s->forceSoftwareAudio, s->enable3DSound);
    loginFields()->dontSaveName = s->dontSaveName;
    g_gameVars.enableHardwareLights = s->enableHWLights;
}

// Works on the caller's copy after the loaded switches were applied, so the sound service and the
// console variable have to be set a second time here; changing the fields alone would not reach
// them.
void applySafeMode(GfxSettings* s) {
    s->forceSoftwareAudio = 1;
    s->enable3DSound = 0;
    s->enableHWLights = 0;
    svcSound().applySwitches(s->forceSoftwareAudio, s->enable3DSound);
    g_gameVars.enableHardwareLights = 0;
    svcOptions().setUnsaved(kOptionEnableJoystick, 0);
    svcGraphics().safeModeSettings(s);
}

}  // namespace

GfxSettings* gameSettingsRecord() {
    return &g_image.gfx;
}

int gameSettingsSave() {
    GfxSettings* saved = &g_image.gfx;
    // The refresh comes first, as the lines below replace some of what it may fill in: the login
    // values, a world detail that is too high and the values held for others.
    svcGraphics().getSavedSettings(saved);
    if (!saved->valid) return 0;
    const LoginFields* login = loginFields();
    saved->dontSaveName = login->dontSaveName;
    // The name from the login screen goes into the record only while dontSaveName is 0.
    bufPrintf(saved->accountName, sizeof saved->accountName, "%s", saved->dontSaveName ? "" : login->accountName);
    // This limit is wider than the one used when loading. A detail of 3 is saved as it is and
    // becomes 2 in the caller's copy at the next load; a detail of 5 is saved as 1.
    if (saved->worldDetailLevel > kMaxSavedWorldDetail) saved->worldDetailLevel = 1.0f;
    gatherOthers(&g_image);
    const char* key = regGetAppKeyPath();
    ParserWriteRegistry(key, kAccountTable, &g_image);
    // A safe-mode run keeps the player's own graphics settings unless the player changed them.
    if (!g_safeMode || g_optionsApplied) ParserWriteRegistry(key, kGraphicsTable, &g_image);
    return 1;
}

int gameSettingsLoad(GfxSettings* defaults) {
    // Taken now because the caller's record is overwritten further down, while checkQuality needs
    // the machine's own value at the end.
    const float defaultQuality = defaults->graphicsQuality;
    SettingsImage& image = g_image;
    // The graphics table is read twice. This first pass runs on a cleared image, because only
    // there does a missing value show; over the defaults it would look like a stored one.
    image = SettingsImage{};
    // The mark lies outside the slider's range of 0 to 1. It is still there after the read when
    // the registry has no such value, so the exact comparison below is reliable.
    image.gfx.graphicsQuality = kUnsetGraphicsQuality;
    readTable(kGraphicsTable, &image);
    // A width other than 0 is the sign that graphics settings were saved before.
    const bool storedBefore = image.gfx.screenX != 0;
    const bool qualityMissing = image.gfx.graphicsQuality == kUnsetGraphicsQuality;

    // The second pass starts from the defaults, so each value the registry lacks keeps what this
    // machine chose.
    image.gfx = *defaults;
    image.gfx.version = 0;  // a store without "version" counts as version 0
    gatherOthers(&image);
    readTable(kAccountTable, &image);
    readTable(kGraphicsTable, &image);
    if (!g_verifySwitches.launcher) readServerNames();
    image.gfx.valid = 1;
    // Only a store that exists but has no slider value is changed: with a screenX of 1024 and no
    // graphicsQuality, the quality becomes 0.6 and the advanced options are shown. With nothing
    // stored the defaults stand.
    if (storedBefore && qualityMissing) {
        image.gfx.graphicsQuality = kFirstGraphicsQuality;
        image.gfx.showAdvanced = 1;
    }
    // Runs on the merged record before it is copied out, so the caller's copy and the saved record
    // both get the upgraded values.
    svcGraphics().settingsUpgrade(&image.gfx);

    *defaults = image.gfx;
    loginFieldsSetAccountName(image.gfx.accountName);
    // The values the image holds for others go back to their owners. Where nothing was stored,
    // this writes back what gatherOthers had read.
    g_gameVars.suppressCloseFxDist = image.suppressCloseFxDist;
    loginFields()->showLoginDialog = image.showLoginDialog;
    g_trayLayout = image.razerMouseTray;

    // The caller's copy is clamped; the saved record keeps the values as they were read.
    clampDetail(defaults);
    applySwitches(defaults);
    checkRenderScale(defaults);
    checkMagnitude(&defaults->bloomMagnitude);
    checkMagnitude(&defaults->dofMagnitude);
    checkQuality(defaults, defaultQuality);
    // Last, so that the safe-mode values win over the stored ones that applySwitches has already
    // handed on.
    if (g_safeMode) applySafeMode(defaults);
    return 1;
}

void gameSettingsSetOptionsApplied(bool applied) {
    g_optionsApplied = applied;
}

int gameSettingsTrayLayout() {
    return g_trayLayout;
}

void gameSettingsSetTrayLayout(int value) {
    g_trayLayout = value;
}

void gameSettingsResetForTests() {
    g_image = SettingsImage{};
    g_optionsApplied = false;
    g_trayLayout = 0;
}
