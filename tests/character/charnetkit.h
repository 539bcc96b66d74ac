// Helpers of the character transfer tests: packets that free themselves, the live powers with
// their numeric ids, salvage items for component names, and a recorder of unknown-power
// reports in place of the map link.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "character/boost.h"
#include "character/charnet.h"
#include "character/rewardtoken.h"
#include "character/itemdict.h"
#include "character/salvage.h"
#include "charfixtures.h"
#include "core/earray.h"
#include "net/packet.h"
#include "support/packetcopy.h"

namespace charnettest {

inline constexpr uint32_t kMarker = 0xA5;

struct PacketDeleter {
    void operator()(Packet* p) const { pktFree(p); }
};
using PacketPtr = std::unique_ptr<Packet, PacketDeleter>;

inline PacketPtr newPacket() { return PacketPtr(pktCreate(__FILE__, __LINE__)); }
inline PacketPtr readable(const PacketPtr& out) { return PacketPtr(vtrtest::receivedCopy(out.get())); }
inline std::string bits(const PacketPtr& p) { return vtrtest::bitString(p.get(), p->stream.bitLength); }
inline std::vector<uint8_t> bytesOf(const PacketPtr& p) {
    return std::vector<uint8_t>(p->stream.data, p->stream.data + (p->stream.bitLength + 7) / 8);
}

// The live powers with their numeric ids, as loading sets them.
class LivePowersWithIds : public chartest::LivePowers {
public:
    LivePowersWithIds() {
        for (int i = 0; i < eaSize(&g_PowerDictionary.ppPowers); ++i)
            g_PowerDictionary.ppPowers[i]->crcFullName = basePower_CRC(g_PowerDictionary.ppPowers[i]);
    }
};

// Salvage items for component names and inventories: ids 1 and 2 by list order, the second
// of the Invention type.
class SalvageItems {
public:
    SalvageItems() {
        defs_[0].pchName = "Vora_Dust";
        defs_[1].pchName = "Teli_Sap";
        defs_[1].type = 1;
        for (::Salvage& d : defs_) eaPush(&g_SalvageDict.ppDefs, reinterpret_cast<ItemDefHeader*>(&d));
        EXPECT_TRUE(itemDict_BuildIndex(&g_SalvageDict, nullptr, false));
    }
    ~SalvageItems() {
        itemDict_Clear(&g_SalvageDict);
        eaDestroy(&g_SalvageDict.ppDefs);
    }
    SalvageItems(const SalvageItems&) = delete;
    SalvageItems& operator=(const SalvageItems&) = delete;
    const char* name(int i) const { return defs_[i].pchName; }
    const ::Salvage* item(int i) const { return &defs_[i]; }

private:
    ::Salvage defs_[2] = {};
};

struct Report {
    int dbId, uniqueId, crc;
};

// While one exists, unknown-power reports are recorded instead of sent.
class ReportRecorder {
public:
    ReportRecorder() {
        reports().clear();
        charnet_SetUnknownPowerSink([](int dbId, int uniqueId, int crc) {
            reports().push_back({dbId, uniqueId, crc});
        });
        charnet_ResetUnknownPowerReports();
    }
    ~ReportRecorder() { charnet_SetUnknownPowerSink(nullptr); }
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;
    static std::vector<Report>& reports() {
        static std::vector<Report> r;
        return r;
    }
};

inline void writeSeed(const char* target, const char* name, const PacketPtr& p) {
    const char* root = std::getenv("VTR_CHAR_SEED_DIR");
    if (!root) return;
    const std::string folder = std::string(root) + "/" + target;
    std::filesystem::create_directories(folder);
    std::ofstream out(folder + "/" + name, std::ios::binary);
    const std::vector<uint8_t> bytes = bytesOf(p);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A player with eight builds: shared sets (with two copies of a temporary power), a set in
// each build, enhancements with components in slots and in the second list, an empty set.
inline void buildEightBuilds(Character* c, const SalvageItems& salvage) {
    PowerSet* temp = character_FindPowerSet(c, chartest::LivePowers::set("Temporary_Powers.Temporary_Powers"));
    ASSERT_NE(temp, nullptr);
    powerset_AddPower(chartest::LivePowers::power("Temporary_Powers.Temporary_Powers.Ruzo_Jetpack"), temp, 501, nullptr);
    powerset_AddPower(chartest::LivePowers::power("Temporary_Powers.Temporary_Powers.Ruzo_Jetpack"), temp, 502, nullptr);
    PowerSet* leaping = character_FindPowerSet(c, chartest::LivePowers::set("Pool.Leaping"));
    powerset_AddPower(chartest::LivePowers::power("Pool.Leaping.Combat_Jumping"), leaping, 503, nullptr);
    for (int b = 0; b < kCharacterBuilds; ++b) {
        entity_SwitchBuild(c->entity, b);
        c->buildLevels[b] = 10 + b;
        PowerSet* flame = character_OwnPowerSet(chartest::LivePowers::set("Arcane_Blast.Flame"), c);
        flame->iLevelTaken = b;
        Power* p = powerset_AddPower(chartest::LivePowers::power("Arcane_Blast.Flame.Scorch"), flame,
                                     uint32_t(600 + b), nullptr);
        p->iLevelTaken = b + 1;
        p->iExtraSlots = 3;
        power_SetFreeBoostSlots(p);
        p->fRange = 40.0f + float(b);
        p->iChargesLeft = 3;
        p->fUsageLeft = 1.5f;
        p->fInGameAge = 0.25f;
        p->iCreatedAt = 0x123456;
        p->bUsable = 1;
        p->bDisabled = uint8_t(b & 1);
        const float vars[4] = {1, 2, 3, float(b)};
        BoostComponent comps[2] = {{kRewardItemType_Salvage, salvage.name(0), 1},
                                   {kRewardItemType_Salvage, salvage.name(1), 0}};
        Boost source{};
        std::copy(vars, vars + 4, source.afVars);
        std::copy(comps, comps + 2, source.aComponents);
        power_SlotBoost(&source, p, 0, chartest::LivePowers::power("Boosts.Quenti_Set.Quenti_Acc"), 20, 1);
        power_SlotBoost(nullptr, p, 2, chartest::LivePowers::power("Boosts.Quenti_Set.Quenti_Dmg"), 15, 0);
        for (int i = 0; i < 2; ++i)
            eaPush(&p->ppSlotsPending, boost_Create(chartest::LivePowers::power("Boosts.Quenti_Set.Quenti_Dmg"),
                                                    i, p, 5 + i, 0, vars, 4, comps, 1));
        if (b == 3) character_OwnPowerSet(chartest::LivePowers::set("Arcane_Guard.Ward"), c);
    }
    c->activeBuild = 3;
    entity_SwitchBuild(c->entity, 3);
}

// Hand-made non-player block: one set of the temporary powers with count powers of the jet pack,
// the first with pending entries.
inline PacketPtr temporaryBlock(int count, int pending, uint32_t unknownId = 0) {
    auto out = newPacket();
    pktSendBits(out.get(), 1, 0);
    pktSendBitsPack(out.get(), 4, 1);
    pktSendBitsPack(out.get(), 5, 2);
    pktSendBitsPack(out.get(), 4, uint32_t(count));
    for (int i = 0; i < count; ++i) {
        if (unknownId && i == 1)
            pktSendBitsAuto(out.get(), unknownId);
        else
            basePower_Send(out.get(), chartest::LivePowers::power("Temporary_Powers.Temporary_Powers.Ruzo_Jetpack"));
        pktSendBitsPack(out.get(), 5, 1);
        pktSendF32(out.get(), 0);
        pktSendBitsPack(out.get(), 3, 0);
        pktSendF32(out.get(), 0);
        pktSendF32(out.get(), 0);
        pktSendBitsPack(out.get(), 24, 0);
        pktSendBitsAuto(out.get(), 1);
        pktSendBitsAuto(out.get(), 0);
        pktSendBitsAuto(out.get(), uint32_t(i + 1));
        pktSendBitsPack(out.get(), 4, 0);
        const int g = i == 0 ? pending : 0;
        pktSendBitsAuto(out.get(), uint32_t(g));
        for (int k = 0; k < g; ++k) {
            Boost* b = boost_Create(chartest::LivePowers::power("Boosts.Quenti_Set.Quenti_Dmg"), 0, nullptr, k % 30,
                                    0, nullptr, 0, nullptr, 0);
            boost_Send(out.get(), b);
            boost_Destroy(b);
        }
    }
    pktSendBits(out.get(), 8, kMarker);
    return out;
}

// The server's side of the incremental update, field by field.
struct UpdateWriter {
    PacketPtr p = newPacket();
    Packet* get() { return p.get(); }
    void ref(int b, int s, int i) { powerRef_Send(get(), b, s, i); }
    void head(int build, bool reset, const BasePower* autoPower = nullptr) {
        pktSendBits(get(), 1, 1);
        pktSendBits(get(), 4, uint32_t(build));
        pktSendBits(get(), 1, reset);
        if (reset) {
            pktSendBits(get(), 1, autoPower ? 1 : 0);
            if (autoPower) basePower_Send(get(), autoPower);
        }
    }
    void power(int b, int s, int i, const BasePower* def, int slots, uint32_t id, int pending = 0) {
        ref(b, s, i);
        pktSendBits(get(), 1, 1);
        basePower_Send(get(), def);
        pktSendBitsPack(get(), 5, 2);   // set level
        pktSendBitsPack(get(), 5, 3);   // level taken
        pktSendBitsPack(get(), 3, 1);   // charges
        pktSendF32(get(), 4.5f);        // usage
        pktSendF32(get(), 0.5f);        // in-game age
        pktSendBitsPack(get(), 24, 99);
        pktSendBitsAuto(get(), 1);
        pktSendBitsAuto(get(), 0);
        pktSendBitsAuto(get(), id);
        pktSendBitsPack(get(), 4, uint32_t(slots));
        for (int k = 0; k < slots; ++k) boost_Send(get(), nullptr);
        pktSendBitsAuto(get(), uint32_t(pending));
        for (int k = 0; k < pending; ++k) boost_Send(get(), nullptr);
    }
    void absent(int b, int s, int i) {
        ref(b, s, i);
        pktSendBits(get(), 1, 0);
    }
    void endRanges() { pktSendBits(get(), 1, 0); }
    // The lists after the ranges, each given as (ref, values) entries.
    void tail(const std::vector<std::pair<PowerRef, uint32_t>>& active,
              const std::vector<PowerRef>& unusable = {},
              const std::vector<std::pair<PowerRef, float>>& recharge = {}) {
        pktSendBitsPack(get(), 4, uint32_t(active.size()));
        for (const auto& [r, flags] : active) {
            pktSendBits(get(), 1, 1);
            ref(r.buildNum, r.powerSet, r.power);
            pktSendBitsPack(get(), 1, flags);
        }
        pktSendBitsPack(get(), 4, uint32_t(unusable.size()));
        for (const PowerRef& r : unusable) {
            pktSendBits(get(), 1, 1);
            ref(r.buildNum, r.powerSet, r.power);
            pktSendBitsAuto(get(), 0);
            pktSendBitsAuto(get(), 1);
        }
        pktSendBitsPack(get(), 4, 0);  // usage entries
        pktSendBitsPack(get(), 1, uint32_t(recharge.size()));
        for (const auto& [r, seconds] : recharge) {
            pktSendBits(get(), 1, 1);
            ref(r.buildNum, r.powerSet, r.power);
            pktSendF32(get(), seconds);
        }
        pktSendBits(get(), 1, 0);      // no inspirations
        pktSendBitsPack(get(), 1, 0);  // no enhancement slots
        pktSendBits(get(), 8, kMarker);
    }
};

}  // namespace charnettest
