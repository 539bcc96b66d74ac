// Why a step of the new creator cannot be entered yet: the reasons the refused step listed, the
// screen that explains them with a button to the step that removes the first, the pulse that
// points the player at the controls concerned, and the creator's console commands.
#pragma once
#include <string>
#include <vector>

using RedirectTest = int (*)(int);
struct RedirectEntry {
    int menu;
    std::string message;
    RedirectTest test;  // nonzero once the reason no longer holds
    int order;
};

// The reasons in use.
inline constexpr int kRedirectOrigin = 1, kRedirectClass = 2, kRedirectPrimary = 3, kRedirectSecondary = 4,
                     kRedirectPower = 5;

const std::vector<RedirectEntry>& redirectList();
extern float redirectPhase;
void redirectClear();
void redirectAdd(int order, int menu, const char* message, RedirectTest test);
void redirectKeep();
float redirectPulse(int order);
// The screen of the redirect menu, one frame.
void redirectMenu();
// "redirect N": every listed reason of that order leads to its step.
void creatorRedirect(int order);
// The redirect screen's own link handler: only its "cmd:redirect N" links do anything.
int redirectLink(const char* href);
// "ultra_tailor" and "gender": the body step in edit mode, without the steps' checks.
void tailorCommand();
void redirectResetForTests();
