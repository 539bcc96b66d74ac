// The destructible-object health controls: the timed repair and destroy of the first selected
// item's "Health" and the "Destroyable Object" controller window. Targets are kept as tracker
// handles and found again every frame, so a tracker a world update replaced is never touched.
#include "devtools/editdestruct.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/standin.h"
#include "devtools/editmenus.h"
#include "devtools/editstate.h"
#include "devtools/tkmenu.h"
#include "devtools/tkpanel.h"
#include "renderer/twedit.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/tracker.h"

namespace {

EditDestructState g_d;
// Same text as the format in speedPrompt gives for a speed of 0, so the label is right before a
// speed is entered.
char g_label[64] = " 0.000000%/s";

// The old handle is freed before it is overwritten. A null tracker just leaves the handle empty,
// and resolve then returns null for it.
void setTarget(TrackerHandle* handle, DefTracker* tracker) {
    trackerHandleFree(handle);
    *handle = TrackerHandle{};
    if (tracker) trackerHandleFill(tracker, handle, false);
}

DefTracker* resolve(const TrackerHandle& handle) { return handle.rootId < 0 ? nullptr : trackerHandleResolve(&handle); }

DefTracker* firstSelected() {
    const EditSel& sel = editSel();
    return sel.count > 0 ? sel.entries[0].tracker : nullptr;
}

// The sign follows the number directly: 45.5 while repairing is stored as "45.500000+". healthStep
// can read this back because atof stops at the sign.
void writeHealth(GroupDef* def, double health, char sign) {
    char text[64];
    std::snprintf(text, sizeof text, "%f%c", health, sign);
    groupDefSetProperty(def, "Health", text);
}

// The Command menu's speed entry, found by its word.
struct FindSpeed {
    MenuEntry* found = nullptr;
};
void findSpeed(MenuEntry* entry, void* context) {
    auto* f = static_cast<FindSpeed*>(context);
    // Matching only the start of the name keeps the entry findable after speedPrompt has renamed
    // it to, say, "speed 5.000000%/s". The first match wins.
    if (!f->found && entry->parent && entry->parent->name == "burningBuildings" && entry->name.rfind("speed", 0) == 0)
        f->found = entry;
}

void speedPrompt() {
    char answer[256] = "";
    const TwEditDialogs& d = twEditDialogs();
    if (!VTR_HOOK_INSTALLED(d, ask) || !d.ask(kEditSpeedPrompt, "", answer, sizeof answer)) return;
    // Text that is not a number gives 0, and a rate of 0 leaves healthStep idle.
    g_d.repairSpeed = std::atof(answer);
    std::snprintf(g_label, sizeof g_label, " %f%%/s", g_d.repairSpeed);
    if (Menu* m = editCommandMenu()) {
        FindSpeed f;
        menuVisit(m->root, false, true, &f, &findSpeed);
        if (f.found) {
            char name[64];
            std::snprintf(name, sizeof name, "speed %f%%/s", g_d.repairSpeed);
            f.found->name = name;
        }
    }
}

void openController() {
    EditDestructState& d = g_d;
    d.controllerSpeed = 0;
    setTarget(&d.controllerTarget, nullptr);
    const int h = editorUIWindowCreate(kEditControllerTitle);
    // The window handle stays 0 on failure, so controllerStep tries again on the next frame while
    // the setting is on.
    if (!h) return;
    d.controllerWindow = h;
    editorUIWindowSetCloseCallback(h, &editControllerClosed);
    // The sliders are given the addresses of the state's own fields, which controllerStep reads
    // and writes each running frame.
    editorUIAddSlider(h, &d.controllerHealth, 0, 100, false, nullptr, "Health");
    editorUIAddSlider(h, &d.controllerSpeed, -100, 100, false, nullptr, "Destroy/Repair Speed");
    editorUIAddButtons(h, nullptr,
                       {{"Set Destroyable Object", [](const char*) { editControllerSetTarget(); }},
                        {"Start/Stop", [](const char*) { editControllerStartStop(); }},
                        {"Done", [](const char*) { editControllerDone(); }}});
}

// True: the rest of the frame is skipped.
bool controllerStep() {
    EditDestructState& d = g_d;
    if (!d.controllerWindow) openController();
    if (!d.controllerRunning) return false;
    DefTracker* target = resolve(d.controllerTarget);
    if (!target || !target->def) return true;
    // The step is per frame, not per second: a speed of 50 adds 0.5 each frame.
    d.controllerHealth = std::clamp(d.controllerHealth + d.controllerSpeed * 0.01f, 0.0f, 100.0f);
    if (!groupDefFindProperty(target->def, "Health")) return true;
    writeHealth(target->def, double(d.controllerHealth), d.controllerSpeed >= 0 ? '+' : '-');
    return false;
}

void healthStep() {
    EditDestructState& d = g_d;
    if (d.healthRate == 0) return;
    DefTracker* target = resolve(d.healthTarget);
    if (!target || !target->def) return;
    const uint32_t now = editNowMs();
    // The first frame only records the time, so time that passed before the change began is not
    // counted.
    if (!d.healthTiming) {
        d.healthLastTime = now;
        d.healthTiming = true;
        return;
    }
    const char* value = groupDefFindPropertyValue(target->def, "Health");
    if (!groupDefFindProperty(target->def, "Health")) return;
    // Elapsed milliseconds times the rate: 500 ms at 10 adds 5. The unsigned subtraction stays
    // correct when the clock wraps.
    double h = std::atof(value ? value : "") + double(uint32_t(now - d.healthLastTime)) * 0.001 * d.healthRate;
    d.healthLastTime = now;
    // Taken before the rate may be zeroed below, so a finished destroy still writes "0.000000-".
    const char sign = d.healthRate < 0 ? '-' : '+';
    // Passing an end stops the change: 99.8 plus 0.5 is written as 100 and the rate returns to 0.
    if (h < 0 || h > 100) {
        d.healthRate = 0;
        d.healthLastTime = 0;
        d.healthTiming = false;
        h = std::clamp(h, 0.0, 100.0);
    }
    writeHealth(target->def, h, sign);
}

// With nothing selected the earlier target is kept. The timing is left alone, so reversing a
// running change continues from its last step.
void startChange(double rate) {
    g_d.healthRate = rate;
    if (DefTracker* t = firstSelected()) setTarget(&g_d.healthTarget, t);
}

}  // namespace

EditDestructState& editDestructState() { return g_d; }
const char* editDestructSpeedLabel() { return g_label; }

bool editDestructStep() {
    EditState& s = editState();
    // Each request is cleared once handled. If both are set in one frame, destroy runs second and
    // its rate stands.
    if (s.repair) {
        startChange(g_d.repairSpeed);
        s.repair = 0;
    }
    if (s.destroy) {
        startChange(-g_d.repairSpeed);
        s.destroy = 0;
    }
    // Returning here leaves speed and stop requests set for a later frame, and the timed change
    // does not advance.
    if (s.controller && controllerStep()) return true;
    if (s.speed) {
        speedPrompt();
        s.speed = 0;
    }
    healthStep();
    // Runs after healthStep, so this frame's change is still written before the halt.
    if (s.stop) {
        g_d.healthRate = 0;
        g_d.healthLastTime = 0;
        g_d.healthTiming = false;
        s.stop = 0;
    }
    return false;
}

void editControllerSetTarget() {
    // Needs exactly one selected item; otherwise the current target stays.
    if (editSel().count == 1) setTarget(&g_d.controllerTarget, firstSelected());
}
void editControllerStartStop() { g_d.controllerRunning = !g_d.controllerRunning; }
void editControllerDone() {
    if (g_d.controllerWindow) editorUIWindowClose(g_d.controllerWindow);
}
void editControllerClosed() {
    // Without clearing the setting, controllerStep would open the window again on the next frame.
    editState().controller = 0;
    g_d.controllerWindow = 0;
}

void editDestructResetForTests() {
    if (g_d.controllerWindow) editorUIWindowDestroy(g_d.controllerWindow);
    // The handles must be freed before the state is overwritten, or what they own would be lost.
    trackerHandleFree(&g_d.healthTarget);
    trackerHandleFree(&g_d.controllerTarget);
    g_d = EditDestructState{};
    std::snprintf(g_label, sizeof g_label, " %f%%/s", 0.0);
}
