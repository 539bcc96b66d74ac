// Loading screens and load progress.
#include "graphics/loadscreen.h"
#include "core/standin.h"

#include "app/input.h"
#include "app/mainloop.h"
#include "app/renderqueue.h"
#include "app/window.h"
#include "core/language/locale.h"
#include "file/conprint.h"
#include "graphics/atlas.h"
#include "graphics/debugtext.h"
#include "graphics/gfxframe.h"
#include "net/netlink.h"
#include "protocol/clientcomm.h"
#include "renderer/texlib.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtqueue.h"
#include "platform/thread.h"
#include "system/timing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Chooses the picture for a map, counts loaded bytes into a progress bar and draws the screen from
// inside the loading work itself. loadScreenSelect settles on a name and loadScreenStart loads it;
// after that, each loadUpdate adds bytes and, at most once per interval, calls loadScreenDraw.
// Counting and drawing both depend on loadScreenIsUp, which is true for a positive depth or the
// loading game state. loadUpdateFinish runs the bar to its end, and loadScreenResetProgress has to
// come before the next load. All state sits in one struct, and the UI is reached through optional
// hooks.
constexpr int kGameStateLoading = kGameModeLoading;
constexpr int kRegionUk = 1;
constexpr uint32_t kClearColourDepth = 14;          // the buffer mask of a screen clear
constexpr uint32_t kBarColour = 0x5ffff;
constexpr int kBarStyle = 9;
constexpr int kFolderClimbs = 2;
constexpr float kRefWidth = 1024, kRefHeight = 768;
constexpr int64_t kRedrawNow = 1000001;
constexpr const char* kFolderRoot = "loading_screens";
constexpr const char* kMissionFolders[] = {"loading_screens/missions/outdoor_missions",
                                           "loading_screens/missions/unique", "loading_screens/missions"};

struct LoadScreen {
    char name[kLoadPictureNameMax + 1] = "";
    AtlasTex* picture = nullptr;
    std::string lastMap;
    // How many holders keep the screen up. Above 0 it also brings the bar, which the loading game
    // state alone does not.
    int depth = 0;
    int64_t progress = 0;
    int64_t sinceRedraw = 0;
    uint32_t lastRedrawMs = 0;
    bool redrawn = false;     // lastRedrawMs holds a redraw
    // Set by loadUpdateFinish and cleared by a progress reset. Until it is set, the bar stops at
    // kLoadBarCap.
    bool finishing = false;
    // Guards against a draw inside a draw, since drawing also receives packets and pumps window
    // messages.
    bool drawing = false;
    int64_t lastDrawTicks = 0;
    int64_t periodStartTicks = 0;
    // Starts far in the past so that the first draw opens a new period.
    int stampFrame = -1000;
    bool tipsLoaded = false;
    std::vector<std::string> browse;
    int browseIndex = 0;
    std::string forced;
    bool loginShown = false;
    int savedGameState = 0;
    int draws = 0;
    int tip = 0;
    LoadScreenUiHooks hooks;
};
LoadScreen s;

constexpr const char* kLoginBackgroundUk = "VTR_LogInScreen_Background_UK";

bool isLogin() { return !strcasecmp(s.name, kLoginBackground) || !strcasecmp(s.name, kLoginBackgroundUk); }

uint32_t nowMs() {
    const uint32_t speed = timerCpuSpeed();
    // Multiplying before dividing keeps the milliseconds. The result wraps after about 49.7 days,
    // which the unsigned subtraction in loadUpdate copes with.
    return speed ? uint32_t(timerCpuTicksScaled64() * 1000 / int64_t(speed)) : 0;
}

// The default picture comes straight from the atlas: the loader is not paused for it.
void setPicture(const char* name, AtlasTex* picture) {
    std::snprintf(s.name, sizeof s.name, "%s", name);
    s.picture = picture;
    // Makes the next draw load the tips again for the new picture.
    s.tipsLoaded = false;
}

int pickIndex(int count) {
    // A half-word rotation: an odd one would multiply small tick counts by 2^k + 1, a multiple
    // of 3, and one of three pictures would always win.
    const uint32_t t = uint32_t(timerCpuTicks64());
    const uint32_t r = ((t << 16) | (t >> 16)) ^ t;
    // count must be above 0. For t = 5, r is 0x50005, or 327685, and with three pictures the index
    // is 1.
    return int(r % uint32_t(count));
}

void chooseFromFolders(const std::string& path, const std::string& mapPath) {
    // "maps/zone/area/name" -> "loading_screens/zone/area/name", climbing at most twice.
    // A path that is only "maps/" (its extension cut) names the root itself.
    std::string folder = path.size() > 5 ? std::string(kFolderRoot) + "/" + path.substr(5) : std::string(kFolderRoot);
    // Looks in the map's folder and at most two parents. "maps/zone/area/name" tries three folders
    // and ends at the default picture, while "maps/zone/name" reaches the root on its third try
    // and gets the login picture.
    for (int climb = 0;; ++climb) {
        for (const char* stop : kMissionFolders) {
            // A mission folder pushes climb past the limit, so the search stops there with the
            // default picture and never picks one from that folder or above.
            if (!strcasecmp(folder.c_str(), stop)) climb = kFolderClimbs + 1;
        }
        if (climb > kFolderClimbs) break;
        if (!strcasecmp(folder.c_str(), kFolderRoot)) {
            loadScreenStart(loadScreenLoginName());
            return;
        }
        std::vector<const char*> names;
        if (texListFolder(folder.c_str(), &names) > 0) {
                    // lastMap still holds the previous map here, because loadScreenSelect updates
                    // it afterwards. Choosing the same map again keeps the picture on show instead
                    // of drawing another at random.
                    if (strcasecmp(mapPath.c_str(), s.lastMap.c_str()) != 0) loadScreenStart(names[size_t(pickIndex(int(names.size())))]);
            return;
        }
        const size_t slash = folder.rfind('/');
        if (slash == std::string::npos) break;
        folder.erase(slash);
    }
    setPicture(kDefaultLoadPicture, atlasLoadTexture(kDefaultLoadPicture));
    if (!(VTR_HOOK_INSTALLED(s.hooks, editorRunning) && s.hooks.editorRunning()))
        conPrintf("No loading screen match found! %s\n", mapPath.c_str());
}

void drawPicture(float z) {
    if (!VTR_HOOK_INSTALLED(s.hooks, sprite) || !s.picture) return;
    // The picture is stretched to the 1024 by 768 reference size whatever its shape: 512 by 256 is
    // scaled by 2 and 3. The lower bound of 1 prevents a division by zero.
    const float w = float(std::max(1, s.picture->width)), h = float(std::max(1, s.picture->height));
    s.hooks.sprite(s.picture, 0, 0, z, kRefWidth / w, kRefHeight / h, 0xFFFFFFFFu);
}

bool gameMenu() { return VTR_HOOK_INSTALLED(s.hooks, currentMenu) && s.hooks.currentMenu() == kGameMenuGame; }
int arrow(int direction, float x, float y) { return VTR_HOOK_INSTALLED(s.hooks, arrowTab) ? s.hooks.arrowTab(direction, x, y, 6010, 1) : 0; }

// The 3-D list, then the 2-D one.
void drawDebugText() {
    gfxDrawDebugLines();
    debugTextRender();
}

void stampDraw() {
    const int64_t now = timerCpuTicksScaled64();
    // Draws with the same frame count share one period, whose start loadScreenFadeLevel uses for
    // its falling part.
    if (g_frame.frameCount - s.stampFrame > 1) {
        s.stampFrame = g_frame.frameCount;
        s.periodStartTicks = now;
    }
    s.lastDrawTicks = now;
}

}  // namespace

const char* loadScreenLoginName() { return locGetRegion() == kRegionUk ? kLoginBackgroundUk : kLoginBackground; }

void loadScreenSetUiHooks(const LoadScreenUiHooks& hooks) { s.hooks = hooks; }
const LoadScreenUiHooks& loadScreenUiHooks() { return s.hooks; }

// Stops at 0, so one release too many cannot cancel a later hold.
void loadScreenAddDepth(int delta) { s.depth = std::max(0, s.depth + delta); }
int loadScreenDepth() { return s.depth; }
bool loadScreenIsUp() { return s.depth > 0 || g_frame.gameState == kGameStateLoading; }
bool loadScreenLoginShown() { return s.loginShown; }
int64_t loadScreenProgress() { return s.progress; }
const char* loadScreenPictureName() { return s.name; }
AtlasTex* loadScreenPicture() { return s.picture; }
int loadScreenDrawCount() { return s.draws; }

void loadScreenSetForcedName(const char* name) { s.forced = name ? name : ""; }
// Copies the names and skips null ones, so the caller's list need not outlive the call. The
// position goes back to the first entry.
void loadScreenSetBrowseList(const char* const* names, int count) {
    s.browse.clear();
    for (int i = 0; i < count; ++i)
        if (names[i]) s.browse.emplace_back(names[i]);
    s.browseIndex = 0;
}
bool loadScreenBrowsing() { return !s.browse.empty(); }
void loadScreenBrowseStep(int delta) {
    if (s.browse.empty()) return;
    s.browseIndex = std::clamp(s.browseIndex + delta, 0, int(s.browse.size()) - 1);
    loadScreenStart(s.browse[size_t(s.browseIndex)].c_str());
}

void loadScreenStart(const char* name) {
    // The loader is held through its own queue while the picture loads on this thread, so the
    // picture does not wait behind the loader's work.
    texPauseBackgroundLoads();
    AtlasTex* picture = atlasLoadTextureEx(name ? name : "", 0);
    const char* shown = name ? name : "";
    AtlasTex* white = atlasLoadTexture("white");
    // Getting the white texture for any other name is taken as a failed load, and the login
    // picture replaces it. A caller that asks for "white" by name still gets it.
    if (picture == white && strcasecmp(shown, "white") != 0) {
        shown = loadScreenLoginName();
        picture = atlasLoadTextureEx(shown, 0);
    }
    texFlushBackgroundLoads();
    setPicture(shown, picture);
}

void loadScreenSelect(const char* mapPath) {
    // With depth at 0, progress reports made while the picture loads are ignored unless the game
    // state is loading, so the old picture is not redrawn in the middle of the choice.
    const int savedDepth = s.depth;
    s.depth = 0;
    if (!mapPath || !*mapPath) {
        loadScreenStart(loadScreenLoginName());
        return;
    }
    // Only the name part of the server's path reaches texture lookups, and only so much of it.
    std::string path(mapPath, strnlen(mapPath, kLoadPictureNameMax));
    std::replace(path.begin(), path.end(), '\\', '/');
    if (strcasestr(path.c_str(), "supergroupid=")) atlasLoadTexture("base_loading_screen");
    // A forced name replaces only the name used for the direct texture lookup. The folder search
    // and lastMap still use the real map path.
    std::string source = s.forced.empty() ? path : s.forced;
    std::replace(source.begin(), source.end(), '\\', '/');
    if (const size_t dot = source.rfind('.'); dot != std::string::npos) source.erase(dot);
    const size_t slash = source.rfind('/');
    const std::string base = slash == std::string::npos ? source : source.substr(slash + 1);

    // The order matters: browse list, then a texture named like the map, then the login picture
    // for anything not under "maps/", then the folders. "maps\City\Zone1.txt" looks for a texture
    // "Zone1" first and for the folder "loading_screens/City/Zone1" after that.
    if (!s.browse.empty()) {
        loadScreenStart(s.browse[size_t(s.browseIndex)].c_str());
    } else if (!base.empty() && texFind(base.c_str())) {
        loadScreenStart(base.c_str());
    } else if (path.size() < 6 || strncasecmp(path.c_str(), "maps/", 5) != 0) {
        loadScreenStart(loadScreenLoginName());
    } else {
        std::string folders = path;
        // Cuts an extension only in the last part of the path, so a dot in a folder name, as in
        // "maps/v1.2/area", is kept.
        if (const size_t dot = folders.rfind('.'); dot != std::string::npos && dot > folders.rfind('/')) folders.erase(dot);
        while (!folders.empty() && folders.back() == '/') folders.pop_back();
        chooseFromFolders(folders, path);
    }
    s.lastMap = path;
    s.depth = savedDepth;
}

void loadUpdate(const char* name, int64_t bytes) {
    (void)name;
    if (!loadScreenIsUp()) return;
    // Bytes are counted before the early returns below, so a report that causes no redraw still
    // moves the bar.
    if (bytes > 0) {
        s.progress += bytes;
        s.sinceRedraw += bytes;
    }
    if ((VTR_HOOK_INSTALLED(s.hooks, screenTextBusy) && s.hooks.screenTextBusy()) || atlasIsLoading()) return;
    const uint32_t now = nowMs();
    // After a progress reset redrawn is false, and the next report draws without waiting for the
    // interval.
    if ((s.redrawn && now - s.lastRedrawMs <= kLoadRedrawMs) || s.drawing) return;
    s.sinceRedraw = 0;
    // Stamped before drawing, so the time the draw takes counts towards the interval.
    s.lastRedrawMs = now;
    s.redrawn = true;
    rdrQueue4(RDRCMD_CLEAR, kClearColourDepth);
    loadScreenDraw();
}

void loadUpdateFinish() {
    s.finishing = true;
    // Each turn adds one step and sleeps briefly, so the bar is seen to fill instead of jumping to
    // the end.
    while (s.progress < kLoadBarTotal) {
        // Reports count only while a screen is up: without one the bar would never fill.
        if (!loadScreenIsUp()) {
            s.progress = kLoadBarTotal;
            break;
        }
        loadUpdate("blarg", kLoadFinishStep);
        threadSleepMs(1);
    }
}

void loadScreenDraw() {
    if (s.drawing || !loadScreenIsUp() || !s.picture) return;
    s.drawing = true;
    ++s.draws;
    // Remembers whether the clip was widened, so that the pop at the end matches a push made here.
    const bool clipped = VTR_HOOK_INSTALLED(s.hooks, clipFullScreen);
    if (clipped) s.hooks.clipFullScreen();
    // The map server's link stays alive while the screen holds the main thread.
    if (NetLink* link = commMapLink(); link && commIsConnected()) lnkReceivePackets(link);
    inpUpdate();
    winPumpMessages();
    drawPicture(6000);

    if (VTR_HOOK_INSTALLED(s.hooks, tipsEnabled) && s.hooks.tipsEnabled() && !isLogin() && s.browse.empty()) {
        if (!s.tipsLoaded) {
            if (VTR_HOOK_INSTALLED(s.hooks, tipsLoad)) s.hooks.tipsLoad();
            s.tipsLoaded = true;
        }
        if (VTR_HOOK_INSTALLED(s.hooks, tipsDraw)) s.hooks.tipsDraw(6011, s.tip);
    }
    if (s.depth >= 1) {
        const int64_t value = std::min(s.progress, s.finishing ? kLoadBarTotal : kLoadBarCap);
        // Once the bar is full and there is a list to browse, a button takes the bar's place, and
        // pressing it leaves the screen.
        if (!(value >= kLoadBarTotal && !s.browse.empty())) {
            if (VTR_HOOK_INSTALLED(s.hooks, statusBar)) s.hooks.statusBar(312, 753, 6010, 400, value, kLoadBarTotal, kBarColour, kBarStyle);
        } else if (!gameMenu() && arrow(0, 512, 743) == 3) {
            loadScreenLeave();
        }
        if (!s.browse.empty() && !gameMenu()) {
            if (s.browseIndex > 0 && arrow(-1, 60, 743) == 3) loadScreenBrowseStep(-1);
            // Reads browseIndex again, as the line above may just have moved it.
            if (s.browseIndex + 1 < int(s.browse.size()) && arrow(1, 964, 743) == 3) loadScreenBrowseStep(1);
        }
    }
    if (clipped && VTR_HOOK_INSTALLED(s.hooks, clipPop)) s.hooks.clipPop();
    drawDebugText();
    VTR_CALL_HOOK(gfxUpperHooks(), clearSpriteCounters);
    renderQueueWait();
    // Cleared only after the wait for the render queue, so no second draw starts before this one
    // is through.
    s.drawing = false;
    stampDraw();
}

float loadScreenFadeLevel(bool fadingOut) {
    const int64_t now = timerCpuTicksScaled64();
    const double perSecond = double(std::max<uint32_t>(1, timerCpuSpeed()));
    // While the screen is still being drawn, the last draw counts as now, so the rising part stays
    // at 0.
    if (g_frame.frameCount - s.stampFrame <= 1 && s.draws > 0) s.lastDrawTicks = now;
    int64_t since = now - s.lastDrawTicks;
    if (since == 0 && fadingOut) since = 1;
    // Rises from 0 to 1 over the two seconds after the last draw; one second after it, f is 0.5.
    // When fading out, e falls from 1 over two seconds from the start of the period, and the
    // larger of the two is returned.
    const double f = double(since) * 0.5 / perSecond;
    const double e = fadingOut ? 1.0 - double(now - s.periodStartTicks) * 0.5 / perSecond : 0.0;
    return float(std::clamp(std::max(f, e), 0.0, 1.0));
}

void loadScreenLeave() {
    gfx_state.mapLoadState = 1;
    if (VTR_HOOK_INSTALLED(s.hooks, startMenu)) s.hooks.startMenu(kGameMenuGame);
    setGameState(kGameStatePlay);
    if (VTR_HOOK_INSTALLED(s.hooks, leaveUi)) s.hooks.leaveUi();
}

void loadScreenResetProgress() {
    s.progress = 0;
    s.finishing = false;
    s.sinceRedraw = kRedrawNow;
    s.redrawn = false;
}

void loadScreenShowLogin() {
    if (s.loginShown || g_frame.gameState == kGameStateLoading) return;
    s.savedGameState = g_frame.gameState;
    // Set before anything is drawn. The old state is put back by loadScreenEndLogin, so the two
    // calls belong together.
    g_frame.gameState = kGameStateLoading;
    loadScreenStart(loadScreenLoginName());
    loadScreenResetProgress();
    // Shown at once, at a 4:3 shape over a black backdrop.
    if (VTR_HOOK_INSTALLED(s.hooks, fillScreen)) s.hooks.fillScreen(0x000000FFu, 14999);
    drawPicture(15000);
    drawDebugText();
    // Finishes the frame here, so the picture appears without waiting for the main loop to come
    // round.
    gfxDrawFinishFrame(true, 0);
    s.loginShown = true;
}

void loadScreenEndLogin() {
    if (!s.loginShown) return;
    // Has to run before the old game state returns: with depth at 0, the loading state is what
    // keeps the screen up, and without it the bar would jump to full instead of filling.
    loadUpdateFinish();
    g_frame.gameState = s.savedGameState;
    s.loginShown = false;
}

void loadScreenSetServerList(char* const* names, int count) { loadScreenSetBrowseList(names, count); }

// Goes further than loadScreenResetProgress by dropping the browse list too, so the next choice
// follows the map again.
void loadScreenReset() {
    loadScreenResetProgress();
    s.browse.clear();
    s.browseIndex = 0;
}

void loadScreenSetTip(int tip) { s.tip = tip; }
int loadScreenTip() { return s.tip; }

void loadScreenResetForTests() {
    // The hooks are wiring, not state, so they are carried over while all else returns to its
    // defaults.
    const LoadScreenUiHooks hooks = s.hooks;
    s = LoadScreen{};
    s.hooks = hooks;
}
