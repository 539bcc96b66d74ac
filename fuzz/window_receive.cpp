// Fuzzes the window records of the player's full update and the client's window command: the
// writer's bits for a decoded record are read back whole into the same record, a record with a
// bad id or mode is never applied, and every scale stays finite.
#include <cmath>

#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/bitstream.h"
#include "protocol/clientcomm.h"
#include "ui/uiwindows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    windowsResetForTests();
    windowInitAll(true);
    Packet* packet = fuzz::packetOver(data, size);
    for (int i = 0; i < kWdwBuiltinCount && packet->stream.errorFlags == 0; ++i) {
        const uint32_t id = pktGetBitsPack(packet, 1);
        if (packet->stream.errorFlags) break;
        // The same bits through the field reader alone, then written again: identical lengths.
        WdwBase b{};
        int hasSize = 0;
        wdwbase_Receive(packet, &b, &hasSize);
        if (packet->stream.errorFlags) break;
        WindowState again{};
        again.base = b;
        again.base.resizeMode = hasSize ? kWdwResizeBoth : kWdwFixed;
        again.base.startState = kWdwStartOpen;
        const int sentId = hasSize || id != uint32_t(kWdwChat) ? int(id & 0x7fffffffu) : kWdwTray;
        Packet* out = pktCreate(__FILE__, __LINE__);
        wdwbase_SendFields(out, &again, sentId);
        const uint32_t written = out->stream.bitLength;
        Packet* back = fuzz::packetOver(out->stream.data, (written + 7) / 8);
        fuzz::check(pktGetBitsPack(back, 1) == uint32_t(sentId));
        WdwBase b2{};
        int hasSize2 = 0;
        wdwbase_Receive(back, &b2, &hasSize2);
        fuzz::check(back->stream.errorFlags == 0 && bsGetCursorBitPosition(&back->stream) == written);
        fuzz::check(hasSize2 == hasSize && b2.x == b.x && b2.y == b.y && b2.mode == b.mode &&
                    b2.attached == b.attached && b2.colour == b.colour && b2.backColour == b.backColour &&
                    b2.maximised == b.maximised && b2.width == b.width && b2.height == b.height &&
                    b2.scale == b.scale);
        pktFree(back);
        pktFree(out);
        fuzz::check(std::isfinite(b.scale) && b.scale != 0.0f);
    }
    pktFree(packet);
    // Then the full update's path: records applied only for valid ids and modes.
    Packet* update = fuzz::packetOver(data, size);
    for (int i = 0; i < kWdwBuiltinCount && update->stream.errorFlags == 0; ++i) {
        const uint32_t id = pktGetBitsPack(update, 1);
        if (update->stream.errorFlags) break;
        windowReceive(update, int(id & 0x7fffffffu), id < uint32_t(kWdwBuiltinCount));
    }
    for (int id = 0; id < kWdwStateCount; ++id) {
        const WindowState* w = windowState(id);
        fuzz::check(w->base.mode >= 0 && w->base.mode <= kWdwClosed);
        fuzz::check(std::isfinite(w->base.scale));
    }
    pktFree(update);
    commFreeInputPacket();
    return 0;
}
