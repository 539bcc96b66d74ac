// The loading progress record: each loading step leaves its text in the settings store, so that
// the start after a crash during loading can tell the user, and offer safe mode.
#pragma once

inline constexpr const char* kGameProgressValue = "GameProgress";
inline constexpr const char* kGameProgressUserStringValue = "GameProgressUserString";
inline constexpr const char* kGameProgressDialogTypeValue = "GameProgressDialogType";
inline constexpr const char* kCrashPromptSafeMode = "CrashPromptSafeMode";
inline constexpr const char* kCrashDialogTitleKey = "CrashDialogTitle";

// What the next start shows for a step that never finished.
inline constexpr int kProgressDialogNone = -1;
inline constexpr int kProgressDialogInfo = 0;
inline constexpr int kProgressDialogYesNo = 1;   // "yes" starts in safe mode

inline constexpr int kGameProgressTextMax = 99;
inline constexpr int kGameProgressUserStringSize = 100;

// Writes the step: its text, the message key to show should the process die in it (null:
// none), and how to show it. Nothing is written until checkCrashPrompt has run. With the
// crash check on, a step whose text is the progress test text ends the process as a crash
// in it would, leaving the record behind.
void recordGameProgress(const char* userStringKey, const char* text, int dialogType);
// Shows what the previous run left (a key and a dialog type other than none) under the title
// keyed "CrashDialogTitle"; "yes" to a question turns "safemode" on. Then enables recording.
void checkCrashPrompt();
// The last step recorded (at most 99 characters), for crash reports.
const char* gameProgressLastStep();
bool gameProgressRecording();
// A load step ("text" now, the end text and its seconds later) that is also a progress record
// without a message key.
void loadStartProgress(const char* text);
// Recording off and no step kept (tests).
void gameProgressReset();
