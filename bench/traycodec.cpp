// The power tray set a player's change sends (the rows' trays, the detached trays' word, all 720
// slots of the eight builds, the default power): a full set of a level-50 player, 40 powers
// and 6 macros in build 0 and 30 powers in build 1, written by the HUD's change message and read
// by the full update's receive, beside Protocol Buffers building, serialising and parsing a
// message with the same fields (bench/traycodec.proto). Counters: the set's size in bits, and
// sets per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "character/character.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entinstall.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/tray.h"
#include "file/conprint.h"
#include "hud/trays.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "system/error.h"
#include "system/log.h"
#include "traycodec.pb.h"

namespace {

// Builds one player with a filled tray on first use and times four ways of moving that tray.
// player() is the shared entry: it sets up the systems, the entity, its power sets and its tray,
// then keeps the result in g_player for later calls. The two packet benchmarks write the tray with
// traySendUpdate() or read it back with tray_Receive(); the two protobuf ones go through
// buildMessage(), which reads the same tray. The power sets point into the static definition
// arrays here, which therefore must outlive the player.
constexpr int kSets = 10, kPowersPerSet = 10;
BasePower g_powers[kPowersPerSet];
BasePowerSet g_setDefs[kSets];
Entity* g_player = nullptr;

// Lays the powers out tray by tray from slot 0, and the macros in tray 8 of the same build. The
// powers must stop short of tray 8, and the macros must fit in one tray, or they would run into
// each other or past its slots.
void fill(Tray* tray, int build, int powers, int macros) {
    for (int i = 0; i < powers; ++i) {
        TrayObj* obj = tray_GetObj(tray, kTrayKind_Main, build, i / kTraySlots, i % kTraySlots, true);
        // Turns the running number into a set and a power within it: 39 becomes set 3, power 9. So
        // 40 powers draw on the first four of the ten sets.
        trayobj_InitPower(obj, i / kPowersPerSet, i % kPowersPerSet, 0);
    }
    for (int i = 0; i < macros; ++i) {
        TrayObj* obj = tray_GetObj(tray, kTrayKind_Main, build, 8, i, true);
        // Holds the eight letters, up to seven digits and the terminator; snprintf would cut a
        // longer name.
        char name[16];
        std::snprintf(name, sizeof name, "Veraviri%d", i);
        trayobj_Init(false, obj, "powexec_name Saroveth$$emote wave", name, "Macro_Button_01.tga");
    }
}

// Later calls return the stored player, so the definitions, sets and slots are set up once,
// however often the benchmarks are run. g_player is assigned last, when the tray and default power
// are in place.
Entity* player() {
    if (g_player) return g_player;
    errorSetCallback([](const char*) {});
    logSetCallback([](int, const char*) {});
    conSetLinePrinter([](const char*) {});
    packetStartup(0);
    entInstall();
    for (int i = 0; i < kPowersPerSet; ++i) g_powers[i].pchName = "Saroveth";
    Entity* e = entAlloc();
    // The kind is recorded before the player's variables are set up, and both come before e->pchar
    // and e->pl are used below.
    entTypes[e->slot].kind = kEntKindPlayer;
    entInitPlayerVars(kEntKindPlayer, e);
    entSetOwnPlayer(e);
    std::snprintf(e->authName, sizeof e->authName, "%s", "veraviri");
    Character* c = e->pchar;
    c->entity = e;
    for (BasePowerSet& def : g_setDefs) {
        PowerSet* set = character_AddPowerSet(&def, c);
        // All ten sets share the same ten power definitions, giving 100 owned powers in all.
        for (const BasePower& p : g_powers) powerset_AddPower(&p, set, 0, nullptr);
    }
    // Must follow the loop above: copied earlier, the builds' lists would lack the sets just
    // added.
    for (int b = 0; b < kCharacterBuilds; ++b) eaCopy(&c->buildPowerSets[b], &c->powerSets);
    // Keeps a tray the entity already has and makes one only if there is none.
    if (!e->pl->tray) e->pl->tray = tray_Create();
    fill(e->pl->tray, 0, 40, 6);
    fill(e->pl->tray, 1, 30, 0);
    e->pl->tray->received = 1;
    // Set 0, power 3 is repeated as fixed numbers at the end of buildMessage(), so a change here
    // must be made there too.
    c->autoPower = c->powerSets[0]->ppPowerList[3];
    g_player = e;
    return e;
}

// The same fields in the protobuf message.
vtrbench::TraySet buildMessage(Entity* e) {
    vtrbench::TraySet m;
    const Tray* tray = e->pl->tray;
    for (int row = 0; row < kTrayWindows; ++row) m.add_cur_tray(uint32_t(tray->curTray[row]));
    m.set_single_trays(tray->singleTrays);
    TrayObj** slots = tray->internals->slot;
    for (int i = 0; i < kTrayMainSlots; ++i) {
        // The slot array may be shorter than kTrayMainSlots or hold null entries. Both cases still
        // add an empty slot message, so a slot's position in the list remains its index.
        const TrayObj* obj = i < eaSize(&slots) ? slots[i] : nullptr;
        vtrbench::TraySlot* s = m.add_slots();
        if (!obj) continue;
        s->set_type(uint32_t(obj->type));
        // Powers and inspirations share the same two number fields, macros carry three strings,
        // and other types send their type alone.
        if (obj->type == kTrayItemType_Power || obj->type == kTrayItemType_Inspiration) {
            s->set_set_or_column(uint32_t(obj->iset));
            s->set_power_or_row(uint32_t(obj->ipow));
        } else if (obj->type == kTrayItemType_Macro) {
            s->set_command(obj->command);
            s->set_short_name(obj->shortName);
            s->set_icon_name(obj->iconName);
        }
    }
    m.set_has_default(true);
    m.set_default_set(0);
    m.set_default_power(3);
    return m;
}

// One change as the player makes it: the set written into the client input packet.
void BM_OurChangeMessage(benchmark::State& state) {
    // The returned pointer is not needed, but the call is: traySendUpdate() takes no entity, and
    // player() is what registers this one as the own player.
    player();
    uint32_t bits = 0;
    for (auto _ : state) {
        traySendUpdate();
        Packet* p = commInputPacket();
        bits = p->stream.bitLength;
        benchmark::DoNotOptimize(p->stream.data);
        commFreeInputPacket();
    }
    state.counters["bits"] = bits;
    state.counters["sets/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OurChangeMessage);

void BM_OurReceive(benchmark::State& state) {
    Entity* e = player();
    Packet* w = pktCreate(__FILE__, __LINE__);
    // Done once before timing; each pass copies these bits into a fresh packet and receives them
    // into the same player.
    tray_Send(w, e);
    const uint32_t bits = w->stream.bitLength;
    for (auto _ : state) {
        Packet* r = pktCreate(__FILE__, __LINE__);
        while (r->stream.capacity < w->stream.size + 8) pktGrowBuffer(&r->stream);
        // The copy, like creating and freeing the packet, falls inside the timed loop. A partial
        // last byte is included: 4001 bits need 501 bytes.
        std::memcpy(r->stream.data, w->stream.data, (bits + 7) / 8);
        r->stream.bitLength = bits;
        r->stream.size = (bits + 7) / 8;
        bsChangeMode(&r->stream, kBsModeRead);
        tray_Receive(r, e);
        pktFree(r);
    }
    pktFree(w);
    state.counters["bits"] = bits;
    // kIsRate divides the pass count by the measured time, giving sets per second.
    state.counters["sets/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OurReceive);

void BM_ProtobufBuildAndSerialise(benchmark::State& state) {
    Entity* e = player();
    std::string out;
    for (auto _ : state) {
        const vtrbench::TraySet m = buildMessage(e);
        out.clear();
        m.SerializeToString(&out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bits"] = double(out.size() * 8);
    state.counters["sets/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProtobufBuildAndSerialise);

void BM_ProtobufParse(benchmark::State& state) {
    // Built and serialised before the loop, so only constructing and parsing the message are
    // timed.
    const std::string bytes = buildMessage(player()).SerializeAsString();
    for (auto _ : state) {
        vtrbench::TraySet m;
        m.ParseFromString(bytes);
        benchmark::DoNotOptimize(m.slots_size());
    }
    state.counters["bits"] = double(bytes.size() * 8);
    state.counters["sets/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProtobufParse);

}  // namespace

BENCHMARK_MAIN();
