// Invitations relayed by the map server (team, league, supergroup, alliance, trade, arena
// event, leveling pact), the kick and quit confirmations of task forces, trials and leagues,
// and the arena's join prompt: one pending-offer slot shared by six kinds of offer, the
// questions, and the console lines of the answers.
//
// The pending offer and the answers' extras are kept here until the chat and social windows
// (team, league, supergroup, trade) and the arena own them.
#pragma once

#include <cstdint>

inline constexpr int kOfferNameSize = 64;       // 63 characters kept
inline constexpr int kKickNameSize = 128;       // 127 characters kept
inline constexpr int kArenaMessageKeySize = 256;
inline constexpr float kArenaOfferTimerSeconds = 30;
inline constexpr int kOfferKindMustLeaveMission = 2;
inline constexpr int kOfferKindWithMission = 1;
inline constexpr int kArenaCodeJoinFirst = 102;  // codes 102 and 103 ask to join
inline constexpr int kArenaCodeJoinLast = 103;
inline constexpr int kOptionDeclineGiftsFromTeammates = 14;
inline constexpr int kOptionPromptTeleportFromTeammates = 15;
inline constexpr int kWindowTeam = 6;
inline constexpr int kWindowFriends = 10;
inline constexpr int kWindowLeague = 115;
inline constexpr const char kPactLevelText[] = "5";

// The offer on screen; id 0 means none. While one is pending, every further team, league,
// supergroup, alliance, trade or arena offer is read and dropped.
struct PendingOffer {
    uint32_t id;
    char inviter[kOfferNameSize];
};

// What the answers name besides the pending offer.
struct OfferExtras {
    uint32_t allianceFirstId;       // of the last alliance offer
    uint32_t arenaEventId;          // of the last arena offer or join prompt
    uint32_t arenaEventUniqueId;
    int pactInviterId;              // of the last leveling-pact invitation
    uint32_t kickMemberId;          // task force or trial
    char kickMemberName[kKickNameSize];
    uint32_t leagueKickMemberId;
    char leagueKickMemberName[kKickNameSize];
};

PendingOffer* offerPending();
OfferExtras* offerExtras();

void offersInstallHandlers();

// ---- The answers: console lines for the map server (see gcmdSendServerLine)

void offerTeamAccept();
void offerTeamDecline();
void offerLeagueAccept();
void offerLeagueDecline();
void offerSupergroupAccept();
void offerSupergroupDecline();
void offerAllianceAccept();
void offerAllianceDecline();
void offerTradeAccept();
void offerTradeDecline();
void offerArenaAccept();
void offerArenaDecline();
void offerPactAccept();
void offerPactDecline();
void offerTaskforceKick();
void offerLeagueKick();
void offerQuit();
// The arena join prompt's accept: CLIENTINP_ARENA_REQ_JOIN, then the kiosk's list again.
void offerArenaJoin();

void offersResetForTests();
