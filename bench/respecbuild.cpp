// The respecification's whole build on the wire (command 78's fields after the patron, as
// `respecWriteBuild` writes them: 24 powers, 67 slots placed, every slot of the build filled,
// 70 inventory positions with 30 held and a pile of 40) beside Protocol Buffers building and
// serialising a message with the same fields (bench/respecbuild.proto); and the pile sorted as
// every placement frame sorts it (100 enhancements, already in order after the first frame, and
// shuffled) beside boost's spin sort with the same comparison. Counters: the build's size in
// bits, builds or sorts per second.
#include <benchmark/benchmark.h>

#include <boost/sort/sort.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "character/boost.h"
#include "character/character.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"
#include "economy/respec.h"
#include "net/packet.h"
#include "respecbuild.pb.h"

namespace {

// A single character build is made once and then read by two encoders: respecWriteBuild() into a
// fresh packet, and message() into a protobuf object that is then serialised. Half of the build
// lives in the character and half in the global respec() state, so both encoders need build() to
// have run first. The pile benchmarks take their enhancement definitions from the same build but
// sort 100 separate enhancements, lending them to respec() for the length of one sort and then
// putting the build's own pile back.
constexpr int kSets = 6, kPowersPerSet = 4, kSlotsPerPower = 4, kHeld = 30, kPile = 40;

// Must stay where it is constructed: the power sets keep the address of c, while powers, boosts
// and boost names point into defs, boosts and names. Those vectors get their full size before the
// first address is taken, since a later resize would leave the pointers dangling.
struct Build {
    std::vector<BasePower> defs;
    std::vector<BasePower> boosts;
    std::vector<std::string> names;
    std::vector<BasePowerSet> setDefs;
    Character c{};
    Build() {
        packetStartup(0);
        defs.resize(kSets * kPowersPerSet);
        boosts.resize(20);
        names.resize(20);
        setDefs.resize(kSets);
        // Steps of 977 from 0x10000 end at 88007 for the 24th power, below the 0x20000 where the
        // boosts start, so no two definitions share a value.
        for (size_t i = 0; i < defs.size(); ++i) defs[i].crcFullName = int(0x10000 + i * 977);
        for (size_t i = 0; i < boosts.size(); ++i) {
            // 7 and 20 have no common factor, so the suffixes run 0, 7, 14, 1 and so on through
            // all twenty without a repeat, in an order that differs from the index.
            names[i] = "Veraviri_Boost_" + std::to_string((i * 7) % 20);
            boosts[i].pchName = boosts[i].pchFullName = names[i].c_str();
            boosts[i].crcFullName = int(0x20000 + i);
        }
        RespecState& r = respec();
        int boost = 0;
        for (int s = 0; s < kSets; ++s) {
            PowerSet* ps = powerset_Create(&setDefs[size_t(s)]);
            ps->pOwner = &c;
            ps->iIndex = s;
            eaPush(&c.powerSets, ps);
            for (int p = 0; p < kPowersPerSet; ++p) {
                Power* power = power_Create(&defs[size_t(s * kPowersPerSet + p)]);
                power->pOwnerSet = ps;
                power->iIndex = p;
                eaPush(&ps->ppPowerList, power);
                r.chosenPowers.push_back(new RespecPowerChoice{ps, nullptr, power->pDefinition});
                for (int k = 0; k < kSlotsPerPower; ++k) {
                    Boost* b = boost_Create(&boosts[size_t(boost++ % 20)], k, power, 30, k % 3, nullptr, 0, nullptr, 0);
                    // Odd slots name their own power as the origin and even slots have none, so
                    // half of the 96 slotted boosts take the longer form in origin().
                    b->ppowOriginal = k % 2 ? power : nullptr;
                    eaPush(&power->ppSlots, b);
                    // Four entries per power reach the cap of 67 after 16 whole powers (64
                    // entries) and three from the seventeenth. The boosts themselves still fill
                    // every slot.
                    if (r.slotPowers.size() < 67) r.slotPowers.push_back(power);
                }
            }
        }
        // Held boosts take the even positions 0 to 58, leaving gaps, so both encoders have to deal
        // with empty positions between full ones.
        for (int k = 0; k < kHeld; ++k)
            c.boosts[k * 2] = boost_Create(&boosts[size_t(k % 20)], k * 2, nullptr, 25, 0, nullptr, 0, nullptr, 0);
        for (int k = 0; k < kPile; ++k)
            r.pile.push_back(boost_Create(&boosts[size_t(k % 20)], k, nullptr, 10 + k % 30, k % 3, nullptr, 0, nullptr, 0));
    }
};
Build& build() {
    static Build b;
    return b;
}

// A null ppowOriginal means the boost came from the inventory, and its index alone is enough.
// Otherwise the power's index and its set's index are added, which requires pOwnerSet to be set.
void origin(vtrbench::RespecOrigin* o, const Boost* b) {
    o->set_index(uint32_t(b->idx));
    o->set_from_inventory(!b->ppowOriginal);
    if (b->ppowOriginal) {
        o->set_power(uint32_t(b->ppowOriginal->iIndex));
        o->set_set(uint32_t(b->ppowOriginal->pOwnerSet->iIndex));
    }
}

vtrbench::RespecBuild message(const Character& c) {
    const RespecState& r = respec();
    vtrbench::RespecBuild m;
    m.set_class_name("Class_Veraviri");
    m.set_origin_name("Science");
    m.set_has_patron(true);
    m.set_patron(0);
    for (const RespecPowerChoice* p : r.chosenPowers) m.add_powers(uint32_t(p->power->crcFullName));
    for (const Power* p : r.slotPowers) m.add_slot_powers(uint32_t(p->pDefinition->crcFullName));
    for (int s = 0; s < eaSize(&c.powerSets); ++s)
        for (int p = 0; p < eaSize(&c.powerSets[s]->ppPowerList); ++p) {
            const Power* power = c.powerSets[s]->ppPowerList[p];
            for (int k = 0; k < eaSize(&power->ppSlots); ++k) {
                vtrbench::RespecSlotted* e = m.add_slotted();
                e->set_power(uint32_t(power->pDefinition->crcFullName));
                e->set_slot(uint32_t(k));
                origin(e->mutable_origin(), power->ppSlots[k]);
            }
        }
    for (const Boost* b : c.boosts) {
        // One flag goes out per position, but an inventory entry only for a held boost, so the nth
        // entry belongs to the nth true flag.
        m.add_inventory_held(b != nullptr);
        if (b) origin(m.add_inventory(), b);
    }
    for (const Boost* b : r.pile) origin(m.add_pile(), b);
    return m;
}

void BM_OurBuildEncode(benchmark::State& state) {
    Build& b = build();
    uint32_t bits = 0;
    for (auto _ : state) {
        // Creating and freeing the packet is inside the timing, as building and destroying the
        // message is in the protobuf loop.
        Packet* p = pktCreate(__FILE__, __LINE__);
        pktSendString(p, "Class_Veraviri");
        pktSendString(p, "Science");
        pktSendBits(p, 1, 1);
        pktSendBitsPack(p, 4, 0);
        respecWriteBuild(p, &b.c);
        // Has to be read before pktFree(). It is the size of one build, overwritten on each pass
        // and not summed.
        bits = p->stream.bitLength;
        benchmark::DoNotOptimize(p->stream.data);
        pktFree(p);
    }
    state.counters["bits"] = bits;
    state.counters["builds/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OurBuildEncode);

void BM_ProtobufBuildEncode(benchmark::State& state) {
    Build& b = build();
    std::string out;
    for (auto _ : state) {
        const vtrbench::RespecBuild m = message(b.c);
        out.clear();
        m.SerializeToString(&out);
        benchmark::DoNotOptimize(out.data());
    }
    // Serialised output is whole bytes, so this count is a multiple of 8, while the packet's is
    // its exact bit length.
    state.counters["bits"] = double(out.size() * 8);
    state.counters["builds/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProtobufBuildEncode);

// A pile of 100: sorted (every frame after the first) or shuffled (the frame after a drop).
std::vector<Boost*> pileOf(bool shuffled) {
    Build& b = build();
    std::vector<Boost*> pile;
    // The definition repeats every 20 steps and the fourth argument every 50, so the pair first
    // repeats after 100: all the enhancements here differ. The caller owns them and must destroy
    // them.
    for (int k = 0; k < 100; ++k)
        pile.push_back(boost_Create(&b.boosts[size_t((k * 13) % 20)], k, nullptr, (k * 7) % 50, k % 3, nullptr, 0,
                                    nullptr, 0));
    if (!shuffled) std::stable_sort(pile.begin(), pile.end(), &respecPileCompare);
    return pile;
}

template <bool Ours>
void pileSort(benchmark::State& state) {
    const std::vector<Boost*> start = pileOf(state.range(0) != 0);
    std::vector<Boost*> pile;
    for (auto _ : state) {
        // Both variants pay for this copy. Without it, every pass after the first would sort a
        // pile already in order.
        pile = start;
        if (Ours) {
            // respecSortPile() takes no argument and works on the shared pile, so the test pile is
            // swapped in and out again. Skipping the second swap would leave the encoders reading
            // enhancements destroyed below.
            respec().pile.swap(pile);
            respecSortPile();
            respec().pile.swap(pile);
        } else {
            boost::sort::spinsort(pile.begin(), pile.end(), &respecPileCompare);
        }
        benchmark::DoNotOptimize(pile.data());
    }
    // Sorting only reorders pointers in the copies, so start still holds each enhancement exactly
    // once.
    for (Boost* b : start) boost_Destroy(b);
    state.counters["sorts/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_OurPileSort(benchmark::State& state) { pileSort<true>(state); }
void BM_BoostSpinSortPile(benchmark::State& state) { pileSort<false>(state); }
BENCHMARK(BM_OurPileSort)->Arg(0)->Arg(1);
BENCHMARK(BM_BoostSpinSortPile)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
