// The user agreement and the step after the character-server connection.
#include "frontend/agreement.h"

#include "app/window.h"
#include "core/language/locale.h"
#include "core/language/msgformat.h"
#include "font/smf.h"
#include "frontend/login.h"
#include "net/crypt.h"
#include "protocol/authclient.h"
#include "protocol/dbclient.h"
#include "protocol/loginfields.h"
#include "system/timing.h"
#include "ui/uihooks.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uidialog.h"
#include "widgets/uiscrollbar.h"

#include <algorithm>
#include <cstring>

namespace {

ScrollBar screenBar() {
    ScrollBar bar{};
    bar.windowId = -1;  // a screen bar in white
    return bar;
}

constexpr float kTextX = 625, kTextY = 250, kTextW = 375, kTextH = 428;

// State of the screen between frames. There is room for one digest, so accepting a second account
// name replaces the first. The text block is built when the screen first draws and dropped when
// the user leaves it.
struct Agreement {
    uint8_t digest[kCryptMD5Bytes] = {};
    SMFBlock* text = nullptr;
    ScrollBar bar = screenBar();
};
Agreement g;

// The MD5 calls take no context, so they share hidden state: keep them in this order with no other
// digest in between.
void digestOf(const char* name, uint8_t out[kCryptMD5Bytes]) {
    cryptMD5Init();
    cryptMD5Update(name, std::strlen(name));
    cryptMD5Final(out);
}

void destroyText() {
    if (g.text) smfblock_Destroy(g.text);
    // Null marks the text as absent, which makes agreementScreen build it again on its next
    // showing.
    g.text = nullptr;
}


void rejectOk(void*) { winExit(0); }

}  // namespace

const AgreementKeys& agreementKeys() {
    static const AgreementKeys kUk = {"EulaAgree-UK", "EulaReject-UK", "EulaBack-UK", "EulaRejectDialog-UK",
                                      "EulaText-UK"};
    static const AgreementKeys kOther = {"EulaAgree", "EulaReject", "EulaBack", "EulaRejectDialog", "EulaText"};
    return locGetRegion() == LOCREGION_EU ? kUk : kOther;
}

// Compares digests of the exact bytes, so a name differing only in case is not accepted. A null or
// empty name never is.
bool agreementAcceptedFor(const char* name) {
    if (!name || !*name) return false;
    uint8_t d[kCryptMD5Bytes];
    digestOf(name, d);
    return std::memcmp(d, g.digest, sizeof d) == 0;
}

void agreementAccept(const char* name) { digestOf(name ? name : "", g.digest); }
void agreementClear() { std::memset(g.digest, 0, sizeof g.digest); }

// Passes an already accepted account on at once, otherwise waits for the fade to finish before it
// draws. The tabs are tried in one else-if chain, so a frame acts on one click at most.
void agreementScreen() {
    if (loginState() == kLoginAgreement && agreementAcceptedFor(loginFields()->accountName)) {
        loginSetState(kLoginServerList);
        return;
    }
    if (loginState() != kLoginAgreement || loginFieldsFade(kFadeAgreement) < 1) return;
    const AgreementKeys& keys = agreementKeys();
    if (!g.text) {
        g.text = smfblock_Create();
        g.text->maxLength = 1023;
        g.text->text = localizedPrintf(keys.text);
        g.text->textChanged = true;
        g.bar.offset = 0;
    }
    const UIBox clip = {kTextX, kTextY, kTextW, kTextH};
    clipperPush(&clip);
    // Scrolling moves the text up under a fixed clip box: an offset of 100 draws from y 150 while
    // only 250 to 678 shows.
    const int height = smf_Display(g.text, kTextX, kTextY - float(g.bar.offset), 20, kTextW, 0, false, false,
                                   &smfDefaultAttribs, nullptr);
    clipperPop();
    doScrollBar(&g.bar, int(kTextH), std::max(height, int(kTextH)), 990, 260, 20, nullptr, &clip, 1, 1);

    if (loginArrowTab(keys.agree, 951, 713, 20, 140, 0.7f, 0x648D0CFFu, kLoginTabNormal) == kLoginTabClicked) {
        dialogClearQueue(0);
        loginSetState(kLoginServerList);
        destroyText();
        // Remembered by account name, so a return to this state with the same account skips the
        // screen.
        agreementAccept(loginFields()->accountName);
    } else if (loginArrowTab(keys.reject, 674, 713, 20, 140, 0.7f, 0x9C2206FFu, kLoginTabNormal) ==
               kLoginTabClicked) {
        // Refusing logs out, and the dialog's OK then ends the program.
        dbLogout();
        destroyText();
        loginSetState(kLoginAgreementRefused);
        dialogStd(DIALOG_OK, 0, 0, keys.rejectDialog, nullptr, &rejectOk, nullptr, nullptr, 0, nullptr, nullptr, 0, 0,
                  0, nullptr);
        loginPlaySound("N_Error");
    } else if (loginArrowTab(keys.back, 812, 713, 20, 140, 0.7f, 0x002797D8u, kLoginTabNormal) ==
               kLoginTabClicked) {
        authDisconnect();
        destroyText();
        loginSetState(kLoginAccount);
        loginScreenReset();
    }
}

void ndaStep() {
    if (loginState() != kLoginNda) return;
    loginSetState(loginPendingState());
    loginSetQueueReadyTime(timerMsecsSince2000());
}

void agreementResetForTests() {
    // Frees the block first; the assignment below would drop the only pointer to it.
    destroyText();
    g = Agreement{};
}
