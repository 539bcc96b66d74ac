// The map window.

#include "hud/mapwindow.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/language/msgformat.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "frontend/useroptions.h"
#include "graphics/atlas.h"
#include "ui/uiart.h"
#include "hud/mapfog.h"
#include "hud/waypoints.h"
#include "hud/zonemap.h"
#include "ui/sprite.h"
#include "ui/uifont.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uimouse.h"
#include "world/worldreceive.h"

namespace {

constexpr float kInnerMargin = 16;
constexpr float kBaseDivisor = 384;
constexpr float kRepelRangeSquared = 900;  // 30 pixels
constexpr float kSpreadMax = 30;

struct MapWindowState {
    int lastX = INT32_MIN, lastZ = INT32_MIN, lastViewKind = -1;
    float prevX = 0, prevY = 0;
    bool havePrev = false;
    int spreadMode = 2;
    bool hovered = false;
};
MapWindowState& mw() {
    static MapWindowState s;
    return s;
}

float* anchor(Waypoint& w) { return &w.mapPlacement[0]; }
float* spread(Waypoint& w) { return &w.mapPlacement[2]; }
float* shown(Waypoint& w) { return &w.mapPlacement[4]; }

}  // namespace

float automapFitZoom(float iw, float ih, float contentW, float contentH) {
    if (contentW <= 0 || contentH <= 0) return 1;
    return std::min(iw / contentW, ih / contentH);
}

float automapZoomToSlider(float zoom, float fit) {
    if (kMapZoomMax - fit == 0) return -1;
    return 2 * (zoom - fit) / (kMapZoomMax - fit) - 1;
}

float automapSliderToZoom(float position, float fit) { return fit + (1 + position) * (kMapZoomMax - fit) / 2; }

void automapKeepInView(AutomapView* v, float x, float y, float w, float h, float mapW, float mapH) {
    const float left = x + kInnerMargin, top = y + kInnerMargin;
    const float right = x + w - kInnerMargin, bottom = y + h - kInnerMargin;
    if (float(v->offsetX) > left) v->offsetX = int(left);
    if (float(v->offsetY) > top) v->offsetY = int(top);
    if (float(v->offsetX) + mapW < right) v->offsetX = int(right - mapW);
    if (float(v->offsetY) + mapH < bottom) v->offsetY = int(bottom - mapH);
    if (mapW < w - 2 * kInnerMargin) v->offsetX = int(x + w / 2 - mapW / 2);
    if (mapH < h - 2 * kInnerMargin) v->offsetY = int(y + h / 2 - mapH / 2);
}

bool automapRecentre(AutomapView* v, float x, float y, float w, float h, float mapW, float mapH, const float pos[3],
                     float fx, float fz, int viewKind) {
    MapWindowState& s = mw();
    const int wx = int(pos[0]), wz = int(pos[2]);
    if (wx == s.lastX && wz == s.lastZ && viewKind == s.lastViewKind) return false;
    v->offsetX = int(x + w / 2 - mapW * (1 - fx));
    v->offsetY = int(y + h / 2 - mapH * fz);
    s.lastX = wx;
    s.lastZ = wz;
    s.lastViewKind = viewKind;
    return true;
}

void automapSetSpreadMode(int mode) { mw().spreadMode = mode; }

void automapSpreadIcon(Waypoint* record, float mapW, float mapH, float mouseX, float mouseY, float iconX,
                       float iconY) {
    if (!(record->flags & kWaypointFlagMapDrawn) || mapW <= 0 || mapH <= 0) return;
    float force[2] = {0, 0};
    auto repel = [&](int count, Waypoint* list) {
        for (int i = 0; i < count; ++i) {
            Waypoint& o = list[i];
            if (&o == record || !(o.flags & kWaypointFlagMapDrawn)) continue;
            const float dx = (spread(*record)[0] - spread(o)[0]) * mapW;
            const float dz = (spread(*record)[1] - spread(o)[1]) * mapH;
            const float d2 = dx * dx + dz * dz;
            if (d2 == 0 || d2 > kRepelRangeSquared) continue;
            const float d = std::sqrt(d2);
            const float k = (kRepelRangeSquared - d2) * (kRepelRangeSquared - d2) * 0.0002f / d;
            force[0] += dx * k;
            force[1] += dz * k;
        }
    };
    int n = 0;
    Waypoint* list = automapStaticIcons(&n);
    repel(n, list);
    list = automapDynamicIcons(&n);
    repel(n, list);
    repel(1, &automapThumbtack());
    const float ax = (anchor(*record)[0] - spread(*record)[0]) * mapW;
    const float az = (anchor(*record)[1] - spread(*record)[1]) * mapH;
    if (ax * ax + az * az > 0.00001f) {
        force[0] += 4 * ax;
        force[1] += 4 * az;
    }
    if (force[0] * force[0] + force[1] * force[1] > 0.1f) {
        spread(*record)[0] += force[0] / (10 * mapW);
        spread(*record)[1] += force[1] / (10 * mapH);
    }
    float ox = (spread(*record)[0] - anchor(*record)[0]) * mapW;
    float oz = (spread(*record)[1] - anchor(*record)[1]) * mapH;
    const float off = std::sqrt(ox * ox + oz * oz);
    if (off > kSpreadMax) {
        ox *= kSpreadMax / off;
        oz *= kSpreadMax / off;
        spread(*record)[0] = anchor(*record)[0] + ox / mapW;
        spread(*record)[1] = anchor(*record)[1] + oz / mapH;
    }
    // Where it is drawn: the spread place, eased back to the anchor as the mouse comes close.
    float* to = shown(*record);
    to[0] = anchor(*record)[0];
    to[1] = anchor(*record)[1];
    const float nx = (spread(*record)[0] - anchor(*record)[0]) * mapW;
    const float nz = (spread(*record)[1] - anchor(*record)[1]) * mapH;
    if (nx * nx + nz * nz < 0.25f) return;  // under half a pixel apart
    const int mode = mw().spreadMode;
    if (mode == 1) {
        to[0] = spread(*record)[0];
        to[1] = spread(*record)[1];
    } else if (mode == 2) {
        const float mx = mouseX - iconX, mz = mouseY - iconY;
        const int m = int(std::lround(std::sqrt(mx * mx + mz * mz)));
        if (m < 45) {
            const float t = m <= 35 ? 0 : float(m - 35) * 0.1f;
            to[0] = spread(*record)[0] + (anchor(*record)[0] - spread(*record)[0]) * t;
            to[1] = spread(*record)[1] + (anchor(*record)[1] - spread(*record)[1]) * t;
        }
    }
}

void automapLabelPosition(const AutomapView& v, float mapW, float iconX, float iconY, float iconW, float labelW,
                          float* lx, float* ly) {
    float x = iconX + iconW / 2 - labelW / 2;
    x = std::min(x, float(v.offsetX) + mapW - labelW);
    x = std::max(x, float(v.offsetX));
    *lx = x;
    *ly = iconY - 25 < float(v.offsetY) + 25 ? float(v.offsetY) + 25 : iconY - 10;
}

void mapOptionRevisionUpgrade() {
    const int r = optionGet(kOptionIdMapOptionRevision);
    if (r > 3) return;
    auto bit = [](int n) { return optionGetBit(n) != 0; };
    if (r == 0) {
        if (!bit(10)) {
            optionSet(kOptionIdMapOptions, int(kMapOptionsResetValue), false);
        } else if (!bit(21)) {
            for (int n : {18, 19, 21}) optionSetBit(n, true);
            if (bit(1)) optionSetBit(20, true);
        }
        optionSetBit(30, false);
        optionSetBit(32, false);
        if (bit(0)) {
            optionSetBit(0, false);
            optionSetBit(29, true);
            optionSetBit(31, true);
            optionSetBit(33, true);
        }
    }
    if (r <= 1) {
        optionSetBit(34, true);
        optionSetBit(35, true);
    }
    optionSet(kOptionIdMapOptionRevision, kMapOptionRevisionCurrent, true);
}

// ---- The window

namespace {

void drawUnavailable(float x, float y, float z, float w, float h, float s) {
    fontSet(&defaultFont);
    fontColor(0xffffffffu, 0xffffffffu);
    printTextEx(x + w / 2, y + h / 2, z + 10, s, s, 3, "MapUnavailable");
}

// The image of the view: the map file's name up to its first "." after "map_".
std::string mapImageName() {
    const char* file = worldMapState().mapFile;
    const char* slash = std::strrchr(file, '/');
    std::string name = slash ? slash + 1 : file;
    name = name.substr(0, name.find('.'));
    return "map_" + name;
}

bool kindTicked(int kind) {
    if (kind == kMapIconMarked) kind = kWaypointTeamMember;
    if (!mapIconLegendKey(kind)) return true;
    return optionGetBit(kind) != 0;
}

void drawIcons(Waypoint* list, int count, float mapW, float mapH, float z) {
    AutomapView& v = automapView();
    int mx = 0, my = 0;
    mouseGetPos(&mx, &my);
    for (int i = 0; i < count; ++i) {
        Waypoint& w = list[i];
        w.flags &= ~kWaypointFlagMapDrawn;
        if (!w.icon || !kindTicked(w.kind)) continue;
        const float* pos = w.location[3];
        if (v.mapKind != kMapKindOutdoor && v.mapKind != 2 && v.mapKind != kMapKindMission &&
            (pos[0] < v.boundsMin[0] || pos[0] > v.boundsMax[0] || pos[2] < v.boundsMin[2] || pos[2] > v.boundsMax[2]))
            continue;
        const float iw = float(w.icon->width), ih = float(w.icon->height);
        float ix = float(v.offsetX) + mapW * (1 - anchor(w)[0]) - iw / 2;
        float iy = float(v.offsetY) + mapH * anchor(w)[1] - ih / 2;
        if (!w.visibilityCheck || automapFogIsRevealed(w.location[3])) {
            w.flags |= kWaypointFlagMapDrawn;
            automapSpreadIcon(&w, mapW, mapH, float(mx), float(my), ix + iw / 2, iy + ih / 2);
            ix = float(v.offsetX) + mapW * (1 - shown(w)[0]) - iw / 2;
            iy = float(v.offsetY) + mapH * shown(w)[1] - ih / 2;
        }
        const float angle = w.angle == -6.28318530718f ? 0 : w.angle;
        display_sprite_ex(w.icon, nullptr, ix, iy, z + 4, 1, 1, w.iconColor, w.iconColor, w.iconColor, w.iconColor, 0,
                          0, 1, 1, angle, 0, clipperGetCurrent(), 1, 0, 0);
        if (w.iconOverlay && (w.flags & kWaypointFlagOverlay))
            display_sprite_ex(w.iconOverlay, nullptr, ix + iw / 2 - float(w.iconOverlay->width) / 2,
                              iy + ih / 2 - float(w.iconOverlay->height) / 2, z + 3, 1, 1, kWaypointWhite,
                              kWaypointWhite, kWaypointWhite, kWaypointWhite, 0, 0, 1, 1, angle, 0,
                              clipperGetCurrent(), 1, 0, 0);
    }
}

}  // namespace

int mapWindow() {
    MapWindowState& s = mw();
    float x = 0, y = 0, z = 0, w = 0, h = 0, sc = 1;
    uint32_t colour = 0, back = 0;
    if (!windowGetDims(kWdwMap, &x, &y, &z, &w, &h, &sc, &colour, &back)) return 0;
    if (automapTakeSetupFlag()) {
        automapSetViewKind(1);
        automapResetSeps();
    }
    AutomapView& v = automapView();
    v.showNames = optionGetBit(kMapIconNames) ? 1 : 0;
    automapBuildDynamicIcons();
    if (windowGetMode(kWdwMap) != kWdwOpen) return 0;
    // A map without an extent has nothing to place icons on.
    if (!(v.boundsMax[0] != v.boundsMin[0]) || !(v.boundsMax[2] != v.boundsMin[2])) {
        drawUnavailable(x, y, z, w, h, sc);
        return 0;
    }
    const int viewKind = automapViewKind();
    const bool worldUnits = viewKind == kMapKindSections || viewKind == kMapKindBase;
    AtlasTex* image = nullptr;
    if (!worldUnits) {
        image = uiArt(mapImageName().c_str());
        if (!image || image == uiArtWhite() || (image->name && strcasecmp(image->name, "white") == 0)) {
            drawUnavailable(x, y, z, w, h, sc);
            return 0;
        }
    }
    const float iw = w - 2 * kInnerMargin, ih = h - 2 * kInnerMargin;
    const float base = std::max(iw, ih) / kBaseDivisor;
    const float contentW = image ? float(image->width) * base : float(v.worldWidth);
    const float contentH = image ? float(image->height) * base : float(v.worldDepth);
    const float fit = automapFitZoom(iw, ih, contentW, contentH);
    if (v.zoom == 0) v.zoom = fit;
    // Without the slider (a tiny window) the zoom settles in the middle of its range.
    if (sc <= 0.15f) v.zoom = std::clamp(automapSliderToZoom(0, fit), fit, kMapZoomMax);
    v.zoom = std::clamp(v.zoom, fit, kMapZoomMax);
    const float mapW = v.zoom * contentW, mapH = v.zoom * contentH;
    if (s.havePrev) {
        v.offsetX += int(x - s.prevX);
        v.offsetY += int(y - s.prevY);
    }
    int count = 0;
    Waypoint* dynamic = automapDynamicIcons(&count);
    if (count > 0 && dynamic[0].kind == kWaypointPicked)
        automapRecentre(&v, x, y, w, h, mapW, mapH, dynamic[0].location[3], dynamic[0].mapPlacement[0],
                        dynamic[0].mapPlacement[1], viewKind);
    automapKeepInView(&v, x, y, w, h, mapW, mapH);

    UIBox clip{x + kInnerMargin, y + kInnerMargin, iw, ih};
    clipperPush(&clip);
    if (image)
        display_sprite_ex(image, nullptr, float(v.offsetX), float(v.offsetY), z + 1, v.zoom * base, v.zoom * base,
                          kWaypointWhite, kWaypointWhite, kWaypointWhite, kWaypointWhite, 0, 0, 1, 1, 0, 0,
                          clipperGetCurrent(), 1, 0, 0);
    int staticCount = 0;
    Waypoint* statics = automapStaticIcons(&staticCount);
    automapComputePlacement(staticCount, statics, false);
    drawIcons(statics, staticCount, mapW, mapH, z + 1);
    drawIcons(dynamic, count, mapW, mapH, z + 1);
    drawIcons(&automapThumbtack(), 1, mapW, mapH, z + 1);
    if (worldUnits) automapFogDraw(base, nullptr, z + 1, false);
    else automapFogDraw(base, mapImageName().c_str(), z + 1, v.mapKind == kMapKindSectionTextures);
    clipperPop();
    s.prevX = x;
    s.prevY = y;
    s.havePrev = true;
    return 0;
}

void mapWindowInstall() { windowSetDrawFunction(kWdwMap, &mapWindow); }

void mapWindowResetForTests() { mw() = MapWindowState{}; }
