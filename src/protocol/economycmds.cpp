// Trade, combining, store, salvage, auction, tailor, respec, reward-choice, tray, token and
// villain-costume commands of the map server.
#include "protocol/economycmds.h"

#include "app/services.h"
#include "core/language/msgformat.h"
#include "core/staticdefine.h"
#include "core/stringutil.h"
#include "net/packet.h"
#include "protocol/clientcmds.h"
#include "protocol/clientcommreceive.h"
#include "protocol/contactcmds.h"
#include "protocol/gamecmdservices.h"
#include "protocol/gamecmdutil.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Only the low eight bits of a salvage status are handed on: 0x102 on the wire reaches the service
// as 2.
constexpr uint32_t kStatusLowByte = 0xFF;

bool g_auctionBanned = false;
TailorState g_tailor{};
RewardChoice g_reward{};

void notice(const std::string& text) { svcChat().systemMessage(text.c_str(), kChatTypeNotice); }

void okBox(const char* text) {
    MapDialog d{kMapDialogOk, text, nullptr, nullptr, 0};
    gcmdQueueDialog(d);
}

void receiveTradeInit(Packet* packet, int) {
    // The partner is set before the window opens, because tradeInit clears the trade state the
    // window is about to show.
    const int partner = int(pktGetBitsPack(packet, 1));
    gameCall<&GameCmdServices::tradeInit>(partner);
    gameCall<&GameCmdServices::windowOpen>(kWindowTrade);
}

// The server's trade texts are shown as they stand: markup in them is not obeyed.
void receiveTradeCancel(Packet* packet, int) {
    const std::string reason = gcmdGetString(packet);
    gameCall<&GameCmdServices::tradeCancelled>();
    notice(strEscapeMarkup(reason));
}

void receiveTradeSuccess(Packet* packet, int) {
    notice(strEscapeMarkup(gcmdGetString(packet)));
    gameCall<&GameCmdServices::tradeClose>();
}

// Combining, boosting and catalysts answer alike.
void receiveCombineResponse(Packet* packet, int) {
    // The wire carries success first and side second, while combineResult takes side first;
    // swapping either order would mix the two up without a compile error.
    const int success = int(pktGetBitsPack(packet, 1));
    const int side = int(pktGetBitsPack(packet, 1));
    gameCall<&GameCmdServices::combineResult>(side, success);
}

void receiveStoreOpen(Packet* packet, int) {
    const int entity = int(pktGetBitsPack(packet, 12));
    const uint32_t count = pktGetBitsPack(packet, 2);
    std::vector<std::string> names;
    // The error test ends the loop when the packet runs out, so a damaged count cannot keep it
    // appending empty names.
    for (uint32_t i = 0; i < count && !packet->stream.errorFlags; ++i) names.push_back(gcmdGetString(packet));
    std::vector<const char*> pointers;
    // The pointers are gathered only once the list of names is complete: a push_back can move the
    // strings and leave earlier c_str() results dangling. They last until this handler returns, so
    // the receiver has to copy the names.
    for (const std::string& n : names) pointers.push_back(n.c_str());
    clientCmdsSetStoreEntity(entity);
    // The count passed on is that of the names actually read, so it always agrees with the pointer
    // array even when the packet ended early.
    gameCall<&GameCmdServices::storeOpen>(entity, int(pointers.size()),
             static_cast<const char* const*>(pointers.data()));
    gameCall<&GameCmdServices::windowOpen>(kWindowStore);
}

void receiveStoreClose(Packet*, int) { gameCall<&GameCmdServices::storeClose>(); }

void receiveSalvageUseStatus(Packet* packet, int) {
    const std::string name = gcmdGetString(packet);
    const uint32_t status = pktGetBitsAuto(packet);
    const std::string message = gcmdGetString(packet);
    gameCall<&GameCmdServices::salvageUseStatus>(name.c_str(), int(status & kStatusLowByte), message.c_str());
}

void receiveOpenSalvageRequest(Packet* packet, int) {
    const std::string name = gcmdGetString(packet);
    // The read moves the stream past this field, so whatever follows in the packet is still
    // decoded from the right place.
    pktGetBitsAuto(packet);  // read, not used
    // An unknown name gives null, which is passed on deliberately: salvageOpenConfirm takes null
    // as an unknown salvage.
    const void* salvage = gameCall<&GameCmdServices::salvageFind>(name.c_str());
    gameCall<&GameCmdServices::salvageOpenConfirm>(salvage);
}

void receiveOpenSalvageResults(Packet* packet, int) {
    const std::string name = gcmdGetString(packet);
    const uint32_t count = pktGetBitsAuto(packet);
    // The pack is selected before its results are added, and the window opens after the last one.
    gameCall<&GameCmdServices::salvageOpenSelect>(name.c_str());
    const StaticDefine* kinds = gameCall<&GameCmdServices::itemKinds>();
    // Every reward is read; only the first ones are handed on.
    for (uint32_t i = 0; i < count && !packet->stream.errorFlags; ++i) {
        const std::string item = gcmdGetString(packet);
        const int amount = int(pktGetBitsAuto(packet));
        const int kind = int(pktGetBitsAuto(packet));
        // Skipping comes after the three reads, so the stream stays aligned. With a count of 70,
        // rewards 0 to 63 are handed on and 64 to 69 are read and dropped; a reward cut off by a
        // stream error is dropped too.
        if (packet->stream.errorFlags || i >= kOpenSalvageRewardsKept) continue;
        const char* kindName = kinds ? StaticDefineIntRevLookup(kinds, kind) : nullptr;
        char number[16];
        // A kind without a name, or a missing kind list, is shown as its number: kind 7 becomes
        // "7". Sixteen bytes hold any 32-bit int with its sign and terminator, and the buffer
        // outlives the call that uses it.
        if (!kindName) {
            std::snprintf(number, sizeof number, "%d", kind);
            kindName = number;
        }
        gameCall<&GameCmdServices::salvageOpenAddResult>(item.c_str(), kindName, amount);
    }
    gameCall<&GameCmdServices::windowOpen>(kWindowSalvageOpen);
}

void receiveAuctionBanned(Packet* packet, int) { g_auctionBanned = pktGetBits(packet, 1) != 0; }

void receiveAuctionOpen(Packet* packet, int) {
    const bool open = pktGetBits(packet, 1) != 0;
    // The else covers two cases: a 0 bit, and a 1 bit while the window is already growing or open.
    // A second open command therefore closes the window.
    if (open && !gcmdWindowShown(kWindowAuction)) gameCall<&GameCmdServices::windowOpen>(kWindowAuction);
    else gcmdWindowClose(kWindowAuction);
}

void receiveTailorOpen(Packet* packet, int) {
    // The new state is built aside and assigned whole, so nothing of an earlier tailor command
    // survives; selectPending in particular falls back to false.
    TailorState t{};
    t.freeChange = pktGetBits(packet, 32);
    t.direct = int(pktGetBits(packet, 1));
    t.secondFlag = int(pktGetBits(packet, 1));
    const bool choice = pktGetBits(packet, 1) != 0;
    t.noFee = t.freeChange != 0;
    // Mode 2 needs both the server's bit and the client's own permission. If the bit is 0 the
    // permission is not even asked, and the mode is 1.
    t.selectionMode = choice && gameCall<&GameCmdServices::canChooseBodyType>() ? 2 : 1;
    g_tailor = t;
    if (t.direct) {
        // A shapeshifted player gets the message instead of the menu. The state stored above stays
        // as the server sent it.
        if (gameCall<&GameCmdServices::playerShapeshifted>()) {
            okBox(localizedPrintf("CantChangeShapshifted"));
            return;
        }
        gameCall<&GameCmdServices::tailorSetFullMode>();
        gameCall<&GameCmdServices::startMenu>(kMenuTailor);
        return;
    }
    // Set only on the indirect path, where the costume window has to pick the choice up;
    // tailorClearSelectPending lowers it again.
    g_tailor.selectPending = true;
    gameCall<&GameCmdServices::windowOpen>(kWindowCostume);
}

void receiveRespecOpen(Packet*, int) {
    // The old respec is cleared and the opening reported before the level check, so both happen
    // even when the player turns out too low. False means this respec is not for a level-up.
    commMapServices().respecClear();
    gameCall<&GameCmdServices::respecOpened>(false);
    // No message is needed here: the check itself cancels the respec and tells the player.
    if (gameCall<&GameCmdServices::respecTooLow>()) return;
    gameCall<&GameCmdServices::startMenu>(kMenuRespec);
}

void receiveRewardChoice(Packet* packet, int) {
    // Starting from an empty record keeps entries of an earlier choice from mixing with the new
    // ones.
    g_reward = RewardChoice{};
    g_reward.description = gcmdGetString(packet);
    g_reward.flag = int(pktGetBits(packet, 1));
    const uint32_t count = pktGetBitsPack(packet, 3);
    // Every entry is read; only the first ones are kept.
    for (uint32_t i = 0; i < count && !packet->stream.errorFlags; ++i) {
        // An absent entry carries only its presence bit, so the other fields are read only when
        // that bit is set. It is still stored, which keeps the list index equal to the server's
        // choice number.
        RewardChoiceEntry entry{};
        entry.present = pktGetBits(packet, 1) != 0;
        if (entry.present) {
            entry.flag = int(pktGetBits(packet, 1));
            entry.key = gcmdGetString(packet);
            entry.caption = gcmdTranslateKey(entry.key.c_str());
        }
        // With a count of 40, entries 0 to 31 are stored and 32 to 39 are only read. An entry
        // during which the stream failed is not stored.
        if (!packet->stream.errorFlags && i < kRewardChoicesKept) g_reward.choices.push_back(entry);
    }
    // The test is on the count sent, so a choice made up only of absent entries still opens the
    // window. A count of 0 ends the choice: the empty record is announced and the window closed.
    if (count > 0) {
        gameCall<&GameCmdServices::rewardChoiceArrived>(static_cast<const RewardChoice*>(&g_reward));
        gameCall<&GameCmdServices::windowOpen>(kWindowRewardChoice);
        return;
    }
    g_reward.choices.clear();
    gameCall<&GameCmdServices::rewardChoiceArrived>(static_cast<const RewardChoice*>(&g_reward));
    gcmdWindowClose(kWindowRewardChoice);
}

void receiveTrayAdd(Packet* packet, int) {
    TrayObject object{kTrayObjectPower, 0, 0, 1.0f};
    object.powerSet = int(pktGetBitsPack(packet, 1));
    object.power = int(pktGetBitsPack(packet, 1));
    gameCall<&GameCmdServices::trayAdd>(static_cast<const TrayObject*>(&object));
}

void receiveSendToken(Packet* packet, int) {
    const std::string name = gcmdGetString(packet);
    const int value = int(pktGetBitsAuto(packet));
    const bool second = pktGetBitsAuto(packet) != 0;
    gameCall<&GameCmdServices::rewardTokenSet>(name.c_str(), value, second);
}

void receiveEditVillainCostume(Packet* packet, int) {
    const uint32_t index = pktGetBits(packet, 32);
    // A repeated command for the costume already in the editor is ignored, so it does not start
    // the edit again.
    if (gameCall<&GameCmdServices::villainCostumeEditing>(index)) return;
    gameCall<&GameCmdServices::villainCostumeEdit>(index);
    gameCall<&GameCmdServices::startMenu>(kMenuCostumeEditor);
}

}  // namespace

void economyCmdsInstallHandlers() {
    commSetGameCmdHandler(SERVER_TRADE_INIT, &receiveTradeInit);
    commSetGameCmdHandler(SERVER_TRADE_CANCEL, &receiveTradeCancel);
    commSetGameCmdHandler(SERVER_TRADE_SUCESS, &receiveTradeSuccess);
    // The three responses share one layout and so one handler; a change to receiveCombineResponse
    // affects all of them.
    commSetGameCmdHandler(SERVER_COMBINE_RESPONSE, &receiveCombineResponse);
    commSetGameCmdHandler(SERVER_BOOSTER_RESPONSE, &receiveCombineResponse);
    commSetGameCmdHandler(SERVER_CATALYST_RESPONSE, &receiveCombineResponse);
    commSetGameCmdHandler(SERVER_STORE_OPEN, &receiveStoreOpen);
    commSetGameCmdHandler(SERVER_STORE_CLOSE, &receiveStoreClose);
    commSetGameCmdHandler(SERVER_SALVAGE_IMMEDIATE_USE_STATUS, &receiveSalvageUseStatus);
    commSetGameCmdHandler(SERVER_OPEN_SALVAGE_REQUEST, &receiveOpenSalvageRequest);
    commSetGameCmdHandler(SERVER_OPEN_SALVAGE_RESULTS, &receiveOpenSalvageResults);
    commSetGameCmdHandler(SERVER_AUCTION_BANNED_UPDATE, &receiveAuctionBanned);
    commSetGameCmdHandler(SERVER_AUCTION_OPEN, &receiveAuctionOpen);
    commSetGameCmdHandler(SERVER_TAILOR_OPEN, &receiveTailorOpen);
    commSetGameCmdHandler(SERVER_RESPEC_OPEN, &receiveRespecOpen);
    commSetGameCmdHandler(SERVER_SEND_REWARD_CHOICE, &receiveRewardChoice);
    commSetGameCmdHandler(SERVER_SEND_TRAY_ADD, &receiveTrayAdd);
    commSetGameCmdHandler(SERVER_SEND_TOKEN, &receiveSendToken);
    commSetGameCmdHandler(SERVER_EDIT_VILLAIN_COSTUME, &receiveEditVillainCostume);
}

bool gcmdWindowShown(int window) {
    // A mode of 0, the answer for an unknown window or a missing service, counts as not shown.
    const int mode = gameCall<&GameCmdServices::windowMode>(window);
    return mode == kWindowModeGrowing || mode == kWindowModeOpen;
}

void gcmdWindowClose(int window) {
    const int mode = gameCall<&GameCmdServices::windowMode>(window);
    // Mode 0 is not caught here, so for an unknown window the shrink request still goes out.
    if (mode == kWindowModeShrinking || mode == kWindowModeClosed) return;
    gameCall<&GameCmdServices::windowStartShrinking>(window);
    // The state is sent after the shrinking has started, so the server receives the shrinking mode
    // and not the former one.
    if (svcUi().gameViewActive() && !svcBases().editMode()) gameCall<&GameCmdServices::windowSend>(window);
}

bool auctionBanned() { return g_auctionBanned; }
// The pointer stays valid for the whole run, but its contents change with the next tailor command;
// a caller that needs a fixed state must copy it.
const TailorState* tailorState() { return &g_tailor; }
void tailorClearSelectPending() { g_tailor.selectPending = false; }
// The same record is refilled by each reward command, so pointers to its entries or strings must
// not be held across one.
const RewardChoice* rewardChoice() { return &g_reward; }

void economyCmdsResetForTests() {
    g_auctionBanned = false;
    g_tailor = TailorState{};
    g_reward = RewardChoice{};
    // The store entity is kept by the client commands, not here, but receiveStoreOpen sets it, so
    // it is reset along with the rest.
    clientCmdsSetStoreEntity(0);
}
