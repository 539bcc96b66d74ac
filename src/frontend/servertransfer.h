// The server transfer of the character select (its mode 8): asks the character server for the
// servers the current character could move to, lets the player pick one in a list and sends the
// request; the server does the move. Runs once a frame from the character select while its
// mode is 8. Main thread only.
#pragma once

#include <cstdint>

inline constexpr int kTransferIdle = 0;
inline constexpr int kTransferWaiting = 2;
inline constexpr int kTransferPicking = 3;
inline constexpr int kTransferError = 4;
inline constexpr int kTransferSent = 5;
inline constexpr int64_t kTransferWaitSeconds = 11;
inline constexpr int kTransferNameSize = 60;   // 59 characters and the terminator
inline constexpr int kTransferErrorSize = 100;  // 99 characters and the terminator

struct DestinationShard {
    char name[kTransferNameSize];
    int32_t freeSlots;  // above 0
};
static_assert(sizeof(DestinationShard) == 64, "the pool's record size");

// "charTransferButton": a fresh request for the destination list.
void serverTransferStart();
// One frame by the step.
void serverTransferFrame();
// One destination of the list message (only while a request is pending): kept unless it is the
// current server, a case twin of one kept, or without free slots.
void serverTransferAddDestination(const char* name, int c1, int c2, int c3, int c4);
// The list message's end; errorText set: a list without destinations, shown while pending.
void serverTransferListEnd(const char* errorText);
// Ends the picking: 0 cancel, 4 error, 5 confirm (the request is sent).
void serverTransferSetDestination(int outcome);
// Runs when the transfer is over (the character select's return to its mode 1).
void serverTransferSetDone(void (*done)());

int serverTransferStep();
int serverTransferDestinationCount();
const DestinationShard* serverTransferDestination(int index);
const char* serverTransferErrorText();
const char* serverTransferChosen();
// Seconds since 2000 plus the time offset; null: the timers' clock.
void serverTransferSetClock(int64_t (*seconds)());
// The list view's selection (tests): the row index, -1 none.
void serverTransferSelect(int index);
void serverTransferResetForTests();
