// A full trade on the wire: my side's update (command 68: 70 enhancements, 20 inspirations, 40
// salvage, 40 recipes and 40 powers) written by the trade's sender, and the partner's update
// (command 49, as full) read by the trade's receiver, beside Protocol Buffers building and
// serialising, and parsing, a message with the same fields (bench/tradecodec.proto). Counters:
// the update's size in bits, and updates per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "character/charnet.h"
#include "core/earray.h"
#include "economy/recipedef.h"
#include "economy/trade.h"
#include "entity/entinstall.h"
#include "file/conprint.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "support/economy/tradewire.h"
#include "system/error.h"
#include "system/log.h"
#include "tradecodec.pb.h"

namespace {

// Each benchmark calls fill() first, which loads one global trade state on its first call, and
// then works from that state instead of data of its own. The encode pair starts from my side:
// tradeSend() writes it into the client input packet, while myMessage() copies it into a protobuf
// message that is serialised. The decode pair starts from the partner's side: the bytes are made
// once before timing and read anew on each pass. The global definition tables keep pointers into
// the arrays below, so these need static storage.
Salvage g_salvage[16];
DetailRecipe g_recipes[40];

// Every list full, both sides.
void fill() {
    // The guard matters because eaPush appends to global tables: a second run would list the 16
    // salvage and 40 recipe definitions again. Google Benchmark may call one benchmark function
    // several times while it settles the iteration count, so fill() can be reached repeatedly even
    // with a single benchmark chosen.
    static bool done = false;
    if (done) return;
    done = true;
    // Handlers with empty bodies go in before the start-up calls, so that what they are handed,
    // there or in a timed loop, costs no output.
    errorSetCallback([](const char*) {});
    logSetCallback([](int, const char*) {});
    conSetLinePrinter([](const char*) {});
    charnet_SetUnknownPowerSink([](int, int, int) {});
    packetStartup(0);
    entInstall();
    for (Salvage& s : g_salvage) eaPush(&g_SalvageDefs.ppSalvage, &s);
    // A null entry takes index 0, so in a table that starts empty each recipe's index equals its
    // id: g_recipes[0] has id 1 and lands at index 1, g_recipes[39] has id 40 and lands at index
    // 40.
    eaPush(&g_RecipeDict.ppById, nullptr);
    for (int i = 0; i < 40; ++i) {
        g_recipes[i].id = i + 1;
        eaPush(&g_RecipeDict.ppById, reinterpret_cast<ItemDefHeader*>(&g_recipes[i]));
    }
    TradeState& t = tradeState();
    t.partnerId = 1234;
    t.myInfluence = 250000;
    t.partnerInfluence = 999999;
    t.myEnhancementCount = t.partnerEnhancementCount = kTradeMaxEnhancements;
    t.myInspirationCount = t.partnerInspirationCount = kTradeMaxInspirations;
    t.mySalvageCount = t.partnerSalvageCount = kTradeMaxSalvage;
    t.myRecipeCount = t.partnerRecipeCount = kTradeMaxRecipes;
    t.myPowerCount = t.partnerPowerCount = kTradeMaxPowers;
    for (int i = 0; i < kTradeMaxEnhancements; ++i) {
        t.myEnhancements[i] = {i, 0, 0};
        t.partnerEnhancements[i].iLevel = i % 50;
    }
    // Splits the running number into a pair, four to a group: entry 7 becomes {1, 3}. The
    // partner's inspirations get a count here but no contents.
    for (int i = 0; i < kTradeMaxInspirations; ++i) t.myInspirations[i] = {i / 4, i % 4, 0};
    for (int i = 0; i < kTradeMaxSalvage; ++i) {
        t.mySalvage[i] = {i, 0, 1 + i % 20};
        // The entries share 16 definitions, so these repeat: entry 17 points at g_salvage[1] with
        // amount 18. partnerMessage() works out the definition's index with the same i % 16, so
        // the two must change together.
        t.partnerSalvage[i] = {&g_salvage[i % 16], 1 + i % 20};
    }
    for (int i = 0; i < kTradeMaxRecipes; ++i) {
        t.myRecipes[i] = {i + 1, 0, 1 + i % 5};
        // The trade slot indexes g_recipes directly, so that array needs at least kTradeMaxRecipes
        // elements.
        t.partnerRecipes[i] = {&g_recipes[i], 1 + i % 5};
    }
    for (int i = 0; i < kTradeMaxPowers; ++i) {
        // The same kind of split by ten: entry 37 becomes {3, 7}.
        t.myPowers[i] = {i / 10, i % 10, 0};
        t.partnerPowers[i].iChargesLeft = i;
        t.partnerPowers[i].fUsageLeft = 0.5f;
        t.partnerPowers[i].fInGameAge = 3600;
        t.partnerPowers[i].iCreatedAt = 900000000 + i;
    }
}

// Walks the counts in the state, not the array limits, so a shorter list gives a shorter message.
// The unsigned casts expect values of zero or more, as fill() supplies; a negative one would wrap
// to a huge number and lengthen the encoding.
vtrbench::TradeUpdate myMessage(const TradeState& t) {
    vtrbench::TradeUpdate m;
    m.set_partner(uint32_t(t.partnerId));
    m.set_accepted(uint32_t(t.myAccepted));
    m.set_influence(uint32_t(t.myInfluence));
    for (int i = 0; i < t.myEnhancementCount; ++i) m.add_enhancements()->set_first(uint32_t(t.myEnhancements[i].first));
    for (int i = 0; i < t.myInspirationCount; ++i) {
        vtrbench::TradeEntry* e = m.add_inspirations();
        e->set_first(uint32_t(t.myInspirations[i].first));
        e->set_second(uint32_t(t.myInspirations[i].second));
    }
    for (int i = 0; i < t.mySalvageCount; ++i) {
        vtrbench::TradeEntry* e = m.add_salvage();
        e->set_first(uint32_t(t.mySalvage[i].first));
        e->set_amount(uint32_t(t.mySalvage[i].amount));
    }
    for (int i = 0; i < t.myRecipeCount; ++i) {
        vtrbench::TradeEntry* e = m.add_recipes();
        e->set_first(uint32_t(t.myRecipes[i].first));
        e->set_amount(uint32_t(t.myRecipes[i].amount));
    }
    for (int i = 0; i < t.myPowerCount; ++i) {
        vtrbench::TradePower* p = m.add_powers();
        p->set_id(uint32_t(t.myPowers[i].first));
        p->set_uses(uint32_t(t.myPowers[i].second));
    }
    return m;
}

// Carries both sides' influence, unlike myMessage(). Salvage entries hold only a pointer to their
// definition, so the index sent is worked out from the slot number.
vtrbench::TradeUpdate partnerMessage(const TradeState& t) {
    vtrbench::TradeUpdate m;
    m.set_partner_accepted(uint32_t(t.partnerAccepted));
    m.set_influence(uint32_t(t.myInfluence));
    m.set_partner_influence(uint32_t(t.partnerInfluence));
    for (int i = 0; i < t.partnerEnhancementCount; ++i) m.add_enhancements()->set_second(uint32_t(t.partnerEnhancements[i].iLevel));
    // Entries with no field set still cost a tag and a zero length each, so their number survives
    // parsing.
    for (int i = 0; i < t.partnerInspirationCount; ++i) m.add_inspirations();
    for (int i = 0; i < t.partnerSalvageCount; ++i) {
        vtrbench::TradeEntry* e = m.add_salvage();
        e->set_first(uint32_t(i % 16));
        e->set_amount(uint32_t(t.partnerSalvage[i].amount));
    }
    for (int i = 0; i < t.partnerRecipeCount; ++i) {
        vtrbench::TradeEntry* e = m.add_recipes();
        // Follows the definition pointer, so each slot below the count must have a recipe set.
        e->set_first(uint32_t(t.partnerRecipes[i].recipe->id));
        e->set_amount(uint32_t(t.partnerRecipes[i].amount));
    }
    for (int i = 0; i < t.partnerPowerCount; ++i) {
        const Power& pw = t.partnerPowers[i];
        vtrbench::TradePower* p = m.add_powers();
        p->set_uses(uint32_t(pw.iChargesLeft));
        p->set_usage_left(pw.fUsageLeft);
        p->set_lifetime_left(pw.fInGameAge);
        p->set_created(uint32_t(pw.iCreatedAt));
    }
    return m;
}

void BM_OurUpdateEncode(benchmark::State& state) {
    fill();
    uint32_t bits = 0;
    for (auto _ : state) {
        tradeSend();
        Packet* p = commInputPacket();
        // The length and data are read before commFreeInputPacket(), after which p must not be
        // used. Freeing on each pass keeps bits the size of a single update.
        bits = p->stream.bitLength;
        benchmark::DoNotOptimize(p->stream.data);
        commFreeInputPacket();
    }
    state.counters["bits"] = bits;
    state.counters["updates/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OurUpdateEncode);

void BM_ProtobufUpdateEncode(benchmark::State& state) {
    fill();
    std::string out;
    for (auto _ : state) {
        // Building the message is timed too, since tradeSend() also starts from the trade state on
        // each pass.
        const vtrbench::TradeUpdate m = myMessage(tradeState());
        out.clear();
        m.SerializeToString(&out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bits"] = double(out.size() * 8);
    state.counters["updates/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProtobufUpdateEncode);

void BM_OurPartnerDecode(benchmark::State& state) {
    fill();
    Packet* w = pktCreate(__FILE__, __LINE__);
    // Written once, outside the timing. Each pass then reads its own copy, so w stays untouched as
    // the source.
    tradetest::writeServerUpdate(w, tradeState());
    const uint32_t bits = w->stream.bitLength;
    for (auto _ : state) {
        Packet* r = pktCreate(__FILE__, __LINE__);
        while (r->stream.capacity < w->stream.size + 8) pktGrowBuffer(&r->stream);
        // Rounds the bits up to whole bytes: 13 bits give 20 / 8 = 2 bytes. The exact bit length
        // is kept beside the byte size, so the padding is not counted as data.
        std::memcpy(r->stream.data, w->stream.data, (bits + 7) / 8);
        r->stream.bitLength = bits;
        r->stream.size = (bits + 7) / 8;
        bsChangeMode(&r->stream, kBsModeRead);
        benchmark::DoNotOptimize(tradeReceiveUpdate(r));
        pktFree(r);
    }
    pktFree(w);
    state.counters["bits"] = bits;
    state.counters["updates/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OurPartnerDecode);

void BM_ProtobufPartnerDecode(benchmark::State& state) {
    fill();
    std::string wire;
    partnerMessage(tradeState()).SerializeToString(&wire);
    for (auto _ : state) {
        vtrbench::TradeUpdate m;
        m.ParseFromString(wire);
        benchmark::DoNotOptimize(m.powers_size());
    }
    // Serialised protobuf is whole bytes, so this figure is always a multiple of 8, while the
    // packet's is an exact bit count.
    state.counters["bits"] = double(wire.size() * 8);
    state.counters["updates/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProtobufPartnerDecode);

}  // namespace

BENCHMARK_MAIN();
