// The mail compose window: its four fields, the attachment, the send checks and the command.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kEmailComposeWindow = 15;
inline constexpr int kEmailToLimit = 200;
inline constexpr int kEmailSubjectLimit = 80;
inline constexpr int kEmailBodyLimit = 3900;
inline constexpr int kEmailTotalLimit = 960;
inline constexpr int kEmailNameMax = 20;
inline constexpr int kEmailHandleMax = 22;  // "@" and a global handle
inline constexpr int64_t kEmailInfluenceCap = 999999999;

enum EmailAttachType { kAttachNone = 0, kAttachInspiration = 2, kAttachEnhancement = 5, kAttachSalvage = 11,
                       kAttachRecipe = 12 };

struct EmailAttachment {
    int type;       // EmailAttachType
    int iset;       // inspiration column
    int ipow;       // inspiration row
    int index;      // enhancement slot, salvage index or recipe id
};

struct EmailCompose {
    std::string to, subject, influence, body;  // the fields' texts (the body as formatted source)
    bool changed[4];
    EmailAttachment attachment;
    bool focusGiven;
};

EmailCompose* emailCompose();
void emailComposeClear();  // all four fields emptied and flagged
void emailComposeOpen();

// Recipients as a run of quoted names, each followed by a blank; false when a name is too long.
bool emailParseRecipients(const char* text, std::string* out, int* count);
// The first run of decimal digits, negative when '-' stands before it; saturated.
int64_t emailParseInfluence(const char* text);
// The checks in order; false with the refusal shown. True: the command was run.
bool emailSendCheck();
// The command text for the checked, escaped texts.
std::string emailSendCommand(const std::string& to, const std::string& subject, int64_t influence,
                             const std::string& body, const EmailAttachment& attachment);
// The map server's answer: ok closes the window, else the error text in an OK dialog.
void emailSendResult(bool ok, const char* errorText);

// An object dropped on the attachment box: refused with its message, or attached (replacing
// an earlier one) with the subject filled when empty. True when attached.
bool emailComposeAttach(const EmailAttachment& object);

// The four fields' formatted-text blocks, created on first use (both mail windows ask).
void emailComposeCreateFields();
struct SMFBlock;
SMFBlock* emailComposeField(int field);  // 0 To, 1 Subject, 2 Influence, 3 Body

// The draw function of window 15 (emaildraw.cpp).
int emailComposeWindow();
