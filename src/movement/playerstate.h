// The player state: the server's view of the player's situation (alive, dead, waiting for the
// hospital transfer), the dead timer and the answer to the transfer question. Main thread only.
#pragma once

#include <cstdint>

struct Packet;

enum PlayerState : int {
    kPlayerStateSimple,
    kPlayerStateCreateTeamContainer,
    kPlayerStateCreateTeamContainerWait,
    kPlayerStateDead,
    kPlayerStateResurrect,
    kPlayerStateAwaitingGurneyXfer,
    kPlayerStateCount,
};

inline constexpr float kPlayerDeadTicks = 75.0f;
inline constexpr int kWindowDeath = 32;
inline constexpr int kWindowModeGrowing = 1;
inline constexpr int kClientInputGurneyXfer = 9;

// The window the dead player's death window opens through; null does nothing.
struct PlayerStateHooks {
    void (*windowSetMode)(int window, int mode) = nullptr;
    bool (*controlledDead)() = nullptr;  // neutral: not dead
};
void playerStateSetHooks(const PlayerStateHooks& hooks);
const PlayerStateHooks& playerStateHooks();

const char* playerStateName(int state);  // null outside the table
void playerStateSet(int state, int data);
// The state the server set, announced by its command handler: stored without a message.
void playerStateReceive(int state, int data);
int playerStateGet();
uint8_t playerStateGetData();
float playerStateDeadTimer();
// Once a frame with the frame's ticks.
void playerStateUpdate(float ticks);
// The answer to the transfer question, written to the client input packet while dead.
void playerStateSendAnswer(Packet* packet, bool answer);
void playerStateResetForTests();
