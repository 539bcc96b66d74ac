// How the HUD reads the zone scripts' widgets.
#include "hud/scriptwidgets.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "app/cmdgamevars.h"
#include "core/language/msgformat.h"
#include "font/smfutil.h"
#include "protocol/gamecmdservices.h"
#include "system/timing.h"
#include "widgets/uitooltip.h"

namespace {

// Leading blanks skipped, then a C-locale number; 0 when there is none.
template <typename T>
T parseNumber(const char* text, int base = 10) {
    while (*text == ' ' || *text == '\t') ++text;
    // std::from_chars does not accept a 0x prefix, and without this it would stop after the 0 and
    // give 0.
    if (base == 16 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
    // Starts at zero because from_chars leaves it untouched when no number is found or an integer
    // does not fit. Text after the number is ignored, so "12abc" gives 12.
    T out{};
    const char* end = text + std::strlen(text);
    if constexpr (std::is_floating_point_v<T>) std::from_chars(text, end, out);
    else std::from_chars(text, end, out, base);
    return out;
}

}  // namespace

// Never returns null: a missing widget, an index out of range or an empty parameter gives "", so
// callers can read the first character and numbers come out as 0.
const char* scriptWidgetString(const ScriptUiWidget* w, int index) {
    return w && index >= 0 && index < w->paramCount && w->params[index] ? w->params[index] : "";
}

int scriptWidgetInt(const ScriptUiWidget* w, int index) {
    const char* s = scriptWidgetString(w, index);
    // "%i" of a negative number too.
    return s[0] == '-' ? -parseNumber<int>(s + 1) : parseNumber<int>(s);
}

double scriptWidgetDouble(const ScriptUiWidget* w, int index) { return parseNumber<double>(scriptWidgetString(w, index)); }

uint32_t scriptWidgetColour(const ScriptUiWidget* w, int index) {
    return parseNumber<uint32_t>(scriptWidgetString(w, index), 16);
}

// The value is clamped before the fraction is taken, so the fraction stays between 0 and 1: a
// value of 250 in a range of 0 to 200 becomes 200 and a full bar. Differences are taken in 64 bits
// so that far-apart ends cannot overflow.
ScriptMeter scriptMeterRead(const ScriptUiWidget* w) {
    ScriptMeter m{};
    m.minimum = scriptWidgetInt(w, 3);
    m.maximum = scriptWidgetInt(w, 4);
    // A range given upside down is read as its ends; a value outside it is clamped.
    m.value = std::clamp(scriptWidgetInt(w, 0), std::min(m.minimum, m.maximum), std::max(m.minimum, m.maximum));
    m.showRange = scriptWidgetInt(w, 2) != 0;
    m.fill = scriptWidgetColour(w, 5);
    m.second = scriptWidgetColour(w, 6);
    // A missing or unreadable colour also reads as 0; the second colour is then dropped along with
    // it.
    if (!m.fill) {
        m.fill = kScriptMeterDefaultFill;
        m.second = 0;
    }
    // An empty range is an empty bar, not a division by zero.
    m.fraction = m.maximum > m.minimum ? float(int64_t(m.value) - m.minimum) / float(int64_t(m.maximum) - m.minimum) : 0;
    return m;
}

std::string scriptUiFormatDuration(int64_t seconds, bool showHours) {
    // Negative times show as zero. 3725 seconds gives 1:02:05, and 125 gives 02:05, or 0:02:05
    // with showHours.
    seconds = std::clamp<int64_t>(seconds, 0, kScriptDurationMax);
    char out[32];
    const int h = int(seconds / 3600), m = int(seconds / 60 % 60), s = int(seconds % 60);
    if (h > 0) std::snprintf(out, sizeof out, "%i:%02i:%02i", h, m, s);
    else std::snprintf(out, sizeof out, "%s%02i:%02i", showHours ? "0:" : "", m, s);
    return out;
}

std::string scriptUiFillTemplate(const char* tmpl, int minimum, int maximum, int value) {
    std::string out;
    if (!tmpl) return out;
    static const struct {
        const char* tag;
        int which;
    } kTags[] = {{"{MAX}", 1}, {"{MIN}", 0}, {"{VAL}", 2}};
    // A single pass: inserted numbers are not searched for tags again. Every tag is 5 characters
    // long, which the comparison and the skip rely on, so a tag of another length needs both
    // changed.
    for (const char* c = tmpl; *c;) {
        bool replaced = false;
        for (const auto& t : kTags) {
            if (std::strncmp(c, t.tag, 5) != 0) continue;
            out += std::to_string(t.which == 0 ? minimum : t.which == 1 ? maximum : value);
            c += 5;
            replaced = true;
            break;
        }
        if (!replaced) out += *c++;
    }
    return out;
}

int64_t scriptUiTimerRemaining(const ScriptUiWidget* w) {
    // Without a parameter the end is 0. Once the end has passed the result is negative, which
    // scriptUiFormatDuration shows as zero.
    const int64_t end = int64_t(std::strtoul(scriptWidgetString(w, 0), nullptr, 10));
    return end - int64_t(timerServerSecondsSince2000());
}

void scriptUiSetTooltip(const char* text, ScriptUiWidget* w, float x, float y, float width, float height) {
    if (!w || !text || !text[0]) return;
    // The tooltip is created once per widget and then updated in place; the callback set in
    // scriptWidgetsInstall frees it.
    auto* tip = static_cast<ToolTip*>(w->tooltip);
    if (!tip) {
        tip = toolTipCreate();
        w->tooltip = tip;
    }
    const float area[4] = {x, y, x + width, y + height};
    // The script's text is shown as text: tooltips are laid out as markup.
    const std::string shown = smfEscapeForDisplay(localizedPrintf(text));
    setToolTipEx(tip, area, shown.c_str(), nullptr, kToolTipGameMenu, 0, 0, kToolTipVerbatim);
    addToolTip(tip);
}

std::string serverKeyMarkup(const char* key) {
    if (!key) return {};
    const char* text = localizedPrintf(key);
    // A key without a translation is shown literally, so it is escaped; translated text is
    // returned as it is, so its markup takes effect.
    if (!text || std::strcmp(text, key) == 0) return smfEscapeForDisplay(key);
    return text;
}

bool scriptUiExpanded() { return g_gameVars.scriptWindow != 0; }

void scriptWidgetsInstall() {
    // Copies the current table and changes one entry, so services set by others are kept.
    GameCmdServices g = commGameCmdServices();
    g.tooltipFree = [](void* tip) {
        auto* t = static_cast<ToolTip*>(tip);
        // Taken out of the tooltip list before it is freed, so the list keeps no pointer to freed
        // memory.
        removeToolTip(t);
        toolTipFree(t);
    };
    commSetGameCmdServices(g);
}
