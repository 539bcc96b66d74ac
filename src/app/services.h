// What the shell reaches in the subsystems above it, and in its own parts still to come. Each
// owner installs its table once at start-up (main thread); a member it leaves null, and every
// member before anything is installed, does nothing and answers the neutral value, so the
// window and the input layer run without them. Installing copies the table.
#pragma once

#include "app/gfxsettings.h"
#include "system/mathutil.h"

#include <cstdint>

struct PlatEvent;
struct ParseTableRow;
struct KeyBindStore;
// An entity of the entities subsystem; the shell only hands it back to that subsystem's hooks.
struct Entity;
struct NetLink;
struct Packet;
// A motion recording of the movement code, for the developers' viewer (entity/motionrecord.h).
struct MotionRecording;

// Render thread and GL back end: the command queue the window talks to.
struct RenderQueueServices {
    bool (*exists)() = nullptr;
    // Queues a command (a copy of size payload bytes) and publishes it.
    void (*send)(int command, const void* payload, int size) = nullptr;
    void (*flush)() = nullptr;  // returns once the render thread has run everything queued
    void (*wake)() = nullptr;   // wakes the render thread when it sleeps on an empty queue
    void (*processMessages)() =
        nullptr;  // runs what the render thread posted back to the main thread
    bool (*onRenderThread)() = nullptr;
    // Creates the queue (threaded while the render-thread mode is non-zero) and starts its
    // worker: start-up's step between its two progress records.
    void (*start)() = nullptr;
    // Hands a record (kRenderMsgError or kRenderMsgAlert, renderqueue.h) to the main thread
    // through the queue's return ring. The stand-in shows it at once.
    void (*postToMainThread)(int type, void* record) = nullptr;
};

// A texture's pixels as the cursor builder reads them. data holds an 8-byte header (width and
// height, 32-bit little-endian) and then width x height RGBA pixels, top row first; the other
// fields come from the texture's file header.
struct TextureRawPixels {
    const uint8_t* data;
    int size;
    int bitsPerPixel;
    int fileWidth, fileHeight;
};

// Renderer: models and textures.
struct TextureServices {
    // The texture of that name (the default texture for an unknown name; null only without a
    // renderer).
    void* (*find)(const char* name) = nullptr;
    // Holds the texture and loads it keeping its raw pixels; false when it has none.
    bool (*loadRaw)(void* texture, TextureRawPixels* out) = nullptr;
    void (*release)(void* texture) = nullptr;
    void (*freeAll)() = nullptr;          // frees the GL data of every texture
    void (*resetShadowMaps)() = nullptr;  // queues the shadow-map reset with zeroed values
    // The frame's steps of the renderer.
    void (*processFinishedLoads)() = nullptr;  // textures the loader thread finished
    void (*updateLighting)() = nullptr;        // the frame's ambient light and shadow maps
    void (*sendFrameSettings)() = nullptr;     // the frame's render settings and lighting state
    void (*clearScreen)() = nullptr;
    // The system description as comma-separated text, for the character server; unset: "".
    const char* (*sysSpecsCsv)() = nullptr;
    // Start-up's steps of the renderer.
    void (*sysSpecsRebuild)() = nullptr;   // the machine summary that crash reports carry
    void (*sysSpecsPrint)() = nullptr;
    void (*checkOldDriver)() = nullptr;    // the old-driver warning
    // The video driver's date (seconds since 2000) and version; 0 and "" while unknown.
    uint32_t (*driverDate)() = nullptr;
    const char* (*driverVersion)() = nullptr;
    // Queues the renderer's initialisation and the two render-thread settings.
    void (*rendererInit)() = nullptr;
    uint32_t (*featureFlags)() = nullptr;  // the render features in force
    const char* (*featuresText)(uint32_t flags) = nullptr;
    void (*startTexWordThread)() = nullptr;
    void (*setTexWordLocale)(int locale) = nullptr;
    void (*sendLightingState)() = nullptr;
    // Reads every texture header; false when they cannot be read (a broken installation). The
    // stand-in has none to read and answers true.
    bool (*loadHeaders)() = nullptr;
    void (*loadBuiltinTextures)() = nullptr;  // and the composite "font.tga" with its layers
    void (*texWordsEditor)() = nullptr;       // the text-on-texture editor's loop
};

// A picture of the interface atlas.
struct AtlasPicture {
    const char* name;  // the texture it comes from
    int width, height;
};

inline constexpr int kScreenKeepX = -0x7fff0000;

// What the display-mode code stores into the graphics settings.
struct ScreenSettings {
    int width, height, refresh;
    bool fullScreen;
    int x;  // the window's horizontal position, or kScreenKeepX
    int y = kScreenKeepX;  // its vertical position, or kScreenKeepX
};

// Graphics frame and camera.
struct GraphicsServices {
    void (*resized)() = nullptr;              // the camera's resize hook
    void (*saveDefaultSettings)() = nullptr;  // the window could not be made
    void (*storeScreenSettings)(const ScreenSettings* settings) = nullptr;  // stored and applied
    bool (*offscreenRenderActive)() = nullptr;
    void (*clearConsoleWheel)() = nullptr;  // each input update: the console's wheel flag is down
    void (*consoleUsedWheel)() = nullptr;   // the console scrolled with the wheel: the camera does not zoom
    const AtlasPicture* (*atlasPicture)(const char* name) = nullptr;
    // The frame's 2-D debug text list: the text at (x, y) in colour rgba (red in the high
    // byte) and scale; character 1 draws a solid block.
    void (*debugTextAdd)(const char* text, int x, int y, uint32_t rgba, float scaleX,
                         float scaleY) = nullptr;
    int (*debugTextWidth)(const char* text) = nullptr;  // in the debug font at scale 1
    void (*warningLine)(const char* text) = nullptr;    // the on-screen warning log
    // A filled square above everything else, in screen pixels (colour ARGB).
    void (*drawSquare)(int x, int y, int width, int height, uint32_t argb) = nullptr;

    // The frame's steps of the graphics frame, in the order the frame loop runs them.
    void (*imageServerRun)() = nullptr;
    void (*frameDebugText)() = nullptr;  // the renderer's debug text of the frame
    void (*clearAtlasUse)() = nullptr;   // the per-frame use flag of every texture atlas
    bool (*loadScreenShown)() = nullptr;  // a loading screen is up (the desaturation waits)
    bool (*detachedCamera)() = nullptr;
    // The entity the camera follows, when its reference still resolves; else null.
    Entity* (*cameraFollowed)() = nullptr;
    void (*clearCameraFollow)() = nullptr;
    void (*camSetPosition)(const Vec3 position, bool shake) = nullptr;
    void (*camSetRotation)(const Mat3 rotation) = nullptr;
    void (*camUpdate)() = nullptr;  // the camera's frame, then the view matrix from it
    // The camera matrix; the stand-in answers the identity at the origin.
    void (*cameraMatrix)(Mat4 out) = nullptr;
    // The showcase's camera: on, it stands at the position with the identity rotation and the
    // field of view in degrees; off, the camera is the game's again at its default field.
    void (*cameraOverride)(bool on, const Vec3 position, float fovDegrees) = nullptr;
    void (*skyUpdate)() = nullptr;  // sky and sun
    // Draws the frame: the 3-D scene, the 2-D layer, the end of the frame. The stand-in
    // clears the game window (idleframe.h).
    void (*updateFrame)() = nullptr;
    void (*resetRenderLists)() = nullptr;  // what an idle frame drops instead of drawing
    // Sleeps out the rest of 1/limit seconds (0: only yields) and times the frame (TIMESTEP).
    // The stand-in is the shell's own limiter (idleframe.h).
    void (*waitFps)(int limit) = nullptr;
    // Debug text at a character cell, in a colour (red in the high byte).
    void (*xyprint)(int column, int row, uint32_t rgba, const char* text) = nullptr;
    void (*setup2DScreen)() = nullptr;
    void (*setViewport3D)() = nullptr;
    void (*loadScreenStart)(const char* background) = nullptr;
    void (*drawLoadScreen)() = nullptr;
    // The graphics settings record. The stand-ins keep the screen of g_screen in it: the current
    // settings (the current window unless full-screen or maximized), this machine's defaults,
    // applying (the screen asked for, then the settings are saved); the version upgrade and the
    // safe-mode overrides change nothing.
    void (*getSavedSettings)(GfxSettings* out) = nullptr;
    void (*getDefaultSettings)(GfxSettings* out) = nullptr;
    void (*applySettings)(const GfxSettings* settings) = nullptr;
    void (*settingsUpgrade)(GfxSettings* settings) = nullptr;  // a version below 5 becomes 5
    void (*safeModeSettings)(GfxSettings* settings) = nullptr;
    void (*getSettings)(GfxSettings* out) = nullptr;  // the live settings; the stand-in: the screen
    void (*loadUpdate)(const char* text) = nullptr;  // a loading-screen update, no byte count
    void (*resetScene)() = nullptr;
    void (*setLoadingTip)(int tip) = nullptr;
};

// UI framework and shell.
struct UiServices {
    void (*windowsResized)(int newWidth, int newHeight, int oldWidth, int oldHeight) = nullptr;
    bool (*windowDragging)() = nullptr;  // a window is being dragged with the mouse
    bool (*gameViewActive)() = nullptr;  // the current menu is the game view
    bool (*registerMenuActive)() = nullptr;  // the current menu is the registration menu
    void (*serveMenus)() = nullptr;          // the current menu's frame
    bool (*usesUniformScale)() = nullptr;
    bool (*gameMenuSuppressed)() = nullptr;
    // Text in the colour (red in the high byte) with the layout flags of the player's text
    // setting.
    void (*printText)(float x, float y, float z, float scaleX, float scaleY, uint32_t rgba,
                      const char* text) = nullptr;
    // Start-up's steps of the interface.
    void (*setup2DText)() = nullptr;
    void (*fontsLoad)() = nullptr;
    void (*helpLoad)() = nullptr;
    void (*windowInitAll)() = nullptr;  // every window from the default table
};

// UI widgets.
struct WidgetServices {
    bool (*imeEvent)(const PlatEvent* event) =
        nullptr;  // offered every window event first; true: taken
    void (*freeCursorCaches)() = nullptr;
    bool (*mouseInputBlocked)() = nullptr;
    bool (*focusHeld)() = nullptr;  // an interface element holds keyboard focus
    bool (*focusTakesAllKeys)() = nullptr;
    void (*mouseReset)() = nullptr;  // drop the widgets' mouse state
    bool (*contextMenuOpen)() = nullptr;
    void (*dialogRemove)(const char* text) = nullptr;  // every queued box with that text
    int (*nextId)() = nullptr;  // the running id of the interface; unset: a counter of the shell
    // Keyboard focus by owner: taking it asks the current owner first (false: refused);
    // exclusive focus takes every key.
    bool (*takeFocus)(const void* owner, bool exclusive) = nullptr;
    void (*releaseFocus)(const void* owner) = nullptr;  // only when owner holds it
    bool (*holdsFocus)(const void* owner) = nullptr;
    void (*setCursor)(const char* texture, int hotX, int hotY) = nullptr;  // for this frame
    void (*dialogOk)(const char* text) = nullptr;  // queues an OK box showing the text
    // An interface control or window took the mouse this frame.
    bool (*mouseCaptured)() = nullptr;
    // The frame's left click, taken so that nothing after sees it; false when there was none.
    bool (*takeLeftClick)() = nullptr;
};

// Front end: the user options, by id (unset: 1 for "EnableJoystick", else 0; as floats 1.0 for
// "MouseSpeed", 3.0 for "SpeedTurn", else the integer value).
inline constexpr int kOptionMouseSpeed = 1;      // float
inline constexpr int kOptionSpeedTurn = 2;       // float, degrees per tick
inline constexpr int kOptionMouseInvert = 3;
inline constexpr int kOptionMousePitchSetting = 69;  // 0 free, 1 spring, 2 fixed
inline constexpr int kOptionMouseButtonReverse = 75;
inline constexpr int kOptionEnableJoystick = 82;
inline constexpr int kOptionDisableMouseScroll = 77;
inline constexpr int kOptionMouseScrollSpeed = 81;   // float, pixels a wheel notch
struct OptionServices {
    int (*get)(int id) = nullptr;
    void (*setUnsaved)(int id, int value) = nullptr;  // neither saved nor sent to the server
    float (*getf)(int id) = nullptr;
};

// Sound.
struct SoundServices {
    void (*freeAll)() = nullptr;
    void (*init)() = nullptr;
    bool (*takeReloadRequest)() = nullptr;  // a sound reload was asked for (answers once)
    void (*updateListener)(const Mat4 listener) = nullptr;
    void (*applyEffectsVolume)() = nullptr;  // category 0 from the "fxSoundVolume" setting
    // The saved settings' switches the sound system reads.
    void (*applySwitches)(int forceSoftwareAudio, int enable3DSound) = nullptr;
    void (*reloadData)() = nullptr;  // the sound data again: more archives were read
};

// Geometry and animation.
struct AnimationServices {
    void (*loadStateBits)() = nullptr;  // the sequencer's state bits, "seqstatebits.bin"
    void (*processBackgroundLoads)() = nullptr;  // geometry the loader thread finished
    // The geometry, trick and level-of-detail reloads that file changes asked for.
    void (*processReloads)() = nullptr;
    // The frame's end for the sequencers: the random-number update flag is cleared, and the
    // animation debug counters run when asked.
    void (*sequencerFrameEnd)(bool debugCounters) = nullptr;
    void (*headshots)() = nullptr;  // the head-shot pictures requested
    // Start-up's steps of geometry and animation.
    void (*startLoaderThread)() = nullptr;
    void (*loadTricks)() = nullptr;
    void (*loadLodInfos)() = nullptr;
    void (*loadGraphicsTrees)() = nullptr;
    void (*loadSequencers)() = nullptr;
    void (*preloadPlayerAnimations)() = nullptr;  // the sequencer "player.txt"
    // The launcher's data of that stage (2 to 4) arrived: the tricks that waited for its
    // textures are made, and the geometry name cache is cleared.
    void (*stagedTricksLoad)(int stage) = nullptr;
    void (*clearGeoNameCache)() = nullptr;
};

// Costumes and NPC definitions.
struct CostumeServices {
    // The costume difference build the "costume_build_diff" setting names; its result ends the
    // start as the exit code. The stand-in answers 0.
    int (*buildDiff)(const char* value) = nullptr;
    void (*loadMenus)() = nullptr;          // the costume menus
    void (*loadGeometryLinks)() = nullptr;  // costume-to-geometry links
    void (*loadSets)() = nullptr;           // costume sets
};

// HUD and navigation.
struct HudServices {
    void (*loadMapDefs)() = nullptr;  // the map definitions, loaded by "-createbins" runs
    void (*showNeighborhoodName)() = nullptr;  // per frame
    // The low-health heartbeat for a hit-point ratio: 0..1, beating faster as health drops.
    float (*lowHealthHeartbeat)(float ratio) = nullptr;
};

// What the keyboard lights show of the player.
struct PlayerLightsInfo {
    int sideClass;      // 0, 3, 6: one side; 1, 2: the other
    bool sideFlag;
    int subSide;
    bool hasCharacter;  // hit points below are valid
    float hitPoints, maxHitPoints;
};

// Live entities by kind, live and fading out, for the developers' entity table.
enum EntityCountKind { kEntCountPlayers, kEntCountCritters, kEntCountNpcs, kEntCountCars,
                       kEntCountDoors, kEntCountKinds };
struct EntityCounts {
    int live[kEntCountKinds];
    int fading[kEntCountKinds];
};

// The logout the map server answered a quit with, on the controlled entity.
struct LogoutWait {
    int timer;  // thirtieths of a second left; 0: no logout under way
    int kind;   // 0 the desktop, 2 the character list, any other the login screen
    uint32_t disconnectAt;  // server seconds since 2000 the map server disconnects at; 0: none
};

// The player's part of the launcher's staged-data report.
struct LauncherPlayerIds {
    int dbId;
    uint32_t uniqueId;
    int stage;  // the 3-bit stage field of the player record
};

// Entities.
struct EntityServices {
    bool (*playerExists)() = nullptr;
    bool (*cutsceneRunning)() = nullptr;
    int (*playerAccessLevel)() = nullptr;           // the player entity's; unset: 0
    KeyBindStore* (*playerKeyBinds)() = nullptr;    // the player's stored bindings, or null
    bool (*playerLights)(PlayerLightsInfo* out) = nullptr;  // false without a player

    // The override entity, else the player, else the alternate entity; null for none.
    Entity* (*controlled)() = nullptr;
    bool (*scriptedCamera)(Entity* entity) = nullptr;  // its player record holds one
    void (*position)(Entity* entity, Vec3 out) = nullptr;
    void (*rotation)(Entity* entity, Mat3 out) = nullptr;
    const char* (*name)(Entity* entity) = nullptr;
    void (*clearDebugFlag)() = nullptr;   // the per-frame entity-debug flag
    void (*clientUpdateAll)() = nullptr;  // every entity's client work of the frame
    int (*netUpdate)() = nullptr;         // network upkeep after the receive; the entity count
    void (*countKinds)(EntityCounts* out) = nullptr;
    // Connects to the map server the client was sent to; false (after queueing the
    // "NoMapserverConn" box and resetting the login screen) when it failed.
    bool (*checkMapserverLink)() = nullptr;
    void (*doorAnimUpdate)() = nullptr;
    void (*startGame)() = nullptr;  // the end of loading, once the first map is up
    void (*reloadSequencers)() = nullptr;
    // False without a controlled entity.
    bool (*logoutWait)(LogoutWait* out) = nullptr;
    void (*setLogoutTimer)(int timer) = nullptr;
    // The leaving-mission countdown in seconds, drawn this frame in place of the logout text;
    // below 0 there is none.
    void (*leavingMissionCountdown)(int seconds) = nullptr;
    // The player entity's quit target (its logout mode); 0, the desktop, without one.
    int (*quitTarget)() = nullptr;
    // Sets the player entity's quit target; nothing without a player entity.
    void (*setQuitTarget)(int target) = nullptr;
    // The player's look shown alone.
    void (*showAll)() = nullptr;                  // clears the hidden bits of every slot
    void (*hideAllBut)(Entity* shown) = nullptr;  // all live ones not kept visible; shows it
    void (*keepMatrix)(Entity* showcase, Entity* from) = nullptr;  // into its saved matrix
    void (*setPosition)(Entity* entity, const Vec3 position) = nullptr;
    // The quick login's character.
    void (*createRandomCharacter)() = nullptr;
    bool (*choosePlayer)(int slot) = nullptr;
    void (*initPlayerEntity)() = nullptr;
    // Start-up's steps of the entities: the data folders of definitions, menus and player
    // animations cached, the client game data.
    void (*cacheFolders)() = nullptr;
    void (*loadClientGameData)() = nullptr;
    // The player entity's ids and launcher stage; false without a player entity that has a
    // player record. Setting does nothing without one.
    bool (*playerLauncherStage)(LauncherPlayerIds* out) = nullptr;
    void (*setPlayerLauncherStage)(int stage) = nullptr;
};

// Fonts and rich text.
struct FontServices {
    // Appends text to the EString *out with repeated blanks and markup characters encoded, so
    // that a command text keeps them. Unset: appended as it is.
    void (*encodeSpaces)(char** out, const char* text) = nullptr;
    void (*clearSizeCache)() = nullptr;  // frees the cached string sizes (128 entries anew)
    void (*setTestMode)(int value) = nullptr;
    void (*setDebugBoxes)(int value) = nullptr;  // the rich-text renderer's debug boxes
};

// Chat and social.
struct ChatServices {
    // A system line in the chat windows of that chat type (3 information, 15 notices, 16 the
    // console's lines while it is closed).
    void (*systemMessage)(const char* text, int chatType) = nullptr;
    void (*initWindows)() = nullptr;  // the chat windows
    void (*profanityLoad)() = nullptr;
    void (*titlesLoad)() = nullptr;
};

// Player movement and physics.
struct MovementServices {
    Entity* (*entForInput)() = nullptr;  // whose input is sent; null while control is suspended
    void (*getInput)() = nullptr;        // the frame's controls become queued control commands
    Entity* (*camEnt)() = nullptr;       // the showcase entity, made on first use
    void (*camEntTurn)(float yaw) = nullptr;
    void (*releaseCamEnt)() = nullptr;   // frees it; the next camEnt makes a new one
    float (*cameraHeight)() = nullptr;   // of the controlled entity
    Entity* (*player)() = nullptr;
    int (*controlStateCount)() = nullptr;  // control states queued for the server
    bool (*physicsReady)() = nullptr;      // the library, its scene and its world are there
    void (*simulate)(float seconds) = nullptr;
    // The motion recordings, for the physics recording viewer: copied into out (at most max;
    // their count), all freed, and whether recording is on.
    int (*motionRecordings)(MotionRecording* out, int max) = nullptr;
    void (*motionRecordingsClear)() = nullptr;
    bool (*motionRecording)() = nullptr;
};

// World model and collision: start-up's steps.
struct WorldServices {
    void (*allocCollisionScratch)() = nullptr;  // the collision grid's scratch tables
    void (*groupInfoInit)() = nullptr;          // world group information
    void (*loadLibraryIndex)() = nullptr;       // the object-library index
    void (*loadObjectLibraries)() = nullptr;
};

// Characters, attributes and powers: start-up's steps.
struct CharacterServices {
    void (*registerRequiresOperators)() = nullptr;
    void (*registerCombatOperators)() = nullptr;
    void (*loadDefs)() = nullptr;  // the character definitions: powers, classes, origins
    void (*loadPowerCustomization)() = nullptr;
};

// Inventory, enhancements and economy: start-up's steps.
struct EconomyServices {
    void (*loadStores)() = nullptr;
    void (*clearStoreCache)() = nullptr;  // the 80-byte store cache
    void (*setItemDataLoaded)() = nullptr;
    void (*loadSalvageCards)() = nullptr;
    void (*auctionInitCatalog)() = nullptr;
};

// Character creation and costume editor: start-up's steps.
struct CharCreateServices {
    void (*defaultBodyCfgLoad)() = nullptr;  // the default body configuration
    void (*menuAnimationsLoad)() = nullptr;
    void (*setSkinColors)() = nullptr;  // the interface colour scheme of the product variant
};

// Effects and cloth.
struct FxServices {
    void (*reload)() = nullptr;  // the effects again, with the entity sequencers
    void (*initHandles)() = nullptr;       // the effect handle table
    void (*engineInitialize)() = nullptr;  // particle systems and the effect engine
    void (*loadClothInfo)() = nullptr;     // cloth wind and collision information
    void (*preloadParticles)() = nullptr;
    void (*preloadGeometry)() = nullptr;
};

// Front end: login, character select and options.
inline constexpr int kSavedPasswordSize = 32;
struct FrontendServices {
    void (*quitToLogin)() = nullptr;
    void (*loginToCharacterList)() = nullptr;  // the login screen, logged in again
    // The login screen's enciphered password field (kSavedPasswordSize bytes), or null.
    uint8_t* (*savedPassword)() = nullptr;
    // Logs in with the saved name and password and connects to the chosen game server.
    bool (*quickLoginConnect)() = nullptr;
    bool (*webBrowserBusy)() = nullptr;  // the embedded browser is loading or busy
    // Once a frame: the web engine's own work (a data fetch) while no page is shown.
    void (*webBrowserIdle)() = nullptr;
};

// Missions, contacts and story arcs.
struct MissionServices {
    void (*updateObjectiveSound)() = nullptr;
    void (*missionMapLoad)() = nullptr;
    void (*pnpcLoadDefs)() = nullptr;          // persistent NPCs
    void (*loadPlayerCreatedData)() = nullptr;  // the story-arc editor's definitions
};

// Arena, bases, raids and auction.
struct BaseServices {
    bool (*editMode)() = nullptr;  // the base editor is on
    void (*editDragUpdate)() = nullptr;
};

// Developer tools.
struct DevToolsServices {
    bool (*editorActive)() = nullptr;  // the world editor
    void (*editUpdate)() = nullptr;
    void (*searchResults)() = nullptr;
    bool (*routeServerRequested)() = nullptr;
    void (*routeServerRun)() = nullptr;
    void (*routeRebuild)() = nullptr;
    // The map server's debug data: the tracker the ray (collision flags 192) hits, when its
    // parent's definition has flag 0x4000, is shown in the layer list with its group in the
    // colour (24 bits); and a recorded path search read from the packet.
    void (*markTrackerAt)(const Vec3 start, const Vec3 end, uint32_t rgb) = nullptr;
    void (*aStarRecordingReceive)(Packet* packet) = nullptr;
};

// What the window, the input layer and the frame loop reach in the shell's other parts. Start-up
// installs the key bindings, the command parser, the console and the keyboard lights
// (cmdGameInstallShellServices) and Steam and the loading flag (clientMain); the frame loop's
// answers come from mainLoopInstall. The key-mapping page, demos, pop-up help, the launcher
// pipe and the control commands install theirs when they exist.
struct ShellServices {
    // The key-binding stack gets a press or release, with the mouse position.
    void (*bindKey)(int code, bool down, uint32_t time, int x, int y) = nullptr;
    // The code is bound to "gamereturn" or "windowcloseextra" in an active profile.
    bool (*boundToGameReturn)(int code) = nullptr;
    bool (*keyCaptureRunning)() = nullptr;
    // Runs a console command line with the mouse position; non-zero when it was handled. The
    // stand-in runs nothing and answers 1.
    int (*runCommand)(const char* text, int x, int y) = nullptr;
    int (*frameNumber)() = nullptr;  // the frame counter; -1 without a frame loop
    float (*lastFrameSeconds)() = nullptr;
    int (*maxFps)() = nullptr;
    bool (*editorRunning)() = nullptr;  // the world editor or the texture-words editor
    void (*stopDemo)() = nullptr;       // recording or playback
    bool (*steamActive)() = nullptr;
    void (*steamShutdown)() = nullptr;  // cancels a held ticket, then shuts Steam down
    void (*releaseLights)() = nullptr;
    void (*startLights)() = nullptr;         // the keyboard lights at start-up
    void (*startLauncherPipe)() = nullptr;   // "-lwc"
    bool (*imageServerRunning)() = nullptr;  // the console's image-server mode
    // The frame loop, given the load timer; it ends the process itself. The stand-in returns
    // at once, and start-up then ends.
    void (*mainLoop)(int loadTimer) = nullptr;
    // Frame steps of the parts still to come.
    void (*bindCheckKeysReleased)() = nullptr;
    bool (*demoPlaying)() = nullptr;
    bool (*gameLoading)() = nullptr;
    float (*timestep)() = nullptr;  // the last frame in thirtieths of a second; unset: 0
    // The key-mapping page: refreshes its categories from the game profile and answers the
    // slot a new binding of the command takes (0 primary, 1 alternate).
    int (*keymapSlot)(const char* command) = nullptr;
    void (*keymapClearChanges)() = nullptr;
    void (*demoCheckPlay)() = nullptr;
    void (*demoRecordCamera)() = nullptr;
    void (*conProcess)() = nullptr;  // the console window's frame
    void (*updateLights)() = nullptr;
    void (*popHelpCheck)() = nullptr;
    void (*launcherTick)() = nullptr;        // the launcher pipe
    void (*controlQueueClear)() = nullptr;   // drops the queued control-state changes
    // When "demoplay" named a demo, its playback loop, which never returns; else (and unset)
    // returns at once.
    void (*demoPlayLoop)() = nullptr;
    void (*loadCommandCategories)() = nullptr;  // the key-mapping page's command categories
};

// What a crash report says about the map-server link.
struct MapLinkCrashInfo {
    char map[128];
    uint32_t serverIp;
    int serverPort;
    uint32_t clientIp;
};

// Server connections and game protocol.
struct ConnectionServices {
    // The quit request: sent over the map link when it is up. The stand-in is what a client
    // without a link does: the login screen when the player entity's quit target asks for it,
    // else the exit routine.
    void (*quitRequest)(bool abort) = nullptr;
    void (*writeResume)() = nullptr;   // when auto-resume is armed
    void (*saveSettings)() = nullptr;  // graphics and client settings
    void (*disconnectMap)() = nullptr;
    void (*logoutAccount)() = nullptr;  // when the account link is up
    void (*logoutCharServer)() = nullptr;
    // True, with the record filled, while a map-server link is up.
    bool (*mapLinkCrashInfo)(MapLinkCrashInfo* out) = nullptr;
    void (*resumeInfoLoad)() = nullptr;  // the saved auto-resume login, at start-up

    // The frame's network step.
    void (*dbLinkTick)() = nullptr;          // the character-server link's upkeep
    void (*connProblemExpire)() = nullptr;   // the connection-problem indicator, once expired
    bool (*mapLinkConnected)() = nullptr;
    void (*clearSendInput)() = nullptr;      // the request to send input
    bool (*inputDue)() = nullptr;
    void (*sendInput)() = nullptr;
    void (*check)() = nullptr;  // receives and dispatches what the map server sent
    // A connection to a new map server is pending: answers true once and clears the request.
    bool (*takeMapserverRequest)() = nullptr;
    bool (*mapLoading)() = nullptr;
    const char* (*charServerAddress)() = nullptr;  // null before one is known
    void (*sendCmdString)(const char* line) = nullptr;  // a console line for the map server
    void (*sendThird)(int firstPerson) = nullptr;
    void (*sendKeyBind)(const char* profile, int code, int modifier, int slot,
                        const char* command) = nullptr;
    void (*sendKeyBindReset)() = nullptr;
    // The quick login's steps on the character and map links.
    const char* (*characterSlotName)(int slot) = nullptr;  // null when the list lacks it
    void (*dbDisconnect)() = nullptr;
    bool (*reconnectMapserver)() = nullptr;  // with the stored cookie
    void (*requestScene)() = nullptr;
    // Overlays the saved settings on the record of this machine's defaults and clamps them;
    // the stand-in leaves the defaults as they are. Answers 1.
    int (*gameSettingsLoad)(GfxSettings* defaults) = nullptr;
    // Start-up's steps of the links: the pending map-server packet freed and a new client input
    // packet made; the chat-server handler table; the loading counter cleared and the map link's
    // state made ready.
    void (*newInputPacket)() = nullptr;
    void (*chatClientInit)() = nullptr;
    void (*prepareMapLink)() = nullptr;
    // The connection-problem indicator of the map link has an expiry time set.
    bool (*connProblemPending)() = nullptr;
    NetLink* (*mapLink)() = nullptr;  // the map-server link (null: none to send on)
};

// ---- Demos ----
// What demo recording and playback reach above the shell. Demo time counts 1/3000 second.

inline constexpr int kDemoScales = 30;

// A look as a demo holds it: the entity type's sequencer alone, an NPC definition with a
// costume number, or a full appearance with its parts. Colours carry alpha in the high byte.
// The texts belong to whoever filled the record and stay valid until its next call.
enum DemoLookKind : int { kDemoLookNone = 0, kDemoLookSequencer = 1, kDemoLookNpc = 2, kDemoLookCostume = 3 };
struct DemoCostumePart {
    const char* geometry;
    const char* texture1;
    const char* texture2;
    const char* effect;  // null or "none": the part has no effect
    uint32_t colors[4];
};
struct DemoLook {
    int kind;
    const char* sequencer;  // kDemoLookSequencer
    int npcIndex;           // kDemoLookNpc: the definition's index (-1 unknown) and its name
    const char* npcName;
    int costumeNumber;
    int bodyType;  // kDemoLookCostume
    uint32_t skinColor;
    float scales[kDemoScales];
    const DemoCostumePart* parts;
    int partCount;
};
// What the recorder writes of an entity's appearance.
struct DemoEntityLook {
    DemoLook look;
    const char* dynLib;  // the dynamic geometry library's name, or null
    float translucency;  // 1 when opaque
};

// An effect event in the form of the entity's network effect records, so that playback hands
// a recorded one back as it came.
enum DemoFxKind : int { kDemoFxNone = 0, kDemoFxOneShot = 1, kDemoFxMaintained = 2, kDemoFxDestroy = 3 };
enum DemoFxPlaceKind : int { kDemoFxPlaceNone = 0, kDemoFxPlacePosition = 1, kDemoFxPlaceEntity = 2 };
struct DemoFxPlace {
    int kind;
    Vec3 position;
    int entity;  // a server id
    int bone;
};
struct DemoFxEvent {
    int kind;
    int id;          // the effect instance
    int definition;  // 1-based index of the effect definition; 0 unknown
    int value;       // the further value the entity update delivered
    float scale;
    int scaleNumber;  // 0..15
    int debris;
    int tint[2];
    bool tinted;
    DemoFxPlace origin, target;
};

struct DemoRagdoll {
    int boneCount;
    const uint32_t* values;  // boneCount x 3
    int first, second;       // the two numbers recorded with it
    int firstDelta;          // first less the previous ragdoll's first (or less second)
};

// A client entity made for a demo subject.
struct DemoEntitySetup {
    int serverId;
    bool playerKind;  // a player (else a critter): the look has parts, or it is the demo's player
    bool demoPlayer;  // becomes the player entity
    const char* name;  // at most 127 characters are kept
};

// What a performance run's results header says of the machine and the graphics settings.
// Shadow modes count from 0 (none, stencil, shadow maps), cube-map modes from 0 (none, low,
// medium, high, ultra).
struct DemoSystemFacts {
    int cpuCount;     // hyper-threading halved
    double cpuMhz;    // 0: unknown
    char cpuName[128];
    uint32_t memoryMb;  // 0: unknown
    char videoCard[256];  // empty: unidentified
    int mipLevel;
    int shadowMode;
    int cubemapMode;
    int physicsQuality;
    float worldDetail, entityDetail;
    int maxParticles;
    float particleFill;
    char renderFeatures[512];
};

// Installed member by member by their owners (copy svcDemo(), set the members, svcSetDemo):
// the entities with the characters, costumes, sequencers and effects they carry; movement;
// effects; the map-server handlers of the protocol; chat; the world; the graphics frame; the
// renderer; the interface; the options; the bases.
struct DemoServices {
    // Entities: what the recorder reads.
    int (*serverId)(Entity* entity) = nullptr;  // 0 without one
    // Every live entity.
    void (*forEachEntity)(void (*visit)(Entity* entity, void* context), void* context) = nullptr;
    bool (*look)(Entity* entity, DemoEntityLook* out) = nullptr;  // false: nothing to write
    // The current move when its sequencer knows it.
    bool (*currentMove)(Entity* entity, const char** name, int* number) = nullptr;
    // The name of the move at the index of its sequencer's list; null outside it.
    const char* (*moveName)(Entity* entity, int index) = nullptr;
    void (*forEachActiveFx)(Entity* entity, void (*visit)(const DemoFxEvent* event, void* context),
                            void* context) = nullptr;
    bool (*hitPoints)(Entity* entity, float* hitPoints, float* maxHitPoints) = nullptr;  // false: no character
    // The client's absolute time in demo units.
    uint32_t (*absTime)() = nullptr;
    void (*setAbsTime)(uint32_t time) = nullptr;
    // Entities: what playback does. The stand-in creates none.
    Entity* (*create)(const DemoEntitySetup* setup) = nullptr;
    // Frees it; when it is the player entity, there is none after.
    void (*release)(Entity* entity) = nullptr;
    void (*place)(Entity* entity, const Vec3 position, const Vec3 pyr) = nullptr;
    // False: a full look on an entity without an appearance of its own that holds parts.
    bool (*applyLook)(Entity* entity, const DemoLook* look) = nullptr;
    void (*setDynLib)(Entity* entity, const char* name) = nullptr;
    // A value below 0 leaves that one as it is.
    void (*setHitPoints)(Entity* entity, float hitPoints, float maxHitPoints) = nullptr;
    // The move of that name restarted (the first one when its sequencer has none such); a
    // number of -1 leaves the move number alone.
    void (*restartMove)(Entity* entity, const char* name, int number) = nullptr;
    // The effect is among its active network effects or its pending ones.
    bool (*hasFx)(Entity* entity, int id) = nullptr;
    void (*addPendingFx)(Entity* entity, const DemoFxEvent* event) = nullptr;
    void (*ragdollStart)(Entity* entity, const DemoRagdoll* ragdoll, int elapsed) = nullptr;
    void (*setHidden)(Entity* entity, bool hidden) = nullptr;
    Entity* (*pickUnderMouse)(float distance) = nullptr;
    void (*setDebugCameraEntity)(Entity* entity) = nullptr;  // null: none
    int (*npcFind)(const char* name) = nullptr;  // the definition's index; -1 unknown
    // Player movement.
    bool (*predicting)() = nullptr;  // the control setting "predict"
    void (*setPredicting)(bool on) = nullptr;
    // The controlled entity's prediction lead in demo units (truncated).
    int (*predictionLead)() = nullptr;
    bool (*noRagdoll)() = nullptr;     // the control setting "no_ragdoll"
    float (*speedScale)() = nullptr;   // the control setting "speed_scale"; unset: 1
    // A damage number over the entity, with the entity the event names.
    void (*floatDamage)(Entity* entity, Entity* named, float amount, const char* text) = nullptr;
    // Effects.
    const char* (*fxName)(int definition) = nullptr;  // null for 0 or an index beyond the list
    int (*fxFind)(const char* name) = nullptr;         // 0 unknown
    // The map-server handlers (server connections and game protocol).
    void (*floaterShow)(Entity* entity, int kind, const char* text) = nullptr;
    // Chat.
    void (*chatEntityMessage)(const char* text, int channel, int entityId) = nullptr;
    // World model.
    const char* (*mapName)() = nullptr;
    void (*loadMap)(const char* name) = nullptr;
    void (*loadScene)(const char* name) = nullptr;  // nothing when it is the current scene
    void (*buildDynList)() = nullptr;
    int (*dynGroupCount)() = nullptr;
    void (*dynGroup)(int index, int* health, int* flag) = nullptr;  // 7-bit health, flag bit
    void (*setDynGroup)(int index, int health, int flag) = nullptr;
    // Graphics frame and camera.
    float (*timeOfDay)() = nullptr;
    void (*setTimeOfDay)(float time) = nullptr;
    void (*setSky)(int sky1, int sky2, float fade) = nullptr;
    void (*cameraOverride)(bool on) = nullptr;  // the camera follows what playback sets
    void (*setCameraTarget)(const Mat4 target) = nullptr;  // what camSetPosition sets in play
    bool (*cutSceneCamera)() = nullptr;  // a cut-scene camera placed the camera this frame
    void (*addLoading)(int delta) = nullptr;  // the loading counter
    void (*resetLoadProgress)() = nullptr;
    void (*preloadTextures)() = nullptr;  // those around the camera
    // A numbered picture of the frame under the name (TGA or JPEG).
    void (*screenshot)(const char* name, bool tga) = nullptr;
    // The renderer; the stand-in of systemFacts answers what the system services know.
    void (*wakeTextureLoader)() = nullptr;
    void (*flushTextureLoads)() = nullptr;
    void (*systemFacts)(DemoSystemFacts* out) = nullptr;
    // Geometry and animation.
    void (*waitForGeometry)() = nullptr;
    // UI framework: the game view becomes the current menu.
    void (*showGameMenu)() = nullptr;
    // Front end: the mouse speed option; unset: 1.
    float (*mouseSpeed)() = nullptr;
    // Bases: the loaded base and its parse table (null without one); a record cleared for
    // reading one in, and its set-up once read (false when it failed).
    const ParseTableRow* (*baseTable)() = nullptr;
    const void* (*baseRecord)() = nullptr;
    int (*baseNumber)() = nullptr;
    void* (*baseForRead)() = nullptr;
    bool (*baseSetUp)() = nullptr;
};

void svcSetRenderQueue(const RenderQueueServices& table);
void svcSetTextures(const TextureServices& table);
void svcSetGraphics(const GraphicsServices& table);
void svcSetUi(const UiServices& table);
void svcSetWidgets(const WidgetServices& table);
void svcSetOptions(const OptionServices& table);
void svcSetSound(const SoundServices& table);
void svcSetAnimation(const AnimationServices& table);
void svcSetCostumes(const CostumeServices& table);
void svcSetHud(const HudServices& table);
void svcSetFonts(const FontServices& table);
void svcSetChat(const ChatServices& table);
void svcSetEntities(const EntityServices& table);
void svcSetMovement(const MovementServices& table);
void svcSetWorld(const WorldServices& table);
void svcSetCharacters(const CharacterServices& table);
void svcSetEconomy(const EconomyServices& table);
void svcSetCharCreate(const CharCreateServices& table);
void svcSetFx(const FxServices& table);
void svcSetFrontend(const FrontendServices& table);
void svcSetMissions(const MissionServices& table);
void svcSetBases(const BaseServices& table);
void svcSetDevTools(const DevToolsServices& table);
void svcSetShell(const ShellServices& table);
void svcSetConnections(const ConnectionServices& table);
void svcSetDemo(const DemoServices& table);
// Every table back to its stand-in.
void svcResetAll();

const RenderQueueServices& svcRenderQueue();
const TextureServices& svcTextures();
const GraphicsServices& svcGraphics();
const UiServices& svcUi();
const WidgetServices& svcWidgets();
const OptionServices& svcOptions();
const SoundServices& svcSound();
const AnimationServices& svcAnimation();
const CostumeServices& svcCostumes();
const HudServices& svcHud();
const FontServices& svcFonts();
const ChatServices& svcChat();
const EntityServices& svcEntities();
const MovementServices& svcMovement();
const WorldServices& svcWorld();
const CharacterServices& svcCharacters();
const EconomyServices& svcEconomy();
const CharCreateServices& svcCharCreate();
const FxServices& svcFx();
const FrontendServices& svcFrontend();
const MissionServices& svcMissions();
const BaseServices& svcBases();
const DevToolsServices& svcDevTools();
const ShellServices& svcShell();
const ConnectionServices& svcConnections();
const DemoServices& svcDemo();
