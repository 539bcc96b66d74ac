// The game command list and its start-up, the id handler registry, and the handlers of the
// binding, listing, profiler, font and Steam commands.
#include "app/cmdgame.h"

#include "app/clienterror.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/console.h"
#include "app/displaymode.h"
#include "app/keybind.h"
#include "app/lights.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/steam.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/stashtable.h"
#include "file/conprint.h"
#include "file/file.h"
#include "system/profiler.h"
#include "system/version.h"

#include <cstring>
#include <initializer_list>

namespace {

enum : int {
    kIdStateLoad = 40,
    kIdStateInit = 41,
    kIdCmds = 42,
    kIdCmdList = 43,
    kIdCmdMs = 44,
    kIdCmdUsage = 45,
    kIdVar = 46,
    kIdShowBind = 48,
    kIdUnbind = 49,
    kIdBindLoad = 50,
    kIdBindLoadFile = 51,
    kIdBindLoadFileSilent = 52,
    kIdBindSave = 53,
    kIdBindSaveFile = 54,
    kIdBindSaveFileSilent = 55,
    kIdFontCacheClear = 99,
    kIdQuit = 100,
    kIdProfilerRecord = 154,
    kIdProfilerStop = 155,
    kIdProfilerPlay = 156,
    kIdFontTestMode = 318,
    kIdKeyBindReset = 468,
    kIdRichTextDebugBoxes = 536,
    kIdSteamDebug = 577,
    kIdSteamGrant = 578,
    kIdSteamRevoke = 579,
    kIdSteamCheck = 580,
    kIdSteamRevokeAll = 581,
    kIdSteamUserName = 582,
    kIdSteamTicket = 583,
};

constexpr int kTableGame = 0;
constexpr int kTableControl = 1;
constexpr int kTableControlDebug = 2;

constexpr int kQuitToDesktop = 0;
// The camera's distance behind the character at start-up, the one "camreset" gives.
constexpr float kStartCamDistance = 10;

CmdList g_gameList;
int* g_firstPerson;
CmdGameIdHandler g_handlers[kGameCmdMaxId + 1];
char g_sceneFile[kCmdSettingTextSize];

void setTable(int slot, Cmd* table) {
    g_gameList.entries[slot].table = table;
    g_gameList.entries[slot].handler = nullptr;
    g_gameList.entries[slot].ns[0] = '\0';
    // The name index covers the tables present when it was built.
    if (g_gameList.index) {
        stashTableDestroy(g_gameList.index);
        g_gameList.index = nullptr;
    }
}

bool boundToSharedArgs(const CmdParam& p) {
    const char* at = static_cast<const char*>(p.ptr);
    const char* start = reinterpret_cast<const char*>(&g_cmdArgs);
    return at && at >= start && at < start + sizeof g_cmdArgs;
}

void flagArgsRequired(Cmd* table) {
    for (Cmd* row = table; row && row->name; ++row) {
        if (row->flags & CMDF_ARGS_REQUIRED) continue;
        for (int i = 0; i < kCmdMaxParams && row->params[i].type && i < row->wordCount; ++i) {
            if (boundToSharedArgs(row->params[i])) {
                row->flags |= CMDF_ARGS_REQUIRED;
                break;
            }
        }
    }
}

Cmd* findRow(const char* name) {
    for (Cmd* row = g_gameCmdTable; row->name; ++row)
        if (nocase::equal(row->name, name)) return row;
    return nullptr;
}

void setInt(const char* name, int value) {
    Cmd* row = findRow(name);
    if (row && row->params[0].type == CMDTYPE_INT) *static_cast<int32_t*>(row->params[0].ptr) = value;
}
void setFloat(const char* name, float value) {
    Cmd* row = findRow(name);
    if (row && row->params[0].type == CMDTYPE_FLOAT) *static_cast<float*>(row->params[0].ptr) = value;
}

void storeDefaults() {
    GameCmdVars& v = g_gameVars;
    g_screen.width = 800;
    g_screen.height = 600;
    v.fov = v.fov3rd = 55;
    v.nearz = 0.73f;
    v.farz = 20000;
    v.drawScale = v.lodScale = v.lodFadeRange = v.lodbias = 1;
    v.normalscale = 0.5f;
    v.reduceMin = 16;
    v.meshIndex = v.shaderOptimization = -1;
    g_mtu = kDefaultMtu;
    v.maxSoundChannels = 32;
    v.maxSoundSpheres = 16;
    v.maxOggToPcm = 40000;
    v.maxPcmCacheMB = 32;
    v.maxSoundCacheMB = 25;
    v.maxColorTrackerVerts = 5000;
    v.beaconRadius = 250;
    v.profilingMemory = 64;
    v.suppressCloseFxDist = 3;
    // The camera starts behind the character, as far back as "camreset" puts it (a distance of
    // 0 would start the game in first person, the own character out of sight).
    v.camdist = kStartCamDistance;
    std::strcpy(v.server, "127.0.0.1");
    // Mesa has neither NV2X nor R200: post-processing needs the assembly-program path.
    for (const char* name : {"fixArmReg", "fixLegReg", "clothLOD", "useFBOs", "useARBassembly", "reflectionEnable",
                             "separate_reflection_viewport", "staticcubemapterrain", "reflectNormals", "hardconsts",
                             "useHQ", "transformToolbar"})
        setInt(name, 1);
    for (const char* name :
         {"fullscreen", "maxfps", "reduce_mip", "shadowvol", "showpointers", "shader_init_logging", "prevshaders",
          "useViewCache", "useChipDebug", "allow_simple_water_reflection", "force_fallback_material",
          "waterReflectionOverride", "reflectivityOverride", "cubeface", "staticcubemapchars", "forceCubeFace",
          "charsInCubemap", "cubemapUpdate4Faces", "cubemapUpdate3Faces"})
        setInt(name, 0);
    v.reflectionDebugName[0] = '\0';
    v.shaderCache = g_safeMode ? 0 : 1;
    g_stopInactiveDisplay = debugRegistryStopInactiveDisplay() != 0 ? 1 : 0;
    v.useNewColorPicker = g_texWordEditorName[0] == '\0' ? 1 : 0;

    static const struct {
        const char* name;
        float value;
    } kReflection[] = {
        {"waterRefractionSkewNormalScale", 0.13f}, {"waterRefractionSkewDepthScale", 10},
        {"waterRefractionSkewMinimum", 0.07f},     {"waterReflectionSkewScale", 0.15f},
        {"waterReflectionStrength", 1},            {"waterReflectionNightReduction", 0.25f},
        {"waterFresnelBias", 0.1f},                {"waterFresnelScale", 0.9f},
        {"waterFresnelPower", 3},                  {"buildingFresnelBias", 0.2f},
        {"buildingFresnelScale", 0.7f},            {"buildingFresnelPower", 3},
        {"buildingReflectionNightReduction", 0.75f}, {"skinnedFresnelBias", 0},
        {"skinnedFresnelScale", 0},                {"skinnedFresnelPower", 0},
        {"planar_reflection_mip_bias", 0},         {"cubemap_reflection_mip_bias", 0},
        {"cubemapAttenuationStart", 4},            {"cubemapAttenuationEnd", 8},
        {"cubemapAttenuationSkinStart", 4},        {"cubemapAttenuationSkinEnd", 8},
    };
    for (const auto& r : kReflection) setFloat(r.name, r.value);

    std::strcpy(g_sceneFile, kScenePath);
    if (nocase::startsWith(getClientVersionDefault(), "dev")) v.showfps = 1;
}

// ---- Handlers ----

void listTables(CmdContext* c, const char* filter, bool header, bool usage) {
    int level = c ? c->accessLevel : 0;
    cmdLevelCommandsList(g_gameCmdTable, level, filter, header, usage);
    if (Cmd* control = cmdControlTable()) cmdLevelCommandsList(control, level, filter, false, usage);
    if (Cmd* debug = cmdControlDebugTable()) cmdLevelCommandsList(debug, level, filter, false, usage);
}

// A file the player names: only inside the player's folder unless a trusted caller asks.
void loadBindFile(const char* name, bool silent) {
    char path[kCmdArgTextSize];
    if (!cmdResolvePlayerFile(name, path, sizeof path)) {
        if (!silent) svcChat().systemMessage(localizedPrintf("CantReadKeybind", name), kKeyBindChatError);
        return;
    }
    keybind_loadFile(path, silent);
}
void saveBindFile(const char* name, bool silent) {
    char path[kCmdArgTextSize];
    if (!cmdResolvePlayerFile(name, path, sizeof path)) {
        if (!silent) svcChat().systemMessage(localizedPrintf("UnableKeybindSave"), kKeyBindChatError);
        return;
    }
    keybind_saveFile(path, silent);
}

// Profiler recordings lie in their own folder; a name may not lead out of it.
bool profilerNameAllowed(const char* name) {
    return cmdCallerTrusted() || cmdPlayerFileNameSafe(name);
}

int intArg(const Cmd* row, int i) { return cmdArgInt(row, i); }
const char* textArg(const Cmd* row, int i) { return cmdArgText(row, i); }

void runOwnCommand(Cmd* row, CmdContext* c) {
    switch (row->id) {
        case kIdStateLoad: configFileExecute(); break;
        case kIdStateInit: cmdGameInit(); break;
        case kIdCmds: listTables(c, textArg(row, 0), true, false); break;
        case kIdCmdList:
            listTables(c, nullptr, false, false);
            // Unknown here, so it goes to the map server, which appends its own list.
            cmdParseDefault("scmdlist");
            break;
        case kIdCmdMs: conPrintf("Client Commands saved.\n"); break;
        case kIdCmdUsage: listTables(c, textArg(row, 0), false, true); break;
        case kIdVar: cmdStringVarSet(intArg(row, 0), textArg(row, 1)); break;
        case kCmdIdBind: keybind_bindf(textArg(row, 0), textArg(row, 1), true); break;
        case kIdShowBind: keybind_showBind(textArg(row, 0)); break;
        case kIdUnbind: keybind_bindf(textArg(row, 0), nullptr, true); break;
        case kIdBindLoad: keybind_loadFile(nullptr, false); break;
        case kIdBindLoadFile: loadBindFile(textArg(row, 0), false); break;
        case kIdBindLoadFileSilent: loadBindFile(textArg(row, 0), true); break;
        case kIdBindSave: keybind_saveFile(nullptr, false); break;
        case kIdBindSaveFile: saveBindFile(textArg(row, 0), false); break;
        case kIdBindSaveFileSilent: saveBindFile(textArg(row, 0), true); break;
        case kIdKeyBindReset: keybind_reset(); break;
        case kIdFontCacheClear: svcFonts().clearSizeCache(); break;
        case kIdQuit:
            svcEntities().setQuitTarget(kQuitToDesktop);
            mainQuitRequest(false);
            break;
        case kIdFontTestMode: svcFonts().setTestMode(intArg(row, 0)); break;
        case kIdRichTextDebugBoxes: svcFonts().setDebugBoxes(intArg(row, 0)); break;
        case kIdProfilerRecord:
            if (profilerNameAllowed(textArg(row, 0))) profilerRequestRecording(textArg(row, 0));
            break;
        case kIdProfilerStop: profilerRequestStop(); break;
        case kIdProfilerPlay:
            if (svcEntities().playerExists() && svcEntities().playerAccessLevel() >= 1 && profilerNameAllowed(textArg(row, 0)))
                profilerRequestPlayback(textArg(row, 0));
            break;
        case kIdSteamDebug: steamCmdDebug(intArg(row, 0)); break;
        case kIdSteamGrant: steamCmdSetAchievement(textArg(row, 0)); break;
        case kIdSteamRevoke: steamCmdClearAchievement(textArg(row, 0)); break;
        case kIdSteamCheck: steamCmdCheckAchievement(textArg(row, 0)); break;
        case kIdSteamRevokeAll: steamCmdClearAllAchievements(); break;
        case kIdSteamUserName: steamCmdGetUserName(); break;
        case kIdSteamTicket: steamCmdGenerateAuthSessionTicket(); break;
        default: break;
    }
}

void installOwnHandlers() {
    static const int kOwnIds[] = {
        kIdStateLoad,      kIdStateInit,       kIdCmds,          kIdCmdList,           kIdCmdMs,
        kIdCmdUsage,       kIdVar,             kCmdIdBind,       kIdShowBind,          kIdUnbind,
        kIdBindLoad,       kIdBindLoadFile,    kIdBindLoadFileSilent, kIdBindSave,     kIdBindSaveFile,
        kIdBindSaveFileSilent, kIdKeyBindReset, kIdFontCacheClear, kIdQuit, kIdFontTestMode, kIdRichTextDebugBoxes,
        kIdProfilerRecord, kIdProfilerStop,    kIdProfilerPlay,  kIdSteamDebug,        kIdSteamGrant,
        kIdSteamRevoke,    kIdSteamCheck,      kIdSteamRevokeAll, kIdSteamUserName,    kIdSteamTicket,
    };
    for (int id : kOwnIds)
        if (!g_handlers[id]) g_handlers[id] = &runOwnCommand;
}

}  // namespace

int cmdArgInt(const Cmd* row, int i) {
    const CmdParam& p = row->params[i];
    return p.ptr && (p.type == CMDTYPE_INT || p.type == CMDTYPE_UINT) ? *static_cast<const int32_t*>(p.ptr) : 0;
}
float cmdArgFloat(const Cmd* row, int i) {
    const CmdParam& p = row->params[i];
    return p.ptr && (p.type == CMDTYPE_FLOAT || p.type == CMDTYPE_ANGLE) ? *static_cast<const float*>(p.ptr) : 0.0f;
}
const char* cmdArgText(const Cmd* row, int i) {
    const CmdParam& p = row->params[i];
    return p.ptr && (p.type == CMDTYPE_STRING || p.type == CMDTYPE_SENTENCE) ? static_cast<const char*>(p.ptr) : "";
}

CmdList* cmdGameList() {
    if (!g_gameList.entries[kTableGame].table) setTable(kTableGame, g_gameCmdTable);
    return &g_gameList;
}

void cmdGameSetControlTables(Cmd* control, Cmd* controlDebug, int* firstPerson) {
    cmdGameList();
    if (control) cmdOldInitTable(control);
    if (controlDebug) cmdOldInitTable(controlDebug);
    setTable(kTableControl, control);
    setTable(kTableControlDebug, controlDebug);
    g_firstPerson = firstPerson;
}

Cmd* cmdControlTable() { return g_gameList.entries[kTableControl].table; }
Cmd* cmdControlDebugTable() { return g_gameList.entries[kTableControlDebug].table; }
int* cmdFirstPersonFlag() { return g_firstPerson; }

void cmdSetArgsRequired() {
    CmdList* list = cmdGameList();
    for (int t = kTableGame; t <= kTableControlDebug; ++t) flagArgsRequired(list->entries[t].table);
}

void cmdGameInit() {
    cmdOldInitTable(g_gameCmdTable);
    cmdGameList();
    cmdSetArgsRequired();
    installOwnHandlers();

    KeyBindProfile* profile = keybindGameProfile();
    int count = 0;
    KeyBindProfile* const* stack = keybindStack(&count);
    bool onStack = false;
    for (int i = 0; i < count; ++i) onStack = onStack || stack[i] == profile;
    // Run again by "stateinit": the profile stays where it is, bindings and all.
    if (!onStack) {
        keybindClearProfile(profile);
        profile->flags = 0;
        profile->unhandledKey = nullptr;
        profile->name = kGameProfileName;
        profile->handler = [](const char* line, int, int) { return cmdGameHandle(line); };
        keybind_pushProfile(profile);
    }
    storeDefaults();
}

void cmdGameSetHandler(int id, CmdGameIdHandler handler) {
    if (id >= 1 && id <= kGameCmdMaxId) g_handlers[id] = handler;
}

CmdGameIdHandler cmdGameHandler(int id) { return id >= 1 && id <= kGameCmdMaxId ? g_handlers[id] : nullptr; }

void cmdGameInstallShellServices() {
    ShellServices shell = svcShell();
    shell.bindKey = &keybind_dispatch;
    shell.boundToGameReturn = &keybind_isReturnKey;
    shell.bindCheckKeysReleased = &bindCheckKeysReleased;
    // The command line's own pass runs through cmdParseCommandLine: what comes through here
    // never gets its trust.
    shell.runCommand = &cmdParse;
    shell.conProcess = &conProcess;
    shell.startLights = &lightsStartup;
    shell.updateLights = &lightsUpdate;
    shell.releaseLights = &lightsRelease;
    svcSetShell(shell);
}

const char* cmdSceneFile() { return g_sceneFile; }

void cmdGameResetForTests() {
    if (g_gameList.index) stashTableDestroy(g_gameList.index);
    g_gameList = CmdList{};
    g_firstPerson = nullptr;
    for (CmdGameIdHandler& h : g_handlers) h = nullptr;
    for (Cmd* row = g_gameCmdTable; row->name; ++row) {
        row->useCount = 0;
        row->changed = 0;
    }
    g_gameVars = GameCmdVars{};
    g_cmdArgs = CmdSharedArgs{};
}
