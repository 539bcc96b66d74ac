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
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include <cstddef>
#include <memory>
#include <string>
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

// ---- protobuf: the same record as 50 optional fields ----

class ProtoStats {
public:
    ProtoStats() {
        google::protobuf::FileDescriptorProto file;
        file.set_name("stats.proto");
        file.set_syntax("proto2");
        auto* message = file.add_message_type();
        message->set_name("Stats");
        for (int f = 0; f < kFields; ++f) {
            auto* field = message->add_field();
            field->set_name("stat" + std::to_string(f));
            field->set_number(f + 1);
            field->set_label(google::protobuf::FieldDescriptorProto::LABEL_OPTIONAL);
            field->set_type(f < kInts ? google::protobuf::FieldDescriptorProto::TYPE_INT32
                            : f < kInts + kFloats
                                ? google::protobuf::FieldDescriptorProto::TYPE_FLOAT
                                : google::protobuf::FieldDescriptorProto::TYPE_UINT32);
        }
        const auto* built = pool_.BuildFile(file);
        descriptor_ = built->message_type(0);
        prototype_ = factory_.GetPrototype(descriptor_);
    }
    std::unique_ptr<google::protobuf::Message> make() const {
        return std::unique_ptr<google::protobuf::Message>(prototype_->New());
    }
    // Only the fields whose value differs from `before` are set: protobuf's partial message.
    void fill(google::protobuf::Message* m, const Stats& before, const Stats& after,
              bool all) const {
        const auto* reflection = m->GetReflection();
        for (int f = 0; f < kFields; ++f) {
            const auto* field = descriptor_->field(f);
            if (f < kInts) {
                if (all || before.ints[f] != after.ints[f])
                    reflection->SetInt32(m, field, after.ints[f]);
            } else if (f < kInts + kFloats) {
                if (all || before.floats[f - kInts] != after.floats[f - kInts])
                    reflection->SetFloat(m, field, after.floats[f - kInts]);
            } else {
                int b = f - kInts - kFloats;
                if (all || before.bytes[b] != after.bytes[b])
                    reflection->SetUInt32(m, field, after.bytes[b]);
            }
        }
    }

private:
    google::protobuf::DescriptorPool pool_;
    google::protobuf::DynamicMessageFactory factory_;
    const google::protobuf::Descriptor* descriptor_ = nullptr;
    const google::protobuf::Message* prototype_ = nullptr;
};

const ProtoStats& protoStats() {
    static const ProtoStats stats;
    return stats;
}

// range(0): changed fields; 50 sets every field.
void BM_ProtobufSerialize(benchmark::State& state) {
    const int changed = int(state.range(0));
    Stats before = baseStats(), after = before;
    applyChanges(&after, changed);
    auto message = protoStats().make();
    protoStats().fill(message.get(), before, after, changed >= kFields);
    std::string out;
    for (auto _ : state) {
        out.clear();
        message->SerializeToString(&out);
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
    auto message = protoStats().make();
    std::string out;
    for (auto _ : state) {
        message->Clear();
        protoStats().fill(message.get(), before, after, false);
        out.clear();
        message->SerializeToString(&out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bits"] = double(out.size() * 8);
}
BENCHMARK(BM_ProtobufDiffSerialize)->ArgName("changed")->Arg(0)->Arg(1)->Arg(5);

void BM_ProtobufParse(benchmark::State& state) {
    const int changed = int(state.range(0));
    Stats before = baseStats(), after = before;
    applyChanges(&after, changed);
    auto message = protoStats().make();
    protoStats().fill(message.get(), before, after, changed >= kFields);
    const std::string wire = message->SerializeAsString();
    auto dest = protoStats().make();
    for (auto _ : state) {
        dest->Clear();
        dest->ParseFromString(wire);
        benchmark::DoNotOptimize(dest.get());
    }
    state.counters["bits"] = double(wire.size() * 8);
}
BENCHMARK(BM_ProtobufParse)->ArgName("changed")->Arg(0)->Arg(1)->Arg(5)->Arg(50);

}  // namespace

BENCHMARK_MAIN();
