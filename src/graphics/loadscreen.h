// Loading screens: the picture shown for the map being entered, its progress bar fed by every
// loader's loadUpdate, the redraw cadence, the sound fade level around loading and the login
// background shown while settings are applied. Main thread only.
#pragma once

#include <cstdint>

struct AtlasTex;

inline constexpr int64_t kLoadBarTotal = 200000000;
inline constexpr int64_t kLoadBarCap = 196000000;      // 98 % until finishing
inline constexpr int64_t kLoadFinishStep = 1000000;
inline constexpr uint32_t kLoadRedrawMs = 20;
inline constexpr int kLoadPictureNameMax = 1000;
inline constexpr int kGameMenuGame = 30;
inline constexpr const char* kLoginBackground = "VTR_LogInScreen_Background";
// The login background of the player's region (its "_UK" form in the United Kingdom).
const char* loadScreenLoginName();
inline constexpr const char* kDefaultLoadPicture = "def_ldg_scrn";

// Upward calls (interface, HUD, creation screens, world editor); each does nothing, or answers
// the neutral value, until installed.
struct LoadScreenUiHooks {
    void (*sprite)(AtlasTex* texture, float x, float y, float z, float scaleX, float scaleY, uint32_t rgba) = nullptr;
    void (*fillScreen)(uint32_t rgba, float z) = nullptr;  // a full-window backdrop
    void (*clipFullScreen)() = nullptr;                     // 2-D clip 0, 0, 1024, 768
    void (*clipPop)() = nullptr;                            // ... taken off again after the draw
    bool (*tipsEnabled)() = nullptr;
    void (*tipsLoad)() = nullptr;
    void (*tipsDraw)(float z, int tip) = nullptr;
    void (*statusBar)(float x, float y, float z, float width, int64_t value, int64_t total, uint32_t colour,
                      int style) = nullptr;
    // An arrow tab; answers 3 when clicked. direction: 0 the leave tab, -1 left, 1 right.
    int (*arrowTab)(int direction, float x, float y, float z, float scale) = nullptr;
    int (*currentMenu)() = nullptr;
    void (*startMenu)(int menu) = nullptr;
    void (*leaveUi)() = nullptr;              // the game's windows reset
    bool (*editorRunning)() = nullptr;
    bool (*screenTextBusy)() = nullptr;       // the screen text is being sent to the render thread
};
void loadScreenSetUiHooks(const LoadScreenUiHooks& hooks);
const LoadScreenUiHooks& loadScreenUiHooks();

void loadScreenSelect(const char* mapPath);
void loadScreenStart(const char* name);
void loadUpdate(const char* name, int64_t bytes);
void loadUpdateFinish();
void loadScreenShowLogin();
void loadScreenDraw();
float loadScreenFadeLevel(bool fadingOut);
void loadScreenLeave();

// Raised by 2 around work that may draw a loading screen, lowered by 2 after; never negative.
void loadScreenAddDepth(int delta);
int loadScreenDepth();
bool loadScreenIsUp();        // depth above 0 or game state 3
bool loadScreenLoginShown();  // the login background is up for a settings change
// Ends the login background of loadScreenShowLogin: the bar runs out and the game state in
// force before it returns.
void loadScreenEndLogin();
// Queues the shader reload behind the login background, which only the call that showed it ends
// (the game state in force before it returns).
void loadScreenReloadShaders();
// Progress back to 0 of an expected 1,000,001 bytes since the last redraw: the next report draws.
void loadScreenResetProgress();
int64_t loadScreenProgress();

// The world editor's forced picture (empty: none) and the developers' browsing list.
void loadScreenSetForcedName(const char* name);
void loadScreenSetBrowseList(const char* const* names, int count);
void loadScreenBrowseStep(int delta);
bool loadScreenBrowsing();  // a browsing list is up

const char* loadScreenPictureName();
AtlasTex* loadScreenPicture();
int loadScreenDrawCount();   // draws since start-up

void loadScreenResetForTests();

// The map's loading screens from the server become the browsing list (none: no list).
void loadScreenSetServerList(char* const* names, int count);
// Progress back to 0 of an expected 1,000,001 and the browsing list dropped.
void loadScreenReset();
// The loading tip the player's setting names, handed to the tips' drawing.
void loadScreenSetTip(int tip);
int loadScreenTip();

// Start-up: installs the atlas's and the loading screen's members of the lower subsystems'
// tables.
void loadScreenInstall();
