// A stand-in map server on 127.0.0.1 for the map-link tests, with a clock the tests move by
// hand. It accepts the client's link the way a map server's link list does, answers the
// connect, shortcut, scene and entity requests with scripted replies, sends any message a
// test writes, and decodes every message the client sends with readers of its own, down to
// each bit of CLIENT_INPUT. Everything runs on the test's thread: the server is pumped from the
// link's wait hook while the client blocks, and by the test otherwise.
#pragma once

#include "net/netlink.h"
#include "net/netlinklist.h"
#include "net/packet.h"
#include "net/sock.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "support/netfixtures.h"
#include "system/timing.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace maptest {

// ---- A clock moved by hand; each reading may also step it on, so that waits on the clock
// inside the link layer (a disconnect's answer) end without real time passing.

class TestClock {
public:
    TestClock() {
        nanos() = 1000000000LL * 1000;
        step() = 0;
        static const TimerClock clock = {&TestClock::counter, 1000000000, nullptr, &TestClock::fileTime,
                                         &TestClock::fileTime};
        timerSetClock(&clock);
    }
    ~TestClock() { timerSetClock(nullptr); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    static void advanceMs(int64_t ms) { nanos() += ms * 1000000; }
    static void advanceSeconds(double s) { nanos() += int64_t(s * 1e9); }
    // Every reading moves the clock on this much (0: it stands still between advances).
    static void stepPerReadingMs(int64_t ms) { step() = ms * 1000000; }

private:
    static int64_t& nanos() {
        static int64_t n = 0;
        return n;
    }
    static int64_t& step() {
        static int64_t s = 0;
        return s;
    }
    static int64_t counter() { return nanos() += step(); }
    // 2020-01-01 plus the counter's seconds, as file time.
    static int64_t fileTime() { return 132223104000000000LL + nanos() / 100; }
};

// ---- Readers of what the client sends

inline uint64_t readVarU64(Packet* p) {
    const int bytes = int(pktGetBits(p, 3)) + 1;
    if (bytes >= 5) {
        const uint64_t low = pktGetBits(p, 32);
        const uint64_t high = pktGetBits(p, 8 * (bytes - 4));
        return low | (high << 32);
    }
    return pktGetBits(p, 8 * bytes);
}

struct Change {
    int kind = -1;
    bool shortDelta = false;
    int delta = 0;
    int32_t value = 0;        // keys: pressed; angles; step A; ack id; collision level
    int32_t second = 0;       // step B
    int optional = 255;
    int controlsIgnored = 0;
};

struct Controls {
    bool present = false;   // false: the block is the single 0 bit
    bool hasList = false;
    int width = 0;
    uint16_t firstId = 0;
    std::vector<Change> changes;
    uint8_t keys = 0;
    bool angles = false;
    int pitch = 0, yaw = 0;
};

inline Controls readControls(Packet* p) {
    Controls c;
    c.present = pktGetBits(p, 1) != 0;
    if (!c.present) return c;
    c.hasList = pktGetBits(p, 1) != 0;
    if (c.hasList) {
        c.width = int(pktGetBits(p, 5)) + 1;
        c.firstId = uint16_t(pktGetBits(p, 16));
        bool stepSeen = false;
        int32_t stepA = 0, stepB = 0;
        do {
            Change ch;
            ch.kind = pktGetBits(p, 1) ? 8 : int(pktGetBits(p, 4));
            ch.shortDelta = pktGetBits(p, 1) != 0;
            ch.delta = ch.shortDelta ? 32 + int(pktGetBits(p, 2)) : int(pktGetBits(p, c.width));
            switch (ch.kind) {
                case 0: case 1: case 2: case 3: case 4: case 5: ch.value = int32_t(pktGetBits(p, 1)); break;
                case 6: case 7: ch.value = int32_t(pktGetBits(p, 11)); break;
                case 8:
                    ch.controlsIgnored = int(pktGetBits(p, 1));
                    if (stepSeen) {
                        ch.value = int32_t(uint32_t(stepA) + pktGetBitsPack(p, 8));
                        ch.second = int32_t(uint32_t(stepB) + pktGetBitsPack(p, 8));
                    } else {
                        ch.value = int32_t(pktGetBits(p, 32));
                        ch.second = int32_t(uint32_t(ch.value) - pktGetBitsPack(p, 10));
                        stepSeen = true;
                    }
                    stepA = ch.value;
                    stepB = ch.second;
                    ch.optional = pktGetBits(p, 1) ? int(pktGetBits(p, 8)) : 255;
                    break;
                case 9: ch.value = int32_t(pktGetBits(p, 8)); break;
                case 10: ch.value = int32_t(pktGetBits(p, 2)); break;
                default: ADD_FAILURE() << "change kind " << ch.kind; return c;
            }
            c.changes.push_back(ch);
        } while (pktGetBits(p, 1) && !p->stream.errorFlags);
    }
    for (int i = 0; i < 6; ++i) c.keys |= uint8_t(pktGetBits(p, 1) << i);
    c.angles = pktGetBits(p, 1) != 0;
    if (c.angles) {
        c.pitch = int(pktGetBits(p, 11));
        c.yaw = int(pktGetBits(p, 11));
    }
    return c;
}

struct Sample {
    uint32_t wall = 0, ms = 0;
    float frame = 0, raw = 0;
    uint64_t counter = 0, frequency = 0;
};

inline std::vector<Sample> readSamples(Packet* p) {
    std::vector<Sample> out;
    while (pktGetBits(p, 1) && !p->stream.errorFlags) {
        Sample s;
        const bool first = out.empty();
        const Sample prev = first ? Sample{} : out.back();
        if (first) {
            s.wall = pktGetBits(p, 32);
            s.ms = pktGetBits(p, 32);
        } else {
            s.wall = prev.wall + pktGetBitsPack(p, 1);
            s.ms = prev.ms + pktGetBitsPack(p, 1);
        }
        s.frame = pktGetF32(p);
        s.raw = pktGetBits(p, 1) ? pktGetF32(p) : s.frame;
        if (first) {
            s.counter = readVarU64(p);
            s.frequency = readVarU64(p);
        } else {
            s.counter = prev.counter + readVarU64(p);
            s.frequency = pktGetBits(p, 1) ? prev.frequency + readVarU64(p) : prev.frequency;
        }
        out.push_back(s);
    }
    return out;
}

// A client command of the client input packet, with the fields this server knows.
struct ClientCommand {
    int id = -1;
    std::string text;
    std::vector<uint32_t> values;
};

// The value types of a control-debug row by the index the shortcuts gave it: 'i' packed, 'f'
// a float.
using IndexTypes = std::map<uint32_t, std::string>;

struct InputMessage {
    uint32_t packetId = 0;
    Controls controls;
    bool hasTarget = false;
    uint32_t target = 0;
    std::vector<Sample> samples;
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> values;  // index, then the raw words
    uint32_t inputBits = 0;
    std::vector<ClientCommand> commands;
    bool exact = false;  // every bit read, none left over
};

// The power commands' reference: the build (2-bit width selector), the set and the power.
// The wire widths of the user options, ids 1 to 113 (-1: a float).
inline constexpr int kOptionWidths[113] = {
    -1, -1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 1, 1, 1, 1, 1, 1, 1, -1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 32, 32, 32, 32,
    8, 1, 1, 1, 1, 3, 1, -1, 1, 1, 1, 1, 1, 1, 1, 6, 6, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 16, 32, 1, 1, 1,
    1, 1, 3, -1};

inline void readPowerRef(Packet* p, std::vector<uint32_t>& out) {
    out.push_back(pktGetBitsAuto(p));
    out.push_back(pktGetBitsPack(p, 4));
    out.push_back(pktGetBitsPack(p, 4));
}

// The tray set: the five row words, then per main slot its type and what the type carries
// (macro texts go to text, each after a '|'), then the default power when its bit is set.
inline void readTraySet(Packet* p, ClientCommand& c) {
    for (int i = 0; i < 5; ++i) c.values.push_back(pktGetBits(p, 32));
    for (int i = 0; i < 720 && !p->stream.errorFlags; ++i) {
        const uint32_t type = pktGetBits(p, 5);
        c.values.push_back(type);
        if (type == 1) {
            c.values.push_back(pktGetBits(p, 32));
            c.values.push_back(pktGetBits(p, 32));
        } else if (type == 2) {
            c.values.push_back(pktGetBitsPack(p, 3));
            c.values.push_back(pktGetBitsPack(p, 3));
        } else if (type == 6 || type == 17) {
            for (int s = 0; s < 3; ++s) c.text += std::string("|") + pktGetString(p);
        }
    }
    const uint32_t hasDefault = pktGetBits(p, 1);
    c.values.push_back(hasDefault);
    if (!hasDefault) return;
    c.values.push_back(pktGetBits(p, 32));
    c.values.push_back(pktGetBits(p, 32));
}

inline std::vector<ClientCommand> readClientCommands(Packet* inner, uint32_t bits) {
    std::vector<ClientCommand> out;
    while (bsGetCursorBitPosition(&inner->stream) < bits && !inner->stream.errorFlags) {
        ClientCommand c;
        c.id = int(pktGetBitsPack(inner, 1));
        switch (c.id) {
            case CLIENTINP_SVRCMD: c.text = pktGetString(inner); break;
            case CLIENTINP_LINK_PACKET_ID:
            case CLIENTINP_ACK_FULL_UPDATE: c.values.push_back(pktGetBitsPack(inner, 1)); break;
            case CLIENTINP_KEYBIND:
                c.text = pktGetString(inner);
                c.values.push_back(pktGetBits(inner, 32));
                c.values.push_back(pktGetBits(inner, 32));
                c.values.push_back(pktGetBits(inner, 1));
                if (c.values.back()) c.text += std::string("|") + pktGetString(inner);
                break;
            case CLIENTINP_KEYBIND_RESET:
            case CLIENTINP_RECEIVED_CHARACTER: break;
            case CLIENTINP_THIRD: c.values.push_back(pktGetBits(inner, 1)); break;
            case CLIENTINP_REQUEST_GURNEY_XFER: c.values.push_back(pktGetBits(inner, 1)); break;
            case CLIENTINP_PETCOMMAND:
                for (int i = 0; i < 3; ++i) c.values.push_back(pktGetBits(inner, 32));
                if (c.values[2] == 1)
                    for (int i = 0; i < 3; ++i) c.values.push_back(pktGetBits(inner, 32));
                break;
            case CLIENTINP_PETSAY:
            case CLIENTINP_PETRENAME:
                c.values.push_back(pktGetBits(inner, 32));
                c.text = pktGetString(inner);
                break;
            case CLIENTINP_UPDATE_COMBAT_STATS:
                for (int i = 0; i < 10; ++i) {
                    c.values.push_back(pktGetBits(inner, 1) ? pktGetBitsPack(inner, 8) : 0);
                    c.values.push_back(pktGetBits(inner, 1) ? pktGetBits(inner, 4) : 0);
                }
                break;
            case CLIENTINP_RECEIVE_TRAYS: readTraySet(inner, c); break;
            case CLIENTINP_TRAY_MODE: c.values.push_back(pktGetBits(inner, 2)); break;
            case CLIENTINP_KEYPROFILE: c.text = pktGetString(inner); break;
            case CLIENTINP_OPTIONS:
                // The 113 user options in id order: a float row's bits, else the row's width.
                for (int width : kOptionWidths) c.values.push_back(pktGetBits(inner, width < 0 ? 32 : width));
                break;
            case CLIENTINP_ACTIVATE_POWER:
            case CLIENTINP_ACTIVATE_POWER_AT_LOCATION:
                readPowerRef(inner, c.values);
                c.values.push_back(pktGetBitsPack(inner, 16));
                c.values.push_back(pktGetBitsPack(inner, 32));
                // The eye height, the location and the camera as float bits.
                if (c.id == CLIENTINP_ACTIVATE_POWER_AT_LOCATION)
                    for (int i = 0; i < 7; ++i) c.values.push_back(pktGetBits(inner, 32));
                break;
            case CLIENTINP_SET_DEFAULT_POWER: readPowerRef(inner, c.values); break;
            case CLIENTINP_CLEAR_DEFAULT_POWER:
            case CLIENTINP_CANCEL_QUEUED_POWER:
            case CLIENTINP_CANCEL_WINDUP_POWER: break;
            case CLIENTINP_STANCE:
                c.values.push_back(pktGetBits(inner, 1));
                if (c.values.back()) readPowerRef(inner, c.values);
                break;
            case CLIENTINP_ACTIVATE_INSPIRATION:  // column, row
                for (int i = 0; i < 2; ++i) c.values.push_back(pktGetBitsPack(inner, 3));
                break;
            case CLIENTINP_MOVE_INSPIRATION:  // from column and row, to column and row (-1, -1 deletes)
                for (int i = 0; i < 4; ++i) c.values.push_back(pktGetBitsPack(inner, 3));
                break;
            case CLIENTINP_GIFTSEND: {
                // Receiver, type, then two indexes for a power or inspiration, else one.
                c.values.push_back(pktGetBitsPack(inner, 1));
                const uint32_t type = pktGetBitsPack(inner, 1);
                c.values.push_back(type);
                c.values.push_back(pktGetBitsPack(inner, 1));
                if (type == 1 || type == 2) c.values.push_back(pktGetBitsPack(inner, 1));
                break;
            }
            case CLIENTINP_POP_HELP_N:
                c.values.push_back(pktGetBitsPack(inner, 30));
                c.values.push_back(pktGetBitsPack(inner, 2));
                break;
            case CLIENTINP_POP_HELP_LATEST:
                for (int i = 0; i < 5; ++i) c.values.push_back(pktGetBitsPack(inner, 32));
                break;
            case CLIENTINP_WINDOW: {
                // The at-default bit, then the id alone or the id and the window's record.
                const uint32_t atDefault = pktGetBits(inner, 1);
                c.values.push_back(atDefault);
                c.values.push_back(pktGetBitsPack(inner, 1));
                if (atDefault) break;
                for (int i = 0; i < 6; ++i) c.values.push_back(pktGetBitsPack(inner, 1));
                c.values.push_back(pktGetBits(inner, 1));
                const uint32_t hasSize = pktGetBits(inner, 1);
                c.values.push_back(hasSize);
                if (hasSize) {
                    c.values.push_back(pktGetBitsPack(inner, 1));
                    c.values.push_back(pktGetBitsPack(inner, 1));
                }
                const float scale = pktGetOptionalF32(inner);
                uint32_t scaleBits = 0;
                std::memcpy(&scaleBits, &scale, sizeof scaleBits);
                c.values.push_back(scaleBits);
                break;
            }
            case CLIENTINP_SEND_CHAT_SETTINGS:
                // The chat settings record: four values, the five windows, the 20 tabs (their
                // names in text) and the 15 channels.
                for (int i = 0; i < 4; ++i) c.values.push_back(pktGetBitsPack(inner, 1));
                for (int w = 0; w < 5; ++w) {
                    for (int i = 0; i < 3; ++i) c.values.push_back(pktGetBitsPack(inner, 1));
                    pktGetF32(inner);
                }
                for (int t = 0; t < 20 && !inner->stream.errorFlags; ++t) {
                    c.text += std::string(pktGetString(inner)) + "|";
                    uint8_t mask[8];
                    pktGetBitsArray(inner, 64, mask);
                    for (int i = 0; i < 4; ++i) c.values.push_back(pktGetBitsPack(inner, 1));
                }
                for (int ch = 0; ch < 15 && !inner->stream.errorFlags; ++ch) {
                    pktGetString(inner);
                    c.values.push_back(pktGetBitsPack(inner, 1));
                    c.values.push_back(pktGetBits(inner, 32));
                    c.values.push_back(pktGetBits(inner, 32));
                }
                break;
            case CLIENTINP_SEND_SELECTED_CHAT_TABS:
                // The selected tab of both panes of the five chat windows, the current window
                // and whether its bottom pane holds the current tab.
                for (int i = 0; i < 11; ++i) c.values.push_back(pktGetBitsPack(inner, 1));
                c.values.push_back(pktGetBits(inner, 1));
                break;
            case CLIENTINP_REQUEST_WAYPOINT:
                for (int i = 0; i < 3; ++i) c.values.push_back(pktGetBits(inner, 32));  // the position's bits
                c.values.push_back(pktGetBitsPack(inner, 1));
                break;
            case CLIENTINP_AUCTION_REQ_INVUPDATE:
            case CLIENTINP_REQUEST_EVENT_LIST:
            case CLIENTINP_REMOVE_FROM_QUEUE: break;
            case CLIENTINP_GET_WYVREL_AUTH_KEY:  // the request id; the account and the challenge
                c.values.push_back(pktGetBitsAuto(inner));
                c.text = pktGetString(inner);
                c.text += std::string("|") + pktGetString(inner);
                break;
            case CLIENTINP_QUEUE_FOR_EVENTS: {
                c.values.push_back(pktGetBits(inner, 1));
                c.values.push_back(pktGetBits(inner, 1));
                const uint32_t count = pktGetBitsAuto(inner);
                for (uint32_t i = 0; i < count && !inner->stream.errorFlags; ++i) c.values.push_back(pktGetBitsAuto(inner));
                break;
            }
            case CLIENTINP_EVENT_READY_ACK: c.values.push_back(pktGetBits(inner, 32)); break;
            case CLIENTINP_EVENT_RESPONSE:
                c.values.push_back(pktGetBits(inner, 1));
                c.values.push_back(pktGetBits(inner, 32));
                break;
            case CLIENTINP_REQUEST_REJOIN_INSTANCE: c.values.push_back(pktGetBits(inner, 1)); break;
            case CLIENTINP_VISITED_MAP_CELL: c.values.push_back(pktGetBitsPack(inner, 8)); break;
            case CLIENTINP_SET_CHAT_CHANNEL:  // the chat type, the user channel's slot
                c.values.push_back(pktGetBitsPack(inner, 1));
                c.values.push_back(pktGetBitsPack(inner, 1));
                break;
            case CLIENTINP_REQUEST_PLAYER_INFO:  // the entity, the tab
                c.values.push_back(pktGetBitsPack(inner, 12));
                c.values.push_back(pktGetBitsPack(inner, 3));
                break;
            case CLIENTINP_ENTER_DOOR:  // whether no position came, the position's bits, the name
                c.values.push_back(pktGetBits(inner, 1));
                if (!c.values.back())
                    for (int i = 0; i < 3; ++i) c.values.push_back(pktGetBits(inner, 32));
                c.text = pktGetString(inner);
                break;
            case CLIENTINP_BASESTORE_ADJ_SALVAGE_FROM_INV:  // the bin, negative, the magnitude, the name
            case CLIENTINP_BASESTORAGE_ADJ_INSPIRATION_FROM_INV:  // ... the column, the row
            case CLIENTINP_BASESTORAGE_ADJ_ENHANCEMENT_FROM_INV: {  // ... the slot, level, combines
                c.values.push_back(pktGetBitsAuto(inner));
                const uint32_t negative = pktGetBitsPack(inner, 2);
                c.values.push_back(negative);
                c.values.push_back(pktGetBitsAuto(inner));
                const int more = c.id == CLIENTINP_BASESTORE_ADJ_SALVAGE_FROM_INV ? 0
                                 : c.id == CLIENTINP_BASESTORAGE_ADJ_INSPIRATION_FROM_INV ? 2 : 3;
                for (int i = 0; i < more; ++i) c.values.push_back(pktGetBitsAuto(inner));
                if (c.id == CLIENTINP_BASESTORE_ADJ_SALVAGE_FROM_INV || negative) c.text = pktGetString(inner);
                break;
            }
            default: ADD_FAILURE() << "client command " << c.id << " unknown to the test server"; return out;
        }
        out.push_back(c);
    }
    return out;
}

// The message after its id.
inline InputMessage readInput(Packet* p, const IndexTypes& types) {
    InputMessage m;
    m.packetId = p->id;
    m.controls = readControls(p);
    m.hasTarget = pktGetBits(p, 1) != 0;
    m.target = pktGetBitsPack(p, 14);
    m.samples = readSamples(p);
    for (uint32_t index = pktGetBitsPack(p, 1); index && !p->stream.errorFlags; index = pktGetBitsPack(p, 1)) {
        auto it = types.find(index);
        if (it == types.end()) {
            ADD_FAILURE() << "value of unknown index " << index;
            return m;
        }
        std::vector<uint32_t> words;
        for (char t : it->second) words.push_back(t == 'f' ? pktGetBits(p, 32) : pktGetBitsPack(p, 1));
        m.values.emplace_back(index, words);
    }
    m.inputBits = pktGetBitsPack(p, 1);
    const uint32_t aligned = (bsGetCursorBitPosition(&p->stream) + 7) & ~7u;
    std::vector<uint8_t> bytes((m.inputBits + 7) / 8 + 1);
    pktGetBitsArray(p, int(m.inputBits), bytes.data());
    m.exact = !p->stream.errorFlags && p->stream.bitLength == aligned + m.inputBits;
    Packet* inner = pktCreate(__FILE__, __LINE__);
    while (inner->stream.capacity < bytes.size()) pktGrowBuffer(&inner->stream);
    std::memcpy(inner->stream.data, bytes.data(), bytes.size());
    inner->stream.bitLength = m.inputBits;
    inner->stream.size = uint32_t(bytes.size());
    inner->flags = 0;
    bsChangeMode(&inner->stream, kBsModeRead);
    m.commands = readClientCommands(inner, m.inputBits);
    m.exact = m.exact && !inner->stream.errorFlags;
    pktFree(inner);
    return m;
}

// ---- The server

struct Received {
    int command;
    uint32_t packetId;
    std::vector<uint32_t> values;
    std::string text;
    std::vector<uint8_t> bytes;
    uint32_t rawBlockBit = 0;  // bits from the first field after the id to the raw block
};

class MapServer {
public:
    MapServer() {
        packetStartup(0);
        server = netLinkAlloc();
        listener_ = vtrtest::bindLoopback(false, &address_);
        current() = this;
        commSetWaitHook(&MapServer::pumpCurrent);
    }
    ~MapServer() {
        commSetWaitHook(nullptr);
        current() = nullptr;
        if (server->type == kNetLinkTypeUdp) server->socket = 0;  // the listener's, closed below
        netLinkFree(server);
        osSocketClose(listener_);
    }
    MapServer(const MapServer&) = delete;
    MapServer& operator=(const MapServer&) = delete;

    int port() const { return netPortOf(&address_); }

    // Everything the client has sent so far is handled; answers how many messages came.
    int pump() {
        acceptIfNeeded();
        if (server->type == kNetLinkTypeNone) return 0;
        const size_t before = received.size();
        // Loopback datagrams are waiting as soon as the client's send returned.
        for (int round = 0; round < 2 && server->type != kNetLinkTypeNone; ++round)
            lnkReceiveAndDispatch(server, 0, 0, &MapServer::handle);
        // Acknowledged at once, so that nothing of the client's waits for an answer.
        if (server->type != kNetLinkTypeNone) netLinkSendAckPacket(server);
        return int(received.size() - before);
    }

    // Sends a message: the writer adds the fields after the id.
    void send(int command, const std::function<void(Packet*)>& write = {}) {
        Packet* p = pktCreateEx(server, command);
        if (write) write(p);
        pktSend(&p, server);
        lnkFlush(server);
    }

    // The messages of one kind, in order.
    std::vector<Received> of(int command) const {
        std::vector<Received> out;
        for (const Received& r : received)
            if (r.command == command) out.push_back(r);
        return out;
    }

    // The client runs in a process of its own: its link is found by its first datagram.
    bool otherProcess = false;

    // Replies.
    bool answerConnect = true;
    bool connectOk = true;
    std::string refusal = "Veraviri may not enter this zone";
    float timeOffset = 12.5f;
    bool answerShortcuts = true;
    std::vector<std::pair<uint32_t, std::string>> shortcuts;
    std::vector<std::string> serverNames = {"roreduzaro_wave"};
    bool answerScene = true;
    std::function<void(Packet*)> sceneBody;  // SERVER_GROUPS after its id; none: empty
    bool answerEntities = true;
    uint32_t fullUpdateId = 4242;
    // The full update's body after its id (an entity update the real reader takes, say); none:
    // the single 0 of the tests' stand-in reader, then no commands.
    std::function<void(Packet*)> fullUpdateBody;
    // Reads the new character a connect carries (the rest of that message).
    std::function<void(Packet*)> newCharacterReader;
    // Runs after a reply is sent (a test can add a message behind it).
    std::function<void(int command)> afterReply;
    // The body of SERVER_UPDATE that answers a quit request (not an abort): the own player's
    // logout countdown, as a map server starts it; none: the quit goes unanswered.
    std::function<void(Packet*)> logoutBody;

    IndexTypes types;
    std::vector<Received> received;
    std::vector<InputMessage> inputs;
    NetLink* server = nullptr;

private:
    static MapServer*& current() {
        static MapServer* s = nullptr;
        return s;
    }
    static void pumpCurrent() {
        if (current()) current()->pump();
    }

    // The port the client sends from: this process's own map link, or, for a client of another
    // process, the sender of the first datagram waiting (0: none yet).
    int clientPort() {
        if (otherProcess) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            char byte;
            const ssize_t n = ::recvfrom(listener_, &byte, 1, MSG_PEEK | MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&from), &length);
            return n >= 0 ? ntohs(from.sin_port) : 0;
        }
        NetLink* client = commMapLink();
        SocketAddress local{};
        if (client->socket <= 0 || !osSocketLocalAddress(client->socket, &local)) return 0;
        return netPortOf(&local);
    }

    void acceptIfNeeded() {
        // A client that connects again (a new link, or a new start of it) sends from a port of
        // its own: the old link makes way. What a closed link's end still sends is dropped.
        if (server->type == kNetLinkTypeUdp) {
            int port = clientPort();
            for (char byte; port && port == netPortOf(&server->address) && (server->flags & kLinkFlagDisconnected);
                 port = clientPort())
                if (::recv(listener_, &byte, 1, MSG_DONTWAIT) < 0) return;
            if (!port || port == netPortOf(&server->address)) return;
            server->socket = 0;  // the listener's
            netLinkClear(server);
        }
        if (server->type != kNetLinkTypeNone) return;
        const int port = clientPort();
        if (!port) return;
        sockSetNonBlocking(listener_);
        server->socket = listener_;
        sockAddrInit(&server->address, kIpLoopback, port);
        server->type = kNetLinkTypeUdp;
        server->flags |= kLinkFlagRetransmit;
        server->ioMode = kNetLinkIoSynchronous;
        netLinkInitQueues(server);
        server->flags &= ~kLinkFlagDisconnected;
        if (otherProcess) {
            // Owned, as an accepting server's links are: the client's disconnect marks it closed.
            static NetLinkList owner{};
            server->owner = &owner;
        }
    }

    void reply(int command, const std::function<void(Packet*)>& write) {
        send(command, write);
        if (afterReply) afterReply(command);
    }

    static int handle(Packet* p, int command, NetLink*) {
        MapServer& s = *current();
        Received r{command, p->id, {}, {}, {}};
        switch (command) {
            case CLIENT_CONNECT:
                r.values.push_back(pktGetBitsPack(p, 1));  // cookie
                r.values.push_back(pktGetBits(p, 1));      // development data
                r.values.push_back(pktGetBits(p, 1));      // new character
                if (r.values.back() && s.newCharacterReader) s.newCharacterReader(p);
                if (s.answerConnect)
                    s.reply(SERVER_CONNECT_MSG, [&](Packet* out) {
                        pktSendBitsPack(out, 1, s.connectOk ? 1 : 0);
                        if (s.connectOk) pktSendF32(out, s.timeOffset);
                        else pktSendString(out, s.refusal.c_str());
                    });
                break;
            case CLIENT_REQ_SHORTCUTS:
                if (s.answerShortcuts)
                    s.reply(SERVER_CMDSHORTCUTS, [&](Packet* out) {
                        for (const auto& e : s.shortcuts) {
                            pktSendBitsPack(out, 1, e.first);
                            pktSendString(out, e.second.c_str());
                        }
                        pktSendBitsPack(out, 1, 0x80000000u);
                        pktSendBitsPack(out, 1, uint32_t(s.serverNames.size()));
                        for (const std::string& n : s.serverNames) pktSendString(out, n.c_str());
                    });
                break;
            case CLIENT_REQ_SCENE:
                r.values.push_back(pktGetBits(p, 1));
                if (s.answerScene) s.reply(SERVER_GROUPS, s.sceneBody);
                break;
            case CLIENT_REQ_ALLENTS:
                if (s.answerEntities)
                    s.reply(SERVER_ALLENTS, [&](Packet* out) {
                        pktSendBitsPack(out, 1, s.fullUpdateId);
                        if (s.fullUpdateBody) s.fullUpdateBody(out);
                        else pktSendBitsPack(out, 1, 0);
                    });
                break;
            case CLIENT_READY: {
                const uint32_t start = bsGetCursorBitPosition(&p->stream);
                r.values.push_back(pktGetBitsPack(p, 1));  // cookie
                r.values.push_back(pktGetBitsPack(p, 1));  // console flag
                // The digest's 128 raw bits lie wherever the cursor is, one bit at a time.
                r.rawBlockBit = bsGetCursorBitPosition(&p->stream) - start;
                r.bytes.assign(16, 0);
                for (int bit = 0; bit < 128; ++bit) r.bytes[size_t(bit / 8)] |= uint8_t(pktGetBits(p, 1) << (bit % 8));
                r.values.push_back(pktGetBitsAuto(p));  // entry value
                break;
            }
            case CLIENT_QUIT:
                r.values.push_back(pktGetBitsPack(p, 1));
                r.values.push_back(pktGetBitsPack(p, 2));
                if (!r.values[0] && s.logoutBody) s.reply(SERVER_UPDATE, s.logoutBody);
                break;
            case CLIENT_NOTICE: r.values.push_back(pktGetBitsAuto(p)); break;
            case CLIENT_ERROR_REPORT: r.text = pktGetString(p); break;
            case CLIENT_INPUT: s.inputs.push_back(readInput(p, s.types)); break;
            default: break;
        }
        if (p->stream.errorFlags) ADD_FAILURE() << "message " << command << " cut short";
        s.received.push_back(r);
        return 1;
    }

    SocketHandle listener_;
    SocketAddress address_{};
};

}  // namespace maptest
