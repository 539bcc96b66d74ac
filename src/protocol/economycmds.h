// The map server's commands that open, fill and close the economy windows: trade, combining,
// stores, salvage, the auction, the tailor, respecification, reward choices, powers put into
// the tray, reward tokens and the villain costume editor; and the rule that closes a window.
//
// The auction's banned flag, the tailor's values and the reward choice are kept here until the
// economy and character-creation windows own them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kWindowTrade = 19;
inline constexpr int kWindowStore = 27;
inline constexpr int kWindowCostume = 34;
inline constexpr int kWindowRewardChoice = 37;
inline constexpr int kWindowAuction = 113;
inline constexpr int kWindowSalvageOpen = 125;
inline constexpr int kMenuTailor = 5;
inline constexpr int kMenuCostumeEditor = 8;
inline constexpr int kTrayObjectPower = 1;

// Window modes of the window manager.
inline constexpr int kWindowModeGrowing = 1;
inline constexpr int kWindowModeOpen = 2;
inline constexpr int kWindowModeShrinking = 3;
inline constexpr int kWindowModeClosed = 4;

// The tailor as SERVER_TAILOR_OPEN left it.
struct TailorState {
    uint32_t freeChange;
    bool noFee;           // the free-change value is not 0
    int direct, secondFlag;
    int selectionMode;    // 1 plain, 2 with the body-type choice
    bool selectPending;   // the costume window was opened for this choice and has not taken it
};

// What one reward choice and one opened pack keep of what the server sends.
inline constexpr uint32_t kRewardChoicesKept = 32;
inline constexpr uint32_t kOpenSalvageRewardsKept = 64;

struct RewardChoiceEntry {
    bool present;         // an absent choice keeps its place
    int flag;
    std::string key;      // the message key as sent
    std::string caption;  // translated (the key itself when no message has it)
};

struct RewardChoice {
    std::string description;
    int flag;
    std::vector<RewardChoiceEntry> choices;
};

// A tray object made by SERVER_SEND_TRAY_ADD.
struct TrayObject {
    int kind;
    int powerSet;
    int power;
    float scale;
};

void economyCmdsInstallHandlers();

// Closes a window as the window manager does: nothing when it is closed or closing; otherwise
// it and its children shrink, and in the game (outside base editing) its state goes to the
// server.
void gcmdWindowClose(int window);
// The window is open or opening.
bool gcmdWindowShown(int window);

bool auctionBanned();
const TailorState* tailorState();
void tailorClearSelectPending();
const RewardChoice* rewardChoice();

void economyCmdsResetForTests();
