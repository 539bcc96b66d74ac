// Fuzzes the reader of a peer's table description and the records that then arrive through the
// table it builds: the description is matched against a local table (with or without same-name
// matches), and the rest of the packet is read as two records into a local record, the second
// as an older packet.
//
// The first byte: bit 0 matches by type only, bit 1 tagged packet. Every row of a built table
// is either one of the two sentinels or lands on a local row's offset with its type word, and
// freeing the receive ids, the record and the table leaves nothing behind.
#include "fuzzutil.h"
#include "net/packet.h"
#include "system/error.h"
#include "textparser/structnet.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"
#include "textparser/tokenizer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct Gear {
    int16_t charge;
    char* maker;
};

const ParseTableRow kGear[] = {
    {"Charge", TOK_INT16 | TOK_MINBITS(4), offsetof(Gear, charge), 0, nullptr, 0},
    {"Maker", TOK_FIXEDSTRING | INDIRECT, offsetof(Gear, maker), 0, nullptr, 0},
    {},
};

struct Hero {
    int level;
    uint8_t tier;
    float speed;
    int64_t wealth;
    char title[16];
    char* name;
    int* tokens;
    int pos[3];
    unsigned char sigil[6];
    Gear belt;
    Gear* cape;
    Gear** pouches;
};

const ParseTableRow kHero[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Level", TOK_INT, offsetof(Hero, level), 0, nullptr, 0},
    {"Tier", TOK_U8, offsetof(Hero, tier), 0, nullptr, 0},
    {"Speed", TOK_F32 | TOK_FLOAT_ROUNDING(FLOAT_TENTHS), offsetof(Hero, speed), 0, nullptr, 0},
    {"Wealth", TOK_INT64, offsetof(Hero, wealth), 0, nullptr, 0},
    {"Title", TOK_FIXEDSTRING, offsetof(Hero, title), 16, nullptr, 0},
    {"Name", TOK_FIXEDSTRING | INDIRECT, offsetof(Hero, name), 0, nullptr, 0},
    {"Tokens", TOK_INT | EARRAY, offsetof(Hero, tokens), 0, nullptr, 0},
    {"Pos", TOK_INT | FIXED_ARRAY, offsetof(Hero, pos), 3, nullptr, 0},
    {"Sigil", TOK_RAW, offsetof(Hero, sigil), 6, nullptr, 0},
    {"Belt", TOK_EMBEDDEDSTRUCT, offsetof(Hero, belt), sizeof(Gear), kGear, 0},
    {"Cape", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(Hero, cape), sizeof(Gear), kGear, 0},
    {"Pouches", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Hero, pouches), sizeof(Gear),
     kGear, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

bool landsOnLocal(const ParseTableRow& row, const ParseTableRow* local) {
    for (int j = 0; local && !parseRowIsEnd(local[j]); ++j)
        if (local[j].offset == row.offset && local[j].type == row.type) return true;
    return false;
}

// Every row of a built table: a sentinel, or a local row's place and type (nested tables too).
void checkTable(const ParseTableRow* table, const ParseTableRow* local) {
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        const ParseTableRow& row = table[i];
        if (row.name != kParserIncompatibleDataType) fuzz::check(landsOnLocal(row, local));
        if (tokenTypeOf(row.type) != TOK_EMBEDDEDSTRUCT) continue;
        fuzz::check(row.subtable != nullptr);
        const ParseTableRow* localSub = nullptr;
        for (int j = 0; local && !parseRowIsEnd(local[j]); ++j)
            if (row.name != kParserIncompatibleDataType && local[j].offset == row.offset &&
                local[j].type == row.type)
                localSub = static_cast<const ParseTableRow*>(local[j].subtable);
        checkTable(static_cast<const ParseTableRow*>(row.subtable), localSub);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    static const bool started = [] {
        packetStartup(0);
        errorSetCallback(&fuzz::quiet);
        return true;
    }();
    (void)started;
    if (size < 1 || size > (1u << 20)) return 0;
    const bool byTypeOnly = in[0] & 1, typed = in[0] & 2;
    Packet* pkt = pktCreate(__FILE__, __LINE__);
    while (pkt->stream.capacity < size - 1)
        pktGrowBuffer(&pkt->stream);
    if (size > 1) std::memcpy(pkt->stream.data, in + 1, size - 1);
    pkt->stream.size = uint32_t(size - 1);
    pkt->stream.bitLength = uint32_t(size - 1) * 8;
    pkt->stream.byteAligned = 0;
    if (typed) pkt->flags |= kPacketFlagTyped;
    bsChangeMode(&pkt->stream, kBsModeRead);

    ParseTableRow* table = ParserRecvTableDesc(kHero, pkt, byTypeOnly);
    if (!table) {
        fuzz::check(bsGetErrorFlags(&pkt->stream) != kBsErrorNone);
    } else {
        checkTable(table, kHero);
        Hero hero;
        StructInitFields(sizeof hero, &hero, kHero);
        ParseRecvSlot* ids = nullptr;
        for (uint32_t id : {3u, 2u}) {
            pkt->id = id;
            ParserRecvStruct(table, pkt, &hero, &ids);
        }
        parserClearErrorFlag();
        ParserFreeRecvIds(table, &ids);
        StructClearFields(kHero, &hero);
        ParserFreeRecvTable(table);
    }
    pktFree(pkt);
    return 0;
}
