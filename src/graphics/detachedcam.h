// The detached camera: a developer flies the camera through the world while the game runs on,
// with a key-binding profile of its own on top of the stack ("detach_camera").
#pragma once

struct CameraInfo;

inline constexpr int kDetachedCamRows = 14;
inline constexpr float kDetachedCamMouseScale = 0.002f;
inline constexpr float kDetachedCamTurnDegrees = 2;
inline constexpr char kDetachedCamProfileName[] = "Detached Camera Commands";

// The key state of the movement axes (X, Y, Z) and the turning axes (pitch, yaw, roll): -1, 0
// or +1, as the last key event left each.
struct DetachedCamKeys {
    int move[3];
    int turn[3];
};

void detachedCamInitCommands(bool enable, CameraInfo* cam);
bool detachedCamActive();
// The profile's command handler: 1 when the line was one of the table's (or its parse gave a
// message other than an unknown command).
int detachedCamHandleCommand(const char* line, int x, int y);
void detachedCamUpdate(CameraInfo* cam);
void detachedCamResetRoll(CameraInfo* cam);
const DetachedCamKeys& detachedCamKeys();
// Off, the profile off the stack, the key state cleared (tests).
void detachedCamResetForTests();
