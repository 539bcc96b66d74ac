// Destructible objects in the world editor: the client's copy of a group's "Health" property
// (0..100, then "+" while repairing or "-" while being destroyed) driven over time to preview the
// damage stages. "repair" and "destroy" run it at the set speed in percent per second until it
// reaches 100 or 0, "stop" halts it, "speed" asks for the speed, and "controller" opens a small
// window with health and speed sliders that change it every frame. Nothing goes to the map
// server.
#pragma once

#include <cstdint>

#include "world/worldreceive.h"

inline constexpr const char* kEditSpeedPrompt = "Enter new speed in %/second.";
inline constexpr const char* kEditControllerTitle = "Destroyable Object";

struct EditDestructState {
    double repairSpeed = 0;       // percent per second
    double healthRate = 0;        // positive repairing, negative destroying, 0 idle
    TrackerHandle healthTarget;   // the item whose "Health" changes (rootId -1: none)
    uint32_t healthLastTime = 0;  // the editor clock at the last change
    bool healthTiming = false;    // the change has taken its first time
    int controllerWindow = 0;     // toolkit handle 1..10, 0 closed
    float controllerHealth = 0;   // 0..100
    float controllerSpeed = 0;    // -100..100; the health moves by speed / 100 a frame
    bool controllerRunning = false;
    TrackerHandle controllerTarget;
};
EditDestructState& editDestructState();

// The editor frame's step: repair, destroy, controller, speed, the timed change, stop. True when
// the rest of the frame's editor update is skipped (the running controller without a target, or
// with one whose def has no "Health").
bool editDestructStep();
// The speed as the menus show it: " %f%/s".
const char* editDestructSpeedLabel();
// The window's buttons and its close.
void editControllerSetTarget();
void editControllerStartStop();
void editControllerDone();
void editControllerClosed();

void editDestructResetForTests();
