// The own player's full update and the new character's choices.
#include "entity/entplayerfull.h"
#include "core/standin.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/cmdparse.h"
#include "app/keybind.h"
#include "character/charstats.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "entity/entcharnet.h"
#include "entity/entity.h"
#include "entity/entlooksvc.h"
#include "entity/initclient.h"
#include "entity/entparts.h"
#include "entity/entplayer.h"
#include "entity/entrecv.h"
#include "entity/entpowercust.h"
#include "entity/entrare.h"
#include "entity/entservices.h"
#include "entity/tray.h"
#include "net/packet.h"
#include "protocol/gamecmdservices.h"
#include "protocol/playersettings.h"
#include "protocol/socialcmds.h"
#include "textparser/structnet.h"

namespace {

// Reads the controlled player's large block from a packet in fixed wire order and spreads it over
// the entity, its player data, its character and the installed hooks. entReceivePlayerFull drives
// the order. The helpers above it read one part each, and readWith passes whole sub-blocks to
// readers held in g_services. Most groups are read into locals and stored after an error check,
// and data an entity has no place for is still taken off the stream so that later fields line up.
// entPlayerFullInstall fills the empty hooks and connects both directions, the other being
// entSendNewCharacter, which writes a created character.
constexpr const char* kFull = "EntPlayerFullServices";

// A block reader of the full update; without it the block cannot be read.
void readWith(void (*reader)(Packet*, Entity*), Packet* packet, const char* member, Entity* e) {
    // A block's length is known to its reader alone, so a null reader cannot be passed over like
    // an ordinary hook: the reads after it would start at the wrong bit.
    if (reader) reader(packet, e);
    else entReaderMissing(packet, kFull, member);
}

EntPlayerFullServices g_services;
// Replaced as a group once all five have been read without error; zeros until then.
int g_serverValues[kPlayerFullServerValues];
CombatMonitorStat g_combatMonitor[kCombatMonitorCount];
// Starts with the first tray's bit set. The default tray mode reader writes it; a reader installed
// in its place leaves it as it is.
int g_trayMode = 1;
const Entity* g_costumeChanged = nullptr;  // the edited costume waiting for its send

constexpr char kMastermindClass[] = "Class_Mastermind";
constexpr int kUiValuePack = 9;

bool readFailed(const Packet* packet) { return packet->stream.errorFlags != 0; }

// A string field of the player data, cut to at most max characters.
void copyText(char* field, int size, const char* text, int max) {
    // size counts the terminator and max does not, hence max + 1. With size 128 and max 128 the
    // smaller is 128, which leaves 127 characters of text.
    entCopyField(field, std::min(size, max + 1), text ? text : "");
}

void receiveServerState(Packet* packet) {
    static constexpr int kPacks[kPlayerFullServerValues] = {1, 1, 1, 2, 1};
    int values[kPlayerFullServerValues];
    for (int i = 0; i < kPlayerFullServerValues; ++i) values[i] = int(pktGetBitsPack(packet, kPacks[i]));
    if (readFailed(packet)) return;
    // Published after the check, so a broken packet leaves the previous five values and calls
    // neither hook.
    std::copy(std::begin(values), std::end(values), g_serverValues);
    const EntCharacterServices& characters = entSvcCharacter();
    VTR_CALL_HOOK(characters, setDiminishing, values[0], values[1]);
    VTR_CALL_HOOK(g_services, baseValues, values[2], values[3], values[4]);
}

// The two reward lists: name, value and time of each entry, found or added.
void receiveRewardList(Packet* packet, EntPlayer* pl, int which) {
    const uint32_t count = pktGetBitsAuto(packet);
    // The count comes off the wire, so the loop also ends on a read error or at the end of the
    // packet.
    for (uint32_t i = 0; i < count && !readFailed(packet) && !pktEnd(packet); ++i) {
        const std::string name = pktGetString(packet);
        const int value = int(pktGetBitsPack(packet, 1));
        const int timer = int(pktGetBitsPack(packet, 1));
        const EntLookRuleServices& tokens = entLookRules();
        // Tested after the three reads, so an entry that cannot be stored is still consumed and
        // the next one starts at its own name.
        if (!pl || readFailed(packet) || !VTR_HOOK_INSTALLED(tokens, rewardTokenAward) || !VTR_HOOK_INSTALLED(tokens, rewardTokenSetValues)) continue;
        // The address of the list is needed, not its value, because awarding a token may grow the
        // EArray and move it.
        auto** list = reinterpret_cast<RewardToken***>(which == 0 ? &pl->rewardList1 : &pl->rewardList2);
        RewardToken* token = VTR_CALL_HOOK(tokens, rewardTokenFind, *list, name.c_str());
        if (!token) {
            const int index = tokens.rewardTokenAward(list, name.c_str(), value);
            if (index < 0 || index >= eaSize(list)) continue;
            token = (*list)[index];
        }
        // Runs for found and newly added tokens alike, so receiving the list again refreshes an
        // entry instead of adding a second one of that name.
        tokens.rewardTokenSetValues(token, value, timer);
    }
}

void receiveWindows(Packet* packet) {
    VTR_CALL_HOOK(g_services, windowInitAll);
    for (int i = 0; i < kPlayerFullWindows && !readFailed(packet); ++i) {
        const uint32_t id = pktGetBitsPack(packet, 1);
        if (readFailed(packet)) return;
        // The id has been read but the record behind it has unknown length, so the remaining
        // windows cannot be read either.
        if (!VTR_HOOK_INSTALLED(g_services, windowReceive)) {
            entReaderMissing(packet, kFull, "windowReceive");
            return;
        }
        // An id such as 128 still has a record behind it. The reader is called with -1 and keep
        // false to consume it without touching a window.
        const bool keep = id < uint32_t(kPlayerFullWindows);
        g_services.windowReceive(packet, keep ? int(id) : -1, keep);
    }
}

void receiveOptions(Packet* packet, const Entity* e) {
    // A set bit announces a saved options record. A clear bit is followed by just three values,
    // with option 3 ahead of options 1 and 2, from which the defaults are made.
    if (pktGetBits(packet, 1) == 1) {
        if (VTR_HOOK_INSTALLED(g_services, optionsReceive)) g_services.optionsReceive(packet);
        else entReaderMissing(packet, kFull, "optionsReceive");
        return;
    }
    const int option3 = int(pktGetBits(packet, 1));
    const float option1 = pktGetF32(packet);
    const float option2 = pktGetF32(packet);
    if (readFailed(packet)) return;
    const EntCharacterServices& characters = entSvcCharacter();
    const char* cls = VTR_CALL_HOOK(characters, className, e);
    // No class name, from a hook not installed or an entity without one, counts as not mastermind.
    const bool mastermind = cls && nocase::equal(cls, kMastermindClass);
    VTR_CALL_HOOK(g_services, defaultOptions, option3, option1, option2, mastermind);
}

}  // namespace

// Replaces the whole set, including defaults that entPlayerFullInstall filled in. To change one
// hook later, copy entPlayerFullServices(), edit the copy and set that.
void entPlayerFullSetServices(const EntPlayerFullServices& services) { g_services = services; }
const EntPlayerFullServices& entPlayerFullServices() { return g_services; }
int entPlayerFullServerValue(int index) {
    return index >= 0 && index < kPlayerFullServerValues ? g_serverValues[index] : 0;
}
CombatMonitorStat* entPlayerCombatMonitor() { return g_combatMonitor; }

// stats must have room for kCombatMonitorCount entries. They are written without an error check
// here, so the caller has to test the packet afterwards.
void receiveCombatMonitorStats(CombatMonitorStat* stats, Packet* packet) {
    for (int i = 0; i < kCombatMonitorCount; ++i) {
        stats[i].iKey = int(pktGetOptionalBitsPack(packet, 8));
        stats[i].iOrder = int(pktGetOptionalBits(packet, 4));
    }
}

// The order of reads is the wire format and must not change. An error ends the update at the next
// check, and the groups stored before it stay applied. A null pl skips storing, not reading.
void entReceivePlayerFull(Packet* packet, Entity* e) {
    if (!packet || !e) return;
    EntPlayer* pl = e->pl;
    receiveServerState(packet);

    // 128 bytes hold exactly the 1,024 bits read. The local buffer keeps a failed read from
    // overwriting the stored block.
    uint8_t account[kEntAccountDataBytes];
    pktGetBitsArray(packet, kPlayerFullAccountBits, account);
    if (pl && !readFailed(packet)) std::memcpy(pl->accountData, account, sizeof account);

    entReceivePlayerType(packet, e, false, true);
    character_Receive(packet, e->pchar, e);
    if (readFailed(packet)) return;

    // Both names are read even without player data. The size of the first field serves for both,
    // so the two arrays must stay equally long.
    for (char* field : {pl ? pl->primarySetName : nullptr, pl ? pl->secondarySetName : nullptr}) {
        const char* text = pktGetString(packet);
        if (field && !readFailed(packet)) copyText(field, int(sizeof pl->primarySetName), text, kPlayerFullSetNameMax);
    }
    entReceiveAllyID(packet, e, false);
    entReceivePvP(packet, e, false);

    ParserRecvStruct(ParseCharacterFullStats, packet, e->pchar, e->pchar ? &e->fullPktIds : nullptr);
    readWith(g_services.trayReceive, packet, "trayReceive", e);
    readWith(g_services.trayModeReceive, packet, "trayModeReceive", e);
    if (readFailed(packet)) return;

    const char* name = pktGetString(packet);
    if (!readFailed(packet)) copyText(e->name, kEntNameSize, name, kPlayerFullNameMax);
    // The strings are needed as a target here and again by the default description reader further
    // down, which stores nothing when they are null.
    if (!e->strings) e->strings = entStrings_Alloc();
    entStrings_Receive(e->strings, packet);

    uint32_t help[kEntPopHelpWords + kEntPopHelpExtraWords];
    for (uint32_t& word : help) word = pktGetBits(packet, 32);
    if (pl && !readFailed(packet)) {
        // The 133 words arrive as one run: the first 128 are the main state and the last 5 the
        // extra words.
        std::copy(help, help + kEntPopHelpWords, pl->popHelpState);
        std::copy(help + kEntPopHelpWords, std::end(help), pl->popHelpExtra);
    }
    if (readFailed(packet)) return;

    receiveWindows(packet);
    if (VTR_HOOK_INSTALLED(g_services, windowColours) && !readFailed(packet)) g_services.windowColours(e);
    for (int list = 0; list < 2; ++list) receiveRewardList(packet, pl, list);

    const int ten0 = int(pktGetBits(packet, 10));
    const int ten1 = int(pktGetBits(packet, 10));
    const int sgMode = int(pktGetBits(packet, 1));
    const int sgBit2 = int(pktGetBits(packet, 1));
    if (readFailed(packet)) return;
    if (pl) {
        pl->tenBitValues[0] = ten0;
        pl->tenBitValues[1] = ten1;
        pl->sgMode = sgMode;
        pl->sgBit2 = sgBit2;
        // The supergroup costume is chosen before the apply hook below runs, so that the hook
        // works with the costume now set.
        if (sgMode && pl->sgCostume) entSetCostumeShared(e, pl->sgCostume);
    }
    VTR_CALL_HOOK(entSvcCostume(), apply, e);

    const int flag = int(pktGetBits(packet, 1));
    const int uiFlag = int(pktGetBits(packet, 1));
    pktGetBits(packet, 32);  // read and dropped
    const int rows = int(pktGetBits(packet, 32));
    const int value = int(pktGetBits(packet, 32));
    if (readFailed(packet)) return;
    if (pl) {
        pl->fullUpdateFlag = flag;
        pl->fullUpdateValue = value;
    }
    VTR_CALL_HOOK(g_services, teamUiFlag, uiFlag);
    VTR_CALL_HOOK(g_services, inspirationRows, rows);

    readWith(g_services.chatSettingsReceive, packet, "chatSettingsReceive", e);
    readWith(g_services.titlesReceive, packet, "titlesReceive", e);
    readWith(g_services.descriptionReceive, packet, "descriptionReceive", e);
    const char* comment = pktGetString(packet);
    if (pl && !readFailed(packet)) copyText(pl->comment, int(sizeof pl->comment), comment, kPlayerFullCommentMax);
    readWith(g_services.keyProfileReceive, packet, "keyProfileReceive", e);
    if (readFailed(packet)) return;

    receiveOptions(packet, e);
    int uiValues[kPlayerFullUiValues];
    for (int& v : uiValues) v = int(pktGetBitsPack(packet, kUiValuePack));
    const int camera1 = int(pktGetBits(packet, 1));
    const int camera2 = int(pktGetBits(packet, 2));
    if (readFailed(packet)) return;
    // A zero first value means the set is not to be kept, though all eight were read. The array is
    // local, so the hook must copy what it wants to keep.
    if (uiValues[0] != 0 && VTR_HOOK_INSTALLED(g_services, uiValues)) g_services.uiValues(uiValues);
    VTR_CALL_HOOK(g_services, cameraValues, camera1, camera2);

    readWith(g_services.friendsReceive, packet, "friendsReceive", e);
    // Goes straight into the shared list, ahead of the error check two lines down.
    receiveCombatMonitorStats(g_combatMonitor, packet);
    const bool newName = pktGetBits(packet, 1) == 1;
    if (readFailed(packet)) return;
    // The prompt, the pet list refresh and the configuration run last, once the whole block has
    // been read without error and stored.
    if (newName && VTR_HOOK_INSTALLED(g_services, namePrompt)) g_services.namePrompt();
    VTR_CALL_HOOK(g_services, petListRefresh);
    VTR_CALL_HOOK(g_services, configExecute);
}

// There is one slot, so marking a second entity drops the mark of the first.
void entMarkCostumeChanged(const Entity* e) { g_costumeChanged = e; }
// The null test matters: with nothing waiting the slot is null too, and a null entity would
// otherwise compare equal.
bool entCostumeChanged(const Entity* e) { return e && g_costumeChanged == e; }

// Mirrors no part of the full update; its order is a format of its own. Absent player data is sent
// as zeros and a null prefix, so those fields keep their places.
void entSendNewCharacter(Packet* packet, Entity* e) {
    if (!packet || !e) return;
    const EntPlayer* pl = e->pl;
    pktSendBitsPack(packet, 1, 2);
    pktSendBits(packet, 1, pl ? uint32_t(pl->playerType) : 0);
    character_SendCreation(packet, e->pchar);
    VTR_CALL_HOOK(g_services, traySend, packet, e);
    VTR_CALL_HOOK(g_services, costumeSend, packet, e);
    // Must follow the costume send. A mark that belongs to another entity is left alone.
    if (g_costumeChanged == e) g_costumeChanged = nullptr;  // the edited costume has gone out
    VTR_CALL_HOOK(g_services, powerCustSend, packet, e);
    pktSendBitsPack(packet, 5, pl ? uint32_t(pl->titleNumber) : 0);
    pktSendOptionalString(packet, pl ? pl->titlePrefix : nullptr);
    pktSendBits(packet, 2, uint32_t(e->titleBits2));
    pktSendBits(packet, 1, pl ? uint32_t(pl->titleFlag) : 0);
    // Two empty texts take the place of absent strings, so the fields after them do not shift.
    static const EntStrings kNoStrings{};
    entStrings_Send(packet, e->strings ? e->strings : &kNoStrings);
    VTR_CALL_HOOK(g_services, markNewCharacter, packet);
}

int entPlayerFullTrayMode() { return g_trayMode; }

// Fills only the reader and writer hooks that are still null, so hooks set earlier win and a
// second call changes nothing. The other two hook tables are copied, edited and set back, which
// keeps their other members.
void entPlayerFullInstall() {
    // The readers the connections already hold; the rest are their owners' to install.
    EntPlayerFullServices s = g_services;
    if (!s.trayModeReceive) s.trayModeReceive = [](Packet* packet, Entity*) { receiveTrayMode(packet, &g_trayMode); };
    if (!s.titlesReceive) {
        s.titlesReceive = [](Packet* packet, Entity* e) {
            // The record is read into a temporary first: it is consumed even without player data,
            // and an error leaves the old titles whole.
            PlayerTitles t{};
            receiveTitles(packet, &t);
            EntPlayer* pl = e->pl;
            if (!pl || readFailed(packet)) return;
            pl->titleNumber = t.flags;
            entCopyField(pl->titlePrefix, int(sizeof pl->titlePrefix), t.shortTitle);
            entCopyField(pl->commonTitle, int(sizeof pl->commonTitle), t.title1);
            entCopyField(pl->originTitle, int(sizeof pl->originTitle), t.title2);
            pl->titleColor1 = int32_t(t.colour1);
            pl->titleColor2 = int32_t(t.colour2);
            pl->badgeTitle = t.badge;
            entCopyField(pl->specialTitle, int(sizeof pl->specialTitle), t.longTitle);
        };
    }
    if (!s.descriptionReceive) {
        s.descriptionReceive = [](Packet* packet, Entity* e) {
            PlayerDescription d{};
            receivePlayerDesc(packet, &d);
            if (!e->strings || readFailed(packet)) return;
            entCopyField(e->strings->description, kEntDescriptionSize, d.text);
            entCopyField(e->strings->battleCry, kEntBattleCrySize, d.second);
        };
    }
    // This is the one-argument receiveOptions, the reader of the saved record. The two-argument
    // one above reaches it through this hook.
    if (!s.optionsReceive) s.optionsReceive = [](Packet* packet) { receiveOptions(packet); };
    if (!s.configExecute) s.configExecute = &configFileExecute;
    // The key profile record of the player data, whose named profile becomes current; the
    // friends list into the player's own (read and dropped for an entity without one).
    if (!s.keyProfileReceive)
        s.keyProfileReceive = [](Packet* packet, Entity* e) {
            // Takes the record when there is no player data or no store could be made, so the
            // stream stays in step.
            KeyBindStore scratch{};
            KeyBindStore* store = e && e->pl ? entPlayerKeyBinds(e->pl) : &scratch;
            if (!store) store = &scratch;
            receiveKeyProfile(packet, store);
            if (!readFailed(packet)) keybind_loadProfileByName(store->profileName, store);
        };
    if (!s.friendsReceive)
        s.friendsReceive = [](Packet* packet, Entity* e) {
            receiveFriends(packet, e && e->friends ? &e->friends->list : nullptr);
        };
    if (!s.trayReceive) s.trayReceive = &tray_Receive;
    if (!s.traySend) s.traySend = &tray_Send;
    g_services = s;

    // The creator's character goes with the map connection.
    GameStartServices start = gameStartServices();
    if (!start.sendNewCharacter) start.sendNewCharacter = &entSendNewCharacter;
    gameStartSetServices(start);

    EntPartHooks parts = entParts();
    parts.receivePlayerFull = &entReceivePlayerFull;
    entSetPartHooks(parts);
}
