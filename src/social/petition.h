// The petition window (30, "petition"): a petition to the support staff or a bug report, each
// with a category from two groups, a summary and a description, sent as one console line
// ("petition_internal", which the map server takes, or "bug_internal"); and the framed text
// field the player note window uses too. Main thread only.
#pragma once

#include <string>

struct UIEdit;

inline constexpr int kPetitionWindow = 30;
inline constexpr int kPetitionSummaryMax = 256;
inline constexpr int kPetitionDescriptionMax = 512;

enum PetitionMode : int { kPetitionClosed = 0, kPetitionPetition = 1, kPetitionBug = 2 };

// "petition" (bug false) and "bug": the mode, the kept text, the window opened.
void petitionOpen(bool bug, const char* text);
int petitionWindow();

// A framed edit box: 1 when Enter was pressed in it while it has the focus, 2 when it was
// clicked (it then takes the focus), else 0.
int petitionTextField(UIEdit* field, float x, float y, float z, float width, float height, float scale);
// The first Enter (main or keypad) or Escape pressed this frame: its key code, or 0.
int textFieldKeyPressed();

// The choice groups: group 1's and group 2's selection (-1 none; at most one is set).
int petitionMode();
void petitionSetMode(int mode);  // "FileBugReport" switches to 2
int petitionGroupChoice(int group);
void petitionChoose(int group, int index);
// The option keys of a group in the current mode.
int petitionGroupSize(int group);
const char* petitionGroupOption(int group, int index);
// The category sent: group 1's index plus 1 (petition) or plus 0 (bug), else group 2's plus 4.
int petitionCategory();
// The texts with line feeds, carriage returns, "<" and ">" made blanks and "$$" broken apart.
std::string petitionCleanText(const char* text);
// The console line the send button runs.
std::string petitionCommandLine(const char* summary, const char* description);
// The send button: the line runs, the kept text goes, the window closes.
void petitionSend();
void petitionCancel();
UIEdit* petitionSummaryField();
UIEdit* petitionDescriptionField();

void petitionResetForTests();
