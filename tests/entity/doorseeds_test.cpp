// The seed corpus of the door-command fuzz program, written with the same field forms the door
// tests write: every seed's body is read whole by its handler. With VTR_ENT_SEED_DIR set the
// seeds are also written to its "door_commands" folder.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "entfixture.h"
#include "entity/dooranim.h"
#include "entity/entplayer.h"
#include "entity/entpowercmd.h"

using namespace enttest;

namespace {

struct Seed {
    std::string name;
    uint8_t selector;  // bits 0-1 the command, bit 2 a controlled player
    std::vector<std::pair<int, uint32_t>> fields;  // width (0: a string index), value
    std::vector<std::string> strings;
};

uint32_t f32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

std::vector<Seed> seeds() {
    auto anim = [](float ax, float az, float bx, float bz, bool named, uint32_t state) {
        std::vector<std::pair<int, uint32_t>> f = {{32, f32(ax)}, {32, f32(0)}, {32, f32(az)}, {32, f32(bx)},
                                                   {32, f32(0)},  {32, f32(bz)}, {32, f32(2.5f)}, {1, named}};
        if (named) f.push_back({0, 0});
        f.push_back({32, state});
        return f;
    };
    return {
        {"kick_timer", 4, {{32, 500000}}, {}},
        {"dooranim_walk", 5, anim(0, 6, 0.3f, 9, false, 2), {}},
        {"dooranim_named", 5, anim(1, 4, 5, 8, true, 2), {"OPEN_DOOR"}},
        {"dooranim_no_player", 1, anim(0, 1, 0, 1, false, 7), {}},
        {"doorexit_wait", 6, {{1, 1}}, {}},
        {"doorexit_plain", 2, {{1, 0}}, {}},
        {"stance_set", 7, {{1, 1}, {-2, 0}, {-4, 1}, {-4, 2}}, {}},
        {"stance_none", 7, {{1, 0}}, {}},
    };
}

// Widths below 0 are packed with that start width; -2 is the auto form.
void writeBody(Packet* p, const Seed& s) {
    size_t next = 0;
    for (const auto& [width, value] : s.fields) {
        if (width == 0) pktSendString(p, s.strings[next++].c_str());
        else if (width == -2) pktSendBitsAuto(p, value);
        else if (width < 0) pktSendBitsPack(p, -width, value);
        else pktSendBits(p, width, value);
    }
}

using DoorSeeds = EntTest;

TEST_F(DoorSeeds, EverySeedIsReadWhole) {
    const char* dir = std::getenv("VTR_ENT_SEED_DIR");
    for (const Seed& s : seeds()) {
        entResetForTests();
        dooranimResetForTests();
        if (s.selector & 4) {
            Entity* e = entCreate();
            entTypes[e->slot].kind = kEntKindPlayer;
            entInitPlayerVars(kEntKindPlayer, e);
            Doubles::setControlled(e);
        }
        Packet* p = receivedFrom(30, [&](Packet* w) { writeBody(w, s); });
        switch (s.selector & 3) {
        case 0: receiveMissionKicktimer(p); break;
        case 1: receiveDooranim(p); break;
        case 2: receiveDoorexit(p); break;
        default: receiveSetStance(p); break;
        }
        EXPECT_EQ(p->stream.errorFlags, 0u) << s.name;
        EXPECT_EQ(bsGetCursorBitPosition(&p->stream), p->stream.bitLength) << s.name;
        if ((s.selector & 7) == 5) {
            EXPECT_NE(dooranim_Current(), nullptr) << s.name;
        }
        if (dir) {
            std::ofstream out(std::string(dir) + "/door_commands/" + s.name, std::ios::binary);
            out.put(char(s.selector));
            out.write(reinterpret_cast<const char*>(p->stream.data), std::streamsize((p->stream.bitLength + 7) / 8));
        }
        pktFree(p);
        Doubles::setControlled(nullptr);
    }
    dooranimResetForTests();
}

}  // namespace
