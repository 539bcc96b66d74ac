/*
 * Lets bound keys and the mouse fly a camera. A key event reaches the profile's handler as a
 * command line; parsing it stores the argument in one shared integer, and apply turns that into a
 * signed state for an axis. detachedCamUpdate then reads those states on every call and moves and
 * turns the camera it is given, so a held key keeps working between events.
 * detachedCamInitCommands must have run with a camera first, because the handler ignores the
 * table's rows while no camera is set.
 */
#include "graphics/detachedcam.h"

#include "app/cmdcontrol.h"
#include "app/cmdparse.h"
#include "app/input.h"
#include "app/keybind.h"
#include "app/services.h"
#include "file/conprint.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "system/mathutil.h"
#include "textparser/cmdoldparse.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

enum Row {
    kForward = 1, kBack, kLeft, kRight, kAscend, kDescend, kTurnUp, kTurnDown, kTurnLeft, kTurnRight,
    kClockwise, kCounterClockwise, kResetRoll, kExit
};

int32_t g_keyState = 0;  // every row writes its argument here
DetachedCamKeys g_keys{};
bool g_on = false;
bool g_built = false;
CameraInfo* g_cam = nullptr;
KeyBindProfile g_profile{};

constexpr CmdParam kKeyArg{CMDTYPE_INT, &g_keyState, 0};

// Row order matters: buildOnce binds row i to kKeys[i] and treats the first twelve rows as held
// keys. The ids start at 1 and are what apply switches on.
Cmd g_table[] = {
    {0, "detachedCam_move_forward", kForward, {kKeyArg}},
    {0, "detachedCam_move_back", kBack, {kKeyArg}},
    {0, "detachedCam_move_left", kLeft, {kKeyArg}},
    {0, "detachedCam_move_right", kRight, {kKeyArg}},
    {0, "detachedCam_move_ascend", kAscend, {kKeyArg}},
    {0, "detachedCam_move_descend", kDescend, {kKeyArg}},
    {0, "detachedCam_turn_up", kTurnUp, {kKeyArg}},
    {0, "detachedCam_turn_down", kTurnDown, {kKeyArg}},
    {0, "detachedCam_turn_left", kTurnLeft, {kKeyArg}},
    {0, "detachedCam_turn_right", kTurnRight, {kKeyArg}},
    {0, "detachedCam_turn_clockwise", kClockwise, {kKeyArg}},
    {0, "detachedCam_turn_counterclockwise", kCounterClockwise, {kKeyArg}},
    {0, "detachedCam_reset_roll", kResetRoll},
    {0, "detachedCam_exit", kExit},
    {},
};
// The extra entry is the empty row that ends the table.
static_assert(sizeof g_table / sizeof g_table[0] == kDetachedCamRows + 1);

CmdList g_list{};

constexpr const char* kKeys[kDetachedCamRows] = {"w", "s", "a", "d", "space", "z", "pageup",
                                                 "pagedown", "q", "e", "m", "n", "b", "esc"};

// The two keys of a pair write the same slot with opposite signs, so the last event decides.
// Pressing "w" gives v = 1 and move[2] = -1, which detachedCamUpdate turns into motion against the
// camera's third matrix row; v = 0 stops it.
void apply(int id) {
    const int v = g_keyState;
    switch (id) {
        case kForward: g_keys.move[2] = -v; break;
        case kBack: g_keys.move[2] = v; break;
        case kLeft: g_keys.move[0] = v; break;
        case kRight: g_keys.move[0] = -v; break;
        case kAscend: g_keys.move[1] = v; break;
        case kDescend: g_keys.move[1] = -v; break;
        case kTurnUp: g_keys.turn[0] = -v; break;
        case kTurnDown: g_keys.turn[0] = v; break;
        case kTurnLeft: g_keys.turn[1] = -v; break;
        case kTurnRight: g_keys.turn[1] = v; break;
        case kClockwise: g_keys.turn[2] = -v; break;
        case kCounterClockwise: g_keys.turn[2] = v; break;
        case kResetRoll: detachedCamResetRoll(g_cam); break;
        case kExit: detachedCamInitCommands(false, nullptr); break;
        default: break;
    }
}

// keybind_bindf takes no profile argument, so the profile is pushed around the binding loop and
// popped again. After that detachedCamInitCommands alone decides when it is on the stack.
void buildOnce() {
    if (g_built) return;
    g_built = true;
    cmdOldInitTable(g_table);
    g_list.entries[0].table = g_table;
    keybind_pushProfile(&g_profile);
    g_profile.flags |= 2;
    g_profile.name = kDetachedCamProfileName;
    g_profile.handler = &detachedCamHandleCommand;
    for (int i = 0; i < kDetachedCamRows; ++i) {
        char command[64];
        // Rows 0 to 11 become "+detachedCam_move_forward" and the like, while reset_roll and exit
        // are bound without the plus because they take no key state.
        std::snprintf(command, sizeof command, "%s%s", i < 12 ? "+" : "", g_table[i].name);
        keybind_bindf(kKeys[i], command, false);
    }
    keybind_popProfile(&g_profile);
}

}  // namespace

// g_on keeps pushes and pops paired: enabling twice pushes once and just replaces the camera, and
// disabling twice pops once.
void detachedCamInitCommands(bool enable, CameraInfo* cam) {
    buildOnce();
    if (enable) {
        if (!g_on) keybind_pushProfile(&g_profile);
        g_on = true;
        g_cam = cam;
    } else {
        if (g_on) keybind_popProfile(&g_profile);
        g_on = false;
        g_cam = nullptr;
    }
}

bool detachedCamActive() { return g_on; }

int detachedCamHandleCommand(const char* line, int, int) {
    CmdContext context{};
    context.accessLevel = accessLevel();
    Cmd* row = cmdOldExecute(&context, &g_list, line);
    if (context.message[0] && std::strncmp(context.message, "Unknown", 7) != 0) {
        conPrintf("%s", context.message);
        return 1;
    }
    // The exit command clears g_cam inside apply, so the pointer must not be used after that call.
    if (row && g_cam) {
        apply(row->id);
        return 1;
    }
    return 0;
}

void detachedCamUpdate(CameraInfo* cam) {
    if (!cam) return;
    const float m = svcOptions().getf(kOptionMouseSpeed);
    const float t = frameTimeStep;
    if (inpMouseCaptured()) {
        int dx = 0, dy = 0;
        inpMouseDelta(&dx, &dy);
        cam->pyr[0] = addAngle(cam->pyr[0], m * float(dy) * kDetachedCamMouseScale);
        cam->pyr[1] = addAngle(cam->pyr[1], m * float(dx) * kDetachedCamMouseScale);
    }
    const float speed = g_controlState.settings.speedScale;
    for (int axis = 0; axis < 3; ++axis) {
        const int a = g_keys.move[axis];
        if (!a) continue;
        // Movement follows the axes of the matrix as it stood before this call's turning, since
        // the matrix is rebuilt at the end. With a = -1, speed 50 and t = 0.1 the position shifts
        // by -5 times the axis row.
        for (int k = 0; k < 3; ++k) cam->mat[3][k] += float(a) * speed * t * cam->mat[axis][k];
    }
    // Angles are in radians. With a mouse speed of 1 and a step of one second, r is 2 degrees,
    // about 0.035.
    const float r = m * t * kDetachedCamTurnDegrees * float(M_PI) / 180.0f;
    for (int axis = 0; axis < 3; ++axis)
        if (const int a = g_keys.turn[axis]) cam->pyr[axis] = addAngle(cam->pyr[axis], float(a) * r);
    createMat3PYR(cam->mat, cam->pyr);
}

// Pitch and yaw are read back from the matrix, so the view keeps its direction. The stored roll is
// zeroed too, or the next update would bring it back.
void detachedCamResetRoll(CameraInfo* cam) {
    if (!cam) return;
    Vec3 pyr;
    getMat3PYR(cam->mat, pyr);
    pyr[2] = 0;
    cam->pyr[2] = 0;
    createMat3PYR(cam->mat, pyr);
}

const DetachedCamKeys& detachedCamKeys() { return g_keys; }

void detachedCamResetForTests() {
    if (g_on) keybind_popProfile(&g_profile);
    g_on = false;
    g_cam = nullptr;
    g_keys = {};
    g_keyState = 0;
}
