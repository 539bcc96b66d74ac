// The camera input of a frame: the turn, look and zoom keys, the mouse look with its pitch
// settings, the pitch limits, and the camera's angles from the view (or the free camera).
#include <algorithm>
#include "core/standin.h"
#include <cmath>

#include "app/cmdcontrol.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/input.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "movement/control.h"
#include "movement/follow.h"
#include "movement/player.h"
#include "movement/view.h"
#include "protocol/playercmds.h"

namespace {

float approach(float value, float target, float step) {
    return value < target ? std::min(target, value + step) : std::max(target, value - step);
}

struct Options {
    float mouseSpeed, speedTurn;
    bool invert, camFree;
    int pitchSetting;
};

Options readOptions() {
    const OptionServices& o = svcOptions();
    return {std::clamp(o.getf(kOptionMouseSpeed), 0.0f, kMouseSpeedMax),
            std::clamp(o.getf(kOptionSpeedTurn), 0.0f, kSpeedTurnMax), o.get(kOptionMouseInvert) != 0,
            o.get(kOptionCamFree) != 0, o.get(kOptionMousePitchSetting)};
}

void zoom(bool following) {
    ControlSettings& s = g_controlState.settings;
    float& d = g_gameVars.camdist;
    if (s.zoomin) {
        d -= kZoomStep;
        if (d < 0) {
            d = 0;
            if (!following && !s.firstPerson) {
                s.firstPerson = 1;
                svcConnections().sendThird(1);
            }
        }
    }
    if (s.zoomout) {
        if (s.firstPerson) {
            s.firstPerson = 0;
            d = 0;
            svcConnections().sendThird(0);
        }
        d = std::min(d + kZoomStep, camZoomMax());
    }
}

// Edits one pair of angles: the view's, or the free camera's pitch and yaw offset.
void editAngles(float* pitch, float* yaw, float ticks, bool following) {
    ControlState& cs = g_controlState;
    const ControlSettings& s = cs.settings;
    const PlayerView& v = playerView();
    const Options o = readOptions();
    const bool mouseLook = g_canLook || g_camRotate;
    const float rest = playerDefaultCameraPitch(g_gameVars.camdist);
    if (o.camFree && mouseLook) {
        cs.pyr[1] = addAngle(cs.pyr[1], cs.cameraYawOffset);
        cs.cameraYawOffset = 0;
    }
    // The turn keys turn the yaw being edited: the free camera's offset while the camera is
    // rotated or follows. With "CamFree" the offset is cleared (the camera swings back behind),
    // which would undo that turn at once: then they turn the player's view instead.
    const float turn = o.speedTurn * kDegrees * ticks;
    if (s.turnleft || s.turnright) {
        const bool swingsBack = o.camFree && !g_canLook && !s.firstPerson && !following;
        float* turned = swingsBack ? &cs.pyr[1] : yaw;
        if (s.turnleft) *turned = angleWrapPi(*turned - turn);
        if (s.turnright) *turned = angleWrapPi(*turned + turn);
        if (swingsBack) cs.cameraYawOffset = 0;
    }
    if (s.lookup) *pitch += turn;
    if (s.lookdown) *pitch -= turn;
    zoom(following);
    float mousePitch = 0;
    if (g_gameVars.ortho && mouseLook) {
        cmdParse("setpospyr 0 5000 0 0.0 0.0 0.0 ", 0, 0);
        cmdParse("vis_scale 10", 0, 0);
        cmdParse("nocoll 1", 0, 0);
        *pitch = -kHalfPi;
        VTR_CALL_HOOK(playerViewHooks(), overheadView);
    } else if (mouseLook) {
        int dx = 0, dy = 0;
        inpMouseDelta(&dx, &dy);
        *yaw = angleWrapPi(*yaw + o.mouseSpeed * float(dx) * kMouseAngleScale);
        if (!v.mousePitch) *pitch = approach(*pitch, kPitchRest, kPitchDriftPerTick * ticks);
        if (o.pitchSetting != kPitchSettingFixed) {
            mousePitch = o.mouseSpeed * float(dy) * kMouseAngleScale * (o.invert ? -1.0f : 1.0f);
            *pitch += mousePitch;
        } else {
            *pitch = approach(*pitch, rest, kPitchDriftPerTick * ticks);
        }
        *pitch = std::clamp(*pitch, -kHalfPi, kHalfPi);
    } else if (o.pitchSetting == kPitchSettingFixed) {
        *pitch = approach(*pitch, rest, kPitchDriftPerTick * ticks);
    }
    const bool free = s.firstPerson || (movementState().block.flags & kBlockFlying) || s.nocoll;
    *pitch = std::clamp(*pitch, -kHalfPi, free ? kHalfPi : kPitchMaxGround);
    // The spring setting pulls the pitch back while the player moves, the faster the harder,
    // and not while the mouse moves the pitch itself.
    const float speed = movementState().inputSpeedScale;
    if (o.pitchSetting == kPitchSettingSpring && speed != 0) {
        const Vec3& in = movementState().lastInputVel;
        const float s2 = speed * speed;
        float rate = kPitchSpringPerTick * ticks * std::min(in[0] * in[0] + in[2] * in[2], s2) / s2;
        if (mouseLook) rate *= std::max(0.0f, 1 - std::fabs(mousePitch) / kPitchSpringMouseStop);
        *pitch = approach(*pitch, rest, rate);
    }
}

}  // namespace

void playerCameraInput(float ticks) {
    ControlState& cs = g_controlState;
    PlayerView& v = playerView();
    const ViewHooks& h = playerViewHooks();
    ticks = std::max(ticks, 0.0f);
    const bool following = playerIsFollowingAnything();
    const bool camFree = svcOptions().get(kOptionCamFree) != 0;
    const bool freeCam = !cs.settings.firstPerson && (g_camRotate || following || (camFree && !g_canLook));
    bool turned;
    if (freeCam) {
        if (!following) v.cameraPitch = cs.pyr[0];
        const float before = cs.cameraYawOffset;
        editAngles(&v.cameraPitch, &cs.cameraYawOffset, ticks, following);
        turned = !following && cs.cameraYawOffset != before;
        if (!following) {
            cs.pyr[0] = v.cameraPitch;
            v.cameraPitch = 0;
        }
    } else {
        const float before = cs.pyr[1];
        editAngles(&cs.pyr[0], &cs.pyr[1], ticks, following);
        turned = cs.pyr[1] != before;
    }
    // The player took the view back from a facing that was turning it.
    if ((v.faceFlags & kFaceTurnsView) && turned) {
        v.faceFlags &= ~kFaceTurnsView;
        VTR_CALL_HOOK(h, setSettleSpeed, 1.0f);
        float camYaw;
        if (!freeCam && VTR_CALL_HOOK(h, cameraYaw, &camYaw)) cs.pyr[1] = angleWrapPi(camYaw + kPi - cs.cameraYawOffset);
    }
    if (VTR_HOOK_INSTALLED(h, camShake))
        h.camShake(angleWrapPi(-(following ? v.cameraPitch : cs.pyr[0])),
                   angleWrapPi(cs.pyr[1] + kPi + cs.cameraYawOffset), angleWrapPi(cs.pyr[2]));
}
