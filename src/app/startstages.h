// The start-up stages, always in this order on the main thread: core services, engine,
// display and input, networking, game data, and the finish that hands over to the frame loop.
#pragma once

inline constexpr const char* kBeforeRenderThreadStep = "INIT: Before renderThreadStart";
inline constexpr const char* kAfterRenderThreadStep = "INIT: After renderThreadStart";
inline constexpr const char* kNetworkingStep = "Networking startup...";

void initCoreServices();
// Answers the saved full-screen setting for the next stage.
bool initEngine();
void initDisplayAndInput(bool fullScreen);
void initNetworking();
void loadGameData();
void finishLoading(int loadTimer);
