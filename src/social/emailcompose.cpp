// The mail compose window's model: the fields, the send checks in their order, the command.
#include "social/emailcompose.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/cmdparse.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "core/stringutil.h"
#include "core/stuffbuff.h"
#include "font/smfutil.h"
#include "protocol/chatclient.h"
#include "social/chatroute.h"
#include "social/chattypes.h"
#include "social/email.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"

namespace {

// Keeps the one mail being written and turns it into a chat-style command line. The drawing code
// edits the model through the pointer that emailCompose hands out, and a flag in changed tells it
// that a text was set here and must be copied to the screen field. emailSendCheck reads the
// fields, stops at the first failing check with a dialog, and otherwise builds and runs the
// command. The window stays open after that, until emailSendResult brings the answer.
EmailCompose g_compose{};

// The text goes in as literal text because callers have already localized it.
void refuse(const char* text) {
    dialogStd(DIALOG_OK, 0, 0, text, nullptr, nullptr, nullptr, nullptr, DLGFLAG_LITERAL_TEXT, nullptr, nullptr, 0, 0, 0,
              nullptr);
}

// Missing, or only blanks, double quotes and semicolons.
bool blankField(const std::string& text) { return text.find_first_not_of(" \";") == std::string::npos; }

// Limits are counted in UTF-8 characters, not bytes, so an accented letter costs one.
int chars(const std::string& text) { return utf8StrLen(text.c_str()); }

std::string escaped(const std::string& text) { return escapeString(text.c_str()); }

}  // namespace

EmailCompose* emailCompose() { return &g_compose; }

// The attachment is not touched here; a caller that wants it gone resets it as well.
void emailComposeClear() {
    g_compose.to.clear();
    g_compose.subject.clear();
    g_compose.influence.clear();
    g_compose.body.clear();
    for (bool& c : g_compose.changed) c = true;
}

void emailComposeOpen() { windowSetMode(kEmailComposeWindow, kWdwGrowing); }

// The text Ann; "Bob Lee", @Cy gives "Ann" "Bob Lee" "@Cy" and a count of 3. Repeated names are
// kept and counted each time. After a false return, out and count hold just the names before the
// long one.
bool emailParseRecipients(const char* text, std::string* out, int* count) {
    out->clear();
    *count = 0;
    const char* p = text ? text : "";
    while (*p) {
        p += std::strspn(p, ",; \"");
        if (!*p) break;
        // A blank is not a stop character here, so names with inner blanks stay whole.
        const size_t n = std::strcspn(p, ";,\"");
        std::string name(p, n);
        p += n;
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (name.empty()) continue;
        const int limit = name[0] == '@' ? kEmailHandleMax : kEmailNameMax;
        if (chars(name) > limit) return false;
        *out += "\"" + name + "\" ";
        ++*count;
    }
    return true;
}

// For example, "abc -20x5" gives -20, and a text without digits gives 0.
int64_t emailParseInfluence(const char* text) {
    const char* p = text ? text : "";
    while (*p && (*p < '0' || *p > '9')) ++p;
    if (!*p) return 0;
    // The p > text test keeps p[-1] from reading before the start of the string.
    const bool negative = p > text && p[-1] == '-';
    int64_t v = 0;
    // Up to (INT64_MAX - 9) / 10 another digit still fits; above that the value sticks at
    // INT64_MAX, which can also be negated without overflow.
    for (; *p >= '0' && *p <= '9'; ++p) v = v > (INT64_MAX - 9) / 10 ? INT64_MAX : v * 10 + (*p - '0');
    return negative ? -v : v;
}

// Plain mail uses the short command. An attachment or positive influence needs the long one, whose
// three numbers are influence, type and item: 500 influence alone gives "500 0 0".
std::string emailSendCommand(const std::string& to, const std::string& subject, int64_t influence,
                             const std::string& body, const EmailAttachment& a) {
    char head[64];
    const long long inf = (long long)influence;
    switch (a.type) {
        // Column and row share one number: column 2, row 3 becomes 23.
        case kAttachInspiration: std::snprintf(head, sizeof head, "%lld 2 %d", inf, a.iset * 10 + a.ipow); break;
        case kAttachEnhancement: std::snprintf(head, sizeof head, "%lld 5 %d", inf, a.index); break;
        case kAttachSalvage: std::snprintf(head, sizeof head, "%lld 11 %d", inf, a.index); break;
        case kAttachRecipe: std::snprintf(head, sizeof head, "%lld 12 %d", inf, a.index); break;
        default:
            if (influence <= 0) return "emailsend \"" + to + "\" \"" + subject + "\" " + body;
            std::snprintf(head, sizeof head, "%lld 0 0", inf);
    }
    std::string line = "emailsendattachment \"" + to + "\" \"" + subject + "\" " + head + " " + body;
    if (a.type == kAttachSalvage || a.type == kAttachRecipe) line += " ";
    return line;
}

bool emailSendCheck() {
    const EmailCompose& c = g_compose;
    if (blankField(c.to)) return refuse(localizedPrintf("EmailNoRecipientError")), false;
    if (blankField(c.subject)) return refuse(localizedPrintf("EmailNoSubjectError")), false;
    const int64_t influence = emailParseInfluence(c.influence.c_str());
    const auto& hooks = emailPlayerHooks();
    // Without the hook the balance counts as 0, so any positive amount is refused below.
    const int64_t have = VTR_HOOK_INSTALLED(hooks, influence) ? hooks.influence() : 0;
    if (influence > kEmailInfluenceCap) return refuse(localizedPrintf("EmailInfluenceCap")), false;
    if (influence < 0 || influence > have) return refuse(localizedPrintf("EmailNotEnoughInfluence")), false;
    std::string recipients;
    int count = 0;
    if (!emailParseRecipients(c.to.c_str(), &recipients, &count))
        return refuse(localizedPrintf("EmailRecipientTooLongError")), false;
    const EmailAttachment& a = c.attachment;
    if (count >= 3 && (influence > 0 || a.type != kAttachNone))
        return refuse(localizedPrintf("EmailAttachmentsOnlyGetOneSender")), false;
    if ((a.type == kAttachEnhancement || a.type == kAttachInspiration) && VTR_HOOK_INSTALLED(hooks, tradeableTo)) {
        const ChatClientState* chat = chatClientState();
        // This must stay the same packing as in emailSendCommand, so that the item asked about is
        // the item sent.
        const int index = a.type == kAttachInspiration ? a.iset * 10 + a.ipow : a.index;
        if (!hooks.tradeableTo(a.type, index, chat ? chat->handle.c_str() : "", c.to.empty() ? "" : c.to.c_str() + 1))
            return refuse(localizedPrintf("EmailAttachmentsCanOnlySendAccountItemsToYourself")), false;
    }
    const std::string to = escaped(recipients);
    // Lengths are measured on the escaped text, since that is what the command carries. 205
    // characters against a limit of 200 report an excess of 6.
    if (chars(to) >= kEmailToLimit) return refuse(localizedPrintf("EmailRecipientsTooLong", chars(to) - (kEmailToLimit - 1))), false;
    const std::string subject = escaped(c.subject);
    if (chars(subject) >= kEmailSubjectLimit)
        return refuse(localizedPrintf("EmailSubjectTooLong", chars(subject) - (kEmailSubjectLimit - 1))), false;
    if (c.body.find_first_not_of(" \t\r\n") == std::string::npos) return refuse(localizedPrintf("EmailMissingBody")), false;
    // Escaped, the body holds no quote and no "$", so nothing in it can end the command early.
    const std::string body = escaped(c.body);
    if (chars(body) >= kEmailBodyLimit)
        return refuse(localizedPrintf("EmailBodyTooLong", chars(body) - (kEmailBodyLimit - 1))), false;
    // The three texts also share one limit: 50 + 30 + 880 makes 960, which is refused as 1 too
    // many.
    const int total = chars(to) + chars(subject) + chars(body);
    if (total >= kEmailTotalLimit) return refuse(localizedPrintf("EmailBodyTooLong", total - (kEmailTotalLimit - 1))), false;
    cmdParseDefault(emailSendCommand(to, subject, influence, body, a).c_str());
    return true;
}

// On failure the window and its texts stay, so the player can correct them and send again.
void emailSendResult(bool ok, const char* errorText) {
    if (ok) windowSetMode(kEmailComposeWindow, kWdwShrinking);
    else refuse(errorText ? errorText : "");
}

// A refusal leaves the earlier attachment in place. Without the attachInfo hook nothing counts as
// present, so every object is refused.
bool emailComposeAttach(const EmailAttachment& a) {
    EmailAttachInfo info{};
    const auto& hooks = emailPlayerHooks();
    const bool present = VTR_HOOK_INSTALLED(hooks, attachInfo) && hooks.attachInfo(a.type, a.iset, a.ipow, a.index, &info) && info.present;
    switch (a.type) {
        case kAttachInspiration:
            if (!present || !info.tradeable)
                return refuse(localizedPrintf("EmailAttachmentsCantSendUntradeableItems")), false;
            break;
        case kAttachEnhancement:
            if (!present) return false;
            if (!info.tradeable) return addSystemChatMsgf(kChatError, "CannotTradeEnhancement"), false;
            if (info.combines > 0) return addSystemChatMsgf(kChatError, "CantEmailCombined"), false;
            if (info.accountBound) {
                // Bound to the account: it can only go to the player's own global handle.
                const ChatClientState* chat = chatClientState();
                g_compose.to = "@" + (chat ? chat->handle.substr(0, 255) : std::string());
                g_compose.changed[0] = true;
            }
            break;
        case kAttachSalvage:
            if (!present) return false;
            if (!info.tradeable) return addSystemChatMsgf(kChatError, "CannotTradeSalvage"), false;
            break;
        case kAttachRecipe:
            if (!present) return false;
            if (!info.tradeable) return addSystemChatMsgf(kChatError, "CannotTradeRecipe"), false;
            break;
        default: return false;
    }
    g_compose.attachment = a;
    // A subject that is already there is kept; displayName is a message key, so it is localized
    // first.
    if (g_compose.subject.empty() && info.displayName) {
        g_compose.subject = smfEscapeForDisplay(localizedPrintf(info.displayName));
        g_compose.changed[1] = true;
    }
    return true;
}
