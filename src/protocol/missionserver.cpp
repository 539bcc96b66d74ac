// Search pages, arc headers, arc downloads, the architect kiosk, completed arcs, souvenirs and
// the architect inventory.
#include "protocol/missionserver.h"

#include "file/conprint.h"
#include "net/packet.h"
#include "net/pktfield.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/gamecmdutil.h"
#include "protocol/mapcmds.h"
#include "system/strprintf.h"

#include <cstdlib>
#include <string>

namespace {

// Reads the map server's mission architect messages and passes their contents on through
// GameCmdServices. Search pages and single arc replies share missionArcReceiveHeader, while the
// two download handlers share arcText, arcPath and reportSave. Fields are read strictly in packet
// order, even when their values end up unused, and the loops stop once the stream reports an
// error. missionServerInstallHandlers binds each handler to its server command.
constexpr int kArcPathMax = 1024;
constexpr int kCommentByAuthor = 1;

// Hands over the comments one by one while reading and the header itself last. With arcId 0 the
// comments are still read, to keep the packet position right, but not passed on.
void missionArcReceiveHeader(Packet* packet, int arcId, int category) {
    MissionArcHeader h{};
    h.arcId = arcId;
    h.category = category;
    h.flagA = int(pktGetBits(packet, 1));
    h.flagB = int(pktGetBits(packet, 1));
    for (int& v : h.values) v = int(pktGetBitsAuto(packet));
    const std::string text = gcmdGetString(packet);
    const uint32_t comments = pktGetBitsAuto(packet);
    // The count comes from the packet, so the error flag also bounds the loop when the data ends
    // early.
    for (uint32_t i = 0; i < comments && !packet->stream.errorFlags; ++i) {
        const int kind = int(pktGetBitsAuto(packet));
        std::string author;
        const bool byAuthor = kind == kCommentByAuthor;
        // Only this kind carries an author string; reading one for another kind would take the
        // comment text as the author.
        if (byAuthor) author = gcmdGetString(packet);
        const std::string comment = gcmdGetString(packet);
        if (arcId && !packet->stream.errorFlags)
            gameCall<&GameCmdServices::missionCommentAdd>(arcId, h.flagA, kind, byAuthor ? author.c_str() : nullptr,
                     comment.c_str());
    }
    // Points into the local string, so h.text is valid only during the call below.
    h.text = text.c_str();
    if (!packet->stream.errorFlags) gameCall<&GameCmdServices::missionSearchSetArc>(static_cast<const MissionArcHeader*>(&h));
}

// After the page's own fields comes a list tagged by id: 0 ends it, a positive id starts an arc
// header and a negative one a plain text. The ids 12, -1, 0 therefore give one arc, one text entry
// and the end.
void receiveSearchPage(Packet* packet, int) {
    const int category = int(pktGetBitsAuto(packet));
    const std::string context = gcmdGetString(packet);
    const int first = int(pktGetBitsAuto(packet));
    const int second = int(pktGetBitsAuto(packet));
    if (category != kMissionCategoryNone)
        gameCall<&GameCmdServices::missionSearchBegin>(category, context.c_str(), first, second);
    // Has to come before the loop, whose headers add their comments as they are read.
    gameCall<&GameCmdServices::missionCommentsClearAll>();
    for (;;) {
        const int id = int(pktGetBitsAuto(packet));
        if (id == 0 || packet->stream.errorFlags) break;
        if (id > 0) {
            missionArcReceiveHeader(packet, id, category);
            continue;
        }
        // Read before the category is tested, so that the next id is found in its place even when
        // the text is dropped.
        const std::string text = gcmdGetString(packet);
        if (!text.empty() && category != kMissionCategoryNone && !packet->stream.errorFlags)
            gameCall<&GameCmdServices::missionSearchAddText>(category, text.c_str());
    }
    gameCall<&GameCmdServices::missionSearchEnd>(category);
}

void receiveArcInfo(Packet* packet, int) {
    const int id = int(pktGetBitsAuto(packet));
    gameCall<&GameCmdServices::missionCommentsClear>(id);
    // A set bit means a header follows. It goes in under no category, since it answers for a
    // single arc and not for a search page.
    if (pktGetBits(packet, 1)) missionArcReceiveHeader(packet, id, kMissionCategoryNone);
    else if (id) gameCall<&GameCmdServices::missionArcUnavailable>(id);
}

// The arc's text from its compressed block; empty when it would not inflate (the packet then
// carries the read error: its length could not be trusted).
std::string arcText(Packet* packet) {
    int size = 0;
    char* text = static_cast<char*>(pktGetZipped(&size, packet));
    if (!text) return std::string();
    // Copies by size, not up to a terminating zero; the inflated buffer belongs to this function
    // and is freed once copied.
    std::string out(text, size_t(size));
    std::free(text);
    return out;
}

void reportSave(int result) {
    if (result == kArcSaveWritten) conPrintf("Success");
    else if (result == kArcSaveWriteFailed) conPrintf("Error writing file\n");
    else conPrintf("Damaged arc, could not decode");
}

// Without a player folder the file goes to the current directory. Prefix "arc" and id 42 give
// "arc42" plus the extension.
void arcPath(char* out, int size, const char* prefix, int id) {
    const char* folder = gameCall<&GameCmdServices::playerArcFolder>();
    bufPrintf(out, size, "%s/%s%d%s", folder ? folder : ".", prefix, id, kStoryArcExtension);
}

void receiveArcFile(Packet* packet, int) {
    const int id = int(pktGetBitsAuto(packet));
    if (!pktGetBits(packet, 1)) {
        if (id) gameCall<&GameCmdServices::missionArcUnavailable>(id);
        return;
    }
    const std::string text = arcText(packet);
    if (packet->stream.errorFlags) {
        reportSave(kArcSaveDamaged);
        return;
    }
    // Every arc that arrives intact is passed on here; the file below is written only for the
    // download the player is waiting for.
    gameCall<&GameCmdServices::missionSaveArcLocally>(id, text.c_str());
    if (id == 0 || id != gameCall<&GameCmdServices::missionPendingDownload>()) return;
    char path[kArcPathMax];
    arcPath(path, sizeof path, "arc", id);
    reportSave(gameCall<&GameCmdServices::playerArcWrite>(text.c_str(), static_cast<const char*>(path), false));
    // Done whatever the write returned, so a failed save does not leave the download pending.
    gameCall<&GameCmdServices::missionClearPendingDownload>();
}

// Unlike receiveArcFile, there is no availability bit and no check for a pending download: each
// intact arc is written, under its own prefix.
void receiveCsrArcFile(Packet* packet, int) {
    const int id = int(pktGetBitsAuto(packet));
    const std::string text = arcText(packet);
    if (packet->stream.errorFlags) {
        reportSave(kArcSaveDamaged);
        return;
    }
    char path[kArcPathMax];
    arcPath(path, sizeof path, "csrarc", id);
    reportSave(gameCall<&GameCmdServices::playerArcWrite>(text.c_str(), static_cast<const char*>(path), true));
}

void receiveKioskSetOpen(Packet* packet, int) {
    if (pktGetBits(packet, 1)) gameCall<&GameCmdServices::architectOpenWindow>();
}

void receiveArchitectComplete(Packet* packet, int) {
    const int id = int(pktGetBitsAuto(packet));
    // A completion for an arc other than the one being played is ignored, as is id 0.
    if (!id || id != gameCall<&GameCmdServices::missionPlayingArc>()) return;
    gameCall<&GameCmdServices::missionArcSetCompleted>();
    gameCall<&GameCmdServices::windowOpen>(kWindowMissionReview);
}

void receiveArchitectSouvenir(Packet* packet, int) {
    const int id = int(pktGetBitsAuto(packet));
    const std::string title = gcmdGetString(packet);
    const std::string text = gcmdGetString(packet);
    gameCall<&GameCmdServices::souvenirSet>(id, title.c_str(), text.c_str());
}

void receiveArchitectInventory(Packet* packet, int) {
    int v[8];
    // The values and the key count are read before the inventory is looked up, so the packet is
    // consumed the same way without a player inventory.
    for (int& x : v) x = int(pktGetBitsAuto(packet));
    const uint32_t count = pktGetBitsAuto(packet);
    ArchitectInventory* inv = gameCall<&GameCmdServices::playerArchitectInventory>();
    if (inv) {
        inv->a = v[0];
        inv->ticketsToClaim = v[1];
        inv->publishSlots = v[2];
        inv->published = v[3];
        inv->e = v[4];
        inv->invalidArcsF = v[5];
        inv->invalidArcsG = v[6];
        inv->h = v[7];
        inv->keys.clear();
        // Created with the first inventory and reused afterwards, emptied each time because a
        // message replaces the whole key list.
        if (!inv->keyTable.table)
            inv->keyTable.table =
                stashTableCreateWithStringKeys(kArchitectKeyTableSlots, kStashCreateCopyKeys, __FILE__, __LINE__);
        stashTableClear(inv->keyTable.table);
    }
    for (uint32_t i = 0; i < count && !packet->stream.errorFlags; ++i) {
        const std::string key = gcmdGetString(packet);
        // Without an inventory the keys are still read, only not stored.
        if (!inv || packet->stream.errorFlags) continue;
        inv->keys.push_back(key);
        // The table copies its keys, so it does not depend on strings that move when the vector
        // grows. The value is null because only the key's presence matters.
        stashAddKey(inv->keyTable.table, inv->keys.back().c_str(), nullptr);
        gameCall<&GameCmdServices::playerArcUnlockKey>(key.c_str());
    }
    gameCall<&GameCmdServices::interfaceChanged>();
    gameCall<&GameCmdServices::missionSearchInvalidArcs>(v[5], v[6]);
    if (inv) inv->changed = 0;
}

}  // namespace

// False for a null argument and before the first inventory message, which creates the table. The
// find result is the answer, since the stored pointers are null.
bool architectInventoryHasKey(const ArchitectInventory* inventory, const char* key) {
    void* unused = nullptr;
    return inventory && inventory->keyTable.table && key && stashFindPointer(inventory->keyTable.table, key, &unused);
}

void missionServerInstallHandlers() {
    commSetGameCmdHandler(SERVER_MISSIONSERVER_SEARCHPAGE, &receiveSearchPage);
    commSetGameCmdHandler(SERVER_MISSIONSERVER_ARCINFO, &receiveArcInfo);
    commSetGameCmdHandler(SERVER_MISSIONSERVER_ARCDATA, &receiveArcFile);
    commSetGameCmdHandler(SERVER_MISSIONSERVER_ARCDATA_OTHERUSER, &receiveCsrArcFile);
    commSetGameCmdHandler(SERVER_ARCHITECTKIOSK_SETOPEN, &receiveKioskSetOpen);
    commSetGameCmdHandler(SERVER_ARCHITECT_COMPLETE, &receiveArchitectComplete);
    commSetGameCmdHandler(SERVER_ARCHITECT_SOUVENIR, &receiveArchitectSouvenir);
    commSetGameCmdHandler(SERVER_ARCHITECT_INVENTORY, &receiveArchitectInventory);
}
