// The map server's text commands: chat and console lines, modal boxes, the timed power-request
// and team-level questions, the moral choice, the rename and promotion prompts and the
// triggers of pop-up help; and the client commands their answers send.
#pragma once

#include <cstdint>

inline constexpr int kConsoleOutputMax = 1027;    // characters of SERVER_SEND_CONSOLE_OUTPUT shown
inline constexpr int kPromotionTargetSize = 64;   // 63 characters
inline constexpr float kTeamLevelTimerSeconds = 30;
inline constexpr int kOptionHidePromptCoop = 48;
inline constexpr int kOptionAutoAcceptTeamLevelAbove = 89;
inline constexpr int kOptionAutoAcceptTeamLevelBelow = 90;
inline constexpr int kMoralChoiceLeft = 1;
inline constexpr int kMoralChoiceRight = 2;

// A prompt the player may switch off: the check box's caption, the flag it toggles (null: the
// option) and the option.
struct IgnorablePrompt {
    const char* caption;
    int* flag;
    int optionId;
};

// Installs the handlers of these commands into the game-command loop.
void serverTextInstallHandlers();

// ---- The answers

void uiNet_sendAcceptPowreq();
void uiNet_sendDeclinePowreq();
void uiNet_sendAcceptTeamlevel();
void uiNet_sendMoralChoiceResponse(int choice);
void uiNet_sendRenameBuildResponse();
void uiNet_sendDoPromote();
// The first button of the team-level question: "leaveTeam".
void serverTextLeaveTeam();

// ---- What the questions left

uint32_t serverTextPendingPowreq();  // 0: none
const char* serverTextPromotionTarget();

void serverTextResetForTests();
