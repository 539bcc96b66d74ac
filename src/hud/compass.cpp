// The compass window, its strip of bearings and the navigation bar.
#include "hud/compass.h"
#include "core/standin.h"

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
#include "ui/uiart.h"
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
#include "widgets/uicontextmenu.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"
#include "widgets/uistdbutton.h"
#include "world/worldreceive.h"

#include <cstring>

namespace {

// Colours are packed with alpha in the low byte: 0x0000007f is half-transparent black, and
// 0xffffff00 is white that can't be seen.
constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kExitColour = 0x5050ffffu;
constexpr int kWdwMapWindow = 8;
constexpr int kWdwArchitectReview = 102;
constexpr int kWdwArenaResults = 45;

// State kept from frame to frame. navTextHeight is what drawNavText returned last frame, and the
// window sizes itself from it on the next one, so a change in the text's height reaches the frame
// one frame late.
struct CompassState {
    float navTextHeight = 0;
    SMFBlock* nav = nullptr;
    ContextMenu* menu = nullptr;
    ToolTip tip{};
    CompassExitState exit;
};
CompassState g_c;
CompassHooks g_hooks;

// Brings an angle into 0 up to, but not including, a full turn. The order of the loops matters: a
// tiny negative angle plus a full turn can round to exactly a full turn, which the second loop
// then takes back to 0.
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

AtlasTex* tex(const char* name) { return uiArt(name); }

// Centres the icon on (cx, cy) at the given height and keeps its proportions: a 32 by 64 texture
// at height 16 gets scale 0.25 and is 8 wide. Colour 0 means no tint, so it becomes white rather
// than an invisible icon.
void drawIcon(AtlasTex* t, float cx, float cy, float z, float height, float angle, uint32_t colour) {
    if (!t || t->height <= 0) return;
    const float scale = height / float(t->height);
    const uint32_t c = colour ? colour : kWhite;
    display_sprite_ex(t, nullptr, cx - t->width * scale / 2, cy - height / 2, z, scale, scale, c, c, c, c, 0, 0, 1, 1,
                      angle, 0, nullptr, 1, 0, 0);
}

void drawWaypointIcon(const Waypoint& w, float yaw, const Entity* me, float x, float y, float z, float width,
                      float stripHeight, float s) {
    // An unconfirmed waypoint or one on another map gets no icon, since its coordinates mean
    // nothing relative to the player here.
    if (!w.active || !(w.flags & kWaypointFlagConfirmed) || !waypointOnCurrentMap(w)) return;
    // The hook recolours a copy, so the stored waypoint keeps its own colours for the next frame.
    Waypoint shown = w;
    VTR_CALL_HOOK(waypointHooks(), recolourOverlay, &shown);
    // Row 3 of a matrix is its position. Just x and z count, so a target straight above or below
    // gives no useful direction.
    const float r = compassBearingFraction(yaw, w.location[3][0] - me->mat[3][0], w.location[3][2] - me->mat[3][2]);
    AtlasTex* ticks = tex("compass_ticks.tga");
    // Half the tick texture is one whole turn, the same measure compassDrawStrip uses for its
    // band, which keeps icons lined up with the ticks. Without the texture the icons gather within
    // a pixel of the centre.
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
        // The heading fraction h picks the window into the double-turn texture. Facing half a
        // turn, h is 0.5 and the three pieces run from u 0.25 to 0.75, with the heading at 0.5 in
        // the middle. As h is at most 1, u ends at 1 and needs no wrapping.
        const float u0 = h / 2, piece = 1.0f / 6;
        const uint32_t clear = 0xffffff00u;
        for (int i = 0; i < 3; ++i) {
            // Corner colours go left, right, right, left. The first piece fades in from clear and
            // the last fades out to clear, so the band has no hard ends; the middle one is solid.
            const uint32_t a = i == 0 ? clear : kWhite, b = i == 2 ? clear : kWhite;
            display_sprite_ex(ticks, nullptr, left + band / 3 * i, y + 3, z, s / 6, s, a, b, b, a, u0 + piece * i, 0,
                              u0 + piece * (i + 1), 1, 0, 0, nullptr, 1, 0, 0);
        }
    }
    // Runs before the destinations are read here, and before compassWindow picks the bar's text
    // from them later in the same frame.
    compassUpdateDestinations();
    const Waypoint& task = taskDestination();
    const Waypoint& dest = compassDestination();
    drawWaypointIcon(task, yaw, me, x, y, z, width, stripHeight, s);
    // When the chosen destination is the task's own, one icon is enough; a second would be drawn
    // right on top of it.
    if (!waypointMatches(dest, task)) drawWaypointIcon(dest, yaw, me, x, y, z, width, stripHeight, s);
    int count = 0;
    Waypoint* const* doors = keydoorWaypoints(&count);
    for (int i = 0; i < count; ++i)
        if (doors[i]->active) drawWaypointIcon(*doors[i], yaw, me, x, y, z, width, stripHeight, s);
    // The team leader's star.
    const Teamup* t = me->teamup;
    // The leader gets no star on their own compass.
    if (t && t->memberCount > 0 && t->leaderId != me->dbId) {
        for (int i = 0; i < std::min(t->memberCount, kTeamMembersMax); ++i) {
            // The leader's slot must also be marked as on this map; otherwise the loop runs out
            // and no star is drawn.
            if (t->memberIds[i] != t->leaderId || !t->memberOnMap[i]) continue;
            Entity* leader = entFromDbId(t->leaderId);
            if (!leader) break;
            // The star borrows drawWaypointIcon, so it has to pass that function's checks: active,
            // confirmed and carrying the current map's name. Leaving out one of the three would
            // hide it.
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

// Texts from the server (names, keys that are not found) go into the bar's markup as text.
std::string asText(const char* text) { return smfEscapeForDisplay(text ? text : ""); }
// Escapes after the lookup, so angle brackets in a message, or in a key that comes back as it was,
// can't be read as markup.
std::string translated(const char* key) { return asText(key ? localizedPrintf(key) : ""); }
// Empty text stays empty instead of becoming an empty span, so callers can join lines without
// testing them, and drawNavText can still tell that there is nothing to show.
std::string centred(const std::string& markup) {
    return markup.empty() ? std::string() : "<span align=center>" + markup + "</span>";
}
std::string destinationName(const Waypoint& w) {
    if (!w.name[0]) return {};
    return w.nameIsLiteral ? asText(w.name) : translated(w.name);
}
// The destination's map when it is not this one.
std::string otherMapName(const Waypoint& w) {
    return w.mapName[0] && !waypointOnCurrentMap(w) ? translated(w.mapName) : std::string();
}

// The bar's text at x + 10 s plus the width kept clear at each side; the height it used.
float drawNavText(const Waypoint& w, float x, float y, float z, float width, float reserved, float s) {
    // Collapsed script widgets take the bar's place, so the text steps aside. The returned 0 also
    // clears the remembered text height.
    if (!scriptUiExpanded()) {
        int count = 0;
        scriptUiWidgets(&count);
        if (count) return 0;
    }
    const NavText nav = navBuildText(w, s);
    if (nav.text.empty()) return 0;
    // The button is a toggle: a click shrinks the results window if it is open and grows it if
    // not.
    if (nav.scoreButton &&
        drawStdButton(x + width - 24 * s, y + 25 * s + 15 * s, z + 10, 30 * s, 30 * s, kExitColour, "NavScoreButton",
                      s, 0) == kStdButtonClicked)
        windowSetMode(kWdwArenaResults, windowIsOpen(kWdwArenaResults) ? kWdwShrinking : kWdwGrowing);
    // Room asked for by the markup adds to the room the caller keeps for the exit button.
    reserved += nav.reserved;
    if (!g_c.nav) g_c.nav = smfblock_Create();
    // The reserve is taken from both sides so that centred text stays centred. With s 1, width 300
    // and 35 reserved, the text starts at x + 45 and is 210 wide. A reserve wider than the bar
    // gives 0, not a negative width.
    const float left = x + 10 * s + reserved, top = y + 25 * s, wide = std::max(0.0f, width - 2 * reserved - 20 * s);
    // Formatting and display must get the same rectangle, since the block is laid out for it first
    // and then drawn into it.
    const int height = smf_ParseAndFormat(nav.text.c_str(), g_c.nav, left, top, z + 1, wide, 200 * s, false, false,
                                          false, nullptr, nullptr);
    smf_Display(g_c.nav, left, top, z + 1, wide, 200 * s, false, false, nullptr, nullptr);
    return float(height) + 15 * s;
}

// Column widths all meters share, measured in the layout pass.
struct MeterColumns {
    float label = 0, minimum = 0, maximum = 0;
};
// Filled by the measuring pass and read by later drawing passes, in pixels that already include
// the scale. It keeps its values between layouts, so meters line up without being measured each
// frame.
MeterColumns g_columns;

// Measures with the font that is current at the call, so text has to be drawn with that same font
// for columns and right alignment to fit.
float rawWidth(const char* text, float s) { return float(textWidthNoTranslate(text, fontGet(), s, s)); }

void rawText(float x, float y, float z, float s, const char* text, uint32_t colour = kWhite) {
    fontColor(colour, colour);
    printTextRaw(x, y, z, s, s, 0, text);
}

void rightText(float right, float y, float z, float s, const char* text, uint32_t colour = kWhite) {
    rawText(right - rawWidth(text, s), y, z, s, text, colour);
}

// Stretches the white texture to the size in pixels by dividing by its own size; the floor of 1
// avoids a division by zero. A width or height of zero or less draws nothing, which lets callers
// pass the empty part of a bar.
void fillBox(float x, float y, float z, float w, float h, uint32_t colour) {
    AtlasTex* white = tex("white");
    if (!white || w <= 0 || h <= 0) return;
    display_sprite_ex(white, nullptr, x, y, z, w / float(std::max(1, white->width)), h / float(std::max(1, white->height)),
                      colour, colour, colour, colour, 0, 0, 1, 1, 0, 0, nullptr, 1, 0, 0);
}

float meterWidget(ScriptUiWidget* w, float x, float y, float z, float inset, bool draw, float s) {
    const ScriptMeter m = scriptMeterRead(w);
    const char* label = localizedPrintf(scriptWidgetString(w, 1));
    char lo[16], hi[16], value[16];
    std::snprintf(lo, sizeof lo, "%i", m.minimum);
    std::snprintf(hi, sizeof hi, "%i", m.maximum);
    std::snprintf(value, sizeof value, "%i", m.value);
    // The measuring pass widens the shared columns and returns the same height as the drawing pass
    // below. Nothing is drawn, because the final widths are known only after the last meter.
    if (!draw) {
        g_columns.label = std::max(g_columns.label, rawWidth(label, s));
        g_columns.minimum = std::max(g_columns.minimum, rawWidth(lo, s));
        g_columns.maximum = std::max(g_columns.maximum, rawWidth(hi, s));
        return 11 * s;
    }
    const float right = x + kCompassWidth * s - inset;
    rawText(x + inset, y + 9 * s, z, s, label);
    // The bar starts after the widest label, not this one's. With s 1, inset 15 and a label column
    // of 60 it starts at x + 80; a range with a minimum column of 10 moves that to x + 94.
    float barLeft = x + inset + g_columns.label + 5 * s, barRight = right;
    if (m.showRange) {
        rawText(barLeft, y + 9 * s, z, s, lo);
        barLeft += g_columns.minimum + 4 * s;
        barRight -= g_columns.maximum + 4 * s;
        rightText(right, y + 9 * s, z, s, hi);
    }
    const float width = std::max(0.0f, barRight - barLeft), top = y + 2 * s, h = 8 * s;
    fillBox(barLeft - 1, top - 1, z, width + 2, h + 2, 0x000000ffu);
    // The filled and the empty part share the width, so they meet without a gap. A fraction of 0
    // or 1 leaves one of them without width, and fillBox skips it.
    const float filled = width * m.fraction;
    fillBox(barLeft, top, z + 1, filled, h, m.fill);
    fillBox(barLeft + filled, top, z + 1, width - filled, h, m.second ? m.second : 0x0000007fu);
    // The gloss: light over the top, dark under the bottom.
    fillBox(barLeft, top, z + 2, width, h / 4, 0xffffff7fu);
    // Overlaps the quarter-height strip above, so the top quarter is lit twice and the gloss falls
    // off in steps; the two dark strips do the same toward the bottom edge.
    fillBox(barLeft, top, z + 2, width, h / 2, 0xffffff4fu);
    fillBox(barLeft, top + h / 2, z + 2, width, h / 2, 0x0000004fu);
    fillBox(barLeft, top + h * 3 / 4, z + 2, width, h / 4, 0x0000007fu);
    if (m.showRange) rawText(barLeft + (width - rawWidth(value, s)) / 2, y + 9 * s, z + 3, s, value);
    const std::string tip = scriptUiFillTemplate(scriptWidgetString(w, 7), m.minimum, m.maximum, m.value);
    scriptUiSetTooltip(tip.c_str(), w, x, y, kCompassWidth * s, 11 * s);
    return 11 * s;
}

float collectionWidget(ScriptUiWidget* w, float x, float y, float z, float inset, bool draw, float s) {
    // Parameters come in threes: a state, a name and an icon. An incomplete group at the end is
    // dropped by the division.
    const int items = w->paramCount / 3;
    float tallest = 0, iconsWidth = 0;
    for (int i = 0; i < items; ++i)
        if (AtlasTex* icon = tex(scriptWidgetString(w, i * 3 + 2))) {
            tallest = std::max(tallest, float(icon->height) * s);
            iconsWidth += float(icon->width) * s;
        }
    // The row is as tall as its tallest icon, worked out before this return so that both passes
    // agree on it.
    if (!draw || items == 0) return tallest;
    int mx = 0, my = 0;
    mouseGetPos(&mx, &my);
    // Shares the free width evenly, with half a share before the first icon. Three icons with 90
    // pixels free get 30 each: 15 before the first, 30 between neighbours and 15 after the last.
    const float share = items >= 2 ? (kCompassWidth * s - iconsWidth - 2 * inset) / float(items) : 0;
    float cursor = x + inset + share / 2;
    for (int i = 0; i < items; ++i) {
        AtlasTex* icon = tex(scriptWidgetString(w, i * 3 + 2));
        if (!icon) continue;
        const float iw = float(icon->width) * s, ih = float(icon->height) * s;
        const float left = items == 1 ? x + inset + 146 * s - iw : cursor;
        const float cx = left + iw / 2, cy = y + ih / 2;
        // The lens: icons grow toward the mouse, up to half again at the centre.
        float scale = 1;
        if (!mouseInputSuspended()) {
            const float dx = float(mx) - cx, dy = float(my) - cy, r = iw / 2;
            // The growth is half of 1 - d²/r², with d the mouse's distance from the centre and r
            // half the icon's width. At the centre the scale is 1.5, at half the radius 1.375, and
            // from the radius outward the maximum holds it at 1.
            if (r > 0) scale = std::max(1.0f, 1 + (2 - (dx * dx + dy * dy) / (r * r) - 1) / 2);
        }
        // State 0 paints the icon solid black, leaving its silhouette; other values show its own
        // colours.
        const uint32_t tint = scriptWidgetInt(w, i * 3) == 0 ? 0x000000ffu : kWhite;
        const float lift = scale > 1.001f ? 5 : 0;
        display_sprite_ex(icon, nullptr, cx - iw * scale / 2, cy - ih * scale / 2 - lift, z + (scale > 1 ? 1 : 0),
                          s * scale, s * scale, tint, tint, tint, tint, 0, 0, 1, 1, 0, 0, nullptr, 1, 0, 0);
        // The hit box keeps the icon's normal size and place, so the lens and its lift don't move
        // what can be clicked. Its corners lie outside the lens circle, so a click there still
        // counts while the icon is not enlarged.
        CBox hit;
        BuildCBox(&hit, left, y, iw, ih);
        if (scale > 1.001f) rawText(left, y + ih + 10 * s, z + 2, s, scriptWidgetString(w, i * 3 + 1), 0x00deffffu);
        if (mouseClickHit(&hit, kMouseButtonLeft)) compassSelectServerWaypoint(scriptWidgetString(w, i * 3 + 1));
        cursor += iw + share;
    }
    return tallest;
}

// Draws one widget, or just measures it, and returns its height. The height must not depend on
// draw: the window is sized by the measuring pass, and a difference would push the rows out of the
// frame.
float compassWidget(ScriptUiWidget* w, float x, float y, float z, float inset, bool draw, float s) {
    const float right = x + kCompassWidth * s - inset;
    switch (w->type) {
    case kScriptWidgetMeter: return meterWidget(w, x, y, z, inset, draw, s);
    case kScriptWidgetTimer: {
        if (draw) {
            rawText(x + inset, y + 8 * s, z, s, localizedPrintf(scriptWidgetString(w, 1)));
            const int64_t left = scriptUiTimerRemaining(w);
            // The sign is dropped, so once the remaining time goes below zero the display counts
            // up the time since the end.
            const std::string t = scriptUiFormatDuration(left >= 0 ? left : -left, (w->flags & kScriptUiFlagLongTimer) != 0);
            rightText(right, y + 8 * s, z, s, t.c_str());
            // The tooltip covers the time text alone, not the label.
            scriptUiSetTooltip(scriptWidgetString(w, 2), w, right - rawWidth(t.c_str(), s), y, rawWidth(t.c_str(), s),
                               11 * s);
        }
        return 11 * s;
    }
    case kScriptWidgetCollection: return collectionWidget(w, x, y, z, inset, draw, s);
    case kScriptWidgetMissionLink: {
        if (draw) {
            const char* text = localizedPrintf(scriptWidgetString(w, 0));
            const float tw = rawWidth(text, s), tx = x + 140 * s - tw / 2;
            rawText(tx, y + 12 * s, z, s, text);
            if (AtlasTex* icon = tex("map_enticon_mission_b.tga")) {
                const float is = 0.7f * 1.25f * s, iw = float(icon->width) * is;
                display_sprite_ex(icon, nullptr, tx - iw - 2 * s, y, z, is, is, 0x0000f0ffu, 0x0000f0ffu, 0x0000f0ffu,
                                  0x0000f0ffu, 0, 0, 1, 1, 0.7853982f, 0, nullptr, 1, 0, 0);
                scriptUiSetTooltip("missionInfoTip", w, tx - iw - 2 * s, y, iw, iw);
            }
        }
        return 15 * s;
    }
    case kScriptWidgetTextList: {
        // Parameter 0 is the tooltip, followed by pairs of text and colour. Seven parameters make
        // three entries: two on the first line, left and right, and one on the second, for a
        // height of 24 at scale 1.
        const int rows = std::max(0, (w->paramCount - 1) / 2);
        for (int i = 0; draw && i < rows; ++i) {
            const int pair = 1 + i * 2;
            const char* text = localizedPrintf(scriptWidgetString(w, pair));
            const uint32_t colour = scriptWidgetColour(w, pair + 1);
            const float ry = y + float(i / 2) * 12 * s + 10 * s;
            if (i % 2 == 0) rawText(x + inset, ry, z, s, text, colour ? colour : kWhite);
            else rightText(right, ry, z, s, text, colour ? colour : kWhite);
        }
        if (draw) scriptUiSetTooltip(scriptWidgetString(w, 0), w, x, y, kCompassWidth * s, float((rows + 1) / 2) * 12 * s);
        return float((rows + 1) / 2) * 12 * s;
    }
    case kScriptWidgetDistance: {
        if (draw) {
            const uint32_t first = scriptWidgetColour(w, 2), second = scriptWidgetColour(w, 4);
            rawText(x + inset, y + 10 * s, z, s, localizedPrintf(scriptWidgetString(w, 1)), first ? first : kWhite);
            // Coordinates that can't be parsed stay 0, so a malformed position is read as the
            // map's origin instead of leftover memory.
            float p[3] = {0, 0, 0};
            std::sscanf(scriptWidgetString(w, 3), "%f,%f,%f", &p[0], &p[1], &p[2]);
            char distance[128] = {};
            // Without a player there is nothing to measure from, and the distance stays an empty
            // string.
            if (Entity* me = entPlayerPtr()) {
                Vec3 offset;
                subVec3(p, me->mat[3], offset);
                waypointDistanceText(distance, sizeof distance, waypointCurrentMapName(), offset);
            }
            rightText(right, y + 10 * s, z, s, distance, second ? second : kWhite);
            scriptUiSetTooltip(scriptWidgetString(w, 0), w, x, y, kCompassWidth * s, 12 * s);
        }
        return 12 * s;
    }
    case kScriptWidgetProgressBar: {
        if (draw) {
            const char* name = scriptWidgetString(w, 4);
            // Names are compared without regard to case, and an unknown or empty one falls back to
            // blue, so a texture name is built either way.
            const char* colour = !strcasecmp(name, "red") ? "Red" : !strcasecmp(name, "gold") ? "Gold" : "Blue";
            char l[64], r[64];
            std::snprintf(l, sizeof l, "ZoneEvent_ProgressBar_Glow_%s_L", colour);
            std::snprintf(r, sizeof r, "ZoneEvent_ProgressBar_Glow_%s_R", colour);
            if (AtlasTex* t = tex(l)) display_sprite_ex(t, nullptr, x + inset, y, z, s, s, kWhite, kWhite, kWhite,
                                                       kWhite, 0, 0, 1, 1, 0, 0, nullptr, 1, 0, 0);
            if (AtlasTex* t = tex(r)) display_sprite_ex(t, nullptr, x + inset + 10 * s, y, z, s, s, kWhite, kWhite,
                                                       kWhite, kWhite, 0, 0, 1, 1, 0, 0, nullptr, 1, 0, 0);
            rawText(x + 20 * s + inset, y + 14 * s, z, s, localizedPrintf(scriptWidgetString(w, 0)));
            char count[32];
            std::snprintf(count, sizeof count, "%d/%d", scriptWidgetInt(w, 2), scriptWidgetInt(w, 3));
            rightText(right, y + 14 * s, z, s, count);
        }
        return 22 * s;
    }
    case kScriptWidgetText: {
        if (draw) {
            const char* text = localizedPrintf(scriptWidgetString(w, 0));
            float tx = x + inset;
            // Compares the first six letters, ignoring case. Text too wide to centre starts at the
            // inset rather than left of it.
            if (!strncasecmp(scriptWidgetString(w, 1), "center", 6))
                tx = std::max(x + inset, x + (kCompassWidth * s - rawWidth(text, s)) / 2);
            rawText(tx, y + 10 * s, z, s, text);
            scriptUiSetTooltip(scriptWidgetString(w, 2), w, x, y, kCompassWidth * s, 12 * s);
        }
        return 12 * s;
    }
    // An unknown type takes no height, so the widgets after it close up.
    default: return 0;
    }
}

// The button at the bar's right end; false when it is not shown.
bool drawExitButton(float x, float y, float z, float width, float height, float s, const WaypointTask* task) {
    const WorldMapState& map = worldMapState();
    CompassExitInput in{};
    in.mapType = map.mapType;
    in.baseMap = VTR_CALL_HOOK(hudHooks(), onBaseMap);
    in.mapInstance = map.mapInstance;
    in.hasTask = task != nullptr;
    in.taskFlags = task ? task->flags : 0;
    Entity* me = entPlayerPtr();
    in.inTeam = me && me->teamup && me->teamup->memberCount > 0;
    in.trialStatus = incarnateTrialStatus();
    // This call advances the remembered exit state, so it belongs in each frame's drawing, whether
    // or not the button ends up visible.
    if (!compassExitStep(&g_c.exit, in)) return false;
    if (drawStdButton(x + width - 24 * s, y + height / 2, z + 10, 30 * s, 30 * s, kExitColour, "NavExitButton", s, 0) ==
        kStdButtonClicked)
        cmdParseDefault("requestexitmission 0");
    return true;
}

}  // namespace

// Turns the yaw into a fraction of a turn above 0 and up to 1 for yaws within half a turn either
// way. Yaw 0 gives 1, not 0, which the strip can show because its texture repeats the turn; a
// quarter turn negative gives 0.75.
float compassHeadingFraction(float yaw) { return yaw > 0 ? yaw / kTwoPi : (yaw + kTwoPi) / kTwoPi; }

float compassBearingFraction(float yaw, float dx, float dz) {
    // A bearing of 0 points along +z, since x is the first argument. A target exactly at the
    // player's place also gives 0.
    const float bearing = wrapTurn(std::atan2(dx, dz));
    float r = (wrapTurn(yaw) - bearing) / kTwoPi;
    // Takes the short way round, keeping the result within half a turn either side. A yaw of 0.1
    // turns and a bearing of 0.9 differ by -0.8, which becomes 0.2.
    if (r > 0.5f) r -= 1;
    else if (r < -0.5f) r += 1;
    return r;
}

// Icons shrink over the last twentieth of a turn at either end: full size at 0.45, three quarters
// at 0.475 and half at 0.5. Both ends reach the same size, so an icon passing directly behind the
// player changes sides without a jump in size.
float compassIconSizeFactor(float r) {
    if (r > 0.45f) return 0.5f + (0.5f - r) * 10;
    if (r < -0.45f) return (0.5f + r) * 10 + 0.5f;
    return 1;
}

float compassIconX(float r, float windowX, float windowWidth, float halfTickWidth, float scale) {
    // A positive fraction goes left of the centre. With a half texture of 256 at scale 1, a
    // quarter turn lands 63.75 pixels to the left.
    return windowX + windowWidth / 2 - r * (halfTickWidth * scale - 1);
}

bool compassExitStep(CompassExitState* st, const CompassExitInput& in) {
    // Compares with the instance of the previous call, so the stored value may be updated only
    // after this line. The first call on a new instance therefore counts as not eligible and
    // clears what the last one left.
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
    // The first sight of a task just records whether it carried the first-seen flag; completion is
    // judged from the next call on.
    if (in.hasTask && !st->seenTask) {
        st->seenTask = true;
        st->taskFirstSeenFlag = (in.taskFlags & kTaskFlagFirstSeen) != 0;
        return st->shown;
    }
    // Two ways for the mission to be over: the task is marked complete, or it is gone while the
    // player is still in a team. Nothing below hides the button again; that takes the reset above.
    if (!st->shown && st->taskFirstSeenFlag &&
        ((in.hasTask && (in.taskFlags & kTaskFlagComplete)) || (!in.hasTask && in.inTeam)))
        st->shown = true;
    // With an old status of 2, a repeated 2 is ignored. A change to 0 or 1 is taken over and the
    // stale mark becomes -1, so a later 2 counts as new.
    if (in.trialStatus != st->staleTrialStatus) {
        st->trialStatus = in.trialStatus;
        st->staleTrialStatus = -1;
    }
    if (st->trialStatus != 0) st->shown = true;
    return st->shown;
}

CompassExitState& compassExitState() { return g_c.exit; }

void compassSetHooks(const CompassHooks& hooks) { g_hooks = hooks; }
const CompassHooks& compassHooks() { return g_hooks; }

NavText navBuildText(const Waypoint& w, float s) {
    NavText out;
    const CompassHooks& h = g_hooks;
    const std::string name = destinationName(w), map = otherMapName(w);
    // The arena's and the raid's lines stand first; the destination fills a missing line.
    if (const char* arena = VTR_CALL_HOOK(h, arenaText); arena && arena[0]) {
        const char* countdown = VTR_CALL_HOOK(h, arenaCountdown);
        // The arena text is a message key and gets translated, while the countdown is shown as it
        // comes. The map's name takes the second line when there is no countdown.
        out.text = centred(translated(arena)) + centred(countdown && countdown[0] ? asText(countdown) : map);
        out.scoreButton = VTR_CALL_HOOK(h, arenaScoreButton);
        return out;
    }
    if (const char* raid = VTR_CALL_HOOK(h, raidText); raid && raid[0]) {
        const char* trophies = VTR_CALL_HOOK(h, raidTrophies);
        out.text = centred(asText(raid)) + centred(trophies && trophies[0] ? asText(trophies) : map);
        return out;
    }
    if (w.kind == kWaypointTask && VTR_HOOK_INSTALLED(h, taskSummary)) {
        float reserved = 0;
        // The missions' own markup, with its timer and links.
        if (const char* summary = h.taskSummary(w.taskId, s, &reserved); summary && summary[0]) {
            // Passed on without escaping, because this text is meant to be markup. An empty
            // summary falls through to the plain destination name.
            out.text = summary;
            out.reserved = std::max(0.0f, reserved);
            return out;
        }
    }
    // Without a name the result is empty, even if the destination lies on another map.
    if (name.empty()) return out;
    out.text = centred(name);
    if (!map.empty()) out.text += "<scale .8>" + centred(map) + "</scale>";
    return out;
}

const char* navEndedText(int trialStatus) {
    return trialStatus == 2 ? "TrialFailed" : trialStatus == 1 ? "TrialCompleted" : "MissionCompleted";
}

// Stacks the visible widgets from y down and returns the height used, without the 30 s the window
// adds above them. The measuring pass has to come before the drawing pass, as meters draw from the
// columns it fills.
float compassDrawWidgets(float x, float y, float z, float inset, bool draw, float s) {
    int count = 0;
    ScriptUiWidget* const* list = scriptUiWidgets(&count);
    // Starting from zero lets the columns narrow again when a long label has gone.
    if (!draw) g_columns = MeterColumns{};
    float offset = std::floor(s);
    for (int i = 0; i < count; ++i) {
        ScriptUiWidget* w = list[i];
        if (w->flags & kScriptUiFlagHidden) continue;
        // Each height is rounded down to whole pixels, so the rows that follow start on a pixel
        // boundary at fractional scales too.
        offset += std::floor(compassWidget(w, x, y + offset, z, inset, draw, s));
    }
    return offset + 5 * s;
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
                // Measures and resizes only when the widgets have changed; the draw below then
                // uses the columns from this or an earlier measurement. The local ht keeps the old
                // height until the next frame.
                windowSetDims(kWdwCompass, x, y, wd, compassDrawWidgets(x, y + 30 * s, z + 1, 15 * s, false, s) + 30 * s);
                scriptUiSetChanged(false);
            }
            compassDrawWidgets(x, y + 30 * s, z + 1, 15 * s, true, s);
        } else if (VTR_CALL_HOOK(hudHooks(), inPlayerMission)) {
            // The extra 50 s leaves room below last frame's text for the button near the bottom
            // edge.
            windowSetDims(kWdwCompass, x, y, wd, std::max(kCompassHeight * s, 50 * s + g_c.navTextHeight));
            if (drawStdButton(x + wd / 2, y + ht - 18 * s, z + 2, 180 * s, 20 * s, colour | 0xffu, "ArchitectOptions",
                              0.75f * s, 16) == kStdButtonClicked)
                windowSetMode(kWdwArchitectReview, windowIsOpen(kWdwArchitectReview) ? kWdwShrinking : kWdwGrowing);
        } else if (scriptUiChanged()) {
            windowSetDims(kWdwCompass, x, y, wd, kCompassHeight * s);
            scriptUiSetChanged(false);
        } else if (g_c.navTextHeight != 0) {
            windowSetDims(kWdwCompass, x, y, wd, std::max(kCompassHeight * s, 30 * s + g_c.navTextHeight));
        } else if (ht != kCompassHeight * s || wd != kCompassWidth * s) {
            // With no widgets and no text the window returns to its standard size, and the test
            // above avoids setting it again once it fits.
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
    // The menu is built once and kept. Its callbacks look up the window and the destination when
    // they run, so the entries follow the current state: of the two map entries, one answers 3
    // while the other answers 0.
    if (!g_c.menu) {
        g_c.menu = contextMenu_Create(nullptr);
        contextMenu_addTitle(g_c.menu, "CMCompass");
        contextMenu_addCode(g_c.menu, [](void*) { return windowIsOpen(kWdwMapWindow) ? 0 : 3; }, nullptr,
                            [](void*) { windowSetMode(kWdwMapWindow, kWdwGrowing); }, nullptr, "CMViewMap", nullptr);
        contextMenu_addCode(g_c.menu, [](void*) { return windowIsOpen(kWdwMapWindow) ? 3 : 0; }, nullptr,
                            [](void*) { windowSetMode(kWdwMapWindow, kWdwShrinking); }, nullptr, "CMCloseMap", nullptr);
        contextMenu_addCode(g_c.menu, [](void*) { return compassDestination().active ? 3 : 1; }, nullptr,
                            [](void*) { compassClearDestination(&compassDestination()); }, nullptr, "CMClearWaypoint",
                            nullptr);
        contextMenu_addCode(g_c.menu, &contextMenu_alwaysUnavailable, nullptr, nullptr, nullptr, "CMHelp", nullptr);
    }
    // The compass's own tooltip record, refreshed each frame over the whole window.
    const float tipArea[4] = {x, y, x + wd, y + ht};
    setToolTipEx(&g_c.tip, tipArea, "compassTip", nullptr, kToolTipGameMenu, kWdwCompass, 0, 0);
    addToolTip(&g_c.tip);
    CBox whole;
    BuildCBox(&whole, x, y, wd, ht);
    if (mouseClickHit(&whole, kMouseButtonRight)) contextMenu_displayAtMouse(g_c.menu);
    compassDrawStrip(x, y, z + 5, wd, kCompassStripHeight * s, s);
    drawFramePlain(back, colour, 3, 22, x, y, z - 1, wd, ht, s);
    // Clips text and buttons to 3 s inside the frame. There is no return between this push and the
    // pop below, which keeps the clip stack balanced.
    UIBox clip{x + 3 * s, y + 3 * s, wd - 6 * s, ht - 6 * s};
    clipperPush(&clip);
    const WaypointTask* task = VTR_CALL_HOOK(g_hooks, teamTask);
    // The button call stands first so that it runs, and steps the exit state, even when there is a
    // task.
    if (drawExitButton(x, y, z, wd, ht, s, task) && !task) {
        // A trial or a mission without a task has ended: the bar says so and nothing else.
        uiTextPrint(kUiFontDefault, x + wd / 2, y + 40 * s, z + 1, s, s, kUiPrintCentreX, kWhite, kWhite,
                    localizedPrintf(navEndedText(g_c.exit.trialStatus)));
        // Forgets the text's height, so the window can shrink back on the next frame.
        g_c.navTextHeight = 0;
    } else {
        // The task's destination goes first while it really is a task; otherwise the bar names the
        // destination the player has chosen.
        const Waypoint& w = taskDestination().kind == kWaypointTask ? taskDestination() : compassDestination();
        // With the exit button showing, 35 s plus the text's own 10 s margin stay clear on each
        // side, enough to pass the button centred 24 s from the right edge.
        g_c.navTextHeight = drawNavText(w, x, y, z, wd, task && g_c.exit.shown ? 35 * s : 0, s);
    }
    clipperPop();
    return 0;
}

void compassInstall() {
    windowSetDrawFunction(kWdwCompass, &compassWindow);
}

void compassResetForTests() {
    if (g_c.nav) smfblock_Destroy(g_c.nav);
    // The tooltip was registered by address, so it is taken out before the record holding it is
    // overwritten below.
    removeToolTip(&g_c.tip);
    toolTipFree(&g_c.tip);
    ContextMenu* menu = g_c.menu;  // built once for the process
    // Clears the exit state and the text height as well. The installed hooks and the meter columns
    // live outside this struct and keep their values.
    g_c = CompassState{};
    g_c.menu = menu;
}
