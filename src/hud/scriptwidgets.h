// The zone scripts' widgets as the HUD reads them: the strings of each widget type, durations,
// tooltip templates and the widget tooltip. The lists themselves are the protocol's (filled by
// the script-UI commands); the compass or the zone event window draws them. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/scriptui.h"

enum ScriptWidgetType {
    kScriptWidgetMeter = 1,
    kScriptWidgetTimer = 2,
    kScriptWidgetCollection = 3,
    kScriptWidgetMissionLink = 4,
    kScriptWidgetTextList = 5,
    kScriptWidgetDistance = 6,
    kScriptWidgetProgressBar = 7,
    kScriptWidgetText = 8,
    kScriptWidgetZoneText = 10,
    kScriptWidgetStatBar = 11,
};

inline constexpr uint32_t kScriptMeterDefaultFill = 0x2255ffffu;
inline constexpr int kScriptDurationMax = 359999;  // 99:59:59

// The widget's string i, "" when it has fewer.
const char* scriptWidgetString(const ScriptUiWidget* w, int index);
int scriptWidgetInt(const ScriptUiWidget* w, int index);
double scriptWidgetDouble(const ScriptUiWidget* w, int index);
// A hexadecimal RGBA string; 0 when it is not one.
uint32_t scriptWidgetColour(const ScriptUiWidget* w, int index);

struct ScriptMeter {
    int value, minimum, maximum;  // value clamped to minimum..maximum
    bool showRange;
    uint32_t fill, second;        // second 0: the rest darkened
    float fraction;               // 0..1; 0 when the range is empty
};
ScriptMeter scriptMeterRead(const ScriptUiWidget* w);

// Seconds as "1:05:09", "05:09" or with the flag "0:05:09"; negatives as 0, at most 99:59:59.
std::string scriptUiFormatDuration(int64_t seconds, bool showHours);
// "{MIN}", "{MAX}" and "{VAL}" filled in; any other "{" kept. Null gives "".
std::string scriptUiFillTemplate(const char* tmpl, int minimum, int maximum, int value);
// A timer's end minus the server clock.
int64_t scriptUiTimerRemaining(const ScriptUiWidget* w);
// The widget's tooltip over the box this frame; nothing for an empty text.
void scriptUiSetTooltip(const char* text, ScriptUiWidget* w, float x, float y, float width, float height);

// The formatted text of a message key a server named: a translation is our own markup, while a
// key that is not found shows itself and so is the server's text, escaped.
std::string serverKeyMarkup(const char* key);

// The script widgets are shown in the zone event window rather than the compass.
bool scriptUiExpanded();

void scriptWidgetsInstall();
