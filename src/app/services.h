// What the shell reaches in the subsystems above it, and in its own parts still to come. Each
// owner installs its table once at start-up (main thread); a member it leaves null, and every
// member before anything is installed, does nothing and answers the neutral value, so the
// window and the input layer run without them. Installing copies the table.
#pragma once

#include <cstdint>

struct PlatEvent;
struct KeyBindStore;

// Render thread and GL back end: the command queue the window talks to.
struct RenderQueueServices {
    bool (*exists)() = nullptr;
    // Queues a command (payload of size bytes, 0 or 4) and publishes it.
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
};

// Graphics frame and camera.
struct GraphicsServices {
    void (*resized)() = nullptr;              // the camera's resize hook
    void (*saveDefaultSettings)() = nullptr;  // the window could not be made
    void (*storeScreenSettings)(const ScreenSettings* settings) = nullptr;  // stored and applied
    bool (*offscreenRenderActive)() = nullptr;
    void (*clearConsoleWheel)() = nullptr;  // the console used the wheel this frame: forget it
    const AtlasPicture* (*atlasPicture)(const char* name) = nullptr;
    // The frame's 2-D debug text list: the text at (x, y) in colour rgba (red in the high
    // byte) and scale; character 1 draws a solid block.
    void (*debugTextAdd)(const char* text, int x, int y, uint32_t rgba, float scaleX,
                         float scaleY) = nullptr;
    int (*debugTextWidth)(const char* text) = nullptr;  // in the debug font at scale 1
    void (*warningLine)(const char* text) = nullptr;    // the on-screen warning log
    // A filled square above everything else, in screen pixels (colour ARGB).
    void (*drawSquare)(int x, int y, int width, int height, uint32_t argb) = nullptr;
};

// UI framework and shell.
struct UiServices {
    void (*windowsResized)(int newWidth, int newHeight, int oldWidth, int oldHeight) = nullptr;
    bool (*windowDragging)() = nullptr;  // a window is being dragged with the mouse
    bool (*gameViewActive)() = nullptr;  // the current menu is the game view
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
    int (*nextId)() = nullptr;  // the running id of the interface; unset: a counter of the shell
    // Keyboard focus by owner: taking it asks the current owner first (false: refused);
    // exclusive focus takes every key.
    bool (*takeFocus)(const void* owner, bool exclusive) = nullptr;
    void (*releaseFocus)(const void* owner) = nullptr;  // only when owner holds it
    bool (*holdsFocus)(const void* owner) = nullptr;
    void (*setCursor)(const char* texture, int hotX, int hotY) = nullptr;  // for this frame
};

// Front end: the user options, by id (unset: 1 for "EnableJoystick", else 0).
inline constexpr int kOptionMouseButtonReverse = 75;
inline constexpr int kOptionEnableJoystick = 82;
struct OptionServices {
    int (*get)(int id) = nullptr;
};

// Sound.
struct SoundServices {
    void (*freeAll)() = nullptr;
};

// Geometry and animation.
struct AnimationServices {
    void (*loadStateBits)() = nullptr;  // the sequencer's state bits, "seqstatebits.bin"
};

// Costumes and NPC definitions.
struct CostumeServices {
    // The costume difference build the "costume_build_diff" setting names; its result ends the
    // start as the exit code. The stand-in answers 0.
    int (*buildDiff)(const char* value) = nullptr;
};

// HUD and navigation.
struct HudServices {
    void (*loadMapDefs)() = nullptr;  // the map definitions, loaded by "-createbins" runs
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

// Entities.
struct EntityServices {
    bool (*playerExists)() = nullptr;
    bool (*cutsceneRunning)() = nullptr;
    int (*playerAccessLevel)() = nullptr;           // the player entity's; unset: 0
    KeyBindStore* (*playerKeyBinds)() = nullptr;    // the player's stored bindings, or null
    bool (*playerLights)(PlayerLightsInfo* out) = nullptr;  // false without a player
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
};

// The shell's own parts still to come: key bindings and the key-mapping page, the command
// parser, the frame loop, demos, the launcher pipe, Steam's tick and the keyboard lights.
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
    bool (*demoPlaying)() = nullptr;
    bool (*gameLoading)() = nullptr;
    float (*timestep)() = nullptr;  // the last frame in thirtieths of a second; unset: 0
    // The key-mapping page: refreshes its categories from the game profile and answers the
    // slot a new binding of the command takes (0 primary, 1 alternate).
    int (*keymapSlot)(const char* command) = nullptr;
    void (*keymapClearChanges)() = nullptr;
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
    void (*quitRequest)() = nullptr;   // the quit request of the map link
    void (*writeResume)() = nullptr;   // when auto-resume is armed
    void (*saveSettings)() = nullptr;  // graphics and client settings
    void (*disconnectMap)() = nullptr;
    void (*logoutAccount)() = nullptr;  // when the account link is up
    void (*logoutCharServer)() = nullptr;
    // True, with the record filled, while a map-server link is up.
    bool (*mapLinkCrashInfo)(MapLinkCrashInfo* out) = nullptr;
    void (*resumeInfoLoad)() = nullptr;  // the saved auto-resume login, at start-up
    bool (*mapLinkUp)() = nullptr;
    void (*sendCmdString)(const char* line) = nullptr;  // a console line for the map server
    void (*sendThird)(int firstPerson) = nullptr;
    void (*sendKeyBind)(const char* profile, int code, int modifier, int slot,
                        const char* command) = nullptr;
    void (*sendKeyBindReset)() = nullptr;
    const char* (*charServerAddress)() = nullptr;  // the one in use, dotted; unset: ""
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
void svcSetEntities(const EntityServices& table);
void svcSetShell(const ShellServices& table);
void svcSetConnections(const ConnectionServices& table);
void svcSetFonts(const FontServices& table);
void svcSetChat(const ChatServices& table);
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
const EntityServices& svcEntities();
const ShellServices& svcShell();
const ConnectionServices& svcConnections();
const FontServices& svcFonts();
const ChatServices& svcChat();
