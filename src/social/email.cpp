// The e-mail store, the mail list's rows and the mail window's actions.
#include "social/email.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>

#include "app/cmdparse.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "core/stringutil.h"
#include "core/tokenize.h"
#include "font/smfutil.h"
#include "social/chatroute.h"
#include "social/emailcompose.h"
#include "system/textutil.h"
#include "system/timing.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"

namespace {

// Owns the headers. view and rows hold raw pointers into them, which stay valid when the vector
// grows because each header is its own allocation; only removing a header ends them.
struct EmailStore {
    std::vector<std::unique_ptr<EmailHeader>> headers;
    std::vector<EmailHeader*> view;  // the same pointers, for readers
    // Indexed by kind, 0 local and 1 global, so equal numbers of the two kinds keep separate
    // texts.
    std::map<uint64_t, EmailMessage> messages[2];
    bool headersRequested = false;
    bool listChanged = false;
    // Remembers the selected mail by id, because row indexes change meaning when the rows are
    // rebuilt.
    bool hasRemembered = false;
    uint64_t rememberedId = 0;
    std::vector<EmailHeader*> rows;
    // An index into rows, not into headers; -1 means no selection.
    int selected = -1;
    EmailPlayerHooks hooks;
};
EmailStore g;

// Must run after each change to headers, or readers of view miss a new header or follow a freed
// one.
void syncView() {
    g.view.clear();
    for (auto& h : g.headers) g.view.push_back(h.get());
}

std::string unescaped(const char* text) { return unescapeStringTemp(text ? text : "", nullptr); }

void censor(std::string* text) {
    if (!chatOption("AllowProfanity") && !text->empty()) profanityCensor(text->data());
}

// Saturated 64-bit decimal: a 30-digit text neither wraps nor overflows.
int64_t parseSaturated(const char* text) {
    // Null reads as 0, and so does text without leading digits, since strtoll then converts
    // nothing.
    if (!text) return 0;
    errno = 0;
    const long long v = std::strtoll(text, nullptr, 10);
    return int64_t(v);  // strtoll saturates at LLONG_MIN / LLONG_MAX
}

// The number as the servers write it in commands (a 32-bit signed decimal).
long long wireNumber(uint64_t id) { return (long long)int32_t(uint32_t(id)); }

}  // namespace

// Undoes wireNumber: "-1294967296" and "3000000000" both give 3000000000, because only the low 32
// bits are kept and then widened without a sign.
uint64_t emailParseNumber(const char* text) { return uint64_t(uint32_t(uint64_t(parseSaturated(text)))); }

// For "word 500 Some Item" the first blank precedes 500, where the number parse stops at the next
// blank, and all after that blank is the item, inner blanks included. "word 500" leaves the item
// empty; a text without a blank leaves both outputs cleared.
void emailParseAttachment(const char* text, int64_t* influence, std::string* item) {
    *influence = 0;
    item->clear();
    if (!text || !*text) return;
    const char* blank = std::strchr(text, ' ');
    if (!blank || !blank[1]) return;
    *influence = parseSaturated(blank + 1);
    const char* second = std::strchr(blank + 1, ' ');
    if (second && second[1]) *item = second + 1;
}

// Matches on id and kind together, as a local and a global mail may share a number. A new header
// comes back zeroed, so the caller must fill in id and kind at once for later look-ups to find it.
EmailHeader* emailFindOrAddHeader(uint64_t id, int kind) {
    for (auto& h : g.headers)
        if (h->id == id && h->kind == kind) return h.get();
    g.headers.push_back(std::make_unique<EmailHeader>());
    syncView();
    return g.headers.back().get();
}

// A known id is overwritten in place, so a repeated header does not add a second row. The text is
// not requested here; emailGetMessage does that on first use.
void emailAddLocalHeader(uint32_t id, int senderId, const char* sender, const char* subject, uint32_t date) {
    EmailHeader* h = emailFindOrAddHeader(id, kEmailKindLocal);
    h->senderId = senderId;
    h->id = id;
    h->sender = sender ? sender : "";
    h->date = date;
    h->influence = 0;
    h->itemName.clear();
    h->kind = kEmailKindLocal;
    h->subject = subject ? subject : "";
    censor(&h->subject);
    g.listChanged = true;
}

void emailAddHeader(const char* senderName, const char* senderId, const char* subject, const char* body,
                    const char* attachment, const char* date, const char* number) {
    // Runs before the header is added, while the selection still points at the mail the player
    // chose, so the next rebuild can find it again.
    emailListChanged();
    const uint64_t id = emailParseNumber(number);
    EmailHeader* h = emailFindOrAddHeader(id, kEmailKindGlobal);
    h->id = id;
    h->kind = kEmailKindGlobal;
    h->senderId = int32_t(parseSaturated(senderId));
    h->date = uint32_t(uint64_t(parseSaturated(date)));
    // A nonzero sender id marks a player, whose handle gets the '@' that emailExpiryText looks
    // for. Other senders are passed through localizedPrintf as message keys.
    h->sender = h->senderId ? std::string("@") + (senderName ? senderName : "")
                            : std::string(localizedPrintf(senderName ? senderName : ""));
    h->subject = smfDecodeEntities(unescaped(subject));
    // Comes after unescaping and entity decoding, so the filter sees the plain words and not their
    // encoded form.
    censor(&h->subject);
    emailParseAttachment(attachment, &h->influence, &h->itemName);
    // Global mail arrives with its body, so the text is stored right away and emailGetMessage has
    // nothing to request.
    EmailMessage& m = g.messages[kEmailKindGlobal][id];
    m.body = body ? body : "";
    m.others = unescaped(h->sender.c_str());
    g.listChanged = true;
}

// The entry is created before the answer arrives, so a local text is requested once and reads as
// empty until emailSetMessage fills it. The pointer lasts until the mail is removed or the store
// cleared.
EmailMessage* emailGetMessage(uint64_t id, int kind) {
    if (kind != kEmailKindLocal && kind != kEmailKindGlobal) return nullptr;
    auto& table = g.messages[kind];
    auto it = table.find(id);
    if (it != table.end()) return &it->second;
    EmailMessage* m = &table[id];
    if (kind == kEmailKindLocal) cmdParsef("emailread %lld", wireNumber(id));
    return m;
}

// Fills only an entry that emailGetMessage has already created and whose local header still
// exists; a late answer for a deleted mail is dropped.
void emailSetMessage(uint32_t id, const char* body, const char* others) {
    const uint64_t key = id;
    bool known = false;
    for (auto& h : g.headers) known = known || (h->kind == kEmailKindLocal && h->id == key);
    auto it = g.messages[kEmailKindLocal].find(key);
    if (!known || it == g.messages[kEmailKindLocal].end()) return;
    it->second.body = body ? body : "";
    it->second.others = others ? others : "";
}

// The mail itself stays, only its attachment goes. From then on deleting it sends emaildelete
// instead of gmail_return.
void emailClaimDone(uint64_t id) {
    for (auto& h : g.headers) {
        if (h->kind != kEmailKindGlobal || h->id != id) continue;
        h->itemName.clear();
        h->influence = 0;
        g.listChanged = true;
    }
}

// Takes id and kind by value, which callers depend on: they pass fields of the very header that is
// freed here.
void emailRemoveHeader(uint64_t id, int kind) {
    for (size_t i = g.headers.size(); i-- > 0;) {
        if (g.headers[i]->id != id || g.headers[i]->kind != kind) continue;
        EmailHeader* gone = g.headers[i].get();
        // The row pointer goes before the header is freed, so rows never holds a dangling one. The
        // selected index is left alone; deleteOrReport adjusts it itself.
        g.rows.erase(std::remove(g.rows.begin(), g.rows.end(), gone), g.rows.end());
        if (kind == kEmailKindLocal || kind == kEmailKindGlobal) g.messages[kind].erase(id);
        g.headers.erase(g.headers.begin() + long(i));
        syncView();
        return;
    }
}

void emailClearAll() {
    while (!g.headers.empty()) emailRemoveHeader(g.headers.front()->id, g.headers.front()->kind);
    // Texts can exist without a header, since emailGetMessage creates an entry for whatever id it
    // is given, so removing the headers does not empty these tables.
    g.messages[0].clear();
    g.messages[1].clear();
    g.rows.clear();
    g.selected = -1;
    g.hasRemembered = false;
    // Lets the mail window's next frame ask for the headers again.
    g.headersRequested = false;
}

// Uses the machine's local time zone. A date of 0 means not set and gives an empty text, as does a
// failed conversion.
std::string emailFormatDate(uint32_t seconds) {
    if (!seconds) return "";
    const std::time_t t = std::time_t(kUnixSeconds2000 + int64_t(seconds));
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return "";
    // The standard 12-hour clock: midnight is 12 AM, noon 12 PM.
    const bool pm = tm.tm_hour >= 12;
    // Hour 13 gives 1, while 0 and 12 both leave remainder 0 and become 12.
    const int hour = tm.tm_hour % 12 ? tm.tm_hour % 12 : 12;
    char out[64];
    std::snprintf(out, sizeof out, "%02d/%02d/%02d %d:%02d %s", tm.tm_mon + 1, tm.tm_mday, (tm.tm_year + 1900 - 2000) % 100,
                  hour, tm.tm_min, pm ? "PM" : "AM");
    return out;
}

// Local and global mail count together towards the limit.
bool emailInboxFull() { return g.headers.size() >= size_t(kEmailInboxLimit); }

const std::vector<EmailHeader*>& emailHeaders() { return g.view; }
bool emailListIsChanged() { return g.listChanged; }

// ---- The mail window

void emailSetPlayerHooks(const EmailPlayerHooks& hooks) { g.hooks = hooks; }
const EmailPlayerHooks& emailPlayerHooks() { return g.hooks; }

// Drops any column order the player picked. Mails of equal date keep their store order, because
// the sort is stable.
void emailRebuildRows() {
    g.rows.clear();
    g.selected = -1;
    for (auto& h : g.headers) g.rows.push_back(h.get());
    // Sorted by date until another column is picked.
    std::stable_sort(g.rows.begin(), g.rows.end(),
                     [](const EmailHeader* a, const EmailHeader* b) { return a->date < b->date; });
    // If the remembered mail is gone the selection stays at -1, and emailWindowModelStep then
    // picks the first row.
    if (g.hasRemembered)
        for (size_t i = 0; i < g.rows.size(); ++i)
            if (g.rows[i]->id == g.rememberedId) g.selected = int(i);
    g.listChanged = false;
}

int emailSelectedRow() { return g.selected; }
const std::vector<EmailHeader*>& emailRows() { return g.rows; }

// An order with a different number of rows is ignored, as it was made from another state of the
// list. The selection follows the header's pointer to its new place, or becomes -1 if it is not
// among the rows.
void emailSetRowOrder(const std::vector<EmailHeader*>& rows, const EmailHeader* selected) {
    if (rows.size() != g.rows.size()) return;
    g.rows = rows;
    g.selected = -1;
    for (size_t i = 0; i < g.rows.size(); ++i)
        if (g.rows[i] == selected) g.selected = int(i);
}

bool emailCarriesAttachment(const EmailHeader* h) { return h && (h->influence != 0 || !h->itemName.empty()); }
void emailSelectRow(int row) { g.selected = row >= 0 && row < int(g.rows.size()) ? row : -1; }
// Checks the range again because removing a header shortens rows without touching the selected
// index.
EmailHeader* emailSelectedHeader() { return g.selected >= 0 && g.selected < int(g.rows.size()) ? g.rows[size_t(g.selected)] : nullptr; }

// Saves the selected id for the coming rebuild, so call it while the selected index still fits the
// rows.
EmailHeader* emailListChanged() {
    EmailHeader* h = emailSelectedHeader();
    g.hasRemembered = h != nullptr;
    g.rememberedId = h ? h->id : 0;
    g.listChanged = true;
    return h;
}

void emailView(const char* name) {
    if (name && nocase::equal(name, "Mail")) emailRebuildRows();
}

void emailWindowFirstFrame() {
    if (g.headersRequested) return;
    g.headersRequested = true;
    cmdParseDefault("emailheaders");
}

// The sum is done in 64 bits, so a passed date goes negative and is clamped to 0 instead of
// wrapping. Part days are dropped: a mail shows 60 at its own second and 59 one second later.
int64_t emailDaysLeft(uint32_t date, uint32_t now) {
    const int64_t left = (int64_t(date) + kEmailLifetimeSeconds - int64_t(now)) / 86400;
    return left < 0 ? 0 : left;
}

std::string emailExpiryText(const EmailHeader& h, uint32_t now) {
    if (h.sender.empty() || h.sender[0] != '@') return "";
    return localizedPrintf("EmailExpiresString", int(emailDaysLeft(h.date, now)));
}

// Without the hook the level counts as high enough. Index 8 is locked, 9 is not, and -1 for no
// player is locked.
bool emailLocked() {
    const int level = VTR_HOOK_INSTALLED(g.hooks, levelIndex) ? g.hooks.levelIndex() : kEmailUnlockLevel;
    return level < kEmailUnlockLevel;
}

namespace {

bool carriesAttachment(const EmailHeader* h) { return emailCarriesAttachment(h); }

// Mail from the player's own account cannot be returned. Without the hook the own id is 0, so
// every mail with a sender id qualifies.
bool offersReturn(const EmailHeader* h) {
    const int own = VTR_HOOK_INSTALLED(g.hooks, accountId) ? g.hooks.accountId() : 0;
    return h->senderId != 0 && h->senderId != own;
}

std::string quotedBlock(const EmailHeader* h, const EmailMessage* m) {
    return std::string(localizedPrintf("EmailForwardBlock", h->sender.c_str())) + "<br>" +
           emailCutBody(m ? m->body : "", kEmailQuoteMax);
}

void reply(const EmailHeader* h, bool all) {
    const EmailMessage* m = emailGetMessage(h->id, h->kind);
    EmailCompose* c = emailCompose();
    c->to = h->sender;
    // The sender is put in front only if the other names do not already contain it and both are
    // short enough together; otherwise the others stand alone.
    if (all) {
        const std::string others = smfEscapeForDisplay(m ? m->others : "");
        c->to = others;
        if (!strstri(others.c_str(), h->sender.c_str()) && h->sender.size() + others.size() + 1 < 200)
            c->to = h->sender + "; " + others;
    }
    c->subject = emailPrefixedSubject("Re: ", h->subject.c_str());
    c->body = "<br>----<br>" + quotedBlock(h, m) + "<br>----<br>";
    c->changed[0] = c->changed[1] = c->changed[3] = true;
    emailComposeOpen();
}

void forward(const EmailHeader* h) {
    const EmailMessage* m = emailGetMessage(h->id, h->kind);
    EmailCompose* c = emailCompose();
    // The player chooses the recipient, so one left from an earlier draft must not remain.
    c->to.clear();
    c->subject = emailPrefixedSubject("Fw: ", h->subject.c_str());
    c->body = quotedBlock(h, m);
    c->changed[0] = c->changed[1] = c->changed[3] = true;
    emailComposeOpen();
}

void deleteOrReport(EmailHeader* h, bool report) {
    if (report) {
        // The sender text comes from another player: one quoted argument, so nothing in it can
        // become a command of its own.
        const std::string sender = chatQuotedArg(h->sender.c_str());
        if (h->senderId) cmdParsef("ignore_spammer_auth %i, %s", h->senderId, sender.c_str());
        else cmdParsef("ignore_spammer %s", sender.c_str());
    }
    // Global mail with an attachment goes back to its sender. Without one, emaildelete gets the
    // negated number, 7 as -7, whereas a local number goes as it is.
    if (h->kind == kEmailKindGlobal && carriesAttachment(h)) cmdParsef("gmail_return %lld", wireNumber(h->id));
    else if (h->kind == kEmailKindGlobal) cmdParsef("emaildelete %lld", -wireNumber(h->id));  // 64-bit: no overflow
    else cmdParsef("emaildelete %lld", wireNumber(h->id));
    // Moves the selection to a neighbour before the removal. With row 2 of 5 selected it becomes
    // 3, then 2 again once the row is gone, which is the old row 3. The last row, 4, falls back to
    // 3, and a single row ends at -1.
    const int row = g.selected;
    g.selected = row + 1 < int(g.rows.size()) ? row + 1 : row - 1;
    emailRemoveHeader(h->id, h->kind);
    if (g.selected > row) --g.selected;  // the removed row went from before it
    // Remembers the neighbour's id, since the rebuild this triggers resets the selected index. The
    // deleted header is already freed at this point.
    emailListChanged();
}

}  // namespace

bool emailActionEnabled(int bit) {
    const EmailHeader* h = emailSelectedHeader();
    const bool locked = emailLocked();
    switch (bit) {
        case kEmailNew: return !locked;
        case kEmailReply:
        case kEmailReplyAll: return !locked && h && h->senderId != 0;
        case kEmailForward: return !locked && h;
        // An attachment that cannot be returned, from the player's own account or from no player,
        // blocks deletion until it is claimed. Deleting and reporting do not depend on the level
        // lock.
        case kEmailDelete: return h && (!carriesAttachment(h) || offersReturn(h));
        case kEmailReportSpammer: return h && h->senderId != 0;
        default: return false;
    }
}

const char* emailDeleteCaption() {
    const EmailHeader* h = emailSelectedHeader();
    return h && carriesAttachment(h) && offersReturn(h) ? "ReturnToSender" : "DeleteString";
}

void emailAction(int bit) {
    // Also guarantees a selected header for each action below except kEmailNew, which works
    // without one.
    if (!emailActionEnabled(bit)) return;
    EmailHeader* h = emailSelectedHeader();
    switch (bit) {
        case kEmailNew:
            emailComposeClear();
            emailComposeOpen();
            return;
        case kEmailReply: reply(h, false); return;
        case kEmailReplyAll: reply(h, true); return;
        case kEmailForward: forward(h); return;
        case kEmailDelete: deleteOrReport(h, false); return;
        case kEmailReportSpammer: deleteOrReport(h, true); return;
        default: return;
    }
}

void emailClaimSelected() {
    const EmailHeader* h = emailSelectedHeader();
    if (!h || !carriesAttachment(h)) return;
    // Only a named item is checked; influence alone skips this test.
    if (!h->itemName.empty() && VTR_HOOK_INSTALLED(g.hooks, canReceiveItem) && !g.hooks.canReceiveItem(h->itemName.c_str())) {
        dialogStd(DIALOG_OK, 0, 0, localizedPrintf("CannotClaimItem"), nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                  nullptr, 0, 0, 0, nullptr);
        return;
    }
    // The attachment stays on the header until emailClaimDone clears it, so a claim that fails
    // loses nothing from the list.
    cmdParsef("gmail_claim %lld", wireNumber(h->id));
}

std::string emailPrefixedSubject(const char* prefix, const char* subject) {
    const char* s = subject ? subject : "";
    // Removes one prefix only, in either letter case: replying to "FW: hello" gives "Re: hello",
    // while "Re: Fw: hello" stays as it is.
    if (nocase::compareN(s, "Re: ", 4) == 0 || nocase::compareN(s, "Fw: ", 4) == 0) s += 4;
    return std::string(prefix) + s;
}

std::string emailCutBody(const std::string& body, int count) {
    const char* end = utf8Advance(body.c_str(), count);
    return end ? body.substr(0, size_t(end - body.c_str())) : body;
}

// The order matters: a rebuild may leave no selection, so the first row is chosen only afterwards.
void emailWindowModelStep() {
    emailWindowFirstFrame();
    if (emailListIsChanged()) emailRebuildRows();
    if (emailSelectedRow() < 0 && !g.rows.empty()) g.selected = 0;
}

void emailResetForTests() {
    emailDrawResetForTests();
    emailClearAll();
    // Also resets what emailClearAll leaves in place: the installed hooks, the remembered id and
    // the changed flag.
    g = EmailStore{};
}
