// Records over packets side by side with protobuf: a 50-field character record sent as its
// changed fields (0, 1 and 5 of them, as differences and as absolute values) and whole, and
// received into a record with receive ids as entity updates are; protobuf serialises and parses
// the same partial message (only the changed fields set) and the whole one, and also builds the
// partial message from the two records as the diff sender does. The "bits" counter is the size
// of one record on the wire. There is no protobuf compiler here, so protobuf runs its dynamic
// (reflection-driven) messages.
#include "net/packet.h"
#include "textparser/structnet.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"

#include <benchmark/benchmark.h>

#include "structdiff.pb.h"

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr int kInts = 35, kFloats = 10, kBytes = 5;
constexpr int kFields = kInts + kFloats + kBytes;

// Hit points, endurance, levels, counters, timers, flags: the kind of values a character's
// statistics hold.
struct Stats {
    int32_t ints[kInts];
    float floats[kFloats];
    uint8_t bytes[kBytes];
};

// Field f of the record is row f + 1 (row 0 is the START row).
std::vector<ParseTableRow> buildTable() {
    static std::vector<std::string> names;
    names.clear();
    for (int f = 0; f < kFields; ++f)
        names.push_back("Stat" + std::to_string(f));
    std::vector<ParseTableRow> rows;
    rows.push_back({"{", TOK_START, 0, 0, nullptr, 0});
    for (int f = 0; f < kFields; ++f) {
        uint32_t type, offset;
        if (f < kInts) {
            type = TOK_INT | TOK_MINBITS(8);
            offset = uint32_t(offsetof(Stats, ints) + sizeof(int32_t) * size_t(f));
        } else if (f < kInts + kFloats) {
            type = TOK_F32 | TOK_FLOAT_ROUNDING(FLOAT_HUNDRETHS);
            offset = uint32_t(offsetof(Stats, floats) + sizeof(float) * size_t(f - kInts));
        } else {
            type = TOK_U8 | TOK_MINBITS(2);
            offset = uint32_t(offsetof(Stats, bytes) + size_t(f - kInts - kFloats));
        }
        rows.push_back({names[size_t(f)].c_str(), type, offset, 0, nullptr, 0});
    }
    rows.push_back({"}", TOK_END, 0, 0, nullptr, 0});
    rows.push_back({});
    return rows;
}

const ParseTableRow* statsTable() {
    static const std::vector<ParseTableRow> table = buildTable();
    return table.data();
}

Stats baseStats() {
    Stats s{};
    for (int i = 0; i < kInts; ++i)
        s.ints[i] = (i * 37) % 900 + (i % 7 == 0 ? 40000 : 0);
    for (int i = 0; i < kFloats; ++i)
        s.floats[i] = 10.0f + float(i) * 1.25f;
    for (int i = 0; i < kBytes; ++i)
        s.bytes[i] = uint8_t(i);
    return s;
}

// The fields an update changes: spread over the record, ints, floats and bytes alike.
const int kChangeOrder[] = {17, 3, 38, 22, 47, 11, 30, 41, 5, 26};

void applyChanges(Stats* s, int changed) {
    if (changed >= kFields) {
        for (int f = 0; f < kFields; ++f)
            applyChanges(s, -1 - f);
        return;
    }
    auto change = [s](int f) {
        if (f < kInts) s->ints[f] += 5 + f % 4;                     // hit points, a counter
        else if (f < kInts + kFloats) s->floats[f - kInts] += 0.25f;  // a timer
        else s->bytes[f - kInts - kFloats] ^= 1;                    // a flag
    };
    if (changed < 0) {
        change(-1 - changed);
        return;
    }
    for (int i = 0; i < changed; ++i)
        change(kChangeOrder[i]);
}

Packet* writePacket() {
    Packet* p = pktCreate(__FILE__, __LINE__);
    p->stream.byteAligned = 0;
    p->flags &= ~kPacketFlagTyped;
    return p;
}

bool sameStats(const Stats& a, const Stats& b) {
    for (int i = 0; i < kInts; ++i)
        if (a.ints[i] != b.ints[i]) return false;
    for (int i = 0; i < kFloats; ++i)
        if (a.floats[i] != b.floats[i]) return false;
    for (int i = 0; i < kBytes; ++i)
        if (a.bytes[i] != b.bytes[i]) return false;
    return true;
}

// Reads the packet's record over `before` from the start and checks that it is `after`.
bool checkOurs(benchmark::State& state, Packet* p, const Stats& before, const Stats& after,
               bool deltas) {
    BitStream saved = p->stream;
    bsChangeMode(&p->stream, kBsModeRead);
    Stats got = before;
    ParserRecvStructFields(statsTable(), p, &got, nullptr, deltas);
    const bool ok = bsGetErrorFlags(&p->stream) == 0 && sameStats(got, after);
    p->stream = saved;
    if (!ok) state.SkipWithError("our record did not decode to the one sent");
    return ok;
}

// ---- Ours ----

// range(0): changed fields (50: every field); range(1): differences allowed.
void BM_StructDiffSend(benchmark::State& state) {
    packetStartup(0);
    const ParseTableRow* table = statsTable();
    const int changed = int(state.range(0));
    const bool deltas = state.range(1) != 0;
    Stats before = baseStats(), after = before;
    applyChanges(&after, changed);
    Packet* p = writePacket();
    ParserSendStructDiff(p, table, &before, &after, false, deltas, 0, 0);
    if (!checkOurs(state, p, before, after, deltas)) return pktFree(p);
    for (auto _ : state) {
        bsSetEndOfStreamPosition(&p->stream, 0);
        ParserSendStructDiff(p, table, &before, &after, false, deltas, 0, 0);
        benchmark::DoNotOptimize(p->stream.bitLength);
    }
    state.counters["bits"] = double(p->stream.bitLength);
    pktFree(p);
}
BENCHMARK(BM_StructDiffSend)
    ->ArgNames({"changed", "deltas"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({5, 1})
    ->Args({1, 0})
    ->Args({5, 0});

// Every field, absolute, with no old record: the first update of a character.
void BM_StructSendAll(benchmark::State& state) {
    packetStartup(0);
    const ParseTableRow* table = statsTable();
    Stats after = baseStats();
    Packet* p = writePacket();
    ParserSendStructDiff(p, table, nullptr, &after, true, false, 0, 0);
    if (!checkOurs(state, p, Stats{}, after, false)) return pktFree(p);
    for (auto _ : state) {
        bsSetEndOfStreamPosition(&p->stream, 0);
        ParserSendStructDiff(p, table, nullptr, &after, true, false, 0, 0);
        benchmark::DoNotOptimize(p->stream.bitLength);
    }
    state.counters["bits"] = double(p->stream.bitLength);
    pktFree(p);
}
BENCHMARK(BM_StructSendAll);

// range(0): changed fields, 50 for the whole record without an old one; range(1): differences.
void BM_StructDiffRecv(benchmark::State& state) {
    packetStartup(0);
    const ParseTableRow* table = statsTable();
    const int changed = int(state.range(0));
    const bool deltas = state.range(1) != 0;
    Stats before = baseStats(), after = before;
    applyChanges(&after, changed);
    Packet* p = writePacket();
    if (changed >= kFields)
        ParserSendStructDiff(p, table, nullptr, &after, true, false, 0, 0);
    else
        ParserSendStructDiff(p, table, &before, &after, false, deltas, 0, 0);
    const uint32_t bits = p->stream.bitLength;
    if (!checkOurs(state, p, before, after, deltas)) return pktFree(p);
    bsChangeMode(&p->stream, kBsModeRead);
    p->id = 10;
    Stats dest = before;
    ParseRecvSlot* ids = nullptr;
    for (auto _ : state) {
        bsRewind(&p->stream);
        ParserRecvStructFields(table, p, &dest, &ids, deltas);
        benchmark::DoNotOptimize(dest);
    }
    state.counters["bits"] = double(bits);
    ParserFreeRecvIds(table, &ids);
    pktFree(p);
}
BENCHMARK(BM_StructDiffRecv)
    ->ArgNames({"changed", "deltas"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({5, 1})
    ->Args({1, 0})
    ->Args({5, 0})
    ->Args({50, 0});

// ---- protobuf: the class protoc generates for the same record as 50 optional fields ----

// Every field of the record: X(kind, field number - 1, member of Stats).
#define STATS_FIELDS(X) \
    X(int, 0, ints[0]) \
    X(int, 1, ints[1]) \
    X(int, 2, ints[2]) \
    X(int, 3, ints[3]) \
    X(int, 4, ints[4]) \
    X(int, 5, ints[5]) \
    X(int, 6, ints[6]) \
    X(int, 7, ints[7]) \
    X(int, 8, ints[8]) \
    X(int, 9, ints[9]) \
    X(int, 10, ints[10]) \
    X(int, 11, ints[11]) \
    X(int, 12, ints[12]) \
    X(int, 13, ints[13]) \
    X(int, 14, ints[14]) \
    X(int, 15, ints[15]) \
    X(int, 16, ints[16]) \
    X(int, 17, ints[17]) \
    X(int, 18, ints[18]) \
    X(int, 19, ints[19]) \
    X(int, 20, ints[20]) \
    X(int, 21, ints[21]) \
    X(int, 22, ints[22]) \
    X(int, 23, ints[23]) \
    X(int, 24, ints[24]) \
    X(int, 25, ints[25]) \
    X(int, 26, ints[26]) \
    X(int, 27, ints[27]) \
    X(int, 28, ints[28]) \
    X(int, 29, ints[29]) \
    X(int, 30, ints[30]) \
    X(int, 31, ints[31]) \
    X(int, 32, ints[32]) \
    X(int, 33, ints[33]) \
    X(int, 34, ints[34]) \
    X(float, 35, floats[0]) \
    X(float, 36, floats[1]) \
    X(float, 37, floats[2]) \
    X(float, 38, floats[3]) \
    X(float, 39, floats[4]) \
    X(float, 40, floats[5]) \
    X(float, 41, floats[6]) \
    X(float, 42, floats[7]) \
    X(float, 43, floats[8]) \
    X(float, 44, floats[9]) \
    X(byte, 45, bytes[0]) \
    X(byte, 46, bytes[1]) \
    X(byte, 47, bytes[2]) \
    X(byte, 48, bytes[3]) \
    X(byte, 49, bytes[4])

// Only the fields whose value differs from `before` are set: protobuf's partial message.
void fillProto(vtrbench::Stats* m, const Stats& before, const Stats& after, bool all) {
#define SET_FIELD(kind, n, member) \
    if (all || before.member != after.member) m->set_stat##n(after.member);
    STATS_FIELDS(SET_FIELD)
#undef SET_FIELD
}

// The fields a message carries, written over `s`.
void protoToStats(const vtrbench::Stats& m, Stats* s) {
#define GET_FIELD(kind, n, member) \
    if (m.has_stat##n()) s->member = std::remove_reference_t<decltype(s->member)>(m.stat##n());
    STATS_FIELDS(GET_FIELD)
#undef GET_FIELD
}

// Parses the wire over `before` and checks that it gives `after`, as checkOurs does for ours.
bool checkProto(benchmark::State& state, const std::string& wire, const Stats& before,
                const Stats& after) {
    vtrbench::Stats m;
    Stats got = before;
    const bool ok = m.ParseFromString(wire) && (protoToStats(m, &got), sameStats(got, after));
    if (!ok) state.SkipWithError("protobuf's message did not decode to the record sent");
    return ok;
}

// range(0): changed fields; 50 sets every field. The message is filled once, as a sender that
// keeps its message between updates would.
void BM_ProtobufSerialize(benchmark::State& state) {
    const int changed = int(state.range(0));
    Stats before = baseStats(), after = before;
    applyChanges(&after, changed);
    vtrbench::Stats message;
    fillProto(&message, before, after, changed >= kFields);
    std::string out;
    if (!checkProto(state, message.SerializeAsString(), before, after)) return;
    for (auto _ : state) {
        out.clear();
        message.SerializeToString(&out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bits"] = double(out.size() * 8);
}
BENCHMARK(BM_ProtobufSerialize)->ArgName("changed")->Arg(0)->Arg(1)->Arg(5)->Arg(50);

// The whole job of the diff sender: compare the two records, set the changed fields, serialise.
void BM_ProtobufDiffSerialize(benchmark::State& state) {
    const int changed = int(state.range(0));
    Stats before = baseStats(), after = before;
    applyChanges(&after, changed);
    vtrbench::Stats message;
    std::string out;
    fillProto(&message, before, after, false);
    if (!checkProto(state, message.SerializeAsString(), before, after)) return;
    for (auto _ : state) {
        message.Clear();
        fillProto(&message, before, after, false);
        out.clear();
        message.SerializeToString(&out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bits"] = double(out.size() * 8);
}
BENCHMARK(BM_ProtobufDiffSerialize)->ArgName("changed")->Arg(0)->Arg(1)->Arg(5);

// Parsing into a kept message, then writing the fields it carries into the record, as ours
// receives into the record.
void BM_ProtobufParse(benchmark::State& state) {
    const int changed = int(state.range(0));
    Stats before = baseStats(), after = before;
    applyChanges(&after, changed);
    vtrbench::Stats message;
    fillProto(&message, before, after, changed >= kFields);
    const std::string wire = message.SerializeAsString();
    if (!checkProto(state, wire, before, after)) return;
    vtrbench::Stats dest;
    Stats record = before;
    for (auto _ : state) {
        dest.Clear();
        dest.ParseFromString(wire);
        protoToStats(dest, &record);
        benchmark::DoNotOptimize(record);
    }
    if (!sameStats(record, after)) state.SkipWithError("protobuf's record is not the one sent");
    state.counters["bits"] = double(wire.size() * 8);
}
BENCHMARK(BM_ProtobufParse)->ArgName("changed")->Arg(0)->Arg(1)->Arg(5)->Arg(50);

}  // namespace

BENCHMARK_MAIN();
