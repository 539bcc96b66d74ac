// Fuzzes the receiver of records sent as changed fields: the framing by row index over a record
// of every numeric, text, raw, pointer and array kind and of nested records, read as absolute
// values or differences, with and without receive ids, from tagged or plain packets.
//
// The first byte: bit 0 differences, bit 1 receive ids, bit 2 tagged, bit 3 no destination.
// The rest is read twice, as packet 5 and then as the older packet 4, into the same record and
// receive ids. Whatever was read, sending the record whole and reading it back into a fresh
// record gives an equal record, and freeing the ids and the record leaves nothing behind.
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

struct Part {
    int id;
    char* label;
    int* marks;
};

const ParseTableRow kPart[] = {
    {"Id", TOK_INT, offsetof(Part, id), 0, nullptr, 0},
    {"Label", TOK_FIXEDSTRING | INDIRECT, offsetof(Part, label), 0, nullptr, 0},
    {"Marks", TOK_INT | EARRAY, offsetof(Part, marks), 0, nullptr, 0},
    {},
};

struct Record {
    uint8_t u8;
    int16_t i16;
    int32_t i32;
    int64_t i64;
    float f32;
    float angle;
    char inPlace[12];
    char* text;
    char** names;
    char chars[5];
    unsigned char raw[7];
    int32_t blockSize;
    void* block;
    int32_t* ints;
    float* floats;
    int32_t fixed[3];
    uint32_t flags;
    uint32_t bits[2];
    uint8_t flag;
    float quat[4];
    uint8_t colour[4];
    int32_t alias;
    Part inner;
    Part* optional;
    Part** parts;
};

const ParseTableRow kTable[] = {
    {"Record", TOK_IGNORE | kTokenInfoRowBit, sizeof(Record), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"U8", TOK_U8 | TOK_MINBITS(3), offsetof(Record, u8), 0, nullptr, 0},
    {"I16", TOK_INT16, offsetof(Record, i16), 0, nullptr, 0},
    {"I32", TOK_INT, offsetof(Record, i32), 0, nullptr, 0},
    {"I64", TOK_INT64, offsetof(Record, i64), 0, nullptr, 0},
    {"F32", TOK_F32, offsetof(Record, f32), 0, nullptr, 0},
    {"Angle", TOK_DEGREES, offsetof(Record, angle), 0, nullptr, 0},
    {"InPlace", TOK_FIXEDSTRING, offsetof(Record, inPlace), 12, nullptr, 0},
    {"Text", TOK_FIXEDSTRING | INDIRECT, offsetof(Record, text), 0, nullptr, 0},
    {"Names", TOK_FIXEDSTRING | INDIRECT | EARRAY, offsetof(Record, names), 0, nullptr, 0},
    {"Chars", TOK_FIXEDCHAR, offsetof(Record, chars), 5, nullptr, 0},
    {"Raw", TOK_RAW, offsetof(Record, raw), 7, nullptr, 0},
    {"Block", TOK_POINTER_X | INDIRECT, offsetof(Record, block), offsetof(Record, blockSize),
     nullptr, 0},
    {"Ints", TOK_INT | EARRAY, offsetof(Record, ints), 0, nullptr, 0},
    {"Floats", TOK_F32 | EARRAY, offsetof(Record, floats), 0, nullptr, 0},
    {"Fixed", TOK_INT | FIXED_ARRAY, offsetof(Record, fixed), 3, nullptr, 0},
    {"Flags", TOK_FLAGS, offsetof(Record, flags), 0, nullptr, 0},
    {"Bits", TOK_FLAGARRAY_X | FIXED_ARRAY, offsetof(Record, bits), 2, nullptr, 0},
    {"Flag", TOK_BOOL, offsetof(Record, flag), 0, nullptr, 0},
    {"Quat", TOK_QUATPYR_X | FIXED_ARRAY, offsetof(Record, quat), 4, nullptr, 0},
    {"Colour", TOK_CONDRGB_X | FIXED_ARRAY, offsetof(Record, colour), 4, nullptr, 0},
    {"Alias", TOK_INT | REDUNDANTNAME, offsetof(Record, i32), 0, nullptr, 0},
    {"Inner", TOK_EMBEDDEDSTRUCT, offsetof(Record, inner), sizeof(Part), kPart, 0},
    {"Optional", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(Record, optional), sizeof(Part), kPart,
     0},
    {"Parts", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Record, parts), sizeof(Part), kPart,
     0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

// A received packet holding bits bits of data.
Packet* packetOf(const uint8_t* data, uint32_t bits, bool typed, uint32_t id) {
    Packet* pkt = pktCreate(__FILE__, __LINE__);
    const uint32_t size = (bits + 7) / 8;
    while (pkt->stream.capacity < size)
        pktGrowBuffer(&pkt->stream);
    if (size) std::memcpy(pkt->stream.data, data, size);
    pkt->stream.size = size;
    pkt->stream.bitLength = bits;
    pkt->stream.byteAligned = 0;
    if (typed) pkt->flags |= kPacketFlagTyped;
    bsChangeMode(&pkt->stream, kBsModeRead);
    pkt->id = id;
    return pkt;
}

// The record sent whole and read back: what the receiver stored, it can send again.
void checkResend(const Record& rec) {
    Packet* out = pktCreate(__FILE__, __LINE__);
    out->stream.byteAligned = 0;
    ParserSendStructDiff(out, kTable, nullptr, &rec, true, false, 0, 0);
    Packet* in = packetOf(out->stream.data, out->stream.bitLength, false, 1);
    Record back;
    StructInitFields(sizeof back, &back, kTable);
    ParserRecvStructFields(kTable, in, &back, nullptr, false);
    fuzz::check(bsGetErrorFlags(&in->stream) == kBsErrorNone && pktEnd(in));
    fuzz::check(StructCompare(kTable, &rec, &back) == 0);
    StructClearFields(kTable, &back);
    pktFree(in);
    pktFree(out);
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
    const uint8_t mode = in[0];
    const bool deltas = mode & 1, withIds = mode & 2, typed = mode & 4, noDest = mode & 8;
    Record rec;
    StructInitFields(sizeof rec, &rec, kTable);
    ParseRecvSlot* ids = nullptr;
    for (uint32_t id : {5u, 4u}) {
        Packet* pkt = packetOf(in + 1, uint32_t(size - 1) * 8, typed, id);
        ParserRecvStructFields(kTable, pkt, noDest ? nullptr : &rec, withIds ? &ids : nullptr,
                               deltas);
        pktFree(pkt);
    }
    parserClearErrorFlag();
    checkResend(rec);
    ParserFreeRecvIds(kTable, &ids);
    fuzz::check(ids == nullptr);
    StructClearFields(kTable, &rec);
    return 0;
}
