// The option row engine and the custom rows' callbacks.
#include "frontend/optionrows.h"

#include "app/input.h"
#include "app/lights.h"
#include "core/language/msgstore.h"
#include "frontend/useroptions.h"
#include "graphics/gfxsettings.h"
#include "platform/media/sysfacts.h"
#include "renderer/rdrfeatures.h"
#include "renderthread/rtcaps.h"
#include "ui/uibutton.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uimouse.h"
#include "widgets/uislider.h"
#include "widgets/uistdbutton.h"
#include "widgets/uitooltip.h"
#include "widgets/uibox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

OptionCaps g_caps;
// Once this is set, optionCapsFromRenderer returns without touching g_caps, so injected
// capabilities survive later queries. Only optionRowsResetForTests clears it.
bool g_capsInjected = false;
// The state being edited. The row callbacks below write into its settings copy, and some of the
// display callbacks do so too, merely by being asked for their text.
OptionsWorking g_work;
bool g_refreshListShown = false;

GfxSettings& W() { return g_work.working; }

bool advanced() { return W().showAdvanced != 0; }

// Each callback owns a buffer, valid until it runs again.
struct TextBuf {
    char text[160];
};
// Packs both halves into one string. optionRowTexts and optionRowsBuildTooltips split it at the
// first newline, so a label must not contain one. Anything past 159 characters is cut.
const char* say(TextBuf& b, const char* label, const char* value) {
    std::snprintf(b.text, sizeof b.text, "%s\n%s", label, value);
    return b.text;
}

// The option wins over the variable when both are given. With neither, the value reads as 0.
int valueOf(const UserOption* o, void* var) {
    if (o) return o->value;
    return var ? *static_cast<int*>(var) : 0;
}
void store(UserOption* o, void* var, int value) {
    if (o) optionSet(o->id, value, false);
    else if (var) *static_cast<int*>(var) = value;
}

// A bit set: 1 always, 2 on mouse over, 4 when selected. The pair 2+4 has its own text and is
// tested first. After that the lowest set bit decides, so 3, 5 and 7 all read as ShowAlways, and 0
// reads as hidden.
const char* showText(int v) {
    if (v == 6) return "ShowWhenSelectedOrMouseOver";
    if (v & 1) return "ShowAlways";
    if (v & 2) return "ShowOnMouseOver";
    if (v & 4) return "ShowWhenSelected";
    return "ShowHidden";
}

// An option carries both an int and a float value, and its bit count tells which one counts. A
// null option is not a float.
bool isFloatOption(const UserOption* o) { return o && o->bitCount == kOptionFloatBits; }

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int roundToInt(float v) { return int(std::lround(v)); }

}  // namespace

OptionCaps& optionCaps() { return g_caps; }
OptionsWorking& optionsWorking() { return g_work; }
void optionRowsSetRefreshListShown(bool shown) { g_refreshListShown = shown; }

void optionCapsInject(const OptionCaps& caps) {
    g_caps = caps;
    g_capsInjected = true;
}

// Translates the renderer's and the machine's facts into the plain flags the rows test. It does
// nothing after an injection.
void optionCapsFromRenderer() {
    if (g_capsInjected) return;
    // Runs before gfxMachine() is read, because the feature bits, anisotropy and sample counts
    // below are taken from that record.
    gfxMachineFromCaps();
    const GfxMachine& m = gfxMachine();
    const RdrCaps& c = rdr_caps;
    OptionCaps& k = g_caps;
    const uint32_t f = m.features;
    k.geometryBuffers = (c.rdrCapsFlags & kRdrCapsVbo) != 0;
    k.anisotropy = m.anisotropy;
    k.maxAnisotropy = m.maxAnisotropy;
    k.maxSamples = m.maxMultisample;
    k.shadowModesLocked = false;
    k.shadowMaps = (f & kGfxFeatureShadowmap) != 0;
    k.cubemaps = (f & kGfxFeatureCubemap) != 0;
    k.ambient = (f & kGfxFeatureAmbient) != 0;
    k.desaturate = (f & kGfxFeatureDesaturate) != 0;
    k.dof = (f & kGfxFeatureDof) != 0;
    k.bloom = (f & kGfxFeatureBloom) != 0;
    // The highest level whose needs are met wins. Level 4 takes the reflection feature and
    // framebuffer objects together; with reflections but no framebuffer objects the choice drops
    // to 2 or 1. Level 3 is never produced.
    k.waterLevel = (f & kGfxFeatureWaterReflections) && (c.rdrCapsFlags & kRdrCapsFbo) ? 4
                   : (f & kGfxFeatureWaterDepth)                                       ? 2
                   : (f & kGfxFeatureWater)                                            ? 1
                                                                                       : 0;
    k.maxRenderTarget = c.maxTexSize;
    // The GL driver's own words: its vendor text and, through GLX_MESA_query_renderer, its memory.
    PlatGpuInfo gpu{};
    // When the query fails, the vendor text is not looked at and the memory size falls back to the
    // machine record.
    const bool known = platGpuQuery(&gpu);
    // Either source is enough. The flag makes optionRowsBuildTooltips prefer the "ATI" variant of
    // a tooltip. The text match is case-sensitive.
    k.ati = c.isAti || (known && (std::strstr(gpu.vendor, "ATI") || std::strstr(gpu.vendor, "AMD")));
    k.videoMemoryMb = known ? int(gpu.videoMemoryMB) : m.videoMemoryMb;
    // No hardware physics processor or operating-system version rule here.
    k.physicsHardware = false;
    k.keyboardLights = lightsAvailable();
    k.oldOsSoundCheck = false;
    k.sound3D = true;
}

// ---- Slider arithmetic

float optionSliderPos(float value, float min, float def, float max) {
    // Equal ends would divide by zero below.
    if (min == max) return 0;
    // With the default at one end there is nothing to bend, so the track is linear.
    if (def == min || def == max) return (value - min) / (max - min);
    // Otherwise the default sits at 0.8 of the track, with a separate straight line on each side.
    // For min 0.5, default 1 and max 2, the value 0.75 lands at 0.4 and 1.5 lands at 0.9. A value
    // outside the range gives a position outside 0 to 1, which the drawing code clamps.
    if (value < def) return (value - min) / (def - min) * 0.8f;
    return 0.8f + (value - def) / (max - def) * 0.2f;
}

// The inverse of optionSliderPos, with a small dead zone around the default so that it can be hit
// exactly with the mouse. Expects p within 0 to 1; applySlider clamps it first.
float optionSliderFromPos(float p, float min, float def, float max) {
    if (def == max) return p > 0.98f ? def : min + p * (max - min);
    if (def == min) return p < 0.02f ? def : min + p * (max - min);
    // The snap zone is 0.02 to either side of the default's place at 0.8.
    if (p > 0.78f && p < 0.82f) return def;
    // 1.25 is 1 / 0.8 and the 5 below is 1 / 0.2, each stretching its part of the track to a full
    // 0 to 1. For min 0.5, default 1 and max 2, p = 0.4 gives 0.75 and p = 0.9 gives 1.5.
    if (p < 0.8f) return min + (def - min) * p * 1.25f;
    return def + (p - 0.8f) * 5 * (max - def);
}

// Picks the notch with the smallest distance to p. A tie keeps the earlier notch, since only a
// strictly smaller distance replaces the best one. An empty list yields the default.
float optionNotchNearest(const OptionNotchRange& r, float p) {
    if (r.count <= 0) return r.def;
    float best = r.values[0];
    // Bounded by the array size as well as by the count, so a count that is too large cannot read
    // past the values.
    for (int i = 1; i < r.count && i < kNotchesMax; ++i)
        if (std::fabs(r.values[i] - p) < std::fabs(best - p)) best = r.values[i];
    return best;
}

// ---- Reading and storing a row's value

namespace {

// Decides how a row's untyped variable is cast: these kinds point to a float, the other slider
// kinds to an int. A row with the wrong kind would have its memory read as the wrong type.
bool floatKind(int vk) { return vk == kValSliderFloat || vk == kValNotchFloat || vk == kValNotchFloat2; }
bool sliderKind(int vk) { return floatKind(vk) || vk == kValSliderInt || vk == kValNotchInt; }

// The range is an untyped pointer and the value kind alone says what it points to. Callers check
// first that the row is a slider kind with a range; any kind not named here is read as a notch
// range.
void rangeOf(const OptionRow& row, float* min, float* def, float* max, float* length) {
    if (row.valueKind == kValSliderFloat || row.valueKind == kValSliderInt) {
        const auto* r = static_cast<const OptionSliderRange*>(row.range);
        *min = r->min, *def = r->def, *max = r->max, *length = r->length;
    } else {
        const auto* r = static_cast<const OptionNotchRange*>(row.range);
        *min = r->min, *def = r->def, *max = r->max, *length = r->length;
    }
}

}  // namespace

// A row without a state callback is always normal.
int optionRowState(const OptionRow& row) { return row.state ? row.state() : kRowNormal; }

// The option id takes precedence over the variable, here and in optionRowSetSliderValue. An id
// that is not found reads as 0.
float optionRowSliderValue(const OptionRow& row) {
    if (row.optionId) {
        const UserOption* o = optionFind(row.optionId);
        if (!o) return 0;
        return isFloatOption(o) ? o->floatValue : float(o->value);
    }
    if (!row.var) return 0;
    if (floatKind(row.valueKind)) return *static_cast<float*>(row.var);
    // The small surplus keeps a whole number from falling just below itself when it is truncated
    // later: 3 becomes 3.001, which optionRowTexts cuts back to exactly 3 before comparing it with
    // the default.
    return float(*static_cast<int*>(row.var)) + 0.001f;
}

// The counterpart of optionRowSliderValue: a float option takes v as it is, an int option the
// rounded value. An unknown id or a missing variable drops the change silently.
void optionRowSetSliderValue(OptionRow& row, float v) {
    if (row.optionId) {
        UserOption* o = optionFind(row.optionId);
        if (!o) return;
        if (isFloatOption(o)) optionSetf(o->id, v, false);
        else optionSet(o->id, roundToInt(v), false);
        return;
    }
    if (!row.var) return;
    // Adding a half before truncating rounds to the nearest step: 2.6 becomes 3.1 and is stored as
    // 3.
    if (floatKind(row.valueKind)) *static_cast<float*>(row.var) = v;
    else *static_cast<int*>(row.var) = int(v + 0.5f);
}

void optionRowClick(OptionRow& row) {
    // Disabled, customised and hidden rows ignore clicks, so the adjust callbacks need not check
    // the row's state themselves.
    if (optionRowState(row) != kRowNormal) return;
    if (row.valueKind == kValToggle) {
        // The variable is flipped through var, while optionRowTexts shows the one behind readVar.
        // The click is visible only if both lead to the same int.
        if (row.optionId) optionToggle(row.optionId, true);
        else if (row.var) *static_cast<int*>(row.var) = !*static_cast<int*>(row.var);
    } else if (row.valueKind == kValAdjust && row.adjust) {
        // The adjust callback gets the row's range pointer as its data, not var. For these rows it
        // points to the callback's own int, as in optAdjustPetSay, or is null.
        row.adjust(row.optionId ? optionFind(row.optionId) : nullptr, row.range);
    }
}

// Fills both buffers and picks the value's colour without drawing. Both sizes must be at least 1,
// since each buffer is first emptied by writing its first byte. For custom rows this can also
// change the working settings, because several display callbacks apply presets.
void optionRowTexts(OptionRow& row, char* label, int labelSize, char* value, int valueSize, uint32_t* colour,
                    uint32_t rowColour) {
    label[0] = value[0] = 0;
    *colour = rowColour;
    if (row.kind == kRowCustom && row.display) {
        // The returned text lives in the callback's static buffer, which another row with the same
        // callback overwrites, so it is copied out at once.
        const char* text = row.display(row.optionId ? optionFind(row.optionId) : nullptr, row.readVar);
        const char* nl = text ? std::strchr(text, '\n') : nullptr;
        if (nl) {
            std::snprintf(label, size_t(labelSize), "%.*s", int(nl - text), text);
            std::snprintf(value, size_t(valueSize), "%s", nl + 1);
        } else if (text) {
            std::snprintf(label, size_t(labelSize), "%s", text);
        }
    } else if (row.label) {
        std::snprintf(label, size_t(labelSize), "%s", row.label);
    }
    // The state is read after the display callback. For these two states a fixed text replaces
    // whatever value the callback supplied, but the label stays.
    const int state = optionRowState(row);
    if (state == kRowDisabled || state == kRowCustomised) {
        std::snprintf(value, size_t(valueSize), "%s",
                      state == kRowDisabled ? "DisabledOptionDisplay" : "CustomizedOptionDisplay");
        *colour = state == kRowDisabled ? kRowDisabledColour : kRowCustomisedColour;
        return;
    }
    if (row.kind == kRowToggle) {
        // An unset source counts as off.
        int on = 0;
        if (row.optionId) on = optionGet(row.optionId);
        else if (row.readVar) on = *static_cast<int*>(row.readVar);
        std::snprintf(value, size_t(valueSize), "%s", on ? row.onLabel : row.offLabel);
        return;
    }
    // Plain buttons, headers and slider rows without a range have no number to show.
    if (!sliderKind(row.valueKind) || !row.range) return;
    float min, def, max, length;
    rangeOf(row, &min, &def, &max, &length);
    const float v = optionRowSliderValue(row);
    const bool intKind = !floatKind(row.valueKind);
    // Cuts off the surplus that optionRowSliderValue adds to int variables; without this the exact
    // comparison with the default would never match for them.
    const float shown = intKind && !row.optionId ? float(int(v)) : v;
    // The colour is chosen before the custom row's early return, so such a row is tinted by its
    // slider value too. A default at the minimum gets no "above" colour, as every other setting
    // would then carry it. Values below the default keep the row colour.
    if (shown == def) *colour = kRowDefaultColour;
    else if (shown > def && def != min) *colour = kRowAboveDefaultColour;
    if (value[0]) return;  // a custom row's own words replace the number
    // Int kinds print as whole numbers, float kinds as a percentage: 0.75 shows as 75%.
    if (intKind) std::snprintf(value, size_t(valueSize), "%d", roundToInt(v));
    else std::snprintf(value, size_t(valueSize), "%.0f%%", double(v * 100));
}

// ---- Drawing

namespace {

// Turns a track position from 0 to 1 into a value and stores it. Keep it in step with sliderPosOf,
// which goes the other way.
void applySlider(OptionRow& row, float p) {
    float v;
    // For these kinds the notch values are themselves track positions, so the nearest one is
    // stored directly and the bent curve is not used.
    if (row.valueKind == kValNotchFloat || row.valueKind == kValNotchFloat2) {
        v = optionNotchNearest(*static_cast<const OptionNotchRange*>(row.range), p);
    } else {
        float min, def, max, length;
        rangeOf(row, &min, &def, &max, &length);
        v = optionSliderFromPos(std::clamp(p, 0.0f, 1.0f), min, def, max);
        // Rounded after the curve so the handle moves in whole steps. With min 1, default 1 and
        // max 4, p = 0.4 gives 2.2 and is stored as 2.
        if (row.valueKind == kValNotchInt) v = std::round(v);
    }
    optionRowSetSliderValue(row, v);
}

float sliderPosOf(const OptionRow& row) {
    const float v = optionRowSliderValue(row);
    if (row.valueKind == kValNotchFloat || row.valueKind == kValNotchFloat2) return v;
    float min, def, max, length;
    rangeOf(row, &min, &def, &max, &length);
    return optionSliderPos(v, min, def, max);
}

}  // namespace

// Draws the list from top to bottom and handles its clicks and drags in the same pass. Returns the
// number of rows that are not hidden, including those scrolled out of the clip range, so the
// caller can size the scroll area.
int optionRowsDraw(OptionRow* rows, float x, float y, float width, float clipTop, float clipBottom, float z,
                   float scale) {
    const uint32_t colour = windowGetColor(kOptionsWindowId);
    int n = 0;
    // The list has no length; it must end with a row that optionRowEnd recognises. The same holds
    // for every function here that walks rows.
    for (OptionRow* row = rows; !optionRowEnd(*row); ++row) {
        const int state = optionRowState(*row);
        if (state == kRowHidden) {
            // An empty area stops the tooltip from answering at the place where the row was last
            // drawn.
            if (row->tooltip) std::memset(row->tooltip->area, 0, sizeof row->tooltip->area);
            continue;
        }
        // n counts only rows that are not hidden, so a hidden row leaves no gap. At scale 1 the
        // first row has its top at y + 10 and its text baseline at y + 22.
        const float top = y + scale * (kRowHeight * float(n) + 10);
        const float base = y + scale * (kRowHeight * float(n) + 22);
        // Counted before the clip test, because a row scrolled out of view still takes up its
        // slot.
        ++n;
        // Any overlap with the clip range is enough, so rows cut by its edge are still drawn.
        const bool visible = base >= clipTop && top <= clipBottom;
        char label[160], value[160];
        uint32_t valueColour = 0;
        // Must stay ahead of the visibility check. The display callbacks of some rows apply
        // presets or limits to the working settings, and these would stop being kept up while the
        // row is scrolled away.
        optionRowTexts(*row, label, sizeof label, value, sizeof value, &valueColour, 0xFFFFFFFF);
        if (row->tooltip) {
            if (visible) {
                const float area[4] = {x + 25 * scale, base - 12 * scale, x + width - 290 * scale, base};
                // The area is set again on every draw because scrolling, resizing and hidden rows
                // above all move the row.
                setToolTipEx(row->tooltip, area, row->tooltip->key, nullptr, -1, kOptionsWindowId, 0, 0);
            } else {
                std::memset(row->tooltip->area, 0, sizeof row->tooltip->area);
            }
        }
        if (!visible) continue;
        if (row->help) {
            printTextRaw(x + 10 * scale, base, z + 1, scale, scale, 0, "?");
            setWindowToolTip(x + 6 * scale, base - 12 * scale, 12 * scale, 12 * scale, row->help, nullptr,
                             kOptionsWindowId);
        }
        if (row->kind == kRowHeader) {
            drawHeaderBar(row->label, x + width / 2, base - 6 * scale, z, width, scale, false, false);
            continue;
        }
        if (row->kind == kRowSubHeader) {
            drawFlatFrame(kSubHeaderColour, kSubHeaderColour, 2, 5, x, base - 11 * scale, z, width, 11 * scale,
                          scale);
            fontColor(0xFFFFFFFF, 0xFFFFFFFF);
            printText(x + 25 * scale, base, z + 1, scale, scale, label);
            continue;
        }
        drawStdButtonRest(colour, x, top, z, width - 25 * scale, 18 * scale);
        const uint32_t labelColour = state == kRowDisabled     ? kRowDisabledColour
                                     : state == kRowCustomised ? kRowCustomisedColour
                                                               : 0xFFFFFFFF;
        fontColor(labelColour, labelColour);
        printText(x + 25 * scale, base, z + 1, scale, scale, label);
        const float valueX = x + width - 290 * scale;
        fontColor(valueColour, valueColour);
        if (state == kRowDisabled || state == kRowCustomised) {
            printText(valueX, base, z + 1, scale, scale, value);
            continue;
        }
        if (row->valueKind == kValToggle || row->valueKind == kValAdjust) {
            if (value[0]) printText(valueX, base, z + 1, scale, scale, value);
            // A plain row with an adjust callback is a button on its label.
            const float boxX = row->kind == kRowPlain ? x + 25 * scale : valueX;
            // The hit box starts at the label for plain rows and at the value for the others, and
            // is 200 units wide before scaling.
            CBox box{boxX, base - 14 * scale, boxX + 200 * scale, base + 2 * scale};
            bool clicked = mouseClickHit(&box, 0);
            // A value with exactly this key gets a frame and a second hit area for the invitation
            // text. The two areas overlap, so their hits are merged into one flag and the row is
            // clicked only once per frame.
            if (std::strcmp(value, "OptionDisabledUltra") == 0) {
                drawFlatFrame(0, colour, 2, 5, valueX - 4 * scale, top, z, 200 * scale, 18 * scale, scale);
                CBox ultra{valueX + 83 * scale, base - 14 * scale, valueX + 283 * scale, base + 2 * scale};
                printText(valueX + 83 * scale, base, z + 1, 0.9f * scale, 0.9f * scale, "ClickForUltra");
                clicked = clicked || mouseClickHit(&ultra, 0);
            }
            if (clicked) optionRowClick(*row);
            continue;
        }
        if (sliderKind(row->valueKind) && row->range) {
            float min, def, max, length;
            rangeOf(*row, &min, &def, &max, &length);
            const float track = kSliderLength * length * scale;
            // A stored value outside the range pins the handle to the end of the track; the value
            // itself stays as it is until the handle is dragged.
            const float t = std::clamp(sliderPosOf(*row), 0.0f, 1.0f);
            // The row's address identifies the slider during a drag, so the row array must not
            // move between frames.
            const intptr_t id = reinterpret_cast<intptr_t>(row);
            // The slider works from -1 to 1 while the row arithmetic uses 0 to 1. A position of
            // 0.8 goes in as 0.6, and 0.6 comes back as 0.8.
            const float moved = doSlider(valueX + track / 2, base - 5 * scale, z + 1, track, scale, scale,
                                         t * 2 - 1, -1, 1, id, colour, 0, 0, nullptr);
            // Stored only while this very slider is held. Writing back on every frame would send
            // untouched values through the snapping and rounding and slowly alter them.
            if (sliderDraggedId() == id) applySlider(*row, (moved + 1) / 2);
            // Read again so that the number and its colour already follow this frame's drag.
            optionRowTexts(*row, label, sizeof label, value, sizeof value, &valueColour, 0xFFFFFFFF);
            fontColor(valueColour, valueColour);
            printText(valueX + track + 10 * scale, base, z + 1, scale, scale, value);
        }
    }
    // Puts the font back to white, so the last row's colour does not leak into whatever is printed
    // next.
    fontColor(0xFFFFFFFF, 0xFFFFFFFF);
    return n;
}

int optionRowsCountHeaders(OptionRow* rows) {
    int n = 0;
    for (OptionRow* row = rows; !optionRowEnd(*row); ++row)
        if ((row->kind == kRowHeader || row->kind == kRowSubHeader) && optionRowState(*row) != kRowHidden) ++n;
    return n;
}

// Gives the same number optionRowsDraw returns, without drawing, so the height is known
// beforehand.
int optionRowsCountVisible(OptionRow* rows) {
    int n = 0;
    for (OptionRow* row = rows; !optionRowEnd(*row); ++row)
        if (optionRowState(*row) != kRowHidden) ++n;
    return n;
}

void optionRowsBuildTooltips(OptionRow* rows) {
    for (OptionRow* row = rows; !optionRowEnd(*row); ++row) {
        if (row->tooltipBuilt) continue;
        // Set before the lookups, so a row without a tooltip message is not searched for again on
        // each call. optionRowsFreeTooltips clears it.
        row->tooltipBuilt = true;
        std::string key;
        if (row->kind == kRowCustom && row->display) {
            const char* text = row->display(row->optionId ? optionFind(row->optionId) : nullptr, row->readVar);
            const char* nl = text ? std::strchr(text, '\n') : nullptr;
            // Without a newline there is no separate label to build a key from, so the row goes
            // without a tooltip.
            if (!nl) continue;
            key.assign(text, size_t(nl - text));
        } else if (row->label) {
            key = row->label;
        }
        // The message key is derived from the label: "TeamCompleteOption" becomes
        // "TeamCompleteOptionToolTip". Renaming a label key therefore drops its tooltip unless the
        // message is renamed as well.
        key += "ToolTip";
        std::string chosen;
        MessageStore* store = localizedGetMainStore();
        auto translated = [store](const std::string& k) { return store && msHasMessage(store, k.c_str()); };
        // The ATI text is taken only if the store has it; otherwise the general one serves. With
        // neither, no tooltip is created.
        if (g_caps.ati && translated(key + "ATI")) chosen = key + "ATI";
        else if (translated(key)) chosen = key;
        if (chosen.empty()) continue;
        row->tooltip = toolTipCreate();
        // The tooltip starts with an empty area, and optionRowsDraw gives it its real place once
        // the row is visible.
        const float none[4] = {0, 0, 0, 0};
        setToolTipEx(row->tooltip, none, chosen.c_str(), nullptr, -1, kOptionsWindowId, 0, 0);
        addToolTip(row->tooltip);
    }
}

void optionRowsFreeTooltips(OptionRow* rows) {
    for (OptionRow* row = rows; !optionRowEnd(*row); ++row) {
        if (row->tooltip) {
            // Taken off the tooltip list before it is freed, so the list never holds a dangling
            // pointer.
            removeToolTip(row->tooltip);
            toolTipFree(row->tooltip);
        }
        row->tooltip = nullptr;
        // Allows optionRowsBuildTooltips to create the tooltips afresh, for instance with other
        // texts.
        row->tooltipBuilt = false;
    }
}

void optionRowsResetTooltipLayout(OptionRow* rows) {
    for (OptionRow* row = rows; !optionRowEnd(*row); ++row)
        if (row->tooltip) row->tooltip->textChanged = 1;
}

// Takes a snapshot of each row's value for optionRowsRestore. It covers only what a row reaches
// through its option or its own pointers; settings that a callback changes by itself in the
// working copy are not recorded here.
void optionRowsSave(OptionRow* rows) {
    for (OptionRow* row = rows; !optionRowEnd(*row); ++row) {
        const UserOption* o = row->optionId ? optionFind(row->optionId) : nullptr;
        switch (row->valueKind) {
            case kValToggle:
                row->saved = o ? o->value : row->readVar ? *static_cast<int*>(row->readVar) : 0;
                break;
            case kValAdjust:
                // An adjust row without an option is read through its range pointer, the same one
                // its callback receives. If set, that pointer must lead to an int.
                row->saved = o ? o->value : row->range ? *static_cast<int*>(row->range) : 0;
                break;
            case kValSliderFloat: case kValNotchFloat: case kValNotchFloat2:
                row->savedFloat = o ? o->floatValue : row->var ? *static_cast<float*>(row->var) : 0;
                break;
            case kValSliderInt: case kValNotchInt:
                row->saved = o ? (isFloatOption(o) ? int(o->floatValue) : o->value)
                             : row->var ? *static_cast<int*>(row->var) : 0;
                break;
            // Leaves the loop step before hasSaved is set, so headers and other rows without a
            // value are never written back.
            default: continue;
        }
        row->hasSaved = true;
    }
}

void optionRowsRestore(OptionRow* rows) {
    for (OptionRow* row = rows; !optionRowEnd(*row); ++row) {
        // Rows that were never saved keep their current value. The flag stays set after a restore,
        // so the same snapshot can be applied again.
        if (!row->hasSaved) continue;
        UserOption* o = row->optionId ? optionFind(row->optionId) : nullptr;
        switch (row->valueKind) {
            case kValToggle:
                if (o) optionSet(o->id, row->saved, false);
                else if (row->var) *static_cast<int*>(row->var) = row->saved;
                break;
            case kValAdjust:
                if (o) optionSet(o->id, row->saved, false);
                else if (row->range) *static_cast<int*>(row->range) = row->saved;
                break;
            case kValSliderFloat: case kValNotchFloat: case kValNotchFloat2:
                if (o) optionSetf(o->id, row->savedFloat, false);
                else if (row->var) *static_cast<float*>(row->var) = row->savedFloat;
                break;
            case kValSliderInt: case kValNotchInt:
                if (o) {
                    if (isFloatOption(o)) optionSetf(o->id, float(row->saved), false);
                    else optionSet(o->id, row->saved, false);
                } else if (row->var) {
                    *static_cast<int*>(row->var) = row->saved;
                }
                break;
            default: break;
        }
    }
}

// ---- Custom rows: display

const char* optDisplayTeamComplete(UserOption* o, void*) {
    static TextBuf b;
    static const char* const kText[] = {"OptionAlwaysAsk", "OptionEnabled", "OptionDisabled"};
    // A value outside the table shows the first text instead of reading past it; the three-way
    // rows below guard themselves the same way.
    const int v = valueOf(o, nullptr);
    return say(b, "TeamCompleteOption", kText[v >= 0 && v < 3 ? v : 0]);
}

namespace {
const char* showLabel(const UserOption* o) {
    // Several rows share one display callback, so the label has to come from the option's id. A
    // null or unlisted option gives an empty label.
    switch (o ? o->id : 0) {
        case 59: return "PlayerArchetype";
        case 60: return "PlayerSupergroup";
        case 61: return "PlayerName";
        case 62: return "PlayerHealthEndBar";
        case 79: return "PlayerRating";
        case 63: return "VillainName";
        case 64: return "VillainHealthBar";
        case 66: return "VillainReticles";
        case 65: return "PlayerReticles";
        case 67: return "AssistReticles";
        case 68: return "OwnerName";
        default: return "";
    }
}
}  // namespace

const char* optDisplayShowPlayer(UserOption* o, void*) {
    static TextBuf b;
    return say(b, showLabel(o), showText(valueOf(o, nullptr)));
}
const char* optDisplayShowVillain(UserOption* o, void*) {
    static TextBuf b;
    return say(b, showLabel(o), showText(valueOf(o, nullptr)));
}
const char* optDisplayOwnerName(UserOption* o, void*) {
    static TextBuf b;
    return say(b, "OwnerName", showText(valueOf(o, nullptr)));
}

// The mode comes from the row's variable, not from an option, because one mode stands for two
// options; optAdjustPetSay derives both from it.
const char* optDisplayPetSay(UserOption*, void* mode) {
    static TextBuf b;
    static const char* const kText[] = {"OptionDisabled", "ListenOwnedPets", "ListenTeamPets"};
    const int v = mode ? *static_cast<int*>(mode) : 0;
    return say(b, "PetSayOption", kText[v >= 0 && v < 3 ? v : 0]);
}

const char* optDisplayStacking(UserOption*, void* var) {
    static TextBuf b;
    static const char* const kText[] = {"DefaultStacking", "NoStacking", "StackNumeric"};
    const int v = var ? *static_cast<int*>(var) : 0;
    return say(b, "StackingOption", kText[v >= 0 && v < 3 ? v : 0]);
}

const char* optDisplayMousePitch(UserOption* o, void*) {
    static TextBuf b;
    static const char* const kText[] = {"MousePitchFree", "MousePitchSpring", "MousePitchFixed"};
    const int v = valueOf(o, nullptr);
    return say(b, "MousePitchOption", kText[v >= 0 && v < 3 ? v : 0]);
}

namespace {
// The render scale of one axis snapped to a power-of-two size near it, then to a simple fraction.
float snapRenderScale(float s, int screen) {
    // With no known screen size there is nothing to divide by, so the scale is left alone.
    if (screen <= 0) return s;
    const float want = s * float(screen);
    // Tries the powers of two from the largest down and accepts one within 2% of the wanted size.
    // On a 1280 pixel axis a scale of 0.79 wants 1011 pixels, close enough to 1024, so it becomes
    // 0.8.
    for (int n = 1024; n >= 1; n /= 2) {
        if (std::fabs(float(n) - want) <= 0.02f * float(n)) {
            s = float(n) / float(screen);
            break;
        }
    }
    // Then snaps to halves, thirds or quarters within 0.02: 0.51 becomes 0.5, while 0.8 is too far
    // from 3/4 and stays.
    for (int i = 2; i <= 4; ++i)
        for (int j = 1; j < i; ++j)
            if (std::fabs(s - float(j) / float(i)) <= 0.02f) return float(j) / float(i);
    return s;
}
}  // namespace

// Not only a display: each call snaps the scale, writes it to the working settings and switches
// scaled rendering on or off.
const char* optDisplay3DResolution(UserOption*, void*) {
    static TextBuf b;
    GfxSettings& w = W();
    float& s = g_work.renderScale;
    // The last hundredth of the track counts as full size, so scaling can be switched off without
    // hitting 1.0 exactly.
    if (s >= 0.99f) {
        w.useRenderScale = 0;
        s = 1.0f;
    } else {
        w.useRenderScale = 1;
    }
    const float sx = snapRenderScale(s, g_work.screenWidth);
    const float sy = snapRenderScale(s, g_work.screenHeight);
    w.renderScaleX = sx;
    w.renderScaleY = sy;
    // The snapped horizontal scale goes back into the slider's variable, so the handle jumps to
    // the snapped place. The vertical scale is snapped on its own and may differ slightly.
    s = sx;
    char value[48];
    std::snprintf(value, sizeof value, "%dx%d", int(sx * float(g_work.screenWidth)),
                  int(sy * float(g_work.screenHeight)));
    return say(b, "Option3DResolution", value);
}

const char* optDisplayRefreshRate(UserOption*, void*) {
    static TextBuf b;
    // The value half is empty but the newline is still there, so the tooltip builder can find the
    // label.
    return say(b, "OptionRefreshRate", "");
}

const char* optDisplayQuality(UserOption*, void*) {
    static TextBuf b;
    const float q = W().graphicsQuality;
    // The limits lie just above the quarter steps, so 0.25 or 0.5 falls in its own band despite
    // float error.
    const char* t = q < 0.01f ? "OptionUgly" : q < 0.26f ? "OptionRecommendedLowEnd" : q < 0.51f ? "OptionRecommended"
                    : q < 0.76f ? "OptionSlow" : "OptionUltra";
    // In the simple view the whole preset is applied each time the text is read, so the single
    // settings always follow the slider. In the advanced view they are left as the player set
    // them.
    if (!advanced()) optionsApplyQualityPreset(q);
    return say(b, "OptionSlowOrUgly", t);
}

const char* optDisplayAntialiasing(UserOption*, void*) {
    static TextBuf b;
    GfxSettings& w = W();
    // With fewer than two samples available the setting is forced to 1, whatever was stored.
    if (g_caps.maxSamples < 2) {
        w.antiAliasing = 1;
        return say(b, "Antialiasing", "DisabledOptionDisplay");
    }
    const int index = g_work.aaIndex;
    // The slider holds an index, not a sample count: 1 is off, 2 is 2x, and 3 gives 1 << 2, shown
    // as 4x. optionsSetupAntialiasing makes the reverse conversion.
    if (index > 1) {
        w.antiAliasing = 1 << (index - 1);
        char value[16];
        std::snprintf(value, sizeof value, "%dx", w.antiAliasing);
        return say(b, "Antialiasing", value);
    }
    w.antiAliasing = 1;
    return say(b, "Antialiasing", "AntialiasingOff");
}

namespace {
// Works for a table of any length; the level is clamped to the ends, so a stored value out of
// range cannot read past the table.
const char* level5(int v, const char* const* names, int count) { return names[std::clamp(v, 0, count - 1)]; }
}  // namespace

const char* optDisplayCubemap(UserOption*, void*) {
    static TextBuf b;
    static const char* const k[] = {"OptionDisabled", "CubemapMode_LowQuality", "CubemapMode_MediumQuality",
                                    "CubemapMode_HighQuality", "CubemapMode_UltraQuality"};
    return say(b, "OptionCubemapMode", level5(W().cubemapMode, k, 5));
}

const char* optDisplayWater(UserOption*, void*) {
    static TextBuf b;
    static const char* const k[] = {"WaterEffectsOff", "WaterEffectsLow", "WaterEffectsMedium", "WaterEffectsHigh",
                                    "WaterEffectsUltra"};
    if (!g_caps.waterLevel) return say(b, "WaterEffects", "DisabledOptionDisplay");
    return say(b, "WaterEffects", level5(W().useWater, k, 5));
}

namespace {
constexpr float kAmbientScale[8] = {0, 0.125f, 0.25f, 0.4f, 0.55f, 0.7f, 0.85f, 1.0f};
// One row per preset: strength, resolution, blur. Preset 3 gives strength 2, resolution 1 and blur
// 3.
constexpr int kAmbientValues[8][3] = {{0, 1, 3}, {1, 0, 1}, {1, 1, 3}, {2, 1, 3},
                                      {2, 2, 6}, {3, 2, 6}, {3, 3, 6}, {4, 2, 6}};
}  // namespace

void optionsAmbientPreset(GfxSettings* s, int preset) {
    // Values set by hand are kept only while the advanced view and the ambient details are both
    // switched on.
    if (s->showAdvanced && s->ambientShowAdvanced) return;
    preset = std::clamp(preset, 0, 7);
    s->ambientShowAdvanced = 0;
    s->ambientOptionScale = kAmbientScale[preset];
    s->ambientStrength = kAmbientValues[preset][0];
    s->ambientResolution = kAmbientValues[preset][1];
    s->ambientBlur = kAmbientValues[preset][2];
}

// Modes 0 and 1 are left alone, as are shadow details set by hand in the advanced view. For the
// rest, the mode alone decides shader, size and distance.
void optionsShadowPreset(GfxSettings* s) {
    if (s->shadowMode < 2 || (s->showAdvanced && s->shadowMapShowAdvanced)) return;
    s->shadowMapShowAdvanced = 0;
    switch (s->shadowMode) {
        case 3: case 4:
            s->shadowMapShader = 3;
            s->shadowMapSize = 1;
            // Modes 3 and 4 differ only in the distance.
            s->shadowMapDistance = s->shadowMode == 3 ? 1 : 2;
            break;
        case 5:
            s->shadowMapShader = 3;
            s->shadowMapSize = 2;
            s->shadowMapDistance = 2;
            break;
        default:
            s->shadowMapShader = 1;
            s->shadowMapSize = 1;
            s->shadowMapDistance = 1;
            break;
    }
}

namespace {
void shadowPreset() {
    GfxSettings& w = W();
    // Cleared here as well, because optionsShadowPreset returns early for modes below 2 and would
    // leave the flag standing in the simple view.
    if (!w.showAdvanced) w.shadowMapShowAdvanced = 0;
    optionsShadowPreset(&w);
}
void ambientPreset(int preset) {
    GfxSettings& w = W();
    if (!w.showAdvanced) w.ambientShowAdvanced = 0;
    optionsAmbientPreset(&w, preset);
}
}  // namespace

const char* optDisplayShadowMode(UserOption*, void*) {
    static TextBuf b;
    static const char* const k[] = {"OptionDisabled", "ShadowMode_Lowest", "ShadowMode_Low",
                                    "ShadowMode_Medium", "ShadowMode_High", "ShadowMode_Highest"};
    // Reading the text also brings the shadow details in line with the mode, so a change of mode
    // takes effect the next time the row is read.
    shadowPreset();
    return say(b, "OptionShadowMode", level5(W().shadowMode, k, 6));
}

const char* optDisplayShadowShader(UserOption*, void*) {
    static TextBuf b;
    const int v = W().shadowMapShader;
    return say(b, "OptionShadowMapShader", v == 3   ? "ShadowMapShader_HighQuality"
                                           : v == 2 ? "ShadowMapShader_Medium"
                                                    : "ShadowMapShader_Fast");
}

const char* optDisplayShadowSize(UserOption*, void*) {
    static TextBuf b;
    static const char* const k[] = {"OptionShadowMapSize_Small", "OptionShadowMapSize_Medium",
                                    "OptionShadowMapSize_Large"};
    int& v = W().shadowMapSize;
    // Lowers the stored size itself, not just the text. A limit of 2048 turns 2 into 1, and
    // anything under 2048 ends at 0.
    if (v > 0 && g_caps.maxRenderTarget < 2048) v = 0;
    if (v > 1 && g_caps.maxRenderTarget < 4096) v = 1;
    return say(b, "OptionShadowMapSize", level5(v, k, 3));
}

const char* optDisplayShadowDistance(UserOption*, void*) {
    static TextBuf b;
    static const char* const k[] = {"OptionShadowMapDistance_Close", "OptionShadowMapDistance_Middle",
                                    "OptionShadowMapDistance_Far"};
    return say(b, "OptionShadowMapDistance", level5(W().shadowMapDistance, k, 3));
}

namespace {
// Must hold the same numbers as kAmbientScale: the notch found here picks the preset, which writes
// its own scale back. If the tables drifted apart, the level could change from one read to the
// next.
constexpr float kAmbientNotches[8] = {0, 0.125f, 0.25f, 0.4f, 0.55f, 0.7f, 0.85f, 1};
}

const char* optDisplayAmbient(UserOption*, void*) {
    static TextBuf b;
    static const char* const k[] = {"AmbientOptionDisable", "AmbientOptionHighPerformance",
                                    "AmbientOptionPerformance", "AmbientOptionBalanced", "AmbientOptionQuality",
                                    "AmbientOptionHighQuality", "AmbientOptionSuperHighQuality",
                                    "AmbientOptionUltra"};
    // The first notch not below the value wins, with 0.01 to spare for float error: 0.25 is under
    // 0.26 and gives preset 2. Anything past the seventh notch is preset 7.
    const float v = W().ambientOptionScale;
    int preset = 7;
    for (int n = 0; n < 7; ++n)
        if (v < kAmbientNotches[n] + 0.01f) {
            preset = n;
            break;
        }
    ambientPreset(preset);
    return say(b, "AmbientOption", k[preset]);
}

const char* optDisplayAmbientStrength(UserOption*, void*) {
    static TextBuf b;
    static const char* const k[] = {"AmbientStrengthOff", "AmbientStrengthLow", "AmbientStrengthMedium",
                                    "AmbientStrengthHigh", "AmbientStrengthUltra"};
    if (!g_caps.ambient) return say(b, "AmbientStrength", "DisabledOptionDisplay");
    return say(b, "AmbientStrength", level5(W().ambientStrength, k, 5));
}

const char* optDisplayAmbientResolution(UserOption*, void*) {
    static TextBuf b;
    static const char* const k[] = {"AmbientOptionHighPerformance", "AmbientOptionPerformance",
                                    "AmbientOptionQuality", "AmbientOptionHighQuality",
                                    "AmbientOptionSuperHighQuality"};
    if (!g_caps.ambient) return say(b, "AmbientResolution", "DisabledOptionDisplay");
    return say(b, "AmbientResolution", level5(W().ambientResolution, k, 5));
}

const char* optDisplayAmbientBlur(UserOption*, void*) {
    static TextBuf b;
    static const char* const k[] = {"AmbientNoBlur", "AmbientFastBlur", "AmbientGaussian", "AmbientBilateral",
                                    "AmbientGaussianDepth", "AmbientBilateralDepth", "AmbientTrilateral"};
    if (!g_caps.ambient) return say(b, "AmbientBlur", "DisabledOptionDisplay");
    return say(b, "AmbientBlur", level5(W().ambientBlur, k, 7));
}

const char* optDisplayPhysics(UserOption*, void*) {
    static TextBuf b;
    static const char* const k[] = {"PhysicsQualityNone", "PhysicsQualityLow", "PhysicsQualityMedium",
                                    "PhysicsQualityHigh"};
    const int v = W().physicsQuality;
    // The top level has two texts, depending on whether the hardware physics setting is on.
    if (v >= 4) return say(b, "PhysicsQuality", W().ageiaOn ? "PhysicsQualityVeryHigh" : "PhysicsQualityVeryHighNoPPU");
    return say(b, "PhysicsQuality", level5(v, k, 4));
}

namespace {
const char* textureKey(TextBuf& b, const char* label, const char* key, bool notRecommended) {
    // Shared by both texture rows, which does no harm because say() copies it into the caller's
    // buffer before returning.
    static char value[64];
    std::snprintf(value, sizeof value, "%s%s", key, notRecommended ? "NotRecommended" : "");
    return say(b, label, value);
}
}  // namespace

const char* optDisplayTexture(UserOption*, void*) {
    static TextBuf b;
    static const char* const k[] = {"TextureQualityVeryHigh", "TextureQualityHigh", "TextureQualityMedium",
                                    "TextureQualityLow", "TextureQualityVeryLow"};
    // The levels start at -1, hence the + 1 at the table: -1 is the very high quality and 3 the
    // very low one.
    const int v = std::clamp(W().mipLevel, -1, 3);
    // The two best levels are marked as not recommended up to 768 MB of video memory, and the next
    // one up to 512 MB.
    const bool notRec = (v <= 0 && g_caps.videoMemoryMb <= 768) || (v == 1 && g_caps.videoMemoryMb <= 512);
    return textureKey(b, "TextureQuality", k[v + 1], notRec);
}

const char* optDisplayCharTexture(UserOption*, void*) {
    static TextBuf b;
    static const char* const k[] = {"TextureQualityVeryHigh", "TextureQualityHigh", "TextureQualityMedium",
                                    "TextureQualityLow", "TextureQualityVeryLow"};
    const int v = std::clamp(W().characterMipLevel, 0, 4);
    return textureKey(b, "CharacterTextureQuality", k[v], v <= 1 && g_caps.videoMemoryMb <= 512);
}

const char* optDisplayVbo(UserOption*, void*) {
    static TextBuf b;
    // Shows the effective state: a stored "on" reads as disabled when the hardware lacks the
    // buffers, and the setting is not changed.
    return say(b, "OptionUseGeometryBuffers",
               W().enableVBOs && g_caps.geometryBuffers ? "OptionEnabled" : "OptionDisabled");
}

const char* optDisplayAniso(UserOption*, void*) {
    static TextBuf b;
    const int v = W().texAniso;
    if (v <= 1) return say(b, "TextureAniso", "TextureAnisoOff");
    char value[16];
    std::snprintf(value, sizeof value, "%dx", v);
    return say(b, "TextureAniso", value);
}

const char* optDisplayLodBias(UserOption*, void*) {
    static TextBuf b;
    const GfxSettings& w = W();
    // From 2x anisotropy on, the two sharper settings carry a note that they do not go with it.
    // The smooth one needs none; it is what optAdjustAniso selects.
    const bool aniso = w.texAniso >= 2;
    if (w.texLodBias == 2) return say(b, "TextureLODBias", "TextureLODBiasSmooth");
    if (w.texLodBias == 1)
        return say(b, "TextureLODBias", aniso ? "TextureLODBiasMediumNotWithAniso" : "TextureLODBiasMedium");
    return say(b, "TextureLODBias", aniso ? "TextureLODBiasCrispNotWithAniso" : "TextureLODBiasCrisp");
}

const char* optDisplayShader(UserOption*, void*) {
    static TextBuf b;
    // The same test disables the row in optStateShader; change both together.
    if (gfxShaderDetailNextUseful(4) == 4) return say(b, "ShaderQuality", "DisabledOptionDisplay");
    const int v = W().shaderDetail;
    const char* t = v == 0 ? "ShaderQuality0" : v == 1 ? "ShaderQuality1" : (v == 2 || v == 3) ? "ShaderQuality2"
                    : v == 4 ? "ShaderQuality4" : v == 5 ? "ShaderQuality5" : "BadShaderQuality";
    return say(b, "ShaderQuality", t);
}

const char* optDisplayDof(UserOption*, void*) {
    static TextBuf b;
    if (!g_caps.dof) return say(b, "DOFEffects", "DisabledOptionDisplay");
    return say(b, "DOFEffects", W().useDOF ? "OptionEnabled" : "OptionDisabled");
}

const char* optDisplayBloom(UserOption*, void*) {
    static TextBuf b;
    if (!g_caps.bloom) return say(b, "BloomEffects", "DisabledOptionDisplay");
    const int v = W().useBloom;
    return say(b, "BloomEffects", v == 0 ? "BloomEffectsOff" : v == 1 ? "BloomEffectsRegular" : "BloomEffectsHeavy");
}

const char* optDisplayDesaturate(UserOption*, void*) {
    static TextBuf b;
    if (!g_caps.desaturate) return say(b, "DesaturateEffects", "DisabledOptionDisplay");
    return say(b, "DesaturateEffects", W().useDesaturate ? "OptionEnabled" : "OptionDisabled");
}

// ---- Custom rows: adjust (each writes its value directly, unsent)

void optAdjustTeamComplete(UserOption* o, void*) { store(o, nullptr, (valueOf(o, nullptr) + 1) % 3); }

void optAdjustShowPlayer(UserOption* o, void*) {
    const int v = valueOf(o, nullptr);
    int next;
    // A click walks 0, 1, 2, 4, 6 and back to 0. The combinations 3, 5 and 7 are not part of the
    // cycle: 3 and 5 join it at 2, and 7 goes to 0.
    switch (v) {
        case 1: next = 2; break;
        case 2: next = 4; break;
        case 4: next = 6; break;
        case 3: case 5: next = 2; break;
        case 6: case 7: next = 0; break;
        default: next = 1; break;
    }
    store(o, nullptr, next);
}

void optAdjustShowVillain(UserOption* o, void*) {
    const int v = valueOf(o, nullptr);
    int next;
    // Looks only at the bits 2 and 4 and walks 0, 2, 4, 6 and back to 0. A set bit 1 is dropped by
    // the first click.
    if (v & 2) next = (v & 4) ? 0 : 4;
    else next = (v & 4) ? 6 : 2;
    store(o, nullptr, next);
}

// Flips only the "always" bit. Other bits survive, so 2 becomes 3 and shows as ShowAlways.
void optAdjustOwnerName(UserOption* o, void*) { store(o, nullptr, valueOf(o, nullptr) ^ 1); }

void optAdjustPetSay(UserOption*, void* mode) {
    if (!mode) return;
    int& m = *static_cast<int*>(mode);
    m = m >= 2 ? 0 : m + 1;
    // The three modes map onto two options: 0 turns pet speech off, 1 sets neither option, 2 adds
    // the team's pets.
    optionSet(kOptionIdChatDisablePetSay, m == 0 ? 1 : 0, false);
    optionSet(kOptionIdChatEnablePetTeamSay, m == 2 ? 1 : 0, false);
}

void optAdjustStacking(UserOption*, void* choice) {
    if (!choice) return;
    int& c = *static_cast<int*>(choice);
    c = c >= 2 ? 0 : c + 1;
}

void optAdjustMousePitch(UserOption* o, void*) { store(o, nullptr, valueOf(o, nullptr) >= 2 ? 0 : valueOf(o, nullptr) + 1); }

void optAdjustAmbientStrength(UserOption*, void*) {
    int& v = W().ambientStrength;
    v = v + 1;
    // Wraps after 4, and without ambient support falls straight back to 0, so the effect cannot be
    // switched on.
    if (v > 4 || (!g_caps.ambient && v > 0)) v = 0;
}
void optAdjustAmbientResolution(UserOption*, void*) {
    int& v = W().ambientResolution;
    v = v + 1 > 4 ? 0 : v + 1;
}
void optAdjustAmbientBlur(UserOption*, void*) {
    int& v = W().ambientBlur;
    v = v + 1 > 6 ? 0 : v + 1;
}
void optAdjustPhysics(UserOption*, void*) {
    int& v = W().physicsQuality;
    v = v + 1 > 4 ? 0 : v + 1;
}
void optAdjustTexture(UserOption*, void*) {
    int& v = W().mipLevel;
    // Counts down because a lower level means a finer texture: each click raises the quality, and
    // after -1 it starts again at the coarsest level, 3.
    v = v - 1 < -1 ? 3 : v - 1;
}
void optAdjustCharTexture(UserOption*, void*) {
    int& v = W().characterMipLevel;
    v = v - 1 < 0 ? 4 : v - 1;
}
void optAdjustVbo(UserOption*, void*) {
    int& v = W().enableVBOs;
    // Any value other than 1 counts as off and turns on if supported. Without support the result
    // is always 0.
    v = (v != 1 && g_caps.geometryBuffers) ? 1 : 0;
}

void optAdjustAniso(UserOption*, void*) {
    GfxSettings& w = W();
    const int before = w.texAniso;
    // Doubles up to the hardware limit and then returns to 1. With a limit of 16 the steps are 1,
    // 2, 4, 8, 16, 1. The max() lets a stored 0 start at 2 instead of staying at 0.
    if (w.texAniso < g_caps.maxAnisotropy) w.texAniso = std::max(w.texAniso, 1) * 2;
    else w.texAniso = 1;
    if (w.texAniso > 1) {
        // Remembered only on the step from off to on. On later steps the bias is already the
        // forced 2, and saving that would lose the player's own choice.
        if (before <= 1) g_work.rememberedLodBias = w.texLodBias;
        w.texLodBias = 2;
    } else if (before > 1) {
        w.texLodBias = g_work.rememberedLodBias;
    }
}

void optAdjustLodBias(UserOption*, void*) {
    int& v = W().texLodBias;
    v = v - 1 < 0 ? 2 : v - 1;
}

void optAdjustShader(UserOption*, void*) { W().shaderDetail = gfxShaderDetailNext(W().shaderDetail, nullptr); }

void optAdjustDof(UserOption*, void*) { W().useDOF = g_caps.dof ? !W().useDOF : 0; }
void optAdjustBloom(UserOption*, void*) {
    int& v = W().useBloom;
    v = g_caps.bloom ? (v >= 2 ? 0 : v + 1) : 0;
}
void optAdjustDesaturate(UserOption*, void*) { W().useDesaturate = g_caps.desaturate ? !W().useDesaturate : 0; }

void optAdjustJoystick(UserOption* o, void*) {
    if (!o) return;
    // The new value must be stored before the input code is told of the change, so that it finds
    // the new setting.
    optionSetValue(o, !o->value, true);
    inpJoystickOptionChanged();
}

void optAdjustResetWindows(UserOption*, void*) {
    // The reset comes first; everything read afterwards is the status window's default look,
    // copied into the dialog's own fields so that its sliders match.
    windowResetDefaults();
    const uint32_t c = windowGetColor(kWdwStatus);
    // Red, green and blue sit in the top three bytes, so the shifts are 24, 16 and 8. A byte of
    // 0x80 becomes about 0.502.
    for (int i = 0; i < 3; ++i) g_work.windowColour[i] = float((c >> (24 - 8 * i)) & 0xFF) / 255.0f;
    g_work.windowColour[3] = 1.0f;
    std::memcpy(g_work.windowColourPrev, g_work.windowColour, sizeof g_work.windowColour);
    // scale starts at 1, so the slider still gets a usable value if the window's dimensions cannot
    // be read.
    float x, y, z, w, h, scale = 1;
    uint32_t colour, back = 0xFF;
    if (windowGetDims(kWdwStatus, &x, &y, &z, &w, &h, &scale, &colour, &back))
        g_work.windowColour[3] = float(back & 0xFF) / 255.0f;
    g_work.windowScale = scale;
    // The largest window scale grows with the screen width: 1 at 800 pixels, about 1.54 at 1280
    // and about 2.26 at 1920.
    g_work.windowScaleMax = 1 + float(g_work.screenWidth - 800) * 0.0011217949f;
}

// ---- States

int optStateAdvanced() { return advanced() ? kRowNormal : kRowHidden; }
int optStateHidden() { return kRowHidden; }

// Shown only in full screen and only once optionRowsSetRefreshListShown has allowed it.
int optStateRefreshRate() { return W().fullScreen && g_refreshListShown ? kRowNormal : kRowHidden; }

// In the advanced view the single settings rule, so the overall slider reads as customised and no
// longer takes input.
int optStateQuality() { return advanced() ? kRowCustomised : kRowNormal; }

int optStateAntialiasing() { return g_caps.maxSamples < 2 ? kRowDisabled : kRowNormal; }

namespace {
// The simple view hides the row even when the hardware lacks the feature; "disabled" appears only
// in the advanced view.
int adv(bool supported) { return !advanced() ? kRowHidden : supported ? kRowNormal : kRowDisabled; }
}  // namespace

int optStateCubemap() { return adv(g_caps.cubemaps); }
int optStateWater() { return adv(g_caps.waterLevel > 0); }
int optStateShadowMode() {
    if (!advanced()) return kRowHidden;
    if (g_caps.shadowModesLocked) return kRowDisabled;
    return W().shadowMapShowAdvanced ? kRowCustomised : kRowNormal;
}
int optStateShadowDetail() {
    if (!advanced() || !W().shadowMapShowAdvanced) return kRowHidden;
    // Modes below 2 do not use the shadow map settings, as in optionsShadowPreset, so their rows
    // are greyed out.
    return W().shadowMode >= 2 && g_caps.shadowMaps ? kRowNormal : kRowDisabled;
}
int optStateAmbient() {
    if (!advanced()) return kRowHidden;
    if (!g_caps.ambient) return kRowDisabled;
    return W().ambientShowAdvanced ? kRowCustomised : kRowNormal;
}
int optStateAmbientDetail() {
    if (!advanced() || !W().ambientShowAdvanced) return kRowHidden;
    return g_caps.ambient ? kRowNormal : kRowDisabled;
}
int optStateAmbientSub() {
    // With the strength at 0 the dependent rows have no effect and are disabled. Hidden and
    // unsupported states pass through unchanged.
    const int s = optStateAmbientDetail();
    return s == kRowNormal && W().ambientStrength == 0 ? kRowDisabled : s;
}
int optStateVbo() { return adv(g_caps.geometryBuffers); }
int optStateAniso() { return adv(g_caps.anisotropy && g_caps.maxAnisotropy > 1); }
int optStateShader() {
    if (!advanced()) return kRowHidden;
    const int step = gfxQualityPresetIndex(W().graphicsQuality);
    // Quality steps 3 and 4 lock the shader row even in the advanced view, as does having no other
    // useful level to change to.
    if (step == 3 || step == 4 || gfxShaderDetailNextUseful(4) == 4) return kRowDisabled;
    return kRowNormal;
}
int optStateDof() { return adv(g_caps.dof); }
int optStateBloom() { return adv(g_caps.bloom); }
int optStateDesaturate() { return adv(g_caps.desaturate); }
int optStateAgeia() { return adv(g_caps.physicsHardware); }
int optStateShowShadowAdvanced() { return adv(g_caps.shadowMaps && W().shadowMode >= 2); }
int optStateShowAmbientAdvanced() { return adv(g_caps.ambient); }
int optStateBloomAmount() { return adv(g_caps.bloom && W().useBloom != 0); }
// The sound and keyboard light rows do not depend on the advanced view; without support they are
// greyed out, not hidden.
int optState3DSound() { return g_caps.oldOsSoundCheck || !g_caps.sound3D ? kRowDisabled : kRowNormal; }
int optStateHardwareLights() { return g_caps.keyboardLights ? kRowNormal : kRowDisabled; }
// optionCapsFromRenderer does not fill this flag; it has to be set through optionCaps() or
// optionCapsInject.
int optStateMastermind() { return g_caps.mastermind ? kRowNormal : kRowHidden; }

// ---- Set-up and presets

void optionsSetupAntialiasing() {
    const int m = std::max(g_caps.maxSamples, 1);
    // Counts the notches: one for off and one per doubling. With 4 samples n stops at 3, for off,
    // 2x and 4x.
    int n = 1;
    while ((1 << n) <= m) ++n;  // log2(m) + 1
    // At most six notches, so 32x is the highest choice.
    n = std::min(n, 6);
    OptionNotchRange& r = g_work.aaRange;
    r = OptionNotchRange{1, 1, float(n), kNotchLengthFactor, n, {}};
    // The notch values are the plain indices 1 to n, which optDisplayAntialiasing turns back into
    // sample counts.
    for (int i = 0; i < n; ++i) r.values[i] = float(i + 1);
    const int aa = W().antiAliasing;
    int index = 1;
    // Finds the index for the stored sample count: 4 gives 3, and 1 << (3 - 1) is 4 again. A count
    // between two powers goes down to the lower one, so 6 also gives 3.
    if (aa >= 2) {
        index = 1;
        while ((1 << index) <= aa) ++index;
    }
    g_work.aaIndex = index;
}

void optionsApplyQualityPreset(float quality) {
    gfxSettingsForQuality(&W(), quality);
    // Written last, so the slider's exact value stands whatever the preset call put into the
    // settings.
    W().graphicsQuality = quality;
}

void optionRowsResetForTests() {
    g_caps = OptionCaps{};
    g_work = OptionsWorking{};
    // Set apart from the defaults above, so a test starts at full render size.
    g_work.renderScale = 1;
    g_refreshListShown = false;
    g_capsInjected = false;
}
