// Packet compression side by side with plain zlib: the cost and ratio of compressing a
// byte-aligned packet in place (one-shot, and through a link's persistent deflate stream)
// against compress2 at the same level over the same body bytes, for 100 to 1,400-byte packets.
#include "net/packet.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const kNames[] = {"Hero_Statesman", "Villain_Lord", "Critter_Hellion", "Door_Warehouse",
                              "Power_Flight", "Costume_Cape_Long", "Zone_Atlas", "Badge_Explorer"};

// A compressed packet as the game sends it: byte-aligned fields of entity updates (ids, flags,
// positions, names) until the packet holds about `bytes` bytes.
Packet* gamePacket(int bytes, uint32_t seed) {
    std::mt19937 rng(seed);
    Packet* p = pktCreate(__FILE__, __LINE__);
    pktSetCompressionRaw(p, 1);
    pktSendBitsPackRaw(p, 1, 12);  // the message command, which stays uncompressed
    while (int(p->stream.size) < bytes) {
        pktSendBitsPackRaw(p, 10, 1000 + rng() % 300);    // entity id
        pktSendBitsRaw(p, 4, rng() % 16);                 // what changed
        const float pos[3] = {float(rng() % 4000) * 0.5f, float(rng() % 200), float(rng() % 4000) * 0.25f};
        pktSendVec3Raw(p, pos);
        if (rng() % 4 == 0) pktSendStringRaw(p, kNames[rng() % 8]);
        pktSendBitsAutoRaw(p, rng() % 1000);
    }
    bsSetEndOfStreamPosition(&p->stream, uint32_t(bytes) * 8);
    return p;
}

// The packet's bytes and stream, put back before every compression.
struct Saved {
    explicit Saved(Packet* p) : packet(p), state(p->stream), bytes(p->stream.data, p->stream.data + p->stream.capacity) {}
    ~Saved() {
        restore();
        pktFree(packet);
    }
    void restore() {
        std::memcpy(packet->stream.data, bytes.data(), bytes.size());
        packet->stream = state;
    }
    Packet* packet;
    BitStream state;
    std::vector<uint8_t> bytes;
};

void reportRatio(benchmark::State& state, double in, double out) {
    state.counters["ratio"] = in > 0 ? out / in : 0;
    state.SetBytesProcessed(int64_t(in));
}

// Distinct packets, more than a deflate window holds, so that no run compresses a packet
// against an earlier copy of itself.
constexpr int kPackets = 2048;

struct PacketSet {
    explicit PacketSet(int bytes) {
        packetStartup(0);
        for (uint32_t s = 0; s < kPackets; ++s) packets.push_back(new Saved(gamePacket(bytes, 100 + s)));
    }
    ~PacketSet() {
        for (Saved* s : packets) delete s;
    }
    Saved* next() { return packets[at++ % packets.size()]; }
    std::vector<Saved*> packets;
    size_t at = 0;
};

// Compresses each packet in place as the link does before sending it; deflater null is the
// one-shot form of UDP links.
void compressPackets(benchmark::State& state, z_stream* deflater) {
    PacketSet set(int(state.range(0)));
    double in = 0, out = 0;
    for (auto _ : state) {
        Saved* saved = set.next();
        saved->restore();
        in += saved->packet->stream.bitLength / 8;
        bsCompress(&saved->packet->stream, 0, deflater);
        out += saved->packet->stream.bitLength / 8;
        benchmark::DoNotOptimize(saved->packet->stream.data);
    }
    reportRatio(state, in, out);
}

void BM_PacketCompressOneShot(benchmark::State& state) { compressPackets(state, nullptr); }
BENCHMARK(BM_PacketCompressOneShot)->Arg(100)->Arg(200)->Arg(400)->Arg(700)->Arg(1000)->Arg(1400);

// A TCP link's packets share one deflate stream: each flushes its output, and the dictionary
// of the earlier ones makes the later ones smaller.
void BM_PacketCompressLinkStream(benchmark::State& state) {
    z_stream deflater{};
    deflateInit2(&deflater, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    compressPackets(state, &deflater);
    deflateEnd(&deflater);
}
BENCHMARK(BM_PacketCompressLinkStream)->Arg(100)->Arg(200)->Arg(400)->Arg(700)->Arg(1000)->Arg(1400);

// The baseline: compress2 at the same (default) level over the same packets' bytes.
void BM_ZlibCompress2(benchmark::State& state) {
    PacketSet set(int(state.range(0)));
    std::vector<uint8_t> packed(compressBound(uLong(kPacketBufferSize * 2)));
    double in = 0, out = 0;
    for (auto _ : state) {
        const Saved* saved = set.next();
        const uLong length = saved->state.bitLength / 8;
        uLongf n = uLongf(packed.size());
        compress2(packed.data(), &n, saved->bytes.data(), length, Z_DEFAULT_COMPRESSION);
        in += double(length);
        out += double(n);
        benchmark::DoNotOptimize(packed.data());
    }
    reportRatio(state, in, out);
}
BENCHMARK(BM_ZlibCompress2)->Arg(100)->Arg(200)->Arg(400)->Arg(700)->Arg(1000)->Arg(1400);

}  // namespace

BENCHMARK_MAIN();
