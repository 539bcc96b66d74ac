// The character's name at the foot of every new-creator screen and in the registration field:
// the typed text, the base title picked out of it, and the round button that asks the character
// server to hold the name while the creator is open. Also the costume save screen's name plate
// and the round widget that shows the staged download's progress.
#pragma once
#include <cstdint>

struct SMFBlock;

// The check's states.
inline constexpr int kNameIdle = 0, kNameReserved = 1, kNameWaiting = 2, kNameRenewing = 3, kNameUnavailable = 4;
inline constexpr int kNameCheckedBytes = 32;
inline constexpr int kNameRenewSeconds = 601;
inline constexpr int kNameWaitSeconds = 4;
inline constexpr int kNameRenewWaitSeconds = 5;

struct NameFieldState {
    SMFBlock* block;
    bool touched;
    bool hovered;
    int checkState;
    uint32_t checkTime;
    char checkedName[kNameCheckedBytes];
    uint32_t nextClick;
    float frame;
    bool cycleDone;
    int titlePending;
    int titleLast;
};
NameFieldState& nameField();

// A base title as the title tables give it: the words put before the name, the text of the
// choice, and what the player's title takes with it.
struct BaseTitle {
    const char* title;
    const char* choose;
    int gender;
    int attachArticle;
};
struct NameTitleHooks {
    // The player's "Base" titles, from the first; false past the last (or without tables).
    bool (*baseTitle)(int index, BaseTitle* out) = nullptr;
};
const NameTitleHooks& nameTitleHooks();
void nameSetTitleHooks(const NameTitleHooks& hooks);

// Where the staged download stands: false unless it is active with a stage pending. Without a
// source set, the launcher link's state.
using StageSource = bool (*)(int* stage, float* progress);
void stageInfoSetSource(StageSource source);
bool stageInfoPending(int* stage, float* progress);

// The check's clock: seconds since 2000 with the server's offset.
uint32_t nameCheckNow();

// form 0 the bottom bar, 1 the registration field, 2 the registration field of a character that
// exists already (its name shown, no check).
void drawNameField(int form);
void nameCheckTick();
void nameCheckReply(int available, int state);
// The answer through the protocol's table: the state and its change with the answer's time.
int nameCheckState();
void nameCheckSet(int state, uint32_t answeredAt);
// The button's click: the name held in checkedName (cut on a whole character) and asked for.
void nameCheckClick();
int nameFieldTitleLength(const char* text);
// The name after any base title; null without a block.
const char* nameFieldName();
float drawTitleChoice(float x, float y);
float drawNamePlate(SMFBlock* block, float x, float y);
void drawStageInfo(float x, float y, float z, float scale);
// The navigation reset: the first values, the edit block freed.
void nameFieldReset();
void nameFieldResetForTests();
// The request's way out (the character-server link) and the clock, replaceable by tests.
using NameCheckSender = void (*)(const char* name);
void nameCheckSetSenderForTests(NameCheckSender sender);
void nameCheckSetClockForTests(uint32_t (*now)());
