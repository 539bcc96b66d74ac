// The login screen: shell menu 0, the front end's step from start-up to the game (loginState),
// the account screen with its name and password fields, the Login action, the silence question
// of the character-server link and the resets that lead back here. Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct SMFBlock;
struct ToolTip;

enum LoginState : int {
    kLoginAccount = 0,
    kLoginAgreement = 1,
    kLoginAgreementRefused = 2,
    kLoginServerList = 3,
    kLoginNda = 4,
    kLoginQueue = 5,
    kLoginCharacterSelect = 6,
    kLoginEntering = 7,
    kLoginVisitorTransfer = 8,
};

// The sub-screens that fade in their own state.
enum LoginScreenFade : int { kFadeAccount, kFadeAgreement, kFadeServerList, kFadeNda, kFadeCount };

inline constexpr int kLoginAccountChars = 14;
inline constexpr int kLoginPasswordChars = 16;
inline constexpr int kLoginTooltipCount = 50;
inline constexpr int kLoginSilenceSeconds = 40;  // silence before the question, and between questions
inline constexpr float kLoginFadeStep = 0.1f;    // per frame, times the frame step in 1/30 s
inline constexpr int kLoginMusicOwner = 100000;
inline constexpr int kLoginSoundOwner = 100001;

// What the login screen needs of the steps built after it (server list, agreement, character
// select, web browser, options window) and of the creation screens' widgets. Unset members do
// nothing; the tabs fall back to the standard button.
struct LoginStepHooks {
    void (*agreementScreen)() = nullptr;  // states 1 and 2
    void (*serverList)() = nullptr;       // state 3
    void (*ndaStep)() = nullptr;          // state 4
    void (*queueText)() = nullptr;        // state 5
    void (*charSelectFrame)(bool backEnabled) = nullptr;
    void (*charSelect)() = nullptr;       // state 6
    void (*visitorTransfer)() = nullptr;  // state 8
    bool (*visitorTransferPending)() = nullptr;
    void (*webBrowserClose)() = nullptr;
    void (*webOpenUrl)(const char* url) = nullptr;
    // The creation screens' tabs: 3 when clicked. look 2 normal, 3 dimmed.
    int (*drawArrowTab)(const char* key, float x, float y, float z, float width, float scale, uint32_t colour,
                        int look) = nullptr;
    int (*drawSelectionTab)(const char* key, float x, float y, float z, float width, float scale,
                            int flags) = nullptr;
};
void loginSetStepHooks(const LoginStepHooks& hooks);
// The front end's own steps over the hooks in force (what its start-up installs).
LoginStepHooks frontendStepHooks();
const LoginStepHooks& loginStepHooks();

int loginState();
void loginSetState(int state);
int loginPendingState();
void loginSetPendingState(int state);
int64_t loginQueueReadyTime();
void loginSetQueueReadyTime(int64_t msSince2000);
int loginCharSelectMode();
void loginSetCharSelectMode(int mode);
float loginFieldsFade(int screen);
bool loginKeepPasswordOnReset();
void loginSetKeepPasswordOnReset(bool keep);
bool loginLinkExistingAccount();
// The account-management page the "ManageAccountString" tab opens in the desktop's browser,
// by the region (the UK one has its own).
std::string loginManageAccountUrl();

// The menu handler, once a frame while the login menu is current.
void loginUpdate();
void loginAccountScreen();
// The Login action's login: 1 when the account server accepted it.
int loginSubmit();
// Seconds of character-server silence worth a question (-1: the link is gone), else 0.
int loginDbSilence();
// The same for a given processor second and silence (-1, or seconds since the last packet).
int loginDbSilenceAt(uint32_t nowSeconds, int silence);
void loginReturnToStart(void* unused = nullptr);
void loginScreenReset();
void loginUltraModeLow(void* unused = nullptr);
void loginUltraModeHigh(void* unused = nullptr);

// The creation screens' arrow and selection tabs, as the later steps draw them too.
inline constexpr int kLoginTabNormal = 2, kLoginTabDimmed = 3, kLoginTabClicked = 3;
int loginArrowTab(const char* key, float x, float y, float z, float width, float scale, uint32_t colour, int look);
int loginSelectionTab(const char* key, float x, float y, float z, float width, float scale, int flags);
// The server list's row tooltips (0 .. 49).
ToolTip* loginServerTooltip(int i);
void loginSetScreenReady(bool ready);
void loginOkDialog(const char* text);
void loginPlaySound(const char* name);  // a front-end sound, owner 100001

// What the creation screens do on the way in; unset members do nothing.
struct LoginCreationHooks {
    void (*reset)() = nullptr;                  // their state back to the start
    void (*setCostumeEditorFlag)(int on) = nullptr;
    void (*resetCostumeEditor)() = nullptr;     // the costume editor's state for the player
    void (*applySkinColours)() = nullptr;       // uiSetSkinColors
};
void loginSetCreationHooks(const LoginCreationHooks& hooks);
const LoginCreationHooks& loginCreationHooks();
// From the character select to the first creation screen (only while menu 0 is current).
void loginReset();
void loginCreationReset();
// The UI skin number: 0 hero, 1 villain, 2 the third city.
int uiSkin();
void uiSetSkin(int skin);
// Applies the skin: the art refreshed, the colours, the graphics settings again and the
// message prefix ("v_", "p_" or none); with resetEditor the costume editor's state too.
void setUISkin(int resetEditor);
// The character select's and the queue's Back: off the character server, logged in to the
// account server again for a fresh list.
void loginBackToServerList(void* unused = nullptr);

// The two edit fields (null before the first frame of the screen).
SMFBlock* loginAccountField();
SMFBlock* loginPasswordField();

void loginResetForTests();
