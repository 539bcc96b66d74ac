// The compass window, its strip of bearings and the navigation bar.
#include "hud/compass.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/cmdparse.h"
#include "core/language/msgformat.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "font/smf.h"
#include "font/smfutil.h"
#include "graphics/atlas.h"
#include "hud/hudhooks.h"
#include "hud/scriptwidgets.h"
#include "hud/waypoints.h"
#include "protocol/clientcommreceive.h"
#include "protocol/groups.h"
#include "protocol/mapcmds.h"
#include "protocol/socialcmds.h"
#include "net/packet.h"
#include "ui/sprite.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uiclipper.h"
#include "widgets/uibox.h"
#include "widgets/uistdbutton.h"
#include "world/worldreceive.h"

#include <cstring>

namespace {

constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kExitColour = 0x5050ffffu;

struct CompassState {
    float navTextHeight = 0;
    SMFBlock* nav = nullptr;
    CompassExitState exit;
};
CompassState g_c;

float wrapTurn(float a) {
    while (a < 0) a += kTwoPi;
    while (a >= kTwoPi) a -= kTwoPi;
    return a;
}

float playerYaw(const Entity* e) {
    Vec3 pyr;
    getMat3PYR(e->mat, pyr);
    return pyr[1];
}

AtlasTex* tex(const char* name) { return atlasLoadTexture(name); }

void drawIcon(AtlasTex* t, float cx, float cy, float z, float height, float angle, uint32_t colour) {
    if (!t || t->height <= 0) return;
    const float scale = height / float(t->height);
    const uint32_t c = colour ? colour : kWhite;
    display_sprite_ex(t, nullptr, cx - t->width * scale / 2, cy - height / 2, z, scale, scale, c, c, c, c, 0, 0, 1, 1,
                      angle, 0, nullptr, 1, 0, 0);
}

void drawWaypointIcon(const Waypoint& w, float yaw, const Entity* me, float x, float y, float z, float width,
                      float stripHeight, float s) {
    if (!w.active || !(w.flags & kWaypointFlagConfirmed) || !waypointOnCurrentMap(w)) return;
    Waypoint shown = w;
    if (waypointHooks().recolourOverlay) waypointHooks().recolourOverlay(&shown);
    const float r = compassBearingFraction(yaw, w.location[3][0] - me->mat[3][0], w.location[3][2] - me->mat[3][2]);
    AtlasTex* ticks = tex("compass_ticks.tga");
    const float half = ticks ? float(ticks->width) / 2 : 0;
    const float cx = compassIconX(r, x, width, half, s);
    const float h = (stripHeight - 4 * s) * compassIconSizeFactor(r);
    const float cy = y + stripHeight / 2;
    if (shown.flags & kWaypointFlagOverlay) drawIcon(shown.iconOverlay, cx, cy, z + 2, h, shown.angle, shown.overlayColor);
    drawIcon(shown.icon, cx, cy, z + 2, h, shown.angle, shown.iconColor);
}

void compassDrawStrip(float x, float y, float z, float width, float stripHeight, float s) {
    Entity* me = entPlayerPtr();
    if (!me) return;
    const float yaw = playerYaw(me);
    const float h = compassHeadingFraction(yaw);
    if (AtlasTex* ticks = tex("compass_ticks.tga")) {
        // The texture holds two turns: half of it shows one whole turn with the heading centred.
        const float band = float(ticks->width) / 2 * s;
        const float left = x + width / 2 - band / 2;
        const float u0 = h / 2, piece = 1.0f / 6;
        const uint32_t clear = 0xffffff00u;
        for (int i = 0; i < 3; ++i) {
            const uint32_t a = i == 0 ? clear : kWhite, b = i == 2 ? clear : kWhite;
            display_sprite_ex(ticks, nullptr, left + band / 3 * i, y + 3, z, s / 2, s, a, b, b, a, u0 + piece * i, 0,
                              u0 + piece * (i + 1), 1, 0, 0, nullptr, 1, 0, 0);
        }
    }
    compassUpdateDestinations();
    const Waypoint& task = taskDestination();
    const Waypoint& dest = compassDestination();
    drawWaypointIcon(task, yaw, me, x, y, z, width, stripHeight, s);
    if (!waypointMatches(dest, task)) drawWaypointIcon(dest, yaw, me, x, y, z, width, stripHeight, s);
    int count = 0;
    Waypoint* const* doors = keydoorWaypoints(&count);
    for (int i = 0; i < count; ++i)
        if (doors[i]->active) drawWaypointIcon(*doors[i], yaw, me, x, y, z, width, stripHeight, s);
    // The team leader's star.
    const Teamup* t = me->teamup;
    if (t && t->memberCount > 0 && t->leaderId != me->dbId) {
        for (int i = 0; i < std::min(t->memberCount, kTeamMembersMax); ++i) {
            if (t->memberIds[i] != t->leaderId || !t->memberOnMap[i]) continue;
            Entity* leader = entFromDbId(t->leaderId);
            if (!leader) break;
            Waypoint star{};
            star.active = 1;
            star.flags = kWaypointFlagConfirmed;
            star.icon = tex("MissionPicker_icon_star.tga");
            star.iconColor = 0xffff00ffu;
            std::memcpy(star.location, leader->mat, sizeof(Mat4));
            std::snprintf(star.mapName, sizeof star.mapName, "%s", waypointCurrentMapName());
            drawWaypointIcon(star, yaw, me, x, y, z, width, stripHeight, s);
            break;
        }
    }
}

float drawNavText(const Waypoint& w, float x, float y, float z, float width, float s) {
    if (!scriptUiExpanded()) {
        int count = 0;
        scriptUiWidgets(&count);
        if (count) return 0;
    }
    const std::string text = navBuildText(w);
    if (text.empty()) return 0;
    if (!g_c.nav) g_c.nav = smfblock_Create();
    const float left = x + 10 * s, top = y + 25 * s, wide = width - 20 * s;
    const int height = smf_ParseAndFormat(text.c_str(), g_c.nav, left, top, z + 1, wide, 200 * s, false, false,
                                          false, nullptr, nullptr);
    smf_Display(g_c.nav, left, top, z + 1, wide, 200 * s, false, false, nullptr, nullptr);
    return float(height) + 15 * s;
}

// The button at the bar's right end; false when it is not shown.
bool drawExitButton(float x, float y, float z, float width, float height, float s) {
    const WorldMapState& map = worldMapState();
    CompassExitInput in{};
    in.mapType = map.mapType;
    in.baseMap = hudHooks().onBaseMap && hudHooks().onBaseMap();
    in.mapInstance = map.mapInstance;
    Entity* me = entPlayerPtr();
    in.inTeam = me && me->teamup && me->teamup->memberCount > 0;
    in.trialStatus = incarnateTrialStatus();
    if (!compassExitStep(&g_c.exit, in)) return false;
    if (drawStdButton(x + width - 24 * s, y + height / 2, z + 10, 30 * s, 30 * s, kExitColour, "NavExitButton", s, 0) ==
        kStdButtonClicked)
        cmdParseDefault("requestexitmission 0");
    return true;
}

}  // namespace

float compassHeadingFraction(float yaw) { return yaw > 0 ? yaw / kTwoPi : (yaw + kTwoPi) / kTwoPi; }

float compassBearingFraction(float yaw, float dx, float dz) {
    const float bearing = wrapTurn(std::atan2(dx, dz));
    float r = (wrapTurn(yaw) - bearing) / kTwoPi;
    if (r > 0.5f) r -= 1;
    else if (r < -0.5f) r += 1;
    return r;
}

float compassIconSizeFactor(float r) {
    if (r > 0.45f) return 0.5f + (0.5f - r) * 10;
    if (r < -0.45f) return (0.5f + r) * 10 + 0.5f;
    return 1;
}

float compassIconX(float r, float windowX, float windowWidth, float halfTickWidth, float scale) {
    return windowX + windowWidth / 2 - r * (halfTickWidth * scale - 1);
}

bool compassExitStep(CompassExitState* st, const CompassExitInput& in) {
    const bool eligible = in.mapType != 0 && !in.baseMap && in.mapInstance == st->lastInstance;
    st->lastInstance = in.mapInstance;
    if (!eligible) {
        // A status the server sent before counts as seen: only a later one shows the button.
        st->trialStatus = 0;
        st->staleTrialStatus = in.trialStatus;
        st->seenTask = false;
        st->shown = false;
        return false;
    }
    if (in.hasTask && !st->seenTask) {
        st->seenTask = true;
        st->taskFirstSeenFlag = (in.taskFlags & kTaskFlagFirstSeen) != 0;
        return st->shown;
    }
    if (!st->shown && st->taskFirstSeenFlag &&
        ((in.hasTask && (in.taskFlags & kTaskFlagComplete)) || (!in.hasTask && in.inTeam)))
        st->shown = true;
    if (in.trialStatus != st->staleTrialStatus) {
        st->trialStatus = in.trialStatus;
        st->staleTrialStatus = -1;
    }
    if (st->trialStatus != 0) st->shown = true;
    return st->shown;
}

CompassExitState& compassExitState() { return g_c.exit; }

std::string navBuildText(const Waypoint& w) {
    if (!w.name[0]) return {};
    // Names from the server go into markup as text.
    const char* name = w.nameIsLiteral ? w.name : localizedPrintf(w.name);
    std::string out = "<span align=center>" + smfEscapeForDisplay(name ? name : "") + "</span>";
    if (w.mapName[0] && !waypointOnCurrentMap(w)) {
        const char* map = localizedPrintf(w.mapName);
        out += "<scale .8><span align=center>" + smfEscapeForDisplay(map ? map : "") + "</span></scale>";
    }
    return out;
}

int compassWindow() {
    Entity* me = entPlayerPtr();
    if (!me) return 0;
    float x = 0, y = 0, z = 0, wd = 0, ht = 0, s = 1;
    uint32_t colour = 0, back = 0;
    if (!windowGetDims(kWdwCompass, &x, &y, &z, &wd, &ht, &s, &colour, &back)) return 0;
    const bool open = windowGetMode(kWdwCompass) == kWdwOpen;
    int widgetCount = 0;
    scriptUiWidgets(&widgetCount);
    const bool widgetsHere = !scriptUiExpanded() && widgetCount > 0;
    if (open) {
        if (widgetsHere) {
            if (scriptUiChanged()) {
                windowSetDims(kWdwCompass, x, y, wd, 30 * s + 12 * s * float(widgetCount));
                scriptUiSetChanged(false);
            }
        } else if (scriptUiChanged()) {
            windowSetDims(kWdwCompass, x, y, wd, kCompassHeight * s);
            scriptUiSetChanged(false);
        } else if (g_c.navTextHeight != 0) {
            windowSetDims(kWdwCompass, x, y, wd, std::max(kCompassHeight * s, 30 * s + g_c.navTextHeight));
        } else if (ht != kCompassHeight * s || wd != kCompassWidth * s) {
            windowSetDims(kWdwCompass, x, y, kCompassWidth * s, kCompassHeight * s);
        }
        if (AtlasTex* top = tex("compass_facing_top.tga")) {
            AtlasTex* bottom = tex("compass_facing_bottom.tga");
            const float lift = (bottom ? float(bottom->height) : 0) - 7;
            const uint32_t c = colour | 0xffu;
            display_sprite_ex(top, nullptr, x + wd / 2 - top->width * s / 2, y - lift * s, z + 13, s, s, c, c, c, c, 0,
                              0, 1, 1, 0, 0, nullptr, 1, 0, 0);
        }
    }
    compassDrawStrip(x, y, z + 5, wd, kCompassStripHeight * s, s);
    UIBox clip{x + 3 * s, y + 3 * s, wd - 6 * s, ht - 6 * s};
    clipperPush(&clip);
    const bool exitShown = drawExitButton(x, y, z, wd, ht, s);
    const float reserved = exitShown ? 35 * s : 0;
    const Waypoint& w = taskDestination().kind == kWaypointTask ? taskDestination() : compassDestination();
    g_c.navTextHeight = drawNavText(w, x + reserved / 2, y, z, wd - reserved, s);
    clipperPop();
    return 0;
}

void compassInstall() {
    windowSetDrawFunction(kWdwCompass, &compassWindow);
}

void compassResetForTests() {
    if (g_c.nav) smfblock_Destroy(g_c.nav);
    g_c = CompassState{};
}
