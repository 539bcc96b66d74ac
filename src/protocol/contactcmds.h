// The map server's contact dialogs, simple prompts, level-up and respecification, builds,
// visitor transfers and the contact finder, and the client commands that answer them.
//
// The open contact dialog and the visitor transfer data are kept here until the contact
// windows and the login sequence own them.
#pragma once

#include <cstdint>

inline constexpr int kContactTextSize = 100;      // 99 characters
inline constexpr int kVisitorNameSize = 64;       // 63 characters
inline constexpr int kContactFinderTexts = 4;
inline constexpr int kChallengeSelections = 3;
inline constexpr int kChallengeSwitches = 4;
inline constexpr int kMenuEnhancementSlots = 11;
inline constexpr int kMenuPowerSelection = 9;
inline constexpr int kMenuRespec = 16;
inline constexpr int kOptionTeamComplete = 35;    // 1 always yes, 2 always no
inline constexpr int kTeamCompleteYes = 1;
inline constexpr int kTeamCompleteNo = 2;
inline constexpr int kVerboseBugReports = 2;      // SERVER_BUG_REPORT prints from this level

struct ContactResponse {
    char caption[kContactTextSize];
    int link;
    char secondText[kContactTextSize];
    int value;
};

// The contact dialog as the server opened it.
struct ContactDialog {
    int kind;
    const char* text;
    int responseCount;
    const ContactResponse* responses;
};

struct ContactFinder {
    int npc;  // the character picture
    const char* texts[kContactFinderTexts];
    int unknownContact;  // selects "ContactFinderUnknownContact" or "ContactFinderKnownContact"
    int b, c;
};

// The data of a transfer to a visitor shard; set only with a name, a first value and a cookie.
// In the message's order: a the pending value, b the account id for the destination, the
// cookie, c the destination character server's IPv4 address, d its port.
struct VisitorTransfer {
    char name[kVisitorNameSize];
    int a, b, cookie, c, d;
};

void contactCmdsInstallHandlers();

// The open contact dialog; null while none is open.
const ContactDialog* contactDialogCurrent();
// False while no complete transfer data came.
bool visitorTransferData(VisitorTransfer* out);
// The login screen has acted on the record: it is emptied.
void visitorTransferClear();
// The never-ask box of the team-complete prompt.
int* teamCompleteNeverAsk();

// ---- Client commands

void uiNet_sendContactDialogOk();      // 21: 1, 0
void uiNet_sendContactDialogCancel();  // 21: 0, 0
void uiNet_sendContactDialogResponse(int link);
void uiNet_sendContactCellCall(int contact);
void uiNet_sendFlashbackListRequest();
void uiNet_sendFlashbackDetailRequest(const char* arc);
void uiNet_sendFlashbackCheckEligibility(const char* arc);
void uiNet_sendFlashbackAccept(const char* arc, const int selections[kChallengeSelections],
                               const int switches[kChallengeSwitches]);
void uiNet_sendTaskforceAccept(const int selections[kChallengeSelections], const int switches[kChallengeSwitches]);
void uiNet_sendDeadNoGurneyResponse();
void uiNet_sendLevel(int flag);
void uiNet_sendTeamCompleteResponse(bool yes, bool neverAsk);

void contactCmdsResetForTests();
