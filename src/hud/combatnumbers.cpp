// The combat numbers window and the attribute value formatter.
#include "hud/combatnumbers.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <unordered_set>

#include "app/cmdparse.h"
#include "character/attribdesc.h"
#include "character/charattribs.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/classes.h"
#include "character/powerdefs.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/tokenize.h"
#include "entity/entity.h"
#include "graphics/atlas.h"
#include "hud/combatmonitor.h"
#include "movement/player.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uistdbutton.h"
#include "widgets/uitooltip.h"

namespace {

// Formats attribute values as coloured text and draws them in a window of categories that open to
// show each value, its base and the powers contributing to it. combatNumberText writes the totals
// and combatNumberContribution the lines below them; both return the shared g_text, so a result
// must be used before the next call. combatNumbersWindow sets up the frame, clip and scroll
// offset, then combatNumbersBody lays out the rows and returns the height the scroll bar needs.
// The set of open categories and the switch that hides sources are shared by drawing, menu and
// accessors.
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0x00FF00FFu;
constexpr uint32_t kCyan = 0x00DEFFFFu;
constexpr uint32_t kGrey = 0xFFFFFFAAu;
constexpr uint32_t kSourceGrey = 0xA0A0A0FFu;
constexpr float kRegenerationRate = 1.6666666f;
constexpr float kRecoveryRate = 1.6675f;
constexpr float kSpeedToMph = 14.318182f;
constexpr int kDefenseTypeFirst = int(offsetof(CharacterAttributes, fDefenseType));
// Offset of the last defense type, not one past it, so isDefenseType compares with <=. Offsets are
// in bytes: with 20 types this would be the first offset plus 76.
constexpr int kDefenseTypeLast = kDefenseTypeFirst + (kAttribDefenseTypeCount - 1) * int(sizeof(float));
// Built by the same formula as combatMonitorKey, so attribdesc_FindByKey can look up the general
// defense.
constexpr int kDefenseKey = kAttribDescType_Cur * kAttribDescKeyStride + int(offsetof(CharacterAttributes, fDefense));

// Holds the result of both formatters; snprintf cuts anything longer than 127 bytes.
char g_text[128];
bool g_hideSources = false;
// Open categories are remembered by address, so an entry holds only while the category list stays
// where it is.
std::unordered_set<const AttribCategory*> g_expanded;
ScrollBar g_scroll{};
ContextMenu* g_menu = nullptr;
// The window's frame, refreshed at each draw. Tips and the scroll bar are given its address, so it
// can't be a local of the draw function.
UIBox g_view{};

bool named(const AttribDescription* d, const char* name) {
    return d->pchName && strcasecmp(d->pchName, name) == 0;
}

// Without a character the maximum is 0, which percentOf turns into a share of 0.
float maxAttrib(const Character* c, float CharacterAttributes::*field) { return c ? c->attrMax.*field : 0.0f; }

// A share of a maximum, 0 where the maximum is 0 rather than an infinity in the text.
double percentOf(float v, float max) { return max != 0.0f ? double(v) / double(max) * 100.0 : 0.0; }

const char* fmt(const char* format, double v) {
    std::snprintf(g_text, sizeof g_text, format, v);
    return g_text;
}

// Copies a text into g_text, so that results have the same lifetime whichever branch made them;
// null becomes an empty text.
const char* keep(const char* text) {
    std::snprintf(g_text, sizeof g_text, "%s", text ? text : "");
    return g_text;
}

// A rate per second, as a share of the maximum per second and the points per second it gives.
const char* rateText(const char* key, float share, float max) {
    // The share is already a percentage, hence the 0.01: a share of 5 with a maximum of 1000
    // prints 5 and 50.
    return keep(localizedPrintf(key, double(share), double(share * max * 0.01f)));
}

bool isDefenseType(const AttribDescription* d) {
    return d->eType == kAttribDescType_Cur && d->iOffset >= kDefenseTypeFirst && d->iOffset <= kDefenseTypeLast;
}

// These styles print the value negated, so a positive stored value appears as a negative number
// and the meaning of red and green turns round.
bool harmfulWhenPositive(int style) { return style == kCombatStyle_Magnitude || style == kCombatStyle_InversePercent; }

// Plain negation of 0 gives a negative zero, which printf would show as "-0.0".
double negatedKeepingZero(float v) { return v == 0.0f ? 0.0 : -double(v); }

}  // namespace

// Reads one float of the class's first base table by its byte offset. A missing character, class
// or table gives 0.
float combatNumberClassBase(const Character* c, int offset) {
    const CharacterClass* cls = c ? c->characterClass : nullptr;
    if (!cls || !eaSize(&cls->ppattrBase) || !cls->ppattrBase[0]) return 0.0f;
    // The last offset is itself allowed. An offset that falls inside a float, such as 6, is
    // refused, as the read would mix the bytes of two neighbours.
    if (offset < 0 || offset > kAttribLastOffset || offset % int(sizeof(float))) return 0.0f;
    float v = 0.0f;
    std::memcpy(&v, reinterpret_cast<const char*>(cls->ppattrBase[0]) + offset, sizeof v);
    return v;
}

// Formats a total by the description's style into g_text. The colour is optional and is written
// only for states 1 to 3, so the caller must set a default first.
const char* combatNumberText(AttribDescription* d, const Character* c, float v, uint32_t* colour) {
    if (!d) return keep("");
    if (isDefenseType(d)) {
        // A typed defense is shown with the general defense added: 0.10 typed and 0.05 general
        // make 0.15. Only the local copy changes, so fVal still holds the typed part alone.
        if (const AttribDescription* general = attribdesc_FindByKey(kDefenseKey)) v += general->fVal;
        // The state is written into the description before the colour is chosen below, which is
        // why d isn't const here.
        if (v < 0.0f) d->iState = 1;
    }
    if (colour) {
        const bool flipped = harmfulWhenPositive(d->eStyle);
        if (d->iState == 3) *colour = kCyan;
        else if (d->iState == 1) *colour = flipped ? kGreen : kRed;
        else if (d->iState == 2) *colour = flipped ? kRed : kGreen;
    }
    switch (d->eStyle) {
        case kCombatStyle_None:
            // Absorb is measured against maximum hit points as well. A value of 750 with a maximum
            // of 1000 prints "750.00 (75.0%)".
            if (d->eType == kAttribDescType_Cur && (named(d, "HitPoints") || named(d, "Absorb"))) {
                std::snprintf(g_text, sizeof g_text, "%.2f (%.1f%%)", double(v),
                              percentOf(v, maxAttrib(c, &CharacterAttributes::fHitPoints)));
                return g_text;
            }
            if (d->eType == kAttribDescType_Cur && named(d, "Endurance")) {
                std::snprintf(g_text, sizeof g_text, "%.2f (%.1f%%)", double(v),
                              percentOf(v, maxAttrib(c, &CharacterAttributes::fEndurance)));
                return g_text;
            }
            // Influence is taken from the character; the value passed in is ignored.
            if (d->eType == kAttribDescType_Special && named(d, "Influence"))
                return keep(intToStrWithCommasStatic(c ? c->influence : 0));
            return fmt("%.2f", v);
        case kCombatStyle_Percent: return fmt("%.2f%%", double(v) * 100.0);
        case kCombatStyle_Magnitude: return fmt("%.1f", negatedKeepingZero(v));
        case kCombatStyle_Distance:
            return keep(localizedPrintf("PrecisionFt", named(d, "JumpHeight") ? double(v) * 4.0 : double(v)));
        // The total is a factor around 1, so 1.25 prints as 25.00%.
        case kCombatStyle_PercentMinus100: return fmt("%.2f%%", (double(v) - 1.0) * 100.0);
        case kCombatStyle_PerSecond:
            // A regeneration of 1 is a share of about 1.67 per second, which makes 20 points with
            // 1200 maximum hit points.
            if (named(d, "Regeneration"))
                return rateText("HPPerSec", v * kRegenerationRate, maxAttrib(c, &CharacterAttributes::fHitPoints));
            if (named(d, "Recovery"))
                return rateText("EndPerSec", v * kRecoveryRate, maxAttrib(c, &CharacterAttributes::fEndurance));
            // Works the other way round from rateText: the value is already in points and the
            // share is derived from it. A value of 0.5 with a maximum of 200 gives 0.25 and 0.5.
            if (named(d, "EnduranceConsumption"))
                return keep(localizedPrintf("EndPerSec", percentOf(v, maxAttrib(c, &CharacterAttributes::fEndurance)),
                                            double(v)));
            // Any other rate is shown plainly rather than with the last value's text.
            return fmt("%.2f", v);
        case kCombatStyle_Speed: return keep(localizedPrintf("MilesPerHour", double(v * kSpeedToMph)));
        // Prints the duration that remains: a resistance of 0.25 leaves 80 percent, and 1 leaves
        // 50.
        case kCombatStyle_ResistanceDuration:
            return keep(localizedPrintf("PercentDurationString", 1.0 / (double(v) + 1.0) * 100.0));
        case kCombatStyle_Multiply: return fmt("%.2fx", v);
        case kCombatStyle_Integer: std::snprintf(g_text, sizeof g_text, "%i", int(v)); return g_text;
        // The total is a divisor of the cost: 2 gives 1 - 0.5001 = 0.4999, printed as -49.99%.
        case kCombatStyle_EnduranceReduction: return fmt("%.2f%%", (1.0 - (1.0 / double(v) + 0.0001)) * -100.0);
        case kCombatStyle_InversePercent: return fmt("%.2f%%", v == 0.0f ? 0.0 : double(v) * -100.0);
        default: return fmt("%.2f", v);
    }
}

// Formats one contributing amount rather than a total, so several styles compute differently from
// combatNumberText. The colour turns red for a harmful amount and otherwise keeps what the caller
// set, green for a source and grey for the base line.
const char* combatNumberContribution(const AttribDescription* d, float v, const Character* c, uint32_t* colour) {
    if (!d) return keep("");
    if (colour && (harmfulWhenPositive(d->eStyle) ? v > 0.0f
                                                  : v < 0.0f && (d->eStyle == kCombatStyle_None ||
                                                                 d->eStyle == kCombatStyle_Distance ||
                                                                 d->eStyle == kCombatStyle_Percent ||
                                                                 d->eStyle == kCombatStyle_Multiply ||
                                                                 d->eStyle == kCombatStyle_PerSecond ||
                                                                 d->eStyle == kCombatStyle_Speed ||
                                                                 d->eStyle == kCombatStyle_PercentMinus100)))
        *colour = kRed;
    switch (d->eStyle) {
        case kCombatStyle_None: return fmt("%+.2f", v);
        case kCombatStyle_Percent: return fmt("%+.2f%%", double(v) * 100.0);
        case kCombatStyle_Magnitude: return fmt("%+.1f", negatedKeepingZero(v));
        case kCombatStyle_Distance: {
            double ft = v;
            // The amount is a multiple of the class's base radius: 0.1 with a base of 500 prints
            // 50 feet.
            if (named(d, "PerceptionRadius")) ft = double(v) * combatNumberClassBase(c, d->iOffset);
            else if (named(d, "JumpHeight")) ft = double(v) * 4.0;
            return keep(localizedPrintf("PrecisionFtPlus", ft));
        }
        // No 1 is subtracted here, unlike in the total: an amount of 0.25 prints +25.00%, the same
        // step that takes a total from 1 to 1.25.
        case kCombatStyle_PercentMinus100:
            return fmt(named(d, "DamageType[0]") ? "%.2f%%" : "%+.2f%%", double(v) * 100.0);
        case kCombatStyle_PerSecond: {
            const float base = combatNumberClassBase(c, d->iOffset);
            if (named(d, "Regeneration"))
                return rateText("HPPerSec", v * base * kRegenerationRate, maxAttrib(c, &CharacterAttributes::fHitPoints));
            if (named(d, "Recovery"))
                return rateText("EndPerSec", v * base * kRecoveryRate, maxAttrib(c, &CharacterAttributes::fEndurance));
            return fmt("%+.2f", v);
        }
        case kCombatStyle_Speed: return keep(localizedPrintf("MilesPerHourPlus", double(v * kSpeedToMph)));
        // Prints the change in duration: 0.25 gives -20, the step from 100 down to the 80 that the
        // total shows.
        case kCombatStyle_ResistanceDuration:
            return keep(localizedPrintf("PercentDurationStringPlus", (1.0 - 1.0 / (double(v) + 1.0)) * -100.0));
        case kCombatStyle_Multiply: return fmt("%+.2fx", v);
        case kCombatStyle_Integer: std::snprintf(g_text, sizeof g_text, "%i", int(v)); return g_text;
        // The amount counts from 0, so 1 is added to get the divisor: an amount of 1 gives
        // -49.99%, like a total of 2. Zero and negative amounts print +0.00%.
        case kCombatStyle_EnduranceReduction:
            return fmt("%+.2f%%", v > 0.0f ? (1.0 - (1.0 / (double(v) + 1.0) + 0.0001)) * -100.0 : 0.0);
        case kCombatStyle_InversePercent: return fmt("%+.2f%%", v == 0.0f ? 0.0 : double(v) * -100.0);
        default: return fmt("%+.2f", v);
    }
}

// ---- The window

namespace {

AttribDescription* menuDesc(void* data) { return static_cast<AttribDescription*>(data); }
char g_monitorText[256];

// Built once and used for headers and rows alike; the row's description arrives as the callbacks'
// data.
ContextMenu* menu() {
    if (g_menu) return g_menu;
    g_menu = contextMenu_Create(nullptr);
    contextMenu_addTitle(g_menu, "CombatNumbersString");
    contextMenu_addCheck(g_menu, [](void*) { return g_hideSources ? 4 : 3; }, nullptr,
                         [](void*) { g_hideSources = !g_hideSources; }, nullptr, "cmHidePowerSources");
    contextMenu_addCheckVariableText(
        g_menu,
        [](void* data) {
            const AttribDescription* d = menuDesc(data);
            // A category header opens the menu with null data. The state is then 0, the text has
            // an empty name, and combatMonitorToggle ignores the click.
            if (!d) return 0;
            const int key = combatMonitorKey(d);
            const CombatMonitorStat* l = entPlayerCombatMonitor();
            for (int i = 0; i < kCombatMonitorCount; ++i)
                if (l[i].iKey == key) return 4;
            return 3;
        },
        nullptr, [](void* data) { combatMonitorToggle(menuDesc(data)); }, nullptr,
        [](void* data) {
            const AttribDescription* d = menuDesc(data);
            std::snprintf(g_monitorText, sizeof g_monitorText, "%s",
                          localizedPrintf("cmMonitorAttrib",
                                          d && d->pchDisplayName ? localizedPrintf(d->pchDisplayName) : ""));
            return static_cast<const char*>(g_monitorText);
        },
        nullptr);
    return g_menu;
}

float textW(const char* key, float s) { return float(textWidth(fontGet(), s, s, key ? key : "")); }

const char* sourcePowerName(const AttribContribution* src) {
    return src && src->ppowSource && src->ppowSource->pchDisplayName ? src->ppowSource->pchDisplayName : "";
}

// Finds one column for the values of all open categories, so that they line up. Names are drawn 15
// units in and sources 25, so the 25 and 35 here keep a gap of 10 after the widest. With nothing
// open the result is x.
float valueColumn(float x, float s) {
    float column = x;
    AttribCategory** cats = g_AttribCategoryList.ppCategories;
    for (int c = 0; c < eaSize(&cats); ++c) {
        if (!g_expanded.count(cats[c])) continue;
        AttribDescription** ds = cats[c]->ppAttrib;
        for (int i = 0; i < eaSize(&ds); ++i) {
            column = std::max(column, x + 25 * s + textW(ds[i]->pchDisplayName, s));
            if (g_hideSources) continue;
            AttribContribution** srcs = ds[i]->ppContributers;
            for (int k = 0; k < eaSize(&srcs); ++k)
                column = std::max(column, x + 35 * s + textW(sourcePowerName(srcs[k]), s));
        }
    }
    return column;
}

// Tips named by their key, owned by window 86 and held to its frame; the area is kept from the
// window's origin so a tip follows the window between draws.
void setRowTip(const CBox& box, const char* key) {
    if (!key || !key[0]) return;
    float wx = 0, wy = 0;
    windowGetDims(kWdwCombatNumbers, &wx, &wy, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    setWindowToolTip(box.lx - wx, box.ly - wy, box.hx - box.lx, box.hy - box.ly, key, &g_view, kWdwCombatNumbers);
}

void printValue(float x, float y, float z, float s, uint32_t colour, const char* text) {
    fontColor(colour, colour);
    printTextRaw(x, y, z, s, s, 0, text);
}

}  // namespace

// Draws from y downwards and returns the height used, in scaled units. y may lie above the window
// when scrolled; the caller's clip cuts off what falls outside.
float combatNumbersBody(float x, float y, float width, float z, float scale, const Character* c) {
    const float s = scale;
    const float top = y;
    const float column = valueColumn(x, s);
    AttribCategory** cats = g_AttribCategoryList.ppCategories;
    for (int ci = 0; ci < eaSize(&cats); ++ci) {
        AttribCategory* cat = cats[ci];
        const bool expanded = g_expanded.count(cat) != 0;
        const CBox header{x, y, x + width, y + 20 * s};
        drawFrame(2, 1, x, y, z, width, 20 * s, 1, mouseCollision(&header) ? 0x7BFCA41Eu : 0xFFFFFF1Eu, 0, kFrameModeNormal);
        AtlasTex* icon = uiArt(expanded ? "map_zoom_minus.tga" : "map_zoom_plus.tga");
        const float iconW = icon ? float(icon->width) : 0;
        if (icon) displaySpriteClipped(icon, x + 10 * s - iconW * s / 2, y + 10 * s - float(icon->height) * s / 2, z + 1, s, s, 0xffffffffu);
        fontColor(0xffffffffu, 0xffffffffu);
        printTextRaw(x + (iconW + 10) * s, y + 15 * s, z + 1, s, s, 0, cat->pchName ? cat->pchName : "");
        if (cat->pchName) setRowTip(header, (std::string(cat->pchName) + "ToolTip").c_str());
        // The click changes only the set: this draw goes on with the expanded value read above,
        // which agrees with the column already measured, and the next draw shows the change.
        if (mouseClickHit(&header, kMouseButtonLeft)) {
            if (expanded) g_expanded.erase(cat);
            else g_expanded.insert(cat);
        }
        if (mouseClickHit(&header, kMouseButtonRight)) contextMenu_displayAtMouseEx(menu(), nullptr);
        y += 24 * s;
        // From here y is the baseline of a row's text, 15 units below the top of the row, which is
        // why the row boxes start at y - 15 * s.
        if (expanded) y += 15 * s;
        AttribDescription** ds = cat->ppAttrib;
        for (int i = 0; i < eaSize(&ds); ++i) {
            AttribDescription* d = ds[i];
            if (!expanded) {
                // Rows of a closed category aren't drawn, so tips set while it was open are
                // dropped here rather than left over whatever takes their place.
                if (d->pchToolTip) freeToolTipsByName(d->pchToolTip);
                continue;
            }
            AttribContribution** srcs = d->ppContributers;
            const int sources = eaSize(&srcs);
            const bool defense = isDefenseType(d);
            // The extra line is the general defense, which is part of a typed defense's total. Two
            // sources then make 3 lines and a box of four rows; with sources hidden the box is one
            // row.
            const int lines = sources + (defense ? 1 : 0);
            const float rows = g_hideSources ? 1.0f : float(lines + 1);
            const CBox row{x, y - 15 * s, x + width, y - 15 * s + rows * 15 * s};
            setRowTip(row, d->pchToolTip);
            if (mouseClickHit(&row, kMouseButtonRight)) contextMenu_displayAtMouseEx(menu(), d);
            fontColor(0xffffffffu, 0xffffffffu);
            printText(x + 15 * s, y, z + 1, s, s, d->pchDisplayName ? d->pchDisplayName : "");
            uint32_t colour = 0xffffffffu;
            const char* value = combatNumberText(d, c, d->fVal, &colour);
            printValue(column, y, z + 1, s, colour, value);
            // Depends on whether there are contributions, not on whether they are shown, so the
            // base line stays when sources are hidden.
            if (d->bShowBase && lines) {
                y += 15 * s;
                fontColor(kGrey, kGrey);
                printText(x + 25 * s, y, z + 1, s, s, "BaseString");
                // combatNumberContribution multiplies these two by the class base itself, so
                // passing 1 makes it print the base once.
                const float base = named(d, "Regeneration") || named(d, "PerceptionRadius")
                                       ? 1.0f
                                       : combatNumberClassBase(c, d->iOffset);
                colour = kGrey;
                value = combatNumberContribution(d, base, c, &colour);
                printValue(column, y, z + 1, s, colour, value);
            }
            if (!g_hideSources) {
                for (int k = 0; k < sources; ++k) {
                    const AttribContribution* src = srcs[k];
                    y += 15 * s;
                    fontColor(kGrey, kGrey);
                    printText(x + 25 * s, y, z + 1, s, s, sourcePowerName(src));
                    // Green unless combatNumberContribution finds the amount harmful; it has to be
                    // set again for each source, since the last one may have left red.
                    colour = kGreen;
                    value = combatNumberContribution(d, src->fMag, c, &colour);
                    printValue(column, y, z + 1, s, colour, value);
                    const float after = column + float(textWidthNoTranslate(value, fontGet(), s, s)) + 5 * s;
                    const char* from = nullptr;
                    // Kinds 1 to 3 add where the effect came from, after the value; kind 2 passes
                    // the name through a message of its own. Other kinds add nothing.
                    if (src->iKind == 1) from = localizedPrintf("PowerFromTarget", localizedPrintf("SelfString"));
                    else if (src->iKind == 2)
                        from = localizedPrintf("PowerFromTargetNoTrans", src->pchSourceName ? src->pchSourceName : "");
                    else if (src->iKind == 3)
                        from = localizedPrintf("PowerFromTarget", src->pchSourceName ? src->pchSourceName : "");
                    if (from) printValue(after, y, z + 1, s, kSourceGrey, from);
                }
                // Listed like a source because combatNumberText added it to the total above;
                // without this line the parts wouldn't add up to the value shown.
                if (defense) {
                    if (AttribDescription* general = attribdesc_FindByKey(kDefenseKey)) {
                        y += 15 * s;
                        fontColor(kGrey, kGrey);
                        printText(x + 25 * s, y, z + 1, s, s, general->pchDisplayName ? general->pchDisplayName : "");
                        colour = kGreen;
                        value = combatNumberContribution(general, general->fVal, c, &colour);
                        printValue(column, y, z + 1, s, colour, value);
                    }
                }
            }
            // One row of 15 units plus a gap of 5 before the next attribute.
            y += 20 * s;
        }
    }
    return y - top;
}

int combatNumbersWindow() {
    float x = 0, y = 0, z = 0, wd = 0, ht = 0, s = 1;
    uint32_t colour = 0, back = 0;
    if (!windowGetDims(kWdwCombatNumbers, &x, &y, &z, &wd, &ht, &s, &colour, &back)) return 0;
    menu();
    drawFrame(3, 2, x, y, z, wd, ht, s, colour, back, kFrameModeNormal);
    // Set before the body is drawn, since the tips made there are held to it.
    g_view = UIBox{x, y, wd, ht};
    UIBox clip{x + 3 * s, y + 3 * s, wd - 6 * s, ht - 6 * s};
    clipperPush(&clip);
    // Subtracted from the position of the contents only, so the frame and the clip stay still
    // while the rows move.
    const float offset = float(g_scroll.offset);
    Entity* viewed = attribdesc_DescribedEntity();
    Entity* player = playerPtr();
    const Character* shown = player ? player->pchar : nullptr;
    float hh = 0;
    // The heading and its button appear only for another entity. They take 20 units, which move
    // the body down and are added to the scrolled height.
    if (viewed && viewed != player) {
        hh = 20 * s;
        fontColor(kRed, kRed);
        printText(x + 10 * s, y + hh - offset, z + 1, s, s, "ViewingAttributes", viewed->name);
        if (drawStdButton(x + wd - 90 * s, y + 14 * s - offset, z + 1, 90 * s, hh, colour, "ClearAttribTarget", s, 0))
            cmdParse("clearAttributeView", 0, 0);
        // An entity without a character leaves the player's own as the source of maxima and class
        // bases.
        if (viewed->pchar) shown = viewed->pchar;
    }
    const float body = combatNumbersBody(x + 10 * s, y + hh + 10 * s - offset, wd - 20 * s, z, s, shown);
    clipperPop();
    g_scroll.windowId = kWdwCombatNumbers;
    // Runs after clipperPop, because the bar sits at the window's right edge, outside the clip,
    // and after the body, whose height it needs.
    doScrollBar(&g_scroll, int(ht), int(body + hh), x + wd, y, z + 2, nullptr, &g_view, s, s);
    return 0;
}

void combatNumbersOpen() {
    windowSetMode(kWdwCombatNumbers, kWdwGrowing);
    windowBringToFront(kWdwCombatNumbers);
    if (menuIsCurrent(MENU_GAME)) windowSendState(kWdwCombatNumbers);
}

void combatNumbersInstall() {
    windowSetDrawFunction(kWdwCombatNumbers, &combatNumbersWindow);
    // charSetServices takes the whole set, so the current one is read, changed in one place and
    // written back to keep the other services.
    CharServices c = charServices();
    c.openCombatNumbersWindow = &combatNumbersOpen;
    charSetServices(c);
}

bool combatNumbersHidePowerSources() { return g_hideSources; }
void combatNumbersSetHidePowerSources(bool hide) { g_hideSources = hide; }

bool combatNumbersExpanded(int category) {
    AttribCategory** cats = g_AttribCategoryList.ppCategories;
    // An index outside the list counts as closed.
    return category >= 0 && category < eaSize(&cats) && g_expanded.count(cats[category]);
}

void combatNumbersSetExpanded(int category, bool expanded) {
    AttribCategory** cats = g_AttribCategoryList.ppCategories;
    // An index outside the list is ignored, so no stray address gets into the set.
    if (category < 0 || category >= eaSize(&cats)) return;
    if (expanded) g_expanded.insert(cats[category]);
    else g_expanded.erase(cats[category]);
}

// The menu is kept: its callbacks read the state when called, so they follow the reset.
void combatNumbersResetForTests() {
    g_hideSources = false;
    g_expanded.clear();
    g_scroll = ScrollBar{};
    g_text[0] = 0;
}
