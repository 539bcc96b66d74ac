// The stand-ins of the shell's services and the installed tables.
#include "app/services.h"

#include "core/standin.h"

#include "app/clienterror.h"
#include "app/displaymode.h"
#include "app/idleframe.h"
#include "app/renderqueue.h"
#include "app/window.h"
#include "app/winmsg.h"
#include "core/estring.h"
#include "file/conprint.h"
#include "system/cpuinfo.h"
#include "system/sysinfo.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

void none() {}
// The answer for yes-or-no questions about state: no render thread, no running editor, no open
// menu. Sharing one function is possible wherever a member takes no arguments and returns bool;
// members with parameters need their own lambda.
bool no() {
    return false;
}
// For members that return int and take no arguments, such as the access level and the base number,
// where 0 means none or the lowest.
int zero() {
    return 0;
}

// Skips 0, as the interface's own counter does.
int nextRunningId() {
    // The counter lives as long as the program and is not set back by svcResetAll, so ids handed
    // out before a reset are not given out again straight after it.
    static uint32_t id = 0;
    ++id;
    // Unsigned arithmetic wraps: after 4294967295 the increment gives 0, and this second step
    // makes it 1. The first id is 1 as well. Ids above 2147483647 come out negative as int, so a
    // caller may test for 0 but not for a positive sign.
    if (id == 0) ++id;
    return int(id);
}

// Without a render thread nothing is on it: a record shows where it stands.
void showPosted(int type, void* record) { winMsgShowPosted(type, static_cast<RenderMessage*>(record)); }

// The values are matched to the struct's members by position. Several neighbours share one
// signature, so exchanging them would still compile; a change to the struct's order has to be
// followed here. The two &no entries say that there is no render thread and that the caller is not
// on it, and showPosted handles a record at once, within the caller's own call.
const RenderQueueServices kRenderQueue = {
    &no, [](int, const void*, int) {}, &none, &none, &none, &no, &none, &showPosted,
};
// Lookups give null and raw loads give false, so callers have to test the result before they use a
// texture or its pixels. Only loadHeaders answers true, which lets a start-up that checks it go on
// although nothing was read.
const TextureServices kTextures = {
    .find = [](const char*) -> void* { return nullptr; },
    .loadRaw = [](void*, TextureRawPixels*) { return false; },
    .release = [](void*) {},
    .freeAll = &none,
    .resetShadowMaps = &none,
    .processFinishedLoads = &none,
    .updateLighting = &none,
    .sendFrameSettings = &none,
    .clearScreen = &none,
    .sysSpecsCsv = []() -> const char* { return ""; },
    .sysSpecsRebuild = &none,
    .sysSpecsPrint = &none,
    .checkOldDriver = &none,
    .driverDate = [] { return uint32_t(0); },
    .driverVersion = []() -> const char* { return ""; },
    .rendererInit = &none,
    .featureFlags = [] { return uint32_t(0); },
    .featuresText = [](uint32_t) -> const char* { return ""; },
    .startTexWordThread = &none,
    .setTexWordLocale = [](int) {},
    .sendLightingState = &none,
    .loadHeaders = [] { return true; },
    .loadBuiltinTextures = &none,
    .texWordsEditor = &none,
};

// Until the graphics settings exist, what the display-mode code stores is the screen asked for.
void storeScreen(const ScreenSettings* s) {
    // The size, refresh rate and full-screen flag are taken over unconditionally. The y position
    // and the maximized flag of g_screen are not touched here and keep their last values.
    g_screen.width = s->width;
    g_screen.height = s->height;
    g_screen.refresh = s->refresh;
    g_screen.fullScreen = s->fullScreen;
    // kScreenKeepX is a marker and not a position. With g_screen.x at 200, a call that passes the
    // marker changes the size and leaves x at 200, while a call with another x stores that one.
    if (s->x != kScreenKeepX) g_screen.x = s->x;
}

// Writes seven fields and leaves the rest of out as the caller had it, so it can fill part of a
// prepared record. Mind the names: screenX and screenY are the width and height, and the position
// goes into screenXPos and screenYPos. applyStandIn is the same mapping in the other direction; a
// field added to one belongs in the other too.
void screenIntoSettings(GfxSettings* out) {
    out->screenX = g_screen.width;
    out->screenY = g_screen.height;
    out->refreshRate = g_screen.refresh;
    out->screenXPos = g_screen.x;
    out->screenYPos = g_screen.y;
    out->fullScreen = g_screen.fullScreen;
    out->maximized = g_screen.maximized;
}

// Plausible values for what start-up checks, until the graphics frame knows this machine.
void standInDefaults(GfxSettings* out) {
    *out = GfxSettings{};
    // Has to follow the reset of the whole record above, which would otherwise wipe the screen
    // values again.
    screenIntoSettings(out);
    // From here on come the fields for which the initial value of a GfxSettings will not do.
    // Scales, volumes and detail levels are factors, so 1.0 leaves things at their normal strength
    // where 0 would switch them off or shrink them to nothing.
    out->worldDetailLevel = out->entityDetailLevel = 1.0f;
    out->gamma = 1.0f;
    out->fxSoundVolume = out->musicSoundVolume = out->voiceoverSoundVolume = 1.0f;
    // The one setting in this group that is not 1.0. Fields not assigned in this function keep
    // what GfxSettings{} gives them.
    out->graphicsQuality = 0.6f;
    out->renderScaleX = out->renderScaleY = 1.0f;
    out->bloomMagnitude = out->dofMagnitude = 1.0f;
    out->ambientOptionScale = 1.0f;
    out->maxParticleFill = 1.0f;
}

void applyStandIn(const GfxSettings* s) {
    g_screen.width = s->screenX;
    g_screen.height = s->screenY;
    g_screen.refresh = s->refreshRate;
    g_screen.x = s->screenXPos;
    g_screen.y = s->screenYPos;
    g_screen.fullScreen = s->fullScreen;
    g_screen.maximized = s->maximized;
    svcConnections().saveSettings();
}

// A Mat4 here is four rows of three: rows 0 to 2 are the axes and row 3 is the position. The row
// equals the column only in the first three rows, so these become the identity and row 3 becomes
// 0, 0, 0, a camera at the origin looking along the default axes.
void identityMatrix(Mat4 out) {
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col) out[row][col] = row == col ? 1.0f : 0.0f;
}

// The frame is not quite empty: updateFrame and waitFps lead to the idle frame's drawing and
// waiting. getSettings and getDefaultSettings share one function, so the current settings are the
// defaults plus the screen values in g_screen. getSavedSettings fills in the screen fields only.
// atlasPicture and cameraFollowed give null, which callers must expect.
const GraphicsServices kGraphics = {
    .resized = &none,
    .saveDefaultSettings = &none,
    .storeScreenSettings = &storeScreen,
    .offscreenRenderActive = &no,
    .clearConsoleWheel = &none,
    .consoleUsedWheel = &none,
    .atlasPicture = [](const char*) -> const AtlasPicture* { return nullptr; },
    .debugTextAdd = [](const char*, int, int, uint32_t, float, float) {},
    .debugTextWidth = [](const char*) { return 0; },
    .warningLine = [](const char*) {},
    .drawSquare = [](int, int, int, int, uint32_t) {},
    .imageServerRun = &none,
    .frameDebugText = &none,
    .clearAtlasUse = &none,
    .loadScreenShown = &no,
    .detachedCamera = &no,
    .cameraFollowed = []() -> Entity* { return nullptr; },
    .clearCameraFollow = &none,
    .camSetPosition = [](const Vec3, bool) {},
    .camSetRotation = [](const Mat3) {},
    .camUpdate = &none,
    .cameraMatrix = &identityMatrix,
    .cameraOverride = [](bool, const Vec3, float) {},
    .skyUpdate = &none,
    .updateFrame = &idleFrameDraw,
    .resetRenderLists = &none,
    .waitFps = &idleFrameWaitFps,
    .xyprint = [](int, int, uint32_t, const char*) {},
    .setup2DScreen = &none,
    .setViewport3D = &none,
    .loadScreenStart = [](const char*) {},
    .drawLoadScreen = &none,
    .getSavedSettings = &screenIntoSettings,
    .getDefaultSettings = &standInDefaults,
    .applySettings = &applyStandIn,
    .settingsUpgrade = [](GfxSettings*) {},
    .safeModeSettings = [](GfxSettings*) {},
    .getSettings = &standInDefaults,
    .loadUpdate = [](const char*) {},
    .resetScene = &none,
    .setLoadingTip = [](int) {},
};
// Every question is answered with no, so callers act as if no game view, menu or dragged window
// were there, and text handed to printText is dropped.
const UiServices kUi = {
    .windowsResized = [](int, int, int, int) {},
    .windowDragging = &no,
    .gameViewActive = &no,
    .registerMenuActive = &no,
    .serveMenus = &none,
    .usesUniformScale = &no,
    .gameMenuSuppressed = &no,
    .printText = [](float, float, float, float, float, uint32_t, const char*) {},
    .setup2DText = &none,
    .fontsLoad = &none,
    .helpLoad = &none,
    .windowInitAll = &none,
};
// Filled by position, so the order must follow the struct. A request for the focus is granted with
// true, but nothing is remembered: the question whether someone holds it still gets false. Ids are
// the exception to doing nothing, since nextRunningId keeps giving different numbers until its
// counter wraps.
const WidgetServices kWidgets = {
    [](const PlatEvent*) { return false; }, &none, &no, &no, &no, &none, &no,
    [](const char*) {},
    &nextRunningId,
    [](const void*, bool) { return true; },
    [](const void*) {},
    [](const void*) { return false; },
    [](const char*, int, int) {},
    [](const char*) {},
    &no,
    &no,
};
// Whole-number options read as 0 except the joystick switch, which is on. setUnsaved drops its
// value, so reading an option after setting it gives the same default as before.
const OptionServices kOptions = {
    .get = [](int id) { return id == kOptionEnableJoystick ? 1 : 0; },
    .setUnsaved = [](int, int) {},
    .getf = [](int id) {
        // These three are picked out first because get answers 0 for them, and a mouse, turning or
        // scroll speed of 0 would mean no movement at all.
        if (id == kOptionMouseSpeed) return 1.0f;
        if (id == kOptionSpeedTurn) return 3.0f;
        if (id == kOptionMouseScrollSpeed) return 20.0f;
        return float(svcOptions().get(id));
    },
};
// takeReloadRequest answers no, so a caller that polls it never goes on to reload the sound data.
const SoundServices kSound = {
    .freeAll = &none,
    .init = &none,
    .takeReloadRequest = &no,
    .updateListener = [](const Mat4) {},
    .applyEffectsVolume = &none,
    .applySwitches = [](int, int) {},
    .reloadData = &none,
};
// The loading steps return at once, so start-up can run through its usual sequence of calls. That
// a call came back says nothing about data being there.
const AnimationServices kAnimation = {
    .loadStateBits = &none,
    .processBackgroundLoads = &none,
    .processReloads = &none,
    .sequencerFrameEnd = [](bool) {},
    .headshots = &none,
    .startLoaderThread = &none,
    .loadTricks = &none,
    .loadLodInfos = &none,
    .loadGraphicsTrees = &none,
    .loadSequencers = &none,
    .preloadPlayerAnimations = &none,
    .stagedTricksLoad = [](int) {},
    .clearGeoNameCache = &none,
};
// Three entries share one signature and are told apart by position only. The first is asked with a
// text and answers 0.
const CostumeServices kCostumes = {[](const char*) { return 0; }, &none, &none, &none};
const HudServices kHud = {&none, &none, [](float) { return 0.0f; }};

// Serves the members that return an entity and take no arguments: the controlled one, the player,
// the camera's and the one that input goes to. Callers must test for null before they use the
// result.
Entity* noEntity() {
    return nullptr;
}

// The Entity arguments are ignored, so null may be passed to these functions. Members that return
// their result through a pointer differ: position, rotation and countKinds always write it, while
// playerLights, logoutWait and playerLauncherStage return false and leave it untouched, so the
// return value has to be checked first. name gives null rather than a text.
const EntityServices kEntities = {
    .playerExists = &no,
    .cutsceneRunning = &no,
    .playerAccessLevel = &zero,
    .playerKeyBinds = []() -> KeyBindStore* { return nullptr; },
    .playerLights = [](PlayerLightsInfo*) { return false; },
    .controlled = &noEntity,
    .scriptedCamera = [](Entity*) { return false; },
    .position = [](Entity*, Vec3 out) { out[0] = out[1] = out[2] = 0.0f; },
    .rotation = [](Entity*, Mat3 out) {
        // Writes all nine elements, as callers may pass an uninitialised matrix: 1 where row and
        // column agree, otherwise 0, which is no rotation.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) out[row][col] = row == col ? 1.0f : 0.0f;
    },
    .name = [](Entity*) -> const char* { return nullptr; },
    .clearDebugFlag = &none,
    .clientUpdateAll = &none,
    .netUpdate = [] { return 0; },
    .countKinds = [](EntityCounts* out) { *out = {}; },
    .checkMapserverLink = &no,
    .doorAnimUpdate = &none,
    .startGame = &none,
    .reloadSequencers = &none,
    .logoutWait = [](LogoutWait*) { return false; },
    .setLogoutTimer = [](int) {},
    .leavingMissionCountdown = [](int) {},
    .quitTarget = [] { return 0; },
    .setQuitTarget = [](int) {},
    .showAll = &none,
    .hideAllBut = [](Entity*) {},
    .keepMatrix = [](Entity*, Entity*) {},
    .setPosition = [](Entity*, const Vec3) {},
    .createRandomCharacter = &none,
    .choosePlayer = [](int) { return false; },
    .initPlayerEntity = &none,
    .cacheFolders = &none,
    .loadClientGameData = &none,
    .playerLauncherStage = [](LauncherPlayerIds*) { return false; },
    .setPlayerLauncherStage = [](int) {},
};
// The first entry has to deliver something, because its caller goes on with the string in out. It
// appends the text unchanged and keeps what out already held. The other three drop their calls.
const FontServices kFonts = {
    [](char** out, const char* text) { estrAppendCString(out, text); },
    &none,
    [](int) {},
    [](int) {},
};
const ChatServices kChat = {[](const char*, int) {}, &none, &none, &none};
// motionRecordings returns 0 and does not write to the array, so a caller may read only as many
// entries as the returned count. physicsReady stays false, and simulate ignores the time it is
// given.
const MovementServices kMovement = {
    .entForInput = &noEntity,
    .getInput = &none,
    .camEnt = &noEntity,
    .camEntTurn = [](float) {},
    .releaseCamEnt = &none,
    .cameraHeight = [] { return 0.0f; },
    .player = &noEntity,
    .controlStateCount = [] { return 0; },
    .physicsReady = &no,
    .simulate = [](float) {},
    .motionRecordings = [](MotionRecording*, int) { return 0; },
    .motionRecordingsClear = &none,
    .motionRecording = &no,
};
const WorldServices kWorld = {&none, &none, &none, &none};
const CharacterServices kCharacters = {&none, &none, &none, &none};
const EconomyServices kEconomy = {&none, &none, &none, &none, &none};
const CharCreateServices kCharCreate = {&none, &none, &none};
const FxServices kFx = {&none, &none, &none, &none, &none, &none};
// savedPassword returns a null pointer rather than an empty buffer, so callers must test it before
// reading or clearing the bytes.
const FrontendServices kFrontend = {
    .quitToLogin = &none,
    .loginToCharacterList = &none,
    .savedPassword = []() -> uint8_t* { return nullptr; },
    .quickLoginConnect = &no,
    .webBrowserBusy = &no,
    .webBrowserIdle = &none,
};
const MissionServices kMissions = {&none, &none, &none, &none};
const BaseServices kBases = {&no, &none};
// Filled by position. The last entry takes a packet and reads nothing from it, so the data of a
// recorded path search stays unread in the packet.
const DevToolsServices kDevTools = {&no,   &none, &none, &no, &none, &none,
                                    [](const Vec3, const Vec3, uint32_t) {},
                                    [](Packet*) {}};
// runCommand answers 1 for every command without running it, so its result is no proof that
// something happened. frameNumber gives -1, which differs from any count that starts at 0.
// timestep and lastFrameSeconds give 0, so they must not be used as a divisor unchecked. mainLoop
// returns at once.
const ShellServices kShell = {
    .bindKey = [](int, bool, uint32_t, int, int) {},
    .boundToGameReturn = [](int) { return false; },
    .keyCaptureRunning = &no,
    .runCommand = [](const char*, int, int) { return 1; },
    .frameNumber = [] { return -1; },
    .lastFrameSeconds = [] { return 0.0f; },
    .maxFps = [] { return 0; },
    .editorRunning = &no,
    .stopDemo = &none,
    .steamActive = &no,
    .steamShutdown = &none,
    .releaseLights = &none,
    .startLights = &none,
    .startLauncherPipe = &none,
    .imageServerRunning = &no,
    .mainLoop = [](int) {},
    .bindCheckKeysReleased = &none,
    .demoPlaying = &no,
    .gameLoading = &no,
    .timestep = [] { return 0.0f; },
    .keymapSlot = [](const char*) { return 0; },
    .keymapClearChanges = &none,
    .demoCheckPlay = &none,
    .demoRecordCamera = &none,
    .conProcess = &none,
    .updateLights = &none,
    .popHelpCheck = &none,
    .launcherTick = &none,
    .controlQueueClear = &none,
    .demoPlayLoop = &none,
    .loadCommandCategories = &none,
};

// Without a map link a quit goes straight to where the player entity's quit target points.
void quitWithoutLink(bool) {
    if (svcEntities().quitTarget() != 0)
        svcFrontend().quitToLogin();
    else
        winExit(0);
}

// Sends are dropped and nothing is queued for a later connection. gameSettingsLoad answers 1
// without writing to the settings it is given, while mapLink, charServerAddress and
// characterSlotName give null. quitRequest is the one member that acts.
const ConnectionServices kConnections = {
    .quitRequest = &quitWithoutLink,
    .writeResume = &none,
    .saveSettings = &none,
    .disconnectMap = &none,
    .logoutAccount = &none,
    .logoutCharServer = &none,
    .mapLinkCrashInfo = [](MapLinkCrashInfo*) { return false; },
    .resumeInfoLoad = &none,
    .dbLinkTick = &none,
    .connProblemExpire = &none,
    .mapLinkConnected = &no,
    .clearSendInput = &none,
    .inputDue = &no,
    .sendInput = &none,
    .check = &none,
    .takeMapserverRequest = &no,
    .mapLoading = &no,
    .charServerAddress = []() -> const char* { return nullptr; },
    .sendCmdString = [](const char*) {},
    .sendThird = [](int) {},
    .sendKeyBind = [](const char*, int, int, int, const char*) {},
    .sendKeyBindReset = &none,
    .characterSlotName = [](int) -> const char* { return nullptr; },
    .dbDisconnect = &none,
    .reconnectMapserver = &no,
    .requestScene = &none,
    .gameSettingsLoad = [](GfxSettings*) { return 1; },
    .newInputPacket = &none,
    .chatClientInit = &none,
    .prepareMapLink = &none,
    .connProblemPending = &no,
    .mapLink = []() -> NetLink* { return nullptr; },
};

// Without a renderer the results header still names what the system services know.
void systemFacts(DemoSystemFacts* out) {
    *out = {};
    // The record was cleared just above, so the facts that are not filled in below read as zero.
    out->cpuCount = getNumRealProcessors();
    // Converts to double before dividing, which keeps the fraction: 3600000000 Hz becomes 3600.0
    // and 2495500000 Hz becomes 2495.5.
    out->cpuMhz = double(cpuSpeedHz()) / 1e6;
    // strcpy does not check the size: cpuName needs room for eight characters, the closing zero
    // included. A longer text here must still fit.
    std::strcpy(out->cpuName, "Unknown");
    // Starts at 0 so that a memory query that writes nothing is reported as 0 MB and not as a
    // random number.
    uint64_t total = 0;
    getPhysicalMemory(&total, nullptr);
    // Shifting by 20 bits divides by 1048576, so 17179869184 bytes become 16384 MB. The shift is
    // done in 64 bits before the cast, since byte counts from 4 GB up do not fit into 32 bits.
    out->memoryMb = uint32_t(total >> 20);
}

// look, currentMove and hitPoints return false and leave their outputs alone, so check the result
// before reading them; dynGroup has no result and therefore sets both outputs to 0. The two
// lookups differ in what they give: -1 from npcFind, 0 from fxFind. speedScale and mouseSpeed are
// factors and stay at 1. create returns null, while applyLook reports success. systemFacts is the
// member with real content.
const DemoServices kDemo = {
    .serverId = [](Entity*) { return 0; },
    .forEachEntity = [](void (*)(Entity*, void*), void*) {},
    .look = [](Entity*, DemoEntityLook*) { return false; },
    .currentMove = [](Entity*, const char**, int*) { return false; },
    .moveName = [](Entity*, int) -> const char* { return nullptr; },
    .forEachActiveFx = [](Entity*, void (*)(const DemoFxEvent*, void*), void*) {},
    .hitPoints = [](Entity*, float*, float*) { return false; },
    .absTime = []() -> uint32_t { return 0; },
    .setAbsTime = [](uint32_t) {},
    .create = [](const DemoEntitySetup*) -> Entity* { return nullptr; },
    .release = [](Entity*) {},
    .place = [](Entity*, const Vec3, const Vec3) {},
    .applyLook = [](Entity*, const DemoLook*) { return true; },
    .setDynLib = [](Entity*, const char*) {},
    .setHitPoints = [](Entity*, float, float) {},
    .restartMove = [](Entity*, const char*, int) {},
    .hasFx = [](Entity*, int) { return false; },
    .addPendingFx = [](Entity*, const DemoFxEvent*) {},
    .ragdollStart = [](Entity*, const DemoRagdoll*, int) {},
    .setHidden = [](Entity*, bool) {},
    .pickUnderMouse = [](float) -> Entity* { return nullptr; },
    .setDebugCameraEntity = [](Entity*) {},
    .npcFind = [](const char*) { return -1; },
    .predicting = &no,
    .setPredicting = [](bool) {},
    .predictionLead = &zero,
    .noRagdoll = &no,
    .speedScale = [] { return 1.0f; },
    .floatDamage = [](Entity*, Entity*, float, const char*) {},
    .fxName = [](int) -> const char* { return nullptr; },
    .fxFind = [](const char*) { return 0; },
    .floaterShow = [](Entity*, int, const char*) {},
    .chatEntityMessage = [](const char*, int, int) {},
    .mapName = [] { return ""; },
    .loadMap = [](const char*) {},
    .loadScene = [](const char*) {},
    .buildDynList = &none,
    .dynGroupCount = &zero,
    .dynGroup = [](int, int* health, int* flag) { *health = *flag = 0; },
    .setDynGroup = [](int, int, int) {},
    .timeOfDay = [] { return 0.0f; },
    .setTimeOfDay = [](float) {},
    .setSky = [](int, int, float) {},
    .cameraOverride = [](bool) {},
    .setCameraTarget = [](const Mat4) {},
    .cutSceneCamera = &no,
    .addLoading = [](int) {},
    .resetLoadProgress = &none,
    .preloadTextures = &none,
    .screenshot = [](const char*, bool) {},
    .wakeTextureLoader = &none,
    .flushTextureLoads = &none,
    .systemFacts = &systemFacts,
    .waitForGeometry = &none,
    .showGameMenu = &none,
    .mouseSpeed = [] { return 1.0f; },
    .baseTable = []() -> const ParseTableRow* { return nullptr; },
    .baseRecord = []() -> const void* { return nullptr; },
    .baseNumber = &zero,
    .baseForRead = []() -> void* { return nullptr; },
    .baseSetUp = &no,
};

// The tables in use, which the setters change and the getters return. They start as copies of the
// constant tables and must stay below them: variables in one source file are initialised from top
// to bottom, so a copy placed higher could read a table that is not filled yet.
RenderQueueServices g_renderQueue = kRenderQueue;
TextureServices g_textures = kTextures;
GraphicsServices g_graphics = kGraphics;
UiServices g_ui = kUi;
WidgetServices g_widgets = kWidgets;
OptionServices g_options = kOptions;
SoundServices g_sound = kSound;
AnimationServices g_animation = kAnimation;
CostumeServices g_costumes = kCostumes;
HudServices g_hud = kHud;
FontServices g_fonts = kFonts;
ChatServices g_chat = kChat;
EntityServices g_entities = kEntities;
MovementServices g_movement = kMovement;
WorldServices g_world = kWorld;
CharacterServices g_characters = kCharacters;
EconomyServices g_economy = kEconomy;
CharCreateServices g_charCreate = kCharCreate;
FxServices g_fx = kFx;
FrontendServices g_frontend = kFrontend;
MissionServices g_missions = kMissions;
BaseServices g_bases = kBases;
DevToolsServices g_devTools = kDevTools;
ShellServices g_shell = kShell;
ConnectionServices g_connections = kConnections;
DemoServices g_demo = kDemo;

}  // namespace

void svcSetRenderQueue(const RenderQueueServices& t) {
    using T = RenderQueueServices;
    VTR_INSTALL_WITH_STAND_INS(g_renderQueue, t, kRenderQueue, "RenderQueueServices", "nothing is drawn: render commands are dropped", &T::exists, &T::send, &T::flush, &T::wake,
            &T::processMessages, &T::onRenderThread, &T::start, &T::postToMainThread);
}
void svcSetTextures(const TextureServices& t) {
    using T = TextureServices;
    VTR_INSTALL_WITH_STAND_INS(g_textures, t, kTextures, "TextureServices", "no textures are found, loaded or drawn", &T::find, &T::loadRaw, &T::release, &T::freeAll,
            &T::resetShadowMaps, &T::processFinishedLoads, &T::updateLighting,
            &T::sendFrameSettings, &T::clearScreen, &T::sysSpecsCsv, &T::sysSpecsRebuild,
            &T::sysSpecsPrint, &T::checkOldDriver, &T::driverDate, &T::driverVersion,
            &T::rendererInit, &T::featureFlags, &T::featuresText, &T::startTexWordThread,
            &T::setTexWordLocale, &T::sendLightingState, &T::loadHeaders, &T::loadBuiltinTextures,
            &T::texWordsEditor);
}
// Installing this service moves the screen settings out of g_screen's hands: storeScreen,
// applyStandIn and the functions that read them back serve only as long as their members are not
// supplied.
void svcSetGraphics(const GraphicsServices& t) {
    using T = GraphicsServices;
    VTR_INSTALL_WITH_STAND_INS(g_graphics, t, kGraphics, "GraphicsServices", "no frame, camera or graphics settings of the graphics frame", &T::resized, &T::saveDefaultSettings, &T::storeScreenSettings,
            &T::offscreenRenderActive, &T::clearConsoleWheel, &T::consoleUsedWheel, &T::atlasPicture, &T::debugTextAdd,
            &T::debugTextWidth, &T::warningLine, &T::drawSquare, &T::imageServerRun,
            &T::frameDebugText, &T::clearAtlasUse, &T::loadScreenShown, &T::detachedCamera,
            &T::cameraFollowed, &T::clearCameraFollow, &T::camSetPosition, &T::camSetRotation,
            &T::camUpdate, &T::cameraMatrix, &T::cameraOverride, &T::skyUpdate, &T::updateFrame,
            &T::resetRenderLists, &T::waitFps, &T::xyprint, &T::setup2DScreen, &T::setViewport3D,
            &T::loadScreenStart, &T::drawLoadScreen, &T::getSavedSettings, &T::getDefaultSettings,
            &T::applySettings, &T::settingsUpgrade, &T::safeModeSettings, &T::getSettings,
            &T::loadUpdate, &T::resetScene, &T::setLoadingTip);
}
void svcSetUi(const UiServices& t) {
    using T = UiServices;
    VTR_INSTALL_WITH_STAND_INS(g_ui, t, kUi, "UiServices", "no interface windows or menus", &T::windowsResized, &T::windowDragging, &T::gameViewActive,
            &T::registerMenuActive, &T::serveMenus, &T::usesUniformScale, &T::gameMenuSuppressed,
            &T::printText, &T::setup2DText, &T::fontsLoad, &T::helpLoad, &T::windowInitAll);
}
void svcSetWidgets(const WidgetServices& t) {
    using T = WidgetServices;
    VTR_INSTALL_WITH_STAND_INS(g_widgets, t, kWidgets, "WidgetServices", "no interface controls, focus or cursor", &T::imeEvent, &T::freeCursorCaches, &T::mouseInputBlocked,
            &T::focusHeld, &T::focusTakesAllKeys, &T::mouseReset, &T::contextMenuOpen,
            &T::dialogRemove, &T::nextId, &T::takeFocus, &T::releaseFocus, &T::holdsFocus,
            &T::setCursor, &T::dialogOk, &T::mouseCaptured, &T::takeLeftClick);
}
void svcSetOptions(const OptionServices& t) {
    VTR_INSTALL_WITH_STAND_INS(g_options, t, kOptions, "OptionServices", "options read as their defaults and are not stored", &OptionServices::get, &OptionServices::setUnsaved, &OptionServices::getf);
}
void svcSetSound(const SoundServices& t) {
    using T = SoundServices;
    VTR_INSTALL_WITH_STAND_INS(g_sound, t, kSound, "SoundServices", "no sound", &T::freeAll, &T::init, &T::takeReloadRequest, &T::updateListener,
            &T::applyEffectsVolume, &T::applySwitches, &T::reloadData);
}
void svcSetAnimation(const AnimationServices& t) {
    using T = AnimationServices;
    VTR_INSTALL_WITH_STAND_INS(g_animation, t, kAnimation, "AnimationServices", "no sequencer, geometry or trick data is loaded", &T::loadStateBits, &T::processBackgroundLoads,
            &T::processReloads, &T::sequencerFrameEnd, &T::headshots, &T::startLoaderThread,
            &T::loadTricks, &T::loadLodInfos, &T::loadGraphicsTrees, &T::loadSequencers,
            &T::preloadPlayerAnimations, &T::stagedTricksLoad, &T::clearGeoNameCache);
}
void svcSetCostumes(const CostumeServices& t) {
    VTR_INSTALL_WITH_STAND_INS(g_costumes, t, kCostumes, "CostumeServices", "no costume menus or costume data", &CostumeServices::buildDiff, &CostumeServices::loadMenus,
            &CostumeServices::loadGeometryLinks, &CostumeServices::loadSets);
}
void svcSetHud(const HudServices& t) {
    VTR_INSTALL_WITH_STAND_INS(g_hud, t, kHud, "HudServices", "no heads-up display", &HudServices::loadMapDefs, &HudServices::showNeighborhoodName,
            &HudServices::lowHealthHeartbeat);
}
void svcSetFonts(const FontServices& t) {
    using T = FontServices;
    VTR_INSTALL_WITH_STAND_INS(g_fonts, t, kFonts, "FontServices", "no text is measured or drawn", &T::encodeSpaces, &T::clearSizeCache, &T::setTestMode,
            &T::setDebugBoxes);
}
void svcSetChat(const ChatServices& t) {
    VTR_INSTALL_WITH_STAND_INS(g_chat, t, kChat, "ChatServices", "chat messages go to the console only", &ChatServices::systemMessage, &ChatServices::initWindows,
            &ChatServices::profanityLoad, &ChatServices::titlesLoad);
}
// Also decides how a quit without a map link ends, because quitWithoutLink reads quitTarget from
// this table.
void svcSetEntities(const EntityServices& t) {
    using T = EntityServices;
    VTR_INSTALL_WITH_STAND_INS(g_entities, t, kEntities, "EntityServices", "no entities are known to the shell", &T::playerExists, &T::cutsceneRunning, &T::playerAccessLevel,
            &T::playerKeyBinds, &T::playerLights, &T::controlled, &T::scriptedCamera, &T::position,
            &T::rotation, &T::name, &T::clearDebugFlag, &T::clientUpdateAll, &T::netUpdate,
            &T::countKinds, &T::checkMapserverLink, &T::doorAnimUpdate, &T::startGame,
            &T::reloadSequencers, &T::logoutWait, &T::setLogoutTimer, &T::leavingMissionCountdown,
            &T::quitTarget, &T::setQuitTarget, &T::showAll, &T::hideAllBut, &T::keepMatrix,
            &T::setPosition, &T::createRandomCharacter, &T::choosePlayer, &T::initPlayerEntity,
            &T::cacheFolders, &T::loadClientGameData,
            &T::playerLauncherStage, &T::setPlayerLauncherStage);
}
void svcSetMovement(const MovementServices& t) {
    using T = MovementServices;
    VTR_INSTALL_WITH_STAND_INS(g_movement, t, kMovement, "MovementServices", "no controlled entity, input or prediction", &T::entForInput, &T::getInput, &T::camEnt, &T::camEntTurn,
            &T::releaseCamEnt, &T::cameraHeight, &T::player, &T::controlStateCount,
            &T::physicsReady, &T::simulate, &T::motionRecordings, &T::motionRecordingsClear,
            &T::motionRecording);
}
void svcSetWorld(const WorldServices& t) {
    using T = WorldServices;
    VTR_INSTALL_WITH_STAND_INS(g_world, t, kWorld, "WorldServices", "no world data is loaded", &T::allocCollisionScratch, &T::groupInfoInit, &T::loadLibraryIndex,
            &T::loadObjectLibraries);
}
void svcSetCharacters(const CharacterServices& t) {
    using T = CharacterServices;
    VTR_INSTALL_WITH_STAND_INS(g_characters, t, kCharacters, "CharacterServices", "no character definitions are loaded", &T::registerRequiresOperators,
            &T::registerCombatOperators, &T::loadDefs, &T::loadPowerCustomization);
}
void svcSetEconomy(const EconomyServices& t) {
    using T = EconomyServices;
    VTR_INSTALL_WITH_STAND_INS(g_economy, t, kEconomy, "EconomyServices", "no stores or item data", &T::loadStores, &T::clearStoreCache, &T::setItemDataLoaded,
            &T::loadSalvageCards, &T::auctionInitCatalog);
}
void svcSetCharCreate(const CharCreateServices& t) {
    using T = CharCreateServices;
    VTR_INSTALL_WITH_STAND_INS(g_charCreate, t, kCharCreate, "CharCreateServices", "no character-creation data", &T::defaultBodyCfgLoad, &T::menuAnimationsLoad,
            &T::setSkinColors);
}
void svcSetFx(const FxServices& t) {
    VTR_INSTALL_WITH_STAND_INS(g_fx, t, kFx, "FxServices", "no effects are played", &FxServices::reload, &FxServices::initHandles,
            &FxServices::engineInitialize, &FxServices::loadClothInfo,
            &FxServices::preloadParticles, &FxServices::preloadGeometry);
}
void svcSetFrontend(const FrontendServices& t) {
    using T = FrontendServices;
    VTR_INSTALL_WITH_STAND_INS(g_frontend, t, kFrontend, "FrontendServices", "no login screens", &T::quitToLogin, &T::loginToCharacterList,
            &T::savedPassword, &T::quickLoginConnect, &T::webBrowserBusy, &T::webBrowserIdle);
}
void svcSetMissions(const MissionServices& t) {
    VTR_INSTALL_WITH_STAND_INS(g_missions, t, kMissions, "MissionServices", "no mission data", &MissionServices::updateObjectiveSound,
            &MissionServices::missionMapLoad, &MissionServices::pnpcLoadDefs,
            &MissionServices::loadPlayerCreatedData);
}
void svcSetBases(const BaseServices& t) {
    VTR_INSTALL_WITH_STAND_INS(g_bases, t, kBases, "BaseServices", "no base editing", &BaseServices::editMode, &BaseServices::editDragUpdate);
}
void svcSetDevTools(const DevToolsServices& t) {
    using T = DevToolsServices;
    VTR_INSTALL_WITH_STAND_INS(g_devTools, t, kDevTools, "DevToolsServices", "no developer tools", &T::editorActive, &T::editUpdate, &T::searchResults,
            &T::routeServerRequested, &T::routeServerRun, &T::routeRebuild, &T::markTrackerAt,
            &T::aStarRecordingReceive);
}
// Once installed, the frame number and times become real. Code that ran earlier has seen -1 and 0
// for them and should not carry those values over.
void svcSetShell(const ShellServices& t) {
    using T = ShellServices;
    VTR_INSTALL_WITH_STAND_INS(g_shell, t, kShell, "ShellServices", "the shell step does nothing", &T::bindKey, &T::boundToGameReturn, &T::keyCaptureRunning,
            &T::runCommand, &T::frameNumber, &T::lastFrameSeconds, &T::maxFps, &T::editorRunning,
            &T::stopDemo, &T::steamActive, &T::steamShutdown, &T::releaseLights, &T::startLights,
            &T::startLauncherPipe, &T::imageServerRunning, &T::mainLoop, &T::bindCheckKeysReleased,
            &T::demoPlaying, &T::gameLoading, &T::timestep, &T::keymapSlot, &T::keymapClearChanges,
            &T::demoCheckPlay, &T::demoRecordCamera, &T::conProcess, &T::updateLights,
            &T::popHelpCheck, &T::launcherTick, &T::controlQueueClear, &T::demoPlayLoop,
            &T::loadCommandCategories);
}
// Replacing quitRequest takes quitWithoutLink out of use. Replacing saveSettings makes
// applyStandIn's last step effective, even if the graphics service is not installed.
void svcSetConnections(const ConnectionServices& t) {
    using T = ConnectionServices;
    VTR_INSTALL_WITH_STAND_INS(g_connections, t, kConnections, "ConnectionServices", "no server connection", &T::quitRequest, &T::writeResume, &T::saveSettings,
            &T::disconnectMap, &T::logoutAccount, &T::logoutCharServer, &T::mapLinkCrashInfo,
            &T::resumeInfoLoad, &T::dbLinkTick, &T::connProblemExpire, &T::mapLinkConnected,
            &T::clearSendInput, &T::inputDue, &T::sendInput, &T::check, &T::takeMapserverRequest,
            &T::mapLoading, &T::charServerAddress, &T::sendCmdString,
            &T::sendThird, &T::sendKeyBind, &T::sendKeyBindReset, &T::characterSlotName,
            &T::dbDisconnect, &T::reconnectMapserver, &T::requestScene, &T::gameSettingsLoad,
            &T::newInputPacket, &T::chatClientInit, &T::prepareMapLink, &T::connProblemPending,
            &T::mapLink);
}

// Supplying systemFacts replaces the short list drawn from the system services, in which the
// processor's name is only "Unknown".
void svcSetDemo(const DemoServices& t) {
    using T = DemoServices;
    VTR_INSTALL_WITH_STAND_INS(g_demo, t, kDemo, "DemoServices", "demos record and play nothing of it", &T::serverId, &T::forEachEntity, &T::look, &T::currentMove, &T::moveName,
            &T::forEachActiveFx, &T::hitPoints, &T::absTime, &T::setAbsTime, &T::create, &T::release,
            &T::place, &T::applyLook, &T::setDynLib, &T::setHitPoints, &T::restartMove, &T::hasFx,
            &T::addPendingFx, &T::ragdollStart, &T::setHidden, &T::pickUnderMouse,
            &T::setDebugCameraEntity, &T::npcFind, &T::predicting, &T::setPredicting,
            &T::predictionLead, &T::noRagdoll, &T::speedScale, &T::floatDamage, &T::fxName, &T::fxFind,
            &T::floaterShow, &T::chatEntityMessage, &T::mapName, &T::loadMap, &T::loadScene,
            &T::buildDynList, &T::dynGroupCount, &T::dynGroup, &T::setDynGroup, &T::timeOfDay,
            &T::setTimeOfDay, &T::setSky, &T::cameraOverride, &T::setCameraTarget, &T::cutSceneCamera,
            &T::addLoading, &T::resetLoadProgress, &T::preloadTextures, &T::screenshot,
            &T::wakeTextureLoader, &T::flushTextureLoads, &T::systemFacts, &T::waitForGeometry,
            &T::showGameMenu, &T::mouseSpeed, &T::baseTable, &T::baseRecord, &T::baseNumber,
            &T::baseForRead, &T::baseSetUp);
}

// Every member back to its stand-in, each reporting its first call.
void svcResetAll() {
    svcSetRenderQueue({});
    svcSetTextures({});
    svcSetGraphics({});
    svcSetUi({});
    svcSetWidgets({});
    svcSetOptions({});
    svcSetSound({});
    svcSetAnimation({});
    svcSetCostumes({});
    svcSetHud({});
    svcSetFonts({});
    svcSetChat({});
    svcSetEntities({});
    svcSetMovement({});
    svcSetWorld({});
    svcSetCharacters({});
    svcSetEconomy({});
    svcSetCharCreate({});
    svcSetFx({});
    svcSetFrontend({});
    svcSetMissions({});
    svcSetBases({});
    svcSetDevTools({});
    svcSetShell({});
    svcSetConnections({});
    svcSetDemo({});
}

namespace {

// The initialiser runs the reset during program start, before main uses the services; the comma
// expression discards the void result and yields true, as a variable needs a value. It must stay
// below the tables, which are initialised first. A table installed by another source file's static
// initialiser may be undone here, since the order between source files is not fixed, so install
// tables from ordinary start-up code.
[[maybe_unused]] const bool g_standInsReport = (svcResetAll(), true);

}  // namespace

// Returns the table in use and not a copy, so a kept reference shows functions installed later. A
// copied table or function pointer does not follow such a change. The const leaves changes to the
// setter.
const RenderQueueServices& svcRenderQueue() {
    return g_renderQueue;
}
const TextureServices& svcTextures() {
    return g_textures;
}
const GraphicsServices& svcGraphics() {
    return g_graphics;
}
const UiServices& svcUi() {
    return g_ui;
}
const WidgetServices& svcWidgets() {
    return g_widgets;
}
const OptionServices& svcOptions() {
    return g_options;
}
const SoundServices& svcSound() {
    return g_sound;
}
const AnimationServices& svcAnimation() {
    return g_animation;
}
const CostumeServices& svcCostumes() {
    return g_costumes;
}
const FontServices& svcFonts() {
    return g_fonts;
}
const ChatServices& svcChat() {
    return g_chat;
}
const HudServices& svcHud() {
    return g_hud;
}
// quitWithoutLink asks this table for the quit target at the moment of quitting, so a target set
// shortly before still counts.
const EntityServices& svcEntities() {
    return g_entities;
}
const MovementServices& svcMovement() {
    return g_movement;
}
const WorldServices& svcWorld() {
    return g_world;
}
const CharacterServices& svcCharacters() {
    return g_characters;
}
const EconomyServices& svcEconomy() {
    return g_economy;
}
const CharCreateServices& svcCharCreate() {
    return g_charCreate;
}
const FxServices& svcFx() {
    return g_fx;
}
const FrontendServices& svcFrontend() {
    return g_frontend;
}
const MissionServices& svcMissions() {
    return g_missions;
}
const BaseServices& svcBases() {
    return g_bases;
}
const DevToolsServices& svcDevTools() {
    return g_devTools;
}
const ShellServices& svcShell() {
    return g_shell;
}
const ConnectionServices& svcConnections() {
    return g_connections;
}
// The reference stays valid for the whole run, across installs and resets, because the table is a
// variable of this file and is not allocated anew.
const DemoServices& svcDemo() {
    return g_demo;
}
