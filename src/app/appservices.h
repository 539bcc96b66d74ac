// What start-up and the message boxes reach in the subsystems above the shell, and in the
// shell's own parts still to come. Each owner installs its table once at start-up, on the main
// thread; installing copies the table. A member left null, and every member before anything is
// installed, does nothing and answers the neutral value noted beside it, so the client still
// starts without them.
#pragma once

#include <cstdint>

// Render thread and GL back end.
struct RenderThreadServices {
    // Creates the render queue (threaded while the render-thread mode is non-zero) and starts
    // its worker.
    void (*start)();
    bool (*onRenderThread)();   // unset: false
    // Hands a record to the main thread through the queue's return ring; the main thread's
    // handler shows it with winMsgShowPosted. Unset: the record is shown at once.
    void (*postToMainThread)(int type, void* record);
};

// Geometry and animation.
struct AnimationServices {
    void (*loadStateBits)();   // the sequencer's state bits, "seqstatebits.bin"
};

// Costumes and NPC definitions.
struct CostumeServices {
    // The costume difference build named by the "costume_build_diff" setting; its result is
    // the process exit code. Unset: 0.
    int (*buildDiff)(const char* value);
};

// HUD and navigation.
struct HudServices {
    void (*loadMapDefs)();   // the map definitions, loaded by "-createbins" runs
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
    // True, with the record filled, while a map-server link is up. Unset: false.
    bool (*mapLinkCrashInfo)(MapLinkCrashInfo* out);
    void (*resumeInfoLoad)();   // the saved auto-resume login
};

// Results of the installed-file check.
inline constexpr int kVerifyPassed = 0;
inline constexpr int kVerifyFailed = 1;
inline constexpr int kVerifyCancelled = 2;

// The shell's own parts still to come: the window, the input layer, command dispatch, the
// installed-file check, the launcher pipe, Steam, the keyboard lights and the frame loop.
struct ShellPartServices {
    void (*registerWindowClass)();
    void (*createWindow)();   // also starts the splash
    void (*clearInput)();     // forgets every key and button held
    // Runs one console command line; non-zero when it was accepted. Unset: accepted, and
    // nothing runs.
    int (*runCommand)(const char* line);
    int (*verifyInstalledFiles)(bool verifyRequested);   // unset: kVerifyPassed
    void (*startLauncherPipe)();
    bool (*startSteam)();            // unset: false
    void (*startHardwareLights)();
    bool (*imageServerRunning)();    // the image-server mode of the console; unset: false
    // The frame loop; it ends the process itself. Unset: start-up returns instead.
    void (*mainLoop)(int loadTimer);
};

void appSetRenderThreadServices(const RenderThreadServices& table);
void appSetAnimationServices(const AnimationServices& table);
void appSetCostumeServices(const CostumeServices& table);
void appSetHudServices(const HudServices& table);
void appSetConnectionServices(const ConnectionServices& table);
void appSetShellPartServices(const ShellPartServices& table);
// Every table back to empty.
void appResetServices();

const RenderThreadServices& appRenderThread();
const AnimationServices& appAnimation();
const CostumeServices& appCostumes();
const HudServices& appHud();
const ConnectionServices& appConnections();
const ShellPartServices& appShellParts();
