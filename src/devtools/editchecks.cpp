// Kind checks of the "Adjust" commands and the "Adjust Cubemap" dialog.
#include "devtools/editchecks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/tokenize.h"
#include "devtools/editmsg.h"
#include "devtools/editsel.h"
#include "devtools/editstate.h"
#include "devtools/tkpanel.h"
#include "system/registry.h"
#include "world/group.h"
#include "world/tracker.h"

namespace {

// Gates the editor's Adjust commands on the kind of group selected and runs the cubemap dialog.
// The light, sound, fog and cubemap checks pass a predicate to one shared loop that alerts on the
// first misfit, while the beacon check is silent and may rewrite the selection. The dialog lives
// in g_dialog: the panel fields edit its text buffers, the validation lines read them back, and
// the buttons only change its state. editAdjustCubemap is the step that drives it: check the
// selection, open, wait for a final state, apply if accepted, then close.
CubemapDialog g_dialog;
bool g_closing = false;  // our own close: the window's close callback leaves the state alone

// A null def, a def without children and a missing entry array all give null here, so the kind
// checks need no guards of their own.
const GroupDef* firstChildDef(const GroupDef* def) {
    return def && def->count > 0 && def->entries ? def->entries[0].def : nullptr;
}

// The match is a case-sensitive substring, so "x_omni_01" counts as "_omni". A true result also
// proves that def itself is not null, which callers use before they read its flags.
bool firstChildNamed(const GroupDef* def, const char* part) {
    const GroupDef* child = firstChildDef(def);
    return child && child->name && strstri(child->name, part);
}

const char* nameOf(const GroupDef* def) { return def && def->name ? def->name : ""; }

// Null when the index is past the selection, or when the entry has no tracker or the tracker no
// def.
GroupDef* selectedDef(int i) {
    const EditSel& sel = editSel();
    return i < sel.count && sel.entries[i].tracker ? sel.entries[i].tracker->def : nullptr;
}

// Every selected def passes; else the alert with the first one that does not.
template <class Pred>
bool everySelected(Pred pass, const char* format) {
    // The loop stops at the first misfit, so at most one alert appears. An empty selection passes,
    // and a missing def reaches the predicate as null, which then has to reject it.
    const EditSel& sel = editSel();
    for (int i = 0; i < sel.count; ++i) {
        const GroupDef* def = selectedDef(i);
        if (pass(def)) continue;
        char text[512];
        std::snprintf(text, sizeof text, format, nameOf(def));
        editAlert(text);
        return false;
    }
    return true;
}

// A decimal integer that is a power of two above 0.
bool powerOfTwo(const char* text) {
    const long v = std::strtol(text ? text : "", nullptr, 10);
    // A power of two shares no bit with the number below it: 64 & 63 is 0, but 96 & 95 is 64. The
    // test for above 0 comes first because 0 would pass the bit test.
    return v > 0 && (v & (v - 1)) == 0;
}

// Null text, and text that does not begin with a number, read as 0.
float asFloat(const char* text) { return float(std::atof(text ? text : "")); }

bool blurInRange(const char* text) {
    const float v = asFloat(text);
    // Both ends are allowed, so a full 360 degrees is valid.
    return v >= 0.0f && v <= 360.0f;
}

bool timeInRange(const char* text) {
    const float v = asFloat(text);
    // Half open: 0.0 and 23.9 pass, while 24.0 is refused.
    return v >= 0.0f && v < 24.0f;
}

void lineInto(char* buffer, int size, const std::string& line) { std::snprintf(buffer, size_t(size), "%s", line.c_str()); }
// These four have the signature the panel's dynamic text takes. They read g_dialog at each call,
// so the message follows what is in the fields at that moment.
void finalLine(char* b, int n) { lineInto(b, n, cubemapSizeLine(g_dialog.finalSize)); }
void captureLine(char* b, int n) { lineInto(b, n, cubemapSizeLine(g_dialog.captureSize)); }
void blurLine(char* b, int n) { lineInto(b, n, cubemapBlurLine(g_dialog.blurAngle, g_dialog.captureSize)); }
void timeLine(char* b, int n) { lineInto(b, n, cubemapTimeLine(g_dialog.timeOfDay)); }

// Closed from outside (the window manager): counts as cancelled until the step closes it.
void windowClosed() {
    if (g_closing) return;
    g_dialog.window = 0;
    if (g_dialog.state == kCubemapOpen) g_dialog.state = kCubemapCancelled;
}

}  // namespace

bool editIsLightGroup(const GroupDef* def, bool omniRequired) {
    // Reading def's flags below relies on this line: a null def fails both name tests and returns
    // here.
    if (!firstChildNamed(def, "_omni") && !firstChildNamed(def, "_LightDir")) return false;
    return !omniRequired || (def->contentFlags & kGroupContentOmni);
}

bool editIsCubemapGroup(const GroupDef* def) {
    return firstChildNamed(def, "_cubemapgen") && (def->contentFlags & kGroupContentCubemap);
}

bool editIsSoundGroup(const GroupDef* def, bool soundRequired) {
    if (!def || def->count <= 0 || !firstChildNamed(def, "_sound")) return false;
    return !soundRequired || (def->stateFlags & kGroupStateSound);
}

bool editIsFogGroup(const GroupDef* def) { return def && (def->contentFlags & kGroupContentFog); }
bool editIsBeaconGroup(const GroupDef* def) { return def && (def->contentFlags & kGroupContentBeacon); }

bool editCheckLights(bool omniRequired) {
    return everySelected([&](const GroupDef* d) { return editIsLightGroup(d, omniRequired); },
                         "%s isnt an omni, cant set lights.");
}

bool editCheckSounds(bool soundRequired) {
    return everySelected([&](const GroupDef* d) { return editIsSoundGroup(d, soundRequired); },
                         "%s isnt a sound, cant set sounds.");
}

bool editCheckFog() {
    return everySelected([](const GroupDef* d) { return editIsFogGroup(d); }, "%s isnt a fog controller, cant set fog.");
}

bool editCheckCubemap() {
    // Counted before the shared loop because that loop accepts an empty selection and any number
    // of cubemaps.
    if (editSel().count != 1) {
        editAlert(kCubemapOneOnly);
        return false;
    }
    return everySelected([](const GroupDef* d) { return editIsCubemapGroup(d); }, "%s is not a cubemap.");
}

// Works in two passes. The first only reads, so one unsuitable entry returns false with the
// selection untouched; the second makes the replacements.
bool editCheckBeacons() {
    EditSel& sel = editSel();
    if (sel.count <= 0) return false;
    for (int i = 0; i < sel.count; ++i) {
        DefTracker* t = sel.entries[i].tracker;
        if (t && editIsBeaconGroup(t->def)) continue;
        DefTracker* parent = t ? t->parent : nullptr;
        if (!parent || !editIsBeaconGroup(parent->def)) return false;
    }
    // Every entry passed: pieces inside a beacon group stand for that group from now on.
    for (int i = 0; i < sel.count; ++i) {
        EditSelEntry& e = sel.entries[i];
        DefTracker* t = e.tracker;
        // The first pass proved that t is set and that t or its parent is a beacon group, so
        // neither pointer is tested again.
        if (editIsBeaconGroup(t->def)) continue;
        DefTracker* parent = t->parent;
        // Flag and highlight leave the child before the entry is redirected; afterwards the entry
        // no longer leads to it and it would stay marked as selected.
        t->flags &= ~kTrackerEditorSelected;
        editSetHighlight(t, 0);
        e.tracker = parent;
        // The entry's matrix has to belong to its tracker, so the parent's replaces the child's.
        std::memcpy(e.mat, parent->mat, sizeof(Mat4));
        parent->flags |= kTrackerEditorSelected;
        // A parent with no parent of its own gets the top-level colour. Otherwise the entry's slot
        // picks one, wrapped by the table's length so that a large slot stays inside it.
        editSetHighlight(parent, parent->parent ? kEditSelColourTable[e.colorSlot % kEditSelColours] : kEditSelTopColour);
    }
    editState().selectionChanged = true;
    return true;
}

CubemapDialog& cubemapDialog() { return g_dialog; }

std::string cubemapSizeLine(const char* text) { return powerOfTwo(text) ? "" : kCubemapPowerOfTwo; }

std::string cubemapBlurLine(const char* blurText, const char* captureText) {
    if (!blurInRange(blurText)) return kCubemapBlurRange;
    if (powerOfTwo(captureText)) {
        // A 512 capture at 10 degrees gives 512 * 10 / 90 = 56.9, above the limit of 20, so it
        // warns; 256 at 5 degrees gives 14.2 and does not. A capture size that is no power of two
        // skips this, as its own line already reports it.
        const float ratio = float(std::strtol(captureText, nullptr, 10)) * asFloat(blurText) / 90.0f;
        if (ratio > kCubemapWarnRatio) return kCubemapBlurWarning;
    }
    return "";
}

std::string cubemapTimeLine(const char* text) { return timeInRange(text) ? "" : kCubemapTimeRange; }

bool cubemapDialogValid() {
    const CubemapDialog& d = g_dialog;
    // Uses the field tests and not the message lines, because the blur line can hold a warning for
    // a value that is accepted.
    return powerOfTwo(d.finalSize) && powerOfTwo(d.captureSize) && blurInRange(d.blurAngle) && timeInRange(d.timeOfDay);
}

void cubemapDialogOpen() {
    CubemapDialog& d = g_dialog;
    // The step calls this each time it runs, so an existing window must end the call; going on
    // would overwrite what has been typed.
    if (d.window) return;
    const int w = editorUIWindowCreate(kCubemapDialogTitle);
    if (!w) {
        // Without a window there are no buttons to end the dialog, so it counts as cancelled and
        // the same step finishes the command.
        d.state = kCubemapCancelled;
        return;
    }
    d.window = w;
    editorUIWindowSetPos(w, float(regGetAppInt(kCubemapDialogXKey)), float(regGetAppInt(kCubemapDialogYKey)));
    editorUIWindowSetCloseCallback(w, &windowClosed);
    const GroupDef* def = selectedDef(0);
    std::snprintf(d.finalSize, sizeof d.finalSize, "%d", def ? def->cubemapSize : 0);
    std::snprintf(d.captureSize, sizeof d.captureSize, "%d", def ? def->cubemapCaptureSize : 0);
    // One decimal is kept: a stored 12.34 is shown as 12.3, and that text is what a later apply
    // parses.
    std::snprintf(d.blurAngle, sizeof d.blurAngle, "%1.1f", def ? double(def->cubemapBlur) : 0.0);
    std::snprintf(d.timeOfDay, sizeof d.timeOfDay, "%1.1f", def ? double(def->cubemapTime) : 0.0);
    // The toolkit is handed the buffers inside g_dialog, which therefore have to outlive the
    // window. Each limit is one less than its array, leaving room for the terminator.
    editorUIAddTextField(w, d.finalSize, kCubemapSizeChars, nullptr, "Final Size:");
    editorUIAddDynamicText(w, &finalLine);
    editorUIAddTextField(w, d.captureSize, kCubemapSizeChars, nullptr, "Capture Size:");
    editorUIAddDynamicText(w, &captureLine);
    editorUIAddTextField(w, d.blurAngle, kCubemapBlurChars, nullptr, "Blur Angle:");
    editorUIAddDynamicText(w, &blurLine);
    editorUIAddTextField(w, d.timeOfDay, kCubemapTimeChars, nullptr, "Time of Day:");
    editorUIAddDynamicText(w, &timeLine);
    editorUIAddButtons(w, nullptr, {{"OK", [](const char*) { cubemapDialogOk(); }},
                                    {"Cancel", [](const char*) { cubemapDialogCancel(); }}});
    d.state = kCubemapOpen;
}

int cubemapDialogState() { return g_dialog.state; }
bool cubemapDialogDone() { return g_dialog.state == kCubemapCancelled || g_dialog.state == kCubemapAccepted; }
bool cubemapDialogAccepted() { return g_dialog.state == kCubemapAccepted; }

void cubemapDialogOk() {
    // With an invalid field the state stays open, so the press has no effect and the messages
    // remain.
    if (cubemapDialogValid()) g_dialog.state = kCubemapAccepted;
}

void cubemapDialogCancel() { g_dialog.state = kCubemapCancelled; }

void cubemapDialogApply() {
    const EditSel& sel = editSel();
    DefTracker* t = sel.count > 0 ? sel.entries[0].tracker : nullptr;
    if (!t || !t->def) return;
    // The def in memory changes only when the map server sends it back.
    GroupDef copy = *t->def;
    copy.cubemapSize = int32_t(std::strtol(g_dialog.finalSize, nullptr, 10));
    copy.cubemapCaptureSize = int32_t(std::strtol(g_dialog.captureSize, nullptr, 10));
    copy.cubemapBlur = asFloat(g_dialog.blurAngle);
    copy.cubemapTime = asFloat(g_dialog.timeOfDay);
    // The copy ends with this function, so the pointer is good only during the call.
    editSendUpdateTracker(t, &copy);
}

void cubemapDialogClose() {
    CubemapDialog& d = g_dialog;
    if (d.window) {
        float x = 0, y = 0;
        // The position has to be read while the window still exists.
        editorUIWindowGetPos(d.window, &x, &y);
        regSetAppInt(int(x), kCubemapDialogXKey);
        regSetAppInt(int(y), kCubemapDialogYKey);
        // The step runs outside the panels' drawing, so the window may go at once.
        g_closing = true;
        editorUIWindowDestroy(d.window);
        g_closing = false;
    }
    d.state = kCubemapClosed;
    d.window = 0;
}

// The selection is checked again on each run, so choosing something else while the dialog is open
// ends it.
void editAdjustCubemap() {
    EditState& s = editState();
    if (!s.adjustCubemap) return;
    if (!editCheckCubemap()) {
        // Clearing the command first keeps the alert from coming back on the next step.
        s.adjustCubemap = 0;
        if (g_dialog.state != kCubemapClosed) cubemapDialogClose();
        return;
    }
    cubemapDialogOpen();
    if (!cubemapDialogDone()) return;
    // Closing resets the state, so acceptance has to be tested and applied before it.
    if (cubemapDialogAccepted()) cubemapDialogApply();
    cubemapDialogClose();
    s.adjustCubemap = 0;
}

void editChecksResetForTests() {
    // The window goes first, since the fresh dialog below forgets its handle.
    if (g_dialog.window) {
        g_closing = true;
        editorUIWindowDestroy(g_dialog.window);
        g_closing = false;
    }
    g_dialog = CubemapDialog{};
}
