// The zone event windows and their widget drawers.
#include "hud/zoneevent.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "core/language/msgformat.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "graphics/atlas.h"
#include "ui/uiart.h"
#include "hud/scriptwidgets.h"
#include "hud/targeting.h"
#include "hud/waypoints.h"
#include "ui/sprite.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uihelpbubble.h"
#include "widgets/uimouse.h"

namespace {

// Draws the script and karma event windows as a title, a header and a stack of widgets, in a
// detailed or a compact layout. zoneEventInstall registers zoneEventWindow for both, and that
// function settles the window's mode, draws the frame and header, then calls drawWidget for each
// visible widget. Each call returns the height it used, which places the next widget and finally
// sets the window's height. Widgets carry their data as numbered parameters whose meaning depends
// on the widget type. The layout choice and the header's help box live in g_z, shared by both
// windows.
constexpr uint32_t kWhite = 0xffffffffu, kOrange = 0xffa000ffu;
constexpr int kBarSlotMax = 10239;

// Because there is one detailed flag, the arrow in either window switches the layout of both.
struct ZoneState {
    bool detailed = true;
    // The header's help box and the text it was built from.
    HelpBubbleState* help = nullptr;
    std::string helpText;
};
ZoneState g_z;

// colour is the part of the texture names that varies, and tint is the matching colour for the
// selection bracket.
struct BarArt {
    const char* colour;
    uint32_t tint;
};
// Case is ignored, and any other name, including an empty one, gives blue.
BarArt barArt(const char* name) {
    if (!strcasecmp(name, "red")) return {"Red", 0xff0000ffu};
    if (!strcasecmp(name, "gold")) return {"Gold", 0xffff00ffu};
    return {"Blue", 0x00deffffu};
}

// Builds names such as "ZoneEvent_ProgressBar_Glow_Blue_Mid" from kind, colour and end.
AtlasTex* piece(const char* kind, const BarArt& art, const char* end) {
    char name[96];
    std::snprintf(name, sizeof name, "ZoneEvent_ProgressBar_%s_%s_%s", kind, art.colour, end);
    return uiArt(name);
}

// A w above 0 stretches the texture to that many pixels: 10 wide with w = 50 gives a scale of 5.
// Otherwise the width follows s, as the height does in both cases. Missing or zero-width art draws
// nothing, which also keeps the division valid.
void sprite(AtlasTex* t, float x, float y, float z, float w, float s, uint32_t tint) {
    if (!t || t->width <= 0) return;
    const float xs = w > 0 ? w / float(t->width) : s;
    display_sprite_ex(t, nullptr, x, y, z, xs, s, tint, tint, tint, tint, 0, 0, 1, 1, 0, 0, nullptr, 1, 0, 0);
}

float pieceWidth(AtlasTex* t, float s) { return t ? float(t->width) * s : 0; }

// The three-piece glowing bar of the progress and stat bars.
void zoneBarDraw(const BarArt& art, float x, float y, float z, float width, float s, float fraction) {
    // Ten units stay free at each side. A bar left with under 30 pixels is not drawn at all.
    const float usable = width - 20 * s;
    if (usable < 30) return;
    // Length of the glowing middle piece. At s = 1 and width 300, usable is 280: fraction 0.5
    // gives 129, fraction 0 gives -11 and draws empty, and fraction 1 gives 269, past the 258
    // limit, and draws full. Small fractions also look empty: 0.03 gives -2.6.
    const float filled = usable * fraction - 11 * s;
    AtlasTex *dl = piece("Default", art, "L"), *dm = piece("Default", art, "Mid"), *dr = piece("Default", art, "R");
    AtlasTex *gl = piece("Glow", art, "L"), *gm = piece("Glow", art, "Mid"), *gr = piece("Glow", art, "R");
    AtlasTex* edge = piece("Glow", art, "Edge");
    const float left = x + 10 * s, lw = pieceWidth(dl, s), rw = pieceWidth(dr, s);
    if (filled <= 0) {
        sprite(dl, left, y, z, 0, s, kWhite);
        sprite(dm, left + lw, y, z, usable - lw - rw, s, kWhite);
        sprite(dr, left + usable - rw, y, z, 0, s, kWhite);
    } else if (filled < usable - 22 * s) {
        sprite(gl, left, y, z, 0, s, kWhite);
        sprite(gm, left + lw, y, z, filled, s, kWhite);
        // The plain middle takes what the glow leaves, so the pieces together still span usable.
        sprite(dm, left + lw + filled, y, z, usable - lw - rw - filled, s, kWhite);
        sprite(dr, left + usable - rw, y, z, 0, s, kWhite);
        // The edge sits one layer higher to cover the seam between glowing and plain middle.
        sprite(edge, left + lw + filled, y, z + 1, 0, s, kWhite);
    } else {
        sprite(gl, left, y, z, 0, s, kWhite);
        sprite(gm, left + lw, y, z, usable - lw - rw, s, kWhite);
        sprite(gr, left + usable - rw, y, z, 0, s, kWhite);
    }
}

// Prints t as given, so callers localize first. The font colour is set on every call and stays in
// force afterwards, so later printing must set its own.
void text(float x, float y, float z, float s, const std::string& t, uint32_t colour = kWhite) {
    fontColor(colour, colour);
    printTextRaw(x, y, z, s, s, 0, t.c_str());
}

// Under a detailed bar: the bullet, the title and "value/target" at the right.
void drawBarLabels(const BarArt& art, const char* title, int value, int target, float x, float y, float z,
                   float width, float s) {
    AtlasTex* bullet = uiArt((std::string("ZoneEvent_Bullet_") + art.colour).c_str());
    sprite(bullet, x + 15 * s, y + 17 * s, z + 1, 0, 1.2f * s, kWhite);
    text(x + 40 * s, y + 33 * s, z + 1, s, title);
    // Two ints of up to 11 characters, the slash and the terminator need 24 bytes, so 32 hold any
    // pair.
    char count[32];
    std::snprintf(count, sizeof count, "%d/%d", value, target);
    // The width is measured with the same font and scale as the print, which makes the count end
    // 20 units before the bar's right side.
    text(x + width - 20 * s - float(textWidthNoTranslate(count, fontGet(), s, s)), y + 33 * s, z + 1, s, count);
}

// The selection bracket around a bar that targets an entity: a piece and its glow at each
// corner, 4 s in, brighter while the mouse is over the area.
void drawBracket(const CBox& area, float z, float s, uint32_t tint, bool over) {
    AtlasTex* piece = uiArt(over ? "targeted_bracket_over.tga" : "targeted_bracket.tga");
    AtlasTex* glow = uiArt(over ? "targeted_bracket_over_glow.tga" : "targeted_bracket_glow.tga");
    if (!piece) return;
    // Without the mouse the alpha byte is halved and the colour kept: 0xff0000ff becomes
    // 0xff00007f.
    const uint32_t c = over ? tint : (tint & 0xffffff00u) | ((tint & 0xffu) / 2);
    const float bw = float(piece->width) * s, bh = float(piece->height) * s, in = 4 * s;
    constexpr float pi = std::numbers::pi_v<float>;
    // One piece serves all corners, turned a quarter further each time. Positions are the sprite's
    // upper left, so the right and bottom corners also subtract its size.
    const struct {
        float x, y, angle;
    } corners[4] = {{area.lx + in, area.ly + in, 0},
                    {area.hx - in - bw, area.ly + in, pi / 2},
                    {area.hx - in - bw, area.hy - in - bh, pi},
                    {area.lx + in, area.hy - in - bh, 3 * pi / 2}};
    for (const auto& k : corners) {
        display_sprite_ex(piece, nullptr, k.x, k.y, z + 1, s, s, c, c, c, c, 0, 0, 1, 1, k.angle, 0, nullptr, 1, 0, 0);
        if (glow)
            display_sprite_ex(glow, nullptr, k.x, k.y, z, s, s, c, c, c, c, 0, 0, 1, 1, k.angle, 0, nullptr, 1, 0, 0);
    }
}

// Parameter 0 is the detailed title, 1 the compact label, 4 the colour and 6 the slot of an entity
// to target, with 0 for none. The returned height must agree with zoneWidgetHeight, which repeats
// the same sums.
float drawProgress(ScriptUiWidget* w, float x, float y, float z, float width, float s, float labelColumn) {
    int value = 0, target = 1;
    zoneProgressValues(w, &value, &target);
    const BarArt art = barArt(scriptWidgetString(w, 4));
    float height = g_z.detailed ? 38 * s : 20 * s;
    if (scriptWidgetInt(w, 6) != 0) {
        // The bracket needs 20 more units. Moving y down by 10 afterwards leaves half of them
        // above the bar and half below.
        height += 20 * s;
        CBox area;
        BuildCBox(&area, x, y, width, height);
        drawBracket(area, z + 2, s, art.tint, mouseCollision(&area));
        Entity* e = zoneBarEntity(scriptWidgetInt(w, 6));
        // The bracket is drawn for any nonzero slot, but the click does nothing when zoneBarEntity
        // finds no entity to target.
        if (e && mouseClickHit(&area, kMouseButtonLeft)) targetSetEntity(e);
        y += 10 * s;
    }
    // zoneProgressValues makes target at least 1, so this can't divide by zero, and the result
    // lies between 0 and 1.
    const float fraction = float(value) / float(target);
    if (g_z.detailed) {
        zoneBarDraw(art, x, y, z, width, s, fraction);
        drawBarLabels(art, localizedPrintf(scriptWidgetString(w, 0)), value, target, x, y, z, width, s);
    } else {
        zoneBarDraw(art, x + labelColumn, y, z, width - labelColumn, s, fraction);
        text(x + 12 * s, y + 12 * s, z + 1, s, localizedPrintf(scriptWidgetString(w, 1)));
    }
    return height;
}

// Returns the scaled height used, by which the caller moves down for the next widget. An unknown
// type draws nothing and returns 0, so the next widget takes its place.
float drawWidget(ScriptUiWidget* w, float x, float y, float z, float width, float s, float labelColumn) {
    switch (w->type) {
    case kScriptWidgetMeter: text(x + 10 * s, y + 12 * s, z, s, zoneMeterText(w)); break;
    case kScriptWidgetTimer: {
        text(x + 15 * s, y + 16 * s, z, s, localizedPrintf(scriptWidgetString(w, 1)));
        // The absolute value drops the sign, so a timer with negative time remaining shows how far
        // past zero it is.
        const std::string t = scriptUiFormatDuration(std::llabs(scriptUiTimerRemaining(w)),
                                                     (w->flags & kScriptUiFlagLongTimer) != 0);
        text(x + width - 20 * s - float(textWidthNoTranslate(t.c_str(), fontGet(), s, s)), y + 16 * s, z, s, t);
        break;
    }
    case kScriptWidgetCollection: text(x + 10 * s, y + 12 * s, z, s, zoneChecklistText(w)); break;
    case kScriptWidgetMissionLink: text(x + 10 * s, y + 12 * s, z, 1.2f * s, localizedPrintf(scriptWidgetString(w, 0)));
        break;
    case kScriptWidgetTextList: {
        // The first text is copied before localizedPrintf runs again, so joining the two doesn't
        // depend on how long its result stays valid.
        std::string pair = localizedPrintf(scriptWidgetString(w, 1));
        pair += " ";
        pair += localizedPrintf(scriptWidgetString(w, 3));
        text(x + 10 * s, y + 12 * s, z, s, pair);
        break;
    }
    case kScriptWidgetDistance: {
        char distance[128] = {};
        Entity* me = entPlayerPtr();
        // Coordinates that sscanf can't read stay 0.
        float p[3] = {0, 0, 0};
        std::sscanf(scriptWidgetString(w, 3), "%f,%f,%f", &p[0], &p[1], &p[2]);
        if (me) {
            Vec3 offset;
            // Vector from the player's position to the target point. Without a player there is
            // nothing to measure from, so a zero distance is shown instead.
            subVec3(p, me->mat[3], offset);
            waypointDistanceText(distance, sizeof distance, waypointCurrentMapName(), offset);
        } else {
            std::snprintf(distance, sizeof distance, "%s", localizedPrintf("FeetString", 0));
        }
        text(x + 10 * s, y + 12 * s, z, s, std::string(localizedPrintf(scriptWidgetString(w, 1))) + ": " + distance);
        break;
    }
    case kScriptWidgetProgressBar: return drawProgress(w, x, y, z, width, s, labelColumn);
    case kScriptWidgetZoneText: {
        const std::string t = localizedPrintf(scriptWidgetString(w, 0));
        float tx = x + 12 * s;
        // Centred text starts no further left than 20 units. At s = 1 and width 300, a text 100
        // wide starts at 100, while one 280 wide would start at 10 and is moved to 20.
        if (!strncasecmp(scriptWidgetString(w, 1), "center", 6))
            tx = std::max(x + 20 * s, x + (width - float(textWidthNoTranslate(t.c_str(), fontGet(), s, s))) / 2);
        text(tx, y + 12 * s, z, s, t);
        scriptUiSetTooltip(scriptWidgetString(w, 2), w, x, y, width, 15 * s);
        break;
    }
    case kScriptWidgetStatBar: {
        // The value is a percentage and is limited to 0 to 100 before it is used as a fraction and
        // as the count.
        const int value = std::clamp(scriptWidgetInt(w, 1), 0, 100);
        const BarArt blue = barArt("blue");
        if (g_z.detailed) {
            zoneBarDraw(blue, x, y, z, width, s, float(value) / 100);
            drawBarLabels(blue, localizedPrintf(scriptWidgetString(w, 0)), value, 100, x, y, z, width, s);
        } else {
            // Stat bars use a fixed 125 unit label column; labelColumn is measured from progress
            // bars alone.
            zoneBarDraw(blue, x + 125 * s, y, z, width - 125 * s, s, float(value) / 100);
            text(x + 12 * s, y + 12 * s, z + 1, s, localizedPrintf(scriptWidgetString(w, 0)));
        }
        break;
    }
    default: return 0;
    }
    return zoneWidgetHeight(w, g_z.detailed) * s;
}

// The header's help box at the right end of its frame, rebuilt when the text changes and freed
// when there is none.
void drawHeaderHelp(const char* help, float x, float y, float z, float s) {
    // The comparison uses the raw text, before serverKeyMarkup, so an unchanged help text keeps
    // its box from frame to frame.
    if (!help || !help[0] || g_z.helpText != help) {
        helpBubbleStateFree(g_z.help);
        g_z.help = nullptr;
        g_z.helpText = help ? help : "";
    }
    if (g_z.helpText.empty()) return;
    // The box looks its text up as a key: what it gets is already the shown markup.
    const std::string shown = serverKeyMarkup(g_z.helpText.c_str());
    // Takes the address of g_z.help so that the box state can be kept there for the next frame.
    drawTooltipFrameStd(&g_z.help, x, y, z, s, shown.c_str(), nullptr, 0);
}

}  // namespace

// Parameters come in groups of three, and the first of each group is the done flag. Flags 1 and 0
// give "[*]    [ ]". A null widget gives an empty string.
std::string zoneChecklistText(const ScriptUiWidget* w) {
    std::string out;
    for (int i = 0; w && i < w->paramCount; i += 3) {
        if (!out.empty()) out += "    ";
        out += scriptWidgetInt(w, i) != 0 ? "[*]" : "[ ]";
    }
    return out;
}

std::string zoneMeterText(const ScriptUiWidget* w) {
    const double lo = scriptWidgetDouble(w, 3), hi = scriptWidgetDouble(w, 4);
    // clamp needs its lower bound first, so the ends are sorted here, while the text below prints
    // them in the order given. With ends 100 and 0, a value of 120 shows as "100.0 [ 100.0 .. 0.0
    // ]".
    const double value = std::clamp(scriptWidgetDouble(w, 0), std::min(lo, hi), std::max(lo, hi));
    char out[512];
    std::snprintf(out, sizeof out, "%s: %.1f [ %.1f .. %.1f ]", localizedPrintf(scriptWidgetString(w, 1)), value, lo,
                  hi);
    return out;
}

// The target is settled first because it is the upper bound for the value. A target of 0 or less
// becomes 1, and 7 of 5 is reported as 5 of 5.
void zoneProgressValues(const ScriptUiWidget* w, int* value, int* target) {
    *target = scriptWidgetInt(w, 3);
    if (*target <= 0) *target = 1;
    *value = std::clamp(scriptWidgetInt(w, 2), 0, *target);
}

Entity* zoneBarEntity(int slot) {
    // The range is checked before entities is indexed. Slot 0 is refused, as it means a bar
    // without an entity.
    if (slot < 1 || slot > kBarSlotMax || slot >= entitiesMax) return nullptr;
    Entity* e = entities[slot];
    // The player's own entity is excluded, so a bar can't make players target themselves.
    return e && e != entPlayerPtr() ? e : nullptr;
}

// Heights are unscaled and drawWidget multiplies them by s. A changed progress bar height must be
// changed in drawProgress too.
float zoneWidgetHeight(const ScriptUiWidget* w, bool detailed) {
    switch (w->type) {
    case kScriptWidgetMeter: return 15;
    case kScriptWidgetTimer: return 23;
    case kScriptWidgetCollection: return 15;
    case kScriptWidgetMissionLink: return 18;
    case kScriptWidgetTextList: return 15;
    case kScriptWidgetDistance: return 15;
    case kScriptWidgetProgressBar: return (detailed ? 38 : 20) + (scriptWidgetInt(w, 6) != 0 ? 20 : 0);
    case kScriptWidgetZoneText: return 15;
    case kScriptWidgetStatBar: return detailed ? 38 : 20;
    default: return 0;
    }
}

bool zoneEventDetailed() { return g_z.detailed; }

int zoneEventWindow(int id) {
    int count = 0;
    ScriptUiWidget* const* list = id == kWdwScriptUi ? scriptUiWidgets(&count)
                                  : id == kWdwKarma  ? scriptUiKarmaWidgets(&count)
                                                     : nullptr;
    if (!list) return 0;
    // The first two entries are title and header, so at least one more is needed. The karma window
    // ignores the expanded setting.
    const bool wanted = count > 2 && (id == kWdwKarma || scriptUiExpanded());
    float x = 0, y = 0, z = 0, wd = 0, ht = 0, s = 1;
    uint32_t colour = 0, back = 0;
    const int mode = windowGetMode(id);
    // Without dimensions nothing can be drawn, but a closed window that is wanted still has to be
    // set growing here, or it would never open.
    if (!windowGetDims(id, &x, &y, &z, &wd, &ht, &s, &colour, &back)) {
        if (mode == kWdwClosed && wanted) windowSetMode(id, kWdwGrowing);
        return 0;
    }
    if (!wanted) {
        if (mode == kWdwOpen || mode == kWdwGrowing) windowSetMode(id, kWdwShrinking);
        return 0;
    }
    // Wanted again while shrinking or closed: the window turns back to growing, and drawing waits
    // for a later call.
    if (mode == kWdwShrinking || mode == kWdwClosed) {
        windowSetMode(id, kWdwGrowing);
        return 0;
    }
    // The width is fixed by the layout, so the stored one is replaced. The height used for the
    // frame is still the one windowGetDims returned, since the widgets are not measured yet.
    wd = kZoneEventWidth * s;
    drawFrame(10, 3, x, y, z, wd, ht, s, colour, back, kFrameModeNormal);
    // Title and header: the first two widgets.
    const ScriptUiWidget* title = list[0];
    const ScriptUiWidget* header = list[1];
    const bool timerHeader = header->type == kScriptWidgetTimer;
    text(x + 12 * s, y - 9 * s, z + 2, s, localizedPrintf(scriptWidgetString(title, 0)));
    const float arrowX = x + wd - 20 * s;
    if (timerHeader) {
        const bool hours = (header->flags & kScriptUiFlagLongTimer) != 0;
        const std::string t = scriptUiFormatDuration(std::llabs(scriptUiTimerRemaining(header)), hours);
        // Measured from a sample text instead of the actual time, so the timer's start doesn't
        // shift as its digits change.
        const float left = arrowX - float(textWidthNoTranslate(hours ? "5:55:55" : "55:55", fontGet(), s, s));
        fontColor(kWhite, kOrange);
        printTextRaw(left, y - 9 * s, z + 2, s, s, 0, t.c_str());
    }
    if (AtlasTex* arrow = uiArt(g_z.detailed ? "Jelly_arrow_down.tga" : "Jelly_arrow_up.tga")) {
        sprite(arrow, arrowX, y - 5 - float(arrow->height) * s, z + 2, 0, s, kWhite);
        CBox hit;
        BuildCBox(&hit, arrowX, y - 5 - float(arrow->height) * s, float(arrow->width) * s, float(arrow->height) * s);
        // Toggled after the arrow is drawn but before the layout below, so this frame has the old
        // arrow over the new layout.
        if (mouseClickHit(&hit, kMouseButtonLeft)) g_z.detailed = !g_z.detailed;
    }
    float offset = 0, labelColumn = 0;
    if (g_z.detailed) {
        drawFrame(6, 3, x + 10 * s, y + 10 * s, z + 1, wd - 20 * s, 25 * s, s, colour, back, kFrameModeNormal);
        // The header's text is string 1 whether or not it is a timer.
        text(x + 20 * s, y + 22 * s, z + 2, s, localizedPrintf(scriptWidgetString(header, 1)));
        // The help text is string 2 for a timer header and string 0 otherwise. g_z holds a single
        // help box, so a second window with other text would rebuild it on every draw.
        if (id == kWdwScriptUi) drawHeaderHelp(scriptWidgetString(header, timerHeader ? 2 : 0), x + wd - 25 * s,
                                               y + 22 * s, z + 3, s);
        // The header frame starts at 10 and is 25 high; 10 more units separate it from the first
        // widget.
        offset = 45 * s;
    } else {
        offset = 10 * s;
        // Finds the widest short label among the visible progress bars, so that all their bars
        // start in the same column.
        for (int i = 2; i < count; ++i) {
            const ScriptUiWidget* w = list[i];
            if (w->type != kScriptWidgetProgressBar || (w->flags & kScriptUiFlagHidden)) continue;
            labelColumn = std::max(labelColumn, float(textWidth(fontGet(), s, s, scriptWidgetString(w, 1))));
        }
        labelColumn += 10 * s;
    }
    for (int i = 2; i < count; ++i) {
        ScriptUiWidget* w = list[i];
        // Hidden widgets add nothing to offset, so those after them move up.
        if (w->flags & kScriptUiFlagHidden) continue;
        offset += drawWidget(w, x, y + offset, z + 1, wd, s, labelColumn);
    }
    // Sets the height from what was drawn plus a 10 unit margin. In the detailed layout at s = 1,
    // a timer and a progress bar without an entity give 45 + 23 + 38 + 10 = 116.
    windowSetDims(id, x, y, kZoneEventWidth * s, offset + 10 * s);
    return 0;
}

// The draw callbacks take no arguments, so each window gets a lambda that supplies its own id.
void zoneEventInstall() {
    windowSetDrawFunction(kWdwScriptUi, [] { return zoneEventWindow(kWdwScriptUi); });
    windowSetDrawFunction(kWdwKarma, [] { return zoneEventWindow(kWdwKarma); });
}

void zoneEventResetForTests() {
    // The help box must be freed before g_z is overwritten, since its pointer would otherwise be
    // lost.
    helpBubbleStateFree(g_z.help);
    g_z = ZoneState{};
}
