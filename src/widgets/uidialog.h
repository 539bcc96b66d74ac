// The dialog queue: every modal question or notice is a Dialog in one first-in, first-out queue;
// only the front eligible dialog is drawn (dialogDisplay) and answered. A dialog leaves the queue
// when it is answered, when its time runs out, or when its owner removes it or clears its class.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SMFBlock;

enum DialogType : int {
    DIALOG_YES_NO = 0,
    DIALOG_OK = 1,
    DIALOG_ONE_BUTTON = 2,
    DIALOG_TWO_BUTTONS = 3,
    DIALOG_TWO_BUTTONS_CANCEL = 4,
    DIALOG_THREE_BUTTONS = 5,
    DIALOG_NO_BUTTONS = 6,
    DIALOG_TEXT_ENTRY = 7,
    DIALOG_NAME_ENTRY = 8,
    DIALOG_NO_BUTTONS_ALT = 9,
    DIALOG_ACCEPT_CANCEL = 10,
    DIALOG_CANCEL = 11,
    DIALOG_NAME_PROMPT = 12,
    DIALOG_ARCHITECT_SAVE = 13,
    DIALOG_MORAL_CHOICE = 14,
};
inline constexpr int kDialogTypeCount = 15;

inline constexpr uint32_t DLGFLAG_GAME_ONLY = 0x01;    // held back while a shell menu owns the screen
inline constexpr uint32_t DLGFLAG_ALLOW_AT = 0x02;     // a name entry may begin with "@"
inline constexpr uint32_t DLGFLAG_WAIT_LOCK = 0x04;    // the timer locks the buttons instead of answering
inline constexpr uint32_t DLGFLAG_LITERAL_TEXT = 0x08; // the text is shown as it stands
inline constexpr uint32_t DLGFLAG_MASKED_ENTRY = 0x10;
inline constexpr uint32_t DLGFLAG_NAME_RULES = 0x20;
inline constexpr uint32_t DLGFLAG_ARCHITECT = 0x40;
inline constexpr uint32_t DLGFLAG_MODAL = 0x80;

inline constexpr int kDialogEntryDefaultLength = 20;
inline constexpr int kDialogEntryLongLength = 1023;
inline constexpr int kDialogSetTextLength = 255;
inline constexpr float kDialogDefaultWidth = 300;

using DialogCallback = void (*)(void* data);

struct DialogCheckBox {
    char label[128];         // message key
    uint8_t* value;          // toggled byte, or null
    const char* optionName;  // user option toggled with it, or null
};

struct Dialog {
    int type;
    uint32_t flags;
    int serial;
    int rowCount;
    int maxLength;
    float x, y;
    float width;
    float height;
    float timeLeft;
    float buttonAreaHeight;
    char* text;
    char* label1;
    char* label2;
    char* label3;
    DialogCallback onButton1;
    DialogCallback onButton2;
    DialogCallback onButton3;
    DialogCallback checkCallback;
    void* data;
    DialogCheckBox* checkBoxes;
    // Frees data when the dialog goes by any path (owners whose callbacks carry no data of
    // their own keep it in a record made for the dialog); null: the data is the owner's.
    DialogCallback freeData;
};

void dialogQueue(const char* text, int type, float width, float height, const char* label1, DialogCallback onButton1,
                 const char* label2, DialogCallback onButton2, const char* label3, DialogCallback onButton3,
                 uint32_t flags, DialogCallback checkCallback, DialogCheckBox* checkBoxes, int rowCount, int seconds,
                 int maxLength, void* data);
// The same; false when a queued dialog had the same text, callbacks and data (nothing queued;
// the data stays the queued dialog's). freeData also runs when the record cannot be had.
bool dialogQueueEx(const char* text, int type, float width, float height, const char* label1,
                   DialogCallback onButton1, const char* label2, DialogCallback onButton2, const char* label3,
                   DialogCallback onButton3, uint32_t flags, DialogCallback checkCallback, DialogCheckBox* checkBoxes,
                   int rowCount, float seconds, int maxLength, void* data, DialogCallback freeData);
void dialogStd(int type, float width, float height, const char* text, const char* label1, DialogCallback onButton1,
               const char* label2, DialogCallback onButton2, uint32_t flags, DialogCallback checkCallback,
               DialogCheckBox* checkBoxes, int rowCount, int seconds, int maxLength, void* data);
void dialogTimed(int type, const char* text, const char* label1, const char* label2, DialogCallback onButton1,
                 DialogCallback onButton2, uint32_t flags, int seconds);

void dialogClearQueue(int dialogClass);
void dialogRemove(const char* text, DialogCallback onButton1, DialogCallback onButton2);
bool dialogInQueue(const char* text, DialogCallback onButton1);
void dialogAnswerYesNo(bool yes);
void dialogAnswerByText(const char* text);

void dialogSetEditText(const char* text);
const char* dialogGetEntryText();
void dialogDestroyEntry();
SMFBlock* dialogEntryBlock();
// The text the next entry block starts with (null: none); freed once a block holds it.
const std::string* dialogInitialEntryText();
void dialogFreeInitialEntryText();

void dialogNamePrompt(bool first);
bool dialogNamePromptPending();
void dialogNamePromptDone();  // the prompt's answer went: its entry goes, the prompt stops coming back
void dialogHelperStatus(const char* text);
void dialogArchitect(int menuEntries);
void dialogArchitectTag(void* data);  // the tag callback the save-menu dialog is found by
// The moral choice with its two texts, watermark textures (empty or null: the defaults) and
// answers.
void dialogMoralChoiceEx(const char* left, const char* right, const char* leftImage, const char* rightImage,
                         DialogCallback onLeft, DialogCallback onRight, void* data, DialogCallback freeData);
const char* dialogMoralWatermark(int column);  // 0 left, 1 right

// The name-entry rules: leading characters outside the name alphabet go, a text of spaces
// only becomes empty, runs of spaces become one; with allowAt a leading "@" is kept.
std::string dialogCleanName(const char* text, bool allowAt);
// The entry's limit: 0 means 20, negative 1023.
int dialogEntryLimit(int maxLength);

// The queue, oldest first; the front eligible dialog (null: none).
const std::vector<Dialog*>& dialogQueueList();
Dialog* dialogFront();
bool dialogEligible(const Dialog* dialog);
// Takes the dialog out (when still queued) and frees it, without calling anything.
void dialogDelete(Dialog* dialog);
// Answers a dialog: taken out of the queue first, then the callback (null skipped) runs with
// its data, then the dialog is freed. False when it was not queued.
bool dialogAnswer(Dialog* dialog, DialogCallback callback);
// Whether the answer running now is a time-out's.
bool dialogAnsweringTimeout();

// Per-frame time limits: every timed dialog loses the frame's seconds; those expired without
// the wait lock are answered with onButton2, each once.
void dialogAdvanceTimers(float seconds);

// The story-arc editor's save-menu column: given its place, scale, width and entry bits, draws
// one button per set bit; non-zero when one was chosen.
struct DialogHooks {
    int (*saveMenuColumn)(float x, float y, float z, float scale, float width, int entries) = nullptr;
};
void dialogSetHooks(const DialogHooks& hooks);
const DialogHooks& dialogHooks();

int dialogDisplay();

void dialogsInstall();
void dialogResetForTests();
