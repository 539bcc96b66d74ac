// Contact dialogs, prompts, level-up, builds, visitor transfers and the contact finder.
#include "protocol/contactcmds.h"

#include "app/cmdgamevars.h"
#include "app/services.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "file/conprint.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/gamecmdutil.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "system/strprintf.h"

#include <string>
#include <vector>

namespace {

// Handles the server's contact dialogs, prompts, level-up, build, visitor transfer and contact
// finder commands, and writes the client's answers. Handlers read their fields in wire order and
// pass the result to the game services or queue a dialog whose buttons call the uiNet_ senders.
// Those senders append a command id and its fields to the shared input packet. Three pieces of
// state outlive a message: the open dialog, the last accepted visitor transfer and the "never ask"
// tick. The handlers must be installed before the command loop can reach them.
struct OpenDialog {
    bool open = false;
    int kind = 0;
    std::string text;
    std::vector<ContactResponse> responses;
    // Points into text and responses above instead of owning anything, so it has to be rebuilt
    // after either of them changes.
    ContactDialog view{};
};

OpenDialog g_dialog;
VisitorTransfer g_transfer{};
// g_transfer means something only while this is true.
bool g_transferSet = false;
// Has static storage because the queued team prompt keeps its address and the tick is read after
// the handler has returned.
int g_neverAsk = 0;

// Gives -1 when the game has not supplied the hook. An ordinary level from the server then never
// matches, and the level-up handlers report a bad character instead of opening a screen.
int characterLevel() {
    int (*level)() = VTR_HOOK_MEMBER(commGameCmdServices(), characterLevel);
    return level ? level() : -1;
}

// Without onOk the button has no callback and nothing is sent to the server. Several callers pass
// text from a string that dies when their handler ends.
void okBox(const char* text, void (*onOk)() = nullptr) {
    MapDialog d{kMapDialogOk, text, nullptr, onOk, 0};
    gcmdQueueDialog(d);
}

// Resets the view together with the strings it points into, so no pointer to cleared text is left
// behind.
void closeDialog() {
    g_dialog.open = false;
    g_dialog.text.clear();
    g_dialog.responses.clear();
    g_dialog.view = ContactDialog{};
}

void receiveContactDialogOpen(Packet* packet, int) {
    // Drops the previous dialog first; otherwise its responses would stay in the list in front of
    // the new ones.
    closeDialog();
    g_dialog.kind = int(pktGetBitsPack(packet, 1));
    g_dialog.text = gcmdGetString(packet);
    const uint32_t count = pktGetBitsPack(packet, 1);
    // The count comes from the packet, so the loop also stops once a read has failed; a count
    // larger than the data does not run to its end.
    for (uint32_t i = 0; i < count && !packet->stream.errorFlags; ++i) {
        ContactResponse r{};
        r.link = int(pktGetBitsPack(packet, 1));
        r.value = int(pktGetBitsAuto(packet));
        // Captions are cut to the size of the fixed arrays in ContactResponse.
        bufPrintf(r.caption, sizeof r.caption, "%s", pktGetString(packet));
        bufPrintf(r.secondText, sizeof r.secondText, "%s", pktGetString(packet));
        g_dialog.responses.push_back(r);
    }
    g_dialog.open = true;
    // Built only after the last push_back, since a growing vector may move its elements and leave
    // an earlier data pointer dangling.
    g_dialog.view = ContactDialog{g_dialog.kind, g_dialog.text.c_str(), int(g_dialog.responses.size()),
                                  g_dialog.responses.data()};
    gameCall<&GameCmdServices::contactDialogOpen>(static_cast<const ContactDialog*>(&g_dialog.view));
}

void receiveContactDialogClose(Packet*, int) {
    // Cleared before the game is told, so contactDialogCurrent already returns null while the
    // window closes.
    closeDialog();
    gameCall<&GameCmdServices::contactDialogClose>();
    // The costume window shrinks when a cutscene or the game view is showing, except in base edit
    // mode: a cutscene during base editing passes false.
    const bool shown = svcEntities().cutsceneRunning() || svcUi().gameViewActive();
    gameCall<&GameCmdServices::contactCostumeWindowShrink>(shown && !svcBases().editMode());
}

void receiveContactDialogOk(Packet* packet, int) {
    const std::string text = gcmdGetString(packet);
    // The value is not used, but it must be read, or the command loop would take it for the next
    // id.
    pktGetBitsPack(packet, 1);
    okBox(text.c_str(), &uiNet_sendContactDialogOk);
}

void receiveContactDialogYesNo(Packet* packet, int) {
    const std::string text = gcmdGetString(packet);
    pktGetBitsPack(packet, 1);
    // Yes sends the same answer as the plain OK dialog. No has its own sender, set below, which
    // differs only in the first value.
    MapDialog d{kMapDialogYesNo, text.c_str(), nullptr, &uiNet_sendContactDialogOk, 0};
    d.onNo = &uiNet_sendContactDialogCancel;
    gcmdQueueDialog(d);
}

void receiveTextBox(Packet* packet, int) { okBox(gcmdGetString(packet).c_str()); }

// The answer goes to the server in either case. The choice is stored as an option only when
// "NeverAsk" is ticked, and the second box then tells the player about it.
void teamComplete(bool yes) {
    const bool neverAsk = g_neverAsk != 0;
    uiNet_sendTeamCompleteResponse(yes, neverAsk);
    if (!neverAsk) return;
    gameCall<&GameCmdServices::setOption>(kOptionTeamComplete, yes ? kTeamCompleteYes : kTeamCompleteNo);
    gcmdSendOptions();
    okBox(localizedPrintf("TeamCompleteCanChange"));
}

// The dialog's button callbacks take no arguments, so the answer is fixed by choosing one of these
// two functions.
void teamCompleteYes() { teamComplete(true); }
void teamCompleteNo() { teamComplete(false); }

void receiveTeamCompletePrompt(Packet*, int) {
    // A tick left from an earlier prompt would otherwise show again and turn this answer into a
    // permanent one.
    g_neverAsk = 0;
    MapDialog d{kMapDialogTwoButtons, localizedPrintf("TeamCompleteDescription"), "YesString", &teamCompleteYes, 0};
    d.secondButton = "NoString";
    d.onNo = &teamCompleteNo;
    d.checks[0] = MapDialogCheck{"NeverAsk", &g_neverAsk, 0, nullptr};
    d.checkCount = 1;
    gcmdQueueDialog(d);
}

void receiveDeadNoGurney(Packet*, int) { okBox(localizedPrintf("YouAreDead"), &uiNet_sendDeadNoGurneyResponse); }

// Decides which screen a new level needs, checking powers before enhancement slots and this level
// before the next. The message is acted on only if its level equals the character's own level.
void receiveLevelUp(Packet* packet, int) {
    const int flag = int(pktGetBits(packet, 1));
    const int level = int(pktGetBitsPack(packet, 4));
    if (level != characterLevel()) {
        gameCall<&GameCmdServices::badLocalCharacter>();
        return;
    }
    // A build the player never filled gets its sets before any level-up screen shows it.
    gameCall<&GameCmdServices::fillEmptyBuilds>();
    // For level 5 the checks run: power at 5, slots at 5, power at 6, slots at 6. The first that
    // succeeds picks the menu; a power at either level leads to the selection at the end of the
    // function.
    if (!gameCall<&GameCmdServices::canBuyPower>(level)) {
        if (gameCall<&GameCmdServices::canAssignBoost>(level)) {
            gameCall<&GameCmdServices::startMenu>(kMenuEnhancementSlots);
            return;
        }
        // When this succeeds, control falls out of both blocks to the power selection below, which
        // is why the return sits inside the branch.
        if (!gameCall<&GameCmdServices::canBuyPower>(level + 1)) {
            if (gameCall<&GameCmdServices::canAssignBoost>(level + 1)) {
                gameCall<&GameCmdServices::startMenu>(kMenuEnhancementSlots);
            } else {
                // Nothing to choose: the level is taken at once.
                uiNet_sendLevel(flag);
                // These are the same values that uiNet_sendContactDialogResponse(1) writes, and
                // they follow the level command in the input packet.
                Packet* input = commInputPacket();
                pktSendBitsPack(input, 1, CLIENTINP_CONTACT_DIALOG_RESPONSE);
                pktSendBitsPack(input, 1, 1);
            }
            return;
        }
    }
    gameCall<&GameCmdServices::preparePowerSelection>();
    gameCall<&GameCmdServices::startMenu>(kMenuPowerSelection);
}

void receiveLevelUpRespec(Packet* packet, int) {
    // The leading flag is skipped, but it has to be consumed to reach the level, which is laid out
    // as in the ordinary level-up message.
    pktGetBits(packet, 1);
    const int level = int(pktGetBitsPack(packet, 4));
    if (level != characterLevel()) {
        gameCall<&GameCmdServices::badLocalCharacter>();
        return;
    }
    gameCall<&GameCmdServices::respecOpened>(true);
    gameCall<&GameCmdServices::startMenu>(kMenuRespec);
}

void receiveNewTitle(Packet* packet, int) {
    const int a = int(pktGetBits(packet, 1));
    const int b = int(pktGetBits(packet, 1));
    gameCall<&GameCmdServices::titleSelectOpen>(a, b);
}

void receiveSelectBuild(Packet* packet, int) {
    // Both fields have a fixed width: the build fits 0 to 15 and the level 0 to 63.
    const int build = int(pktGetBits(packet, 4));
    const int level = int(pktGetBits(packet, 6));
    gameCall<&GameCmdServices::selectBuild>(build, level);
}

void receiveVisitorXferData(Packet* packet, int) {
    const std::string name = gcmdGetString(packet);
    // Filled as a local copy so that a rejected message leaves an earlier accepted transfer as it
    // was.
    VisitorTransfer t{};
    t.a = int(pktGetBitsAuto(packet));
    t.b = int(pktGetBitsAuto(packet));
    t.cookie = int(pktGetBitsAuto(packet));
    t.c = int(pktGetBitsAuto(packet));
    t.d = int(pktGetBitsAuto(packet));
    // An empty name or a zero in a or cookie rejects the transfer; zero in b, c or d is accepted.
    // The test comes after the last read, so the packet position is right either way.
    if (name.empty() || !t.a || !t.cookie) return;
    bufPrintf(t.name, sizeof t.name, "%s", name.c_str());
    g_transfer = t;
    g_transferSet = true;
}

void receiveVisitorXferJump(Packet*, int) {
    // A jump without accepted data is ignored. The data is not cleared here, so it can still be
    // fetched with visitorTransferData after the quit to login.
    if (g_transferSet) commMapServices().quitToLogin();
}

void receiveContactFinder(Packet* packet, int) {
    const int npc = int(pktGetBitsAuto(packet));
    // These strings own the text that finder points to. They end with the handler, so the pointers
    // are good only during the contactFinderOpen call.
    std::string texts[kContactFinderTexts];
    for (std::string& text : texts) text = gcmdGetString(packet);
    ContactFinder finder{};
    finder.npc = npc;
    for (int i = 0; i < kContactFinderTexts; ++i) finder.texts[i] = texts[i].c_str();
    finder.unknownContact = int(pktGetBitsAuto(packet));
    finder.b = int(pktGetBitsAuto(packet));
    finder.c = int(pktGetBitsAuto(packet));
    gameCall<&GameCmdServices::contactFinderOpen>(static_cast<const ContactFinder*>(&finder));
}

void receiveBugReport(Packet* packet, int) {
    // Read even when the verbosity is too low to print it, because the next command starts after
    // this text.
    const std::string text = gcmdGetString(packet);
    if (g_gameVars.verbose >= kVerboseBugReports) conPrintf("%s\n", text.c_str());
}

// Starts a client command by writing its id. The caller must append all fields of the command
// before another one is started, since they go into the same packet with no separator written
// here.
Packet* command(int id) {
    Packet* packet = commInputPacket();
    pktSendBitsPack(packet, 1, uint32_t(id));
    return packet;
}

// The array sizes in the parameters are not enforced by the language, which sees plain pointers,
// so a caller must supply the full number of entries. Selections come first, then switches, each
// group with its own pack size.
void sendChallenge(Packet* packet, const int selections[kChallengeSelections], const int switches[kChallengeSwitches]) {
    for (int i = 0; i < kChallengeSelections; ++i) pktSendBitsPack(packet, 3, uint32_t(selections[i]));
    for (int i = 0; i < kChallengeSwitches; ++i) pktSendBitsPack(packet, 1, uint32_t(switches[i]));
}

}  // namespace

// Mission entry, mission exit and the broker contact share one handler, because each carries just
// a text to show in an OK box.
void contactCmdsInstallHandlers() {
    commSetGameCmdHandler(SERVER_CONTACT_DIALOG_OPEN, &receiveContactDialogOpen);
    commSetGameCmdHandler(SERVER_CONTACT_DIALOG_CLOSE, &receiveContactDialogClose);
    commSetGameCmdHandler(SERVER_CONTACT_DIALOG_OK, &receiveContactDialogOk);
    commSetGameCmdHandler(SERVER_CONTACT_DIALOG_YESNO, &receiveContactDialogYesNo);
    commSetGameCmdHandler(SERVER_MISSION_ENTRY, &receiveTextBox);
    commSetGameCmdHandler(SERVER_MISSION_EXIT, &receiveTextBox);
    commSetGameCmdHandler(SERVER_BROKER_CONTACT, &receiveTextBox);
    commSetGameCmdHandler(SERVER_TEAMCOMPLETE_PROMPT, &receiveTeamCompletePrompt);
    commSetGameCmdHandler(SERVER_DEAD_NOGURNEY, &receiveDeadNoGurney);
    commSetGameCmdHandler(SERVER_LEVEL_UP, &receiveLevelUp);
    commSetGameCmdHandler(SERVER_LEVEL_UP_RESPEC, &receiveLevelUpRespec);
    commSetGameCmdHandler(SERVER_NEW_TITLE, &receiveNewTitle);
    commSetGameCmdHandler(SERVER_SELECT_BUILD, &receiveSelectBuild);
    commSetGameCmdHandler(SERVER_VISITOR_SHARD_XFER_DATA, &receiveVisitorXferData);
    commSetGameCmdHandler(SERVER_VISITOR_SHARD_XFER_JUMP, &receiveVisitorXferJump);
    commSetGameCmdHandler(SERVER_SHOW_CONTACT_FINDER_WINDOW, &receiveContactFinder);
    commSetGameCmdHandler(SERVER_BUG_REPORT, &receiveBugReport);
}

// The pointer refers to this module's own state: the next open or close message changes what it
// shows, so it should not be kept across messages.
const ContactDialog* contactDialogCurrent() { return g_dialog.open ? &g_dialog.view : nullptr; }

// A null out only asks whether a transfer is stored. When there is none, out is left untouched.
bool visitorTransferData(VisitorTransfer* out) {
    if (g_transferSet && out) *out = g_transfer;
    return g_transferSet;
}

// After this a jump message does nothing until new transfer data has been accepted.
void visitorTransferClear() {
    g_transfer = VisitorTransfer{};
    g_transferSet = false;
}

// Gives access to the same variable the prompt's check box writes, so a change made through this
// pointer affects the next answer; a new prompt sets it back to 0.
int* teamCompleteNeverAsk() { return &g_neverAsk; }

// ---- Client commands

void uiNet_sendContactDialogOk() {
    // OK answers 1 followed by 0, where cancel answers 0 followed by 0; only the first value tells
    // them apart.
    Packet* packet = command(CLIENTINP_CONTACT_DIALOG_RESPONSE);
    pktSendBitsPack(packet, 1, 1);
    pktSendBitsPack(packet, 1, 0);
}

void uiNet_sendContactDialogCancel() {
    Packet* packet = command(CLIENTINP_CONTACT_DIALOG_RESPONSE);
    pktSendBitsPack(packet, 1, 0);
    pktSendBitsPack(packet, 1, 0);
}

void uiNet_sendContactDialogResponse(int link) {
    // Just the link follows the id here, without the trailing value that the OK and cancel answers
    // write.
    pktSendBitsPack(command(CLIENTINP_CONTACT_DIALOG_RESPONSE), 1, uint32_t(link));
}

void uiNet_sendContactCellCall(int contact) {
    pktSendBitsPack(command(CLIENTINP_CONTACT_CELL_CALL), 1, uint32_t(contact));
}

// The id is the whole request; no fields follow it.
void uiNet_sendFlashbackListRequest() { command(CLIENTINP_CONTACT_FLASHBACK_LIST_REQUEST); }

void uiNet_sendFlashbackDetailRequest(const char* arc) {
    // The id is written while the argument is evaluated, so it is in the packet before the string.
    pktSendString(command(CLIENTINP_CONTACT_FLASHBACK_DETAIL_REQUEST), arc);
}

void uiNet_sendFlashbackCheckEligibility(const char* arc) {
    pktSendString(command(CLIENTINP_CONTACT_FLASHBACK_CHECK_ELIGIBILITY_REQUEST), arc);
}

void uiNet_sendFlashbackAccept(const char* arc, const int selections[kChallengeSelections],
                               const int switches[kChallengeSwitches]) {
    // The arc's name precedes the challenge settings. The task force request below sends the same
    // settings without a name.
    Packet* packet = command(CLIENTINP_CONTACT_FLASHBACK_ACCEPT_REQUEST);
    pktSendString(packet, arc);
    sendChallenge(packet, selections, switches);
}

void uiNet_sendTaskforceAccept(const int selections[kChallengeSelections], const int switches[kChallengeSwitches]) {
    sendChallenge(command(CLIENTINP_CONTACT_TASKFORCE_ACCEPT_REQUEST), selections, switches);
}

void uiNet_sendDeadNoGurneyResponse() { command(CLIENTINP_DEAD_NOGURNEY_RESPONSE); }

// Any nonzero flag is sent as 1, so a value such as 2 does not lose its meaning in the single bit.
void uiNet_sendLevel(int flag) { pktSendBits(command(CLIENTINP_LEVEL), 1, flag ? 1 : 0); }

void uiNet_sendTeamCompleteResponse(bool yes, bool neverAsk) {
    // Two single bits in fixed order: the answer, then whether to stop asking.
    Packet* packet = command(CLIENTINP_TEAMCOMPLETE_RESPONSE);
    pktSendBits(packet, 1, yes ? 1 : 0);
    pktSendBits(packet, 1, neverAsk ? 1 : 0);
}

// Puts back all the state that outlives a message; the installed handlers stay in place.
void contactCmdsResetForTests() {
    closeDialog();
    g_transfer = VisitorTransfer{};
    g_transferSet = false;
    g_neverAsk = 0;
}
