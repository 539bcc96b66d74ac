// The start-up stages, always in this order on the main thread: core services, engine,
// display and input, networking, game data, and the finish that hands over to the frame loop.
#pragma once

#include "app/gfxsettings.h"

#include <cstdint>

inline constexpr const char* kBeforeRenderThreadStep = "INIT: Before renderThreadStart";
inline constexpr const char* kAfterRenderThreadStep = "INIT: After renderThreadStart";
inline constexpr const char* kBeforeTopOfFrameStep = "INIT: before rdrInitTopOfFrame()";
inline constexpr const char* kBeforeTopOfViewStep = "INIT: before rdrInitTopOfView()";
inline constexpr const char* kAfterTopOfViewStep = "INIT: after rdrInitTopOfView()";
inline constexpr const char* kNetworkingStep = "Networking startup...";
inline constexpr int kRenderCmdSync = 75;
// A saved video driver this old (about 18 months, in seconds) is warned about.
inline constexpr double kOldDriverSeconds = 47335622.4;
inline constexpr const char* kDriverCheckLastDate = "DriverCheckLastDate";
inline constexpr const char* kDriverCheckLastVersion = "DriverCheckLastVersion";
inline constexpr const char* kLoadingTipSetting = "LoadintTip";  // so spelled in stored settings
inline constexpr const char* kAuthMessagesFile = "texts/English/AuthServerMsgs.txt";

void initCoreServices();
// Answers the saved full-screen setting for the next stage.
bool initEngine();
void initDisplayAndInput(bool fullScreen);
void initNetworking();
void loadGameData();
// Does not return while a demo plays.
void finishLoading(int loadTimer);

// Steps of the stages.
// The command tables (control, game, debug, pop-up help, key map) and "config.txt", inside the
// core services' stage.
void prepareCommandTables();
// The renderer's start inside initEngine.
void rendererFinishInit();
// The live graphics settings applied again.
void gfxSettingsApplyCurrent();
// Render command 75, waited for (the queue runs it at once when it has no thread of its own).
void renderQueueSyncCommand();
// "exec <startupexec>" when that setting names a script.
void startupExecScript();
// The process-exit hook initCoreServices registers.
void shutdownHook();
// The ranges the saved graphics settings must lie in to be taken: world and entity detail
// 0.01..2.0, a screen size, mip level -1..3, character mip level 0..4, a gamma.
bool gfxSettingsAcceptable(const GfxSettings* settings);
