// Movement prediction and the server's side of the control-state exchange: the fixed-length
// steps of the controlled entity, each recorded with what went into it and queued for the map
// server; the server's movement block, its acknowledgements (release, compare, re-predict), its
// placements and its future pushes with the catch-up re-simulation. Main thread only.
#pragma once

#include <cstdint>

#include "app/cmdcontrol.h"
#include "entity/motion.h"
#include "system/mathutil.h"

struct Entity;
struct Packet;

inline constexpr int kControlMaxTicksPerFrame = 15;
inline constexpr int kControlMaxFrameSpreadMs = 1000;
inline constexpr int kControlServerHistory = 100;
inline constexpr int kControlMotionParamBytes = 40;
inline constexpr int kControlServerFlagBits = 17;
// Step ids are 16 bits and compared modulo 2^16: the queue never holds half their range.
inline constexpr int kControlSendQueueMax = 32767;
inline constexpr float kCatchupRate = 1.7f;
inline constexpr float kCatchupBlendPerStep = 1.4285715f;  // 1 / 0.7
inline constexpr int kPushCounterTicks = 10;

// Server movement block flags.
inline constexpr uint32_t kBlockControlsIgnored = 1u << 0;
inline constexpr uint32_t kBlockShellDisabled = 1u << 1;  // the interface keeps the game view
inline constexpr uint32_t kBlockNoEntCollision = 1u << 2;
inline constexpr uint32_t kBlockFlying = 1u << 3;
inline constexpr uint32_t kBlockSlowed = 1u << 4;
inline constexpr uint32_t kBlockJetpack = 1u << 5;
inline constexpr uint32_t kBlockNoJumpFlag = 1u << 6;
inline constexpr uint32_t kBlockIceSlide = 1u << 7;
inline constexpr uint32_t kBlockNoSimulation = 1u << 8;
inline constexpr uint32_t kBlockStumble = 1u << 9;
inline constexpr uint32_t kBlockNinjaRun = 1u << 10;
inline constexpr uint32_t kBlockPlayerWalk = 1u << 11;
inline constexpr uint32_t kBlockBeastRun = 1u << 12;
inline constexpr uint32_t kBlockSteamJump = 1u << 13;
inline constexpr uint32_t kBlockHoverboard = 1u << 14;
inline constexpr uint32_t kBlockMagicCarpet = 1u << 15;
// The order the flag bits travel in.
inline constexpr int kBlockFlagWireOrder[kControlServerFlagBits] = {3, 4, 5, 7, 10, 11, 12, 13, 14,
                                                                    15, 16, 8, 9, 0, 1, 2, 6};

// Bit 0 of the player's status byte: away from the keyboard.
inline constexpr int32_t kPlayerAwayBit = 0x1;

// Step flags of a step record.
inline constexpr uint32_t kStepAcked = 1u << 0;
inline constexpr uint32_t kStepNotPredicted = 1u << 1;
inline constexpr uint32_t kStepControlsIgnored = 1u << 2;

// Future-push flags.
inline constexpr uint32_t kPushKnockback = 1u << 1;
inline constexpr uint32_t kPushApplied = 1u << 2;

// Motion flag the stumble of a block sets.
inline constexpr uint32_t kMotionStumble = 0x2000;

// What a physics step record keeps beside its wire fields, from the pool "ControlStepData".
struct ControlStepData {
    MotionState motion;  // just before the step, inputs included
    Vec3 posBefore;
    Vec3 posAfter;
    Vec3 velAfter;
    Vec3 serverPos;
    Vec3 serverVel;
};

struct ServerMoveBlock {
    Vec3 speed;
    float back;
    float jumpHeight;
    uint8_t params[kControlMotionParamBytes];
    uint32_t flags;
};

struct CatchupState {
    ControlStateChange* cursor;  // null when no catch-up runs
    float progress;              // -1: not started
    MotionState motion;
    float blendDuration, blendElapsed;  // ticks
    Vec3 pushOffset;
};

struct ServerSample {
    Vec3 pos, vel;
    uint16_t id;
};

struct PendingPlacement {
    bool pending;
    int id;
    Vec3 pos, vel;
    uint32_t flags;
};

// The movement side of the control state, cleared with it.
struct MovementState {
    ServerMoveBlock block;
    uint8_t blockId;
    CatchupState catchup;
    PendingPlacement placement;
    ServerSample history[kControlServerHistory];
    int historyIndex;
    bool historyAny;
    uint32_t lastBlockPacket, lastPlacementPacket, lastPhysicsPacket;
    float stepAccumulator;
    bool haveLastStepTime;
    int32_t lastStepTime;
    Vec3 prevPos, predPos;
    int controlCountdown;
    Vec3 lastInputVel;
    float inputSpeedScale;
    bool controlsIgnored;
    float sentPyr[3];
    Vec3 shownPos;
    Vec3 moveValues;  // the three movement values of the own player's update, as sent
    int stepsThisFrame;  // tests and the step log
};
MovementState& movementState();

// What prediction needs of the subsystems above and beside it. Members left null: no door
// animation, the motion tick of the entity code, and an input velocity from the held keys
// alone.
struct MovementHooks {
    bool (*doorAnimating)(Entity* e) = nullptr;
    void (*motionStep)(Entity* e) = nullptr;
    // The step's local input velocity (side, vertical, forward) for the key state.
    void (*inputVelocity)(Entity* e, Vec3 out) = nullptr;
    // A pending placement was applied (camera, doors, compass).
    void (*placed)(Entity* e) = nullptr;
    // The same forced move, for the HUD: its destinations go to the server again.
    void (*forcedMove)() = nullptr;
    // A mismatch between server and client (controldebug): the step's id and its first clock
    // value, where the server put it and where the client had it.
    void (*missed)(uint16_t id, int32_t time, const Vec3 server, const Vec3 client) = nullptr;
};
void movementSetHooks(const MovementHooks& hooks);
const MovementHooks& movementHooks();

// The frame's control work: placement, steps, catch-up, shown position, state bits.
void playerGetInput();
// The movement block of the own player's entity update, all four parts in their order.
void playerReceiveControlState(Packet* packet);
void receiveFuturePushList(Packet* packet);
void forwardFuturePushes();
void receiveServerPhysicsPositions(Packet* packet);
void receiveServerControlState(Packet* packet);

// Clears the movement state; the shell's control-state reset calls it.
void controlStateReset();
ControlStateChange* controlStateNextStep(ControlStateChange* from);
int controlStateCountSteps(ControlStateChange* from);

void pushApply(const FuturePush* push, MotionState* motion);
ControlStateChange* pushDetach(FuturePush* push);
void pushCatchup(Entity* e);
void pushInterp(Entity* e);
void repredict(ControlStateChange* first, Entity* e);
void serverPlacementApply(Entity* e);
void movementSetStateBits(Entity* e);

// The 11-bit angle code of a radian angle and back.
int controlAngleCode(float angle);
float controlAngleFromCode(int code);

// Installs the free and reset hooks and the entity-update members (start-up, tests).
void movementInstall();
void movementResetForTests();
