// SERVER_GROUPS as the map server writes it, for the tests that go through the world's receive.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "net/packet.h"
#include "net/pktfield.h"
#include "support/world/worldkit.h"

namespace vtrtest {

inline constexpr uint32_t kGroupsEndCode = 0xffffffffu;   // the packed all-ones value

// Writes the messages as the map server does.
struct GroupsWriter {
    Packet* p = pktCreate(__FILE__, __LINE__);
    ~GroupsWriter() { pktFree(p); }
    GroupsWriter& bits(int n, uint32_t v) { pktSendBits(p, n, v); return *this; }
    GroupsWriter& pack(int w, uint32_t v) { pktSendBitsPack(p, w, v); return *this; }
    GroupsWriter& text(const char* s) { pktSendString(p, s); return *this; }
    GroupsWriter& f32(float x) { pktSendF32(p, x); return *this; }
    GroupsWriter& optF32(float x) { pktSendOptionalF32(p, x); return *this; }
    GroupsWriter& mat(float x, float y, float z) {
        Mat4 m;
        vtrtest::kitMat(m, x, y, z);
        pktSendMat4(p, m);
        return *this;
    }
    // A def block: name, version, children (name at x offset), no lod, extras or details, no
    // swaps, no model, the hidden bit.
    GroupsWriter& def(const char* name, int version, std::vector<std::pair<const char*, float>> children, bool hidden = false) {
        bits(1, 1).text(name).bits(32, uint32_t(version)).pack(1, uint32_t(children.size()));
        for (auto& [child, x] : children) text(child).mat(x, 0, 0);
        bits(1, 0).bits(1, 0).optF32(0).optF32(0).bits(1, 0).pack(1, 0).bits(1, 0).bits(1, hidden);
        return *this;
    }
    // A def block whose details carry a trigger volume of the given size.
    GroupsWriter& volumeDef(const char* name, float size) {
        bits(1, 1).text(name).bits(32, 1).pack(1, 0).bits(1, 0).bits(1, 0).optF32(0).optF32(0);
        bits(1, 1).text("").bits(1, 0).bits(1, 0).bits(1, 0);   // type, ungroupable, omni, ambient
        bits(1, 0).bits(1, 0).bits(1, 0);                       // cube map, sound, fog
        bits(1, 1).f32(size).f32(size).f32(size);               // volume
        bits(1, 0).bits(1, 0).pack(1, 0).bits(1, 0).pack(1, 0); // beacon, tint, textures, alpha, properties
        pack(1, 0).bits(1, 0).bits(1, 0);                       // swaps, model, hidden
        return *this;
    }
    GroupsWriter& header(int updateSerial, bool full) { return pack(1, uint32_t(updateSerial)).pack(1, 0).bits(1, full); }
    GroupsWriter& fileBlock(const char* name) { return bits(1, 1).text(name).bits(32, 0).bits(1, 0); }
    GroupsWriter& ref(uint32_t r, const char* name, float x = 0) {
        pack(1, r).text(name);
        if (*name) mat(x, 0, 0);
        return *this;
    }
    GroupsWriter& endRefs() { return pack(1, kGroupsEndCode).pack(1, 5).pack(1, 6).bits(32, 7).bits(32, 8); }
};

// A full SERVER_GROUPS header up to the file count (fields 1..13).
inline void groupsFullHeader(GroupsWriter& w, const char* mapName, uint32_t files) {
    w.header(1, true).bits(2, 1).pack(1, 3).pack(1, 0).pack(1, 7);
    pktSendBitsAuto(w.p, 9);
    w.pack(3, 2);
    w.bits(1, 1);
    pktSendBitsAuto(w.p, 1);
    w.text("Roreduzaro_screen");
    w.text("Loadscreen_Veraviri").text(mapName).bits(1, 1).pack(1, files);
}

}  // namespace vtrtest
