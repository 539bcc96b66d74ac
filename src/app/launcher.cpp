// The launcher's pipe and the staged game data.
#include "app/launcher.h"

#include "app/cmdgame.h"
#include "app/cmdgamevars.h"
#include "app/entry.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/verify.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "file/file.h"
#include "file/pig.h"
#include "net/netlink.h"
#include "net/packet.h"
#include "platform/msgpipe.h"
#include "platform/oserror.h"
#include "system/error.h"
#include "system/strprintf.h"
#include "system/timing.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kCmdIdSetDataStage = 562;
constexpr int kSystemTextMax = 1000;
constexpr int kDebugColumn = 10;
constexpr int kDebugFirstRow = 5;
constexpr uint32_t kDebugColor = 0xFFFFFFFF;

constexpr const char* kFirstStageArchives[] = {"bin.pigg", "fonts.pigg", "misc.pigg", "texts.pigg"};

struct MapStage {
    const char* file;
    int stage;
};
constexpr MapStage kMapStages[] = {
    {"N_City_00_01.txt", 2},
    {"City_01_01.txt", 3},
    {"V_City_01_01.txt", 3},
};

LwcState g_lwc{};
PlatMsgPipe* g_pipe = nullptr;
uint32_t (*g_clock)() = nullptr;

double now() { return double(g_clock ? g_clock() : timerCpuSeconds()); }
int debugLevel() { return g_gameVars.lwcdebug; }

void setStage(int stage) {
    g_lwc.stage = stage;
    g_startup.launcherStage = stage;
}

void setActive(bool active) {
    g_lwc.active = active;
    g_startup.launcherPipe = active;
}

// Reports through the client's error handler with the system's reason (at most 1,000
// characters), as the launcher's support staff know the texts.
void reportPipeError(const char* what, int error) {
    char reason[kSystemTextMax + 1] = "";
    if (!osErrorText(error, reason, sizeof reason)) bufPrintf(reason, sizeof reason, "error %d", error);
    Errorf("%s Windows system error message: %s", what, reason);
}

bool nameIs(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }
bool nameIsNoCase(const char* text, const char* prefix) { return nocase::startsWith(text, prefix); }

// A progress number from the launcher: NaN or infinity would pass no range test sensibly and
// turn into undefined integer conversions on the debug lines.
bool inRange(float value, float low, float high) { return std::isfinite(value) && value >= low && value <= high; }
bool validEta(float eta) { return std::isfinite(eta) && eta >= 0; }

void lwcDownloading(const char* rest) {
    int n;
    float percent, amount, total, eta;
    if (std::sscanf(rest, "%d - %f %f of %f ETA: %f", &n, &percent, &amount, &total, &eta) != 5) return;
    if (n < 2 || n > kLwcLastStage || !inRange(percent, 0, 100) || !validEta(eta)) return;
    if (!(std::isfinite(amount) && amount > 0 && amount < 10240) || !(std::isfinite(total) && total > 0 && total < 10240))
        return;
    if (n != g_lwc.stage + 1) lwcSetDesiredStage(n - 1);
    g_lwc.nextStageEnd = now() + eta;
    g_lwc.nextStageFraction = percent * 0.01f * 0.9f;
    g_lwc.downloadedAmount = amount;
    g_lwc.downloadTotal = total;
}

void lwcApplying(const char* rest) {
    int n;
    float percent, eta;
    if (std::sscanf(rest, "%d - %f ETA: %f", &n, &percent, &eta) != 3) return;
    if (n < 2 || n > kLwcLastStage || !inRange(percent, 0, 100) || !validEta(eta)) return;
    if (percent == 100 && n == kLwcLastStage) lwcSetDesiredStage(kLwcLastStage);
    else if (n != g_lwc.stage + 1) lwcSetDesiredStage(n - 1);
    g_lwc.nextStageFraction = 0.9f + percent * 0.01f * 0.1f;
}

void lwcTotal(const char* rest) {
    float percent, eta;
    if (std::sscanf(rest, "%f ETA: %f", &percent, &eta) != 2) return;
    if (!inRange(percent, 0, 100) || !validEta(eta)) return;
    g_lwc.totalEnd = now() + eta;
    g_lwc.totalFraction = percent * 0.01f;
}

const char* rateAnswer() {
    switch (g_lwc.downloadRate) {
        case kLwcRateFastest: return "Download Fastest";
        case kLwcRatePaused: return "Download Paused";
        default: return "Download Normal";
    }
}

const char* rateName() {
    switch (g_lwc.downloadRate) {
        case kLwcRateFastest: return "Fastest";
        case kLwcRatePaused: return "Paused";
        default: return "Throttled";
    }
}

int secondsLeft(double end, double t) {
    double left = end - t;
    if (left <= 0) return 0;
    return left >= double(INT_MAX) ? INT_MAX : int(left);
}

void drawDebugLines(double t) {
    auto line = [](int row, const char* format, auto... args) {
        char text[256];
        bufPrintf(text, sizeof text, format, args...);
        svcGraphics().xyprint(kDebugColumn, row, kDebugColor, text);
    };
    if (!g_lwc.active) {
        line(kDebugFirstRow, "%s", "LWC is disabled (run with -lwc)");
        return;
    }
    int row = kDebugFirstRow;
    line(row++, "LWC Current Data Stage = %d (desired = %d)", g_lwc.stage, g_lwc.desiredStage);
    line(row++, "LWC Remaining Seconds Next Stage: %d", secondsLeft(g_lwc.nextStageEnd, t));
    line(row++, "LWC %% Done Next Stage: %5.2f%%", double(g_lwc.nextStageFraction) * 100);
    line(row++, "LWC Pipe Connected: %d", int(g_lwc.connected));
    line(row++, "LWC Download Rate: %s", rateName());
    line(row++, "LWC Remaining Seconds Total: %d", secondsLeft(g_lwc.totalEnd, t));
    line(row++, "LWC %% Done Total: %5.2f%%", double(g_lwc.totalFraction) * 100);
}

void readPipe() {
    if (!platMsgPipeConnect(g_pipe)) {
        if (g_lwc.connected) {
            platMsgPipeDisconnect(g_pipe);
            consolePrintf("Pipe disconnected\n");
        }
        g_lwc.connected = false;
        return;
    }
    if (!g_lwc.connected) consolePrintf("Pipe connected\n");
    g_lwc.connected = true;
    char message[kLwcMessageMax + 1];
    int n;
    while ((n = platMsgPipeRead(g_pipe, message, kLwcMessageMax)) > 0) {
        if (message[n - 1] != '\0') message[n] = '\0';
        lwcHandleMessage(message);
    }
}

void advanceStage(double t) {
    if (!(g_lwc.stage < g_lwc.desiredStage && g_lwc.desiredStage <= kLwcLastStage && t > g_lwc.nextStageAllowed))
        return;
    const int old = g_lwc.stage;
    setStage(old + 1);
    const int loaded = fileReloadArchives();
    if (debugLevel() >= 1) {
        consolePrintf("LWC: Advanced from stage %d to stage %d, loaded %d new piggs\n", old, g_lwc.stage, loaded);
        if (debugLevel() >= 2) consolePrintf("  s_DesiredStage = %d\n", g_lwc.desiredStage);
    }
    if (loaded > 0) {
        svcSound().reloadData();
        svcAnimation().stagedTricksLoad(g_lwc.stage);
        svcAnimation().clearGeoNameCache();
        g_lwc.nextStageEnd = t;
        g_lwc.nextStageFraction = 0;
        g_lwc.nextReport = t;
        if (g_lwc.stage == kLwcLastStage) lwcStop();
        mainUpdateCrashInfo();
    } else {
        // Not there yet: the same stage is tried again a second later.
        setStage(old);
    }
    g_lwc.nextStageAllowed = t + 1;
}

}  // namespace

const LwcState* lwcState() { return &g_lwc; }

void lwcStart() {
    setStage(1);
    g_lwc.desiredStage = 1;
    g_gameVars.noversioncheck = 1;
    g_verifySwitches.noVerify = true;
    setActive(true);
    g_lwc.downloadRate = kLwcRateFastest;
    PigSetSetArchiveFilter(&lwcArchiveFilter);
    lwcOpenPipe();
    mainUpdateCrashInfo();
}

void lwcStop() {
    setStage(0);
    g_lwc.desiredStage = 0;
    if (g_pipe) {
        if (g_lwc.connected) platMsgPipeDisconnect(g_pipe);
        platMsgPipeDestroy(g_pipe);
        g_pipe = nullptr;
        g_lwc.pipeOpen = false;
        g_lwc.connected = false;
        consolePrintf("Pipe disconnected\n");
    }
    setActive(false);
    PigSetSetArchiveFilter(nullptr);
}

void lwcOpenPipe() {
    if (g_pipe) return;
    int error = 0;
    g_pipe = platMsgPipeCreate(kLwcPipeName, &error);
    if (g_pipe) {
        consolePrintf("Successfully opened pipe\n");
        g_lwc.pipeOpen = true;
    } else {
        reportPipeError("Failed to open named pipe .", error);
    }
}

void lwcSendMessage(const char* text) {
    const std::size_t bytes = std::strlen(text) + 1;
    int error = 0;
    if (!platMsgPipeWrite(g_pipe, text, bytes, &error)) {
        reportPipeError("Failed to write to named pipe .", error);
        return;
    }
    if (debugLevel() >= 2) consolePrintf("Successfully wrote %d bytes: %s\n", int(bytes), text);
}

void lwcHandleMessage(const char* text) {
    if (debugLevel() >= 2) consolePrintf("Received pipe message: %s\n", text);
    if (nameIs(text, "echo ")) {
        char reply[kLwcMessageMax + 8];
        bufPrintf(reply, sizeof reply, "reply %s", text + 5);
        lwcSendMessage(reply);
    } else if (nameIs(text, "Download Speed Check")) {
        lwcUpdateDownloadRate();
        lwcSendMessage(rateAnswer());
    } else if (std::strcmp(text, "END") == 0) {
    } else if (nameIsNoCase(text, "Downloading Stage ")) {
        lwcDownloading(text + std::strlen("Downloading Stage "));
    } else if (nameIsNoCase(text, "Applying Stage ")) {
        lwcApplying(text + std::strlen("Applying Stage "));
    } else if (nameIsNoCase(text, "Total Progress - ")) {
        lwcTotal(text + std::strlen("Total Progress - "));
    }
}

void lwcSetDesiredStage(int stage) {
    if (stage == g_lwc.desiredStage) return;
    if (debugLevel() >= 2) consolePrintf("LWC_SetCurrentDataStage: %d\n", stage);
    g_lwc.desiredStage = stage <= 0 ? 1 : stage > kLwcLastStage ? kLwcLastStage : stage;
    g_lwc.nextStageAllowed = now() + 1;
}

void lwcUpdateDownloadRate() {
    bool throttled = svcFrontend().webBrowserBusy() || svcConnections().connProblemPending();
    g_lwc.downloadRate = throttled ? kLwcRateNormal : kLwcRateFastest;
}

void lwcSetDownloadRate(int rate) {
    if (rate >= kLwcRateNormal && rate <= kLwcRatePaused) g_lwc.downloadRate = rate;
}

int lwcArchiveFilter(const char* name) {
    if (!g_lwc.active || g_lwc.stage == 0 || g_lwc.stage >= kLwcLastStage) return 1;
    const char* slash = std::strrchr(name, '/');
    const char* base = slash ? slash + 1 : name;
    for (const char* always : kFirstStageArchives)
        if (nocase::equal(base, always)) return 1;
    if (std::strstr(base, "stage1")) return 1;
    if (g_lwc.stage > 1 && std::strstr(base, "stage2")) return 1;
    if (g_lwc.stage > 2 && std::strstr(base, "stage3")) return 1;
    return 0;
}

bool lwcIsStagedDataMissing() { return g_lwc.active && g_lwc.stage != 0; }

int lwcStageForMap(const char* mapFile) {
    for (const MapStage& m : kMapStages)
        if (mapFile && nocase::equal(mapFile, m.file)) return m.stage;
    return kLwcLastStage;
}

void lwcShowDataNotReady(int stage) {
    if (stage == 2) svcWidgets().dialogOk(localizedPrintf("LWCDataNotReadyTutorial"));
    else svcWidgets().dialogOk(localizedPrintf("LWCDataNotReadyMap", stage));
}

bool lwcRefuseMap(const char* mapFile) {
    const int needed = lwcStageForMap(mapFile);
    if (!g_lwc.active || g_lwc.stage == 0 || g_lwc.stage >= needed) return false;
    lwcShowDataNotReady(needed);
    return true;
}

void LWC_Tick() {
    const double t = now();
    if (debugLevel() >= 1) drawDebugLines(t);
    if (!g_lwc.active || !g_pipe) return;
    readPipe();
    advanceStage(t);
    LauncherPlayerIds player{};
    const bool havePlayer = svcEntities().playerLauncherStage(&player);
    if (havePlayer && player.stage != g_lwc.stage) svcEntities().setPlayerLauncherStage(g_lwc.stage);
    if (t > g_lwc.nextReport) {
        if (havePlayer) {
            player.stage = g_lwc.stage;
            lwcReportStage(&player);
        }
        g_lwc.nextReport = t + kLwcReportSeconds;
    }
}

void lwcWriteStageReport(Packet* packet, const LauncherPlayerIds* player) {
    pktSendBitsAuto(packet, uint32_t(player->dbId));
    pktSendBitsAuto(packet, player->uniqueId);
    pktSendBitsAuto(packet, uint32_t(player->stage));
}

void lwcReportStage(const LauncherPlayerIds* player) {
    NetLink* link = svcConnections().mapLink();
    if (!link) return;
    Packet* packet = pktCreateEx(link, kLwcStageReportCmd);
    lwcWriteStageReport(packet, player);
    pktSend(&packet, link);
}

void lwcInstall() {
    cmdGameSetHandler(kCmdIdSetDataStage, [](Cmd*, CmdContext*) { lwcSetDesiredStage(g_gameVars.lwcdebugSetdatastage); });
    ShellServices shell = svcShell();
    shell.startLauncherPipe = &lwcStart;
    shell.launcherTick = &LWC_Tick;
    svcSetShell(shell);
}

void lwcSetClockForTests(uint32_t (*seconds)()) { g_clock = seconds; }

void lwcResetForTests() {
    if (g_pipe) platMsgPipeDestroy(g_pipe);
    g_pipe = nullptr;
    g_lwc = LwcState{};
    g_startup.launcherPipe = false;
    g_startup.launcherStage = 0;
    PigSetSetArchiveFilter(nullptr);
    g_clock = nullptr;
}
