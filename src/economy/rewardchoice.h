// The reward choice window (37): the server's description and choices, one row picked and
// accepted, or every reward declined after a question.
#pragma once

#include <string>
#include <vector>

#include "widgets/uiscrollbar.h"

struct RewardChoice;
struct SMFBlock;

inline constexpr int kWindowRewardChoiceId = 37;
inline constexpr float kRewardChoiceMaxHeight = 500;

struct RewardChoiceRow {
    SMFBlock* text = nullptr;
    int disabled = 0;
    int visible = 0;    // 0: sent as absent; the row keeps its index
    std::string label;  // shown as formatted text: a translation, or the server's key as text
};
struct RewardChoiceState {
    std::string description;  // the server's message key
    bool mustChoose = false;
    std::vector<RewardChoiceRow> choices;
    int selected = -1;
    ScrollBar scroll{};
    bool shownLastFrame = false;
    SMFBlock* descriptionBlock = nullptr;
};
RewardChoiceState& rewardChoiceState();

void rewardChoiceClear();
// A new offer from the protocol's record: the rows made again, nothing selected.
void rewardChoiceReceive(const RewardChoice* choice);
// The description as shown: translated when a message has the key, else the key as text.
std::string rewardChoiceDescriptionText();
// A row chosen as a press on it would (absent, disabled and unknown rows are refused).
bool rewardChoiceSelect(int index);
// "AcceptReward": sends the selected row; false with nothing selected.
bool rewardChoiceAccept();
// "ChooseNothingString": the question whose "IWantNothing" runs "clearRewardChoice".
void rewardChoiceDecline();

int rewardChoiceWindow();
void rewardChoiceInstall();

void rewardChoiceResetForTests();
