// Start-up switches set by the option passes, and the console settings start-up reads.
#pragma once

inline constexpr int kProgressTestTextMax = 99;

// Render-thread modes.
inline constexpr int kRenderThreadOff = 0;
inline constexpr int kRenderThreadAuto = 1;     // more than one processor
inline constexpr int kRenderThreadForced = 2;   // "-renderthread"

// Process-wide, main thread only; all 0 until an option or a console command sets them. Other
// switches of the option passes live with what reads them: the product variant with the window
// (winSetProductVariant), the region with the locales (locSetRegion), no-GUI mode with the
// console (setNoGuiMode), the verification switches with the check (g_verifySwitches).
struct StartupSwitches {
    bool consoleAttached;          // "-console", "-nogui"
    bool showLoadMemUsage;
    char progressTestText[kProgressTestTextMax + 1];   // "-testgameprogress"
    bool crashCheck;               // "-forceCrashCheck": die in the step named by the test text
    int renderThreadMode;          // final once the main option pass has run
    bool texWordEditor;            // "-texwordeditor"
    bool developmentData;          // "-qdv"
    bool launchedFromSteam;        // "-launchedFromSteam"
    bool launcherPipe;             // "-lwc"
    int launcherStage;             // 0..4, kept up to date by the launcher pipe
    bool loadingInProgress;        // from the command-line commands to the frame loop
};
extern StartupSwitches g_startup;

// Console settings that start-up reads or sets; the game command table binds its rows to
// them (the names in quotes).
inline constexpr int kDefaultMtu = 548;
inline constexpr int kSettingTextSize = 1000;
extern int g_noPopup;              // "nopopup": alerts and error reports print instead
extern int g_safeMode;             // "safemode"
extern int g_createBins;           // "createbins"
extern int g_noVbos;               // "novbos"
extern int g_noPBuffers;           // "noPBuffers"
extern int g_trainingRoom;         // "trainingroom", set by "-project VtrTest"
extern int g_askNoAudio;           // "asknoaudio"
extern int g_noAudio;              // "noaudio"
extern int g_askLocalMapServer;    // "asklocalmapserver"
extern int g_localMapServer;       // "localmapserver"
extern int g_askQuickLogin;        // "askquicklogin"
extern int g_quickLogin;           // "quicklogin"
extern int g_mtu;                  // "mtu": the largest packet the network layer sends
extern char g_texWordEditorName[kSettingTextSize];   // "texwordeditor"
extern char g_costumeBuildDiff[kSettingTextSize];    // "costume_build_diff"
// The access level of console commands while there is no player entity: 10 for the
// "-createbins" commands, else 0.
extern int g_startupAccessLevel;

// Every switch and setting back to its value at process start (tests).
void startupResetSwitches();
