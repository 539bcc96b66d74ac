// The per-frame functions beside the frame loop.
#include "app/framesteps.h"

#include "app/displaymode.h"
#include "app/input.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/window.h"
#include "core/language/msgformat.h"
#include "core/mempool.h"
#include "net/crypt.h"
#include "system/strprintf.h"
#include "system/timing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr uint32_t kTestTextColour = 0xffffffffu;
constexpr uint32_t kTestBarShades[2] = {0xffffffffu, 0x909090ffu};
constexpr const char* kQuitDialogText = "QuitNow";

float g_testHistory[kTestValues][kTestHistory] = {};

struct ResizeMemory {
    bool taken = false;
    int fullScreen = 0;
    int width = 0, height = 0, refresh = 0;
};
ResizeMemory g_resize;

void rememberScreen() {
    g_resize.fullScreen = g_screen.fullScreen;
    g_resize.width = g_screen.width;
    g_resize.height = g_screen.height;
    g_resize.refresh = g_screen.refresh;
}

// Where the logout texts stand: centred, a quarter down the client area (the forced size when
// one is set), or down a 1024-square reference outside the game view.
void logoutTextPlace(float* x, float* y) {
    int width = 0, height = 0;
    windowGetSize(&width, &height);
    const UiServices& ui = svcUi();
    if (!svcEntities().cutsceneRunning() && (!ui.gameViewActive() || ui.gameMenuSuppressed()))
        width = height = kLogoutReferenceSize;
    *x = float(width / 2);
    *y = float(height / 4 - kLogoutTextRise);
}

void logoutText(float x, float y, const char* text) {
    svcUi().printText(x, y, kLogoutTextDepth, 1.0f, 1.0f, kLogoutTextColour, text);
}

// The login screen must not offer the password of the account that just logged out.
void wipeSavedPassword() {
    if (uint8_t* password = svcFrontend().savedPassword()) {
        password[0] = 0;
        cryptAesEncrypt(password, password, kSavedPasswordSize);
    }
}

void endLogout(int kind) {
    if (kind == 0) winExit(0);
    if (kind == 2) {
        svcFrontend().loginToCharacterList();
    } else {
        svcFrontend().quitToLogin();
        wipeSavedPassword();
    }
}

}  // namespace

void desaturateUpdate() {
    if (svcGraphics().loadScreenShown()) return;
    Desaturation& d = g_desaturate;
    float seconds = TIMESTEP / kTimestepsPerSecond;
    if (d.delay > 0) {
        d.delay -= seconds;
        return;
    }
    if (d.value == d.target) return;
    float gap = d.target - d.value;
    if (d.fadeTime > 0) {
        float step = gap / d.fadeTime * seconds;
        // A step that would pass the target ends the fade on it, falling as well as rising.
        if (std::fabs(step) <= std::fabs(gap)) {
            d.value += step;
            d.fadeTime -= seconds;
            return;
        }
    }
    d.value = d.target;
    d.fadeTime = 0;
}

void desaturateSet(float delay, float start, float target, float fadeTime) {
    g_desaturate = {delay, start, target, fadeTime};
}

void testDisplayDraw() {
    const GraphicsServices& gfx = svcGraphics();
    char text[96];
    for (int i = 0; i < kTestValues; ++i) {
        float* history = g_testHistory[i];
        std::copy_backward(history, history + kTestHistory - 1, history + kTestHistory);
        history[0] = g_testValues[i];
        int row = kTestDisplayRow + i;
        bufPrintf(text, sizeof text, "test%d: %6.3f", i + 1, g_testValues[i]);
        gfx.xyprint(kTestDisplayColumn, row, kTestTextColour, text);
        for (int j = 0; j < kTestHistory; ++j) {
            bufPrintf(text, sizeof text, "%1.f", history[j]);
            gfx.xyprint(kTestDisplayBarColumn + 2 * j, row, kTestBarShades[j & 1], text);
        }
    }
    for (int i = 0; i < kTestVecs; ++i) {
        const float* v = g_testVecs[i];
        bufPrintf(text, sizeof text, "testVec%d: %6.3f %6.3f %6.3f", i + 1, v[0], v[1], v[2]);
        gfx.xyprint(kTestDisplayColumn, kTestDisplayVecRow + i, kTestTextColour, text);
    }
}

void checkOddball() {
    const EntityServices& ents = svcEntities();
    ents.doorAnimUpdate();
    ents.startGame();
    svcAnimation().processReloads();
    const SoundServices& sound = svcSound();
    if (sound.takeReloadRequest()) {
        sound.freeAll();
        sound.init();
    }
    windowResizeToggle();
    if (g_reloadSeqsRequested) {
        ents.reloadSequencers();
        svcFx().reload();
        g_reloadSeqsRequested = 0;
    }
    mpCompactPools();
}

void windowResizeToggle() {
    GameWindowState& w = g_gameWindow;
    if (!g_resize.taken) {
        g_resize.taken = true;
        rememberScreen();
        w.fullScreenWanted = g_screen.fullScreen != 0;
        return;
    }
    // The console changed the setting: the wanted state follows it, as Alt+Enter's flip does.
    if (g_screen.fullScreen != g_resize.fullScreen) w.fullScreenWanted = g_screen.fullScreen != 0;
    bool applied = g_resize.fullScreen != 0;
    bool sizeChanged = g_screen.width != g_resize.width || g_screen.height != g_resize.height ||
                       g_screen.refresh != g_resize.refresh;
    if (w.fullScreenWanted == applied && !(w.fullScreenWanted && sizeChanged)) return;
    winChangeDisplayMode(&g_screen.width, &g_screen.height, &g_screen.refresh, w.x, w.y,
                         w.fullScreenWanted, applied);
    mainSetupViews();
    // A full-screen change the desktop refused leaves the window: setting and wish follow
    // what is, so that the next Alt+Enter asks for full screen again.
    w.fullScreenWanted = w.fullScreen;
    g_screen.fullScreen = w.fullScreen ? 1 : 0;
    rememberScreen();
}

void mainSetupViews() {
    const GraphicsServices& gfx = svcGraphics();
    if (svcUi().usesUniformScale()) gfx.setup2DScreen();
    gfx.setViewport3D();
}

void windowResizeToggleReset() {
    g_resize = {};
}

void checkLogoutProgress() {
    LogoutWait wait = {};
    if (!svcEntities().logoutWait(&wait) || wait.timer == 0) {
        if (svcConnections().mapLoading()) {
            float x = 0, y = 0;
            logoutTextPlace(&x, &y);
            logoutText(x, y, localizedPrintf("MapLoadingPleaseWait"));
        } else {
            svcEntities().leavingMissionCountdown(-1);
        }
        return;
    }
    int left = wait.timer / int(kTimestepsPerSecond) - 1;
    bool leavingMission = false;
    if (wait.disconnectAt) {
        uint32_t now = timerServerSecondsSince2000();
        int untilDisconnect = wait.disconnectAt > now ? int(wait.disconnectAt - now) : 0;
        if (untilDisconnect < left) {
            svcEntities().leavingMissionCountdown(untilDisconnect);
            leavingMission = true;
        }
    }
    if (!leavingMission) {
        float x = 0, y = 0;
        logoutTextPlace(&x, &y);
        logoutText(x, y, localizedPrintf("DisconnectTime", std::max(left, 0)));
        if (left >= 0) logoutText(x, y + kLogoutPromptGap, localizedPrintf("DisconnectAbortPrompt"));
    }
    // The timer counts whole thirtieths: what remains of a partial step is dropped.
    int timer = int(float(wait.timer) - TIMESTEP);
    // An ended wait is no wait: a timer left below 0 would end the logout again every frame.
    // A timer of 0 also clears the entity's logging-out flag.
    svcEntities().setLogoutTimer(std::max(timer, 0));
    if (timer <= 0) endLogout(wait.kind);
    if (left < 0 || g_gameWindow.inactive) return;
    for (int code = 0; code <= kLogoutAbortLastKey; ++code) {
        if (!inpEdge(code)) continue;
        std::printf("aborted by key: %d\n", code);
        mainQuitRequest(true);
        svcWidgets().dialogRemove(kQuitDialogText);
        break;
    }
}
