// Fuzzes the remote-call receiver over arbitrary packet bytes: the first byte chooses whether a
// route step is added (bit 0) and the access level the link is granted (the rest), the other
// bytes are the packet: route header, item name, arguments.
#include "textparser/meta.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzzutil.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "system/error.h"

namespace {

struct Vars {
    int32_t i, god;
    float f;
    char* text;
} v;

void takeArgs(MetaArg a0, MetaArg a1, MetaArg a2, MetaArg a3) {
    (void)a0, (void)a3;
    // Both texts stay readable while the call runs, and the route never exceeds its room.
    fuzz::check(a1.s && a2.s && std::strlen(a1.s) < (1u << 20) && std::strlen(a2.s) < (1u << 20));
    const MetaCallContext* c = metaContextCurrent();
    fuzz::check(c->kind == kMetaCallerRemote && c->numSteps >= 0 && c->numSteps <= kMetaMaxRouteSteps);
    metaCallerPrintf("%s %s", a1.s, a2.s);
}
void readRaw(Packet* packet) { (void)pktGetString(packet); }
void discard(const MetaCallContext*, const char*) {}

const MetaParam kParams[] = {
    {kMetaTypeInt, "n"}, {kMetaTypeString, "a"}, {kMetaTypeString, "b"}, {kMetaTypeFloat, "x"}};
const MetaDescriptor kItems[] = {
    {"i", kMetaTypeInt, nullptr, 0, 0, nullptr, 0, &v.i},
    {"god", kMetaTypeInt, nullptr, 0, 9, nullptr, 0, &v.god},
    {"f", kMetaTypeFloat, nullptr, 0, 0, nullptr, 0, &v.f},
    {"text", kMetaTypeString, nullptr, 0, 0, nullptr, 0, &v.text},
    {"call", kMetaTypeFunction, kParams, 4, 0, nullptr, 4, nullptr, takeArgs},
    {"raw", kMetaTypeFunction, nullptr, 0, 0, nullptr, 0, nullptr, nullptr, readRaw},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();  // the route-overflow warnings
        metaSetPrintCallback(discard);
        metaSetQuiet(true);
        for (const MetaDescriptor& d : kItems) metaRegister(kMetaRemoteCall, &d, d.name);
        return true;
    }();
    (void)ready;
    if (!size) return 0;
    Packet* pak = pktCreate(__FILE__, __LINE__);
    const uint32_t bytes = uint32_t(size - 1);
    while (pak->stream.capacity < bytes) pktGrowBuffer(&pak->stream);
    if (bytes) std::memcpy(pak->stream.data, data + 1, bytes);
    pak->stream.bitLength = bytes * 8;
    pak->stream.size = bytes;
    bsChangeMode(&pak->stream, kBsModeRead);
    metaReceiveRemoteCall(nullptr, pak, data[0] & 1, (data[0] >> 1) % 12);
    fuzz::check(metaContextCurrent()->kind == 0);
    fuzz::check(!v.text || std::strlen(v.text) < (1u << 20));
    pktFree(pak);
    return 0;
}
