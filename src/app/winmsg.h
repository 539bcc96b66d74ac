// Modal alerts, questions, error boxes and dialogs of the client, with their console fallbacks.
#pragma once

#include <cstddef>

struct RenderMessage;

inline constexpr const char* kAlertCaption = "Vantara Alert";
inline constexpr const char* kPromptCaption = "Vantara Prompt";
inline constexpr const char* kEditValuePrompt = "Enter new value.";
inline constexpr const char* kChooseFolderTitle = "Choose a new working directory.";
// The text-entry dialog holds the prompt and the value in 256 UTF-16 units each, terminator
// included; longer texts are cut there.
inline constexpr int kTextEntryUnits = 256;
inline constexpr int kTextEntryResultBytes = 4096;
inline constexpr int kFileDialogPathMax = 255;
inline constexpr int kFolderPathMax = 260;

// Lets the utilities library's dialogs reach the desktop: installs the presenter that shows
// them as desktop message boxes, and copying to the clipboard reach the desktop's. Called once
// at start-up.
void winMsgInstallDialogs();

// Shows text to the user. With "nopopup" it prints "winMsgAlert: <text>"; otherwise the text
// goes to stderr and, where a desktop is reachable, into the alert box. From the render
// thread it is posted to the main thread instead.
void winMsgAlert(const char* text);
// Reports an error: "ERROR: <text>" on the console with "nopopup", in image-server mode or
// while Shift is held; otherwise the error dialog with the title and the source line (the
// owner is kept for the render thread's record). From the render thread it is posted.
void winErrorPrint(const char* owner, const char* text, const char* title, const char* source);
// Questions: 1 for OK (Yes), 0 for Cancel (No). In no-GUI mode, or where no box can be shown,
// they print "<name>: <text>" and answer 0 without waiting.
int winMsgOkCancel(const char* text);
int winMsgYesNo(const char* text);
// An error box, or "winMsgError: <text>" in no-GUI mode.
void winMsgError(const char* text);
// The crash prompt of the next start: a warning box under the caption, with Yes and No or
// with OK alone; true for Yes. Where no box can be shown, caption and text are printed and
// the answer is No.
bool winMsgCrashPrompt(const char* caption, const char* text, bool yesNo);

// Shows a record the render thread posted (kRenderMsgError, kRenderMsgAlert), on the main
// thread, then frees it and its texts.
void winMsgShowPosted(int type, RenderMessage* record);

// The developer dialogs. Each clears the input state once it has closed.
// Asks for a text under the prompt, offering the world editor's property names; the value
// (UTF-8, size bytes with its terminator) comes in as the default and goes back when OK was
// pressed. Prompt and value are cut to 255 UTF-16 units. True for OK.
bool winEnterTextDialog(const char* prompt, char* value, std::size_t size);
// The same dialog under "Enter new value." for a growable string, without the length limit.
bool winEditValueDialog(char** value);
// Asks for a file to open (or to save, asking before one is overwritten). path holds up to
// 255 characters: the suggestion going in, the choice coming out. filter is a list of name
// and pattern pairs, each ended by a NUL, ended by an empty name ("Text\0*.txt;*.log\0\0");
// null offers every file. Answers path, or null when cancelled.
char* winFileDialog(char* path, const char* filter, bool save);
// Asks for a folder; the path in a process-wide buffer, or null when cancelled.
const char* winChooseFolderDialog();
