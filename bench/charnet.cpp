// The powers block of an eight-build player (shared sets with two temporary powers, a set of
// three powers with enhancements and components in every build, pending lists, an empty set):
// written and read by the character transfer, beside Protocol Buffers building, serialising and
// parsing a message with the same fields (bench/charnet.proto). The same work on both sides:
// our read of the block into no character (every field read, the power and salvage ids looked
// up, nothing kept) beside protobuf's parse, which fills its message only. Our decode into a
// character also rebuilds the owned sets, powers and enhancements: that is extra work, timed
// apart (PowersBlockDecode less PowersBlockRead). Counters: the block's size in bits, and blocks
// per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "character/boost.h"
#include "character/character.h"
#include "character/charnet.h"
#include "character/rewardtoken.h"
#include "charnet.pb.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "file/conprint.h"
#include "net/packet.h"
#include "support/character/charkit.h"
#include "system/error.h"
#include "system/log.h"

namespace {

// Times four ways of moving one player's powers between memory and wire form, all starting from
// the character held in g_source. Each benchmark calls setUp first, which builds that character
// once for the whole run. The packet side writes it with character_SendPowers and reads copies
// back through receiveBlocks; the protobuf side first turns it into a message with toMessage, then
// serialises or parses that. Walking the builds switches the shared character from build to build,
// so whoever walks it must leave it on its active build for the next benchmark.
Entity* g_source = nullptr;

// Needs the power definitions loaded and a character that already owns the temporary set, since
// that set is found here, not created.
void fillCharacter(Character* c) {
    const float vars[4] = {0.33f, 0.2f, 0, 1.5f};
    const BoostComponent comps[2] = {{kRewardItemType_Salvage, "Vora_Dust", 1},
                                     {kRewardItemType_Salvage, "Teli_Sap", 0}};
    PowerSet* temp = character_FindPowerSet(c, charkit::set("Temporary_Powers.Temporary_Powers"));
    for (uint32_t id : {501u, 502u})
        powerset_AddPower(charkit::power("Temporary_Powers.Temporary_Powers.Ruzo_Jetpack"), temp, id, nullptr);
    for (int b = 0; b < kCharacterBuilds; ++b) {
        // The switch comes before any set is added, because c->powerSets shows the sets of the
        // build switched to.
        entity_SwitchBuild(c->entity, b);
        c->buildLevels[b] = 20 + b;
        PowerSet* flame = character_OwnPowerSet(charkit::set("Arcane_Blast.Flame"), c);
        // Ward gets no powers, which exercises the empty-set branch in toMessage.
        character_OwnPowerSet(charkit::set("Arcane_Guard.Ward"), c);
        for (const char* name : {"Arcane_Blast.Flame.Scorch", "Arcane_Blast.Flame.Sear", "Arcane_Blast.Flame.Scorch"}) {
            Power* p = powerset_AddPower(charkit::power(name), flame, 0, nullptr);
            p->iExtraSlots = 6;
            power_SetFreeBoostSlots(p);
            p->fRange = 60;
            p->iChargesLeft = 2;
            p->fUsageLeft = 10.5f;
            p->iCreatedAt = 0x0abcde;
            p->bUsable = 1;
            Boost source{};
            std::copy(vars, vars + 4, source.afVars);
            std::copy(comps, comps + 2, source.aComponents);
            // Every second slot is filled: of six slots, 0, 2 and 4 get an enhancement and 1, 3
            // and 5 are passed over, so the block carries both filled and empty slots.
            for (int s = 0; s < eaSize(&p->ppSlots); s += 2)
                power_SlotBoost(&source, p, s, charkit::power("Boosts.Quenti_Set.Quenti_Acc"), 25, 1);
            eaPush(&p->ppSlotsPending, boost_Create(charkit::power("Boosts.Quenti_Set.Quenti_Dmg"), 0, p, 30, 0,
                                                    vars, 4, comps, 2));
        }
    }
    // The loop leaves the entity on the last build, so the active build is recorded and then
    // switched to, keeping the two in step.
    c->activeBuild = 2;
    entity_SwitchBuild(c->entity, 2);
}

// The library may call a benchmark function several times while it settles the iteration count, so
// only the first call does the work. The order matters: definitions are loaded before the
// character that looks them up is filled.
void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    // Errors, log lines and console output are dropped from here on, so a problem while loading
    // prints nothing through these channels.
    errorSetCallback([](const char*) {});
    logSetCallback([](int, const char*) {});
    conSetLinePrinter([](const char*) {});
    packetStartup(0);
    charkit::loadPowers();
    charkit::installLinks();
    g_source = charkit::newEntity(true);
    fillCharacter(g_source->pchar);
}

// ---- The same block as a message

void toMessage(const Boost* b, vtrbench::Enhancement* m) {
    // An empty slot still becomes an entry, with present false and nothing else, so an entry's
    // index in the message equals its slot number.
    m->set_present(b != nullptr);
    if (!b) return;
    m->set_id(uint32_t(b->ppowBase->crcFullName));
    m->set_level(uint32_t(b->iLevel));
    m->set_combines(uint32_t(b->iNumCombines));
    for (float v : b->afVars) m->add_vars(v);
    for (int i = 0; i < boost_CountComponents(b->aComponents); ++i) {
        vtrbench::Component* c = m->add_components();
        c->set_type(uint32_t(b->aComponents[i].type));
        // The component's name is looked up as a numeric id here, so that lookup is part of the
        // timed protobuf encoding.
        c->set_id(uint32_t(rewardslot_GetItemId(b->aComponents[i].pchName, b->aComponents[i].type)));
        c->set_filled(b->aComponents[i].bFilled);
    }
}

void toMessage(Character* c, vtrbench::PowersBlock* m) {
    m->set_player(true);
    m->set_active_build(uint32_t(c->activeBuild));
    for (int level : c->buildLevels) m->add_build_levels(uint32_t(level));
    const int shared = powerdict_SharedSetCount();
    for (int b = 0; b < kCharacterBuilds; ++b) {
        entity_SwitchBuild(c->entity, b);
        vtrbench::Build* build = m->add_builds();
        build->set_number(uint32_t(b));
        build->set_set_count(uint32_t(eaSize(&c->powerSets)));
        // The shared sets come first in every build's list and are written with build 0 only. With
        // 3 shared sets and 5 in all, build 0 writes indices 0 to 4 and build 1 only 3 and 4,
        // while set_count is 5 for both.
        for (int s = b > 0 ? shared : 0; s < eaSize(&c->powerSets); ++s) {
            const PowerSet* set = c->powerSets[s];
            vtrbench::OwnedSet* ms = build->add_sets();
            ms->set_level(uint32_t(set->iLevelTaken));
            // The power list can hold null entries, so owned powers are counted one by one instead
            // of taking the list's size.
            int m0 = 0;
            for (int p = 0; p < eaSize(&set->ppPowerList); ++p) m0 += set->ppPowerList[p] != nullptr;
            // A set is otherwise identified only through its powers, so an empty one sends the id
            // of the first power in its definition. The size test keeps a definition without
            // powers from being indexed.
            if (m0 == 0 && eaSize(&set->pDefinition->ppPowers))
                ms->set_first_power(uint32_t(set->pDefinition->ppPowers[0]->crcFullName));
            for (int p = 0; p < eaSize(&set->ppPowerList); ++p) {
                const Power* pw = set->ppPowerList[p];
                if (!pw) continue;
                vtrbench::OwnedPower* mp = ms->add_powers();
                mp->set_id(uint32_t(pw->pDefinition->crcFullName));
                mp->set_level_taken(uint32_t(pw->iLevelTaken));
                mp->set_range(pw->fRange);
                mp->set_charges(uint32_t(pw->iChargesLeft));
                mp->set_usage_left(pw->fUsageLeft);
                mp->set_in_game_age(pw->fInGameAge);
                mp->set_created_at(uint32_t(pw->iCreatedAt));
                mp->set_usable(pw->bUsable);
                mp->set_disabled(pw->bDisabled);
                mp->set_unique_id(pw->idUnique);
                for (int i = 0; i < eaSize(&pw->ppSlots); ++i) toMessage(pw->ppSlots[i], mp->add_slots());
                for (int i = 0; i < eaSize(&pw->ppSlotsPending); ++i) toMessage(pw->ppSlotsPending[i], mp->add_pending());
            }
        }
    }
    // Undoes the switching done by the loop, so the shared character is back on its active build.
    entity_SwitchBuild(c->entity, c->activeBuild);
    m->set_final_build(uint32_t(c->activeBuild));
}

// Reading uses up a packet's stream, so each read gets its own copy, which the caller frees.
Packet* copyForReading(const Packet* written) {
    Packet* p = pktCreate(__FILE__, __LINE__);
    // Rounds up to whole bytes: 13 bits give (13 + 7) / 8 = 2. The exact bit length is carried
    // over separately below.
    const uint32_t bytes = (written->stream.bitLength + 7) / 8;
    while (p->stream.capacity < bytes + 8) pktGrowBuffer(&p->stream);
    std::memcpy(p->stream.data, written->stream.data, bytes);
    p->stream.bitLength = written->stream.bitLength;
    p->stream.size = bytes;
    p->flags = 0;
    // Switched to reading only once the data and both lengths are in place.
    bsChangeMode(&p->stream, kBsModeRead);
    return p;
}

void BM_PowersBlockEncode(benchmark::State& state) {
    setUp();
    uint32_t bits = 0;
    for (auto _ : state) {
        Packet* p = pktCreate(__FILE__, __LINE__);
        p->flags = 0;
        character_SendPowers(p, g_source->pchar);
        bits = p->stream.bitLength;
        benchmark::DoNotOptimize(p->stream.data);
        pktFree(p);
    }
    state.counters["bits"] = bits;
    state.counters["blocks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The block read into c (null: into no character), a fresh copy of the written packet each time.
void receiveBlocks(benchmark::State& state, Character* c) {
    Packet* written = pktCreate(__FILE__, __LINE__);
    written->flags = 0;
    character_SendPowers(written, g_source->pchar);
    for (auto _ : state) {
        // Making, checking and freeing the copy stay outside the timing; only
        // character_ReceivePowers is measured.
        state.PauseTiming();
        Packet* p = copyForReading(written);
        state.ResumeTiming();
        character_ReceivePowers(p, c);
        state.PauseTiming();
        // A read that stops short or sets an error flag fails the benchmark, so no rate is
        // reported for a partly read block. The packet is still freed below.
        if (!pktEnd(p) || p->stream.errorFlags) state.SkipWithError("the block was not read whole");
        pktFree(p);
        state.ResumeTiming();
    }
    state.counters["bits"] = written->stream.bitLength;
    state.counters["blocks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    pktFree(written);
}

void BM_PowersBlockDecode(benchmark::State& state) {
    setUp();
    // One character serves all iterations, so after the first, each read goes into a character
    // that already holds the block.
    Entity* into = charkit::newEntity(true);
    receiveBlocks(state, into->pchar);
    entFree(into);
}

void BM_PowersBlockRead(benchmark::State& state) {
    setUp();
    receiveBlocks(state, nullptr);
}

void BM_ProtobufEncode(benchmark::State& state) {
    setUp();
    std::string bytes;
    for (auto _ : state) {
        vtrbench::PowersBlock m;
        // Filling the message is timed along with serialising, because character_SendPowers also
        // walks the character.
        toMessage(g_source->pchar, &m);
        // The string lives outside the loop and is only cleared, so its storage can be reused
        // between iterations.
        bytes.clear();
        m.SerializeToString(&bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bits"] = double(bytes.size() * 8);
    state.counters["blocks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ProtobufDecode(benchmark::State& state) {
    setUp();
    vtrbench::PowersBlock source;
    toMessage(g_source->pchar, &source);
    const std::string bytes = source.SerializeAsString();
    for (auto _ : state) {
        // A new message each time, so its allocation and destruction count towards the parse.
        vtrbench::PowersBlock m;
        if (!m.ParseFromString(bytes)) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(m.builds_size());
    }
    state.counters["bits"] = double(bytes.size() * 8);
    state.counters["blocks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_PowersBlockEncode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProtobufEncode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PowersBlockRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PowersBlockDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProtobufDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
