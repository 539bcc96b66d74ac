// The camera, key-binding and binding-reset client commands.
#include "protocol/uinet.h"

#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"

void uiNet_sendThird(int flag) {
    Packet* packet = commInputPacket();
    pktSendBitsPack(packet, 1, CLIENTINP_THIRD);
    pktSendBits(packet, 1, flag ? 1 : 0);
}

void uiNet_sendKeybind(const char* profile, int code, int modifier, int slot, const char* command) {
    Packet* packet = commInputPacket();
    pktSendBitsPack(packet, 1, CLIENTINP_KEYBIND);
    pktSendString(packet, profile);
    // Slot and key share one 32-bit field: a non-zero slot adds the offset, so code 0x1E in slot 1
    // goes out as 0xF1E.
    pktSendBits(packet, 32, uint32_t(code + (slot ? kKeybindSecondSlotOffset : 0)));
    pktSendBits(packet, 32, uint32_t(modifier));
    const bool has = command && *command;
    // This bit says whether a string follows; null and "" both send 0 and nothing after it.
    pktSendBits(packet, 1, has ? 1 : 0);
    if (has) pktSendString(packet, command);
}

void uiNet_sendKeybindReset() { pktSendBitsPack(commInputPacket(), 1, CLIENTINP_KEYBIND_RESET); }
