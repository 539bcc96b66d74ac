// The module-wide selection and caret of formatted text: set and cleared, extended from the
// keyboard, moved between the blocks of a tab group, lost by a block that is not drawn, the
// caret's blink, link commands and copying the selection.
#pragma once

#include "font/smf.h"

#include <string>

// Pending key states.
enum SmfKeyState {
    kSmfKeyNone = 0, kSmfKeyMoved = 1, kSmfKeyUp = 2, kSmfKeyDown = 3, kSmfKeyLeftAtStart = 4, kSmfKeyHome = 5,
    kSmfKeyEnd = 6, kSmfKeyRightAtEnd = 7, kSmfKeyTab = 8, kSmfKeyShiftTab = 9, kSmfKeyCtrlLeft = 10,
    kSmfKeyCtrlRight = 11, kSmfKeyDragOutside = 12, kSmfKeyEscape = 13,
};

inline constexpr float kSmfBlinkSeconds = 0.6f;

void smf_ClearSelection();
void smf_SetSelection(SMFBlock* block, int index);
void smf_SelectBlock(SMFBlock* block);
bool smf_TakeFocus(SMFBlock* block);
SMFBlock* smf_FocusedBlock();
int smf_CaretIndex();  // -1 without focus
bool smf_IsBlockSelected(const SMFBlock* block);
int smf_KeyState();
int smf_PreviousKeyState();

// Once a frame, before the windows draw; seconds is the frame's time.
void smf_Update(float seconds);
// What smf_Display tells the selection of each block it draws (the tab order of the frame).
void smf_NoteDisplayed(SMFBlock* block);

// The selected text in display order: pieces of one block on different lines joined by a
// space, of different blocks by a line break.
std::string smf_SelectedText();
// Copies the selected text (else the last one) to the clipboard as UTF-8; false when there is
// none or the clipboard refused it.
bool smf_CopyStringToClipboard();

// Console commands from "cmd:" links run only for blocks whose owner marked their text trusted
// (the client's own data); a line with "$$" (several commands) is refused. True when run.
bool smf_RunCmdLink(const SMFBlock* block, const char* href);
// A clicked link: the block's handler when it has one, else the trusted command rule.
void smf_ActivateLink(const SMFBlock* block, SmfLinkHandler handler, const char* href);
void smf_SetTrustedCommands(SMFBlock* block, bool trusted);

// The character range [from, to) of the block that the selection covers, the blocks taken in
// display order; false when it covers none of it.
bool smf_SelectionRange(const SMFBlock* block, int* from, int* to);

// The mouse side, run by smf_Display for each block it draws: presses and drags that select,
// clicked links, the right-click text menu, the keyboard's search for the caret's next place,
// and then the hover and selection marks drawing reads.
void smf_Interact(SMFBlock* block, float x, float y, float z, float width, float height, SmfLinkHandler link,
                  const SmfTextDefaults* defaults);
// Also keeps the focused block's caret in view: the block's scroll offsets, and its scroll
// request to the owner when a key moved the caret outside its clip rectangle.
void smf_Select(SMFBlock* block, float x, float y, float width, float height, const SmfTextDefaults* defaults);
bool smf_isCurrentlyDragging();
// Moves the caret (the selection's end) to the block's index, the start staying.
void smf_SetSelectionEnd(SMFBlock* block, int index);
// The caret's next place found by this frame's search, taken over by the next update.
void smf_SetPendingTarget(SMFBlock* block, int index);
bool smf_KeysHandled();
// This frame's keys reached the focused block or moved its caret.
bool smf_KeyActivity();
void smf_SetKeysHandled();
unsigned smf_FrameSerial();  // counts the updates
void smf_SetDragging(bool dragging);
// A drag outside the text: the mouse touched text this frame, or a block offers the caret a
// place (the nearest offer by vertical distance wins when no text was touched).
void smf_NoteDragOverText();
void smf_OfferDragTarget(SMFBlock* block, int index, float distance);

// A block about to be destroyed: a selection with an end in it goes, and nothing keeps it.
void smf_ForgetBlock(SMFBlock* block);

void smfSelectResetForTests();
