// The team, league and supergroup blocks of the player's update and the supergroup commands.
#include "protocol/groups.h"

#include "app/services.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/mempool.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/gamecmdutil.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "system/log.h"
#include "system/strprintf.h"
#include "system/textutil.h"
#include "system/timing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRecordsPerChunk = 4;
constexpr int kTeamIdBits = 22;
constexpr int kPermissionBits = 32;

// Kept beside the Teamup record, not in it: entry i belongs to memberIds[i]. The array is shared
// by whatever team record is current.
char g_teamMapNames[kTeamMembersMax][kMemberMapNameSize];
char g_leagueMapNames[kLeagueMembersMax][kMemberMapNameSize];
// Lets receiveActivePlayer announce a change once and not with every update. Leaving the team sets
// it back to 0.
int g_lastActivePlayer = 0;
bool g_motdShown = false;
bool g_sgChanged = false;
// The total comes with the supergroup block and the spent part with a command of its own. Both are
// kept here because either can arrive first, and the prestige shown may need the two together.
uint32_t g_prestigeTotal = 0;
uint32_t g_prestigeSpent = 0;
int g_registration = kSgRegistrationIdle;
// Three states: -1 while no answer is known, 0 when refused, 1 when granted.
int g_permissions = -1;

template <class T>
T* poolAlloc(MemoryPool** pool, const char* name, int perChunk = kRecordsPerChunk) {
    // The pool is made at the first allocation and fixed to the size of T, so each record type
    // needs its own pool pointer and must be freed to that same pool.
    if (!*pool) {
        *pool = createMemoryPool(name, __FILE__, __LINE__);
        initMemoryPool(*pool, sizeof(T), perChunk);
    }
    return static_cast<T*>(mpAlloc(*pool));
}

constexpr int kSgStatsPerChunk = 4;
constexpr int kSgMemberInfoPerChunk = 10;

MemoryPool* g_teamupPool = nullptr;
MemoryPool* g_leaguePool = nullptr;
MemoryPool* g_supergroupPool = nullptr;
MemoryPool* g_sgStatsPool = nullptr;
MemoryPool* g_sgMemberInfoPool = nullptr;
// Called by supergroupDestroy while the record is still whole; null means there is nothing extra
// to free.
void (*g_sgContentsFree)(Supergroup* sg) = nullptr;

// A null text is replaced first, because %s needs a string; longer texts are cut to the size of
// the buffer.
void copyCut(char* out, int size, const char* text) { bufPrintf(out, size, "%s", text ? text : ""); }

void readCut(Packet* packet, char* out, int size) { copyCut(out, size, pktGetString(packet)); }

void notice(const char* text, int chatType) { svcChat().systemMessage(text, chatType); }

int ownDbId() { return gameCall<&GameCmdServices::playerDbId>(); }

// One member entry of the team or league block. A null slot reads the entry and drops it (a
// member beyond the record's arrays).
struct MemberSlot {
    int* id;
    int* onMap;
    char* name;     // kGroupMemberNameSize
    char* mapName;  // kMemberMapNameSize
};

void teamupReceiveMember(Packet* packet, const MemberSlot* slot) {
    // Each value is read before the slot is tested. A dropped member must take exactly as many
    // bits as a kept one, or the entries after it would be misread.
    const int id = int(pktGetBits(packet, 32));
    const bool knownHere = pktGetBits(packet, 1) != 0;
    if (slot) *slot->id = id;
    if (knownHere) {
        // Known to this map: the name comes from the entity, when it is here.
        const char* name = gameCall<&GameCmdServices::entityNameByDbId>(id);
        if (!slot) return;
        *slot->onMap = name ? 1 : 0;
        if (name) copyCut(slot->name, kGroupMemberNameSize, name);
        return;
    }
    if (slot) *slot->onMap = 0;
    // A 0 bit means that no names follow, and the slot keeps the names it had.
    if (!pktGetBits(packet, 1)) return;
    // Both texts are copied, as the second read may overwrite what the first one returned.
    const std::string name = gcmdGetString(packet);
    const std::string mapName = gcmdGetString(packet);
    if (!slot) return;
    copyCut(slot->name, kGroupMemberNameSize, name.c_str());
    copyCut(slot->mapName, kMemberMapNameSize, mapName.c_str());
}

void noteTooMany(const char* what, uint32_t count, int max) {
    logPrintf(kLogPackets, 0, 0, "A %s of %u members: the members beyond %d are dropped", what, count, max);
}

bool registrationPending() {
    return g_registration == kSgRegistrationSent || g_registration == kSgRegistrationAccepted;
}

void supergroupGone(PlayerGroups* groups) {
    // The records go first and the pointer is cleared at once, so the next block with members
    // starts a new supergroup. The roster, the registration form and the menus are reset after
    // that.
    supergroupDestroy(groups->supergroup);
    groups->supergroup = nullptr;
    groups->supergroupId = 0;
    groups->supergroupMode = 0;
    gameCall<&GameCmdServices::sgRosterReset>();
    sgStatsListFree(&groups->memberStats);
    gameCall<&GameCmdServices::sgRegistrationReset>();
    // Without a supergroup the costume screen has no subject: the player's own costume comes back
    // before the game menu opens.
    if (gameCall<&GameCmdServices::sgCostumeMenu>()) {
        gameCall<&GameCmdServices::restorePlayerCostume>();
        gameCall<&GameCmdServices::startMenu>(kMenuGame);
    }
}

void readMemberStats(Packet* packet, PlayerGroups* groups, uint32_t count) {
    gameCall<&GameCmdServices::sgRosterReset>();
    sgStatsListFree(&groups->memberStats);
    const int own = ownDbId();
    // The count comes from the packet, so the error flag is tested before each entry; otherwise a
    // cut packet with a huge count would go on allocating records. An entry during which the error
    // occurs is still added, and the list frees it later.
    for (uint32_t i = 0; i < count && !packet->stream.errorFlags; ++i) {
        SupergroupStats* s = sgStatsCreate();
        const std::string escaped = gcmdGetString(packet);
        // Sized from the escaped text, which relies on unescaping never making a text longer.
        std::vector<char> name(escaped.size() + 1);
        unescapeString(name.data(), escaped.c_str(), nullptr);
        copyCut(s->name, sizeof s->name, name.data());
        s->dbId = int(pktGetBitsPack(packet, 1));
        s->rank = int(pktGetBitsPack(packet, 1));
        s->level = int(pktGetBitsPack(packet, 1));
        s->lastOnline = pktGetBits(packet, 32);
        s->online = int(pktGetBits(packet, 1));
        readCut(packet, s->archetype, sizeof s->archetype);
        readCut(packet, s->origin, sizeof s->origin);
        s->joined = pktGetBits(packet, 32);
        s->prestige = pktGetBits(packet, 32);
        s->side = int(pktGetBitsPack(packet, 1));
        // The zone is present only for members who are online. Reading it for others would consume
        // the start of the next entry.
        if (s->online) readCut(packet, s->zone, sizeof s->zone);
        // A copy by value, so ownStats outlives the list when that is freed and rebuilt.
        if (s->dbId == own) groups->ownStats = *s;
        eaPush(&groups->memberStats, s);
    }
}

void freeRoster(Supergroup* sg) {
    // The entries go back to their pool before the array is destroyed, since the array holds the
    // only pointers to them here.
    for (int i = 0; i < eaSize(&sg->roster); ++i) sgMemberInfoDestroy(sg->roster[i]);
    eaDestroy(&sg->roster);
}

void showMotdOnce(const Supergroup* sg) {
    if (g_motdShown) return;
    // Set before the notices and cleared only by the test reset, so a later supergroup in the same
    // run shows no message of the day.
    g_motdShown = true;
    notice(localizedPrintf("SupergroupMOTD", sg->name, sg->motd), kChatTypeSupergroupNotice);
    // Without rent there is no second notice.
    if (sg->rentAmount <= 0) return;
    const uint32_t due = sg->rentDue + gameCall<&GameCmdServices::baseRentPeriod>();
    char date[64];
    timeSecondsToDateString(due, date, sizeof date);
    // The due moment itself counts as overdue. With a rentDue of 1000 and a period of 500 the rent
    // is due at 1500: second 1499 gives the due text, second 1500 the overdue one.
    const char* key = timerSecondsSince2000() < due ? "SupergroupRentDue" : "SupergroupRentOverdue";
    notice(localizedPrintf(key, sg->name, sg->rentAmount, date), kChatTypeSupergroupNotice);
}

// ---- Game commands

void receiveRegisterSupergroup(Packet* packet, int) {
    // The text is not used, but it must be read to bring the packet to the next command.
    pktGetString(packet);
    gameCall<&GameCmdServices::supergroupModeSwitch>();
}

void receiveSgCreateReply(Packet* packet, int) {
    // A refusal is this single bit; the costume follows only after a 1.
    if (!pktGetBits(packet, 1)) {
        g_registration = kSgRegistrationRefused;
        return;
    }
    g_registration = kSgRegistrationAccepted;
    // If the costume was not read, its length is unknown and the next command cannot be found, so
    // reading ends here.
    if (!gameCall<&GameCmdServices::receiveSgCostume>(packet, true)) gcmdStopReading(packet, "a supergroup costume");
}

void receiveSupergroupCostume(Packet* packet, int) {
    if (!gameCall<&GameCmdServices::receiveSgCostume>(packet, false)) gcmdStopReading(packet, "a supergroup costume");
}

void receiveUpdatePrestige(Packet* packet, int) {
    // Stored even when there is no supergroup record yet; receiveSupergroup uses it later in edit
    // mode.
    g_prestigeSpent = pktGetBits(packet, 32);
    const PlayerGroups* groups = gameCall<&GameCmdServices::playerGroups>();
    // The unsigned difference turned into an int may be negative: a total of 100 with 150 spent
    // gives -50.
    if (groups && groups->supergroup) groups->supergroup->prestige = int(g_prestigeTotal - g_prestigeSpent);
}

void receiveSgPermissions(Packet* packet, int) { g_permissions = pktGetBits(packet, 1) ? 1 : 0; }

}  // namespace

// ---- Readers

void receiveActivePlayer(Packet* packet, PlayerGroups* groups) {
    const int teamId = int(pktGetOptionalBitsPack(packet, kTeamIdBits));
    groups->teamId = teamId;
    // These two fields are sent with a team id of 0 too, so they are read before that case
    // returns.
    groups->taskforceMode = int(pktGetBits(packet, 2));
    groups->lfgStatus = int(pktGetBits(packet, 10));
    if (teamId == 0) {
        teamupDestroy(groups->teamup);
        groups->teamup = nullptr;
        g_lastActivePlayer = 0;
        return;
    }
    // The record is reused from one update to the next, so what an entry does not send keeps its
    // former value.
    if (!groups->teamup) groups->teamup = teamupCreate();
    Teamup* team = groups->teamup;
    team->leaderId = int(pktGetBitsPack(packet, 32));
    const uint32_t count = pktGetBitsPack(packet, 1);
    team->teamLevel = int(pktGetBitsAuto(packet));
    team->teamValueB = int(pktGetBitsAuto(packet));
    team->activePlayerId = int(pktGetBitsAuto(packet));
    // Looking for a group ends once the team has a second member. A team of one keeps the status
    // read above.
    if (count > 1) groups->lfgStatus = 0;
    if (count > uint32_t(kTeamMembersMax)) noteTooMany("team", count, kTeamMembersMax);
    for (uint32_t i = 0; i < count && !packet->stream.errorFlags; ++i) {
        // Entries beyond the arrays are still read, with no slot, so that the packet stays in
        // step.
        if (i >= uint32_t(kTeamMembersMax)) {
            teamupReceiveMember(packet, nullptr);
            continue;
        }
        const MemberSlot slot{&team->memberIds[i], &team->memberOnMap[i], team->memberNames[i], g_teamMapNames[i]};
        teamupReceiveMember(packet, &slot);
    }
    team->memberCount = int(std::min(count, uint32_t(kTeamMembersMax)));
    // While the player is alone nothing is announced and the last id is not updated. If player 7
    // becomes active in a team of one, the notice therefore appears when a second member joins.
    if (team->activePlayerId != g_lastActivePlayer && count > 1) {
        const int own = ownDbId();
        for (int i = team->memberCount - 1; i >= 0; --i) {
            if (team->memberIds[i] != team->activePlayerId) continue;
            if (team->activePlayerId == own) notice(localizedPrintf("YouAreActivePlayer"), kChatTypeTeamNotice);
            else notice(localizedPrintf("TeammateIsActivePlayer", team->memberNames[i]), kChatTypeTeamNotice);
        }
        // Stored even if no listed member had that id, so the same id is not looked up again with
        // the next update.
        g_lastActivePlayer = team->activePlayerId;
    }
}

void leagueReceive(Packet* packet, PlayerGroups* groups) {
    const int leagueId = int(pktGetOptionalBitsPack(packet, kTeamIdBits));
    groups->leagueId = leagueId;
    if (leagueId == 0) {
        // The league window is freed before the record, so it cannot outlive the league it shows.
        gameCall<&GameCmdServices::leagueWindowFree>();
        leagueDestroy(groups->league);
        groups->league = nullptr;
        return;
    }
    if (!groups->league) groups->league = leagueCreate();
    League* league = groups->league;
    league->leaderId = int(pktGetBitsPack(packet, 32));
    const uint32_t count = pktGetBitsPack(packet, 1);
    const int stored = int(std::min(count, uint32_t(kLeagueMembersMax)));
    // Only the member count, the team numbers and the second flag count as changes. A different
    // name or map does not refresh the window.
    bool changed = stored != league->memberCount;
    if (count > uint32_t(kLeagueMembersMax)) noteTooMany("league", count, kLeagueMembersMax);
    for (uint32_t i = 0; i < count && !packet->stream.errorFlags; ++i) {
        const bool kept = i < uint32_t(kLeagueMembersMax);
        // The addresses are formed only for an index inside the arrays; a surplus member gets an
        // empty slot that is not passed on.
        const MemberSlot slot =
            kept ? MemberSlot{&league->memberIds[i], &league->memberOnMap[i], league->memberNames[i], g_leagueMapNames[i]}
                 : MemberSlot{};
        teamupReceiveMember(packet, kept ? &slot : nullptr);
        // Two more values follow each member and are read for dropped members as well, before the
        // loop skips them.
        const int team = int(pktGetBits(packet, 32));
        const int flagB = int(pktGetBits(packet, 32));
        if (!kept) continue;
        changed = changed || league->memberTeams[i] != team || league->memberFlagB[i] != flagB;
        league->memberTeams[i] = team;
        league->memberFlagB[i] = flagB;
    }
    league->memberCount = stored;
    // Called after memberCount and all entries are in place, since the window reads the finished
    // league.
    if (changed) gameCall<&GameCmdServices::leagueWindowRefresh>();
}

void receiveSupergroup(Packet* packet, PlayerGroups* groups) {
    // The member count also tells whether there is a supergroup at all: 0 means none, and nothing
    // more of the block follows.
    const uint32_t members = pktGetBitsPack(packet, 1);
    if (members == 0) {
        // The registration form keeps what it shows until the server has made the supergroup.
        if (registrationPending() &&
            (gameCall<&GameCmdServices::sgRegistrationMenu>() || gameCall<&GameCmdServices::sgCostumeMenu>()))
            return;
        supergroupGone(groups);
        return;
    }
    if (!groups->supergroup) groups->supergroup = supergroupCreate();
    Supergroup* sg = groups->supergroup;
    const int oldPrestige = sg->prestige;
    sg->influence = int(pktGetBitsPack(packet, 1));
    sg->fieldC = int(pktGetBitsPack(packet, 1));
    g_prestigeTotal = pktGetBitsPack(packet, 1);
    sg->fieldD = int(pktGetBitsPack(packet, 1));
    sg->fieldE = int(pktGetBitsPack(packet, 1));
    sg->rentAmount = int(pktGetBitsPack(packet, 1));
    sg->rentDue = pktGetBitsPack(packet, 1);
    sg->type = int(pktGetBitsPack(packet, 1));
    // While the base is edited, the spent part is taken off: a total of 500 with 120 spent shows
    // 380, and 500 outside edit mode. receiveUpdatePrestige computes the same difference when the
    // spent part changes.
    sg->prestige = int(svcBases().editMode() ? g_prestigeTotal - g_prestigeSpent : g_prestigeTotal);
    // The flag is only raised here; it stays up until sgSetChanged clears it.
    if (sg->prestige != oldPrestige) g_sgChanged = true;
    // The short form ends here. Names, ranks, roster and allies then remain as the last full block
    // left them.
    if (!pktGetBits(packet, 1)) return;

    // Uses the count from the very start of the block, not the roster count further down, which
    // belongs to a separate list.
    readMemberStats(packet, groups, members);
    readCut(packet, sg->name, sizeof sg->name);
    readCut(packet, sg->motto, sizeof sg->motto);
    readCut(packet, sg->motd, sizeof sg->motd);
    readCut(packet, sg->emblem, sizeof sg->emblem);
    readCut(packet, sg->description, sizeof sg->description);
    sg->colours[0] = pktGetBitsPack(packet, 1);
    sg->colours[1] = pktGetBitsPack(packet, 1);
    sg->valueH = int(pktGetBitsPack(packet, 1));
    sg->itemOfPowerMounts = int(pktGetBitsPack(packet, 1));
    sg->demoteTimeout = pktGetBits(packet, 32);
    for (SupergroupRank& rank : sg->ranks) {
        readCut(packet, rank.title, sizeof rank.title);
        uint8_t bytes[kPermissionBits / 8] = {};
        pktGetBitsArray(packet, kPermissionBits, bytes);
        // The first byte is the lowest, on any machine: the bytes 01 02 00 00 give 0x0201. A plain
        // copy into the integer would depend on the byte order of the host.
        rank.permissions = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                           uint32_t(bytes[3]) << 24;
    }
    sg->baseEntryPermissions = int(pktGetBitsAuto(packet));
    // The old roster is freed just before the new one is read. Without this each full block would
    // append to the list.
    freeRoster(sg);
    const uint32_t rosterCount = pktGetBitsPack(packet, 1);
    for (uint32_t i = 0; i < rosterCount && !packet->stream.errorFlags; ++i) {
        SupergroupMemberInfo* entry = sgMemberInfoCreate();
        entry->dbId = int(pktGetBitsPack(packet, kTeamIdBits));
        entry->rank = int(pktGetBitsPack(packet, 1));
        eaPush(&sg->roster, entry);
    }
    for (SupergroupAlly& ally : sg->allies) {
        // Cleared first, because an id of 0 is followed by no further fields and would otherwise
        // leave the name and ranks of an earlier ally in the slot.
        ally = SupergroupAlly{};
        ally.id = int(pktGetBits(packet, 32));
        if (!ally.id) continue;
        ally.noSend = int(pktGetBits(packet, 1));
        ally.minTalkRank = int(pktGetBitsAuto(packet));
        readCut(packet, ally.name, sizeof ally.name);
    }
    sg->allianceMinTalkRank = int(pktGetBitsAuto(packet));
    // After a read error the texts may be incomplete, and showing them would also use up the only
    // time the message is shown.
    if (!packet->stream.errorFlags) showMotdOnce(sg);
}

void pactListsRefresh() { gameCall<&GameCmdServices::friendListsRebuild>(); }

// ---- Records

Teamup* teamupCreate() { return poolAlloc<Teamup>(&g_teamupPool, "Teamup"); }

void teamupDestroy(Teamup* team) {
    // Null is accepted, so callers can pass a pointer that was never set. The caller still has to
    // clear its own copy.
    if (team) mpFree(g_teamupPool, team);
}

League* leagueCreate() {
    League* league = poolAlloc<League>(&g_leaguePool, "League");
    for (int i = 0; i < kLeagueMembersMax; ++i) {
        // No team yet. A received team number of 0 then differs from this start value, which makes
        // leagueReceive refresh the window.
        league->memberTeams[i] = -1;
        league->memberFlagB[i] = 0;
    }
    return league;
}

void leagueDestroy(League* league) {
    if (league) mpFree(g_leaguePool, league);
}

Supergroup* supergroupCreate() { return poolAlloc<Supergroup>(&g_supergroupPool, "Supergroup"); }

void supergroupSetContentsFree(void (*freeContents)(Supergroup* sg)) { g_sgContentsFree = freeContents; }

void supergroupDestroy(Supergroup* sg) {
    if (!sg) return;
    // The hook runs first because it may still need the roster and the record, both of which are
    // given back after it.
    if (g_sgContentsFree) g_sgContentsFree(sg);
    freeRoster(sg);
    mpFree(g_supergroupPool, sg);
}

SupergroupStats* sgStatsCreate() {
    return poolAlloc<SupergroupStats>(&g_sgStatsPool, "SupergroupStats", kSgStatsPerChunk);
}

void sgStatsDestroy(SupergroupStats* stats) {
    if (stats) mpFree(g_sgStatsPool, stats);
}

SupergroupMemberInfo* sgMemberInfoCreate() {
    return poolAlloc<SupergroupMemberInfo>(&g_sgMemberInfoPool, "SupergroupMemberInfo", kSgMemberInfoPerChunk);
}

void sgMemberInfoDestroy(SupergroupMemberInfo* member) {
    if (member) mpFree(g_sgMemberInfoPool, member);
}

void sgStatsListFree(SupergroupStats*** list) {
    // The list owns its records, so each is returned to the pool before the array goes. Any
    // pointer to an entry is invalid afterwards.
    for (int i = 0; i < eaSize(list); ++i) sgStatsDestroy((*list)[i]);
    eaDestroy(list);
}

void groupsFree(PlayerGroups* groups) {
    if (!groups) return;
    // The parts are freed first and the whole struct is then reset. With all its pointers null
    // again, a second call finds nothing to free.
    teamupDestroy(groups->teamup);
    leagueDestroy(groups->league);
    supergroupDestroy(groups->supergroup);
    sgStatsListFree(&groups->memberStats);
    *groups = PlayerGroups{};
}

const char* teamMemberMapName(int slot) {
    // The slot is checked at both ends, so a member number from elsewhere cannot index outside the
    // array.
    return slot >= 0 && slot < kTeamMembersMax ? g_teamMapNames[slot] : "";
}

const char* leagueMemberMapName(int slot) {
    return slot >= 0 && slot < kLeagueMembersMax ? g_leagueMapNames[slot] : "";
}

// ---- Supergroup state

void groupsInstallHandlers() {
    commSetGameCmdHandler(SERVER_REGISTER_SUPERGROUP, &receiveRegisterSupergroup);
    commSetGameCmdHandler(SERVER_SGROUP_CREATE_REPLY, &receiveSgCreateReply);
    commSetGameCmdHandler(SERVER_SUPERGROUP_COSTUME, &receiveSupergroupCostume);
    commSetGameCmdHandler(SERVER_UPDATE_PRESTIGE, &receiveUpdatePrestige);
    commSetGameCmdHandler(SERVER_SG_PERMISSIONS, &receiveSgPermissions);
}

int sgRegistrationState() { return g_registration; }
// The reply handler sets only refused or accepted; the other states are set through here. While
// sent or accepted is set, receiveSupergroup leaves an open registration or costume menu alone.
void sgRegistrationSetState(int state) { g_registration = state; }
int sgPermissionsFlag() { return g_permissions; }
void sgPermissionsSetGranted() { g_permissions = 1; }
bool sgPermissionsGranted() { return g_permissions == 1; }

void uiNet_sendRequestSgPermissions() {
    // The old answer is dropped before asking, so sgPermissionsGranted is false until the server
    // replies or the permission is set locally.
    g_permissions = -1;
    pktSendBitsPack(commInputPacket(), 1, CLIENTINP_REQUEST_SG_PERMISSIONS);
}

bool sgRankHasPermission(const Supergroup* sg, int rank, int bit) {
    // Only an explicit refusal (0) blocks here. While the answer is unknown (-1) the rank still
    // decides.
    if (!sg || g_permissions == 0 || rank < 0 || rank >= kSupergroupRanks) return false;
    // Ranks from this one up have every permission, and neither their stored bits nor the bit
    // number is looked at.
    if (rank >= kSupergroupRanksChecked) return true;
    // The bit number is tested before the shift, which is undefined for 32 and more. With
    // permissions of 5, bits 0 and 2 are granted and bit 1 is not.
    return bit >= 0 && bit < kPermissionBits && (sg->ranks[rank].permissions >> bit) & 1u;
}

bool sgChanged() { return g_sgChanged; }
void sgSetChanged(bool changed) { g_sgChanged = changed; }
uint32_t sgPrestigeSpent() { return g_prestigeSpent; }

void groupsResetForTests() {
    // Clears only this module's state. The pools and the installed contents hook stay, so records
    // handed out earlier can still be freed.
    std::memset(g_teamMapNames, 0, sizeof g_teamMapNames);
    std::memset(g_leagueMapNames, 0, sizeof g_leagueMapNames);
    g_lastActivePlayer = 0;
    g_motdShown = false;
    g_sgChanged = false;
    g_prestigeTotal = g_prestigeSpent = 0;
    g_registration = kSgRegistrationIdle;
    g_permissions = -1;
}
