// Fuzzes the transaction command's two readers: its escaped text, and its network form (four
// auto integers and a string) from the packet's bits. A command that reads is written again
// and read back to the same fields.
//
// The first byte picks the reader (bit 0: the packet, else the text); the rest is the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "bases/xact.h"
#include "core/estring.h"
#include "fuzzutil.h"
#include "net/packet.h"

namespace {

Packet* readable(const uint8_t* data, size_t size) {
    Packet* p = pktCreate(__FILE__, __LINE__);
    while (p->stream.capacity < size) pktGrowBuffer(&p->stream);
    if (size) std::memcpy(p->stream.data, data, size);
    p->stream.bitLength = uint32_t(size * 8);
    p->stream.size = uint32_t(size);
    bsChangeMode(&p->stream, kBsModeRead);
    return p;
}

bool sameFields(const XactCmd* a, const XactCmd* b) {
    // An empty context and none read back alike.
    const char* x = a->context ? a->context : "";
    const char* y = b->context ? b->context : "";
    return a->xid == b->xid && a->subid == b->subid && a->Type == b->Type && a->res == b->res && !std::strcmp(x, y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    XactCmd* cmd = nullptr;
    if (data[0] & 1) {
        Packet* p = readable(data + 1, size - 1);
        xactCmdReceive(p, &cmd);
        pktFree(p);
        fuzz::check(cmd != nullptr);
        Packet* out = pktCreate(__FILE__, __LINE__);
        xactCmdSend(cmd, out);
        const uint32_t bytes = (out->stream.bitLength + 7) / 8;
        Packet* back = readable(out->stream.data, bytes);
        XactCmd* again = nullptr;
        xactCmdReceive(back, &again);
        fuzz::check(sameFields(cmd, again));
        xactCmdDestroy(again);
        pktFree(back);
        pktFree(out);
    } else {
        const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        if (xactCmdFromText(text.c_str(), &cmd) && cmd->xid) {
            char* once = nullptr;
            estrCreate(&once);
            fuzz::check(xactCmdToText(cmd, &once));
            XactCmd* again = nullptr;
            fuzz::check(xactCmdFromText(once, &again));
            fuzz::check(sameFields(cmd, again));
            xactCmdDestroy(again);
            estrDestroy(&once);
        }
    }
    xactCmdDestroy(cmd);
    return 0;
}
