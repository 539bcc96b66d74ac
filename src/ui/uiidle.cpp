/*
 * Watches for idle players, shows the countdown numbers and picks the loading tips. The idle watch
 * and the countdown are polled: afkCheck and countdownDisplay compare now() with a stored start
 * time, so both follow whatever clock idleSetClock gave. The tips run apart from them:
 * loadingTips_Init restores the last tip number, loadingTips_Load steps to the next tip and stores
 * its number, and loadingTips_Draw lays out the text that the load left behind.
 */
#include "ui/uiidle.h"

#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/input.h"
#include "core/language/msgstore.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "font/smf.h"
#include "entity/entclient.h"
#include "protocol/clientcomm.h"
#include "system/error.h"
#include "app/window.h"
#include "system/registry.h"
#include "system/timing.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uihooks.h"
#include "widgets/uidialog.h"
#include "widgets/uifx.h"
#include "widgets/uimouse.h"
#include "world/worldreceive.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kUiSoundOwner = 100001;
IdleState s_idle;
uint32_t (*s_clock)() = nullptr;

int s_countdownLength = 0;
uint32_t s_countdownArrived = 0;
// The clock is a uint32_t, so -1 can never equal a reading and the first display after a start is
// not taken for a repeat.
int64_t s_countdownLastShown = -1;

int s_tipNumber = 0;
char s_tipText[kTipTextMax];
SMFBlock* s_tipBlock = nullptr;
SmfTextDefaults s_tipDefaults;

uint32_t now() { return s_clock ? s_clock() : timerCpuSeconds(); }

void playSound(const char* name) { uiHookCall<&UiSoundHooks::play>(uiSoundHooks(), name, kUiSoundOwner); }

void removeWarning() {
    if (s_idle.warning) dialogRemove(kAfkWarningText, &afkWarningOk, nullptr);
    s_idle.warning = 0;
}

// Any of these conditions stops the watch, and afkCheck then zeroes the idle state, so time spent
// in them does not count later.
bool tracking(const Entity* e) {
    if (!e || !e->pl || e->dbId <= 0) return false;
    if (g_gameVars.quillan) return false;
    if (worldMapState().mapFlags) return false;
    return e->taskforce == nullptr;
}

}  // namespace

IdleState& idleState() { return s_idle; }
void idleSetClock(uint32_t (*seconds)()) { s_clock = seconds; }

void afkCheck() {
    Entity* e = entPlayerPtr();
    if (!tracking(e)) {
        s_idle.lastActivity = 0;
        s_idle.away = 0;
        removeWarning();
        return;
    }
    const uint32_t t = now();
    if (inpAnyPressed() || mouseEventCount() > 0 || s_idle.lastActivity == 0) {
        // A clock that reads 0 would look like "not tracking".
        s_idle.lastActivity = t ? t : 1;
        s_idle.away = 0;
        removeWarning();
        return;
    }
    // With the last activity at 1000, away is set at 1301, the warning is queued at 2081 and the
    // quit goes out at 2201, as each test is strictly greater. Unsigned subtraction keeps the
    // difference right if the clock wraps.
    const uint32_t idle = t - s_idle.lastActivity;
    if (s_idle.away) {
        if (idle > kAfkQuitSeconds) {
            if (e->pl) e->pl->logoutMode = 1;
            commSendQuitGame(0);
            playSound("Klaxon1");
            // Restarting the count keeps the quit from being sent again on the next frame. The
            // away flag stays set.
            s_idle.lastActivity = t ? t : 1;
        } else if (idle > kAfkWarnSeconds && !s_idle.warning) {
            dialogQueue(kAfkWarningText, DIALOG_OK, 0, 0, "OkString", &afkWarningOk, nullptr, nullptr, nullptr, nullptr, 0,
                        nullptr, nullptr, 0, 0, 0, nullptr);
            s_idle.warning = 1;
            playSound("M3");
        }
    } else if (idle > kAfkAwaySeconds) {
        int x = 0, y = 0;
        mouseGetPos(&x, &y);
        cmdParse("afk", x, y);
        s_idle.away = 1;
    }
}

// The warning dialog's OK callback. It restarts the idle time even when the link is down, and
// leaves the away flag for afkCheck to clear at the next input.
void afkWarningOk(void*) {
    const uint32_t t = now();
    s_idle.lastActivity = t ? t : 1;
    s_idle.warning = 0;
    if (commIsConnected()) {
        commSendQuitGame(1);
        cmdParse("emote thumbsup", 0, 0);
    }
}

void countdownStart(int seconds) {
    s_countdownLength = seconds > 0 ? seconds : 0;
    s_countdownArrived = now();
    s_countdownLastShown = -1;
}

int countdownLength() { return s_countdownLength; }

void countdownDisplay() {
    if (s_countdownLength <= 0 || !entPlayerPtr()) return;
    const uint32_t t = now();
    if (int64_t(t) == s_countdownLastShown) return;
    // Stored before the filter below, so a second that shows nothing is also examined only once.
    s_countdownLastShown = t;
    // The added 1 delays the first number by a second. A length of 10 started at 100 gives 11 at
    // 100, which is skipped, then 10 at 101, 5 at 106 and each number down to 0 at 111.
    const int remaining = int(int64_t(s_countdownLength) + 1 - int64_t(t - s_countdownArrived));
    // A long frame may skip 0: any value at or below it ends the countdown.
    int shown = remaining;
    if (remaining <= 0) {
        s_countdownLength = 0;
        shown = 0;
    } else if (remaining > 5 && remaining % 5 != 0) {
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", shown);
    int w = 0, h = 0;
    windowGetSize(&w, &h);
    fadingText_Add(float(w) / 2, float(h) / 2, 5000, 6, 0xFF0000FFu, 0xFF0000FFu, kPrintCenterX | kPrintCenterY,
                   &fontTitle18Scaled, 30, 0, text, 0.1f);
    playSound("BeepWarning");
}

void loadingTips_Init() { s_tipNumber = regGetAppInt(kTipSetting); }

void loadingTips_Load() {
    int tries = 0;
    char key[32];
    for (;;) {
        ++s_tipNumber;
        ++tries;
        std::snprintf(key, sizeof key, kTipKeyFormat, s_tipNumber);
        const char* text = localizedFindMessage(key);
        // A missing message leaves the key itself as the text, which the comparison below reads as
        // a gap in the numbering.
        std::snprintf(s_tipText, sizeof s_tipText, "%s", text ? text : key);
        // Ten gaps in a row past number 10 mean the end of the list. If 37 is the last tip, 38 to
        // 47 fail and the search goes on from 1.
        if (s_tipNumber > 10 && tries == 10) {
            s_tipNumber = 0;
            tries = 0;
        } else if (tries >= 10) {
            break;
        }
        if (strcasecmp(s_tipText, key) != 0) break;
    }
    regSetAppInt(s_tipNumber, kTipSetting);
    if (tries == 10) {
        errorTrackCallSite(__FILE__, __LINE__);
        errorPrintf("Loading Tips had too many gaps, check the file and make sure the tips are numerically ordered");
    }
}

void loadingTips_Draw(float z) {
    // The block and the fixed defaults are made on the first draw and reused afterwards.
    if (!s_tipBlock) {
        s_tipBlock = smfblock_Create();
        s_tipDefaults = smfDefaultAttribs;
        s_tipDefaults.value[kSmfStackFace] = intptr_t(&defaultFont);
        s_tipDefaults.value[kSmfStackLink] = 0;
        s_tipDefaults.value[kSmfStackLinkHover] = 0;
        s_tipDefaults.value[kSmfStackOutline] = 0;
    }
    s_tipDefaults.value[kSmfStackScale] = 100;
    fontSet(&defaultFont);
    fontColor(0xffffffffu, 0xffffffffu);
    if (s_tipText[0]) {
        // The returned height sizes the frame, so the box grows with the tip.
        const int h = smf_SetText(s_tipBlock, s_tipText, 222, 590, float(int(z + 10)), 580, 0, true, true,
                                  &s_tipDefaults, nullptr, nullptr, true);
        drawFrame(10, 3, 212, 580, z, 600, float(h + 20), 1, 0xFFFFFFFFu, 0x000000FFu, 0);
    } else {
        drawFrame(10, 3, 502, 580, z, 20, 40, 1, 0xFFFFFFFFu, 0x000000FFu, 0);
    }
}

int loadingTipNumber() { return s_tipNumber; }
const char* loadingTipText() { return s_tipText; }

void idleResetForTests() {
    s_idle = IdleState{};
    s_countdownLength = 0;
    s_countdownLastShown = -1;
    s_tipNumber = 0;
    s_tipText[0] = 0;
}
