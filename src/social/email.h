// The e-mail store: local and global mail headers, their texts, the date text, and the mail
// window's list, actions and reply texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kEmailWindow = 14;
inline constexpr int kEmailInboxLimit = 20;
inline constexpr int kEmailKindLocal = 0;
inline constexpr int kEmailKindGlobal = 1;
inline constexpr int64_t kEmailLifetimeSeconds = 5184000;  // global mail lasts 60 days
inline constexpr int kEmailQuoteMax = 1950;                // characters of a quoted body
inline constexpr int kEmailUnlockLevel = 9;                // level index; level 10 writes mail

// Message numbers are 32-bit on the servers. Every path keeps them zero-extended, so a
// header, its text and a claim of numbers from 2^31 up all name one id.
struct EmailHeader {
    std::string sender;
    std::string subject;
    std::string itemName;  // empty: none
    uint32_t date;         // seconds since 2000; 0 not set
    uint64_t id;
    int32_t senderId;  // 0: not from a player
    int64_t influence;
    int32_t kind;
};

struct EmailMessage {
    std::string body;
    std::string others;
};

EmailHeader* emailFindOrAddHeader(uint64_t id, int kind);
void emailAddLocalHeader(uint32_t id, int senderId, const char* sender, const char* subject, uint32_t date);
// The seven texts of the chat service's "Gmail": handle, sender id, subject, body,
// attachment, date, message number.
void emailAddHeader(const char* senderName, const char* senderId, const char* subject, const char* body,
                    const char* attachment, const char* date, const char* number);
EmailMessage* emailGetMessage(uint64_t id, int kind);
void emailSetMessage(uint32_t id, const char* body, const char* others);
void emailClaimDone(uint64_t id);
void emailRemoveHeader(uint64_t id, int kind);
void emailClearAll();
std::string emailFormatDate(uint32_t seconds);
bool emailInboxFull();

const std::vector<EmailHeader*>& emailHeaders();
bool emailListIsChanged();
// A decimal text as a 32-bit message number (the servers' form), zero-extended.
uint64_t emailParseNumber(const char* text);
// The attachment text "word influence item name": influence (saturated) and item.
void emailParseAttachment(const char* text, int64_t* influence, std::string* item);

// ---- The mail window

// What a mailed item is, read when it is dropped on the compose window's attachment box.
struct EmailAttachInfo {
    bool present;           // the cell, slot, index or id holds such an item
    bool tradeable;         // may be traded at all (names left empty)
    bool accountBound;      // an enhancement bound to its owner's account
    int combines;           // times an enhancement has been combined
    const char* displayName;  // a message key
};

// What the window asks of the own player; each member is neutral until installed.
struct EmailPlayerHooks {
    int (*levelIndex)() = nullptr;           // 0-based level; -1 without a player
    int64_t (*influence)() = nullptr;        // the character's influence
    int (*accountId)() = nullptr;            // the player's own account id
    bool (*canReceiveItem)(const char* itemName) = nullptr;  // unset: the server decides
    // Whether an attached item may go to the recipient (the own handle, the To text's tail);
    // unset: the server decides.
    bool (*tradeableTo)(int type, int index, const char* ownHandle, const char* recipient) = nullptr;
    // The item dropped on the attachment box (type, inspiration column and row, or index);
    // unset: nothing is there.
    bool (*attachInfo)(int type, int iset, int ipow, int index, EmailAttachInfo* out) = nullptr;
    // The attachment's icon in its box (x, y the box's top-left corner); unset: none drawn.
    void (*drawAttachment)(int type, int iset, int ipow, int index, float x, float y, float z, float scale) = nullptr;
    // Starts a drag of the attachment out of its box (it stays attached).
    void (*dragAttachment)(int type, int iset, int ipow, int index, float scale) = nullptr;
    // A global mail's item as the auction window draws it, right edge at x; false when the
    // catalogue has no such item (nothing drawn).
    bool (*drawCatalogItem)(const char* itemName, float right, float y, float z, float scale) = nullptr;
};
void emailSetPlayerHooks(const EmailPlayerHooks& hooks);
const EmailPlayerHooks& emailPlayerHooks();

enum EmailAction { kEmailNew = 1, kEmailReply = 2, kEmailReplyAll = 4, kEmailForward = 8, kEmailDelete = 16,
                   kEmailReportSpammer = 128 };

// The rows in list order, the selection kept through the remembered id.
void emailRebuildRows();
int emailSelectedRow();  // -1: none
void emailSelectRow(int row);
// The rows as the list shows them, after the player sorted it by a column.
const std::vector<EmailHeader*>& emailRows();
void emailSetRowOrder(const std::vector<EmailHeader*>& rows, const EmailHeader* selected);
EmailHeader* emailSelectedHeader();
EmailHeader* emailListChanged();
void emailView(const char* name);

// The first frame of the window since start-up or the last clear asks for the headers.
void emailWindowFirstFrame();
// The first frame's request, the rows rebuilt when the list changed, a first row selected.
void emailWindowModelStep();
// The columns' texts of one header at now (seconds since 2000).
std::string emailExpiryText(const EmailHeader& h, uint32_t now);
int64_t emailDaysLeft(uint32_t date, uint32_t now);
bool emailLocked();
// The button row's enabled flags by bit and the caption of button 5.
bool emailActionEnabled(int bit);
const char* emailDeleteCaption();
// Runs one action on the selected header (exactly one bit; anything else does nothing).
void emailAction(int bit);
void emailClaimSelected();
// "Re: " or "Fw: " in front, after one leading prefix of either is removed.
std::string emailPrefixedSubject(const char* prefix, const char* subject);
// A body cut to at most count whole characters.
std::string emailCutBody(const std::string& body, int count);

bool emailCarriesAttachment(const EmailHeader* h);

// The draw function of window 14 (emaildraw.cpp).
int emailWindow();
// The reading pane's formatted-text block (null before a body was shown).
struct SMFBlock;
SMFBlock* emailReadingPane();
struct UIListView;
UIListView* emailListView();
// What the drawing keeps (the list view, the reading pane's block), freed.
void emailDrawResetForTests();

void emailResetForTests();
