// The map window (window 8): the city map or the zone map drawn with its image, icons, fog and
// thumbtack, between a city and a zone tab; zoomed with a slider between the fit and 2, dragged
// by hand, recentred when the player moves by a whole unit and kept in view; icons pushed apart
// where they crowd, filtered by the legend (whose ticks are the player's map options), hovered
// with their labels and clicked into compass destinations; and the stored map options brought up
// to date. Main thread only.
#pragma once

#include <cstdint>

#include "ui/uiwindows.h"

struct AtlasTex;
struct AutomapView;
struct ComboBox;
struct Waypoint;

inline constexpr float kMapZoomMax = 2.0f;
inline constexpr int kMapOptionRevisionCurrent = 4;
inline constexpr int kOptionIdMapOptionRevision = 105;
inline constexpr float kMapInnerMargin = 16;

// The fit zoom L of an inner area iw x ih over an image (or, without one, the world's extent).
float automapFitZoom(float iw, float ih, float contentW, float contentH);
// The slider's position for a zoom between L and 2 (-1 .. 1), and the zoom a position asks for.
float automapZoomToSlider(float zoom, float fit);
float automapSliderToZoom(float position, float fit);
// The offsets that keep the image over the inner area of a window at x, y of w x h.
void automapKeepInView(AutomapView* view, float x, float y, float w, float h, float mapW, float mapH);
// Recentres on the player's map position when its whole-unit position or the view kind changed;
// true when it did.
bool automapRecentre(AutomapView* view, float x, float y, float w, float h, float mapW, float mapH, const float pos[3],
                     float fx, float fz, int viewKind);
// One step of icon separation for a drawn record over the three lists. Between begin and end
// (a frame's icons, on a map of mapW x mapH) the lists are binned, so that a record meets only
// its neighbours; without them every record is compared.
void automapSpreadBegin(float mapW, float mapH);
void automapSpreadEnd();
void automapSpreadIcon(Waypoint* record, float mapW, float mapH, float mouseX, float mouseY, float iconX, float iconY);
// The label's top-left x and baseline y for an icon's box.
void automapLabelPosition(const AutomapView& view, float mapW, float iconX, float iconY, float iconW, float labelW,
                          float* lx, float* ly);
// Brings "MapOptions", "MapOptions2" and "MapOptionRevision" up to date; older revisions also
// take the windows' default layout.
void mapOptionRevisionUpgrade();

// The economy's side, not built yet: the inspiration window keeps its anchor after the layout
// changed. Unset: nothing.
struct MapWindowHooks {
    void (*inspirationKeepAnchor)() = nullptr;
};
void mapWindowSetHooks(const MapWindowHooks& hooks);
const MapWindowHooks& mapWindowHooks();

// The window's parts.
int mapWindow();
void automapDrawContent(float x, float y, float z, float w, float h, float scale);
void automapDrawMap(int viewKind, float x, float y, float z, float w, float h, float scale);
// Icons of one list; 1 when a right click removed the thumbtack.
int automapDrawIcons(Waypoint* records, int count, float mapW, float mapH, float scale, float z);
// A right click at screen x, y on the image: the thumbtack there (true), or with "mapsetpos" the
// player moved there (false).
bool automapPlaceThumbtack(float mapW, float mapH, float clickX, float clickY);
void automapDrawCity(float x, float y, float z, float imageScale, bool names, int city);
void automapDrawSelectRing(float x, float y, float z, bool missionStyle);
void automapDrawPulse(AtlasTex* overlay, float x, float y, float z);
void automapDrawUnavailable(float x, float y, float z, float w, float h, float scale);

// The legend: built with the map options' ticks, displayed and read back every frame, its width.
void automapBuildLegend();
void automapLegendUpdate();
float automapLegendWidth(const ComboBox* combo);
ComboBox* automapLegend();
// The legend's rows (kind, message key, icon).
struct MapLegendRow {
    int kind;
    const char* key;
    const char* icon;
};

// What a frame left for the tests: the view drawn.
int automapViewDrawn();
bool automapDragging();

void mapWindowInstall();
void mapWindowResetForTests();
