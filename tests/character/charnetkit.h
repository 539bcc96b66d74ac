// Helpers of the character transfer tests: packets that free themselves, the live powers with
// their numeric ids, salvage items for component names, and a recorder of unknown-power
// reports in place of the map link.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "character/charnet.h"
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
        CharNetServices services;
        services.sendUnknownPower = [](int dbId, int uniqueId, int crc) {
            reports().push_back({dbId, uniqueId, crc});
        };
        charNetSetServices(services);
        charnet_ResetUnknownPowerReports();
    }
    ~ReportRecorder() { charNetSetServices(CharNetServices{}); }
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;
    static std::vector<Report>& reports() {
        static std::vector<Report> r;
        return r;
    }
};

}  // namespace charnettest
