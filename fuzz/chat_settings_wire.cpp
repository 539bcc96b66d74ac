// Fuzzes the chat settings receive: a record read from any bytes either is refused (a short or
// broken packet) or writes back bits that read as the same record.
#include <cstdint>
#include <cstring>

#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/packet.h"
#include "social/chatsettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (packetStartup(0), true);
    (void)started;
    Packet* in = fuzz::packetOver(data, size);
    ChatSettings r{};
    int type = 0;
    bool help = false;
    const bool read = chatSettingsRead(in, true, &r, &type, &help);
    pktFree(in);
    if (!read) return 0;
    for (const ChatTabSettings& t : r.tabs) fuzz::check(std::strlen(t.name) <= size_t(kChatSettingsTabName));
    for (const ChatChannelSettings& c : r.channels) fuzz::check(std::strlen(c.name) <= size_t(kChatSettingsChannelName));
    Packet* out = pktCreate(__FILE__, __LINE__);
    pktSendBits(out, 1, help ? 1 : 0);
    chatSettingsWrite(out, r, type);
    Packet* back = fuzz::packetOver(out->stream.data, (out->stream.bitLength + 7) / 8);
    back->stream.bitLength = out->stream.bitLength;
    ChatSettings again{};
    int type2 = 0;
    bool help2 = false;
    fuzz::check(chatSettingsRead(back, true, &again, &type2, &help2));
    fuzz::check(type2 == type && help2 == help);
    fuzz::check(std::memcmp(&again, &r, sizeof r) == 0);
    pktFree(out);
    pktFree(back);
    return 0;
}
