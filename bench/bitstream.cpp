// Bit streams side by side with memcpy and protobuf's coded streams: raw bit fields against
// copying the same bytes, packed integers against varints, strings against length-prefixed
// strings.
#include "net/bitstream.h"

#include <benchmark/benchmark.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using google::protobuf::io::ArrayOutputStream;
using google::protobuf::io::CodedInputStream;
using google::protobuf::io::CodedOutputStream;

// Number of integers per pass in the packed and varint rows. The string rows use an eighth of it,
// 512 strings.
constexpr int kFields = 4096;
constexpr uint32_t kBufferBytes = 1 << 16;

// Game-like integers: mostly small (ids, counts, flags), some large.
std::vector<uint32_t> sampleValues() {
    // The fixed seed makes every call return the same list, so the packed and varint rows encode
    // identical values and their bytes per field can be compared.
    std::mt19937 rng(7);
    std::vector<uint32_t> v(kFields);
    for (auto& x : v) {
        // Draws a width limit first: 70% of values get 0 to 7 bits, 24% (80% of the rest) get 8 to
        // 16, and 6% get 17 to 32.
        uint32_t bits = rng() % 100 < 70 ? rng() % 8 : rng() % 100 < 80 ? 8 + rng() % 9 : 17 + rng() % 16;
        // A shift by 32 is undefined for a 32-bit integer, so that width takes the full mask.
        // Width 3 gives mask 7, and width 0 gives mask 0 and so the value 0.
        x = uint32_t(rng()) & (bits >= 32 ? ~0u : (1u << bits) - 1);
    }
    return v;
}

std::vector<std::string> sampleStrings() {
    std::vector<std::string> v;
    // 7919 shares no factor with 100000, so the names are all different. They run from 6
    // characters (Name_0) to 10, and the product stays near 4 million at most, well inside an int.
    for (int i = 0; i < kFields / 8; i++) v.push_back("Name_" + std::to_string(i * 7919 % 100000));
    return v;
}

// Points the stream at the vector's storage, so the vector must not be resized or destroyed while
// the stream is in use. The old contents are not cleared here; a new pass writes over them.
void newStream(BitStream* bs, std::vector<uint8_t>& buffer) {
    initBitStream(bs, buffer.data(), uint32_t(buffer.size()), 0, nullptr);
}

// The raw-field rows' data: as many fields of the width as fit, each a spread of its index.
int fieldCount(int width) { return int(uint64_t(kBufferBytes - 8) * 8 / uint64_t(width)); }
// The unsigned product wraps modulo 2^32, which is well defined. It is passed whole even when the
// field is only 5 bits wide.
uint32_t fieldValue(int i) { return uint32_t(i) * 2654435761u; }
// Untimed setup for the read rows and the reference bytes for the run row. The stream is left in
// write mode, so a reader has to change the mode first.
void writeFields(BitStream* bs, std::vector<uint8_t>& buffer, int width, int fields) {
    newStream(bs, buffer);
    for (int i = 0; i < fields; i++) bsWriteBits(bs, width, fieldValue(i));
}

// ---- raw bit fields

// The memory speed that raw fields are measured against: the same 64 KB copied whole.
void BM_Memcpy(benchmark::State& state) {
    std::vector<uint8_t> from(kBufferBytes, 0x5A), to(kBufferBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kBufferBytes);
        benchmark::DoNotOptimize(to.data());
        // Together with the line above, this makes the compiler assume the copied bytes are read,
        // so the copy cannot be dropped as dead code.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBufferBytes);
}
BENCHMARK(BM_Memcpy);

void BM_RawBitsWrite(benchmark::State& state) {
    const int width = int(state.range(0));
    std::vector<uint8_t> buffer(kBufferBytes);
    // Eight bytes of the buffer are held back, leaving 524224 bits: 104844 fields of 5 bits, 40324
    // of 13 or 16382 of 32.
    const int fields = fieldCount(width);
    BitStream bs;
    for (auto _ : state) {
        newStream(&bs, buffer);
        for (int i = 0; i < fields; i++) bsWriteBits(&bs, width, fieldValue(i));
        benchmark::DoNotOptimize(bs.bitLength);
    }
    // Counts payload bits, dividing last so that part bytes are kept until the end: 104844 fields
    // of 5 bits are 65527.5 bytes a pass. The leading int64_t keeps the whole product in 64 bits.
    state.SetBytesProcessed(int64_t(state.iterations()) * fields * width / 8);
}
BENCHMARK(BM_RawBitsWrite)->Arg(5)->Arg(13)->Arg(32);

void BM_RawBitsRead(benchmark::State& state) {
    const int width = int(state.range(0));
    std::vector<uint8_t> buffer(kBufferBytes);
    const int fields = fieldCount(width);
    BitStream bs;
    writeFields(&bs, buffer, width, fields);
    bsChangeMode(&bs, kBsModeRead);
    for (auto _ : state) {
        // Each pass has to start at the first field again; without this the second pass would read
        // beyond the written data.
        bsRewind(&bs);
        uint32_t sum = 0;
        for (int i = 0; i < fields; i++) sum += bsReadBits(&bs, width);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * fields * width / 8);
}
BENCHMARK(BM_RawBitsRead)->Arg(5)->Arg(13)->Arg(32);

// The same fields through a run, which holds the cursor in registers; its bytes are checked
// against the field-by-field writes above.
void BM_RawBitsRunWrite(benchmark::State& state) {
    const int width = int(state.range(0));
    std::vector<uint8_t> buffer(kBufferBytes), expected(kBufferBytes);
    const int fields = fieldCount(width);
    BitStream bs, one;
    writeFields(&one, expected, width, fields);
    for (auto _ : state) {
        newStream(&bs, buffer);
        BitWriteRun run;
        bsWriteRunBegin(&run, &bs);
        for (int i = 0; i < fields; i++) bsWriteRunBits(&run, width, fieldValue(i));
        // The run holds the cursor until it ends, so bs.bitLength may be read only after this
        // call.
        bsWriteRunEnd(&run);
        benchmark::DoNotOptimize(bs.bitLength);
        benchmark::ClobberMemory();
    }
    // Compares the whole buffers, including the tail that no field reaches; both vectors start
    // zeroed, so the tails match. It runs after the loop and adds nothing to the timing.
    if (bs.bitLength != one.bitLength || buffer != expected) state.SkipWithError("run bytes differ");
    state.SetBytesProcessed(int64_t(state.iterations()) * fields * width / 8);
}
BENCHMARK(BM_RawBitsRunWrite)->Arg(5)->Arg(13)->Arg(32);

void BM_RawBitsRunRead(benchmark::State& state) {
    const int width = int(state.range(0));
    std::vector<uint8_t> buffer(kBufferBytes);
    const int fields = fieldCount(width);
    BitStream bs;
    writeFields(&bs, buffer, width, fields);
    bsChangeMode(&bs, kBsModeRead);
    uint32_t expected = 0, sum = 0;
    // The reference sum comes from single-field reads and wraps modulo 2^32 just as the run's sum
    // does, so the two can be compared directly. The cursor ends behind the last field, and the
    // loop rewinds it.
    for (int i = 0; i < fields; i++) expected += bsReadBits(&bs, width);
    for (auto _ : state) {
        bsRewind(&bs);
        sum = 0;
        BitReadRun run;
        bsReadRunBegin(&run, &bs);
        for (int i = 0; i < fields; i++) sum += bsReadRunBits(&run, width);
        bsReadRunEnd(&run);
        benchmark::DoNotOptimize(sum);
    }
    // Checks the sum of the last pass, which is why sum is declared outside the loop, and also
    // fails the row if the stream has recorded an error.
    if (sum != expected || bsGetErrorFlags(&bs)) state.SkipWithError("run reads differ");
    state.SetBytesProcessed(int64_t(state.iterations()) * fields * width / 8);
}
BENCHMARK(BM_RawBitsRunRead)->Arg(5)->Arg(13)->Arg(32);

// ---- packed integers against varints

void BM_PackedWrite(benchmark::State& state) {
    const int startWidth = int(state.range(0));
    const auto values = sampleValues();
    std::vector<uint8_t> buffer(kBufferBytes);
    BitStream bs;
    for (auto _ : state) {
        newStream(&bs, buffer);
        for (uint32_t v : values) bsWriteBitsPack(&bs, startWidth, v);
        benchmark::DoNotOptimize(bs.bitLength);
    }
    // Counts integers instead of bytes, because the encodings differ in size and a byte rate would
    // favour the longer one.
    state.SetItemsProcessed(int64_t(state.iterations()) * kFields);
    // Bits to bytes, then per value: a stream of 40960 bits would show 1.25.
    state.counters["bytes/field"] = double(bs.bitLength) / 8 / kFields;
}
BENCHMARK(BM_PackedWrite)->Arg(1)->Arg(4)->Arg(8);

void BM_PackedRead(benchmark::State& state) {
    const int startWidth = int(state.range(0));
    const auto values = sampleValues();
    std::vector<uint8_t> buffer(kBufferBytes);
    BitStream bs;
    newStream(&bs, buffer);
    for (uint32_t v : values) bsWriteBitsPack(&bs, startWidth, v);
    bsChangeMode(&bs, kBsModeRead);
    for (auto _ : state) {
        bsRewind(&bs);
        uint32_t sum = 0;
        // The start width is not taken from the stream here, so the reader must pass the same one
        // the writer used.
        for (int i = 0; i < kFields; i++) sum += bsReadBitsPack(&bs, startWidth);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFields);
}
BENCHMARK(BM_PackedRead)->Arg(1)->Arg(4)->Arg(8);

void BM_ProtobufVarintWrite(benchmark::State& state) {
    const auto values = sampleValues();
    std::vector<uint8_t> buffer(kBufferBytes);
    int64_t written = 0;
    for (auto _ : state) {
        // Both streams are rebuilt in each pass so that writing starts at the front of the buffer
        // again.
        ArrayOutputStream array(buffer.data(), int(buffer.size()));
        CodedOutputStream out(&array);
        // A varint carries 7 bits per byte: 100 takes one byte, 300 takes two, and a full 32-bit
        // value takes five. The worst case, 20480 bytes, fits the buffer.
        for (uint32_t v : values) out.WriteVarint32(v);
        written = out.ByteCount();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFields);
    state.counters["bytes/field"] = double(written) / kFields;
}
BENCHMARK(BM_ProtobufVarintWrite);

void BM_ProtobufVarintRead(benchmark::State& state) {
    const auto values = sampleValues();
    std::vector<uint8_t> buffer(kBufferBytes);
    int size;
    {
        // The inner scope destroys the coded stream before anything is read, which makes sure all
        // its output has reached the buffer.
        ArrayOutputStream array(buffer.data(), int(buffer.size()));
        CodedOutputStream out(&array);
        for (uint32_t v : values) out.WriteVarint32(v);
        size = int(out.ByteCount());
    }
    for (auto _ : state) {
        CodedInputStream in(buffer.data(), size);
        uint32_t sum = 0, v = 0;
        for (int i = 0; i < kFields; i++) {
            in.ReadVarint32(&v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFields);
}
BENCHMARK(BM_ProtobufVarintRead);

// ---- strings against length-prefixed strings

void BM_StringWrite(benchmark::State& state) {
    const bool aligned = state.range(0) != 0;
    const auto strings = sampleStrings();
    std::vector<uint8_t> buffer(kBufferBytes);
    BitStream bs;
    for (auto _ : state) {
        newStream(&bs, buffer);
        bsWriteBits(&bs, 3, 5);  // strings at an odd bit position unless aligned
        // c_str() passes terminated text, which suits these samples because none contains a zero
        // byte.
        for (const auto& s : strings) aligned ? bsWriteStringAligned(&bs, s.c_str()) : bsWriteStringUnaligned(&bs, s.c_str());
        benchmark::DoNotOptimize(bs.bitLength);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(strings.size()));
}
BENCHMARK(BM_StringWrite)->Arg(0)->Arg(1);

void BM_StringRead(benchmark::State& state) {
    const bool aligned = state.range(0) != 0;
    const auto strings = sampleStrings();
    std::vector<uint8_t> buffer(kBufferBytes);
    BitStream bs;
    newStream(&bs, buffer);
    bsWriteBits(&bs, 3, 5);
    for (const auto& s : strings) aligned ? bsWriteStringAligned(&bs, s.c_str()) : bsWriteStringUnaligned(&bs, s.c_str());
    bsChangeMode(&bs, kBsModeRead);
    for (auto _ : state) {
        bsRewind(&bs);
        // Skips the 3 bits written ahead of the strings; the first string would otherwise be read
        // from the wrong bit.
        bsReadBits(&bs, 3);
        size_t total = 0;
        for (size_t i = 0; i < strings.size(); i++) {
            // The read call has to match the form used for writing: the aligned reader for aligned
            // strings, the other for unaligned ones.
            const char* s = aligned ? bsReadStringAligned(&bs) : bsReadStringNoLen(&bs);
            // Touches each result so the reads count as used. Every name starts with 'N' (78), so
            // 512 strings add up to 39936.
            total += size_t(s[0]);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(strings.size()));
}
BENCHMARK(BM_StringRead)->Arg(0)->Arg(1);

void BM_ProtobufStringWrite(benchmark::State& state) {
    const auto strings = sampleStrings();
    std::vector<uint8_t> buffer(kBufferBytes);
    for (auto _ : state) {
        ArrayOutputStream array(buffer.data(), int(buffer.size()));
        CodedOutputStream out(&array);
        for (const auto& s : strings) {
            // WriteString emits only the characters, so the length goes first. Lengths of 6 to 10
            // need a single varint byte, giving 7 to 11 bytes per string.
            out.WriteVarint32(uint32_t(s.size()));
            out.WriteString(s);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(strings.size()));
}
BENCHMARK(BM_ProtobufStringWrite);

void BM_ProtobufStringRead(benchmark::State& state) {
    const auto strings = sampleStrings();
    std::vector<uint8_t> buffer(kBufferBytes);
    int size;
    {
        ArrayOutputStream array(buffer.data(), int(buffer.size()));
        CodedOutputStream out(&array);
        for (const auto& s : strings) {
            out.WriteVarint32(uint32_t(s.size()));
            out.WriteString(s);
        }
        size = int(out.ByteCount());
    }
    // Kept outside the loop so its storage can be reused from one read to the next.
    std::string s;
    for (auto _ : state) {
        CodedInputStream in(buffer.data(), size);
        size_t total = 0;
        for (size_t i = 0; i < strings.size(); i++) {
            uint32_t length = 0;
            in.ReadVarint32(&length);
            in.ReadString(&s, int(length));
            total += size_t(s[0]);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(strings.size()));
}
BENCHMARK(BM_ProtobufStringRead);

}  // namespace

BENCHMARK_MAIN();
