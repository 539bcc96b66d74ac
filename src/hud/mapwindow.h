// The map window (window 8): the zone map drawn with its image, icons, fog and thumbtack, zoomed
// between the fit and 2, recentred when the player moves by a whole unit, kept in view, icons
// pushed apart where they crowd, clicks turned into compass destinations, and the stored map
// options brought up to date. Main thread only.
#pragma once

#include <cstdint>

#include "ui/uiwindows.h"

struct AutomapView;
struct Waypoint;

inline constexpr float kMapZoomMax = 2.0f;
inline constexpr int kMapOptionRevisionCurrent = 4;
inline constexpr int kOptionIdMapOptionRevision = 105;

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
// One step of icon separation for a drawn record over the three lists.
void automapSpreadIcon(Waypoint* record, float mapW, float mapH, float mouseX, float mouseY, float iconX, float iconY);
void automapSetSpreadMode(int mode);
// The label's top-left x and baseline y for an icon's box.
void automapLabelPosition(const AutomapView& view, float mapW, float iconX, float iconY, float iconW, float labelW,
                          float* lx, float* ly);
// Brings "MapOptions", "MapOptions2" and "MapOptionRevision" up to date.
void mapOptionRevisionUpgrade();

int mapWindow();
void mapWindowInstall();
void mapWindowResetForTests();
