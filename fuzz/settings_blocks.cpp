// Fuzzes the settings blocks of the player's full update: the first byte picks the reader
// (options, dividers, key profile, titles, description, tray mode), the rest is the block.
#include "app/keybind.h"
#include "fuzzutil.h"
#include "gamecmdfuzz.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "protocol/playersettings.h"
#include "system/error.h"
#include "system/log.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

// These stay in place from one input to the next, so a block is read over whatever earlier blocks
// left behind.
KeyBindStore g_store;
PlayerTitles g_titles;
PlayerDescription g_desc;
int g_trayMode = 0;

// The wrappers bind each reader to its global target, giving all six table entries the same
// signature.
void readKeyProfile(Packet* p) { receiveKeyProfile(p, &g_store); }
void readTitles(Packet* p) { receiveTitles(p, &g_titles); }
void readDesc(Packet* p) { receivePlayerDesc(p, &g_desc); }
void readTrayMode(Packet* p) { receiveTrayMode(p, &g_trayMode); }

using Reader = void (*)(Packet*);
// The order decides which first byte reaches which reader, so reordering changes what saved inputs
// exercise.
constexpr Reader kReaders[] = {&receiveOptions, &receiveDividers, &readKeyProfile,
                               &readTitles,     &readDesc,        &readTrayMode};

void setUp() {
    errorSetCallback(fuzz::quiet);
    logSetCallback([](int, const char*) {});
    fuzz::quietConsole();
    packetStartup(0);
    fuzz::installGameCmdStandIns();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The comma expression makes the static's initializer run the setup once, on the first input.
    static const bool ready = (setUp(), true);
    (void)ready;
    if (size < 1) return 0;
    Packet* packet = pktCreate(__FILE__, __LINE__);
    const uint32_t bytes = uint32_t(size - 1);
    while (packet->stream.capacity < bytes) pktGrowBuffer(&packet->stream);
    // A one-byte input leaves an empty block, which still goes to its reader with a bit length of
    // 0.
    if (bytes) std::memcpy(packet->stream.data, data + 1, bytes);
    packet->stream.bitLength = bytes * 8;
    packet->stream.size = bytes;
    packet->flags = 0;
    bsChangeMode(&packet->stream, kBsModeRead);
    // With six readers, a first byte of 8 gives 8 % 6 = 2, the key profile.
    kReaders[data[0] % std::size(kReaders)](packet);
    pktFree(packet);
    // Every target is checked whichever reader ran.
    fuzz::check(g_store.count >= 0 && g_store.count <= kKeyBindStoredMax);
    // Searching only the array's own size proves a terminator exists without running past its end.
    fuzz::check(std::memchr(g_store.profileName, 0, sizeof g_store.profileName) != nullptr);
    for (const StoredKeyBind& b : g_store.binds) fuzz::check(b.key >= 0 && b.key <= 0xFF);
    fuzz::check(std::memchr(g_titles.longTitle, 0, sizeof g_titles.longTitle) != nullptr);
    fuzz::check(std::memchr(g_desc.text, 0, sizeof g_desc.text) != nullptr);
    fuzz::check(g_trayMode >= 0 && g_trayMode <= 7);
    return 0;
}
