// Shared by the costume fuzz programs: the body parts and costume menu tables built from the
// test data (so that the seeds' slot numbers name real entries), and a packet over the input.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "costume/bodypart.h"
#include "costume/costumemenu.h"
#include "fuzzutil.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "system/error.h"
#include "textparser/parserread.h"

namespace fuzz {

inline std::string costumeData(const char* name) {
    std::ifstream in(std::string(VTR_TEST_DATA_DIR) + "/costume/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void costumeTablesOnce() {
    static const bool done = [] {
        packetStartup(0);
        errorSetCallback(&quiet);
        quietConsole();
        ParserReadText(costumeData("bodyparts.bp").c_str(), ParseBodyPartList, &g_BodyPartList);
        bodyParts_FixUp(&g_BodyPartList);
        ParserReadText(costumeData("costume.ctm").c_str(), ParseCostumeMenuList, &g_CostumeMenu);
        costumeMenu_FixUpAfterRead(&g_CostumeMenu);
        ParserReadText(costumeData("supergroupColors.ctm").c_str(), ParseColorPalette,
                       &g_SupergroupColors);
        costumeMenu_BuildTables();
        costumeMenu_Resolve(&g_CostumeMenu);
        return true;
    }();
    (void)done;
}

// A received packet holding exactly the bytes (an exact-size heap copy, so that a read past
// them is caught). Give the pool buffer back with releasePacket.
struct FuzzPacket {
    Packet* packet;
    std::vector<uint8_t> bytes;
    uint8_t* poolBuffer;
    uint32_t poolCapacity;

    FuzzPacket(const uint8_t* data, size_t size) : bytes(data, data + size) {
        packet = pktCreate(__FILE__, __LINE__);
        poolBuffer = packet->stream.data;
        poolCapacity = packet->stream.capacity;
        packet->stream.data = bytes.empty() ? nullptr : bytes.data();
        packet->stream.capacity = uint32_t(size);
        packet->stream.growCallback = nullptr;
        packet->stream.bitLength = uint32_t(size * 8);
        packet->stream.size = uint32_t(size);
        bsChangeMode(&packet->stream, kBsModeRead);
    }
    ~FuzzPacket() {
        packet->stream.data = poolBuffer;
        packet->stream.capacity = poolCapacity;
        pktFree(packet);
    }
};

// A packet written with the packet layer, read back.
inline Packet* readBack(const Packet* sent) {
    Packet* p = pktCreate(__FILE__, __LINE__);
    const uint32_t bytes = (sent->stream.bitLength + 7) / 8;
    while (p->stream.capacity < bytes)
        pktGrowBuffer(&p->stream);
    for (uint32_t i = 0; i < bytes; ++i)
        p->stream.data[i] = sent->stream.data[i];
    p->stream.bitLength = sent->stream.bitLength;
    p->stream.size = bytes;
    bsChangeMode(&p->stream, kBsModeRead);
    return p;
}

}  // namespace fuzz
