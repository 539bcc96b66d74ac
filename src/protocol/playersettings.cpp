// The player's settings both ways: the readers of the full update and the client commands.
#include "protocol/playersettings.h"

#include "app/keybind.h"
#include "app/mainloop.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/gamecmdutil.h"
#include "protocol/mapcmds.h"
#include "system/strprintf.h"

#include <cmath>
#include <cstring>

namespace {

void copyCut(char* out, int size, const char* text) { bufPrintf(out, size, "%s", text ? text : ""); }

Packet* command(int id) {
    Packet* packet = commInputPacket();
    pktSendBitsPack(packet, 1, uint32_t(id));
    return packet;
}

// The table's options by id, all or none: the wire layout is the table's, so a table missing
// an option cannot say where the later ones are.
bool optionTable(UserOption* (&out)[kUserOptionCount]) {
    for (int id = 1; id <= kUserOptionCount; ++id) {
        out[id - 1] = gameCall<&GameCmdServices::userOption>(id);
        if (!out[id - 1]) return false;
    }
    return true;
}

bool isFloat(const UserOption* option) { return option->bitCount < 0; }

// bits(n) takes at most 32 bits; the table is ours, so a wider count is a fault of the table.
int optionWidth(const UserOption* option) { return option->bitCount > 32 ? 32 : option->bitCount; }

// SERVER_CHANGE_WINDOW_COLORS: every saved window of the old colour takes the new one, and its
// state goes back to the server.
void receiveChangeWindowColors(Packet* packet, int) {
    const uint32_t from = pktGetBitsAuto(packet);
    const uint32_t to = pktGetBitsAuto(packet);
    const int count = gameCall<&GameCmdServices::windowStateCount>();
    for (int window = 0; window < count; ++window) {
        if (gameCall<&GameCmdServices::windowColour>(window) != from) continue;
        gameCall<&GameCmdServices::windowSetColour>(window, to);
        Packet* out = command(CLIENTINP_WINDOW);
        pktSendBits(out, 1, 0);
        gameCall<&GameCmdServices::windowSendFields>(out, window);
    }
}

}  // namespace

// ---- Readers

void receiveOptions(Packet* packet) {
    UserOption* options[kUserOptionCount];
    if (!optionTable(options)) {
        gcmdStopReading(packet, "the options (no options table)");
        return;
    }
    // Read whole before anything is stored: a short block replaces nothing, so the table sent
    // back later is one the server sent entire. A float that is not finite keeps its value.
    struct Read {
        int value = 0;
        float floatValue = 0;
    };
    Read read[kUserOptionCount];
    for (int i = 0; i < kUserOptionCount; ++i) {
        if (isFloat(options[i])) read[i].floatValue = pktGetF32(packet);
        else read[i].value = int(pktGetBits(packet, optionWidth(options[i])));
    }
    if (packet->stream.errorFlags) return;
    for (int i = 0; i < kUserOptionCount; ++i) {
        if (!isFloat(options[i])) options[i]->value = read[i].value;
        else if (std::isfinite(read[i].floatValue)) options[i]->floatValue = read[i].floatValue;
    }
}

void receiveDividers(Packet* packet) {
    int positions[kDividerCount];
    for (int& p : positions) p = int(pktGetBitsPack(packet, kDividerBits));
    if (packet->stream.errorFlags) return;  // a short record replaces nothing
    if (positions[0] == 0) return;  // none stored on the server yet
    gameCall<&GameCmdServices::dividersSet>(static_cast<const int*>(positions));
}

void receiveKeyProfile(Packet* packet, KeyBindStore* store) {
    char name[kKeyProfileNameMax + 1];
    copyCut(name, sizeof name, pktGetString(packet));
    if (store) copyCut(store->profileName, sizeof store->profileName, name);
    int used = 0;
    for (int i = 0; i < kKeyProfileSlots; ++i) {
        char text[kKeyBindCommandMax + 1];
        copyCut(text, sizeof text, pktGetString(packet));
        const uint32_t word = pktGetBits(packet, 32);
        const int modifier = int(pktGetBits(packet, 32));
        if (!store || i >= kKeyBindStoredMax) continue;
        StoredKeyBind& b = store->binds[i];
        b.key = int(word & kKeyWordKeyMask);
        b.slot = int(word & kKeyWordSecondMask);
        b.modifier = modifier;
        copyCut(b.command, sizeof b.command, text);
        if (text[0]) used = i + 1;
    }
    // The slots after the last one in use stay free for bindings the player adds.
    if (store) store->count = used;
}

void receiveTitles(Packet* packet, PlayerTitles* titles) {
    PlayerTitles t{};
    t.flags = int(pktGetBitsPack(packet, 5));
    copyCut(t.shortTitle, sizeof t.shortTitle, pktGetString(packet));
    copyCut(t.title1, sizeof t.title1, pktGetString(packet));
    copyCut(t.title2, sizeof t.title2, pktGetString(packet));
    t.colour1 = pktGetBitsAuto(packet);
    t.colour2 = pktGetBitsAuto(packet);
    t.badge = pktGetBits(packet, 32);
    copyCut(t.longTitle, sizeof t.longTitle, pktGetString(packet));
    if (titles) *titles = t;
}

void receivePlayerDesc(Packet* packet, PlayerDescription* desc) {
    char text[kDescriptionSize];
    copyCut(text, sizeof text, pktGetString(packet));
    char second[kDescriptionSecondSize];
    copyCut(second, sizeof second, pktGetString(packet));
    if (!desc) return;
    std::memcpy(desc->text, text, sizeof text);
    std::memcpy(desc->second, second, sizeof second);
}

void receiveTrayMode(Packet* packet, int* trayMode) {
    const uint32_t second = pktGetBits(packet, 1);
    const uint32_t third = pktGetBits(packet, 1);
    if (trayMode) *trayMode = kTrayModeFirst + (second ? kTrayModeSecond : 0) + (third ? kTrayModeThird : 0);
}

void playerSettingsInstallHandlers() {
    commSetGameCmdHandler(SERVER_CHANGE_WINDOW_COLORS, &receiveChangeWindowColors);
}

// ---- Client commands

void uiNet_sendOptions(bool fromCheckBox) {
    if (!fromCheckBox && g_frame.gameState == kGameStateDemo) return;
    UserOption* options[kUserOptionCount];
    if (!optionTable(options)) return;
    Packet* packet = command(CLIENTINP_OPTIONS);
    for (const UserOption* option : options) {
        if (isFloat(option)) pktSendF32(packet, option->floatValue);
        else pktSendBits(packet, optionWidth(option), uint32_t(option->value));
    }
}

void uiNet_sendDividers(const int positions[kDividerCount]) {
    Packet* packet = command(CLIENTINP_DIVIDERS);
    for (int i = 0; i < kDividerCount; ++i) pktSendBitsPack(packet, kDividerBits, uint32_t(positions[i]));
}

void uiNet_sendKeybindClear(const char* profile, int code, int modifier) {
    Packet* packet = command(CLIENTINP_KEYBIND_CLEAR);
    pktSendString(packet, profile);
    pktSendBits(packet, 32, uint32_t(code));
    pktSendBits(packet, 32, uint32_t(modifier));
}

void uiNet_sendKeyprofile(const char* profile) { pktSendString(command(CLIENTINP_KEYPROFILE), profile); }

void uiNet_sendTitles(int first, int second, int third, uint32_t colour1, uint32_t colour2) {
    Packet* packet = command(CLIENTINP_TITLES);
    pktSendBitsPack(packet, 5, uint32_t(first));
    pktSendBitsPack(packet, 6, uint32_t(second));
    pktSendBitsPack(packet, 5, uint32_t(third));
    pktSendBitsAuto(packet, colour1);
    pktSendBitsAuto(packet, colour2);
}

// The second text travels first, unlike in the player's update.
void uiNet_sendPlayerdesc(const char* description, const char* second) {
    char desc[kDescriptionSize];
    char other[kDescriptionSecondSize];
    copyCut(desc, sizeof desc, description);
    copyCut(other, sizeof other, second);
    Packet* packet = command(CLIENTINP_PLAYERDESC);
    pktSendString(packet, other);
    pktSendString(packet, desc);
}

void uiNet_sendInsptrayMode(uint32_t mode) { pktSendBits(command(CLIENTINP_INSPTRAY_MODE), 32, mode); }

void uiNet_sendTrayMode(int trayMode) {
    pktSendBits(command(CLIENTINP_TRAY_MODE), 2, uint32_t(trayMode >> 1) & 3u);
}

void uiNet_sendDockMode(uint32_t mode) { pktSendBits(command(CLIENTINP_DOCK_MODE), 32, mode); }

void uiNet_sendChatDivider(float position) { pktSendF32(command(CLIENTINP_CHAT_DIVIDER), position); }
