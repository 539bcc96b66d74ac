// Message stores: a 20,000-message store loaded from its texts and from its bin (the bytes
// already in memory, freeing not counted), and
// localizedPrintf with three typed parameters beside snprintf printing the same line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "core/simplebuf.h"

namespace {

// Generated texts are built once and kept in function-local statics, then feed both load
// benchmarks: one parses them into a store, the other reads back the bytes written from such a
// parsed store. The two formatting benchmarks use none of that data and work on a single line.
// Every store made here is destroyed by the code that asked for it.
constexpr int kMessages = 20000;

// Menu texts as the game ships them: a key, a text from a short label to a long description
// (20 to 240 characters), a clause in every fourth one.
const std::string& messageText() {
    static const std::string text = [] {
        static const char kWords[] = "the power grants its user a burst of speed and strength for a short time ";
        std::string t = "\xEF\xBB\xBF# generated\r\n";
        for (int i = 0; i < kMessages; ++i) {
            t += "\"Menu_Item_" + std::to_string(i) + "\", \"";
            if (i % 4 == 0) t += "You have {Count} {Count=1 item|items} left, {Name}. ";
            // Gives 20 to 240 characters: message 1 gets 57, and message 6 gets 21 because 222
            // wraps to 1. The clause added above is not counted.
            size_t length = 20 + size_t(i * 37 % 221);
            // The start shifts with the message number so neighbours differ, and the modulus
            // leaves out the array's terminating zero.
            for (size_t n = 0; n < length; ++n) t += kWords[(n + size_t(i)) % (sizeof kWords - 1)];
            t += "\"\r\n";
        }
        return t;
    }();
    return text;
}

const std::string& typesText() {
    static const std::string text = [] {
        std::string t;
        // The step of 4 must match the clause condition in messageText, and the names must match
        // its placeholders.
        for (int i = 0; i < kMessages; i += 4) t += "\"Menu_Item_" + std::to_string(i) + "\" {Count, %d}{Name, %s}\n";
        return t;
    }();
    return text;
}

// The caller owns the returned store and must release it with destroyMessageStore.
MessageStore* parsedStore() {
    MessageStore* store = msCreate(false);
    initMessageStore(store, 0, nullptr);
    messageStoreParseFile(store, 0, messageText().c_str(), "bench.ms");
    messageStoreReadTypesFile(typesText().c_str(), store, 0, "bench.types");
    return store;
}

const std::string& binBytes() {
    static const std::string bytes = [] {
        MessageStore* store = parsedStore();
        SimpleBuf* out = SimpleBufOpenWrite(nullptr);
        msWriteBin(store, out);
        // Copied by explicit length, so zero bytes survive, and before the buffer is closed.
        std::string b(reinterpret_cast<const char*>(out->data), out->size);
        SimpleBufClose(out);
        destroyMessageStore(store);
        return b;
    }();
    return bytes;
}

void BM_LoadFromText(benchmark::State& state) {
    for (auto _ : state) {
        MessageStore* store = parsedStore();
        benchmark::DoNotOptimize(store);
        state.PauseTiming();
        destroyMessageStore(store);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_LoadFromText)->Unit(benchmark::kMillisecond);

void BM_LoadFromBin(benchmark::State& state) {
    // Fetched ahead of the loop so that generating, parsing and writing the store are not timed.
    const std::string& bytes = binBytes();
    SimpleBuf* in = SimpleBufSetData(bytes.data(), bytes.size());
    for (auto _ : state) {
        // One buffer serves all iterations, so each must start again from its beginning.
        in->position = 0;
        MessageStore* store = msCreate(false);
        msReadBin(store, in);
        benchmark::DoNotOptimize(store);
        state.PauseTiming();
        destroyMessageStore(store);
        state.ResumeTiming();
    }
    SimpleBufClose(in);
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_LoadFromBin)->Unit(benchmark::kMillisecond);

void BM_LocalizedPrintfThreeParams(benchmark::State& state) {
    MessageStore* store = msCreate(false);
    initMessageStore(store, 0, nullptr);
    msLoadFromMemory(store, "\"Reward\", \"{Name} earned {Amount} points at {Rate} per hour\"\r\n");
    // The arguments passed to localizedPrintf follow this order and these types: a string, an int,
    // a double.
    msReadTypesFromMemory(store, "\"Reward\" {Name, %s}{Amount, %d}{Rate, %3.1f}\n");
    // localizedPrintf takes only a key and values, so the store has to be set beforehand.
    localizedSetMainStore(store);
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(localizedPrintf("Reward", "Ann", ++i, 2.5));
    // Cleared first so the main store setting does not outlast the store destroyed next.
    localizedSetMainStore(nullptr);
    destroyMessageStore(store);
}
BENCHMARK(BM_LocalizedPrintfThreeParams);

void BM_SnprintfSameLine(benchmark::State& state) {
    char buffer[128];
    int i = 0;
    for (auto _ : state) {
        // The first pass writes "Ann earned 1 points at 2.5 per hour", well within the buffer.
        std::snprintf(buffer, sizeof buffer, "%s earned %d points at %3.1f per hour", "Ann", ++i, 2.5);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_SnprintfSameLine);

}  // namespace

BENCHMARK_MAIN();
