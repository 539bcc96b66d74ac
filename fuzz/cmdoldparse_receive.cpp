// Fuzzes the reader of command values that the map server sets by index, over arbitrary packet
// bytes: the first byte sets the receiver's access level, the rest is the packet.
#include "textparser/cmdoldparse.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzzutil.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "system/error.h"

namespace {

struct Vars {
    int i;
    uint32_t u;
    float f, angle, vec[3], mat[4][3];
    char text[16];
} v;

Cmd table[] = {
    {0, "int", 1, {{CMDTYPE_INT, &v.i}, {CMDTYPE_UINT, &v.u}}, 0, "int"},
    {0, "float", 2, {{CMDTYPE_FLOAT, &v.f}, {CMDTYPE_ANGLE, &v.angle}}, 0, "float"},
    {9, "vec", 3, {{CMDTYPE_VEC3, v.vec}, {CMDTYPE_MAT4, v.mat}}, 0, "vec"},
    {0, "text", 4, {{CMDTYPE_STRING, v.text, 16}, {CMDTYPE_SENTENCE, nullptr, 8}}, 0, "text"},
    {0, nullptr},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CmdList list = [] {
        errorSetCallback(fuzz::quiet);
        cmdOldInitTable(table);
        CmdList l{};
        l.entries[0].table = table;
        cmdSetServerValueList(&l);
        // Index 5 names a row this client lacks; 6 is left empty.
        const char* names[] = {"int", "FLOAT", "v_e_c", "text", "missing"};
        for (int i = 0; i < 5; ++i) cmdServerIndexSet(i + 1, names[i]);
        cmdServerIndexSet(7, "int");
        return l;
    }();
    (void)list;
    if (!size) return 0;
    Packet* pak = pktCreate(__FILE__, __LINE__);
    const uint32_t bytes = uint32_t(size - 1);
    while (pak->stream.capacity < bytes) pktGrowBuffer(&pak->stream);
    if (bytes) std::memcpy(pak->stream.data, data + 1, bytes);
    pak->stream.bitLength = bytes * 8;
    pak->stream.size = bytes;
    bsChangeMode(&pak->stream, kBsModeRead);
    CmdContext c{};
    c.accessLevel = data[0] % 12;
    for (int rows = 0; cmdReceiveValues(pak, &c); ++rows) fuzz::check(rows < 1 << 20);
    fuzz::check(std::memchr(v.text, 0, sizeof v.text) != nullptr);
    pktFree(pak);
    return 0;
}
