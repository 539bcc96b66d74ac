// Offers, invitations and kick prompts, and the console lines that answer them.
#include "protocol/offers.h"

#include "core/language/msgformat.h"
#include "core/stringutil.h"
#include "net/packet.h"
#include "protocol/clientcmds.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/gamecmdutil.h"
#include "protocol/groups.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "system/strprintf.h"

#include <string>

namespace {

// Turns the map server's offers and prompts into queued dialogs and sends the player's answers
// back as console lines. A receive handler unpacks the packet, stores what the answer will need in
// g_offer or g_extras, and queues a dialog whose buttons are the offer...Accept and
// offer...Decline functions further down. Six kinds of offer share the one slot in g_offer, so
// each of their answers builds its line first and frees the slot afterwards. Pact invitations,
// kicks, quits and the arena join prompt bypass the slot and rely on g_extras at most.
PendingOffer g_offer;
// These values outlive the dialog that set them. A newer prompt of the same kind overwrites them,
// and an answer sends whatever is stored when the button is pressed.
OfferExtras g_extras;

// The values an answer pastes between quotes.
std::string inviterArg() { return gcmdQuotedArg(g_offer.inviter); }
// The inviter as a dialog shows it: a name is plain text, never formatting.
std::string shownInviter() { return strEscapeMarkup(g_offer.inviter); }
std::string ownNameArg() { return gcmdQuotedArg(commMapServices().playerName()); }
int ownId() { return gameCall<&GameCmdServices::playerDbId>(); }
int ownFlag() { return gameCall<&GameCmdServices::playerOfferFlag>(); }
bool hasPlayer() { return commMapServices().playerName() != nullptr; }
// The console lines print ids with %d, so the unsigned id is converted here. An id above
// 2147483647 goes out negative: 4294967295 is written as -1.
int offerId() { return int(g_offer.id); }

// Frees the slot for the next offer. The id marks it as taken, while the empty inviter is what the
// team and league declines test before they send. The values in g_extras stay as they are.
void clearOffer() {
    g_offer.id = 0;
    g_offer.inviter[0] = '\0';
}

void clearLookingForGroup() { gameCall<&GameCmdServices::playerLfgClear>(); }

// Takes the slot for the offer; false (the offer dropped) while another is pending.
bool takeOffer(uint32_t id, const std::string& inviter) {
    // The first offer wins: a second one arriving before the answer leaves id and inviter alone,
    // so the open dialog still answers the offer it shows.
    if (g_offer.id) return false;
    g_offer.id = id;
    // The name is stored raw and cut to the buffer. Escaping is left to shownInviter for dialogs
    // and quoting to inviterArg for console lines, since the two uses need different treatment.
    bufPrintf(g_offer.inviter, sizeof g_offer.inviter, "%s", inviter.c_str());
    return true;
}

// Queues a question with one function for each button. A timer of 0 is what every caller but the
// arena event offer leaves in place.
void yesNo(const char* text, void (*yes)(), void (*no)(), float timer = 0) {
    MapDialog d{kMapDialogYesNo, text, nullptr, yes, kMapDialogFlagKeep};
    d.onNo = no;
    d.timerSeconds = timer;
    gcmdQueueDialog(d);
}

// Stands in as the "no" of the kick, quit and arena join prompts, where refusing sends nothing and
// there is no slot to free.
void nothing() {}

// Team and league offers: kind 2 only tells the player to leave the mission first.
bool mustLeaveMission(int kind) {
    if (kind != kOfferKindMustLeaveMission) return false;
    // The text is formatted before clearOffer, because shownInviter reads the name that clearOffer
    // empties.
    MapDialog d{kMapDialogOk, localizedPrintf("YouMustLeaveMission", shownInviter().c_str()), nullptr, nullptr,
                kMapDialogFlagKeep};
    // An offer of this kind has no answer to wait for, so the slot taken a moment ago is given
    // back at once. Otherwise it would block every later offer.
    clearOffer();
    gcmdQueueDialog(d);
    return true;
}

// Reads the id, the inviter and the kind in wire order, then claims the slot before looking at the
// kind. While another offer is pending, the "leave the mission" notice is therefore skipped too.
void receiveTeamOffer(Packet* packet, int) {
    const uint32_t id = pktGetBits(packet, 32);
    const std::string inviter = gcmdGetString(packet);
    // Two bits give 0 to 3. Kind 2 ends in mustLeaveMission, kind 1 picks the text that mentions
    // the mission, and 0 and 3 both fall through to the plain offer.
    const int kind = int(pktGetBits(packet, 2));
    if (!takeOffer(id, inviter) || mustLeaveMission(kind)) return;
    const char* key = kind == kOfferKindWithMission ? "OfferTeamupWithMission" : "OfferTeamup";
    MapDialog d{kMapDialogYesNo, localizedPrintf(key, shownInviter().c_str()), nullptr, &offerTeamAccept,
                kMapDialogFlagKeep};
    d.onNo = &offerTeamDecline;
    // The two check boxes are bound to user options 14 and 15 and name gcmdSendOptions as their
    // callback. checkCount has to match the number of entries filled in here.
    d.checks[0] = MapDialogCheck{"DeclineTeamGifts", nullptr, kOptionDeclineGiftsFromTeammates, &gcmdSendOptions};
    d.checks[1] = MapDialogCheck{"PromptTeamTeleport", nullptr, kOptionPromptTeleportFromTeammates, &gcmdSendOptions};
    d.checkCount = 2;
    gcmdQueueDialog(d);
}

// Follows the same steps as the team offer, but with league texts and answers and without the
// check boxes.
void receiveLeagueOffer(Packet* packet, int) {
    const uint32_t id = pktGetBits(packet, 32);
    const std::string inviter = gcmdGetString(packet);
    const int kind = int(pktGetBits(packet, 2));
    if (!takeOffer(id, inviter) || mustLeaveMission(kind)) return;
    const char* key = kind == kOfferKindWithMission ? "OfferLeagueupWithMission" : "OfferLeagueup";
    yesNo(localizedPrintf(key, shownInviter().c_str()), &offerLeagueAccept, &offerLeagueDecline);
}

void receiveSuperGroupOffer(Packet* packet, int) {
    const uint32_t id = pktGetBits(packet, 32);
    const std::string inviter = gcmdGetString(packet);
    if (!takeOffer(id, inviter)) return;
    yesNo(localizedPrintf("OfferSuperGroup", shownInviter().c_str()), &offerSupergroupAccept, &offerSupergroupDecline);
}

void receiveAllianceOffer(Packet* packet, int) {
    g_extras.allianceFirstId = pktGetBits(packet, 32);  // kept even when the offer is dropped
    const uint32_t id = pktGetBits(packet, 32);
    const std::string inviter = gcmdGetString(packet);
    // The supergroup's name serves the dialog text alone. It is escaped there like the inviter and
    // is not kept for the answer.
    const std::string supergroup = gcmdGetString(packet);
    if (!takeOffer(id, inviter)) return;
    yesNo(localizedPrintf("OfferAlliance", shownInviter().c_str(),
                          strEscapeMarkup(supergroup).c_str()), &offerAllianceAccept,
          &offerAllianceDecline);
}

void receiveTradeOffer(Packet* packet, int) {
    const uint32_t id = pktGetBits(packet, 32);
    const std::string inviter = gcmdGetString(packet);
    if (!takeOffer(id, inviter)) return;
    yesNo(localizedPrintf("OfferTrade", shownInviter().c_str()), &offerTradeAccept, &offerTradeDecline);
}

void receiveArenaEventOffer(Packet* packet, int) {
    const uint32_t id = pktGetBits(packet, 32);
    const std::string inviter = gcmdGetString(packet);
    // Stored before the slot is tested: a dropped offer still overwrites them.
    g_extras.arenaEventId = pktGetBits(packet, 32);
    // Both event ids are shared with receiveArenaError, so offerArenaAccept and offerArenaJoin
    // send whichever pair was stored last.
    g_extras.arenaEventUniqueId = pktGetBits(packet, 32);
    if (!takeOffer(id, inviter)) return;
    // Unanswered, it declines itself.
    yesNo(localizedPrintf("OfferArenaEvent", shownInviter().c_str()), &offerArenaAccept, &offerArenaDecline,
          kArenaOfferTimerSeconds);
}

// Does not take the offer slot, so the question appears even while another offer is pending, and
// its answers leave that offer untouched. The newest invitation's id is the one answered.
void receiveLevelingPactInvite(Packet* packet, int) {
    g_extras.pactInviterId = int(pktGetBitsAuto(packet));
    const std::string inviter = gcmdGetString(packet);
    yesNo(localizedPrintf("LevelingPactInvite", strEscapeMarkup(inviter).c_str(), kPactLevelText), &offerPactAccept,
          &offerPactDecline);
}

void receiveTeamKickPrompt(Packet* packet, int) {
    const std::string name = gcmdGetString(packet);
    bufPrintf(g_extras.kickMemberName, sizeof g_extras.kickMemberName, "%s", name.c_str());
    g_extras.kickMemberId = pktGetBits(packet, 32);
    const bool trial = pktGetBits(packet, 1) != 0;
    // The shown name comes from the stored copy, already cut to 127 characters, so the dialog and
    // the later kick line name the member alike.
    const std::string shown = strEscapeMarkup(g_extras.kickMemberName);
    yesNo(localizedPrintf(trial ? "IncarnateTrialKick" : "TaskforceKick", shown.c_str()),
          &offerTaskforceKick, &nothing);
}

void receiveLeagueKickPrompt(Packet* packet, int) {
    const std::string name = gcmdGetString(packet);
    bufPrintf(g_extras.leagueKickMemberName, sizeof g_extras.leagueKickMemberName, "%s", name.c_str());
    g_extras.leagueKickMemberId = pktGetBits(packet, 32);
    // The bit changes the wording of the question alone. Both variants lead to offerLeagueKick.
    const bool team = pktGetBits(packet, 1) != 0;
    const std::string shown = strEscapeMarkup(g_extras.leagueKickMemberName);
    yesNo(localizedPrintf(team ? "LeagueTeamKick" : "LeagueConfirmERKick", shown.c_str()),
          &offerLeagueKick, &nothing);
}

void receiveTaskforceQuit(Packet*, int) { yesNo(localizedPrintf("TaskforceQuit"), &offerQuit, &nothing); }

void receiveLeagueErQuit(Packet*, int) { yesNo(localizedPrintf("LeagueConfirmERQuit"), &offerQuit, &nothing); }

void receiveArenaError(Packet* packet, int) {
    const int code = int(pktGetBitsPack(packet, 1));
    g_extras.arenaEventId = pktGetBitsPack(packet, 1);
    g_extras.arenaEventUniqueId = pktGetBitsPack(packet, 1);
    std::string key = gcmdGetString(packet);
    // Keeps at most 255 characters of the key, as a buffer of 256 with its terminator would.
    if (key.size() >= size_t(kArenaMessageKeySize)) key.resize(size_t(kArenaMessageKeySize - 1));
    // Codes other than 102 and 103 show no dialog, although the event ids have been replaced by
    // then.
    if (code < kArenaCodeJoinFirst || code > kArenaCodeJoinLast) return;
    const std::string text = gcmdTranslateKey(key.c_str());
    MapDialog d{kMapDialogAcceptCancel, text.c_str(), nullptr, &offerArenaJoin, kMapDialogFlagKeep};
    d.onNo = &nothing;
    gcmdQueueDialog(d);
}

}  // namespace

PendingOffer* offerPending() { return &g_offer; }
OfferExtras* offerExtras() { return &g_extras; }

// Until this has run, none of the twelve commands reaches its receive function. A new kind of
// prompt needs its line here.
void offersInstallHandlers() {
    commSetGameCmdHandler(SERVER_TEAM_OFFER, &receiveTeamOffer);
    commSetGameCmdHandler(SERVER_LEAGUE_OFFER, &receiveLeagueOffer);
    commSetGameCmdHandler(SERVER_SUPERGROUP_OFFER, &receiveSuperGroupOffer);
    commSetGameCmdHandler(SERVER_ALLIANCE_OFFER, &receiveAllianceOffer);
    commSetGameCmdHandler(SERVER_TRADE_OFFER, &receiveTradeOffer);
    commSetGameCmdHandler(SERVER_ARENA_OFFER, &receiveArenaEventOffer);
    commSetGameCmdHandler(SERVER_LEVELINGPACT_INVITE, &receiveLevelingPactInvite);
    commSetGameCmdHandler(SERVER_TASKFORCE_KICK, &receiveTeamKickPrompt);
    commSetGameCmdHandler(SERVER_TASKFORCE_QUIT, &receiveTaskforceQuit);
    commSetGameCmdHandler(SERVER_LEAGUE_TEAM_KICK, &receiveLeagueKickPrompt);
    commSetGameCmdHandler(SERVER_LEAGUE_ER_QUIT, &receiveLeagueErQuit);
    commSetGameCmdHandler(SERVER_ARENA_ERROR, &receiveArenaError);
}

// ---- The answers

void offerTeamAccept() {
    // The quoted strings are temporaries that live until the end of this statement, long enough
    // for the formatting. The slot must still be filled here, as inviterArg and offerId read it.
    gcmdSendServerLine("team_accept \"%s\" %d %d \"%s\" %d", inviterArg().c_str(), offerId(), ownId(),
                       ownNameArg().c_str(), ownFlag());
    gameCall<&GameCmdServices::windowOpen>(kWindowTeam);
    clearOffer();
    clearLookingForGroup();
}

void offerTeamDecline() {
    // Without an inviter or a player name the line is not sent, but the slot is freed all the
    // same, so later offers can come through.
    if (g_offer.inviter[0] && hasPlayer())
        gcmdSendServerLine("team_decline \"%s\" %d \"%s\"", inviterArg().c_str(), offerId(), ownNameArg().c_str());
    clearOffer();
}

void offerLeagueAccept() {
    gcmdSendServerLine("league_accept \"%s\" %d %d \"%s\" %d", inviterArg().c_str(), offerId(), ownId(),
                       ownNameArg().c_str(), ownFlag());
    gameCall<&GameCmdServices::windowOpen>(kWindowLeague);
    clearOffer();
    clearLookingForGroup();
}

void offerLeagueDecline() {
    if (g_offer.inviter[0] && hasPlayer())
        gcmdSendServerLine("league_decline \"%s\" %d \"%s\"", inviterArg().c_str(), offerId(),
                           ownNameArg().c_str());
    clearOffer();
}

void offerSupergroupAccept() {
    gcmdSendServerLine("sg_accept \"%s\" %d %d \"%s\"", inviterArg().c_str(), offerId(), ownId(),
                       ownNameArg().c_str());
    clearOffer();
}

void offerSupergroupDecline() {
    gcmdSendServerLine("sg_decline \"%s\" %d \"%s\"", inviterArg().c_str(), offerId(), ownNameArg().c_str());
    clearOffer();
}

void offerAllianceAccept() {
    // Acceptance names both ids of the alliance offer: the one read first from the packet, then
    // the pending offer's own.
    gcmdSendServerLine("coalition_accept \"%s\" %d %d", inviterArg().c_str(), int(g_extras.allianceFirstId),
                       offerId());
    clearOffer();
    g_extras.allianceFirstId = 0;
}

void offerAllianceDecline() {
    // Unlike the other declines, this one sends the first id of the alliance offer and not the id
    // in the slot.
    gcmdSendServerLine("coalition_decline \"%s\" %d \"%s\"", inviterArg().c_str(), int(g_extras.allianceFirstId),
                       ownNameArg().c_str());
    clearOffer();
    g_extras.allianceFirstId = 0;
}

void offerTradeAccept() {
    gcmdSendServerLine("trade_accept \"%s\" %d %d \"%s\"", inviterArg().c_str(), offerId(), ownId(),
                       ownNameArg().c_str());
    clearOffer();
}

void offerTradeDecline() {
    gcmdSendServerLine("trade_decline \"%s\" %d \"%s\"", inviterArg().c_str(), offerId(), ownNameArg().c_str());
    clearOffer();
}

void offerArenaAccept() {
    // The event is identified by numbers alone, so no name needs quoting. The two event ids stay
    // in g_extras after the answer.
    gcmdSendServerLine("arena_accept %d %d %d", offerId(), int(g_extras.arenaEventId),
                       int(g_extras.arenaEventUniqueId));
    clearOffer();
}

void offerArenaDecline() {
    gcmdSendServerLine("arena_decline %d", offerId());
    clearOffer();
}

// There is no clearOffer here because the invitation did not claim the slot. The pact tab is
// selected before the friends window opens.
void offerPactAccept() {
    gcmdSendServerLine("levelingpact_accept %d", g_extras.pactInviterId);
    gameCall<&GameCmdServices::friendWindowSelectTab>(localizedPrintf("LevelingpactTab"));
    gameCall<&GameCmdServices::windowOpen>(kWindowFriends);
}

// The name is quoted on both sides, so that a name of several words stays one argument.
void offerPactDecline() {
    gcmdSendServerLine("levelingpact_decline %d \"%s\"", g_extras.pactInviterId, ownNameArg().c_str());
}

void offerTaskforceKick() {
    gcmdSendServerLine("team_kick_internal %d \"%s\"", int(g_extras.kickMemberId),
                       gcmdQuotedArg(g_extras.kickMemberName).c_str());
}

void offerLeagueKick() {
    gcmdSendServerLine("league_kick_internal %d 1 \"%s\"", int(g_extras.leagueKickMemberId),
                       gcmdQuotedArg(g_extras.leagueKickMemberName).c_str());
}

// Answers the task force and the league quit question alike. The command carries no arguments.
void offerQuit() { gcmdSendServerLine("team_quit_internal"); }

void offerArenaJoin() {
    uiNet_sendArenaReqJoin(g_extras.arenaEventId, g_extras.arenaEventUniqueId, true);
    gameCall<&GameCmdServices::arenaRequestKioskList>();
}

// Value initialization zeroes both structures. With id 0 the slot counts as free again.
void offersResetForTests() {
    g_offer = PendingOffer{};
    g_extras = OfferExtras{};
}
