// Friends, e-mail, information, search, browser text, flashbacks, pets, base interaction and
// raid commands of the map server.
#include "protocol/socialcmds.h"

#include "app/services.h"
#include "core/language/msgformat.h"
#include "net/packet.h"
#include "protocol/clientcmds.h"
#include "protocol/clientcommreceive.h"
#include "protocol/economycmds.h"
#include "protocol/gamecmdservices.h"
#include "protocol/gamecmdutil.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "system/strprintf.h"
#include "system/textutil.h"
#include "system/timing.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads the map server's friends, mail, information, search, flashback, pet, base and raid
// commands. Most results go straight to the game services; the rest stay in file-level state that
// the getters at the end expose. Handlers read fields strictly in the order sent, even those they
// will not use, because each field starts where the one before it ended. Loops over a sent count
// also stop at a stream error, so a wrong count cannot keep them running past the packet's end.
// Friend lists are merged slot by slot and by packet age, while flashback and pet lists are
// replaced whole.
constexpr int kChatTypeMail = 3;

// Raised by partial updates too: it holds the id of the last friends packet that was accepted,
// full or not.
uint32_t g_lastFullFriends = 0;
// Written only when a player's information arrives; a salvage-drops answer leaves the former
// numbers in place.
int g_infoStats[kInfoStatCount];
int g_trialStatus = 0;
int g_raidState = 0;
std::vector<FlashbackEntry> g_flashbacks;
// Tells an empty list that has arrived from one that has not come yet.
bool g_flashbacksPresent = false;
// Index 0 holds the pets that can be chosen, index 1 those already chosen.
std::vector<ArenaPet> g_pets[2];
// 0 means the next pet list opens the window, 1 that it only refreshes the lists, 2 that it closes
// the window. This file sets 0 and 1 itself; 2 comes in through arenaPetPickerSetState.
int g_petPicker = 0;

// A null text becomes an empty string, and a longer one is cut to the buffer.
void copyCut(char* out, int size, const char* text) { bufPrintf(out, size, "%s", text ? text : ""); }

std::string unescaped(const std::string& text) {
    // Room for the input's length and a terminator, which relies on unescaping never making the
    // text longer.
    std::vector<char> out(text.size() + 1);
    unescapeString(out.data(), text.c_str(), nullptr);
    return out.data();
}

// The five character entities the text escaper writes.
std::string entitiesDecoded(const std::string& text) {
    static const struct {
        const char* entity;
        char c;
    } kEntities[] = {{"&quot;", '"'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}};
    std::string out;
    // One pass from left to right, and decoded characters are not looked at again: "&amp;lt;"
    // becomes "&lt;" and not "<".
    for (size_t i = 0; i < text.size();) {
        bool done = false;
        for (const auto& e : kEntities) {
            const size_t n = std::strlen(e.entity);
            // Near the end of the text compare looks only at the characters that are left, so a
            // cut entity simply does not match.
            if (text.compare(i, n, e.entity) == 0) {
                out += e.c;
                i += n;
                done = true;
                break;
            }
        }
        // An ampersand that starts none of the five entities is copied like an ordinary character.
        if (!done) out += text[i++];
    }
    return out;
}

void chatLine(const char* text) { svcChat().systemMessage(text, kChatTypeMail); }

// ---- E-mail

void receiveMailNotice(Packet* packet, int) {
    gameCall<&GameCmdServices::emailListChanged>();
    const bool initial = pktGetBitsPack(packet, 1) != 0;
    const uint32_t count = pktGetBitsPack(packet, 1);
    for (uint32_t i = 0; i < count && !packet->stream.errorFlags; ++i) {
        // A zero bit marks an entry without data. It still uses up one of count, so the loop goes
        // on to the next.
        if (!pktGetBits(packet, 1)) continue;
        const uint32_t id = pktGetBits(packet, 32);
        const int flag = int(pktGetBits(packet, 1));
        const uint32_t time = pktGetBits(packet, 32);
        const std::string sender = unescaped(gcmdGetString(packet));
        // Escapes are undone first, then the entities; the sender above needs only the first step.
        const std::string subject = entitiesDecoded(unescaped(gcmdGetString(packet)));
        const uint32_t value = pktGetBits(packet, 32);
        gameCall<&GameCmdServices::emailAddHeader>(id, time, sender.c_str(), subject.c_str(), value, flag);
        // Mail arriving later is announced header by header, while the initial list gets one
        // summary line after the loop.
        if (!initial) chatLine(localizedPrintf("NewMail", sender.c_str()));
    }
    if (!initial) return;
    // An initial count of 0 says nothing, 1 uses the singular text and 2 or more the counted one.
    if (count == 1) chatLine(localizedPrintf("EmailCountOne"));
    else if (count >= 2) chatLine(localizedPrintf("EmailCount", int(count)));
}

void receiveMailMessage(Packet* packet, int) {
    const uint32_t id = pktGetBits(packet, 32);
    const std::string body = unescaped(gcmdGetString(packet));
    const uint32_t count = pktGetBitsPack(packet, 1);
    std::string recipients;
    for (uint32_t i = 0; i < count && !packet->stream.errorFlags; ++i) {
        // The separator goes before each recipient but the first, so three of them give "A; B; C".
        if (i) recipients += "; ";
        recipients += unescaped(gcmdGetString(packet));
    }
    gameCall<&GameCmdServices::emailSetMessage>(id, body.c_str(), recipients.c_str());
}

void receiveMailStatus(Packet* packet, int) {
    // A nonzero value reports success and carries no text; otherwise the error text follows.
    if (pktGetBitsPack(packet, 1)) {
        gameCall<&GameCmdServices::emailSendResult>();
        return;
    }
    const std::string error = gcmdGetString(packet);
    MapDialog d{kMapDialogOk, error.c_str(), nullptr, nullptr, kMapDialogFlagKeep};
    gcmdQueueDialog(d);
}

// ---- Information and statistics

void receivePlayerInfo(Packet* packet, int) {
    // The first bit says whether anything was found, the second whether a player's information or
    // salvage drops follow.
    if (!pktGetBits(packet, 1)) {
        gameCall<&GameCmdServices::infoNotFound>();
        return;
    }
    if (pktGetBits(packet, 1)) {
        // The service reads its part from the packet itself. When it reports failure the position
        // in the stream cannot be relied on, so the rest is given up instead of being read as page
        // texts.
        if (!gameCall<&GameCmdServices::infoReceivePlayer>(packet)) {
            gcmdStopReading(packet, "a player's information");
            return;
        }
        // These numbers follow a player's information only; the salvage branch goes straight on to
        // the pages.
        for (int& v : g_infoStats) v = int(pktGetBitsAuto(packet));
    } else if (!gameCall<&GameCmdServices::infoReceiveSalvageDrops>(packet)) {
        gcmdStopReading(packet, "salvage drops");
        return;
    }
    const uint32_t lines = pktGetBits(packet, 16);
    for (uint32_t i = 0; i < lines && !packet->stream.errorFlags; ++i) {
        const int flag = int(pktGetBits(packet, 1));
        char label[kInfoLabelSize];
        // Copied into a local buffer before the next string is read, so the label does not depend
        // on what pktGetString returned a pointer to.
        copyCut(label, sizeof label, pktGetString(packet));
        const std::string text = gcmdGetString(packet);
        // A page cut by the packet's end is not a page.
        if (packet->stream.errorFlags) break;
        gameCall<&GameCmdServices::infoSetStatsText>(flag, static_cast<const char*>(label), text.c_str());
    }
}

void receiveCombatStats(Packet* packet, int) {
    int attributes[kCombatStatCount];
    int values[kCombatStatCount];
    for (int i = 0; i < kCombatStatCount; ++i) {
        // A presence bit precedes each number, and a missing one counts as 0. The attribute is a
        // packed number, the value below it four plain bits, 0 to 15.
        attributes[i] = pktGetBits(packet, 1) ? int(pktGetBitsPack(packet, 8)) : 0;
        values[i] = pktGetBits(packet, 1) ? int(pktGetBits(packet, 4)) : 0;
    }
    gameCall<&GameCmdServices::combatStatsSet>(static_cast<const int*>(attributes), static_cast<const int*>(values));
}

// The statements follow the order on the wire, so moving one would shift every field after it.
void readSearchResult(Packet* packet, LfgResult* r) {
    copyCut(r->name, sizeof r->name, pktGetString(packet));
    r->lfgStatus = int(pktGetBitsPack(packet, 10));
    r->valueB = int(pktGetBitsPack(packet, 1));
    r->teamSize = int(pktGetBitsPack(packet, 4));
    r->valueD = int(pktGetBitsPack(packet, 1));
    r->valueE = int(pktGetBitsPack(packet, 1));
    r->leagueSize = int(pktGetBitsPack(packet, 8));
    r->valueG = int(pktGetBitsPack(packet, 1));
    r->valueH = int(pktGetBitsPack(packet, 1));
    r->classIndex = int(pktGetBitsPack(packet, 4));
    r->originIndex = int(pktGetBitsPack(packet, 4));
    r->level = int(pktGetBitsPack(packet, 4));
    r->valueJ = pktGetBitsPack(packet, 32);
    // Six numbers of the same encoding, read in the order of this table.
    int* const small[] = {&r->valueK, &r->valueL, &r->valueM, &r->valueN, &r->valueO, &r->valueP};
    for (int* v : small) *v = int(pktGetBitsPack(packet, 1));
    copyCut(r->comment, sizeof r->comment, pktGetString(packet));
    copyCut(r->mapName, sizeof r->mapName, pktGetString(packet));
}

void receiveSearchResults(Packet* packet, int) {
    const uint32_t total = pktGetBits(packet, 32);
    const uint32_t sent = pktGetBits(packet, 32);
    gameCall<&GameCmdServices::windowOpen>(kWindowSearch);
    gameCall<&GameCmdServices::lfgClear>();
    // The second argument says whether the server held results back: 50 sent of 120 gives true, 50
    // of 50 gives false.
    gameCall<&GameCmdServices::lfgSetTotal>(int(total), sent < total);
    for (uint32_t i = 0; i < sent && !packet->stream.errorFlags; ++i) {
        LfgResult r{};
        readSearchResult(packet, &r);
        // A row cut off by the packet's end is not added, since its later fields would not be real
        // data.
        if (!packet->stream.errorFlags) gameCall<&GameCmdServices::lfgAddResult>(static_cast<const LfgResult*>(&r));
    }
}

void receiveBrowserText(Packet* packet, int) {
    const std::string text = gcmdGetString(packet);
    gameCall<&GameCmdServices::windowOpen>(kWindowBrowser);
    gameCall<&GameCmdServices::kioskBrowserSetText>(text.c_str());
}

void receiveTrialStatus(Packet* packet, int) { g_trialStatus = int(pktGetBitsAuto(packet)); }

// ---- Contact panels

void receiveTaskforceTimeLimits(Packet* packet, int) {
    const int a = int(pktGetBitsAuto(packet));
    const int b = int(pktGetBitsAuto(packet));
    const int c = int(pktGetBitsAuto(packet));
    gameCall<&GameCmdServices::contactTaskforceTimeLimits>(a, b, c);
}

void receiveFlashbackList(Packet* packet, int) {
    g_flashbacks.clear();
    const uint32_t count = pktGetBitsPack(packet, 1);
    for (uint32_t i = 0; i < count && !packet->stream.errorFlags; ++i) {
        FlashbackEntry e{};
        e.key = gcmdGetString(packet);
        e.a = int(pktGetBitsAuto(packet));
        e.b = int(pktGetBitsAuto(packet));
        e.c = int(pktGetBitsAuto(packet));
        e.title = gcmdGetString(packet);
        e.d = int(pktGetBitsPack(packet, 4));
        e.level = int(pktGetBitsPack(packet, 4));
        e.side = int(pktGetBitsPack(packet, 1));
        e.g = pktGetF32(packet);
        e.completed = int(pktGetBitsPack(packet, 1));
        // Only an entry read to its end is kept; a list cut short keeps the complete entries
        // before the break.
        if (!packet->stream.errorFlags) g_flashbacks.push_back(std::move(e));
    }
    // Set for an empty or shortened list as well: it records that an answer came, not that it has
    // entries.
    g_flashbacksPresent = true;
}

void receiveFlashbackDetails(Packet* packet, int) {
    const std::string a = gcmdGetString(packet);
    const std::string b = gcmdGetString(packet);
    const std::string c = gcmdGetString(packet);
    gameCall<&GameCmdServices::contactFlashbackDetails>(a.c_str(), b.c_str(), c.c_str());
}

// ---- Pets

void receivePetUiUpdate(Packet* packet, int) {
    const int pet = int(pktGetBitsPack(packet, 1));
    const int action = int(pktGetBits(packet, 3));
    const int stance = int(pktGetBits(packet, 2));
    // The packet gives action before stance, but the service takes stance first.
    gameCall<&GameCmdServices::petWindowUpdate>(pet, stance, action);
}

void receivePetState(Packet* packet, int) {
    const int id = int(pktGetBitsPack(packet, 1));
    const int state = int(pktGetBitsPack(packet, 1));
    // The index is checked for range before the lookup, so an id from the packet reaches the
    // entity service only when it is valid.
    if (gcmdEntityIndexValid(id) && gameCall<&GameCmdServices::entityExists>(id))
        gameCall<&GameCmdServices::entitySetPetState>(id, state);
}

void readPetList(Packet* packet, std::vector<ArenaPet>* list) {
    list->clear();
    const uint32_t count = pktGetBitsPack(packet, 1);
    for (uint32_t i = 0; i < count && !packet->stream.errorFlags; ++i) {
        ArenaPet pet{};
        pet.name = gcmdGetString(packet);
        pet.cost = int(pktGetBitsPack(packet, 1));
        pet.petId = int(pktGetBitsPack(packet, 1));
        if (!packet->stream.errorFlags) list->push_back(std::move(pet));
    }
}

void receiveArenaManagepets(Packet* packet, int) {
    // The choosable list comes first in the packet, the chosen one second.
    readPetList(packet, &g_pets[0]);
    readPetList(packet, &g_pets[1]);
    // A pet chosen twice has two flags set; past the last flag a choice marks nothing.
    for (ArenaPet& choosable : g_pets[0])
        for (const ArenaPet& chosen : g_pets[1]) {
            // For chosen ids 7, 7 and 9, pet 7 ends with two flags and pet 9 with one. The flags
            // start at zero because readPetList builds each entry afresh, so marks from an earlier
            // list do not add up.
            if (chosen.petId != choosable.petId) continue;
            for (int& flag : choosable.selected)
                if (!flag) {
                    flag = 1;
                    break;
                }
        }
    // Runs after the lists are complete, so a window opened here finds them and their marks ready.
    // State 1 matches neither branch and leaves the window alone.
    if (g_petPicker == 0) {
        gameCall<&GameCmdServices::windowOpen>(kWindowArenaGladiator);
        g_petPicker = 1;
    } else if (g_petPicker == 2) {
        gcmdWindowClose(kWindowArenaGladiator);
        g_petPicker = 0;
    }
}

// ---- Bases and raids

void receiveBaseInteract(Packet* packet, int) {
    const bool active = pktGetBitsPack(packet, 1) != 0;
    const int target = int(pktGetBitsPack(packet, 5));
    const int kind = int(pktGetBitsPack(packet, 3));
    // Ending an interaction resets the target to 0, whatever target the packet named.
    gameCall<&GameCmdServices::setBaseInteractTarget>(active ? target : 0);
    // Maps a kind of base object to its window; three kinds share the storage window.
    static const struct {
        int kind;
        int window;
    } kWindows[] = {{1, kWindowRecipe}, {14, kWindowBaseStorage}, {15, kWindowBaseStorage}, {16, kWindowBaseStorage}};
    for (const auto& row : kWindows) {
        if (row.kind != kind) continue;
        // Works as a toggle: starting an interaction while the window is already shown shrinks it,
        // just as ending the interaction does.
        if (active && !gcmdWindowShown(row.window)) {
            // The inventory is requested before the recipe window opens; the other windows in the
            // table need no request.
            if (row.window == kWindowRecipe) uiNet_sendArchitectkioskRequestinventory();
            gameCall<&GameCmdServices::windowOpen>(row.window);
        } else {
            gameCall<&GameCmdServices::windowSetMode>(row.window, kWindowModeShrinking);
        }
        return;
    }
    // Reached only by kinds without a row above. A store is merely closed here, when its
    // interaction ends.
    if (kind == kBaseInteractStore && !active) gameCall<&GameCmdServices::storeClose>();
}

void receiveBaseMode(Packet* packet, int) {
    gameCall<&GameCmdServices::baseEditSetMode>(int(pktGetBitsPack(packet, 1)));
}

void receiveRaidState(Packet* packet, int) { g_raidState = int(pktGetBitsPack(packet, 1)); }

void receiveFriendsCmd(Packet* packet, int) { receiveFriends(packet, gameCall<&GameCmdServices::playerFriends>()); }

}  // namespace

void receiveFriends(Packet* packet, FriendList* list) {
    // Requested up front, so the window is refreshed even when the packet turns out to be stale.
    gameCall<&GameCmdServices::friendWindowRefresh>();
    const bool full = pktGetBitsPack(packet, 1) != 0;
    const uint32_t count = pktGetBitsPack(packet, 1);
    // An older packet than the last full list is read and dropped.
    const bool fresh = full || g_lastFullFriends < packet->id;
    // With the mark at 50, a partial list from packet 50 or earlier is stale and one from 51 is
    // accepted, moving the mark to 51. A full list passes regardless of the mark.
    if (fresh) g_lastFullFriends = packet->id;
    // count is the number of friends now in the list. entries is never shrunk here and may be
    // longer, so readers should go by count.
    if (fresh && list) list->count = int(count);
    bool storing = fresh && list;
    for (uint32_t i = 0; i < count && !packet->stream.errorFlags; ++i) {
        // i is the friend's slot. A zero bit means nothing was sent for it, and the stored entry
        // stays as it is.
        if (!pktGetBits(packet, 1)) continue;
        FriendEntry received{};
        received.dbId = int(pktGetBitsPack(packet, 1));
        received.online = int(pktGetBits(packet, 1));
        copyCut(received.name, sizeof received.name, pktGetString(packet));
        const int classIndex = int(pktGetBitsPack(packet, 1));
        const int originIndex = int(pktGetBitsPack(packet, 1));
        // The map's id and name are sent only for a friend who is online; otherwise they keep
        // their zeroed values.
        if (received.online) {
            received.mapId = int(pktGetBitsPack(packet, 1));
            copyCut(received.mapName, sizeof received.mapName, pktGetString(packet));
        }
        // Continues instead of breaking, so the remaining entries of a stale packet are still
        // consumed. The list may be null, and storing is then false.
        if (!storing || packet->stream.errorFlags) continue;
        // Grows just far enough for this slot: slot 4 in an empty list makes five entries, the
        // first four blank.
        if (list->entries.size() <= i) list->entries.resize(size_t(i) + 1, FriendEntry{});
        // Taken after the resize, which may move the entries and would leave an earlier reference
        // dangling.
        FriendEntry& e = list->entries[i];
        // From the first entry a newer packet already set on, nothing more is stored.
        if (e.packetId >= packet->id) {
            storing = false;
            continue;
        }
        const char* className = classIndex >= 0 ? gameCall<&GameCmdServices::className>(classIndex) : nullptr;
        const char* origin = originIndex >= 0 ? gameCall<&GameCmdServices::originName>(originIndex) : nullptr;
        // A negative index means that no class was sent, so the name already stored is carried
        // over; the origin works the same way. This has to happen before the whole entry is
        // overwritten below.
        received.className = classIndex >= 0 ? className : e.className;
        received.origin = originIndex >= 0 ? origin : e.origin;
        // Stamps the slot, so that this packet or an older one cannot store into it again.
        received.packetId = packet->id;
        e = received;
    }
}

// Passes the text to the same two services that receiveClientAuth and receiveAuthKey in
// servertext.cpp use; keyText picks between them.
void uiDbWebAuthReply(bool keyText, int requestId, const char* text) {
    if (keyText) gameCall<&GameCmdServices::webAuthEncrypt>(requestId, text);
    else gameCall<&GameCmdServices::webAuthResponseReceived>(requestId, text);
}

void uiDbNameCheckResult(int flag, int state) {
    const int current = gameCall<&GameCmdServices::nameCheckState>();
    // A zero flag turns into "unavailable" only while a check is waiting for its answer; in every
    // other case the given state is passed on as it is.
    const int next = current == kNameCheckWaiting && flag == 0 ? kNameCheckUnavailable : state;
    // The check's timers run on the server's seconds: the answer is stamped on the same clock.
    gameCall<&GameCmdServices::nameCheckSet>(next, timerServerSecondsSince2000());
}

void socialCmdsInstallHandlers() {
    commSetGameCmdHandler(SERVER_SEND_FRIENDS, &receiveFriendsCmd);
    commSetGameCmdHandler(SERVER_SEND_EMAIL_HEADERS, &receiveMailNotice);
    commSetGameCmdHandler(SERVER_SEND_EMAIL_MESSAGE, &receiveMailMessage);
    commSetGameCmdHandler(SERVER_SEND_EMAIL_MESSAGE_STATUS, &receiveMailStatus);
    commSetGameCmdHandler(SERVER_SEND_PLAYER_INFO, &receivePlayerInfo);
    commSetGameCmdHandler(SERVER_SEND_COMBAT_STATS, &receiveCombatStats);
    commSetGameCmdHandler(SERVER_SEARCH_RESULTS, &receiveSearchResults);
    commSetGameCmdHandler(SERVER_BROWSER_TEXT, &receiveBrowserText);
    commSetGameCmdHandler(SERVER_INCARNATE_TRIAL_STATUS, &receiveTrialStatus);
    commSetGameCmdHandler(SERVER_TASKFORCE_TIME_LIMITS, &receiveTaskforceTimeLimits);
    commSetGameCmdHandler(SERVER_FLASHBACK_LIST, &receiveFlashbackList);
    commSetGameCmdHandler(SERVER_FLASHBACK_DETAILS, &receiveFlashbackDetails);
    commSetGameCmdHandler(SERVER_PET_UI_UPDATE, &receivePetUiUpdate);
    commSetGameCmdHandler(SERVER_UPDATE_PET_STATE, &receivePetState);
    commSetGameCmdHandler(SERVER_ARENA_MANAGEPETS, &receiveArenaManagepets);
    commSetGameCmdHandler(SERVER_UPDATE_BASE_INTERACT, &receiveBaseInteract);
    commSetGameCmdHandler(SERVER_UPDATE_BASE_MODE, &receiveBaseMode);
    commSetGameCmdHandler(SERVER_UPDATE_RAID_STATE, &receiveRaidState);
}

// Points at the live array of kInfoStatCount numbers, so its contents change with the next player
// information.
const int* infoAlignmentStats() { return g_infoStats; }
int incarnateTrialStatus() { return g_trialStatus; }
int raidState() { return g_raidState; }
// A reference to the live list: the next flashback command clears and refills it, so copy whatever
// has to last longer.
const std::vector<FlashbackEntry>& flashbackList() { return g_flashbacks; }
bool flashbackListPresent() { return g_flashbacksPresent; }
// 2 selects the chosen pets; any other value gives the choosable ones.
const std::vector<ArenaPet>& arenaPetList(int which) { return g_pets[which == 2 ? 1 : 0]; }
int arenaPetPickerState() { return g_petPicker; }
void arenaPetPickerSetState(int state) { g_petPicker = state; }

void socialCmdsResetForTests() {
    g_lastFullFriends = 0;
    std::memset(g_infoStats, 0, sizeof g_infoStats);
    g_trialStatus = g_raidState = 0;
    g_flashbacks.clear();
    g_flashbacksPresent = false;
    for (auto& list : g_pets) list.clear();
    g_petPicker = 0;
}
