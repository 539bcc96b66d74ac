// The game view's connection status line and the map link's statistics under it.
#include "graphics/netstatus.h"

#include <string>

#include "app/cmdgamevars.h"
#include "app/console.h"
#include "app/demo.h"
#include "app/services.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "entity/entclient.h"
#include "graphics/debugtext.h"
#include "graphics/detachedcam.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "net/netlink.h"
#include "protocol/clientcomm.h"
#include "system/ratemeter.h"

namespace {

constexpr uint8_t kProblemColour[4] = {255, 200, 64, 255};
constexpr uint8_t kStatsColour[4] = {210, 210, 210, 255};

// The line for the link as it stands: the indicator's kind 1 only while the link is still quiet
// (it outlives the quiet by its expiry), the lost packets and the character server's silence for
// as long as the indicator shows them.
const char* problemKey(int* seconds) {
    *seconds = 0;
    if (!commIsConnected()) return "NetStatusNoLink";
    const int quiet = commSecondsSinceReceive();
    const int kind = commConnProblemKind();
    if (quiet > int(kLinkQuietSeconds)) {
        *seconds = quiet;
        return "NetStatusLost";
    }
    if (kind == kConnProblemMapQuiet && quiet > int(kLinkProblemSeconds)) {
        *seconds = quiet;
        return "NetStatusWaiting";
    }
    if (kind == kConnProblemMapLoss) return "NetStatusPacketLoss";
    if (kind == kConnProblemCharQuiet) return "NetStatusCharServer";
    return nullptr;
}

void centred(const char* text, float y, const uint8_t rgba[4], float scale) {
    int width = 0, height = 0;
    gfxScreenSize(&width, &height);
    const float x = (float(width) - float(debugTextWidth(text)) * scale) * 0.5f;
    debugTextAddColored(text, x < 0 ? 0 : x, y, rgba, scale, scale);
}

}  // namespace

void netStatusDisplay() {
    // A demo plays without a link.
    if (!VTR_CALL_HOOK(svcUi(), gameViewActive) || !entPlayerPtr() || g_gameVars.disable2D || conIsOpen() ||
        detachedCamActive() || demoPlaying())
        return;
    int seconds = 0;
    const char* key = problemKey(&seconds);
    if (!key) return;
    int width = 0, height = 0;
    gfxScreenSize(&width, &height);
    const float y = float(height) * 0.5f + kNetStatusBelowCentre;
    const std::string line = seconds ? localizedPrintf(key, seconds) : localizedPrintf(key);
    centred(line.c_str(), y, kProblemColour, kNetStatusLineScale);
    const NetLink* link = commMapLink();
    if (!link || !commIsConnected()) return;
    const int ping = link->pingHistory.count ? int(pingHistoryAverage(&link->pingHistory)) : 0;
    const int lost = int(commStatsRing()->lost);
    const std::string stats = localizedPrintf("NetStatusStats", ping, lost, int(link->retransmissions));
    centred(stats.c_str(), y + kNetStatusLineGap, kStatsColour, kNetStatusStatsScale);
}

void netStatusInstall() {
    gfxFrameSteps().netStatusDisplay = &netStatusDisplay;
}
