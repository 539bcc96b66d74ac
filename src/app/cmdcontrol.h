// The player's control state as the movement keys and the map link see it: the control,
// control-debug and time/server command tables, the handlers of the movement keys, the pooled
// change records and their queues, the server's future pushes and the control log.
#pragma once

#include "textparser/cmdoldparse.h"

#include <cstdint>

struct FuturePush;
struct ControlStepData;

// Change kinds: the key bits, the two view angles, a physics step, the acknowledgement of the
// server's control block and the collision setting.
inline constexpr int kControlKeyForward = 0;
inline constexpr int kControlKeyBackward = 1;
inline constexpr int kControlKeyLeft = 2;
inline constexpr int kControlKeyRight = 3;
inline constexpr int kControlKeyUp = 4;
inline constexpr int kControlKeyDown = 5;
inline constexpr int kControlKeyCount = 6;
inline constexpr int kControlChangePitch = 6;
inline constexpr int kControlChangeYaw = 7;
inline constexpr int kControlChangeStep = 8;
inline constexpr int kControlChangeServerAck = 9;
inline constexpr int kControlChangeCollision = 10;

// Key-state byte sources: the keys themselves and the autorun forward.
inline constexpr int kControlSourceKeys = 0;
inline constexpr int kControlSourceAutorun = 1;

inline constexpr int kControlPoolChunk = 100;
inline constexpr int kControlLogSamples = 100;
inline constexpr int kControlNoCollMax = 2;
inline constexpr uint8_t kControlNoOptionalByte = 255;
// "forward_mouse" held longer than this leaves autorun on.
inline constexpr double kAutorunHoldSeconds = 2.0;
// "first" with the camera at distance 0 moves it out this far.
inline constexpr float kFirstPersonCamDistance = 10.0f;
// The option that lets the camera turn freely of the player.
inline constexpr int kOptionCamFree = 57;

// One queued change, from the pool "ControlStateChange". Player movement adds what it keeps
// about a physics step; the map link sets the fields of its first sending.
struct ControlStateChange {
    ControlStateChange* next;
    int32_t kind;           // kControlKey* or kControlChange*
    uint16_t id;            // given at its first sending
    int32_t time;           // milliseconds of the control clock
    int32_t sendBaseTime;   // the running base time at its first sending
    int32_t firstMessage;   // the control message that first carried it
    uint32_t sent;          // bit 0
    // Kinds 0-5: bit 0 the key's state; 6, 7: the 11-bit angle; 8: the step's first clock
    // value; 9: the server's control-block id; 10: the collision level in the low two bits.
    int32_t value;
    int32_t secondValue;    // kind 8: the step's second clock value
    uint8_t optionalByte;   // kind 8; kControlNoOptionalByte for none
    uint32_t stepFlags;     // kind 8; bit 2 travels
    FuturePush* pushes;     // attached pushes, chained by nextAttached, each pointing back here
    ControlStepData* stepData;  // kind 8: what player movement keeps of the step; freed by its hook
};

// A forced movement the server scheduled, from the pool "FuturePush".
struct FuturePush {
    FuturePush* next;             // the control state's list, in order of arrival
    uint16_t stepId;
    int16_t stepsAfter;
    int32_t time;
    float velocity[3];
    FuturePush* nextAttached;
    ControlStateChange* step;     // the change it is attached to; cleared when that is freed
    uint32_t flags;
};

struct ControlChangeQueue {
    int count;
    ControlStateChange* head;
    ControlStateChange* tail;   // null when empty
};

struct ControlLogSample {
    int64_t wallSeconds;
    uint32_t milliseconds;
    uint64_t counter;
    uint64_t frequency;
    float frameStep;       // thirtieths of a second, capped
    float rawFrameStep;    // the same before capping
};

struct ControlLog {
    int32_t enabled;
    int64_t startSeconds;   // wall clock
    int32_t durationSeconds;
    int32_t count;
    ControlLogSample samples[kControlLogSamples];
};

// The variables of the control and control-debug tables, named after their commands; "canlook",
// "camrotate" and "alwaysmobile" bind the frame loop's settings (mainloop.h).
struct ControlSettings {
    int32_t keyCommand;   // shared by "forward" to "down" and "forward_mouse"
    int32_t nocoll, nosync;
    int32_t lag, lagVary, pl, ooPackets;
    int32_t turnleft, turnright, zoomin, zoomout, lookup, lookdown;
    int32_t firstPerson;  // shared by "third" and "first"
    float velscale;
    int32_t autorun;
    int32_t noRagdoll;

    int32_t controldebug, nostrafe, repredict;
    int32_t neterrorcorrection;   // the resend depth, 0..2
    float speedScale;
    int32_t svrLag, svrLagVary, svrPl, svrOoPackets;
    int32_t clientPosId;
    int32_t atest[10];
    int32_t predict;
    int32_t notimeout;
    int32_t selectedEntServerIndex;
    int32_t recordMotion;
};

// The player's one control state. Player movement owns what the changes do; the shell's
// commands and the map link read and write the fields here.
struct ControlState {
    ControlSettings settings;
    float pyr[3];                 // view angles in radians ("pitch", "yaw", roll)
    float cameraYawOffset;        // the camera's yaw away from the player's
    uint8_t keyBytes[2];          // per source: bit 0 forward .. bit 5 down
    uint8_t keyLock;              // follow movement holds the keys
    int32_t started;              // set by the first input message after a reset
    int32_t inputAllowed;         // the map link is up and ready
    int32_t movementKeyPresses;
    int32_t timeNow;              // the control clock: the running base time of the encoder
    uint16_t nextChangeId;
    int32_t controlMessages;      // the control-message counter
    uint8_t heldKeys;             // what the input message sends as held
    uint8_t sentKeys;             // the key bits last written
    int32_t angleCodes[3];        // pitch, yaw and roll quantised to 11 bits
    int32_t sentAngleCodes[3];
    uint32_t lastAngleSendMs;
    ControlChangeQueue sendQueue;  // what the input message carries
    ControlChangeQueue keyQueue;   // key changes for player movement to apply
    FuturePush* futurePushes;
    ControlLog log;
    float frameStep, rawFrameStep;  // set by player movement every frame
};

// Values only the map server sets (cmdReceiveValues); ids 31 to 37 have no handler.
struct ServerTimeValues {
    float time, timescale, timestepscale;
    int32_t pause, disablegurneys, nodynamiccollisions, noentcollisions;
    int32_t pvpmap;
    float svrFogDist;
    float svrFogColor[3];
};

extern ControlState g_controlState;
extern ServerTimeValues g_serverTimeValues;

// The tables, each ended by a row without name.
extern Cmd g_controlCmdTable[];
extern Cmd g_controlDebugCmdTable[];
extern Cmd g_timeServerCmdTable[];

// Installs the tables into the game command list and the parser's server-value list, the
// handlers of the movement commands (ids 1 to 9 and 11) and the shell's clearing of the
// control-state queue. Before cmdGameInit.
void cmdControlInstall();
// The list of the control-debug and time/server tables, which only the server sets.
CmdList* cmdServerValueList();

// The control clock's milliseconds (the system's millisecond clock unless a test sets one).
uint32_t cmdControlClockMs();
void cmdControlSetClock(uint32_t (*milliseconds)());


// ---- Key bits and queues

void cmdSetBit(int source, int bit, int on, int time);
// A zeroed change from its pool (created on first use).
ControlStateChange* cmdControlStateQueue();
// Detaches its pushes and returns it to the pool.
void cmdControlStateFree(ControlStateChange* change);
void cmdQueueClear(ControlChangeQueue* queue);
// At the tail; with ordered, a time before the tail's (or, in an empty queue, before the
// control clock) is raised to it.
void cmdQueueAppend(ControlChangeQueue* queue, ControlStateChange* change, bool ordered);
void cmdQueuePopFree(ControlChangeQueue* queue);

FuturePush* cmdFuturePushAlloc();
void cmdFuturePushFree(FuturePush* push);
FuturePush* cmdFuturePushAppend(ControlState* state);
void cmdFuturePushClear(ControlState* state);

// One control-log sample, while the log runs.
void cmdTimeLogSample(ControlState* state);
// Starts the log for that many seconds from now.
void cmdTimeLogEnable(ControlState* state, int seconds);

// Player movement's parts of freeing a change (its step data) and of a reset (its own state);
// null for none.
void cmdControlSetMovementHooks(void (*freeStep)(ControlStateChange* change), void (*reset)());

// Empties the queues and pushes and clears the record, keeping "neterrorcorrection",
// "notimeout" and "nostrafe"; "speed_scale" and "velscale" return to 1, "predict" to 1.
void cmdControlStateReset();

// Pools, clock, hooks and the record back to a fresh process (tests).
void cmdControlResetForTests();
