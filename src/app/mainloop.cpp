// The frame loop and engine_update's steps.
#include "app/mainloop.h"

#include "app/demo.h"
#include "app/framesteps.h"
#include "app/gameprogress.h"
#include "app/input.h"
#include "app/renderqueue.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/steam.h"
#include "app/window.h"
#include "file/foldercache.h"
#include "file/pig.h"
#include "platform/thread.h"
#include "system/crash.h"
#include "system/framesplit.h"
#include "system/profiler.h"
#include "system/strprintf.h"
#include "system/timing.h"

#include <cstring>

// Runs the client frame by frame and holds the values that frames share. game_mainLoop repeats
// mainLoopFrame, which wraps engine_update in housekeeping; engine_update takes time, input,
// network, menus, camera, sound, physics, entities and drawing in that order. TIMESTEP and g_frame
// carry the timing and the game state between these steps, and mainLoopInstall lets the shell ask
// for them. setGameState changes what cameraStep, menusHeld and engine_update_net do from then on.
float TIMESTEP = 1.0f;
FrameValues g_frame;
Desaturation g_desaturate = {};
float g_testValues[kTestValues] = {};
float g_testVecs[kTestVecs][3] = {};

int g_maxFps = 0;
int g_maxInactiveFps = 0;
float g_gamma = 1.0f;
int g_priorityBoost = 0;
int g_stopInactiveDisplay = 0;
int g_testDisplay = 0;
int g_missionControl = 0;
int g_searchVisible = 0;
int g_animDebug = 0;
int g_debugInfo = 0;
int g_editNpc = 0;
int g_canLook = 0;
int g_camRotate = 0;
float g_cameraShake = 0.0f;
int g_alwaysMobile = 0;
int g_noDebug = 0;
int g_reloadSeqsRequested = 0;

namespace {

constexpr float kPhysicsMinTimestep = 0.0000001f;
constexpr float kShowcaseFovDegrees = 30.0f;
constexpr Vec3 kShowcasePosition = {20000.0f, 20000.0f, 20000.0f};
constexpr Vec3 kShowcaseCameraOffset = {3.4f, 3.1f, 20.5f};
Vec3 g_showcaseCamera = {kShowcaseCameraOffset[0], kShowcaseCameraOffset[1], kShowcaseCameraOffset[2]};
constexpr const char* kEmptySlotName = "empty";
constexpr int kChooseRetryMs = 30;

int g_loadTimer = kTimerIdNone;

bool editorActive() {
    return svcDevTools().editorActive();
}

bool idleWhileInactive() {
    return g_stopInactiveDisplay && g_gameWindow.inactive;
}

// Compares first, so the system is asked for a change only when the window's activity or the boost
// setting has altered the wish.
void applyPriority() {
    ProcessPriority wanted = mainWantedPriority();
    if (wanted != processPriority()) processSetPriority(wanted);
}

void noteFirstMap() {
    if (g_frame.firstMapReached || !svcUi().gameViewActive()) return;
    char text[128];
    bufPrintf(text, sizeof text, "Time to load game and get into a map: %1.3gs\n", timerElapsed(g_loadTimer));
    consolePrintf("%s", text);
    // firstMapReached keeps this from running twice, so the timer handed to game_mainLoop is read
    // and freed once.
    timerFree(g_loadTimer);
    g_loadTimer = kTimerIdNone;
    g_frame.firstMapReached = true;
}

// What a crash report names: whose input is sent, and the character server.
void updateCrashStrings() {
    Entity* entity = svcMovement().entForInput();
    crashSetPlayerName(entity ? svcEntities().name(entity) : nullptr);
    crashSetMapServer(svcConnections().charServerAddress());
}

void processFileChanges() {
    // Deferral goes on before the changes are processed, so that their callbacks wait for
    // FolderCacheDoCallbacks, at a point in the loop where no engine_update step is under way.
    FolderCacheSetDeferCallbacks(true);
    if (FolderCacheUpdatesOn()) FolderCacheProcessChanges();
    FolderCacheDoCallbacks();
    fileCacheFreeIdle();
}

void xyprint(int column, int row, const char* text) {
    svcGraphics().xyprint(column, row, 0xffffffffu, text);
}

// The developers' entity table of "debug_info", in character cells.
void drawEntityTable(int entityCount) {
    char line[64];
    bufPrintf(line, sizeof line, "%3d repro states", svcMovement().controlStateCount());
    xyprint(5, 12, line);
    bufPrintf(line, sizeof line, "%3d ents    live   fadeout", entityCount);
    xyprint(5, 13, line);
    EntityCounts counts = {};
    svcEntities().countKinds(&counts);
    // Indexed by kind, so the order must match that of the counts. The five rows fill screen rows
    // 14 to 18 and the total stands at 19; another kind needs a string here and the total moved
    // down.
    static constexpr const char* kRows[kEntCountKinds] = {
        "players:  %3d    %d", "critters: %3d    %d", "npcs:     %3d    %d",
        "cars:     %3d    %d", "doors:    %3d    %d"};
    int live = 0, fading = 0;
    for (int kind = 0; kind < kEntCountKinds; ++kind) {
        bufPrintf(line, sizeof line, kRows[kind], counts.live[kind], counts.fading[kind]);
        xyprint(7, 14 + kind, line);
        live += counts.live[kind];
        fading += counts.fading[kind];
    }
    // The totals row gives the fading total first.
    bufPrintf(line, sizeof line, "total:    %3d    %d", fading, live);
    xyprint(7, 19, line);
}

void cameraStep() {
    const EntityServices& ents = svcEntities();
    const GraphicsServices& gfx = svcGraphics();
    Entity* controlled = ents.controlled();
    // A scripted camera is left wholly alone, camUpdate included. A detached or demo camera skips
    // only the placing below and is still updated.
    if (controlled && ents.scriptedCamera(controlled)) return;
    if (!gfx.detachedCamera() && !demoDrivesCamera()) {
        Entity* target = g_frame.gameState == kGameStateShowcase ? svcMovement().camEnt() : controlled;
        Vec3 position;
        // A followed entity wins over the controlled one and gives only its position; the rotation
        // is copied only from a target.
        if (Entity* followed = gfx.cameraFollowed()) {
            ents.position(followed, position);
            gfx.camSetPosition(position, true);
        } else if (target) {
            gfx.clearCameraFollow();
            ents.position(target, position);
            gfx.camSetPosition(position, false);
            Mat3 rotation;
            ents.rotation(target, rotation);
            gfx.camSetRotation(rotation);
        }
    }
    gfx.camUpdate();
}

// The listener hears from the camera: its matrix with the rotation negated.
void listenerFromCamera(Mat4 listener) {
    svcGraphics().cameraMatrix(listener);
    // Only the 3x3 part is negated. Row 3 holds the position, which listenerStep may replace with
    // the player's.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) listener[row][col] = -listener[row][col];
}

// Must run after cameraStep, since the listener starts from the camera's matrix. Base editing is
// tested before the editor and so wins when both are on; both modes cancel the camera shake and
// leave the listener at the camera.
void listenerStep() {
    FrameStepScope step(kFrameStepSound);
    const SoundServices& sound = svcSound();
    Mat4 listener;
    if (svcBases().editMode()) {
        g_cameraShake = 0.0f;
        listenerFromCamera(listener);
        sound.updateListener(listener);
        sound.applyEffectsVolume();
        svcBases().editDragUpdate();
        inpMouseCapture(g_canLook != 0);
    } else if (editorActive()) {
        g_cameraShake = 0.0f;
        // mainServeMenus holds the menus while the editor is active, so they are served here
        // instead, within the editor's own branch.
        mainServeEditorMenus();
        listenerFromCamera(listener);
        sound.updateListener(listener);
        svcDevTools().editUpdate();
    } else {
        listenerFromCamera(listener);
        // A cut-scene placed the camera; otherwise the listener stands at the player's head.
        Entity* player = svcMovement().player();
        if (!svcEntities().cutsceneRunning() && player) {
            svcEntities().position(player, listener[3]);
            // Index 1 is height: a camera height of 6 puts the listener 3 above the player's
            // position.
            listener[3][1] += svcMovement().cameraHeight() * 0.5f;
        }
        // While the register menu is up the listener keeps its last matrix, but the volume setting
        // still takes effect.
        if (!svcUi().registerMenuActive()) sound.updateListener(listener);
        sound.applyEffectsVolume();
        inpMouseCapture(g_canLook || g_camRotate);
    }
}

void drawStep() {
    if (idleWhileInactive()) {
        // Nothing is drawn while idle, so what the frame queued is cleared here rather than left
        // for later frames. The sleep gives up the processor for a moment.
        svcGraphics().resetRenderLists();
        renderQueueFlush();
        threadSleepMs(1);
        return;
    }
    svcGraphics().updateFrame();
}

// True when the menus must not be served this frame. editorHolds says whether an active editor is
// a reason: it is for the normal call, and not for the one the editor branch makes.
bool menusHeld(bool editorHolds) {
    if (svcShell().demoPlaying() || (editorHolds && editorActive()) || idleWhileInactive() ||
        g_frame.gameState == kGameStateDemo)
        return true;
    const UiServices& ui = svcUi();
    // Without a controlled entity only the register menu and the game view are held; other menus
    // are still served.
    return !svcEntities().controlled() && (ui.registerMenuActive() || ui.gameViewActive());
}

}  // namespace

void mainUpdateFrameTime() {
    ++g_frame.frameCount;
    g_frame.cpuTicks = uint32_t(timerCpuTicksScaled64());
    // TIMESTEP still has the previous frame's length here, because the limiter that sets it runs
    // near the end of engine_update.
    g_frame.gameTime += TIMESTEP;
    g_frame.renderClock += TIMESTEP;
    // Subtracting keeps the part beyond the limit, so the clock goes from 65536.5 to 0.5 without
    // losing time, and it stays small enough for a float to hold fractions.
    if (g_frame.renderClock > kRenderClockWrap) g_frame.renderClock -= kRenderClockWrap;
}

void mainServeMenus() {
    FrameStepScope step(kFrameStepInterface);
    if (!menusHeld(true)) svcUi().serveMenus();
}

void mainServeEditorMenus() {
    if (!menusHeld(false)) svcUi().serveMenus();
}

int mainFrameLimit() {
    return g_gameWindow.inactive && g_maxInactiveFps ? g_maxInactiveFps : g_maxFps;
}

ProcessPriority mainWantedPriority() {
    if (g_gameWindow.inactive) return ProcessPriority::BelowNormal;
    return g_priorityBoost ? ProcessPriority::AboveNormal : ProcessPriority::Normal;
}

// The database link and the connection-problem timer are served on every call, linked to a map or
// not. With a link, input is gathered before it is sent, and received traffic is taken in by check
// before netUpdate goes over the entities.
void engine_update_net() {
    const ConnectionServices& net = svcConnections();
    net.dbLinkTick();
    net.connProblemExpire();
    if (!net.mapLinkConnected() && !g_alwaysMobile) {
        // Input gathered before the link went down must not go out on the next one.
        net.clearSendInput();
        // A demo plays its map-server traffic through the same receive.
        if (g_frame.gameState == kGameStateDemo) net.check();
        return;
    }
    svcMovement().getInput();
    // "alwaysmobile" lets movement run without a link; the queued controls then have no server to
    // go to and are dropped each frame.
    if (g_alwaysMobile && !net.mapLinkConnected()) svcShell().controlQueueClear();
    if (net.inputDue()) net.sendInput();
    net.check();
    int entityCount = svcEntities().netUpdate();
    if (g_debugInfo) drawEntityTable(entityCount);
}

// The order matters: cameraStep comes before listenerStep, which reads the camera, and physics and
// entity updates come before drawStep, which shows their result. waitFps follows the drawing, so
// the limit covers the whole frame's work.
void engine_update() {
    mainUpdateFrameTime();
    inpUpdate();
    winPumpMessages();
    svcShell().bindCheckKeysReleased();
    engine_update_net();
    svcShell().demoCheckPlay();
    if (g_testDisplay) testDisplayDraw();
    mainServeMenus();
    svcTextures().processFinishedLoads();
    svcAnimation().processBackgroundLoads();
    svcFrontend().webBrowserIdle();
    svcGraphics().frameDebugText();
    svcGraphics().clearAtlasUse();
    desaturateUpdate();
    if (!editorActive()) cameraStep();
    svcEntities().clearDebugFlag();
    svcHud().showNeighborhoodName();
    if (g_missionControl) {
        const DevToolsServices& dev = svcDevTools();
        if (dev.routeServerRequested()) dev.routeServerRun();
        dev.routeRebuild();
    }
    listenerStep();
    svcShell().conProcess();
    const MovementServices& movement = svcMovement();
    // The simulation takes seconds: a TIMESTEP of 1.5 becomes 0.05. A frame of no length is
    // skipped.
    if (movement.physicsReady() && TIMESTEP > kPhysicsMinTimestep) movement.simulate(TIMESTEP / kTimestepsPerSecond);
    if (!editorActive() && g_searchVisible) svcDevTools().searchResults();
    svcGraphics().skyUpdate();
    svcTextures().updateLighting();
    {
        FrameStepScope step(kFrameStepEntities);
        svcEntities().clientUpdateAll();
    }
    svcShell().updateLights();
    drawStep();
    svcAnimation().sequencerFrameEnd((g_animDebug & 1) != 0);
    svcGraphics().waitFps(mainFrameLimit());
    if (svcConnections().takeMapserverRequest()) svcEntities().checkMapserverLink();
    svcAnimation().headshots();
    svcShell().popHelpCheck();
    // Lives to the end of the function, so the objective sound is counted under the sound step.
    FrameStepScope sound(kFrameStepSound);
    svcMissions().updateObjectiveSound();
}

// Work that belongs to the loop and not to a frame goes here: a caller that runs engine_update by
// itself gets no file changes, logout check or launcher tick.
void mainLoopFrame() {
    autoTimerTickBegin();
    applyPriority();
    noteFirstMap();
    ++g_frame.loopFrames;
    winSetGamma(g_gamma);
    if (svcShell().imageServerRunning()) svcGraphics().imageServerRun();
    engine_update();
    svcShell().demoRecordCamera();
    updateCrashStrings();
    processFileChanges();
    checkOddball();
    checkLogoutProgress();
    svcShell().launcherTick();
    if (VTRSteam_GetState()->active) VTRSteam_Tick();
    autoTimerTickEnd();
}

void game_mainLoop(int loadTimer) {
    recordGameProgress(nullptr, "game_mainLoop", kProgressDialogNone);
    g_loadTimer = loadTimer;
    for (;;) mainLoopFrame();
}

void setGameState(int state) {
    // Stored before the early returns, so the state changes even when there is no controlled
    // entity and the showcase is left as it was.
    g_frame.gameState = state;
    Entity* controlled = svcEntities().controlled();
    if (!controlled) return;
    const EntityServices& ents = svcEntities();
    const MovementServices& movement = svcMovement();
    const GraphicsServices& gfx = svcGraphics();
    // Undoes the showcase only if it was really set up, so setting the play state again does
    // nothing more.
    if (state == kGameStatePlay && g_frame.showcaseState == kShowcaseActive) {
        ents.showAll();
        movement.releaseCamEnt();
        Vec3 none = {};
        gfx.cameraOverride(false, none, 0.0f);
        g_frame.showcaseState = kShowcaseIdle;
    } else if (state == kGameStateShowcase) {
        Entity* showcase = movement.camEnt();
        if (!showcase) return;
        ents.hideAllBut(showcase);
        ents.keepMatrix(showcase, controlled);
        ents.setPosition(showcase, kShowcasePosition);
        // The turn is reset only on entry. Setting the state again while the showcase is active
        // keeps the present turn and just places the entity and camera afresh.
        if (g_frame.showcaseState != kShowcaseActive) movement.camEntTurn(0.0f);
        g_frame.showcaseState = kShowcaseActive;
        Vec3 camera;
        ents.position(showcase, camera);
        // With the starting offset the camera stands at about 20003.4, 20003.1, 20020.5.
        for (int i = 0; i < 3; ++i) camera[i] += g_showcaseCamera[i];
        gfx.cameraOverride(true, camera, kShowcaseFovDegrees);
    }
}

// Only stores the offset. A showcase already on screen keeps its camera until setGameState is
// called with the showcase state again.
void setShowcaseCameraOffset(const Vec3 offset) {
    for (int i = 0; i < 3; ++i) g_showcaseCamera[i] = offset[i];
}

void showcaseCameraOffset(Vec3 out) {
    for (int i = 0; i < 3; ++i) out[i] = g_showcaseCamera[i];
}

void quickLogin() {
    if (g_quickLogin <= 0 || g_editNpc) return;
    const EntityServices& ents = svcEntities();
    const ConnectionServices& net = svcConnections();
    // The setting counts from 1 and slots from 0, so 3 means slot 2; 0 or less has already
    // returned.
    int slot = g_quickLogin - 1;
    bool gaveUp = false;
    const char* name = svcFrontend().quickLoginConnect() ? net.characterSlotName(slot) : nullptr;
    if (name) {
        if (std::strcmp(name, kEmptySlotName) == 0) {
            ents.createRandomCharacter();
        } else if (!ents.choosePlayer(slot)) {
            threadSleepMs(kChooseRetryMs);
            // One more try after 30 ms. Only a second failure sets gaveUp, which skips both the
            // map connection and the waiting message.
            gaveUp = !ents.choosePlayer(slot);
        }
        if (!gaveUp) {
            // The database link is closed before the map server is joined, and the scene is
            // requested only if that succeeds.
            net.dbDisconnect();
            ents.initPlayerEntity();
            if (net.reconnectMapserver()) net.requestScene();
        }
    }
    if (!gaveUp) loadStartProgress("Waiting for mapserver update..");
}

void mainQuitRequest(bool abort) {
    svcConnections().quitRequest(abort);
}

void mainLoopInstall() {
    // Works on a copy of the table, so entries not set here keep their present functions, and
    // nothing changes until svcSetShell puts the copy back.
    ShellServices shell = svcShell();
    // Before the first frame every question about the client size goes to the desktop.
    shell.frameNumber = [] { return g_frame.frameCount > 0 ? g_frame.frameCount : -1; };
    shell.lastFrameSeconds = [] { return TIMESTEP / kTimestepsPerSecond; };
    shell.timestep = [] { return TIMESTEP; };
    shell.maxFps = [] { return g_maxFps; };
    shell.editorRunning = [] { return svcDevTools().editorActive() || g_startup.texWordEditor; };
    shell.mainLoop = &game_mainLoop;
    svcSetShell(shell);
}

// A setting added to this file needs a line here too, or the value one test leaves reaches the
// next.
void mainLoopReset() {
    TIMESTEP = 1.0f;
    g_frame = {};
    g_desaturate = {};
    std::memset(g_testValues, 0, sizeof g_testValues);
    std::memset(g_testVecs, 0, sizeof g_testVecs);
    g_maxFps = g_maxInactiveFps = g_priorityBoost = g_stopInactiveDisplay = g_testDisplay = 0;
    g_missionControl = g_searchVisible = g_animDebug = g_debugInfo = g_editNpc = 0;
    g_canLook = g_camRotate = g_alwaysMobile = g_noDebug = g_reloadSeqsRequested = 0;
    g_cameraShake = 0.0f;
    g_gamma = 1.0f;
    g_loadTimer = kTimerIdNone;
    setShowcaseCameraOffset(kShowcaseCameraOffset);
    windowResizeToggleReset();
}
