// The event queue windows: window 116 ("lfg") with its category tabs, the event rows, wait times,
// queue options and the join, leave, rejoin and abandon buttons; window 117 ("lfgdialog"), the
// queue dialog with its texts, its countdown and up to two buttons. Main thread only.
#pragma once

#include <cstdint>

struct TurnstileEvent;

// Who may queue: a league's leader, else a team's leader, else a player alone.
bool turnstileMayQueue();
// The first text of the leave confirmation, by the player's place in his team or league.
const char* turnstileLeaveQueueText();
// The status line's key for window 116 ("" when the list and its controls are shown).
const char* turnstileStatusKey(bool anyRows);
// One step of the dialog's countdown at that server second: the warning sound once the time
// left falls to 10 seconds, the decline action at 0. False once the countdown ran out.
bool turnstileDialogTick(uint32_t now);
// Whether the queue window gave way to the dialog: 0 no, 2 closed by it, 4 closed already.
int turnstileHiddenByDialog();

int turnstileWindow();
int turnstileReadyWindow();
void eventQueueWindowsInstall();
void eventQueueWindowsResetForTests();
