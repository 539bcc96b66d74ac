// The map server's text commands and the answers to its questions.
#include "protocol/servertext.h"

#include "app/services.h"
#include "core/language/msgformat.h"
#include "core/stringutil.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/gamecmdutil.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "app/cmdparse.h"
#include "file/conprint.h"
#include "system/strprintf.h"

#include <cstring>
#include <iterator>
#include <string>

namespace {

// Turns the map server's text commands into console lines, dialogs and service calls, and sends
// the player's answers back. A handler reads its fields in the order they were sent and, where the
// answer needs context, leaves it in a file-level variable, because the dialog callbacks take no
// arguments. The button callbacks read that state later and append a client command to the input
// packet. A power request blocks further ones until it is answered, while a new team-level
// question, moral choice or promotion prompt replaces what the previous one stored.
uint32_t g_pendingPowreq = 0;
// The level as received, which uiNet_sendAcceptTeamlevel sends back; the number shown to the
// player is one higher.
int g_pendingTeamLevel = 0;
// Left text, right text, first image, second image.
std::string g_moral[4];
// Whether a picked side must be confirmed in a second box before it is sent.
bool g_moralConfirm = false;
char g_promotionTarget[kPromotionTargetSize];

// The server names a row by its position, so the order of rows is part of the protocol. The null
// flag makes the option decide.
const IgnorablePrompt kIgnorablePrompts[] = {{"HideCoopPrompt", nullptr, kOptionHidePromptCoop}};

void okBox(const char* text, int flags = 0, float width = 0, float timer = 0) {
    MapDialog d{kMapDialogOk, text, nullptr, nullptr, flags};
    d.width = width;
    d.timerSeconds = timer;
    gcmdQueueDialog(d);
}

// ---- Lines

void receiveChatMsg(Packet* packet, int) {
    const int source = int(pktGetBitsPack(packet, 10));
    const int type = int(pktGetBitsPack(packet, 3));
    const float value = pktGetF32(packet);
    const std::string text = gcmdGetString(packet);
    const float a = pktGetF32(packet);
    const float b = pktGetF32(packet);
    // Lives on this stack frame, so the pointer handed to the service is good only during the
    // call.
    const float pair[2] = {a, b};
    gameCall<&GameCmdServices::chatMessage>(text.c_str(), type, value, source, &pair[0]);
}

void receiveConsoleOutput(Packet* packet, int) {
    std::string text = gcmdGetString(packet);
    if (text.size() > size_t(kConsoleOutputMax)) text.resize(size_t(kConsoleOutputMax));
    // The server's text goes in as an argument, not as the format, so a percent sign in it is
    // printed as it stands.
    consolePrintf("%s", text.c_str());
}

void receiveConPrintf(Packet* packet, int) { conPrintf("%s", gcmdGetString(packet).c_str()); }

void receivePlaqueDialog(Packet* packet, int) {
    // The temporary string lives until the end of the full expression, so the pointer stays valid
    // throughout the call.
    gameCall<&GameCmdServices::plaquePopup>(gcmdGetString(packet).c_str());
}

// ---- Boxes

void receiveDialog(Packet* packet, int) { okBox(gcmdGetString(packet).c_str()); }

void receiveDialogWidth(Packet* packet, int) {
    // Read in a statement of its own: the order in which function arguments are evaluated is not
    // fixed, and the text must leave the stream before the width does.
    const std::string text = gcmdGetString(packet);
    okBox(text.c_str(), 0, pktGetF32(packet));
}

void receiveDialogNag(Packet* packet, int) {
    const std::string text = gcmdGetString(packet);
    okBox(text.c_str(), kMapDialogFlagNag, 0, float(pktGetBitsPack(packet, 4)));
}

void receiveDialogIgnorable(Packet* packet, int) {
    const std::string text = gcmdGetString(packet);
    const uint32_t index = pktGetBitsPack(packet, 16);
    // An empty text or an index without a row shows nothing; both fields have been read by then.
    if (text.empty() || index >= std::size(kIgnorablePrompts)) return;
    const IgnorablePrompt& row = kIgnorablePrompts[index];
    if (row.flag ? *row.flag : svcOptions().get(row.optionId)) return;  // switched off
    MapDialog d{kMapDialogOk, text.c_str(), nullptr, nullptr, 0};
    d.checks[0] = MapDialogCheck{row.caption, row.flag, row.optionId, &gcmdSendOptions};
    d.checkCount = 1;
    gcmdQueueDialog(d);
}

// ---- Questions

void receiveDialogPowreq(Packet* packet, int) {
    const std::string text = gcmdGetString(packet);
    const uint32_t id = pktGetBitsPack(packet, 16);
    const uint32_t seconds = pktGetBitsPack(packet, 10);
    // One question at a time; a second one is neither shown nor answered.
    if (g_pendingPowreq || id == 0) return;
    // From here until sendPowreq clears it, a further request is read and dropped. An id of 0
    // cannot be asked about, since 0 means that nothing is pending.
    g_pendingPowreq = id;
    MapDialog d{kMapDialogAcceptCancel, text.c_str(), nullptr, &uiNet_sendAcceptPowreq,
                kMapDialogFlagKeep | kMapDialogFlagRequest};
    d.onNo = &uiNet_sendDeclinePowreq;
    d.timerSeconds = float(seconds);
    gcmdQueueDialog(d);
}

// A team-level question left unanswered accepts nothing: the level changes only when the
// player says so.
void teamLevelTimedOut() {}

void receiveTeamLevelChange(Packet* packet, int) {
    const int level = int(pktGetBitsAuto(packet));
    const int other = int(pktGetBitsAuto(packet));
    g_pendingTeamLevel = level;
    // Withdraws an earlier team-level question, identified by its two button callbacks. The pair
    // must match the one given to the dialog below, or old questions would pile up.
    gameCall<&GameCmdServices::dialogRemoveByButtons>(&serverTextLeaveTeam, &uiNet_sendAcceptTeamlevel);
    const int above = svcOptions().get(kOptionAutoAcceptTeamLevelAbove);
    const int below = svcOptions().get(kOptionAutoAcceptTeamLevelBelow);
    // Shown counted from 1; the server's values may be anything, and wrap rather than overflow.
    const int shownLevel = int(uint32_t(level) + 1u);
    // A sent 49 is shown as 50, and 2147483647 wraps to -2147483648 where signed addition would be
    // undefined.
    const int shownOther = int(uint32_t(other) + 1u);
    const char* text = localizedPrintf("TeamLevelChange", shownLevel, shownOther, above, below);
    MapDialog d{kMapDialogTwoButtons, text, "QuitTeamString", &serverTextLeaveTeam, kMapDialogFlagKeep};
    d.secondButton = "AcceptNow";
    // The second button uses the "no" slot, so here that slot means accepting the new level, and
    // the first button means leaving the team.
    d.onNo = &uiNet_sendAcceptTeamlevel;
    d.onTimeout = &teamLevelTimedOut;
    d.timerSeconds = kTeamLevelTimerSeconds;
    gcmdQueueDialog(d);
}

// Declared ahead because choose and showMoralChoice lead to each other: cancelling the
// confirmation brings the question back.
void showMoralChoice();

// The answer function takes an argument and the dialog's callbacks do not, so each side gets its
// own wrapper.
void sendLeft() { uiNet_sendMoralChoiceResponse(kMoralChoiceLeft); }
void sendRight() { uiNet_sendMoralChoiceResponse(kMoralChoiceRight); }

// Choice must be 1 or 2, since choice - 1 picks the side's text: left confirms with g_moral[0],
// right with g_moral[1]. Without confirmation the answer is sent at once.
void choose(int choice) {
    if (!g_moralConfirm) {
        uiNet_sendMoralChoiceResponse(choice);
        return;
    }
    MapDialog d{kMapDialogTwoButtons, g_moral[choice - 1].c_str(), "AcceptString",
                choice == kMoralChoiceLeft ? &sendLeft : &sendRight, 0};
    d.secondButton = "CancelString";
    d.onNo = &showMoralChoice;
    gcmdQueueDialog(d);
}

void chooseLeft() { choose(kMoralChoiceLeft); }
void chooseRight() { choose(kMoralChoiceRight); }

void showMoralChoice() {
    // An empty left text stands for no question, as after a reset.
    if (g_moral[0].empty()) return;
    gameCall<&GameCmdServices::moralChoice>(g_moral[0].c_str(), g_moral[1].c_str(), g_moral[2].c_str(),
             g_moral[3].c_str(), &chooseLeft, &chooseRight);
}

void receiveMoralChoice(Packet* packet, int) {
    for (std::string& text : g_moral) text = gcmdGetString(packet);
    g_moralConfirm = pktGetBitsAuto(packet) != 0;
    gameCall<&GameCmdServices::dialogClearQueue>(0);
    showMoralChoice();
}

void receiveRenameBuild(Packet*, int) {
    // The callback is not given the typed name; uiNet_sendRenameBuildResponse fetches it from the
    // dialog when it runs.
    MapDialog d{kMapDialogTextEntry, localizedPrintf("EnterNewNameStr"), nullptr, &uiNet_sendRenameBuildResponse, 0};
    gcmdQueueDialog(d);
}

void receiveConfirmSgPromote(Packet* packet, int) {
    // Cut to 63 characters; this stored form is what uiNet_sendDoPromote sends.
    bufPrintf(g_promotionTarget, sizeof g_promotionTarget, "%s", gcmdGetString(packet).c_str());
    // Escaped for display only, so markup characters in the name appear literally. The answer must
    // carry the unescaped name.
    const std::string shown = strEscapeMarkup(g_promotionTarget);
    MapDialog d{kMapDialogAcceptCancel, localizedPrintf("PromoteConfirmStr", shown.c_str()), nullptr,
                &uiNet_sendDoPromote, 0};
    gcmdQueueDialog(d);
}

// ---- Pop-up help and support

void receivePopHelpTag(Packet* packet, int) {
    gameCall<&GameCmdServices::popHelpTrigger>(gcmdGetString(packet).c_str());
}

void receivePopHelpN(Packet* packet, int) {
    gameCall<&GameCmdServices::popHelpActivate>(pktGetBits(packet, 32));
}

void receiveSupportKb(Packet* packet, int) {
    const int id = int(pktGetBitsAuto(packet));
    // After a failed read the id means nothing, so no article is opened.
    if (!packet->stream.errorFlags) gameCall<&GameCmdServices::supportArticle>(id);
}

// The support page is the article list without an article.
void receiveSupportHome(Packet*, int) { gameCall<&GameCmdServices::supportArticle>(-1); }

// The web token: handed on where it lies in the packet and wiped there, so no clear copy stays
// in the receive buffer.
// The web token and the signed answers: handed on from the string buffer, then wiped there and
// in the packet's own bits, so no clear copy stays behind.
template <auto Member>
void receiveWebSecret(Packet* packet) {
    const int value = int(pktGetBitsAuto(packet));
    // Taken after the number and before the string, so the wipe at the end covers the string's
    // bits and leaves the number's alone.
    const uint32_t from = pktReadBitPosition(packet);
    char* text = const_cast<char*>(pktGetString(packet));
    // The service has to finish with the text, or copy it, before returning: the next statement
    // zeroes it.
    if (!packet->stream.errorFlags) gameCall<Member>(value, static_cast<const char*>(text));
    // A plain memset of memory not read again may be dropped by the optimizer; explicit_bzero may
    // not.
    if (text && !packet->stream.errorFlags) explicit_bzero(text, std::strlen(text));
    // Runs even when the read failed, so a partly read string is cleared from the packet as well.
    pktWipeReadBits(packet, from);
}

void receiveClientAuth(Packet* packet, int) { receiveWebSecret<&GameCmdServices::webAuthEncrypt>(packet); }
void receiveAuthKey(Packet* packet, int) { receiveWebSecret<&GameCmdServices::webAuthResponseReceived>(packet); }

}  // namespace

void serverTextInstallHandlers() {
    commSetGameCmdHandler(SERVER_SEND_CHAT_MSG, &receiveChatMsg);
    commSetGameCmdHandler(SERVER_SEND_CONSOLE_OUTPUT, &receiveConsoleOutput);
    commSetGameCmdHandler(SERVER_CON_PRINTF, &receiveConPrintf);
    commSetGameCmdHandler(SERVER_PLAQUE_DIALOG, &receivePlaqueDialog);
    commSetGameCmdHandler(SERVER_RECEIVE_DIALOG, &receiveDialog);
    // Two commands share this handler because both carry a single text; the two pop-up help tag
    // commands below share one in the same way.
    commSetGameCmdHandler(SERVER_SEND_DIALOG, &receiveDialog);
    commSetGameCmdHandler(SERVER_RECEIVE_DIALOG_WIDTH, &receiveDialogWidth);
    commSetGameCmdHandler(SERVER_RECEIVE_DIALOG_NAG, &receiveDialogNag);
    commSetGameCmdHandler(SERVER_RECEIVE_DIALOG_IGNORABLE, &receiveDialogIgnorable);
    commSetGameCmdHandler(SERVER_RECEIVE_DIALOG_POWREQ, &receiveDialogPowreq);
    commSetGameCmdHandler(SERVER_RECEIVE_DIALOG_TEAMLEVEL, &receiveTeamLevelChange);
    commSetGameCmdHandler(SERVER_SEND_MORAL_CHOICE, &receiveMoralChoice);
    commSetGameCmdHandler(SERVER_RENAME_BUILD, &receiveRenameBuild);
    commSetGameCmdHandler(SERVER_CONFIRM_SG_PROMOTE, &receiveConfirmSgPromote);
    commSetGameCmdHandler(SERVER_SEND_POP_HELP_TAG, &receivePopHelpTag);
    commSetGameCmdHandler(SERVER_POPHELP_EVENT_HAPPENED_BY_TAG, &receivePopHelpTag);
    commSetGameCmdHandler(SERVER_SEND_POP_HELP_N, &receivePopHelpN);
    commSetGameCmdHandler(SERVER_SUPPORT_KB, &receiveSupportKb);
    commSetGameCmdHandler(SERVER_SUPPORT_HOME, &receiveSupportHome);
    commSetGameCmdHandler(SERVER_ACCOUNTSERVER_CLIENTAUTH, &receiveClientAuth);
    commSetGameCmdHandler(SERVER_ACCOUNTSERVER_WYVREL_AUTH_KEY, &receiveAuthKey);
}

// ---- The answers

namespace {

// Writes the command, the request's id and one bit for the answer, in that order.
void sendPowreq(bool accept) {
    Packet* packet = commInputPacket();
    pktSendBitsPack(packet, 1, CLIENTINP_ACCEPT_POWREQ);
    pktSendBitsPack(packet, 16, g_pendingPowreq);
    pktSendBits(packet, 1, accept ? 1 : 0);
    // Cleared only after the id has been written, and this is what lets the next request be shown.
    g_pendingPowreq = 0;
}

}  // namespace

void uiNet_sendAcceptPowreq() { sendPowreq(true); }
void uiNet_sendDeclinePowreq() { sendPowreq(false); }

void uiNet_sendAcceptTeamlevel() {
    Packet* packet = commInputPacket();
    pktSendBitsPack(packet, 1, CLIENTINP_ACCEPT_TEAMLEVEL);
    pktSendBitsAuto(packet, uint32_t(g_pendingTeamLevel));
}

void uiNet_sendMoralChoiceResponse(int choice) {
    Packet* packet = commInputPacket();
    pktSendBitsPack(packet, 1, CLIENTINP_MORAL_CHOICE_RESPONSE);
    pktSendBitsPack(packet, 1, uint32_t(choice));
}

void uiNet_sendRenameBuildResponse() {
    const char* text = gameCall<&GameCmdServices::dialogEditText>();
    Packet* packet = commInputPacket();
    pktSendBitsPack(packet, 1, CLIENTINP_RENAME_BUILD_RESPONSE);
    // Without a text an empty string still goes out, so the command keeps its full set of fields.
    pktSendString(packet, text ? text : "");
}

void uiNet_sendDoPromote() {
    Packet* packet = commInputPacket();
    pktSendBitsPack(packet, 1, CLIENTINP_DO_PROMOTE);
    pktSendString(packet, g_promotionTarget);
}

// Runs the ordinary console command instead of building a packet here.
void serverTextLeaveTeam() { cmdParseDefault("leaveTeam"); }

// ---- State

uint32_t serverTextPendingPowreq() { return g_pendingPowreq; }
const char* serverTextPromotionTarget() { return g_promotionTarget; }

// Resets this file's own state only; dialogs already queued and the player's options stay as they
// are.
void serverTextResetForTests() {
    g_pendingPowreq = 0;
    g_pendingTeamLevel = 0;
    for (std::string& text : g_moral) text.clear();
    g_moralConfirm = false;
    g_promotionTarget[0] = '\0';
}
