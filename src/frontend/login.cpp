// The login screen and the front end's state from start-up to the game.
#include "frontend/login.h"
#include "core/standin.h"

#include "frontend/charfetch.h"

#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/input.h"
#include "app/mainloop.h"
#include "app/startup.h"
#include "app/window.h"
#include "graphics/loadscreen.h"
#include "core/language/locale.h"
#include "core/language/msgformat.h"
#include "entity/entclient.h"
#include "font/smf.h"
#include "frontend/charselect.h"
#include "font/smfselect.h"
#include "font/smfutil.h"
#include "graphics/gfxsettings.h"
#include "movement/player.h"
#include "net/crypt.h"
#include "platform/urlopen.h"
#include "protocol/authcipher.h"
#include "protocol/authlogin.h"
#include "protocol/dbclient.h"
#include "protocol/gamesettings.h"
#include "protocol/loginfields.h"
#include "protocol/resumeinfo.h"
#include "system/timing.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"
#include "widgets/uistdbutton.h"
#include "widgets/uitooltip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Runs the login menu frame by frame, from the account screen through agreement, server list and
// queue to character select. One LoginScreen object holds the state number that picks what
// loginUpdate draws, and the later steps are reached through s_hooks. Typed text goes from the
// formatted-text fields through loginAction into the stored login fields, and loginSubmit sends
// those to the account server. loginScreenReset clears screenReady, which makes the next
// loginUpdate run firstFrame and refill the fields from the stored ones. The text blocks must
// exist before the account screen draws, and firstFrame sees to that.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kRememberColour = 0x92B1D0FFu;
constexpr uint32_t kLoginTabColour = 0x648D0CFFu;
constexpr uint32_t kExitTabColour = 0x9C2206FFu;
constexpr float kTextZ = 20, kFieldArtZ = 10, kWarningZ = 1010;
constexpr float kFieldBoxW = 342, kFieldBoxH = 278;
constexpr int kLabelChars = 1023;
// Dimmed and clicked share the value 3 without clashing: the first is a look passed in to a tab,
// the second a result that comes back.
constexpr int kTabNormal = 2, kTabDimmed = 3, kTabClicked = 3;
constexpr int kSelectionTabFlags = 0x8002;
constexpr int kDialogClassNormal = 0;
constexpr const char* kFieldArt = "loginscreen_typefield";
constexpr const char* kTickOn = "loginscreen_checkfield_selected.tga";
constexpr const char* kTickOff = "loginscreen_checkfield.tga";
constexpr const char* kGroupName = "LoginScreen";
// The account site is configuration; the management page's path and query are fixed.
constexpr const char* kAccountSite = "https://account.vtr.example";
constexpr int kRegionUK = LOCREGION_EU;

// Created together by createBlocks and kept for good; a reset of the screen changes their text but
// does not recreate them.
struct Blocks {
    SMFBlock* accountLabel = nullptr;
    SMFBlock* rememberLabel = nullptr;
    SMFBlock* passwordLabel = nullptr;
    SMFBlock* linkLabel = nullptr;
    SMFBlock* account = nullptr;
    SMFBlock* password = nullptr;
};

// Everything the login screen remembers between frames. The defaults are the start-up state, and
// loginResetForTests returns to them by assigning a fresh object.
struct LoginScreen {
    int state = kLoginAccount;
    int pendingState = kLoginCharacterSelect;
    bool screenReady = false;
    bool charSelectEntered = false;
    float fades[kFadeCount] = {};
    bool keepPasswordOnReset = false;
    bool linkExistingAccount = false;
    int64_t queueReadyTime = 0;
    int charSelectMode = 1;
    uint32_t nextReport = 0;  // processor seconds; 0: none set
    bool editNpcTried = false;
    // The fields the developer's editor last logged in with (the password enciphered).
    std::string editNpcAccount;
    uint8_t editNpcPassword[kSavedPasswordSize] = {};
    Blocks blocks;
    ToolTip tooltips[kLoginTooltipCount] = {};
};

LoginScreen s;
LoginStepHooks s_hooks;

// Plain copies of the password do not outlive their use.
void wipeText(std::string* text) {
    // The characters are overwritten before clear, because clear alone would leave them in the
    // buffer that shrink_to_fit then gives up.
    if (text->empty()) return;
    authWipe(text->data(), text->size());
    text->clear();
    text->shrink_to_fit();
}

// Clears both copies a block holds, the source text and the plain one. Setting textChanged marks
// the block as altered, so the emptied text is not shown from an earlier layout.
void wipeBlock(SMFBlock* block) {
    if (!block) return;
    wipeText(&block->text);
    wipeText(&block->plainText);
    block->textChanged = true;
}

SMFBlock* makeLabel(const char* key) {
    SMFBlock* block = smfblock_Create();
    block->maxLength = kLabelChars;
    block->text = localizedPrintf(key);
    block->textChanged = true;
    return block;
}

// The account and password fields differ only in their length limit and maskMode; sharing one
// groupName puts them in the same group.
SMFBlock* makeField(int maxChars, bool masked) {
    SMFBlock* block = smfblock_Create();
    block->interactMode = 3;
    block->formatMode = 1;
    block->inputMode = 1;
    block->scrollMode = 2;
    block->plainCopyMode = 2;
    block->menuItems = 0;
    block->maxLength = maxChars;
    block->maskMode = masked ? 2 : 1;
    block->groupName = kGroupName;
    block->tabOrder = -1;
    smf_SetEditSounds(block);
    return block;
}

void createBlocks() {
    Blocks& b = s.blocks;
    // The account block stands for the whole set: once it exists, later first frames reuse all six
    // blocks.
    if (b.account) return;
    b.accountLabel = makeLabel("AccountString");
    b.rememberLabel = makeLabel("RememberAccountName");
    b.passwordLabel = makeLabel("PasswordString");
    b.linkLabel = makeLabel("LinkToExistingAccountString");
    b.account = makeField(kLoginAccountChars, false);
    b.password = makeField(kLoginPasswordChars, true);
}

void setFieldText(SMFBlock* block, const char* text) {
    // The old content is wiped first because assigning over it could leave part of a longer
    // password in the buffer. For the same reason text must not point into this block's own
    // strings, which are gone by the time it is copied.
    wipeBlock(block);
    block->text = text;
    block->textChanged = true;
}

void playSound(const char* name, int owner) { uiHookCall<&UiSoundHooks::playSpatial>(uiSoundHooks(), name, owner); }

void okDialog(const char* text) {
    dialogStd(DIALOG_OK, 0, 0, text, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
}

void drawArt(const char* name, float x, float y, float z) {
    displaySpriteClipped(uiArt(name), x, y, z, 1, 1, kWhite);
}

void drawLabel(SMFBlock* block, float x, float y, uint32_t colour) {
    // Works on a copy, so the label's colour does not leak into the defaults that drawField and
    // others pass.
    SmfTextDefaults attribs = smfDefaultAttribs;
    attribs.value[kSmfStackColor] = intptr_t(colour);
    smf_Display(block, x, y, kTextZ, kFieldBoxW, kFieldBoxH, false, false, &attribs, nullptr);
}

void drawField(SMFBlock* block, float x, float y) {
    smf_Display(block, x, y, kTextZ, kFieldBoxW, kFieldBoxH, false, false, &smfDefaultAttribs, nullptr);
}

// A labelled switch. Its tick is centred 40 units left of a label centred on the column (the
// tabs' centre line): drawn from the column's left edge instead, the label's first letters
// would sit under the tick.
void drawTickRow(SMFBlock* label, uint32_t colour, bool ticked, float labelY, float centreY) {
    // For a label 100 units wide the text starts at 813 - 50 = 763 and the tick is centred at 773
    // - 50 = 723, which is 40 to its left whatever the label's width.
    constexpr float kColumnCentre = 813, kTickCentre = kColumnCentre - 40;
    const float labelWidth = uiTextWidth(kUiFontDefault, 1, label->text.c_str());
    drawLabel(label, kColumnCentre - labelWidth / 2, labelY, colour);
    AtlasTex* art = uiArt(ticked ? kTickOn : kTickOff);
    displaySpriteClipped(art, kTickCentre - labelWidth / 2 - artWidth(art) / 2, centreY - artHeight(art) / 2, kTextZ,
                         1, 1, kWhite);
}

bool clickedRow(float y) {
    // The hit area is the full column, 342 wide and 15 high, so the tick, the label and the space
    // beside them all switch the row. The row at 332 reacts from 332 to 347, around its tick's
    // centre at 340.
    CBox box = {642, y, 984, y + 15};
    return mouseClickHit(&box, kMouseButtonLeft);
}

int arrowTab(const char* key, float x, float y, float width, uint32_t colour, int look) {
    return loginArrowTab(key, x, y, kTextZ, width, 0.9f, colour, look);
}

int selectionTab(const char* key, float x, float y, float width) {
    return loginSelectionTab(key, x, y, kTextZ, width, 1, kSelectionTabFlags);
}

bool fieldHasText(const SMFBlock* block) { return block && !block->text.empty(); }

// The Login action: the typed fields become the current login, and the account server is asked.
void loginAction() {
    // Expects the blocks to exist. It copies the fields into the stored login first, because
    // loginSubmit reads only the stored one.
    Blocks& b = s.blocks;
    dialogClearQueue(kDialogClassNormal);
    // The selection is dropped only when it lies in one of these two fields; one held elsewhere
    // stays.
    if (smf_IsBlockSelected(b.account) || smf_IsBlockSelected(b.password)) smf_ClearSelection();
    // The fields hold formatted-text source: a typed "<" or "&" is an entity there.
    const std::string account = smfDecodeEntities(b.account->text);
    loginFieldsSetAccountName(account.c_str());
    // An empty password field leaves the stored password untouched, so loginSubmit decides with
    // whatever is stored.
    if (fieldHasText(b.password)) {
        std::string plain = smfDecodeEntities(b.password->text);
        loginFieldsSetPassword(plain.c_str());
        wipeText(&plain);
    }
    // The state moves on only when the login was accepted. After a refusal the typed text stays in
    // both fields for another try; after success the password field is emptied, except with
    // quillan set.
    if (loginSubmit()) {
        s.state = kLoginAgreement;
        if (!g_gameVars.quillan) setFieldText(b.password, "");
    }
}

void updateFades() {
    // Scaled by the frame's time, so the fade takes equally long at any frame rate.
    const float step = kLoginFadeStep * TIMESTEP;
    const int own[kFadeCount] = {kLoginAccount, kLoginAgreement, kLoginServerList, kLoginNda};
    for (int i = 0; i < kFadeCount; ++i) {
        float& f = s.fades[i];
        // The current state's screen rises towards 1 while the others fall towards 0, so a change
        // from account to agreement moves both in the same frame. The clamps give exact end
        // values, which loginAccountScreen relies on when it tests for a fade below 1. In a state
        // that owns no fade, all four fall.
        f = s.state == own[i] ? std::min(1.0f, f + step) : std::max(0.0f, f - step);
    }
}

// Runs on the first loginUpdate after start-up and after each reset. With a visitor transfer
// pending it switches state and returns before any field is created, so the account and password
// pointers can still be null then.
void firstFrame() {
    s.screenReady = true;
    if (VTR_CALL_HOOK(s_hooks, visitorTransferPending)) {
        s.state = kLoginVisitorTransfer;
        return;
    }
    createBlocks();
    setFieldText(s.blocks.account, smfEscapeForDisplay(loginFields()->accountName).c_str());
    smf_SetSelection(s.blocks.account, 0);
    char password[kSavedPasswordSize];
    loginFieldsGetPassword(password);
    // The stored values are plain text but the fields hold formatted-text source, so they are
    // escaped on the way in, as loginAction decodes them on the way out. Without this a password
    // containing "<" would be read as markup. The raw array and the escaped string are each wiped
    // after their last use.
    std::string shown = smfEscapeForDisplay(password);
    authWipe(password, sizeof password);
    setFieldText(s.blocks.password, shown.c_str());
    wipeText(&shown);
    for (ToolTip& tip : s.tooltips) addToolTip(&tip);
    const GfxMachine& machine = gfxMachine();
    // Offered once: showLoginDialog is set and saved as soon as the dialog is queued, whichever
    // button is chosen later.
    if (machine.capsKnown && machine.cardClass == kCardCapable && !loginFields()->showLoginDialog) {
        dialogQueue("UltraModeCapableText", DIALOG_TWO_BUTTONS_CANCEL, 400, 300, "ChooseUltraModeLow",
                    &loginUltraModeLow, "ChooseUltraModeHigh", &loginUltraModeHigh, "CancelString", nullptr, 0,
                    nullptr, nullptr, 0, 0, 0, nullptr);
        loginFields()->showLoginDialog = 1;
        gameSettingsSave();
    }
}

void clearTooltipRects() {
    // Zeroing the areas makes last frame's rectangles inactive, so a tip cannot appear over a
    // screen that no longer shows its item.
    for (ToolTip& tip : s.tooltips) std::fill(std::begin(tip.area), std::end(tip.area), 0.0f);
}

void drawWarnings() {
    if (g_safeMode) {
        uiTextPrint(kUiFontDefault, 10, 70, kWarningZ, 1, 1, 0, kRed, kRed, localizedPrintf("SafeModeWarning1"));
        uiTextPrint(kUiFontDefault, 10, 82, kWarningZ, 0.7f, 0.7f, 0, kWhite, kWhite,
                    localizedPrintf("SafeModeWarning2"));
        uiTextPrint(kUiFontDefault, 10, 94, kWarningZ, 0.7f, 0.7f, 0, kWhite, kWhite,
                    localizedPrintf("SafeModeWarning3"));
    }
}

void applyUltraPreset(float quality) {
    // Starts from the settings in force, so whatever gfxSettingsForQuality does not change is
    // applied again as it was. The two dialog callbacks use it with 0.75 and 1.0.
    GfxSettings settings;
    gfxGetSettings(&settings);
    gfxSettingsForQuality(&settings, quality);
    gfxApplySettings(&settings, true, false);
}

}  // namespace

// Returns kTabClicked or 0. Without an installed drawArrowTab it falls back to a standard button,
// whose height of 30 * scale / 0.9 is exactly 30 at the 0.9 scale the account screen uses.
int loginArrowTab(const char* key, float x, float y, float z, float width, float scale, uint32_t colour, int look) {
    if (s_hooks.drawArrowTab) return s_hooks.drawArrowTab(key, x, y, z, width, scale, colour, look);
    const int flags = look == kTabDimmed ? kStdButtonDimmed : 0;
    return drawStdButton(x, y, z, width, 30 * scale / 0.9f, colour, localizedPrintf(key), scale, flags) ==
                   kStdButtonClicked
               ? kTabClicked
               : 0;
}

int loginSelectionTab(const char* key, float x, float y, float z, float width, float scale, int flags) {
    if (s_hooks.drawSelectionTab) return s_hooks.drawSelectionTab(key, x, y, z, width, scale, flags);
    // As the creation screens' tab: centred on x only with a centring flag, else x is its left
    // edge (a list's rows start there, and a button centred on it would lose its left half).
    constexpr int kCentringFlags = 0x1 | 0x2 | 0x800;
    // drawStdButton is given a centre here. With x 100, width 200 and no centring flag the centre
    // becomes 200; the account screen's tabs pass 0x8002, which contains 0x2, so their 813 is used
    // unchanged.
    const float centreX = (flags & kCentringFlags) ? x : x + width / 2;
    return drawStdButton(centreX, y, z, width, 24 * scale, 0x3A4F6AFFu, localizedPrintf(key), scale, 0) ==
                   kStdButtonClicked
               ? kTabClicked
               : 0;
}

// An index outside the table gives null, so callers have to check the result.
ToolTip* loginServerTooltip(int i) { return i >= 0 && i < kLoginTooltipCount ? &s.tooltips[i] : nullptr; }
void loginSetScreenReady(bool ready) { s.screenReady = ready; }
void loginOkDialog(const char* text) { okDialog(text); }
void loginPlaySound(const char* name) { playSound(name, kLoginSoundOwner); }

// Replaces the whole table. To change single hooks, start from a copy of loginStepHooks(), or the
// others are lost.
void loginSetStepHooks(const LoginStepHooks& hooks) { s_hooks = hooks; }
const LoginStepHooks& loginStepHooks() { return s_hooks; }

std::string loginManageAccountUrl() {
    return std::string(kAccountSite) + "/cgi-bin/wyvrel_login.pl?language=" + (locGetRegion() == kRegionUK ? "en-gb" : "en");
}

int loginState() { return s.state; }
void loginSetState(int state) { s.state = state; }
int loginPendingState() { return s.pendingState; }
void loginSetPendingState(int state) { s.pendingState = state; }
int64_t loginQueueReadyTime() { return s.queueReadyTime; }
void loginSetQueueReadyTime(int64_t msSince2000) { s.queueReadyTime = msSince2000; }
int loginCharSelectMode() { return s.charSelectMode; }
void loginSetCharSelectMode(int mode) { s.charSelectMode = mode; }
// An unknown screen number reads as 0, fully faded out.
float loginFieldsFade(int screen) { return screen >= 0 && screen < kFadeCount ? s.fades[screen] : 0; }
bool loginKeepPasswordOnReset() { return s.keepPasswordOnReset; }
void loginSetKeepPasswordOnReset(bool keep) { s.keepPasswordOnReset = keep; }
bool loginLinkExistingAccount() { return s.linkExistingAccount; }
SMFBlock* loginAccountField() { return s.blocks.account; }
SMFBlock* loginPasswordField() { return s.blocks.password; }

// Decides whether a silence should be reported now; 0 means no. A silence from 0 up to the limit
// counts as a live link and clears the timer, so the next outage is reported at once. Anything
// else, negative values included, is reported at most once per kLoginSilenceSeconds. With a limit
// of N, a report at second 100 sets the next to 100 + N, and calls before that return 0.
int loginDbSilenceAt(uint32_t nowSeconds, int silence) {
    if (silence >= 0 && silence < kLoginSilenceSeconds) {
        s.nextReport = 0;
        return 0;
    }
    if (s.nextReport && nowSeconds < s.nextReport) return 0;
    s.nextReport = nowSeconds + kLoginSilenceSeconds;
    return silence;
}

int loginDbSilence() {
    const uint32_t now = timerCpuSeconds();
    return loginDbSilenceAt(now, dbSecondsSinceReceive(now));
}

// Returns 1 only when authLogin succeeded; each failure raises its own dialog and returns 0. It
// has a single exit so that the password copy is wiped on every path.
int loginSubmit() {
    char password[kSavedPasswordSize];
    loginFieldsGetPassword(password);
    LoginFields* fields = loginFields();
    int result = 0;
    if (!fields->accountName[0] || !password[0]) {
        okDialog("AccountInfoRequired");
        playSound("N_Error", kLoginSoundOwner);
    } else if (authLogin(fields->accountName, password)) {
        // The settings and resume information are saved only after success, so a refused account
        // name is not written by this call.
        if (g_gameVars.quillan) resumeInfoSave();
        gameSettingsSave();
        result = 1;
    } else {
        // A failure without a message of its own gets the general one.
        const char* key = authFailMessageKey();
        okDialog(key ? key : "AuthFail:Type0__Reason0");
    }
    authWipe(password, sizeof password);
    return result;
}

void loginAccountScreen() {
    // Until the fade is complete nothing is drawn and no input is read, so Return or a click
    // during a change of screens cannot start a login.
    if (s.fades[kFadeAccount] < 1) return;
    Blocks& b = s.blocks;
    LoginFields* fields = loginFields();
    clearTooltipRects();

    drawLabel(b.accountLabel, 642, 254, kWhite);
    drawArt(kFieldArt, 642, 292, kFieldArtZ);
    drawField(b.account, 654, 300);

    if (clickedRow(332)) {
        // The stored flag is the reverse of what the row shows: the tick appears when dontSaveName
        // is 0. The change is saved at once and does not wait for a login.
        fields->dontSaveName = !fields->dontSaveName;
        gameSettingsSave();
    }
    drawTickRow(b.rememberLabel, kRememberColour, fields->dontSaveName == 0, 332, 340);

    drawLabel(b.passwordLabel, 642, 367, kWhite);
    drawArt(kFieldArt, 642, 405, kFieldArtZ);
    drawField(b.password, 654, 413);

    const bool enter = inpEdge(INP_RETURN);
    if (enter) playSound("N_Select", kLoginSoundOwner);
    // Only the tab's look and the developer's editor depend on this. Return reaches loginAction
    // even with empty fields, and loginSubmit then reports missing information.
    const bool filled = fieldHasText(b.account) && fieldHasText(b.password);
    const bool clicked = arrowTab("LoginString", 901, 485, 165, kLoginTabColour, filled ? kTabNormal : kTabDimmed) ==
                         kTabClicked;
    // The developer's character editor logs in as soon as both fields are filled, but only once
    // for what was typed: a refused login is not retried every frame.
    bool editNpc = false;
    if (g_editNpc && filled) {
        // The typed password is compared enciphered, as the remembered one is kept.
        uint8_t typed[kSavedPasswordSize] = {};
        // The copy is limited to kLoginPasswordMax and the rest of the buffer stays zero, so equal
        // passwords encipher to equal blocks and memcmp can compare the full size. Encrypting in
        // place also replaces the clear text in this buffer.
        std::memcpy(typed, b.password->text.data(), std::min<size_t>(b.password->text.size(), kLoginPasswordMax));
        cryptAesEncrypt(typed, typed, kSavedPasswordSize);
        editNpc = !s.editNpcTried || b.account->text != s.editNpcAccount ||
                  std::memcmp(typed, s.editNpcPassword, kSavedPasswordSize) != 0;
        s.editNpcTried = true;
        s.editNpcAccount = b.account->text;
        std::memcpy(s.editNpcPassword, typed, kSavedPasswordSize);
    }
    // The three triggers are joined in one test, so a frame with both a click and Return sends a
    // single login.
    if (clicked || enter || editNpc) loginAction();

    if (arrowTab("ExitString", 724, 485, 165, kExitTabColour, kTabNormal) == kTabClicked) {
        playSound("N_Deselect", kLoginSoundOwner);
        winExit(0);
    }

    // The tab is called first in the condition because that call also draws it; with the operands
    // swapped it would vanish whenever no web hook is installed.
    if (selectionTab("CreateAccountString", 813, 563, 342) == kTabClicked && VTR_HOOK_INSTALLED(s_hooks, webOpenUrl)) {
        const char* var = s.linkExistingAccount ? g_gameVars.linkAccountURL : g_gameVars.newAccountURL;
        s_hooks.webOpenUrl(var);
    }
    if (selectionTab("ManageAccountString", 813, 663, 342) == kTabClicked) platformOpenUrl(loginManageAccountUrl().c_str());
    if (selectionTab("SettingsString", 813, 728, 202) == kTabClicked) windowOpenByName("options");

    if (clickedRow(605)) {
        // Flipped after the create tab was handled, so the new choice picks the address from the
        // next frame on.
        s.linkExistingAccount = !s.linkExistingAccount;
        gameSettingsSave();
    }
    drawTickRow(b.linkLabel, kWhite, s.linkExistingAccount, 605, 613);
    charFetchPanel();
}

// The frame of the login menu. Link trouble is checked first, then the fades advance, then exactly
// one group of screens is drawn according to the state.
void loginUpdate() {

    const int silence = loginDbSilence();
    // The web browser is closed before the dialog is raised; its OK runs loginReturnToStart.
    if (dbHasError()) {
        VTR_CALL_HOOK(s_hooks, webBrowserClose);
        dialogStd(DIALOG_OK, 0, 0, dbLostConnMessage(), nullptr, &loginReturnToStart, nullptr, nullptr, 0, nullptr,
                  nullptr, 0, 0, 0, nullptr);
    }
    // Only states from kLoginNda on ask about silence. A negative value has no usable count, so
    // that text leaves the seconds out. Yes returns to the start; No has no handler, so waiting
    // goes on and the question comes back after another kLoginSilenceSeconds of silence.
    if (silence != 0 && s.state >= kLoginNda) {
        const char* text = silence < 0 ? localizedPrintf("LoginTimedOutText")
                                       : localizedPrintf("LoginTimedOutTextSeconds", silence);
        dialogStd(DIALOG_YES_NO, 0, 0, text, nullptr, &loginReturnToStart, nullptr, nullptr, 0, nullptr, nullptr, 0,
                  0, 0, nullptr);
    }
    const bool transfer = VTR_CALL_HOOK(s_hooks, visitorTransferPending);
    if (!transfer) playSound(kMenuMusic, kLoginMusicOwner);
    // Has to come before the fades and the state branches, since it may switch to the visitor
    // transfer and it creates the blocks the account screen uses.
    if (!s.screenReady) firstFrame();

    updateFades();
    const int64_t now = timerMsecsSince2000();
    // The offset is in seconds and the clock in milliseconds, so an offset of 3 moves the time by
    // 3000.
    const int64_t shifted = now + int64_t(g_gameVars.timeoffset) * 1000;
    auto call = [](void (*step)()) {
        if (step) step();
    };
    // The early screens are all called every frame, not just the current one, because during a
    // change one fades out while another fades in.
    if (s.state <= kLoginNda) {
        drawArt(loadScreenLoginName(), 0, 0, 2);
        loginAccountScreen();
        call(s_hooks.agreementScreen);
        call(s_hooks.serverList);
        call(s_hooks.ndaStep);
        drawWarnings();
        s.charSelectEntered = false;
    } else if (s.state == kLoginQueue || (s.state > kLoginQueue && shifted < s.queueReadyTime + 1000)) {
        s.charSelectEntered = false;
        VTR_CALL_HOOK(s_hooks, charSelectFrame, true);
        call(s_hooks.queueText);
    } else if (s.state == kLoginCharacterSelect) {
        s.charSelectEntered = true;
        clearTooltipRects();
        // Back is disabled in modes 4 and 8 and enabled in the others.
        VTR_CALL_HOOK(s_hooks, charSelectFrame, s.charSelectMode != 4 && s.charSelectMode != 8);
        call(s_hooks.charSelect);
    } else if (s.state == kLoginVisitorTransfer) {
        call(s_hooks.visitorTransfer);
    }
}

// Has a dialog callback's signature and ignores its argument. It logs out explicitly because
// loginScreenReset contains no dbLogout call.
void loginReturnToStart(void*) {
    dbLogout();
    loginScreenReset();
    s.state = kLoginAccount;
}

// Prepares the return to the login menu but draws nothing. Clearing screenReady makes the next
// loginUpdate go through firstFrame, which copies the stored account name and password back into
// the fields.
void loginScreenReset() {
    s.state = kLoginAccount;
    s.screenReady = false;
    s.charSelectMode = 1;
    charSelectSetInitialised(false);
    setGameState(4);
    // The stored password has to be gone before that first frame, or the field would be filled
    // with it again; keepPasswordOnReset asks for exactly that.
    if (!s.keepPasswordOnReset) loginFieldsSetPassword("");
    menuSetLogin();
    windowCloseAll();
    // The character select keeps the player's entity while it may come back to it.
    if (entPlayerPtr()) {
        if (charSelectKeepsPlayer()) {
            entClientFreeAllButPlayer();
        } else {
            // The player's entity goes with the rest here, so the player pointer is cleared right
            // after and does not refer to a freed entity.
            entClientFreeAll();
            playerSetEnt(nullptr);
        }
    }
}

void loginUltraModeLow(void*) { applyUltraPreset(0.75f); }
void loginUltraModeHigh(void*) { applyUltraPreset(1.0f); }

void loginResetForTests() {
    // The tips live inside s and were registered by address, so they are removed and freed before
    // s is overwritten.
    for (ToolTip& tip : s.tooltips) {
        removeToolTip(&tip);
        toolTipFree(&tip);
    }
    // The block pointers are carried over the assignment. Otherwise createBlocks would find none
    // and make a second set, leaving the first unreachable.
    Blocks keep = s.blocks;
    s = LoginScreen{};
    s.blocks = keep;
    if (keep.account) setFieldText(keep.account, "");
    if (keep.password) setFieldText(keep.password, "");
    // The labels are translated once a run; a test's own message store shows at its next frame.
    const std::pair<SMFBlock*, const char*> labels[] = {{keep.accountLabel, "AccountString"},
                                                        {keep.rememberLabel, "RememberAccountName"},
                                                        {keep.passwordLabel, "PasswordString"},
                                                        {keep.linkLabel, "LinkToExistingAccountString"}};
    // Before the first createBlocks the pointers are null and are skipped.
    for (const auto& [block, key] : labels)
        if (block) setFieldText(block, localizedPrintf(key));
    // The hooks go too, so each test starts with the built-in tab drawing and installs the steps
    // it needs.
    s_hooks = LoginStepHooks{};
}
